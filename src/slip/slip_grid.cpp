/*
 * Detail grid of the slip window: a StringGrid shown through a GridView, with two floating panels
 * laid over the current cell, one for text (EditP/Edit1) and one for numbers (NumP/NumEdit1).
 * Moving the current cell, releasing the mouse or focusing the grid opens the panel that fits the
 * column. The editor then writes back into the cell it was opened on (editCol_/editRow_), sets
 * EDIT_FLG, emits edited, and numeric edits call onRecalc. The key handlers of the grid and of
 * both editors move the current cell across the item columns, skipping hidden ones. sunpou_
 * decides whether the shape column 4 is shown, and Enter on the last row's column 8 adds a row.
 * The wheel and Tab are caught by eventFilter so that they always move between cells.
 */
#include "slip/slip_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/ime_mode.h"
#include "controls/sa_num_edit.h"
#include "platform/keyfile.h"

using namespace slipgrid;

namespace {

// True when no Shift, Ctrl or Alt is held. The key handlers act only on plain keys and leave any
// other combination untouched, with the key not cleared.
bool plain(Qt::KeyboardModifiers m) { return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)); }
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// Reads six column captions from PRINT.ixi in the settings folder. An empty value makes
// ApplyTitles fall back to its built-in caption.
slipgrid::Titles slipgrid::ReadTitles(const QString& settingsFolder) {
    auto get = [&](const char* key) {
        return keyfile::INI_IN(settingsFolder, QStringLiteral("PRINT.ixi"), QString::fromUtf8(key));
    };
    Titles t;
    t.hinmei = get("[品名の変更]=");
    t.keijou = get("[形状]=");
    t.suuryou = get("[数量]=");
    t.tani = get("[単位]=");
    t.tanka = get("[単価]=");
    t.kingaku = get("[金額]=");
    return t;
}

SlipGrid::SlipGrid(QWidget* parent) : QWidget(parent) {
    SG1 = new StringGrid(kColCount, kStartRows, this);
    SG1View = new GridView(this);
    SG1View->setGrid(SG1);
    SG1View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG1View->setGridLines(true);
    SG1View->setColSizing(true);
    SG1View->setTabs(true);
    SG1View->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row, int s) { SG1DrawCell(p, r, c, row, s); };
    SG1View->OnSelectCell = [this](int c, int r) { return SG1SelectCell(c, r); };
    SG1View->OnKeyDown = [this](int& k, Qt::KeyboardModifiers m) { SG1KeyDown(k, m); };
    // The wheel always moves the current row by one instead of scrolling the view, and the event
    // counts as handled.
    SG1View->OnMouseWheel = [this](QWheelEvent* e) {
        MouseWheelRow(e->angleDelta().y());
        return true;
    };
    connect(SG1View, &GridView::mouseReleased, this, [this] { SG1MouseUp(); });
    // Focusing the grid opens the editor of the current cell, except while GridTakeFocus is giving
    // it the focus itself and opens the editor on its own.
    connect(SG1View, &GridView::focusEntered, this, [this] {
        if (!suppressFocusOpen_) OpenEditorForCurrent();
    });
    connect(SG1, &StringGrid::currentChanged, this, [this] { onCurrentChanged(); });
    connect(SG1View, &GridView::topLeftChanged, this, [this] { onTopLeftChanged(); });
    connect(SG1, &StringGrid::columnWidthChanged, this, &SlipGrid::onColumnWidthChanged);

    EditP = new QFrame(this);
    EditP->setFrameShape(QFrame::NoFrame);
    EditP->setAutoFillBackground(true);
    Edit1 = new TLeftEdit(EditP);
    Edit1->setFrame(false);
    Edit1->OnKeyDown = [this](int& k, Qt::KeyboardModifiers m) { Edit1KeyDown(k, m); };
    Edit1->OnKeyUp = [this](int& k, Qt::KeyboardModifiers m) { Edit1KeyUp(k, m); };
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit1, &TAlignedEdit::exited, this, [this] { Edit1Exit(); });
    EditP->hide();

    NumP = new QFrame(this);
    NumP->setFrameShape(QFrame::NoFrame);
    NumP->setAutoFillBackground(true);
    NumEdit1 = new TSaNumEdit(NumP);
    NumEdit1->setBorderStyle(TSaNumEdit::bsNone);
    NumEdit1->setAutoSize(false);
    NumEdit1->setDecimalLength(2);
    NumEdit1->OnKeyDown = [this](int& k, Qt::KeyboardModifiers m) { NumEdit1KeyDown(k, m); };
    connect(NumEdit1, &TSaNumEdit::changed, this, [this] { NumEdit1Change(); });
    connect(NumEdit1, &TSaNumEdit::exited, this, [this] { NumEdit1Exit(); });
    NumP->hide();

    // The panels and editors pass their events through eventFilter, which turns Tab and the wheel
    // into cell moves.
    for (QWidget* w : {static_cast<QWidget*>(EditP), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(NumP),
                       static_cast<QWidget*>(NumEdit1)})
        w->installEventFilter(this);

    SG1View->viewport()->installEventFilter(this);
    SG1View->viewport()->setAcceptDrops(true);
    buildRowMenus();

    applyFocusColor();
    SetupGrid();
}

