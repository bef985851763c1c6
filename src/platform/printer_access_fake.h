#pragma once
// A printer for tests. Its A4 printable area is 2878 × 4066 pixels at 360 dpi, so the
// layouts' logical units are its device pixels. Every call is logged, the set-up dialog is
// answered from a field, and the pages of each job are recorded so tests can read them.
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/page_store.h"
#include "platform/printer_access.h"

class FakePrinter : public PrinterAccess {
public:
    struct Paper {
        QString name;
        int physicalWidth;   // portrait, pixels at 360 dpi
        int physicalHeight;
    };

    FakePrinter();

    // --- what tests set ---
    QStringList printers{QStringLiteral("Fake Printer 1"), QStringLiteral("Fake Printer 2")};
    int defaultPrinter = 0;
    QList<Paper> papers;  // A4, A5, B5, Letter by default
    bool colourCapable = true;
    // The printers' own colour mode: a job prints in it unless a layout switches colour on.
    // Grey by default, so that the tests see what the colour switch does.
    bool defaultColour = false;
    // Answer of the set-up dialog; onDialog (when set) runs first and may change the choice.
    bool dialogAnswer = true;
    std::function<void(FakePrinter&)> onDialog;
    // Failure injection: BeginDoc throws; NewPage throws when the job reaches this page
    // number (1-based; 0 = never).
    bool failBeginDoc = false;
    int failOnPage = 0;

    // --- what tests read ---
    QStringList calls;      // "SetIndex(1)", "ApplySettings", "BeginDoc", ...
    int dialogsShown = 0;
    int jobsBegun = 0;
    int jobsEnded = 0;
    int jobsAborted = 0;
    // The colour mode applied for the job in hand or the last one.
    bool colour() const { return appliedColour_; }
    // Pages of the last job (complete or aborted).
    TPrintPreview& job() { return job_; }

    // PrinterAccess
    QStringList PrinterNames() override { return printers; }
    int GetIndex() override;
    void SetIndex(int index) override;
    QStringList PaperNames() override;
    int GetPaperSizeIndex() override;
    void SetPaperSizeIndex(int index) override;
    bool GetOrientation() override;
    void SetOrientation(bool landscape) override;
    unsigned SupportedSettings() override;
    void SetColor(bool on) override;
    void ApplySettings() override;
    QSize PageExtent() override;
    QPoint Resolution() override { return QPoint(kDpi, kDpi); }
    TPrinterMetrics Metrics() override;
    bool ShowSetupDialog() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() override { return job_.Printing(); }
    Canvas& JobCanvas() override { return job_.GetCanvas(); }

    static constexpr int kDpi = 360;
    static constexpr int kOffsetX = 49;
    static constexpr int kOffsetY = 71;

private:
    struct Setup {
        int printer = 0;
        int paper = 0;
        bool landscape = false;
        std::optional<bool> colour;  // none: the printer's own
    };
    Setup chosen_;
    Setup applied_;
    bool appliedColour_ = false;
    int pageNo_ = 0;
    TPrintPreview job_;
};
