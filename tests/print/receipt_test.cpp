// The receipts drawn on the fake printer (one logical unit = one device pixel): recorded pages
// compared with the layouts' numbers, the dialogs and the preview command's flags.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "platform/wmf_writer.h"
#include "print/receipt/receipt.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Appended to the confirmation text only by the preview entry points (the PP_ calls); the printer
// tests expect the bare message.
const QString kNote = QStringLiteral("\r\n\r\n模様は実際の印刷と違う場合があります。");

Money yen(int v) { return Money::fromInt(v); }

// Every test starts from one slip: dated 2010-04-05, a name with its honorific, number 000123 and
// 10000 both as SUM_GOUKEI and SUM_KAZEI. The proviso box is swapped for a lambda, and a fake
// printer and scripted dialogs are in place.
class ReceiptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // emptySlip takes the temp folder, and that is where the tests look for the choice files
        // PRINT24.ixi and PRINT7.ixi afterwards.
        d.slip = printtest::emptySlip(t.path());
        d.slip.DTP1 = QDate(2010, 4, 5);
        d.slip.NAME1 = QStringLiteral("山田商店");
        d.slip.KEISYOU = QStringLiteral("様");
        d.slip.Bangou = QStringLiteral("000123");
        d.slip.SUM_GOUKEI = yen(10000);
        d.slip.SUM_KAZEI = yen(10000);
        // The lambda captures this, so the hook it replaces is kept and put back in TearDown
        // before the fixture's members go away.
        previous = receipt::setProvisoInput([this](const QString& def) {
            provisoDefaults << def;
            // A null provisoAnswer stands for a cancelled box: the default offered is handed back
            // unchanged.
            return provisoAnswer.isNull() ? def : provisoAnswer;
        });
    }
    void TearDown() override {
        receipt::setProvisoInput(previous);
        // Puts the busy cursor back even when a test stopped halfway, so the next test does not
        // start with it shown.
        printer::RestoreCursor();
    }
    // Replaces all settings at once, so a loop that calls this per case carries no keys over from
    // the case before.
    void settings(const QStringList& l) { d.slip.settings = PrintSettings::fromLines(l); }
    const CanvasOp* find(const QString& s, int page = 0) { return pp.GetPage(page).findText(s); }
    // A missing text is recorded as a failure instead of dereferencing null; the default point
    // then also fails the caller's comparison.
    QPoint at(const QString& s, int page = 0) {
        const CanvasOp* op = find(s, page);
        if (!op) {
            ADD_FAILURE() << "missing text " << s.toStdString();
            return {};
        }
        return {op->x1, op->y1};
    }
    // All matches in drawing order, so index 0 is the receipt half and index 1 the copy or
    // counterfoil in the tests below.
    QList<QPoint> all(const QString& s, int page = 0) {
        QList<QPoint> r;
        for (const CanvasOp& op : pp.GetPage(page).findTexts(s)) r << QPoint(op.x1, op.y1);
        return r;
    }
    QList<QLine> lines(int page = 0) {
        QList<QLine> r;
        for (const CanvasOp& op : pp.GetPage(page).ofKind(CanvasOp::Kind::LineTo)) r << QLine(op.x1, op.y1, op.x2, op.y2);
        return r;
    }

    TempFolder t;
    // Gives fake-> access to the job that was sent, its colour flag, failBeginDoc, dialogAnswer
    // and jobsBegun.
    FakePrinterScope fake;
    // Each expect names the message and, optionally, the answer to give; expectAny accepts
    // whatever message comes.
    ScriptedDialogs dlg;
    TPrintPreview pp;
    ReceiptPrintData d;
    QString provisoAnswer = QStringLiteral("品代として");
    // Collects every default the proviso box was offered; empty means the box was never asked.
    QStringList provisoDefaults;
    receipt::ProvisoInput previous;
};

