// The 24-row slip drawn on the fake printer (one logical unit = one device pixel, origin 0):
// the recorded pages are compared with the layout's own numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "platform/canvas.h"
#include "print/slip24.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::kShift;
using printtest::row;
using printtest::writeKeyFile;
using testsupport::TempFolder;

namespace {

// Tests the 24-row slip layout by running the preview twin PP_PRINT24 and the printer routine
// PRINT24 against a fake printer, then checking the canvas ops recorded on each page against
// numbers worked out from the layout. The fixture builds an empty delivery-note slip in a
// temporary folder. record() runs the twin and requires success without cancel. The lookup helpers
// find ops by text, kind or exact coordinates. Most tests change d or the settings and call
// record() again on the same preview, so each assertion sees only the pages of the latest run.
// Fonts are measured with canvas::textWidth and textHeight at the same 360 units per inch.
const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kPGothic = QStringLiteral("ＭＳＰ ゴシック");

CanvasFont fontOf(const QString& face, int size) {
    CanvasFont f;
    f.Name = face;
    f.Size = size;
    f.PixelsPerInch = 360;
    return f;
}

// Top of a text of this font centred in a row of 120 units from `top`.
int middle(int top, const QString& face, int size) {
    // Integer division rounds down, so an odd leftover height puts the text one unit nearer the
    // row top; expected values must use the same formula, not a rounded centre.
    return top + (120 - canvas::textHeight(fontOf(face, size), QStringLiteral("x"))) / 2;
}

// Each test gets a fresh fixture; members are built in declaration order, so the temp folder
// exists before SetUp asks for its path, and they are destroyed in reverse.
class Slip24Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces the whole slip, so any test that later reassigns d (as at 443 and 467) must
        // switch its kinds on again.
        d = printtest::emptySlip(t.path());
        // With only the delivery-note kind on, a default run yields exactly one page, as
        // HeadBlocksWithDefaults asserts.
        d.NOUHIN = true;
    }

    // The twin leaves a busy cursor shown (asserted at 829), so every test restores it to keep the
    // next test's cursor checks meaningful.
    void TearDown() override { printer::RestoreCursor(); }

    // Replaces all settings rather than merging them, so settings({}) switches every earlier key
    // off; tests rely on this to turn a feature back off.
    void settings(const QStringList& lines) { d.settings = PrintSettings::fromLines(lines); }

    void record() {
        // cancel starts true so that ASSERT_FALSE(cancel) proves the twin cleared it; a fatal
        // assertion here only returns from the helper, and the test then goes on with whatever
        // pages were recorded.
        bool cancel = true;
        ASSERT_TRUE(PP_PRINT24(d, pp, &cancel));
        ASSERT_FALSE(cancel);
    }

    const TMetafileEx& page(int i = 0) { return pp.GetPage(i); }

    // The text op, failing the test when the text is not on the page.
    CanvasOp text(const QString& s, int pageNo = 0) {
        // Returns a default-constructed op on a miss, so callers can read fields without a null
        // check; the zeroed fields then fail their own comparisons as well.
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
    int rightEdge(const QString& s, int pageNo = 0) {
        const CanvasOp op = text(s, pageNo);
        // Right edge of the text box, used for right-aligned numbers whose left edge depends on
        // font widths.
        return op.x1 + op.w;
    }
    // Unlike text(), this records no failure, so it serves for absence checks. "1234" on the page
    // does not satisfy has("1") at 180, so lookups compare whole texts.
    bool has(const QString& s, int pageNo = 0) { return page(pageNo).findText(s) != nullptr; }
    // Texts of the totals row by their right edge.
    QMap<int, QString> totalsOf(int pageNo = 0) {
        // Keyed by right edge because the totals values are right-aligned; two texts with the same
        // right edge would overwrite each other, and the size check at 405 guards against stray
        // texts.
        QMap<int, QString> r;
        for (const CanvasOp& op : page(pageNo).texts())
            if (op.y1 == 3880 + kShift) r[op.x1 + op.w] = op.text;
        return r;
    }

    // Lines (LineTo calls) of a page.
    QList<QLine> lines(int pageNo = 0) {
        QList<QLine> r;
        for (const CanvasOp& op : page(pageNo).ofKind(CanvasOp::Kind::LineTo)) r << QLine(op.x1, op.y1, op.x2, op.y2);
        return r;
    }
    const CanvasOp* lineOp(const QLine& l, int pageNo = 0) {
        // Returns a pointer into the page's op list; it stays valid only until the next record()
        // replaces the pages.
        for (const CanvasOp& op : page(pageNo).ops)
            if (op.kind == CanvasOp::Kind::LineTo && QLine(op.x1, op.y1, op.x2, op.y2) == l) return &op;
        return nullptr;
    }
    QList<QRect> roundRects(int pageNo = 0) {
        QList<QRect> r;
        for (const CanvasOp& op : page(pageNo).ofKind(CanvasOp::Kind::RoundRect))
            r << QRect(QPoint(op.x1, op.y1), QPoint(op.x2, op.y2));
        return r;
    }

    TempFolder t;
    FakePrinterScope fake;
    TPrintPreview pp;
    SlipPrintData d;
};

}  // namespace

// Checks the default header: caption, number and date captions, address block and frame, and the
// lead sentence.
TEST_F(Slip24Test, HeadBlocksWithDefaults) {
    record();
    ASSERT_EQ(pp.PageCount(), 1);
    // Caption: 18 points (90 px) of the gothic face, five full-width cells centred in 250..1490.
    const CanvasOp cap = text(QStringLiteral("納　品　書"));
    EXPECT_EQ(cap.font.Name, kGothic);
    EXPECT_EQ(cap.font.Size, 18);
    EXPECT_EQ(cap.font.Color, 32768);
    // Five 90 px cells make 450, centred in 1240: 250 + 395 = 645.
    EXPECT_EQ(QPoint(cap.x1, cap.y1), QPoint(250 + (1240 - 450) / 2, 137));

    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(2180, 137));
    EXPECT_EQ(text(QStringLiteral("伝票№")).font.Size, 10);
    EXPECT_EQ(at(QStringLiteral("年")), QPoint(2300, 220));
    EXPECT_EQ(at(QStringLiteral("月")), QPoint(2450, 220));
    EXPECT_EQ(at(QStringLiteral("日")), QPoint(2600, 220));

    const CanvasOp no = text(QStringLiteral("1234"));
    EXPECT_EQ(QPoint(no.x1, no.y1), QPoint(2360, 137));
    EXPECT_EQ(no.font.Size, 11);
    EXPECT_EQ(no.font.Color, 0);
    EXPECT_EQ(at(QStringLiteral("2024")), QPoint(2180, 220));
    // A one-digit month sits 20 units right of a two-digit one (2410 against 2390 at 160), keeping
    // the digits flush right before their caption at 2450.
    EXPECT_EQ(at(QStringLiteral("3")), QPoint(2410, 220));  // one-digit month
    EXPECT_EQ(at(QStringLiteral("5")), QPoint(2560, 220));  // one-digit day

    // Without NAME2 the address lines step 90, 80, 80 from 340; with NAME2 (155) they step 70 to
    // fit five lines.
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(300, 340));
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(300, 430));
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(320, 510));
    const CanvasOp name = text(QStringLiteral("株式会社サンプル   御中"));
    EXPECT_EQ(QPoint(name.x1, name.y1), QPoint(320, 590));
    EXPECT_EQ(name.font.Size, 10);

    // Address frame in the kind colour, 8 px, radius 30.
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 274), QPoint(1490, 760))));
    // Relies on the address frame being the first rounded rectangle drawn on the page.
    const CanvasOp frame = page().ofKind(CanvasOp::Kind::RoundRect).first();
    EXPECT_EQ(frame.pen.Width, 8);
    EXPECT_EQ(frame.pen.Color, 32768);
    // The rounded rectangle's w field holds the corner radius, not a width.
    EXPECT_EQ(frame.w, 30);

    // Lead sentence below the lower shift of 4 mm.
    const CanvasOp lead = text(QStringLiteral("下記の通り納品申し上げます。"));
    // Everything from the lead sentence down is moved by kShift; the blocks above are not.
    EXPECT_EQ(QPoint(lead.x1, lead.y1), QPoint(300, 780 + kShift));
    EXPECT_EQ(lead.font.Size, 9);
    EXPECT_EQ(lead.font.Color, 32768);
}

