// The slip-set run on the fake printer (A4: one logical unit = one device pixel): pages, slot
// placement of the upper and lower slip or the one A5 slip, row groups and kinds, punch and cut
// marks, the printer-choice files and the failure paths.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/keyfile.h"
#include "platform/page_store.h"
#include "print/slipset/slipset_run.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::readAll;
using printtest::row;
using printtest::writeKeyFile;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Drawn once per slip, so counting it counts slips, and its y gives each slip's top.
const QString kNumberCaption = QStringLiteral("伝票№");

// Each test builds a 24-row slip with kind 1 ticked, in a temporary folder that receives the
// choice files PRINT24.ixi and PRINT7.ixi, with the fake printer active for the whole test.
class SlipSetRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        in.data = printtest::emptySlip(t.path(), 24);
        in.data.NOUHIN = true;
        // Counts calls, so the tests can show the A5 callback runs once in A5 mode and never
        // otherwise.
        in.tickA5 = [this] { ++a5Ticks; };
    }
    // Restores the cursor so a test that stops in the middle of a run leaves no busy cursor for
    // the next one.
    void TearDown() override { printer::RestoreCursor(); }

    void settings(const QStringList& lines) { in.data.settings = PrintSettings::fromLines(lines); }
    void usedRows(int n) {
        // Grid rows are indexed from 1; LAST_GYO tells the run how many are used.
        for (int r = 1; r <= n; ++r) in.data.SG1[r] = row(r, QStringLiteral("品%1").arg(r), QStringLiteral("1"));
        in.data.LAST_GYO = n;
    }

    void preview5() {
        // Starting at true shows the call really cleared the flag. An ASSERT failing here only
        // leaves this helper, so callers go on after a failed preview.
        bool cancel = true;
        ASSERT_TRUE(PP_PRINTA4(in, pp, &cancel));
        ASSERT_FALSE(cancel);
    }
    void preview7() {
        bool cancel = true;
        ASSERT_TRUE(PP_PRINT7(in, pp, &cancel));
        ASSERT_FALSE(cancel);
    }

    // Y of every "伝票№" caption on a page: one per slip, at 137 below each slip's origin.
    QList<int> slipTops(int page) {
        QList<int> ys;
        // Subtracting the caption's 137 gives the slip's origin, 0 for the upper slip and 1950 for
        // the lower one on A4.
        for (const CanvasOp& op : pp.GetPage(page).findTexts(kNumberCaption)) ys << op.y1 - 137;
        return ys;
    }
    // Texts drawn at a given device y on a page.
    QStringList textsAt(int page, int y) {
        QStringList r;
        for (const CanvasOp& op : pp.GetPage(page).texts())
            if (op.y1 == y) r << op.text;
        return r;
    }
    bool has(int page, const QString& s) { return pp.GetPage(page).findText(s) != nullptr; }
    // Dotted thin lines of a page as (x1, y1, x2, y2).
    QList<QList<int>> dottedLines(int page) {
        QList<QList<int>> r;
        // Keeps only dotted, width 1, colour 0 lines, the style the cut and punch marks below are
        // expected in, so the slip's other lines are left out.
        for (const CanvasOp& op : pp.GetPage(page).ofKind(CanvasOp::Kind::LineTo))
            if (op.pen.Style == PenStyle::Dot && op.pen.Width == 1 && op.pen.Color == 0)
                r << QList<int>{op.x1, op.y1, op.x2, op.y2};
        return r;
    }

    TempFolder t;
    FakePrinterScope fake;
    SlipSetInput in;
    TPrintPreview pp;
    int a5Ticks = 0;
};

