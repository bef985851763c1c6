/*
 * Tests GridView drawing a StringGrid. It checks cell rectangles built from column widths plus
 * one-pixel grid lines, and scrolling that keeps the title row and brings the current cell into
 * view. It also covers moving with keys, clicks and the wheel through the hooks OnSelectCell,
 * OnKeyDown and OnMouseWheel, and resizing a column by dragging its title edge. Other tests check
 * that a repaint is limited to the cells that changed. `ShownGrid` gives each test a visible
 * 5-column, 300-row grid with 50-pixel columns and 20-pixel rows, and counts every OnDrawCell
 * call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "controls/grid_view.h"

namespace {

struct ShownGrid {
    // Five columns and 300 rows: the first argument is the column count.
    StringGrid grid{5, 300};
    GridView view;
    int drawCalls = 0;
    ShownGrid() {
        grid.setRowHeight(20);
        for (int c = 0; c < 5; ++c) grid.setColWidth(c, 50);
        view.setGrid(&grid);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Each call bumps `drawCalls`, which lets the repaint tests count exactly which cells were
        // drawn; the last argument is ignored.
        view.OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row, int) {
            ++drawCalls;
            p.fillRect(r, Qt::white);
            p.drawText(r, grid.cell(c, row));
        };
        view.resize(300, 200);
        view.show();
        view.activateWindow();
        // Waiting for exposure keeps later draw counts from including the first paint.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
    }
};

TEST(GridView, CellRectsFollowWidthsAndFixedCells) {
    ShownGrid g;
    const int x0 = 0;
    EXPECT_EQ(g.view.CellRect(0, 0), QRect(x0, 0, 50, 20));
    // Each column and row adds one pixel for its grid line: column 1 starts at 50 + 1 = 51, and
    // row 1 starts at 20 + 1 = 21.
    EXPECT_EQ(g.view.CellRect(1, 1), QRect(51, 21, 50, 20));
    g.grid.setColWidth(2, -1);  // hidden: no cell, no grid line
    EXPECT_TRUE(g.view.CellRect(2, 1).isEmpty());
    EXPECT_EQ(g.view.CellRect(3, 1), QRect(102, 21, 50, 20));
    g.grid.setColWidth(2, 0);  // zero wide: just its grid line
    // A zero-wide column still takes its one-pixel line, so column 3 starts at 51 + 51 + 1 = 103.
    EXPECT_EQ(g.view.CellRect(3, 1), QRect(103, 21, 50, 20));
    int c = -1, r = -1;
    // x 110 falls in column 3 (103 to 152), and y 45 falls in row 2 (42 to 61).
    ASSERT_TRUE(g.view.MouseToCell(QPoint(110, 45), &c, &r));
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g.view.ColumnsExtent(), 4 * 51 + 1);
}

TEST(GridView, ScrollingKeepsFixedRowsAndShowsTheCurrentCell) {
    ShownGrid g;
    g.grid.setCurrent(1, 250);
    // Making row 250 current scrolls it into view. With a 200-pixel view and 21-pixel rows, the
    // top row ends up just above it.
    EXPECT_GT(g.view.TopRow(), 200);
    EXPECT_LE(g.view.TopRow(), 250);
    EXPECT_FALSE(g.view.CellRect(1, 250).isEmpty());
    EXPECT_EQ(g.view.CellRect(1, 0).top(), 0);  // the title row stays
    // Row 5 is scrolled out of view, so it has no rectangle, while the title row stays at the top.
    EXPECT_TRUE(g.view.CellRect(1, 5).isEmpty());
    g.grid.setCurrent(1, 3);
    EXPECT_EQ(g.view.TopRow(), 3);
}

TEST(GridView, KeysMoveTheCurrentCellAndSkipHiddenColumns) {
    ShownGrid g;
    g.grid.setColWidth(2, -1);
    g.grid.setCurrent(1, 1);
    QTest::keyClick(&g.view, Qt::Key_Right);
    EXPECT_EQ(g.grid.Col(), 3);
    QTest::keyClick(&g.view, Qt::Key_Left);
    EXPECT_EQ(g.grid.Col(), 1);
    QTest::keyClick(&g.view, Qt::Key_Left);  // not into the fixed column
    EXPECT_EQ(g.grid.Col(), 1);
    QTest::keyClick(&g.view, Qt::Key_Up);  // not into the title row
    EXPECT_EQ(g.grid.Row(), 1);
    QTest::keyClick(&g.view, Qt::Key_Down);
    EXPECT_EQ(g.grid.Row(), 2);

    // Refused cells are not entered.
    g.view.OnSelectCell = [](int c, int) { return c != 4; };
    g.grid.setCurrent(3, 2);
    QTest::keyClick(&g.view, Qt::Key_Right);
    EXPECT_EQ(g.grid.Col(), 3);

    // Tab moves between cells when enabled, wrapping to the next row.
    g.view.OnSelectCell = nullptr;
    g.view.setTabs(true);
    g.grid.setCurrent(4, 2);
    // Tab from the last column wraps to column 1 of the next row, skipping the fixed column 0.
    QTest::keyClick(&g.view, Qt::Key_Tab);
    EXPECT_EQ(g.grid.Col(), 1);
    EXPECT_EQ(g.grid.Row(), 3);

    // The key hook runs first.
    g.view.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down) key = 0;
    };
    QTest::keyClick(&g.view, Qt::Key_Down);
    EXPECT_EQ(g.grid.Row(), 3);
}

TEST(GridView, ClickSelectsUnlessRefused) {
    ShownGrid g;
    g.view.OnSelectCell = [](int c, int) { return c != 4; };
    g.grid.setCurrent(1, 1);
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, Qt::NoModifier, g.view.CellRect(3, 4).center());
    EXPECT_EQ(g.grid.Col(), 3);
    EXPECT_EQ(g.grid.Row(), 4);
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, Qt::NoModifier, g.view.CellRect(4, 5).center());
    EXPECT_EQ(g.grid.Col(), 3);
    EXPECT_EQ(g.grid.Row(), 4);
}

TEST(GridView, ColumnsResizeByDraggingTheTitleEdge) {
    ShownGrid g;
    g.view.setColSizing(true);
    const QRect title = g.view.CellRect(1, 0);
    const QPoint edge(title.right() + 1, title.center().y());
    QTest::mousePress(g.view.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    // Built by hand so that the move carries the held left button. The drag adds 30 pixels, taking
    // the column from 50 to 80.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(30, 0)), QPointF(g.view.viewport()->mapToGlobal(edge + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.view.viewport(), &move);
    QTest::mouseRelease(g.view.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    EXPECT_EQ(g.grid.colWidth(1), 80);
}

TEST(GridView, ChangingOneCellRepaintsOnlyThatCell) {
    ShownGrid g;
    g.drawCalls = 0;
    g.view.viewport()->repaint();
    const int full = g.drawCalls;
    // Only the visible rows are drawn: about 200 / 21 rows of 5 cells each.
    EXPECT_GT(full, 20);
    EXPECT_LT(full, 80);  // only visible cells are drawn, not 1500
    g.drawCalls = 0;
    g.grid.setCell(2, 3, QStringLiteral("x"));
    QApplication::processEvents();
    // Changing one cell repaints that cell, with room for at most one more.
    EXPECT_GE(g.drawCalls, 1);
    EXPECT_LE(g.drawCalls, 2);
}

// Rows a source gives as "col:row".
struct NumberedRows : GridRowSource {
    QString sourceCell(int col, int row) const override { return QStringLiteral("%1:%2").arg(col).arg(row); }
};

TEST(GridView, RowsAddedBelowTheScreenRepaintOnlyTheScrollBar) {
    ShownGrid g;
    g.grid.setRowSource(std::make_shared<NumberedRows>());
    QApplication::processEvents();
    const int max = g.view.verticalScrollBar()->maximum();
    g.drawCalls = 0;
    // Appending 200 rows below the visible area draws no cell and only raises the scroll bar's
    // maximum by 200.
    g.grid.releaseRows(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(g.drawCalls, 0);
    EXPECT_EQ(g.grid.RowCount(), 500);
    EXPECT_EQ(g.view.verticalScrollBar()->maximum(), max + 200);
    EXPECT_EQ(g.grid.cell(2, 499), QStringLiteral("2:499"));

    // Rows on screen that read their cells anew are painted again, and only they.
    g.grid.setCell(1, 3, QStringLiteral("kept"));
    QApplication::processEvents();
    g.drawCalls = 0;
    // Rows 3 and 4 are read again from the source, which drops the value set by `setCell`. Only
    // those two rows of 5 cells are redrawn.
    g.grid.releaseRows(3, 2);
    QApplication::processEvents();
    EXPECT_EQ(g.grid.cell(1, 3), QStringLiteral("1:3"));
    EXPECT_GE(g.drawCalls, 10);
    EXPECT_LE(g.drawCalls, 15);

    // At the end of the list the added rows come into view: the grid is painted.
    g.view.SelectCell(1, g.grid.RowCount() - 1);
    QApplication::processEvents();
    g.drawCalls = 0;
    g.grid.releaseRows(500, 3);
    QApplication::processEvents();
    EXPECT_GT(g.drawCalls, 20);
    EXPECT_EQ(g.view.verticalScrollBar()->maximum(), max + 203);
}

TEST(GridView, WheelMovesTheCurrentRowUnlessHooked) {
    ShownGrid g;
    g.grid.setCurrent(1, 5);
    // A -120 delta is one notch, which moves the current row down by one.
    QWheelEvent down(QPointF(10, 30), QPointF(10, 30), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.view.viewport(), &down);
    EXPECT_EQ(g.grid.Row(), 6);
    // Returning true from the hook consumes the wheel event, so the row stays where it was.
    g.view.OnMouseWheel = [](QWheelEvent*) { return true; };
    QApplication::sendEvent(g.view.viewport(), &down);
    EXPECT_EQ(g.grid.Row(), 6);
}

}  // namespace
