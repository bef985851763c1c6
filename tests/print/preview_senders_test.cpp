// The hand-off between senders and the preview window: the tag file, the registry, the
// preview command of a sender, and the main window's print dispatch.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>

#include "preview_support.h"
#include "print/page_view_widget.h"
#include "print/preview.h"
#include "print/preview_senders.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace previewtest;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Keeps the modal runner of one test.
struct RunnerScope {
    // Installs r as the modal runner for one test and keeps the runner it replaced; the destructor
    // restores that runner, so later tests never call this test's lambda.
    explicit RunnerScope(preview::ModalRunner r) : previous(preview::setModalRunner(std::move(r))) {}
    ~RunnerScope() { preview::setModalRunner(previous); }
    preview::ModalRunner previous;
};

}  // namespace

// Only the six listed tags, spelled exactly in upper case, survive; empty text, other case,
// surrounding spaces and unknown names all become ROOT.
TEST(PreviewSenderTag, Normalised) {
    struct Case {
        QString raw, want;
    } cases[] = {
        {"ROOT", "ROOT"},         {"SEQ", "SEQ"},         {"MOTO", "MOTO"},         {"NYUKIN", "NYUKIN"},
        {"SYUUKEI2", "SYUUKEI2"}, {"SYUUKEI", "SYUUKEI"}, {"", "ROOT"},             {"seq", "ROOT"},
        {"SEQ ", "ROOT"},         {" SEQ", "ROOT"},       {"SYUUKEI3", "ROOT"},     {"PREV", "ROOT"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::NormalizeSenderTag(c.raw), c.want) << c.raw.toStdString();
}

TEST(PreviewSenderTag, ReadAndWritten) {
    TempFolder t;
    // No file yet: ROOT.
    EXPECT_EQ(preview::ReadSenderTag(t.slashed()), preview::ROOT);
    // The tag file holds a single line with an empty key, ended by CR LF.
    ASSERT_TRUE(preview::WriteSenderTag(t.slashed(), preview::SYUUKEI2));
    EXPECT_EQ(readFile(t.file("PREV_SENDER.ixi")), QByteArray("[]=SYUUKEI2\r\n"));
    EXPECT_EQ(preview::ReadSenderTag(t.slashed()), preview::SYUUKEI2);
    // Rewritten whole, whatever it held.
    writeFile(t.file("PREV_SENDER.ixi"), "[x]=1\r\n[]=MOTO\r\n[]=SEQ\r\n");
    // With several entries, the value of the first empty-key line is read and lines with other
    // keys are skipped.
    EXPECT_EQ(preview::ReadSenderTag(t.slashed()), preview::MOTO);
    ASSERT_TRUE(preview::WriteSenderTag(t.slashed(), preview::ROOT));
    EXPECT_EQ(readFile(t.file("PREV_SENDER.ixi")), QByteArray("[]=ROOT\r\n"));
    // The name is matched without regard to case.
    QFile::remove(t.file("PREV_SENDER.ixi"));
    // The file is found even when its name differs from PREV_SENDER.ixi in case.
    writeFile(t.file("prev_sender.IXI"), "[]=NYUKIN\r\n");
    EXPECT_EQ(preview::ReadSenderTag(t.slashed()), preview::NYUKIN);
}

TEST(PreviewSenderRegistry, RegisterAndGo) {
    EXPECT_EQ(preview::sender(preview::SEQ), nullptr);
    int page = 4;
    {
        PreviewSender s;
        s.PREV_PAGE = &page;
        // The registration lasts only for this scope; when the block ends the SEQ entry goes, and
        // sender(SEQ) is null again.
        preview::SenderRegistration reg(preview::SEQ, s);
        ASSERT_NE(preview::sender(preview::SEQ), nullptr);
        EXPECT_EQ(preview::sender(preview::SEQ)->PREV_PAGE, &page);
        EXPECT_EQ(preview::sender(preview::MOTO), nullptr);
    }
    EXPECT_EQ(preview::sender(preview::SEQ), nullptr);
}

TEST(PreviewCommand, TagWrittenBeforeAndRootAfter) {
    FakePrinterInstalled printer;
    TempFolder t;
    ScriptedDialogs d;
    FakeSender seq(preview::SEQ);
    // RunPreview raises this flag before it calls the recording routine; the routine clears it to
    // report that the printer dialog was confirmed.
    bool PRN_CANCEL = false;
    bool cancelSetBeforeTwin = false;
    int runs = 0;
    // Replaces the modal loop: it inspects the window while the window is open, then closes it
    // through the close button as a user would.
    RunnerScope runner([&](TPREV& w) {
        ++runs;
        // While the window is open the file names the sender.
        EXPECT_EQ(readFile(t.file("PREV_SENDER.ixi")), QByteArray("[]=SEQ\r\n"));
        EXPECT_EQ(preview::PREV(), &w);
        EXPECT_TRUE(w.isModal());
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        // Before the window is shown, the sender's page is reset to 1 and its zoom to 0.75, so two
        // recorded pages read "1 / 2".
        EXPECT_EQ(seq.PREV_PAGE, 1);
        EXPECT_EQ(seq.PREV_ZOOM, 0.75);
        w.show();
        EXPECT_EQ(w.PDIS->text(), QStringLiteral("1 / 2"));
        EXPECT_NE(w.Image2->picture().page().findText(pageText(1)), nullptr);
        w.SpeedButton4Click();  // 閉じる
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    });
    // RunPreview returns true only when the window ran; afterwards the tag file names ROOT again
    // and PREV() is cleared.
    const bool shown = preview::RunPreview(preview::SEQ, t.slashed(), PRN_CANCEL, [&] {
        cancelSetBeforeTwin = PRN_CANCEL;
        recordDoc(seq.PP1, 2);
        PRN_CANCEL = false;  // the printer dialog was confirmed
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(cancelSetBeforeTwin);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(readFile(t.file("PREV_SENDER.ixi")), QByteArray("[]=ROOT\r\n"));
    EXPECT_EQ(preview::PREV(), nullptr);
    // The pages stay with the sender after the preview.
    EXPECT_EQ(seq.PP1.PageCount(), 2);
}

// The routine leaves PRN_CANCEL set, which counts as a cancelled dialog: no window runs, and
// neither the tag file nor a MetaFile is created.
TEST(PreviewCommand, CancelledPrinterDialogOpensNothing) {
    TempFolder t;
    ScriptedDialogs d;
    FakeSender seq(preview::SEQ);
    bool PRN_CANCEL = false;
    int runs = 0;
    RunnerScope runner([&](TPREV&) { ++runs; });
    EXPECT_FALSE(preview::RunPreview(preview::SEQ, t.slashed(), PRN_CANCEL, [] {}));
    EXPECT_TRUE(PRN_CANCEL);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(QFileInfo::exists(t.file("PREV_SENDER.ixi")));
    EXPECT_FALSE(QFileInfo::exists(t.file("MetaFile")));
}

// The main window's receipt and envelope previews leave the hand-off file alone.
TEST(PreviewCommand, WithoutTag) {
    FakePrinterInstalled printer;
    TempFolder t;
    ScriptedDialogs d;
    FakeSender root(preview::ROOT);
    writeFile(t.file("PREV_SENDER.ixi"), "[]=ROOT\r\n[x]=y\r\n");
    bool PRN_CANCEL = false;
    int runs = 0;
    RunnerScope runner([&](TPREV& w) {
        ++runs;
        EXPECT_EQ(w.SenderTag(), preview::ROOT);
    });
    // The final false keeps RunPreview away from the tag file, which stays byte for byte, extra
    // line included.
    EXPECT_TRUE(preview::RunPreview(
        preview::ROOT, t.slashed(), PRN_CANCEL,
        [&] {
            recordDoc(root.PP1, 1);
            PRN_CANCEL = false;
        },
        false));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(readFile(t.file("PREV_SENDER.ixi")), QByteArray("[]=ROOT\r\n[x]=y\r\n"));
}

// When the hand-off file cannot be written, the window still shows the sender that opened it.
TEST(PreviewCommand, UnwritableHandOffFile) {
    FakePrinterInstalled printer;
    TempFolder t;
    ScriptedDialogs d;
    FakeSender root(preview::ROOT);
    FakeSender seq(preview::SEQ);
    recordDoc(root.PP1, 3);
    recordDoc(seq.PP1, 2);
    // A folder with the tag file's name makes writing the file fail.
    ASSERT_TRUE(QDir(t.path()).mkdir("PREV_SENDER.ixi"));
    RunnerScope runner([&](TPREV& w) {
        EXPECT_EQ(w.SenderTag(), preview::SEQ);
        w.show();
        EXPECT_EQ(w.PDIS->text(), QStringLiteral("1 / 2"));
    });
    // ShowPreview resets the page of the sender it opens only: SEQ goes to 1, while ROOT's page is
    // not reset.
    preview::ShowPreview(preview::SEQ, t.slashed());
    EXPECT_EQ(seq.PREV_PAGE, 1);
    EXPECT_EQ(root.PREV_PAGE, 9);
}

TEST(PreviewRootPrint, ChosenByFlagsAndSettings) {
    struct Case {
        bool receipt, envelope;
        QByteArray printIni;  // empty: no PRINT.ixi
        const char* want;
    } cases[] = {
        {true, false, "[領収証小]=1\r\n", "receipt-small"},
        {true, false, "[領収証小]=0\r\n", "receipt"},
        {true, false, "", "receipt"},
        {true, false, "[領収証小]=1 \r\n", "receipt"},
        {true, true, "[領収証小]=1\r\n[封筒長形３号]=1\r\n", "receipt-small"},
        {false, true, "[封筒長形３号]=1\r\n", "envelope-3"},
        {false, true, "[封筒長形３号]=0\r\n", "envelope"},
        {false, true, "", "envelope"},
        {false, false, "[領収証小]=1\r\n[封筒長形３号]=1\r\n", "slip"},
        {false, false, "", "slip"},
    };
    // The receipt flag wins over the envelope flag. The small receipt and the No. 3 envelope are
    // chosen only when PRINT.ixi holds exactly 1 for their key, so 0, a trailing space or a
    // missing file fall back to the plain routine. With neither flag set, the slip is printed.
    for (const Case& c : cases) {
        TempFolder t;
        // PRINT.ixi is written in cp932 encoding, the settings keys being Japanese.
        if (!c.printIni.isEmpty()) writeFile(t.file("PRINT.ixi"), cp932::encode(QString::fromUtf8(c.printIni)));
        QStringList calls;
        auto routine = [&calls](const char* name) {
            return [&calls, name] {
                calls << QString::fromLatin1(name);
                // Print routines leave the hourglass up; the dispatch takes it away.
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            };
        };
        preview::RootPrintRoutines r;
        r.RYOSYUU_PREV = [&] { return c.receipt; };
        r.FUUTOU_PREV = [&] { return c.envelope; };
        r.PRINT_RYOSYUU = routine("receipt");
        r.PRINT_RYOSYUU_S = routine("receipt-small");
        r.FUUTOU = routine("envelope");
        r.FUUTOU3 = routine("envelope-3");
        // The slip routine sets no cursor, so the cursor check below also covers the slip branch.
        r.printSlip = [&calls] { calls << QStringLiteral("slip"); };
        preview::RootPrint(t.slashed(), r);
        EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.want)}) << c.printIni.toStdString();
        // RootPrint must take away the wait cursor the routine left; the loop after this check
        // clears any leftover so one case cannot affect the next.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.want;
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }
}

TEST(PreviewRootPrint, MissingRoutinesDoNothing) {
    TempFolder t;
    // The receipt flag is set but no print routine is given, so RootPrint must skip empty
    // functions rather than call them.
    preview::RootPrintRoutines r;
    r.RYOSYUU_PREV = [] { return true; };
    preview::RootPrint(t.slashed(), r);  // no receipt routine: nothing, no crash
    // With the flag cleared as well, dispatch reaches the slip branch, whose routine is also
    // missing.
    r.RYOSYUU_PREV = {};
    preview::RootPrint(t.slashed(), r);  // no slip routine either
    SUCCEED();
}
