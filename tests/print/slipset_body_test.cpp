// The lower blocks of a slip-set slip (lead sentence, detail table, rows, totals, bank lines,
// order note) drawn alone onto a recording canvas at the fake printer's resolution; the
// recorded calls are compared with the layout's own numbers.
#include <gtest/gtest.h>

#include <QList>
#include <cmath>

#include "platform/canvas.h"
#include "print/slipset/slipset_body.h"
#include "print_support.h"
#include "temp_folder.h"

using printtest::row;
using printtest::writeKeyFile;
using testsupport::TempFolder;

namespace {

const QString kPGothic = QStringLiteral("ＭＳＰ ゴシック");

// The base setup is one 5-row slip of kind 1 with twelve empty grid rows. Origin (10, 2000) is
// added to every logical coordinate, and each expected device value is written as logical plus
// origin.
class SlipSetBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        d.settingsFolder = t.path();
        // Index 0 is a blank row, so SG1[r] is grid row r for r from 1 to 12.
        d.SG1 << QStringList();
        for (int r = 1; r <= 12; ++r) d.SG1 << row(r, QString());
        run.data = &d;
        run.ROWS = 5;
        run.KIND_LIST = QStringLiteral("1");
        run.KIND_QUEUE = QStringLiteral("1");
        run.X_ORIGIN = 10;
        run.Y_ORIGIN = 2000;
        // Green kind colour and a canvas font and pen set up front, so tests can see which of
        // these state fields the drawing code changes.
        run.KIND_COLOUR = 0x008000;
        c.Font.Name = QStringLiteral("ＭＳ ゴシック");
        c.Font.Size = 9;
        c.Pen.Width = 8;
        c.Pen.Color = 0x008000;
    }

    void settings(const QStringList& lines) { d.settings = PrintSettings::fromLines(lines); }
    // The current kind is read as the number in KIND_QUEUE.
    void kind(int k) { run.KIND_QUEUE = QString::number(k); }

    // Returns pointers into ops, so they stay valid only until ops is cleared or appended to.
    QList<const CanvasOp*> texts() const {
        QList<const CanvasOp*> r;
        for (const CanvasOp& op : ops)
            if (op.kind == CanvasOp::Kind::Text) r << &op;
        return r;
    }
    QStringList textList() const {
        QStringList r;
        for (const CanvasOp* op : texts()) r << op->text;
        return r;
    }
    const CanvasOp* find(const QString& s) const {
        for (const CanvasOp& op : ops)
            if (op.kind == CanvasOp::Kind::Text && op.text == s) return &op;
        return nullptr;
    }
    // The text op, failing the test when it is missing.
    CanvasOp text(const QString& s) const {
        const CanvasOp* op = find(s);
        EXPECT_NE(op, nullptr) << "missing text: " << s.toStdString() << " in " << textList().join('|').toStdString();
        // Returns a default op on a miss, so later field checks fail instead of dereferencing
        // null.
        return op ? *op : CanvasOp();
    }
    QList<CanvasOp> ofKind(CanvasOp::Kind k) const {
        QList<CanvasOp> r;
        for (const CanvasOp& op : ops)
            if (op.kind == k) r << op;
        return r;
    }
    // Device x of a text right-aligned on logical x `right` (factor 1).
    int rightOf(const CanvasOp& op, int right) const { return right - op.w + run.X_ORIGIN; }
    // Centres the text in a 120-unit row. With h = 40 and top 950 the result is 950 + 40 + 2000 =
    // 2990.
    int middle(int top, const CanvasOp& op) const { return top + (120 - op.h) / 2 + run.Y_ORIGIN; }

    TempFolder t;
    SlipPrintData d;
    SlipSetRun run;
    QList<CanvasOp> ops;
    // ops is declared before c, so the pointer given to the recorder refers to a list that is
    // already built and that outlives the recorder.
    RecordingCanvas c{&ops, 360};
};

// --- lead sentence ----------------------------------------------------------------------------

TEST_F(SlipSetBodyTest, LeadSentenceByKindAndCaption) {
    struct Case {
        int kind;
        QString hatyuu;
        QString irai;
        QString lead;
    };
    // For kind 5 the purchase-order caption picks the verb, and blanks of either width between its
    // characters are ignored. Kind 6 reads the request caption, and 見積り is accepted as well. Any
    // other caption prints no sentence.
    const QList<Case> cases = {
        {1, "発注書", "見積依頼書", "下記の通り納品申し上げます。"},
        {2, "発注書", "見積依頼書", "下記の通り請求申し上げます。"},
        {3, "発注書", "見積依頼書", "下記の通り納品致しました。"},
        {4, "発注書", "見積依頼書", "下記の通り納品申し上げます。"},
        {5, "発注書", "見積依頼書", "下記の通り発注いたします。"},
        {5, "発　注　書", "", "下記の通り発注いたします。"},
        {5, "発 注 書", "", "下記の通り発注いたします。"},
        {5, "注文書", "", "下記の通り注文いたします。"},
        {5, "注　文　書", "", "下記の通り注文いたします。"},
        {5, "注 文 書", "", "下記の通り注文いたします。"},
        {5, "購入書", "", ""},
        {6, "", "見積依頼書", "下記項目の見積をお願い致します。"},
        {6, "", "見積り依頼書", "下記項目の見積をお願い致します。"},
        {6, "", "見 積 依 頼 書", "下記項目の見積をお願い致します。"},
        {6, "", "見積書", ""},
    };
    for (const Case& k : cases) {
        // Recorded ops accumulate across calls, so each case starts from an empty list.
        ops.clear();
        d.HATYUU_CAPTION = k.hatyuu;
        d.IRAI_CAPTION = k.irai;
        kind(k.kind);
        slipset::DrawLeadSentence(run, c);
        SCOPED_TRACE(k.kind);
        SCOPED_TRACE(k.hatyuu.toStdString() + "/" + k.irai.toStdString());
        if (k.lead.isEmpty()) {
            EXPECT_TRUE(texts().isEmpty());
        } else {
            ASSERT_EQ(texts().size(), 1);
            const CanvasOp op = text(k.lead);
            EXPECT_EQ(op.x1, 300 + 10);
            EXPECT_EQ(op.y1, 770 + 2000);
            EXPECT_EQ(op.font.Size, 9);
            // Only the size is forced to 9 here; the face the canvas already had is left in place.
            EXPECT_EQ(op.font.Name, QStringLiteral("ＭＳ ゴシック"));  // the face in effect stays
        }
    }
}

