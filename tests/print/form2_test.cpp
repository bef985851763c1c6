// Form No. 2 drawn on the fake printer (one logical unit = one device pixel, origin 0): the
// recorded pages are compared with the layout's own numbers. The first page of a kind stands
// 56 units lower below the company block (the lower shift), page 2 is drawn 160 units lower
// than pages 3 and later.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "platform/canvas.h"
#include "platform/string_grid.h"
#include "print/form2.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::kShift;
using printtest::row;
using printtest::writeKeyFile;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kPGothic = QStringLiteral("ＭＳＰ ゴシック");
const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
constexpr int kGreen = 32768;   // 納品書
constexpr int kNavy = 8388608;  // 請求書, 発注書
constexpr int kOrange = 4227327;
constexpr int kBlue = 16711680;

// Measurement font for middle() and the width checks. PixelsPerInch is fixed at 360, so every
// expected height and width in this file is measured at one resolution and with the default
// colour.
CanvasFont fontOf(const QString& face, int size) {
    CanvasFont f;
    f.Name = face;
    f.Size = size;
    f.PixelsPerInch = 360;
    return f;
}

// Top of a text of this font centred in a row of `height` from `top`.
int middle(int top, const QString& face, int size, int height = 120, const QString& text = QStringLiteral("x")) {
    // Integer division drops the odd unit of the gap. For example, a row height of 120 and a text
    // height of 45 give top + 37, and a text taller than the row gives a negative offset that
    // truncates toward zero.
    return top + (height - canvas::textHeight(fontOf(face, size), text)) / 2;
}

// Row tops of the first page (k = 0..22) and of further pages (k = 0..28; page 2 lies 160
// lower).
int firstRow(int k) { return 1120 + 120 * k + kShift; }
// pageOfKind counts pages within one kind from 1, and only page 2 gets the extra 160. For example,
// furtherRow(0, 2) is 510 and furtherRow(0, 3) is 350. Rows k = 0..28 give 29 rows per further
// page.
int furtherRow(int k, int pageOfKind) { return 350 + 120 * k + (pageOfKind == 2 ? 160 : 0); }

// Each test fills d, records it through PP_PRINT_SEQ into the preview pp, and then inspects the
// recorded ops of one page. Members are built in declaration order (t, fake, pp, d), and d is only
// filled in SetUp, from t's folder.
class Form2Test : public ::testing::Test {
protected:
    // Every test starts as a delivery note alone. Tests that need another kind clear NOUHIN or set
    // further flags, and tests that need another second argument rebuild d themselves.
    void SetUp() override {
        d = printtest::emptySlip(t.path(), 30);
        d.NOUHIN = true;
    }

    // Restoring the cursor after each test keeps a busy cursor left by one run out of the next
    // test's BusyCursorShown() checks.
    void TearDown() override { printer::RestoreCursor(); }

    // The settings are replaced as a whole, so settings({}) drops every key set earlier in the
    // same test.
    void settings(const QStringList& lines) { d.settings = PrintSettings::fromLines(lines); }

    // Lines 1..n, each 1 × 100 = 100; the grid grows when shorter.
    void fill(int n) {
        while (d.SG1.size() <= n) d.SG1 << row(int(d.SG1.size()), QString());
        // Row 0 is never written. fill never shrinks the grid, so rows beyond n from an earlier,
        // longer fill keep their items; this is why PagesCountTheTotalLines rebuilds d before each
        // case.
        for (int r = 1; r <= n; ++r) d.SG1[r] = row(r, QStringLiteral("品目%1").arg(r), "1", QStringLiteral("個"), "100", "100");
    }

    // Totals of the last recalculation.
    void sums(qint64 goukei, qint64 zeinuki, qint64 zei) {
        // The totals are set directly and are not recalculated from the grid, so they may disagree
        // with the lines. TotalLinesByTaxMode keeps one line of 10,500 while its sums change from
        // case to case.
        d.SUM_GOUKEI = Money::fromInt(goukei);
        d.SUM_ZEINUKI = Money::fromInt(zeinuki);
        d.SUM_ZEI = Money::fromInt(zei);
    }
    void taxMode(int m) {  // 0 外税, 1 内税, 2 非課税
        // For m = 0, 1 or 2 exactly one flag is set; any other value clears all three.
        d.SOTOZEI = m == 0;
        d.UTIZEI = m == 1;
        d.HIKAZEI = m == 2;
    }

    // record(d.SG1) prints the fixture's own grid. The overload below takes grids built by
    // SYOKEI_MAKE or by hand.
    void record() { record(d.SG1); }
    void record(const GridRows& grid) {
        // cancel starts true, so ASSERT_FALSE(cancel) proves that the call writes it back. An
        // ASSERT here leaves only this helper, and the calling test goes on.
        bool cancel = true;
        ASSERT_TRUE(PP_PRINT_SEQ(d, grid, pp, &cancel));
        ASSERT_FALSE(cancel);
    }

    const TMetafileEx& page(int i = 0) { return pp.GetPage(i); }
    // A missing text adds a non-fatal failure and returns a default CanvasOp, so the caller's
    // position checks fail instead of crashing. Where a text repeats, the tests use findTexts to
    // pick among the matches.
    CanvasOp text(const QString& s, int pageNo = 0) {
        const CanvasOp* op = page(pageNo).findText(s);
        if (!op) {
            ADD_FAILURE() << "text not on page " << pageNo << ": " << s.toStdString();
            return CanvasOp();
        }
        return *op;
    }
    QPoint at(const QString& s, int pageNo = 0) {
        const CanvasOp op = text(s, pageNo);
        return QPoint(op.x1, op.y1);
    }
    // Used for right-aligned numbers. The amount column ends at 2690, 10 units inside the 2700
    // frame line, and the quantity column ends at 1940.
    int rightEdge(const QString& s, int pageNo = 0) {
        const CanvasOp op = text(s, pageNo);
        return op.x1 + op.w;
    }
    // x at which a text of this op is centred in left..right.
    static int centred(const CanvasOp& op, int left, int right) { return left + (right - left - op.w) / 2; }
    bool has(const QString& s, int pageNo = 0) { return page(pageNo).findText(s) != nullptr; }
    // QLine equality compares both endpoints in order, so a line drawn from the other end does not
    // match. The returned pointer points into the page's ops, and every caller uses it before the
    // next record.
    const CanvasOp* lineOp(const QLine& l, int pageNo = 0) {
        for (const CanvasOp& op : page(pageNo).ops)
            if (op.kind == CanvasOp::Kind::LineTo && QLine(op.x1, op.y1, op.x2, op.y2) == l) return &op;
        return nullptr;
    }
    // The rectangle is built from both corner points, the same way every expected QRect in this
    // file is built, so the comparisons use one convention.
    QList<QRect> roundRects(int pageNo = 0) {
        QList<QRect> r;
        for (const CanvasOp& op : page(pageNo).ofKind(CanvasOp::Kind::RoundRect))
            r << QRect(QPoint(op.x1, op.y1), QPoint(op.x2, op.y2));
        return r;
    }
    // Texts of the amount column (right edge 2690) by row top, for the rows of a page.
    QStringList amountsOf(int pageNo, const std::function<int(int)>& rowTop, int rows) {
        QStringList r;
        for (int k = 0; k < rows; ++k) {
            QString found;
            for (const CanvasOp& op : page(pageNo).texts())
                if (op.x1 + op.w == 2690 && op.y1 >= rowTop(k) && op.y1 < rowTop(k) + 120) found = op.text;
            r << found;
        }
        return r;
    }
    // Total-line labels (centred in 2100..2400) in page order.
    QStringList labelsOf(int pageNo) {
        // The face filter keeps out the unit-price caption, which is centred in the same
        // 2100..2400 column but drawn in kPMincho. The subtotal label is dropped by its text.
        QStringList r;
        for (const CanvasOp& op : page(pageNo).texts())
            if (op.x1 == centred(op, 2100, 2400) && op.font.Name == kPGothic && op.text != QStringLiteral("-小計-"))
                r << op.text;
        return r;
    }

