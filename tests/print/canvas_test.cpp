#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <numeric>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "platform/wmf_writer.h"
#include "print_support.h"

namespace {

CanvasFont font(const QString& name, int size, int dpi = 360, bool bold = false) {
    CanvasFont f;
    f.Name = name;
    f.Size = size;
    f.PixelsPerInch = dpi;
    f.Bold = bold;
    return f;
}

// Number of pixels darker than mid grey in a rectangle.
int inked(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

}  // namespace

TEST(CanvasFonts, FaceNamesMapOntoTheIpaFaces) {
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳＰ ゴシック", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"ＭＳ 未知の書体", "IPAPGothic"},
        {"", "IPAPGothic"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas::family(QString::fromUtf8(c.face)), QString::fromUtf8(c.family)) << c.face;
        // The family is really there, not a fallback of the font system.
        const QFontInfo info(canvas::qfont(font(QString::fromUtf8(c.face), 10)));
        EXPECT_EQ(info.family(), QString::fromUtf8(c.family)) << c.face;
    }
}

TEST(CanvasFonts, PointSizeAtTheDeviceResolution) {
    EXPECT_EQ(font(QString(), 9, 360).pixelHeight(), 45);
    EXPECT_EQ(font(QString(), 11, 600).pixelHeight(), 92);  // 91.67 rounded
    EXPECT_EQ(font(QString(), 10, 96).pixelHeight(), 13);   // 13.33
    EXPECT_EQ(font(QString(), 0, 96).pixelHeight(), 1);
    // Text extents follow the pixel size, whatever device measures them.
    const CanvasFont f = font(QStringLiteral("ＭＳ ゴシック"), 10, 360);
    EXPECT_EQ(canvas::textWidth(f, QStringLiteral("請求書")), 150);  // three full-width cells of 50
    // The cell height: ascent and descent of the face, a little over the character height.
    EXPECT_GE(canvas::textHeight(f, QStringLiteral("請求書")), 50);
    EXPECT_LE(canvas::textHeight(f, QStringLiteral("請求書")), 60);
    EXPECT_EQ(canvas::textWidth(f, QString()), 0);
    // The monospaced face gives half-width characters half a cell.
    EXPECT_EQ(canvas::textWidth(f, QStringLiteral("1234")), 100);
}

TEST(CanvasFonts, BoldIsWiderAndDarker) {
    const CanvasFont regular = font(QStringLiteral("ＭＳ ゴシック"), 15, 360);
    const CanvasFont bold = font(QStringLiteral("ＭＳ ゴシック"), 15, 360, true);
    EXPECT_GT(canvas::textWidth(bold, QStringLiteral("株式会社")), canvas::textWidth(regular, QStringLiteral("株式会社")));

    QImage img(900, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PainterCanvas c(&p, 360);
        c.Font = regular;
        c.TextOut(0, 0, QStringLiteral("株式会社"));
        c.Font = bold;
        c.TextOut(0, 100, QStringLiteral("株式会社"));
    }
    const int r = inked(img, QRect(0, 0, 450, 100));
    const int b = inked(img, QRect(0, 100, 450, 100));
    EXPECT_GT(r, 500);
    EXPECT_GT(b, r * 5 / 4) << "bold text must show bolder than regular text";
}