// Rows are consistent with a 5 percent tax on K. For 1999, 99.95 is cut to 99 by mode 0 and raised
// to 100 by modes 1 and 2. For 12345, 617.25 gives 617 in mode 0 and 618 in mode 1. Mode 3 empties
// the external-tax case. For -1999 in mode 1, the tax moves away from zero, to -100.
TEST_F(ReceiptTest, AmountTextsByTaxModeAndRounding) {
    struct Case {
        bool uti, hika;
        int ikkatu, mode, G, K;
        const char* total;
        const char* net;
        const char* tax;
    };
    const Case cases[] = {
        {false, false, 0, 0, 10000, 10000, "10,500", "10,000", "500"},
        {false, false, 0, 0, 1999, 1999, "2,098", "1,999", "99"},
        {false, false, 0, 1, 1999, 1999, "2,099", "1,999", "100"},
        {false, false, 0, 2, 1999, 1999, "2,099", "1,999", "100"},
        {false, false, 0, 0, 12345, 12345, "12,962", "12,345", "617"},
        {false, false, 0, 1, 12345, 12345, "12,963", "12,345", "618"},
        {false, false, 0, 3, 12345, 12345, "0", "0", "0"},
        {true, false, 0, 0, 10500, 10500, "10,500", "    10,000", "       500"},
        {true, false, 0, 3, 10500, 10500, "10,500", "    10,000", "       500"},
        {true, false, 1, 0, 10500, 10500, "11,025", "10,500", "525"},
        {false, true, 1, 2, 10000, 10000, "10,500", "10,000", "500"},
        {false, true, 0, 0, 3000, 0, "3,000", "     3,000", "         0"},
        {false, false, 0, 1, -1999, -1999, "-2,099", "-1,999", "-100"},
    };
    for (const Case& c : cases) {
        SlipPrintData s;
        // SOTOZEI is derived, never a table column: it holds only when the row is neither uti nor
        // hika.
        s.SOTOZEI = !c.uti && !c.hika;
        s.UTIZEI = c.uti;
        s.HIKAZEI = c.hika;
        s.HASUU_MODE = std::uint8_t(c.mode);
        s.SUM_GOUKEI = yen(c.G);
        s.SUM_KAZEI = yen(c.K);
        // The second argument is ikkatu. With uti and ikkatu 1, 10500 is treated as net and gets
        // 525 on top; with ikkatu 0 it is split into a padded 10,000 and 500.
        const auto a = receipt::amountTexts(s, c.ikkatu);
        EXPECT_EQ(a.total, QString::fromUtf8(c.total)) << c.G << " mode " << c.mode;
        EXPECT_EQ(a.net, QString::fromUtf8(c.net)) << c.G << " mode " << c.mode;
        EXPECT_EQ(a.tax, QString::fromUtf8(c.tax)) << c.G << " mode " << c.mode;
    }
}

// The A4 layout puts the receipt in the top half and its copy 2010 units lower on the same page;
// the copy's texts shift horizontally too, for example the title moves from x 1135 to 1000.
TEST_F(ReceiptTest, A4ReceiptAndCopyOnOnePage) {
    dlg.expect(QStringLiteral("領収証を印刷します。\r\n2010/04/05日付け") + kNote);
    bool cancel = true;
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp, &cancel));
    EXPECT_FALSE(cancel);
    EXPECT_EQ(d.TADASIGAKI, QStringLiteral("品代として"));
    ASSERT_EQ(pp.PageCount(), 1);
    EXPECT_EQ(at(QStringLiteral("領")), QPoint(1135, 400));
    EXPECT_EQ(at(QStringLiteral("(控)")), QPoint(1750, 2010 + 400));
    EXPECT_EQ(all(QStringLiteral("領")), (QList<QPoint>{{1135, 400}, {1000, 2410}}));
    EXPECT_EQ(all(QStringLiteral("山田商店   様")), (QList<QPoint>{{400, 620}, {400, 2630}}));
    const CanvasOp* amount = find(QStringLiteral("￥10,500.-"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(QPoint(amount->x1, amount->y1), QPoint(800, 800));
    EXPECT_EQ(amount->font.Size, 20);
    EXPECT_EQ(amount->font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(amount->font.Color, 0);
    const CanvasOp* no = find(QStringLiteral("№ "));
    ASSERT_TRUE(no);
    EXPECT_EQ(QPoint(no->x1, no->y1), QPoint(2100, 370));
    // The number mark of the receipt and that of the copy are drawn in different colours, 16711680
    // and 32768, matching their frames' pens below.
    EXPECT_EQ(no->font.Color, 16711680);
    EXPECT_EQ(all(QStringLiteral("№ ")).at(1), QPoint(2100, 2380));
    EXPECT_EQ(pp.GetPage(0).findTexts(QStringLiteral("№ ")).at(1).font.Color, 32768);
    EXPECT_EQ(at(QStringLiteral("000123")), QPoint(2200, 370));
    EXPECT_EQ(at(QStringLiteral("品代として")), QPoint(800, 970));
    EXPECT_EQ(at(QStringLiteral("2010")), QPoint(680, 1080));
    EXPECT_EQ(at(QStringLiteral("4")), QPoint(910, 1080));
    EXPECT_EQ(at(QStringLiteral("5")), QPoint(1060, 1080));
    EXPECT_EQ(at(QStringLiteral("上記正に領収いたしました")), QPoint(1200, 1080));
    // Breakdown: numbers end at 1100, ".-" beyond.
    const CanvasOp* net = find(QStringLiteral("10,000.-"));
    ASSERT_TRUE(net);
    CanvasFont f = net->font;
    EXPECT_EQ(f.Size, 10);
    // Digits right-aligned at 1100 with ".-" overhanging: x1 is 1100 minus the width of "10,000"
    // in the same font.
    EXPECT_EQ(net->x1 + canvas::textWidth(f, QStringLiteral("10,000")), 1100);
    EXPECT_EQ(net->y1, 1460);
    const CanvasOp* tax = find(QStringLiteral("500.-"));
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->x1 + canvas::textWidth(f, QStringLiteral("500")), 1100);
    EXPECT_EQ(tax->y1, 1520);
    // Frames and cut marks.
    const auto frames = pp.GetPage(0).ofKind(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(QRect(QPoint(frames[0].x1, frames[0].y1), QPoint(frames[0].x2, frames[0].y2)),
              QRect(QPoint(250, 270), QPoint(2700, 1790)));
    EXPECT_EQ(frames[0].w, 30);
    EXPECT_EQ(frames[0].pen.Width, 8);
    EXPECT_EQ(frames[0].pen.Color, 16711680);
    EXPECT_EQ(frames[1].y1, 2010 + 270);
    EXPECT_EQ(frames[1].pen.Color, 32768);
    EXPECT_EQ(frames[1].brush.Style, BrushStyle::Solid);
    // Cut marks run 200 units in from both edges at y 2033, the second from 2678 to the right edge
    // at 2878.
    EXPECT_TRUE(lines().contains(QLine(0, 2033, 200, 2033)));
    EXPECT_TRUE(lines().contains(QLine(2678, 2033, 2878, 2033)));
    // The preview writes no choice file.
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("PRINT24.ixi"))));
}