SlipGrid::~SlipGrid() = default;

// ---------------------------------------------------------------- layout

void SlipGrid::SetupGrid() {
    // Row 0 and column 0 are fixed. Rows 1 and up are numbered in column 0, and the first current
    // cell is the item name of row 1.
    SG1->setColCount(kColCount);
    SG1->setFixedCols(1);
    SG1->setFixedRows(1);
    SG1->setRowHeight(kRowHeight);
    SG1->setRowCount(kStartRows);
    SG1->clearAll(0);
    for (int r = 1; r < kStartRows; ++r) SG1->setCell(0, r, QString::number(r));
    ApplyTitles(Titles());
    ApplyDefaultWidths();
    SG1->setCurrent(2, 1);
    // Placing the current cell turns the editor mode off; a freshly laid out grid starts
    // with it on.
    editorMode_ = true;
}

void SlipGrid::ApplyTitles(const Titles& t) {
    // An empty title keeps the default caption. Column 3 is always untitled, and the caption of
    // column 11 follows RIEKI_MODE.
    auto pick = [](const QString& v, const char* def) { return v.isEmpty() ? QString::fromUtf8(def) : v; };
    SG1->setCell(0, 0, QString::fromUtf8("№"));
    SG1->setCell(1, 0, QString::fromUtf8("類"));
    SG1->setCell(2, 0, pick(t.hinmei, "品名"));
    SG1->setCell(3, 0, QString());
    SG1->setCell(4, 0, pick(t.keijou, "形状・寸法"));
    SG1->setCell(5, 0, pick(t.suuryou, "数量"));
    SG1->setCell(6, 0, pick(t.tani, "単位"));
    SG1->setCell(7, 0, pick(t.tanka, "単価"));
    SG1->setCell(8, 0, QString::fromUtf8("原単価"));
    SG1->setCell(9, 0, pick(t.kingaku, "金額"));
    SG1->setCell(10, 0, QString::fromUtf8("原価計"));
    SG1->setCell(11, 0, QString::fromUtf8(RIEKI_MODE ? "利益率" : "原価率"));
}

void SlipGrid::ApplyDefaultWidths() {
    // A width of -1 hides a column, and the rest of the class tests for hidden columns with
    // colWidth < 0. With shape off, column 2 is 537 wide and column 4 is hidden; with shape on,
    // they are 326 and 210.
    const int widths[kColCount] = {25, RUI_MODE ? 20 : -1, sunpou_ ? 326 : 537, -1, sunpou_ ? 210 : -1,
                                   50, 40, 60, 60, 70, 70, 39};
    for (int c = 0; c < kColCount; ++c) SG1->setColWidth(c, widths[c]);
}

void SlipGrid::setRuiMode(bool on) {
    RUI_MODE = on;
    // Turning categories off hides column 1 at once. Turning them on leaves its width alone until
    // ApplyDefaultWidths runs.
    if (!on) SG1->setColWidth(1, -1);
}

void SlipGrid::setRiekiMode(bool on) {
    RIEKI_MODE = on;
    SG1->setCell(11, 0, QString::fromUtf8(on ? "利益率" : "原価率"));
}

// Ticking shape shows column 4 at 210 and narrows the item column to 305; unticking hides column 4
// and widens column 2 to 516. Column 3 stays hidden either way.
void SlipGrid::SunpouClick(bool ticked) {
    sunpou_ = ticked;
    SG1->setColWidth(2, ticked ? 305 : 516);
    SG1->setColWidth(3, -1);
    SG1->setColWidth(4, ticked ? 210 : -1);
    if (onCloseParts) onCloseParts();
}