TEST_F(Slip24Test, TwoDigitDatesNameTwoAndEraOptions) {
    d.DTP1 = QDate(2019, 12, 25);
    d.NAME2 = QStringLiteral("経理部");
    // The value already starts with 〒, so no second mark is added in front; 163 checks that no
    // doubled form appears.
    d.YUBIN = QStringLiteral("〒123-4567");  // 10 bytes: printed as it is
    record();
    EXPECT_EQ(at(QStringLiteral("12")), QPoint(2390, 220));
    EXPECT_EQ(at(QStringLiteral("25")), QPoint(2540, 220));
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(300, 340));
    EXPECT_FALSE(has(QStringLiteral("〒〒123-4567")));
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(300, 410));
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(320, 480));
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル")), QPoint(320, 550));
    EXPECT_EQ(at(QStringLiteral("経理部   御中")), QPoint(320, 620));

    // Era printing: 令和 and the era year; with 日付なし only the captions remain.
    settings({"[年号印刷]=1"});
    record();
    EXPECT_EQ(at(QStringLiteral("令和")), QPoint(2090, 220));
    EXPECT_EQ(at(QStringLiteral("1")), QPoint(2230, 220));
    // DATE_CHECK drops every date number but keeps the era name and the three captions.
    d.DATE_CHECK = true;
    record();
    EXPECT_TRUE(has(QStringLiteral("令和")));
    EXPECT_TRUE(has(QStringLiteral("年")));
    EXPECT_TRUE(has(QStringLiteral("月")));
    EXPECT_TRUE(has(QStringLiteral("日")));
    EXPECT_FALSE(has(QStringLiteral("1")));
    EXPECT_FALSE(has(QStringLiteral("12")));
    EXPECT_FALSE(has(QStringLiteral("25")));
}

// All six kinds print one page each, in the order of the want table. The [請求書] key renames the
// invoice caption, [受領書色] recolours the receipt, and [データ文字色] recolours the slip number on every
// page.
TEST_F(Slip24Test, CaptionsColoursAndLeadSentencesPerKind) {
    d.SEIKYUU = d.JURYOU = d.HIKAE = d.HATYUU = d.IRAI = true;
    d.HATYUU_CAPTION = QStringLiteral("注 文 書");
    d.IRAI_CAPTION = QStringLiteral("見積り依頼書");
    // Settings are read from bracketed key=value lines; the caption key replaces the whole caption
    // text, spacing included.
    settings({"[請求書]=御請求書", "[受領書色]=255", "[データ文字色]=16711680"});
    record();
    ASSERT_EQ(pp.PageCount(), 6);
    const struct {
        const char* caption;
        int colour;
        const char* lead;
    } want[] = {
        {"納　品　書", 32768, "下記の通り納品申し上げます。"},
        {"御請求書", 8388608, "下記の通り請求申し上げます。"},
        {"受　領　書", 255, "下記の通り納品致しました。"},
        {"伝　票　控", 0, "下記の通り納品申し上げます。"},
        {"注 文 書", 8388608, "下記の通り注文いたします。"},
        {"見積り依頼書", 32768, "下記項目の見積をお願い致します。"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(QString::fromUtf8(want[i].caption), i).font.Color, want[i].colour);
        EXPECT_EQ(text(QString::fromUtf8(want[i].lead), i).font.Color, want[i].colour);
        EXPECT_EQ(text(QStringLiteral("1234"), i).font.Color, 16711680);
    }
}

TEST_F(Slip24Test, PurchaseOrderSentenceFollowsTheBoxCaption) {
    d.NOUHIN = false;
    d.HATYUU = true;
    settings({"[注文書]=発注書"});  // the caption key does not choose the sentence
    d.HATYUU_CAPTION = QStringLiteral("発　注　書");
    record();
    EXPECT_TRUE(has(QStringLiteral("下記の通り発注いたします。")));
    d.HATYUU_CAPTION = QStringLiteral("購買票");
    record();
    EXPECT_TRUE(has(QStringLiteral("発注書")));
    EXPECT_FALSE(has(QStringLiteral("下記の通り発注いたします。")));
    EXPECT_FALSE(has(QStringLiteral("下記の通り注文いたします。")));
    // This call also drops the [注文書] key set at 215.
    settings({"[下記]=1"});
    d.HATYUU_CAPTION = QStringLiteral("発注書");
    record();
    EXPECT_FALSE(has(QStringLiteral("下記の通り発注いたします。")));
}

TEST_F(Slip24Test, BodyFrameRowsAndColumns) {
    record();
    const int s = kShift;
    // Body frame from 850 to 3850: a caption row of 120 on top of 24 data rows of 120 (3850 − 970
    // = 2880 = 24 × 120).
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 850 + s), QPoint(2700, 3850 + s))));
    const QList<QLine> ls = lines();
    for (int i = 0; i < 24; ++i) {
        // Rule i = 0 closes the caption row and is drawn 8 wide; rules 1 to 23 split the data
        // rows, the last at 970 + 2760 = 3730.
        const QLine l(250, 970 + 120 * i + s, 2700, 970 + 120 * i + s);
        const CanvasOp* op = lineOp(l);
        ASSERT_NE(op, nullptr) << i;
        EXPECT_EQ(op->pen.Width, i == 0 ? 8 : 2) << i;
        EXPECT_EQ(op->pen.Color, 32768);
    }
    // Column rules bound item (250 to 1600), quantity, unit (146 wide), price and amount (2340 to
    // 2700).
    for (int x : {1600, 1854, 2000, 2340}) {
        const CanvasOp* op = lineOp(QLine(x, 850 + s, x, 3850 + s));
        ASSERT_NE(op, nullptr) << x;
        EXPECT_EQ(op->pen.Width, 2);
        EXPECT_EQ(op->pen.Style, PenStyle::Solid);
    }
    // Column captions, 11 points, centred in the caption row.
    const int y = middle(850 + s, kGothic, 11);
    const CanvasOp item = text(QStringLiteral("品　　  　　　　　名"));
    EXPECT_EQ(item.y1, y);
    EXPECT_EQ(item.x1, 250 + (1350 - item.w) / 2);
    EXPECT_EQ(item.font.Size, 11);
    const struct {
        const char* caption;
        int left, right;
    } cols[] = {{"数 量", 1600, 1854}, {"単位", 1854, 2000}, {"単　価", 2000, 2340}, {"金　額", 2340, 2700}};
    for (const auto& c : cols) {
        const CanvasOp op = text(QString::fromUtf8(c.caption));
        EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(c.left + (c.right - c.left - op.w) / 2, y)) << c.caption;
    }
    // Totals frame and labels.
    const QList<QRect> rr = roundRects();
    // Six boxes of 120 high under the body, alternating a 100-wide label box and a value box; each
    // value's right edge sits 30 inside its box (1760, 2210, 2670).
    for (auto x : {std::pair{1340, 1440}, {1440, 1790}, {1790, 1890}, {1890, 2240}, {2240, 2340}, {2340, 2700}})
        EXPECT_TRUE(rr.contains(QRect(QPoint(x.first, 3850 + s), QPoint(x.second, 3970 + s)))) << x.first;
    const QList<CanvasOp> zei = page().findTexts(QStringLiteral("税"));
    QList<QPoint> zeiAt;
    for (const CanvasOp& op : zei) zeiAt << QPoint(op.x1, op.y1);
    // Each label stacks two characters, the first at 3858 and the second 50 lower at 3908: 税抜, 税額
    // and 税込.
    EXPECT_TRUE(zeiAt.contains(QPoint(1360, 3858 + s)));
    EXPECT_TRUE(zeiAt.contains(QPoint(1810, 3858 + s)));
    EXPECT_TRUE(zeiAt.contains(QPoint(2260, 3858 + s)));
    EXPECT_EQ(at(QStringLiteral("抜")), QPoint(1360, 3908 + s));
    EXPECT_EQ(at(QStringLiteral("額")), QPoint(1810, 3908 + s));
    EXPECT_EQ(at(QStringLiteral("込")), QPoint(2260, 3908 + s));
}

