#pragma once
// The real printer: Qt's printing over CUPS. Printers are the ones the print system lists
// (no network discovery of its own); a resolution near 600 dpi is chosen where the printer
// offers one. It can also print into a PDF file instead of a printer.
#include <QList>
#include <QPageSize>
#include <memory>

#include "platform/printer_access.h"

class QPainter;
class QPrinter;

class QtPrinterAccess : public PrinterAccess {
public:
    QtPrinterAccess();
    ~QtPrinterAccess() override;

    // Prints into this PDF file instead of a printer. The printer list stays the system's, so
    // that a printer chosen later is found in it.
    void setPdfOutput(const QString& path);
    bool pdfOutput() const { return !pdfPath_.isEmpty(); }
    QPrinter& qprinter() { return *printer_; }

    QStringList PrinterNames() override;
    int GetIndex() override;
    void SetIndex(int index) override;
    QStringList PaperNames() override;
    int GetPaperSizeIndex() override;
    void SetPaperSizeIndex(int index) override;
    bool GetOrientation() override { return landscape_; }
    void SetOrientation(bool landscape) override { landscape_ = landscape; }
    unsigned SupportedSettings() override;
    void SetColor(bool on) override { color_ = on; }
    void ApplySettings() override;
    QSize PageExtent() override;
    QPoint Resolution() override;
    TPrinterMetrics Metrics() override;
    bool ShowSetupDialog() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() override { return painter_ != nullptr; }
    Canvas& JobCanvas() override;

protected:
    // What the print system knows; tests stand in their own printers.
    virtual QStringList systemPrinterNames();
    virtual QString systemDefaultPrinter();
    virtual QList<QPageSize> systemPapers(const QString& printer);
    // Takes over the choice made in the set-up dialog: a PDF file (not empty) or a printer.
    void takeBackChoice(const QString& pdfFile, const QString& printerName);

private:
    QList<QPageSize> papers();
    QString effectivePrinter();
    void loadNames();
    void takeBackFromPrinter();
    int chooseResolution();

    std::unique_ptr<QPrinter> printer_;
    QString pdfPath_;
    bool namesLoaded_ = false;
    QStringList names_;
    QString selected_;  // printer name; empty: the default printer
    int paperIndex_ = -1;
    bool landscape_ = false;
    bool color_ = false;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PainterCanvas> canvas_;
};
