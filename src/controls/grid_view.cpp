/*
 * Draws a StringGrid model in a scrolling area. Fixed rows and columns stay at the top and left,
 * and the rest scroll, with the scroll bars counting rows and columns, not pixels, past the fixed
 * ones. colExtent, colX, rowY, CellRect and MouseToCell turn indexes into pixels from the model's
 * column widths, its single row height and the grid line width; a negative column width hides a
 * column. The current cell lives in the model, and the view keeps the last one it showed
 * (lastCol_, lastRow_) so it can repaint it when the cell moves. Keys, wheel and mouse move the
 * current cell through SelectCell, which the OnSelectCell hook can refuse. OnDrawCell, OnKeyDown
 * and OnMouseWheel let the owning window take over painting and input.
 */
#include "controls/grid_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <climits>

#include "controls/grid_painters.h"

namespace {
constexpr int kSizingSlack = 3;  // pixels either side of a column edge that start a resize
}

GridView::GridView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Fixed cells take the Button colour and the other cells the Base colour, until the owner sets
    // its own.
    fixedColor_ = palette().color(QPalette::Button);
    color_ = palette().color(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole exposed area before drawing, so Qt need not clear it. Mouse
    // tracking lets the cursor change over column edges with no button held.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // Both bars count whole rows and columns, so any change of value repaints everything and
    // reports the new top-left.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        viewport()->update();
        emit topLeftChanged();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        viewport()->update();
        emit topLeftChanged();
    });
}

GridView::~GridView() = default;

void GridView::setGrid(StringGrid* grid) {
    if (grid == grid_) return;
    // Signals from the previous model are cut off so they no longer reach this view. Setting the
    // same model again does nothing.
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    grid_ = grid;
    if (grid_) {
        connections_ << connect(grid_, &StringGrid::currentChanged, this, &GridView::onCurrentChanged);
        connections_ << connect(grid_, &QAbstractItemModel::dataChanged, this, &GridView::onDataChanged);
        connections_ << connect(grid_, &QAbstractItemModel::modelReset, this, &GridView::onLayoutChanged);
        connections_ << connect(grid_, &QAbstractItemModel::rowsInserted, this, &GridView::onRowsInserted);
        connections_ << connect(grid_, &QAbstractItemModel::rowsRemoved, this, &GridView::onLayoutChanged);
        connections_ << connect(grid_, &StringGrid::columnWidthChanged, this, &GridView::onLayoutChanged);
        connections_ << connect(grid_, &StringGrid::rowHeightChanged, this, &GridView::onLayoutChanged);
        // Seeded so that the first currentChanged repaints the cell that was current before it.
        lastCol_ = grid_->Col();
        lastRow_ = grid_->Row();
    }
    // Also runs for a null model, which resets both bars to 0.
    onLayoutChanged();
}

void GridView::setGridLines(bool on) {
    if (on == gridLines_) return;
    gridLines_ = on;
    onLayoutChanged();
}

void GridView::setFixedColor(const QColor& c) {
    if (c == fixedColor_) return;
    fixedColor_ = c;
    viewport()->update();
}

void GridView::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    viewport()->update();
}

// ---------------------------------------------------------------- geometry

int GridView::colExtent(int col) const {
    // A hidden column takes no pixels, not even its grid line. A width of 64 with a 1-pixel line
    // gives 65.
    const int w = grid_ ? grid_->colWidth(col) : 0;
    return w < 0 ? 0 : w + GridLineWidth();
}

// Every row has the same height.
int GridView::rowExtent() const { return (grid_ ? grid_->rowHeight() : 0) + GridLineWidth(); }

int GridView::fixedColsExtent() const {
    int x = 0;
    if (!grid_) return 0;
    for (int c = 0; c < qMin(grid_->FixedCols(), grid_->ColCount()); ++c) x += colExtent(c);
    return x;
}

int GridView::fixedRowsExtent() const {
    if (!grid_) return 0;
    return qMin(grid_->FixedRows(), grid_->RowCount()) * rowExtent();
}

// First scrolling row on screen: with 1 fixed row and a bar value of 10 this is row 11.
int GridView::TopRow() const { return (grid_ ? grid_->FixedRows() : 0) + verticalScrollBar()->value(); }
int GridView::LeftCol() const { return (grid_ ? grid_->FixedCols() : 0) + horizontalScrollBar()->value(); }

