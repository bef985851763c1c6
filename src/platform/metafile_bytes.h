#pragma once
// What the metafile checker and the WMF player both read from a file: little-endian fields
// of a byte range, and the headers of the bitmaps a record carries. One set of rules, so a
// bitmap the checker passes is the bitmap the player draws, row for row.
#include <QByteArray>
#include <QtEndian>

#include <algorithm>

namespace metafile {

// Bitmaps held in a metafile: at most this many pixels a side and in all.
constexpr qint64 kMaxBitmapSide = 16384;
constexpr qint64 kMaxBitmapPixels = 16 * 1024 * 1024;

// Little-endian fields of a byte range; anything outside reads as zero and is told by has().
class Bytes {
public:
    explicit Bytes(const QByteArray& b) : Bytes(b, 0, b.size()) {}
    Bytes(const QByteArray& b, qint64 start, qint64 end) : b_(b), start_(start), end_(end) {}
    qint64 size() const { return end_ - start_; }
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= size() && n <= size() - at; }
    quint8 u8(qint64 at) const { return has(at, 1) ? quint8(b_.at(start_ + at)) : 0; }
    quint16 u16(qint64 at) const { return has(at, 2) ? qFromLittleEndian<quint16>(p(at)) : 0; }
    qint16 s16(qint64 at) const { return has(at, 2) ? qFromLittleEndian<qint16>(p(at)) : 0; }
    quint32 u32(qint64 at) const { return has(at, 4) ? qFromLittleEndian<quint32>(p(at)) : 0; }
    qint32 s32(qint64 at) const { return has(at, 4) ? qFromLittleEndian<qint32>(p(at)) : 0; }
    QByteArray mid(qint64 at, qint64 n) const {
        if (!has(at, 0)) return {};
        return b_.mid(start_ + at, std::min(n, size() - at));
    }
    Bytes from(qint64 at) const { return Bytes(b_, start_ + std::clamp<qint64>(at, 0, size()), end_); }
    Bytes first(qint64 n) const { return Bytes(b_, start_, start_ + std::clamp<qint64>(n, 0, size())); }
    // The bytes [from, to) of this range, cut to it.
    Bytes range(qint64 at, qint64 to) const { return this->from(at).first(to - std::clamp<qint64>(at, 0, size())); }
    const char* p(qint64 at) const { return b_.constData() + start_ + at; }

private:
    const QByteArray& b_;
    qint64 start_, end_;
};

// A device-independent bitmap's header as the bytes at the start of `b` give it. Read only
// when its form is one known (core or info header, 1 to 32 bits a pixel, plain, bit-field or
// run-length bits) and its size is one a logo has; drawn unless its bit fields are of another
// depth than 16 or 32 bits or its run-length rows run top-down.
struct DibHeader {
    qint64 width = 0, height = 0;  // height without its sign
    bool topDown = false;
    int bpp = 0;
    quint32 compression = 0;
    qint64 colours = 0;     // entries of the colour table
    int entryBytes = 4;     // bytes a colour-table entry: 2 with palette indices
    qint64 tableAt = 0;     // where the colour table starts (after any bit-field masks)
    qint64 bitsAt = 0;      // where the bits start
    qint64 bitsBytes = 0;   // bytes the bits take (run-length: the size the header gives)
    qint64 stride = 0;      // bytes a row of plain bits
    quint32 masks[3] = {0, 0, 0};
    bool drawn = false;
    // No colour table between header and bits, the record holding just those: the pixel
    // values are indices into the palette selected. Windows writes a bitmap so when it turns an
    // enhanced metafile that selected a palette into a WMF (Office's preview pictures).
    bool paletteBits = false;
};
// `paletteIndices`: the record's colour use is DIB_PAL_COLORS, its table 16-bit indices.
bool readDib(const Bytes& b, bool paletteIndices, DibHeader* h);

// An old-style bitmap's header (type, width, height, bytes a row, planes, bits a pixel). Its
// rows are as long as width and bit depth need, rounded up to a 16-bit word, whatever the
// bytes-a-row field says. Read whenever its size is one a logo has; drawn only in one plane
// of 1 to 32 bits a pixel.
struct Bitmap16Header {
    int width = 0, height = 0, bpp = 0;
    qint64 stride = 0;
    qint64 bitsBytes = 0;
    bool drawn = false;
};
bool readBitmap16(const Bytes& b, Bitmap16Header* h);

}  // namespace metafile
