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
#include "platform/canvas.h"
#include "platform/cp932.h"
#include "platform/metafile_check.h"

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/font.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>
#include <libwmf/svg.h>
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

// A libwmf session over one metafile in memory, scanned.
class WmfSession {
public:
    explicit WmfSession(const QByteArray& bytes) : bytes_(bytes) {
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None) return;
        if (wmf_mem_open(api_, reinterpret_cast<unsigned char*>(bytes_.data()), long(bytes_.size())) != wmf_E_None)
            return;
        open_ = true;
        scanned_ = wmf_scan(api_, 0, &box_) == wmf_E_None;
    }
    ~WmfSession() {
        if (open_) wmf_mem_close(api_);
        if (api_) wmf_api_destroy(api_);
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    bool scanned() const { return scanned_; }
    const wmfD_Rect& box() const { return box_; }
    wmfAPI* api() const { return api_; }

private:
    QByteArray bytes_;
    wmfAPI* api_ = nullptr;
    bool open_ = false;
    bool scanned_ = false;
    wmfD_Rect box_{};
};

// The placeable file with rectangles drawn last: the whole box and, with `grow`, a second one
// from the box's top left corner half its size further right and down. Scanned, they tell where
// the box lies in libwmf's coordinates, which otherwise only span what is drawn.
QByteArray withFrame(const QByteArray& b, bool grow) {
    constexpr int kPlaceable = 22;
    if (b.size() < kPlaceable + 18 + 6 || qFromLittleEndian<quint32>(b.constData()) != 0x9AC6CDD7u) return {};
    const QByteArray eof = QByteArray::fromHex("030000000000");
    if (!b.endsWith(eof)) return {};
    auto s16 = [&b](int o) { return qFromLittleEndian<qint16>(b.constData() + o); };
    const int left = s16(6), top = s16(8), right = s16(10), bottom = s16(12);
    auto rect = [](int l, int t, int r, int btm) {
        QByteArray rec(14, '\0');
        qToLittleEndian<quint32>(7, rec.data());
        qToLittleEndian<quint16>(0x041B, rec.data() + 4);  // META_RECTANGLE: bottom, right, top, left
        qToLittleEndian<qint16>(qint16(btm), rec.data() + 6);
        qToLittleEndian<qint16>(qint16(r), rec.data() + 8);
        qToLittleEndian<qint16>(qint16(t), rec.data() + 10);
        qToLittleEndian<qint16>(qint16(l), rec.data() + 12);
        return rec;
    };
    QByteArray added = rect(left, top, right, bottom);
    if (grow) {
        const int r2 = right + (right - left) / 2;
        const int b2 = bottom + (bottom - top) / 2;
        if (r2 > 32767 || b2 > 32767 || r2 < -32768 || b2 < -32768) return {};
        added += rect(left, top, r2, b2);
    }
    QByteArray r = b.left(b.size() - eof.size()) + added + eof;
    char* head = r.data() + kPlaceable;
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(head + 6) + quint32(added.size() / 2), head + 6);
    if (qFromLittleEndian<quint32>(head + 12) < 7) qToLittleEndian<quint32>(7, head + 12);
    return r;
}

// The placeable box in libwmf's coordinates. A scanned rectangle reaches a little beyond its
// corners (the pen); a second rectangle half as large again tells the scale, and with it how
// far that is, so the box is taken exactly.
bool frameBox(const QByteArray& bytes, wmfD_Rect* box) {
    const QByteArray one = withFrame(bytes, false);
    if (one.isEmpty()) return false;
    WmfSession a(one);
    if (!a.scanned()) return false;
    *box = a.box();
    const QByteArray two = withFrame(bytes, true);
    if (two.isEmpty()) return true;
    WmfSession b(two);
    if (!b.scanned()) return true;
    auto s16 = [&bytes](int o) { return qFromLittleEndian<qint16>(bytes.constData() + o); };
    const int W = s16(10) - s16(6);
    const int H = s16(12) - s16(8);
    if (W / 2 <= 0 || H / 2 <= 0) return true;
    // The second rectangle reaches W / 2 (whole units) further: that many units' length.
    const double w = a.box().BR.x - a.box().TL.x;
    const double h = a.box().BR.y - a.box().TL.y;
    const double mx = (w - double(b.box().BR.x - a.box().BR.x) * W / (W / 2)) / 2;
    const double my = (h - double(b.box().BR.y - a.box().BR.y) * H / (H / 2)) / 2;
    // Only a small reach is the pen's; anything else (drawing beyond the box) keeps the box.
    if (mx < 0 || my < 0 || mx > w / 10 || my > h / 10) return true;
    box->TL.x = float(a.box().TL.x + mx);
    box->TL.y = float(a.box().TL.y + my);
    box->BR.x = float(a.box().BR.x - mx);
    box->BR.y = float(a.box().BR.y - my);
    return true;
}