// Each settings step is 14 units. xBase 10 moves everything 140 right, yBase1 5 moves the receipt
// 70 down, yBase2 2 moves the copy 28 down, and 切取位置 1.5 moves the cut marks 21 down.
TEST_F(ReceiptTest, PrinterA4WritesPrint24AndUsesOffsets) {
    settings({QStringLiteral("[領収証xBase]=10"), QStringLiteral("[領収証yBase1]=5"), QStringLiteral("[領収証yBase2]=2"),
              QStringLiteral("[切取位置]=1.5"), QStringLiteral("[年号印刷]=1")});
    d.slip.DTP1 = QDate(2010, 12, 25);
    dlg.expect(QStringLiteral("領収証を印刷します。\r\n2010/12/25日付け"));
    ASSERT_TRUE(receipt::PRINT_RYOSYUU(d));
    TPrintPreview& job = fake->job();
    ASSERT_EQ(job.PageCount(), 1);
    EXPECT_TRUE(fake->colour());
    const CanvasOp* era = job.GetPage(0).findText(QStringLiteral("平成"));
    ASSERT_TRUE(era);
    // Era printing adds the era name at x 600 on the date line; the base point 600,1080 then takes
    // the 140,70 offsets.
    EXPECT_EQ(QPoint(era->x1, era->y1), QPoint(600 + 140, 1080 + 70));
    EXPECT_TRUE(job.GetPage(0).findText(QStringLiteral("22")));  // 平成22年
    EXPECT_EQ(job.GetPage(0).findText(QStringLiteral("22"))->x1, 730 + 140);
    EXPECT_EQ(job.GetPage(0).findText(QStringLiteral("12"))->x1, 890 + 140);
    EXPECT_EQ(job.GetPage(0).findText(QStringLiteral("25"))->x1, 1030 + 140);
    // Copy half from 2010 + 28.
    EXPECT_EQ(job.GetPage(0).findTexts(QStringLiteral("領")).at(1).y1, 2010 + 28 + 400);
    bool cut = false;
    for (const CanvasOp& op : job.GetPage(0).ofKind(CanvasOp::Kind::LineTo))
        if (op.x1 == 140 && op.x2 == 340 && op.y1 == 2033 + 21) cut = true;
    EXPECT_TRUE(cut);
    // Printing for real stores the fake printer's choice, all zeros, in PRINT24.ixi.
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINT24.ixi"))), QByteArray("[ORIENT]=0\r\n[PRINTER]=0\r\n[PAPER]=0\r\n"));
}

TEST_F(ReceiptTest, A5ModeTwoPagesTicksBoxAndWritesPrint7) {
    // A5 mode puts the copy on a second page and keeps its choice in PRINT7.ixi instead of
    // PRINT24.ixi, here rewritten with the same values it held.
    settings({QStringLiteral("[A5横]=1")});
    printtest::writeKeyFile(t.file(QStringLiteral("PRINT7.ixi")),
                            {QStringLiteral("[ORIENT]=1"), QStringLiteral("[PRINTER]=1"), QStringLiteral("[PAPER]=1")});
    // DATE_CHECK turns the dialog line into 日付なし and drops the date figures, while the 年 caption
    // stays.
    d.slip.DATE_CHECK = true;
    dlg.expect(QStringLiteral("領収証を印刷します。\r\n日付なし"));
    ASSERT_TRUE(receipt::PRINT_RYOSYUU(d));
    EXPECT_TRUE(d.A5);
    TPrintPreview& job = fake->job();
    ASSERT_EQ(job.PageCount(), 2);
    EXPECT_TRUE(job.GetPage(1).findText(QStringLiteral("(控)")));
    EXPECT_FALSE(job.GetPage(0).findText(QStringLiteral("(控)")));
    EXPECT_TRUE(job.GetPage(0).findText(QStringLiteral("年")));
    EXPECT_FALSE(job.GetPage(0).findText(QStringLiteral("2010")));
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINT7.ixi"))), QByteArray("[ORIENT]=1\r\n[PRINTER]=1\r\n[PAPER]=1\r\n"));
}