void SlipGrid::applyFocusColor() {
    const QColor c = WinColor(colors_.focus);
    for (QWidget* w : {static_cast<QWidget*>(EditP), static_cast<QWidget*>(NumP), static_cast<QWidget*>(Edit1)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        w->setPalette(pal);
    }
    NumEdit1->setColor(c);
}

void SlipGrid::setColors(const Colors& c) {
    colors_ = c;
    SG1View->setFixedColor(WinColor(c.fixed));
    applyFocusColor();
    SG1View->viewport()->update();
}

void SlipGrid::setGridFont(const QFont& f) {
    SG1View->setFont(f);
    SG1View->viewport()->update();
    FitGridWidth();
}

void SlipGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    SG1View->setGeometry(rect());
    if (!EditP->isHidden()) placePanel(EditP, Edit1);
    if (!NumP->isHidden()) placePanel(NumP, NumEdit1);
}

void SlipGrid::setWidthFitting(bool on) {
    widthFitting_ = on;
    FitGridWidth();
}

// Sum of the visible column widths plus one grid line each, then the scroll bar and both frames.
// Example: with categories and shape off, the nine visible default columns add up to 951, or 960
// with 1-pixel lines, before the bar and frames are added.
int SlipGrid::FittedWidth() const {
    int w = 0;
    for (int c = 0; c < SG1->ColCount(); ++c) {
        const int cw = SG1->colWidth(c);
        if (cw > 0) w += cw + SG1View->GridLineWidth();
    }
    const int bar = SG1View->verticalScrollBar()->sizeHint().width();
    return w + bar + 2 * SG1View->frameWidth();
}

void SlipGrid::FitGridWidth() {
    if (!widthFitting_) return;
    const int w = FittedWidth();
    // The width is fixed only when it changed, so an unchanged layout causes no resize.
    if (w != width()) setFixedWidth(w);
}

void SlipGrid::onColumnWidthChanged(int col, int width) {
    // The category column stays hidden while categories are off, even if the user pulled it
    // open; its editor goes with it.
    if (col == 1 && !RUI_MODE && width != -1) {
        SG1->setColWidth(1, -1);
        EditP->hide();
        return;
    }
    // Any other width change moves the current cell's rectangle, so open panels are placed again
    // and the width is refitted.
    if (!EditP->isHidden()) placePanel(EditP, Edit1);
    if (!NumP->isHidden()) placePanel(NumP, NumEdit1);
    FitGridWidth();
}

// ---------------------------------------------------------------- editors

void SlipGrid::placePanel(QFrame* panel, QWidget* editor) {
    const int col = SG1->Col();
    const int row = SG1->Row();
    // The cell is scrolled into view first, so that CellRect gives its rectangle. A null rectangle
    // still yields a panel of row height at the viewport origin.
    SG1View->MakeVisible(col, row);
    QRect cell = SG1View->CellRect(col, row);
    if (cell.isNull()) cell = QRect(0, 0, 0, SG1->rowHeight());
    const QPoint at = SG1View->viewport()->mapTo(this, cell.topLeft());
    const int h = SG1->rowHeight();
    panel->setGeometry(at.x(), at.y(), qMax(0, cell.width()), h);
    // The editor is 2 pixels narrower than its panel.
    editor->setGeometry(0, 0, qMax(0, cell.width() - 2), h);
    // The candidate window follows the editor to its new cell.
    RefreshInputMethodPlace(editor);
}

// Works on the current cell, not on its arguments. It records that cell in editCol_/editRow_ so
// later text changes go there, even if the current cell moves.
void SlipGrid::INP_EDIT(int, int) {
    const int col = SG1->Col();
    const int row = SG1->Row();
    Edit1->setFont(SG1View->font());
    placePanel(EditP, Edit1);
    editCol_ = col;
    editRow_ = row;
    Edit1->setText(SG1->cell(col, row));
    const int tw = QFontMetrics(SG1View->font()).horizontalAdvance(Edit1->text());
    // A loaded text wider than the editor widens both the panel and the editor, keeping the same
    // 2-pixel difference.
    if (tw > Edit1->width()) {
        EditP->resize(tw + 22, EditP->height());
        Edit1->resize(tw + 20, Edit1->height());
    }
    Edit1->end(false);
    // The category column takes direct input with its whole text selected; the other text columns
    // open the input method.
    if (col == 1) {
        Edit1->setImeMode(ImeMode::imDisable);
        Edit1->selectAll();
    } else {
        Edit1->setImeMode(ImeMode::imOpen);
    }
    EditP->show();
    EditP->raise();
    Edit1->setFocus(Qt::OtherFocusReason);
    RefreshInputMethodPlace(Edit1);
    // Only one editor shows at a time.
    if (!NumP->isHidden()) NumP->hide();
}

