// The 36-row slip drawn on the fake printer (one logical unit = one device pixel, origin 0):
// the recorded pages are compared with the layout's own numbers, and the question that opens
// both routines.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "platform/canvas.h"
#include "print/slip36.h"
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

// Face that the caption row is measured with when its centring is checked. Line texts are checked
// against kPGothic, whose name is compared with the font recorded for each text.
const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kPGothic = QStringLiteral("ＭＳＰ ゴシック");
// The question expected whenever a test leaves the fixture's tax flags alone. The first test shows
// that the plain mode and the no-flag mode both ask this text.
const QString kOuter = QStringLiteral("伝票(36行)を印刷します。");
// A full-width ideograph used to build texts of known width: 30 units at 6 points and 35 at 7. The
// shrinking test asserts both widths before relying on them.
const QChar kKan(0x6F22);  // 漢

// Measurements made here only match the recorded texts when they use the same face, size and
// resolution, which is why 360 pixels per inch is set on every font built.
CanvasFont fontOf(const QString& face, int size) {
    CanvasFont f;
    f.Name = face;
    f.Size = size;
    f.PixelsPerInch = 360;
    return f;
}

// Top of a text of this font centred in a row of `height` units from `top`.
int middle(int top, const QString& face, int size, int height = 80) {
    // Height is measured on a single "x", and the space left over is halved with integer division.
    // A height of 41 in a row of 80 would give top + 19. The caption row passes 120 instead of 80.
    return top + (height - canvas::textHeight(fontOf(face, size), QStringLiteral("x"))) / 2;
}

// Top of line row i (0 to 35) below the lower shift.
int rowTop(int i) { return 970 + 80 * i + kShift; }

// Each test starts from a fresh temporary folder, a fake printer scope, an empty preview and a
// 36-line slip of one kind. The helpers read the recorded operations of the preview pages back by
// text, line or shape. Line row i begins at 970 + 80·i below the shift, so row 35 begins at 3770
// and ends on the frame bottom at 3850.
class Slip36Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Row 0 of the grid holds the titles, so a slip of 36 lines has 37 rows. The slip looks
        // for PRINT24.ixi and the margin files in this folder, which is where the tests write
        // them.
        d = printtest::emptySlip(t.path(), 36);
        // One slip kind by default. Tests that want another kind clear this flag first, since
        // every kind that is set adds its own pages.
        d.NOUHIN = true;
    }

    // Restoring the cursor keeps a run that set the busy cursor from affecting the next test's
    // BusyCursorShown checks.
    void TearDown() override { printer::RestoreCursor(); }

    // Replaces all the settings with those built from the key lines, so it must be called before
    // record() to affect the drawing.
    void settings(const QStringList& lines) { d.settings = PrintSettings::fromLines(lines); }

    // Records the slip, answering its question with yes.
    void record() {
        ScriptedDialogs dlg;
        // The expected question is built from the current flags, so tests that change the tax mode
        // need no text of their own. 6 is the answer under which the routines go on to draw.
        dlg.expect(Slip36Question(d), 6);
        // Starting at true lets the next check prove that the preview routine cleared the flag. An
        // ASSERT here ends only this helper, and the calling test goes on with the failure
        // recorded.
        bool cancel = true;
        ASSERT_TRUE(PP_PRINT36(d, pp, &cancel));
        ASSERT_FALSE(cancel);
    }

    // Fills lines 1..n with "品目<r>", quantity 1, price and amount 10; the grid grows to n
    // lines when it is shorter.
    void fill(int n) {
        while (d.SG1.size() <= n) d.SG1 << row(int(d.SG1.size()), QString());
        // With the fixture's 37 rows, fill(37) makes the loop add row 37 once, leaving 38 rows.
        // Every filled line has quantity 1, no unit, price 10 and amount 10.
        for (int r = 1; r <= n; ++r) d.SG1[r] = row(r, QStringLiteral("品目%1").arg(r), "1", QString(), "10", "10");
        // LAST_GYO is set to the last filled line, as every test that fills rows by hand also
        // does.
        d.LAST_GYO = n;
    }

    const TMetafileEx& page(int i = 0) { return pp.GetPage(i); }

    // When the text is missing, this records a failure and returns an empty op. Callers can then
    // keep comparing coordinates, so one test reports several problems instead of stopping at the
    // first.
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
    // Numbers are right-aligned, so their right edge is the value to compare. For example, the
    // amount column ends at 2670, 30 units inside the frame's 2700.
    int rightEdge(const QString& s, int pageNo = 0) {
        const CanvasOp op = text(s, pageNo);
        return op.x1 + op.w;
    }
    bool has(const QString& s, int pageNo = 0) { return page(pageNo).findText(s) != nullptr; }
    // Every text whose top is 3880 below the shift belongs to the totals row, which runs from 3850
    // to 3970. Keying by right edge tells the boxes apart, for example 1760, 2210 and 2670. If two
    // texts share a right edge, only the later one is kept.
    QMap<int, QString> totalsOf(int pageNo = 0) {
        QMap<int, QString> r;
        for (const CanvasOp& op : page(pageNo).texts())
            if (op.y1 == 3880 + kShift) r[op.x1 + op.w] = op.text;
        return r;
    }
    // QLine equality compares both end points in order, so a line must be looked for in the
    // direction it was drawn. The result points into the page's own operation list.
    const CanvasOp* lineOp(const QLine& l, int pageNo = 0) {
        for (const CanvasOp& op : page(pageNo).ops)
            if (op.kind == CanvasOp::Kind::LineTo && QLine(op.x1, op.y1, op.x2, op.y2) == l) return &op;
        return nullptr;
    }
    // Rectangles are built from two corner points, exactly as the expected ones in the tests are,
    // so both sides of a contains() check follow the same convention.
    QList<QRect> roundRects(int pageNo = 0) {
        QList<QRect> r;
        for (const CanvasOp& op : page(pageNo).ofKind(CanvasOp::Kind::RoundRect))
            r << QRect(QPoint(op.x1, op.y1), QPoint(op.x2, op.y2));
        return r;
    }

    // Declared before the slip, so its path exists when SetUp builds the slip, and it is destroyed
    // after the slip and the preview.
    TempFolder t;
    // Reached through ->. It counts jobs, dialogs and printer calls, and it holds the last printed
    // job, which the twin tests compare with the preview.
    FakePrinterScope fake;
    TPrintPreview pp;
    SlipPrintData d;
};

}  // namespace

