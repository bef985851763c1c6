#pragma once
// Images as the file writers store them: 24-bit colour, transparent parts laid on white.
#include <QImage>

QImage toRgb888OnWhite(const QImage& image);
