#include "platform/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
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

// What the child hands back for a picture: its own size, the size of its image, the image's
// format, and the image (its rows of 4 bytes a pixel).
QByteArray packed(const QSize& own, const QImage& image) {
    QByteArray packed(20, '\0');
    const qint32 head[] = {own.width(), own.height(), image.width(), image.height(), qint32(image.format())};
    for (int i = 0; i < 5; ++i) qToLittleEndian<qint32>(head[i], packed.data() + 4 * i);
    packed.reserve(packed.size() + image.sizeInBytes());
    for (int y = 0; y < image.height(); ++y)
        packed.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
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
bool unpacked(std::optional<QByteArray> out, QImage* image, QSize* own) {
    if (!out || out->size() < 20) return false;
    auto at = [&out](int i) { return qFromLittleEndian<qint32>(out->constData() + 4 * i); };
    *own = QSize(at(0), at(1));
    const QSize drawn(at(2), at(3));
    const auto format = QImage::Format(at(4));
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        return false;
    if (own->isEmpty() || !fitsPage(*own) || drawn != imageSize(*own)) return false;
    const qint64 imageBytes = qint64(drawn.width()) * drawn.height() * 4;
    if (out->size() - 20 != imageBytes) return false;
    *image = QImage(drawn, format);
    if (image->isNull()) return false;
    for (int y = 0; y < drawn.height(); ++y)
        std::memcpy(image->scanLine(y), out->constData() + 20 + qint64(y) * drawn.width() * 4,
                    size_t(drawn.width()) * 4);
    return true;
}

// The limits of a child that draws a picture: its image is all it hands back.
bounded::Limits drawingLimits() {
    bounded::Limits limits;
    limits.resultBytes = 20 + Picture::kMaxMetafilePixels * 4;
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

// A bitmap of a plain format, one file pixel per pixel: its size from its header before any
// pixel is decoded, as a few bytes may claim an image of gigabytes; one larger than a page at
// print resolution is no logo. Read from its bytes, it has no name whose "@2x" would give it a
// ratio: one file pixel is one device pixel on the page. Empty when it cannot be read.
QByteArray readBitmap(const QByteArray& bytes, const QByteArray& format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > Picture::kMaxBitmapPixels) return {};
    QImage image = reader.read();
    if (image.size() != size) return {};
    const QImage::Format f = image.format();
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32 && f != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return packed(size, image);
}

// Any other image a reader of the platform takes (a drawing such as SVG, or a bitmap format
// whose reader may do more than read pixels): a drawing at its own size, or within
// kMaxMetafilePixels at its proportions; a bitmap of more pixels than that is left out.
// Empty when it cannot be read.
QByteArray readOtherImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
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

// The jobs of the child that reads a picture, on the file's bytes.
QByteArray imageJob(const QByteArray& bytes) {
    if (bytes.size() > Picture::kMaxFileBytes) return {};
    const QByteArray format = plainBitmapFormat(bytes.left(8));
    return format.isEmpty() ? readOtherImage(bytes) : readBitmap(bytes, format);
}

QByteArray metafileJob(const QByteArray& bytes) {
    if (bytes.size() < 4 || bytes.size() > Picture::kMaxFileBytes) return {};
    const bool emf = isEmf(bytes);
    // The readers trust the file's own counts and offsets: what does not fit is refused first.
    if (emf ? !metafile::emfFits(bytes) : !metafile::wmfFits(bytes)) return {};
    if (!emf) return wmfImage(bytes);
    const QSize own = emfSize(bytes);
    return own.isEmpty() ? QByteArray() : drawnImage(emfToSvg(bytes, own), own);
}

constexpr char kImageJob[] = "image";
constexpr char kMetafileJob[] = "metafile";
const bounded::Job imageReader(kImageJob, imageJob);
const bounded::Job metafileReader(kMetafileJob, metafileJob);

}  // namespace

Picture::Picture(const QImage& image) : image_(image), size_(image.size()) {
    if (!image_.isNull()) image_.setDevicePixelRatio(1.0);
}

Picture Picture::fromMetafile(const QByteArray& bytes) {
    Picture p;
    if (bytes.size() < 4 || bytes.size() > kMaxFileBytes) return p;
    // Even a file that fits its records may meet a fault of the reader, or draw without end:
    // it is read and drawn bounded, and a hang, a crash or a huge allocation there only
    // leaves it out. What comes back is an image of bounded size, never anything this process
    // has to parse.
    if (!unpacked(bounded::run(kMetafileJob, bytes, drawingLimits()), &p.image_, &p.size_)) return {};
    p.metafile_ = true;
    return p;
}

Picture Picture::load(const QString& path) { return PendingPicture(path).take(); }

PendingPicture::PendingPicture(const QString& path) {
    // Opened without waiting, should the name be a pipe's; taken only when it is a file within
    // the bound, so that a file of gigabytes costs nothing.
    if (path.isEmpty()) return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= Picture::kMaxFileBytes) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        metafile_ = suffix == QLatin1String("wmf") || suffix == QLatin1String("emf");
        child_ = std::make_unique<bounded::Child>(metafile_ ? kMetafileJob : kImageJob, fd, drawingLimits());
    }
    ::close(fd);
}

PendingPicture::~PendingPicture() = default;

bool PendingPicture::ready() { return taken_ || !child_ || child_->ended(); }

Picture PendingPicture::take() {
    if (taken_ || !child_) return picture_;
    taken_ = true;
    bounded::Outcome o = child_->take();
    end_ = o.end;
    readerCpuMs_ = o.cpuMs;
    if (unpacked(std::move(o.result), &picture_.image_, &picture_.size_))
        picture_.metafile_ = metafile_;
    else
        picture_ = Picture();
    child_.reset();
    return picture_;
}