void GridView::setTopRow(int row) {
    if (!grid_) return;
    verticalScrollBar()->setValue(row - grid_->FixedRows());
}

void GridView::setLeftCol(int col) {
    if (!grid_) return;
    horizontalScrollBar()->setValue(col - grid_->FixedCols());
}

// Returns INT_MIN for columns out of range or scrolled off to the left. Columns past the right
// edge still get their x.
int GridView::colX(int col) const {
    if (!grid_ || col < 0 || col >= grid_->ColCount()) return INT_MIN;
    int x = 0;
    if (col < grid_->FixedCols()) {
        for (int c = 0; c < col; ++c) x += colExtent(c);
        return x;
    }
    const int left = LeftCol();
    if (col < left) return INT_MIN;
    x = fixedColsExtent();
    for (int c = left; c < col; ++c) x += colExtent(c);
    return x;
}

int GridView::rowY(int row) const {
    if (!grid_ || row < 0 || row >= grid_->RowCount()) return INT_MIN;
    if (row < grid_->FixedRows()) return row * rowExtent();
    const int top = TopRow();
    if (row < top) return INT_MIN;
    return fixedRowsExtent() + (row - top) * rowExtent();
}

// Gives an empty rectangle for a hidden column, for a cell scrolled out, and for a cell starting
// past the viewport's right or bottom edge. The rectangle does not include the grid lines.
QRect GridView::CellRect(int col, int row) const {
    if (!grid_) return QRect();
    const int w = grid_->colWidth(col);
    if (w < 0) return QRect();
    const int x = colX(col);
    const int y = rowY(row);
    if (x == INT_MIN || y == INT_MIN) return QRect();
    const QSize vs = viewport()->size();
    if (x >= vs.width() || y >= vs.height()) return QRect();
    return QRect(x, y, w, grid_->rowHeight());
}

// The row comes from dividing by the row extent. With an extent of 20, 1 fixed row and TopRow 11,
// y = 65 gives 11 + (65 - 20) / 20 = 13. Columns are searched among the fixed ones first, then
// from LeftCol.
bool GridView::MouseToCell(const QPoint& pos, int* col, int* row) const {
    if (!grid_) return false;
    int r = -1;
    if (pos.y() < 0) return false;
    if (pos.y() < fixedRowsExtent()) {
        r = pos.y() / rowExtent();
    } else {
        r = TopRow() + (pos.y() - fixedRowsExtent()) / rowExtent();
    }
    if (r < 0 || r >= grid_->RowCount()) return false;
    int c = -1;
    int x = 0;
    for (int k = 0; k < grid_->FixedCols() && k < grid_->ColCount(); ++k) {
        if (pos.x() >= x && pos.x() < x + colExtent(k)) c = k;
        x += colExtent(k);
    }
    if (c < 0) {
        for (int k = LeftCol(); k < grid_->ColCount(); ++k) {
            if (colExtent(k) > 0 && pos.x() >= x && pos.x() < x + colExtent(k)) {
                c = k;
                break;
            }
            x += colExtent(k);
        }
    }
    if (c < 0) return false;
    if (col) *col = c;
    if (row) *row = r;
    return true;
}

int GridView::fullRowsFit() const {
    const int avail = viewport()->height() - fixedRowsExtent();
    const int ext = rowExtent();
    // At least 1, even when the viewport is shorter than one row, so paging and the vertical range
    // always move.
    return qMax(1, ext > 0 ? avail / ext : 1);
}

int GridView::VisibleRowCount() const {
    if (!grid_) return 0;
    // Also limited by the rows left below TopRow.
    return qMax(0, qMin(fullRowsFit(), grid_->RowCount() - TopRow()));
}

int GridView::ColumnsExtent() const {
    int x = 0;
    if (!grid_) return 0;
    for (int c = 0; c < grid_->ColCount(); ++c) x += colExtent(c);
    return x;
}