TEST_F(SlipSetRunTest, OneKindTwelveRowsRunsThreeGroupsOnTwoPages) {
    // Five rows per slip make groups 1–5, 6–10 and 11–12; two slips per page put the third group
    // alone on page 2.
    usedRows(12);
    preview5();
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_EQ(slipTops(0), (QList<int>{0, 1950}));
    EXPECT_EQ(slipTops(1), (QList<int>{0}));
    // Group numbers: plain, -2, -3.
    EXPECT_EQ(pp.GetPage(0).findText(QStringLiteral("1234"))->y1, 137);
    EXPECT_EQ(pp.GetPage(0).findText(QStringLiteral("1234-2"))->y1, 1950 + 137);
    EXPECT_EQ(pp.GetPage(1).findText(QStringLiteral("1234-3"))->y1, 137);
    // Rows 1-5 upper, 6-10 lower, 11-12 on page 2.
    for (int r = 1; r <= 12; ++r) {
        const int page = r <= 10 ? 0 : 1;
        const CanvasOp* op = pp.GetPage(page).findText(QStringLiteral("品%1").arg(r));
        ASSERT_NE(op, nullptr) << r;
        if (r <= 5 || r > 10)
            EXPECT_LT(op->y1, 1950) << r;
        else
            EXPECT_GT(op->y1, 1950) << r;
    }
}

TEST_F(SlipSetRunTest, ThreeKindsOneGroup) {
    // One group and three kinds: each kind takes its own slip in queue order, upper, lower, then
    // the top of page 2.
    in.data.SEIKYUU = in.data.JURYOU = true;
    usedRows(3);
    preview5();
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_TRUE(has(0, QStringLiteral("納　品　書")));
    EXPECT_TRUE(has(0, QStringLiteral("請　求　書")));
    EXPECT_LT(pp.GetPage(0).findText(QStringLiteral("納　品　書"))->y1, 1950);
    EXPECT_GT(pp.GetPage(0).findText(QStringLiteral("請　求　書"))->y1, 1950);
    EXPECT_EQ(slipTops(1), (QList<int>{0}));
    EXPECT_TRUE(has(1, QStringLiteral("受　領　書")));
    EXPECT_FALSE(has(1, QStringLiteral("納　品　書")));
}

TEST_F(SlipSetRunTest, TwoKindsSixRowsOnePagePerGroup) {
    // Six rows make two groups, and each page carries both kinds of one group, so kinds are run
    // through before the next group starts.
    in.data.SEIKYUU = true;
    usedRows(6);
    preview5();
    ASSERT_EQ(pp.PageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(slipTops(p), (QList<int>{0, 1950}));
        EXPECT_TRUE(has(p, QStringLiteral("納　品　書")));
        EXPECT_TRUE(has(p, QStringLiteral("請　求　書")));
    }
    EXPECT_EQ(pp.GetPage(0).findTexts(QStringLiteral("1234")).size(), 2);
    EXPECT_EQ(pp.GetPage(1).findTexts(QStringLiteral("1234-2")).size(), 2);
    EXPECT_TRUE(has(1, QStringLiteral("品6")));
}

TEST_F(SlipSetRunTest, NoUsedRowPrintsOneSlipPerKind) {
    in.data.HATYUU = true;
    in.data.IRAI = true;
    // With no used rows, one slip per ticked kind is still printed; three kinds fill one and a
    // half pages.
    in.data.LAST_GYO = 0;
    preview5();
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_EQ(slipTops(0), (QList<int>{0, 1950}));
    EXPECT_EQ(slipTops(1), (QList<int>{0}));
    EXPECT_TRUE(has(1, QStringLiteral("見積依頼書")));
}

TEST_F(SlipSetRunTest, SevenRowLowerSlipAndOffsets) {
    // yBase1 2 puts the upper slip at 28, yBase2 3 puts the seven-row lower slip at 2010 + 42, and
    // xBase 1 shifts x by 14.
    settings({QStringLiteral("[5/7yBase1]=2"), QStringLiteral("[5/7yBase2]=3"), QStringLiteral("[5/7xBase]=1")});
    usedRows(10);
    preview7();
    ASSERT_EQ(pp.PageCount(), 1);
    EXPECT_EQ(slipTops(0), (QList<int>{28, 2010 + 42}));
    EXPECT_EQ(pp.GetPage(0).findText(kNumberCaption)->x1, 2180 + 14);
    EXPECT_TRUE(has(0, QStringLiteral("1234-2")));
}