// Each combination of tax flags maps to one question. The dialog check then shows the caption,
// buttons and kind the question is shown with.
TEST_F(Slip36Test, QuestionFollowsTheTaxMode) {
    const struct {
        bool soto, uti, hika;
        const char* message;
    } cases[] = {
        {true, false, false, "伝票(36行)を印刷します。"},
        {false, true, false, "内税伝票(36行)を印刷します。"},
        {false, false, true, "非課税伝票(36行)を印刷します。"},
        {false, true, true, "非課税伝票(36行)を印刷します。"},  // 非課税 is asked first
        {false, false, false, "伝票(36行)を印刷します。"},
    };
    for (const auto& c : cases) {
        d.SOTOZEI = c.soto;
        d.UTIZEI = c.uti;
        d.HIKAZEI = c.hika;
        EXPECT_EQ(Slip36Question(d), QString::fromUtf8(c.message));
    }
    // The dialog itself: caption, buttons, kind.
    d.SOTOZEI = false;
    d.UTIZEI = true;
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("内税伝票(36行)を印刷します。"), 6);
    // Called without a cancel flag. Answer 6 lets the run go through, and exactly one request must
    // reach the scripted dialogs.
    ASSERT_TRUE(PRINT36(d));
    ASSERT_EQ(dlg.shown().size(), 1);
    const dialogs::Request& r = dlg.shown().first();
    EXPECT_EQ(r.caption, QStringLiteral("確認"));
    EXPECT_EQ(r.button1, QStringLiteral("はい(Y)"));
    EXPECT_EQ(r.button2, QStringLiteral("いいえ(N)"));
    EXPECT_EQ(r.kind, 0);
}

TEST_F(Slip36Test, AnyAnswerButYesEndsSilently) {
    // A stored printer choice is written first, so the byte comparison at the end shows that
    // neither routine rewrote it when the answer was not 6.
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=0", "[PRINTER]=1", "[PAPER]=0"});
    const QByteArray before = printtest::readAll(t.file("PRINT24.ixi"));
    // A preview recorded earlier stays as it was.
    record();
    // Clearing the recorded calls after the accepted run leaves only what the refused runs do, and
    // that must be nothing.
    fake->calls.clear();
    const int dialogsBefore = fake->dialogsShown;
    const int pagesBefore = pp.PageCount();
    d.SOTOZEI = false;
    d.UTIZEI = true;
    // Two answers other than 6 are tried. Neither may reach the printer calls, the set-up dialog
    // or the preview pages.
    for (int answer : {7, 0}) {
        SCOPED_TRACE(answer);
        {
            ScriptedDialogs dlg;
            dlg.expect(QStringLiteral("内税伝票(36行)を印刷します。"), answer);
            // After a refused preview run, cancel ends true. The printer routine, below, leaves
            // the flag as the caller passed it in.
            bool cancel = true;
            EXPECT_FALSE(PP_PRINT36(d, pp, &cancel));
            EXPECT_TRUE(cancel) << "the preview command opens no preview window";
        }
        {
            ScriptedDialogs dlg;
            dlg.expect(QStringLiteral("内税伝票(36行)を印刷します。"), answer);
            bool cancel = false;
            EXPECT_FALSE(PRINT36(d, &cancel));
            EXPECT_FALSE(cancel) << "the flag keeps its value";
        }
    }
    EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(", ").toStdString();
    EXPECT_EQ(fake->dialogsShown, dialogsBefore);
    EXPECT_EQ(pp.PageCount(), pagesBefore);
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), before);
}