// With 7 given to the confirmation, the preview returns false, raises cancel and never reaches the
// proviso box.
TEST_F(ReceiptTest, RefusalAndCancelLeaveEverythingAsItWas) {
    dlg.expect(QStringLiteral("領収証を印刷します。\r\n2010/04/05日付け") + kNote, 7);
    bool cancel = true;
    EXPECT_FALSE(receipt::PP_PRINT_RYOSYUU(d, pp, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(provisoDefaults.isEmpty());
    // The second half refuses the printer dialog after accepting the confirmation; no job may
    // begin and no choice file may be written.
    fake->dialogAnswer = false;
    dlg.expectAny(6);
    d.TADASIGAKI = QStringLiteral("前回");
    provisoAnswer = QString();  // cancelled box keeps the default
    EXPECT_FALSE(receipt::PRINT_RYOSYUU_S(d));
    EXPECT_EQ(d.TADASIGAKI, QStringLiteral("前回"));
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("PRINT24.ixi"))));
}

// Without tax, 非課税 sits on the tax row (1520) and the total takes the net row (1460).
TEST_F(ReceiptTest, HikazeiAndFreeTextSpreading) {
    d.slip.SOTOZEI = false;
    d.slip.HIKAZEI = true;
    d.slip.SUM_KAZEI = Money();
    d.slip.SUM_GOUKEI = yen(3000);
    settings({QStringLiteral("[TEXT1]=営業時間　９時から１８時"), QStringLiteral("[TEXT2]=定休日　日曜"),
              QStringLiteral("[社名]=株式会社テスト"), QStringLiteral("[tel]=03-1234-5678")});
    dlg.expectAny();
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp));
    EXPECT_EQ(at(QStringLiteral("非課税")).y(), 1520);
    EXPECT_EQ(at(QStringLiteral("3,000.-")).y(), 1460);
    // Company block: x shift −140, top 930.
    const CanvasOp* name = find(QStringLiteral("株式会社テスト"));
    ASSERT_TRUE(name);
    // The company block starts at x 1700 less 140 and top 930; the name is 360 below the top and
    // the phone number 680 below it.
    EXPECT_EQ(QPoint(name->x1, name->y1), QPoint(1700 - 140, 930 + 360));
    EXPECT_TRUE(name->font.Bold);
    EXPECT_EQ(at(QStringLiteral("03-1234-5678")), QPoint(1560, 930 + 680));
    // Line 2 spread character by character on the receipt half, pitch-spread on the copy.
    EXPECT_TRUE(find(QStringLiteral("営業時間　９時から１８時")));
    // TEXT2 is narrower than TEXT1 and is never drawn as one string; it is stretched to TEXT1's
    // width.
    EXPECT_FALSE(find(QStringLiteral("定休日　日曜")));
    const QList<QPoint> first = all(QStringLiteral("定"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], QPoint(1560, 930 + 320));
    const QList<QPoint> last = all(QStringLiteral("曜"));
    ASSERT_EQ(last.size(), 2);
    // Widths are measured with a 6-point font at 360 pixels per inch, like the free text lines.
    CanvasFont f6;
    f6.Name = QStringLiteral("ＭＳ 明朝");
    f6.Size = 6;
    f6.PixelsPerInch = 360;
    const int w1 = canvas::textWidth(f6, QStringLiteral("営業時間　９時から１８時"));
    const int wide = canvas::textWidth(f6, QStringLiteral("御"));
    // On the receipt half the last character ends at the end of TEXT1 within 6 units, since
    // placing each character cuts off fractions.
    EXPECT_NEAR(last[0].x() + wide, 1560 + w1, 6);
    // On the copy the six characters of TEXT2 have five gaps: the spare width w1 - wide is split
    // into five, rounded, and multiplied back, so the last one starts at 1560 plus that total.
    EXPECT_EQ(last[1].x(), 1560 + 5 * int(std::lround(double(w1 - wide) / 5)));
}