TEST_F(SlipSetRunTest, CutAndPunchMarksOnA4) {
    // Punch offsets 1.5 and −1 give +21 and −14 around H / 4 and 3 H / 4; cut position 2.5 gives
    // 2033 + 35; xBase 2 shifts the two cut marks by 28 but not the punch marks, which start at
    // the page edge.
    settings({QStringLiteral("[パンチ穴線]=1"), QStringLiteral("[パンチ穴位置]=1.5"), QStringLiteral("[パンチ穴位置2]=-1"),
              QStringLiteral("[切取位置]=2.5"), QStringLiteral("[5/7xBase]=2")});
    usedRows(6);
    preview5();
    ASSERT_EQ(pp.PageCount(), 1);
    const QList<QList<int>> lines = dottedLines(0);
    const int cutY = 2033 + 35;
    // The expected order is upper punch mark, left and right cut marks, then lower punch mark.
    EXPECT_EQ(lines, (QList<QList<int>>{{0, 4066 / 4 + 21, 110, 4066 / 4 + 21},
                                        {28, cutY, 228, cutY},
                                        {2678 + 28, cutY, 2878 + 28, cutY},
                                        {0, 3049 - 14, 110, 3049 - 14}}));
}

TEST_F(SlipSetRunTest, NoPunchMarkWithoutTheSwitch) {
    // A trailing blank turns the punch switch off.
    settings({QStringLiteral("[パンチ穴線]=1 ")});
    preview5();
    // Only the two cut marks of the upper slip.
    EXPECT_EQ(dottedLines(0).size(), 2);
}

TEST_F(SlipSetRunTest, A5ModeOneSlipPerPageHalfHeightPunch) {
    settings({QStringLiteral("[A5横]=1"), QStringLiteral("[パンチ穴線]=1")});
    in.data.SEIKYUU = true;
    preview5();
    // In A5 mode the Y factor is 4066 / 2033 = 2, so the caption's 137 lands at 274. With one slip
    // per page there is a single punch mark at half height, and the choice is stored in PRINT7.ixi
    // instead of PRINT24.ixi.
    EXPECT_EQ(a5Ticks, 1);
    ASSERT_EQ(pp.PageCount(), 2);
    // Y factor = 4066 / 2033 = 2 on the fake A4 paper; one slip per page.
    EXPECT_EQ(pp.GetPage(0).findTexts(kNumberCaption).size(), 1);
    EXPECT_EQ(pp.GetPage(0).findText(kNumberCaption)->y1, 274);
    EXPECT_EQ(pp.GetPage(1).findText(kNumberCaption)->y1, 274);
    EXPECT_EQ(dottedLines(0), (QList<QList<int>>{{0, 4066 / 2, 110, 4066 / 2}}));
    EXPECT_FALSE(readAll(t.path() + QStringLiteral("/PRINT7.ixi")).isEmpty());
    EXPECT_TRUE(readAll(t.path() + QStringLiteral("/PRINT24.ixi")).isEmpty());
}

TEST_F(SlipSetRunTest, A5ModeUsesPrintSevenChoiceAndPortraitForA5Yoko) {
    // A stored choice of printer 1 and paper 1 is applied before drawing.
    writeKeyFile(t.path() + QStringLiteral("/PRINT7.ixi"),
                 {QStringLiteral("[ORIENT]=0"), QStringLiteral("[PRINTER]=1"), QStringLiteral("[PAPER]=1")});
    settings({QStringLiteral("[A5横]=1")});
    preview5();
    EXPECT_TRUE(fake->calls.contains(QStringLiteral("SetIndex(1)")));
    EXPECT_EQ(fake->GetPaperSizeIndex(), 1);
    // A5 paper of the fake printer: 2000 × 2833 printable; the slip fills it.
    EXPECT_EQ(pp.GetPage(0).findText(kNumberCaption)->y1, int(float(2833.0 / 2033) * 137));
}