// The frame spans 250 to 2700 across and 850 to 3850 down, below the shift. The caption row takes
// the first 120 units, and 36 line rows of 80 fill the remaining 2880.
TEST_F(Slip36Test, BodyFrameRowsAndColumns) {
    record();
    const int s = kShift;
    EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 850 + s), QPoint(2700, 3850 + s))));
    // The bottom of the caption row in the frame width; 35 dotted lines of 1 pixel below it.
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        // i = 0 is the bottom of the caption row at 970, solid and 8 wide. i = 1 to 35 are the
        // dotted separators from 1050 to 3770. The colour is compared as the plain number the
        // routine records.
        const CanvasOp* op = lineOp(QLine(250, 970 + 80 * i + s, 2700, 970 + 80 * i + s));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->pen.Width, i == 0 ? 8 : 1);
        EXPECT_EQ(op->pen.Style, i == 0 ? PenStyle::Solid : PenStyle::Dot);
        EXPECT_EQ(op->pen.Color, 32768);
    }
    // 970 + 2880 lands on the frame bottom at 3850, where no separate line is drawn.
    EXPECT_EQ(lineOp(QLine(250, 970 + 80 * 36 + s, 2700, 970 + 80 * 36 + s)), nullptr) << "the frame closes the body";
    // Column bounds: the item name runs from 250 to 1600, then quantity to 1854, unit to 2000,
    // price to 2340 and amount to 2700. Each column line runs the full height of the frame.
    for (int x : {1600, 1854, 2000, 2340}) {
        const CanvasOp* op = lineOp(QLine(x, 850 + s, x, 3850 + s));
        ASSERT_NE(op, nullptr) << x;
        EXPECT_EQ(op->pen.Width, 2);
        EXPECT_EQ(op->pen.Style, PenStyle::Solid);
    }
    // Captions centred in the caption row of 120.
    const int y = middle(850 + s, kGothic, 11, 120);
    const CanvasOp item = text(QStringLiteral("品　　  　　　　　名"));
    // The item caption is centred over the 1350 units from 250 to 1600, and its halving truncates
    // like the others.
    EXPECT_EQ(QPoint(item.x1, item.y1), QPoint(250 + (1350 - item.w) / 2, y));
    for (auto c : {std::tuple{"数 量", 1600, 1854}, {"単位", 1854, 2000}, {"単　価", 2000, 2340}, {"金　額", 2340, 2700}}) {
        const CanvasOp op = text(QString::fromUtf8(std::get<0>(c)));
        EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(std::get<1>(c) + (std::get<2>(c) - std::get<1>(c) - op.w) / 2, y))
            << std::get<0>(c);
    }
    // Totals row unchanged from the 24-row slip.
    for (auto x : {std::pair{1340, 1440}, {1440, 1790}, {1790, 1890}, {1890, 2240}, {2240, 2340}, {2340, 2700}})
        EXPECT_TRUE(roundRects().contains(QRect(QPoint(x.first, 3850 + s), QPoint(x.second, 3970 + s)))) << x.first;
    // This mark starts 58 units into the totals row (3908 − 3850) and 20 units inside its first
    // box at 1340.
    EXPECT_EQ(at(QStringLiteral("抜")), QPoint(1360, 3908 + s));
}

TEST_F(Slip36Test, ShapeSeparatorThenSolidColumnLines) {
    // This shape width gives a column of 280 units, taken from the item column, running from 1320
    // to 1600.
    settings({"[形状幅]=20"});
    d.Sunpou = true;
    d.SG1[1] = row(1, QStringLiteral("鋼板"), "1", QStringLiteral("枚"), "100", "100", QString(), QStringLiteral("300×400"));
    d.LAST_GYO = 1;
    record();
    const int s = kShift;
    // The separator between the item name and the shape is dotted and 1 wide. The quantity column
    // line at 1600 stays solid and 2 wide.
    const CanvasOp* dotted = lineOp(QLine(1320, 850 + s, 1320, 3850 + s));
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->pen.Style, PenStyle::Dot);
    EXPECT_EQ(dotted->pen.Width, 1);
    const CanvasOp* solid = lineOp(QLine(1600, 850 + s, 1600, 3850 + s));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->pen.Style, PenStyle::Solid);
    EXPECT_EQ(solid->pen.Width, 2);
    // The shape text starts 10 units inside its column and is centred in row 0, like an item name
    // at 10 points.
    EXPECT_EQ(at(QStringLiteral("300×400")), QPoint(1320 + 10, middle(rowTop(0), kPGothic, 10)));
    EXPECT_TRUE(has(QStringLiteral("形状・寸法")));
}