TEST_F(SlipSetBodyTest, LeadSentenceSwitchAndFace) {
    const QList<QPair<QString, bool>> cases = {
        {"[下記]=1", false}, {"[下記]=", true}, {"[下記]=0", true}, {"[下記]=1 ", true}, {"", true}};
    for (const auto& k : cases) {
        ops.clear();
        // The size is reset to 14 before each call, so the check afterwards proves the call itself
        // sets 9 points.
        c.Font.Size = 14;
        settings({k.first, "[固定文字ﾌｫﾝﾄFONT]=ＭＳ 明朝"});
        slipset::DrawLeadSentence(run, c);
        SCOPED_TRACE(k.first.toStdString());
        EXPECT_EQ(find("下記の通り納品申し上げます。") != nullptr, k.second);
        // The font is set whether the sentence prints or not.
        EXPECT_EQ(c.Font.Size, 9);
        EXPECT_EQ(c.Font.Name, QStringLiteral("ＭＳ 明朝"));
    }
}

// --- order note -------------------------------------------------------------------------------

TEST_F(SlipSetBodyTest, OrderNoteOnSevenRowPurchaseOrdersOnly) {
    // The note text comes from HATTYU.ixi in the settings folder and its colour from [発注書色]. It is
    // drawn at 11 points at (250, 1820), and only for kind 5 on a 7-row slip.
    writeKeyFile(t.file("HATTYU.ixi"), {"[発注書]=納期厳守でお願いします"});
    settings({"[発注書色]=255"});
    run.ROWS = 7;
    kind(5);
    slipset::DrawOrderNote(run, c);
    const CanvasOp op = text("納期厳守でお願いします");
    EXPECT_EQ(op.x1, 250 + 10);
    EXPECT_EQ(op.y1, 1820 + 2000);
    EXPECT_EQ(op.font.Size, 11);
    EXPECT_EQ(op.font.Color, 255);

    // Other kinds: the font is set, nothing drawn.
    ops.clear();
    kind(2);
    c.Font.Size = 9;
    slipset::DrawOrderNote(run, c);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(c.Font.Size, 11);
    EXPECT_EQ(c.Font.Color, 255);

    // The 5-row slips have no note.
    ops.clear();
    kind(5);
    run.ROWS = 5;
    slipset::DrawOrderNote(run, c);
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SlipSetBodyTest, OrderNoteWithoutFileShowsNothing) {
    run.ROWS = 7;
    kind(5);
    slipset::DrawOrderNote(run, c);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(c.Font.Color, 0x800000);  // default colour of kind 5
}

// --- bank transfer block ----------------------------------------------------------------------

TEST_F(SlipSetBodyTest, BankBlockOnlyOnInvoicesAndCopies) {
    run.BANK_LINE1 = QStringLiteral("みずほ銀行　普通 1234567");
    run.BANK_HOLDER = QStringLiteral("カ）サンプル");
    // Kinds 1, 3, 5 and 6 print no bank lines but still leave the font at 9 points in the kind's
    // default colour.
    for (int k : {1, 3, 5, 6}) {
        ops.clear();
        kind(k);
        c.Font.Size = 12;
        slipset::DrawBankBlock(run, c);
        EXPECT_TRUE(texts().isEmpty()) << k;
        EXPECT_EQ(c.Font.Size, 9);
        EXPECT_EQ(c.Font.Color, SlipSetRun::defaultKindColour(k));
    }
    ops.clear();
    kind(4);
    slipset::DrawBankBlock(run, c);
    ASSERT_EQ(textList(), QStringList({run.BANK_LINE1, run.BANK_HOLDER}));
    const CanvasOp a = text(run.BANK_LINE1);
    const CanvasOp b = text(run.BANK_HOLDER);
    EXPECT_EQ(a.font.Color, 0);  // 伝票控: black
    EXPECT_EQ(a.font.Size, 9);
    EXPECT_EQ(a.x1, 260 + 10);
    EXPECT_EQ(a.y1, 1920 + 2000);
    CanvasFont f = a.font;
    // The holder sits one line below, and the pitch is the height of 振 in the font the first line
    // used.
    EXPECT_EQ(b.y1, 1920 + 2000 + canvas::textHeight(f, QStringLiteral("振")));
}

TEST_F(SlipSetBodyTest, BankBlockSizeByBytes) {
    kind(2);
    run.X_FACTOR = 2.0f;  // wide enough that no width check fires
    // Bytes of the first line (full-width blank = 2 bytes): size before the width check.
    const QList<QPair<int, int>> cases = {{59, 9}, {60, 8}, {70, 8}, {71, 7}};
    for (const auto& k : cases) {
        ops.clear();
        run.BANK_LINE1 = QString(k.first - 2, QLatin1Char('A')) + QStringLiteral("　");
        slipset::DrawBankBlock(run, c);
        ASSERT_FALSE(texts().isEmpty());
        EXPECT_EQ(texts().first()->font.Size, k.second) << k.first;
    }
}

TEST_F(SlipSetBodyTest, BankBlockWidthCheckLowersOnce) {
    kind(2);
    run.BANK_LINE1 = QStringLiteral("銀行　1");
    // At 9 points, sixty wide characters run well past the 1080-unit limit, yet the size drops
    // only to 8.
    run.BANK_HOLDER = QString(60, QChar(0x540D));  // far wider than 1080 at 9 points
    settings({"[口座番号2]=" + QString(60, QLatin1Char('9'))});
    slipset::DrawBankBlock(run, c);
    // Lowered by one point only; the second account's lines print nothing but take no part
    // once the holder already lowered the size.
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().first()->font.Size, 8);

    // 口座番号2 alone is never printed but can lower the size.
    ops.clear();
    run.BANK_HOLDER = QStringLiteral("名義");
    slipset::DrawBankBlock(run, c);
    EXPECT_EQ(textList(), QStringList({run.BANK_LINE1, run.BANK_HOLDER}));
    EXPECT_EQ(texts().first()->font.Size, 8);
}