void GridView::updateScrollBars() {
    if (!grid_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const int full = fullRowsFit();
    const int scrolling = qMax(0, grid_->RowCount() - grid_->FixedRows());
    verticalScrollBar()->setPageStep(full);
    // Example: 50 rows, 1 fixed, 20 that fit gives a maximum of 49 - 20 = 29, so the last row is
    // on the bottom line.
    verticalScrollBar()->setRange(0, qMax(0, scrolling - full));

    const int avail = viewport()->width() - fixedColsExtent();
    int left = grid_->ColCount();
    int used = 0;
    // Collects columns from the right while they fit beside the fixed columns. With 1 fixed
    // column, columns 1 to 9 at 100 px each and 350 px free, columns 7 to 9 fit, so the maximum is
    // 6 and LeftCol stops at 7.
    while (left > grid_->FixedCols() && used + colExtent(left - 1) <= avail) {
        used += colExtent(left - 1);
        --left;
    }
    const int hmax = qMax(0, left - grid_->FixedCols());
    horizontalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setRange(0, hmax);
}

void GridView::MakeVisible(int col, int row) {
    if (!grid_) return;
    // Scrolls no more than needed: a row above the top becomes the top, and a row below becomes
    // the last full row.
    if (row >= grid_->FixedRows() && row < grid_->RowCount()) {
        const int top = TopRow();
        const int full = fullRowsFit();
        if (row < top)
            setTopRow(row);
        else if (row >= top + full)
            setTopRow(row - full + 1);
    }
    if (col >= grid_->FixedCols() && col < grid_->ColCount() && grid_->colWidth(col) >= 0) {
        if (col < LeftCol()) {
            setLeftCol(col);
        } else {
            const int avail = viewport()->width();
            // Scrolls one column at a time until the column's right edge is in view.
            while (LeftCol() < col) {
                const int x = colX(col);
                if (x != INT_MIN && x + grid_->colWidth(col) <= avail) break;
                const int before = LeftCol();
                setLeftCol(before + 1);
                // The bar stopped at its maximum, so scrolling further cannot help.
                if (LeftCol() == before) break;
            }
        }
    }
}

void GridView::InvalidateCell(int col, int row) {
    const QRect r = CellRect(col, row);
    // Widened by the line width so that the lines to the right of and below the cell are repainted
    // too.
    if (!r.isEmpty()) viewport()->update(r.adjusted(0, 0, GridLineWidth(), GridLineWidth()));
}

void GridView::InvalidateRow(int row) {
    const int y = rowY(row);
    if (y == INT_MIN) return;
    viewport()->update(QRect(0, y, viewport()->width(), rowExtent()));
}

// ---------------------------------------------------------------- model signals

void GridView::onCurrentChanged(int col, int row) {
    // The old cell is invalidated before MakeVisible can scroll, while its rectangle is still
    // where it was painted. With rowSelect_ whole rows are repainted.
    if (rowSelect_)
        InvalidateRow(lastRow_);
    else
        InvalidateCell(lastCol_, lastRow_);
    lastCol_ = col;
    lastRow_ = row;
    MakeVisible(col, row);
    if (rowSelect_)
        InvalidateRow(row);
    else
        InvalidateCell(col, row);
}

void GridView::onDataChanged(const QModelIndex& tl, const QModelIndex& br) {
    // Invalid indexes repaint everything and a single index repaints its cell. A range repaints
    // the band of rows it covers that are on screen, across the full width.
    if (!tl.isValid() || !br.isValid()) {
        viewport()->update();
        return;
    }
    if (tl == br) {
        InvalidateCell(tl.column(), tl.row());
        return;
    }
    const int top = qMax(tl.row(), 0);
    const int bottom = br.row();
    int y0 = INT_MAX, y1 = INT_MIN;
    for (int r = top; r <= bottom; ++r) {
        const int y = rowY(r);
        if (y == INT_MIN) continue;
        // Rows are in screen order, so the first row below the viewport ends the search.
        if (y >= viewport()->height()) break;
        y0 = qMin(y0, y);
        y1 = qMax(y1, y + rowExtent());
    }
    if (y0 < y1) viewport()->update(QRect(0, y0, viewport()->width(), y1 - y0));
}

void GridView::onLayoutChanged() {
    updateScrollBars();
    if (grid_) {
        // The current cell is read again, since rows or columns may have gone.
        lastCol_ = grid_->Col();
        lastRow_ = grid_->Row();
    }
    viewport()->update();
}

void GridView::onRowsInserted(const QModelIndex&, int first, int) {
    // A long list that is read a part at a time grows below the rows on screen: only the
    // scroll bar changes then, and repainting every cell at each part would cost more than
    // reading it.
    if (grid_ && first > TopRow() + fullRowsFit()) {
        updateScrollBars();
        return;
    }
    onLayoutChanged();
}

void GridView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The viewport size decides how many rows and columns fit, and so the scroll ranges.
    updateScrollBars();
}