    TempFolder t;
    FakePrinterScope fake;
    TPrintPreview pp;
    SlipPrintData d;
};

}  // namespace

TEST_F(Form2Test, FirstPageHeadAmountBoxAndGreetings) {
    d.SEIKYUU = true;
    taxMode(0);
    sums(10000, 10000, 500);
    d.SG1[1] = row(1, QStringLiteral("商品A"), "2", QStringLiteral("個"), "5000", "10000");
    record();
    // One page each: the delivery note from SetUp, then the invoice from SEIKYUU.
    ASSERT_EQ(pp.PageCount(), 2);
    const int s = kShift;

    // Blocks of the slip pages: caption, number without suffix, address; no lead sentence.
    EXPECT_EQ(text(QStringLiteral("納　品　書")).y1, 137);
    EXPECT_EQ(at(QStringLiteral("1234")), QPoint(2360, 137));
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル   御中")), QPoint(320, 590));
    EXPECT_FALSE(has(QStringLiteral("下記の通り納品申し上げます。")));

    // Amount box.
    const CanvasOp* rule = lineOp(QLine(250, 795 + s, 2700, 795 + s));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->pen.Width, 8);
    EXPECT_EQ(rule->pen.Color, kGreen);
    // The box spans 250..1500 and is split at 700 into the label cell and the amount cell.
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 830 + s), QPoint(1500, 970 + s))));
    EXPECT_NE(lineOp(QLine(700, 830 + s, 700, 970 + s)), nullptr);
    const CanvasOp label = text(QStringLiteral("合計金額"));
    // The vertical centring uses a 140-high row and the height of "発行日" at 12 points as reference,
    // not the label's own height.
    EXPECT_EQ(QPoint(label.x1, label.y1), QPoint(centred(label, 250, 700), middle(830 + s, kGothic, 12, 140, "発行日")));
    EXPECT_EQ(label.font.Size, 12);
    EXPECT_EQ(label.font.Color, kGreen);
    // In 外税 mode the box shows the before-tax total plus tax: 10,000 + 500 = 10,500. SUM_GOUKEI is
    // only 10,000.
    const CanvasOp amount = text(QStringLiteral("\\10,500-"));
    EXPECT_EQ(QPoint(amount.x1, amount.y1), QPoint(800, middle(830 + s, kGothic, 14, 140, "\\")));
    EXPECT_EQ(amount.font.Size, 14);
    EXPECT_EQ(amount.font.Color, 0);
    const CanvasOp incl = text(QStringLiteral("(消費税込み)"));
    // The tail starts 60 units after the amount ends: 800 + w + 60 = 860 + w.
    EXPECT_EQ(QPoint(incl.x1, incl.y1), QPoint(860 + amount.w, middle(830 + s, kGothic, 7, 140, "(消費税込み)")));
    EXPECT_EQ(incl.font.Size, 7);
    EXPECT_EQ(incl.font.Color, kGreen);
    const CanvasOp breakdown = text(QStringLiteral("( 税抜き金額 \\10,000-　　消費税額 \\500- )"));
    EXPECT_EQ(QPoint(breakdown.x1, breakdown.y1), QPoint(1600, 930 + s));
    EXPECT_EQ(breakdown.font.Size, 7);
    EXPECT_EQ(breakdown.font.Color, 0);
    // The invoice's box.
    EXPECT_TRUE(has(QStringLiteral("ご請求金額"), 1));
    EXPECT_FALSE(has(QStringLiteral("合計金額"), 1));

    // Greetings.
    const CanvasOp g1 = text(QStringLiteral("この度はお買い上げ頂き誠にありがとうございます。"));
    EXPECT_EQ(QPoint(g1.x1, g1.y1), QPoint(1600, 820 + s));
    EXPECT_EQ(g1.font.Size, 9);
    EXPECT_EQ(g1.font.Color, kGreen);
    EXPECT_EQ(at(QStringLiteral("下記の通り、納品申し上げます。")), QPoint(1600, 870 + s));
    // The second greeting line follows the kind, while the first is shared by both pages.
    EXPECT_EQ(at(QStringLiteral("下記の通り、ご請求申し上げます。"), 1), QPoint(1600, 870 + s));
}

TEST_F(Form2Test, TableOfTheFirstPage) {
    taxMode(0);
    sums(10000, 10000, 500);
    d.SG1[1] = row(1, QStringLiteral("商品A"), "1234.5678", QStringLiteral("個"), "-1234.5", "10000");
    d.SG1[2] = row(2, QStringLiteral("値引"), "-2", QStringLiteral("式"), "", "-1500");
    record();
    const int s = kShift;
    // 250..2700 wide and 1000..3880 tall: a 120-high caption row, then 23 rows of 120 starting at
    // firstRow(0) = 1120 + s.
    const QRect frame(QPoint(250, 1000 + s), QPoint(2700, 3880 + s));
    EXPECT_TRUE(roundRects().contains(frame));
    for (int k = 0; k < 23; ++k) {
        SCOPED_TRACE(k);
        const CanvasOp* op = lineOp(QLine(250, firstRow(k), 2700, firstRow(k)));
        ASSERT_NE(op, nullptr);
        // The first rule closes the caption row and is 8 wide. The 22 rules between the data rows
        // are 1 wide.
        EXPECT_EQ(op->pen.Width, k == 0 ? 8 : 1);
        EXPECT_EQ(op->pen.Color, kGreen);
    }
    // The column lines run the full frame height, through the caption row.
    for (int x : {1750, 1960, 2100, 2400}) {
        const CanvasOp* op = lineOp(QLine(x, 1000 + s, x, 3880 + s));
        ASSERT_NE(op, nullptr) << x;
        EXPECT_EQ(op->pen.Width, 1);
        EXPECT_EQ(op->pen.Style, PenStyle::Solid);
    }
    // Captions: the proportional mincho face, 11 points, centred in form No. 2's columns.
    const int cy = middle(1000 + s, kPMincho, 11, 120, "請求書");
    const struct {
        const char* caption;
        int left, right;
    } caps[] = {{"品　　  　　　　　名", 250, 1750}, {"数 量", 1750, 1960}, {"単位", 1960, 2100},
                {"単　価", 2100, 2400}, {"金　額", 2400, 2700}};
    for (const auto& c : caps) {
        const CanvasOp op = text(QString::fromUtf8(c.caption));
        EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(centred(op, c.left, c.right), cy)) << c.caption;
        EXPECT_EQ(op.font.Name, kPMincho);
        EXPECT_EQ(op.font.Size, 11);
        EXPECT_EQ(op.font.Color, kGreen);
    }
    // Line values.
    const CanvasOp item = text(QStringLiteral("商品A"));
    // The item name starts 10 inside the frame and uses a 10-point height, while the numbers in
    // the same row use 12.
    EXPECT_EQ(QPoint(item.x1, item.y1), QPoint(260, middle(firstRow(0), kPGothic, 10)));
    EXPECT_EQ(item.font.Name, kPGothic);
    EXPECT_EQ(item.font.Color, 0);
    // 1234.5678 prints as 1,234.568: three decimals with grouping. Its right edge is 20 left of
    // the 1960 column line.
    const CanvasOp qty = text(QStringLiteral("1,234.568"));
    EXPECT_EQ(qty.x1 + qty.w, 1940);
    EXPECT_EQ(qty.y1, middle(firstRow(0), kPGothic, 12));
    EXPECT_EQ(qty.font.Size, 12);
    const CanvasOp unit = text(QStringLiteral("個"));
    EXPECT_EQ(unit.x1, centred(unit, 1960, 2100));
    // A negative unit price gets ▲ in place of the minus: -1234.5 prints as ▲1,234.5,
    // right-aligned 10 inside 2400.
    EXPECT_EQ(rightEdge(QStringLiteral("▲1,234.5")), 2390);
    // Positive amounts are padded with leading spaces to ten characters ("    10,000"); the
    // negative "▲1,500" is not padded.
    EXPECT_EQ(rightEdge(QStringLiteral("    10,000")), 2690);
    EXPECT_EQ(rightEdge(QStringLiteral("▲2")), 1940);
    EXPECT_EQ(at(QStringLiteral("▲1,500")), QPoint(2690 - text(QStringLiteral("▲1,500")).w, middle(firstRow(1), kPGothic, 12)));
}

