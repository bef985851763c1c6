/*
 * Holds the one program-wide printer, which is created lazily as the Qt implementation and can be
 * swapped for another, together with a replaceable set-up dialog hook and a process-wide hourglass
 * flag. A printer routine first calls RunPreamble, which sets colour and orientation, applies the
 * remembered choice file, shows the dialog and writes the file back. It then calls OutputPages,
 * which sends the drawing either to a preview's page store or to the printer. On an exception the
 * routine ends through FailRun, which drops a broken recording and reports the message through
 * ReportFailure.
 */
#include "platform/printer_access.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/dialogs.h"
#include "platform/keyfile.h"
#include "platform/page_store.h"
#include "platform/printer_access_qt.h"

PrinterAccess::~PrinterAccess() = default;

namespace printer {

namespace {
std::unique_ptr<PrinterAccess>& slot() {
    static std::unique_ptr<PrinterAccess> p;
    return p;
}
SetupDialogHandler& dialogHandler() {
    static SetupDialogHandler h;
    return h;
}
bool busyShown = false;
}  // namespace

// An empty slot gets a fresh Qt printer, including right after setCurrent(nullptr), so current()
// never hands out a null reference.
PrinterAccess& current() {
    auto& p = slot();
    if (!p) p = std::make_unique<QtPrinterAccess>();
    return *p;
}

// The previous printer is moved out to the caller; if the caller drops it, it is destroyed and
// references taken from current() before the swap dangle.
std::unique_ptr<PrinterAccess> setCurrent(std::unique_ptr<PrinterAccess> p) {
    auto old = std::move(slot());
    slot() = std::move(p);
    return old;
}

SetupDialogHandler setSetupDialogHandler(SetupDialogHandler h) {
    SetupDialogHandler old = std::move(dialogHandler());
    dialogHandler() = std::move(h);
    return old;
}

// An empty handler falls back to the printer's own dialog; an installed one replaces it
// completely.
bool ExecuteSetupDialog(PrinterAccess& p) {
    if (dialogHandler()) return dialogHandler()(p);
    return p.ShowSetupDialog();
}

namespace {
bool haveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
// Window code may put the plain cursor back through Qt directly; the hourglass counts as
// shown only while it is still the cursor on top.
bool hourglassOnTop() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
}  // namespace

// The early return needs the flag set and the hourglass still on top, so if window code has
// removed it, a second call pushes it again. Without a GUI only the flag changes.
void ShowBusyCursor() {
    if (busyShown && (!haveGui() || hourglassOnTop())) return;
    if (haveGui()) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    busyShown = true;
}

void RestoreCursor() {
    if (!busyShown) return;
    // The override is popped only while it is still the hourglass, so a cursor that window code
    // pushed later is not taken away; the flag is cleared either way.
    if (haveGui() && hourglassOnTop()) QGuiApplication::restoreOverrideCursor();
    busyShown = false;
}

bool BusyCursorShown() { return busyShown; }

}  // namespace printer

void GetPrinterMetrics(TPrinterMetrics& m) { m = printer::current().Metrics(); }

namespace choicefile {

const ChoiceFile PRINT24{QStringLiteral("PRINT24.ixi"), QStringLiteral("[ORIENT]="), QStringLiteral("[PRINTER]="),
                         QStringLiteral("[PAPER]=")};
const ChoiceFile PRINT7{QStringLiteral("PRINT7.ixi"), QStringLiteral("[ORIENT]="), QStringLiteral("[PRINTER]="),
                        QStringLiteral("[PAPER]=")};
const ChoiceFile PRINTF{QStringLiteral("PRINTF.ixi"), QStringLiteral("[封筒ORIENT]="),
                        QStringLiteral("[封筒PRINTER]="), QStringLiteral("[封筒PAPER]=")};

void Apply(PrinterAccess& p, const QString& folder, const ChoiceFile& f, bool envelope) {
    // Each step on its own: a printer that went away or a paper the new printer lacks must not
    // keep the other remembered values from being applied.
    try {
        // A missing or non-numeric value reads as -1: for the printer that selects the default
        // printer, while for the paper it throws and the throw is swallowed.
        p.SetIndex(printunits::toIntDef(keyfile::INI_IN(folder, f.file, f.printerKey), -1));
    } catch (const std::exception&) {
    }
    try {
        p.SetPaperSizeIndex(printunits::toIntDef(keyfile::INI_IN(folder, f.file, f.paperKey), -1));
    } catch (const std::exception&) {
    }
    try {
        // Any value other than "1" gives portrait.
        p.SetOrientation(keyfile::INI_IN(folder, f.file, f.orientKey) == QLatin1String("1"));
    } catch (const std::exception&) {
    }
    if (envelope) p.SetOrientation(true);
}

bool Write(PrinterAccess& p, const QString& folder, const ChoiceFile& f) {
    return keyfile::write(folder, f.file,
                          {{f.orientKey, p.GetOrientation() ? QStringLiteral("1") : QStringLiteral("0")},
                           {f.printerKey, QString::number(p.GetIndex())},
                           {f.paperKey, QString::number(p.GetPaperSizeIndex())}});
}

}  // namespace choicefile

namespace printjob {

// The remembered orientation step runs after preamble.landscape, so a value read from the file
// decides the orientation.
bool RunPreamble(PrinterAccess& p, const QString& folder, const Preamble& preamble) {
    if (preamble.colourSwitch) {
        if (p.SupportedSettings() & PrinterAccess::kSupportsColor) p.SetColor(true);
        p.ApplySettings();
    }
    p.SetOrientation(preamble.landscape);
    if (preamble.choice) choicefile::Apply(p, folder, *preamble.choice, preamble.envelope);
    p.ApplySettings();
    // On cancel, nothing has been written yet and the hourglass is not shown.
    if (!printer::ExecuteSetupDialog(p)) return false;
    if (preamble.busyCursorAfterOk) printer::ShowBusyCursor();
    if (preamble.choice && !choicefile::Write(p, folder, *preamble.choice) && preamble.reportWriteFailure)
        throw PrinterError(QStringLiteral("%1 に書き込めませんでした。").arg(preamble.choice->file));
    return true;
}

void PrintPages(PrinterAccess& p, const std::function<void(PageTarget&)>& draw) {
    p.BeginDoc();
    try {
        draw(p);
        p.EndDoc();
    } catch (...) {
        try {
            // Abort runs only while a job is still open, and its own errors are swallowed so that
            // the original exception is the one rethrown.
            if (p.Printing()) p.Abort();
        } catch (...) {
        }
        throw;
    }
}

void RecordPages(TPrintPreview& store, const std::function<void(PageTarget&)>& draw) {
    store.BeginDoc();
    try {
        draw(store);
        store.EndDoc();
    } catch (...) {
        store.Abort();
        throw;
    }
}

void OutputPages(PrinterAccess& p, TPrintPreview* preview, const std::function<void(PageTarget&)>& draw) {
    if (preview) RecordPages(*preview, draw);
    else PrintPages(p, draw);
}

void ReportFailure(const std::exception& e) {
    printer::RestoreCursor();
    QString msg = QString::fromUtf8(e.what());
    // An exception with an empty what() still gives the user a message.
    if (msg.isEmpty()) msg = QStringLiteral("印刷できませんでした。");
    dialogs::notice(msg);
}

bool FailRun(const std::exception& e, TPrintPreview* preview, bool* PRN_CANCEL) {
    if (preview) {
        preview->Abort();
        // The cancel flag goes up only when a preview store is given.
        if (PRN_CANCEL) *PRN_CANCEL = true;
    }
    ReportFailure(e);
    return false;
}

}  // namespace printjob
