#pragma once
// Page images built from recorded pages: the screen image of the preview (shadow, paper,
// dotted printable area and the page, zoomed) and the export image (the paper alone at its
// real size). An image is a drawing description, not a bitmap: it keeps a copy of the page's
// call list (shared, so copying costs nothing) and is rasterised only when it is painted.
//
// Every geometry comes from the printer metrics kept with the recorded page, never from the
// printer that happens to be current, so choosing another printer while a preview is open
// does not distort the pages already recorded.
#include <QImage>
#include <QSize>

#include "platform/page_store.h"

class QPainter;

class PageView {
public:
    enum class Kind { Empty, Screen, File };

    // Room around the paper of a screen image, in printer pixels: 50 before the paper, the
    // shadow 50 further on, 150 added to the paper size in all.
    static constexpr int kMargin = 50;
    static constexpr int kShadowOffset = 100;
    static constexpr int kExtra = 150;
    // How far the white sheet of an export image reaches beyond the paper, so no outline shows.
    static constexpr int kBleed = 20;

    PageView() = default;

    bool isNull() const { return kind_ == Kind::Empty; }
    Kind kind() const { return kind_; }
    // Size in pixels of the target (screen pixels, or 96ths of an inch for export).
    QSize size() const { return size_; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // The drawing's own extent in printer pixels (paper + 150, or the paper).
    QSize logicalSize() const { return logical_; }
    // Where the page's printable area starts, in printer pixels of the drawing.
    QPoint pageOrigin() const;
    double zoom() const { return zoom_; }
    int dpi() const { return dpi_; }
    const TMetafileEx& page() const { return page_; }
    const TPrinterMetrics& metrics() const { return page_.metrics; }

    // Draws the image with its top left corner at the painter's origin, scaled to size().
    void paint(QPainter& p) const;
    // Draws the image in printer pixels (no scaling by the painter).
    void paintLogical(QPainter& p) const;
    // The image rasterised on white, size() pixels (RGB32). Null image for an empty view.
    QImage toImage() const;
    // The same for a screen of this device-pixel ratio: size() × ratio device pixels, the
    // image carrying the ratio, so small texts stay sharp where a logical pixel is several.
    QImage toImage(qreal devicePixelRatio) const;

private:
    friend PageView MAKE_PAGE_VIEW(const TMetafileEx&, double, int, int);
    friend PageView MAKE_PAGE_FILE(const TMetafileEx&, int);
    Kind kind_ = Kind::Empty;
    TMetafileEx page_;
    QSize size_;
    QSize logical_;
    double zoom_ = 1.0;
    int dpi_ = 96;
};

// Rounds halves to the even neighbour (the zoomed sizes are rounded so).
int roundHalfEven(double v);

// Logical resolution of the screen (96 when there is no screen).
int screenDpiX();
int screenDpiY();

// Printer pixels expressed at another resolution: round(pixels × dpi / printer dpi).
int printerPixelsAt(int pixels, int printerDpi, int dpi);

// The preview's image of a recorded page: paper size + 150 printer pixels each way, with the
// grey shadow at (100, 100), the white paper outlined at (50, 50), the printable area dotted at
// (offset + 50) and the page drawn there at its own size; expressed in screen pixels at the
// given resolution (0: the screen's), then width and height × zoom, halves to even.
PageView MAKE_PAGE_VIEW(const TMetafileEx& page, double zoom, int dpiX = 0, int dpiY = 0);

// The export image of a recorded page: the paper only, white, with the page at its printable
// offset; no shadow, no frame, no zoom; sized at `dpi` (96 for the mail files).
PageView MAKE_PAGE_FILE(const TMetafileEx& page, int dpi = 96);
