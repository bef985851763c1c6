#include "platform/wmf_player.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <optional>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "platform/cp932.h"
#include "platform/metafile_bytes.h"
#include "platform/wmf_records.h"

namespace wmf {

namespace {

using namespace records;

constexpr int kPixelsPerInch = 96;
constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr int kPlaceableBytes = 22;
constexpr int kHeaderBytes = 18;


// Map modes.
enum : int { kMmText = 1, kMmLoMetric = 2, kMmHiMetric = 3, kMmLoEnglish = 4, kMmHiEnglish = 5, kMmTwips = 6,
             kMmIsotropic = 7, kMmAnisotropic = 8 };
// Text alignment bits.
enum : quint16 { kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24 };
// ExtTextOut options.
enum : quint16 { kEtoOpaque = 0x0002, kEtoClipped = 0x0004, kEtoPdy = 0x2000 };
// Character sets of a font.
constexpr quint8 kDefault = 1, kSymbol = 2, kShiftJis = 128;  // ANSI (0) and the rest: Windows-1252
// Saved states kept: no logo nests deeper; the saves beyond are counted, not kept.
constexpr int kMaxSavedStates = 1024;
// A clip of this many rectangles is not cut further: only a hostile file makes one.
constexpr int kMaxClipRects = 4096;
// A pattern brush's tile of more pixels than this is left out (no fill).
constexpr qint64 kMaxPatternPixels = qint64(1024) * 1024;
// Device coordinates and sizes are held within what Windows keeps of them (27 bits), so a
// hostile mapping's far points still convert to int wherever they go.
constexpr double kCoordLimit = double(1 << 27);
double bounded(double v) { return std::isfinite(v) ? std::clamp(v, -kCoordLimit, kCoordLimit) : 0.0; }

// ---- reading ------------------------------------------------------------------------------

using metafile::Bytes;

QRgb rgbOf(quint32 ref) { return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)); }

// ---- bitmaps ------------------------------------------------------------------------------

// The colour table of a bitmap: RGB quads (or triples of the old header), or with
// DIB_PAL_COLORS indices into the selected palette.
QVector<QRgb> colourTable(const Bytes& b, qint64 at, qint64 count, int entry, bool paletteIndices,
                          const QVector<QRgb>& palette) {
    QVector<QRgb> table;
    table.reserve(int(count));
    for (qint64 i = 0; i < count; ++i) {
        if (paletteIndices) {
            const int index = b.u16(at + i * 2);
            table << (index < palette.size() ? palette[index] : qRgb(0, 0, 0));
        } else {
            const qint64 q = at + i * entry;
            table << qRgb(b.u8(q + 2), b.u8(q + 1), b.u8(q));
        }
    }
    return table;
}

int maskShift(quint32 mask) { return mask ? std::countr_zero(mask) : 0; }
int maskValue(quint32 pixel, quint32 mask) {
    if (!mask) return 0;
    const quint32 v = (pixel & mask) >> maskShift(mask);
    const quint32 max = mask >> maskShift(mask);
    return int(v * 255 / max);
}

// Run-length bits (BI_RLE8, BI_RLE4) into an image of palette indices; the runs stop at the
// end of their bytes and never write past the image.
void decodeRle(const Bytes& bits, bool four, QImage* indices) {
    const int w = indices->width(), h = indices->height();
    int x = 0, y = h - 1;  // run-length bitmaps are bottom-up
    auto put = [&](int v) {
        if (x >= 0 && x < w && y >= 0 && y < h) indices->scanLine(y)[x] = uchar(v);
        ++x;
    };
    qint64 i = 0;
    while (bits.has(i, 2) && y >= 0) {
        const int n = bits.u8(i), v = bits.u8(i + 1);
        i += 2;
        if (n > 0) {
            for (int k = 0; k < n && x < w; ++k) put(four ? ((k & 1) ? (v & 0x0F) : (v >> 4)) : v);
        } else if (v == 0) {
            x = 0;
            --y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            x += bits.u8(i);
            y -= bits.u8(i + 1);
            i += 2;
        } else {
            const qint64 bytes = four ? (v + 1) / 2 : v;
            if (!bits.has(i, bytes)) break;
            for (int k = 0; k < v && x < w; ++k) {
                const int byte = bits.u8(i + (four ? k / 2 : k));
                put(four ? ((k & 1) ? (byte & 0x0F) : (byte >> 4)) : byte);
            }
            i += (bytes + 1) & ~qint64(1);
        }
    }
}

QRgb systemColour(int index, int bpp);

// A device-independent bitmap (header, colour table, bits) as an image, top row first; null
// when its header is of a form left out or its bits do not fit. Bitmaps are made in the format
// they are painted onto: Qt converts a large image on threads, which the child does not have
// (see resampled()).
QImage decodeDib(const Bytes& b, bool paletteIndices, const QVector<QRgb>& palette) {
    metafile::DibHeader dib;
    if (!metafile::readDib(b, paletteIndices, &dib) || !dib.drawn || !b.has(dib.tableAt, dib.colours * dib.entryBytes))
        return {};
    const qint64 w = dib.width, h = dib.height;
    const int bpp = dib.bpp;
    const bool topDown = dib.topDown;
    const quint32* masks = dib.masks;
    QVector<QRgb> table = colourTable(b, dib.tableAt, dib.colours, dib.entryBytes, paletteIndices, palette);
    if (dib.paletteBits) {
        // The palette selected, or with none the default one: the twenty static colours.
        table = palette;
        if (table.isEmpty())
            for (int i = 0; i < 20; ++i) table << systemColour(i < 10 ? i : i + 236, 8);
    }
    const Bytes bits = b.from(dib.bitsAt);
    auto colour = [&table](int i) { return i < table.size() ? table[i] : qRgb(0, 0, 0); };

    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    if (dib.compression == 1 || dib.compression == 2) {
        if (!bits.has(0, dib.bitsBytes)) return {};
        QImage indices(int(w), int(h), QImage::Format_Indexed8);
        if (indices.isNull()) return {};
        indices.fill(0);
        decodeRle(bits.first(dib.bitsBytes), dib.compression == 2, &indices);
        for (int y = 0; y < h; ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uchar* in = indices.constScanLine(y);
            for (int x = 0; x < w; ++x) out[x] = colour(in[x]);
        }
        return image;
    }
    const qint64 stride = dib.stride;
    if (!bits.has(0, dib.bitsBytes)) return {};
    for (int row = 0; row < h; ++row) {
        const qint64 line = qint64(topDown ? row : h - 1 - row) * stride;
        const auto* in = reinterpret_cast<const uchar*>(bits.p(line));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1: out[x] = colour((in[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: out[x] = colour((x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4)); break;
            case 8: out[x] = colour(in[x]); break;
            case 24: out[x] = qRgb(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]); break;
            case 16: {
                const quint32 v = quint32(in[x * 2]) | (quint32(in[x * 2 + 1]) << 8);
                out[x] = qRgb(maskValue(v, masks[0]), maskValue(v, masks[1]), maskValue(v, masks[2]));
                break;
            }
            case 32: {
                const quint32 v = qFromLittleEndian<quint32>(in + x * 4);
                // The fourth byte of a plain 32-bit bitmap is unused: the bitmap is opaque.
                out[x] = masks[0] ? qRgb(maskValue(v, masks[0]), maskValue(v, masks[1]), maskValue(v, masks[2]))
                                  : qRgb(in[x * 4 + 2], in[x * 4 + 1], in[x * 4]);
                break;
            }
            }
        }
    }
    return image;
}

