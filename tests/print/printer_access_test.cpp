#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QGuiApplication>

#include <QPageLayout>
#include <QPrinter>

#include "platform/keyfile.h"
#include "platform/printer_access_qt.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::readAll;
using printtest::writeKeyFile;
using testsupport::TempFolder;

TEST(ChoiceFile, AppliedInThreeSteps) {
    TempFolder t;
    FakePrinter p;
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=1", "[PRINTER]=1", "[PAPER]=2"});
    choicefile::Apply(p, t.path(), choicefile::PRINT24);
    EXPECT_EQ(p.calls, QStringList({"SetIndex(1)", "SetPaperSizeIndex(2)", "SetOrientation(1)"}));
    EXPECT_EQ(p.GetIndex(), 1);
    EXPECT_EQ(p.GetPaperSizeIndex(), 2);
    EXPECT_TRUE(p.GetOrientation());
}

TEST(ChoiceFile, MissingFileGivesDefaultPrinterSamePaperPortrait) {
    TempFolder t;
    FakePrinter p;
    p.defaultPrinter = 1;
    p.SetPaperSizeIndex(3);
    p.SetOrientation(true);
    p.calls.clear();
    choicefile::Apply(p, t.path(), choicefile::PRINT24);
    EXPECT_EQ(p.calls, QStringList({"SetIndex(-1)", "SetPaperSizeIndex(-1)", "SetOrientation(0)"}));
    EXPECT_EQ(p.GetIndex(), 1);
    EXPECT_EQ(p.GetPaperSizeIndex(), 3) << "a rejected paper leaves the paper as it is";
    EXPECT_FALSE(p.GetOrientation());
}

TEST(ChoiceFile, BadValuesAreIgnoredStepByStep) {
    TempFolder t;
    FakePrinter p;
    // Unknown printer index: rejected, yet the paper and the orientation still apply.
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=2", "[PRINTER]=9", "[PAPER]=1"});
    choicefile::Apply(p, t.path(), choicefile::PRINT24);
    EXPECT_EQ(p.GetIndex(), 0);
    EXPECT_EQ(p.GetPaperSizeIndex(), 1);
    EXPECT_FALSE(p.GetOrientation()) << "any orientation value but 1 is portrait";

    // A printer value that is not a number selects the default printer.
    FakePrinter q;
    q.defaultPrinter = 1;
    q.SetIndex(0);
    writeKeyFile(t.file("PRINT24.ixi"), {"[PRINTER]=abc"});
    choicefile::Apply(q, t.path(), choicefile::PRINT24);
    EXPECT_EQ(q.GetIndex(), 1);
}

TEST(ChoiceFile, EnvelopeKeysAndForcedLandscape) {
    TempFolder t;
    FakePrinter p;
    writeKeyFile(t.file("PRINTF.ixi"), {"[封筒ORIENT]=0", "[封筒PRINTER]=1", "[封筒PAPER]=3"});
    choicefile::Apply(p, t.path(), choicefile::PRINTF, true);
    EXPECT_EQ(p.GetIndex(), 1);
    EXPECT_EQ(p.GetPaperSizeIndex(), 3);
    EXPECT_TRUE(p.GetOrientation());
    EXPECT_TRUE(choicefile::Write(p, t.path(), choicefile::PRINTF));
    EXPECT_EQ(readAll(t.file("PRINTF.ixi")),
              cp932::encode(QStringLiteral("[封筒ORIENT]=1\r\n[封筒PRINTER]=1\r\n[封筒PAPER]=3\r\n")));
}

TEST(ChoiceFile, WrittenWholeInTheFixedOrder) {
    TempFolder t;
    FakePrinter p;
    writeKeyFile(t.file("print24.IXI"), {"[PAPER]=0", "[EXTRA]=x", "[PRINTER]=0", "[ORIENT]=0"});
    p.SetIndex(1);
    p.SetPaperSizeIndex(2);
    p.SetOrientation(true);
    EXPECT_TRUE(choicefile::Write(p, t.path(), choicefile::PRINT24));
    // The existing file is found whatever the case of its name, and rewritten whole.
    EXPECT_EQ(readAll(t.file("print24.IXI")), QByteArray("[ORIENT]=1\r\n[PRINTER]=1\r\n[PAPER]=2\r\n"));
}

