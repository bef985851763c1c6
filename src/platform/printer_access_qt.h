#pragma once
// The real printer: Qt's printing over CUPS. Printers are the ones the print system lists
// (no network discovery of its own); a resolution near 600 dpi is chosen where the printer
// offers one. It can also print into a PDF file instead of a printer.
//
// Colour: every job starts from the printer's own default colour mode (a colour printer prints
// colour, a file is written in colour); a layout's colour switch can only turn colour on, and
// only on a printer that has it. What a job or the set-up dialog chose is forgotten when the
// job ends.
#include <QList>
#include <QPageSize>
#include <memory>
#include <optional>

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
    void SetColor(bool on) override;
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
    // What the print system says of a printer's colour: whether it has it, and whether it
    // prints in colour unless told otherwise.
    struct ColourModes {
        bool colour = false;
        bool colourByDefault = false;
    };
    virtual ColourModes systemColourModes(const QString& printer);
    // Takes over the choice made in the set-up dialog: a PDF file (not empty) or a printer.
    void takeBackChoice(const QString& pdfFile, const QString& printerName);

private:
    QList<QPageSize> papers();
    QString effectivePrinter();
    QString jobPrinter();  // the printer a job goes to
    void loadNames();
    void takeBackFromPrinter();
    int chooseResolution();
    bool jobColour();

    std::unique_ptr<QPrinter> printer_;
    QString pdfPath_;
    bool namesLoaded_ = false;
    QStringList names_;
    QString applied_;   // the printer last made effective
    QString selected_;  // printer name; empty: the default printer
    int paperIndex_ = -1;
    bool landscape_ = false;
    // Colour chosen for the job in hand (by the layout or in the set-up dialog); none: the
    // printer's own default.
    std::optional<bool> color_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PainterCanvas> canvas_;
};