// A receipt keeps the full rule under the caption row but stops rows 1 to 23 at 2000. It drops the
// 2340 column rule so that 2000 to 2700 holds the centred stamp caption.
TEST_F(Slip24Test, ReceiptKindLeavesTheStampAreaOpen) {
    d.NOUHIN = false;
    d.JURYOU = true;
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "10", QStringLiteral("本"), "120", "1200");
    d.LAST_GYO = 1;
    record();
    const int s = kShift;
    EXPECT_NE(lineOp(QLine(250, 970 + s, 2700, 970 + s)), nullptr);
    for (int i = 1; i < 24; ++i) EXPECT_NE(lineOp(QLine(250, 970 + 120 * i + s, 2000, 970 + 120 * i + s)), nullptr) << i;
    EXPECT_EQ(lineOp(QLine(2340, 850 + s, 2340, 3850 + s)), nullptr);
    const CanvasOp stamp = text(QStringLiteral("受　領　印"));
    EXPECT_EQ(stamp.x1, 2000 + (700 - stamp.w) / 2);
    EXPECT_TRUE(has(QStringLiteral("ボールペン")));
    EXPECT_TRUE(has(QStringLiteral("10")));
    // Unit price and amount are left out on receipts, and so are the totals boxes.
    EXPECT_FALSE(has(QStringLiteral("120")));
    EXPECT_FALSE(has(QStringLiteral("     1,200")));
    // No totals frame at all.
    EXPECT_EQ(roundRects().size(), 2);  // address frame and body frame
    EXPECT_FALSE(has(QStringLiteral("抜")));
}

// Checks number formatting and placement in the data rows: thousands separators, three decimals
// for quantities, ▲ for negatives, a 10-character padded amount, right edges 20 inside the
// quantity and price columns and 30 inside the amount column.
TEST_F(Slip24Test, LineValuesFormatsAndPlaces) {
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "1234.5678", QStringLiteral("本"), "120", "1200");
    d.SG1[2] = row(2, QStringLiteral("値引"), "-2", QStringLiteral("式"), "-1234.5", "-1500");
    d.SG1[3] = row(3, QStringLiteral("見本"), "0.5", QString(), "99.999", "50");
    d.LAST_GYO = 3;
    record();
    const int s = kShift;
    // Item names: proportional gothic, 10 points, at x 260, centred in the row.
    const CanvasOp item = text(QStringLiteral("ボールペン"));
    EXPECT_EQ(item.font.Name, kPGothic);
    EXPECT_EQ(item.font.Size, 10);
    EXPECT_EQ(item.font.Color, 0);
    EXPECT_EQ(QPoint(item.x1, item.y1), QPoint(260, middle(970 + s, kPGothic, 10)));
    // Numbers right-aligned, 12 points.
    const CanvasOp qty = text(QStringLiteral("1,234.568"));
    EXPECT_EQ(qty.font.Size, 12);
    // 1854 − 20: the quantity is flush right 20 units before the unit column.
    EXPECT_EQ(qty.x1 + qty.w, 1834);
    EXPECT_EQ(qty.y1, middle(970 + s, kPGothic, 12));
    EXPECT_EQ(rightEdge(QStringLiteral("120")), 2320);
    EXPECT_EQ(rightEdge(QStringLiteral("     1,200")), 2670);  // padded to 10 characters
    EXPECT_EQ(rightEdge(QStringLiteral("▲2")), 1834);
    // The negative price keeps its single decimal, shown with ▲ instead of a minus sign.
    EXPECT_EQ(rightEdge(QStringLiteral("▲1,234.5")), 2320);
    // Row 2 starts one row height (120) below row 1, at 1090.
    EXPECT_EQ(text(QStringLiteral("▲1,500")).y1, middle(1090 + s, kPGothic, 12));
    EXPECT_EQ(rightEdge(QStringLiteral("▲1,500")), 2670);
    EXPECT_TRUE(has(QStringLiteral("0.5")));
    EXPECT_TRUE(has(QStringLiteral("100")));  // 99.999 shown with two decimals
    // The unit is centred in its column.
    const CanvasOp unit = text(QStringLiteral("本"));
    // Centred in the 146-wide unit column (1854 to 2000).
    EXPECT_EQ(unit.x1, 1854 + (146 - unit.w) / 2);
}

TEST_F(Slip24Test, CostPricesForPurchaseOrdersNothingForQuotationRequests) {
    d.NOUHIN = false;
    d.HATYUU = true;
    d.IRAI = true;
    // The last two values are the cost price and cost amount; the purchase-order page prints these
    // instead of 500 and 3500.
    d.SG1[1] = row(1, QStringLiteral("部品"), "7", QStringLiteral("個"), "500", "3500", QString(), QString(), "300", "2100");
    d.LAST_GYO = 1;
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    // Purchase order: cost price and cost amount, totals of the cost amounts.
    EXPECT_EQ(rightEdge(QStringLiteral("300"), 0), 2320);
    EXPECT_EQ(rightEdge(QStringLiteral("     2,100"), 0), 2670);
    EXPECT_FALSE(has(QStringLiteral("500"), 0));
    // 105 is 5 percent of 2,100, the same rate the totals cases below imply.
    EXPECT_EQ(totalsOf(0).value(2670), QStringLiteral("\\2,205"));  // 2,100 + 105 tax
    // Quotation request: item, quantity and unit only; an empty totals frame with labels.
    EXPECT_TRUE(has(QStringLiteral("部品"), 1));
    EXPECT_TRUE(has(QStringLiteral("7"), 1));
    EXPECT_TRUE(has(QStringLiteral("個"), 1));
    EXPECT_FALSE(has(QStringLiteral("300"), 1));
    EXPECT_FALSE(has(QStringLiteral("500"), 1));
    EXPECT_TRUE(totalsOf(1).isEmpty());
    EXPECT_TRUE(has(QStringLiteral("抜"), 1));
    // The quotation request still draws all six totals boxes plus the address and body frames, but
    // prints no values in them.
    EXPECT_EQ(roundRects(1).size(), 8);
}