TEST(Preamble, CallsInOrderAndChoiceWrittenAfterOk) {
    TempFolder t;
    FakePrinterScope fake;
    writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=0", "[PRINTER]=1", "[PAPER]=0"});
    fake->onDialog = [](FakePrinter& p) {
        // The user picks the other paper in the dialog.
        p.SetPaperSizeIndex(1);
    };
    printjob::Preamble pre;
    ASSERT_TRUE(printjob::RunPreamble(*fake, t.path(), pre));
    EXPECT_EQ(fake->calls, QStringList({"SetColor(1)", "ApplySettings", "SetOrientation(0)", "SetIndex(1)",
                                        "SetPaperSizeIndex(0)", "SetOrientation(0)", "ApplySettings",
                                        "ShowSetupDialog", "SetPaperSizeIndex(1)"}));
    EXPECT_TRUE(fake->colour());
    EXPECT_EQ(readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=1\r\n[PAPER]=1\r\n"));
}

TEST(Preamble, NoColourSwitchWhereThePrinterHasNoColour) {
    TempFolder t;
    FakePrinterScope fake;
    fake->colourCapable = false;
    printjob::Preamble pre;
    ASSERT_TRUE(printjob::RunPreamble(*fake, t.path(), pre));
    EXPECT_FALSE(fake->calls.contains("SetColor(1)"));
    EXPECT_EQ(fake->calls.first(), "ApplySettings");
    EXPECT_FALSE(fake->colour());

    // The preview twins skip the colour switch altogether.
    FakePrinter q;
    printjob::Preamble twin;
    twin.colourSwitch = false;
    ASSERT_TRUE(printjob::RunPreamble(q, t.path(), twin));
    EXPECT_EQ(q.calls.first(), "SetOrientation(0)");
}

TEST(Preamble, CancelChangesNoFile) {
    TempFolder t;
    FakePrinterScope fake;
    fake->dialogAnswer = false;
    printjob::Preamble pre;
    EXPECT_FALSE(printjob::RunPreamble(*fake, t.path(), pre));
    EXPECT_FALSE(QFile::exists(t.file("PRINT24.ixi")));

    writeKeyFile(t.file("PRINT24.ixi"), {"[PAPER]=3", "[X]=1"});
    const QByteArray before = readAll(t.file("PRINT24.ixi"));
    EXPECT_FALSE(printjob::RunPreamble(*fake, t.path(), pre));
    EXPECT_EQ(readAll(t.file("PRINT24.ixi")), before);
    EXPECT_EQ(fake->jobsBegun, 0);
}

TEST(Preamble, WriteFailureEndsThePrinterRoutineButNotTheTwin) {
    TempFolder t;
    FakePrinterScope fake;
    ASSERT_TRUE(QDir(t.path()).mkdir("PRINT24.ixi"));  // a folder in the way: the file cannot be written
    printjob::Preamble pre;
    try {
        printjob::RunPreamble(*fake, t.path(), pre);
        ADD_FAILURE() << "no error";
    } catch (const PrinterError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PRINT24.ixi に書き込めませんでした。"));
    }
    printjob::Preamble twin;
    twin.colourSwitch = false;
    twin.reportWriteFailure = false;
    EXPECT_TRUE(printjob::RunPreamble(*fake, t.path(), twin));
}

TEST(Preamble, SetupDialogHookAnswersForThePrinter) {
    TempFolder t;
    FakePrinterScope fake;
    int asked = 0;
    auto previous = printer::setSetupDialogHandler([&asked](PrinterAccess&) {
        ++asked;
        return false;
    });
    printjob::Preamble pre;
    EXPECT_FALSE(printjob::RunPreamble(*fake, t.path(), pre));
    printer::setSetupDialogHandler(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fake->dialogsShown, 0);
}

TEST(PrintJob, FailureAbortsTheJob) {
    FakePrinterScope fake;
    fake->ApplySettings();
    EXPECT_THROW(printjob::PrintPages(*fake,
                                      [](PageTarget& t) {
                                          t.pageCanvas().TextOut(0, 0, "1");
                                          throw std::runtime_error("broken");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(fake->jobsAborted, 1);
    EXPECT_FALSE(fake->Printing());
    // The next job runs normally.
    printjob::PrintPages(*fake, [](PageTarget& t) {
        t.pageCanvas().TextOut(0, 0, "1");
        t.nextPage();
        t.pageCanvas().TextOut(0, 0, "2");
    });
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_EQ(fake->job().PageCount(), 2);
}

TEST(PrintJob, FailedRecordingLeavesTheStoreUsable) {
    FakePrinterScope fake;
    TPrintPreview pp;
    EXPECT_THROW(printjob::RecordPages(pp, [](PageTarget&) { throw PrinterError("x"); }), PrinterError);
    EXPECT_FALSE(pp.Printing());
    printjob::RecordPages(pp, [](PageTarget& t) { t.pageCanvas().TextOut(1, 1, "ok"); });
    EXPECT_EQ(pp.PageCount(), 1);
    EXPECT_NE(pp.GetPage(0).findText("ok"), nullptr);
}

TEST(PrintJob, ReportFailureRestoresTheCursorAndTellsTheUser) {
    testsupport::ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("印刷を開始できませんでした。"));
    printer::ShowBusyCursor();
    EXPECT_TRUE(printer::BusyCursorShown());
    printjob::ReportFailure(PrinterError(QStringLiteral("印刷を開始できませんでした。")));
    EXPECT_FALSE(printer::BusyCursorShown());
}

TEST(PrintJob, HourglassShowsAgainAfterOthersTookTheOverrideCursorAway) {
    // Window code that ends a command puts the plain cursor back through Qt directly; the
    // next print routine must still get its hourglass, and restoring it must not pop a
    // cursor somebody else set.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    printer::ShowBusyCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::restoreOverrideCursor();
    printer::ShowBusyCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is shown again";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    printer::RestoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(printer::BusyCursorShown());

    // Taken away again while shown: restoring leaves the cursor stack alone.
    printer::ShowBusyCursor();
    QGuiApplication::restoreOverrideCursor();
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    printer::RestoreCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QGuiApplication::restoreOverrideCursor();
}

namespace {
// Qt's printer over printers of our own: two printers with different paper lists.
class TwoPrinters : public QtPrinterAccess {
public:
    TwoPrinters() { qprinter().setPageSize(QPageSize(QPageSize::A4)); }
    // What the set-up dialog hands back: a printer, or a PDF file.
    void choose(const QString& printer, const QString& pdf = {}) { takeBackChoice(pdf, printer); }
    int listed = 0;

protected:
    QStringList systemPrinterNames() override {
        ++listed;
        return {QStringLiteral("Laser"), QStringLiteral("Label")};
    }
    QString systemDefaultPrinter() override { return QStringLiteral("Laser"); }
    QList<QPageSize> systemPapers(const QString& printer) override {
        if (printer == QLatin1String("Laser"))
            return {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5), QPageSize(QPageSize::B5)};
        return {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4), QPageSize(QPageSize::A3)};
    }
};
}  // namespace

TEST(QtPrinterChoice, PaperIndexBelongsToItsPrinter) {
    struct Case {
        const char* name;
        QStringList file;       // PRINT24.ixi
        int paper;              // GetPaperSizeIndex after the choice
        QPageSize::PageSizeId applied;
    };
    const Case cases[] = {
        // The same printer again: the paper chosen for it stays when the file's is refused.
        {"same printer, paper refused", {"[PRINTER]=0", "[PAPER]=9"}, 2, QPageSize::B5},
        // Another printer: B5's index would be A3 there; the printer keeps its own paper.
        {"other printer, paper refused", {"[PRINTER]=1", "[PAPER]=9"}, 1, QPageSize::A4},
        {"other printer, no paper", {"[PRINTER]=1"}, 1, QPageSize::A4},
        {"other printer, paper given", {"[PRINTER]=1", "[PAPER]=2"}, 2, QPageSize::A3},
        {"default printer again", {"[PRINTER]=-1", "[PAPER]=9"}, 2, QPageSize::B5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        TwoPrinters p;
        p.SetPaperSizeIndex(2);  // B5 on Laser, pending
        writeKeyFile(t.file("PRINT24.ixi"), c.file);
        choicefile::Apply(p, t.path(), choicefile::PRINT24);
        EXPECT_EQ(p.GetPaperSizeIndex(), c.paper);
        p.ApplySettings();
        EXPECT_EQ(p.qprinter().pageLayout().pageSize().id(), c.applied);
    }
}

TEST(QtPrinterChoice, PrinterListIndependentOfPdfOutput) {
    TempFolder t;
    TwoPrinters p;
    p.setPdfOutput(t.file("first.pdf"));
    // The first print goes into a file: no printer index, yet the list is the system's.
    EXPECT_EQ(p.GetIndex(), -1);
    EXPECT_EQ(p.PrinterNames(), (QStringList{"Laser", "Label"}));
    // A real printer chosen afterwards is found in the list and remembered by its index.
    p.choose(QStringLiteral("Label"));
    EXPECT_FALSE(p.pdfOutput());
    EXPECT_EQ(p.GetIndex(), 1);
    EXPECT_TRUE(choicefile::Write(p, t.path(), choicefile::PRINT24));
    EXPECT_EQ(readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=1\r\n[PAPER]=1\r\n"));
    p.SetIndex(0);
    EXPECT_EQ(p.GetIndex(), 0);
    EXPECT_EQ(p.listed, 1) << "the list is read once";
}

namespace {
// Qt's printer over three printers of our own: one that prints colour unless told otherwise,
// one that has colour but prints greys by default, one without colour. Jobs go into a PDF
// file, so that they run without a print system.
class ColourPrinters : public QtPrinterAccess {
public:
    explicit ColourPrinters(const QString& file) {
        qprinter().setPageSize(QPageSize(QPageSize::A4));
        qprinter().setOutputFileName(file);
    }
    void choose(const QString& printer) { takeBackChoice({}, printer); }
    // A job of one page with one red square.
    void job() {
        BeginDoc();
        JobCanvas().Brush.Color = 0x0000FF;
        JobCanvas().FillRect(QRect(0, 0, 100, 100));
        EndDoc();
    }
    QPrinter::ColorMode mode() { return qprinter().colorMode(); }

protected:
    QStringList systemPrinterNames() override {
        return {QStringLiteral("Colour"), QStringLiteral("Greys"), QStringLiteral("Mono")};
    }
    QString systemDefaultPrinter() override { return QStringLiteral("Colour"); }
    QList<QPageSize> systemPapers(const QString&) override { return {QPageSize(QPageSize::A4)}; }
    ColourModes systemColourModes(const QString& printer) override {
        if (printer == QLatin1String("Colour")) return {true, true};
        if (printer == QLatin1String("Greys")) return {true, false};
        return {false, false};
    }
};
}  // namespace

// A job prints in the printer's own colour mode; a layout's colour switch only turns colour
// on, and only where the printer has it.
TEST(QtPrinterColour, JobStartsFromThePrintersOwnColourMode) {
    struct Case {
        int printer;  // index in the list; -1 the default printer
        bool colourSwitch;
        QPrinter::ColorMode mode;
    };
    const Case cases[] = {
        {-1, false, QPrinter::Color},    {0, false, QPrinter::Color},     {0, true, QPrinter::Color},
        {1, false, QPrinter::GrayScale}, {1, true, QPrinter::Color},      {2, false, QPrinter::GrayScale},
        {2, true, QPrinter::GrayScale},
    };
    TempFolder t;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "printer " << c.printer << ", switch " << c.colourSwitch);
        ColourPrinters p(t.file("job.pdf"));
        p.SetIndex(c.printer);
        if (c.colourSwitch && (p.SupportedSettings() & PrinterAccess::kSupportsColor)) p.SetColor(true);
        p.ApplySettings();
        p.SetOrientation(false);
        p.ApplySettings();  // the preamble applies twice; the second keeps the colour
        EXPECT_EQ(p.mode(), c.mode);
        p.job();
        EXPECT_EQ(p.mode(), c.mode) << "the job ran in the applied mode";
    }
}

TEST(QtPrinterColour, WhatAJobChoseEndsWithIt) {
    TempFolder t;
    ColourPrinters p(t.file("job.pdf"));
    // A layout that switches colour on, on the printer that prints greys by default.
    p.SetIndex(1);
    p.SetColor(true);
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::Color);
    p.job();
    // The next layout does not switch: its job is grey again.
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::GrayScale);

    // The switch holds for the printer the job ends up on, where that one has colour.
    p.SetIndex(0);
    p.SetColor(true);
    p.SetIndex(1);
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::Color);
    p.SetIndex(2);
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::GrayScale);
    p.job();

    // Greys chosen in the set-up dialog on the colour printer hold for that job only.
    p.SetIndex(0);
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::Color);
    p.qprinter().setColorMode(QPrinter::GrayScale);  // what the dialog does on OK
    p.choose(QStringLiteral("Colour"));
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::GrayScale);
    p.job();
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::Color);

    // A job that failed ends as well.
    p.SetIndex(1);
    p.SetColor(true);
    p.ApplySettings();
    p.BeginDoc();
    p.Abort();
    p.ApplySettings();
    EXPECT_EQ(p.mode(), QPrinter::GrayScale);
}

