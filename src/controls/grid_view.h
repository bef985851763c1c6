#pragma once
// A view of a StringGrid like the classic string grid: fixed title rows and number columns
// that stay in place, scrolling by whole rows and columns, column widths from the model
// (-1 hides a column and its grid line), one row height, a current cell, no in-place editing,
// and owner drawing of cells through OnDrawCell. Only the cells that change are repainted,
// so typing into a grid of hundreds of rows stays instant.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <functional>

#include "platform/string_grid.h"

class GridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum CellStateFlag { csSelected = 0x1, csFocused = 0x2, csFixed = 0x4 };

    // Draws one cell. The painter is clipped to the cell, its font is the grid's, its brush
    // the cell's default background and its pen the default text colour.
    using DrawCellFn = std::function<void(QPainter& p, const QRect& rect, int col, int row, int state)>;

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    void setGrid(StringGrid* grid);
    StringGrid* grid() const { return grid_; }

    DrawCellFn OnDrawCell;
    // Asked before the user moves the current cell; false refuses the move.
    std::function<bool(int col, int row)> OnSelectCell;
    // Runs before the grid's own key handling; set the key to 0 to consume it.
    std::function<void(int& key, Qt::KeyboardModifiers mods)> OnKeyDown;
    // Runs for every wheel turn over the grid; true when it handled the turn. Unhandled turns
    // move the current row by one.
    std::function<bool(QWheelEvent* e)> OnMouseWheel;

    // Options.
    bool GridLines() const { return gridLines_; }
    void setGridLines(bool on);
    bool ColSizing() const { return colSizing_; }
    void setColSizing(bool on) { colSizing_ = on; }
    // A grid that shows its whole current row as selected repaints the rows, not only the
    // cells, that the current cell leaves and enters.
    bool RowSelect() const { return rowSelect_; }
    void setRowSelect(bool on) { rowSelect_ = on; }
    bool Tabs() const { return tabs_; }
    void setTabs(bool on) { tabs_ = on; }
    QColor FixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& c);
    QColor Color() const { return color_; }
    void setColor(const QColor& c);
    int GridLineWidth() const { return gridLines_ ? 1 : 0; }

    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);
    // Scrolling rows that are fully visible (at least 1).
    int VisibleRowCount() const;

    // Rectangle of a cell in viewport coordinates, without its grid lines; empty when the cell
    // is hidden or scrolled out of view.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false outside the cells.
    bool MouseToCell(const QPoint& pos, int* col, int* row) const;
    // Scrolls so that the cell is visible.
    void MakeVisible(int col, int row);
    // Sum over shown columns of (width + grid line): the width all columns need.
    int ColumnsExtent() const;

    // Moves the current cell as the user would: refused by OnSelectCell, else made current
    // and scrolled into view.
    bool SelectCell(int col, int row);
    // Tab (Shift+Tab with `back`): the next (previous) shown cell that may be selected, on to
    // the first (last) one of the next (previous) row. False at the first or last such cell,
    // where the current cell stays.
    bool TabMove(bool back);

    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos);
    void cellDoubleClicked(int col, int row);
    void focusEntered();
    void focusLeft();
    void topLeftChanged();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

    // Default drawing when OnDrawCell is not set.
    virtual void DrawCell(QPainter& p, const QRect& rect, int col, int row, int state);

private:
    int colExtent(int col) const;
    int rowExtent() const;
    int fixedColsExtent() const;
    int fixedRowsExtent() const;
    int colX(int col) const;  // viewport x of the column, or INT_MIN when scrolled away
    int rowY(int row) const;
    int fullRowsFit() const;
    void updateScrollBars();
    bool moveBy(int key, Qt::KeyboardModifiers mods);
    int nextShownCol(int from, int step) const;
    int sizingColumnAt(const QPoint& pos) const;
    void onCurrentChanged(int col, int row);
    void onDataChanged(const QModelIndex& tl, const QModelIndex& br);
    void onLayoutChanged();
    void onRowsInserted(const QModelIndex& parent, int first, int last);

    QPointer<StringGrid> grid_;
    QList<QMetaObject::Connection> connections_;
    bool gridLines_ = true;
    bool colSizing_ = false;
    bool tabs_ = false;
    bool rowSelect_ = false;
    QColor fixedColor_;
    QColor color_;
    int lastCol_ = -1, lastRow_ = -1;
    int sizingCol_ = -1;
    int sizingStartX_ = 0;
};