// The colours a device-dependent bitmap of four or eight bits takes: the system palette's
// sixteen, and at eight bits its twenty static colours (first ten, last ten), grey between.
QRgb systemColour(int index, int bpp) {
    static const QRgb vga[16] = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                 qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                                 qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                 qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    static const QRgb low[10] = {qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),     qRgb(128, 128, 0),
                                 qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128),   qRgb(192, 192, 192),
                                 qRgb(192, 220, 192), qRgb(166, 202, 240)};
    static const QRgb high[10] = {qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),
                                  qRgb(0, 255, 0),     qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),
                                  qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    if (bpp == 4) return vga[index & 15];
    if (index < 10) return low[index];
    if (index >= 246) return high[index - 246];
    return qRgb(index, index, index);
}

// An old-style bitmap (type, width, height, bytes a row, planes, bits a pixel) whose rows,
// top row first, start at `bitsAt`; one bit a pixel takes the text colour for 0 and the
// background colour for 1.
QImage decodeBitmap16(const Bytes& b, qint64 bitsAt, QRgb zero, QRgb one) {
    metafile::Bitmap16Header header;
    if (!metafile::readBitmap16(b, &header) || !header.drawn || !b.has(bitsAt, header.bitsBytes)) return {};
    const int w = header.width, h = header.height, bpp = header.bpp;
    const qint64 rowBytes = header.stride;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(b.p(bitsAt + qint64(y) * rowBytes));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1: out[x] = ((in[x / 8] >> (7 - x % 8)) & 1) ? one : zero; break;
            case 4: out[x] = systemColour((x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4), 4); break;
            case 8: out[x] = systemColour(in[x], 8); break;
            case 16: {
                const quint32 v = quint32(in[x * 2]) | (quint32(in[x * 2 + 1]) << 8);
                out[x] = qRgb(maskValue(v, 0x7C00), maskValue(v, 0x03E0), maskValue(v, 0x001F));
                break;
            }
            case 24: out[x] = qRgb(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]); break;
            case 32: out[x] = qRgb(in[x * 4 + 2], in[x * 4 + 1], in[x * 4]); break;
            }
        }
    }
    return image;
}

// ---- texts --------------------------------------------------------------------------------

// One character of a text record: its letters and the bytes it takes.
struct TextChar {
    QString text;
    int firstByte = 0;
    int bytes = 1;
};

QChar windows1252(uchar c) {
    static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? QChar(k80[c - 0x80]) : QChar(c);
}

// The character a byte of the Symbol font shows: ASCII where it has the same, Greek letters
// where Latin ones would stand, mathematical operators, arrows and the pieces of tall brackets
// and integrals above 0xA0. Bytes it has no glyph for show nothing.
QChar symbolChar(uchar c) {
    static const char16_t k20[192] = {
        0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
        0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
        0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
        0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
        0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
        0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
        0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
        0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0020,
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
        0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
        0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
        0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
        0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
        0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x27E8, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
        0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0020, 0x27E9, 0x222B, 0x2320,
        0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0020,
    };
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return QChar(u' ');
    return QChar(k20[c < 0x80 ? c - 0x20 : c - 0xA0 + 0x60]);
}

// The characters of a text in the code page of its font's character set: Shift-JIS and the
// system's own (CP932 where these logos are made) take a lead and a trail byte a character;
// a symbol font's bytes are glyph numbers, one a character; anything else is Windows-1252.
// The Symbol font's bytes are its own characters whatever character set the font names.
QList<TextChar> decodeText(const QByteArray& bytes, quint8 charset, bool symbolFace) {
    QList<TextChar> chars;
    const bool doubleByte = !symbolFace && (charset == kShiftJis || charset == kDefault);
    for (int i = 0; i < bytes.size();) {
        const auto c = uchar(bytes[i]);
        TextChar t;
        t.firstByte = i;
        if (doubleByte && cp932::isLeadByte(c) && i + 1 < bytes.size()) {
            t.bytes = 2;
            t.text = cp932::decode(bytes.mid(i, 2));
        } else if (doubleByte) {
            t.text = cp932::decode(bytes.mid(i, 1));
        } else if (symbolFace) {
            t.text = symbolChar(c);
        } else if (charset == kSymbol) {
            t.text = QChar(c);
        } else {
            t.text = windows1252(c);
        }
        // Control characters have no glyph a reader would show.
        if (t.text.size() == 1 && t.text[0].unicode() < 0x20) t.text = QStringLiteral(" ");
        chars << t;
        i += t.bytes;
    }
    return chars;
}

// The Symbol font: its bytes are its own glyphs, drawn here in a face that has them.
bool isSymbolFace(const QString& face) { return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0; }

// Windows' Japanese faces have no internal leading: their cell is their em.
bool cellIsEm(const QString& face) {
    static const QStringList faces = {
        QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳＰ ゴシック"),
        QStringLiteral("ＭＳ 明朝"),     QStringLiteral("ＭＳ Ｐ明朝"),     QStringLiteral("MS Gothic"),
        QStringLiteral("MS PGothic"),    QStringLiteral("MS UI Gothic"),    QStringLiteral("MS Mincho"),
        QStringLiteral("MS PMincho")};
    return faces.contains(face);
}

// ---- state --------------------------------------------------------------------------------

struct Pen {
    int style = 0;  // PS_* with end cap and join bits
    int width = 0;  // logical units; 0 is one device pixel
    QRgb colour = qRgb(0, 0, 0);
};

struct Brush {
    enum Style { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
    int style = Solid;
    QRgb colour = qRgb(255, 255, 255);
    int hatch = 0;
    QImage tile;
};

// Before a file selects a font, the system's own font is used: its character set the
// system's code page.
struct Font {
    int height = 0, width = 0, escapement = 0, weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    quint8 charset = kDefault;
    QString face;
    bool operator==(const Font&) const = default;
};

// A font record's fields.
Font readFont(const Bytes& r) {
    Font f;
    f.height = r.s16(0);
    f.width = r.s16(2);
    f.escapement = r.s16(4);
    f.weight = r.s16(8);
    f.italic = r.u8(10);
    f.underline = r.u8(11);
    f.strikeOut = r.u8(12);
    f.charset = r.u8(13);
    QByteArray face = r.mid(18, 32);
    const int nul = face.indexOf('\0');
    if (nul >= 0) face.truncate(nul);
    // Face names are in the system's code page whatever the font's character set: CP932
    // where these logos are made.
    f.face = cp932::decode(face);
    return f;
}

// A font as it is drawn at a scale of logical units to pixels: its face the family the
// program prints that face with; `defaultPx` the height of the system's font a file uses
// before it selects one.
struct Realized {
    QFont font;
    QFontMetricsF metrics{QFont()};
    double ascent = 0, descent = 0;
    int bold = 0;  // overstrike in pixels
};
Realized realizeFont(const Font& f, double scaleX, double scaleY, double defaultPx) {
    double px = bounded(f.height ? std::abs(f.height) * scaleY : defaultPx);
    QFont q(isSymbolFace(f.face) ? QStringLiteral("DejaVu Serif") : canvas::family(f.face));
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferOutline);
    if (f.height > 0 && !cellIsEm(f.face)) {
        // A positive height is the cell's (ascent and descent); the font's size is its em.
        // The cell is the named face's: a face standing in for one whose cell is its em
        // has a taller cell of its own, which would draw the text smaller.
        q.setPixelSize(100);
        const QFontMetricsF m(q);
        if (m.ascent() + m.descent() > 0) px = px * 100 / (m.ascent() + m.descent());
    }
    px = std::clamp(px, 0.0, 16384.0);
    Realized r;
    if (px < 0.5) return r;
    q.setPixelSize(std::max(1, int(std::lround(px))));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    if (f.width) {
        const double wanted = bounded(std::abs(f.width) * scaleX);
        const double average = QFontMetricsF(q).averageCharWidth();
        if (average > 0) q.setStretch(int(std::lround(std::clamp(wanted * 100 / average, 1.0, 4000.0))));
    }
    const QFontMetricsF m(q);
    r.font = q;
    r.metrics = m;
    r.ascent = m.ascent();
    r.descent = m.descent();
    r.bold = f.weight >= 600 ? std::max(1, int(std::lround(q.pixelSize() / 24.0))) : 0;
    return r;
}

