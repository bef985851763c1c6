#include "platform/printer_access_qt.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>

namespace {
constexpr int kPreferredDpi = 600;

// Paper sizes offered when printing into a file.
QList<QPageSize> filePapers() {
    return {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5), QPageSize(QPageSize::B5),
            QPageSize(QPageSize::A3), QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal)};
}
}  // namespace

QtPrinterAccess::QtPrinterAccess() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    landscape_ = printer_->pageLayout().orientation() == QPageLayout::Landscape;
}

QtPrinterAccess::~QtPrinterAccess() {
    if (painter_) Abort();
}

void QtPrinterAccess::setPdfOutput(const QString& path) {
    pdfPath_ = path;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(path);
    printer_->setResolution(kPreferredDpi);
    printer_->setFullPage(false);
    // The program's documents are A4 unless the layout chooses otherwise.
    printer_->setPageSize(QPageSize(QPageSize::A4));
}

QStringList QtPrinterAccess::systemPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString QtPrinterAccess::systemDefaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

QList<QPageSize> QtPrinterAccess::systemPapers(const QString& printer) {
    return QPrinterInfo::printerInfo(printer).supportedPageSizes();
}

QtPrinterAccess::ColourModes QtPrinterAccess::systemColourModes(const QString& printer) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    return {info.supportedColorModes().contains(QPrinter::Color), info.defaultColorMode() == QPrinter::Color};
}

QString QtPrinterAccess::effectivePrinter() { return selected_.isEmpty() ? systemDefaultPrinter() : selected_; }

void QtPrinterAccess::loadNames() {
    // Whatever the output of the moment: a print into a file must not leave the list empty
    // for the printers chosen after it.
    if (namesLoaded_) return;
    namesLoaded_ = true;
    names_ = systemPrinterNames();
}

QStringList QtPrinterAccess::PrinterNames() {
    loadNames();
    return names_;
}

int QtPrinterAccess::GetIndex() {
    loadNames();
    if (pdfOutput()) return -1;
    return names_.indexOf(effectivePrinter());
}

void QtPrinterAccess::SetIndex(int index) {
    QString chosen;
    if (index != -1) {
        loadNames();
        if (index < 0 || index >= names_.size())
            throw PrinterError(QStringLiteral("プリンタの番号 %1 は範囲外です。").arg(index));
        chosen = names_.at(index);
    }
    const QString before = effectivePrinter();
    selected_ = chosen;
    // A paper index counts in one printer's list; one chosen for another printer would pick
    // an unrelated paper here.
    if (effectivePrinter() != before) paperIndex_ = -1;
}

QList<QPageSize> QtPrinterAccess::papers() {
    if (pdfOutput()) return filePapers();
    const QString name = effectivePrinter();
    if (name.isEmpty()) return filePapers();
    const QList<QPageSize> l = systemPapers(name);
    return l.isEmpty() ? filePapers() : l;
}

QStringList QtPrinterAccess::PaperNames() {
    QStringList r;
    for (const QPageSize& s : papers()) r << s.name();
    return r;
}

int QtPrinterAccess::GetPaperSizeIndex() {
    if (paperIndex_ >= 0) return paperIndex_;
    const QList<QPageSize> l = papers();
    const QPageSize cur = printer_->pageLayout().pageSize();
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).isEquivalentTo(cur)) return i;
    return -1;
}

void QtPrinterAccess::SetPaperSizeIndex(int index) {
    const QList<QPageSize> l = papers();
    if (index < 0 || index >= l.size())
        throw PrinterError(QStringLiteral("用紙の番号 %1 は範囲外です。").arg(index));
    paperIndex_ = index;
}

QString QtPrinterAccess::jobPrinter() {
    // With nothing chosen and no default printer on this PC, the job goes to the printer last
    // applied: its colour is the one that counts.
    const QString name = effectivePrinter();
    return name.isEmpty() ? applied_ : name;
}

unsigned QtPrinterAccess::SupportedSettings() {
    if (pdfOutput()) return kSupportsColor;
    const QString name = jobPrinter();
    if (name.isEmpty()) return 0;
    return systemColourModes(name).colour ? kSupportsColor : 0u;
}

bool QtPrinterAccess::jobColour() {
    if (pdfOutput()) return color_.value_or(true);
    const QString name = jobPrinter();
    if (name.isEmpty()) return false;
    const ColourModes modes = systemColourModes(name);
    return modes.colour && color_.value_or(modes.colourByDefault);
}

