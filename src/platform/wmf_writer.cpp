/*
 * Builds a placeable 16-bit metafile in memory. Each state or drawing call packs its parameters
 * little-endian through Params, and record() appends them to records_ behind a header giving the
 * size in words and the function, while keeping track of the largest record. Calls that create
 * objects keep slots_ in step with the object table a player builds, so the indices used by select
 * and delete match what the reader assigns. data() puts the placeable header and its checksum and
 * the metafile header in front of the records, and the end record after them.
 */
#include "platform/wmf_writer.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/image_util.h"
#include "platform/wmf_records.h"

namespace {

using namespace wmf::records;

// Raster operation written into every stretch record.
constexpr quint32 kSrcCopy = 0x00CC0020;
constexpr int kFaceSize = 32;  // LF_FACESIZE, the terminating zero included

// Little-endian parameter block of one record.
class Params {
public:
    Params& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes_.append(b, 2);
        return *this;
    }
    // Coordinates are 16-bit in this format; values beyond are held at its limits.
    Params& s16(int v) { return u16(quint16(qint16(std::clamp(v, -32768, 32767)))); }
    Params& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes_.append(b, 4);
        return *this;
    }
    Params& u8(quint8 v) {
        bytes_.append(char(v));
        return *this;
    }
    Params& raw(const QByteArray& b) {
        bytes_.append(b);
        return *this;
    }
    // Byte strings are padded to a whole number of words.
    Params& padded(const QByteArray& b) {
        bytes_.append(b);
        if (b.size() % 2) bytes_.append('\0');
        return *this;
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Only the three colour bytes are kept: 0x80FF0000 becomes 0x00FF0000.
quint32 colorRef(int color) { return quint32(color) & 0x00FFFFFFu; }

}  // namespace

WmfWriter::WmfWriter(int widthPx, int heightPx, int dpi) {
    if (dpi <= 0) dpi = UnitsPerInch;
    const auto to96 = [dpi](int px) {
        // Converts device pixels to 96ths of an inch, rounded and held to 0..32767: 4960 px at 600
        // dpi gives 4960 * 96 / 600 = 793.6, so 794.
        return int(std::clamp<long long>(std::llround(double(px) * UnitsPerInch / dpi), 0, 32767));
    };
    bbox_ = QRect(0, 0, to96(widthPx), to96(heightPx));
    setMapMode(MapAnisotropic);
    setWindowOrg(0, 0);
    // The window is set in page pixels while the bounding box is in 96ths of an inch, so the
    // reader scales page coordinates onto the box without losing precision.
    setWindowExt(widthPx, heightPx);
    setTextAlign(AlignLeft | AlignTop);
}

void WmfWriter::record(quint16 function, const QByteArray& params) {
    const quint32 words = 3 + quint32(params.size() + 1) / 2;
    Params head;
    head.u32(words).u16(function);
    records_.append(head.bytes());
    records_.append(params);
    if (params.size() % 2) records_.append('\0');
    maxRecord_ = std::max(maxRecord_, words);
}

void WmfWriter::setMapMode(MapMode mode) { record(kSetMapMode, Params().u16(mode).bytes()); }
// The format stores the points of these records y first, then x.
void WmfWriter::setWindowOrg(int x, int y) { record(kSetWindowOrg, Params().s16(y).s16(x).bytes()); }
void WmfWriter::setWindowExt(int width, int height) {
    record(kSetWindowExt, Params().s16(height).s16(width).bytes());
}
void WmfWriter::setTextColor(int color) { record(kSetTextColor, Params().u32(colorRef(color)).bytes()); }
void WmfWriter::setBkColor(int color) { record(kSetBkColor, Params().u32(colorRef(color)).bytes()); }
void WmfWriter::setBkMode(BkMode mode) { record(kSetBkMode, Params().u16(mode).bytes()); }
void WmfWriter::setTextAlign(quint16 align) { record(kSetTextAlign, Params().u16(align).bytes()); }
void WmfWriter::setStretchBltMode(StretchMode mode) { record(kSetStretchBltMode, Params().u16(mode).bytes()); }

// Reuses the lowest freed slot before growing the table: after slot 0 of {0, 1} is deleted, the
// next create gets 0 again.
int WmfWriter::takeSlot() {
    for (int i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = true;
            return i;
        }
    slots_.append(true);
    return int(slots_.size()) - 1;
}

bool WmfWriter::slotInUse(int index) const { return index >= 0 && index < slots_.size() && slots_[index]; }