void SlipGrid::INP_NUMERIC(int, int) {
    const int col = SG1->Col();
    const int row = SG1->Row();
    NumEdit1->setFont(SG1View->font());
    placePanel(NumP, NumEdit1);
    const int before = NumEdit1->DecimalLength();
    // Quantity (column 5) takes three decimals and every other number column two. The view is
    // repainted on a change because PaintDecimals, which the cells are drawn with, reads the same
    // setting.
    NumEdit1->setDecimalLength(col == 5 ? 3 : 2);
    // Every number cell follows the editor's decimal setting.
    if (NumEdit1->DecimalLength() != before) SG1View->viewport()->update();
    editCol_ = col;
    editRow_ = row;
    NumEdit1->setText(SG1->cell(col, row));
    fitNumPanel();
    NumP->show();
    NumP->raise();
    NumEdit1->setFocus(Qt::OtherFocusReason);
    RefreshInputMethodPlace(NumEdit1);
    if (!EditP->isHidden()) EditP->hide();
}

// A column that neither IsTextEditCol nor IsNumEditCol accepts opens no editor.
void SlipGrid::OpenEditorForCurrent() {
    const int col = SG1->Col();
    if (IsTextEditCol(col))
        INP_EDIT();
    else if (IsNumEditCol(col))
        INP_NUMERIC();
}

void SlipGrid::GridTakeFocus() {
    // The flag stops the focusEntered and currentChanged handlers from opening an editor, so
    // exactly one editor is opened, by the call below.
    suppressFocusOpen_ = true;
    SG1View->setFocus(Qt::OtherFocusReason);
    suppressFocusOpen_ = false;
    OpenEditorForCurrent();
}

int SlipGrid::PaintDecimals() const { return NumEdit1->DecimalLength() == 2 ? 2 : 3; }

void SlipGrid::markEdited() {
    EDIT_FLG = true;
    emit edited();
}

// Only a real change marks the slip edited, so opening and leaving an editor without typing leaves
// EDIT_FLG as it was.
void SlipGrid::setCellFromEditor(int col, int row, const QString& text) {
    if (SG1->cell(col, row) == text) return;
    SG1->setCell(col, row, text);
    markEdited();
}

// The new last row is numbered with its own index: a grid of rows 0 to 30 gains row 31, labelled
// "31".
void SlipGrid::AddRow() {
    const int n = SG1->RowCount();
    SG1->setRowCount(n + 1);
    SG1->setCell(0, n, QString::number(n));
}

void SlipGrid::moveTo(int col, int row) { SG1->setCurrent(col, row); }

void SlipGrid::onCurrentChanged() {
    // Every move of the current cell ends the editor mode of the grid's arrow keys. This is why
    // SetupGrid turns the mode back on after placing the first cell.
    editorMode_ = false;
    if (SG1View->hasFocus() && !suppressFocusOpen_) OpenEditorForCurrent();
}

void SlipGrid::onTopLeftChanged() {
    // Scrolled with the scroll bar while an editor is open: the editor follows its cell, and
    // goes behind the grid (keeping the focus) while the cell is out of view.
    for (QFrame* panel : {EditP, NumP}) {
        if (panel->isHidden()) continue;
        const QRect cell = SG1View->CellRect(SG1->Col(), SG1->Row());
        if (cell.isEmpty()) {
            panel->lower();
            continue;
        }
        const QPoint at = SG1View->viewport()->mapTo(this, cell.topLeft());
        panel->move(at);
        if (panel == NumP) fitNumPanel();  // a widened editor keeps its right edge on the cell
        panel->raise();
        RefreshInputMethodPlace(panel == EditP ? static_cast<QWidget*>(Edit1) : static_cast<QWidget*>(NumEdit1));
    }
}

