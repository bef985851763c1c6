#include "platform/metafile_check.h"

#include "platform/metafile_bytes.h"

namespace metafile {

namespace {

// A device-independent bitmap whose header starts at `start` and whose colour table and bits
// follow it, all before `end`.
bool dibFits(const Bytes& b, qint64 start, qint64 end, bool paletteIndices = false) {
    if (start < 0 || start > end) return false;
    DibHeader h;
    return readDib(b.range(start, end), paletteIndices, &h) && start + h.bitsAt + h.bitsBytes <= end;
}

// An old-style bitmap (type, width, height, bytes a row, planes, bits a pixel) whose bits,
// starting at `bitsAt`, end before `end`.
bool bitmap16Fits(const Bytes& b, qint64 start, qint64 bitsAt, qint64 end) {
    if (start < 0 || start > end) return false;
    Bitmap16Header h;
    return readBitmap16(b.range(start, end), &h) && bitsAt + h.bitsBytes <= end;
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
    case 0x0F43:  // STRETCHDIB: raster operation, colour use, ...
        return dibFits(b, pos + 28, end, b.u16(p + 4) == 1);
    case 0x0142:  // DIBCREATEPATTERNBRUSH: style, colour use
        return dibFits(b, pos + 10, end, b.u16(p + 2) == 1);
    case 0x0D33:  // SETDIBTODEV: colour use, ...
        return dibFits(b, pos + 24, end, b.u16(p) == 1);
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
    DibHeader h;
    if (!readDib(b.range(pos + offBmi, pos + offBmi + cbBmi), false, &h) || h.bitsAt > cbBmi) return false;
    return h.bitsBytes <= cbBits;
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
