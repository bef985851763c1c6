#include "platform/metafile_check.h"

#include <QtEndian>

namespace metafile {

namespace {

// Reads little-endian fields at byte offsets; anything outside the bytes reads as "does not fit".
class Bytes {
public:
    explicit Bytes(const QByteArray& b) : b_(b) {}
    qint64 size() const { return b_.size(); }
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= size(); }
    quint32 u16(qint64 at) const { return has(at, 2) ? qFromLittleEndian<quint16>(b_.constData() + at) : 0; }
    quint32 u32(qint64 at) const { return has(at, 4) ? qFromLittleEndian<quint32>(b_.constData() + at) : 0; }
    qint32 s32(qint64 at) const { return has(at, 4) ? qFromLittleEndian<qint32>(b_.constData() + at) : 0; }

private:
    const QByteArray& b_;
};

// A device-independent bitmap: its header and colour table in [start, headerEnd); the bits
// need `bits` bytes (or, compressed, the size the header gives). False for anything that does
// not fit, a size no logo has, or a form the readers do not take.
struct Dib {
    qint64 headerBytes = 0;  // header and colour table
    qint64 bits = 0;         // bytes the pixels take
};

bool readDib(const Bytes& b, qint64 start, qint64 end, Dib* dib) {
    if (!b.has(start, 4) || start + 4 > end) return false;
    const quint32 hs = b.u32(start);
    qint64 w = 0, h = 0, colours = 0, entry = 4;
    quint32 bpp = 0, compression = 0, sizeImage = 0;
    if (hs == 12) {
        if (start + 12 > end) return false;
        w = b.u16(start + 4);
        h = b.u16(start + 6);
        bpp = b.u16(start + 10);
        entry = 3;
    } else if (hs >= 40 && hs <= 124) {
        if (start + hs > end) return false;
        w = b.s32(start + 4);
        h = b.s32(start + 8);
        bpp = b.u16(start + 14);
        compression = b.u32(start + 16);
        sizeImage = b.u32(start + 20);
        colours = b.u32(start + 32);
    } else {
        return false;
    }
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > kMaxBitmapPixels) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (colours == 0 && bpp <= 8) colours = qint64(1) << bpp;
    if (colours > 65536) return false;
    qint64 header = hs + colours * entry;
    if (hs == 40 && (compression == 3 || compression == 6)) header += compression == 3 ? 12 : 16;
    if (start + header > end) return false;
    dib->headerBytes = header;
    switch (compression) {
    case 0:
    case 3:
    case 6:
        dib->bits = (w * bpp + 31) / 32 * 4 * h;
        return true;
    case 1:
    case 2:
        // Run-length bits end where the header says; a reader must not look beyond.
        dib->bits = sizeImage;
        return sizeImage > 0 && bpp == (compression == 1 ? 8u : 4u);
    default:
        return false;
    }
}

// A bitmap whose header starts at `start` and whose bits follow the colour table, all before `end`.
bool dibFits(const Bytes& b, qint64 start, qint64 end) {
    Dib d;
    return readDib(b, start, end, &d) && start + d.headerBytes + d.bits <= end;
}

// An old-style bitmap (type, width, height, bytes a row, planes, bits a pixel) before `end`.
bool bitmap16Fits(const Bytes& b, qint64 start, qint64 bitsAt, qint64 end) {
    if (start + 10 > end) return false;
    const qint64 w = b.u16(start + 2), h = b.u16(start + 4), rowBytes = b.u16(start + 6);
    if (w == 0 || h == 0 || w * h > kMaxBitmapPixels) return false;
    return bitsAt + rowBytes * h <= end;
}

