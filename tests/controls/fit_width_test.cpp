// Widths that grow with the font: room shared among growing columns, the columns a fit may
// change and the widths it stores, and the width that holds at a font what the layout held
// at the default one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "controls/fit_width.h"
#include "platform/string_grid.h"

using namespace fitwidth;

namespace {

QFont sized(int points) {
    QFont f = QApplication::font();
    f.setPointSize(points);
    return f;
}

TEST(FitWidth, RoomIsSharedInProportionAndNeverBeyondWhatIsAsked) {
    struct Case {
        QList<int> asked;
        int room;
        QList<int> given;
    } cases[] = {
        {{10, 20}, 100, {10, 20}},  // room for all
        {{10, 30}, 20, {5, 15}},    // in proportion
        {{10, -3}, 5, {5, 0}},      // nothing asked, nothing given
        {{0, 0}, -5, {0, 0}},       // nothing asked, no room: no division by nothing
        {{10, 10}, 0, {0, 0}},
        {{10, 10}, -4, {0, 0}},     // the window is already wider than the room
        {{1, 1, 1}, 2, {0, 0, 0}},  // shares round down: never more than the room
    };
    for (const Case& c : cases) EXPECT_EQ(shareRoom(c.asked, c.room), c.given) << c.room;
}

// A column at its layout width grows to its text and title; a width the user set stays and is
// stored as set; a grown column is stored at its layout width, and goes back to it at the
// default font. A hidden column stays hidden.
TEST(FitWidth, GridColumnsGrowOnlyWhereTheLayoutsWidthStands) {
    StringGrid grid(4, 2);
    grid.setRowCells(0, {"単価", "単価", "単価", "単価"});
    const QList<int> widths = {60, 70, -1, 60};
    for (int c = 0; c < 4; ++c) grid.setColWidth(c, widths[c]);
    const QString figure = QStringLiteral("1,250");
    GridColumns fit({{0, 60, {figure}, kRightAligned}, {1, 60, {figure}, kRightAligned},
                     {2, 60, {figure}, kRightAligned}, {3, 60, {}, kRightAligned}});
    const QFontMetrics large(sized(21));
    fit.fit(grid, sized(21));
    const int grown = std::max(60, large.horizontalAdvance(figure) + kRightAligned);
    ASSERT_GT(grown, 60);
    EXPECT_EQ(grid.colWidth(0), grown);
    EXPECT_EQ(grid.colWidth(1), 70);  // the user's
    EXPECT_EQ(grid.colWidth(2), -1);
    EXPECT_EQ(grid.colWidth(3), std::max(60, large.horizontalAdvance("単価") + kCentred));  // its title
    EXPECT_EQ(fit.storedWidths(grid), (QList<int>{60, 70, -1, 60}));
    EXPECT_EQ(fit.grownBy(grid), grown - 60 + grid.colWidth(3) - 60);

    // Refitting keeps a grown column fitted; at the default font it is the layout's again.
    fit.fit(grid, sized(21));
    EXPECT_EQ(grid.colWidth(0), grown);
    fit.fit(grid, sized(kDefaultPointSize));
    EXPECT_EQ(grid.colWidth(0), 60);
    fit.fit(grid, sized(21));
    // Dragged by the user: stored and kept as dragged.
    grid.setColWidth(0, grown + 9);
    fit.fit(grid, sized(kDefaultPointSize));
    EXPECT_EQ(grid.colWidth(0), grown + 9);
    EXPECT_EQ(fit.storedWidth(grid, 0), grown + 9);

    // With room for only part of the growth, the columns share it.
    StringGrid narrow(2, 2);
    narrow.setColWidth(0, 60);
    narrow.setColWidth(1, 60);
    QList<GridColumns::Column> untitled = {{0, 60, {figure}, kRightAligned}, {1, 60, {figure}, kRightAligned}};
    for (GridColumns::Column& c : untitled) c.title = false;
    GridColumns shared(untitled);
    shared.fit(narrow, sized(21), 20);
    EXPECT_EQ(narrow.colWidth(0) + narrow.colWidth(1), 140);
    EXPECT_EQ(shared.grownBy(narrow), 20);
}

// Where the room is below none (the window cannot hold even the layout's widths), a column
// that gives room narrows by what is missing, never below its least width nor its title's;
// it is stored at its layout width and counted as negative growth. Columns that only grow
// stay at their layout widths.
TEST(FitWidth, AColumnThatGivesRoomNarrowsWhereTheLayoutDoesNotFit) {
    StringGrid grid(2, 2);
    grid.setRowCells(0, {"摘要", "単価"});
    grid.setColWidth(0, 300);
    grid.setColWidth(1, 40);
    QList<GridColumns::Column> cols = {{0, 300}, {1, 40}};
    cols[0].least = 150;
    GridColumns fit(cols);
    ASSERT_GT(QFontMetrics(sized(21)).horizontalAdvance("単価") + kCentred, 40);
    fit.fit(grid, sized(21), -40);
    EXPECT_EQ(grid.colWidth(0), 260);
    EXPECT_EQ(grid.colWidth(1), 40);  // no room to grow for its title
    EXPECT_EQ(fit.grownBy(grid), -40);
    EXPECT_EQ(fit.storedWidths(grid), (QList<int>{300, 40}));
    fit.fit(grid, sized(21), -400);
    EXPECT_EQ(grid.colWidth(0), 150);  // its least
    fit.fit(grid, sized(kDefaultPointSize), 0);
    EXPECT_EQ(grid.colWidth(0), 300);  // room again: the layout's
    // Its title stays whole.
    cols[0].least = 10;
    GridColumns titled(cols);
    titled.fit(grid, sized(21), -400);
    EXPECT_EQ(grid.colWidth(0), QFontMetrics(sized(21)).horizontalAdvance("摘要") + kCentred);
}

// What a column of free text held at the default font it holds at a larger one; at the
// default font the layout's width stands.
TEST(FitWidth, HeldAtDefaultKeepsWhatTheLayoutHeld) {
    const QString tel = QStringLiteral("06-123-4567");
    const QFont base = sized(kDefaultPointSize);
    ASSERT_LE(QFontMetrics(base).horizontalAdvance(tel) + kLeftAligned, 85);
    EXPECT_EQ(heldAtDefault(85, base, tel), 85);
    for (int points : {12, 16, 21}) {
        const QFont f = sized(points);
        EXPECT_GE(heldAtDefault(85, f, tel), QFontMetrics(f).horizontalAdvance(tel) + kLeftAligned) << points;
    }
}

// The widest figure a column holds at the default font fits it there whatever the size of the
// font it is asked for.
TEST(FitWidth, WidestFigureFitsAtTheDefaultFont) {
    const QFontMetrics fm(sized(kDefaultPointSize));
    for (int width : {35, 60, 80}) {
        const QString figure = widestFigure(width, sized(21), kRightAligned, 2);
        ASSERT_FALSE(figure.isEmpty()) << width;
        EXPECT_TRUE(figure.endsWith(".99")) << figure.toStdString();
        EXPECT_LE(fm.horizontalAdvance(figure) + kRightAligned, width) << figure.toStdString();
    }
    EXPECT_EQ(widestFigure(3, sized(21), kRightAligned), QString());
}

}  // namespace