struct Object {
    enum Kind { None, PenObject, BrushObject, FontObject, PaletteObject, RegionObject };
    Kind kind = None;
    Pen pen;
    Brush brush;
    Font font;
    QVector<QRgb> palette;
    qint64 patternAt = -1, patternEnd = -1;  // a pattern brush's bitmap in the file
    bool patternIsDib = true;
};

struct State {
    double wox = 0, woy = 0, wex = 1, wey = 1;  // window
    double vox = 0, voy = 0, vex = 1, vey = 1;  // viewport, in the frame's pixels
    int mapMode = kMmAnisotropic;
    QPointF cp;  // current position, logical
    Pen pen;
    Brush brush;
    Font font;
    int palette = -1;  // object index
    QRgb textColour = qRgb(0, 0, 0), bkColour = qRgb(255, 255, 255);
    int bkMode = 2;  // OPAQUE
    quint16 textAlign = 0;
    int polyFill = 1;  // ALTERNATE
    int rop2 = 13;     // R2_COPYPEN
    int charExtra = 0;
    bool clipped = false;
    QRegion clip;  // in image pixels
};

// ---- the player ---------------------------------------------------------------------------

class Player {
public:
    Player(const QByteArray& bytes, QPainter* painter, double toImageX, double toImageY)
        : bytes_(bytes), painter_(painter), fx_(toImageX), fy_(toImageY) {}

    void setWindow(double ox, double oy, double ex, double ey, double vex, double vey) {
        s_.wox = ox, s_.woy = oy, s_.wex = ex, s_.wey = ey;
        s_.vex = vex, s_.vey = vey;
    }

    void play(qint64 pos, qint64 end, int objects) {
        table_.assign(size_t(objects), Object());
        while (pos + 6 <= end) {
            const Bytes r(bytes_, pos, end);
            const qint64 words = r.u32(0);
            if (words < 3 || pos + words * 2 > end) return;
            const quint16 function = r.u16(4);
            if (function == kEof) return;
            record(Bytes(bytes_, pos + 6, pos + words * 2), function, words);
            pos += words * 2;
        }
    }

private:
    // ---- mapping ----
    void scales(double* sx, double* sy) const {
        double x = s_.wex ? s_.vex / s_.wex : 0, y = s_.wey ? s_.vey / s_.wey : 0;
        switch (s_.mapMode) {
        case kMmIsotropic: {
            const double m = std::min(std::fabs(x), std::fabs(y));
            x = std::copysign(m, x);
            y = std::copysign(m, y);
            break;
        }
        case kMmLoMetric: x = 96 / 254.0, y = -x; break;
        case kMmHiMetric: x = 96 / 2540.0, y = -x; break;
        case kMmLoEnglish: x = 96 / 100.0, y = -x; break;
        case kMmHiEnglish: x = 96 / 1000.0, y = -x; break;
        case kMmTwips: x = 96 / 1440.0, y = -x; break;
        default: break;  // MM_TEXT is taken as the window given: the writer's pixels are unknown
        }
        *sx = x * fx_;
        *sy = y * fy_;
    }
    QPointF dev(double x, double y) const {
        double sx, sy;
        scales(&sx, &sy);
        return QPointF(bounded((x - s_.wox) * sx + s_.vox * fx_), bounded((y - s_.woy) * sy + s_.voy * fy_));
    }
    QRectF devRect(double l, double t, double r, double b) const { return QRectF(dev(l, t), dev(r, b)).normalized(); }
    double sx() const {
        double x, y;
        scales(&x, &y);
        return x;
    }
    double sy() const {
        double x, y;
        scales(&x, &y);
        return y;
    }

