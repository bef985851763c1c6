#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "platform/canvas.h"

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