bool wmfRecordFits(const Bytes& b, qint64 pos, qint64 words, quint32 function) {
    const qint64 end = pos + words * 2;
    const qint64 p = pos + 6;
    auto within = [end](qint64 at) { return at <= end; };
    switch (function) {
    case 0x0940:  // DIBBITBLT: without a bitmap it is 3 words longer than its function's high byte
        return words == 12 || dibFits(b, pos + 22, end);
    case 0x0B41:  // DIBSTRETCHBLT
        return words == 14 || dibFits(b, pos + 26, end);
    case 0x0F43:  // STRETCHDIB
        return dibFits(b, pos + 28, end);
    case 0x0142:  // DIBCREATEPATTERNBRUSH
        return dibFits(b, pos + 10, end);
    case 0x0D33:  // SETDIBTODEV
        return dibFits(b, pos + 24, end);
    case 0x0922:  // BITBLT with an old-style bitmap
        return words == 12 || bitmap16Fits(b, pos + 22, pos + 32, end);
    case 0x0B23:  // STRETCHBLT with an old-style bitmap
        return words == 14 || bitmap16Fits(b, pos + 26, pos + 36, end);
    case 0x01F9:  // CREATEPATTERNBRUSH: bitmap, 18 reserved bytes, bits
        return bitmap16Fits(b, p, p + 14 + 18, end);
    case 0x0324:  // POLYGON
    case 0x0325:  // POLYLINE
        return within(p + 2 + qint64(b.u16(p)) * 4);
    case 0x0538: {  // POLYPOLYGON
        const qint64 n = b.u16(p);
        if (!within(p + 2 + n * 2)) return false;
        qint64 points = 0;
        for (qint64 i = 0; i < n; ++i) points += b.u16(p + 2 + i * 2);
        return within(p + 2 + n * 2 + points * 4);
    }
    case 0x0521:  // TEXTOUT: length, string padded to a word, y, x
        return within(p + 2 + ((qint64(b.u16(p)) + 1) & ~qint64(1)) + 4);
    case 0x0A32: {  // EXTTEXTOUT: y, x, length, options, [rectangle], string
        const qint64 rect = (b.u16(p + 6) & 0x0006) ? 8 : 0;
        return within(p + 8 + rect + b.u16(p + 4));
    }
    case 0x00F7:  // CREATEPALETTE
    case 0x0037:  // SETPALENTRIES
    case 0x0436:  // ANIMATEPALETTE
        return within(p + 4 + qint64(b.u16(p + 2)) * 4);
    case 0x0626:  // ESCAPE
        return within(p + 4 + b.u16(p + 2));
    case 0x06FF: {  // CREATEREGION: 22 bytes of header, then scans of (count, top, bottom, pairs, count)
        if (!within(p + 22)) return false;
        const qint64 scans = b.u16(p + 12);
        qint64 q = p + 22;
        for (qint64 i = 0; i < scans; ++i) {
            if (!within(q + 6)) return false;
            q += 6 + qint64(b.u16(q)) * 2 + 2;
        }
        return within(q);
    }
    default:
        return true;
    }
}

// The EMF records that carry bitmaps, with the offsets of their (offBmi, cbBmi, offBits, cbBits).
struct BitmapFields {
    quint32 type;
    int at[2];  // offset of offBmi of each bitmap; 0: none
};
constexpr BitmapFields kEmfBitmaps[] = {
    {76, {84, 0}},  {77, {84, 0}},  {114, {84, 0}}, {116, {84, 0}}, {78, {84, 112}},
    {79, {96, 124}}, {80, {48, 0}}, {81, {48, 0}},  {93, {16, 0}},  {94, {16, 0}}, {95, {12, 0}},
};

bool emfBitmapFits(const Bytes& b, qint64 pos, qint64 size, int at) {
    if (at + 16 > size) return false;
    const qint64 offBmi = b.u32(pos + at), cbBmi = b.u32(pos + at + 4);
    const qint64 offBits = b.u32(pos + at + 8), cbBits = b.u32(pos + at + 12);
    if (cbBmi == 0 && cbBits == 0) return true;  // no source bitmap (a plain pattern fill)
    if (offBmi < 8 || offBmi + cbBmi > size || offBits + cbBits > size) return false;
    Dib d;
    if (!readDib(b, pos + offBmi, pos + offBmi + cbBmi, &d)) return false;
    return d.bits <= cbBits;
}

// EMF+ records inside a comment: each one within the comment, its data within itself.
bool emfPlusFits(const Bytes& b, qint64 start, qint64 end) {
    qint64 q = start;
    while (q + 12 <= end) {
        const qint64 size = b.u32(q + 4), data = b.u32(q + 8);
        if (size < 12 || size % 4 != 0 || q + size > end || data > size - 12) return false;
        q += size;
    }
    return true;
}

// A region: a 32-byte header whose count of rectangles fits the data.
bool regionFits(const Bytes& b, qint64 start, qint64 bytes) {
    return bytes == 0 || (bytes >= 32 && 32 + qint64(b.u32(start + 8)) * 16 <= bytes);
}

