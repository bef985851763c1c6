#pragma once
// JPEG files of page images, encoded by libjpeg: 24-bit colour, baseline. A libjpeg error
// ends the one encoding with false instead of ending the program.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace jpeg {

// Quality of the page files: text and rules stay crisp while a page stays small for mail.
constexpr int kDefaultQuality = 90;

// The image encoded as a baseline JPEG with three components (transparent parts laid on
// white). quality is held within 1..100; dpi is written into the JFIF header (0 leaves the
// density unset). Empty on failure, with a reason in *error when given.
QByteArray encode(const QImage& image, int quality = kDefaultQuality, int dpi = 96, QString* error = nullptr);

// encode() written whole to the path (a temporary file renamed over the target, so no
// half-written file is ever left). False when encoding or writing fails.
bool write(const QString& path, const QImage& image, int quality = kDefaultQuality, int dpi = 96,
           QString* error = nullptr);

}  // namespace jpeg
