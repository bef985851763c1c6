#include "platform/picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/bounded_run.h"
#include "platform/metafile_check.h"
#include "platform/wmf_player.h"

extern "C" {
#include <emf2svg.h>
}

namespace {

constexpr int kPixelsPerInch = 96;

bool isEmf(const QByteArray& b) {
    // EMR_HEADER: type 1, size, bounds (device), frame (0.01 mm), signature " EMF".
    return b.size() >= 88 && qFromLittleEndian<quint32>(b.constData()) == 1 &&
           qFromLittleEndian<quint32>(b.constData() + 40) == 0x464D4520u;
}

// Larger than any page a logo is printed on: such a size only comes from a damaged file.
constexpr int kMaxSide = 16384;

bool fitsPage(const QSize& s) { return s.width() <= kMaxSide && s.height() <= kMaxSide; }

// A metafile's own size as the pictures of the platform report it: the frame of an EMF in
// pixels of 96 per inch; empty when it has none or one no page holds.
QSize emfSize(const QByteArray& b) {
    auto at = [&b](int o) { return double(qFromLittleEndian<qint32>(b.constData() + o)); };
    const double w = std::fabs(at(32) - at(24)) / 100.0 / 25.4 * kPixelsPerInch;
    const double h = std::fabs(at(36) - at(28)) / 100.0 / 25.4 * kPixelsPerInch;
    if (w > kMaxSide || h > kMaxSide) return {};
    return QSize(int(std::lround(w)), int(std::lround(h)));
}

QByteArray emfToSvg(const QByteArray& bytes, const QSize& size) {
    generatorOptions options{};
    char ns[] = "";
    options.nameSpace = ns;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    QByteArray in = bytes;
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(in.data(), size_t(in.size()), &out, &outLength, &options);
    QByteArray svg;
    if (ok && out) svg = QByteArray(out, qsizetype(outLength));
    std::free(out);
    return svg;
}

// The size an image of the picture is drawn at: its own, or within kMaxMetafilePixels at its
// proportions.
QSize imageSize(const QSize& own) {
    const qint64 pixels = qint64(own.width()) * own.height();
    if (pixels <= Picture::kMaxMetafilePixels) return own;
    const double f = std::sqrt(double(Picture::kMaxMetafilePixels) / double(pixels));
    QSize at(qMax(1, int(own.width() * f)), qMax(1, int(own.height() * f)));
    // Rounding may leave it a row or column over.
    while (qint64(at.width()) * at.height() > Picture::kMaxMetafilePixels)
        at.width() >= at.height() ? at.rwidth()-- : at.rheight()--;
    return at;
}

// The EMF reader's SVG of a sound logo is a few hundred kilobytes; anything near this is a file
// that draws without end, and is left out before Qt parses it.
constexpr qsizetype kMaxSvgBytes = 32 * 1024 * 1024;

// What the child hands back for a picture: its own size, the size of its image, and the image
// (premultiplied ARGB rows).
QByteArray packed(const QSize& own, const QImage& image) {
    QByteArray packed(16, '\0');
    const qint32 sizes[] = {own.width(), own.height(), image.width(), image.height()};
    for (int i = 0; i < 4; ++i) qToLittleEndian<qint32>(sizes[i], packed.data() + 4 * i);
    packed.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return packed;
}

// An empty image of the size a picture of this own size is drawn at; null when none.
QImage blankImage(const QSize& own) {
    if (own.isEmpty() || !fitsPage(own)) return {};
    QImage image(imageSize(own), QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) image.fill(Qt::transparent);
    return image;
}

// The picture drawn as the child hands it back; empty when it cannot be drawn.
QByteArray drawnImage(const QByteArray& svg, const QSize& own) {
    if (svg.isEmpty() || svg.size() > kMaxSvgBytes) return {};
    QImage image = blankImage(own);
    if (image.isNull()) return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
    return packed(own, image);
}

// A WMF is played by our own player, which draws its texts and bitmaps as Windows does.
QByteArray wmfImage(const QByteArray& bytes) {
    const QSize own = wmf::ownSize(bytes);
    QImage image = blankImage(own);
    if (image.isNull()) return {};
    wmf::play(bytes, &image);
    return packed(own, image);
}

// What the child hands back, taken as an image and the picture's own size; false when it is
// not what a child of a sound file hands back.
bool unpacked(const std::optional<QByteArray>& out, QImage* image, QSize* own) {
    if (!out || out->size() < 16) return false;
    auto at = [&out](int i) { return qFromLittleEndian<qint32>(out->constData() + 4 * i); };
    *own = QSize(at(0), at(1));
    const QSize drawn(at(2), at(3));
    if (own->isEmpty() || !fitsPage(*own) || drawn != imageSize(*own)) return false;
    const qint64 imageBytes = qint64(drawn.width()) * drawn.height() * 4;
    if (out->size() - 16 != imageBytes) return false;
    *image = QImage(drawn, QImage::Format_ARGB32_Premultiplied);
    if (image->isNull()) return false;
    std::memcpy(image->bits(), out->constData() + 16, size_t(imageBytes));
    return true;
}

// The limits of a child that draws a picture: its image is all it hands back.
bounded::Limits drawingLimits() {
    bounded::Limits limits;
    limits.resultBytes = 16 + Picture::kMaxMetafilePixels * 4;
    return limits;
}

// The formats whose readers tell an image's size from its header alone and hold nothing but
// its pixels: told by their first bytes, never by a reader's guess, so no other reader ever
// looks at the file in this process.
QByteArray plainBitmapFormat(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (head.startsWith("\xFF\xD8\xFF")) return "jpeg";
    if (head.startsWith("BM")) return "bmp";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
    return {};
}

// Any other image a reader of the platform takes (a drawing such as SVG, or a bitmap format
// whose reader may do more than read pixels), read in the child: a drawing at its own size,
// or within kMaxMetafilePixels at its proportions; a bitmap of more pixels than that is left
// out. Empty when it cannot be read.
QByteArray readImageFile(const QString& path) {
    QImageReader reader(path);
    const QSize own = reader.size();
    if (own.isEmpty() || !fitsPage(own)) return {};
    const QSize at = imageSize(own);
    const bool drawing = reader.format() == "svg" || reader.format() == "svgz";
    if (at != own) {
        if (!drawing || !reader.supportsOption(QImageIOHandler::ScaledSize)) return {};
        reader.setScaledSize(at);
    }
    const QImage image = reader.read();
    if (image.size() != at) return {};
    return packed(own, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace

Picture::Picture(const QImage& image) : image_(image), size_(image.size()) {
    if (!image_.isNull()) image_.setDevicePixelRatio(1.0);
}

Picture Picture::fromMetafile(const QByteArray& bytes) {
    Picture p;
    if (bytes.size() < 4 || bytes.size() > kMaxFileBytes) return p;
    const bool emf = isEmf(bytes);
    // The readers trust the file's own counts and offsets: what does not fit is refused here.
    if (emf ? !metafile::emfFits(bytes) : !metafile::wmfFits(bytes)) return p;
    const QSize emfOwn = emf ? emfSize(bytes) : QSize();
    if (emf && emfOwn.isEmpty()) return p;
    // Even a file that passes may meet a fault of the reader, or draw without end: it is read
    // and drawn bounded, and a hang, a crash or a huge allocation there only leaves it out.
    // What comes back is an image of bounded size, never anything this process has to parse.
    const std::optional<QByteArray> out = bounded::run(
        [&bytes, emf, emfOwn] { return emf ? drawnImage(emfToSvg(bytes, emfOwn), emfOwn) : wmfImage(bytes); },
        drawingLimits());
    if (!unpacked(out, &p.image_, &p.size_)) return {};
    p.metafile_ = true;
    return p;
}

Picture Picture::load(const QString& path) {
    const QFileInfo info(path);
    // The size is known before anything is read: a file of gigabytes costs nothing.
    if (path.isEmpty() || !info.isFile() || info.size() > kMaxFileBytes) return {};
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Read no further than the bound, should the file have grown since.
        return fromMetafile(f.read(kMaxFileBytes + 1));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray format = plainBitmapFormat(f.read(8));
    f.close();
    if (format.isEmpty()) {
        // Read and drawn bounded, as a metafile is: a drawing may take without end.
        Picture p;
        if (!unpacked(bounded::run([&path] { return readImageFile(path); }, drawingLimits()), &p.image_, &p.size_))
            return {};
        return p;
    }
    // The size from the header, before any pixel is decoded: a few bytes may claim an image
    // of gigabytes. One larger than a page at print resolution is no logo.
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxBitmapPixels) return {};
    // Read without the ratio a "@2x" in the name would give: one file pixel is one device
    // pixel on the page.
    return Picture(reader.read());
}
