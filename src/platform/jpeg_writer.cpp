#include "platform/jpeg_writer.h"


#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/files.h"
#include "platform/image_util.h"

namespace jpeg {
namespace {

// libjpeg's default error handler ends the process; this one jumps back to the encoder.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are not errors and libjpeg would print them on stderr.
extern "C" void onMessage(j_common_ptr) {}

// Output into a growing malloc'ed buffer that the caller owns and frees on every path (the
// library's own memory destination loses its buffer when an error cuts the encoding short).
struct Destination {
    jpeg_destination_mgr pub;
    unsigned char* data;
    size_t capacity;
    size_t size;
};

extern "C" void initDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->capacity = 64 * 1024;
    d->data = static_cast<unsigned char*>(std::malloc(d->capacity));
    if (!d->data) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d->pub.next_output_byte = d->data;
    d->pub.free_in_buffer = d->capacity;
}

extern "C" boolean emptyDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    // Called when the whole buffer is full.
    const size_t used = d->capacity;
    auto* grown = static_cast<unsigned char*>(std::realloc(d->data, d->capacity * 2));
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d->data = grown;
    d->capacity *= 2;
    d->pub.next_output_byte = d->data + used;
    d->pub.free_in_buffer = d->capacity - used;
    return TRUE;
}

extern "C" void termDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->size = d->capacity - d->pub.free_in_buffer;
}

// Plain C state only between setjmp and longjmp: nothing here has a destructor that a jump
// could skip. The encoded bytes are in dest->data[0, dest->size) on success.
bool compress(const unsigned char* pixels, int width, int height, int stride, int quality, int dpi,
              Destination* dest, char* message) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    err.message[0] = '\0';
    dest->pub.init_destination = initDestination;
    dest->pub.empty_output_buffer = emptyDestination;
    dest->pub.term_destination = termDestination;
    dest->data = nullptr;
    dest->capacity = 0;
    dest->size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        dest->size = 0;
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest->pub;
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (dpi > 0) {
        cinfo.write_JFIF_header = TRUE;
        cinfo.density_unit = 1;  // dots per inch
        cinfo.X_density = UINT16(std::min(dpi, 65535));
        cinfo.Y_density = UINT16(std::min(dpi, 65535));
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(cinfo.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

QByteArray encode(const QImage& image, int quality, int dpi, QString* error) {
    if (error) error->clear();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error) *error = QStringLiteral("empty image");
        return {};
    }
    const QImage rgb = toRgb888OnWhite(image);
    if (rgb.isNull()) {
        if (error) *error = QStringLiteral("image could not be converted");
        return {};
    }
    Destination dest;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()),
                             std::clamp(quality, 1, 100), dpi, &dest, message);
    QByteArray out;
    if (ok) out = QByteArray(reinterpret_cast<const char*>(dest.data), qsizetype(dest.size));
    std::free(dest.data);
    if (!ok && error) *error = QString::fromLocal8Bit(message);
    return out;
}

bool write(const QString& path, const QImage& image, int quality, int dpi, QString* error) {
    const QByteArray bytes = encode(image, quality, dpi, error);
    if (bytes.isEmpty()) return false;
    if (!files::writeWhole(path, bytes)) {
        if (error) *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

}  // namespace jpeg
