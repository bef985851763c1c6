/*
 * Plays the printer for tests by keeping two set-ups. The setters change chosen_, while
 * ApplySettings or a confirmed dialog copies it into applied_, and Metrics, PageExtent and
 * BeginDoc read only applied_. The colour switch is an optional that each finished or aborted job
 * clears, so every job starts in the printer's own mode. Every call is appended to calls, and the
 * pages go into job_.
 */
#include "platform/printer_access_fake.h"

// A4 printable width is 2976 − 49 − 49 = 2878 and height 4209 − 71 − 72 = 4066.
FakePrinter::FakePrinter() {
    // Physical sizes at 360 dpi; the printable area leaves 49/71 pixels at the left/top and
    // about as much on the other sides, which makes A4 exactly 2878 × 4066.
    papers = {{QStringLiteral("A4"), 2976, 4209},
              {QStringLiteral("A5"), 2098, 2976},
              {QStringLiteral("B5"), 2580, 3643},
              {QStringLiteral("Letter"), 3060, 3960}};
    chosen_.printer = defaultPrinter;
    // Metrics works before any ApplySettings.
    applied_ = chosen_;
}

int FakePrinter::GetIndex() { return chosen_.printer; }

void FakePrinter::SetIndex(int index) {
    calls << QStringLiteral("SetIndex(%1)").arg(index);
    // Only -1 means the default printer; other negatives throw.
    if (index == -1) {
        chosen_.printer = defaultPrinter;
        return;
    }
    if (index < 0 || index >= printers.size()) throw PrinterError(QStringLiteral("printer index out of range"));
    chosen_.printer = index;
}

QStringList FakePrinter::PaperNames() {
    QStringList r;
    for (const Paper& p : papers) r << p.name;
    return r;
}

int FakePrinter::GetPaperSizeIndex() { return chosen_.paper; }

void FakePrinter::SetPaperSizeIndex(int index) {
    calls << QStringLiteral("SetPaperSizeIndex(%1)").arg(index);
    // Unlike SetIndex, -1 is out of range here.
    if (index < 0 || index >= papers.size()) throw PrinterError(QStringLiteral("paper index out of range"));
    chosen_.paper = index;
}

bool FakePrinter::GetOrientation() { return chosen_.landscape; }

void FakePrinter::SetOrientation(bool landscape) {
    calls << QStringLiteral("SetOrientation(%1)").arg(landscape ? 1 : 0);
    chosen_.landscape = landscape;
}

unsigned FakePrinter::SupportedSettings() { return colourCapable ? kSupportsColor : 0u; }

void FakePrinter::SetColor(bool on) {
    calls << QStringLiteral("SetColor(%1)").arg(on ? 1 : 0);
    // SetColor(false) changes nothing.
    if (on) chosen_.colour = true;
}

void FakePrinter::ApplySettings() {
    calls << QStringLiteral("ApplySettings");
    applied_ = chosen_;
    appliedColour_ = colourCapable && chosen_.colour.value_or(defaultColour);
}

QSize FakePrinter::PageExtent() {
    const TPrinterMetrics m = Metrics();
    return QSize(m.HorzRes, m.VertRes);
}

TPrinterMetrics FakePrinter::Metrics() {
    // The index is clamped into the paper list.
    const Paper& p = papers.at(qBound(0, applied_.paper, int(papers.size()) - 1));
    int pw = p.physicalWidth;
    int ph = p.physicalHeight;
    // Margins: 49 left, 49 right, 71 top, 72 bottom (portrait).
    int hw = pw - kOffsetX - 49;
    int vh = ph - kOffsetY - 72;
    int ox = kOffsetX;
    int oy = kOffsetY;
    // Landscape A4: pw 4209, hw 4209 − 71 − 72 = 4066, vh 2976 − 49 − 49 = 2878, origin (71, 49).
    if (applied_.landscape) {
        std::swap(pw, ph);
        hw = pw - kOffsetY - 72;
        vh = ph - kOffsetX - 49;
        ox = kOffsetY;
        oy = kOffsetX;
    }
    return TPrinterMetrics::fromDevice(kDpi, kDpi, hw, vh, pw, ph, ox, oy, 100);
}

bool FakePrinter::ShowSetupDialog() {
    calls << QStringLiteral("ShowSetupDialog");
    ++dialogsShown;
    if (onDialog) onDialog(*this);
    // A cancelled dialog leaves applied_ as it was, and appliedColour_ is not recomputed here.
    if (dialogAnswer) applied_ = chosen_;
    return dialogAnswer;
}

void FakePrinter::BeginDoc() {
    calls << QStringLiteral("BeginDoc");
    if (failBeginDoc) throw PrinterError(QStringLiteral("印刷を開始できませんでした。"));
    if (job_.Printing()) throw PrinterError(QStringLiteral("印刷中です。"));
    job_.BeginDoc(Metrics());
    pageNo_ = 1;
    ++jobsBegun;
}

void FakePrinter::NewPage() {
    calls << QStringLiteral("NewPage");
    if (!job_.Printing()) throw PrinterError(QStringLiteral("印刷中ではありません。"));
    // With failOnPage 3, the NewPage on page 1 reaches page 2 and succeeds, while the one on page
    // 2 throws, so page 3 never begins.
    if (failOnPage > 0 && pageNo_ + 1 >= failOnPage) throw PrinterError(QStringLiteral("次のページを開始できませんでした。"));
    job_.NewPage();
    ++pageNo_;
}

void FakePrinter::EndDoc() {
    calls << QStringLiteral("EndDoc");
    if (!job_.Printing()) throw PrinterError(QStringLiteral("印刷中ではありません。"));
    job_.EndDoc();
    ++jobsEnded;
    chosen_.colour.reset();
}

void FakePrinter::Abort() {
    calls << QStringLiteral("Abort");
    // Calling this with no job open is still logged.
    if (!job_.Printing()) return;
    job_.Abort();
    ++jobsAborted;
    chosen_.colour.reset();
}