// Positions come from the scroll values at paint time, so pixel deltas are not used.
void GridView::scrollContentsBy(int, int) { viewport()->update(); }

// ---------------------------------------------------------------- painting

void GridView::DrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    // The highlight appears only on the current cell while the view has focus. Otherwise the brush
    // and pen paintEvent set are used.
    if ((state & csSelected) && (state & csFocused)) {
        p.setBrush(palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
    }
    p.fillRect(rect, p.brush());
    DrawTextAt(p, rect, QPoint(rect.x() + 2, rect.y() + 2), grid_->cell(col, row));
}

// Fills the exposed area, then paints the fixed rows, then the rows from TopRow until past the
// bottom. In each row it paints the fixed columns, then columns from LeftCol until past the right
// edge. Cells outside the exposed area are skipped.
void GridView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect area = e->rect();
    p.fillRect(area, color_);
    if (!grid_) return;
    p.setFont(font());
    const int rows = grid_->RowCount();
    const int cols = grid_->ColCount();
    const int fr = grid_->FixedRows();
    const int fc = grid_->FixedCols();
    const int lw = GridLineWidth();
    const QColor lineColor = gridcolors::clSilver;
    const QColor fixedLine = palette().color(QPalette::Dark);

    auto paintRow = [&](int r, int y) {
        if (y + rowExtent() <= area.top() || y > area.bottom()) return;
        auto paintCell = [&](int c, int x) {
            const int w = grid_->colWidth(c);
            if (w < 0) return;
            const QRect rect(x, y, w, grid_->rowHeight());
            if (!rect.adjusted(0, 0, lw, lw).intersects(area)) return;
            // A cell is fixed if its row or its column is fixed. Only cells in the scrolling part
            // can be the selected cell.
            const bool fixed = r < fr || c < fc;
            int state = 0;
            if (fixed) state |= csFixed;
            if (!fixed && c == grid_->Col() && r == grid_->Row()) {
                state |= csSelected;
                if (hasFocus()) state |= csFocused;
            }
            // Save and restore keep whatever OnDrawCell or DrawCell changes (brush, pen, font,
            // clip) from reaching the next cell or the grid lines.
            p.save();
            p.setClipRect(rect);
            p.setBrush(fixed ? fixedColor_ : color_);
            p.setPen(palette().color(QPalette::Text));
            if (OnDrawCell)
                OnDrawCell(p, rect, c, r, state);
            else
                DrawCell(p, rect, c, r, state);
            p.restore();
            // The lines are drawn after the cell's clip is gone, in the pixel column to the right
            // and the pixel row below the cell, which colExtent reserves.
            if (lw > 0) {
                p.setPen(fixed ? fixedLine : lineColor);
                p.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
                p.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
            }
        };
        int x = 0;
        for (int c = 0; c < fc && c < cols; ++c) {
            paintCell(c, x);
            x += colExtent(c);
        }
        for (int c = LeftCol(); c < cols && x < viewport()->width(); ++c) {
            paintCell(c, x);
            x += colExtent(c);
        }
    };

    int y = 0;
    for (int r = 0; r < fr && r < rows; ++r) {
        paintRow(r, y);
        y += rowExtent();
    }
    for (int r = TopRow(); r < rows && y < viewport()->height(); ++r) {
        paintRow(r, y);
        y += rowExtent();
    }
}

// ---------------------------------------------------------------- keys

