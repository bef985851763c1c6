// The payment list on the fake printer (one logical unit = one device pixel, x shifted by -28)
// and once through Qt's printing into a PDF.
#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

#include "../print/print_support.h"
#include "platform/daynum.h"
#include "platform/page_store.h"
#include "receivables/payment_report.h"
#include "receivables/payment_store.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace receivables;
using testsupport::TempFolder;

namespace {

// Converts a calendar date into the day number that PaymentListInput uses for from, to and today.
qint64 day(int y, int m, int d) { return daynum::fromDate(QDate(y, m, d)); }

// Builds one grid row in column order: number, code, name, date, amount, an empty second code
// column, class name, due date and note, nine cells to match the header row that input() writes.
QStringList payRow(const QString& num, const QString& code, const QString& name, const QString& date,
                   const QString& amount, const QString& cls, const QString& due = {}, const QString& note = {}) {
    return {num, code, name, date, amount, QString(), cls, due, note};
}

// Builds a grid of rows lines: a header row, a total row at index 1 with amount "0" and
// kTotalCaption in the class column, and empty rows from 2 on. For example, rows = 30 leaves 28
// empty data rows, which are the 28 numbers FivePaymentsOnOnePage expects.
PaymentListInput input(const QString& folder, int rows) {
    PaymentListInput in;
    in.settingsFolder = folder;
    in.from = day(2024, 5, 1);
    in.to = day(2024, 5, 31);
    in.today = day(2024, 6, 3);
    in.rows << QStringList{"入金№", "コード", "顧客名", "入金日", "金額", "コード", "入金分類名", "手形期日", "備考"};
    in.rows << payRow("", "", "", "", "0", kTotalCaption);
    // Each filler row holds ncol::Count empty strings, so the tests can assign to any column
    // index.
    for (int r = 2; r < rows; ++r) in.rows << QStringList(QList<QString>(ncol::Count));
    return in;
}

// The texts of a page whose left edge lies in x1..x2 (device), in drawing order.
QStringList textsIn(const TMetafileEx& page, int x1, int x2) {
    QStringList out;
    // The y1 >= 570 bound drops everything above the first rule, such as the title, page number
    // and period, so only grid text is returned.
    for (const CanvasOp& op : page.texts())
        if (op.x1 >= x1 && op.x1 < x2 && op.y1 >= 570) out << op.text;
    return out;
}

// cancel starts true, so a run that reaches the printer shows that it got there by clearing it.
struct Recorded {
    printtest::FakePrinterScope printer;
    TPrintPreview PP1;
    bool cancel = true;
    bool run(const PaymentListInput& in) { return NEWKIN_INSATU_PRV(in, PP1, &cancel); }
};

// Horizontal rules of a page at device y: pen width and style.
std::optional<CanvasPen> ruleAt(const TMetafileEx& page, int y) {
    // Matches only horizontal LineTo ops that span the whole frame width, 72 to 2822, and returns
    // the pen of the first one at that y.
    for (const CanvasOp& op : page.ofKind(CanvasOp::Kind::LineTo))
        if (op.y1 == y && op.y2 == y && op.x1 == 72 && op.x2 == 2822) return op.pen;
    return std::nullopt;
}

}  // namespace