TEST_F(SlipSetRunTest, A5BoxTickedInA4ModeOneSlipAtTheTop) {
    // The A5 box alone keeps A4 mode: no A5 callback, one slip per page at the top, the punch mark
    // at H / 4, and PRINT24.ixi written.
    in.A5 = true;
    settings({QStringLiteral("[パンチ穴線]=1")});
    in.data.SEIKYUU = true;
    preview5();
    EXPECT_EQ(a5Ticks, 0);
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_EQ(slipTops(0), (QList<int>{0}));
    EXPECT_EQ(slipTops(1), (QList<int>{0}));
    EXPECT_EQ(dottedLines(0), (QList<QList<int>>{{0, 4066 / 4, 110, 4066 / 4}}));
    EXPECT_FALSE(readAll(t.path() + QStringLiteral("/PRINT24.ixi")).isEmpty());
}

TEST_F(SlipSetRunTest, WindowEnvelopeShifts) {
    struct Case {
        QString onOff;
        int frameLeft, frameTop, addrX, addrY;
    };
    // Frame shifts of 10 and 5 units move it 140 right and 70 up with its bottom kept at 760; the
    // address text y key 5 moves ADD1 70 down, and ADD1 also moves 140 right. With the switch off
    // nothing moves.
    const Case cases[] = {{QStringLiteral("1"), 250 + 140, 274 - 70, 300 + 140, 430 + 70},
                          {QStringLiteral("0"), 250, 274, 300, 430}};
    for (const Case& c : cases) {
        settings({QStringLiteral("[住所枠窓付き封筒用]=") + c.onOff, QStringLiteral("[住所枠x位置]=10"),
                  QStringLiteral("[住所枠y位置]=5"), QStringLiteral("[住所文字y位置]=5")});
        preview5();
        const QList<CanvasOp> frames = pp.GetPage(0).ofKind(CanvasOp::Kind::RoundRect);
        ASSERT_FALSE(frames.isEmpty());
        EXPECT_EQ(frames[0].x1, c.frameLeft);
        EXPECT_EQ(frames[0].y1, c.frameTop);
        EXPECT_EQ(frames[0].y2, 760);
        const CanvasOp* a = pp.GetPage(0).findText(in.data.ADD1);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(QPoint(a->x1, a->y1), QPoint(c.addrX, c.addrY)) << c.onOff.toStdString();
    }
}

TEST_F(SlipSetRunTest, GroupEndingAtTheGridsLastRowLeavesNoBlankPage) {
    // A 7-row grid fully used: groups 1–5 and 6–7 fill exactly one page and no empty page follows.
    in.data = printtest::emptySlip(t.path(), 7);
    in.data.NOUHIN = true;
    usedRows(7);
    preview5();
    ASSERT_EQ(pp.PageCount(), 1);
    EXPECT_EQ(slipTops(0), (QList<int>{0, 1950}));
    EXPECT_TRUE(has(0, QStringLiteral("品7")));
}

TEST_F(SlipSetRunTest, LowerSlipPastTheGridPrintsTheNextGroupEmpty) {
    // Two kinds, grid of 7 rows all used: group 1 on page 1, group 2 (rows 6-7) on page 2.
    in.data = printtest::emptySlip(t.path(), 7);
    // With two kinds the second group goes to page 2, printed once for each kind.
    in.data.NOUHIN = in.data.SEIKYUU = true;
    usedRows(7);
    preview5();
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_EQ(pp.GetPage(1).findTexts(QStringLiteral("1234-2")).size(), 2);
}