// libwmf writes a text into its SVG as the bytes stand in the file, in the code page of the
// font's character set and unescaped, so a Japanese text or an "&" makes the SVG unreadable;
// the face name it writes is its own PostScript stand-in. Each text is handed to its SVG
// writer as escaped UTF-8 instead, a Japanese font named by the family the program prints
// that face with.
constexpr quint8 kAnsi = 0, kDefault = 1, kSymbol = 2, kShiftJis = 128;  // LOGFONT character sets

QString decodeByCharset(const QByteArray& bytes, quint8 charset) {
    switch (charset) {
    case kShiftJis:
    case kDefault:  // the system's code page: CP932 where these logos are made
        return cp932::decode(bytes);
    case kSymbol:  // glyph numbers, not letters: kept as they are, one character a byte
        return QString::fromLatin1(bytes);
    case kAnsi:
    default: {
        // Windows-1252: Latin-1 but for the letters and signs it puts at 0x80 to 0x9F.
        static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        QString s = QString::fromLatin1(bytes);
        for (QChar& c : s)
            if (c.unicode() >= 0x80 && c.unicode() < 0xA0) c = QChar(k80[c.unicode() - 0x80]);
        return s;
    }
    }
}

// Text as it may stand in XML character data or an attribute: escaped, without the control
// characters XML does not allow.
QByteArray xmlText(QString s) {
    for (QChar& c : s)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return s.toHtmlEscaped().toUtf8();
}

bool isAscii(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

void (*svgDrawText)(wmfAPI*, wmfDrawText_t*) = nullptr;  // libwmf's own SVG text writer

void drawTextAsUtf8(wmfAPI* api, wmfDrawText_t* text) {
    wmfFont* font = text->dc ? WMF_DC_FONT(text->dc) : nullptr;
    const quint8 charset = font ? WMF_FONT_CHARSET(font) : 0;
    QByteArray str = xmlText(decodeByCharset(QByteArray(text->str ? text->str : ""), charset));
    auto* ipa = font ? static_cast<wmfIPAFont*>(font->user_data) : nullptr;
    const char* face = font && WMF_FONT_NAME(font) ? WMF_FONT_NAME(font) : "";
    QByteArray family;
    if (ipa && (charset == kShiftJis || !isAscii(face)))
        family = xmlText(canvas::family(decodeByCharset(QByteArray(face), charset))).replace(';', ' ');
    char* const oldStr = text->str;
    char* const oldFamily = ipa ? ipa->ps_name : nullptr;
    text->str = str.data();
    if (!family.isEmpty()) ipa->ps_name = family.data();
    svgDrawText(api, text);
    text->str = oldStr;
    if (ipa) ipa->ps_name = oldFamily;
}

QByteArray wmfToSvg(const QByteArray& bytes, QSize* size) {
    WmfSession file(bytes);
    if (!file.scanned()) return {};
    unsigned int w = 0;
    unsigned int h = 0;
    if (wmf_display_size(file.api(), &w, &h, kPixelsPerInch, kPixelsPerInch) != wmf_E_None || w == 0 || h == 0)
        return {};
    wmfD_Rect box = file.box();
    frameBox(bytes, &box);
    wmf_svg_t* dev = WMF_SVG_GetData(file.api());
    dev->out = wmf_stream_create(file.api(), nullptr);
    dev->Description = const_cast<char*>("logo");
    dev->bbox = box;
    dev->width = w;
    dev->height = h;
    dev->flags |= WMF_SVG_INLINE_IMAGES;
    auto* functions = static_cast<wmfFunctionReference*>(file.api()->function_reference);
    svgDrawText = functions->draw_text;
    functions->draw_text = drawTextAsUtf8;
    const wmf_error_t played = wmf_play(file.api(), 0, &box);
    char* out = nullptr;
    unsigned long outLength = 0;
    wmf_stream_destroy(file.api(), dev->out, &out, &outLength);
    dev->out = nullptr;
    QByteArray svg;
    if (played == wmf_E_None && out) svg = QByteArray(out, qsizetype(outLength));
    if (out) wmf_free(file.api(), out);
    *size = QSize(int(w), int(h));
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

// The reader's SVG of a sound logo is a few hundred kilobytes; anything near this is a file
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

// The picture drawn as the child hands it back; empty when it cannot be drawn.
QByteArray drawnImage(const QByteArray& svg, const QSize& own) {
    if (svg.isEmpty() || svg.size() > kMaxSvgBytes || own.isEmpty() || !fitsPage(own)) return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    const QSize at = imageSize(own);
    QImage image(at, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(at)));
    painter.end();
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
        [&bytes, emf, emfOwn] {
            QSize own = emfOwn;
            const QByteArray svg = emf ? emfToSvg(bytes, own) : wmfToSvg(bytes, &own);
            return drawnImage(svg, own);
        },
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