TEST_F(Slip36Test, ReceiptLeavesTheStampAreaOpen) {
    // A receipt: the price and amount columns give way to a stamp area from 2000 to 2700.
    d.NOUHIN = false;
    d.JURYOU = true;
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "10", QStringLiteral("本"), "120", "1200");
    d.LAST_GYO = 1;
    record();
    const int s = kShift;
    EXPECT_NE(lineOp(QLine(250, 970 + s, 2700, 970 + s)), nullptr) << "the caption row's bottom spans the width";
    // The separators of line rows stop at 2000, so the 700 units on the right stay open. Only the
    // bottom of the caption row crosses them.
    for (int i = 1; i < 36; ++i) {
        EXPECT_NE(lineOp(QLine(250, 970 + 80 * i + s, 2000, 970 + 80 * i + s)), nullptr) << i;
        EXPECT_EQ(lineOp(QLine(250, 970 + 80 * i + s, 2700, 970 + 80 * i + s)), nullptr) << i;
    }
    EXPECT_EQ(lineOp(QLine(2340, 850 + s, 2340, 3850 + s)), nullptr);
    const CanvasOp stamp = text(QStringLiteral("受　領　印"));
    EXPECT_EQ(stamp.x1, 2000 + (700 - stamp.w) / 2);
    EXPECT_TRUE(has(QStringLiteral("ボールペン")));
    // Neither the price nor the amount of the line is drawn, and the totals row stays empty.
    EXPECT_FALSE(has(QStringLiteral("120")));
    EXPECT_FALSE(has(QStringLiteral("     1,200")));
    EXPECT_TRUE(totalsOf().isEmpty());
}

TEST_F(Slip36Test, LinesStandInRowsOf80) {
    // Quantity 1234.5678 is shown with three decimals and a thousands separator as 1,234.568. Row
    // 36 holds negative values, which are drawn with ▲ in place of the minus sign.
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "1234.5678", QStringLiteral("本"), "120", "1200");
    d.SG1[36] = row(36, QStringLiteral("最終行"), "-2", QStringLiteral("式"), "-1234.5", "-1500");
    d.LAST_GYO = 36;
    record();
    ASSERT_EQ(pp.PageCount(), 1);
    const CanvasOp item = text(QStringLiteral("ボールペン"));
    EXPECT_EQ(item.font.Name, kPGothic);
    EXPECT_EQ(item.font.Size, 10);
    EXPECT_EQ(QPoint(item.x1, item.y1), QPoint(260, middle(rowTop(0), kPGothic, 10)));
    // The quantity is drawn at 12 points and ends 20 units before the unit column at 1854. The
    // price ends 20 units before 2340, and the amount ends 30 units before 2700.
    const CanvasOp qty = text(QStringLiteral("1,234.568"));
    EXPECT_EQ(qty.font.Size, 12);
    EXPECT_EQ(qty.x1 + qty.w, 1834);
    EXPECT_EQ(qty.y1, middle(rowTop(0), kPGothic, 12));
    EXPECT_EQ(rightEdge(QStringLiteral("120")), 2320);
    // The amount is padded on the left to ten characters: five spaces followed by "1,200".
    EXPECT_EQ(rightEdge(QStringLiteral("     1,200")), 2670);
    const CanvasOp unit = text(QStringLiteral("本"));
    // The unit is centred in the 146 units between 1854 and 2000.
    EXPECT_EQ(QPoint(unit.x1, unit.y1), QPoint(1854 + (146 - unit.w) / 2, middle(rowTop(0), kPGothic, 10)));
    // The last row of the page.
    EXPECT_EQ(at(QStringLiteral("最終行")), QPoint(260, middle(rowTop(35), kPGothic, 10)));
    EXPECT_EQ(at(QStringLiteral("▲2")).y(), middle(rowTop(35), kPGothic, 12));
    EXPECT_EQ(rightEdge(QStringLiteral("▲1,234.5")), 2320);
    EXPECT_EQ(rightEdge(QStringLiteral("▲1,500")), 2670);
    // Totals of the page: 1,200 − 1,500 = −300, tax −15.
    const QMap<int, QString> totals = totalsOf();
    EXPECT_EQ(totals.value(1760), QStringLiteral("▲300"));
    EXPECT_EQ(totals.value(2210), QStringLiteral("▲15"));
    EXPECT_EQ(totals.value(2670), QStringLiteral("\\▲315"));
}