namespace {
// One totals scenario. uti and hika select tax-included and tax-free (neither means tax added),
// mode is the rounding mode, and kakko turns on brackets around the included tax. Each amount is
// paired with a mark, where "1" leaves the row out of the taxable part. A null string means
// nothing may be printed at that right edge.
struct TotalsCase {
    const char* name;
    bool uti, hika;
    int mode;
    bool kakko;
    QList<QPair<QString, QString>> amounts;  // amount, mark
    const char* at1760;
    const char* at2210;
    const char* at2670;
};
}  // namespace

TEST_F(Slip24Test, PageTotalsByTaxModeAndSign) {
    // Taxable part 1,999 (the 500 row is marked). Tax added is 99.95, giving 99 truncated or 100
    // rounded up or to nearest, and the sum 2,499 plus tax gives the total. Tax included in 1,999
    // is 1,999 × 5 / 105 = 95.19, so 95, and 2,499 − 95 = 2,404.
    const QList<QPair<QString, QString>> mixed = {{"1000", ""}, {"999", ""}, {"500", "1"}};
    // Tax added on −1,000 is ▲50, and −1,050 − 50 = ▲1,100. Tax included is −47.6, which prints as
    // ▲47, so −1,050 + 47 = ▲1,003.
    const QList<QPair<QString, QString>> negative = {{"-1000", ""}, {"-50", "1"}};
    const TotalsCase cases[] = {
        {"外税 切り捨て", false, false, 0, false, mixed, "     2,499", "99", "\\2,598"},
        {"外税 切り上げ", false, false, 1, false, mixed, "     2,499", "100", "\\2,599"},
        {"外税 四捨五入", false, false, 2, false, mixed, "     2,499", "100", "\\2,599"},
        {"内税", true, false, 0, false, mixed, "     2,404", "        95", "\\2,499"},
        {"内税 かっこ", true, false, 0, true, mixed, "     2,404", "(        95 )", "\\2,499"},
        {"非課税", false, true, 0, false, mixed, nullptr, nullptr, "\\2,499"},
        {"外税 負", false, false, 0, false, negative, "▲1,050", "▲50", "\\▲1,100"},
        {"内税 負", true, false, 0, false, negative, "▲1,003", "▲47", "\\▲1,050"},
        {"内税 負 かっこ", true, false, 0, true, negative, "▲1,003", "(▲47)", "\\▲1,050"},
        {"非課税 負", false, true, 0, false, negative, nullptr, nullptr, "\\▲1,050"},
        // A negative page with a positive taxable part: the tax keeps its sign.
        {"内税 混在", true, false, 0, false, {{"1050", ""}, {"-2000", "1"}}, "▲1,000", "50", "\\▲950"},
        {"外税 混在", false, false, 0, false, {{"1000", ""}, {"-1010", "1"}}, "▲10", "50", "\\40"},
        // Zero is not a deduction: no "▲" before it.
        {"外税 混在 零", false, false, 0, false, {{"1000", ""}, {"-1050", "1"}}, "▲50", "50", "\\0"},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        d.UTIZEI = c.uti;
        d.HIKAZEI = c.hika;
        // Exactly one of the three tax flags is set per case.
        d.SOTOZEI = !c.uti && !c.hika;
        d.HASUU_MODE = std::uint8_t(c.mode);
        // Settings are replaced each round, so the bracket key does not leak into the next case.
        settings(c.kakko ? QStringList{"[かっこ]=1"} : QStringList{});
        // Clears all 24 rows first, so a shorter case does not inherit rows from a longer one.
        for (int r = 1; r <= 24; ++r) d.SG1[r] = row(r, QString());
        int r = 1;
        for (const auto& a : c.amounts) {
            d.SG1[r] = row(r, QStringLiteral("品"), "1", QString(), a.first, a.first, a.second);
            ++r;
        }
        d.LAST_GYO = r - 1;
        record();
        const QMap<int, QString> byRight = totalsOf();
        EXPECT_EQ(byRight.value(1760), c.at1760 ? QString::fromUtf8(c.at1760) : QString());
        EXPECT_EQ(byRight.value(2210), c.at2210 ? QString::fromUtf8(c.at2210) : QString());
        EXPECT_EQ(byRight.value(2670), QString::fromUtf8(c.at2670));
        // Counts every text in the totals row, so any extra value, such as a stray zero, fails the
        // case.
        EXPECT_EQ(byRight.size(), (c.at1760 ? 1 : 0) + (c.at2210 ? 1 : 0) + 1);
    }
}

// An all-zero page prints no totals; with ZERO_PRINT the pre-tax sum is padded to 10 characters
// while the tax is not.
TEST_F(Slip24Test, ZeroTotalsOnlyWithZeroPrint) {
    d.SG1[1] = row(1, QStringLiteral("無償品"), "1", QString(), "0", "0");
    d.LAST_GYO = 1;
    record();
    EXPECT_TRUE(totalsOf().isEmpty());
    d.ZERO_PRINT = true;
    record();
    const QMap<int, QString> totals = totalsOf();
    EXPECT_EQ(totals.value(1760), QStringLiteral("         0"));
    EXPECT_EQ(totals.value(2210), QStringLiteral("0"));
    EXPECT_EQ(totals.value(2670), QStringLiteral("\\0"));
}

TEST_F(Slip24Test, TaxFreeLabelsAndTaxIncludedLabels) {
    d.SOTOZEI = false;
    d.HIKAZEI = true;
    record();
    const int s = kShift;
    // Tax-free slips keep only the 2240 label box and the 2700 value box, labelled 合計.
    EXPECT_EQ(roundRects().size(), 4);  // address, body and the last two totals boxes
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(2240, 3850 + s), QPoint(2340, 3970 + s))));
    EXPECT_EQ(at(QStringLiteral("合")), QPoint(2260, 3858 + s));
    EXPECT_EQ(at(QStringLiteral("計")), QPoint(2260, 3908 + s));
    EXPECT_FALSE(has(QStringLiteral("抜")));

    d.HIKAZEI = false;
    d.UTIZEI = true;
    // With both keys on, a tax-included slip labels its tax box 内… and its total box 合…, and the 込
    // label goes away.
    settings({"[内税表示]=1", "[合計印刷]=1"});
    record();
    EXPECT_EQ(at(QStringLiteral("内")), QPoint(1810, 3858 + s));
    EXPECT_EQ(at(QStringLiteral("合")), QPoint(2260, 3858 + s));
    EXPECT_FALSE(has(QStringLiteral("込")));
}