    // ---- colours and tools ----
    QRgb colour(quint32 ref) const {
        if ((ref >> 24) == 1) {  // PALETTEINDEX
            const int index = int(ref & 0xFFFF);
            const QVector<QRgb>* pal = palette();
            return pal && index < pal->size() ? (*pal)[index] : qRgb(0, 0, 0);
        }
        return rgbOf(ref);
    }
    const QVector<QRgb>* palette() const {
        if (s_.palette < 0 || s_.palette >= int(table_.size())) return nullptr;
        const Object& o = table_[size_t(s_.palette)];
        return o.kind == Object::PaletteObject ? &o.palette : nullptr;
    }
    static const QVector<QRgb>& noPalette() {
        static const QVector<QRgb> none;
        return none;
    }
    // The colour a drawing of this colour leaves under the current mix mode.
    QColor mixed(QRgb c) const {
        switch (s_.rop2) {
        case 1: return Qt::black;
        case 16: return Qt::white;
        case 4: return QColor(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));  // R2_NOTCOPYPEN
        default: return QColor(c);
        }
    }
    bool draws() const { return s_.rop2 != 11; }  // R2_NOP

    QPen qpen() const {
        const Pen& p = s_.pen;
        const int style = p.style & 0x0F;
        if (style == 5) return Qt::NoPen;
        const double w = bounded(std::fabs(p.width * sx()));
        QPen q(mixed(p.colour));
        q.setWidthF(w <= 1 ? 0 : w);  // 0: one device pixel at any scale
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
        // Patterned pens exist only one pixel wide; wider ones draw solid.
        q.setStyle(style < 5 && w <= 1 ? styles[style] : Qt::SolidLine);
        const int cap = p.style & 0x0F00, join = p.style & 0xF000;
        q.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
        q.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
        return q;
    }
    QBrush qbrush() const {
        const Brush& b = s_.brush;
        switch (b.style) {
        case Brush::Solid: return QBrush(mixed(b.colour));
        case Brush::Hatched: {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(mixed(b.colour), hatches[std::clamp(b.hatch, 0, 5)]);
        }
        case Brush::Pattern: return b.tile.isNull() ? QBrush(Qt::NoBrush) : QBrush(b.tile);
        default: return QBrush(Qt::NoBrush);
        }
    }

    // The painter's clip follows the state's, set again only when it changed.
    void applyClip() {
        if (s_.clipped == appliedClipped_ && (!s_.clipped || s_.clip == appliedClip_)) return;
        appliedClipped_ = s_.clipped;
        appliedClip_ = s_.clip;
        if (s_.clipped)
            painter_->setClipRegion(s_.clip);
        else
            painter_->setClipping(false);
    }
    // The clip as it stands, the whole image where none is set.
    QRegion currentClip() const {
        return s_.clipped ? s_.clip : QRegion(0, 0, painter_->device()->width(), painter_->device()->height());
    }
    void setClip(const QRegion& r) {
        s_.clip = r;
        s_.clipped = true;
    }

    void tools(bool fill) {
        painter_->setPen(qpen());
        painter_->setBrush(fill ? qbrush() : QBrush(Qt::NoBrush));
        painter_->setBackgroundMode(s_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_->setBackground(QColor(s_.bkColour));
    }
    void shape(const QPainterPath& path, bool fill) {
        if (!draws()) return;
        applyClip();
        tools(fill);
        painter_->drawPath(path);
    }

    // Closed polygons filled by the fill mode and outlined with the pen. The fill is made
    // here scanline by scanline, as Windows fills: a pixel is inside when its centre is, the
    // left and top edges belong to the polygon, the right and bottom ones do not. A polygon
    // of thousands of edges each across the picture costs a pass over its edges, where a
    // general path fill sorts them anew on every row.
    void polygons(const QVector<QPolygonF>& polys) {
        if (!draws()) return;
        applyClip();
        if (s_.brush.style != Brush::Null) fillPolygons(polys);
        const QPen pen = qpen();
        if (pen.style() == Qt::NoPen) return;
        tools(false);
        QPainterPath path;
        for (const QPolygonF& poly : polys) {
            path.addPolygon(poly);
            path.closeSubpath();
        }
        painter_->drawPath(path);
    }
    void fillPolygons(const QVector<QPolygonF>& polys) {
        QRectF bounds;
        for (const QPolygonF& poly : polys) bounds |= poly.boundingRect();
        QRect area = QRect(QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top()))),
                           QPoint(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom()))))
                         .intersected(currentClip().boundingRect())
                         .intersected(QRect(0, 0, painter_->device()->width(), painter_->device()->height()));
        if (area.isEmpty()) return;
        struct Edge {
            double top, bottom, x0, slope;  // x at y = top, and its change a unit down
            int dir;
        };
        std::vector<Edge> edges;
        for (const QPolygonF& poly : polys)
            for (qsizetype i = 0; i < poly.size(); ++i) {
                QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
                if (a.y() == b.y()) continue;
                const int dir = a.y() < b.y() ? 1 : -1;
                if (dir < 0) std::swap(a, b);
                edges.push_back({a.y(), b.y(), a.x(), (b.x() - a.x()) / (b.y() - a.y()), dir});
            }
        const int w = area.width();
        QImage fill(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (fill.isNull()) return;
        // A solid brush is set pixel by pixel below; any other is laid over the area first.
        const bool solid = s_.brush.style == Brush::Solid;
        const QRgb solidColour = mixed(s_.brush.colour).rgb();
        if (!solid) {
            // The brush as it lies on the picture, its pattern from the picture's origin.
            QPainter p(&fill);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(fill.rect(), Qt::transparent);
            p.setBackgroundMode(s_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
            p.setBackground(QColor(s_.bkColour));
            p.setBrushOrigin(-area.left(), -area.top());
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillRect(fill.rect(), qbrush());
        }
        // Rows are taken in bands: the crossings of a band are counted per pixel, then summed
        // along each row into the winding number.
        constexpr int kBand = 64;
        std::vector<int> crossings;
        const bool winding = s_.polyFill == 2;
        for (int bandTop = area.top(); bandTop <= area.bottom(); bandTop += kBand) {
            const int rows = std::min(kBand, area.bottom() + 1 - bandTop);
            crossings.assign(size_t(rows) * size_t(w + 1), 0);
            for (const Edge& e : edges) {
                // The rows whose centre lies in [top, bottom).
                const int first = std::max(bandTop, int(std::ceil(e.top - 0.5)));
                const int last = std::min(bandTop + rows, int(std::ceil(e.bottom - 0.5)));
                for (int y = first; y < last; ++y) {
                    const double x = e.x0 + (y + 0.5 - e.top) * e.slope;
                    const double column = std::ceil(x - 0.5) - area.left();
                    const int c = column <= 0 ? 0 : column >= w ? w : int(column);
                    crossings[size_t(y - bandTop) * size_t(w + 1) + size_t(c)] += e.dir;
                }
            }
            for (int row = 0; row < rows; ++row) {
                const int* in = crossings.data() + size_t(row) * size_t(w + 1);
                auto* out = reinterpret_cast<QRgb*>(fill.scanLine(bandTop + row - area.top()));
                int sum = 0;
                for (int x = 0; x < w; ++x) {
                    sum += in[x];
                    const bool inside = winding ? sum != 0 : (sum & 1) != 0;
                    if (!inside)
                        out[x] = 0;
                    else if (solid)
                        out[x] = solidColour;
                }
            }
        }
        painter_->drawImage(area.topLeft(), fill);
    }

    QPolygonF points(const Bytes& r, qint64 at, int n) const {
        QPolygonF poly;
        poly.reserve(n);
        for (int i = 0; i < n; ++i) poly << dev(r.s16(at + i * 4), r.s16(at + i * 4 + 2));
        return poly;
    }

    // An arc, pie or chord of the ellipse in the box, counter-clockwise from the radial
    // through the start point to the one through the end point.
    void arc(const Bytes& r, quint16 function) {
        const QRectF box = devRect(r.s16(14), r.s16(12), r.s16(10), r.s16(8));
        const QPointF start = dev(r.s16(6), r.s16(4)), end = dev(r.s16(2), r.s16(0));
        if (box.width() <= 0 || box.height() <= 0) return;
        const QPointF c = box.center();
        auto angle = [&](const QPointF& p) {
            return std::atan2(-(p.y() - c.y()) / box.height(), (p.x() - c.x()) / box.width()) * 180 / M_PI;
        };
        const double a0 = angle(start);
        double sweep = angle(end) - a0;
        while (sweep <= 0) sweep += 360;
        QPainterPath path;
        if (function == kPie)
            path.moveTo(c);
        else
            path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (function != kArc) path.closeSubpath();
        shape(path, function != kArc);
    }

    // ---- bitmaps ----
    // Which raster operations are drawn how: the source as it is, the source's pixels of one
    // colour left out (how masks and their images combine onto paper), a fill, or nothing.
    enum class Blit { Copy, Inverted, NotWhite, NotBlack, Black, White, Brush, Nothing };
    static Blit blitOf(quint32 rop) {
        const int r = int((rop >> 16) & 0xFF);
        switch (r) {
        case 0xCC: return Blit::Copy;
        case 0x33: return Blit::Inverted;
        case 0x88: case 0x22: case 0xBB: return Blit::NotWhite;  // SRCAND and kin
        case 0xEE: case 0x66: case 0x99: return Blit::NotBlack;  // SRCPAINT, SRCINVERT
        case 0x00: return Blit::Black;
        case 0xFF: return Blit::White;
        case 0xF0: case 0x5A: case 0xA5: case 0x0F: return Blit::Brush;  // PATCOPY, PATINVERT
        case 0xAA: case 0x55: return Blit::Nothing;                      // the paper as it is, DSTINVERT
        default: {
            const bool source = ((r >> 2) ^ r) & 0x33;
            const bool pattern = ((r >> 4) ^ r) & 0x0F;
            return source ? Blit::Copy : pattern ? Blit::Brush : Blit::Nothing;
        }
        }
    }

    // Fills the destination (logical x, y, width, height) as a raster operation without source.
    void fillBlit(quint32 rop, double x, double y, double w, double h) {
        const Blit b = blitOf(rop);
        const QRectF d = devRect(x, y, x + w, y + h);
        applyClip();
        if (b == Blit::Black || b == Blit::White) {
            painter_->fillRect(d, b == Blit::Black ? Qt::black : Qt::white);
        } else if (b == Blit::Brush && s_.brush.style != Brush::Null) {
            painter_->setBackgroundMode(s_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
            painter_->setBackground(QColor(s_.bkColour));
            painter_->fillRect(d, qbrush());
        }
    }

    // The source rectangle of the image drawn into the destination (logical x, y, width,
    // height); a source and destination of opposite signs mirror it, as they do on Windows.
    void blit(const QImage& image, quint32 rop, QRectF src, double x, double y, double w, double h) {
        if (image.isNull()) return;
        const Blit b = blitOf(rop);
        if (b != Blit::Copy && b != Blit::Inverted && b != Blit::NotWhite && b != Blit::NotBlack) {
            fillBlit(rop, x, y, w, h);
            return;
        }
        const QPointF p0 = dev(x, y), p1 = dev(x + w, y + h);
        const bool flipX = (p1.x() - p0.x() < 0) != (src.width() < 0);
        const bool flipY = (p1.y() - p0.y() < 0) != (src.height() < 0);
        src = src.normalized();
        const QRectF d = QRectF(p0, p1).normalized();
        // Only the pixels of the destination that lie on the image are made.
        const QRect visible = QRect(QPoint(int(std::lround(d.left())), int(std::lround(d.top()))),
                                    QPoint(int(std::lround(d.right())) - 1, int(std::lround(d.bottom())) - 1))
                                  .intersected(QRect(0, 0, painter_->device()->width(), painter_->device()->height()));
        if (src.isEmpty() || d.isEmpty() || visible.isEmpty()) return;
        QImage part = resampled(image, src, d, visible, flipX, flipY);
        for (int row = 0; row < part.height(); ++row) {
            auto* px = reinterpret_cast<QRgb*>(part.scanLine(row));
            for (int col = 0; col < part.width(); ++col) {
                const QRgb c = px[col];
                if (b == Blit::Inverted)
                    px[col] = qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
                else if ((b == Blit::NotWhite && c == 0xFFFFFFFFu) || (b == Blit::NotBlack && c == 0xFF000000u))
                    px[col] = 0;
            }
        }
        applyClip();
        painter_->drawImage(visible.topLeft(), part);
    }

    // The pixels `visible` of the destination rectangle `d` (image pixels) showing the source
    // rectangle `s` of the image: each the average of the source pixels it covers (the
    // nearest one where it covers less than one). Scaled here, pixel by pixel, because Qt's
    // own smooth scaling hands large images to threads a forked child does not have.
    static QImage resampled(const QImage& image, const QRectF& s, const QRectF& d, const QRect& visible, bool flipX,
                            bool flipY) {
        // In the painted image's own format: a conversion would go to those threads as well.
        QImage out(visible.size(), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull()) return out;
        const double kx = s.width() / d.width(), ky = s.height() / d.height();
        const int minX = std::max(0, int(std::floor(s.left()))), maxX = std::min(image.width(), int(std::ceil(s.right()))) - 1;
        const int minY = std::max(0, int(std::floor(s.top()))), maxY = std::min(image.height(), int(std::ceil(s.bottom()))) - 1;
        if (minX > maxX || minY > maxY) {
            out.fill(Qt::transparent);
            return out;
        }
        // The source span under each destination column and row.
        auto spans = [](int n, int first, double origin, double length, double k, double start, bool flip, int lo,
                        int hi) {
            QVector<std::pair<int, int>> r(n);
            constexpr double e = 1e-9;
            for (int i = 0; i < n; ++i) {
                double p = first + i - origin;
                if (flip) p = length - p - 1;
                const double a = start + p * k, b = a + k;
                int from = int(std::floor(a + e)), to = std::max(from, int(std::ceil(b - e)) - 1);
                r[i] = {std::clamp(from, lo, hi), std::clamp(to, lo, hi)};
            }
            return r;
        };
        const auto cols = spans(visible.width(), visible.left(), d.left(), d.width(), kx, s.left(), flipX, minX, maxX);
        const auto rows = spans(visible.height(), visible.top(), d.top(), d.height(), ky, s.top(), flipY, minY, maxY);
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                quint64 r = 0, g = 0, bl = 0, n = 0;
                for (int sy = rows[y].first; sy <= rows[y].second; ++sy) {
                    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
                    for (int sx = cols[x].first; sx <= cols[x].second; ++sx) {
                        r += qRed(in[sx]), g += qGreen(in[sx]), bl += qBlue(in[sx]);
                        ++n;
                    }
                }
                line[x] = qRgb(int(r / n), int(g / n), int(bl / n));
            }
        }
        return out;
    }

    QImage dibAt(const Bytes& r, qint64 at, quint16 usage) const {
        return decodeDib(r.from(at), usage == 1, palette() ? *palette() : noPalette());
    }

    // ---- texts ----
    // The font as it is drawn now: its height and width in logical units through the mapping,
    // its face the family the program prints that face with. Bold is struck over to the
    // right, as the program prints it: the faces it prints with have no bold.
    Realized realize() {
        const Font& f = s_.font;
        const double scaleY = std::fabs(sy()), scaleX = std::fabs(sx());
        if (realizedValid_ && f == realizedFont_ && scaleX == realizedX_ && scaleY == realizedY_) return realized_;
        realizedValid_ = true;
        realizedFont_ = f;
        realizedX_ = scaleX;
        realizedY_ = scaleY;
        realized_ = realizeFont(f, scaleX, scaleY, 16 * std::fabs(fy_));
        return realized_;
    }
    // A text at the logical point (or the current position), its characters at the places
    // their widths give when the record has them.
    void text(double x, double y, const QByteArray& bytes, quint16 options, const QRectF& rectLogical,
              const QVector<int>& dx) {
        const QRectF rect = rectLogical.isNull() ? QRectF() : devRect(rectLogical.left(), rectLogical.top(),
                                                                       rectLogical.right(), rectLogical.bottom());
        applyClip();
        if ((options & kEtoOpaque) && !rect.isEmpty()) painter_->fillRect(rect, QColor(s_.bkColour));
        if (bytes.isEmpty()) return;
        const bool updateCp = s_.textAlign & kTaUpdateCp;
        if (updateCp) x = s_.cp.x(), y = s_.cp.y();
        const Realized f = realize();
        if (f.font.pixelSize() <= 0) return;
        const QList<TextChar> chars = decodeText(bytes, s_.font.charset, isSymbolFace(s_.font.face));
        // Each character's place along the baseline, in image pixels from the reference point.
        const double scaleX = sx();
        QVector<double> at;
        at.reserve(chars.size() + 1);
        double pen = 0;
        const QFontMetricsF& metrics = f.metrics;
        for (const TextChar& c : chars) {
            at << pen;
            if (!dx.isEmpty()) {
                int w = 0;
                for (int k = 0; k < c.bytes; ++k) w += dx.value(c.firstByte + k);
                pen += w * scaleX;
            } else {
                pen += metrics.horizontalAdvance(c.text) + s_.charExtra * scaleX;
            }
        }
        const double width = pen;
        QString whole;
        if (dx.isEmpty() && s_.charExtra == 0) {
            for (const TextChar& c : chars) whole += c.text;
        }
        const int align = s_.textAlign & kTaCenter;
        const double startX = align == kTaCenter ? -width / 2 : align == kTaRight ? -width : 0;
        const int vertical = s_.textAlign & kTaBaseline;
        const double base = vertical == kTaBaseline ? 0 : vertical == kTaBottom ? -f.descent : f.ascent;
        if (updateCp && scaleX != 0) {
            if (align == kTaRight)
                s_.cp.rx() -= width / scaleX;
            else if (align != kTaCenter)
                s_.cp.rx() += width / scaleX;
        }
        if (!draws()) return;
        painter_->save();
        if ((options & kEtoClipped) && !rect.isEmpty()) painter_->setClipRegion(currentClip() & rect.toAlignedRect());
        painter_->translate(dev(x, y));
        if (s_.font.escapement) painter_->rotate(-s_.font.escapement / 10.0);
        if (s_.bkMode == 2 && !(options & kEtoOpaque))
            painter_->fillRect(QRectF(startX, base - f.ascent, width, f.ascent + f.descent), QColor(s_.bkColour));
        painter_->setFont(f.font);
        painter_->setPen(mixed(s_.textColour));
        // The box behind an opaque text is filled above; the glyphs themselves never bring one,
        // whatever mode the last shape left the painter in.
        painter_->setBackgroundMode(Qt::TransparentMode);
        for (int k = 0; k <= f.bold; ++k) {
            if (!whole.isEmpty()) {
                painter_->drawText(QPointF(startX + k, base), whole);
                continue;
            }
            for (int i = 0; i < chars.size(); ++i)
                if (chars[i].text != QLatin1String(" "))
                    painter_->drawText(QPointF(startX + at[i] + k, base), chars[i].text);
        }
        painter_->restore();
    }

    void extTextOut(const Bytes& r) {
        const int y = r.s16(0), x = r.s16(2), count = r.s16(4);
        const quint16 options = r.u16(6);
        qint64 at = 8;
        QRectF rect;
        if (options & (kEtoOpaque | kEtoClipped)) {
            rect = QRectF(QPointF(r.s16(8), r.s16(10)), QPointF(r.s16(12), r.s16(14)));
            at += 8;
        }
        if (count < 0 || !r.has(at, count)) {
            if (options & kEtoOpaque) text(x, y, {}, options, rect, {});
            return;
        }
        const QByteArray bytes = r.mid(at, count);
        at += (count + 1) & ~1;
        // The widths, one a byte (with ETO_PDY a pair, the first across), when the record holds them.
        QVector<int> dx;
        const int step = (options & kEtoPdy) ? 4 : 2;
        if (count > 0 && r.has(at, qint64(count) * step)) {
            dx.reserve(count);
            for (int i = 0; i < count; ++i) dx << r.s16(at + qint64(i) * step);
        }
        text(x, y, bytes, options, rect, dx);
    }

    // ---- objects ----
    void add(const Object& o) {
        for (Object& slot : table_)
            if (slot.kind == Object::None) {
                slot = o;
                return;
            }
        // A full table takes no more objects, as on Windows.
    }
    void select(int index) {
        if (index < 0 || index >= int(table_.size())) return;
        const Object& o = table_[size_t(index)];
        switch (o.kind) {
        case Object::PenObject: s_.pen = o.pen; break;
        case Object::BrushObject:
            s_.brush = o.brush;
            if (o.brush.style == Brush::Pattern) s_.brush.tile = patternTile(o);
            break;
        case Object::FontObject: s_.font = o.font; break;
        case Object::RegionObject:  // regions are not kept: selecting one clears the clip
            s_.clipped = false;
            break;
        default: break;
        }
    }
    QImage patternTile(const Object& o) const {
        const Bytes b(bytes_, o.patternAt, o.patternEnd);
        // The tile's size is known from its header: one too large is never decoded.
        qint64 pixels = 0;
        if (o.patternIsDib) {
            metafile::DibHeader h;
            if (metafile::readDib(b.from(4), b.u16(2) == 1, &h)) pixels = h.width * h.height;
        } else {
            metafile::Bitmap16Header h;
            if (metafile::readBitmap16(b, &h)) pixels = qint64(h.width) * h.height;
        }
        if (pixels > kMaxPatternPixels) return {};
        QImage tile = o.patternIsDib ? decodeDib(b.from(4), b.u16(2) == 1, palette() ? *palette() : noPalette())
                                     : decodeBitmap16(b, 32, s_.textColour, s_.bkColour);
        return tile;
    }

    void createFont(const Bytes& r) {
        Object o;
        o.kind = Object::FontObject;
        o.font = readFont(r);
        add(o);
    }

    // ---- records ----
    void record(const Bytes& r, quint16 function, qint64 words) {
        switch (function) {
        // mapping
        case kSetMapMode: s_.mapMode = r.u16(0); break;
        case kSetWindowOrg: s_.wox = r.s16(2), s_.woy = r.s16(0); break;
        case kSetWindowExt:
            if (r.s16(2) && r.s16(0)) s_.wex = r.s16(2), s_.wey = r.s16(0);
            break;
        case kSetViewportOrg: s_.vox = r.s16(2), s_.voy = r.s16(0); break;
        case kSetViewportExt:
            if (r.s16(2) && r.s16(0)) s_.vex = r.s16(2), s_.vey = r.s16(0);
            break;
        case kOffsetWindowOrg: s_.wox += r.s16(2), s_.woy += r.s16(0); break;
        case kOffsetViewportOrg: s_.vox += r.s16(2), s_.voy += r.s16(0); break;
        case kScaleWindowExt:
        case kScaleViewportExt: {
            // In whole units, as Windows keeps an extent: one scaled to nothing is refused, and
            // one scaled past what an int holds stops there.
            const int yd = r.s16(0), yn = r.s16(2), xd = r.s16(4), xn = r.s16(6);
            if (!xd || !yd || !xn || !yn) break;
            double& ex = function == kScaleWindowExt ? s_.wex : s_.vex;
            double& ey = function == kScaleWindowExt ? s_.wey : s_.vey;
            constexpr double kMaxExtent = 2147483647.0;
            const double nx = std::clamp(std::trunc(ex * xn / xd), -kMaxExtent, kMaxExtent);
            const double ny = std::clamp(std::trunc(ey * yn / yd), -kMaxExtent, kMaxExtent);
            if (nx && ny) ex = nx, ey = ny;
            break;
        }
        // state
        case kSaveDc:
            if (saved_.size() < kMaxSavedStates) {
                saved_.push_back(s_);
            } else {
                // Beyond the bound only the latest save is kept, so a save and its restore
                // still pair however deep they lie.
                saved_.back() = s_;
                ++unsaved_;
            }
            break;
        case kRestoreDc: {
            int n = r.s16(0);
            // A positive number is the saved state's place counted from the first.
            const qint64 depth = qint64(saved_.size()) + unsaved_;
            qint64 pops = n < 0 ? -qint64(n) : depth - n + 1;
            if (n == 0 || pops <= 0 || pops > depth) break;
            const qint64 fromUnsaved = std::min(pops, unsaved_);
            unsaved_ -= fromUnsaved;
            pops -= fromUnsaved;
            if (pops > 0) {
                s_ = saved_[saved_.size() - size_t(pops)];
                saved_.resize(saved_.size() - size_t(pops));
            } else {
                s_ = saved_.back();
            }
            break;
        }
        case kSetBkMode: s_.bkMode = r.u16(0); break;
        case kSetBkColor: s_.bkColour = colour(r.u32(0)); break;
        case kSetTextColor: s_.textColour = colour(r.u32(0)); break;
        case kSetTextAlign: s_.textAlign = r.u16(0); break;
        case kSetPolyFillMode: s_.polyFill = r.u16(0); break;
        case kSetRop2: s_.rop2 = r.u16(0); break;
        case kSetTextCharExtra: s_.charExtra = r.s16(0); break;
        case kIntersectClipRect:
        case kExcludeClipRect: {
            if (s_.clipped && s_.clip.rectCount() >= kMaxClipRects) break;
            const QRect box = devRect(r.s16(6), r.s16(4), r.s16(2), r.s16(0)).toRect();
            setClip(function == kIntersectClipRect ? currentClip() & box : currentClip() - box);
            break;
        }
        case kOffsetClipRgn:
            if (s_.clipped) {
                const QPointF d = dev(r.s16(2), r.s16(0)) - dev(0, 0);
                s_.clip.translate(d.toPoint());
            }
            break;
        case kSelectClipRegion: s_.clipped = false; break;
        // objects
        case kCreatePenIndirect: {
            Object o;
            o.kind = Object::PenObject;
            o.pen.style = r.u16(0);
            o.pen.width = r.s16(2);
            o.pen.colour = rgbOf(r.u32(6));
            add(o);
            break;
        }
        case kCreateBrushIndirect: {
            Object o;
            o.kind = Object::BrushObject;
            const int style = r.u16(0);
            o.brush.style = style == 0 || style == 1 || style == 2 ? style : Brush::Null;
            o.brush.colour = rgbOf(r.u32(2));
            o.brush.hatch = r.u16(6);
            add(o);
            break;
        }
        case kDibCreatePatternBrush:
        case kCreatePatternBrush: {
            Object o;
            o.kind = Object::BrushObject;
            o.brush.style = Brush::Pattern;
            o.patternIsDib = function == kDibCreatePatternBrush;
            o.patternAt = r.p(0) - bytes_.constData();
            o.patternEnd = o.patternAt + r.size();
            add(o);
            break;
        }
        case kCreateFontIndirect: createFont(r); break;
        case kCreatePalette: {
            Object o;
            o.kind = Object::PaletteObject;
            const int n = r.u16(2);
            for (int i = 0; i < n && r.has(4 + i * 4, 4); ++i)
                o.palette << qRgb(r.u8(4 + i * 4), r.u8(5 + i * 4), r.u8(6 + i * 4));
            add(o);
            break;
        }
        case kSetPalEntries: {
            if (s_.palette < 0 || s_.palette >= int(table_.size())) break;
            Object& o = table_[size_t(s_.palette)];
            if (o.kind != Object::PaletteObject) break;
            const int start = r.u16(0), n = r.u16(2);
            for (int i = 0; i < n && r.has(4 + i * 4, 4) && start + i < o.palette.size(); ++i)
                o.palette[start + i] = qRgb(r.u8(4 + i * 4), r.u8(5 + i * 4), r.u8(6 + i * 4));
            break;
        }
        case kCreateRegion: {
            Object o;
            o.kind = Object::RegionObject;
            add(o);
            break;
        }
        case kSelectObject: select(r.u16(0)); break;
        case kSelectPalette: {
            const int i = r.u16(0);
            if (i < int(table_.size()) && table_[size_t(i)].kind == Object::PaletteObject) s_.palette = i;
            break;
        }
        case kDeleteObject: {
            const int i = r.u16(0);
            if (i < int(table_.size())) table_[size_t(i)] = Object();
            if (i == s_.palette) s_.palette = -1;
            break;
        }
        // lines and shapes
        case kMoveTo: s_.cp = QPointF(r.s16(2), r.s16(0)); break;
        case kLineTo: {
            const QPointF to(r.s16(2), r.s16(0));
            QPainterPath path(dev(s_.cp.x(), s_.cp.y()));
            path.lineTo(dev(to.x(), to.y()));
            s_.cp = to;
            shape(path, false);
            break;
        }
        case kRectangle: {
            if (!draws()) break;
            applyClip();
            tools(true);
            painter_->drawRect(devRect(r.s16(6), r.s16(4), r.s16(2), r.s16(0)));
            break;
        }
        case kRoundRect: {
            QPainterPath path;
            path.addRoundedRect(devRect(r.s16(10), r.s16(8), r.s16(6), r.s16(4)),
                                bounded(std::fabs(r.s16(2) * sx())) / 2, bounded(std::fabs(r.s16(0) * sy())) / 2);
            shape(path, true);
            break;
        }
        case kEllipse: {
            QPainterPath path;
            path.addEllipse(devRect(r.s16(6), r.s16(4), r.s16(2), r.s16(0)));
            shape(path, true);
            break;
        }
        case kArc:
        case kPie:
        case kChord: arc(r, function); break;
        case kPolygon:
        case kPolyline: {
            const int n = r.u16(0);
            if (!r.has(2, qint64(n) * 4)) break;
            if (function == kPolygon) {
                polygons({points(r, 2, n)});
                break;
            }
            QPainterPath path;
            path.addPolygon(points(r, 2, n));
            shape(path, false);
            break;
        }
        case kPolyPolygon: {
            const int polys = r.u16(0);
            if (!r.has(2, qint64(polys) * 2)) break;
            QVector<QPolygonF> all;
            qint64 at = 2 + qint64(polys) * 2;
            for (int i = 0; i < polys; ++i) {
                const int n = r.u16(2 + i * 2);
                if (!r.has(at, qint64(n) * 4)) return;
                all << points(r, at, n);
                at += qint64(n) * 4;
            }
            polygons(all);
            break;
        }
        case kSetPixel: {
            if (!draws()) break;
            applyClip();
            const QPointF p = dev(r.s16(6), r.s16(4));
            painter_->fillRect(QRectF(p, QSizeF(std::max(1.0, bounded(std::fabs(sx()))), std::max(1.0, bounded(std::fabs(sy()))))),
                               mixed(colour(r.u32(0))));
            break;
        }
        case kPatBlt: fillBlit(r.u32(0), r.s16(8), r.s16(6), r.s16(4), r.s16(2)); break;
        // texts
        case kTextOut: {
            const int count = r.s16(0);
            if (count < 0 || !r.has(2, count)) break;
            const qint64 after = 2 + ((count + 1) & ~1);
            text(r.s16(after + 2), r.s16(after), r.mid(2, count), 0, QRectF(), {});
            break;
        }
        case kExtTextOut: extTextOut(r); break;
        // bitmaps
        case kStretchDib: {
            // rop, colour use, source height, width, y, x, destination height, width, y, x, DIB
            const QImage image = dibAt(r, 22, r.u16(4));
            const double sh = r.s16(6), sw = r.s16(8), sy0 = r.s16(10), sx0 = r.s16(12);
            blit(image, r.u32(0), dibSource(r.from(22), image, sx0, sy0, sw, sh), r.s16(20), r.s16(18), r.s16(16),
                 r.s16(14));
            break;
        }
        case kSetDibToDev: {
            // colour use, scans, first scan, source y, x, height, width, destination y, x, DIB
            const QImage image = dibAt(r, 18, r.u16(0));
            const double h = r.s16(10), w = r.s16(12);
            blit(image, 0x00CC0020, dibSource(r.from(18), image, r.s16(8), r.s16(6), w, h), r.s16(16), r.s16(14), w,
                 h);
            break;
        }
        case kDibStretchBlt:
        case kStretchBlt: {
            // rop, source height, width, y, x, destination height, width, y, x[, bitmap]
            const quint32 rop = r.u32(0);
            if (words == (function >> 8) + 3) {  // no bitmap: a fill
                fillBlit(rop, r.s16(20), r.s16(18), r.s16(16), r.s16(14));  // after a reserved word
                break;
            }
            const QImage image = function == kDibStretchBlt ? dibAt(r, 20, 0) : bitmap16At(r, 20);
            blit(image, rop, QRectF(r.s16(10), r.s16(8), r.s16(6), r.s16(4)), r.s16(18), r.s16(16), r.s16(14),
                 r.s16(12));
            break;
        }
        case kDibBitBlt:
        case kBitBlt: {
            // rop, source y, x, height, width, destination y, x[, bitmap]; without a bitmap a
            // word more before the source
            const quint32 rop = r.u32(0);
            if (words == (function >> 8) + 3) {  // no bitmap: a fill, after a reserved word
                fillBlit(rop, r.s16(16), r.s16(14), r.s16(12), r.s16(10));
                break;
            }
            const QImage image = function == kDibBitBlt ? dibAt(r, 16, 0) : bitmap16At(r, 16);
            const double w = r.s16(10), h = r.s16(8);
            // The source is in the bitmap's own pixels: its size at the destination's scale is
            // the destination's size in logical units.
            blit(image, rop, QRectF(r.s16(6), r.s16(4), w, h), r.s16(14), r.s16(12), w, h);
            break;
        }
        default: break;
        }
    }

    QImage bitmap16At(const Bytes& r, qint64 at) const {
        return decodeBitmap16(r.from(at), 10, s_.textColour, s_.bkColour);
    }
    // The source rectangle of a DIB record: a bottom-up bitmap counts its rows from the bottom.
    static QRectF dibSource(const Bytes& dib, const QImage& image, double x, double y, double w, double h) {
        const bool topDown = dib.u32(0) == 12 ? dib.s16(6) < 0 : dib.s32(8) < 0;
        if (!topDown && !image.isNull()) y = image.height() - y - std::fabs(h);
        return QRectF(x, y, w, h);
    }

    const QByteArray& bytes_;
    QPainter* painter_;
    double fx_, fy_;  // the frame's pixels to the image's
    State s_;
    bool appliedClipped_ = false;
    QRegion appliedClip_;
    bool realizedValid_ = false;
    Font realizedFont_;
    double realizedX_ = 0, realizedY_ = 0;
    Realized realized_;
    std::vector<State> saved_;
    qint64 unsaved_ = 0;
    std::vector<Object> table_;
};

