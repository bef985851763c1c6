#pragma once
// The printer as the print routines see it: one program-wide printer-settings object that
// lists printers and paper sizes by index (-1 = the default printer), holds orientation and
// colour, makes them effective (ApplySettings), tells the printable extent and resolution,
// and runs print jobs page by page on its canvas. The real one works through Qt's printing
// (CUPS); tests install a fake one.
//
// Also here: the remembered printer choice files (PRINT24.ixi, PRINT7.ixi, PRINTF.ixi), the
// printer set-up dialog hook, the hourglass cursor of the print routines and the common
// preamble every printer routine runs before it draws.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/canvas.h"
#include "platform/print_units.h"

class TPrintPreview;

// A failure of the printer-settings object or of a print job.
class PrinterError : public std::runtime_error {
public:
    explicit PrinterError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class PrinterAccess : public PageTarget {
public:
    // Bit of SupportedSettings(): the printer can print in colour.
    static constexpr unsigned kSupportsColor = 0x100;

    ~PrinterAccess() override;

    // Printers known to the system, in index order.
    virtual QStringList PrinterNames() = 0;
    // Index of the selected printer in PrinterNames(); -1 when none is known.
    virtual int GetIndex() = 0;
    // Selects a printer; -1 selects the system's default printer. An index outside the list
    // throws PrinterError and changes nothing.
    virtual void SetIndex(int index) = 0;

    // Paper sizes of the selected printer, in index order.
    virtual QStringList PaperNames() = 0;
    virtual int GetPaperSizeIndex() = 0;
    // -1 or an index outside the list throws PrinterError and leaves the paper as it is.
    virtual void SetPaperSizeIndex(int index) = 0;

    // true = landscape.
    virtual bool GetOrientation() = 0;
    virtual void SetOrientation(bool landscape) = 0;

    virtual unsigned SupportedSettings() = 0;
    // A layout's colour switch. A job prints in the printer's own colour mode; SetColor(true)
    // turns colour on for the job in hand where the printer has it.
    virtual void SetColor(bool on) = 0;

    // Makes printer, paper, orientation and colour effective for printing.
    virtual void ApplySettings() = 0;

    // Printable area of the applied set-up, device pixels.
    virtual QSize PageExtent() = 0;
    int PageWidth() { return PageExtent().width(); }
    int PageHeight() { return PageExtent().height(); }
    // Resolution in dots per inch (x, y).
    virtual QPoint Resolution() = 0;
    // Page geometry of the applied set-up.
    virtual TPrinterMetrics Metrics() = 0;

    // The system's printer set-up dialog on the current choice; true when confirmed. After it
    // the object reflects the user's choice. Reached through ExecuteSetupDialog.
    virtual bool ShowSetupDialog() = 0;

    // Print job: begin (no title), further pages, end; Abort drops a job that failed.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    virtual bool Printing() = 0;
    // The canvas of the job's current page; pixels of the printable area, fonts at the
    // printer's resolution.
    virtual Canvas& JobCanvas() = 0;

    // PageTarget
    Canvas& pageCanvas() override { return JobCanvas(); }
    void nextPage() override { NewPage(); }
};

namespace printer {

// The program-wide printer (created on first use: the Qt printer).
PrinterAccess& current();
// Replaces it (tests install a fake); returns the one it replaced.
std::unique_ptr<PrinterAccess> setCurrent(std::unique_ptr<PrinterAccess> p);

// Installs the function that shows the printer set-up dialog; returns the previous one. The
// default shows the printer's own dialog (PrinterAccess::ShowSetupDialog).
using SetupDialogHandler = std::function<bool(PrinterAccess&)>;
SetupDialogHandler setSetupDialogHandler(SetupDialogHandler h);
// Shows the set-up dialog; true when confirmed with OK.
bool ExecuteSetupDialog(PrinterAccess& p);

// The hourglass of the print routines, shown at most once; RestoreCursor takes it away (also
// after a failure), so the cursor never stays busy.
void ShowBusyCursor();
void RestoreCursor();
bool BusyCursorShown();

}  // namespace printer

// Fills the record from the current printer.
void GetPrinterMetrics(TPrinterMetrics& m);

// A remembered printer choice: file and its three keys.
struct ChoiceFile {
    QString file;
    QString orientKey;
    QString printerKey;
    QString paperKey;
};

namespace choicefile {

extern const ChoiceFile PRINT24;  // A4 documents and the small receipt
extern const ChoiceFile PRINT7;   // A5 modes
extern const ChoiceFile PRINTF;   // the 長形3号 envelope

// Applies the remembered choice in three separately guarded steps (printer, paper,
// orientation); a missing file or a value the printer rejects is ignored. With `envelope`,
// landscape is forced after the orientation step.
void Apply(PrinterAccess& p, const QString& folder, const ChoiceFile& f, bool envelope = false);
// Rewrites the file whole from the printer: orientation ("1" landscape), printer index,
// paper-size index, in this order. false when the file cannot be written.
bool Write(PrinterAccess& p, const QString& folder, const ChoiceFile& f);

}  // namespace choicefile

namespace printjob {

// What a printer routine or its preview twin runs before it draws.
struct Preamble {
    const ChoiceFile* choice = &choicefile::PRINT24;  // nullptr: no remembered choice
    bool landscape = false;
    bool colourSwitch = true;       // switch colour on where the printer supports it
    bool reportWriteFailure = true; // a failed choice-file write ends the run with an error
    bool busyCursorAfterOk = false; // show the hourglass once the dialog is confirmed
    bool envelope = false;          // the 長形3号 envelope's orientation rule
};

// Colour switch, orientation, remembered choice, apply, set-up dialog, choice file written.
// false when the user cancelled the dialog (nothing changed on disk). Failures throw.
bool RunPreamble(PrinterAccess& p, const QString& folder, const Preamble& preamble);

// Draws a whole job on the printer: BeginDoc, draw (which calls nextPage() between pages),
// EndDoc. Any failure aborts the job and throws on.
void PrintPages(PrinterAccess& p, const std::function<void(PageTarget&)>& draw);

// Records a whole run into the page store: BeginDoc (for the current printer), draw, EndDoc.
// Any failure ends the recording (the store stays usable for the next run) and throws on.
void RecordPages(TPrintPreview& store, const std::function<void(PageTarget&)>& draw);

// RecordPages into the preview's store when one is given, else PrintPages on the printer.
void OutputPages(PrinterAccess& p, TPrintPreview* preview, const std::function<void(PageTarget&)>& draw);

// Ends a failed run for the user: the hourglass goes away and the message is shown.
void ReportFailure(const std::exception& e);

// The end of a printer routine that failed: with a preview's page store, the store drops the
// broken run (no preview of it; the next run starts clean) and the cancel flag goes up; then
// ReportFailure. Gives false, the routine's result.
bool FailRun(const std::exception& e, TPrintPreview* preview = nullptr, bool* PRN_CANCEL = nullptr);

}  // namespace printjob