int GridView::nextShownCol(int from, int step) const {
    // Skips hidden columns in the direction of step. Returns -1 on reaching the fixed columns or
    // the end; grid_ must not be null.
    int c = from + step;
    while (c >= grid_->FixedCols() && c < grid_->ColCount() && grid_->colWidth(c) < 0) c += step;
    if (c < grid_->FixedCols() || c >= grid_->ColCount()) return -1;
    return c;
}

bool GridView::SelectCell(int col, int row) {
    if (!grid_) return false;
    if (col < 0 || row < 0 || col >= grid_->ColCount() || row >= grid_->RowCount()) return false;
    // The range check comes first, then the owner's hook may refuse, and only then does the
    // model's current cell change.
    if (OnSelectCell && !OnSelectCell(col, row)) return false;
    grid_->setCurrent(col, row);
    MakeVisible(col, row);
    return true;
}

// Walks the cells in reading order, passing over cells that are hidden or refused. Returns false
// once the row leaves the scrolling rows, so focus can move on.
bool GridView::TabMove(bool back) {
    if (!grid_) return false;
    const int step = back ? -1 : 1;
    const int fr = grid_->FixedRows();
    int row = grid_->Row();
    int c = grid_->Col();
    // Cells the grid refuses (computed columns) are passed over like hidden ones.
    while (row >= fr && row < grid_->RowCount()) {
        c = nextShownCol(c, step);
        if (c < 0) {
            row += step;
            // Starts just outside the row, so the next nextShownCol lands on its first or last
            // shown column.
            c = back ? grid_->ColCount() : grid_->FixedCols() - 1;
            continue;
        }
        if (SelectCell(c, row)) return true;
    }
    return false;
}

// Navigation keys return true even at an edge where nothing moves, so the key is not passed on.
// Tab and Shift+Tab return false past the last cell.
bool GridView::moveBy(int key, Qt::KeyboardModifiers mods) {
    if (!grid_) return false;
    const int col = grid_->Col();
    const int row = grid_->Row();
    const int fr = grid_->FixedRows();
    const int last = grid_->RowCount() - 1;
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
        case Qt::Key_Up:
            // Up stops at the first scrolling row, never entering the fixed rows.
            if (row > fr) SelectCell(col, row - 1);
            return true;
        case Qt::Key_Down:
            if (row < last) SelectCell(col, row + 1);
            return true;
        case Qt::Key_PageUp:
            // Pages move by the number of full rows on screen, clamped to the scrolling rows.
            SelectCell(col, qMax(fr, row - fullRowsFit()));
            return true;
        case Qt::Key_PageDown:
            SelectCell(col, qMin(last, row + fullRowsFit()));
            return true;
        case Qt::Key_Home:
            // Ctrl+Home goes to the first row in the same column. Home goes to the first shown
            // column in the same row.
            if (ctrl)
                SelectCell(col, fr);
            else if (int c = nextShownCol(grid_->FixedCols() - 1, 1); c >= 0)
                SelectCell(c, row);
            return true;
        case Qt::Key_End:
            if (ctrl)
                SelectCell(col, last);
            else if (int c = nextShownCol(grid_->ColCount(), -1); c >= 0)
                SelectCell(c, row);
            return true;
        case Qt::Key_Left:
            if (int c = nextShownCol(col, -1); c >= 0) SelectCell(c, row);
            return true;
        case Qt::Key_Right:
            if (int c = nextShownCol(col, 1); c >= 0) SelectCell(c, row);
            return true;
        case Qt::Key_Tab:
            return TabMove(false);  // false past the last cell: on to the next control
        case Qt::Key_Backtab:
            return TabMove(true);
        default:
            return false;
    }
}

bool GridView::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Without Ctrl or Alt, QWidget::event would use Tab and Shift+Tab to move focus before
        // keyPressEvent is called, so they are handled here. Shift+Tab becomes Backtab.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            int key = (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier)) ? int(Qt::Key_Backtab)
                                                                                          : k->key();
            if (OnKeyDown) {
                OnKeyDown(key, k->modifiers());
                // A hook that sets the key to 0 has taken the key.
                if (key == 0) {
                    k->accept();
                    return true;
                }
            }
            // With tabs_ on, Tab moves between cells. At the end it falls through to the base
            // class, which moves focus.
            if (tabs_ && moveBy(key, k->modifiers())) {
                k->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(e);
}