TEST_F(SlipSetBodyTest, BankBlockArrangements) {
    kind(2);
    run.BANK_LINE1 = QStringLiteral("A銀行　1");
    run.BANK_HOLDER = QStringLiteral("名義一");
    struct Case {
        QStringList keys;
        QStringList lines;
        int size;
    };
    // When all three second-account keys are set, four lines print at 6 points. If the second bank
    // name is missing, its line begins with a full-width blank. If the second holder is missing,
    // the single holder follows both bank lines. Every line steps down by the height of 振.
    const QList<Case> cases = {
        {{"[振込先2]=B銀行", "[口座番号2]=2", "[名義2]=名義二"}, {"A銀行　1", "名義一", "B銀行　2", "名義二"}, 6},
        {{"[口座番号2]=2", "[名義2]=名義二"}, {"A銀行　1", "名義一", "　2", "名義二"}, 9},
        {{"[振込先2]=B銀行", "[口座番号2]=2"}, {"A銀行　1", "B銀行　2", "名義一"}, 9},
        {{}, {"A銀行　1", "名義一"}, 9},
    };
    for (const Case& k : cases) {
        ops.clear();
        settings(k.keys);
        slipset::DrawBankBlock(run, c);
        SCOPED_TRACE(k.keys.join(',').toStdString());
        ASSERT_EQ(textList(), k.lines);
        const int h = canvas::textHeight(texts().first()->font, QStringLiteral("振"));
        for (int n = 0; n < texts().size(); ++n) {
            EXPECT_EQ(texts().at(n)->font.Size, k.size);
            EXPECT_EQ(texts().at(n)->y1, 1920 + n * h + 2000);
        }
    }
}

TEST_F(SlipSetBodyTest, BankBlockStartByLayout) {
    kind(2);
    run.BANK_LINE1 = QStringLiteral("A銀行　1");
    struct Case {
        int rows;
        bool lower;
        bool a5;
        int x;
        int y;
    };
    // Only a 5-row upper A5 slip starts higher, at 1805. Seven-row slips always start at (250,
    // 1795), whether lower or not.
    const QList<Case> cases = {
        {5, false, true, 260, 1805}, {5, false, false, 260, 1920}, {5, true, false, 260, 1920},
        {7, false, true, 250, 1795}, {7, true, false, 250, 1795},
    };
    for (const Case& k : cases) {
        ops.clear();
        run.ROWS = k.rows;
        run.lower = k.lower;
        run.A5 = k.a5;
        slipset::DrawBankBlock(run, c);
        const CanvasOp op = text(run.BANK_LINE1);
        EXPECT_EQ(op.x1, k.x + 10) << k.rows << k.lower << k.a5;
        EXPECT_EQ(op.y1, k.y + 2000) << k.rows << k.lower << k.a5;
    }
}

TEST_F(SlipSetBodyTest, BankBlockPitchAddedInsideTruncation) {
    kind(2);
    run.Y_FACTOR = 0.5f;
    run.Y_ORIGIN = 3;
    run.BANK_LINE1 = QStringLiteral("A");
    run.BANK_HOLDER = QStringLiteral("B");
    slipset::DrawBankBlock(run, c);
    const int h = canvas::textHeight(texts().first()->font, QStringLiteral("振"));
    EXPECT_EQ(text("A").y1, 960 + 3);
    // The pitch is added in device units after scaling, inside one truncation. With h = 30 the
    // result is trunc(960 + 30 + 3) = 993, not 0.5 × (1920 + 30).
    EXPECT_EQ(text("B").y1, int(std::trunc(0.5L * 1920 + h + 3)));
}

// --- detail table -----------------------------------------------------------------------------

TEST_F(SlipSetBodyTest, TableFrameRulesAndCaptionsFiveRows) {
    settings({"[データ文字色]=255"});
    run.CORNER = 30;
    run.FRAME_WIDTH = 8;
    slipset::DrawDetailTable(run, c);
    // The rectangles carry the origin already, and the corner size comes from CORNER. The three
    // totals boxes stack at 120-unit steps from 3550, and the two 200-square stamp boxes use a
    // 2-wide pen.
    const auto rr = ofKind(CanvasOp::Kind::RoundRect);
    // Frame, three totals boxes, two stamp boxes.
    ASSERT_EQ(rr.size(), 6);
    EXPECT_EQ(QList<int>({rr[0].x1, rr[0].y1, rr[0].x2, rr[0].y2, rr[0].w, rr[0].h}),
              QList<int>({260, 2830, 2710, 3550, 30, 30}));
    EXPECT_EQ(rr[0].pen.Width, 8);
    EXPECT_EQ(QList<int>({rr[1].y1, rr[2].y1, rr[3].y1, rr[3].y2}), QList<int>({3550, 3670, 3790, 3910}));
    EXPECT_EQ(rr[1].x1, 2350);
    EXPECT_EQ(rr[1].pen.Width, 8);
    EXPECT_EQ(QList<int>({rr[4].x1, rr[4].y1, rr[4].x2, rr[4].y2}), QList<int>({1390, 3710, 1590, 3910}));
    EXPECT_EQ(QList<int>({rr[5].x1, rr[5].x2}), QList<int>({1630, 1830}));
    EXPECT_EQ(rr[4].pen.Width, 2);

    const auto lines = ofKind(CanvasOp::Kind::LineTo);
    // Five row rules, four column rules.
    ASSERT_EQ(lines.size(), 9);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(lines[k].y1, 950 + 120 * k + 2000);
        EXPECT_EQ(lines[k].x1, 260);
        EXPECT_EQ(lines[k].x2, 2710);
        // Only the header rule uses the frame width; the row rules under it use width 2.
        EXPECT_EQ(lines[k].pen.Width, k == 0 ? 8 : 2);
    }
    const QList<int> xs = {1600, 1854, 2000, 2340};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[5 + i].x1, xs[i] + 10);
        EXPECT_EQ(lines[5 + i].y1, 2830);
        EXPECT_EQ(lines[5 + i].y2, 3550);
        EXPECT_EQ(lines[5 + i].pen.Width, 2);
    }

    // Captions centred in their columns, in the kind colour at 11 points.
    const CanvasOp name = text("品　　  　　　　　名");
    // The name column is 1350 wide and starts at 250. A 400-wide caption would land at 475 + 250 +
    // 10 = 735.
    EXPECT_EQ(name.x1, (1350 - name.w) / 2 + 250 + 10);
    EXPECT_EQ(name.font.Size, 11);
    EXPECT_EQ(name.font.Color, 0x008000);
    const int h = canvas::textHeight(name.font, QStringLiteral("請求書"));
    // The vertical centring uses the height of 請求書, not of the caption itself.
    EXPECT_EQ(name.y1, 830 + (120 - h) / 2 + 2000);
    const CanvasOp qty = text("数 量");
    EXPECT_EQ(qty.x1, (254 - qty.w) / 2 + 1600 + 10);
    const CanvasOp unit = text("単位");
    EXPECT_EQ(unit.x1, (146 - unit.w) / 2 + 1854 + 10);
    const CanvasOp price = text("単　価");
    EXPECT_EQ(price.x1, (340 - price.w) / 2 + 2000 + 10);
    const CanvasOp amount = text("金　額");
    EXPECT_EQ(amount.x1, (360 - amount.w) / 2 + 2340 + 10);
    EXPECT_EQ(find("形状・寸法"), nullptr);

    // Totals captions right-aligned at 2320.
    const QList<QPair<QString, int>> caps = {{"税抜合計", 1590}, {"消費税額", 1710}, {"税込合計", 1830}};
    for (const auto& k : caps) {
        const CanvasOp op = text(k.first);
        EXPECT_EQ(op.x1, 2320 - op.w + 10);
        EXPECT_EQ(op.y1, k.second + 2000);
    }
    // Exit state for the rows.
    EXPECT_EQ(c.Font.Color, 255);
    EXPECT_EQ(c.Font.Size, 11);
    EXPECT_EQ(c.Pen.Width, 2);
    EXPECT_EQ(c.Pen.Style, PenStyle::Solid);
}

