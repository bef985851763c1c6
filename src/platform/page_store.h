#pragma once
// The page store of a previewing window: the pages of one print run recorded as lists of
// canvas calls in the printer's device pixels, measured with the printer's font metrics, kept
// for viewing until the next run. The printer geometry the pages were recorded for is kept
// with them, so that page images are built for the printer the pages belong to, even when the
// current printer has changed since.
#include <QImage>
#include <QList>
#include <QSize>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/canvas.h"
#include "platform/print_units.h"

class QPainter;

// Misuse of the page store.
class EPrintPreviewError : public std::runtime_error {
public:
    explicit EPrintPreviewError(const char* message) : std::runtime_error(message) {}
};

// One recorded page.
class TMetafileEx {
public:
    // The recorded calls, in order; coordinates are device pixels of the printable area.
    QList<CanvasOp> ops;
    // Geometry of the printer the page was recorded for.
    TPrinterMetrics metrics;

    // The page's own size: the printable area of its printer.
    QSize Size() const { return QSize(metrics.HorzRes, metrics.VertRes); }

    // Plays the page at its own size with its top left corner at the painter's origin.
    void Play(QPainter& p) const;
    // Draws the page into the rectangle (scaled to it). Any clip region of the painter is
    // lifted while the page is drawn and is the same again afterwards.
    void Draw(QPainter& p, const QRectF& target) const;
    // Replays the page on another canvas (a printer job, another recording).
    void PlayOn(Canvas& c) const;
    // The page on a white image, scaled.
    QImage Render(double scale = 1.0) const;

    // Inspection helpers.
    QList<CanvasOp> ofKind(CanvasOp::Kind k) const;
    QList<CanvasOp> texts() const { return ofKind(CanvasOp::Kind::Text); }
    // First text call whose text is exactly `text`; nullptr when none.
    const CanvasOp* findText(const QString& text) const;
    // Every text call whose text is exactly `text`.
    QList<CanvasOp> findTexts(const QString& text) const;
};

class TPrintPreview : public PageTarget {
public:
    TPrintPreview();
    ~TPrintPreview() override;
    TPrintPreview(const TPrintPreview&) = delete;
    TPrintPreview& operator=(const TPrintPreview&) = delete;

    bool Printing() const { return printing_; }

    // Starts recording for the current printer (its metrics are taken now and kept with the
    // pages); the previous pages are dropped; page 1 is opened.
    void BeginDoc();
    // Same for the given printer geometry.
    void BeginDoc(const TPrinterMetrics& metrics);
    void NewPage();
    void EndDoc();
    Canvas& GetCanvas();
    const TMetafileEx& GetPage(int index) const;
    int PageCount() const { return int(pages_.size()); }

    // Ends a recording that failed halfway: recording stops without an error, the pages drawn
    // so far stay, and the store is ready for the next BeginDoc. Does nothing when idle.
    void Abort();

    // Geometry of the printer the current pages were recorded for.
    const TPrinterMetrics& Metrics() const { return metrics_; }

    // PageTarget
    Canvas& pageCanvas() override { return GetCanvas(); }
    void nextPage() override { NewPage(); }

private:
    void openPage();
    bool printing_ = false;
    TPrinterMetrics metrics_;
    std::vector<std::unique_ptr<TMetafileEx>> pages_;
    std::unique_ptr<RecordingCanvas> canvas_;
};

// The name the rest of the program uses for the page store.
using PageStore = TPrintPreview;