void QtPrinterAccess::SetColor(bool on) {
    // The switch only adds colour, for the printer the job ends up on where that one has it;
    // it never greys a job.
    if (on) color_ = true;
}

int QtPrinterAccess::chooseResolution() {
    // Qt hands every job to CUPS as vector data, so the resolution is only the grid the
    // layouts draw on; the list CUPS reports is often a placeholder (72 dpi for a driver
    // without resolution options), which would make every device-pixel pen width huge.
    return kPreferredDpi;
}

void QtPrinterAccess::ApplySettings() {
    if (!pdfOutput()) {
        const QString name = effectivePrinter();
        if (!name.isEmpty()) {
            if (printer_->printerName() != name) printer_->setPrinterName(name);
            applied_ = name;
        }
    }
    if (paperIndex_ >= 0) {
        const QList<QPageSize> l = papers();
        if (paperIndex_ < l.size()) printer_->setPageSize(l.at(paperIndex_));
    }
    printer_->setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer_->setColorMode(jobColour() ? QPrinter::Color : QPrinter::GrayScale);
    printer_->setResolution(chooseResolution());
}

QSize QtPrinterAccess::PageExtent() {
    const QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
    return r.size();
}

QPoint QtPrinterAccess::Resolution() { return QPoint(printer_->resolution(), printer_->resolution()); }

TPrinterMetrics QtPrinterAccess::Metrics() {
    const int res = printer_->resolution();
    const QPageLayout layout = printer_->pageLayout();
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = layout.paintRectPixels(res);
    return TPrinterMetrics::fromDevice(res, res, paint.width(), paint.height(), full.width(), full.height(),
                                       paint.left(), paint.top(), 100);
}

void QtPrinterAccess::takeBackFromPrinter() {
    const bool toFile = printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty();
    takeBackChoice(toFile ? printer_->outputFileName() : QString(), printer_->printerName());
}

void QtPrinterAccess::takeBackChoice(const QString& pdfFile, const QString& printerName) {
    if (!pdfFile.isEmpty()) {
        pdfPath_ = pdfFile;
    } else {
        pdfPath_.clear();
        selected_ = printerName;
    }
    landscape_ = printer_->pageLayout().orientation() == QPageLayout::Landscape;
    // The dialog offers colour or greys, starting from what was applied; its answer holds
    // for this job.
    color_ = printer_->colorMode() == QPrinter::Color;
    paperIndex_ = -1;
    paperIndex_ = GetPaperSizeIndex();
}

bool QtPrinterAccess::ShowSetupDialog() {
    QPrintDialog dlg(printer_.get());
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dlg.exec() != QDialog::Accepted) return false;
    takeBackFromPrinter();
    printer_->setResolution(chooseResolution());
    return true;
}

void QtPrinterAccess::BeginDoc() {
    if (painter_) throw PrinterError(QStringLiteral("印刷中です。"));
    printer_->setDocName(QString());
    auto p = std::make_unique<QPainter>();
    if (!p->begin(printer_.get())) throw PrinterError(QStringLiteral("印刷を開始できませんでした。"));
    painter_ = std::move(p);
    canvas_ = std::make_unique<PainterCanvas>(painter_.get(), printer_->resolution());
}

void QtPrinterAccess::NewPage() {
    if (!painter_) throw PrinterError(QStringLiteral("印刷中ではありません。"));
    if (!printer_->newPage()) throw PrinterError(QStringLiteral("次のページを開始できませんでした。"));
    // The canvas keeps its running font, pen and brush across pages.
}

void QtPrinterAccess::EndDoc() {
    if (!painter_) throw PrinterError(QStringLiteral("印刷中ではありません。"));
    canvas_.reset();
    const bool ok = painter_->end();
    painter_.reset();
    color_.reset();
    if (!ok) throw PrinterError(QStringLiteral("印刷を終了できませんでした。"));
}

void QtPrinterAccess::Abort() {
    if (!painter_) return;
    printer_->abort();
    canvas_.reset();
    if (painter_->isActive()) painter_->end();
    painter_.reset();
    color_.reset();
}

Canvas& QtPrinterAccess::JobCanvas() {
    if (!canvas_) throw PrinterError(QStringLiteral("印刷中ではありません。"));
    return *canvas_;
}