TEST(PaymentReport, FivePaymentsOnOnePage) {
    TempFolder t;
    PaymentListInput in = input(t.path(), 30);
    // The total row is printed as given: the five amounts below add up to 1500, yet "4,100" is
    // what the page must show.
    in.rows[1][ncol::Amount] = "4100";
    // Payments numbered 11 to 15 on 05/01 to 05/05 with amounts of 100 to 500; only the first one
    // has a due date.
    for (int i = 0; i < 5; ++i)
        in.rows[2 + i] = payRow(QString::number(11 + i), "1001", QStringLiteral("山田商店"), "2024/05/0" + QString::number(i + 1),
                                QString::number(100 * (i + 1)), QStringLiteral("現金"), i == 0 ? "2024/07/31" : "", "n");
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    EXPECT_FALSE(rec.cancel);
    ASSERT_EQ(rec.PP1.PageCount(), 1);
    const TMetafileEx& page = rec.PP1.GetPage(0);

    // The text, the expected device x and y, and the point size of each header item.
    struct Head {
        const char* text;
        int x, y, size;
    };
    for (const Head& h : {Head{"Page-1", 2222, 137, 10}, Head{"2024年 06月 03日", 2152, 220, 10},
                          Head{"対象期間　2024年 05月 01日 ～ 2024年 05月 31日", 92, 380, 10}}) {
        const CanvasOp* op = page.findText(QString::fromUtf8(h.text));
        ASSERT_NE(op, nullptr) << h.text;
        EXPECT_EQ(op->x1, h.x) << h.text;
        EXPECT_EQ(op->y1, h.y) << h.text;
        EXPECT_EQ(op->font.Size, h.size) << h.text;
        EXPECT_EQ(op->font.Name, QStringLiteral("ＭＳ Ｐゴシック"));
    }
    const CanvasOp* title = page.findText(QStringLiteral("入 金 一 覧 表"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.Size, 18);
    // The title is centred in the 2750-unit frame that starts at x 72, where 2750 = 2822 − 72.
    EXPECT_EQ(title->x1, 72 + (2750 - title->w) / 2);
    EXPECT_EQ(title->y1, 180);

    // Numbers: none on the total row, 1 … 28 from the first data row to the end of the grid.
    QStringList numbers = textsIn(page, 72, 222);
    // The first column numbers every grid row from row 2 on, empty rows included, while the
    // payment numbers 11 to 15 are printed in a column further right.
    QStringList expected;
    for (int n = 1; n <= 28; ++n) expected << QString::number(n);
    EXPECT_EQ(numbers, expected);
    const CanvasOp* one = page.findText("1");
    ASSERT_NE(one, nullptr);
    const int zero = canvas::textHeight(one->font, "0");
    // Grid row 2 runs from 650 to 730, below the rules at 570 and 650. The number sits centred in
    // the 80-unit row by the height of "0".
    EXPECT_EQ(one->y1, 650 + (80 - zero) / 2);  // row 2 of the grid, the second printed row

    // Dates in this column show only month and day.
    EXPECT_EQ(textsIn(page, 222, 402), QStringList({"05/01", "05/02", "05/03", "05/04", "05/05"}));
    // 8 pt dates are a little wider than their column and stick out on both sides.
    EXPECT_EQ(textsIn(page, 2060, 2312), QStringList({"2024/07/31"}));
    // Payment numbers are printed in the column from 2312 to 2512.
    EXPECT_EQ(textsIn(page, 2312, 2512), QStringList({"11", "12", "13", "14", "15"}));
    const CanvasOp* total = page.findText("4,100");
    ASSERT_NE(total, nullptr);
    // Amounts are right-aligned to 2052, which is the column's paper right edge of 2080 shifted by
    // −28.
    EXPECT_EQ(total->x1 + total->w, 2052);
    EXPECT_EQ(total->font.Size, 10);
    EXPECT_NE(page.findText(kTotalCaption), nullptr);

    // The solid rule under the title row and under the total row, dotted ones elsewhere.
    for (int i : {0, 1, 2, 42}) {
        const auto pen = ruleAt(page, 570 + 80 * i);
        ASSERT_TRUE(pen.has_value()) << i;
        EXPECT_EQ(pen->Width, i <= 1 ? 8 : 1) << i;
        EXPECT_EQ(pen->Style, i <= 1 ? PenStyle::Solid : PenStyle::Dot) << i;
    }
    const auto frames = page.ofKind(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(frames.size(), 1);
    // The frame runs from the header's top at 450 to the bottom of row 43.
    EXPECT_EQ(QRect(QPoint(frames[0].x1, frames[0].y1), QPoint(frames[0].x2, frames[0].y2)), QRect(QPoint(72, 450), QPoint(2822, 4010)));
    EXPECT_EQ(frames[0].w, 30);
    EXPECT_EQ(frames[0].pen.Width, 8);
}

TEST(PaymentReport, AmountsSubtotalsAndSplitNames) {
    TempFolder t;
    printtest::writeKeyFile(t.file("PRINT.ixi"), {"[枠太さ]=5", "[角丸]=x", "[データ文字色]=255"});
    PaymentListInput in = input(t.path(), 12);
    // Rows 2 to 4 are subtotal rows. fixedRows = 5 makes rows 0 to 4 the fixed block, so numbering
    // starts at row 5.
    in.rows[2] = payRow("", "", "", "", "300", QStringLiteral("現金"));
    in.rows[3] = payRow("", "", "", "", "-1500", QStringLiteral("小切手"));
    in.rows[4] = payRow("", "", "", "", "1500.5", QStringLiteral("振込"));
    in.fixedRows = 5;
    const QString longName = QString(60, QChar(0x5C71));  // 山 × 60
    // 60 characters are too wide for the name column at full size, so the name gets shrunk and
    // split.
    in.rows[5] = payRow("1", "999", longName, "2024/05/01", "-1500", QStringLiteral("小切手"));
    in.rows[6] = payRow("2", "999", "A", "2024/05/02", "1500.5", QStringLiteral("振込"));
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    const TMetafileEx& page = rec.PP1.GetPage(0);
    // Each amount appears twice, once in its subtotal row and once in its payment row. Negatives
    // get ▲ in place of the minus sign, and decimals are kept.
    EXPECT_EQ(page.findTexts(QStringLiteral("▲1,500")).size(), 2);
    EXPECT_EQ(page.findTexts(QStringLiteral("1,500.5")).size(), 2);
    // Rows 5 to 11 get the numbers 1 to 7, and the subtotal rows get none.
    EXPECT_EQ(textsIn(page, 72, 222), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    // The solid rule lies under the third subtotal row.
    EXPECT_EQ(ruleAt(page, 570 + 80 * 4)->Width, 5);
    EXPECT_EQ(ruleAt(page, 570 + 80 * 4)->Style, PenStyle::Solid);
    EXPECT_EQ(ruleAt(page, 570 + 80 * 5)->Style, PenStyle::Dot);
    EXPECT_EQ(page.ofKind(CanvasOp::Kind::RoundRect).at(0).w, 30);
    // The long name: two lines at 6 pt from x 620; the first ends before the character that
    // reached 875 units.
    QList<CanvasOp> nameOps;
    // 592 is the name column's paper x of 620 shifted by −28.
    for (const CanvasOp& op : page.texts())
        if (op.x1 == 592) nameOps << op;
    ASSERT_EQ(nameOps.size(), 3);  // the two lines and "A"
    EXPECT_EQ(nameOps[0].font.Size, 6);
    EXPECT_EQ(nameOps[0].font.Color, 255);
    EXPECT_EQ(nameOps[0].text + nameOps[1].text, longName);
    EXPECT_LT(nameOps[0].w, 875);
    // The break comes just before the character that would carry the first line to 875 units or
    // more.
    EXPECT_GE(canvas::textWidth(nameOps[0].font, nameOps[0].text + nameOps[1].text.left(1)), 875);
    // The second line follows directly below, one text height lower.
    EXPECT_EQ(nameOps[1].y1, nameOps[0].y1 + canvas::textHeight(nameOps[0].font, longName));
}

// A month's total of a large book is wider than the amount column (1800..2100, 28 units
// left on paper) at 10 pt: it takes the largest size at which it fits 275 units, ending at
// 2080 as before, clear of the column's left line.
TEST(PaymentReport, LargeAmountsStayInsideTheirColumn) {
    TempFolder t;
    PaymentListInput in = input(t.path(), 10);
    in.rows[1][ncol::Amount] = "708008627";
    in.rows[2] = payRow("5", "1001", QStringLiteral("山田商店"), "2024/05/10", "-12345678", QStringLiteral("現金"));
    in.rows[3] = payRow("6", "1002", QStringLiteral("鈴木工業"), "2024/05/20", "300", QStringLiteral("現金"));
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    const TMetafileEx& page = rec.PP1.GetPage(0);
    for (const char* amount : {"708,008,627", "▲12,345,678"}) {
        const CanvasOp* op = page.findText(QString::fromUtf8(amount));
        ASSERT_NE(op, nullptr) << amount;
        EXPECT_LT(op->font.Size, 10) << amount;
        EXPECT_LE(op->w, 275) << amount;
        CanvasFont larger = op->font;
        larger.Size += 1;
        // At one point larger the text would no longer fit, so the size chosen is the largest that
        // fits.
        EXPECT_GT(canvas::textWidth(larger, op->text), 275) << amount;
        EXPECT_EQ(op->x1 + op->w, 2080 - 28) << amount;
        // The text keeps at least one unit clear of the column's left line at 1800 − 28.
        EXPECT_GT(op->x1, 1800 - 28 + 1) << amount;
    }
    // An amount that fits keeps the normal 10 pt.
    EXPECT_EQ(page.findText("300")->font.Size, 10);
}

TEST(PaymentReport, PageBreaks) {
    struct Case {
        const char* what;
        // Payments fill consecutive rows from grid row 2.
        int payments;       // data rows 2 …
        int emptiedRow;     // a row emptied by a delete, or 0
        int pages;
    };
    // A page holds 42 data rows, grid rows 2 to 43. In the third case, row 44 is the 43rd
    // payment's row, emptied while a 44th payment follows it.
    const Case cases[] = {
        {"42 payments fill page 1", 42, 0, 1},
        {"a 43rd payment starts page 2", 43, 0, 2},
        {"an emptied row on the boundary does not end the list", 44, 44, 2},
    };
    for (const Case& c : cases) {
        TempFolder t;
        PaymentListInput in = input(t.path(), 60);
        for (int i = 0; i < c.payments; ++i)
            in.rows[2 + i] = payRow(QString::number(i + 1), "1", "N" + QString::number(i + 1), "2024/05/01", "1", "c");
        if (c.emptiedRow) in.rows[c.emptiedRow] = QStringList(QList<QString>(ncol::Count));
        Recorded rec;
        ASSERT_TRUE(rec.run(in)) << c.what;
        EXPECT_EQ(rec.PP1.PageCount(), c.pages) << c.what;
        if (c.pages == 2) {
            // On page 2 the rule at 650 is dotted, so no solid total rule is repeated there.
            // Numbering goes on from 43, and an emptied row keeps its number.
            const TMetafileEx& p2 = rec.PP1.GetPage(1);
            EXPECT_NE(p2.findText("Page-2"), nullptr);
            EXPECT_EQ(ruleAt(p2, 650)->Style, PenStyle::Dot) << c.what;
            EXPECT_EQ(textsIn(p2, 72, 222).value(0), "43") << c.what;
        }
    }
}

TEST(PaymentReport, CancelledDialogDrawsNothing) {
    TempFolder t;
    Recorded rec;
    // The print dialog is answered with cancel.
    rec.printer->dialogAnswer = false;
    EXPECT_FALSE(rec.run(input(t.path(), 10)));
    EXPECT_TRUE(rec.cancel);
    EXPECT_EQ(rec.PP1.PageCount(), 0);
    bool cancel = false;
    // The direct print path also reports failure, sets cancel, and begins no job.
    EXPECT_FALSE(INSATU(input(t.path(), 10), &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(rec.printer->jobsBegun, 0);
}

TEST(PaymentReport, PrintedThroughThePdfPrinter) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The PDF's text is read back with pdftotext, so the test is skipped when that tool is
    // missing.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder t;
    const QString pdf = t.file(QStringLiteral("list.pdf"));
    PaymentListInput in = input(t.path(), 50);
    in.rows[1][ncol::Amount] = "-1200";
    in.rows[2] = payRow("5", "1001", QStringLiteral("山田商店"), "2024/05/10", "-1500", QStringLiteral("現金"));
    in.rows[3] = payRow("6", "1002", QStringLiteral("鈴木工業"), "2024/05/20", "300", QStringLiteral("銀行振込み"));
    // Row 46 lies past row 43, the last row on page 1, so this payment must land on page 2.
    in.rows[46] = payRow("7", "1003", QStringLiteral("佐藤"), "2024/05/21", "1", QStringLiteral("現金"));
    bool printed = false;
    {
        printtest::PdfPrinterScope scope(pdf);
        printed = INSATU(in);
        // Printing shows exactly one print dialog.
        EXPECT_EQ(scope.dialogs, 1);
    }
    ASSERT_TRUE(printed);
    const QString text = printtest::runProgram(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    // pdftotext separates pages with form feeds.
    const QStringList pages = text.split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    // The negative total from row 1 appears as ▲1,200 next to the negative payment.
    for (const char* s : {"入金一覧表", "Page-1", "山田商店", "鈴木工業", "▲1,500", "▲1,200", "銀行振込み", "05/20",
                          "対象期間", "2024年 05月 01日", "2024年 05月 31日"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(s))) << s << "\n" << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page-2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("佐藤")));
}

// The rows' data colour reaches the paper; the furniture stays black.
TEST(PaymentReport, ColoursReachThePaper) {
    TempFolder t;
    // Only the data text colour is set.
    printtest::writeKeyFile(t.file("PRINT.ixi"), {"[データ文字色]=32768"});
    const QString pdf = t.file(QStringLiteral("colour.pdf"));
    PaymentListInput in = input(t.path(), 10);
    in.rows[2] = payRow("5", "1001", QStringLiteral("山田商店"), "2024/05/10", "1500", QStringLiteral("現金"));
    {
        printtest::PdfPrinterScope scope(pdf);
        ASSERT_TRUE(INSATU(in));
        EXPECT_EQ(scope.access->qprinter().colorMode(), QPrinter::Color);
    }
    EXPECT_EQ(printtest::inksOf(pdf, 1, "山田商店"), QList<QColor>{QColor(0, 128, 0)});
    // Page furniture such as the page number stays black whatever the data colour.
    EXPECT_EQ(printtest::inksOf(pdf, 1, "Page-1"), QList<QColor>{QColor(0, 0, 0)});
}