TEST_F(Slip36Test, LongTextsShrinkTo6PointsThenBreak) {
    // Both widths are asserted first, because every expected position below is derived from them.
    ASSERT_EQ(canvas::textWidth(fontOf(kPGothic, 6), QStringLiteral("漢")), 30);
    ASSERT_EQ(canvas::textWidth(fontOf(kPGothic, 7), QStringLiteral("漢")), 35);
    // 40 characters: 1,400 units at 7 points are too wide for 1,320, 1,200 at 6 fit: one line.
    d.SG1[1] = row(1, QString(40, kKan));
    // 60 characters cannot fit at 6 points: two lines of 6 points, 35 units apart.
    d.SG1[2] = row(2, QString(60, kKan));
    // Leading ideographic spaces still become an indent.
    d.SG1[3] = row(3, QStringLiteral("　　ペン"));
    d.LAST_GYO = 3;
    record();
    // 40 × 30 = 1200 fits, so the name stays on one line at 6 points, centred in row 0.
    const CanvasOp one = text(QString(40, kKan));
    EXPECT_EQ(one.font.Size, 6);
    EXPECT_EQ(QPoint(one.x1, one.y1), QPoint(260, middle(rowTop(0), kPGothic, 6)));
    // 1330 / 30 truncates to 44 characters on the first line, and the other 16 go on the second.
    const int perLine = (1350 - 20) / 30;  // 44
    const CanvasOp first = text(QString(perLine, kKan));
    EXPECT_EQ(first.font.Size, 6);
    // A two-line row is not centred. Its first line is placed 7 units below the row top, and the
    // second 35 units further down, at 42.
    EXPECT_EQ(QPoint(first.x1, first.y1), QPoint(260, rowTop(1) + 7));
    const CanvasOp second = text(QString(60 - perLine, kKan));
    EXPECT_EQ(second.font.Size, 6);
    EXPECT_EQ(QPoint(second.x1, second.y1), QPoint(260, rowTop(1) + 42));
    // Two leading full-width spaces indent the text by their combined width at 10 points.
    const int indent = 2 * canvas::textWidth(fontOf(kPGothic, 10), QStringLiteral("　"));
    EXPECT_EQ(at(QStringLiteral("ペン")), QPoint(260 + indent, middle(rowTop(2), kPGothic, 10)));
}

TEST_F(Slip36Test, ShapeTextBreaksLikeTheItemName) {
    settings({"[形状幅]=20"});  // 280 units: 260 for the text
    d.Sunpou = true;
    d.SG1[1] = row(1, QStringLiteral("鋼板"), "1", QString(), "1", "1", QString(), QString(8, kKan));   // 240 at 6
    d.SG1[2] = row(2, QStringLiteral("鋼板"), "1", QString(), "1", "1", QString(), QString(12, kKan));  // too wide
    d.LAST_GYO = 2;
    record();
    // 8 × 30 = 240 fits in the 260 units, so this row shrinks to 6 points and stays on one line at
    // 1330, 10 units inside the shape column.
    const CanvasOp fits = text(QString(8, kKan));
    EXPECT_EQ(fits.font.Size, 6);
    EXPECT_EQ(QPoint(fits.x1, fits.y1), QPoint(1330, middle(rowTop(0), kPGothic, 6)));
    EXPECT_EQ(at(QString(8, kKan), 0), QPoint(1330, middle(rowTop(0), kPGothic, 6)));
    // Twelve characters at 6 points: 8 on the first line (240 ≤ 260), 4 on the second.
    const QList<CanvasOp> firsts = page().findTexts(QString(8, kKan));
    ASSERT_EQ(firsts.size(), 2);
    EXPECT_EQ(QPoint(firsts[1].x1, firsts[1].y1), QPoint(1330, rowTop(1) + 7));
    EXPECT_EQ(at(QString(4, kKan)), QPoint(1330, rowTop(1) + 42));
}

TEST_F(Slip36Test, ThirtySixLinesMakeOnePagePerKind) {
    // Two kinds with exactly 36 lines: each kind gets one full page, and the run ends there.
    d.SEIKYUU = true;
    fill(36);
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_TRUE(has(QStringLiteral("納　品　書"), 0));
    EXPECT_TRUE(has(QStringLiteral("請　求　書"), 1));
    EXPECT_TRUE(has(QStringLiteral("品目36"), 0));
    EXPECT_TRUE(has(QStringLiteral("品目36"), 1));
    // The slip number on the second kind's page has no suffix, since it still holds the first
    // group of lines.
    EXPECT_TRUE(has(QStringLiteral("1234"), 1));
}