TEST_F(Slip24Test, PagesRunGroupByGroupAndKindByKind) {
    // This slip has room for more than 24 rows, so a 25th row can exist.
    d = printtest::emptySlip(t.path(), 48);
    d.NOUHIN = d.SEIKYUU = true;
    for (int r = 1; r <= 25; ++r) d.SG1[r] = row(r, QStringLiteral("品目%1").arg(r), "1", QString(), "10", "10");
    // 24 rows fit one group, and each group prints once per kind: 2 pages.
    d.LAST_GYO = 24;
    record();
    EXPECT_EQ(pp.PageCount(), 2);

    d.LAST_GYO = 25;
    record();
    // Pages run by group, then by kind within the group: delivery and invoice for rows 1 to 24,
    // then both again for row 25.
    ASSERT_EQ(pp.PageCount(), 4);
    EXPECT_TRUE(has(QStringLiteral("納　品　書"), 0));
    EXPECT_TRUE(has(QStringLiteral("請　求　書"), 1));
    EXPECT_TRUE(has(QStringLiteral("納　品　書"), 2));
    EXPECT_TRUE(has(QStringLiteral("請　求　書"), 3));
    EXPECT_TRUE(has(QStringLiteral("1234"), 0));
    // Later groups carry the slip number with a -2 suffix.
    EXPECT_TRUE(has(QStringLiteral("1234-2"), 2));
    EXPECT_TRUE(has(QStringLiteral("1234-2"), 3));
    EXPECT_TRUE(has(QStringLiteral("品目24"), 1));
    EXPECT_FALSE(has(QStringLiteral("品目25"), 1));
    // Row 25 opens the second group in its first data row.
    EXPECT_EQ(at(QStringLiteral("品目25"), 2).y(), middle(970 + kShift, kPGothic, 10));
    EXPECT_FALSE(has(QStringLiteral("品目1"), 2));
}

TEST_F(Slip24Test, PageTotalsBelongToTheGroup) {
    d = printtest::emptySlip(t.path(), 30);
    d.NOUHIN = true;
    d.HIKAZEI = true;
    d.SOTOZEI = false;
    for (int r = 1; r <= 30; ++r) d.SG1[r] = row(r, QStringLiteral("品"), "1", QString(), "10", "10");
    d.LAST_GYO = 30;
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    // 24 rows of 10 on the first group's page and 6 rows on the second; the tax-free slip prints
    // only the total.
    EXPECT_TRUE(has(QStringLiteral("\\240"), 0));
    EXPECT_TRUE(has(QStringLiteral("\\60"), 1));  // rows 25 to 30; the grid ends the group
}

// A slip with no lines still prints one blank page per kind; zero totals appear only with
// ZERO_PRINT.
TEST_F(Slip24Test, SlipWithoutLinesPrintsEmptyRows) {
    d.SEIKYUU = true;
    d.LAST_GYO = 0;
    record();
    EXPECT_EQ(pp.PageCount(), 2);
    d.ZERO_PRINT = true;
    record();
    EXPECT_TRUE(has(QStringLiteral("\\0"), 0));
    EXPECT_TRUE(has(QStringLiteral("\\0"), 1));
}

TEST_F(Slip24Test, OldNumberAndNumberPrefix) {
    settings({"[番号付加]=A-"});
    record();
    // The [番号付加] prefix goes in front of the slip number.
    EXPECT_TRUE(has(QStringLiteral("A-1234")));
    d.OLD_NUM = QStringLiteral("X99");
    record();
    // OLD_NUM replaces the number outright, and the prefix is not added to it.
    EXPECT_TRUE(has(QStringLiteral("X99")));
    EXPECT_FALSE(has(QStringLiteral("A-1234")));
}

TEST_F(Slip24Test, LongItemNamesShrinkThenBreak) {
    const QString kanji(60, QChar(0x6F22));  // 漢 × 60
    d.SG1[1] = row(1, kanji);
    d.SG1[2] = row(2, QStringLiteral("　　ペン"));
    d.SG1[3] = row(3, QString(26, QChar(0x6F22)) + QStringLiteral("ABC"));
    d.SG1[4] = row(4, QString(150, QChar(0x6F22)));
    d.LAST_GYO = 4;
    record();
    const int s = kShift;
    // 60 full-width characters cannot fit at 8 points or more: 8 points on two lines.
    ASSERT_EQ(canvas::textWidth(fontOf(kPGothic, 8), QStringLiteral("漢")), 40);
    // Usable width is the 1350 column minus 20 (x starts at 260), so 33 cells of 40 fit on a line.
    const int perLine = (1350 - 20) / 40;  // 33
    const CanvasOp first = text(QString(perLine, QChar(0x6F22)));
    // A broken name takes two lines inside the 120-high row, at top + 15 and top + 65.
    EXPECT_EQ(QPoint(first.x1, first.y1), QPoint(260, 970 + s + 15));
    EXPECT_EQ(first.font.Size, 8);
    // The remainder, 60 − 33 = 27 characters, goes on the second line.
    EXPECT_EQ(at(QString(60 - perLine, QChar(0x6F22))), QPoint(260, 970 + s + 65));
    // Leading ideographic spaces become an indent.
    const int indent = 2 * canvas::textWidth(fontOf(kPGothic, 10), QStringLiteral("　"));
    EXPECT_EQ(at(QStringLiteral("ペン")), QPoint(260 + indent, middle(1090 + s, kPGothic, 10)));
    // 26 characters and 3 letters fit at 9 points: one line, centred.
    const CanvasOp shrunk = text(QString(26, QChar(0x6F22)) + QStringLiteral("ABC"));
    EXPECT_EQ(shrunk.font.Size, 9);
    EXPECT_LE(shrunk.w, 1320);
    EXPECT_EQ(QPoint(shrunk.x1, shrunk.y1), QPoint(260, middle(1210 + s, kPGothic, 9)));
    // The second line is not fitted but holds at most 100 characters.
    EXPECT_TRUE(has(QString(100, QChar(0x6F22))));
}

// [形状幅]=20 opens a 280-wide shape column left of the quantity rule (20 × 14), drawn as a 1-wide
// dotted rule. The item caption switches to a shorter form centred in what is left, and shape
// texts appear only when Sunpou is set.
TEST_F(Slip24Test, ShapeColumn) {
    settings({"[形状幅]=20"});
    d.SG1[1] = row(1, QStringLiteral("鋼板"), "1", QStringLiteral("枚"), "100", "100", QString(), QStringLiteral("300×400"));
    d.LAST_GYO = 1;
    record();
    const int s = kShift;
    const int left = 1600 - 280;
    const CanvasOp* dotted = lineOp(QLine(left, 850 + s, left, 3850 + s));
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->pen.Style, PenStyle::Dot);
    EXPECT_EQ(dotted->pen.Width, 1);
    const CanvasOp item = text(QStringLiteral("品　　 　　　名"));
    EXPECT_EQ(item.x1, 250 + (left - 250 - item.w) / 2);
    const CanvasOp shape = text(QStringLiteral("形状・寸法"));
    EXPECT_EQ(shape.x1, left + (280 - shape.w) / 2);
    // Sunpou unticked: the texts stay away.
    EXPECT_FALSE(has(QStringLiteral("300×400")));
    d.Sunpou = true;
    record();
    // Shape texts sit 10 inside the shape column, centred in the row like item names.
    EXPECT_EQ(at(QStringLiteral("300×400")), QPoint(left + 10, middle(970 + s, kPGothic, 10)));

    // No width: no column, no caption, no shape texts.
    settings({});
    record();
    EXPECT_FALSE(has(QStringLiteral("形状・寸法")));
    EXPECT_FALSE(has(QStringLiteral("300×400")));
    EXPECT_TRUE(has(QStringLiteral("品　　  　　　　　名")));
}