TEST_F(Form2Test, TotalLinesByTaxMode) {
    d.SG1[1] = row(1, QStringLiteral("商品A"), "1", QStringLiteral("式"), "10500", "10500");
    // In 外税 the third line is zeinuki + zei rather than goukei: 10,000 + 500 = 10,500 while goukei
    // is 10,000, and -2,000 + -100 = ▲2,100. In 内税 the first line is goukei. A zero 非課税 total
    // keeps its label but leaves the amount empty.
    const struct {
        const char* name;
        int mode;
        qint64 goukei, zeinuki, zei;
        QStringList labels;
        QStringList amounts;  // of rows 0..4 (the line and the total lines)
    } cases[] = {
        {"外税", 0, 10000, 10000, 500, {"税抜合計", "消 費 税", "税込合計"},
         {"    10,500", "    10,000", "       500", "    10,500", ""}},
        {"内税", 1, 10500, 10000, 500, {"合計金額", "税抜合計", "消 費 税"},
         {"    10,500", "    10,500", "    10,000", "       500", ""}},
        {"非課税", 2, 10500, 10500, 0, {"合計金額"}, {"    10,500", "    10,500", "", "", ""}},
        {"非課税 0", 2, 0, 0, 0, {"合計金額"}, {"    10,500", "", "", "", ""}},
        {"外税 負", 0, -2000, -2000, -100, {"税抜合計", "消 費 税", "税込合計"},
         {"    10,500", "▲2,000", "▲100", "▲2,100", ""}},
    };
    // The cases share one fixture and one grid. PageCount of 1 after each record shows that a run
    // replaces the previous pages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taxMode(c.mode);
        sums(c.goukei, c.zeinuki, c.zei);
        record();
        ASSERT_EQ(pp.PageCount(), 1);
        EXPECT_EQ(labelsOf(0), c.labels);
        EXPECT_EQ(amountsOf(0, firstRow, 5), c.amounts);
        // Labels on one line, centred in the unit-price column and in their row.
        for (int i = 0; i < c.labels.size(); ++i) {
            const CanvasOp op = text(c.labels[i]);
            // Label i sits in row 1 + i, directly under the single line in row 0.
            EXPECT_EQ(op.y1, middle(firstRow(1 + i), kPGothic, 10)) << c.labels[i].toStdString();
            EXPECT_EQ(op.font.Size, 10);
        }
    }
}

TEST_F(Form2Test, TaxFreeSlipHasNoTaxTextsAndLowerGreetings) {
    taxMode(2);
    d.SEIKYUU = true;
    sums(8000, 8000, 0);
    d.SG1[1] = row(1, QStringLiteral("商品A"), "1", QString(), "8000", "8000");
    record();
    // The box still prints: 8,000 with no tax added.
    EXPECT_TRUE(has(QStringLiteral("\\8,000-")));
    EXPECT_FALSE(has(QStringLiteral("(消費税込み)")));
    EXPECT_EQ(page().findTexts(QStringLiteral("合計金額")).size(), 2) << "the box label and the total line";
    for (const CanvasOp& op : page().texts()) EXPECT_FALSE(op.text.startsWith(QStringLiteral("( 税抜き金額")));
    // Without the tax texts both greeting lines stand 35 lower than in
    // FirstPageHeadAmountBoxAndGreetings: 855 against 820, and 905 against 870.
    EXPECT_EQ(at(QStringLiteral("この度はお買い上げ頂き誠にありがとうございます。")), QPoint(1600, 855 + kShift));
    EXPECT_EQ(at(QStringLiteral("下記の通り、納品申し上げます。")), QPoint(1600, 905 + kShift));
}

TEST_F(Form2Test, AmountBoxWhenAndHowLabelled) {
    taxMode(0);
    sums(10000, 10000, 500);
    d.SG1[1] = row(1, QStringLiteral("商品A"), "1", QString(), "10000", "10000");
    // The opening rule of the box is the marker for whether a box is drawn at all.
    const QLine rule(250, 795 + kShift, 2700, 795 + kShift);
    // A delivery note alone has no box.
    record();
    EXPECT_EQ(lineOp(rule), nullptr);
    EXPECT_FALSE(has(QStringLiteral("\\10,500-")));
    EXPECT_TRUE(has(QStringLiteral("この度はお買い上げ頂き誠にありがとうございます。"))) << "the greetings print anyway";
    // Nothing before tax: no box.
    d.SEIKYUU = true;
    // With all three totals at zero, neither the delivery note nor the invoice draws a box.
    sums(0, 0, 0);
    record();
    EXPECT_EQ(lineOp(rule), nullptr);
    EXPECT_EQ(lineOp(rule, 1), nullptr);
    // The invoice's label follows its caption key.
    sums(10000, 10000, 500);
    const struct {
        const char* key;
        const char* label;
    } cases[] = {{"", "ご請求金額"}, {"御請求書", "ご請求金額"}, {"請求明細", "ご請求金額"}, {"インボイス", "合計金額"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        settings({QStringLiteral("[請求書]=") + QString::fromUtf8(c.key)});
        record();
        EXPECT_NE(lineOp(rule, 0), nullptr);
        EXPECT_TRUE(has(QStringLiteral("合計金額"), 0));
        EXPECT_TRUE(has(QString::fromUtf8(c.label), 1));
    }
    // 5 points from 100,000,000 on.
    settings({});
    // Both pairs are consistent (95,238,096 + 4,761,904 = 100,000,000 and 95,238,094 + 4,761,905 =
    // 99,999,999), so the 5-point step holds whichever total the form reads.
    sums(100000000, 95238096, 4761904);
    record();
    EXPECT_EQ(text(QStringLiteral("(消費税込み)")).font.Size, 5);
    sums(99999999, 95238094, 4761905);
    record();
    EXPECT_EQ(text(QStringLiteral("(消費税込み)")).font.Size, 7);
}

TEST_F(Form2Test, GreetingKeys) {
    d.SEIKYUU = d.HIKAE = true;
    fill(1);
    const struct {
        QStringList settings;
        // The keys act per kind. 納品書2文言1 replaces only the delivery note's first line and 請求書2文言2
        // only the invoice's second line. [お買い上げ]=1 replaces the first line on both pages and wins
        // over 納品書2文言1. Each 文言印刷 key blanks its own kind.
        QStringList deliveryNote;  // lines 1 and 2
        QStringList invoice;
    } cases[] = {
        {{},
         {"この度はお買い上げ頂き誠にありがとうございます。", "下記の通り、納品申し上げます。"},
         {"この度はお買い上げ頂き誠にありがとうございます。", "下記の通り、ご請求申し上げます。"}},
        {{"[納品書2文言1]=毎度どうも", "[請求書2文言2]=ご査収ください"},
         {"毎度どうも", "下記の通り、納品申し上げます。"},
         {"この度はお買い上げ頂き誠にありがとうございます。", "ご査収ください"}},
        {{"[お買い上げ]=1", "[納品書2文言1]=毎度どうも"},
         {"毎度、ありがとうございます。", "下記の通り、納品申し上げます。"},
         {"毎度、ありがとうございます。", "下記の通り、ご請求申し上げます。"}},
        {{"[納品書2文言印刷]=1"}, {}, {"この度はお買い上げ頂き誠にありがとうございます。", "下記の通り、ご請求申し上げます。"}},
        {{"[請求書2文言印刷]=1"}, {"この度はお買い上げ頂き誠にありがとうございます。", "下記の通り、納品申し上げます。"}, {}},
    };
    // The greetings are collected by exact position, the with-tax one (820/870 + kShift), in page
    // order.
    auto greetingsOf = [this](int p) {
        QStringList r;
        for (const CanvasOp& op : page(p).texts())
            if (op.x1 == 1600 && (op.y1 == 820 + kShift || op.y1 == 870 + kShift)) r << op.text;
        return r;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.join(' ').toStdString());
        settings(c.settings);
        record();
        // Delivery note, invoice and the HIKAE copy: one page each with a single line.
        ASSERT_EQ(pp.PageCount(), 3);
        EXPECT_EQ(greetingsOf(0), c.deliveryNote);
        EXPECT_EQ(greetingsOf(1), c.invoice);
        EXPECT_TRUE(greetingsOf(2).isEmpty()) << "a slip copy has no greetings";
    }
}

