/*
 * Flattens any image to 24-bit RGB; an image with alpha is painted over a white canvas instead of
 * being converted.
 */
#include "platform/image_util.h"

#include <QPainter>

QImage toRgb888OnWhite(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
    QImage rgb(image.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    QPainter painter(&rgb);
    painter.drawImage(0, 0, image);
    return rgb;
}
