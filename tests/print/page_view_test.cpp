// Page images of the preview and of the exported files: their sizes in screen pixels at every
// zoom, the geometry of shadow, paper, printable area and page, and their independence from the
// printer that is current when they are built.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QProcess>
#include <cmath>

#include "platform/page_store.h"
#include "preview_support.h"
#include "print/page_view.h"
#include "print/page_view_widget.h"

using namespace previewtest;

namespace {

TPrinterMetrics a4At600() { return TPrinterMetrics::fromDevice(600, 600, 4760, 6816, 4960, 7016, 100, 100); }

TMetafileEx recordedPage(const TPrinterMetrics& m) {
    TPrintPreview pp;
    pp.BeginDoc(m);
    Canvas& c = pp.GetCanvas();
    c.Brush.Color = 0;
    c.FillRect(kBlock);
    pp.EndDoc();
    return pp.GetPage(0);
}

}  // namespace

TEST(PageView, RoundHalfEven) {
    struct Case {
        double v;
        int want;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {208.5, 208}, {625.5, 626}, {1459.5, 1460},
                 {-0.5, 0}, {-1.5, -2}, {3.4, 3}, {3.6, 4}};
    for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.v), c.want) << c.v;
}

TEST(PageView, ScreenSizeIsRealSizeTimesZoom) {
    struct Case {
        TPrinterMetrics m;
        double zoom;
        int dpi;
        int w, h;
    };
    const TPrinterMetrics fakeA4 =
        TPrinterMetrics::fromDevice(kDpi, kDpi, kA4HorzRes, kA4VertRes, kA4PhysW, kA4PhysH, kOffX, kOffY);
    // Fake A4: (2976 + 150) × (4209 + 150) printer pixels at 360 dpi = 834 × 1162 at 96 dpi.
    const Case cases[] = {
        {fakeA4, 0.25, 96, 208, 290},   {fakeA4, 0.5, 96, 417, 581},     {fakeA4, 0.75, 96, 626, 872},
        {fakeA4, 1.0, 96, 834, 1162},   {fakeA4, 1.25, 96, 1042, 1452},  {fakeA4, 1.5, 96, 1251, 1743},
        {fakeA4, 1.75, 96, 1460, 2034}, {fakeA4, 2.0, 96, 1668, 2324},
        // A screen of 120 dpi: 1042 × 1453 at zoom 1.
        {fakeA4, 1.0, 120, 1042, 1453}, {fakeA4, 0.75, 120, 782, 1090},
        // A 600-dpi printer: 5110 × 7166 → 818 × 1147.
        {a4At600(), 1.0, 96, 818, 1147}, {a4At600(), 0.75, 96, 614, 860}, {a4At600(), 0.25, 96, 204, 287},
    };
    for (const Case& c : cases) {
        const PageView v = MAKE_PAGE_VIEW(recordedPage(c.m), c.zoom, c.dpi, c.dpi);
        EXPECT_EQ(v.size(), QSize(c.w, c.h)) << "zoom " << c.zoom << " dpi " << c.dpi << " printer dpi "
                                             << c.m.LogPixelsX;
        EXPECT_EQ(v.logicalSize(), QSize(c.m.PhysicalWidth + 150, c.m.PhysicalHeight + 150));
        EXPECT_EQ(v.kind(), PageView::Kind::Screen);
        EXPECT_EQ(v.toImage().size(), QSize(c.w, c.h));
    }
}

TEST(PageView, DefaultResolutionIsTheScreens) {
    FakePrinterInstalled printer;
    TPrintPreview pp;
    recordDoc(pp, 1);
    const PageView v = MAKE_PAGE_VIEW(pp.GetPage(0), 1.0);
    EXPECT_EQ(v.dpi(), screenDpiX());
    EXPECT_EQ(v.width(), int(std::llround(3126.0 * screenDpiX() / 360)));
    EXPECT_EQ(v.height(), int(std::llround(4359.0 * screenDpiY() / 360)));
}

