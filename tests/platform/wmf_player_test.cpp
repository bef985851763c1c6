// WMF logos as Windows programs write them, read through Picture: texts with width arrays in
// their font's character set, bitmaps in every record that carries one, drawings past the
// frame, and hostile records that must stay harmless.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QFile>
#include <QtEndian>

#include <cmath>

#include "platform/canvas.h"
#include "platform/cp932.h"
#include "platform/metafile_check.h"
#include "platform/picture.h"
#include "platform/wmf_player.h"
#include "platform/wmf_writer.h"
#include "temp_folder.h"

namespace {

// A placeable metafile built record by record, as a Windows program writes one.
class Wmf {
public:
    Wmf& record(quint16 function, const QList<int>& words, const QByteArray& tail = {}) {
        QByteArray r;
        for (int w : words) put16(r, w);
        r += tail;
        if (r.size() % 2) r += '\0';
        QByteArray head;
        put32(head, quint32(3 + r.size() / 2));
        put16(head, function);
        records_ += head + r;
        maxWords_ = std::max(maxWords_, quint32(3 + r.size() / 2));
        return *this;
    }
    // The usual start: anisotropic mapping onto a window of the given extent.
    Wmf& window(int ox, int oy, int ex, int ey) {
        record(0x0103, {8});
        record(0x020B, {oy, ox});
        return record(0x020C, {ey, ex});
    }
    Wmf& font(const QString& face, int height, quint8 charset, int weight = 400) {
        QByteArray f;
        for (int v : {height, 0, 0, 0, weight}) put16(f, v);
        f += char(0), f += char(0), f += char(0), f += char(charset);
        f += QByteArray(4, '\0');
        QByteArray name = cp932::encode(face);
        name.append(QByteArray(32 - name.size(), '\0'));
        record(0x02FB, {}, f + name);
        return record(0x012D, {objects_++});
    }
    Wmf& brush(quint32 colour) {
        QByteArray b;
        put16(b, 0);
        put32(b, colour);
        put16(b, 0);
        record(0x02FC, {}, b);
        return record(0x012D, {objects_++});
    }
    Wmf& nullPen() {
        record(0x02FA, {5, 0, 0, 0, 0});
        return record(0x012D, {objects_++});
    }
    Wmf& rectangle(int l, int t, int r, int b) { return record(0x041B, {b, r, t, l}); }
    // EXTTEXTOUT of the bytes with their widths (none: no width array).
    Wmf& extTextOut(int x, int y, const QByteArray& text, const QList<int>& dx = {}, quint16 options = 0,
                    const QRect& rect = QRect()) {
        QByteArray r;
        for (int v : {y, x, int(text.size()), int(options)}) put16(r, v);
        if (options & 6)
            for (int v : {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}) put16(r, v);
        r += text;
        if (r.size() % 2) r += '\0';
        for (int d : dx) put16(r, d);
        return record(0x0A32, {}, r);
    }

    // TEXTOUT: length, the bytes padded to a word, y, x.
    Wmf& textOut(int x, int y, const QByteArray& text) {
        QByteArray r;
        put16(r, int(text.size()));
        r += text;
        if (r.size() % 2) r += '\0';
        put16(r, y), put16(r, x);
        return record(0x0521, {}, r);
    }
    Wmf& pen(int style, int width, quint32 colour) {
        record(0x02FA, {style, width, 0, int(colour & 0xFFFF), int(colour >> 16)});
        return record(0x012D, {objects_++});
    }
    Wmf& hatchBrush(int hatch, quint32 colour) {
        QByteArray b;
        put16(b, 2);
        put32(b, colour);
        put16(b, hatch);
        record(0x02FC, {}, b);
        return record(0x012D, {objects_++});
    }
    // POLYGON of the points (x, y, x, y, ...).
    Wmf& polygon(const QList<int>& xy) {
        QList<int> words{int(xy.size() / 2)};
        return record(0x0324, words + xy);
    }
    // CREATEPALETTE of the colours and SELECTPALETTE of it.
    Wmf& palette(const QList<QRgb>& colours) {
        QByteArray b;
        put16(b, 0x0300), put16(b, int(colours.size()));
        for (QRgb c : colours) b += char(qRed(c)), b += char(qGreen(c)), b += char(qBlue(c)), b += char(0);
        record(0x00F7, {}, b);
        return record(0x0234, {objects_++});
    }

    // With a placeable header of the box at `inch` units an inch.
    QByteArray placeable(int l, int t, int r, int b, int inch) const {
        QByteArray p;
        put32(p, 0x9AC6CDD7u);
        put16(p, 0);
        for (int v : {l, t, r, b, inch}) put16(p, v);
        put32(p, 0);
        quint16 sum = 0;
        for (int i = 0; i < p.size(); i += 2) sum ^= qFromLittleEndian<quint16>(p.constData() + i);
        put16(p, sum);
        return p + plain();
    }
    QByteArray plain() const {
        QByteArray h;
        const QByteArray eof = QByteArray::fromHex("030000000000");
        put16(h, 1), put16(h, 9), put16(h, 0x0300);
        put32(h, quint32((18 + records_.size() + eof.size()) / 2));
        put16(h, objects_ + 1);
        put32(h, maxWords_);
        put16(h, 0);
        return h + records_ + eof;
    }

    static void put16(QByteArray& b, int v) {
        char c[2];
        qToLittleEndian<quint16>(quint16(v), c);
        b.append(c, 2);
    }
    static void put32(QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian<quint32>(v, c);
        b.append(c, 4);
    }

private:
    QByteArray records_;
    quint32 maxWords_ = 3;
    int objects_ = 0;
};

// The picture laid on white at its own size.
QImage onWhite(const Picture& p) {
    QImage img(p.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.drawImage(QRect(QPoint(0, 0), p.size()), p.image());
    return img;
}

bool dark(QRgb c) { return qGray(c) < 128; }

// The box of the ink and how many pixels it takes.
QRect inkBox(const QImage& img, int* count = nullptr) {
    QRect box;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dark(img.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count) *count = n;
    return box;
}

// Pixels of exactly this colour in the part of the image.
int countColour(const QImage& img, QRgb colour, const QRect& part) {
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) n += img.pixel(x, y) == colour;
    return n;
}

// Ink boxes alike but for a pixel of smoothing at an edge.
void expectSameBox(const QRect& got, const QRect& expected) {
    EXPECT_NEAR(got.left(), expected.left(), 1);
    EXPECT_NEAR(got.right(), expected.right(), 1);
    EXPECT_NEAR(got.top(), expected.top(), 1);
    EXPECT_NEAR(got.bottom(), expected.bottom(), 1);
}

// Pixels inked in one image and not in the other.
int inkDifference(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += dark(a.pixel(x, y)) != dark(b.pixel(x, y));
    return n;
}

// What the program prints: each text of the list with its top left corner at its point, in
// the face at a character height of `px` pixels.
QImage printed(QSize size, const QString& face, int px, const QList<std::pair<QPoint, QString>>& texts) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    PainterCanvas c(&painter, 72);
    c.Font.Name = face;
    c.Font.Size = px;  // points at 72 per inch: pixels
    for (const auto& [at, text] : texts) c.TextOut(at.x(), at.y(), text);
    return img;
}

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kName = QStringLiteral("ミレトバ物産");

}  // namespace