TEST_F(SlipSetRunTest, CancelledPreviewKeepsPagesAndFiles) {
    usedRows(3);
    preview5();
    const int pages = pp.PageCount();
    // The first preview's pages stay in the store. The refused dialog makes the second call return
    // false with cancel set, and the A5縦 setting neither ticks nor writes PRINT7.ixi.
    fake->dialogAnswer = false;
    settings({QStringLiteral("[A5縦]=1")});
    bool cancel = true;
    EXPECT_FALSE(PP_PRINTA4(in, pp, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(pp.PageCount(), pages);
    EXPECT_FALSE(pp.Printing());
    EXPECT_EQ(a5Ticks, 0);
    EXPECT_TRUE(readAll(t.path() + QStringLiteral("/PRINT7.ixi")).isEmpty());
}

TEST_F(SlipSetRunTest, ChoiceFileWrittenAfterOk) {
    preview5();
    // After OK the choice file holds orientation, printer and paper, each as a bracketed line
    // ending in CRLF.
    EXPECT_EQ(readAll(t.path() + QStringLiteral("/PRINT24.ixi")),
              QByteArray("[ORIENT]=0\r\n[PRINTER]=0\r\n[PAPER]=0\r\n"));
}

TEST_F(SlipSetRunTest, A5TateIsLandscapePresetThenTheRememberedOrientation) {
    settings({QStringLiteral("[A5縦]=1")});
    preview7();
    // Preset landscape, then the missing choice file's orientation: portrait.
    const int preset = int(fake->calls.indexOf(QStringLiteral("SetOrientation(1)")));
    ASSERT_GE(preset, 0);
    // The orientation read back from the choice file is applied after the landscape preset, so it
    // is the one that lasts.
    EXPECT_GT(fake->calls.lastIndexOf(QStringLiteral("SetOrientation(0)")), preset);
    EXPECT_TRUE(readAll(t.path() + QStringLiteral("/PRINT7.ixi")).startsWith("[ORIENT]=0"));
    writeKeyFile(t.path() + QStringLiteral("/PRINT7.ixi"),
                 {QStringLiteral("[ORIENT]=1"), QStringLiteral("[PRINTER]=0"), QStringLiteral("[PAPER]=1")});
    preview7();
    // Once the file holds ORIENT=1, landscape is kept and written back.
    EXPECT_TRUE(fake->GetOrientation());
    EXPECT_TRUE(readAll(t.path() + QStringLiteral("/PRINT7.ixi")).startsWith("[ORIENT]=1"));
}

TEST_F(SlipSetRunTest, PrinterRoutineDrawsTheSamePagesInColour) {
    in.data.SEIKYUU = true;
    usedRows(6);
    preview5();
    bool cancel = true;
    // The printer routine must produce the same pages as the preview: the same texts at the same
    // places in the same fonts, in a single job with colour switched on.
    ASSERT_TRUE(PRINTA4(in, &cancel));
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(fake->colour());
    EXPECT_EQ(fake->jobsEnded, 1);
    ASSERT_EQ(fake->job().PageCount(), pp.PageCount());
    for (int p = 0; p < pp.PageCount(); ++p) {
        const QList<CanvasOp> a = fake->job().GetPage(p).texts();
        const QList<CanvasOp> b = pp.GetPage(p).texts();
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].text, b[i].text);
            EXPECT_EQ(QPoint(a[i].x1, a[i].y1), QPoint(b[i].x1, b[i].y1));
            EXPECT_EQ(a[i].font, b[i].font);
        }
    }
    // The preview twin does not switch colour on.
    FakePrinterScope other;
    ASSERT_TRUE(PP_PRINT7(in, pp, nullptr));
    EXPECT_FALSE(other->colour());
}

TEST_F(SlipSetRunTest, FailedJobIsAbortedAndReported) {
    usedRows(20);
    // Twenty rows give several pages, so the failure on page 2 comes in the middle of the job; the
    // job is aborted once and the busy cursor is gone afterwards.
    fake->failOnPage = 2;
    ScriptedDialogs dlg;
    dlg.expectAny(6);
    EXPECT_FALSE(PRINT7(in));
    EXPECT_EQ(fake->jobsAborted, 1);
    EXPECT_FALSE(printer::BusyCursorShown());
}