TEST_F(Slip24Test, UnitShrinksButNeverBreaks) {
    d.SG1[1] = row(1, QStringLiteral("品"), "1", QStringLiteral("ケース入りパック"), "1", "1");
    d.LAST_GYO = 1;
    record();
    const CanvasOp unit = text(QStringLiteral("ケース入りパック"));
    // The unit is shrunk one point at a time until it fits 140, so one point larger must exceed
    // 140 (564).
    EXPECT_LT(unit.font.Size, 10);
    EXPECT_LE(unit.w, 140);
    EXPECT_GT(canvas::textWidth(fontOf(kPGothic, unit.font.Size + 1), unit.text), 140);

    d.SG1[1] = row(1, QStringLiteral("品"), "1", QString(40, QChar(0x5358)), "1", "1");
    record();
    // Two points is the smallest size tried; a unit still too wide is printed at 2 points anyway.
    EXPECT_EQ(text(QString(40, QChar(0x5358))).font.Size, 2);
}

TEST_F(Slip24Test, WindowEnvelopePlacement) {
    // Envelope offsets step 14 units each: x 10 gives 140 and text y 2 gives 28. A frame y offset
    // of 0 leaves even the frame's x unmoved.
    settings({"[住所枠窓付き封筒用]=1", "[住所枠x位置]=10", "[住所枠y位置]=0", "[住所文字y位置]=2"});
    record();
    // Frame y offset 0: the frame stays where it is; the texts move.
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 274), QPoint(1490, 760))));
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(300 + 140, 340 + 28));
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル   御中")), QPoint(320 + 140, 590 + 28));
    // The caption moves between the frame and the number.
    const CanvasOp cap = text(QStringLiteral("納　品　書"));
    // The caption moves to y 110 and is centred between 1630 and 2180, the gap between the frame
    // area and the number block.
    EXPECT_EQ(QPoint(cap.x1, cap.y1), QPoint(1630 + (2180 - 1630 - cap.w) / 2, 110));

    settings({"[住所枠窓付き封筒用]=1", "[住所枠x位置]=10", "[住所枠y位置]=5"});
    record();
    // With y 5 the frame moves right by 140 and its top rises by 70 (5 × 14), while its bottom
    // stays at 760.
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(390, 274 - 70), QPoint(1630, 760))));

    settings({"[住所枠印刷]=無し"});
    record();
    EXPECT_FALSE(roundRects().contains(QRect(QPoint(250, 274), QPoint(1490, 760))));
}

TEST_F(Slip24Test, OriginAndMarginFile) {
    // Origin offsets also step 14 units: 3 gives +42 and −2 gives −28, and they move every block.
    settings({"[24/36xBase]=3", "[24/36yBase]=-2"});
    record();
    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(2180 + 42, 137 - 28));
    EXPECT_EQ(at(QStringLiteral("下記の通り納品申し上げます。")), QPoint(300 + 42, 780 - 28 + 56));

    settings({});
    // A margin file value replaces the lower shift: 10 gives 140 in place of kShift, and the
    // blocks above stay put.
    writeKeyFile(t.file("24GYO_YOHAKU.ixi"), {"[24行伝票余白調整値]=10"});
    record();
    EXPECT_EQ(at(QStringLiteral("下記の通り納品申し上げます。")), QPoint(300, 780 + 140));
    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(2180, 137)) << "the upper blocks stay";
    writeKeyFile(t.file("24GYO_YOHAKU.ixi"), {"[24行伝票余白調整値]=0"});
    record();
    EXPECT_EQ(at(QStringLiteral("下記の通り納品申し上げます。")), QPoint(300, 780));
    // An unreadable value counts as 0, not as the default shift: the lead sentence sits at 780
    // with no shift at all.
    writeKeyFile(t.file("24GYO_YOHAKU.ixi"), {"[24行伝票余白調整値]=x"});
    record();
    EXPECT_EQ(at(QStringLiteral("下記の通り納品申し上げます。")), QPoint(300, 780));
}

// Two free texts are spread to the width of the wider one. The narrower text's characters are
// placed with even gaps so that its last character ends at the wider text's right edge.
TEST_F(Slip24Test, FreeTextsSpreadToTheWiderOne) {
    settings({"[TEXT1]=ABCDEFGH", "[TEXT2]=ABCD", "[TEXT2LEFT]=1"});
    record();
    // 6 points of the gothic face: 15 px per letter; the gap is (120 - 60) / 3 = 20.
    EXPECT_EQ(at(QStringLiteral("ABCDEFGH")), QPoint(1700, 280));
    // [TEXT2LEFT]=1 moves the second text right by 14; each letter then steps 15 + 20 = 35.
    const int x = 1700 + 14;
    EXPECT_EQ(at(QStringLiteral("A")), QPoint(x, 320));
    EXPECT_EQ(at(QStringLiteral("B")), QPoint(x + 35, 320));
    EXPECT_EQ(at(QStringLiteral("C")), QPoint(x + 70, 320));
    EXPECT_EQ(at(QStringLiteral("D")), QPoint(x + 105, 320));
    EXPECT_EQ(text(QStringLiteral("D")).x1 + text(QStringLiteral("D")).w, 1700 + 120 + 14);

    // A narrower text of one character has nothing to spread: printed as it is.
    settings({"[TEXT1]=株式会社", "[TEXT2]=印"});
    record();
    // One character cannot be spread, so it prints at the plain left position.
    EXPECT_EQ(at(QStringLiteral("印")), QPoint(1700, 320));
    // A lone text prints unchanged.
    settings({"[TEXT2]=ABCD"});
    record();
    EXPECT_EQ(at(QStringLiteral("ABCD")), QPoint(1700, 320));
    // The wider second text: the first is spread, double-byte characters counting once.
    settings({"[TEXT1]=本社", "[TEXT2]=本社工場"});
    record();
    EXPECT_EQ(at(QStringLiteral("本社工場")), QPoint(1700, 320));
    EXPECT_EQ(at(QStringLiteral("本")), QPoint(1700, 280));
    // Full-width characters at 6 points are 30 wide. 本社 (60) spread to 本社工場 (120) leaves a gap of
    // 60, so 社 lands at 1700 + 30 + 60.
    EXPECT_EQ(at(QStringLiteral("社")), QPoint(1700 + 30 + 60, 280));
}