TEST(CanvasColours, WindowsValuesAreBlueGreenRed) {
    EXPECT_EQ(canvas::toQColor(32768), QColor(0, 128, 0));      // green
    EXPECT_EQ(canvas::toQColor(8388608), QColor(0, 0, 128));    // navy
    EXPECT_EQ(canvas::toQColor(4227327), QColor(255, 128, 64)); // orange
    EXPECT_EQ(canvas::toQColor(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(canvas::fromQColor(QColor(255, 128, 64)), 4227327);
    EXPECT_EQ(canvas::toQColor(int(0x80000005u)), QColor(255, 255, 255));  // window colour
    EXPECT_EQ(canvas::toQColor(int(0x80000008u)), QColor(0, 0, 0));        // window text
}

TEST(CanvasDrawing, TextTopLeftAtThePointOnAnOpaqueBackground) {
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        PainterCanvas c(&p, 96);
        c.Font = font(QStringLiteral("ＭＳ ゴシック"), 30, 96);
        c.Font.Color = 0x0000FF;  // red
        c.TextOut(50, 40, QStringLiteral("■"));
        // Transparent text leaves the background as it is.
        c.Brush.Style = BrushStyle::Clear;
        c.TextOut(250, 40, QStringLiteral("■"));
    }
    const int h = canvas::textHeight(font(QStringLiteral("ＭＳ ゴシック"), 30, 96), QStringLiteral("■"));
    // Nothing above or left of the point, the background box white where no glyph is.
    EXPECT_EQ(img.pixelColor(49, 45), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(60, 39), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(51, 41), QColor(Qt::white));
    // The glyph is drawn inside the box in red.
    bool red = false;
    for (int y = 40; y < 40 + h; ++y)
        if (img.pixelColor(70, y) == QColor(255, 0, 0)) red = true;
    EXPECT_TRUE(red);
    EXPECT_EQ(img.pixelColor(251, 41), QColor(Qt::black));
}

TEST(CanvasDrawing, RecordingKeepsCallsAndState) {
    QList<CanvasOp> ops;
    RecordingCanvas c(&ops, 360);
    c.Font.Name = QStringLiteral("ＭＳ 明朝");
    c.Font.Size = 12;
    c.Font.Color = 255;
    c.TextOut(10, 20, QStringLiteral("\\1,000"));
    c.Pen.Color = 32768;
    c.Pen.Width = 8;
    c.MoveTo(250, 970);
    c.LineTo(2700, 970);
    c.Pen.Style = PenStyle::Dot;
    c.Pen.Width = 1;
    c.RoundRect(250, 850, 2700, 3850, 30, 30);
    c.Draw(5, 6, QImage());  // nothing to draw
    QImage logo(3, 2, QImage::Format_RGB32);
    c.Draw(5, 6, logo);
    ASSERT_EQ(ops.size(), 5);
    EXPECT_EQ(ops[0].kind, CanvasOp::Kind::Text);
    EXPECT_EQ(ops[0].text, QStringLiteral("\\1,000"));  // the yen byte is kept as "\"
    EXPECT_EQ(ops[0].font.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(ops[0].font.Size, 12);
    EXPECT_EQ(ops[0].font.PixelsPerInch, 360);
    EXPECT_EQ(ops[0].w, canvas::textWidth(ops[0].font, QStringLiteral("¥1,000")));
    EXPECT_EQ(ops[2].kind, CanvasOp::Kind::LineTo);
    EXPECT_EQ(QRect(QPoint(ops[2].x1, ops[2].y1), QPoint(ops[2].x2, ops[2].y2)), QRect(QPoint(250, 970), QPoint(2700, 970)));
    EXPECT_EQ(ops[2].pen.Width, 8);
    EXPECT_EQ(ops[2].pen.Color, 32768);
    EXPECT_EQ(ops[3].kind, CanvasOp::Kind::RoundRect);
    EXPECT_EQ(ops[3].w, 30);
    EXPECT_EQ(ops[3].pen.Style, PenStyle::Dot);
    EXPECT_EQ(ops[3].brush.Style, BrushStyle::Solid);
    EXPECT_EQ(ops[3].brush.Color, 0xFFFFFF);
    EXPECT_EQ(ops[4].kind, CanvasOp::Kind::Image);
    EXPECT_EQ(ops[4].x2, 8);
    EXPECT_EQ(c.PenPos(), QPoint(2700, 970));
}

TEST(CanvasDrawing, YenByteShowsAsYenSign) {
    EXPECT_EQ(canvas::displayText(QStringLiteral("\\▲1,000")), QStringLiteral("¥▲1,000"));
    EXPECT_EQ(canvas::displayText(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(CanvasDrawing, RoundRectFilledWithTheBrush) {
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        PainterCanvas c(&p, 96);
        c.Pen.Width = 4;
        c.Pen.Color = 0xFF0000;  // blue
        c.RoundRect(20, 20, 180, 180, 30, 30);
    }
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(100, 20), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(21, 21), QColor(Qt::black)) << "corners are rounded";
}

TEST(CanvasDrawing, PatternBrushesFillAsPatterns) {
    // Over a black ground: the hatch lines in the brush colour, the ground showing between them.
    struct Case {
        BrushStyle style;
        QList<QPoint> lineAt;  // pixels of the hatch inside (20, 20)-(100, 100)
        QList<QPoint> gapAt;
    };
    const Case cases[] = {
        // Lines one pixel wide, eight apart, fixed to the page (rows 3, 11, … and columns 4, 12, …).
        {BrushStyle::Horizontal, {{50, 51}, {70, 59}}, {{50, 50}, {50, 52}}},
        {BrushStyle::Vertical, {{52, 50}, {44, 70}}, {{51, 50}, {53, 50}}},
        {BrushStyle::Cross, {{50, 51}, {52, 50}}, {{50, 50}, {53, 53}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.style));
        QImage img(120, 120, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            PainterCanvas c(&p, 96);
            c.Pen.Width = 1;
            c.Pen.Color = 0x0000FF;
            c.Brush.Style = k.style;
            c.Brush.Color = 0x00FF00;  // green
            c.Rectangle(20, 20, 100, 100);
        }
        for (const QPoint& at : k.lineAt) EXPECT_EQ(img.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
        for (const QPoint& at : k.gapAt) EXPECT_EQ(img.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
        EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
    }

    // The diagonal cross: two diagonals through every 8 × 8 cell, the paper between them.
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PainterCanvas c(&p, 96);
        c.Pen.Color = 0xFFFFFF;
        c.Brush.Style = BrushStyle::DiagCross;
        c.Brush.Color = 0x0000FF;  // red
        c.FillRect(QRect(0, 0, 64, 64));
    }
    int red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) red += img.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(red, 64 * 16);
    EXPECT_EQ(img.pixelColor(70, 70), QColor(Qt::white));
}

TEST(CanvasDrawing, BitmapBrushTilesFromThePageOrigin) {
    QImage tile(4, 2, QImage::Format_RGB32);
    tile.fill(Qt::yellow);
    tile.setPixelColor(1, 0, Qt::blue);
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        PainterCanvas c(&p, 96);
        c.Brush.Style = BrushStyle::Bitmap;
        c.Brush.Bitmap = tile;
        c.FillRect(QRect(10, 10, 40, 40));
    }
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            ASSERT_EQ(img.pixelColor(x, y), x % 4 == 1 && y % 2 == 0 ? QColor(Qt::blue) : QColor(Qt::yellow))
                << x << "," << y;
    EXPECT_EQ(img.pixelColor(9, 9), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::black));
}

TEST(CanvasFonts, CharacterAdvancesMakeTheMeasuredWidth) {
    struct Case {
        CanvasFont f;
        QString text;
        int characters;
    };
    const Case cases[] = {
        {font(QStringLiteral("ＭＳ ゴシック"), 10, 360), QStringLiteral("2024年"), 5},
        {font(QStringLiteral("ＭＳ Ｐゴシック"), 11, 600), QStringLiteral("\\1,234 円"), 8},
        {font(QStringLiteral("ＭＳ 明朝"), 15, 600, true), QStringLiteral("株式会社"), 4},
        {font(QStringLiteral("ＭＳ ゴシック"), 9, 360), QStringLiteral("𠮷野家"), 3},  // a surrogate pair counts once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        const QList<int> a = canvas::charAdvances(k.f, k.text);
        EXPECT_EQ(a.size(), k.characters);
        EXPECT_EQ(std::accumulate(a.begin(), a.end(), 0), canvas::textWidth(k.f, k.text));
    }
    // The full-width gothic: every character 1 em, the half-width digits half of it; a 10-point
    // em at 360 dpi is 50 pixels.
    EXPECT_EQ(canvas::charAdvances(font(QStringLiteral("ＭＳ ゴシック"), 10, 360), QStringLiteral("2024年")),
              (QList<int>{25, 25, 25, 25, 50}));
}

// --- Images on a printer ------------------------------------------------------------------

namespace {

QImage premultipliedPixels(const QList<QRgb>& pixels) {
    QImage img(int(pixels.size()), 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < pixels.size(); ++x) reinterpret_cast<QRgb*>(img.scanLine(0))[x] = pixels[x];
    return img;
}

// A logo as a drawing program saves it: on a frame of 200 × 100 pixels, an orange ellipse
// without outline and a blue word beside it, the background left clear. Its picture has
// smoothed edges: pixels that are partly transparent.
Picture orangeLogo() {
    WmfWriter w(200, 100, 96);
    w.setBkMode(WmfWriter::Transparent);
    w.selectObject(w.createPen(WmfWriter::PenNull, 0, 0));
    w.selectObject(w.createBrush(WmfWriter::BrushSolid, 0x000080FF));
    w.roundRect(0, 0, 160, 100, 160, 100);
    w.selectObject(w.createFont(QStringLiteral("Arial"), -30, WmfWriter::WeightBold, false, false, 0));
    w.setTextColor(0x00FF0000);
    w.textOut(150, 60, QStringLiteral("Z"));
    return Picture::fromMetafile(w.data());
}

bool hasPartialAlpha(const QImage& image) {
    const QImage p = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qAlpha(p.pixel(x, y)) != 0 && qAlpha(p.pixel(x, y)) != 255) return true;
    return false;
}

}  // namespace