// Where the records start, the object table's size, and the frame: its window and its own
// size in pixels; false when the header is no metafile's.
struct Frame {
    qint64 records = 0;
    int objects = 0;
    QRectF window;  // logical
    QSize own;
};

// The extent of what the records draw, in logical units: the frame of a file that gives no other.
QRectF drawnExtent(const QByteArray& bytes, qint64 pos, int objects) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    auto add = [&](double x, double y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    };
    // A text covers the box its font and alignment give it, so the fonts the records make
    // and select are followed (every object takes a slot of the table, fonts or not).
    std::vector<std::optional<Font>> table(static_cast<size_t>(objects));
    std::vector<bool> used(static_cast<size_t>(objects), false);
    auto create = [&](const std::optional<Font>& font) {
        for (size_t i = 0; i < used.size(); ++i)
            if (!used[i]) {
                used[i] = true;
                table[i] = font;
                return;
            }
    };
    Font font;
    quint16 align = 0;
    auto addText = [&](double x, double y, const QByteArray& text, const QVector<int>& dx) {
        if (text.isEmpty()) return;
        const Realized f = realizeFont(font, 1, 1, 16);
        if (f.font.pixelSize() <= 0) return;
        double width = 0;
        if (!dx.isEmpty()) {
            for (int w : dx) width += w;
        } else {
            for (const TextChar& c : decodeText(text, font.charset, isSymbolFace(font.face)))
                width += f.metrics.horizontalAdvance(c.text);
        }
        const int horizontal = align & kTaCenter, vertical = align & kTaBaseline;
        const double x0 = horizontal == kTaCenter ? x - width / 2 : horizontal == kTaRight ? x - width : x;
        const double y0 = vertical == kTaBaseline ? y - f.ascent : vertical == kTaBottom ? y - f.ascent - f.descent : y;
        add(x0, y0);
        add(x0 + width, y0 + f.ascent + f.descent);
    };
    while (pos + 6 <= bytes.size()) {
        const qint64 words = Bytes(bytes, pos, bytes.size()).u32(0);
        const quint16 function = Bytes(bytes, pos, bytes.size()).u16(4);
        if (words < 3 || function == kEof) break;
        const Bytes rec(bytes, pos + 6, std::min<qint64>(bytes.size(), pos + words * 2));
        switch (function) {
        case kMoveTo:
        case kLineTo: add(rec.s16(2), rec.s16(0)); break;
        case kRectangle:
        case kEllipse:
        case kRoundRect: {
            const int o = function == kRoundRect ? 4 : 0;
            add(rec.s16(o + 6), rec.s16(o + 4));
            add(rec.s16(o + 2), rec.s16(o));
            break;
        }
        case kArc:
        case kPie:
        case kChord:
            add(rec.s16(14), rec.s16(12));
            add(rec.s16(10), rec.s16(8));
            break;
        case kPolygon:
        case kPolyline:
            for (int i = 0; i < rec.u16(0) && rec.has(2 + i * 4, 4); ++i) add(rec.s16(2 + i * 4), rec.s16(4 + i * 4));
            break;
        case kCreateFontIndirect: create(readFont(rec)); break;
        case kCreatePenIndirect:
        case kCreateBrushIndirect:
        case kDibCreatePatternBrush:
        case kCreatePatternBrush:
        case kCreatePalette:
        case kCreateRegion: create(std::nullopt); break;
        case kDeleteObject:
            if (rec.u16(0) < used.size()) used[rec.u16(0)] = false, table[rec.u16(0)].reset();
            break;
        case kSelectObject:
            if (rec.u16(0) < table.size() && table[rec.u16(0)]) font = *table[rec.u16(0)];
            break;
        case kSetTextAlign: align = rec.u16(0); break;
        case kTextOut: {
            const int count = rec.s16(0);
            if (count <= 0 || !rec.has(2, count)) break;
            const qint64 after = 2 + ((count + 1) & ~1);
            addText(rec.s16(after + 2), rec.s16(after), rec.mid(2, count), {});
            break;
        }
        case kExtTextOut: {
            const int count = rec.s16(4);
            const quint16 options = rec.u16(6);
            qint64 at = 8;
            if (options & (kEtoOpaque | kEtoClipped)) {
                add(rec.s16(8), rec.s16(10));
                add(rec.s16(12), rec.s16(14));
                at += 8;
            }
            if (count <= 0 || !rec.has(at, count)) break;
            const QByteArray text = rec.mid(at, count);
            at += (count + 1) & ~1;
            QVector<int> dx;
            const int step = (options & kEtoPdy) ? 4 : 2;
            if (rec.has(at, qint64(count) * step))
                for (int i = 0; i < count; ++i) dx << rec.s16(at + qint64(i) * step);
            addText(rec.s16(2), rec.s16(0), text, dx);
            break;
        }
        case kStretchDib:
            add(rec.s16(20), rec.s16(18));
            add(rec.s16(20) + rec.s16(16), rec.s16(18) + rec.s16(14));
            break;
        case kDibStretchBlt:
        case kStretchBlt:
            add(rec.s16(18), rec.s16(16));
            add(rec.s16(18) + rec.s16(14), rec.s16(16) + rec.s16(12));
            break;
        default: break;
        }
        pos += words * 2;
    }
    return left < right && top < bottom ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
}

