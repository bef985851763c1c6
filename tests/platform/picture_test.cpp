// Pictures loaded for printing (logos): bitmaps one pixel per device pixel whatever their name
// says, metafiles drawn as vectors at their own size, unreadable files silently empty.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <atomic>
#include <functional>

#include "busy_core.h"
#include "platform/canvas.h"
#include "platform/cp932.h"
#include "platform/metafile_check.h"
#include "platform/picture.h"
#include "platform/wmf_writer.h"
#include "temp_folder.h"

using testsupport::TempFolder;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A placeable metafile of 200 × 100 pixels at 96 per inch: a red rectangle from (20, 10) to
// (180, 90) without outline.
QByteArray redBoxWmf() {
    WmfWriter w(200, 100, 96);
    w.selectObject(w.createPen(WmfWriter::PenNull, 0, 0));
    w.selectObject(w.createBrush(WmfWriter::BrushSolid, 0x0000FF));
    w.rectangle(20, 10, 180, 90);
    return w.data();
}

// An enhanced metafile of the same picture: its frame 52.92 × 26.46 mm is 200 × 100 pixels at
// 96 per inch; the rectangle in device units of the same size.
QByteArray redBoxEmf() {
    QByteArray b;
    auto u32 = [&b](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto rect = [&u32](int l, int t, int r, int bottom) {
        for (int v : {l, t, r, bottom}) u32(quint32(v));
    };
    // EMR_HEADER
    u32(1);
    u32(88);
    rect(0, 0, 199, 99);      // bounds, device units
    rect(0, 0, 5292, 2646);   // frame, 0.01 mm
    u32(0x464D4520);          // " EMF"
    u32(0x10000);             // version
    u32(0);                   // size of the file, set below
    u32(5);                   // records
    u32(2);                   // handles (u16) and reserved (u16)
    u32(0);                   // description length
    u32(0);                   // description offset
    u32(0);                   // palette entries
    u32(1024), u32(768);      // reference device, pixels
    u32(271), u32(203);       // reference device, millimetres (96 per inch)
    // EMR_CREATEBRUSHINDIRECT: slot 1, solid red
    u32(39), u32(24), u32(1), u32(0), u32(0x000000FF), u32(0);
    // EMR_SELECTOBJECT slot 1; the null pen (stock object)
    u32(37), u32(12), u32(1);
    u32(37), u32(12), u32(0x80000008);
    // EMR_RECTANGLE
    u32(43), u32(24);
    rect(20, 10, 180, 90);
    // EMR_EOF
    u32(14), u32(20), u32(0), u32(16), u32(20);
    qToLittleEndian(quint32(b.size()), b.data() + 48);
    qToLittleEndian(quint32(6), b.data() + 52);
    return b;
}

// The picture drawn with its top left corner at (10, 10) on a white 240 × 140 image.
QImage drawn(const Picture& p) {
    QImage img(240, 140, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    PainterCanvas c(&painter, 96);
    c.Draw(10, 10, p);
    painter.end();
    return img;
}

bool reddish(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

}  // namespace

TEST(Picture, BitmapOnePixelPerDevicePixelWhateverItsName) {
    TempFolder t;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    for (const char* name : {"logo.png", "logo@2x.png", "logo@3x.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(logo.save(t.file(name)));
        const Picture p = Picture::load(t.file(name));
        ASSERT_FALSE(p.isNull());
        EXPECT_FALSE(p.isMetafile());
        EXPECT_EQ(p.size(), QSize(40, 20));
        EXPECT_EQ(p.image().devicePixelRatio(), 1.0);
        const QImage img = drawn(p);
        // Pixels (10, 10) to (49, 29) are the logo's, the next ones the paper's.
        EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(49, 29), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(50, 29), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(49, 30), QColor(Qt::white));
    }
    // An image that carries a ratio of its own is drawn at its pixel size too.
    QImage hiDpi = logo;
    hiDpi.setDevicePixelRatio(2.0);
    QList<CanvasOp> ops;
    RecordingCanvas rc(&ops);
    rc.Draw(5, 6, hiDpi);
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(QRect(QPoint(ops[0].x1, ops[0].y1), QPoint(ops[0].x2, ops[0].y2)), QRect(QPoint(5, 6), QPoint(45, 26)));
    EXPECT_EQ(drawn(hiDpi).pixelColor(49, 29), QColor(Qt::red));
}

TEST(Picture, MetafilesAreDrawnAtTheirOwnSize) {
    TempFolder t;
    struct Case {
        const char* file;
        QByteArray bytes;
        int slack;  // pixels at the box's edges that may be blended
    };
    // The placeable box is kept exactly; the EMF reader blends the pixels at the edges.
    const Case cases[] = {{"logo.wmf", redBoxWmf(), 0}, {"LOGO.EMF", redBoxEmf(), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(t.file(c.file), c.bytes);
        const Picture p = Picture::load(t.file(c.file));
        ASSERT_FALSE(p.isNull());
        EXPECT_TRUE(p.isMetafile());
        EXPECT_EQ(p.size(), QSize(200, 100));
        // Drawn into an image of that size, transparent around the drawing.
        EXPECT_EQ(p.image().size(), QSize(200, 100));
        EXPECT_EQ(p.image().pixelColor(5, 5).alpha(), 0);

        // Recorded as one picture call of that size, holding the image.
        QList<CanvasOp> ops;
        RecordingCanvas rc(&ops);
        rc.Draw(7, 8, p);
        ASSERT_EQ(ops.size(), 1);
        EXPECT_EQ(ops[0].kind, CanvasOp::Kind::Image);
        EXPECT_EQ(QRect(QPoint(ops[0].x1, ops[0].y1), QPoint(ops[0].x2, ops[0].y2)),
                  QRect(QPoint(7, 8), QPoint(207, 108)));
        EXPECT_EQ(ops[0].image, p.image());

        // The box lies at (30, 20) to (190, 100) of the page; around it the paper.
        const QImage img = drawn(p);
        const int e = c.slack;
        for (const QPoint& in : {QPoint(30 + e, 20 + e), QPoint(110, 60), QPoint(189 - e, 99 - e)})
            EXPECT_TRUE(reddish(img.pixelColor(in))) << in.x() << "," << in.y();
        for (const QPoint& out : {QPoint(29 - e, 60), QPoint(110, 19 - e), QPoint(190 + e, 60), QPoint(110, 100 + e)})
            EXPECT_EQ(img.pixelColor(out), QColor(Qt::white)) << out.x() << "," << out.y();
    }
}

TEST(Picture, UnreadableFilesGiveNoPicture) {
    TempFolder t;
    writeFile(t.file("bad.wmf"), QByteArray("not a metafile at all, just text"));
    writeFile(t.file("bad.emf"), QByteArray(100, '\x01'));
    writeFile(t.file("bad.png"), QByteArray("\x89PNG broken"));
    writeFile(t.file("empty.wmf"), QByteArray());
    ASSERT_TRUE(QDir(t.path()).mkdir("folder.png"));
    for (const QString& path : {t.file("bad.wmf"), t.file("bad.emf"), t.file("bad.png"), t.file("empty.wmf"),
                                t.file("none.png"), t.file("folder.png"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        const Picture p = Picture::load(path);
        EXPECT_TRUE(p.isNull());
        // Drawing it draws nothing.
        QList<CanvasOp> ops;
        RecordingCanvas rc(&ops);
        rc.Draw(0, 0, p);
        EXPECT_TRUE(ops.isEmpty());
    }
}

namespace {

// A placeable metafile (the red box unless given) with one more record put before its
// end-of-file record, the header's file size and largest record following it.
QByteArray wmfWith(const QByteArray& record, QByteArray b = redBoxWmf()) {
    b.insert(b.size() - 6, record);
    char* head = b.data() + 22;
    qToLittleEndian<quint32>(quint32((b.size() - 22) / 2), head + 6);
    const quint32 words = record.size() >= 4 ? qFromLittleEndian<quint32>(record.constData()) : 0;
    if (words > qFromLittleEndian<quint32>(head + 12)) qToLittleEndian<quint32>(words, head + 12);
    return b;
}

// The header of a 24-bit bitmap of that size, without a colour table.
QByteArray dibHeader(qint32 width, qint32 height) {
    QByteArray dib(40, '\0');
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(width, dib.data() + 4);
    qToLittleEndian<qint32>(height, dib.data() + 8);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    return dib;
}

// A STRETCHDIB record (raster op, colour use, source and destination boxes) holding a
// bitmap header of the given size, `pixelBytes` bytes of pixels, and the record's size in words.
QByteArray stretchDib(qint32 width, qint32 height, int pixelBytes, quint32 words = 0) {
    QByteArray r(28, '\0');
    qToLittleEndian<quint16>(0x0F43, r.data() + 4);
    qToLittleEndian<quint32>(0x00CC0020, r.data() + 6);  // SRCCOPY
    const QByteArray dib = dibHeader(width, height);
    r += dib + QByteArray(pixelBytes, '\x7f');
    qToLittleEndian<quint32>(words ? words : quint32(r.size() / 2), r.data());
    return r;
}

// The red box EMF with a STRETCHDIBITS record before its end holding a bitmap of the given
// size with 16 bytes of pixels.
QByteArray emfWithBitmap(qint32 width, qint32 height) {
    QByteArray r(80, '\0');
    qToLittleEndian<quint32>(81, r.data());
    qToLittleEndian<quint32>(80 + 40 + 16, r.data() + 4);
    for (const auto& [at, v] : {std::pair{40, width}, {44, height}, {48, 80}, {52, 40}, {56, 120}, {60, 16},
                                {68, 0x00CC0020}, {72, 20}, {76, 20}})
        qToLittleEndian<quint32>(quint32(v), r.data() + at);
    const QByteArray dib = dibHeader(width, height);
    r += dib + QByteArray(16, '\x7f');
    QByteArray b = redBoxEmf();
    b.insert(b.size() - 20, r);
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 48);
    qToLittleEndian<quint32>(7, b.data() + 52);
    return b;
}

}  // namespace


TEST(Picture, MetafilesThatDoNotFitTheirFileGiveNoPicture) {
    const QByteArray emf = redBoxEmf();
    auto emfWith = [&emf](int offset, quint32 value) {
        QByteArray b = emf;
        qToLittleEndian<quint32>(value, b.data() + offset);
        return b;
    };
    QByteArray hugeFrame = emfWith(24, quint32(-2147483647));
    qToLittleEndian<quint32>(2147483647, hugeFrame.data() + 32);
    QByteArray descriptionPastEnd = emfWith(60, 4000);
    qToLittleEndian<quint32>(88, descriptionPastEnd.data() + 64);
    QByteArray bigMaxRecord = redBoxWmf();
    qToLittleEndian<quint32>(0x9E000000u, bigMaxRecord.data() + 22 + 12);
    QByteArray dibRecord = stretchDib(2, 2, 16);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"WMF bitmap record longer than the file", wmfWith(stretchDib(2, 2, 16, 0x40000000))},
        {"WMF bitmap of 60,000 x 60,000 pixels", wmfWith(stretchDib(60000, 60000, 16))},
        {"WMF bitmap whose pixels are not there", wmfWith(stretchDib(64, 64, 16))},
        {"WMF largest record beyond the file", bigMaxRecord},
        {"WMF record of no length", wmfWith(QByteArray::fromHex("000000000101"))},
        {"WMF polygon of more points than bytes", wmfWith(QByteArray::fromHex("04000000240300ff"))},
        {"WMF without its end", redBoxWmf().chopped(6)},
        {"EMF description past the end", descriptionPastEnd},
        {"EMF frame of huge size", hugeFrame},
        {"EMF bitmap of 60,000 x 60,000 pixels", emfWithBitmap(60000, 60000)},
        {"EMF bitmap whose pixels are not there", emfWithBitmap(64, 64)},
        {"EMF record longer than the file", emfWith(88 + 4, 0x7ffffff0)},
        {"EMF without its end", emf.left(emf.size() - 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Picture::fromMetafile(c.bytes).isNull());
    }
    // Records that fit are drawn: a bitmap does not stop the picture, nor do the fonts and
    // bitmaps of a metafile this program wrote.
    WmfWriter page(200, 100, 96);
    QImage tile(30, 20, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    page.selectObject(page.createFont(QStringLiteral("ＭＳ ゴシック"), 12));
    page.drawImage(100, 50, tile);
    for (const QByteArray& fits : {wmfWith(dibRecord), emfWithBitmap(2, 2), page.data()}) {
        const Picture p = Picture::fromMetafile(fits);
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.size(), QSize(200, 100));
    }
}

namespace {

// A file of `size` bytes beginning with `start`, the rest a hole that takes no disk.
void writeSparse(const QString& path, const QByteArray& start, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(start), start.size());
    ASSERT_TRUE(f.resize(size));
}

QByteArray pngBytes() {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

}  // namespace

TEST(Picture, FilesBeyondTheBoundAreLeftOutUnread) {
    TempFolder t;
    // 64 GB and 2 GB: read whole, the first stopped every start and the second held 2 GB.
    const struct {
        const char* name;
        QByteArray start;
        qint64 size;
    } cases[] = {
        {"huge.wmf", redBoxWmf(), qint64(64) << 30},
        {"huge.emf", redBoxEmf(), qint64(64) << 30},
        {"big.wmf", redBoxWmf(), qint64(2) << 30},
        {"huge.png", pngBytes(), qint64(64) << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSparse(t.file(c.name), c.start, c.size);
        EXPECT_TRUE(Picture::load(t.file(c.name)).isNull());
    }
    // The bound itself: a sound logo whose file ends in bytes no reader looks at.
    writeSparse(t.file("at.wmf"), redBoxWmf(), Picture::kMaxFileBytes);
    writeSparse(t.file("over.wmf"), redBoxWmf(), Picture::kMaxFileBytes + 1);
    writeSparse(t.file("at.png"), pngBytes(), Picture::kMaxFileBytes);
    writeSparse(t.file("over.png"), pngBytes(), Picture::kMaxFileBytes + 1);
    EXPECT_EQ(Picture::load(t.file("at.wmf")).size(), QSize(200, 100));
    EXPECT_EQ(Picture::load(t.file("at.png")).size(), QSize(40, 20));
    EXPECT_TRUE(Picture::load(t.file("over.wmf")).isNull());
    EXPECT_TRUE(Picture::load(t.file("over.png")).isNull());
}

TEST(Picture, AMetafileIsHeldAsAnImageOfBoundedSize) {
    // A sound file of 800,000 rectangles (11 MB): read through an SVG of some 190 MB, it cost
    // this process seconds and a gigabyte to parse. Drawn in the child, all that comes back
    // is an image of the box's size.
    WmfWriter many(200, 100, 96);
    for (int i = 0; i < 800000; ++i) many.rectangle(i % 180, i % 90, i % 180 + 20, i % 90 + 10);
    ASSERT_TRUE(metafile::wmfFits(many.data()));
    const Picture manyPicture = Picture::fromMetafile(many.data());
    EXPECT_EQ(manyPicture.size(), QSize(200, 100));
    EXPECT_EQ(manyPicture.image().size(), QSize(200, 100));

    // A box larger than the image bound: drawn into an image within the bound at the box's
    // proportions, recorded at the box's own size.
    WmfWriter large(8000, 4000, 96);
    large.selectObject(large.createBrush(WmfWriter::BrushSolid, 0x0000FF));
    large.rectangle(0, 0, 8000, 4000);
    const Picture p = Picture::fromMetafile(large.data());
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.size(), QSize(8000, 4000));
    const QSize image = p.image().size();
    EXPECT_LE(qint64(image.width()) * image.height(), Picture::kMaxMetafilePixels);
    EXPECT_NEAR(image.width(), 4096, 1);
    EXPECT_NEAR(image.height(), 2048, 1);
    EXPECT_EQ(p.image().pixelColor(2048, 1024), QColor(Qt::red));
    QList<CanvasOp> ops;
    RecordingCanvas rc(&ops);
    rc.Draw(0, 0, p);
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(QRect(QPoint(ops[0].x1, ops[0].y1), QPoint(ops[0].x2, ops[0].y2)), QRect(QPoint(0, 0), QPoint(8000, 4000)));
}

TEST(Picture, MetafileGapsThatLetReadersRunOnAreRefused) {
    // An end record of four words: a reader does not stop at it.
    QByteArray longEnd = redBoxWmf().chopped(6) + QByteArray::fromHex("0400000000000000");
    qToLittleEndian<quint32>(quint32((longEnd.size() - 22) / 2), longEnd.data() + 22 + 6);
    EXPECT_FALSE(metafile::wmfFits(longEnd));
    EXPECT_TRUE(Picture::fromMetafile(longEnd).isNull());

    // A description of no length whose offset is the file's end: a reader reads a text there
    // up to its first zero, past the file.
    QByteArray emf = redBoxEmf();
    qToLittleEndian<quint32>(quint32(emf.size()), emf.data() + 64);
    EXPECT_FALSE(metafile::emfFits(emf));
    EXPECT_TRUE(Picture::fromMetafile(emf).isNull());
    // Within the header it is sound.
    qToLittleEndian<quint32>(88, emf.data() + 64);
    EXPECT_TRUE(metafile::emfFits(emf));
    EXPECT_EQ(Picture::fromMetafile(emf).size(), QSize(200, 100));
}


namespace {

// An EXTTEXTOUT record of the text's bytes as they stand, at (x, y), without options.
QByteArray extTextOut(int x, int y, const QByteArray& text) {
    QByteArray r(14, '\0');
    qToLittleEndian<quint16>(0x0A32, r.data() + 4);
    qToLittleEndian<qint16>(qint16(y), r.data() + 6);
    qToLittleEndian<qint16>(qint16(x), r.data() + 8);
    qToLittleEndian<qint16>(qint16(text.size()), r.data() + 10);
    r += text;
    if (r.size() % 2) r += '\0';
    qToLittleEndian<quint32>(quint32(r.size() / 2), r.data());
    return r;
}

// The picture laid on white at its own size.
QImage onWhite(const Picture& p) {
    QImage img(p.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.drawImage(0, 0, p.image());
    return img;
}

// The box of the dark pixels (the ink) of an image on white, and how many they are.
QRect inkBox(const QImage& img, int* count) {
    QRect box;
    *count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
                ++*count;
            }
    return box;
}

}  // namespace

TEST(Picture, WmfTextsAreDrawnInTheirFontsCharacterSet) {
    // What the program prints of these texts in these faces, 32 pixels high, at (10, 10).
    auto printed = [](const QString& face, const QString& text) {
        QImage img(300, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        PainterCanvas c(&painter, 96);
        c.Font.Name = face;
        c.Font.Size = 24;
        c.TextOut(10, 10, text);
        return img;
    };
    const QString gothic = QStringLiteral("ＭＳ ゴシック");
    const QString name = QStringLiteral("ミレトバ物産");
    const struct {
        const char* name;
        QString face;
        quint8 charset;
        QByteArray text;
        QImage expected;  // null: any ink
    } cases[] = {
        {"Shift-JIS", gothic, 128, cp932::encode(name), printed(gothic, name)},
        {"the system's code page", gothic, 1, cp932::encode(name), printed(gothic, name)},
        {"Windows Latin-1 with signs XML holds dear", QStringLiteral("Arial"), 0, QByteArray("Caf\xE9 & <Co> \x80"),
         printed(QStringLiteral("Arial"), QStringLiteral("Café & <Co> €"))},
        {"symbol", QStringLiteral("Symbol"), 2, QByteArray("\xB7\xE5 & \x01"), QImage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w(300, 60, 96);
        w.setTextColor(0);
        w.setBkMode(WmfWriter::Transparent);
        w.selectObject(w.createFont(c.face, -32, WmfWriter::WeightNormal, false, false, c.charset));
        const Picture p = Picture::fromMetafile(wmfWith(extTextOut(10, 10, c.text), w.data()));
        ASSERT_FALSE(p.isNull());
        ASSERT_EQ(p.size(), QSize(300, 60));
        int ink = 0;
        const QRect box = inkBox(onWhite(p), &ink);
        if (c.expected.isNull()) {
            EXPECT_GT(ink, 100);
            continue;
        }
        // The same letters in the same face as the program prints them.
        int expectedInk = 0;
        const QRect expectedBox = inkBox(c.expected, &expectedInk);
        EXPECT_LE(std::abs(box.width() - expectedBox.width()), 2);
        EXPECT_LE(std::abs(box.height() - expectedBox.height()), 2);
        EXPECT_NEAR(ink, expectedInk, expectedInk / 10);
    }
}

namespace {

// A red box from (40, 20) to (160, 80) of a 200 × 100 picture, transparent around it; the
// pixels just inside and just outside its edges.
void expectBox(const Picture& p) {
    ASSERT_FALSE(p.isNull());
    ASSERT_EQ(p.size(), QSize(200, 100));
    ASSERT_EQ(p.image().size(), QSize(200, 100));
    for (const QPoint& in : {QPoint(40, 20), QPoint(100, 50), QPoint(159, 79), QPoint(40, 79), QPoint(159, 20)})
        EXPECT_EQ(p.image().pixelColor(in), QColor(Qt::red)) << in.x() << "," << in.y();
    for (const QPoint& out : {QPoint(39, 50), QPoint(160, 50), QPoint(100, 19), QPoint(100, 80)})
        EXPECT_EQ(p.image().pixelColor(out).alpha(), 0) << out.x() << "," << out.y();
}

// A POLYGON record of the box's outline traced in `points` points.
QByteArray tracedBox(int points) {
    QByteArray r(8 + 4 * points, '\0');
    qToLittleEndian<quint32>(quint32(r.size() / 2), r.data());
    qToLittleEndian<quint16>(0x0324, r.data() + 4);
    qToLittleEndian<qint16>(qint16(points), r.data() + 6);
    const int side = points / 4;
    for (int i = 0; i < points; ++i) {
        const int j = i % side;
        const int x[] = {40 + 120 * j / side, 160, 160 - 120 * j / side, 40};
        const int y[] = {20, 20 + 60 * j / side, 80, 80 - 60 * j / side};
        qToLittleEndian<qint16>(qint16(x[qMin(i / side, 3)]), r.data() + 8 + 4 * i);
        qToLittleEndian<qint16>(qint16(y[qMin(i / side, 3)]), r.data() + 10 + 4 * i);
    }
    return r;
}

}  // namespace

TEST(Picture, ASoundLogoOfMegabytesDrawsOnABusyPc) {
    // 100,000 rectangles (1.4 MB) filling the box, without outline: seconds of work for the
    // reader, twice as long in time beside a busy process on its processor.
    WmfWriter rectangles(200, 100, 96);
    rectangles.selectObject(rectangles.createPen(WmfWriter::PenNull, 0, 0));
    rectangles.selectObject(rectangles.createBrush(WmfWriter::BrushSolid, 0x0000FF));
    for (int i = 0; i < 100000; ++i) {
        const int left = 40 + i % 101, top = 20 + i % 51;
        rectangles.rectangle(left, top, qMin(left + 20, 160), qMin(top + 10, 80));
    }
    ASSERT_GT(rectangles.data().size(), 1400000);
    // 20 polygons of 16,000 points (1.3 MB), each the box's outline.
    WmfWriter outline(200, 100, 96);
    outline.selectObject(outline.createPen(WmfWriter::PenNull, 0, 0));
    outline.selectObject(outline.createBrush(WmfWriter::BrushSolid, 0x0000FF));
    QByteArray polygons = outline.data();
    for (int i = 0; i < 20; ++i) polygons = wmfWith(tracedBox(16000), polygons);
    ASSERT_GT(polygons.size(), 1280000);
    ASSERT_TRUE(metafile::wmfFits(polygons));

    testsupport::BusyCore busy;
    ASSERT_TRUE(busy.running()) << "cannot keep this test to one processor";
    {
        SCOPED_TRACE("100,000 rectangles");
        expectBox(Picture::fromMetafile(rectangles.data()));
    }
    {
        SCOPED_TRACE("20 polygons of 16,000 points");
        expectBox(Picture::fromMetafile(polygons));
    }
    // The busy process had its share of the processor all the while.
    EXPECT_GT(busy.loopCpuMs(), 0);
}

namespace {

// The value of a line of /proc/self/status, in kB.
qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// How much more memory this process held at its peak while `f` ran than before, in kB; -1
// where the system does not tell.
qint64 peakGrowthKb(const std::function<void()>& f) {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return -1;
    reset.close();
    const qint64 before = statusKb("VmHWM:");
    f();
    const qint64 after = statusKb("VmHWM:");
    return before < 0 || after < 0 ? -1 : after - before;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray c(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), c.data());
    const QByteArray body = QByteArray(type) + data;
    c += body;
    char crc[4];
    qToBigEndian<quint32>(crc32(body), crc);
    return c + QByteArray(crc, 4);
}

// A black PNG of that size, 24 bits a pixel; without pixel data (its header alone) unless
// `withPixels`.
QByteArray blackPng(quint32 width, quint32 height, bool withPixels) {
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8;  // bits a sample
    ihdr[9] = 2;  // colour type: red, green and blue; deflate, no filter, no interlace
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
    if (withPixels) {
        // Each row its filter byte and its pixels, all zero: deflated, a thousandth of it.
        const qsizetype raw = qsizetype(height) * (1 + 3 * qsizetype(width));
        png += pngChunk("IDAT", qCompress(QByteArray(raw, '\0'), 9).mid(4));
    }
    return png + pngChunk("IEND", {});
}

// The header of a 24-bit BMP of that size, without its pixels.
QByteArray bmpHeader(qint32 width, qint32 height) {
    QByteArray b("BM");
    b += QByteArray(12, '\0');
    qToLittleEndian<quint32>(quint32(54 + qint64(width) * height * 3), b.data() + 2);
    qToLittleEndian<quint32>(54, b.data() + 10);
    return b + dibHeader(width, height);
}

}  // namespace

TEST(Picture, ABitmapOfMorePixelsThanThePageIsLeftOutUndecoded) {
    TempFolder t;
    // 5,000 × 5,000 pixels in a file of 75 KB: decoded, it took 100 MB before it could be
    // found too large for a page.
    writeFile(t.file("huge.png"), blackPng(5000, 5000, true));
    {
        QImageReader sound(t.file("huge.png"));
        ASSERT_EQ(sound.size(), QSize(5000, 5000));
    }
    Picture p;
    const qint64 grew = peakGrowthKb([&] { p = Picture::load(t.file("huge.png")); });
    EXPECT_TRUE(p.isNull());
    if (grew < 0)
        ADD_FAILURE() << "the system does not tell this process's peak memory";
    else
        EXPECT_LT(grew, 16 * 1024) << "decoded: the peak grew by " << grew << " kB";

    // Headers alone that claim as much.
    writeFile(t.file("header.png"), blackPng(30000, 30000, false));
    writeFile(t.file("header.bmp"), bmpHeader(30000, 30000));
    writeFile(t.file("header-named.gif"), bmpHeader(30000, 30000));
    for (const char* name : {"header.png", "header.bmp", "header-named.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Picture::load(t.file(name)).isNull());
    }

    // The bound itself: 4096 × 2048 pixels is taken, a row or a column more is not.
    static_assert(Picture::kMaxBitmapPixels == 4096 * 2048);
    writeFile(t.file("at.png"), blackPng(4096, 2048, true));
    writeFile(t.file("wider.png"), blackPng(4097, 2048, true));
    writeFile(t.file("taller.png"), blackPng(4096, 2049, true));
    const Picture at = Picture::load(t.file("at.png"));
    ASSERT_FALSE(at.isNull());
    EXPECT_EQ(at.size(), QSize(4096, 2048));
    EXPECT_EQ(at.image().pixelColor(4095, 2047), QColor(Qt::black));
    EXPECT_TRUE(Picture::load(t.file("wider.png")).isNull());
    EXPECT_TRUE(Picture::load(t.file("taller.png")).isNull());
}

TEST(Picture, BitmapsLoadPixelExact) {
    TempFolder t;
    // Every pixel different; half transparent in the PNG.
    QImage logo(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) logo.setPixel(x, y, qRgba(x * 4, y * 8, (x * y) % 256, y < 16 ? 255 : 128));
    QImage opaque = logo.convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(logo.save(t.file("logo.png")));
    ASSERT_TRUE(opaque.save(t.file("logo.bmp")));
    ASSERT_TRUE(opaque.save(t.file("logo.jpg"), "JPEG", 90));
    // A PNG named as another kind of file is still a PNG.
    ASSERT_TRUE(logo.save(t.file("png-named.svg"), "PNG"));
    // A GIF as other programs write it: 2 × 1 pixels, red and blue from its colour table.
    writeFile(t.file("logo.gif"), QByteArray::fromHex("474946383961" "02000100" "800100" "ff00000000ff"
                                                      "2c" "0000000002000100" "00" "0202440a00" "3b"));
    const QImage jpeg(t.file("logo.jpg"));  // as this platform decodes it
    ASSERT_FALSE(jpeg.isNull());
    const struct {
        const char* name;
        QImage expected;
    } cases[] = {
        {"logo.png", logo}, {"png-named.svg", logo}, {"logo.bmp", opaque}, {"logo.jpg", jpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = Picture::load(t.file(c.name));
        ASSERT_FALSE(p.isNull());
        EXPECT_FALSE(p.isMetafile());
        EXPECT_EQ(p.size(), c.expected.size());
        EXPECT_EQ(p.image().convertToFormat(QImage::Format_ARGB32), c.expected.convertToFormat(QImage::Format_ARGB32));
    }
    const Picture gif = Picture::load(t.file("logo.gif"));
    ASSERT_FALSE(gif.isNull());
    EXPECT_EQ(gif.size(), QSize(2, 1));
    EXPECT_EQ(gif.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(gif.image().pixelColor(1, 0), QColor(Qt::blue));
}

namespace {

// An SVG drawing of `width` × `height` with the red box scaled to it, and `filler` invisible
// rectangles a reader has to take in.
QByteArray svg(int width, int height, int filler) {
    QByteArray s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                  "viewBox=\"0 0 200 100\">\n"
                                  "<rect x=\"40\" y=\"20\" width=\"120\" height=\"60\" fill=\"#ff0000\"/>\n")
                       .arg(width)
                       .arg(height)
                       .toUtf8();
    const QByteArray invisible("<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"none\"/>\n");
    s.reserve(s.size() + invisible.size() * filler + 8);
    for (int i = 0; i < filler; ++i) s += invisible;
    return s + "</svg>\n";
}

}  // namespace

TEST(Picture, AnSvgIsReadOnlyInTheBoundedChild) {
    TempFolder t;
    // 26 MB: parsed in this process it took some 300 MB for its elements.
    const QByteArray big = svg(200, 100, 500000);
    ASSERT_GT(big.size(), 26000000);
    ASSERT_LT(big.size(), Picture::kMaxFileBytes);
    writeFile(t.file("logo.svg"), big);
    Picture p;
    const qint64 grew = peakGrowthKb([&] { p = Picture::load(t.file("logo.svg")); });
    expectBox(p);
    EXPECT_FALSE(p.isMetafile());
    if (grew < 0)
        ADD_FAILURE() << "the system does not tell this process's peak memory";
    else
        EXPECT_LT(grew, 16 * 1024) << "parsed here: the peak grew by " << grew << " kB";

    // A drawing larger than the image bound: drawn within it at its proportions, recorded at
    // its own size. One no page holds is left out.
    writeFile(t.file("large.svg"), svg(8000, 4000, 0));
    const Picture large = Picture::load(t.file("large.svg"));
    ASSERT_FALSE(large.isNull());
    EXPECT_EQ(large.size(), QSize(8000, 4000));
    EXPECT_LE(qint64(large.image().width()) * large.image().height(), Picture::kMaxMetafilePixels);
    EXPECT_NEAR(large.image().width(), 4096, 1);
    EXPECT_NEAR(large.image().height(), 2048, 1);
    EXPECT_EQ(large.image().pixelColor(2048, 1024), QColor(Qt::red));
    EXPECT_EQ(large.image().pixelColor(100, 1024).alpha(), 0);
    writeFile(t.file("page.svg"), svg(100000, 50000, 0));
    EXPECT_TRUE(Picture::load(t.file("page.svg")).isNull());
}

namespace {

// The processor time this process (all its threads, none of its children) has used.
qint64 ownCpuMs() {
    struct rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    return qint64(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
}

// A black PNG of 200 × 100 pixels with `chunks` compressed text chunks before its pixels, each
// inflating to `textBytes` of text. The chunks are alike: deflated once.
QByteArray pngWithTexts(int chunks, qsizetype textBytes) {
    const QByteArray png = blackPng(200, 100, true);
    const QByteArray text = QByteArray("Comment", 8) + '\0' + qCompress(QByteArray(textBytes, 'a'), 9).mid(4);
    const QByteArray chunk = pngChunk("zTXt", text);
    QByteArray texts;
    texts.reserve(chunk.size() * chunks);
    for (int i = 0; i < chunks; ++i) texts += chunk;
    // After the signature (8 bytes) and the header chunk (25).
    return png.left(33) + texts + png.mid(33);
}

// A progressive JPEG of `side` × `side` pixels of one grey whose last scan (a refinement, the
// smallest) is repeated `repeats` times more: decoders warn of such a file and go on, a pass
// over all the image's coefficients for each.
QByteArray jpegWithRepeatedScan(int side, int repeats) {
    QImage grey(side, side, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    if (!writer.write(grey)) return {};
    // The last scan runs from its start-of-scan marker to the end-of-image marker; the table
    // it decodes with is the last one defined, so a copy of it reads as it does.
    const qsizetype scan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    if (scan < 0 || end < scan) return {};
    const QByteArray last = jpeg.mid(scan, end - scan);
    QByteArray copies;
    copies.reserve(last.size() * repeats);
    for (int i = 0; i < repeats; ++i) copies += last;
    return jpeg.left(end) + copies + jpeg.mid(end);
}

}  // namespace

TEST(Picture, AFileMadeToCostItsReaderCostsThisProcessNothing) {
    TempFolder t;
    // Text chunks of 7.9 MB each (just under what the reader inflates), 7 KB in the file: the
    // reader inflates them all before it tells the image's size. In this process, 10 of them
    // took 400 MB and 2 s of processor time; 120 took 4.7 GB and 32 s.
    writeFile(t.file("texts.png"), pngWithTexts(10, 7900000));

    // A progressive JPEG whose last scan comes 2,400 times: a pass over 1200 × 1200 pixels'
    // coefficients for each, seconds of work that grow with the file.
    const QByteArray jpeg = jpegWithRepeatedScan(1200, 2400);
    ASSERT_FALSE(jpeg.isEmpty());
    writeFile(t.file("scans.jpg"), jpeg);
    // Sound images, read whole within the reader's bounds.
    const struct {
        const char* name;
        bounded::End end;
        QSize size;
        QColor colour;
    } cases[] = {
        {"texts.png", bounded::End::Done, QSize(200, 100), Qt::black},
        {"scans.jpg", bounded::End::Done, QSize(1200, 1200), QColor(128, 128, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        bounded::End end = bounded::End::NotStarted;
        qint64 readerCpuMs = 0;
        const qint64 cpuBefore = ownCpuMs();
        const qint64 grew = peakGrowthKb([&] {
            PendingPicture reading(t.file(c.name));
            p = reading.take();
            end = reading.end();
            readerCpuMs = reading.readerCpuMs();
        });
        const qint64 cpu = ownCpuMs() - cpuBefore;
        EXPECT_EQ(end, c.end);
        ASSERT_EQ(p.size(), c.size);
        if (!p.isNull()) {
            EXPECT_EQ(p.image().pixelColor(0, 0), c.colour);
            EXPECT_EQ(p.image().pixelColor(c.size.width() - 1, c.size.height() - 1), c.colour);
        }
        // Its reading was the reader's work, not this process's: this process only took the
        // image (5.5 MB of the JPEG's).
        EXPECT_GT(readerCpuMs, 10 * cpu) << "this process used " << cpu << " ms, its reader " << readerCpuMs;
        if (grew < 0)
            ADD_FAILURE() << "the system does not tell this process's peak memory";
        else
            EXPECT_LT(grew, 2 * 1200 * 1200 * 4 / 1024 + 4 * 1024) << "the peak grew by " << grew << " kB";
    }
}

TEST(Picture, EveryReadingEndsWithItsWorkWhateverThisProcessDid) {
    TempFolder t;
    // An 8 × 8 pattern (a blue left half, a green right half) filling 3,000 rectangles of
    // 220 × 200 pixels: fills large enough for Qt to split them over threads of its own.
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, x < 4 ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
    WmfWriter w(400, 300, 96);
    w.selectObject(w.createPen(WmfWriter::PenNull, 0, 0));
    w.selectObject(w.createPatternBrush(tile));
    for (int i = 0; i < 3000; ++i) w.rectangle(20 + i % 100, 10 + i % 60, 240 + i % 100, 210 + i % 60);
    writeFile(t.file("pattern.wmf"), w.data());
    // A sound bitmap logo, read after this process has scaled a large image on Qt's threads.
    QImage logo(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) logo.setPixel(x, y, qRgba(x * 4, y * 8, (x * y) % 256, y < 16 ? 255 : 128));
    ASSERT_TRUE(logo.save(t.file("logo.png")));
    QImage big(2400, 2400, QImage::Format_RGB32);
    big.fill(Qt::red);

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        {
            PendingPicture reading(t.file("pattern.wmf"));
            const Picture p = reading.take();
            EXPECT_EQ(reading.end(), bounded::End::Done);
            ASSERT_EQ(p.size(), QSize(400, 300));
            EXPECT_TRUE(p.isMetafile());
            // Inside every rectangle: the pattern, from the picture's corner; outside all of them:
            // nothing.
            for (const QPoint& at : {QPoint(120, 80), QPoint(123, 80), QPoint(124, 81), QPoint(239, 209)})
                EXPECT_EQ(p.image().pixel(at), tile.pixel(at.x() % 8, at.y() % 8)) << at.x() << "," << at.y();
            EXPECT_EQ(p.image().pixelColor(10, 5).alpha(), 0);
            EXPECT_EQ(p.image().pixelColor(399, 299).alpha(), 0);
        }
        {
            ASSERT_EQ(big.scaled(1200, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(600, 600),
                      qRgb(255, 0, 0));
            PendingPicture reading(t.file("logo.png"));
            const Picture p = reading.take();
            EXPECT_EQ(reading.end(), bounded::End::Done);
            EXPECT_EQ(p.image().convertToFormat(QImage::Format_ARGB32), logo);
        }
    }
}

TEST(Picture, AReadingBesideOtherWorkIsTakenWhenNeeded) {
    TempFolder t;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(t.file("logo.png")));
    // Nothing to read: ready at once, and no reader was started.
    for (const QString& path : {QString(), t.file("none.png"), t.path()}) {
        PendingPicture nothing(path);
        EXPECT_TRUE(nothing.ready());
        EXPECT_TRUE(nothing.take().isNull());
        EXPECT_EQ(nothing.end(), bounded::End::NotStarted);
    }
    PendingPicture reading(t.file("logo.png"));
    // The file may change or go once the reading has begun: what was read is the picture.
    while (!reading.ready()) ::usleep(10000);
    ASSERT_TRUE(QFile::remove(t.file("logo.png")));
    const Picture p = reading.take();
    EXPECT_EQ(reading.end(), bounded::End::Done);
    EXPECT_EQ(p.image(), logo);
    // Taken again: the same picture, no new reading.
    EXPECT_TRUE(reading.ready());
    EXPECT_EQ(reading.take().image(), logo);
    // A reading given up before it is taken leaves no process behind.
    writeFile(t.file("logo.wmf"), redBoxWmf());
    { PendingPicture abandoned(t.file("logo.wmf")); }
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