TEST(CanvasPrinting, PartlyTransparentPixelsAreLaidOnWhiteAndMaskedWhole) {
    struct Case {
        QRgb premultiplied;
        QRgb printed;  // ARGB, not premultiplied
    };
    const Case cases[] = {
        {qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 0)},         // clear: stays clear, white beneath
        {qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 255)},     // opaque: as it is
        {qRgba(128, 64, 0, 128), qRgba(255, 191, 127, 255)},  // half orange over white
        {qRgba(0, 0, 1, 1), qRgba(254, 254, 255, 255)},       // the faintest edge is covered too
        {qRgba(0, 0, 0, 254), qRgba(1, 1, 1, 255)},
    };
    QList<QRgb> in;
    for (const Case& c : cases) in << c.premultiplied;
    const QImage out = canvas::printableImage(premultipliedPixels(in));
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(reinterpret_cast<const QRgb*>(out.constScanLine(0))[i], cases[i].printed) << "pixel " << i;

    // Images that need no soft mask are handed on as they are.
    const QImage hard = premultipliedPixels({qRgba(0, 0, 0, 0), qRgba(200, 0, 0, 255)});
    EXPECT_EQ(canvas::printableImage(hard).cacheKey(), hard.cacheKey());
    QImage opaque(4, 4, QImage::Format_RGB32);
    opaque.fill(Qt::red);
    EXPECT_EQ(canvas::printableImage(opaque).cacheKey(), opaque.cacheKey());
}