TEST_F(SlipSetBodyTest, TableOfReceipt) {
    kind(3);
    for (int rows : {5, 7}) {
        ops.clear();
        run.ROWS = rows;
        slipset::DrawDetailTable(run, c);
        SCOPED_TRACE(rows);
        EXPECT_NE(find("受　領　印"), nullptr);
        EXPECT_EQ(find("単　価"), nullptr);
        EXPECT_EQ(find("金　額"), nullptr);
        EXPECT_EQ(find("税抜合計"), nullptr);
        EXPECT_EQ(find("合"), nullptr);
        const CanvasOp stamp = text("受　領　印");
        // The 受領印 caption is centred across the 700 units from 2000 that replace the price and
        // amount columns.
        EXPECT_EQ(stamp.x1, (700 - stamp.w) / 2 + 2000 + 10);
        const auto lines = ofKind(CanvasOp::Kind::LineTo);
        // Header rule full width, then every row rule to 2000, three column rules.
        ASSERT_EQ(lines.size(), 1 + rows + 3);
        EXPECT_EQ(lines[0].x2, 2710);
        // Row rules end at logical 2000 (2010 on the device) so they stop at the stamp area; only
        // the header rule crosses the full width.
        for (int k = 0; k < rows; ++k) EXPECT_EQ(lines[1 + k].x2, 2010);
        for (int i = 0; i < 3; ++i) EXPECT_NE(lines[1 + rows + i].x1, 2350);
        // 5 rows: frame and the two stamp boxes; 7 rows: the frame alone.
        EXPECT_EQ(ofKind(CanvasOp::Kind::RoundRect).size(), rows == 5 ? 3 : 1);
    }
}

TEST_F(SlipSetBodyTest, TableTotalsByTaxMode) {
    struct Case {
        bool hikazei;
        bool utizei;
        int kind;
        QString keys;
        QStringList fiveCaps;
        int fiveBoxes;  // without frame and stamp boxes
        QStringList sevenCaps;
        int sevenBoxes;
    };
    // Non-taxable slips of kinds 1 and 5 show one combined total, while kind 6 keeps the three
    // totals. 内税額 appears only for 内税 with [内税表示] exactly "1". For kind 4 with [合計印刷]=1, the last
    // seven-row pair reads 合 and 計.
    const QList<Case> cases = {
        {true, false, 1, "", {"合計金額"}, 1, {"合", "計"}, 2},
        {true, false, 5, "[合計印刷]=0", {"合計金額"}, 1, {"合", "計"}, 2},
        {true, false, 6, "", {"税抜合計", "消費税額", "税込合計"}, 3, {"税", "抜", "税", "額", "税", "込"}, 6},
        {false, false, 2, "", {"税抜合計", "消費税額", "税込合計"}, 3, {"税", "抜", "税", "額", "税", "込"}, 6},
        {false, false, 2, "[内税表示]=1", {"税抜合計", "消費税額", "税込合計"}, 3, {"税", "抜", "税", "額", "税", "込"}, 6},
        {false, true, 2, "[内税表示]=1", {"税抜合計", "内税額", "税込合計"}, 3, {"税", "抜", "内", "税", "税", "込"}, 6},
        {false, true, 2, "[内税表示]=1 ", {"税抜合計", "消費税額", "税込合計"}, 3, {"税", "抜", "税", "額", "税", "込"}, 6},
        {false, false, 4, "[合計印刷]=1", {"税抜合計", "消費税額", "税込合計"}, 3, {"税", "抜", "税", "額", "合", "計"}, 6},
    };
    for (const Case& k : cases) {
        d.HIKAZEI = k.hikazei;
        d.UTIZEI = k.utizei;
        d.SOTOZEI = !k.hikazei && !k.utizei;
        kind(k.kind);
        settings({k.keys});
        SCOPED_TRACE(k.kind);
        SCOPED_TRACE(k.keys.toStdString());
        SCOPED_TRACE(k.hikazei);
        for (int rows : {5, 7}) {
            ops.clear();
            run.ROWS = rows;
            slipset::DrawDetailTable(run, c);
            // The first five texts are the column captions, so the rest are the totals captions.
            QStringList caps = textList().mid(5);  // after the five column captions
            if (rows == 5) {
                EXPECT_EQ(caps, k.fiveCaps);
                // Counts one frame, the totals boxes and two stamp boxes. Seven-row slips have no
                // stamp boxes.
                EXPECT_EQ(ofKind(CanvasOp::Kind::RoundRect).size(), 1 + k.fiveBoxes + 2);
            } else {
                EXPECT_EQ(caps, k.sevenCaps);
                EXPECT_EQ(ofKind(CanvasOp::Kind::RoundRect).size(), 1 + k.sevenBoxes);
            }
        }
    }
}

