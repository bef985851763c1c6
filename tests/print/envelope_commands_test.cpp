// The envelope button of the slip window: the honorific notice, the confirmation, the choice of
// layout by "[封筒長形３号]=" and the right-click preview with its flags.
#include <gtest/gtest.h>

#include <QFile>

#include "print/receipt/envelope_commands.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::writeKeyFile;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Drives the envelope commands of the slip window through an EnvelopeWindow wired to the fixture's
// own state: slip data rebuilt on each call, flags held as plain bools and a preview callback that
// records what it saw. Scripted dialogs answer the message boxes. A click shows the notice for a
// missing honorific, then asks for confirmation before printing, and takes the 長形3号 layout when
// PRINT.ixi switches it on. On mouse-up the left button only sets the cancel flag; the right
// button previews without dialogs and holds FUUTOU_PREV set only while the preview is open.
const QString kNotice = QStringLiteral("敬称がありません。");
const QString kConfirm = QStringLiteral("封筒に宛名を印字します。");

class EnvelopeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        keisyou = QStringLiteral("様");
        w.settingsFolder = t.path();
        // slipData is a lambda, so each command reads the current keisyou and reloads
        // PrintSettings from the folder. A PRINT.ixi written by long3() after SetUp therefore
        // still takes effect.
        w.slipData = [this] {
            SlipPrintData d = printtest::emptySlip(t.path(), 0);
            d.KEISYOU = keisyou;
            d.settings = PrintSettings::load(t.path());
            return d;
        };
        w.PP1 = &pp;
        w.PRN_CANCEL = &PRN_CANCEL;
        w.FUUTOU_PREV = &FUUTOU_PREV;
        // The callback takes a snapshot of the flag and page count while the preview is open,
        // because FUUTOU_PREV is cleared again once it returns.
        w.showPreview = [this] {
            ++previews;
            flagWhileOpen = FUUTOU_PREV;
            pagesWhileOpen = pp.PageCount();
        };
    }
    // Restores the cursor so that a busy cursor left by one case does not carry into the next
    // test.
    void TearDown() override { printer::RestoreCursor(); }

    // Rewrites PRINT.ixi with a company name and the 長形3号 switch set to 1 or 0. The company name
    // gives each test a text it can find on the page.
    void long3(bool on) {
        writeKeyFile(t.file(QStringLiteral("PRINT.ixi")),
                     {QStringLiteral("[社名]=テスト商会"), QStringLiteral("[封筒長形３号]=") + (on ? "1" : "0")});
    }
    // Only the 長形3号 layout writes PRINTF.ixi, so whether the file exists shows which layout ran.
    bool printfWritten() const { return QFile::exists(t.file(QStringLiteral("PRINTF.ixi"))); }

    TempFolder t;
    FakePrinterScope fake;
    TPrintPreview pp;
    QString keisyou;
    bool PRN_CANCEL = false;
    bool FUUTOU_PREV = false;
    int previews = 0;
    bool flagWhileOpen = false;
    int pagesWhileOpen = -1;
    envelope::EnvelopeWindow w;
};

