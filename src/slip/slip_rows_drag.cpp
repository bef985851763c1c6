// Moving slip rows by their number cell, the grid's drag mode, dragging a slip row out, and
// dropping a part from the parts window into the slip.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "slip/row_line.h"
#include "slip/slip_grid.h"
#include "slip/slip_rows.h"

// When this hook is set, startRowDrag passes the drag to it instead of running QDrag::exec.
std::function<Qt::DropAction(QDrag*)> SlipGrid::execDrag;

namespace {
// Movement must exceed 5 pixels on at least one axis: a (5, 5) move is ignored, a (6, 0) move
// counts.
constexpr int kEditDragPixels = 5;  // Shift-drag in the text editor beyond this turns drag mode on
}

// ---------------------------------------------------------------- moving rows

int SlipGrid::rowAtY(int y) const {
    // The cell is probed at x = 1, so only the row matters. A fixed row maps to the top visible
    // row. Off the cells, a y above the grid gives the top visible row, and any other y gives the
    // last row.
    int c = 0;
    int r = 0;
    if (SG1View->MouseToCell(QPoint(1, y), &c, &r)) return r < SG1->FixedRows() ? SG1View->TopRow() : r;
    return y < 0 ? SG1View->TopRow() : SG1->RowCount() - 1;
}

void SlipGrid::MoveRow(int from, int to) {
    // Moves that involve fixed rows, rows out of range, or the same row are ignored, so
    // SG1RowMoved only runs for a real move.
    const int fr = SG1->FixedRows();
    const int n = SG1->RowCount();
    if (from < fr || to < fr || from >= n || to >= n || from == to) return;
    SG1->moveRowTo(from, to);
    SG1RowMoved(from, to);
}

void SlipGrid::SG1RowMoved(int, int) {
    // The whole grid is renumbered from row 1, so the moved indexes are not needed. Drag mode ends
    // with every row move.
    GridTakeFocus();
    dragMode_ = false;
    sliprows::NumberRows(*SG1, 1);
    markEdited();
}

// ---------------------------------------------------------------- drag mode

void SlipGrid::N40Click() {
    // Drag mode changes the grid's mouse handling: a press starts a row drag instead of selecting
    // cells.
    dragMode_ = true;
    // The grid keeps the focus without an editor, ready to drag.
    suppressFocusOpen_ = true;
    // The focus is moved to the grid before EditP hides. suppressFocusOpen_ stops the grid's focus
    // handling from opening the editor again in the meantime.
    if (EditP->isAncestorOf(QApplication::focusWidget())) SG1View->setFocus(Qt::OtherFocusReason);
    EditP->hide();
    suppressFocusOpen_ = false;
}

// The press position is the origin for the Shift-drag distance that Edit1MouseMove measures.
void SlipGrid::Edit1MouseDown(const QPoint& pos) { editPress_ = pos; }

void SlipGrid::Edit1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, const QPoint& pos) {
    if (!(buttons & Qt::LeftButton) || !(mods & Qt::ShiftModifier)) return;
    const int dx = pos.x() - editPress_.x();
    const int dy = pos.y() - editPress_.y();
    if (qAbs(dx) <= kEditDragPixels && qAbs(dy) <= kEditDragPixels) return;
    // Drag mode starts only once per drag, and only when the partsVisible callback exists and
    // reports the parts window as shown.
    if (dragMode_ || !partsVisible || !partsVisible()) return;
    dragMode_ = true;
    beep();
    // A pull to the right, towards the parts window, puts the editor away as well.
    if (dx > kEditDragPixels && qAbs(dy) <= kEditDragPixels) {
        suppressFocusOpen_ = true;
        if (EditP->isAncestorOf(QApplication::focusWidget())) SG1View->setFocus(Qt::OtherFocusReason);
        EditP->hide();
        suppressFocusOpen_ = false;
    }
}

void SlipGrid::rowsEditEvent(QEvent* event) {
    // Only presses and moves from the text editor are forwarded; all other events are ignored
    // here.
    if (event->type() == QEvent::MouseButtonPress) {
        Edit1MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        Edit1MouseMove(me->buttons(), me->modifiers(), me->position().toPoint());
    }
}

void SlipGrid::SG1StartDrag() {
    // The parts window is raised only when it is shown and a raise callback exists.
    if (partsVisible && partsVisible() && onRaiseParts) onRaiseParts();
}

void SlipGrid::SG1EndDrag() { dragMode_ = false; }