TEST_F(SlipSetBodyTest, TableSevenRowStrip) {
    run.ROWS = 7;
    slipset::DrawDetailTable(run, c);
    const auto rr = ofKind(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(rr.size(), 7);
    EXPECT_EQ(rr[0].y2, 1790 + 2000);
    // The captions sit in boxes 100 wide and the values in boxes 350 or 360 wide, all sharing the
    // strip from 1790 to 1910 under the frame.
    const QList<QPair<int, int>> xs = {{1340, 1440}, {1440, 1790}, {1790, 1890}, {1890, 2240}, {2240, 2340}, {2340, 2700}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rr[1 + i].x1, xs[i].first + 10);
        EXPECT_EQ(rr[1 + i].x2, xs[i].second + 10);
        EXPECT_EQ(rr[1 + i].y1, 1790 + 2000);
        EXPECT_EQ(rr[1 + i].y2, 1910 + 2000);
    }
    EXPECT_EQ(ofKind(CanvasOp::Kind::LineTo).size(), 7 + 4);
    const QStringList caps = textList().mid(5);
    ASSERT_EQ(caps.size(), 6);
    const auto t = texts();
    // Each caption takes two characters stacked 50 apart, 20 in from its box and 8 below its top.
    const QList<QPair<int, int>> pos = {{1360, 1798}, {1360, 1848}, {1810, 1798}, {1810, 1848}, {2260, 1798}, {2260, 1848}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t[5 + i]->x1, pos[i].first + 10);
        EXPECT_EQ(t[5 + i]->y1, pos[i].second + 2000);
    }
    EXPECT_EQ(c.Pen.Width, 8);
}

TEST_F(SlipSetBodyTest, TableShapeColumn) {
    run.SHAPE_WIDTH = 280;
    settings({"[形状]=寸法", "[数量]=QTY"});
    slipset::DrawDetailTable(run, c);
    const auto lines = ofKind(CanvasOp::Kind::LineTo);
    ASSERT_EQ(lines.size(), 5 + 1 + 4);
    // The shape column is cut from the right of the name column, and its dotted 1-wide separator
    // sits at 1600 - 280.
    const CanvasOp dotted = lines[5];
    EXPECT_EQ(dotted.x1, 1600 + 10 - 280);
    EXPECT_EQ(dotted.pen.Style, PenStyle::Dot);
    EXPECT_EQ(dotted.pen.Width, 1);
    // Column rules after the dotted one use the frame pen.
    EXPECT_EQ(lines[6].pen.Width, 8);
    EXPECT_EQ(lines[6].pen.Style, PenStyle::Solid);
    const CanvasOp name = text("品　　 　　　名");
    EXPECT_EQ(name.x1, (1350 - 280 - name.w) / 2 + 250 + 10);
    const CanvasOp shape = text("寸法");
    // The shape caption comes from [形状], and [数量] replaces the quantity caption.
    EXPECT_EQ(shape.x1, (280 - shape.w) / 2 + 250 + 1350 - 280 + 10);
    EXPECT_NE(find("QTY"), nullptr);
}

TEST_F(SlipSetBodyTest, StampBoxesRaisedOnA5InvoiceWithBank) {
    struct Case {
        bool a5;
        int kind;
        QStringList keys;
        int top;
    };
    // The stamp boxes move up by 120, from 1710 to 1590, only on A5 slips of kind 2 or 4 that have
    // [振込先] or [名義] set.
    const QList<Case> cases = {
        {true, 2, {"[振込先]=A銀行"}, 1590}, {true, 4, {"[名義]=名"}, 1590}, {true, 1, {"[振込先]=A銀行"}, 1710},
        {true, 2, {}, 1710},                   {false, 2, {"[振込先]=A銀行"}, 1710},
    };
    for (const Case& k : cases) {
        ops.clear();
        run.A5 = k.a5;
        kind(k.kind);
        settings(k.keys);
        slipset::DrawDetailTable(run, c);
        const auto rr = ofKind(CanvasOp::Kind::RoundRect);
        EXPECT_EQ(rr[rr.size() - 2].y1, k.top + 2000) << k.a5 << k.kind;
        EXPECT_EQ(rr[rr.size() - 1].y2, k.top + 200 + 2000) << k.a5 << k.kind;
    }
}

TEST_F(SlipSetBodyTest, TableScaledCaptionCentring) {
    run.X_FACTOR = 0.5f;
    run.Y_FACTOR = 0.7f;
    slipset::DrawDetailTable(run, c);
    const CanvasOp qty = text("数 量");
    // x is scaled and centred in one truncation: (254 × 0.5 − w) / 2 + 800 + 10.
    EXPECT_EQ(qty.x1, int(std::trunc((254 * 0.5L - qty.w) / 2 + 1600 * 0.5L + 10)));
    // Taken from a float literal, so the expected value uses the same rounded factor as
    // run.Y_FACTOR.
    const long double fy = 0.7f;
    const int h = canvas::textHeight(qty.font, QStringLiteral("請求書"));
    // The y offset is found in device units, then divided back by the factor and truncated. With h
    // = 40: (84 − 40) / 2 = 22, 22 / 0.7 gives 31, cy = 861, and y = trunc(602.7 + 2000) = 2602.
    const int cy = 830 + int(std::trunc(std::trunc((120 * fy - h) / 2) / fy));
    EXPECT_EQ(qty.y1, int(std::trunc(cy * fy + 2000)));
}

// --- detail rows ------------------------------------------------------------------------------