// Only the empty text and one single half-width or full-width blank count as missing. Two blanks,
// or a blank followed by text, count as an honorific.
TEST(EnvelopeKeisyou, MissingOnlyWhenEmptyOrOneBlank) {
    const struct {
        const char16_t* text;
        bool missing;
    } cases[] = {{u"", true},   {u" ", true},    {u"　", true},  {u"様", false},
                 {u"  ", false}, {u"　　", false}, {u" 様", false}, {u"御中", false}};
    for (const auto& c : cases)
        EXPECT_EQ(envelope::KeisyouMissing(QString::fromUtf16(c.text)), c.missing) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(EnvelopeCommandsTest, ClickAsksThenPrintsTheStandardEnvelope) {
    long3(false);
    ScriptedDialogs dlg;
    dlg.expect(kConfirm, 6);
    // PRN_CANCEL starts true, so the test proves that a successful print clears it.
    PRN_CANCEL = true;
    EXPECT_TRUE(envelope::SpeedButton18Click(w));
    ASSERT_EQ(dlg.shown().size(), 1);
    EXPECT_EQ(dlg.shown()[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(dlg.shown()[0].button1, QStringLiteral("はい(Y)"));
    EXPECT_EQ(dlg.shown()[0].button2, QStringLiteral("いいえ(N)"));
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_FALSE(PRN_CANCEL);
    EXPECT_FALSE(printfWritten());
    // The standard layout: the company name at (770 + 1700, 1960 + 360) on landscape A4.
    const CanvasOp* co = fake->job().GetPage(0).findText(QStringLiteral("テスト商会"));
    ASSERT_NE(co, nullptr);
    // 2470 = 770 + 1700 and 2320 = 1960 + 360: the standard sender origin plus the offset of the
    // company line.
    EXPECT_EQ(QPoint(co->x1, co->y1), QPoint(2470, 2320));
}

TEST_F(EnvelopeCommandsTest, ClickWithTheLong3SettingPrintsTheLong3Envelope) {
    long3(true);
    ScriptedDialogs dlg;
    dlg.expect(kConfirm, 6);
    EXPECT_TRUE(envelope::SpeedButton18Click(w));
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_TRUE(printfWritten());
    const CanvasOp* co = fake->job().GetPage(0).findText(QStringLiteral("テスト商会"));
    ASSERT_NE(co, nullptr);
    // (2444, 1001) is the 長形3号 sender origin (723, 637) plus the company line's offsets, traced in
    // envelope_test.cpp.
    EXPECT_EQ(QPoint(co->x1, co->y1), QPoint(2444, 1001));
}

TEST_F(EnvelopeCommandsTest, HonorificNoticeThenConfirmation) {
    for (const QString& k : {QString(), QStringLiteral(" "), QStringLiteral("　")}) {
        keisyou = k;
        ScriptedDialogs dlg;
        // The notice is answered 0 and the confirmation 7. The command returns false, and the
        // checks after the loop show that no printer dialog opened.
        dlg.expect(kNotice, 0).expect(kConfirm, 7);
        EXPECT_FALSE(envelope::SpeedButton18Click(w));
        ASSERT_EQ(dlg.shown().size(), 2);
        EXPECT_EQ(dlg.shown()[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(dlg.shown()[0].button1, QStringLiteral("確認"));
        EXPECT_TRUE(dlg.shown()[0].button2.isEmpty());
    }
    // Declined: no printer dialog, nothing printed.
    EXPECT_EQ(fake->dialogsShown, 0);
    EXPECT_EQ(fake->jobsBegun, 0);

    // Two blanks are an honorific; the command goes on whatever the notice's answer.
    keisyou = QStringLiteral("  ");
    {
        ScriptedDialogs dlg;
        dlg.expect(kConfirm, 6);
        EXPECT_TRUE(envelope::SpeedButton18Click(w));
    }
    keisyou.clear();
    {
        ScriptedDialogs dlg;
        dlg.expect(kNotice, 0).expect(kConfirm, 6);
        EXPECT_TRUE(envelope::SpeedButton18Click(w));
    }
    // There are two jobs: one for the two-blank honorific, and one where the notice was shown and
    // the command still went on.
    EXPECT_EQ(fake->jobsEnded, 2);
}

TEST_F(EnvelopeCommandsTest, ClickWithCancelledPrinterDialogPrintsNothing) {
    // The fake printer dialog reports a cancel. The click still returns true after confirmation,
    // but no job begins and PRN_CANCEL stays set.
    fake->dialogAnswer = false;
    ScriptedDialogs dlg;
    dlg.expect(kConfirm, 6);
    PRN_CANCEL = true;
    EXPECT_TRUE(envelope::SpeedButton18Click(w));
    EXPECT_EQ(fake->dialogsShown, 1);
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_TRUE(PRN_CANCEL);
}

TEST_F(EnvelopeCommandsTest, LeftButtonOnlySetsTheCancelFlag) {
    PRN_CANCEL = false;
    // The left button returns false and opens neither a printer dialog nor a preview.
    EXPECT_FALSE(envelope::SpeedButton18MouseUp(w, Qt::LeftButton));
    EXPECT_TRUE(PRN_CANCEL);
    EXPECT_EQ(fake->dialogsShown, 0);
    EXPECT_EQ(previews, 0);
}

TEST_F(EnvelopeCommandsTest, RightButtonPreviewsWithTheFlagHeldWhileOpen) {
    keisyou.clear();  // no notice and no confirmation for a preview
    // The right button records the page into pp and shows it. It raises no honorific notice and no
    // confirmation.
    EXPECT_TRUE(envelope::SpeedButton18MouseUp(w, Qt::RightButton));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_EQ(pagesWhileOpen, 1);
    EXPECT_FALSE(FUUTOU_PREV);
    EXPECT_FALSE(PRN_CANCEL);
    EXPECT_EQ(fake->jobsBegun, 0);  // recorded, not printed
    EXPECT_FALSE(printfWritten());
}

TEST_F(EnvelopeCommandsTest, RightButtonWithCancelledDialogOpensNoPreview) {
    fake->dialogAnswer = false;
    // When the printer dialog is cancelled the handler returns false, leaves PRN_CANCEL set and
    // never raises FUUTOU_PREV.
    EXPECT_FALSE(envelope::SpeedButton18MouseUp(w, Qt::RightButton));
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(PRN_CANCEL);
    EXPECT_FALSE(FUUTOU_PREV);
}

TEST_F(EnvelopeCommandsTest, RightButtonWithLong3PreviewsLong3AndStoresTheChoice) {
    long3(true);
    EXPECT_TRUE(envelope::SpeedButton18MouseUp(w, Qt::RightButton));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(printfWritten());
    // The 長形3号 page is read from the preview store, because nothing went to the printer.
    const CanvasOp* co = pp.GetPage(0).findText(QStringLiteral("テスト商会"));
    ASSERT_NE(co, nullptr);
    EXPECT_EQ(QPoint(co->x1, co->y1), QPoint(2444, 1001));
}

TEST_F(EnvelopeCommandsTest, FlagIsClearedAlsoWhenThePreviewFails) {
    w.showPreview = [this] {
        flagWhileOpen = FUUTOU_PREV;
        throw std::runtime_error("preview failed");
    };
    // The exception reaches the caller, yet FUUTOU_PREV is cleared afterwards as it is on a normal
    // return.
    EXPECT_THROW(envelope::SpeedButton18MouseUp(w, Qt::RightButton), std::runtime_error);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(FUUTOU_PREV);
}

}  // namespace