TEST_F(Form2Test, ReceiptKind) {
    d.NOUHIN = false;
    d.JURYOU = true;
    d.HIKAE = true;
    taxMode(0);
    sums(300, 300, 15);
    // One line of category A: its subtotal line follows it.
    GridRows g{d.SG1[0], row(1, QStringLiteral("商品A"), "3", QStringLiteral("個"), "100", "300"), row(2, QString()),
               row(3, QString())};
    // Column 1 holds the category. SYOKEI_MAKE turns g into the printed grid with a subtotal row
    // after group A. Rows 2 and 3 are empty.
    g[1][1] = QStringLiteral("A");
    record(SYOKEI_MAKE(g));
    // The receipt and its HIKAE copy.
    ASSERT_EQ(pp.PageCount(), 2);
    const int s = kShift;
    // Only the rule of the amount box and the receipt greeting.
    EXPECT_NE(lineOp(QLine(250, 795 + s, 2700, 795 + s)), nullptr);
    EXPECT_FALSE(roundRects().contains(QRect(QPoint(250, 830 + s), QPoint(1500, 970 + s))));
    EXPECT_FALSE(has(QStringLiteral("合計金額")));
    const CanvasOp g2 = text(QStringLiteral("※下記受領いたしました。"));
    EXPECT_EQ(QPoint(g2.x1, g2.y1), QPoint(1600, 870 + s));
    EXPECT_EQ(g2.font.Color, kOrange);
    // No prices, amounts, subtotal labels or total lines; the quantity and unit print.
    EXPECT_TRUE(has(QStringLiteral("商品A")));
    EXPECT_TRUE(has(QStringLiteral("3")));
    EXPECT_TRUE(has(QStringLiteral("個")));
    EXPECT_FALSE(has(QStringLiteral("100")));
    EXPECT_FALSE(has(QStringLiteral("       300")));
    EXPECT_FALSE(has(QStringLiteral("-小計-")));
    EXPECT_TRUE(labelsOf(0).isEmpty());
    // Row lines stop at 2100 below the caption row; no column line at 2400; the stamp caption.
    EXPECT_NE(lineOp(QLine(250, firstRow(0), 2700, firstRow(0))), nullptr);
    // Below the caption rule the row lines end at 2100, which leaves 2100..2700 as one open stamp
    // cell.
    for (int k = 1; k < 23; ++k) EXPECT_NE(lineOp(QLine(250, firstRow(k), 2100, firstRow(k))), nullptr) << k;
    EXPECT_EQ(lineOp(QLine(2400, 1000 + s, 2400, 3880 + s)), nullptr);
    const CanvasOp stamp = text(QStringLiteral("受　領　印"));
    EXPECT_EQ(stamp.x1, centred(stamp, 2100, 2700));
    // The slip copy after it starts its totals with total line 1.
    EXPECT_EQ(labelsOf(1), QStringList({"税抜合計", "消 費 税", "税込合計"}));
    // The rows are the line (300), its subtotal (300), and then 300, 15 and 300 + 15 = 315 from
    // the 外税 sums.
    EXPECT_EQ(amountsOf(1, firstRow, 5), QStringList({"       300", "       300", "       300", "        15", "       315"}));
    const CanvasOp sub = text(QStringLiteral("-小計-"), 1);
    EXPECT_EQ(sub.font.Color, kBlue);
}

TEST_F(Form2Test, ReceiptOfTwentyThreeLinesGetsAnEmptySecondPage) {
    d.NOUHIN = false;
    d.JURYOU = true;
    fill(23);
    record();
    // 23 lines fill the 23 rows of page 1 exactly, yet a second page with an empty table and "2 /
    // 2" follows.
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_TRUE(has(QStringLiteral("品目23"), 0));
    EXPECT_TRUE(has(QStringLiteral("2 / 2"), 1));
    // Page 2 of the kind, so the further-page table (230..3830) stands 160 lower.
    EXPECT_TRUE(roundRects(1).contains(QRect(QPoint(250, 230 + 160), QPoint(2700, 3830 + 160))));
    for (const CanvasOp& op : page(1).texts()) EXPECT_FALSE(op.text.startsWith(QStringLiteral("品目"))) << op.text.toStdString();
    // With 51 lines the receipt ends on page 2 of a page total of 3.
    fill(51);
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    // 23 + 29 rows hold 52 lines, so 51 lines end on page 2 while the page count printed there is
    // 3.
    EXPECT_TRUE(has(QStringLiteral("2 / 3"), 1));
}