TEST_F(SlipSetBodyTest, RowsNumbersAndSums) {
    d.SG1[1] = row(1, "ボルト", "-3", "個", "-1200", "-500");
    d.SG1[2] = row(2, "ナット", "1234.5", "箱", "99.999", "1234567");
    d.SG1[3] = row(3, "座金", "2.25", "本", "1200.5", "0");
    // The 1 in the seventh field keeps this row's amount out of SLIP_SUM_KAZEI but not out of
    // SLIP_SUM.
    d.SG1[4] = row(4, "非課税品", "0", "式", "1000", "1000", "1");
    slipset::DrawDetailRows(run, c);
    for (const QString& s : QStringList{"▲3", "1,234.5", "2.25", "0", "▲1,200", "100", "1,200.5", "▲500", "     1,000"})
        EXPECT_NE(find(s), nullptr) << s.toStdString();
    // Amounts are padded to ten characters and right-aligned at 2670 in 12-point proportional
    // gothic. Row r is centred in the band starting at 950 + 120 × (r − 1).
    const CanvasOp big = text(" 1,234,567");
    EXPECT_EQ(big.x1, rightOf(big, 2670));
    EXPECT_EQ(big.y1, middle(1070, big));
    EXPECT_EQ(big.font.Size, 12);
    EXPECT_EQ(big.font.Name, kPGothic);
    const CanvasOp zero = text("         0");
    EXPECT_EQ(zero.y1, middle(1190, zero));
    const CanvasOp qty = text("▲3");
    EXPECT_EQ(qty.x1, rightOf(qty, 1834));
    const CanvasOp price = text("▲1,200");
    EXPECT_EQ(price.x1, rightOf(price, 2320));
    const CanvasOp unit = text("個");
    EXPECT_EQ(unit.x1, (146 - unit.w) / 2 + 1854 + 10);
    EXPECT_EQ(unit.font.Size, 10);
    const CanvasOp name = text("ボルト");
    EXPECT_EQ(name.x1, 260 + 10);
    EXPECT_EQ(name.y1, middle(950, name));
    EXPECT_EQ(name.font.Name, kPGothic);

    EXPECT_EQ(run.SLIP_SUM, Money::fromInt(1234567 - 500 + 1000));
    EXPECT_EQ(run.SLIP_SUM_KAZEI, Money::fromInt(1234567 - 500));
    EXPECT_EQ(run.SLIP_SUM_GENKA_KAZEI, Money());
    // The end row is one past the last drawn row: group start 1 plus 5 rows gives 6.
    EXPECT_EQ(run.END_ROW, 6);
}