// Any number of requests before control returns to the event loop give a single recalc. The flag
// is cleared before recalc runs, so recalc may queue another.
void SlipGrid::queueRecalc() {
    if (recalcQueued_) return;
    recalcQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        recalcQueued_ = false;
        recalc();
    });
}

void SlipGrid::recalc() {
    if (onRecalc) onRecalc();
}

void SlipGrid::Edit1Change() {
    // The editor writes into the cell it was opened on, never into a cell the current cell
    // moved to meanwhile; a closed editor writes nowhere.
    const int col = editCol_;
    const int row = editRow_;
    if (EditP->isHidden() || col < 0 || row < 1 || row >= SG1->RowCount()) return;
    const QString text = Edit1->text();
    setCellFromEditor(col, row, text);
    // A text wider than its cell widens the editor so that all of it stays in view.
    const int tw = QFontMetrics(font()).horizontalAdvance(text);
    const int cw = qMax(0, SG1->colWidth(col));
    if (tw > cw) {
        EditP->resize(tw + 22, EditP->height());
        Edit1->resize(tw + 20, Edit1->height());
        if (Edit1->cursorPosition() == text.size()) {
            Edit1->setCursorPosition(qMin(1, int(text.size())));
            Edit1->setCursorPosition(int(text.size()));
        }
    } else {
        EditP->resize(cw, EditP->height());
        Edit1->resize(qMax(0, cw - 2), Edit1->height());
    }
}

void SlipGrid::NumEdit1Change() {
    if (!NumP->isHidden() && editCol_ >= 0 && editRow_ >= 1 && editRow_ < SG1->RowCount()) {
        setCellFromEditor(editCol_, editRow_, NumEdit1->Text());
        fitNumPanel();
    }
    // Recalculates on every change report, even when the panel is already hidden.
    recalc();
}

// A number wider than its cell (a large font) widens the numeric editor to the left, its
// right edge staying on the cell's, so that no digit is hidden while it is typed.
void SlipGrid::fitNumPanel() {
    // Width the shown digits need, with margins and borders. Example: a cell 60 wide needing 80
    // places the panel 20 pixels left of the cell, 80 wide, so its right edge stays on the cell's.
    const int need = QFontMetrics(NumEdit1->font()).horizontalAdvance(NumEdit1->Image()) + 2 +
                     NumEdit1->LeftMargin() + NumEdit1->RightMargin() + 2 * NumEdit1->BorderWidth() + 2;
    const QRect cell = SG1View->CellRect(editCol_, editRow_);
    if (cell.isNull()) return;
    const QPoint at = SG1View->viewport()->mapTo(this, cell.topLeft());
    const int width = qMax(cell.width(), need);
    const QRect wanted(at.x() + cell.width() - width, at.y(), width, SG1->rowHeight());
    // An unchanged geometry returns before the input method's position is refreshed again.
    if (NumP->geometry() == wanted) return;
    NumP->setGeometry(wanted);
    NumEdit1->setGeometry(0, 0, qMax(0, width - 2), wanted.height());
    RefreshInputMethodPlace(NumEdit1);
}

void SlipGrid::Edit1Exit() { EditP->hide(); }
void SlipGrid::NumEdit1Exit() { NumP->hide(); }

void SlipGrid::Edit1KeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int col = SG1->Col();
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    const int len = int(Edit1->text().size());
    // From the item name, Enter and Right go to shape when it is shown and to quantity otherwise,
    // passing over the hidden column 3.
    const int next = col == 2 ? (sunpou_ ? 4 : 5) : col + 1;
    lastKeyUp_ = false;

    if (isEnter(key)) {
        key = 0;
        moveTo(next, row);
        GridTakeFocus();
    } else if (key == Qt::Key_Right && plain(mods)) {
        // Right leaves the cell only with the cursor at the end of the text, and Left only with it
        // at the start; otherwise the key moves the cursor.
        if (Edit1->SelStart() != len) return;
        key = 0;
        moveTo(next, row);
        GridTakeFocus();
    } else if (key == Qt::Key_Left && plain(mods)) {
        if (Edit1->SelStart() != 0) return;
        // Left at the start of row 1's item name stays put; on later rows it goes to column 8 of
        // the row above.
        if (col == 2 && row <= 1) return;
        key = 0;
        if (col == 2)
            moveTo(8, row - 1);
        else if (col == 4)
            moveTo(2, row);
        else
            moveTo(col - 1, row);
        GridTakeFocus();
    } else if (key == Qt::Key_Up && plain(mods)) {
        key = 0;
        lastKeyUp_ = true;
        // Up, Down and the page keys keep the column and reopen the editor on the new row. The
        // page keys are clamped to rows 1 to the last row.
        if (row > 1) {
            moveTo(col, row - 1);
            INP_EDIT();
        }
    } else if (key == Qt::Key_Down && plain(mods)) {
        key = 0;
        if (row < last) {
            moveTo(col, row + 1);
            INP_EDIT();
        }
    } else if (key == Qt::Key_PageDown && plain(mods)) {
        key = 0;
        moveTo(col, qMin(row + kPageRows, last));
        INP_EDIT();
    } else if (key == Qt::Key_PageUp && plain(mods)) {
        key = 0;
        moveTo(col, qMax(row - kPageRows, 1));
        INP_EDIT();
    } else if (key == Qt::Key_Alt) {
        key = 0;
        // Alt with text in the item name or shape column hands that text to onItemSearch.
        if (!Edit1->text().isEmpty() && (col == 2 || col == 4) && onItemSearch) onItemSearch(Edit1->text());
    }
}