TEST_F(SlipSetRunTest, FailedPreviewLeavesTheStoreUsable) {
    usedRows(3);
    QFile::remove(t.path() + QStringLiteral("/PRINT24.ixi"));
    // A folder in place of the choice file makes the write fail.
    ASSERT_TRUE(QDir(t.path()).mkdir(QStringLiteral("PRINT24.ixi")));
    ScriptedDialogs dlg;
    dlg.expectAny(6);
    bool cancel = true;
    EXPECT_FALSE(PP_PRINTA4(in, pp, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(pp.Printing());
    EXPECT_FALSE(printer::BusyCursorShown());
    ASSERT_TRUE(QDir(t.path()).rmdir(QStringLiteral("PRINT24.ixi")));
    preview5();
    EXPECT_EQ(pp.PageCount(), 1);
}

TEST_F(SlipSetRunTest, NoKindTickedDoesNothing) {
    in.data.NOUHIN = false;
    // With no kind ticked the call returns false before any dialog is shown.
    EXPECT_FALSE(PP_PRINTA4(in, pp, nullptr));
    EXPECT_EQ(fake->dialogsShown, 0);
}

TEST(SlipSetRunUnits, KindAdvanceAndStopTest) {
    SlipPrintData d;
    d.SG1.resize(25);
    d.LAST_GYO = 12;
    d.NOUHIN = d.HIKAE = true;
    SlipSetInput in;
    in.data = d;
    // NOUHIN and HIKAE give the kind list "14". advanceKind returns false while slips remain:
    // first it moves to kind 4 in the same group, then back to kind 1 with GROUP_ROW taken from
    // END_ROW and GROUP_NO raised.
    SlipSetRun run = slipset::prepareRun(in, 5, false, 2878, 4066);
    EXPECT_EQ(run.KIND_LIST, QStringLiteral("14"));
    EXPECT_EQ(run.kind(), 1);
    run.END_ROW = 6;
    EXPECT_FALSE(slipset::advanceKind(run));
    EXPECT_EQ(run.kind(), 4);
    EXPECT_EQ(run.GROUP_ROW, 1);
    EXPECT_FALSE(slipset::advanceKind(run));
    EXPECT_EQ(run.kind(), 1);
    EXPECT_EQ(run.GROUP_ROW, 6);
    EXPECT_EQ(run.GROUP_NO, 2);
    // An END_ROW past LAST_GYO 12 means no further group, so after the last kind advanceKind
    // returns true.
    run.END_ROW = 13;
    EXPECT_FALSE(slipset::advanceKind(run));
    EXPECT_TRUE(slipset::advanceKind(run));
}

TEST(SlipSetRunUnits, GeometryFromSettings) {
    SlipSetInput in;
    in.data.settings = PrintSettings::fromLines(
        {QStringLiteral("[形状幅]=10.5"), QStringLiteral("[角丸]=x"), QStringLiteral("[枠太さ]=3"),
         QStringLiteral("[振込先]=銀行"), QStringLiteral("[口座番号]=123"), QStringLiteral("[社名SIZE]=15.5")});
    // A printable 1439 × 2033 halves both factors. The shape width 10.5 units is 147 logical
    // units, and 147 × 0.5 truncates to 73. The corner "x" falls back to 30, the company-name size
    // 15.5 truncates to 15, and the bank line joins the bank and the account with a full-width
    // space.
    const SlipSetRun run = slipset::prepareRun(in, 7, false, 1439, 2033);
    EXPECT_FLOAT_EQ(run.X_FACTOR, 0.5f);
    EXPECT_FLOAT_EQ(run.Y_FACTOR, 0.5f);
    EXPECT_EQ(run.SHAPE_UNITS, 147);
    EXPECT_EQ(run.SHAPE_WIDTH, 73);
    EXPECT_EQ(run.NAME_RIGHT, 1600 - 147);
    EXPECT_EQ(run.CORNER, 30);
    EXPECT_EQ(run.FRAME_WIDTH, 3);
    EXPECT_EQ(run.BANK_LINE1, QStringLiteral("銀行　123"));
    EXPECT_EQ(run.COMPANY_NAME_SIZE, 15);
    // X(101) = Trunc(101 × 0.5) = 50; Y(101, 3) = Trunc(101 × 0.5 + 3) = Trunc(53.5) = 53.
    EXPECT_EQ(run.X(101), 50);
    EXPECT_EQ(run.Y(101, 3), 53);
}

}  // namespace

// A 600-dpi A4 page (printable 4760 × 6816): X_FACTOR = 4760 / 2878 and Y_FACTOR = 6816 / 4066
// as single floats (1.6539264 and 1.6763403); X_ORIGIN = Trunc(3 × 14 × X_FACTOR) = 69; upper
// offset Trunc(1 × 14 × Y_FACTOR) = 23; lower offset Trunc(−2 × 14 × Y_FACTOR) = −46, so the
// lower slip's Y_ORIGIN = Trunc(1950 × Y_FACTOR − 46) = 3222. Every place below is worked out
// from those by hand: Trunc(X_FACTOR × x + 69), Trunc(Y_FACTOR × y + Y_ORIGIN).
TEST(SlipSetRunUnits, BlockPlacementsOnAScaledPage) {
    TempFolder t;
    SlipSetInput in;
    in.data = printtest::emptySlip(t.path(), 24);
    in.data.NOUHIN = true;
    in.data.SEIKYUU = true;
    in.data.DTP1 = QDate(2024, 3, 5);
    in.data.settings = PrintSettings::fromLines({QStringLiteral("[5/7xBase]=3"), QStringLiteral("[5/7yBase1]=1"),
                                                 QStringLiteral("[5/7yBase2]=-2"), QStringLiteral("[パンチ穴線]=1")});
    SlipSetRun run = slipset::prepareRun(in, 5, false, 4760, 6816);
    TPrintPreview pp;
    // Drawn straight onto the preview store with device metrics, without dialogs or choice files.
    pp.BeginDoc(TPrinterMetrics::fromDevice(600, 600, 4760, 6816, 4960, 7016, 100, 100));
    slipset::drawRun(run, pp);
    pp.EndDoc();
    ASSERT_EQ(pp.PageCount(), 1);
    const TMetafileEx& page = pp.GetPage(0);

    auto places = [&page](const QString& text) {
        QList<QPoint> r;
        for (const CanvasOp& op : page.findTexts(text)) r << QPoint(op.x1, op.y1);
        return r;
    };
    struct Case {
        const char* text;
        QList<QPoint> at;  // upper slip, lower slip
    };
    // For example, the caption's x: 1.6539264 × 2180 + 69 = 3674.6, so 3674; its upper y:
    // 1.6763403 × 137 + 23 = 252.7, so 252.
    const Case texts[] = {
        {"伝票№", {{3674, 252}, {3674, 3451}}},      // (2180, 137)
        {"年", {{3873, 391}, {3873, 3590}}},          // (2300, 220)
        {"月", {{4121, 391}, {4121, 3590}}},          // (2450, 220)
        {"日", {{4369, 391}, {4369, 3590}}},          // (2600, 220)
    };
    for (const Case& k : texts) EXPECT_EQ(places(QString::fromUtf8(k.text)), k.at) << k.text;

    // The address frames: logical (250, 274)-(1490, 760) of each slip.
    QList<QList<int>> frames;
    // The slip's other rounded rectangles are filtered out by the frame's scaled x edges, 250 ×
    // X_FACTOR + 69 = 482.5 and 1490 × X_FACTOR + 69 = 2533.3.
    for (const CanvasOp& op : page.ofKind(CanvasOp::Kind::RoundRect))
        if (op.x1 == 482 && op.x2 == 2533) frames << QList<int>{op.x1, op.y1, op.x2, op.y2};
    // The lower frame's top: 274 × 1.6763403 + 3222 = 3681.3, so 3681.
    EXPECT_EQ(frames, (QList<QList<int>>{{482, 482, 2533, 1297}, {482, 3681, 2533, 4496}}));

    QList<QList<int>> lines;
    for (const CanvasOp& op : page.ofKind(CanvasOp::Kind::LineTo)) lines << QList<int>{op.x1, op.y1, op.x2, op.y2};
    // Punch marks from the page edge to Trunc(110 × X_FACTOR), at H / 4 and 3 H / 4.
    EXPECT_TRUE(lines.contains(QList<int>({0, 1704, 181, 1704})));
    EXPECT_TRUE(lines.contains(QList<int>({0, 5112, 181, 5112})));
    // Cut marks at Trunc(2033 × Y_FACTOR) = 3407, from logical x 0 to 200 and 2678 to 2878.
    EXPECT_TRUE(lines.contains(QList<int>({69, 3407, 399, 3407})));
    EXPECT_TRUE(lines.contains(QList<int>({4498, 3407, 4829, 3407})));
}