// The small receipt holds receipt and counterfoil side by side on one page. s領収証y位置 10 moves them
// 140 down, and each expected y below adds that oy.
TEST_F(ReceiptTest, SmallReceiptPreviewPositions) {
    dlg.expect(QStringLiteral("領収証(スモール)を印刷します。\r\n2010/04/05日付け") + kNote);
    settings({QStringLiteral("[s領収証y位置]=10"), QStringLiteral("[社名]=株式会社テスト"), QStringLiteral("[クロス模様]=1")});
    bool cancel = true;
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU_S(d, pp, &cancel));
    EXPECT_FALSE(cancel);
    ASSERT_EQ(pp.PageCount(), 1);
    const int oy = 140;
    EXPECT_EQ(all(QStringLiteral("領")), (QList<QPoint>{{1485, 130 + oy}}));
    EXPECT_EQ(at(QStringLiteral("山田商店   様")).y(), 320 + oy);
    // The name is drawn twice, counterfoil first, and at() returns that first one.
    EXPECT_EQ(all(QStringLiteral("山田商店   様")).size(), 2);
    EXPECT_EQ(at(QStringLiteral("山田商店   様")), QPoint(all(QStringLiteral("山田商店   様"))[0]));
    const QList<QPoint> amounts = all(QStringLiteral("￥10,500.-"));
    ASSERT_EQ(amounts.size(), 2);
    // The second amount is the receipt's own; the first belongs to the counterfoil.
    EXPECT_EQ(amounts[1], QPoint(1200, 480 + oy));  // preview
    EXPECT_EQ(at(QStringLiteral("2010年 4月 5日")).y(), 710 + oy);
    EXPECT_EQ(at(QStringLiteral("2010")), QPoint(1040, 710 + oy));
    EXPECT_EQ(at(QStringLiteral("4")), QPoint(1260, 710 + oy));
    EXPECT_EQ(at(QStringLiteral("5")), QPoint(1400, 710 + oy));
    // Counterfoil-centred texts.
    const CanvasOp* title = find(QStringLiteral("領　収　証(控)"));
    ASSERT_TRUE(title);
    // The counterfoil title is centred in the first 800 units: x1 is (800 - width) / 2.
    EXPECT_EQ(title->x1, (800 - title->w) / 2);
    // No counterfoil separator in the preview; cut marks at 1355.
    EXPECT_FALSE(lines().contains(QLine(770, oy, 770, 1350 + oy)));
    EXPECT_TRUE(lines().contains(QLine(0, 1355 + oy, 200, 1355 + oy)));
    // Cross hatch: the frame filled with the hatch brush, outlined in white; texts without
    // background afterwards.
    const auto frames = pp.GetPage(0).ofKind(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].pen.Color, 0xFFFFFF);
    EXPECT_EQ(frames[0].x1, 820);
    // The frame's bottom is the cut line less the fake printer's vertical offset, plus oy.
    EXPECT_EQ(frames[0].y2, 1355 - FakePrinter::kOffsetY + oy);
    EXPECT_EQ(frames[0].brush.Style, BrushStyle::DiagCross);
    EXPECT_TRUE(pp.GetPage(0).ofKind(CanvasOp::Kind::Image).isEmpty());
    // Once the frame is filled, texts are drawn with a clear brush so the hatch shows around them.
    EXPECT_EQ(title->brush.Style, BrushStyle::Clear);
    // Company name in the counterfoil and in the block.
    const auto names = pp.GetPage(0).findTexts(QStringLiteral("株式会社テスト"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1].x1, 1900 - 140);
    EXPECT_EQ(names[1].y1, oy + 930 - 90);
    EXPECT_EQ(names[1].font.Size, 15);
    // The small receipt rewrites PRINT24.ixi also for the preview.
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINT24.ixi"))), QByteArray("[ORIENT]=0\r\n[PRINTER]=0\r\n[PAPER]=0\r\n"));
}

// Printing the small receipt keeps PRINTER=1 from the stored choice but writes PAPER back as 0.
TEST_F(ReceiptTest, SmallReceiptPrinterUtizeiAndSeparator) {
    printtest::writeKeyFile(t.file(QStringLiteral("PRINT24.ixi")),
                            {QStringLiteral("[ORIENT]=0"), QStringLiteral("[PRINTER]=1"), QStringLiteral("[PAPER]=9")});
    d.slip.SOTOZEI = false;
    d.slip.UTIZEI = true;
    d.slip.SUM_GOUKEI = yen(10500);
    d.slip.SUM_KAZEI = yen(10500);
    d.slip.DTP1 = QDate(2010, 11, 12);
    d.slip.NAME1.clear();
    dlg.expect(QStringLiteral("領収証(スモール)を印刷します。\r\n2010/11/12日付け"));
    ASSERT_TRUE(receipt::PRINT_RYOSYUU_S(d));
    const TMetafileEx& p = fake->job().GetPage(0);
    // With NAME1 empty, the name and honorific text is not drawn.
    EXPECT_FALSE(p.findText(QStringLiteral("   ")));
    EXPECT_EQ(p.findTexts(QStringLiteral("￥10,500.-")).at(1).y1, 470);
    // Two-digit month and day start further left than the one-digit ones of the preview, which sit
    // at 1260 and 1400.
    EXPECT_EQ(p.findText(QStringLiteral("11"))->x1, 1240);
    EXPECT_EQ(p.findText(QStringLiteral("12"))->x1, 1370);
    const CanvasOp* net = p.findText(QStringLiteral("税抜金額      10,000.-"));
    const CanvasOp* tax = p.findText(QStringLiteral("消費税額         500.-"));
    ASSERT_TRUE(net && tax);
    // The counterfoil's net and tax lines use padded amounts, so both start at the same x.
    EXPECT_EQ(net->x1, tax->x1);
    bool separator = false;
    for (const CanvasOp& op : p.ofKind(CanvasOp::Kind::LineTo))
        if (op.x1 == 770 && op.y1 == 0 && op.x2 == 770 && op.y2 == 1350) separator = true;
    EXPECT_TRUE(separator);
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINT24.ixi"))), QByteArray("[ORIENT]=0\r\n[PRINTER]=1\r\n[PAPER]=0\r\n"));
}