// Shadow, paper with its outline, the dotted printable area and the page, at the places the
// printer metrics give, scaled to the image.
TEST(PageView, ScreenImageGeometry) {
    FakePrinterInstalled printer;
    TPrintPreview pp;
    recordDoc(pp, 1);
    const PageView v = MAKE_PAGE_VIEW(pp.GetPage(0), 1.0, 96, 96);
    const QImage img = v.toImage();
    ASSERT_EQ(img.size(), QSize(834, 1162));
    const double sx = 834.0 / (kA4PhysW + 150), sy = 1162.0 / (kA4PhysH + 150);
    auto at = [&](double px, double py) { return img.pixel(int(px * sx), int(py * sy)); };
    const int midY = kA4PhysH / 2 + 50;

    // Shadow: right of the paper from y = 100 on, below the paper from x = 100 on.
    EXPECT_TRUE(isGrey(at(kA4PhysW + 75, midY)));
    EXPECT_TRUE(isGrey(at(kA4PhysW / 2, kA4PhysH + 75)));
    EXPECT_TRUE(isGrey(at(kA4PhysW + 90, kA4PhysH + 90)));
    // Not above y = 100 nor left of x = 100, nor in the corner before the paper.
    EXPECT_TRUE(isWhite(at(kA4PhysW + 75, 75)));
    EXPECT_TRUE(isWhite(at(75, kA4PhysH + 75)));
    EXPECT_TRUE(isWhite(at(20, 20)));
    EXPECT_TRUE(isWhite(img.pixel(img.width() - 1, 0)));

    // Paper: white inside, a thin black outline at 50 and at the paper width + 50.
    auto darkColumnNear = [&](double px, int y) {
        const int c = int(px * sx);
        for (int x = c - 1; x <= c + 1; ++x)
            if (isDark(img.pixel(x, y))) return true;
        return false;
    };
    auto darkRowNear = [&](int x, double py) {
        const int r = int(py * sy);
        for (int y = r - 1; y <= r + 1; ++y)
            if (isDark(img.pixel(x, y))) return true;
        return false;
    };
    const int screenMidY = int(midY * sy);
    EXPECT_TRUE(darkColumnNear(50, screenMidY));
    EXPECT_TRUE(darkColumnNear(kA4PhysW + 50, screenMidY));
    EXPECT_TRUE(darkRowNear(img.width() / 2, 50));
    EXPECT_TRUE(darkRowNear(img.width() / 2, kA4PhysH + 50));
    // Between the outline and the printable area the paper is white.
    EXPECT_TRUE(isWhite(at(50 + (kOffX + 50 - 50) / 2.0 + 4, midY)));
    EXPECT_TRUE(isWhite(at(kA4PhysW / 2, 50 + (kOffY) / 2.0)));

    // Printable area: a dotted frame at (offset + 50), HorzRes × VertRes: along its left edge
    // some pixels are drawn and some are not.
    const double left = kOffX + 50, top = kOffY + 50;
    const double right = left + kA4HorzRes, bottom = top + kA4VertRes;
    auto dottedColumn = [&](double px) {
        int bestDark = 0, bestLight = 0;
        const int c = int(px * sx);
        for (int x = c - 1; x <= c + 1; ++x) {
            int dark = 0, light = 0;
            for (int y = int((top + 2000) * sy); y < int((top + 2600) * sy); ++y)
                (isDark(img.pixel(x, y)) ? dark : light)++;
            if (dark > bestDark) {
                bestDark = dark;
                bestLight = light;
            }
        }
        return bestDark > 10 && bestLight > 10;
    };
    EXPECT_TRUE(dottedColumn(left));
    EXPECT_TRUE(dottedColumn(right));
    // Inside the printable area, outside the page's drawing: white.
    EXPECT_TRUE(isWhite(at(left + 50, top + 2300)));
    EXPECT_TRUE(isWhite(at(right - 50, bottom - 50)));

    // The page itself, with its top left corner at the printable area's.
    const QRectF block(kBlock.left() + left, kBlock.top() + top, kBlock.width(), kBlock.height());
    EXPECT_TRUE(isDark(at(block.center().x(), block.center().y())));
    EXPECT_TRUE(isDark(at(block.left() + 20, block.top() + 20)));
    EXPECT_TRUE(isWhite(at(block.left() - 20, block.center().y())));
    EXPECT_TRUE(isWhite(at(block.center().x(), block.bottom() + 20)));
}