TEST(WmfPlayer, TextsWithWidthsDrawTheirCharactersWhereTheWidthsPutThem) {
    // A frame of 1200 x 200 units at 240 an inch: 480 x 80 pixels, 0.4 pixel a unit. The texts
    // start at (50, 50), 20 pixels in; a font of -100 units is 40 pixels high.
    const QByteArray sjis = cp932::encode(kName);
    ASSERT_EQ(sjis.size(), 12);
    QList<int> each60, leadTrail, latin;
    for (int i = 0; i < 12; ++i) each60 << 60, leadTrail << (i % 2 ? 0 : 120);
    const QByteArray cafe("Caf\xE9 & Co");
    for (int i = 0; i < cafe.size(); ++i) latin << 70;
    QList<std::pair<QPoint, QString>> spread, spreadLatin;
    for (int i = 0; i < 6; ++i) spread << std::pair{QPoint(20 + 48 * i, 20), kName.mid(i, 1)};
    const QString cafeText = QStringLiteral("Café & Co");
    for (int i = 0; i < cafeText.size(); ++i) spreadLatin << std::pair{QPoint(20 + 28 * i, 20), cafeText.mid(i, 1)};
    const QSize size(480, 80);
    const QString arial = QStringLiteral("Arial"), serif = QStringLiteral("DejaVu Serif");
    const struct {
        const char* name;
        QString face;
        quint8 charset;
        QByteArray text;
        QList<int> dx;
        QImage expected;
    } cases[] = {
        {"Shift-JIS, a width a byte", kGothic, 128, sjis, each60, printed(size, kGothic, 40, spread)},
        {"Shift-JIS, lead and trail", kGothic, 128, sjis, leadTrail, printed(size, kGothic, 40, spread)},
        {"the system's code page, a width a byte", kGothic, 1, sjis, each60, printed(size, kGothic, 40, spread)},
        {"the system's code page, lead and trail", kGothic, 1, sjis, leadTrail, printed(size, kGothic, 40, spread)},
        {"Shift-JIS without widths", kGothic, 128, sjis, {}, printed(size, kGothic, 40, {{QPoint(20, 20), kName}})},
        {"Windows Latin-1 with widths", arial, 0, cafe, latin, printed(size, arial, 40, spreadLatin)},
        {"Windows Latin-1 without widths", arial, 0, cafe, {}, printed(size, arial, 40, {{QPoint(20, 20), cafeText}})},
        // The Symbol font's bytes are its own characters, drawn in a face that has them.
        {"Symbol: Greek and operators in the symbol character set", "Symbol", 2, "\x44\x72\x6D\xD7\xB4\x2D\xA3\xA5", {},
         printed(size, serif, 40, {{QPoint(20, 20), QStringLiteral(u"\u0394\u03C1\u03BC\u22C5\u00D7\u2212\u2264\u221E")}})},
        {"Symbol: bracket pieces and an integral in the default character set", "Symbol", 1,
         "\xE6\xE7\xE8\xF2\xF6\xF7\xF8", {},
         printed(size, serif, 40, {{QPoint(20, 20), QStringLiteral(u"\u239B\u239C\u239D\u222B\u239E\u239F\u23A0")}})},
        {"another symbol font keeps its bytes", "Wingdings", 2, "Drm", {},
         printed(size, "Wingdings", 40, {{QPoint(20, 20), QStringLiteral("Drm")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wmf w;
        w.window(0, 0, 1200, 200).record(0x0209, {0, 0}).record(0x0102, {1}).font(c.face, -100, c.charset);
        w.extTextOut(50, 50, c.text, c.dx);
        const Picture p = Picture::fromMetafile(w.placeable(0, 0, 1200, 200, 240));
        ASSERT_FALSE(p.isNull());
        ASSERT_EQ(p.size(), size);
        const QImage got = onWhite(p);
        int ink = 0, expectedInk = 0;
        const QRect box = inkBox(got, &ink), expectedBox = inkBox(c.expected, &expectedInk);
        ASSERT_GT(expectedInk, 300);
        expectSameBox(box, expectedBox);
        // The same letters in the same places: only smoothing differs.
        EXPECT_LE(inkDifference(got, c.expected), expectedInk / 20) << "ink " << ink << " of " << expectedInk;
    }
}

TEST(WmfPlayer, TheProgramsOwnTextWithAdvancesDrawsAsThePageDrewIt) {
    // The page export writes each character's advance on its lead byte and 0 on its trail byte.
    WmfWriter w(480, 80, 96);
    w.setTextColor(0);
    w.setBkMode(WmfWriter::Transparent);
    w.selectObject(w.createFont(kGothic, -40));
    w.extTextOut(20, 20, kName, 0, QRect(), {48, 48, 48, 48, 48, 48});
    const Picture p = Picture::fromMetafile(w.data());
    ASSERT_FALSE(p.isNull());
    ASSERT_EQ(p.size(), QSize(480, 80));
    QList<std::pair<QPoint, QString>> spread;
    for (int i = 0; i < 6; ++i) spread << std::pair{QPoint(20 + 48 * i, 20), kName.mid(i, 1)};
    const QImage expected = printed(p.size(), kGothic, 40, spread);
    const QImage got = onWhite(p);
    int expectedInk = 0;
    expectSameBox(inkBox(got), inkBox(expected, &expectedInk));
    EXPECT_LE(inkDifference(got, expected), expectedInk / 20);
}

TEST(WmfPlayer, TextAlignmentOptionsAndBackground) {
    // 400 x 100 units drawn 1:1; "AB" in a 40-pixel face.
    const QString arial = QStringLiteral("Arial");
    const int width = canvas::textWidth(CanvasFont{arial, 40, false, 0, 72}, QStringLiteral("AB"));
    const struct {
        const char* name;
        quint16 align;
        quint16 options;
        QRect rect;
        int left, right;  // where the ink may start and end
        bool cut;         // cut off at the rectangle's right edge (x 219)
    } cases[] = {
        {"left", 0, 0, QRect(), 200, 200 + width, false},
        {"right", 2, 0, QRect(), 200 - width, 200, false},
        {"centre", 6, 0, QRect(), 200 - width / 2, 200 + width / 2, false},
        {"clipped", 0, 4, QRect(150, 0, 70, 100), 200, 219, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wmf w;
        w.window(0, 0, 400, 100).record(0x0102, {1}).record(0x012E, {c.align}).font(arial, -40, 0);
        w.extTextOut(200, 30, QByteArray("AB"), {}, c.options, c.rect);
        const Picture p = Picture::fromMetafile(w.placeable(0, 0, 400, 100, 96));
        ASSERT_EQ(p.size(), QSize(400, 100));
        const QRect ink = inkBox(onWhite(p));
        EXPECT_NEAR(ink.left(), c.left, 4);
        if (c.cut)
            EXPECT_EQ(ink.right(), c.right);
        else
            EXPECT_NEAR(ink.right(), c.right, 4);
        // Top alignment: the letters' tops lie just under the point.
        EXPECT_NEAR(ink.top(), 30 + 40 / 8, 6);
    }
    // Baseline and bottom: the capitals stand on the line; with the current position the
    // second text follows the first.
    {
        Wmf w;
        w.window(0, 0, 400, 100).record(0x0102, {1}).font(arial, -40, 0);
        w.record(0x012E, {24}).extTextOut(20, 60, QByteArray("H"));
        w.record(0x012E, {8}).extTextOut(100, 60, QByteArray("H"));
        w.record(0x0214, {0, 200}).record(0x012E, {1}).extTextOut(0, 0, QByteArray("H")).extTextOut(0, 0, QByteArray("H"));
        const QImage img = onWhite(Picture::fromMetafile(w.placeable(0, 0, 400, 100, 96)));
        const CanvasFont font{arial, 40, false, 0, 72};
        const QRect first = inkBox(img.copy(0, 0, 80, 100));
        EXPECT_EQ(first.bottom(), 59);
        const double descent = QFontMetricsF(canvas::qfont(font)).descent();
        EXPECT_NEAR(inkBox(img.copy(80, 0, 80, 100)).bottom(), 59 - descent, 1.5);
        const int h = canvas::textWidth(font, QStringLiteral("H"));
        EXPECT_NEAR(inkBox(img.copy(180, 0, 220, 100)).width(), h + first.width(), 2);
    }
    // ETO_OPAQUE fills its rectangle with the background colour; an opaque background mode
    // fills the text's cell.
    {
        Wmf w;
        w.window(0, 0, 400, 100).record(0x0201, {0x00FF, 0}).font(arial, -40, 0);  // red background
        w.extTextOut(10, 10, QByteArray("A"), {}, 2, QRect(300, 10, 50, 50));
        w.extTextOut(10, 10, QByteArray("A"));
        const Picture p = Picture::fromMetafile(w.placeable(0, 0, 400, 100, 96));
        EXPECT_EQ(p.image().pixelColor(320, 40), QColor(Qt::red));
        EXPECT_EQ(p.image().pixelColor(349, 59), QColor(Qt::red));
        EXPECT_EQ(p.image().pixelColor(350, 40).alpha(), 0);
        EXPECT_EQ(p.image().pixelColor(11, 12), QColor(Qt::red));
    }
}

namespace {

// A bitmap of w x h pixels in four quarters: top left and bottom right red, the others blue.
bool redQuarter(int x, int y, int w, int h) { return (x < w / 2) == (y < h / 2); }

// Row y of that picture in `bytes` bytes at `bpp` bits: up to eight bits the given colour
// numbers, beyond them the colours themselves.
QByteArray quarteredRow(int y, int w, int h, int bpp, int bytes, int red, int blue) {
    QByteArray line(bytes, '\0');
    for (int x = 0; x < w; ++x) {
        const bool isRed = redQuarter(x, y, w, h);
        const int v = isRed ? red : blue;
        switch (bpp) {
        case 1: line[x / 8] = char(line[x / 8] | (v ? 0x80 >> (x % 8) : 0)); break;
        case 4: line[x / 2] = char(line[x / 2] | (v << (x % 2 ? 0 : 4))); break;
        case 8: line[x] = char(v); break;
        default:
            line[x * bpp / 8 + 0] = char(isRed ? 0 : 255);
            line[x * bpp / 8 + 2] = char(isRed ? 255 : 0);
        }
    }
    return line;
}

// A DIB (header, colour table, bits) of that picture at `bpp` bits, bottom-up or top-down.
QByteArray quarteredDib(int w, int h, int bpp, bool topDown) {
    QByteArray d;
    const int colours = bpp <= 8 ? 2 : 0;
    for (quint32 v : {40u, quint32(w), quint32(topDown ? -h : h)}) Wmf::put32(d, v);
    Wmf::put16(d, 1), Wmf::put16(d, bpp);
    for (quint32 v : {0u, 0u, 0u, 0u, quint32(colours), 0u}) Wmf::put32(d, v);
    if (colours) Wmf::put32(d, 0x000000FFu), Wmf::put32(d, 0x00FF0000u);  // index 0 blue, 1 red (quads of B, G, R)
    for (int row = 0; row < h; ++row) d += quarteredRow(topDown ? row : h - 1 - row, w, h, bpp, (w * bpp + 31) / 32 * 4, 1, 0);
    return d;
}

// An old-style bitmap of that picture: one bit a pixel takes the text colour for 0 and the
// background colour for 1; four and eight take the system palette (9 and 249 red, 12 and 252
// blue); the rows top down, each a whole number of words.
QByteArray quarteredBitmap16(int w, int h, int bpp) {
    QByteArray d;
    const int rowBytes = (w * bpp + 15) / 16 * 2;
    for (int v : {0, w, h, rowBytes}) Wmf::put16(d, v);
    d += char(1), d += char(bpp);
    const int red = bpp == 1 ? 0 : bpp == 4 ? 9 : 249, blue = bpp == 1 ? 1 : bpp == 4 ? 12 : 252;
    for (int y = 0; y < h; ++y) d += quarteredRow(y, w, h, bpp, rowBytes, red, blue);
    return d;
}

}  // namespace

namespace {

// The quartered picture drawn into (10, 10)-(390, 190) of a 400 x 200 image, nothing around it.
void expectQuarters(const QImage& img) {
    const QColor red(Qt::red), blue(Qt::blue);
    for (const auto& [x, y, c] : {std::tuple{10, 10, red}, {389, 10, blue}, {10, 189, blue}, {389, 189, red},
                                  {199, 99, red}, {200, 99, blue}, {199, 100, blue}, {200, 100, red}})
        EXPECT_EQ(img.pixelColor(x, y), c) << x << "," << y;
    for (const QPoint& out : {QPoint(9, 10), QPoint(10, 9), QPoint(390, 189), QPoint(389, 190)})
        EXPECT_EQ(img.pixelColor(out).alpha(), 0) << out.x() << "," << out.y();
}

}  // namespace

TEST(WmfPlayer, BitmapRecordsFillTheirDestination) {
    // A frame of 1000 x 500 units at 240 an inch (400 x 200 pixels); every bitmap goes into
    // (25, 25)-(975, 475): pixels (10, 10) to (389, 189).
    enum Kind { StretchDib, DibStretchBlt, DibBitBlt, SetDibToDev, BitBlt, StretchBlt };
    const char* names[] = {"STRETCHDIB", "DIBSTRETCHBLT", "DIBBITBLT", "SETDIBTODEV", "BITBLT", "STRETCHBLT"};
    const quint32 srcCopy = 0x00CC0020;
    for (Kind kind : {StretchDib, DibStretchBlt, DibBitBlt, SetDibToDev, BitBlt, StretchBlt})
        for (int bpp : {1, 4, 8, 24, 32})
            for (bool topDown : {false, true}) {
                const bool dib = kind <= SetDibToDev;
                if (!dib && topDown) continue;  // old-style bitmaps are top-down only
                SCOPED_TRACE(testing::Message() << names[kind] << " " << bpp << " bits"
                                                << (topDown ? " top-down" : " bottom-up"));
                // Stretched records take a 600 x 300 bitmap; the others copy pixels one to a unit.
                const bool stretched = kind == StretchDib || kind == DibStretchBlt || kind == StretchBlt;
                const int w = stretched ? 600 : 950, h = stretched ? 300 : 450;
                const QByteArray bits = dib ? quarteredDib(w, h, bpp, topDown) : quarteredBitmap16(w, h, bpp);
                Wmf m;
                m.window(0, 0, 1000, 500).record(0x0209, {0x00FF, 0}).record(0x0201, {0, 0x00FF});
                const QList<int> rop = {int(srcCopy & 0xFFFF), int(srcCopy >> 16)};
                switch (kind) {
                case StretchDib: m.record(0x0F43, rop + QList<int>{0, h, w, 0, 0, 450, 950, 25, 25}, bits); break;
                case DibStretchBlt: m.record(0x0B41, rop + QList<int>{h, w, 0, 0, 450, 950, 25, 25}, bits); break;
                case DibBitBlt: m.record(0x0940, rop + QList<int>{0, 0, h, w, 25, 25}, bits); break;
                case SetDibToDev: m.record(0x0D33, {0, h, 0, 0, 0, h, w, 25, 25}, bits); break;
                case BitBlt: m.record(0x0922, rop + QList<int>{0, 0, h, w, 25, 25}, bits); break;
                case StretchBlt: m.record(0x0B23, rop + QList<int>{h, w, 0, 0, 450, 950, 25, 25}, bits); break;
                }
                // Played here rather than in a child per case: the cases are many, the child's
                // part is tested on its own.
                const QByteArray bytes = m.placeable(0, 0, 1000, 500, 240);
                ASSERT_TRUE(metafile::wmfFits(bytes));
                ASSERT_EQ(wmf::ownSize(bytes), QSize(400, 200));
                QImage img(400, 200, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                wmf::play(bytes, &img);
                expectQuarters(img);
                // The two records a pasted picture usually arrives in, read as a logo is.
                if ((kind == StretchDib || kind == DibStretchBlt) && bpp == 24 && !topDown) {
                    const Picture p = Picture::fromMetafile(bytes);
                    ASSERT_EQ(p.size(), QSize(400, 200));
                    expectQuarters(p.image());
                }
            }
}

TEST(WmfPlayer, RunLengthAndMaskedBitmaps) {
    // Each a bitmap of two rows stretched over a 400 x 200 frame drawn 1:1: the bottom row's
    // left half red, its right half blue, the top row the other way round.
    auto header = [](int w, int h, int bpp, int compression, int sizeImage, int colours) {
        QByteArray d;
        for (quint32 v : {40u, quint32(w), quint32(h)}) Wmf::put32(d, v);
        Wmf::put16(d, 1), Wmf::put16(d, bpp);
        for (quint32 v : {quint32(compression), quint32(sizeImage), 0u, 0u, quint32(colours), 0u}) Wmf::put32(d, v);
        return d;
    };
    const QByteArray table = QByteArray::fromHex("ff000000" "0000ff00");  // 0 blue, 1 red
    // Runs: one red, one blue, end of line; one blue, one red, end of bitmap.
    const QByteArray rle8 = QByteArray::fromHex("0101" "0100" "0000" "0100" "0101" "0001");
    const QByteArray rle4 = QByteArray::fromHex("0110" "0100" "0000" "0100" "0110" "0001");
    // 5-6-5 masks; red is F800, blue 001F.
    const QByteArray masks = QByteArray::fromHex("00f80000" "e0070000" "1f000000");
    const QByteArray bits565 = QByteArray::fromHex("00f8" "1f00" "1f00" "00f8");
    const QByteArray bits555 = QByteArray::fromHex("007c" "1f00" "1f00" "007c");
    const struct {
        const char* name;
        QByteArray dib;
    } cases[] = {
        {"RLE8", header(2, 2, 8, 1, int(rle8.size()), 2) + table + rle8},
        {"RLE4", header(2, 2, 4, 2, int(rle4.size()), 2) + table + rle4},
        {"16 bits in masks", header(2, 2, 16, 3, 0, 0) + masks + bits565},
        {"16 bits of five each", header(2, 2, 16, 0, 0, 0) + bits555},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wmf m;
        m.window(0, 0, 400, 200).record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 200, 400, 0, 0}, c.dib);
        const Picture p = Picture::fromMetafile(m.placeable(0, 0, 400, 200, 96));
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.image().pixelColor(50, 150), QColor(Qt::red));
        EXPECT_EQ(p.image().pixelColor(350, 150), QColor(Qt::blue));
        EXPECT_EQ(p.image().pixelColor(50, 50), QColor(Qt::blue));
        EXPECT_EQ(p.image().pixelColor(350, 50), QColor(Qt::red));
    }
}

TEST(WmfPlayer, ThePageExportsBitmapFillsItsRectangle) {
    QImage tile(60, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) tile.setPixel(x, y, redQuarter(x, y, 60, 30) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    WmfWriter w(400, 200, 96);
    w.stretchDIBits(20, 20, 360, 160, tile);
    const Picture p = Picture::fromMetafile(w.data());
    ASSERT_EQ(p.size(), QSize(400, 200));
    const QImage& img = p.image();
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(379, 20), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(20, 179), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(379, 179), QColor(Qt::red));
    for (const QPoint& out : {QPoint(19, 20), QPoint(20, 19), QPoint(380, 179), QPoint(379, 180)})
        EXPECT_EQ(img.pixelColor(out).alpha(), 0) << out.x() << "," << out.y();
}

TEST(WmfPlayer, ABitmapDrawsAfterThisProcessHasScaledImagesOnThreads) {
    // Once the program has printed or previewed, Qt keeps threads for its image work; the
    // child that draws a logo is a copy without them, and a bitmap scaled through them there
    // waited for threads that were not there until the bound left the logo out.
    QImage big(1600, 1600, QImage::Format_RGB32);
    big.fill(Qt::green);
    ASSERT_EQ(big.scaled(800, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).size(), QSize(800, 800));
    ASSERT_FALSE(big.convertToFormat(QImage::Format_ARGB32).isNull());
    Wmf m;
    m.window(0, 0, 1000, 500).record(0x0F43, {0x0020, 0x00CC, 0, 300, 600, 0, 0, 450, 950, 25, 25},
                                     quarteredDib(600, 300, 24, false));
    const Picture p = Picture::fromMetafile(m.placeable(0, 0, 1000, 500, 240));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.image().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(p.image().pixelColor(389, 10), QColor(Qt::blue));
}

TEST(WmfPlayer, AFramesSizeAndScaleDoNotDependOnWhatIsDrawn) {
    // A blue box in the frame's top left quarter and a red one from its middle far past its
    // bottom right corner: 400 x 200 pixels, cut at the frame.
    Wmf w;
    w.window(0, 0, 1000, 500).nullPen().brush(0x00FF0000).rectangle(0, 0, 250, 125);
    w.brush(0x000000FF).rectangle(500, 250, 3000, 2000);
    const Picture p = Picture::fromMetafile(w.placeable(0, 0, 1000, 500, 240));
    ASSERT_EQ(p.size(), QSize(400, 200));
    const QImage& img = p.image();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(99, 49), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(100, 49).alpha(), 0);
    EXPECT_EQ(img.pixelColor(199, 99).alpha(), 0);
    EXPECT_EQ(img.pixelColor(200, 100), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(399, 199), QColor(Qt::red));

    // Without a placeable header the window set before the drawing is the frame, a unit a
    // pixel; without one either, what is drawn.
    EXPECT_EQ(Picture::fromMetafile(w.plain()).size(), QSize(1000, 500));
    Wmf bare;
    bare.nullPen().brush(0x000000FF).rectangle(100, 50, 300, 150);
    const Picture drawn = Picture::fromMetafile(bare.plain());
    ASSERT_EQ(drawn.size(), QSize(200, 100));
    EXPECT_EQ(drawn.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(drawn.image().pixelColor(199, 99), QColor(Qt::red));
}

TEST(WmfPlayer, SavedStatesAndHostileRecordsStayHarmless) {
    // A million saves: the states kept are bounded, and what follows draws.
    {
        Wmf w;
        w.window(0, 0, 100, 100).nullPen().brush(0x000000FF);
        for (int i = 0; i < 1000000; ++i) w.record(0x001E, {});
        // Blue, then back to the red saved; a restore of more states than were saved is none.
        w.brush(0x00FF0000).record(0x0127, {-1}).rectangle(0, 0, 50, 50);
        w.brush(0x00FF0000).record(0x0127, {-32768}).record(0x0127, {32767}).rectangle(50, 50, 100, 100);
        const Picture p = Picture::fromMetafile(w.placeable(0, 0, 100, 100, 96));
        ASSERT_EQ(p.size(), QSize(100, 100));
        EXPECT_EQ(p.image().pixelColor(25, 25), QColor(Qt::red));
        EXPECT_EQ(p.image().pixelColor(75, 75), QColor(Qt::red));
    }
    // A restore brings back the brush saved.
    {
        Wmf w;
        w.window(0, 0, 100, 100).nullPen().brush(0x000000FF).record(0x001E, {}).brush(0x00FF0000);
        w.record(0x0127, {-1}).rectangle(0, 0, 50, 50);
        EXPECT_EQ(Picture::fromMetafile(w.placeable(0, 0, 100, 100, 96)).image().pixelColor(25, 25), QColor(Qt::red));
    }
    // Records whose numbers no logo has: each draws nothing harmful, and once the mapping is
    // set again what follows draws as it would without them: a letter at the top left and a
    // red box over the lower half.
    struct Rec {
        quint16 function;
        QList<int> words;
        QByteArray tail;
    };
    QList<Rec> runaway;  // extents scaled by 32767 again and again, then a clip cut under them
    for (int i = 0; i < 80; ++i) runaway << Rec{0x0410, {1, 32767, 1, 32767}, {}} << Rec{0x0412, {1, 32767, 1, 32767}, {}};
    QList<Rec> shrunk;  // extents scaled towards nothing
    for (int i = 0; i < 80; ++i) shrunk << Rec{0x0410, {32767, 1, 32767, 1}, {}};
    const QList<Rec> clipCuts = {{0x0416, {32767, 32767, -32768, -32768}, {}}, {0x0415, {-32767, -32767, -32768, -32768}, {}},
                                 {0x0220, {32767, 32767}, {}}, {0x012C, {0}, {}}};
    const struct {
        const char* name;
        QList<Rec> records;
    } cases[] = {
        {"window of no extent", {{0x020C, {0, 0}, {}}}},
        {"window scaled by zero", {{0x0410, {0, 5, 0, 5}, {}}}},
        {"extents scaled past any bound", runaway + clipCuts},
        {"window scaled towards nothing", shrunk + clipCuts},
        {"shapes a thousand million pixels away",
         {{0x020C, {1, 1}, {}}, {0x020E, {32767, 32767}, {}}, {0x020D, {32767, 32767}, {}},
          {0x041B, {32767, 32767, 0, 0}, {}}, {0x0418, {32767, 32767, 0, 0}, {}},
          {0x0324, {3, 0, 0, 32767, 0, 32767, 32767}, {}}, {0x041F, {0, 0, 10, 10}, {}}}},
        {"map mode out of range", {{0x0103, {-1}, {}}}},
        {"font of the largest height",
         {{0x02FB, {-32768, 0, 0, 0, 400, 0, 0, 0}, QByteArray("Arial", 6)}, {0x012D, {2}, {}},
          {0x0A32, {30000, 0, 1, 0}, QByteArray("x")}, {0x01F0, {2}, {}}}},
        {"select of an object past the table", {{0x012D, {65535}, {}}}},
        {"delete of an object past the table", {{0x01F0, {65535}, {}}}},
        {"text longer than its record", {{0x0521, {30000}, QByteArray("ab")}}},
        {"text of negative length", {{0x0A32, {10, 10, -5, 0}, QByteArray("abcd")}}},
        {"polygon of more points than its record", {{0x0324, {30000, 1, 1}, {}}}},
        {"poly-polygon of more polygons than its record", {{0x0538, {30000, 1}, {}}}},
        {"bitmap header of no form", {{0x0F43, {0x20, 0xCC, 0, 1, 1, 0, 0, 10, 10, 0, 0, 7}, {}}}},
        {"arc of an empty box", {{0x0817, {0, 0, 0, 0, 5, 5, 5, 5}, {}}}},
        {"palette index past the palette", {{0x0209, {5, 0x0100}, {}}}},
    };
    // The same file without any of them.
    QImage plain(100, 100, QImage::Format_ARGB32_Premultiplied);
    {
        Wmf w;
        w.window(0, 0, 100, 100).nullPen().brush(0x000000FF).font("Arial", -20, 0);
        w.extTextOut(0, 0, "x").rectangle(0, 50, 100, 100);
        plain.fill(Qt::transparent);
        wmf::play(w.placeable(0, 0, 100, 100, 96), &plain);
    }
    int plainInk = 0;
    const QRect plainLetter = inkBox(plain.copy(0, 0, 100, 50), &plainInk);
    ASSERT_GT(plainInk, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wmf w;
        w.window(0, 0, 100, 100).nullPen().brush(0x000000FF);
        for (const Rec& r : c.records) w.record(r.function, r.words, r.tail);
        w.window(0, 0, 100, 100).record(0x020D, {0, 0}).record(0x020E, {100, 100}).font("Arial", -20, 0);
        w.extTextOut(0, 0, "x").rectangle(0, 50, 100, 100);
        const QByteArray bytes = w.placeable(0, 0, 100, 100, 96);
        EXPECT_EQ(wmf::ownSize(bytes), QSize(100, 100));
        // The player itself, without the bounded child around it.
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        wmf::play(bytes, &image);
        int ink = 0;
        EXPECT_EQ(inkBox(image.copy(0, 0, 100, 50), &ink), plainLetter);
        EXPECT_EQ(ink, plainInk);
        EXPECT_EQ(countColour(image, qRgb(255, 0, 0), QRect(0, 50, 100, 50)), 100 * 50);
        EXPECT_EQ(countColour(image, qRgb(255, 0, 0), QRect(0, 0, 100, 50)), 0);
    }
    // A box of the largest extent at one unit an inch is no logo: left out.
    Wmf huge;
    huge.rectangle(0, 0, 10, 10);
    EXPECT_TRUE(Picture::fromMetafile(huge.placeable(-32768, -32768, 32767, 32767, 1)).isNull());
    // 100,000 cuts out of the clip: its complexity is bounded, and the drawing still comes.
    Wmf cuts;
    cuts.window(0, 0, 1000, 1000).nullPen().brush(0x000000FF);
    for (int i = 0; i < 100000; ++i) cuts.record(0x0415, {i % 900 + 1, i % 897 + 1, i % 900, i % 897});
    cuts.rectangle(0, 0, 1000, 1000);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    wmf::play(cuts.placeable(0, 0, 1000, 1000, 960), &image);
    EXPECT_EQ(image.pixelColor(99, 99), QColor(Qt::red));
}


namespace {

constexpr quint32 kYellowRef = 0x0000FFFF;  // COLORREF: red and green
const QRgb kYellow = qRgb(255, 255, 0);

}  // namespace

TEST(WmfPlayer, EachDrawingUsesTheBackgroundModeInForceWhenItIsDrawn) {
    // 400 x 100 units drawn 1:1 on a yellow background colour. The left half holds a shape
    // drawn in one mode; the right half a text drawn after the mode was set to the other.
    const struct {
        const char* name;
        int shapeMode, textMode;  // 1 TRANSPARENT, 2 OPAQUE
        bool hatch;               // a hatched box, else a box outlined with a dashed pen
        bool yellowLeft, yellowRight;
    } cases[] = {
        {"transparent text after an opaque hatched box", 2, 1, true, true, false},
        {"transparent text after an opaque dashed pen", 2, 1, false, true, false},
        {"opaque text after a transparent hatched box", 1, 2, true, false, true},
        {"opaque text after a transparent dashed pen", 1, 2, false, false, true},
    };
    const QRect left(0, 0, 200, 100), right(200, 0, 200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wmf w;
        w.window(0, 0, 400, 100).record(0x0201, {int(kYellowRef & 0xFFFF), int(kYellowRef >> 16)});
        w.record(0x0102, {c.shapeMode});
        if (c.hatch)
            w.nullPen().hatchBrush(5, 0x00FF0000).rectangle(10, 10, 190, 90);  // blue diagonal cross
        else
            w.pen(1, 1, 0x00FF0000).record(0x0213 + 1, {50, 10}).record(0x0213, {50, 190});  // dashed line
        w.record(0x0102, {c.textMode}).font(QStringLiteral("Arial"), -40, 0).extTextOut(220, 30, "Hello");
        const Picture p = Picture::fromMetafile(w.placeable(0, 0, 400, 100, 96));
        ASSERT_EQ(p.size(), QSize(400, 100));
        const QImage img = onWhite(p);
        // The shape itself is drawn, and the text.
        EXPECT_GT(countColour(img, qRgb(0, 0, 255), left), 100);
        int ink = 0;
        inkBox(img.copy(right), &ink);
        EXPECT_GT(ink, 300);
        const int yellowLeft = countColour(img, kYellow, left), yellowRight = countColour(img, kYellow, right);
        if (c.yellowLeft)
            EXPECT_GT(yellowLeft, 50);
        else
            EXPECT_EQ(yellowLeft, 0);
        if (c.yellowRight)
            EXPECT_GT(yellowRight, 1000);  // the text's cell
        else
            EXPECT_EQ(yellowRight, 0);
    }
}

TEST(WmfPlayer, TouchingFillsLeaveNoSeam) {
    // A frame of 1000 x 100 units at 400 x 40 pixels (0.4 pixel a unit): 80 bands of a
    // gradient, each a polygon of 12.5 units whose edges fall between pixels, and each
    // followed by a box of the same colour. Every pixel is one band's colour: none pale.
    Wmf w;
    w.window(0, 0, 1000, 100).nullPen();
    QList<QRgb> colours;
    for (int i = 0; i < 80; ++i) {
        const int l = i * 25 / 2, r = (i + 1) * 25 / 2;
        const QRgb c = qRgb(0, 3 * i, 255 - 3 * i);
        colours << c;
        w.brush(quint32(qBlue(c)) << 16 | quint32(qGreen(c)) << 8).polygon({l, 0, r, 0, r, 50, l, 50});
        w.rectangle(l, 50, r, 100);
    }
    const Picture p = Picture::fromMetafile(w.placeable(0, 0, 1000, 100, 240));
    ASSERT_EQ(p.size(), QSize(400, 40));
    int foreign = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x) foreign += !colours.contains(p.image().pixel(x, y));
    EXPECT_EQ(foreign, 0);
    // Each column holds the colour of the band its centre lies in, top and bottom alike.
    for (int x : {0, 4, 5, 199, 200, 399}) {
        const int band = int((x + 0.5) / 0.4 / 12.5);
        EXPECT_EQ(p.image().pixel(x, 10), colours[band]) << x;
        EXPECT_EQ(p.image().pixel(x, 30), colours[band]) << x;
    }

    // Two triangles halving a square along its diagonal, and a polygon whose pixels are
    // those whose centres it holds, its right and bottom edges left to what lies beyond.
    Wmf halves;
    halves.window(0, 0, 100, 100).nullPen().brush(0x00FF0000).polygon({10, 10, 60, 10, 10, 60});
    halves.polygon({60, 10, 60, 60, 10, 60}).brush(0x000000FF).polygon({70, 70, 90, 70, 90, 80, 70, 80});
    const Picture q = Picture::fromMetafile(halves.placeable(0, 0, 100, 100, 96));
    ASSERT_EQ(q.size(), QSize(100, 100));
    EXPECT_EQ(countColour(q.image(), qRgb(0, 0, 255), QRect(0, 0, 100, 100)), 50 * 50);
    EXPECT_EQ(countColour(q.image(), qRgb(0, 0, 255), QRect(10, 10, 50, 50)), 50 * 50);
    EXPECT_EQ(countColour(q.image(), qRgb(255, 0, 0), QRect(0, 0, 100, 100)), 20 * 10);
    EXPECT_EQ(countColour(q.image(), qRgb(255, 0, 0), QRect(70, 70, 20, 10)), 20 * 10);
}

TEST(WmfPlayer, BitmapsTheCheckerOnceRefusedAreDrawn) {
    // Bitmaps of 8 x 4 pixels, left half red and right half blue, drawn 1:1 at (10, 10) of a
    // 100 x 50 picture.
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    auto expectHalves = [&](const QImage& img) {
        for (int y = 10; y < 14; ++y)
            for (int x = 10; x < 18; ++x) EXPECT_EQ(img.pixel(x, y), x < 14 ? red : blue) << x << "," << y;
        EXPECT_EQ(qAlpha(img.pixel(9, 10)), 0);
        EXPECT_EQ(qAlpha(img.pixel(18, 13)), 0);
        EXPECT_EQ(qAlpha(img.pixel(10, 14)), 0);
    };
    // STRETCHDIB with DIB_PAL_COLORS: a colour table of two 16-bit indices into the palette
    // selected (blue, red), one bit a pixel, rows of 4 bytes.
    {
        QByteArray dib;
        for (quint32 v : {40u, 8u, 4u}) Wmf::put32(dib, v);
        Wmf::put16(dib, 1), Wmf::put16(dib, 1);
        for (quint32 v : {0u, 16u, 0u, 0u, 2u, 0u}) Wmf::put32(dib, v);
        Wmf::put16(dib, 1), Wmf::put16(dib, 0);  // index 0: palette entry 1 (red); 1: entry 0 (blue)
        for (int row = 0; row < 4; ++row) dib += QByteArray::fromHex("0F000000");
        Wmf w;
        w.window(0, 0, 100, 50).palette({blue, red});
        w.record(0x0F43, {0x0020, 0x00CC, 1, 4, 8, 0, 0, 4, 8, 10, 10}, dib);
        const QByteArray bytes = w.placeable(0, 0, 100, 50, 96);
        EXPECT_TRUE(metafile::wmfFits(bytes));
        const Picture p = Picture::fromMetafile(bytes);
        ASSERT_EQ(p.size(), QSize(100, 50));
        expectHalves(p.image());
    }
    // BITBLT with an old-style bitmap of 24 bits a pixel: its rows of 8 x 3 bytes need no
    // padding, though the bytes-a-row field says 32, a row rounded to four bytes and then
    // some, as writers have set it.
    for (int rowField : {24, 32}) {
        SCOPED_TRACE(rowField);
        QByteArray bmp;
        for (int v : {0, 8, 4, rowField}) Wmf::put16(bmp, v);
        bmp += char(1), bmp += char(24);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) bmp += x < 4 ? QByteArray::fromHex("0000FF") : QByteArray::fromHex("FF0000");
        Wmf w;
        w.window(0, 0, 100, 50).record(0x0922, {0x0020, 0x00CC, 0, 0, 4, 8, 10, 10}, bmp);
        const QByteArray bytes = w.placeable(0, 0, 100, 50, 96);
        EXPECT_TRUE(metafile::wmfFits(bytes));
        const Picture p = Picture::fromMetafile(bytes);
        ASSERT_EQ(p.size(), QSize(100, 50));
        expectHalves(p.image());
    }
}

TEST(WmfPlayer, ABitmapWithoutAColourTableTakesThePalettesColours) {
    // An Office preview picture as Windows turns it from an enhanced metafile: a palette
    // selected, then DIBSTRETCHBLT of an 8-bit bitmap whose record holds its header and bits and
    // no colour table; each pixel value is an entry of the palette. Here 8 x 4 pixels, the left
    // half one value and the right half another, drawn 1:1 at (10, 10) of a 100 x 50 picture.
    auto dibWithoutTable = [](int left, int right) {
        QByteArray dib;
        for (quint32 v : {40u, 8u, 4u}) Wmf::put32(dib, v);
        Wmf::put16(dib, 1), Wmf::put16(dib, 8);
        for (quint32 v : {0u, 32u, 0u, 0u, 0u, 0u}) Wmf::put32(dib, v);
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 8; ++x) dib += char(x < 4 ? left : right);
        return dib;
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    struct Case {
        const char* name;
        QList<QRgb> palette;  // none: no palette selected, the default one of twenty colours
        int left, right;
        QRgb leftColour, rightColour;
    };
    const Case cases[] = {
        {"palette selected", {green, blue, red}, 2, 1, red, blue},
        {"default palette: a low and a high static colour", {}, 1, 13, qRgb(128, 0, 0), red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wmf w;
        w.window(0, 0, 100, 50);
        if (!c.palette.isEmpty()) w.palette(c.palette);
        w.record(0x0107, {3});  // SETSTRETCHBLTMODE: COLORONCOLOR, as the writer sets it
        w.record(0x0B41, {0x0020, 0x00CC, 4, 8, 0, 0, 4, 8, 10, 10}, dibWithoutTable(c.left, c.right));
        const QByteArray bytes = w.placeable(0, 0, 100, 50, 96);
        EXPECT_TRUE(metafile::wmfFits(bytes));
        const Picture p = Picture::fromMetafile(bytes);
        ASSERT_EQ(p.size(), QSize(100, 50));
        for (int y = 10; y < 14; ++y)
            for (int x = 10; x < 18; ++x)
                EXPECT_EQ(p.image().pixel(x, y), x < 14 ? c.leftColour : c.rightColour) << x << "," << y;
        EXPECT_EQ(qAlpha(p.image().pixel(9, 10)), 0);
        EXPECT_EQ(qAlpha(p.image().pixel(18, 13)), 0);
    }
    // A bitmap whose record is shorter than header and bits, or holds more than them and less
    // than its colour table too, is no such bitmap but a cut one: refused as before.
    for (int change : {-2, 2, 1022}) {
        SCOPED_TRACE(change);
        QByteArray dib = dibWithoutTable(1, 2);
        dib = change < 0 ? dib.left(dib.size() + change) : dib + QByteArray(change, '\0');
        Wmf w;
        w.window(0, 0, 100, 50).palette({green, blue, red});
        w.record(0x0B41, {0x0020, 0x00CC, 4, 8, 0, 0, 4, 8, 10, 10}, dib);
        EXPECT_FALSE(metafile::wmfFits(w.placeable(0, 0, 100, 50, 96)));
    }
}

TEST(WmfPlayer, APlainFileOfTextsAloneIsAsLargeAsItsTexts) {
    // No placeable header, no window: the texts' cells make the picture, a unit a pixel.
    const QString arial = QStringLiteral("Arial");
    const CanvasFont font{arial, 40, false, 0, 72};
    const QFontMetricsF m(canvas::qfont(font));
    const double width = m.horizontalAdvance(QStringLiteral("Hello")), cell = m.ascent() + m.descent();
    {
        Wmf w;
        w.font(arial, -40, 0).textOut(100, 50, "Hello");
        const QByteArray bytes = w.plain();
        ASSERT_TRUE(metafile::wmfFits(bytes));
        const Picture p = Picture::fromMetafile(bytes);
        ASSERT_EQ(p.size(), QSize(int(std::lround(width)), int(std::lround(cell))));
        // The text fills it: ink from its left edge, its capitals from the top of the cell.
        const QImage expected = printed(p.size(), arial, 40, {{QPoint(0, 0), QStringLiteral("Hello")}});
        const QImage got = onWhite(p);
        int expectedInk = 0;
        expectSameBox(inkBox(got), inkBox(expected, &expectedInk));
        EXPECT_LE(inkDifference(got, expected), expectedInk / 20);
    }
    // Two texts, one centred on its point and one standing on its baseline: the picture
    // reaches from the first one's left to the second one's right.
    {
        Wmf w;
        w.font(arial, -40, 0).record(0x012E, {6}).textOut(200, 0, "Hello");
        w.record(0x012E, {24}).extTextOut(300, 100, "AB", {30, 30});
        const Picture p = Picture::fromMetafile(w.plain());
        const double left = 200 - width / 2;
        EXPECT_EQ(p.size(), QSize(int(std::lround(360 - left)), int(std::lround(100 + m.descent()))));
    }
}

TEST(WmfPlayer, AStarOfTwentyPolygonsOfSixteenThousandPointsIsDrawn) {
    // Twenty star polygons of 16,000 points each, every edge a chord of a quarter of the
    // ellipse across the frame (1000 x 500 units at 400 x 200 pixels): 1.3 MB. Filled
    // winding, the inner part of every star (within 0.68 of the ellipse's radii) is inside
    // and nothing beyond the ellipse is.
    constexpr int kPoints = 16000;
    Wmf w;
    w.window(0, 0, 1000, 500).pen(0, 1, 0x00000000).brush(0x0000C0FF).record(0x0106, {2});
    for (int p = 0; p < 20; ++p) {
        QByteArray pts;
        Wmf::put16(pts, kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * M_PI * ((i * (kPoints / 4 + 1)) % kPoints) / kPoints + p * 0.0157;
            Wmf::put16(pts, int(std::lround(500 + 490 * std::cos(a))));
            Wmf::put16(pts, int(std::lround(250 + 240 * std::sin(a))));
        }
        w.record(0x0324, {}, pts);
    }
    const QByteArray bytes = w.placeable(0, 0, 1000, 500, 240);
    ASSERT_GT(bytes.size(), 1280000);
    testsupport::TempFolder t;
    QFile f(t.file(QStringLiteral("star.wmf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const Picture p = Picture::load(f.fileName());
    ASSERT_FALSE(p.isNull());
    ASSERT_EQ(p.size(), QSize(400, 200));
    const QRgb fill = qRgb(255, 192, 0);
    int inner = 0, innerFilled = 0, outer = 0, outerEmpty = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const double dx = ((x + 0.5) * 2.5 - 500) / 490, dy = ((y + 0.5) * 2.5 - 250) / 240;
            const double r = std::hypot(dx, dy);
            if (r < 0.68) ++inner, innerFilled += p.image().pixel(x, y) == fill;
            if (r > 1.02) ++outer, outerEmpty += qAlpha(p.image().pixel(x, y)) == 0;
        }
    EXPECT_GT(inner, 15000);
    EXPECT_EQ(innerFilled, inner);
    EXPECT_GT(outer, 10000);
    EXPECT_EQ(outerEmpty, outer);
}

TEST(WmfPlayer, APositiveHeightIsTheNamedFacesCell) {
    // Windows' Japanese faces have no internal leading: a cell of 40 units is an em of 40,
    // drawn as the character height of 40 is, whatever face stands in for them here.
    for (const QString& face : {kGothic, QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS PGothic")}) {
        SCOPED_TRACE(face.toStdString());
        QImage drawn[2];
        for (int sign : {0, 1}) {
            Wmf w;
            w.window(0, 0, 480, 80).record(0x0102, {1}).font(face, sign ? 40 : -40, 128);
            w.extTextOut(20, 20, cp932::encode(kName));
            drawn[sign] = onWhite(Picture::fromMetafile(w.placeable(0, 0, 480, 80, 96)));
        }
        int ink = 0;
        const QRect box = inkBox(drawn[0], &ink);
        ASSERT_GT(ink, 300);
        EXPECT_EQ(inkBox(drawn[1]), box);
        EXPECT_EQ(inkDifference(drawn[0], drawn[1]), 0);
    }
    // A face whose cell is taller than its em draws a positive height smaller.
    QImage latin[2];
    for (int sign : {0, 1}) {
        Wmf w;
        w.window(0, 0, 480, 80).record(0x0102, {1}).font(QStringLiteral("Arial"), sign ? 40 : -40, 0);
        w.extTextOut(20, 20, "HHHH");
        latin[sign] = onWhite(Picture::fromMetafile(w.placeable(0, 0, 480, 80, 96)));
    }
    const CanvasFont font{QStringLiteral("Arial"), 40, false, 0, 72};
    const QFontMetricsF m(canvas::qfont(font));
    const double em = 40 * 40 / (m.ascent() + m.descent());
    EXPECT_NEAR(inkBox(latin[1]).width(), inkBox(latin[0]).width() * em / 40, 2);
}