TEST_F(Slip36Test, ThirtySeventhLineGoesOnASecondPage) {
    d.NOUHIN = false;
    d.HATYUU = true;
    fill(37);
    for (int r = 1; r <= 37; ++r)
        d.SG1[r] = row(r, QStringLiteral("品目%1").arg(r), "1", QString(), "10", "10", QString(), QString(), "7", "7");
    d.SG1[37] = row(37, QStringLiteral("品目37"), "3", QString(), "10", "30", QString(), QString(), "6", "18");
    record();
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_TRUE(has(QStringLiteral("1234"), 0));
    EXPECT_FALSE(has(QStringLiteral("1234-2"), 0));
    EXPECT_TRUE(has(QStringLiteral("1234-2"), 1));
    EXPECT_FALSE(has(QStringLiteral("品目37"), 0));
    EXPECT_EQ(at(QStringLiteral("品目37"), 1), QPoint(260, middle(rowTop(0), kPGothic, 10)));
    EXPECT_FALSE(has(QStringLiteral("品目1"), 1));
    // Cost amounts of each page: 36 × 7 on the first, 18 alone on the second (+5 % tax).
    EXPECT_EQ(totalsOf(0).value(1760), QStringLiteral("       252"));
    EXPECT_EQ(totalsOf(0).value(2670), QStringLiteral("\\264"));
    EXPECT_EQ(totalsOf(1).value(1760), QStringLiteral("        18"));
    EXPECT_EQ(totalsOf(1).value(2670), QStringLiteral("\\18"));
}

TEST_F(Slip36Test, TheGridsLastRowEndsTheRun) {
    // A grid of only 31 rows replaces the fixture's slip.
    d = printtest::emptySlip(t.path(), 30);  // 31 rows: the titles and 30 lines
    d.NOUHIN = d.SEIKYUU = true;
    fill(30);
    record();
    EXPECT_EQ(pp.PageCount(), 2) << "no empty page follows";
    EXPECT_TRUE(has(QStringLiteral("品目30"), 1));
}

// Lines go in groups of 36 (1–36, 37–72 and 73–80), numbered 1234, 1234-2 and 1234-3.
TEST_F(Slip36Test, EightyLinesOfAQuotationRequestMakeThreePages) {
    d.NOUHIN = false;
    d.IRAI = true;
    fill(80);
    record();
    ASSERT_EQ(pp.PageCount(), 3);
    const struct {
        const char* number;
        int first, last;
    } want[] = {{"1234", 1, 36}, {"1234-2", 37, 72}, {"1234-3", 73, 80}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(has(QString::fromUtf8(want[p].number), p));
        // The first line of each group sits in row 0 of its page.
        EXPECT_EQ(at(QStringLiteral("品目%1").arg(want[p].first), p).y(), middle(rowTop(0), kPGothic, 10));
        EXPECT_TRUE(has(QStringLiteral("品目%1").arg(want[p].last), p));
        // The lines just outside each group's bounds must not spill onto this page.
        if (want[p].first > 1) {
            EXPECT_FALSE(has(QStringLiteral("品目%1").arg(want[p].first - 1), p));
        }
        if (want[p].last < 80) {
            EXPECT_FALSE(has(QStringLiteral("品目%1").arg(want[p].last + 1), p));
        }
        EXPECT_TRUE(totalsOf(p).isEmpty()) << "a quotation request prints no totals";
    }
}

TEST_F(Slip36Test, PagesRunGroupByGroupThenKindByKind) {
    d.NOUHIN = false;
    d.HATYUU = d.IRAI = true;
    // The order slip's caption is taken from this field here.
    d.HATYUU_CAPTION = QStringLiteral("発注書");
    fill(40);
    record();
    ASSERT_EQ(pp.PageCount(), 4);
    const struct {
        const char* caption;
        const char* number;
        const char* line;
    } want[] = {{"発注書", "1234", "品目1"},
                {"見積依頼書", "1234", "品目1"},
                {"発注書", "1234-2", "品目37"},
                {"見積依頼書", "1234-2", "品目37"}};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(has(QString::fromUtf8(want[p].caption), p));
        EXPECT_TRUE(has(QString::fromUtf8(want[p].number), p));
        EXPECT_TRUE(has(QString::fromUtf8(want[p].line), p));
    }
    EXPECT_TRUE(has(QStringLiteral("品目40"), 3));
}