void SlipGrid::startRowDrag() {
    SG1StartDrag();
    auto* mime = new QMimeData;
    // The drag carries the current row as one UTF-8 row line in the slip-row format.
    mime->setData(QString::fromLatin1(sliprows::kSlipRowMime), RowLine(*SG1, SG1->Row()).toUtf8());
    // The QPointer becomes null if the drag object is destroyed during the drag, so deleteLater is
    // only called on a live object.
    QPointer<QDrag> drag = new QDrag(SG1View);
    drag->setMimeData(mime);
    if (execDrag)
        execDrag(drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (drag) drag->deleteLater();
    // Drag mode ends after every row drag, whatever its result.
    SG1EndDrag();
}

// ---------------------------------------------------------------- drops

bool SlipGrid::SG1DragOver(const QMimeData* data) const {
    // Data in any other format is refused, so the DragMove handler ignores it.
    return data && (data->hasFormat(QString::fromLatin1(sliprows::kPartRowMime)) ||
                    data->hasFormat(QString::fromLatin1(sliprows::kSlipRowMime)));
}

void SlipGrid::SG1DragDrop(const QPoint& pos, const QMimeData* data) {
    // With the parts window hidden, no drop is handled and drag mode stays as it was.
    if (!partsVisible || !partsVisible()) return;
    if (dragMode_) {
        // A slip row dropped back on the slip: nothing is copied.
        dragMode_ = false;
        return;
    }
    int c = 0;
    int r = 0;
    // A drop outside the cells or on a fixed row copies nothing and ends drag mode.
    if (!SG1View->MouseToCell(pos, &c, &r) || r < SG1->FixedRows()) {
        dragMode_ = false;
        return;
    }
    const QString part = QString::fromLatin1(sliprows::kPartRowMime);
    // Slip-row data without the part format is not copied.
    if (!data || !data->hasFormat(part)) return;
    DRAG_DROP(SplitRowLine(QString::fromUtf8(data->data(part))), r);
    const int row = SG1->Row();
    // After the drop, the current cell moves one row down unless it is already on the last row.
    if (row < SG1->RowCount() - 1) moveTo(SG1->Col(), row + 1);
}

void SlipGrid::DRAG_DROP(const QStringList& partCells, int row) {
    // INS_MODE chooses between inserting at the drop row and filling the row below it. The edit
    // mark is set only when DropPart accepted the row.
    if (sliprows::DropPart(*SG1, partCells, row, INS_MODE) >= 0) markEdited();
}

// This overload copies the parts grid's current row.
void SlipGrid::DRAG_DROP(const StringGrid& partsGrid, int row) { DRAG_DROP(partsGrid.rowCells(partsGrid.Row()), row); }

// ---------------------------------------------------------------- the grid's mouse

bool SlipGrid::rowsViewportEvent(QEvent* event) {
    // Returns true when the event is used here, and false to let the grid handle it normally.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) return false;
            const QPoint pos = me->position().toPoint();
            // dragPressed_ waits for the pointer to travel startDragDistance before startRowDrag
            // runs.
            if (dragMode_) {
                // In drag mode a press begins a drag and selects nothing.
                dragPressed_ = true;
                pressPos_ = pos;
                return true;
            }
            int c = 0;
            int r = 0;
            // A row is carried only from a press in a fixed column (the number cells) of a data
            // row.
            moveFrom_ = -1;
            moving_ = false;
            if (SG1View->MouseToCell(pos, &c, &r) && c < SG1->FixedCols() && r >= SG1->FixedRows()) {
                moveFrom_ = r;
                pressPos_ = pos;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            if (dragPressed_ && (me->buttons() & Qt::LeftButton)) {
                // This is a Manhattan distance: a move of 3 pixels right and 2 down counts as 5.
                if ((pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                    dragPressed_ = false;
                    startRowDrag();
                }
                return true;
            }
            if (moveFrom_ >= 0 && (me->buttons() & Qt::LeftButton)) {
                // Once the pointer has reached another row, moving_ stays set until the release,
                // even if the pointer comes back.
                if (rowAtY(pos.y()) != moveFrom_) moving_ = true;
                if (moving_) SG1View->viewport()->setCursor(Qt::SizeVerCursor);
                return true;  // no cells are selected while a row is carried
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) return false;
            // SG1StartDrag raises the parts window, and SG1EndDrag then clears drag mode.
            if (dragPressed_) {
                // A click in drag mode is a drag that ends where it began.
                dragPressed_ = false;
                SG1StartDrag();
                SG1EndDrag();
                return true;
            }
            if (moveFrom_ >= 0) {
                const int from = moveFrom_;
                const bool moved = moving_;
                moveFrom_ = -1;
                moving_ = false;
                SG1View->viewport()->setCursor(Qt::ArrowCursor);
                // Example: a press on row 3 and a release over row 7 give MoveRow(3, 7). A release
                // back on row 3 moves nothing.
                const int to = rowAtY(me->position().toPoint().y());
                if (moved && to != from) {
                    MoveRow(from, to);
                    return true;
                }
            }
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDragMoveEvent*>(event);
            if (SG1DragOver(de->mimeData()))
                de->acceptProposedAction();
            else
                de->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(event);
            SG1DragDrop(de->position().toPoint(), de->mimeData());
            // The drop is accepted even when SG1DragDrop copied nothing.
            de->acceptProposedAction();
            return true;
        }
        default: return false;
    }
}