// The export image: the paper alone, the page at its printable offset, no shadow or frame.
TEST(PageView, FileImageGeometry) {
    FakePrinterInstalled printer;
    TPrintPreview pp;
    recordDoc(pp, 1);
    const PageView v = MAKE_PAGE_FILE(pp.GetPage(0));
    EXPECT_EQ(v.kind(), PageView::Kind::File);
    EXPECT_EQ(v.logicalSize(), QSize(kA4PhysW, kA4PhysH));
    ASSERT_EQ(v.size(), QSize(794, 1122));  // 2976 × 4209 at 360 dpi → 96 dpi
    const QImage img = v.toImage();
    ASSERT_EQ(img.size(), QSize(794, 1122));
    const double sx = 794.0 / kA4PhysW, sy = 1122.0 / kA4PhysH;
    auto at = [&](double px, double py) { return img.pixel(int(px * sx), int(py * sy)); };
    // No outline at the edges and no shadow in the corners.
    for (QPoint p : {QPoint(0, 0), QPoint(793, 0), QPoint(0, 1121), QPoint(793, 1121), QPoint(400, 0), QPoint(0, 600)})
        EXPECT_TRUE(isWhite(img.pixel(p))) << p.x() << "," << p.y();
    // No dotted frame along the printable area's left edge.
    const int c = int(kOffX * sx);
    for (int x = c - 1; x <= c + 1; ++x)
        for (int y = 500; y < 700; ++y) ASSERT_TRUE(isWhite(img.pixel(x, y))) << x << "," << y;
    // The page at (offset x, offset y).
    const QRectF block(kBlock.left() + kOffX, kBlock.top() + kOffY, kBlock.width(), kBlock.height());
    EXPECT_TRUE(isDark(at(block.center().x(), block.center().y())));
    EXPECT_TRUE(isWhite(at(block.left() - 20, block.center().y())));
    // A 600-dpi page: 4960 × 7016 → 794 × 1123.
    EXPECT_EQ(MAKE_PAGE_FILE(recordedPage(a4At600())).size(), QSize(794, 1123));
}

// A page keeps the geometry of the printer it was recorded for, whatever printer is current
// when its image is built.
TEST(PageView, ImageIgnoresTheCurrentPrinter) {
    FakePrinterInstalled printer;
    TPrintPreview pp;
    recordDoc(pp, 1);
    const PageView before = MAKE_PAGE_VIEW(pp.GetPage(0), 0.75, 96, 96);
    const PageView fileBefore = MAKE_PAGE_FILE(pp.GetPage(0));
    const QImage imageBefore = before.toImage();

    printer->SetPaperSizeIndex(1);  // A5
    printer->ApplySettings();
    TPrinterMetrics now;
    GetPrinterMetrics(now);
    ASSERT_NE(now.PhysicalWidth, kA4PhysW);

    const PageView after = MAKE_PAGE_VIEW(pp.GetPage(0), 0.75, 96, 96);
    EXPECT_EQ(after.size(), QSize(626, 872));
    EXPECT_EQ(after.metrics().PhysicalWidth, kA4PhysW);
    EXPECT_EQ(after.toImage(), imageBefore);
    EXPECT_EQ(MAKE_PAGE_FILE(pp.GetPage(0)).size(), fileBefore.size());
}

TEST(PageView, EmptyViewPaintsNothing) {
    const PageView v;
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(v.toImage().isNull());
    EXPECT_EQ(v.size(), QSize());
}

// On a screen of two device pixels per logical pixel the page is drawn at device pixels, not
// drawn at logical pixels and then doubled. The scale factor is taken when the application
// starts, so the check runs in a second run of this program with the factor set.
TEST(PageImageWidget, DrawnAtTheScreensDevicePixels) {
    if (qgetenv("QT_SCALE_FACTOR") != "2") {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PageImageWidget.DrawnAtTheScreensDevicePixels")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << out.toStdString();
        return;
    }
    TPrintPreview pp;
    pp.BeginDoc(a4At600());
    Canvas& c = pp.GetCanvas();
    c.Font.Size = 6;
    c.TextOut(300, 300, QStringLiteral("小さな文字 123"));
    pp.EndDoc();
    const PageView view = MAKE_PAGE_VIEW(pp.GetPage(0), 0.75, 96, 96);

    PageImageWidget w;
    w.setPicture(view);
    w.show();
    ASSERT_EQ(w.devicePixelRatioF(), 2.0);
    const QImage& img = w.rendered();
    EXPECT_EQ(img.size(), view.size() * 2);
    EXPECT_EQ(img.devicePixelRatio(), 2.0);
    EXPECT_EQ(img, view.toImage(2.0));
    // What the widget shows is the image pixel for pixel.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), img.size());
    EXPECT_TRUE(shown == img.convertToFormat(QImage::Format_RGB32));
}