TEST_F(Form2Test, PagesCountTheTotalLines) {
    taxMode(0);
    sums(2100, 2100, 105);
    const struct {
        int lines;
        int pages;
        const char* lastPageFirst;  // text of row 0 of the last page
    } cases[] = {{20, 1, nullptr}, {21, 2, "税込合計"}, {49, 2, nullptr}, {50, 3, "税込合計"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // d is rebuilt so that no rows from a longer previous case survive, since fill never
        // shrinks.
        d = printtest::emptySlip(t.path(), 60);
        d.NOUHIN = true;
        taxMode(0);
        sums(2100, 2100, 105);
        fill(c.lines);
        record();
        ASSERT_EQ(pp.PageCount(), c.pages);
        const int last = c.pages - 1;
        if (c.pages > 1) {
            EXPECT_TRUE(has(QStringLiteral("%1 / %2").arg(c.pages).arg(c.pages), last));
            // c.pages is also the last page's number within the kind, so a last page 2 gets the
            // extra 160.
            const int top = furtherRow(0, c.pages);
            if (c.lastPageFirst) {
                const CanvasOp op = text(QString::fromUtf8(c.lastPageFirst), last);
                EXPECT_EQ(op.y1, middle(top, kPGothic, 10));
                // It is the only line of the page.
                EXPECT_EQ(amountsOf(last, [&](int k) { return furtherRow(k, c.pages); }, 2), QStringList({"     2,205", ""}));
            }
        }
    }
    // A 52-line run fills the second page to its last row.
    EXPECT_EQ(text(QStringLiteral("品目50"), 1).y1, middle(furtherRow(26, 2), kPGothic, 10));
    // 品目50 is row 26 of page 2 (23 + 27 = 50), 税抜合計 row 27 and 消費税 row 28, the last row. That
    // leaves 税込合計 for page 3.
    EXPECT_EQ(text(QStringLiteral("消 費 税"), 1).y1, middle(furtherRow(28, 2), kPGothic, 10));
}

TEST_F(Form2Test, ContinuationHeaders) {
    d = printtest::emptySlip(t.path(), 60);
    d.NOUHIN = true;
    settings({"[データ文字色]=255", "[番号付加]=A-"});
    fill(55);
    record();
    // 55 lines: 23 on page 1, 29 on page 2 (品目24..品目52) and 3 on page 3.
    ASSERT_EQ(pp.PageCount(), 3);
    for (int p : {1, 2}) {
        SCOPED_TRACE(p);
        // Page index 1 is page 2 of the kind and stands 160 lower; page 3 does not.
        const int dy = p == 1 ? 160 : 0;
        // The continuation header has one space before 御中, while the first page's address block
        // has three.
        const CanvasOp cust = text(QStringLiteral("株式会社サンプル 御中"), p);
        EXPECT_EQ(QPoint(cust.x1, cust.y1), QPoint(250, dy));
        EXPECT_EQ(cust.font.Color, 255);
        EXPECT_EQ(cust.font.Size, 10);
        EXPECT_TRUE(roundRects(p).contains(QRect(QPoint(250, 70 + dy), QPoint(2700, 210 + dy))));
        // The five dividers cut the header band into six cells. Five are checked below, and the
        // date cell 1310..1930 is covered in DateCellOfTheContinuationHeader.
        for (int x : {580, 980, 1310, 1930, 2260}) EXPECT_NE(lineOp(QLine(x, 70 + dy, x, 210 + dy), p), nullptr) << x;
        // All header cells share one vertical centre: a 140-high band with "発行日" as the height
        // reference.
        const int y = middle(70 + dy, kGothic, 10, 140, "発行日");
        const struct {
            QString text;
            int left, right, colour;
        } cells[] = {{"伝票№", 250, 580, kGreen},
                     {"A-1234", 580, 980, 0},
                     {"発行日", 980, 1310, kGreen},
                     {"ページ", 1930, 2260, kGreen},
                     {QStringLiteral("%1 / 3").arg(p + 1), 2260, 2700, 0}};
        for (const auto& c : cells) {
            const CanvasOp op = text(c.text, p);
            EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(centred(op, c.left, c.right), y)) << c.text.toStdString();
            EXPECT_EQ(op.font.Color, c.colour) << c.text.toStdString();
        }
        // The table of a further page.
        EXPECT_TRUE(roundRects(p).contains(QRect(QPoint(250, 230 + dy), QPoint(2700, 3830 + dy))));
        // 29 rules at 350 + 120k: the caption row 230..350 and then 29 data rows.
        for (int k = 0; k < 29; ++k) EXPECT_NE(lineOp(QLine(250, 350 + 120 * k + dy, 2700, 350 + 120 * k + dy), p), nullptr);
        EXPECT_EQ(text(QStringLiteral("数 量"), p).y1, middle(230 + dy, kPMincho, 11, 120, "請求書"));
        // No blocks of the first page.
        EXPECT_FALSE(has(QStringLiteral("納　品　書"), p));
        EXPECT_FALSE(has(QStringLiteral("この度はお買い上げ頂き誠にありがとうございます。"), p));
    }
    EXPECT_EQ(text(QStringLiteral("品目24"), 1).y1, middle(furtherRow(0, 2), kPGothic, 10));
    EXPECT_EQ(text(QStringLiteral("品目53"), 2).y1, middle(furtherRow(0, 3), kPGothic, 10));

    // A second name and an old number.
    d.NAME2 = QStringLiteral("経理部");
    // The old number shows on both pages, and the page suffix form "X99-2" does not appear.
    d.OLD_NUM = QStringLiteral("X99");
    record();
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル 経理部 御中"), 1), QPoint(250, 160));
    EXPECT_TRUE(has(QStringLiteral("X99"), 1));
    EXPECT_TRUE(has(QStringLiteral("X99"), 0));
    EXPECT_FALSE(has(QStringLiteral("X99-2"), 1));
}

TEST_F(Form2Test, DateCellOfTheContinuationHeader) {
    // 30 lines give two pages, so the header checked is on page 2, 160 lower.
    fill(30);
    auto piecesOf = [this](int p) {
        QList<CanvasOp> r;
        for (const CanvasOp& op : page(p).texts())
            if (op.y1 == middle(70 + 160, kGothic, 10, 140, "発行日") && op.x1 > 1310 && op.x1 < 1930) r << op;
        return r;
    };
    record();
    QList<CanvasOp> pieces = piecesOf(1);
    ASSERT_EQ(pieces.size(), 6);
    // Digits print in the default colour and the captions in kGreen. Month and day carry a leading
    // space (" 3", " 11"), and the western year does not.
    const QStringList texts{"2024", "年", " 3", "月", " 5", "日"};
    const int colours[] = {0, kGreen, 0, kGreen, 0, kGreen};
    // The pieces are centred as one run in the 620-wide cell and then laid end to end. Each x is
    // the previous x plus the previous width.
    const int whole = canvas::textWidth(fontOf(kGothic, 10), QStringLiteral("2024年 3月 5日"));
    int x = 1310 + (620 - whole) / 2;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pieces[i].text, texts[i]);
        EXPECT_EQ(pieces[i].font.Color, colours[i]) << i;
        EXPECT_EQ(pieces[i].x1, x) << i;
        x += pieces[i].w;
    }
    // With the era.
    settings({"[年号印刷]=1"});
    // 2024 becomes 令和 6, and the era name is coloured like the captions.
    d.DTP1 = QDate(2024, 11, 25);
    record();
    pieces = piecesOf(1);
    ASSERT_EQ(pieces.size(), 7);
    const QStringList eraTexts{"令和", " 6", "年", " 11", "月", " 25", "日"};
    const int eraColours[] = {kGreen, 0, kGreen, 0, kGreen, 0, kGreen};
    const int eraWhole = canvas::textWidth(fontOf(kGothic, 10), QStringLiteral("令和 6年 11月 25日"));
    x = 1310 + (620 - eraWhole) / 2;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pieces[i].text, eraTexts[i]);
        EXPECT_EQ(pieces[i].font.Color, eraColours[i]) << i;
        EXPECT_EQ(pieces[i].x1, x) << i;
        x += pieces[i].w;
    }
    // Without date: the captions alone, the era that of the slip date.
    d.DATE_CHECK = true;
    record();
    const CanvasOp blank = text(QStringLiteral("令和   年   月   日"), 1);
    EXPECT_EQ(blank.x1, centred(blank, 1310, 1930));
    EXPECT_EQ(blank.font.Color, kGreen);
    // A date in 2018 switches the blank to 平成.
    d.DTP1 = QDate(2018, 4, 1);
    record();
    EXPECT_TRUE(has(QStringLiteral("平成   年   月   日"), 1));
    // Without [年号印刷] the era is replaced by spaces.
    settings({});
    record();
    EXPECT_TRUE(has(QStringLiteral("     年   月   日"), 1));
    EXPECT_FALSE(has(QStringLiteral("2018"), 0)) << "no date digits in the slip blocks either";
}

