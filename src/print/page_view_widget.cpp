/*
 * Shows one PageView in a widget of the view's size. The view is rasterised on first paint at the
 * widget's device-pixel ratio into a cache. setPicture drops the cache and paintEvent copies from
 * it.
 */
#include "print/page_view_widget.h"

#include <QPaintEvent>
#include <QPainter>

PageImageWidget::PageImageWidget(QWidget* parent) : QWidget(parent) {
    // paintEvent paints every pixel, either the image or white, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(0, 0);
}

void PageImageWidget::setPicture(const PageView& view) {
    view_ = view;
    cache_ = QImage();
    resize(view_.isNull() ? QSize(0, 0) : view_.size());
    update();
}

void PageImageWidget::clearPicture() { setPicture(PageView()); }

const QImage& PageImageWidget::rendered() {
    // At the screen's own pixels: an image of logical pixels would be enlarged and blur.
    const qreal ratio = devicePixelRatioF();
    // A cache built for another ratio, as after moving to another screen, is discarded and
    // rebuilt.
    if (!cache_.isNull() && cache_.devicePixelRatio() != ratio) cache_ = QImage();
    if (cache_.isNull() && !view_.isNull()) cache_ = view_.toImage(ratio);
    return cache_;
}

void PageImageWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QImage& img = rendered();
    if (img.isNull()) {
        p.fillRect(e->rect(), Qt::white);
        return;
    }
    const QRect r = e->rect();
    const qreal ratio = img.devicePixelRatio();
    // Only the exposed rectangle is copied. Its source is the same rectangle in the image's device
    // pixels, the widget rectangle times the ratio.
    p.drawImage(QRectF(r), img, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}