// When the document cannot start, an error message is shown and the busy cursor must be gone. A
// following small preview must still work, so the failed job left nothing in the way.
TEST_F(ReceiptTest, FailureAbortsAndKeepsStoreUsable) {
    fake->failBeginDoc = true;
    dlg.expectAny(6);
    dlg.expect(QStringLiteral("印刷を開始できませんでした。"));
    EXPECT_FALSE(receipt::PRINT_RYOSYUU(d));
    EXPECT_FALSE(printer::BusyCursorShown());
    fake->failBeginDoc = false;
    dlg.expectAny(6);
    EXPECT_TRUE(receipt::PP_PRINT_RYOSYUU_S(d, pp));
    EXPECT_EQ(pp.PageCount(), 1);
}

// The command raises PRN_CANCEL before running a print hook, and shows the preview only when the
// hook lowered it. The normal hook lowers it; the small one leaves it raised, so no preview
// follows.
TEST_F(ReceiptTest, PreviewCommandFlags) {
    bool PRN_CANCEL = false, RYOSYUU_PREV = false, seenDuringPreview = false;
    QStringList ran;
    receipt::ReceiptPreviewHooks h;
    h.settingsFolder = t.path();
    h.setPRN_CANCEL = [&](bool v) { PRN_CANCEL = v; };
    h.PRN_CANCEL = [&] { return PRN_CANCEL; };
    h.setRYOSYUU_PREV = [&](bool v) { RYOSYUU_PREV = v; };
    h.PP_PRINT_RYOSYUU = [&] { ran << "normal"; PRN_CANCEL = false; };
    h.PP_PRINT_RYOSYUU_S = [&] { ran << "small"; };  // cancelled: flag stays raised
    h.showPreview = [&] { ran << "preview"; seenDuringPreview = RYOSYUU_PREV; };

    // A left click only raises PRN_CANCEL and runs no print at all.
    receipt::SpeedButton16MouseUp(receipt::MouseButton::Left, h);
    EXPECT_TRUE(PRN_CANCEL);
    EXPECT_TRUE(ran.isEmpty());

    receipt::SpeedButton16MouseUp(receipt::MouseButton::Right, h);
    EXPECT_EQ(ran, (QStringList{"normal", "preview"}));
    // RYOSYUU_PREV is up while the preview shows and back down once it returns.
    EXPECT_TRUE(seenDuringPreview);
    EXPECT_FALSE(RYOSYUU_PREV);

    ran.clear();
    // [領収証小]=1 in PRINT.ixi of the settings folder selects the small receipt for the next click.
    printtest::writeKeyFile(t.file(QStringLiteral("PRINT.ixi")), {QStringLiteral("[領収証小]=1")});
    receipt::SpeedButton16MouseUp(receipt::MouseButton::Right, h);
    EXPECT_EQ(ran, (QStringList{"small"}));
    EXPECT_FALSE(RYOSYUU_PREV);
}

TEST_F(ReceiptTest, ClickWarnsOfMissingHonorific) {
    QStringList ran;
    receipt::ReceiptClick c;
    c.settingsFolder = t.path();
    c.PRINT_RYOSYUU = [&] { ran << "normal"; };
    c.PRINT_RYOSYUU_S = [&] { ran << "small"; };
    // An ideographic space counts as no honorific and brings up the warning. Even answered with 7,
    // the print still runs, as the two entries in ran show.
    c.KEISYOU = QStringLiteral("　");
    dlg.expect(QStringLiteral("敬称がありません。白紙領収証の場合は続けてください。"), 7);
    receipt::SpeedButton16Click(c);
    c.KEISYOU = QStringLiteral("様");
    receipt::SpeedButton16Click(c);
    EXPECT_EQ(ran, (QStringList{"normal", "normal"}));
}