TEST_F(Slip24Test, CompanyBlockFacesAndPositions) {
    settings({"[社名]=株式会社ゼファロ", "[支店]=大阪支店", "[支店FONT]=ＭＳ 明朝", "[〒]=〒530-0001",
              "[住所]=大阪市北区", "[住所FONT]=ＭＳ Ｐ明朝", "[住所2]=梅田ビル", "[tel]=TEL 06-0000-0000",
              "[fax]=FAX 06-0000-0001", "[faxSIZE]=9", "[社名TOP]=2", "[社名LEFT]=-3"});
    record();
    const CanvasOp name = text(QStringLiteral("株式会社ゼファロ"));
    // [社名LEFT]=-3 and [社名TOP]=2 move only the company name, by −42 and +28; the branch line below
    // stays at 1700.
    EXPECT_EQ(QPoint(name.x1, name.y1), QPoint(1700 - 42, 360 + 28));
    EXPECT_TRUE(name.font.Bold);
    EXPECT_EQ(name.font.Size, 15);
    EXPECT_EQ(name.font.Name, kGothic);
    EXPECT_EQ(name.font.Color, 32768);
    const CanvasOp branch = text(QStringLiteral("大阪支店"));
    EXPECT_EQ(QPoint(branch.x1, branch.y1), QPoint(1700, 440));
    EXPECT_FALSE(branch.font.Bold);
    EXPECT_EQ(branch.font.Name, QStringLiteral("ＭＳ 明朝"));
    // A line without its own face key takes the face of the line before it.
    EXPECT_EQ(text(QStringLiteral("〒530-0001")).font.Name, QStringLiteral("ＭＳ 明朝"));  // as the line before
    EXPECT_EQ(at(QStringLiteral("〒530-0001")), QPoint(1700, 500));
    EXPECT_EQ(text(QStringLiteral("大阪市北区")).font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(text(QStringLiteral("梅田ビル")).font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    // The company lines after the branch step 60 apart: 500, 620, 680, 740.
    EXPECT_EQ(at(QStringLiteral("梅田ビル")), QPoint(1700, 620));
    EXPECT_EQ(at(QStringLiteral("TEL 06-0000-0000")), QPoint(1700, 680));
    EXPECT_EQ(text(QStringLiteral("FAX 06-0000-0001")).font.Size, 9);
    EXPECT_EQ(at(QStringLiteral("FAX 06-0000-0001")), QPoint(1700, 740));
}

// The fixed-text face covers captions, and the data-number face and size cover the slip number and
// quantities. The data-text face and size cover item names and units, while the customer name
// takes only its size key and keeps the gothic face.
TEST_F(Slip24Test, FixedAndDataFaces) {
    settings({"[固定文字ﾌｫﾝﾄFONT]=ＭＳ 明朝", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=ＭＳ Ｐ明朝", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=14",
              "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=ＭＳ ゴシック", "[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=9", "[顧客名SIZE]=12"});
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "10", QStringLiteral("本"), "120", "1200");
    d.LAST_GYO = 1;
    record();
    EXPECT_EQ(text(QStringLiteral("納　品　書")).font.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(text(QStringLiteral("数 量")).font.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(text(QStringLiteral("1234")).font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(text(QStringLiteral("1234")).font.Size, 14);
    EXPECT_EQ(text(QStringLiteral("株式会社サンプル   御中")).font.Name, kGothic);
    EXPECT_EQ(text(QStringLiteral("株式会社サンプル   御中")).font.Size, 12);
    EXPECT_EQ(text(QStringLiteral("ボールペン")).font.Name, kGothic);
    EXPECT_EQ(text(QStringLiteral("ボールペン")).font.Size, 9);
    EXPECT_EQ(text(QStringLiteral("10")).font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(text(QStringLiteral("10")).font.Size, 14);
    EXPECT_EQ(text(QStringLiteral("本")).font.Name, kGothic);
}

// The bank block sits inside the totals row from x 250, in the kind colour. It prints on invoices
// and on the copy (page 1) but not on delivery notes.
TEST_F(Slip24Test, BankBlockOnInvoicesAndCopies) {
    d.NOUHIN = false;
    d.SEIKYUU = true;
    d.HIKAE = true;
    settings({"[振込先]=みずほ銀行 本店", "[口座番号]=普通 1234567", "[名義]=カ）ゼファロ"});
    record();
    const int s = kShift;
    // Bank and account number are joined by one ideographic space on a single line.
    const QString line1 = QStringLiteral("みずほ銀行 本店　普通 1234567");
    const CanvasOp l1 = text(line1);
    EXPECT_EQ(QPoint(l1.x1, l1.y1), QPoint(250, 3860 + s));
    EXPECT_EQ(l1.font.Size, 9);
    EXPECT_EQ(l1.font.Color, 8388608);
    const int h = canvas::textHeight(fontOf(kGothic, 9), QStringLiteral("振"));
    // The account holder goes one text height lower, measured at the block's own size.
    EXPECT_EQ(at(QStringLiteral("カ）ゼファロ")), QPoint(250, 3860 + s + h));
    EXPECT_TRUE(has(line1, 1));

    // Not on delivery notes.
    d.SEIKYUU = d.HIKAE = false;
    d.NOUHIN = true;
    record();
    EXPECT_FALSE(has(line1));
}

TEST_F(Slip24Test, BankBlockSecondAccount) {
    d.NOUHIN = false;
    d.SEIKYUU = true;
    // Two accounts but one holder: three 9-point lines, in the order first account, second
    // account, holder.
    settings({"[振込先]=A銀行", "[口座番号]=1", "[名義]=名義一", "[振込先2]=B銀行", "[口座番号2]=2"});
    record();
    const int y0 = 3860 + kShift;
    const int h = canvas::textHeight(fontOf(kGothic, 9), QStringLiteral("振"));
    EXPECT_EQ(at(QStringLiteral("A銀行　1")), QPoint(250, y0));
    EXPECT_EQ(at(QStringLiteral("B銀行　2")), QPoint(250, y0 + h));
    EXPECT_EQ(at(QStringLiteral("名義一")), QPoint(250, y0 + 2 * h));

    // With a second holder the block needs four lines, so it drops to 6 points and pairs each
    // holder with its account.
    settings({"[振込先]=A銀行", "[口座番号]=1", "[名義]=名義一", "[振込先2]=B銀行", "[口座番号2]=2",
              "[名義2]=名義二"});
    record();
    const int h6 = canvas::textHeight(fontOf(kGothic, 6), QStringLiteral("振"));
    EXPECT_EQ(text(QStringLiteral("A銀行　1")).font.Size, 6);
    EXPECT_EQ(at(QStringLiteral("名義一")), QPoint(250, y0 + h6));
    EXPECT_EQ(at(QStringLiteral("B銀行　2")), QPoint(250, y0 + 2 * h6));
    EXPECT_EQ(at(QStringLiteral("名義二")), QPoint(250, y0 + 3 * h6));
}

TEST_F(Slip24Test, BankBlockSizeByLength) {
    d.NOUHIN = false;
    d.SEIKYUU = true;
    // 62 bytes: 8 points; wider than 1080 units at 8 points (31 full-width cells of 40 px):
    // one point less.
    const QString bank = QString(26, QChar(0x9280)) + QStringLiteral("ABCDEFGH");  // 銀 × 26 + 8 bytes
    settings({"[振込先]=" + bank, "[口座番号]=1"});
    record();
    const CanvasOp l = text(bank + QStringLiteral("　1"));
    EXPECT_EQ(l.font.Size, 7);
    // 72 bytes: 7 points, and 7 points of 35 px make 36 × 35 − wider than 1080: 6.
    const QString longer = QString(34, QChar(0x9280));
    settings({"[振込先]=" + longer, "[口座番号]=1"});
    record();
    EXPECT_EQ(text(longer + QStringLiteral("　1")).font.Size, 6);
    // A short line stays at 9 points.
    settings({"[振込先]=X", "[口座番号]=1"});
    record();
    EXPECT_EQ(text(QStringLiteral("X　1")).font.Size, 9);
}

TEST_F(Slip24Test, PunchMark) {
    // Punch hole position 2.5 gives 35 units (2.5 × 14) below the page middle.
    settings({"[パンチ穴線]=1", "[パンチ穴位置3]=2.5", "[24/36xBase]=5", "[24/36yBase]=5"});
    record();
    // Device x 0 to 110, at the middle of the page plus 35: the origin does not apply.
    const CanvasOp* op = lineOp(QLine(0, 2033 + 35, 110, 2033 + 35));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->pen.Width, 1);
    EXPECT_EQ(op->pen.Style, PenStyle::Dot);
    EXPECT_EQ(op->pen.Color, 0);
    settings({});
    record();
    EXPECT_EQ(lineOp(QLine(0, 2033, 110, 2033)), nullptr);
}

TEST_F(Slip24Test, LogoAtItsOwnSize) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    d.LOGO_PIC = logo;
    settings({"[ロゴLEFT]=2", "[ロゴTOP]=1"});
    record();
    const QList<CanvasOp> imgs = page().ofKind(CanvasOp::Kind::Image);
    ASSERT_EQ(imgs.size(), 1);
    // The image keeps its 40 × 20 pixel size, at 1700 + 28 and 200 + 14 from the two offsets of 14
    // units per step.
    EXPECT_EQ(QRect(QPoint(imgs[0].x1, imgs[0].y1), QPoint(imgs[0].x2, imgs[0].y2)), QRect(QPoint(1728, 214), QPoint(1768, 234)));
    // An empty image draws nothing.
    d.LOGO_PIC = QImage();
    record();
    EXPECT_TRUE(page().ofKind(CanvasOp::Kind::Image).isEmpty());
}

// PRINT24 runs one printer job with colour on and two pages, and writes the chosen orientation,
// printer and paper to PRINT24.ixi as CRLF-ended key lines.
TEST_F(Slip24Test, PrinterRoutinePrintsOnThePrinter) {
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "10", QStringLiteral("本"), "120", "1200");
    d.LAST_GYO = 1;
    d.SEIKYUU = true;
    ASSERT_TRUE(PRINT24(d));
    EXPECT_EQ(fake->jobsBegun, 1);
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_TRUE(fake->colour());
    EXPECT_EQ(fake->job().PageCount(), 2);
    EXPECT_NE(fake->job().GetPage(1).findText(QStringLiteral("請　求　書")), nullptr);
    // 1,200 plus 60 tax added at 5 percent.
    EXPECT_NE(fake->job().GetPage(0).findText(QStringLiteral("\\1,260")), nullptr);
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=0\r\n[PAPER]=0\r\n"));
    // The printer routine and its twin draw the same pages.
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& a = fake->job().GetPage(i).ops;
        const auto& b = pp.GetPage(i).ops;
        ASSERT_EQ(a.size(), b.size());
        // Compares all four coordinates of each op at once; QRect here only groups the numbers.
        for (int k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].text, b[k].text);
            EXPECT_EQ(QRect(a[k].x1, a[k].y1, a[k].x2, a[k].y2), QRect(b[k].x1, b[k].y1, b[k].x2, b[k].y2));
        }
    }
}