TEST_F(SlipSetBodyTest, RowsByKind) {
    d.SG1[1] = row(1, "品", "2", "個", "100", "200", "", "", "70", "140");
    d.SG1[2] = row(2, "品2", "1", "個", "100", "100", "1", "", "60", "60");
    struct Case {
        int kind;
        QStringList shown;
        QStringList hidden;
        qint64 sum, kazei, genka;
    };
    const QList<Case> cases = {
        {1, {"100", "       200"}, {"70", "       140"}, 300, 200, 0},
        {5, {"70", "       140", "        60"}, {"       200"}, 200, 0, 140},
        {3, {"品", "2", "個"}, {"100", "       200", "70", "       140"}, 0, 0, 0},
        {6, {"品", "2", "個"}, {"100", "       200", "70", "       140"}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        ops.clear();
        kind(k.kind);
        run.SLIP_SUM = Money::fromInt(99);  // cleared by the rows
        slipset::DrawDetailRows(run, c);
        SCOPED_TRACE(k.kind);
        for (const QString& s : k.shown) EXPECT_NE(find(s), nullptr) << s.toStdString();
        for (const QString& s : k.hidden) EXPECT_EQ(find(s), nullptr) << s.toStdString();
        EXPECT_EQ(run.SLIP_SUM, Money::fromInt(k.sum));
        EXPECT_EQ(run.SLIP_SUM_KAZEI, Money::fromInt(k.kazei));
        EXPECT_EQ(run.SLIP_SUM_GENKA_KAZEI, Money::fromInt(k.genka));
    }
}

TEST_F(SlipSetBodyTest, RowsEndRowAndGroups) {
    // 12 grid rows. Group from row 6, 5 rows: full group, end row 11.
    run.GROUP_ROW = 6;
    d.SG1[6] = row(6, "六");
    d.SG1[10] = row(10, "十");
    EXPECT_EQ(slipset::DrawDetailRows(run, c), 11);
    EXPECT_EQ(text("六").y1, middle(950, text("六")));
    EXPECT_EQ(text("十").y1, middle(950 + 4 * 120, text("十")));

    // A group that holds the grid's last row stops there.
    ops.clear();
    run.GROUP_ROW = 11;
    d.SG1[12] = row(12, "十二");
    EXPECT_EQ(slipset::DrawDetailRows(run, c), 12);
    EXPECT_EQ(text("十二").y1, middle(1070, text("十二")));

    // A group whose first row is the last row draws it alone.
    ops.clear();
    run.GROUP_ROW = 12;
    EXPECT_EQ(slipset::DrawDetailRows(run, c), 12);
    EXPECT_EQ(textList(), QStringList({"十二"}));

    // Past the grid's end: empty rows, the group's full count.
    ops.clear();
    run.GROUP_ROW = 13;
    // Past the grid's end the group still counts its full length: 13 + 5 = 18.
    EXPECT_EQ(slipset::DrawDetailRows(run, c), 18);
    EXPECT_TRUE(texts().isEmpty());

    // Seven rows continue the same pitch.
    ops.clear();
    run.ROWS = 7;
    run.GROUP_ROW = 1;
    d.SG1[7] = row(7, "七");
    EXPECT_EQ(slipset::DrawDetailRows(run, c), 8);
    EXPECT_EQ(text("七").y1, middle(950 + 6 * 120, text("七")));
}

TEST_F(SlipSetBodyTest, RowsItemNameIndentAndFitting) {
    d.SG1[1] = row(1, "　　字下げ");
    slipset::DrawDetailRows(run, c);
    const CanvasOp op = text("字下げ");
    CanvasFont f = op.font;
    const int sp = canvas::textWidth(f, QStringLiteral("　"));
    // Leading full-width blanks are dropped from the text and become an indent of one blank width
    // each.
    EXPECT_EQ(op.x1, 260 + 2 * sp + 10);

    // Shrinks one point at a time while wider than W − 30 = 1320 units.
    ops.clear();
    f.Size = 10;
    QString longName;
    while (canvas::textWidth(f, longName) <= 1320) longName += QChar(0x5B57);
    d.SG1[1] = row(1, longName);
    slipset::DrawDetailRows(run, c);
    const CanvasOp shrunk = text(longName);
    EXPECT_EQ(shrunk.font.Size, 9);
    EXPECT_LE(shrunk.w, 1320);

    // Too wide even at 8 points: two lines at 8 points, split at the two-line limit.
    ops.clear();
    f.Size = 8;
    QString veryLong;
    while (canvas::textWidth(f, veryLong) <= 1330 * 3 / 2) veryLong += QChar(0x5B57);
    d.SG1[1] = row(1, veryLong);
    slipset::DrawDetailRows(run, c);
    const auto t = texts();
    ASSERT_GE(t.size(), 2);
    EXPECT_EQ(t[0]->font.Size, 8);
    EXPECT_EQ(t[0]->y1, 950 + 15 + 2000);
    EXPECT_EQ(t[1]->y1, 950 + 65 + 2000);
    EXPECT_EQ(t[0]->text + t[1]->text, veryLong);
    EXPECT_LE(t[0]->w, 1330);
    EXPECT_GT(canvas::textWidth(f, t[0]->text + t[1]->text.left(1)), 1330);
}

TEST_F(SlipSetBodyTest, RowsShapeColumnAndFaces) {
    run.SHAPE_WIDTH = 280;
    run.SHAPE_UNITS = 280;
    run.NAME_RIGHT = 1320;
    d.Sunpou = true;
    settings({"[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=ＭＳ 明朝"});
    d.SG1[1] = row(1, "名", "1", "個", "", "", "", "10x20");
    slipset::DrawDetailRows(run, c);
    const CanvasOp shape = text("10x20");
    // Shape text is drawn at 10 points, 1610 − 280 from the left edge.
    EXPECT_EQ(shape.x1, 1610 + 10 - 280);
    EXPECT_EQ(shape.font.Size, 10);
    EXPECT_EQ(text("1").font.Name, QStringLiteral("ＭＳ 明朝"));
    // Unit face: the text face empty, so the number face stays.
    EXPECT_EQ(text("個").font.Name, QStringLiteral("ＭＳ 明朝"));
    // The name starts over in the proportional gothic.
    EXPECT_EQ(text("名").font.Name, kPGothic);

    // Sunpou unticked: no shape text.
    ops.clear();
    d.Sunpou = false;
    slipset::DrawDetailRows(run, c);
    EXPECT_EQ(find("10x20"), nullptr);
}

// --- totals -----------------------------------------------------------------------------------

struct TotalsCase {
    const char* name;
    char mode;  // 'S' 外税, 'U' 内税, 'H' 非課税
    int kind;
    qint64 sum, kazei;
    int hasuu;
    bool zero;
    QString keys;
    bool print;
    QString first, second, third;
};

TEST_F(SlipSetBodyTest, TotalsTexts) {
    const QString yen = QStringLiteral("\\");
    const QList<TotalsCase> cases = {
        {"soto cut", 'S', 1, 1001, 1001, 0, false, "", true, "     1,001", "50", yen + "1,051"},
        {"soto up", 'S', 1, 1001, 1001, 1, false, "", true, "     1,001", "51", yen + "1,052"},
        {"soto half", 'S', 1, 1001, 1001, 2, false, "", true, "     1,001", "50", yen + "1,051"},
        {"soto nontax", 'S', 2, 1500, 1000, 0, false, "", true, "     1,500", "50", yen + "1,550"},
        {"soto bad mode", 'S', 2, 1500, 1000, 7, false, "", true, "     1,500", "0", yen + "0"},
        {"uti 10500", 'U', 1, 10500, 10500, 1, false, "", true, "    10,000", "       500", yen + "10,500"},
        {"uti 1000 up", 'U', 1, 1000, 1000, 1, false, "", true, "       953", "        47", yen + "1,000"},
        {"uti 1000 half", 'U', 4, 1000, 1000, 2, false, "", true, "       953", "        47", yen + "1,000"},
        {"uti kakko", 'U', 2, 10500, 10500, 0, false, "[かっこ]=1", true, "    10,000", "(       500 )", yen + "10,500"},
        {"uti kakko po", 'U', 5, 10500, 10500, 0, false, "[かっこ]=1", true, "    10,000", "       500", yen + "10,500"},
        {"uti kakko blank", 'U', 2, 10500, 10500, 0, false, "[かっこ]=1 ", true, "    10,000", "       500", yen + "10,500"},
        {"zero", 'S', 1, 0, 0, 0, false, "", false, "", "", ""},
        {"zero print", 'S', 1, 0, 0, 0, true, "", true, "         0", "0", yen + "0"},
        {"zero print free", 'H', 1, 0, 0, 0, true, "", true, "", "", yen + "0"},
        {"free", 'H', 2, 12345, 12345, 0, false, "", true, "", "", yen + "12,345"},
        {"uti neg", 'U', 1, -1050, -1050, 0, false, "", true, "▲1,000", "▲50", yen + "▲1,050"},
        {"uti neg kakko", 'U', 2, -1050, -1050, 0, false, "[かっこ]=1", true, "▲1,000", "(▲50)", yen + "▲1,050"},
        // Values of the other sign than the slip keep their own sign, as on the 24-row slip.
        {"uti neg mixed", 'U', 1, -950, 1050, 0, false, "", true, "▲1,000", "50", yen + "▲950"},
        {"uti neg mixed kakko", 'U', 2, -950, 1050, 0, false, "[かっこ]=1", true, "▲1,000", "(50)", yen + "▲950"},
        {"soto neg mixed", 'S', 1, -10, 1000, 0, false, "", true, "▲10", "50", yen + "40"},
        {"soto neg mixed to zero", 'S', 2, -50, 1000, 0, false, "", true, "▲50", "50", yen + "0"},
        {"soto neg cut", 'S', 1, -1001, -1001, 0, false, "", true, "▲1,001", "▲50", yen + "▲1,051"},
        {"soto neg up", 'S', 1, -1001, -1001, 1, false, "", true, "▲1,001", "▲51", yen + "▲1,052"},
        {"free neg", 'H', 1, -300, -300, 0, false, "", true, "", "", yen + "▲300"},
        {"receipt", 'S', 3, 1000, 1000, 0, true, "", false, "", "", ""},
        {"quotation", 'H', 6, 1000, 1000, 0, true, "", false, "", "", ""},
    };
    for (const TotalsCase& k : cases) {
        SCOPED_TRACE(k.name);
        d.SOTOZEI = k.mode == 'S';
        d.UTIZEI = k.mode == 'U';
        d.HIKAZEI = k.mode == 'H';
        d.HASUU_MODE = std::uint8_t(k.hasuu);
        d.ZERO_PRINT = k.zero;
        settings({k.keys});
        kind(k.kind);
        run.SLIP_SUM = Money::fromInt(k.sum);
        // Kind 5 keeps its taxable sum as cost, so the case puts it in the cost field, as the rows
        // do.
        run.SLIP_SUM_KAZEI = k.kind == 5 ? Money() : Money::fromInt(k.kazei);
        run.SLIP_SUM_GENKA_KAZEI = k.kind == 5 ? Money::fromInt(k.kazei) : Money();
        const slipset::TotalsTexts t = slipset::totalsTexts(run);
        EXPECT_EQ(t.print, k.print);
        EXPECT_EQ(t.first, k.first);
        EXPECT_EQ(t.second, k.second);
        EXPECT_EQ(t.third, k.third);
    }
}

TEST_F(SlipSetBodyTest, TotalsPlacementFiveAndSevenRows) {
    kind(1);
    run.SLIP_SUM = Money::fromInt(1001);
    run.SLIP_SUM_KAZEI = Money::fromInt(1001);
    slipset::DrawTotals(run, c);
    const auto rr = ofKind(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(rr.size(), 1);
    // The dotted 1-wide box encloses the area left of the totals.
    EXPECT_EQ(QList<int>({rr[0].x1, rr[0].y1, rr[0].x2, rr[0].y2}), QList<int>({260, 3580, 1310, 3910}));
    EXPECT_EQ(rr[0].pen.Style, PenStyle::Dot);
    EXPECT_EQ(rr[0].pen.Width, 1);
    const QList<QPair<QString, int>> five = {{"     1,001", 1580}, {"50", 1700}, {"\\1,051", 1820}};
    for (const auto& k : five) {
        const CanvasOp op = text(k.first);
        EXPECT_EQ(op.x1, rightOf(op, 2670));
        EXPECT_EQ(op.y1, k.second + 2000);
    }

    ops.clear();
    run.ROWS = 7;
    c.Pen = CanvasPen();
    slipset::DrawTotals(run, c);
    EXPECT_TRUE(ofKind(CanvasOp::Kind::RoundRect).isEmpty());
    EXPECT_EQ(c.Pen.Style, PenStyle::Dot);
    // On seven rows the three values share the line at 1820 and end at the right edges of the
    // strip's value boxes.
    const QList<QPair<QString, int>> seven = {{"     1,001", 1760}, {"50", 2210}, {"\\1,051", 2670}};
    for (const auto& k : seven) {
        const CanvasOp op = text(k.first);
        EXPECT_EQ(op.x1, rightOf(op, k.second));
        EXPECT_EQ(op.y1, 1820 + 2000);
    }

    // The 7-row lower slip leaves the pen alone.
    ops.clear();
    run.lower = true;
    c.Pen = CanvasPen();
    c.Pen.Width = 8;
    slipset::DrawTotals(run, c);
    EXPECT_EQ(c.Pen.Width, 8);
    EXPECT_EQ(c.Pen.Style, PenStyle::Solid);

    // 非課税: the one total in the last place of each layout.
    for (int rows : {5, 7}) {
        ops.clear();
        run.ROWS = rows;
        d.HIKAZEI = true;
        slipset::DrawTotals(run, c);
        const CanvasOp op = text("\\1,001");
        EXPECT_EQ(op.x1, rightOf(op, 2670));
        // A non-taxable slip prints only the total, in the last position of each layout: 1580 on
        // five rows and 1820 on seven.
        EXPECT_EQ(op.y1, (rows == 5 ? 1580 : 1820) + 2000);
        EXPECT_EQ(texts().size(), 1);
    }
}

TEST_F(SlipSetBodyTest, TotalsDottedBoxRaise) {
    struct Case {
        bool a5;
        bool lower;
        int kind;
        QStringList keys;
        int bottom;
    };
    const QList<Case> cases = {
        {true, false, 2, {"[振込先]=A銀行"}, 1790}, {true, false, 4, {"[名義]= "}, 1790},
        {true, false, 1, {"[振込先]=A銀行"}, 1910}, {true, false, 2, {}, 1910},
        {false, false, 2, {"[振込先]=A銀行"}, 1910}, {true, true, 2, {"[振込先]=A銀行"}, 1910},
    };
    for (const Case& k : cases) {
        ops.clear();
        run.A5 = k.a5;
        run.lower = k.lower;
        kind(k.kind);
        settings(k.keys);
        slipset::DrawTotals(run, c);
        const auto rr = ofKind(CanvasOp::Kind::RoundRect);
        ASSERT_EQ(rr.size(), 1);
        EXPECT_EQ(rr[0].y2, k.bottom + 2000) << k.a5 << k.lower << k.kind;
    }
}

TEST_F(SlipSetBodyTest, RowsThenTotalsOfOwnGroup) {
    d.SG1[1] = row(1, "a", "1", "個", "1000", "1000");
    d.SG1[6] = row(6, "b", "1", "個", "500", "500");
    run.GROUP_ROW = 6;
    slipset::DrawDetailRows(run, c);
    slipset::DrawTotals(run, c);
    // Only the group from row 6 is summed: 500 plus 5% gives 525, and row 1's 1000 is left out.
    EXPECT_NE(find("\\525"), nullptr);
    // Drawn in the font the rows left: the number size.
    EXPECT_EQ(text("\\525").font.Size, 12);
}

}  // namespace
