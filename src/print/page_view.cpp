/*
 * Builds page images from recorded pages and paints them. The two factory functions fix the kind,
 * the drawing's extent in printer pixels and the target size. paint scales the printer-pixel
 * drawing to that size, and paintLogical draws the frame for the kind and then the page at
 * pageOrigin. toImage rasterises through paint onto white.
 */
#include "print/page_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {

// Gives a one-pixel black pen of the given style over a white solid fill, used for the frame
// pieces of paintLogical.
CanvasOp rectangleOp(int x1, int y1, int x2, int y2, PenStyle style) {
    CanvasOp op;
    op.kind = CanvasOp::Kind::Rectangle;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.pen = CanvasPen{0, 1, style};
    op.brush = CanvasBrush{0xFFFFFF, BrushStyle::Solid, QImage()};
    return op;
}

// Returns 96 when there is no GUI application, no primary screen, or no positive reported
// resolution. Otherwise returns the logical dots per inch rounded to the nearest integer.
int screenDpi(bool x) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 96;
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return 96;
    const double v = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return v > 0 ? int(std::lround(v)) : 96;
}

}  // namespace

int roundHalfEven(double v) { return int(std::nearbyint(v)); }

int screenDpiX() { return screenDpi(true); }
int screenDpiY() { return screenDpi(false); }

// A non-positive resolution on either side leaves the count unchanged. Example: 4960 pixels at 600
// dpi shown at 96 dpi is 4960 × 96 / 600 = 793.6, rounded to 794.
int printerPixelsAt(int pixels, int printerDpi, int dpi) {
    if (printerDpi <= 0 || dpi <= 0) return pixels;
    return int(std::llround(double(pixels) * dpi / printerDpi));
}

QPoint PageView::pageOrigin() const {
    const TPrinterMetrics& m = page_.metrics;
    // A screen image puts the paper kMargin in, so the printable area starts at its physical
    // offset plus 50.
    if (kind_ == Kind::Screen) return QPoint(m.PhysicalOffsetX + kMargin, m.PhysicalOffsetY + kMargin);
    return QPoint(m.PhysicalOffsetX, m.PhysicalOffsetY);
}

void PageView::paintLogical(QPainter& p) const {
    if (kind_ == Kind::Empty) return;
    const TPrinterMetrics& m = page_.metrics;
    const int pw = m.PhysicalWidth;
    const int ph = m.PhysicalHeight;
    p.save();
    if (kind_ == Kind::Screen) {
        // Shadow, paper, printable area.
        p.fillRect(QRect(kShadowOffset, kShadowOffset, pw, ph), QColor(128, 128, 128));
        canvas::playOp(p, rectangleOp(kMargin, kMargin, pw + kMargin, ph + kMargin, PenStyle::Solid));
        const QPoint o = pageOrigin();
        canvas::playOp(p, rectangleOp(o.x(), o.y(), o.x() + m.HorzRes, o.y() + m.VertRes, PenStyle::Dot));
    } else {
        // The sheet reaches beyond the paper so its outline falls outside the image.
        canvas::playOp(p, rectangleOp(-kBleed, -kBleed, pw + kBleed, ph + kBleed, PenStyle::Solid));
    }
    const QPoint o = pageOrigin();
    // The page is drawn into the printable rectangle, HorzRes × VertRes at the origin.
    page_.Draw(p, QRectF(o.x(), o.y(), m.HorzRes, m.VertRes));
    p.restore();
}

void PageView::paint(QPainter& p) const {
    if (kind_ == Kind::Empty || logical_.isEmpty()) return;
    p.save();
    // Width and height are scaled separately, so unequal x and y resolutions stay true. Example: a
    // logical width of 5110 shown 818 wide scales by about 0.16.
    p.scale(double(size_.width()) / logical_.width(), double(size_.height()) / logical_.height());
    paintLogical(p);
    p.restore();
}

QImage PageView::toImage() const { return toImage(1.0); }

QImage PageView::toImage(qreal devicePixelRatio) const {
    if (kind_ == Kind::Empty || size_.isEmpty()) return QImage();
    // A non-positive ratio is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage img((QSizeF(size_) * ratio).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    QPainter p(&img);
    // Lines and frames are drawn unsmoothed; only text is antialiased.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paint(p);
    p.end();
    return img;
}

PageView MAKE_PAGE_VIEW(const TMetafileEx& page, double zoom, int dpiX, int dpiY) {
    PageView v;
    v.kind_ = PageView::Kind::Screen;
    v.page_ = page;
    v.zoom_ = zoom;
    v.dpi_ = dpiX > 0 ? dpiX : screenDpiX();
    // The vertical resolution falls back to dpiX when that is given, so one explicit resolution
    // serves both axes. Only when neither is given do both come from the screen.
    const int dy = dpiY > 0 ? dpiY : (dpiX > 0 ? dpiX : screenDpiY());
    const TPrinterMetrics& m = page.metrics;
    v.logical_ = QSize(m.PhysicalWidth + PageView::kExtra, m.PhysicalHeight + PageView::kExtra);
    const int w = printerPixelsAt(v.logical_.width(), m.LogPixelsX, v.dpi_);
    const int h = printerPixelsAt(v.logical_.height(), m.LogPixelsY, dy);
    // Example: paper 4960 × 7016 at 600 dpi gives a logical 5110 × 7166. At 96 dpi that is 818 ×
    // 1147 (1146.56 rounds up). Zoom 1.5 then gives 1227 × 1720, since 1720.5 rounds to the even
    // 1720.
    v.size_ = QSize(roundHalfEven(w * zoom), roundHalfEven(h * zoom));
    return v;
}

PageView MAKE_PAGE_FILE(const TMetafileEx& page, int dpi) {
    PageView v;
    v.kind_ = PageView::Kind::File;
    v.page_ = page;
    v.zoom_ = 1.0;
    v.dpi_ = dpi > 0 ? dpi : 96;
    const TPrinterMetrics& m = page.metrics;
    v.logical_ = QSize(m.PhysicalWidth, m.PhysicalHeight);
    // No zoom and no margin, just the paper: 4960 × 7016 at 600 dpi becomes 794 × 1123 at 96.
    v.size_ = QSize(printerPixelsAt(m.PhysicalWidth, m.LogPixelsX, v.dpi_),
                    printerPixelsAt(m.PhysicalHeight, m.LogPixelsY, v.dpi_));
    return v;
}