TEST_F(Slip36Test, MarginFileOfItsOwn) {
    const QString lead = QStringLiteral("下記の通り納品申し上げます。");
    const struct {
        const char* line;  // nullptr: no file
        int shift;
    } cases[] = {{nullptr, 56}, {"[36行伝票余白調整値]=10", 140}, {"[36行伝票余白調整値]=", 56},
                 {"[36行伝票余白調整値]=x", 0}, {"[36行伝票余白調整値]=2.5", 0}, {"[36行伝票余白調整値]=-2", -28}};
    // The 24-row slip's margin file has no effect here.
    writeKeyFile(t.file("24GYO_YOHAKU.ixi"), {"[24行伝票余白調整値]=20"});
    // A value v moves the body by 14·v, so 10 gives 140 and −2 gives −28. No file or an empty
    // value gives 56, and a value that is not a whole number gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no file");
        // The file is removed each time, so a file from the previous case cannot carry over into
        // the no-file case.
        QFile::remove(t.file("36GYO_YOHAKU.ixi"));
        if (c.line) writeKeyFile(t.file("36GYO_YOHAKU.ixi"), {QString::fromUtf8(c.line)});
        record();
        // The lead line at 780 and the body frame follow the shift. The slip number, the addressee
        // and the upper rounded block keep their places.
        EXPECT_EQ(at(lead), QPoint(300, 780 + c.shift));
        EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 850 + c.shift), QPoint(2700, 3850 + c.shift))));
        // The upper blocks stay.
        EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(2180, 137));
        EXPECT_EQ(at(QStringLiteral("株式会社サンプル   御中")), QPoint(320, 590));
        EXPECT_TRUE(roundRects().contains(QRect(QPoint(250, 274), QPoint(1490, 760))));
    }
}

// Two kinds with one line of 1200 plus 5 % tax give 1,260 on the first page. The printer routine
// writes its choice back to PRINT24.ixi with CR LF line ends.
TEST_F(Slip36Test, PrinterRoutineAndTwin) {
    d.SEIKYUU = true;
    d.SG1[1] = row(1, QStringLiteral("ボールペン"), "10", QStringLiteral("本"), "120", "1200");
    d.LAST_GYO = 1;
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        bool cancel = true;
        ASSERT_TRUE(PRINT36(d, &cancel));
        EXPECT_FALSE(cancel);
    }
    // One job is begun and ended, in colour, after one set-up dialog.
    EXPECT_EQ(fake->jobsBegun, 1);
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_TRUE(fake->colour());
    EXPECT_EQ(fake->dialogsShown, 1);
    EXPECT_EQ(fake->job().PageCount(), 2);
    EXPECT_NE(fake->job().GetPage(0).findText(QStringLiteral("\\1,260")), nullptr);
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=0\r\n[PAPER]=0\r\n"));

    fake->calls.clear();
    // The preview twin then records the same slip: no busy cursor and no colour call, but the
    // set-up dialog is shown again.
    record();
    EXPECT_FALSE(printer::BusyCursorShown()) << "the 36-row twin shows no hourglass";
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("SetColor(1)")));
    EXPECT_EQ(fake->dialogsShown, 2) << "the twin shows the set-up dialog every time";
    ASSERT_EQ(pp.PageCount(), 2);
    // Page by page, the two lists must match op for op in text and coordinates. QRect only holds
    // the four numbers for the comparison.
    for (int i = 0; i < 2; ++i) {
        const auto& a = fake->job().GetPage(i).ops;
        const auto& b = pp.GetPage(i).ops;
        ASSERT_EQ(a.size(), b.size());
        for (int k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].text, b[k].text);
            EXPECT_EQ(QRect(a[k].x1, a[k].y1, a[k].x2, a[k].y2), QRect(b[k].x1, b[k].y1, b[k].x2, b[k].y2));
        }
    }
}

TEST_F(Slip36Test, CancelInTheSetupDialog) {
    // Cancelling the fake's set-up dialog ends both routines before a job starts or the choice
    // file is written.
    fake->dialogAnswer = false;
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        EXPECT_FALSE(PRINT36(d));
    }
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_FALSE(QFile::exists(t.file("PRINT24.ixi")));
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        bool cancel = true;
        EXPECT_FALSE(PP_PRINT36(d, pp, &cancel));
        EXPECT_TRUE(cancel);
    }
    EXPECT_EQ(pp.PageCount(), 0);
    EXPECT_FALSE(QFile::exists(t.file("PRINT24.ixi")));
}

TEST_F(Slip36Test, FailedChoiceWriteIsReportedByThePrinterRoutineOnly) {
    // A folder in place of PRINT24.ixi makes writing the choice file fail.
    ASSERT_TRUE(QDir(t.path()).mkdir("PRINT24.ixi"));
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        bool cancel = true;
        // The preview routine goes on past that failure and records the slip.
        EXPECT_TRUE(PP_PRINT36(d, pp, &cancel));
        EXPECT_FALSE(cancel);
    }
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        dlg.expect(QStringLiteral("PRINT24.ixi に書き込めませんでした。"));
        // The printer routine reports the write failure with a message and returns before starting
        // a job.
        EXPECT_FALSE(PRINT36(d));
    }
    EXPECT_EQ(fake->jobsBegun, 0);
}

