/*
 * Tests for jpeg::encode and jpeg::write. The output is decoded by libjpeg directly through
 * decodeInto, and once by Qt. The tests check the markers, size, component count, density fields,
 * colours at probe points, how quality changes file size, how out-of-range quality is held, and
 * that failures give an error text and leave no file behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/jpeg_writer.h"
#include "temp_folder.h"

using testsupport::TempFolder;

namespace {

// Fields start at values a real decode replaces: progressive true, densityUnit -1. A file whose
// header was never read therefore cannot pass the baseline or density checks by chance.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = true;
    int densityUnit = -1;
    int xDensity = 0;
    int yDensity = 0;
    std::vector<unsigned char> pixels;  // RGB rows
    QRgb at(int x, int y) const {
        // Pixels are packed as three bytes per pixel with no padding, so (180, 20) in a 203-wide
        // image starts at (20 * 203 + 180) * 3 = 12720. There is no bounds check, so callers must
        // stay inside the image.
        const unsigned char* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return qRgb(p[0], p[1], p[2]);
    }
};

// pub comes first, so the pointer libjpeg keeps in cinfo->err can be cast back to the whole struct
// to reach jump.
struct DecodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back into decodeInto.
extern "C" void decodeErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

// Decodes with libjpeg itself, independently of the writer.
bool decodeInto(const QByteArray& bytes, Decoded* out) {
    jpeg_decompress_struct cinfo;
    DecodeError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = decodeErrorExit;
    // setjmp returns 0 on the first pass. It returns nonzero when decodeErrorExit jumps back; the
    // decoder is then destroyed and the decode is reported as failed.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Header fields are read before decompression starts. RGB output is requested next, so rows
    // always hold three bytes per pixel while components still gives the count stored in the file.
    out->progressive = cinfo.progressive_mode;
    out->densityUnit = cinfo.density_unit;
    out->xDensity = cinfo.X_density;
    out->yDensity = cinfo.Y_density;
    out->components = cinfo.num_components;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->pixels.resize(size_t(out->width) * size_t(out->height) * 3);
    // One scanline at a time, each written at its own row offset in pixels.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels.data() + size_t(cinfo.output_scanline) * size_t(out->width) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

Decoded decode(const QByteArray& bytes) {
    Decoded d;
    d.ok = decodeInto(bytes, &d);
    return d;
}

// JPEG is lossy, so each channel may stray by the tolerance, six by default.
bool close(QRgb a, QRgb b, int tolerance = 6) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Four coloured quarters on a page-like image with odd dimensions.
QImage quarters() {
    // 203x147 is not a multiple of 8 or 16, so the last blocks in each direction are partial. The
    // quarters split at column 101 and row 73.
    QImage img(203, 147, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 101, 73, QColor(255, 0, 0));
    p.fillRect(101, 0, 102, 73, QColor(0, 160, 0));
    p.fillRect(0, 73, 101, 74, QColor(0, 0, 255));
    p.fillRect(101, 73, 102, 74, QColor(255, 255, 255));
    return img;
}

}  // namespace

TEST(JpegWriter, BaselineRgbThatDecodesToTheSameImage) {
    const QByteArray bytes = jpeg::encode(quarters());
    ASSERT_GE(bytes.size(), 4);
    // Start-of-image FFD8 and end-of-image FFD9. FFC0 marks a baseline frame and FFC2 a
    // progressive one.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8"));
    EXPECT_EQ(bytes.right(2), QByteArray("\xFF\xD9"));
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC0", 2)));  // baseline frame
    EXPECT_FALSE(bytes.contains(QByteArray("\xFF\xC2", 2)));

    const Decoded d = decode(bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 203);
    EXPECT_EQ(d.height, 147);
    EXPECT_EQ(d.components, 3);
    EXPECT_FALSE(d.progressive);
    // JFIF density unit 1 is dots per inch, and encode uses 96 unless told otherwise.
    EXPECT_EQ(d.densityUnit, 1);
    EXPECT_EQ(d.xDensity, 96);
    EXPECT_EQ(d.yDensity, 96);
    struct Probe {
        int x, y;
        QRgb colour;
    };
    // Probes sit well inside each quarter, away from the borders where compression blends
    // neighbouring colours.
    for (const Probe& p : {Probe{20, 20, qRgb(255, 0, 0)}, Probe{180, 20, qRgb(0, 160, 0)},
                           Probe{20, 120, qRgb(0, 0, 255)}, Probe{180, 120, qRgb(255, 255, 255)},
                           Probe{50, 36, qRgb(255, 0, 0)}, Probe{150, 110, qRgb(255, 255, 255)}})
        EXPECT_TRUE(close(d.at(p.x, p.y), p.colour))
            << p.x << "," << p.y << " " << std::hex << d.at(p.x, p.y) << " vs " << p.colour;

    // Qt reads it too.
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "JPG"));
    EXPECT_EQ(back.size(), QSize(203, 147));
}

TEST(JpegWriter, TransparencyLaidOnWhite) {
    // Every pixel is fully transparent, so only the white underneath can show in the decoded
    // image.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const Decoded d = decode(jpeg::encode(img));
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(close(d.at(8, 8), qRgb(255, 255, 255)));
}

TEST(JpegWriter, QualityAndDensity) {
    // Fine detail costs bytes at high quality and little at low quality.
    QImage img(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) img.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x ^ y) & 255, (x * y) & 255));
    const QByteArray low = jpeg::encode(img, 10);
    const QByteArray high = jpeg::encode(img, 95);
    ASSERT_FALSE(low.isEmpty());
    ASSERT_FALSE(high.isEmpty());
    // The low-quality file must be less than half the size of the high-quality one.
    EXPECT_LT(low.size() * 2, high.size());
    // Out-of-range qualities are held within 1..100 and still give a valid file.
    for (int q : {-5, 0, 500}) {
        const Decoded d = decode(jpeg::encode(img, q));
        EXPECT_TRUE(d.ok) << q;
        EXPECT_EQ(d.width, 256) << q;
    }
    const Decoded d300 = decode(jpeg::encode(img, 90, 300));
    EXPECT_EQ(d300.densityUnit, 1);
    EXPECT_EQ(d300.xDensity, 300);
    // A density of 0 writes density unit 0, meaning no physical unit.
    const Decoded noDensity = decode(jpeg::encode(img, 90, 0));
    ASSERT_TRUE(noDensity.ok);
    EXPECT_EQ(noDensity.densityUnit, 0);
}

TEST(JpegWriter, FailuresReturnFalseAndWriteNothing) {
    TempFolder t;
    QString error;
    // Nothing to encode.
    EXPECT_FALSE(jpeg::write(t.file("empty.jpg"), QImage(), 90, 96, &error));
    EXPECT_FALSE(error.isEmpty());
    // Wider than JPEG allows: libjpeg reports the error, the program goes on.
    error.clear();
    // JPEG stores each dimension in 16 bits, so 70000 is beyond what libjpeg will accept.
    QImage wide(70000, 1, QImage::Format_RGB888);
    wide.fill(Qt::white);
    EXPECT_TRUE(jpeg::encode(wide, 90, 96, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(jpeg::write(t.file("wide.jpg"), wide));
    // A folder that does not exist.
    EXPECT_FALSE(jpeg::write(t.file("missing/X-1.jpg"), quarters(), 90, 96, &error));
    EXPECT_FALSE(error.isEmpty());
    // After all three failures the folder holds no file, not even a partial one.
    EXPECT_TRUE(QDir(t.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST(JpegWriter, WritesFileWhole) {
    TempFolder t;
    const QString path = t.file("X-1.jpg");
    // A file already at the path must be replaced whole. Its bytes must equal encode's output with
    // the default arguments, and no other file may be left beside it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    QString error;
    ASSERT_TRUE(jpeg::write(path, quarters(), jpeg::kDefaultQuality, 96, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, jpeg::encode(quarters()));
    const Decoded d = decode(bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 203);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"X-1.jpg"});
}