TEST_F(ReceiptTest, FillRulesOfBothHalves) {
    // A small tile to fill with.
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::yellow);
    const QString bmp = t.file(QStringLiteral("tile.bmp"));
    ASSERT_TRUE(tile.save(bmp, "BMP"));
    // A metafile is no bitmap, however well it draws.
    WmfWriter wmf(4, 4, 96);
    wmf.selectObject(wmf.createBrush(WmfWriter::BrushSolid, 0x00FFFF));
    wmf.rectangle(0, 0, 4, 4);
    const QString metafile = t.file(QStringLiteral("tile.wmf"));
    ASSERT_TRUE(wmf.save(metafile));
    struct Case {
        QStringList keys;
        BrushStyle receiptBrush;  // brush the receipt's frame is drawn with
        BrushStyle copyBrush;     // brush the copy's frame is drawn with
    };
    const Case cases[] = {
        // Bitmap on the receipt half, the copy left white.
        {{QStringLiteral("[領収証BMP]=") + bmp, QStringLiteral("[領収証控え模様なし]=1")}, BrushStyle::Bitmap,
         BrushStyle::Solid},
        // Bitmap on both halves.
        {{QStringLiteral("[領収証BMP]=") + bmp}, BrushStyle::Bitmap, BrushStyle::Bitmap},
        // The cross hatch wins over the bitmap, on both halves.
        {{QStringLiteral("[領収証BMP]=") + bmp, QStringLiteral("[クロス模様]=1"), QStringLiteral("[模様色]=255")},
         BrushStyle::DiagCross, BrushStyle::DiagCross},
        // A bitmap that does not exist: white on both halves (the copy's load fails).
        {{QStringLiteral("[領収証BMP]=") + t.file(QStringLiteral("none.bmp"))}, BrushStyle::Solid, BrushStyle::Solid},
        // A metafile: white on both halves, as a file that cannot be loaded as a bitmap.
        {{QStringLiteral("[領収証BMP]=") + metafile}, BrushStyle::Solid, BrushStyle::Solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        settings(c.keys);
        dlg.expectAny();
        ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp));
        // The fills are brushes of the frames, never images laid over the page.
        EXPECT_TRUE(pp.GetPage(0).ofKind(CanvasOp::Kind::Image).isEmpty());
        const auto frames = pp.GetPage(0).ofKind(CanvasOp::Kind::RoundRect);
        ASSERT_EQ(frames.size(), 2);
        // Frames are drawn receipt first, then copy, so index i of want pairs with frames[i].
        const BrushStyle want[] = {c.receiptBrush, c.copyBrush};
        for (int i = 0; i < 2; ++i) {
            const CanvasBrush& b = frames[i].brush;
            EXPECT_EQ(b.Style, want[i]);
            if (want[i] == BrushStyle::Solid) {
                // Without a fill, a frame is filled solid in 0xFFFFFF.
                EXPECT_EQ(b.Color, 0xFFFFFF);
            }
            if (want[i] == BrushStyle::DiagCross) {
                // The hatch takes its colour from [模様色], 255 in the only hatch case.
                EXPECT_EQ(b.Color, 255);
            }
            if (want[i] == BrushStyle::Bitmap) {
                EXPECT_EQ(b.Bitmap.size(), QSize(4, 4));
                EXPECT_EQ(b.Bitmap.pixelColor(1, 1), QColor(Qt::yellow));
            } else {
                EXPECT_TRUE(b.Bitmap.isNull());
            }
        }
        // The texts after a frame hold no tile.
        for (const CanvasOp& op : pp.GetPage(0).texts()) EXPECT_TRUE(op.brush.Bitmap.isNull());
    }
}

// Without a date and with era printing on, both halves still show 平成 at x 600, without any
// figures; the 日 caption then sits at 1090.
TEST_F(ReceiptTest, UndatedEraReceiptWithoutNameAndNegativeTotal) {
    settings({QStringLiteral("[年号印刷]=1")});
    d.slip.DATE_CHECK = true;
    d.slip.NAME1.clear();
    d.slip.HASUU_MODE = 1;
    d.slip.SUM_GOUKEI = yen(-1999);
    d.slip.SUM_KAZEI = yen(-1999);
    dlg.expect(QStringLiteral("領収証を印刷します。\r\n日付なし") + kNote);
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp));
    EXPECT_EQ(all(QStringLiteral("平成")), (QList<QPoint>{{600, 1080}, {600, 2010 + 1080}}));
    EXPECT_FALSE(find(QStringLiteral("22")));
    EXPECT_FALSE(find(QStringLiteral("4")));
    EXPECT_FALSE(find(QStringLiteral("5")));
    EXPECT_EQ(at(QStringLiteral("日")), QPoint(1090, 1080));
    EXPECT_FALSE(find(QStringLiteral("   様")));
    // With no name, a blank line from 400 to 1800 at y 710 takes the name's place.
    EXPECT_TRUE(lines().contains(QLine(400, 710, 1800, 710)));
    // -1999 in mode 1 gives -2,099 and -100, as in the amount table.
    EXPECT_EQ(at(QStringLiteral("￥-2,099.-")), QPoint(800, 800));
    EXPECT_EQ(at(QStringLiteral("-100.-")).y(), 1520);
}