void SlipGrid::Edit1KeyUp(int& key, Qt::KeyboardModifiers) {
    // After an Up handled by Edit1KeyDown, the cursor is put at the end of the text when the key
    // is released.
    if (key == Qt::Key_Up && lastKeyUp_) Edit1->end(false);
    lastKeyUp_ = false;
}

void SlipGrid::NumEdit1KeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int col = SG1->Col();
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    const bool numCol = IsNumEditCol(col);

    // Enter and Right store the editor's text first. Quantity and unit price move one column
    // right, and column 8 goes to the item name of the next row.
    if ((isEnter(key) && plain(mods)) || (key == Qt::Key_Right && plain(mods))) {
        const bool enter = isEnter(key);
        key = 0;
        setCellFromEditor(col, row, NumEdit1->Text());
        if (col == 5 || col == 7) {
            moveTo(col + 1, row);
            GridTakeFocus();
        } else if (col == 8) {
            if (enter) {
                // Enter on the last row adds a row to move into, while Right on the last row keeps
                // the current cell.
                if (row == last) AddRow();
                moveTo(2, row + 1);
            } else if (row < last) {
                moveTo(2, row + 1);
            }
            if (AUTO_MODE) {
                // The parts window takes the focus; hide the panel afterwards so that hiding it
                // does not hand the focus to another control of this window.
                if (onAutoParts) onAutoParts();
                NumP->hide();
            } else {
                GridTakeFocus();
            }
        }
    } else if (key == Qt::Key_Left && plain(mods)) {
        key = 0;
        setCellFromEditor(col, row, NumEdit1->Text());
        // Left goes back a column: from quantity to shape or the item name, depending on sunpou_.
        if (col == 5)
            moveTo(sunpou_ ? 4 : 2, row);
        else if (col == 7)
            moveTo(6, row);
        else if (col == 8)
            moveTo(7, row);
        GridTakeFocus();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
               plain(mods)) {
        int r = row;
        if (key == Qt::Key_Up && row > 1) r = row - 1;
        if (key == Qt::Key_Down && row < last) r = row + 1;
        if (key == Qt::Key_PageDown) r = qMin(row + kPageRows, last);
        if (key == Qt::Key_PageUp) r = qMax(row - kPageRows, 1);
        key = 0;
        // Up on row 1 or Down on the last row leaves the current cell and the editor as they are.
        if (r != row) {
            moveTo(col, r);
            INP_NUMERIC();
        }
    } else if (key == Qt::Key_Delete && plain(mods)) {
        key = 0;
        NumEdit1->setText(QString());
        // Delete clears the editor, and clears the cell as well in a number column, then
        // recalculates.
        if (numCol) setCellFromEditor(col, row, QString());
        recalc();
    } else if (key == Qt::Key_Backspace && plain(mods)) {
        // The cell empties at once; the editor then drops its last character and reports the
        // change, which writes the shortened value back and recalculates. When it will report
        // nothing (empty or read-only) recalculate here.
        if (numCol) setCellFromEditor(col, row, QString());
        if (NumEdit1->Text().isEmpty() || NumEdit1->ReadOnly()) recalc();
    }
}

