/*
 * Records the pages of one print run and plays them back. BeginDoc drops the previous pages, keeps
 * the printer metrics and opens page 1. Each page is a TMetafileEx whose ops list is filled by the
 * RecordingCanvas held in canvas_, and only the newest page has a canvas. NewPage opens another
 * page that keeps the font, pen and brush. EndDoc or Abort drop the canvas; GetPage works only
 * once recording has stopped. A recorded page is replayed onto a painter, another canvas or an
 * image, or searched by kind or text.
 */
#include "platform/page_store.h"

#include <QPainter>

#include "platform/printer_access.h"

namespace {
// Restores the painter even when drawing a page fails halfway.
class PainterStateGuard {
public:
    explicit PainterStateGuard(QPainter& p) : p_(p) { p_.save(); }
    ~PainterStateGuard() { p_.restore(); }

private:
    QPainter& p_;
};
}  // namespace

void TMetafileEx::Play(QPainter& p) const {
    for (const CanvasOp& op : ops) canvas::playOp(p, op);
}

void TMetafileEx::Draw(QPainter& p, const QRectF& target) const {
    // The guard restores the clip and transform on return or on a throw, so the caller's painter
    // is left as it was.
    PainterStateGuard guard(p);
    p.setClipping(false);
    // Translating before scaling keeps the target offset in the painter's own units. Example: a
    // 4800x6600 page drawn into a 480x660 rectangle at (10,10) is scaled by 0.1 around (10,10).
    p.translate(target.topLeft());
    const QSize s = Size();
    // A page with a zero side is drawn unscaled, which avoids a division by zero.
    if (s.width() > 0 && s.height() > 0) p.scale(target.width() / s.width(), target.height() / s.height());
    Play(p);
}

void TMetafileEx::PlayOn(Canvas& c) const {
    for (const CanvasOp& op : ops) c.play(op);
}

QImage TMetafileEx::Render(double scale) const {
    const QSize s = Size();
    // Each side is rounded to the nearest pixel and is at least 1. A 4961-pixel side at 0.1 gives
    // 496, and an empty page gives a 1x1 white image.
    const int w = qMax(1, int(s.width() * scale + 0.5));
    const int h = qMax(1, int(s.height() * scale + 0.5));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    Draw(p, QRectF(0, 0, w, h));
    p.end();
    return img;
}

QList<CanvasOp> TMetafileEx::ofKind(CanvasOp::Kind k) const {
    QList<CanvasOp> r;
    for (const CanvasOp& op : ops)
        if (op.kind == k) r.append(op);
    return r;
}

const CanvasOp* TMetafileEx::findText(const QString& text) const {
    for (const CanvasOp& op : ops)
        if (op.kind == CanvasOp::Kind::Text && op.text == text) return &op;
    return nullptr;
}

QList<CanvasOp> TMetafileEx::findTexts(const QString& text) const {
    QList<CanvasOp> r;
    for (const CanvasOp& op : ops)
        if (op.kind == CanvasOp::Kind::Text && op.text == text) r.append(op);
    return r;
}

TPrintPreview::TPrintPreview() = default;
TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::BeginDoc() {
    if (printing_) throw EPrintPreviewError("TPrintPreview: BeginDoc: Already Printing");
    TPrinterMetrics m;
    GetPrinterMetrics(m);
    BeginDoc(m);
}

void TPrintPreview::BeginDoc(const TPrinterMetrics& metrics) {
    if (printing_) throw EPrintPreviewError("TPrintPreview: BeginDoc: Already Printing");
    pages_.clear();
    // Resetting the canvas stops openPage from copying the last run's font, so every run starts at
    // 9 points.
    canvas_.reset();
    metrics_ = metrics;
    printing_ = true;
    NewPage();
}

void TPrintPreview::NewPage() {
    if (!printing_) throw EPrintPreviewError("TPrintPreview.NewPage: not Printing");
    openPage();
}

void TPrintPreview::openPage() {
    auto page = std::make_unique<TMetafileEx>();
    page->metrics = metrics_;
    // The canvas appends to the page's ops. The page is held by pointer, so its ops keep their
    // address when pages_ grows.
    auto c = std::make_unique<RecordingCanvas>(&page->ops, metrics_.LogPixelsY);
    // Point sizes are printer points; each page starts at 9 points.
    c->Font.PixelsPerInch = metrics_.LogPixelsY > 0 ? metrics_.LogPixelsY : 96;
    c->Font.Size = 9;
    if (canvas_) {
        // Font, pen and brush carry over from the page before.
        c->Font = canvas_->Font;
        c->Pen = canvas_->Pen;
        c->Brush = canvas_->Brush;
    }
    pages_.push_back(std::move(page));
    canvas_ = std::move(c);
}

void TPrintPreview::EndDoc() {
    if (!printing_) throw EPrintPreviewError("TPrintPreview.EndDoc: not Printing");
    // The pages stay for viewing. Without a canvas, GetCanvas throws until the next BeginDoc.
    canvas_.reset();
    printing_ = false;
}

void TPrintPreview::Abort() {
    // Abort does no state check, so calling it twice, or when idle, is harmless.
    canvas_.reset();
    printing_ = false;
}

Canvas& TPrintPreview::GetCanvas() {
    if (!printing_ || !canvas_) throw EPrintPreviewError("TPrintPreview.GetCanvas: not Printing");
    return *canvas_;
}

const TMetafileEx& TPrintPreview::GetPage(int index) const {
    // Pages are refused while recording, because the last page is still being filled.
    if (printing_) throw EPrintPreviewError("TPrinterPreview.GetPage: Pages cannot be used when printing");
    if (index < 0 || index >= PageCount()) throw EPrintPreviewError("TPrinterCanvas.GetPage: Index is out of Range");
    return *pages_[size_t(index)];
}
