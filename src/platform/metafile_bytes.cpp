/*
 * Parses the bitmap headers found in metafile records. `readDib` takes 12-byte core headers and
 * 40..124-byte later headers; `readBitmap16` takes the older 10-byte form. Each reports the row
 * stride, the byte count and whether the bitmap is drawn, and `readDib` also finds the colour
 * table and the bits. Sizes beyond the limits are refused.
 */
#include "platform/metafile_bytes.h"

#include <cstdlib>

namespace metafile {

namespace {
bool drawnDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }
bool logoSize(qint64 w, qint64 h) {
    // The product is formed in 64 bits, so large sides cannot overflow it.
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels;
}
}  // namespace

bool readDib(const Bytes& b, bool paletteIndices, DibHeader* h) {
    *h = DibHeader();
    const quint32 hs = b.u32(0);
    quint32 sizeImage = 0;
    // The core header holds 16-bit sides and three-byte colour entries.
    if (hs == 12 && b.has(0, 12)) {
        h->width = b.u16(4);
        h->height = b.s16(6);
        h->bpp = b.u16(10);
        h->entryBytes = 3;
    } else if (hs >= 40 && hs <= 124 && b.has(0, hs)) {
        h->width = b.s32(4);
        h->height = b.s32(8);
        h->bpp = b.u16(14);
        h->compression = b.u32(16);
        sizeImage = b.u32(20);
        h->colours = b.u32(32);
    } else {
        return false;
    }
    h->topDown = h->height < 0;
    // A negative height marks rows stored top-down; the sign is kept in `topDown` before the value
    // is made positive.
    h->height = std::llabs(h->height);
    if (!logoSize(h->width, h->height) || !drawnDepth(h->bpp)) return false;
    // An 8-bit bitmap without a count gets 256 colours.
    if (h->colours == 0 && h->bpp <= 8) h->colours = qint64(1) << h->bpp;
    if (h->colours > 65536) return false;
    if (paletteIndices) h->entryBytes = 2;
    const quint32 c = h->compression;
    h->tableAt = hs;
    h->drawn = true;
    if (c == 3 || c == 6) {
        h->drawn = h->bpp == 16 || h->bpp == 32;
        // An info header keeps the masks after itself; the later headers hold them inside.
        for (int k = 0; k < 3; ++k) h->masks[k] = b.u32(40 + 4 * k);
        // In a 40-byte header, the masks lie after the header and push the colour table back 12 or
        // 16 bytes.
        if (hs == 40) h->tableAt += c == 3 ? 12 : 16;
    } else if (h->bpp == 16) {
        // A 16-bit bitmap without masks gets five bits per channel.
        h->masks[0] = 0x7C00;
        h->masks[1] = 0x03E0;
        h->masks[2] = 0x001F;
    }
    // Example with paletteIndices, a 40-byte header and 256 colours: the bits start at 40 + 256 ×
    // 2 = 552.
    h->bitsAt = h->tableAt + h->colours * h->entryBytes;
    // Rows are padded to 4 bytes: width 10 at 24 bpp is 30 bytes, stored as 32.
    h->stride = (h->width * h->bpp + 31) / 32 * 4;
    switch (c) {
    case 0:
    case 3:
    case 6:
        h->bitsBytes = h->stride * h->height;
        if (c == 0 && h->bpp <= 8 && !paletteIndices && !b.has(h->bitsAt, h->bitsBytes)) {
            // Only a record of exactly header and bits (to a whole word) is taken so: one cut
            // short anywhere else is still refused.
            const qint64 rest = b.size() - h->tableAt - h->bitsBytes;
            // When that happens, the colour table is taken as absent: there are no colours, and
            // the bits start right after the header.
            if (rest == 0 || rest == 1) {
                h->paletteBits = true;
                h->colours = 0;
                h->bitsAt = h->tableAt;
            }
        }
        return true;
    case 1:
    case 2:
        // Run-length bits end where the header says; a reader must not look beyond.
        h->bitsBytes = sizeImage;
        // Run-length bitmaps are drawn only bottom-up.
        h->drawn = !h->topDown;
        // Compression 1 needs 8 bpp and compression 2 needs 4 bpp.
        return sizeImage > 0 && h->bpp == (c == 1 ? 8 : 4);
    default: return false;
    }
}

bool readBitmap16(const Bytes& b, Bitmap16Header* h) {
    *h = Bitmap16Header();
    if (!b.has(0, 10)) return false;
    h->width = b.u16(2);
    h->height = b.u16(4);
    h->bpp = b.u8(9);
    // The sides are unsigned 16-bit, so only zero and the pixel limit are checked.
    if (h->width == 0 || h->height == 0 || qint64(h->width) * h->height > kMaxBitmapPixels) return false;
    // Rows are padded to 2 bytes: width 10 at 1 bpp gives 2.
    h->stride = (qint64(h->width) * h->bpp + 15) / 16 * 2;
    h->bitsBytes = h->stride * h->height;
    // The bitmap is drawn only when byte 8 is 1 and the depth is one of the accepted ones.
    h->drawn = b.u8(8) == 1 && drawnDepth(h->bpp);
    return true;
}

}  // namespace metafile