int WmfWriter::createPen(PenStyle style, int width, int color) {
    // The width is written as a point (width, 0) ahead of the colour.
    record(kCreatePenIndirect, Params().u16(style).s16(std::max(width, 0)).s16(0).u32(colorRef(color)).bytes());
    return takeSlot();
}

int WmfWriter::createBrush(BrushStyle style, int color, Hatch hatch) {
    // The hatch field is written for every brush but is only meaningful when the brush is hatched;
    // it is 0 otherwise.
    record(kCreateBrushIndirect,
           Params().u16(style).u32(colorRef(color)).u16(style == BrushHatched ? hatch : 0).bytes());
    return takeSlot();
}

int WmfWriter::createPatternBrush(const QImage& tile) {
    if (tile.isNull()) return createBrush(BrushNull, 0);
    Params p;
    p.u16(6 /* BS_DIBPATTERNPT */).u16(0 /* DIB_RGB_COLORS */);
    p.raw(dib(tile));
    record(kDibCreatePatternBrush, p.bytes());
    return takeSlot();
}

int WmfWriter::createFont(const QString& face, int height, int weight, bool italic, bool underline,
                          quint8 charset, int width) {
    // Cut to 31 bytes and then zero-filled to 32, so the name always ends with at least one zero
    // byte.
    QByteArray name = cp932::leftBytes(cp932::encode(face), kFaceSize - 1);
    name.append(QByteArray(kFaceSize - name.size(), '\0'));
    Params p;
    p.s16(height).s16(width).s16(0).s16(0).s16(weight);
    p.u8(italic ? 1 : 0).u8(underline ? 1 : 0).u8(0).u8(charset);
    p.u8(0).u8(0).u8(0).u8(0);  // default precision, clipping, quality, pitch and family
    p.raw(name);
    record(kCreateFontIndirect, p.bytes());
    return takeSlot();
}

void WmfWriter::selectObject(int index) {
    // An index that no create returned, or one already deleted, writes nothing.
    if (!slotInUse(index)) return;
    record(kSelectObject, Params().u16(quint16(index)).bytes());
}

void WmfWriter::deleteObject(int index) {
    if (!slotInUse(index)) return;
    record(kDeleteObject, Params().u16(quint16(index)).bytes());
    // The slot is freed only after its delete record, so the next create can take it.
    slots_[index] = false;
}

void WmfWriter::moveTo(int x, int y) { record(kMoveTo, Params().s16(y).s16(x).bytes()); }
void WmfWriter::lineTo(int x, int y) { record(kLineTo, Params().s16(y).s16(x).bytes()); }

void WmfWriter::rectangle(int left, int top, int right, int bottom) {
    record(kRectangle, Params().s16(bottom).s16(right).s16(top).s16(left).bytes());
}

void WmfWriter::roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    record(kRoundRect,
           Params().s16(ellipseHeight).s16(ellipseWidth).s16(bottom).s16(right).s16(top).s16(left).bytes());
}

QByteArray WmfWriter::textBytes(const QString& text) {
    // A text record counts its bytes in 16 bits.
    return cp932::leftBytes(cp932::encode(text), 32767);
}

void WmfWriter::textOut(int x, int y, const QString& text) {
    const QByteArray bytes = textBytes(text);
    // TextOut stores the count, the padded string and then the position, y before x.
    record(kTextOut, Params().s16(int(bytes.size())).padded(bytes).s16(y).s16(x).bytes());
}

void WmfWriter::extTextOut(int x, int y, const QString& text, quint16 options, const QRect& rect,
                           const QList<int>& advances) {
    // Characters as the advances count them: a surrogate pair is one.
    QStringList chars;
    for (int i = 0; i < text.size();) {
        // A lone surrogate, with no low surrogate after it, counts as a character by itself.
        const int len = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        chars << text.mid(i, len);
        i += len;
    }
    QByteArray bytes;
    QList<int> dx;
    if (!advances.isEmpty() && advances.size() == chars.size()) {
        // Encoded one character at a time so that every byte knows its character.
        for (int c = 0; c < chars.size(); ++c) {
            const QByteArray b = cp932::encode(chars[c]);
            // Stops at the first character that would pass 32767 bytes; later characters are
            // dropped, and dx still has exactly one entry per written byte.
            if (bytes.size() + b.size() > 32767) break;
            bytes += b;
            // For "Aあ" with advances {10, 20}, the bytes are 'A', lead, trail, so dx is {10, 20,
            // 0}.
            for (int k = 0; k < b.size(); ++k) dx << (k == 0 ? advances[c] : 0);
        }
    } else {
        bytes = textBytes(text);
    }
    Params p;
    p.s16(y).s16(x).s16(int(bytes.size())).u16(options);
    // The rectangle is written only when one of these options is given, since a reader expects it
    // only then.
    if (options & (TextOpaque | TextClipped))
        p.s16(rect.left()).s16(rect.top()).s16(rect.left() + rect.width()).s16(rect.top() + rect.height());
    p.padded(bytes);
    // dx stays empty, and no spacing array is written, when the advances did not match the
    // characters.
    for (int d : dx) p.s16(d);
    record(kExtTextOut, p.bytes());
}

