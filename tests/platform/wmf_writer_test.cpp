/*
 * Checks WmfWriter's output by parsing its bytes back. Little-endian readers pull fields at byte
 * offsets. records() walks the record stream that follows the 22-byte placeable header and the
 * 18-byte metafile header, splitting it into sizes, functions and parameter words. Each test
 * builds a writer, makes drawing calls, then uses ofFunction to pick the records of one function
 * and compares their parameters with expected values. Further tests cover CP932 fonts and text,
 * bottom-up 24-bit bitmaps, object slot reuse, saving to disk, and reading by libwmf's wmf2svg
 * when it is installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include "platform/cp932.h"
#include "platform/wmf_writer.h"
#include "temp_folder.h"

using testsupport::TempFolder;

namespace {

// Reads a field at a byte offset in the little-endian order the metafile uses; there is no bounds
// check, so the caller must keep the whole field within the array.
quint16 u16At(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint16 s16At(const QByteArray& b, int at) { return qFromLittleEndian<qint16>(b.constData() + at); }
quint32 u32At(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// One parsed record: words is its size in 16-bit words, counting the 6-byte size-and-function
// prefix, and params holds the bytes after that prefix.
struct Record {
    quint32 words = 0;
    quint16 function = 0;
    QByteArray params;
    // p reads parameter word n as signed; p32 reads two words from word n as one 32-bit value, so
    // p32(3) takes bytes 6 to 9 of params.
    qint16 p(int word) const { return s16At(params, word * 2); }
    quint32 p32(int word) const { return u32At(params, word * 2); }
};

// Byte sizes of the two headers, so the first record starts at offset 40.
constexpr int kPlaceableSize = 22;
constexpr int kHeaderSize = 18;

// Splits the record stream after both headers; fails the test when a size does not add up.
QList<Record> records(const QByteArray& file) {
    QList<Record> out;
    int at = kPlaceableSize + kHeaderSize;
    while (at < file.size()) {
        Record r;
        // A record needs at least its 4-byte size and 2-byte function; fewer bytes left means the
        // stream was cut short.
        if (at + 6 > file.size()) {
            ADD_FAILURE() << "truncated record header at " << at;
            break;
        }
        r.words = u32At(file, at);
        r.function = u16At(file, at + 4);
        // Fewer than 3 words cannot hold the prefix, and a size reaching past the end would read
        // outside the file. qint64 keeps the doubling from overflowing int. Either case stops the
        // walk, so later checks see only the records parsed so far.
        if (r.words < 3 || at + qint64(r.words) * 2 > file.size()) {
            ADD_FAILURE() << "record at " << at << " has size " << r.words;
            break;
        }
        // Parameters are the record minus its 6-byte prefix; a 3-word record such as EOF gets an
        // empty array.
        r.params = file.mid(at + 6, int(r.words) * 2 - 6);
        out << r;
        at += int(r.words) * 2;
    }
    return out;
}

// Keeps stream order, so index n in the result is the nth record of that function.
QList<Record> ofFunction(const QByteArray& file, quint16 function) {
    QList<Record> out;
    for (const Record& r : records(file))
        if (r.function == function) out << r;
    return out;
}

// Source literals are UTF-8; this helper makes QStrings of the Japanese text.
QString jp(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(WmfWriter, PlaceableHeaderAndMetaHeader) {
    WmfWriter w(4960, 7016, 600);  // A4 at 600 dpi
    int pen = w.createPen(WmfWriter::PenSolid, 3, 0x0000FF);
    w.selectObject(pen);
    w.rectangle(100, 100, 2000, 1000);
    // A 10 x 4 image makes the bitmap the largest record in this file.
    QImage img(10, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    w.drawImage(50, 60, img);
    w.extTextOut(300, 300, QStringLiteral("abc"));
    const QByteArray f = w.data();

    // Placeable header.
    EXPECT_EQ(u32At(f, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16At(f, 4), 0);                 // handle
    EXPECT_EQ(s16At(f, 6), 0);                 // left
    EXPECT_EQ(s16At(f, 8), 0);                 // top
    EXPECT_EQ(s16At(f, 10), 794);              // 4960 * 96 / 600 = 793.6
    EXPECT_EQ(s16At(f, 12), 1123);             // 7016 * 96 / 600 = 1122.56
    EXPECT_EQ(u16At(f, 14), 96);               // units per inch
    EXPECT_EQ(u32At(f, 16), 0u);               // reserved
    // The checksum is the XOR of the first ten 16-bit words of the placeable header and is stored
    // in the eleventh, at offset 20.
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= u16At(f, i);
    EXPECT_EQ(u16At(f, 20), sum);
    EXPECT_EQ(w.boundingBox(), QRect(0, 0, 794, 1123));

    // Metafile header.
    EXPECT_EQ(u16At(f, 22), 1);       // in memory
    EXPECT_EQ(u16At(f, 24), 9);       // header words
    EXPECT_EQ(u16At(f, 26), 0x0300);  // version
    // The size in the metafile header counts words from that header onwards, so the 22 placeable
    // bytes are left out.
    EXPECT_EQ(qint64(u32At(f, 28)) * 2, f.size() - kPlaceableSize);
    // Only one pen was created, so the object table needs a single slot.
    EXPECT_EQ(u16At(f, 32), 1);       // one object slot
    EXPECT_EQ(u16At(f, 38), 0);       // no members

    // Records fill the file exactly; the largest one is the header's maximum; the last is EOF.
    const QList<Record> recs = records(f);
    ASSERT_FALSE(recs.isEmpty());
    quint32 largest = 0;
    qint64 total = kPlaceableSize + kHeaderSize;
    for (const Record& r : recs) {
        largest = std::max(largest, r.words);
        total += qint64(r.words) * 2;
    }
    // Adding every record size to the 40 header bytes must land exactly on the end of the file.
    EXPECT_EQ(total, f.size());
    EXPECT_EQ(u32At(f, 34), largest);
    EXPECT_EQ(w.maxRecordWords(), largest);
    // The largest is the bitmap: 3 + 11 parameter words + 20 header words + 4 rows of 32 bytes.
    EXPECT_EQ(largest, 3u + 11 + 20 + 4 * 16);
    EXPECT_EQ(recs.last().words, 3u);
    EXPECT_EQ(recs.last().function, 0x0000);
    // The EOF record is size 3, little-endian, followed by function zero.
    EXPECT_EQ(f.right(6), QByteArray("\x03\x00\x00\x00\x00\x00", 6));
}

TEST(WmfWriter, StartsWithMappingOfThePage) {
    // A writer with no drawing calls still writes the page mapping and EOF: five records.
    WmfWriter w(2878, 4066, 360);
    const QList<Record> recs = records(w.data());
    ASSERT_EQ(recs.size(), 5);
    EXPECT_EQ(recs[0].function, 0x0103);  // SetMapMode
    EXPECT_EQ(recs[0].p(0), 8);           // anisotropic
    EXPECT_EQ(recs[1].function, 0x020B);  // SetWindowOrg: y, x
    EXPECT_EQ(recs[1].p(0), 0);
    EXPECT_EQ(recs[1].p(1), 0);
    EXPECT_EQ(recs[2].function, 0x020C);  // SetWindowExt: height, width
    EXPECT_EQ(recs[2].p(0), 4066);
    EXPECT_EQ(recs[2].p(1), 2878);
    EXPECT_EQ(recs[3].function, 0x012E);  // SetTextAlign left | top
    EXPECT_EQ(recs[3].p(0), 0);
    EXPECT_EQ(recs[4].function, 0x0000);
    EXPECT_EQ(w.boundingBox(), QRect(0, 0, 767, 1084));  // 2878 * 96 / 360 = 767.47
    // No objects: the header says so.
    EXPECT_EQ(u16At(w.data(), 32), 0);
}

TEST(WmfWriter, StateAndShapeRecords) {
    WmfWriter w(1000, 1000, 96);
    w.setTextColor(0x00123456);
    w.setBkColor(0x00FFFFFF);
    w.setBkMode(WmfWriter::Transparent);
    w.setBkMode(WmfWriter::Opaque);
    w.setWindowOrg(-5, 7);
    w.setWindowExt(1200, 900);
    w.setStretchBltMode(WmfWriter::ColorOnColor);
    w.moveTo(10, 20);
    w.lineTo(30, 40);
    w.rectangle(1, 2, 3, 4);
    w.roundRect(11, 12, 13, 14, 15, 16);
    w.setTextColor(int(0x80000008));  // a system colour: only the RGB bytes are written
    const QByteArray f = w.data();

    // Each case names a function, which occurrence of it to check, the expected size, and the
    // leading parameter words. Parameters are compared as signed 16-bit values, so -1 and -5 can
    // be written directly.
    struct Case {
        quint16 function;
        int index;  // which record of that function
        quint32 words;
        QList<int> params;  // 16-bit words
    };
    // Two-word colours come low word first: 0x00123456 gives 0x3456, then 0x0012. Points come y
    // before x, and rectangles come bottom, right, top, left. Index 1 for SetWindowOrg and
    // SetWindowExt skips the records written at construction.
    const QList<Case> cases = {
        {0x0209, 0, 5, {0x3456, 0x0012}},
        {0x0201, 0, 5, {-1, 0x00FF}},
        {0x0102, 0, 4, {1}},
        {0x0102, 1, 4, {2}},
        {0x020B, 1, 5, {7, -5}},
        {0x020C, 1, 5, {900, 1200}},
        {0x0107, 0, 4, {3}},
        {0x0214, 0, 5, {20, 10}},
        {0x0213, 0, 5, {40, 30}},
        {0x041B, 0, 7, {4, 3, 2, 1}},
        {0x061C, 0, 9, {16, 15, 14, 13, 12, 11}},
        {0x0209, 1, 5, {0x0008, 0x0000}},
    };
    for (const Case& c : cases) {
        const QList<Record> recs = ofFunction(f, c.function);
        // ASSERT ends the test when the function is missing, before recs[c.index] could go out of
        // range.
        ASSERT_GT(recs.size(), c.index) << std::hex << c.function;
        const Record& r = recs[c.index];
        EXPECT_EQ(r.words, c.words) << std::hex << c.function;
        for (int i = 0; i < c.params.size(); ++i) EXPECT_EQ(r.p(i), qint16(c.params[i])) << std::hex << c.function << " word " << i;
    }
}

TEST(WmfWriter, CoordinatesHeldWithinSixteenBits) {
    WmfWriter w(100, 100, 96);
    // Out-of-range coordinates are clamped, not wrapped: y -40000 becomes -32768 and x 40000
    // becomes 32767, y first.
    w.moveTo(40000, -40000);
    const Record r = ofFunction(w.data(), 0x0214).first();
    EXPECT_EQ(r.p(0), -32768);
    EXPECT_EQ(r.p(1), 32767);
}

// Object indices reuse the lowest freed slot; the table grows only when no slot is free.
TEST(WmfWriter, ObjectsTakeLowestFreeSlot) {
    WmfWriter w(100, 100, 96);
    const int pen = w.createPen(WmfWriter::PenDot, 2, 0x00FF0000);
    const int brush = w.createBrush(WmfWriter::BrushNull, 0x00FFFFFF);
    EXPECT_EQ(pen, 0);
    EXPECT_EQ(brush, 1);
    w.selectObject(pen);
    // Deleting the pen frees slot 0, so the font lands there. The brush still holds slot 1, so the
    // second pen takes slot 2.
    w.deleteObject(pen);
    const int font = w.createFont(QStringLiteral("Arial"), -20);
    EXPECT_EQ(font, 0);  // the pen's slot again
    const int pen2 = w.createPen(WmfWriter::PenSolid, 0, 0);
    EXPECT_EQ(pen2, 2);
    // Slots without an object are not referenced.
    w.selectObject(7);
    w.deleteObject(5);
    w.deleteObject(-1);
    w.deleteObject(font);
    w.deleteObject(font);  // twice: the slot is free by then
    const QByteArray f = w.data();
    // The table size is the highest slot count reached, 3, although slot 0 is free again after the
    // font's deletion.
    EXPECT_EQ(w.objectTableSize(), 3);
    EXPECT_EQ(u16At(f, 32), 3);

    const QList<Record> selects = ofFunction(f, 0x012D);
    ASSERT_EQ(selects.size(), 1);
    EXPECT_EQ(selects[0].p(0), 0);
    const QList<Record> deletes = ofFunction(f, 0x01F0);
    ASSERT_EQ(deletes.size(), 2);  // the pen, then the font in the same slot
    EXPECT_EQ(deletes[0].p(0), 0);
    EXPECT_EQ(deletes[1].p(0), 0);

    const QList<Record> pens = ofFunction(f, 0x02FA);
    ASSERT_EQ(pens.size(), 2);
    // Pen record: style, width as x, a zero y word, then the colour as a 32-bit value from word 3,
    // giving 3 + 5 words.
    EXPECT_EQ(pens[0].words, 8u);
    EXPECT_EQ(pens[0].p(0), 2);  // PS_DOT
    EXPECT_EQ(pens[0].p(1), 2);  // width
    EXPECT_EQ(pens[0].p(2), 0);
    EXPECT_EQ(pens[0].p32(3), 0x00FF0000u);
    EXPECT_EQ(pens[1].p(0), 0);  // PS_SOLID
    EXPECT_EQ(pens[1].p(1), 0);

    const Record br = ofFunction(f, 0x02FC).first();
    // Brush record: a style word, a 32-bit colour and a hatch word, giving 3 + 4 words.
    EXPECT_EQ(br.words, 7u);
    EXPECT_EQ(br.p(0), 1);  // BS_NULL
    EXPECT_EQ(br.p32(1), 0x00FFFFFFu);
    EXPECT_EQ(br.p(3), 0);  // hatch
}

TEST(WmfWriter, FontRecordInShiftJis) {
    WmfWriter w(100, 100, 96);
    w.createFont(jp("ＭＳ ゴシック"), -50, WmfWriter::WeightBold);
    // A face longer than 31 bytes is cut without splitting a character: 15 double-byte
    // characters are 30 bytes, one more would not fit beside the terminating zero.
    w.createFont(QString(20, QChar(0x660E)), 40, WmfWriter::WeightNormal, true, true, 0, 7);
    const QList<Record> fonts = ofFunction(w.data(), 0x02FB);
    ASSERT_EQ(fonts.size(), 2);

    const Record& a = fonts[0];
    EXPECT_EQ(a.words, 3u + 9 + 16);  // 18 bytes of metrics and a 32-byte face
    EXPECT_EQ(a.p(0), -50);           // character height
    EXPECT_EQ(a.p(1), 0);             // width
    // Weight sits in word 4. Parameter bytes 10, 11 and 13 are italic, underline and charset, and
    // the face starts at byte 18.
    EXPECT_EQ(a.p(4), 700);
    EXPECT_EQ(quint8(a.params[10]), 0);    // italic
    EXPECT_EQ(quint8(a.params[11]), 0);    // underline
    EXPECT_EQ(quint8(a.params[13]), 128);  // SHIFTJIS_CHARSET
    // The literal pins the codec's output, so a change in cp932 shows up here and not as a
    // confusing face mismatch.
    const QByteArray face = cp932::encode(jp("ＭＳ ゴシック"));
    EXPECT_EQ(face, QByteArray("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"));
    EXPECT_EQ(a.params.mid(18, face.size()), face);
    // The face is padded with zero bytes to 32.
    EXPECT_EQ(a.params.mid(18 + face.size()), QByteArray(32 - face.size(), '\0'));

    const Record& b = fonts[1];
    // Width 7 comes from the last argument, and weight is normal at 400. Italic and underline are
    // on, and the charset byte is 0 here, where the first font's default gave 128.
    EXPECT_EQ(b.p(0), 40);
    EXPECT_EQ(b.p(1), 7);
    EXPECT_EQ(b.p(4), 400);
    EXPECT_EQ(quint8(b.params[10]), 1);
    EXPECT_EQ(quint8(b.params[11]), 1);
    EXPECT_EQ(quint8(b.params[13]), 0);
    // Truncated at 30 bytes: 15 double-byte characters, followed by two zero bytes up to 32.
    EXPECT_EQ(b.params.mid(18, 30), cp932::encode(QString(15, QChar(0x660E))));
    EXPECT_EQ(b.params.mid(48), QByteArray(2, '\0'));
}

TEST(WmfWriter, TextRecordsCarryCp932BytesWordAligned) {
    WmfWriter w(100, 100, 96);
    const QString odd = jp("請求書A");  // 7 bytes
    const QString even = jp("\\1,000");  // the yen byte and five more: 6 bytes
    w.extTextOut(12, 34, odd);
    w.extTextOut(5, 6, even);
    w.textOut(-3, 9, odd);
    const QByteArray f = w.data();
    const QByteArray oddBytes = cp932::encode(odd);
    ASSERT_EQ(oddBytes, QByteArray("\x90\xBF\x8B\x81\x8F\x91" "A"));

    const QList<Record> ext = ofFunction(f, 0x0A32);
    ASSERT_EQ(ext.size(), 2);
    // With no options the record holds y, x, byte count and options, then the string padded to
    // whole words. Seven bytes take 4 words; six would take 3.
    EXPECT_EQ(ext[0].words, 3u + 4 + 4);
    EXPECT_EQ(ext[0].p(0), 34);  // y
    EXPECT_EQ(ext[0].p(1), 12);  // x
    EXPECT_EQ(ext[0].p(2), 7);   // bytes
    EXPECT_EQ(ext[0].p(3), 0);   // no options, so no rectangle
    EXPECT_EQ(ext[0].params.mid(8), oddBytes + QByteArray(1, '\0'));
    EXPECT_EQ(ext[1].words, 3u + 4 + 3);
    EXPECT_EQ(ext[1].p(2), 6);
    // The backslash stays the single byte 0x5C and is not turned into another character.
    EXPECT_EQ(ext[1].params.mid(8), QByteArray("\x5C" "1,000"));

    const Record t = ofFunction(f, 0x0521).first();
    // TextOut puts the byte count first, then the padded string, then y and x: 1 + 4 + 2 words.
    EXPECT_EQ(t.words, 3u + 1 + 4 + 2);
    EXPECT_EQ(t.p(0), 7);
    EXPECT_EQ(t.params.mid(2, 8), oddBytes + QByteArray(1, '\0'));
    EXPECT_EQ(t.p(5), 9);   // y
    EXPECT_EQ(t.p(6), -3);  // x
    // textBytes exposes the same encoding the records use.
    EXPECT_EQ(WmfWriter::textBytes(odd), oddBytes);
}

TEST(WmfWriter, ExtTextOutRectangleAndAdvances) {
    WmfWriter w(100, 100, 96);
    // 3 characters, 4 bytes: the double-byte one has its advance on the lead byte.
    w.extTextOut(1, 2, jp("A愛B"), WmfWriter::TextOpaque | WmfWriter::TextClipped, QRect(10, 20, 30, 40),
                 {11, 22, 33});
    // Advances that do not match the characters are left out.
    w.extTextOut(1, 2, jp("AB"), 0, QRect(), {1, 2, 3});
    // Options 6 (opaque and clipped) bring a rectangle in left, top, right, bottom order.
    // QRect(10, 20, 30, 40) becomes right 40 and bottom 60.
    const QList<Record> ext = ofFunction(w.data(), 0x0A32);
    ASSERT_EQ(ext.size(), 2);
    const Record& a = ext[0];
    EXPECT_EQ(a.p(2), 4);
    EXPECT_EQ(a.p(3), 6);
    EXPECT_EQ(a.p(4), 10);  // left, top, right, bottom
    EXPECT_EQ(a.p(5), 20);
    EXPECT_EQ(a.p(6), 40);
    EXPECT_EQ(a.p(7), 60);
    EXPECT_EQ(a.params.mid(16, 4), cp932::encode(jp("A愛B")));
    // Advances follow the 4 string bytes, one per byte. The trailing byte of the double-byte
    // character gets 0, giving 11, 22, 0, 33.
    EXPECT_EQ(a.p(10), 11);
    EXPECT_EQ(a.p(11), 22);
    EXPECT_EQ(a.p(12), 0);
    EXPECT_EQ(a.p(13), 33);
    // Three fixed words plus 4 fixed parameter words, 4 rectangle words, 2 string words and 4
    // advance words.
    EXPECT_EQ(a.words, 3u + 4 + 4 + 2 + 4);
    // Three advances for two characters are dropped, so only the 1-word string follows.
    EXPECT_EQ(ext[1].words, 3u + 4 + 1);
}

TEST(WmfWriter, BitmapAsBottomUpDib) {
    WmfWriter w(1000, 1000, 300);
    QImage img(3, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(2, 0, qRgb(0, 0, 255));
    img.setPixel(0, 1, qRgb(1, 2, 3));
    img.setPixel(1, 1, qRgba(0, 0, 0, 0));  // transparent: laid on white
    img.setPixel(2, 1, qRgb(10, 20, 30));
    w.stretchDIBits(100, 200, 30, 20, img);
    // A null image writes no record, so exactly one StretchDIBits record remains.
    w.stretchDIBits(0, 0, 5, 5, QImage());  // ignored
    const QList<Record> dibs = ofFunction(w.data(), 0x0F43);
    ASSERT_EQ(dibs.size(), 1);
    const Record& r = dibs[0];
    const int stride = 12;  // 9 bytes of pixels padded to 4
    // A 4-byte raster op, a 2-byte usage word, 16 bytes of coordinates, the 40-byte header and 24
    // bytes of pixels make 86 bytes, which is 43 words plus 3.
    EXPECT_EQ(r.words, 3u + (4 + 2 + 16 + 40 + 2 * stride) / 2);
    EXPECT_EQ(r.p32(0), 0x00CC0020u);  // SRCCOPY
    EXPECT_EQ(r.p(2), 0);              // DIB_RGB_COLORS
    EXPECT_EQ(r.p(3), 2);              // source height, width, y, x
    EXPECT_EQ(r.p(4), 3);
    EXPECT_EQ(r.p(5), 0);
    EXPECT_EQ(r.p(6), 0);
    EXPECT_EQ(r.p(7), 20);             // destination height, width, y, x
    EXPECT_EQ(r.p(8), 30);
    EXPECT_EQ(r.p(9), 200);
    EXPECT_EQ(r.p(10), 100);
    // The DIB starts after the 11 parameter words, that is after 22 bytes.
    const QByteArray dib = r.params.mid(22);
    EXPECT_EQ(u32At(dib, 0), 40u);
    EXPECT_EQ(u32At(dib, 4), 3u);
    EXPECT_EQ(u32At(dib, 8), 2u);  // positive: bottom-up
    EXPECT_EQ(u16At(dib, 12), 1);
    EXPECT_EQ(u16At(dib, 14), 24);
    EXPECT_EQ(u32At(dib, 16), 0u);  // BI_RGB
    // The image size counts padded rows: 2 rows of 12 bytes.
    EXPECT_EQ(u32At(dib, 20), quint32(2 * stride));
    // Bottom row first, blue-green-red, each row padded.
    EXPECT_EQ(dib.mid(40, stride), QByteArray("\x03\x02\x01\xFF\xFF\xFF\x1E\x14\x0A\0\0\0", stride));
    EXPECT_EQ(dib.mid(40 + stride, stride), QByteArray("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\0\0\0", stride));
    // Nothing follows the pixels: 24-bit BI_RGB carries no colour table here.
    EXPECT_EQ(dib.size(), 40 + 2 * stride);
}

TEST(WmfWriter, SavedWhole) {
    TempFolder t;
    WmfWriter w(200, 100, 96);
    w.textOut(0, 0, QStringLiteral("x"));
    const QString path = t.file("X-1.WMF");
    // save must write exactly the bytes that data() returns.
    ASSERT_TRUE(w.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), w.data());
    // A folder that does not exist: failure, and nothing left behind.
    EXPECT_FALSE(w.save(t.file("missing/X-2.WMF")));
    // Only the first file remains, so the failed save left no partial file.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"X-1.WMF"});
}

// Another program reads the file: libwmf's converter, given fonts through a Ghostscript font
// map (it finds none of its own where its recommended font package is missing).
TEST(WmfWriter, ReadByLibwmf) {
    // The test is skipped, not failed, when the converter or all of the listed fonts are missing.
    const QString converter = QStandardPaths::findExecutable("wmf2svg");
    if (converter.isEmpty()) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    QString fontFile;
    for (const char* c : {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                          "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (QFileInfo::exists(c)) {
            // The first font found in the list order is used.
            fontFile = c;
            break;
        }
    if (fontFile.isEmpty()) GTEST_SKIP() << "no font for libwmf";

    TempFolder t;
    // libwmf loads each file once, so every standard name gets a link of its own.
    QByteArray fontmap;
    QDir(t.path()).mkdir("fonts");
    for (const char* name : {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic", "Helvetica",
                             "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Courier",
                             "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique", "Symbol", "ZapfDingbats"}) {
        const QString link = t.file(QStringLiteral("fonts/%1.ttf").arg(name));
        // Each link points to the one chosen font. The Fontmap line ties the standard name to the
        // link's path in the "/Name (path) ;" form.
        ASSERT_TRUE(QFile::link(fontFile, link));
        fontmap += "/" + QByteArray(name) + " (" + QFile::encodeName(link) + ") ;\n";
    }
    QFile map(t.file("Fontmap"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write(fontmap);
    map.close();

    // Same A4 page at 600 dpi as the header test, so the placeable bounds are 794 x 1123.
    WmfWriter w(4960, 7016, 600);
    const int pen = w.createPen(WmfWriter::PenSolid, 3, 0x000000FF);
    const int brush = w.createBrush(WmfWriter::BrushSolid, 0x00FFFFFF);
    const int font = w.createFont(jp("ＭＳ ゴシック"), -100, WmfWriter::WeightBold);
    w.selectObject(pen);
    w.selectObject(brush);
    w.selectObject(font);
    w.setTextColor(0);
    w.setBkColor(0x00FFFFFF);
    w.setBkMode(WmfWriter::Opaque);
    w.rectangle(496, 701, 2480, 3508);
    w.roundRect(100, 4000, 1000, 5000, 80, 80);
    w.moveTo(0, 0);
    w.lineTo(4960, 7016);
    w.extTextOut(600, 800, jp("御請求書 No.123"));
    w.textOut(600, 1200, QStringLiteral("Total 1,234"));
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    w.drawImage(3000, 3000, logo);
    w.selectObject(font);
    w.deleteObject(pen);
    const QString wmf = t.file("page-1.WMF");
    ASSERT_TRUE(w.save(wmf));

    QProcess p;
    p.setWorkingDirectory(t.path());
    p.start(converter, {"--wmf-gs-fontmap=" + t.file("Fontmap"), "-o", t.file("page-1.svg"), wmf});
    // Waits up to 60 seconds, so a hung converter fails here instead of blocking the suite.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile svgFile(t.file("page-1.svg"));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svg = svgFile.readAll();

    // libwmf copies the text bytes as they are.
    EXPECT_TRUE(svg.contains(">" + cp932::encode(jp("御請求書 No.123")) + "</text>")) << svg.toStdString();
    EXPECT_TRUE(svg.contains(">Total 1,234</text>"));
    EXPECT_TRUE(svg.contains("font-weight:bold"));
    EXPECT_TRUE(svg.contains("stroke:red"));
    EXPECT_TRUE(svg.contains("<image"));

    // The page keeps its proportions: the rectangle spans 40 % of the width from 10 %.
    const QRegularExpression size(R"re(<svg width="([0-9.]+)" height="([0-9.]+)")re");
    // Read as Latin-1 so that the CP932 text bytes cannot stop the match; only ASCII numbers are
    // captured.
    const auto sm = size.match(QString::fromLatin1(svg));
    ASSERT_TRUE(sm.hasMatch());
    const double sw = sm.captured(1).toDouble(), sh = sm.captured(2).toDouble();
    // Width over height must match 4960:7016 to within 0.01.
    EXPECT_NEAR(sw / sh, 4960.0 / 7016.0, 0.01);
    const QRegularExpression rect(R"re(<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)")re");
    const auto rm = rect.match(QString::fromLatin1(svg));
    ASSERT_TRUE(rm.hasMatch());
    // The rectangle 496..2480 by 701..3508 starts at 496/4960 = 0.1 and 701/7016 ≈ 0.1. It spans
    // 1984/4960 = 0.4 and 2807/7016 ≈ 0.4.
    EXPECT_NEAR(rm.captured(1).toDouble() / sw, 0.1, 0.005);
    EXPECT_NEAR(rm.captured(2).toDouble() / sh, 0.1, 0.005);
    EXPECT_NEAR(rm.captured(3).toDouble() / sw, 0.4, 0.005);
    EXPECT_NEAR(rm.captured(4).toDouble() / sh, 0.4, 0.005);
}
