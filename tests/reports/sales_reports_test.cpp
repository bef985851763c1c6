// The 売上一覧表 and the 商品別売上集計表 drawn from the grids on the fake printer (logical
// units are device pixels there) and once through a real PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "../print/print_support.h"
#include "platform/page_store.h"
#include "reports/sales_lists.h"
#include "reports/sales_reports.h"
#include "reports_fixture.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace sales;

namespace {

// Column titles shared by every grid set-up and every ReportInput in this file, so the heads the
// reports draw match the grid; the empty entries are titles left blank.
const QStringList kSlipTitles{"", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};

// Builds the same titles as a TitleSource, for tests that rebuild the grid through setUpGrid with
// more rows than the fixture's 40.
TitleSource titleSource() {
    TitleSource t;
    t.slipTitles = kSlipTitles;
    return t;
}

class SalesReportTest : public ::testing::Test {
protected:
    // Row 0 holds the heads, row 1 the totals row and row 2 one sales line; the totals amount and
    // the line amount are equal, so "1,234,567" must be drawn exactly twice.
    void SetUp() override {
        TitleSource t;
        t.slipTitles = kSlipTitles;
        setUpGrid(g, 40, t, true);
        g.setCell(col::Amount, 1, "1234567");
        g.setCell(col::Rate, 1, "23.4");
        // The line carries a negative quantity, a negative value in the column printed as 0.125's
        // neighbour and a tax class of 内税, so the cell tests can check the ▲ sign, the font sizes
        // and the short tax mark drawn from this single row.
        fill(2, {"1", "2024/04/01", "12", "ボルト", "M8", "-2.5", "本", "100", "60", "1234567", "0.125", "-30", "23.4",
                 "999", "山田商店", "内税", "佐藤"});
    }
    void fill(int row, const QStringList& cells) { g.setRowCells(row, cells); }
    // Every report covers April with a fixed today, and reads its settings from the temporary
    // folder, so a PRINT.ixi written there in a test is picked up by the next record.
    ReportInput input(const StringGrid* grid) {
        ReportInput in;
        in.grid = grid;
        in.from = QDate(2024, 4, 1);
        in.to = QDate(2024, 4, 30);
        in.today = QDate(2024, 5, 7);
        in.slipTitles = kSlipTitles;
        in.shapeShown = true;
        in.settingsFolder = dir.slashed();
        return in;
    }
    // Records the report into a page store; true when the dialog was confirmed.
    bool record(ReportKind kind, const StringGrid* grid) {
        bool cancel = false;
        // The cancel flag is thrown away here; only the confirmation result matters to the
        // callers, and the pages land in PP1.
        return previewReport(kind, input(grid), PP1, &cancel);
    }
    // A missing text records a test failure and yields a static empty op, so the caller can go on
    // reading fields instead of dereferencing null.
    static const CanvasOp& text(const TMetafileEx& page, const QString& t) {
        const CanvasOp* op = page.findText(t);
        static CanvasOp none;
        EXPECT_NE(op, nullptr) << t.toStdString();
        return op ? *op : none;
    }
    // Horizontal rules (y, pen width, dotted) in drawing order.
    static QList<std::tuple<int, int, bool>> hrules(const TMetafileEx& page) {
        QList<std::tuple<int, int, bool>> out;
        // Only LineTo ops with equal y ends count, which leaves the vertical column rules out of
        // the list.
        for (const CanvasOp& op : page.ofKind(CanvasOp::Kind::LineTo))
            if (op.y1 == op.y2) out << std::make_tuple(op.y1, op.pen.Width, op.pen.Style == PenStyle::Dot);
        return out;
    }