bool readFrame(const QByteArray& bytes, Frame* f) {
    const Bytes b(bytes, 0, bytes.size());
    qint64 pos = 0;
    const bool placeable = b.u32(0) == kPlaceableKey;
    if (placeable) pos = kPlaceableBytes;
    if (!b.has(pos, kHeaderBytes) || b.u16(pos + 2) != 9) return false;
    f->objects = b.u16(pos + 10);
    f->records = pos + kHeaderBytes;
    if (placeable) {
        const int l = b.s16(6), t = b.s16(8), r = b.s16(10), btm = b.s16(12);
        // No units per inch: the twips most writers use.
        const int inch = b.u16(14) ? b.u16(14) : 1440;
        f->window = QRectF(l, t, r - l, btm - t);
        f->own = QSize(int(std::lround(std::fabs(r - l) * kPixelsPerInch / inch)),
                       int(std::lround(std::fabs(btm - t) * kPixelsPerInch / inch)));
        return !f->own.isEmpty();
    }
    // A plain metafile: the window it sets before it draws, a unit a pixel.
    double ox = 0, oy = 0, ex = 0, ey = 0;
    for (qint64 p = f->records; p + 6 <= bytes.size();) {
        const qint64 words = b.u32(p);
        const quint16 function = b.u16(p + 4);
        if (words < 3) break;
        if (function == kSetWindowOrg) ox = b.s16(p + 8), oy = b.s16(p + 6);
        else if (function == kSetWindowExt) ex = b.s16(p + 8), ey = b.s16(p + 6);
        else if ((function & 0xFF00) >= 0x0300 || function == kEof) break;  // the drawing starts
        p += words * 2;
    }
    if (ex && ey) {
        f->window = QRectF(ox, oy, ex, ey);
    } else {
        f->window = drawnExtent(bytes, f->records, f->objects);
        if (f->window.isEmpty()) return false;
    }
    f->own = QSize(int(std::lround(std::fabs(f->window.width()))), int(std::lround(std::fabs(f->window.height()))));
    return !f->own.isEmpty();
}

}  // namespace

QSize ownSize(const QByteArray& bytes) {
    Frame f;
    return readFrame(bytes, &f) ? f.own : QSize();
}

void play(const QByteArray& bytes, QImage* image) {
    Frame f;
    if (!image || image->isNull() || !readFrame(bytes, &f)) return;
    QPainter painter(image);
    // Shapes and lines are drawn as Windows draws them, without smoothing: fills that touch
    // leave no pale seam between them. Texts keep theirs.
    painter.setRenderHint(QPainter::TextAntialiasing);
    Player player(bytes, &painter, double(image->width()) / f.own.width(), double(image->height()) / f.own.height());
    // As an application plays a metafile into a frame: the window is the frame's box until
    // the records set their own, the viewport the frame at its own size.
    player.setWindow(f.window.left(), f.window.top(), f.window.width(), f.window.height(), f.own.width(),
                     f.own.height());
    player.play(f.records, bytes.size(), f.objects);
}

}  // namespace wmf