QByteArray WmfWriter::dib(const QImage& image) {
    const QImage rgb = toRgb888OnWhite(image);
    const int w = rgb.width(), h = rgb.height();
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const int stride = (w * 3 + 3) & ~3;
    // Dots per metre from the image's own resolution (Qt keeps it in dots per metre too).
    const quint32 ppmX = quint32(std::max(0, rgb.dotsPerMeterX()));
    const quint32 ppmY = quint32(std::max(0, rgb.dotsPerMeterY()));
    Params p;
    // BITMAPINFOHEADER: bottom-up, 24 bits, uncompressed.
    p.u32(40).u32(quint32(w)).u32(quint32(h)).u16(1).u16(24).u32(0);
    // Image size in bytes, the resolution, and zero for the colour counts, since 24-bit images
    // carry no colour table.
    p.u32(quint32(stride) * quint32(h)).u32(ppmX).u32(ppmY).u32(0).u32(0);
    QByteArray bits(qsizetype(stride) * h, '\0');
    for (int row = 0; row < h; ++row) {
        // Rows are written bottom-up, matching the positive height in the header.
        const uchar* src = rgb.constScanLine(h - 1 - row);
        char* dst = bits.data() + qsizetype(row) * stride;
        for (int col = 0; col < w; ++col) {
            // Swaps red and blue, because the DIB stores each pixel as blue, green, red.
            dst[col * 3 + 0] = char(src[col * 3 + 2]);
            dst[col * 3 + 1] = char(src[col * 3 + 1]);
            dst[col * 3 + 2] = char(src[col * 3 + 0]);
        }
    }
    p.raw(bits);
    return p.bytes();
}

void WmfWriter::stretchDIBits(int x, int y, int width, int height, const QImage& image) {
    if (image.isNull()) return;
    Params p;
    p.u32(kSrcCopy).u16(0 /* DIB_RGB_COLORS */);
    // The source rectangle is always the whole image, from (0, 0); the destination follows, height
    // first.
    p.s16(image.height()).s16(image.width()).s16(0).s16(0);
    p.s16(height).s16(width).s16(y).s16(x);
    p.raw(dib(image));
    record(kStretchDib, p.bytes());
}

QByteArray WmfWriter::data() const {
    QByteArray eof = Params().u32(3).u16(kEof).bytes();
    // The size counts the 18-byte metafile header, the records and the end record, but not the
    // 22-byte placeable header.
    const quint32 words = quint32(18 + records_.size() + eof.size()) / 2;

    Params placeable;
    placeable.u32(PlaceableKey).u16(0);
    placeable.s16(bbox_.left()).s16(bbox_.top()).s16(bbox_.left() + bbox_.width()).s16(bbox_.top() + bbox_.height());
    placeable.u16(UnitsPerInch).u32(0);
    quint16 sum = 0;
    const QByteArray& ph = placeable.bytes();
    // The checksum is the XOR of the ten words written before it.
    for (int i = 0; i < ph.size(); i += 2) sum ^= qFromLittleEndian<quint16>(ph.constData() + i);
    placeable.u16(sum);

    Params header;
    // The header gives a size of 9 words, version 0x0300, the total size in words, the object
    // count taken from slots_ and the largest record.
    header.u16(1).u16(9).u16(0x0300).u32(words).u16(quint16(slots_.size())).u32(maxRecord_).u16(0);

    QByteArray out;
    out.reserve(22 + 18 + records_.size() + eof.size());
    out += placeable.bytes();
    out += header.bytes();
    out += records_;
    out += eof;
    return out;
}

bool WmfWriter::save(const QString& path) const { return files::writeWhole(path, data()); }