// A one-character TEXT2 has no gaps to stretch and is drawn whole at the line start on both
// halves.
TEST_F(ReceiptTest, OneCharacterNarrowerFreeTextIsPrintedWhole) {
    settings({QStringLiteral("[TEXT1]=営業時間のご案内"), QStringLiteral("[TEXT2]=休")});
    dlg.expectAny();
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp));
    EXPECT_EQ(all(QStringLiteral("休")), (QList<QPoint>{{1560, 930 + 320}, {1560, 2010 + 930 + 320}}));
    EXPECT_EQ(all(QStringLiteral("営業時間のご案内")).size(), 2);
}

// The small receipt without a date keeps the era name and the 年 caption at y 710, and leaves out
// the figures and the counterfoil's date line.
TEST_F(ReceiptTest, SmallReceiptUndatedNonTaxable) {
    settings({QStringLiteral("[年号印刷]=1")});
    d.slip.DATE_CHECK = true;
    d.slip.SOTOZEI = false;
    d.slip.HIKAZEI = true;
    d.slip.SUM_GOUKEI = yen(3000);
    d.slip.SUM_KAZEI = Money();
    dlg.expect(QStringLiteral("領収証(スモール)を印刷します。\r\n日付なし") + kNote);
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU_S(d, pp));
    const TMetafileEx& p = pp.GetPage(0);
    // The era name and the captions stay; no figures of the date, no counterfoil date.
    EXPECT_EQ(at(QStringLiteral("平成")), QPoint(960, 710));
    EXPECT_EQ(at(QStringLiteral("年")), QPoint(1170, 710));
    EXPECT_EQ(at(QStringLiteral("上記正に領収いたしました")), QPoint(1520, 710));
    EXPECT_FALSE(find(QStringLiteral("22")));
    for (const CanvasOp& op : p.ofKind(CanvasOp::Kind::Text)) EXPECT_FALSE(op.text.contains(QStringLiteral("月 ")));
    // Counterfoil: the total against 税抜金額, 非課税 placed by the padded tax text.
    const CanvasOp* cf = find(QStringLiteral("税抜金額  3,000.-"));
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->font.Size, 9);
    // The counterfoil's total uses the 9-point font and ends, as the padded "     3,000", at x
    // 300.
    EXPECT_EQ(cf->x1 + canvas::textWidth(cf->font, QStringLiteral("     3,000")), 300);
    const auto nonTaxable = p.findTexts(QStringLiteral("非課税"));
    ASSERT_EQ(nonTaxable.size(), 2);
    // 非課税 starts where the padded zero tax would start: that zero ends at 300 on the counterfoil
    // and at 1400 on the receipt.
    EXPECT_EQ(nonTaxable[0].x1 + canvas::textWidth(nonTaxable[0].font, QStringLiteral("         0")), 300);
    EXPECT_EQ(nonTaxable[0].y1, 1120);
    EXPECT_EQ(nonTaxable[1].font.Size, 10);
    EXPECT_EQ(nonTaxable[1].x1 + canvas::textWidth(nonTaxable[1].font, QStringLiteral("         0")), 1400);
    const CanvasOp* proper = find(QStringLiteral("3,000.-"));
    ASSERT_TRUE(proper);
    EXPECT_EQ(QPoint(proper->x1 + canvas::textWidth(proper->font, QStringLiteral("     3,000")), proper->y1),
              QPoint(1400, 1060));
}

}  // namespace

// Each preview call restarts pp, so page 0 always holds the case just drawn. The dates are the
// last and first days around two era changes, where the year falls back to 1.
TEST_F(ReceiptTest, EraDatesOnChangeoverDays) {
    struct Case {
        QDate date;
        const char* era;
        const char* year;
        const char* counterfoil;  // the small receipt's date line of the counterfoil
    };
    const Case cases[] = {
        {QDate(1989, 1, 7), "昭和", "64", "昭和 64年 1月 7日"},
        {QDate(1989, 1, 8), "平成", "1", "平成 1年 1月 8日"},
        {QDate(2019, 4, 30), "平成", "31", "平成 31年 4月 30日"},
        {QDate(2019, 5, 1), "令和", "1", "令和 1年 5月 1日"},
    };
    settings({QStringLiteral("[年号印刷]=1")});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.counterfoil);
        d.slip.DTP1 = k.date;
        dlg.expectAny();
        ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp));
        // Era and year on the date line, 130 apart.
        const QPoint era = at(QString::fromUtf8(k.era));
        // On the A4 preview the year figures start 130 units right of the era name.
        EXPECT_EQ(at(QString::fromUtf8(k.year)), era + QPoint(130, 0));
        dlg.expectAny();
        ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU_S(d, pp));
        // The small receipt writes the era date in one line on its counterfoil.
        EXPECT_NE(find(QString::fromUtf8(k.counterfoil)), nullptr);
        EXPECT_NE(find(QString::fromUtf8(k.era)), nullptr);
        EXPECT_NE(find(QString::fromUtf8(k.year)), nullptr);
    }
}