TEST_F(Form2Test, SubtotalLinesPrintBlue) {
    taxMode(0);
    sums(600, 600, 30);
    GridRows g = d.SG1;
    g[1] = row(1, QStringLiteral("ペン"), "1", QString(), "500", "500");
    g[1][1] = QStringLiteral("A");
    g[2] = row(2, QStringLiteral("返品"), "-1", QString(), "800", "-800");
    g[2][1] = QStringLiteral("B");
    g[3] = row(3, QStringLiteral("手入力の小計"), "", QString(), "", "900");
    g[3][1] = QStringLiteral("計");  // a user line marked 計 prints like a subtotal line
    // SYOKEI_MAKE adds the subtotal rows. The user's 計 line gets a -小計- label like the generated
    // rows.
    const GridRows sgd = SYOKEI_MAKE(g);
    record(sgd);
    const QList<CanvasOp> subs = page().findTexts(QStringLiteral("-小計-"));
    ASSERT_EQ(subs.size(), 4);  // after A, after B, the user line and after the 計 "group"
    for (const CanvasOp& op : subs) {
        EXPECT_EQ(op.font.Color, kBlue);
        EXPECT_EQ(op.font.Name, kPGothic);
        EXPECT_EQ(op.x1, centred(op, 2100, 2400));
    }
    const QStringList amounts = amountsOf(0, firstRow, 7);
    EXPECT_EQ(amounts, QStringList({"       500", "       500", "▲800", "▲800", "       900", "       900", "       600"}));
    // findTexts lists in page order, so [1] is subtotal B. It is blue, while [0], the line itself,
    // keeps the default colour.
    const CanvasOp neg = page().findTexts(QStringLiteral("▲800"))[1];
    EXPECT_EQ(neg.font.Color, kBlue);
    EXPECT_EQ(page().findTexts(QStringLiteral("▲800"))[0].font.Color, 0);
    // The user line's name keeps the default colour even though its row prints as a subtotal.
    EXPECT_EQ(text(QStringLiteral("手入力の小計")).font.Color, 0);
}

TEST_F(Form2Test, LineColourAndFonts) {
    settings({"[DATA色]=255", "[データ文字色]=16711680", "[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=9", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=11",
              "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=ＭＳ Ｐ明朝", "[固定文字ﾌｫﾝﾄFONT]=ＭＳ 明朝"});
    taxMode(0);
    sums(100, 100, 5);
    d.SG1[1] = row(1, QStringLiteral("商品A"), "1", QStringLiteral("個"), "100", "100");
    record();
    const CanvasOp item = text(QStringLiteral("商品A"));
    // The line texts take [DATA色] and [ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]. [データ文字色] goes to the slip number, and the
    // total label also takes [DATA色].
    EXPECT_EQ(item.font.Color, 255);
    EXPECT_EQ(item.font.Size, 9);
    const CanvasOp qty = text(QStringLiteral("1"));
    EXPECT_EQ(qty.font.Name, kPMincho);
    EXPECT_EQ(qty.font.Size, 11);
    EXPECT_EQ(qty.font.Color, 255);
    EXPECT_EQ(text(QStringLiteral("1234")).font.Color, 16711680) << "the slip number in the data colour";
    // [固定文字ﾌｫﾝﾄFONT] replaces the captions' kPMincho.
    EXPECT_EQ(text(QStringLiteral("数 量")).font.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(text(QStringLiteral("税抜合計")).font.Color, 255);
}

TEST_F(Form2Test, ShapeColumnOnlyWithSunpou) {
    settings({"[形状幅]=20"});
    d.SG1[1] = row(1, QStringLiteral("鋼板"), "1", QStringLiteral("枚"), "100", "100", QString(), QStringLiteral("300×400"));
    const int s = kShift;
    // With Sunpou set, the shape column takes 280 units off the name column's right: 1470..1750.
    const int left = 1750 - 280;
    record();
    // Without Sunpou, [形状幅] alone adds no column, caption or shape text, and the long name caption
    // stays.
    EXPECT_EQ(lineOp(QLine(left, 1000 + s, left, 3880 + s)), nullptr);
    EXPECT_FALSE(has(QStringLiteral("形状・寸法")));
    EXPECT_FALSE(has(QStringLiteral("300×400")));
    EXPECT_TRUE(has(QStringLiteral("品　　  　　　　　名")));
    d.Sunpou = true;
    record();
    const CanvasOp* dotted = lineOp(QLine(left, 1000 + s, left, 3880 + s));
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->pen.Style, PenStyle::Dot);
    EXPECT_EQ(dotted->pen.Width, 1);
    const CanvasOp* solid = lineOp(QLine(1750, 1000 + s, 1750, 3880 + s));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->pen.Style, PenStyle::Solid);
    // The name caption changes to a shorter spacing and is centred in the narrowed 250..1470.
    const CanvasOp item = text(QStringLiteral("品　　 　　　名"));
    EXPECT_EQ(item.x1, centred(item, 250, left));
    const CanvasOp shape = text(QStringLiteral("形状・寸法"));
    EXPECT_EQ(shape.x1, centred(shape, left, 1750));
    // The shape text starts 10 inside its column, like item names.
    EXPECT_EQ(at(QStringLiteral("300×400")), QPoint(left + 10, middle(firstRow(0), kPGothic, 10)));
}

TEST_F(Form2Test, LongItemNamesUseTheWholeWidth) {
    const QChar kan(0x6F22);
    // The available width is 1,500: the name shrinks against 1,470 units and splits at 1,480.
    // 36 characters fit at 8 points (1,440): one line; 60 do not: 37 on the first line.
    d.SG1[1] = row(1, QString(36, kan));
    d.SG1[2] = row(2, QString(60, kan));
    record();
    const CanvasOp one = text(QString(36, kan));
    EXPECT_EQ(one.font.Size, 8);
    EXPECT_EQ(QPoint(one.x1, one.y1), QPoint(260, middle(firstRow(0), kPGothic, 8)));
    // The second name needs two lines. The first holds 37 characters at firstRow + 15, and the
    // remaining 60 - 37 = 23 sit 50 lower.
    const int perLine = (1500 - 20) / 40;  // 37
    EXPECT_EQ(at(QString(perLine, kan)), QPoint(260, firstRow(1) + 15));
    EXPECT_EQ(at(QString(60 - perLine, kan)), QPoint(260, firstRow(1) + 65));
}

