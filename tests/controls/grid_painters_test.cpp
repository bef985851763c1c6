#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/grid_painters.h"

namespace {

struct CommaCase {
    const char* text;
    int decimals;
    const char* expected;
    bool ok;
};

TEST(GridPainters, StrCommaFormatsWithSeparatorsAndDecimalLimit) {
    const CommaCase cases[] = {
        {"1234567.5", 2, "1,234,567.5", true},
        {"0", 2, "0", true},
        {"", 2, "", true},
        {"-1200", 2, "-1,200", true},
        {"1.234", 2, "1.23", true},
        {"1.234", 3, "1.234", true},
        {"1.2345", 3, "1.235", true},   // half away from zero
        {"1.005", 2, "1.01", true},     // rounded as written, not as its binary neighbour
        {"-2.5", 0, "-3", true},
        {"12.30", 2, "12.3", true},     // no trailing zeros
        {"999.995", 2, "1,000", true},  // carry into a new group
        {"-0.001", 2, "0", true},       // rounds to zero: no sign
        {"0.5", 2, "0.5", true},
        {"123456789", 3, "123,456,789", true},
        {" 12 ", 2, "12", true},        // blanks around a number are allowed
        {"1e3", 2, "1,000", true},
        {"abc", 2, "", false},
        {"1,234", 2, "", false},        // separators are never stored in cells
        {"-", 2, "", false},
        {".", 2, "", false},
        {"12a", 2, "", false},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(STR_COMMA(QString::fromUtf8(c.text), c.decimals, &ok), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(GridPainters, CenterParFormatsOneDecimalPercent) {
    const std::pair<const char*, const char*> cases[] = {
        {"12.345", "12.3%"}, {"0", "0.0%"}, {"100", "100.0%"}, {"-5.55", "-5.6%"},
        {"1234.56", "1234.6%"},  // "##0.0": no separators
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CenterParText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    bool ok = true;
    EXPECT_EQ(CenterParText(QStringLiteral("x"), &ok), QString());
    EXPECT_FALSE(ok);
}

TEST(GridPainters, MigiyoseColourRules) {
    const QColor normal(1, 2, 3);
    EXPECT_EQ(MigiyoseColor(QStringLiteral("-1,200"), normal), gridcolors::clRed);
    EXPECT_EQ(MigiyoseColor(QStringLiteral("-0.5"), normal), gridcolors::clFuchsia);  // fuchsia wins
    EXPECT_EQ(MigiyoseColor(QStringLiteral("1,234.5"), normal), gridcolors::clFuchsia);
    EXPECT_EQ(MigiyoseColor(QStringLiteral("300"), normal), normal);
    EXPECT_EQ(MigiyoseColor(QString(), normal), normal);
}

TEST(GridPainters, TextPositions) {
    // x = right - text width - 4, y = top + 4 (right one past the last pixel column).
    EXPECT_EQ(MigiyosePos(QRect(10, 20, 70, 20), 30), QPoint(46, 24));
    EXPECT_EQ(CenterYosePos(QRect(100, 40, 39, 20), 20), QPoint(109, 44));
    // A text wider than the cell: the offset truncates towards zero.
    EXPECT_EQ(CenterYosePos(QRect(0, 0, 39, 20), 50), QPoint(-5, 4));
}

TEST(GridPainters, WindowsColourValues) {
    EXPECT_EQ(WinColor(65535), QColor(255, 255, 0));          // yellow
    EXPECT_EQ(WinColor(16744576), QColor(128, 128, 255));     // light blue
    EXPECT_EQ(WinColor(16700369), QColor(0xD1, 0xD3, 0xFE));  // pale blue
    EXPECT_EQ(WinColor(16777215), QColor(255, 255, 255));
    EXPECT_EQ(WinColor(0), QColor(0, 0, 0));
    EXPECT_TRUE(WinColor(qint64(0x8000000F)).isValid());      // system colour: button face
}

TEST(GridPainters, ScreenTextShowsYen) {
    EXPECT_EQ(ScreenText(QStringLiteral("\\500")), QString::fromUtf8("¥500"));
    EXPECT_EQ(ScreenText(QStringLiteral("500")), QStringLiteral("500"));
}

// The first and last pixel columns holding ink: pixels darker than `grayBelow`.
std::pair<int, int> inkColumns(const QImage& img, int grayBelow) {
    int left = -1, right = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < grayBelow) {
                if (left < 0) left = x;
                right = x;
            }
    return {left, right};
}

bool hasColour(const QImage& img, const QRect& r, const QColor& c) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}

TEST(GridPainters, PaintersFillTheCellAndDrawInTheirColour) {
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(Qt::black);
    const QRect cell(10, 5, 100, 20);
    {
        QPainter p(&img);
        p.setBrush(QColor(0, 255, 255));
        p.setPen(Qt::black);
        MIGIYOSE(p, cell, QStringLiteral("-1,200"));
    }
    // Filled with the brush, text in red, nothing drawn outside the cell.
    EXPECT_EQ(img.pixelColor(cell.left(), cell.top()), QColor(0, 255, 255));
    EXPECT_TRUE(hasColour(img, cell, QColor(255, 0, 0)));
    EXPECT_EQ(img.pixelColor(cell.right() + 2, cell.center().y()), QColor(0, 0, 0));
    // The text ends 4 pixels left of the cell's right edge.
    for (int x = cell.right() - 2; x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y) ASSERT_EQ(img.pixelColor(x, y), QColor(0, 255, 255));

    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setBrush(Qt::white);
        p.setPen(QColor(0, 0, 255));
        CENTERPAR(p, cell, QString());  // an empty rate still paints its cell
    }
    EXPECT_EQ(img.pixelColor(cell.center()), QColor(255, 255, 255));
}

}  // namespace

// With a large grid font a number that is wider than its cell is drawn smaller, never with
// its first digits cut off at the cell's left edge.
TEST(GridPainters, NumbersShrinkToTheirCellInsteadOfLosingDigits) {
    struct Case {
        const char* text;
        int width;
        bool centred;
    } cases[] = {
        {"1,500", 60, false}, {"3,000", 60, false}, {"-1,234,567", 70, false},
        {"12", 60, false},  // fits: drawn as it is
        {"100.0%", 39, true},
    };
    for (const Case& c : cases) {
        QImage img(100, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QRect cell(20, 2, c.width, 32);
        {
            QPainter p(&img);
            QFont f(QStringLiteral("IPAGothic"));
            f.setPointSize(21);
            p.setFont(f);
            p.setBrush(Qt::white);
            p.setPen(Qt::black);
            if (c.centred)
                CENTERYOSE(p, cell, QString::fromUtf8(c.text));
            else
                MIGIYOSE(p, cell, QString::fromUtf8(c.text));
            EXPECT_EQ(p.font().pointSize(), 21) << "the painter's font is left as it was";
        }
        const auto [left, right] = inkColumns(img, 128);
        ASSERT_GE(left, 0) << c.text;
        EXPECT_GT(left, cell.left()) << c.text << ": ink begins at the cell's edge, so digits were cut";
        EXPECT_LE(right, cell.right()) << c.text;
    }
}

// The texts alone, for a cell its window painted itself (a striped row with the current row's
// box): nothing of the background is painted over but the text, the text is placed and
// coloured as MIGIYOSE and CENTERYOSE place it, and drawn smaller and whole where the cell
// cannot hold it at the painter's size.
TEST(GridPainters, TextsAloneKeepTheCellsBackgroundAndShowWhole) {
    struct Case {
        const char* text;
        bool centred;
        QColor ink;
    } const cases[] = {
        {"-3,000,050,000", false, QColor(255, 0, 0)},
        {"2,999,999,700", false, QColor(0, 0, 0)},
        {"2024/06/01", true, QColor(0, 0, 0)},
    };
    const QColor stripe(233, 243, 243);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QImage img(140, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QRect cell(20, 2, 70, 32);
        {
            QPainter p(&img);
            p.fillRect(cell, stripe);
            QFont f(QStringLiteral("IPAGothic"));
            f.setPointSize(12);
            p.setFont(f);
            p.setBrush(QColor(0, 0, 255));  // a fill would show blue
            p.setPen(Qt::black);
            ASSERT_GT(p.fontMetrics().horizontalAdvance(QString::fromUtf8(c.text)), cell.width());
            if (c.centred)
                CenterYoseText(p, cell, QString::fromUtf8(c.text));
            else
                MigiyoseText(p, cell, QString::fromUtf8(c.text));
            EXPECT_EQ(p.font().pointSize(), 12) << "the painter's font is left as it was";
            EXPECT_EQ(p.pen().color(), c.ink);
        }
        EXPECT_FALSE(hasColour(img, cell, QColor(0, 0, 255)));
        EXPECT_EQ(img.pixelColor(cell.topLeft()), stripe);
        EXPECT_EQ(img.pixelColor(cell.bottomRight()), stripe);
        // The text's strokes in its colour, smoothed at this size: red ones, or dark grey ones.
        bool inked = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor px = img.pixelColor(x, y);
                inked = inked || (c.ink == QColor(255, 0, 0) ? px.red() - px.green() > 100 : qGray(px.rgb()) < 100);
            }
        EXPECT_TRUE(inked);
        const auto [left, right] = inkColumns(img, 160);
        EXPECT_GT(left, cell.left()) << "ink at the cell's left edge: the text's start was cut";
        EXPECT_LT(right, cell.right());
    }
}