void GridView::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    // Only these four modifiers are passed on, so keypad and similar flags do not affect the hook
    // or moveBy.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (OnKeyDown) {
        OnKeyDown(key, mods);
        if (key == 0) {
            e->accept();
            return;
        }
    }
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && moveBy(key, mods)) {
        e->accept();
        return;
    }
    // Keys not handled are ignored so that they reach the parent.
    e->ignore();
}

// ---------------------------------------------------------------- mouse

int GridView::sizingColumnAt(const QPoint& pos) const {
    // Edges can be dragged only in the fixed rows and only while colSizing_ is on. A column
    // matches within 3 px of its right edge, so an edge at 100 matches x 97 to 103; a later column
    // overrides an earlier one.
    if (!grid_ || !colSizing_ || pos.y() >= fixedRowsExtent()) return -1;
    int x = 0;
    auto test = [&](int c) -> bool {
        const int w = grid_->colWidth(c);
        if (w < 0) return false;
        const int edge = x + w;
        x += colExtent(c);
        return qAbs(pos.x() - edge) <= kSizingSlack;
    };
    int found = -1;
    for (int c = 0; c < grid_->FixedCols() && c < grid_->ColCount(); ++c)
        if (test(c)) found = c;
    for (int c = LeftCol(); c < grid_->ColCount() && x <= viewport()->width(); ++c)
        if (test(c)) found = c;
    return found;
}

void GridView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        const int sc = sizingColumnAt(pos);
        if (sc >= 0) {
            sizingCol_ = sc;
            // Keeps the column's left x so the new width follows the pointer: width = pointer x
            // minus that left x.
            sizingStartX_ = colX(sc);
            e->accept();
            return;
        }
        int c, r;
        // Clicks on fixed cells do not select. Every button still takes focus and emits
        // mousePressed.
        if (MouseToCell(pos, &c, &r) && c >= grid_->FixedCols() && r >= grid_->FixedRows()) SelectCell(c, r);
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    emit mousePressed(e->button(), e->modifiers(), pos);
    e->accept();
}

void GridView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (sizingCol_ >= 0) {
        // Clamped at 0, so dragging never makes the negative width that hides a column.
        if (grid_) grid_->setColWidth(sizingCol_, qMax(0, pos.x() - sizingStartX_));
        e->accept();
        return;
    }
    viewport()->setCursor(sizingColumnAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    // Dragging with the left button moves the current cell along, and SelectCell is called only
    // when the cell changes.
    if ((e->buttons() & Qt::LeftButton) && grid_) {
        int c, r;
        if (MouseToCell(pos, &c, &r) && c >= grid_->FixedCols() && r >= grid_->FixedRows() &&
            (c != grid_->Col() || r != grid_->Row()))
            SelectCell(c, r);
    }
    e->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* e) {
    // Any release ends a column drag.
    sizingCol_ = -1;
    emit mouseReleased(e->button(), e->modifiers(), e->position().toPoint());
    e->accept();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    int c, r;
    if (MouseToCell(e->position().toPoint(), &c, &r)) emit cellDoubleClicked(c, r);
    // After the double-click signal the event is handled as a press too, so the cell is also
    // selected.
    mousePressEvent(e);
}

void GridView::wheelEvent(QWheelEvent* e) {
    // Always accepted so that the parent does not scroll as well. Without the hook, each event
    // moves one row whatever the delta's size: down for a negative delta, up for a positive one.
    e->accept();
    if (OnMouseWheel && OnMouseWheel(e)) return;
    if (!grid_) return;
    const int dy = e->angleDelta().y();
    if (dy < 0 && grid_->Row() < grid_->RowCount() - 1)
        SelectCell(grid_->Col(), grid_->Row() + 1);
    else if (dy > 0 && grid_->Row() > grid_->FixedRows())
        SelectCell(grid_->Col(), grid_->Row() - 1);
}

void GridView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // The current cell's highlight depends on focus, as DrawCell shows, so the cell is repainted
    // on focus change.
    if (grid_) InvalidateCell(grid_->Col(), grid_->Row());
    emit focusEntered();
}

void GridView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    if (grid_) InvalidateCell(grid_->Col(), grid_->Row());
    emit focusLeft();
}