TEST_F(Form2Test, BankBlockOnTheFirstPageOfInvoicesAndCopies) {
    d = printtest::emptySlip(t.path(), 40);
    d.NOUHIN = false;
    d.SEIKYUU = d.HIKAE = true;
    fill(30);
    settings({"[振込先]=A銀行", "[名義]=名義一", "[口座番号]=普通 1", "[振込先2]=B銀行", "[口座番号2]=当座 2"});
    record();
    // Invoice and copy, two pages each for 30 lines.
    ASSERT_EQ(pp.PageCount(), 4);
    const QString line1 = QStringLiteral("A銀行　名義一　普通 1");
    const QString line2 = QStringLiteral("B銀行　名義一　当座 2");  // the first holder stands in
    // The face in effect is the table's "ＭＳ 明朝".
    const int h = canvas::textHeight(fontOf(QStringLiteral("ＭＳ 明朝"), 9), QStringLiteral("振"));
    // Pages 0 and 2 are the first pages of the two kinds. The second line sits one text height h
    // below the first.
    for (int p : {0, 2}) {
        const CanvasOp l1 = text(line1, p);
        EXPECT_EQ(QPoint(l1.x1, l1.y1), QPoint(250, 3895 + kShift));
        EXPECT_EQ(l1.font.Size, 9);
        EXPECT_EQ(l1.font.Name, QStringLiteral("ＭＳ 明朝"));
        // The invoice's bank lines are in kNavy, the copy's in the default colour.
        EXPECT_EQ(l1.font.Color, p == 0 ? kNavy : 0);
        EXPECT_EQ(at(line2, p), QPoint(250, 3895 + kShift + h));
        EXPECT_FALSE(has(line1, p + 1)) << "not on further pages";
    }
    // Only one line without a second bank; the second holder when set; a long line stays at 9.
    const QString longBank(40, QChar(0x9280));
    settings({"[振込先]=" + longBank, "[名義]=名義一", "[口座番号]=1", "[振込先2]=B銀行", "[名義2]=名義二",
              "[振込先FONT]=ＭＳ 明朝"});
    record();
    // A 40-character bank name still prints at 9 points: the size does not shrink for long lines.
    const CanvasOp l1 = text(longBank + QStringLiteral("　名義一　1"));
    EXPECT_EQ(l1.font.Size, 9);
    EXPECT_EQ(l1.font.Name, QStringLiteral("ＭＳ 明朝"));
    // With [名義2] set the second line uses it, and it ends in the separator when [口座番号2] is empty.
    EXPECT_TRUE(has(QStringLiteral("B銀行　名義二　")));
    settings({"[振込先]=A銀行", "[振込先FONT]=ＭＳ 明朝", "[固定文字ﾌｫﾝﾄFONT]=ＭＳ Ｐゴシック"});
    record();
    // Here the fixed-text face is applied to the bank line, not [振込先FONT].
    EXPECT_EQ(text(QStringLiteral("A銀行　　")).font.Name, QStringLiteral("ＭＳ Ｐゴシック"));
    // Not on delivery notes.
    d.SEIKYUU = d.HIKAE = false;
    d.NOUHIN = true;
    record();
    EXPECT_FALSE(has(QStringLiteral("A銀行　　")));
}

TEST_F(Form2Test, GridWithoutLinesPrintsTheHeaderOnly) {
    d.SEIKYUU = true;
    taxMode(0);
    record();
    // Only one page although SEIKYUU is set: with no lines the invoice does not print, and the
    // delivery note keeps only its header blocks.
    ASSERT_EQ(pp.PageCount(), 1);
    EXPECT_TRUE(has(QStringLiteral("納　品　書")));
    EXPECT_TRUE(has(QStringLiteral("この度はお買い上げ頂き誠にありがとうございます。")));
    EXPECT_FALSE(roundRects().contains(QRect(QPoint(250, 1000 + kShift), QPoint(2700, 3880 + kShift))));
    EXPECT_FALSE(has(QStringLiteral("数 量")));
    EXPECT_FALSE(has(QStringLiteral("請　求　書")));
}

TEST_F(Form2Test, PunchMarkOnEveryPage) {
    settings({"[パンチ穴線]=1"});
    fill(30);
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    for (int p : {0, 1}) {
        // The mark is at 2033, at the page edge and without kShift, and it is identical on both
        // pages.
        const CanvasOp* op = lineOp(QLine(0, 2033, 110, 2033), p);
        ASSERT_NE(op, nullptr) << p;
        EXPECT_EQ(op->pen.Style, PenStyle::Dot);
        EXPECT_EQ(op->pen.Color, 0);
    }
}

TEST_F(Form2Test, PreambleCancelAndChoiceFile) {
    // The remembered choice says landscape, printer 1, paper 0.
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=1", "[PRINTER]=1", "[PAPER]=0"});
    fake->dialogAnswer = false;
    bool cancel = false;
    EXPECT_FALSE(PP_PRINT_SEQ(d, d.SG1, pp, &cancel));
    EXPECT_TRUE(cancel);
    // A declined dialog leaves no pages and starts no job, and the file is left unchanged.
    EXPECT_EQ(pp.PageCount(), 0);
    cancel = false;
    EXPECT_FALSE(PRINT_SEQ(d, d.SG1, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=1\r\n[PRINTER]=1\r\n[PAPER]=0\r\n"));

    // Confirmed: portrait first, the remembered choice, the dialog, then colour; no hourglass.
    fake->dialogAnswer = true;
    // The dialog turns the orientation to portrait. The file afterwards records that choice.
    fake->onDialog = [](FakePrinter& p) { p.SetOrientation(false); };
    fake->calls.clear();
    cancel = true;
    fill(1);
    ASSERT_TRUE(PRINT_SEQ(d, d.SG1, &cancel));
    EXPECT_FALSE(cancel);
    const QStringList want{"SetOrientation(0)", "SetIndex(1)", "SetPaperSizeIndex(0)", "SetOrientation(1)",
                           "ApplySettings", "ShowSetupDialog", "SetOrientation(0)", "SetColor(1)", "ApplySettings"};
    // Only the opening calls are compared. Drawing calls after the preamble are left out by mid().
    EXPECT_EQ(fake->calls.mid(0, want.size()), want);
    EXPECT_TRUE(fake->colour());
    EXPECT_FALSE(printer::BusyCursorShown());
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=1\r\n[PAPER]=0\r\n"));

    fake->calls.clear();
    cancel = true;
    record();
    // With no dialog configured for the twin, only the colour switch is checked.
    EXPECT_TRUE(fake->calls.contains(QStringLiteral("SetColor(1)"))) << "the twin switches colour on as well";
    EXPECT_FALSE(printer::BusyCursorShown());
}

TEST_F(Form2Test, FailedChoiceWriteIsIgnoredByBoth) {
    // A folder under the choice file's name makes writing the file fail.
    ASSERT_TRUE(QDir(t.path()).mkdir("PRINT24.ixi"));
    fill(1);
    ScriptedDialogs dlg;  // no message may appear
    EXPECT_TRUE(PRINT_SEQ(d, d.SG1));
    record();
    EXPECT_TRUE(dlg.shown().isEmpty());
}

TEST_F(Form2Test, PrinterAndPreviewDrawTheSamePages) {
    d.SEIKYUU = d.JURYOU = true;
    taxMode(1);
    sums(3000, 2858, 142);
    fill(30);
    settings({"[振込先]=A銀行", "[パンチ穴線]=1", "[24/36xBase]=2", "[24/36yBase]=3"});
    record();
    ASSERT_TRUE(PRINT_SEQ(d, d.SG1));
    // Three kinds (NOUHIN from SetUp, SEIKYUU, JURYOU) of two pages each.
    ASSERT_EQ(pp.PageCount(), 6);
    ASSERT_EQ(fake->job().PageCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto& a = fake->job().GetPage(i).ops;
        const auto& b = pp.GetPage(i).ops;
        ASSERT_EQ(a.size(), b.size()) << i;
        for (int k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].text, b[k].text);
            // The four coordinates are packed into a QRect only to compare all of them at once.
            EXPECT_EQ(QRect(a[k].x1, a[k].y1, a[k].x2, a[k].y2), QRect(b[k].x1, b[k].y1, b[k].x2, b[k].y2));
        }
    }
    // The origin: 28 units right, 42 down; page 2 another 160.
    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(2180 + 28, 137 + 42));
    // Page 2 of the kind adds its 160 to the same 42.
    EXPECT_EQ(at(QStringLiteral("伝票№"), 1), QPoint(text(QStringLiteral("伝票№"), 1).x1, middle(70 + 160 + 42, kGothic, 10, 140, "発行日")));
}