// A PC whose print system names no default printer: a remembered choice of "the default
// printer" (-1) leaves the job on the printer last applied, and the colour switch holds for
// that one as for any other.
TEST(QtPrinterColour, WithoutADefaultPrinterTheJobKeepsThePrinterItGoesTo) {
    class NoDefault : public ColourPrinters {
    public:
        using ColourPrinters::ColourPrinters;

    protected:
        QString systemDefaultPrinter() override { return {}; }
    };
    TempFolder t;
    for (int printer : {0, 1, 2}) {
        SCOPED_TRACE(printer);
        NoDefault p(t.file("job.pdf"));
        p.SetIndex(printer);
        if (p.SupportedSettings() & PrinterAccess::kSupportsColor) p.SetColor(true);
        p.ApplySettings();
        p.SetOrientation(false);
        p.SetIndex(-1);  // the remembered choice
        p.ApplySettings();
        EXPECT_EQ(p.mode(), printer == 2 ? QPrinter::GrayScale : QPrinter::Color);
    }
}

// Printing into a file is printing in colour; the fake printer follows the same rule as the
// real one.
TEST(QtPrinterColour, FileAndFakePrinter) {
    TempFolder t;
    QtPrinterAccess file;
    file.setPdfOutput(t.file("file.pdf"));
    file.ApplySettings();
    EXPECT_EQ(file.qprinter().colorMode(), QPrinter::Color);

    FakePrinter fake;
    fake.defaultColour = true;
    fake.ApplySettings();
    EXPECT_TRUE(fake.colour());
    fake.defaultColour = false;
    fake.SetColor(true);
    fake.ApplySettings();
    EXPECT_TRUE(fake.colour());
    fake.BeginDoc();
    fake.EndDoc();
    fake.ApplySettings();
    EXPECT_FALSE(fake.colour()) << "the switch ends with the job";
    fake.colourCapable = false;
    fake.defaultColour = true;
    fake.SetColor(true);
    fake.ApplySettings();
    EXPECT_FALSE(fake.colour());
}