bool emfRecordFits(const Bytes& b, qint64 pos, qint64 size, quint32 type) {
    for (const BitmapFields& f : kEmfBitmaps)
        if (f.type == type) {
            for (int at : f.at)
                if (at && !emfBitmapFits(b, pos, size, at)) return false;
            return true;
        }
    auto within = [size](qint64 bytes) { return bytes <= size; };
    auto field = [&b, pos](qint64 at) { return qint64(b.u32(pos + at)); };
    switch (type) {
    case 2: case 3: case 4: case 5: case 6:  // POLYBEZIER … POLYLINETO
        return within(28) && within(28 + field(24) * 8);
    case 85: case 86: case 87: case 88: case 89:  // their 16-bit forms
        return within(28) && within(28 + field(24) * 4);
    case 7: case 8: case 90: case 91: {  // POLYPOLYLINE, POLYPOLYGON and their 16-bit forms
        if (!within(32)) return false;
        const qint64 polys = field(24), points = field(28), point = type >= 90 ? 4 : 8;
        if (!within(32 + polys * 4 + points * point)) return false;
        qint64 sum = 0;
        for (qint64 i = 0; i < polys; ++i) sum += field(32 + i * 4);
        return sum <= points;
    }
    case 56:  // POLYDRAW: points and one type byte each
        return within(28) && within(28 + field(24) * 9);
    case 92:  // POLYDRAW16
        return within(28) && within(28 + field(24) * 5);
    case 83: case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW
        if (!within(76)) return false;
        const qint64 chars = field(44), text = field(48), dx = field(72);
        if (chars && !within(text + chars * (type == 84 ? 2 : 1))) return false;
        return !chars || !dx || within(dx + chars * 4);
    }
    case 108: {  // SMALLTEXTOUT: the bounds only without ETO_NO_RECT, one byte a character with ETO_SMALL_CHARS
        if (!within(36)) return false;
        const qint64 chars = field(16), options = field(20);
        return within(36 + ((options & 0x100) ? 0 : 16) + chars * ((options & 0x200) ? 1 : 2));
    }
    case 70: {  // COMMENT
        if (!within(12) || !within(12 + field(8))) return false;
        if (field(8) >= 4 && b.u32(pos + 12) == 0x2B464D45u) return emfPlusFits(b, pos + 16, pos + 12 + field(8));
        return true;
    }
    case 75:  // EXTSELECTCLIPRGN
        return within(16) && within(16 + field(8)) && regionFits(b, pos + 16, field(8));
    case 71:  // FILLRGN
        return within(32) && within(32 + field(24)) && regionFits(b, pos + 32, field(24));
    case 72:  // FRAMERGN
        return within(40) && within(40 + field(24)) && regionFits(b, pos + 40, field(24));
    case 73: case 74:  // INVERTRGN, PAINTRGN
        return within(28) && within(28 + field(24)) && regionFits(b, pos + 28, field(24));
    case 49:  // CREATEPALETTE
        return within(16) && within(16 + qint64(b.u16(pos + 14)) * 4);
    case 50:  // SETPALETTEENTRIES
        return within(20) && within(20 + field(16) * 4);
    default:
        return true;
    }
}

}  // namespace

bool wmfFits(const QByteArray& bytes) {
    const Bytes b(bytes);
    qint64 pos = 0;
    if (b.u32(0) == 0x9AC6CDD7u) pos = 22;
    if (!b.has(pos, 18) || b.u16(pos + 2) != 9) return false;
    const qint64 maxRecord = b.u32(pos + 12);
    // Readers size their record buffer by this field.
    if (maxRecord < 3 || maxRecord * 2 > b.size()) return false;
    pos += 18;
    while (b.has(pos, 6)) {
        const qint64 words = b.u32(pos);
        const quint32 function = b.u16(pos + 4);
        if (words < 3 || words > maxRecord || !b.has(pos, words * 2)) return false;
        if (!wmfRecordFits(b, pos, words, function)) return false;
        // An end record of another length is no end to a reader: it reads on past it.
        if (function == 0) return words == 3;
        pos += words * 2;
    }
    return false;
}

bool emfFits(const QByteArray& bytes) {
    const Bytes b(bytes);
    if (b.u32(0) != 1 || b.u32(40) != 0x464D4520u) return false;
    const qint64 header = b.u32(4);
    if (header < 88 || header % 4 != 0 || !b.has(0, header) || qint64(b.u32(48)) > b.size()) return false;
    // The description lies within the header. A reader takes an offset without a length as a
    // text ending in a zero, so an offset is held to the header even then: the records that
    // follow hold a zero before the file ends.
    const qint64 chars = b.u32(60), offset = b.u32(64);
    if ((chars || offset) && (offset < 88 || offset + chars * 2 > header)) return false;
    qint64 pos = header;
    while (b.has(pos, 8)) {
        const quint32 type = b.u32(pos);
        const qint64 size = b.u32(pos + 4);
        if (size < 8 || size % 4 != 0 || !b.has(pos, size)) return false;
        if (!emfRecordFits(b, pos, size, type)) return false;
        if (type == 14) return true;
        pos += size;
    }
    return false;
}

}  // namespace metafile