TEST_F(Form2Test, MarginFileOfTheTwentyFourRowSlip) {
    fill(1);
    writeKeyFile(t.file("24GYO_YOHAKU.ixi"), {"[24行伝票余白調整値]=10"});
    writeKeyFile(t.file("36GYO_YOHAKU.ixi"), {"[36行伝票余白調整値]=0"});
    record();
    // The margin value 10 puts the table 10 × 14 = 140 lower instead of kShift, while the slip
    // number stays at 2180, 137.
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 1000 + 140), QPoint(2700, 3880 + 140))));
    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(2180, 137));
}

TEST_F(Form2Test, FailureHalfwayAbortsAndLeavesThingsUsable) {
    fill(3);
    // The amount "1x" is not a number, so the run stops at row 3 after printing has started.
    d.SG1[3] = row(3, QStringLiteral("壊れた行"), "1", QString(), "1", "1x");
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("'1x' は数値ではありません。"));
        EXPECT_FALSE(PRINT_SEQ(d, d.SG1));
    }
    // The printer job is aborted, not ended, and the busy cursor is gone.
    EXPECT_EQ(fake->jobsAborted, 1);
    EXPECT_FALSE(fake->Printing());
    EXPECT_FALSE(printer::BusyCursorShown());
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("'1x' は数値ではありません。"));
        bool cancel = false;
        EXPECT_FALSE(PP_PRINT_SEQ(d, d.SG1, pp, &cancel));
        // The preview run reports failure through cancel as well.
        EXPECT_TRUE(cancel) << "no preview of a broken run";
    }
    EXPECT_FALSE(pp.Printing());
    d.SG1[3] = row(3, QStringLiteral("直った行"), "1", QString(), "1", "1");
    record();
    EXPECT_TRUE(has(QStringLiteral("直った行")));
    // The grid overloads read the same rows.
    StringGrid g(12, int(d.SG1.size()));
    for (int r = 0; r < d.SG1.size(); ++r) g.setRowCells(r, d.SG1[r]);
    bool cancel = true;
    ASSERT_TRUE(PP_PRINT_SEQ(d, g, pp, &cancel));
    EXPECT_TRUE(has(QStringLiteral("直った行")));
}

TEST_F(Form2Test, NothingToPrintWithoutItsFourKinds) {
    d.NOUHIN = false;
    // Only the order and request kinds are set. Form No. 2 prints neither, so nothing is drawn or
    // remembered.
    d.HATYUU = d.IRAI = true;
    fill(3);
    bool cancel = true;
    EXPECT_FALSE(PP_PRINT_SEQ(d, d.SG1, pp, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(PRINT_SEQ(d, d.SG1, &cancel));
    EXPECT_TRUE(fake->calls.isEmpty());
    EXPECT_EQ(pp.PageCount(), 0);
    EXPECT_FALSE(QFile::exists(t.file("PRINT24.ixi")));
}

// On a printable area that is not the logical page (B5 on the fake printer) every offset is
// scaled on its own axis: the page origin, the lower shift of the first page, the 160 units of
// page 2 and the tail of the amount box placed in device pixels after the amount.
TEST_F(Form2Test, OffsetsOnAScaledPage) {
    // The printable size is the paper minus its margins: 2482 × 3500 against the 2878 × 4066
    // logical page.
    constexpr int kB5Width = 2580 - 49 - 49;
    constexpr int kB5Height = 3643 - 71 - 72;
    // The factor is divided in long double and stored as float, so the expectations use the same
    // float-rounded factor that at_ widens again.
    const float fx = float(static_cast<long double>(kB5Width) / 2878);
    const float fy = float(static_cast<long double>(kB5Height) / 4066);
    // Scales a logical value and adds an already truncated device offset, then truncates. For
    // example, the number's x is trunc(2180 × fx + 36), about 1916.
    auto at_ = [](float f, int origin, long double v) { return int(std::trunc(v * static_cast<long double>(f) + origin)); };
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=0", "[PRINTER]=0", "[PAPER]=2"});
    settings({"[24/36yBase]=10", "[24/36xBase]=3"});
    // Each offset is truncated on its own: 140 × fy ≈ 120.5 gives 120, 42 × fx ≈ 36.2 gives 36, 56
    // × fy ≈ 48.2 gives 48, and 160 × fy ≈ 137.7 gives 137.
    const int oy = int(std::trunc(140 * static_cast<long double>(fy)));
    const int ox = int(std::trunc(42 * static_cast<long double>(fx)));
    const int shift = int(std::trunc(56 * static_cast<long double>(fy)));
    const int down = int(std::trunc(160 * static_cast<long double>(fy)));
    d.SEIKYUU = true;
    d.NOUHIN = false;
    taxMode(0);
    sums(10000, 10000, 500);
    fill(40);
    record();
    ASSERT_EQ(page().Size(), QSize(kB5Width, kB5Height));
    // Invoice only, 40 lines: 23 on page 1 and 17 on page 2.
    ASSERT_EQ(pp.PageCount(), 2);

    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(at_(fx, ox, 2180), at_(fy, oy, 137)));
    EXPECT_TRUE(roundRects(0).contains(QRect(QPoint(at_(fx, ox, 250), at_(fy, oy + shift, 1000)),
                                             QPoint(at_(fx, ox, 2700), at_(fy, oy + shift, 3880)))));
    const CanvasOp amount = text(QStringLiteral("\\10,500-"));
    EXPECT_EQ(amount.x1, at_(fx, ox, 800));
    // The tail's start is the scaled 860 plus the amount's width in device pixels, which is not
    // scaled again.
    EXPECT_EQ(text(QStringLiteral("(消費税込み)")).x1, at_(fx, ox, 860) + amount.w);
    EXPECT_EQ(at(QStringLiteral("( 税抜き金額 \\10,000-　　消費税額 \\500- )")),
              QPoint(at_(fx, ox, 1600), at_(fy, oy + shift, 930)));

    // Page 2: the header and the table 160 units (scaled) lower, no lower shift.
    EXPECT_TRUE(roundRects(1).contains(QRect(QPoint(at_(fx, ox, 250), at_(fy, oy + down, 70)),
                                             QPoint(at_(fx, ox, 2700), at_(fy, oy + down, 210)))));
    EXPECT_TRUE(roundRects(1).contains(QRect(QPoint(at_(fx, ox, 250), at_(fy, oy + down, 230)),
                                             QPoint(at_(fx, ox, 2700), at_(fy, oy + down, 3830)))));
    // On page 2 the customer line stands at logical 0, moved only by the origin and the scaled
    // 160.
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル 御中"), 1), QPoint(at_(fx, ox, 250), at_(fy, oy + down, 0)));
    EXPECT_NE(lineOp(QLine(at_(fx, ox, 250), at_(fy, oy + down, 350), at_(fx, ox, 2700), at_(fy, oy + down, 350)), 1),
              nullptr);
}