void SlipGrid::SG1KeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int col = SG1->Col();
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    if (isEnter(key)) {
        key = 0;
        // Enter on column 8 starts the next row at its item name, adding a row when this was the
        // last one.
        if (col == 8) {
            if (row == last) AddRow();
            moveTo(2, row + 1);
        } else {
            int c = col + 1;
            if (c == 3) c = 4;
            // Hidden columns are passed over.
            while (c < 8 && SG1->colWidth(c) < 0) ++c;
            moveTo(c, row);
        }
        GridTakeFocus();
        return;
    }
    // Ctrl switches the grid's arrow keys to editor mode and Escape switches them back. In editor
    // mode, or with a modifier held, the arrows are left to the view.
    if (key == Qt::Key_Control) {
        editorMode_ = true;
        return;
    }
    if (key == Qt::Key_Escape) {
        editorMode_ = false;
        return;
    }
    if (editorMode_ || !plain(mods)) return;
    if (key == Qt::Key_Left) {
        // Without editor mode, Left and Right step over the hidden columns between the item name
        // and the next visible column.
        if (col == 4 && sunpou_) {
            key = 0;
            moveTo(2, row);
        } else if (col == 5 && !sunpou_) {
            key = 0;
            moveTo(2, row);
        }
    } else if (key == Qt::Key_Right && col == 2) {
        key = 0;
        moveTo(sunpou_ ? 4 : 5, row);
    }
}

// The amount, cost-total and rate columns never become current, so they are never edited.
bool SlipGrid::SG1SelectCell(int col, int) { return col != 9 && col != 10 && col != 11; }

void SlipGrid::SG1MouseUp() {
    const int col = SG1->Col();
    // Releasing the mouse opens the editor matching the current cell's column.
    if (IsTextEditCol(col))
        INP_EDIT();
    else if (IsNumEditCol(col))
        INP_NUMERIC();
}

// ---------------------------------------------------------------- wheel

void SlipGrid::MouseWheelRow(int angleDelta) {
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    int r = row;
    // A negative delta (wheel turned toward the user) moves one row down and a positive delta one
    // row up, clamped to rows 1 to the last row. The column is kept and its editor reopened.
    if (angleDelta < 0 && row < last) r = row + 1;
    if (angleDelta > 0 && row > 1) r = row - 1;
    if (r == row) return;
    moveTo(SG1->Col(), r);
    const int col = SG1->Col();
    if (IsNumEditCol(col))
        INP_NUMERIC();
    else if (IsTextEditCol(col))
        INP_EDIT();
}

bool SlipGrid::FormMouseWheel(QWidget* over, int angleDelta) {
    // Over a combo box, or anything inside one up to the window, the row never moves.
    for (QWidget* w = over; w; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w)) return true;
        if (w->isWindow()) break;
    }
    for (QWidget* w = over; w; w = w->parentWidget()) {
        // Only the grid, an editor, a line edit or a frame of exactly the QFrame class moves the
        // row; a QFrame subclass does not match. The wheel counts as handled on every path.
        if (qobject_cast<GridView*>(w) || qobject_cast<TSaNumEdit*>(w) || qobject_cast<QLineEdit*>(w) ||
            w->metaObject() == &QFrame::staticMetaObject) {
            MouseWheelRow(angleDelta);
            return true;
        }
        if (w->isWindow()) break;
    }
    return true;
}

bool SlipGrid::eventFilter(QObject* watched, QEvent* event) {
    // Viewport events go first to rowsViewportEvent, and any that it does not take go on to the
    // default filter.
    if (watched == SG1View->viewport()) {
        if (rowsViewportEvent(event)) return true;
        return QWidget::eventFilter(watched, event);
    }
    // Edit1's events also reach rowsEditEvent. Its result is ignored, and handling continues
    // below.
    if (watched == Edit1) rowsEditEvent(event);
    // Tab in an editor moves between cells and never leaves the grid.
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == NumEdit1)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Shift+Tab or Backtab moves back. The editor of the new cell opens only when TabMove
            // reports that it moved, and the key is consumed either way.
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            if (SG1View->TabMove(back)) GridTakeFocus();
            k->accept();
            return true;
        }
    }
    if (event->type() == QEvent::Wheel &&
        (watched == EditP || watched == Edit1 || watched == NumP || watched == NumEdit1)) {
        // The wheel over a panel or an editor moves the current row just as it does over the grid.
        MouseWheelRow(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