TEST_F(Slip36Test, FailureHalfwayAbortsAndLeavesThingsUsable) {
    d.SG1[2] = row(2, QStringLiteral("壊れた行"), "1", QString(), "1", "x1");
    d.LAST_GYO = 2;
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        dlg.expect(QStringLiteral("'x1' は数値ではありません。"));
        EXPECT_FALSE(PRINT36(d));
    }
    // The failed job is aborted rather than ended, and neither the printing state nor the busy
    // cursor remains.
    EXPECT_EQ(fake->jobsAborted, 1);
    EXPECT_FALSE(fake->Printing());
    EXPECT_FALSE(printer::BusyCursorShown());
    {
        ScriptedDialogs dlg;
        dlg.expect(kOuter, 6);
        dlg.expect(QStringLiteral("'x1' は数値ではありません。"));
        bool cancel = true;
        // The preview routine shows the same message and leaves the preview out of the printing
        // state.
        EXPECT_FALSE(PP_PRINT36(d, pp, &cancel));
        EXPECT_TRUE(cancel) << "no preview of a broken run";
    }
    EXPECT_FALSE(pp.Printing());
    // With a valid amount on row 2, the same fixture records a slip normally, so both the slip and
    // the preview can be used again.
    d.SG1[2] = row(2, QStringLiteral("直った行"), "1", QString(), "1", "1");
    record();
    EXPECT_TRUE(has(QStringLiteral("直った行")));
}

// On a printable area that is not the logical page (B5 on the fake printer) the offsets are
// scaled by their own axis, and the printer routine and the twin put every figure of the
// totals in the same place.
TEST_F(Slip36Test, OffsetsOnAScaledPage) {
    // The printable B5 area of the fake printer is 2580 − 98 = 2482 wide and 3643 − 143 = 3500
    // high, against a logical page of 2878 × 4066.
    constexpr int kB5Width = 2580 - 49 - 49;
    constexpr int kB5Height = 3643 - 71 - 72;
    // fx ≈ 0.8624 and fy ≈ 0.8608 are narrowed to float before use, and at_ truncates v·f + origin
    // toward zero. An expected value off by one unit of rounding would fail the exact comparisons.
    const float fx = float(static_cast<long double>(kB5Width) / 2878);
    const float fy = float(static_cast<long double>(kB5Height) / 4066);
    auto at_ = [](float f, int origin, long double v) { return int(std::trunc(v * static_cast<long double>(f) + origin)); };
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=0", "[PRINTER]=0", "[PAPER]=2"});
    // Both bases move the page in steps of 14 logical units: 10 gives 140 down and 3 gives 42
    // across.
    settings({"[24/36yBase]=10", "[24/36xBase]=3"});
    // trunc(140 × 0.8608) = 120, trunc(42 × 0.8624) = 36 and trunc(56 × 0.8608) = 48. Each is
    // scaled on its own axis before being added as an origin.
    const int oy = int(std::trunc(140 * static_cast<long double>(fy)));
    const int ox = int(std::trunc(42 * static_cast<long double>(fx)));
    const int shift = int(std::trunc(56 * static_cast<long double>(fy)));
    record();
    ASSERT_EQ(page().Size(), QSize(kB5Width, kB5Height));
    // The slip number lands at trunc(2180 × 0.8624 + 36) = 1916 across and trunc(137 × 0.8608 +
    // 120) = 237 down. The lead line adds the scaled shift to its origin as well.
    EXPECT_EQ(at(QStringLiteral("伝票№")), QPoint(at_(fx, ox, 2180), at_(fy, oy, 137)));
    EXPECT_EQ(at(QStringLiteral("下記の通り納品申し上げます。")), QPoint(at_(fx, ox, 300), at_(fy, oy + shift, 780)));
    // The line at 1050 is the first dotted separator, below the caption row's 970.
    EXPECT_NE(lineOp(QLine(at_(fx, ox, 250), at_(fy, oy + shift, 1050), at_(fx, ox, 2700), at_(fy, oy + shift, 1050))),
              nullptr);

    // Totals of every tax mode: the paper and the preview agree.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        d.SOTOZEI = mode == 0;
        d.UTIZEI = mode == 1;
        d.HIKAZEI = mode == 2;
        d.SG1[1] = row(1, QStringLiteral("品"), "1", QString(), "12345", "12345");
        d.LAST_GYO = 1;
        record();
        {
            ScriptedDialogs dlg;
            dlg.expect(Slip36Question(d), 6);
            ASSERT_TRUE(PRINT36(d));
        }
        QList<QPoint> previewTotals, paperTotals;
        for (const CanvasOp& op : page().texts())
            if (op.text.startsWith(QLatin1Char('\\')) || op.text.contains(QStringLiteral("12,345")))
                previewTotals << QPoint(op.x1, op.y1);
        for (const CanvasOp& op : fake->job().GetPage(0).texts())
            if (op.text.startsWith(QLatin1Char('\\')) || op.text.contains(QStringLiteral("12,345")))
                paperTotals << QPoint(op.x1, op.y1);
        EXPECT_FALSE(previewTotals.isEmpty());
        EXPECT_EQ(previewTotals, paperTotals);
    }
}