// A metafile logo printed over a line: into a PDF the way a printer job is written (QPdfWriter,
// and Qt's printer writing a grey job into a file). The logo must come with a stencil mask, never
// a soft one (which a print queue turns, with the whole page, into one bitmap); the line shows
// where the logo is clear and is covered where it is not; the logo is held once for both pages.
TEST(CanvasPrinting, MetafileLogoGoesIntoAPdfWithAStencilMask) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdfimages and pdftoppm (poppler-utils) are not installed";
    const Picture logo = orangeLogo();
    ASSERT_TRUE(logo.isMetafile());
    ASSERT_EQ(logo.size(), QSize(200, 100));
    // The smoothed edges (of its text at least) are what would need a soft mask.
    ASSERT_TRUE(hasPartialAlpha(logo.image()));

    const QTemporaryDir dir;
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey printer job" : "PDF writer");
        const QString pdf = dir.filePath(grey ? QStringLiteral("grey.pdf") : QStringLiteral("colour.pdf"));
        // 144 device pixels an inch: the page renders one pixel for one device pixel.
        std::unique_ptr<QPagedPaintDevice> device;
        if (grey) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setColorMode(QPrinter::GrayScale);
            printer->setResolution(144);
            device = std::move(printer);
        } else {
            auto writer = std::make_unique<QPdfWriter>(pdf);
            writer->setResolution(144);
            device = std::move(writer);
        }
        device->setPageSize(QPageSize(QSizeF(3, 1), QPageSize::Inch));
        device->setPageMargins(QMarginsF(0, 0, 0, 0));
        {
            QPainter p(device.get());
            PainterCanvas c(&p, 144);
            for (int page = 0; page < 2; ++page) {
                if (page > 0) device->newPage();
                c.Pen.Width = 4;
                c.MoveTo(0, 10);
                c.LineTo(430, 10);
                c.Draw(100, 0, logo);
                c.Font.Name = QStringLiteral("ＭＳ ゴシック");
                c.Font.Size = 12;
                c.TextOut(20, 110, QStringLiteral("金額 43,210"));
            }
        }
        const QList<printtest::PdfImage> images = printtest::pdfImages(pdf);
        ASSERT_EQ(images.size(), 4);
        const printtest::PdfImage first = images[0], mask = images[1];
        EXPECT_EQ(first, (printtest::PdfImage{1, QStringLiteral("image"), 200, 100, first.object}));
        EXPECT_EQ(mask, (printtest::PdfImage{1, QStringLiteral("mask"), 200, 100, first.object}));
        EXPECT_EQ(images[2], (printtest::PdfImage{2, QStringLiteral("image"), 200, 100, first.object}));
        EXPECT_EQ(images[3], (printtest::PdfImage{2, QStringLiteral("mask"), 200, 100, first.object}));

        const QString text = printtest::runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_EQ(text.count(QStringLiteral("金額 43,210")), 2) << text.toStdString();

        for (int page : {1, 2}) {
            const QImage shown = printtest::renderPage(pdf, page);
            ASSERT_EQ(shown.size(), QSize(432, 144));
            // The line beside the logo and under its clear corner; under the ellipse it is covered.
            EXPECT_EQ(shown.pixel(50, 10), qRgb(0, 0, 0));
            EXPECT_EQ(shown.pixel(104, 10), qRgb(0, 0, 0));
            const QColor centre = shown.pixelColor(180, 50);
            const QColor covering = shown.pixelColor(180, 10);
            const QColor orange = grey ? QColor(qGray(255, 128, 0), qGray(255, 128, 0), qGray(255, 128, 0)) : QColor(255, 128, 0);
            for (const QColor& c : {centre, covering}) {
                EXPECT_LE(std::abs(c.red() - orange.red()), 6) << c.name().toStdString();
                EXPECT_LE(std::abs(c.green() - orange.green()), 6) << c.name().toStdString();
                EXPECT_LE(std::abs(c.blue() - orange.blue()), 6) << c.name().toStdString();
            }
            // Nothing of the logo's clear frame is white over the line: beyond the ellipse the
            // line runs on unbroken up to the word.
            EXPECT_EQ(shown.pixel(265, 10), qRgb(0, 0, 0));
        }
    }
}

// On the screen and into page images (the preview, the JPEG export) the logo keeps its smoothed
// edges: it is drawn exactly as the picture's own pixels are laid over the page.
TEST(CanvasPrinting, OnAnImageTheLogoKeepsItsSmoothEdges) {
    const Picture logo = orangeLogo();
    ASSERT_TRUE(hasPartialAlpha(logo.image()));
    QImage page(300, 120, QImage::Format_RGB32), expected(300, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    expected.fill(Qt::white);
    {
        QPainter p(&page);
        PainterCanvas c(&p, 96);
        c.Draw(50, 10, logo);
        QPainter e(&expected);
        e.drawImage(50, 10, logo.image());
    }
    EXPECT_EQ(page, expected);
}