    // While this scope lives the reports draw on the fake printer, so every coordinate checked
    // below is a device pixel of that printer.
    printtest::FakePrinterScope fake;
    testsupport::TempFolder dir;
    StringGrid g{col::Count, 5};
    TPrintPreview PP1;
};

TEST_F(SalesReportTest, PageFurnitureOfTheSalesList) {
    ASSERT_TRUE(record(ReportKind::Sales, &g));
    ASSERT_EQ(PP1.PageCount(), 1);
    const TMetafileEx& p = PP1.GetPage(0);
    EXPECT_EQ(p.Size(), QSize(4066, 2878));  // landscape
    const CanvasOp& title = text(p, "売 上 一 覧 表");
    EXPECT_EQ(title.font.Size, 16);
    EXPECT_EQ(title.font.Name, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(title.y1, 130);
    // The title is centred inside the frame, whose edges 30 and 4040 are checked further down.
    EXPECT_EQ(title.x1, 30 + (4040 - 30 - title.w) / 2);  // 100..4110 shifted 70 left
    const CanvasOp& period = text(p, "対象期間　2024年 04月 01日 ～ 2024年 04月 30日");
    EXPECT_EQ(QPoint(period.x1, period.y1), QPoint(50, 180));
    EXPECT_EQ(period.font.Size, 10);
    EXPECT_EQ(QPoint(text(p, "Page-1").x1, text(p, "Page-1").y1), QPoint(3530, 120));
    EXPECT_EQ(QPoint(text(p, "2024年 05月 07日").x1, text(p, "2024年 05月 07日").y1), QPoint(3530, 180));
    const CanvasOp& note = text(p, QStringLiteral("※明細金額は[ 税抜金額 ]但し[ 内税 ]の場合は[ 税込金額 ]です。総合計の金額は"
                                                  "[ 税抜金額 ]　　[ 税区分 ]： 外：外税　内：内税　一：一括課税　非：非課税"));
    EXPECT_EQ(QPoint(note.x1, note.y1), QPoint(50, 2825));
    EXPECT_EQ(note.font.Size, 6);
    const QList<CanvasOp> frames = p.ofKind(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(QRect(QPoint(frames[0].x1, frames[0].y1), QPoint(frames[0].x2, frames[0].y2)),
              QRect(QPoint(30, 250), QPoint(4040, 2810)));
    EXPECT_EQ(QSize(frames[0].w, frames[0].h), QSize(30, 30));
    EXPECT_EQ(frames[0].pen.Width, 8);
    // 31 rules: thick under the heads and under the totals row, dotted otherwise.
    const auto rules = hrules(p);
    // Rule i lies at 330 + 80 * i, so the 31 rules span 330..2730; the row after the last one
    // closes on the frame's bottom edge, since 330 + 80 * 31 = 2810.
    ASSERT_EQ(rules.size(), 31);
    for (int i = 0; i < 31; ++i) {
        const bool thick = i == 0 || i == 1;
        EXPECT_EQ(rules[i], std::make_tuple(330 + 80 * i, thick ? 8 : 1, !thick)) << i;
    }
    // Column heads centred in their boxes, "税" in 7 pt.
    const CanvasOp& tax = text(p, "税");
    EXPECT_EQ(tax.font.Size, 7);
    // Centred in its head box 3790..3840 by half the space its width leaves.
    EXPECT_EQ(tax.x1, 3790 + (3840 - 3790 - tax.w) / 2);
    EXPECT_NE(p.findText("品名 / 形状・寸法"), nullptr);
    EXPECT_NE(p.findText("原価率"), nullptr);
    EXPECT_NE(p.findText("code"), nullptr);
}

TEST_F(SalesReportTest, CellsAsPrinted) {
    ASSERT_TRUE(record(ReportKind::Sales, &g));
    const TMetafileEx& p = PP1.GetPage(0);
    struct Case {
        const char* text;
        int right;  // where the text ends (numbers) or -1
        int size;
    };
    // Each number ends 70 pixels left of its listed right edge; the quantity is drawn at 9 pt, the
    // other figures at 8 pt, and negatives take a leading ▲ in place of the minus sign.
    for (const Case& c : {Case{"▲2.5", 1620, 9}, Case{"0.125", 2740, 8}, Case{"▲30", 2990, 8}, Case{"60", 2240, 8}}) {
        const CanvasOp& op = text(p, QString::fromUtf8(c.text));
        EXPECT_EQ(op.x1 + op.w, c.right - 70) << c.text;
        EXPECT_EQ(op.font.Size, c.size) << c.text;
    }
    // The amount of the totals row and of the line.
    EXPECT_EQ(p.findTexts("1,234,567").size(), 2);
    // The totals rate and the line's rate are both "23.4", each printed with a percent sign.
    EXPECT_EQ(p.findTexts("23.4%").size(), 2);
    const CanvasOp& item = text(p, "ボルト / M8");
    EXPECT_EQ(item.x1, 550);
    const CanvasOp& totals = text(p, "【　総　合　計　】");
    // The caption is centred across 550..1390 and vertically in the totals row, which runs from
    // 330 to 410.
    EXPECT_EQ(totals.x1, 550 + (1390 - 550 - totals.w) / 2);
    EXPECT_EQ(totals.y1, 330 + (80 - totals.h) / 2);
    const CanvasOp& kind = text(p, "内");
    EXPECT_EQ(kind.font.Size, 6);
    EXPECT_EQ(text(p, "山田商店").x1, 3270);
    EXPECT_EQ(text(p, "佐藤").x1, 3850);
    // The data colour of PRINT.ixi colours the rows, not the furniture.
    EXPECT_EQ(item.font.Color, 0);
    // The data colour applies to row texts only; the corner key holds a non-number and so leaves
    // the corner size at 30, while the frame width becomes 3.
    printtest::writeKeyFile(dir.file("PRINT.ixi"), {"[データ文字色]=255", "[角丸]=x", "[枠太さ]=3"});
    // Recording again rebuilds the pages, so the settings file written just above is read this
    // time.
    ASSERT_TRUE(record(ReportKind::Sales, &g));
    EXPECT_EQ(text(PP1.GetPage(0), "ボルト / M8").font.Color, 255);
    EXPECT_EQ(text(PP1.GetPage(0), "売 上 一 覧 表").font.Color, 0);
    EXPECT_EQ(PP1.GetPage(0).ofKind(CanvasOp::Kind::RoundRect)[0].w, 30);
    EXPECT_EQ(PP1.GetPage(0).ofKind(CanvasOp::Kind::RoundRect)[0].pen.Width, 3);
}

TEST_F(SalesReportTest, LongTextsShrinkThenBreak) {
    // Rows 3 and 4 differ only in the unit: a short one that shrinks, and a long one that must
    // break.
    fill(3, {"2", "2024/04/01", "13", "品", "", "1", "ケース", "1", "1", "1", "1", "0", "", "1", "短", "外税", "担当"});
    fill(4, {"3", "2024/04/01", "14", "品", "", "1", "とても長い単位の名前", "1", "1", "1", "1", "0", "", "1", "短", "外税",
             "担当"});
    ASSERT_TRUE(record(ReportKind::Sales, &g));
    const TMetafileEx& p = PP1.GetPage(0);
    // Wider than 105 at 8 pt, fits at 6 pt: one centred line.
    const CanvasOp& small = text(p, "ケース");
    EXPECT_EQ(small.font.Size, 6);
    EXPECT_EQ(small.x1, 1560 + (1680 - 1560 - small.w) / 2);
    // Still too wide: two lines at 1640 (shifted), the first narrower than 105.
    QList<CanvasOp> parts;
    // Grid row 4 is drawn in the band 570..650 (heads rule 330, then totals, row 2, row 3, each 80
    // high); the lower bound is taken 10 below 570 to allow for slack, and 1570 is 1640 shifted 70
    // left.
    for (const CanvasOp& op : p.texts())
        if (op.y1 > 330 + 80 * 3 - 10 && op.y1 < 330 + 80 * 4 && op.x1 == 1570) parts << op;
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].text + parts[1].text, QStringLiteral("とても長い単位の名前"));
    EXPECT_LT(parts[0].w, 105);
    EXPECT_EQ(parts[0].font.Size, 6);
    // The second part sits directly below the first, one line height down.
    EXPECT_EQ(parts[1].y1, parts[0].y1 + parts[0].h);
    // The amounts of the same row stay at 8 pt.
    for (const CanvasOp& op : p.findTexts("1")) EXPECT_GE(op.font.Size, 8);
}

TEST_F(SalesReportTest, PagesFollowTheRowsThatHoldAnything) {
    struct Case {
        int lastDataRow;  // grid row of the last non-empty row
        bool person;      // that row is a person row (no slip number)
        int pages;
    };
    // Page 1 holds the totals row and 30 lines; later pages have no totals row and hold 31 lines,
    // so n pages carry running numbers up to 30 + 31 * (n - 1) = 31n - 1. Row 31 gives 30 lines
    // and one page, row 32 gives 31 lines and two pages, and row 63 gives 62 lines, one more than
    // the 61 that fit on two pages.
    for (const Case& c : {Case{31, false, 1}, Case{32, false, 2}, Case{63, false, 3}, Case{40, true, 2}}) {
        // Each case starts again from a fresh 100-row grid, so rows past the data exist and are
        // empty.
        setUpGrid(g, 100, titleSource(), true);
        for (int r = 2; r <= c.lastDataRow; ++r)
            fill(r, {QString::number(r - 1), "2024/04/01", c.person ? "" : "5", c.person ? "担当" : "品"});
        ASSERT_TRUE(record(ReportKind::Sales, &g));
        EXPECT_EQ(PP1.PageCount(), c.pages) << c.lastDataRow;
        // Rows after the data show only their running number.
        const TMetafileEx& last = PP1.GetPage(PP1.PageCount() - 1);
        EXPECT_NE(last.findText(QString::number(c.pages * 31 - 1)), nullptr);
    }
}

TEST_F(SalesReportTest, ThickRuleUnderTheLastPersonRowOnPageOneOnly) {
    setUpGrid(g, 80, titleSource(), true);
    // Rows 0..4 become fixed: heads, totals and three person rows at grid rows 2, 3 and 4; the
    // lines start at row 5.
    g.setFixedRows(5);  // three person rows
    for (int r = 5; r < 40; ++r) fill(r, {QString::number(r - 4), "2024/04/01", "5", "品"});
    ASSERT_TRUE(record(ReportKind::Sales, &g));
    ASSERT_EQ(PP1.PageCount(), 2);
    const auto first = hrules(PP1.GetPage(0));
    // Rule 4 lies under grid row 4, the last person row; rule 1 under the totals row is thin
    // whenever person rows follow it.
    EXPECT_EQ(std::get<1>(first[4]), 8);
    EXPECT_EQ(std::get<1>(first[1]), 1);
    const auto second = hrules(PP1.GetPage(1));
    // Page 2 has no totals row and no person rows, so every rule after the one under the heads is
    // thin.
    for (int i = 1; i < 31; ++i) EXPECT_EQ(std::get<1>(second[i]), 1);
    EXPECT_NE(PP1.GetPage(1).findText("Page-2"), nullptr);
}

TEST_F(SalesReportTest, ItemReportColumns) {
    // A separate grid with the same heads and totals rows and a single line, since the item report
    // is given its own grid.
    StringGrid h(col::Count, 5);
    h.setFixedRows(2);
    h.setRowCells(0, g.rowCells(0));
    h.setRowCells(1, g.rowCells(1));
    h.setRowCells(2, {"1", "2024/04/01", "12", "ボルト", "", "12", "本", "100", "60", "1200", "700", "500", "58.3", "999",
                      "山田商店", "外税", "佐藤"});
    ASSERT_TRUE(record(ReportKind::Items, &h));
    const TMetafileEx& p = PP1.GetPage(0);
    const CanvasOp& title = text(p, "商品別売上集計表");
    // The item report's frame is narrower (72..3982) than the sales list's, and the title is
    // centred in it.
    EXPECT_EQ(title.x1, 72 + (3982 - 72 - title.w) / 2);
    EXPECT_EQ(text(p, "ボルト").x1, 592);
    EXPECT_EQ(text(p, "12").x1 + text(p, "12").w, 1842);
    EXPECT_EQ(text(p, "1,200").x1 + text(p, "1,200").w, 2712);
    EXPECT_EQ(text(p, "700").x1 + text(p, "700").w, 2962);
    EXPECT_NE(p.findText("58.3%"), nullptr);
    // No date, slip number, prices, customer or person.
    for (const char* t : {"2024/04/01", "山田商店", "佐藤", "100", "60", "999", "日付", "担当者"})
        EXPECT_EQ(p.findText(QString::fromUtf8(t)), nullptr) << t;
    const QList<CanvasOp> frames = p.ofKind(CanvasOp::Kind::RoundRect);
    EXPECT_EQ(frames[0].x2, 3982);
}

TEST_F(SalesReportTest, CancelledDialogDrawsNothing) {
    // The fake print dialog is declined, so neither the preview nor the print may draw or start a
    // job.
    fake->dialogAnswer = false;
    bool cancel = false;
    EXPECT_FALSE(previewReport(ReportKind::Sales, input(&g), PP1, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(PP1.PageCount(), 0);
    EXPECT_FALSE(printReport(ReportKind::Sales, input(&g), &cancel));
    EXPECT_EQ(fake->jobsBegun, 0);
    // The orientation call is still logged although the dialog was declined and no job began.
    EXPECT_TRUE(fake->calls.contains("SetOrientation(1)"));
}

// The 8 pt date is wider than its column (225..455, shifted 70 left): it takes the largest
// size at which it fits the column less 5 units by each line, centred in 250..430 as before.
TEST_F(SalesReportTest, TheDateKeepsInsideItsColumn) {
    // A second date that is also too wide at 8 pt, so both dates must shrink the same way.
    fill(3, {"2", "2026/11/25", "292618", "出張費", "", "1", "式", "2365", "1524", "2365", "1524", "841", "64.4", "7520",
             "平野物産", "内税", "佐藤"});
    ASSERT_TRUE(record(ReportKind::Sales, &g));
    const TMetafileEx& p = PP1.GetPage(0);
    for (const char* date : {"2024/04/01", "2026/11/25"}) {
        const CanvasOp& op = text(p, QString::fromUtf8(date));
        EXPECT_LT(op.font.Size, 8) << date;
        // 220 is the column 225..455, 230 wide, less 5 on each side.
        EXPECT_LE(op.w, 220) << date;
        CanvasFont larger = op.font;
        larger.Size += 1;
        // One point larger would no longer fit, so the size chosen is the largest that does.
        EXPECT_GT(canvas::textWidth(larger, op.text), 220) << date;
        // 180..360 is 250..430 shifted 70 left.
        EXPECT_EQ(op.x1, 180 + (360 - 180 - op.w) / 2) << date;
    }
}

// No text of a row crosses a column line, however wide its figures: each stands between two
// neighbouring vertical rules, clear of their 2 pixels, in both reports.
TEST_F(SalesReportTest, EveryRowTextStaysBetweenItsColumnLines) {
    // Ten-digit totals and wide signed figures in row 3 push every number column to its limit.
    g.setCell(col::Amount, 1, "3357263830");
    g.setCell(col::Cost, 1, "2336783400");
    g.setCell(col::Profit, 1, "1020480430");
    g.setCell(col::Rate, 1, "69.6");
    fill(3, {"2", "2026/11/25", "2926180", "出張費", "", "1736.5", "式", "1234567.5", "1234567.5", "12345678",
             "12345678", "-12345678", "100.5", "1234567", "平野物産", "内税", "佐藤"});
    // The item report gets a grid whose only line is the wide row 3.
    StringGrid items{col::Count, 5};
    items.setRowCells(0, g.rowCells(0));
    items.setRowCells(1, g.rowCells(1));
    items.setRowCells(2, g.rowCells(3));
    for (ReportKind kind : {ReportKind::Sales, ReportKind::Items}) {
        ASSERT_TRUE(record(kind, kind == ReportKind::Sales ? &g : &items));
        const TMetafileEx& p = PP1.GetPage(0);
        QList<int> rules;
        for (const CanvasOp& op : p.ofKind(CanvasOp::Kind::LineTo))
            if (op.x1 == op.x2 && op.y1 == 250) rules << op.x1;
        const QList<CanvasOp> frames = p.ofKind(CanvasOp::Kind::RoundRect);
        ASSERT_EQ(frames.size(), 1);
        // The frame's left and right sides count as rules at the middle of its pen; with pen 8
        // these are 30 + 4 = 34 and 4040 - 4 = 4036.
        rules << frames[0].x1 + frames[0].pen.Width / 2 << frames[0].x2 - frames[0].pen.Width / 2;
        std::sort(rules.begin(), rules.end());
        int checked = 0;
        for (const CanvasOp& op : p.texts()) {
            // Only texts whose top lies in 330..570 are checked: the totals row and the first
            // lines.
            if (op.y1 < 330 || op.y1 > 330 + 3 * 80) continue;  // the totals row and the lines
            // lower_bound gives the first rule at or right of the text's end, and the rule before
            // it is the left neighbour; a text with no rule on either side fails at once.
            const auto right = std::lower_bound(rules.begin(), rules.end(), op.x1 + op.w);
            ASSERT_NE(right, rules.begin()) << op.text.toStdString();
            ASSERT_NE(right, rules.end()) << op.text.toStdString();
            EXPECT_GT(op.x1, *(right - 1) + 1) << op.text.toStdString();
            EXPECT_LT(op.x1 + op.w, *right - 1) << op.text.toStdString();
            ++checked;
        }
        // The minimum counts show that the band filter really picked up each row's texts.
        EXPECT_GE(checked, kind == ReportKind::Sales ? 30 : 12);
    }
}

TEST_F(SalesReportTest, PrintedThroughPdf) {
    const QString pdf = dir.file("sales.pdf");
    {
        // While the scope lives, printing goes to this PDF file through a real printer.
        printtest::PdfPrinterScope scope(pdf);
        bool cancel = false;
        ASSERT_TRUE(printReport(ReportKind::Sales, input(&g), &cancel));
        EXPECT_EQ(scope.dialogs, 1);
    }
    // pdftotext with -layout extracts the page's text so the strings can be searched.
    const QString out = printtest::runProgram("pdftotext", {"-layout", pdf, "-"});
    for (const char* t : {"売上一覧表", "対象期間", "Page-1", "▲2.5", "1,234,567", "0.125", "23.4%", "山田商店", "ボルト / M8"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(t))) << t << "\n" << out.toStdString();
}

// The rows' data colour reaches the paper; the furniture stays black.
TEST_F(SalesReportTest, ColoursReachThePaper) {
    // The key file stores the colour as one decimal number; on paper it must come out as pure blue
    // ink on a row text.
    printtest::writeKeyFile(dir.file("PRINT.ixi"), {"[データ文字色]=16711680"});
    const QString pdf = dir.file("colour.pdf");
    {
        printtest::PdfPrinterScope scope(pdf);
        bool cancel = false;
        ASSERT_TRUE(printReport(ReportKind::Sales, input(&g), &cancel));
        // The printer must be in colour mode, or the row colour would not survive on the PDF.
        EXPECT_EQ(scope.access->qprinter().colorMode(), QPrinter::Color);
    }
    // inksOf reads the colours used for the given text on page 1 of the PDF.
    EXPECT_EQ(printtest::inksOf(pdf, 1, "山田商店"), QList<QColor>{QColor(0, 0, 255)});
    EXPECT_EQ(printtest::inksOf(pdf, 1, "Page-1"), QList<QColor>{QColor(0, 0, 0)});
}

}  // namespace