// The stored choices come from PRINT24.ixi only; PRINT7.ixi is written to show that another
// routine's file is not read.
TEST_F(Slip24Test, RememberedChoiceOfPrint24) {
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=1", "[PRINTER]=1", "[PAPER]=0"});
    writeKeyFile(t.file("PRINT7.ixi"), {"[ORIENT]=0", "[PRINTER]=0", "[PAPER]=1"});
    // The fake dialog changes the orientation back, and the changed choice is written to the file
    // after the dialog.
    fake->onDialog = [](FakePrinter& p) { p.SetOrientation(false); };  // the user turns it back
    ASSERT_TRUE(PRINT24(d));
    EXPECT_EQ(fake->GetIndex(), 1);
    EXPECT_EQ(fake->GetPaperSizeIndex(), 0);
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=1\r\n[PAPER]=0\r\n"));
    // Portrait page size in device units.
    EXPECT_EQ(fake->job().GetPage(0).Size(), QSize(2878, 4066));
}

// A cancelled dialog leaves no job, no pages and no stored choice for either routine.
TEST_F(Slip24Test, CancelPrintsAndRecordsNothing) {
    fake->dialogAnswer = false;
    EXPECT_FALSE(PRINT24(d));
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_FALSE(QFile::exists(t.file("PRINT24.ixi")));
    bool cancel = true;
    EXPECT_FALSE(PP_PRINT24(d, pp, &cancel));
    // The twin reports a cancel by returning false and leaving the flag set.
    EXPECT_TRUE(cancel) << "no preview after a cancelled dialog";
    EXPECT_EQ(pp.PageCount(), 0);
    EXPECT_FALSE(QFile::exists(t.file("PRINT24.ixi")));
}

TEST_F(Slip24Test, TwinShowsTheHourglassAndIgnoresAFailedChoiceWrite) {
    // A folder in place of the choice file makes writing it fail.
    ASSERT_TRUE(QDir(t.path()).mkdir("PRINT24.ixi"));
    bool cancel = true;
    EXPECT_TRUE(PP_PRINT24(d, pp, &cancel));
    EXPECT_FALSE(cancel);
    // The twin shows the busy cursor and keeps it shown after returning; 831 restores it before
    // the printer routine runs.
    EXPECT_TRUE(printer::BusyCursorShown());
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("SetColor(1)"))) << "the twin does not switch colour on";
    printer::RestoreCursor();
    // The printer routine reports the failed write and prints nothing.
    testsupport::ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("PRINT24.ixi に書き込めませんでした。"));
    // The printer routine stops before any job begins when the write fails, and it reports the
    // failure in a dialog.
    EXPECT_FALSE(PRINT24(d));
    EXPECT_EQ(fake->jobsBegun, 0);
}

TEST_F(Slip24Test, FailureHalfwayAbortsAndLeavesThingsUsable) {
    // A non-numeric quantity in row 2 makes the run fail only after row 1, so the printer job has
    // already begun.
    d.SG1[2] = row(2, QStringLiteral("壊れた行"), "abc", QString(), "1", "1");
    d.LAST_GYO = 2;
    {
        testsupport::ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("'abc' は数値ではありません。"));
        EXPECT_FALSE(PRINT24(d));
    }
    // The job is aborted, not ended, and afterwards no job is left printing and the busy cursor is
    // gone.
    EXPECT_EQ(fake->jobsBegun, 1);
    EXPECT_EQ(fake->jobsAborted, 1);
    EXPECT_FALSE(fake->Printing());
    EXPECT_FALSE(printer::BusyCursorShown());
    {
        testsupport::ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("'abc' は数値ではありません。"));
        bool cancel = true;
        EXPECT_FALSE(PP_PRINT24(d, pp, &cancel));
        EXPECT_TRUE(cancel) << "no preview of a broken run";
    }
    EXPECT_FALSE(pp.Printing());
    EXPECT_FALSE(printer::BusyCursorShown());
    // Mended, the next run works on the same store and printer.
    d.SG1[2] = row(2, QStringLiteral("直った行"), "1", QString(), "1", "1");
    record();
    EXPECT_TRUE(has(QStringLiteral("直った行")));
    // record() leaves the twin's busy cursor shown, so it is restored before the printer routine
    // runs.
    printer::RestoreCursor();
    EXPECT_TRUE(PRINT24(d));
    // The fake's counters add up over the test: this is the first successfully ended job.
    EXPECT_EQ(fake->jobsEnded, 1);

    // A printer that fails on the second page.
    d.SEIKYUU = true;
    // With two kinds, the failure comes when the second page is started; the abort count rises
    // from 1 to 2.
    fake->failOnPage = 2;
    {
        testsupport::ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("次のページを開始できませんでした。"));
        EXPECT_FALSE(PRINT24(d));
    }
    EXPECT_EQ(fake->jobsAborted, 2);
}
