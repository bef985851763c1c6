/*
 * Hosts the payment grid's view and four floating editors: a text editor in a yellow panel, a
 * numeric editor for amounts, an editable class box and a calendar date picker. A change of
 * current cell, focus entering the view or a click reopens the editor that suits the current
 * column through OpenEditorForCurrent, which hides the others and places the chosen one over the
 * cell. Editors write into SG1 as their text changes, and opening_ is set while an editor is being
 * filled so the filling does not write back. Key handlers move the current cell and call
 * GridTakeFocus to open the next editor, while the owner supplies lookups, beeps, notices and
 * customer-list rules through callbacks.
 */
#include "receivables/payment_grid.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/ime_mode.h"
#include "controls/sa_num_edit.h"
#include "receivables/payment_look.h"
#include "receivables/payment_store.h"

using namespace receivables;

namespace {

// True when none of Shift, Control or Alt is held; arrow keys pressed with these modifiers stay
// with the editor.
bool plain(Qt::KeyboardModifiers m) { return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)); }
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool isDateCol(int col) { return col == ncol::Date || col == ncol::Due; }

}  // namespace

PaymentGrid::PaymentGrid(QWidget* parent) : QWidget(parent) {
    // The grid starts with 30 rows.
    SG1 = new StringGrid(ncol::Count, 30, this);
    // A year of payments is tens of thousands of rows.
    SG1->setCompact(true);
    SG1View = new GridView(this);
    SG1View->setGrid(SG1);
    SG1View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG1View->setColSizing(true);
    SG1View->setFixedColor(kPaymentFixedColour);
    SG1View->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row, int s) { SG1DrawCell(p, r, c, row, s); };
    // The hidden column can never become the current cell.
    SG1View->OnSelectCell = [](int col, int) { return col != ncol::Hidden; };
    // The wheel moves one row instead of scrolling the view; returning true marks the event as
    // handled.
    SG1View->OnMouseWheel = [this](QWheelEvent* e) {
        FormMouseWheel(SG1View, e->angleDelta().y());
        return true;
    };
    // Focus entering the view, a click release and any change of current cell while the view has
    // focus all reopen the editor for the current cell.
    connect(SG1View, &GridView::focusEntered, this, [this] { OpenEditorForCurrent(); });
    connect(SG1View, &GridView::mouseReleased, this, [this] { OpenEditorForCurrent(); });
    connect(SG1, &StringGrid::currentChanged, this, [this] {
        if (SG1View->hasFocus()) OpenEditorForCurrent();
    });
    // A width change leaves the editor panels out of place, so they are hidden before the owner is
    // told.
    connect(SG1, &StringGrid::columnWidthChanged, this, [this] {
        hideEditors();
        if (widthChanged) widthChanged();
    });

    const QColor yellow = gridcolors::clYellow;
    // Both editor panels are borderless yellow frames, created hidden; the editors sit inside
    // them.
    auto panel = [&](QFrame*& p) {
        p = new QFrame(this);
        p->setFrameShape(QFrame::NoFrame);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, yellow);
        p->setPalette(pal);
        p->hide();
    };
    panel(EditP);
    Edit1 = new TLeftEdit(EditP);
    Edit1->setFrame(false);
    Edit1->setToolTip(QStringLiteral("右クリックでサブメニュー"));
    QPalette ep = Edit1->palette();
    ep.setColor(QPalette::Base, yellow);
    Edit1->setPalette(ep);
    Edit1->OnKeyDown = [this](int& k, Qt::KeyboardModifiers m) { Edit1KeyDown(k, m); };
    // When the Up press moved rows (lastKeyUp_ is set in Edit1KeyDown), its release calls
    // end(false) on the new cell's editor. The flag is cleared either way.
    Edit1->OnKeyUp = [this](int& k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_Up && lastKeyUp_) Edit1->end(false);
        lastKeyUp_ = false;
    };
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // Leaving the text editor hides its panel, except while the date picker has focus or its
    // calendar is open.
    connect(Edit1, &TAlignedEdit::exited, this, [this] {
        if (!SG_DTP->hasFocus() && !(SG_DTP->calendarWidget() && SG_DTP->calendarWidget()->isVisible())) EditP->hide();
    });

    panel(NumP);
    NumEdit1 = new TSaNumEdit(NumP);
    NumEdit1->setBorderStyle(TSaNumEdit::bsNone);
    NumEdit1->setAutoSize(false);
    NumEdit1->setColor(yellow);
    NumEdit1->setComma(true);
    NumEdit1->setMinus(true);
    NumEdit1->setErrorBeep(false);
    NumEdit1->setImeMode(ImeMode::imDisable);
    NumEdit1->setToolTip(QStringLiteral("右クリックでサブメニュー"));
    NumEdit1->OnKeyDown = [this](int& k, Qt::KeyboardModifiers m) { NumEdit1KeyDown(k, m); };
    // Amounts are whole yen and the editor refuses a point without a sound of its own; a
    // point typed there beeps all the same, or the digits after it would silently join the
    // whole part (1500.5 becoming 15005).
    NumEdit1->OnKeyPress = [this](QChar& ch) {
        if ((ch == QLatin1Char('.') || ch == QChar(0xFF0E)) && NumEdit1->DecimalLength() == 0 && beep) beep();
    };
    connect(NumEdit1, &TSaNumEdit::changed, this, [this] { NumEdit1Change(); });
    // Leaving the numeric editor hides its panel.
    connect(NumEdit1, &TSaNumEdit::exited, this, [this] { NumP->hide(); });

    // The box never turns typed text into an item (addClass does that) and takes at most 32
    // characters.
    BUNRUI_BOX = new QComboBox(this);
    BUNRUI_BOX->setEditable(true);
    BUNRUI_BOX->setInsertPolicy(QComboBox::NoInsert);
    BUNRUI_BOX->lineEdit()->setMaxLength(32);
    BUNRUI_BOX->setToolTip(QStringLiteral("右クリックでサブメニュー表示"));
    BUNRUI_BOX->hide();
    // Typing or choosing in the box writes the current row's class cell, except while INP_BUNRUI
    // is filling it or while the box is hidden.
    connect(BUNRUI_BOX, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (opening_ || BUNRUI_BOX->isHidden()) return;
        if (SG1->Col() == ncol::Class) SG1->setCell(ncol::Class, SG1->Row(), t);
    });

    SG_DTP = new QDateEdit(this);
    SG_DTP->setCalendarPopup(true);
    SG_DTP->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    SG_DTP->setDate(QDate::currentDate());
    SG_DTP->hide();
    // A click or activation in the calendar writes the picked date and moves on, through
    // SG_DTPCloseUp.
    if (QCalendarWidget* cal = SG_DTP->calendarWidget()) {
        connect(cal, &QCalendarWidget::clicked, this, [this] { SG_DTPCloseUp(); });
        connect(cal, &QCalendarWidget::activated, this, [this] { SG_DTPCloseUp(); });
    }

    // The filter on the editors and their panels turns wheel events into row moves and hands the
    // box's keys and focus loss to this class.
    for (QWidget* w : {static_cast<QWidget*>(EditP), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(NumP),
                       static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(BUNRUI_BOX),
                       static_cast<QWidget*>(BUNRUI_BOX->lineEdit())})
        w->installEventFilter(this);
    Edit1->installEventFilter(this);
}

PaymentGrid::~PaymentGrid() = default;

// One width per column, in column order. The -1 at index 5 adds nothing to FittedWidth, which
// counts only positive widths.
QList<int> PaymentGrid::defaultWidths() { return {51, 60, 240, 82, 90, -1, 180, 82, 150}; }

// Sets the columns, one fixed column, 20-pixel rows, the titles and the default widths, then
// clears the grid to the given row count with HAKUSI.
void PaymentGrid::setUp(int rows) {
    SG1->setColCount(ncol::Count);
    SG1->setFixedCols(1);
    SG1->setRowHeight(20);
    setTitles(*SG1);
    const QList<int> w = defaultWidths();
    for (int c = 0; c < ncol::Count; ++c) SG1->setColWidth(c, w[c]);
    HAKUSI(*SG1, rows);
}

void PaymentGrid::setGridFont(const QFont& f, int rowHeight) {
    SG1View->setFont(f);
    SG1->setRowHeight(rowHeight);
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(BUNRUI_BOX)})
        w->setFont(f);
}

void PaymentGrid::setEditorMenu(QMenu* m) {
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The text editor pops the menu at the click point; the numeric editor takes the menu as its
    // own popup.
    connect(Edit1, &QWidget::customContextMenuRequested, m, [this, m](const QPoint& p) { m->popup(Edit1->mapToGlobal(p)); });
    NumEdit1->setPopupMenu(m);
}

void PaymentGrid::setClassMenu(QMenu* m) {
    BUNRUI_BOX->setContextMenuPolicy(Qt::CustomContextMenu);
    BUNRUI_BOX->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pops at the mouse cursor, or at the click point mapped from the box when the cursor
    // position reads as (0, 0).
    auto show = [this, m](const QPoint& p) { m->popup(QCursor::pos().isNull() ? BUNRUI_BOX->mapToGlobal(p) : QCursor::pos()); };
    connect(BUNRUI_BOX, &QWidget::customContextMenuRequested, m, show);
    connect(BUNRUI_BOX->lineEdit(), &QWidget::customContextMenuRequested, m, show);
}

void PaymentGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The view always fills this widget, and a size change hides the editors because their panels
    // were placed for the old layout.
    SG1View->setGeometry(rect());
    hideEditors();
}

// Sums the positive column widths plus one grid line each, then adds the vertical scroll bar's
// hinted width and 2. For example, widths 51 and 60 with a 17-pixel bar give 52 + 61 + 17 + 2 =
// 132.
int PaymentGrid::FittedWidth() const {
    int w = 0;
    for (int c = 0; c < SG1->ColCount(); ++c)
        if (SG1->colWidth(c) > 0) w += SG1->colWidth(c) + 1;
    return w + SG1View->verticalScrollBar()->sizeHint().width() + 2;
}

// ---------------------------------------------------------------- painting

void PaymentGrid::SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int) {
    // The current cell gets its own look, and a cell that paymentCellLook marks unreadable is
    // emptied in the grid while it is painted.
    const bool current = col == SG1->Col() && row == SG1->Row();
    const PaymentCellLook look = paymentCellLook(*SG1, col, row, current);
    if (look.unreadable) SG1->setCell(col, row, QString());
    p.setBrush(look.background);
    p.setPen(look.textColor);
    switch (look.kind) {
    case PaymentCellLook::Center: CENTERYOSE(p, rect, look.text); break;
    case PaymentCellLook::Right: MIGIYOSE(p, rect, look.text); break;
    case PaymentCellLook::Left: LEFTYOSE(p, rect, look.text); break;
    }
}

// ---------------------------------------------------------------- editors

void PaymentGrid::hideEditors() {
    EditP->hide();
    NumP->hide();
    BUNRUI_BOX->hide();
    SG_DTP->hide();
}

// Scrolls the current cell into view and places the panel on it in this widget's coordinates,
// widened by extra (22 for the class box). A null cell rectangle falls back to the top-left corner
// with zero width.
void PaymentGrid::placePanel(QWidget* panel, int extra) {
    const int col = SG1->Col(), row = SG1->Row();
    SG1View->MakeVisible(col, row);
    QRect cell = SG1View->CellRect(col, row);
    if (cell.isNull()) cell = QRect(0, 0, 0, SG1->rowHeight());
    const QPoint at = SG1View->viewport()->mapTo(this, cell.topLeft());
    panel->setGeometry(at.x(), at.y(), std::max(0, cell.width() + extra), SG1->rowHeight());
}

void PaymentGrid::moveTo(int col, int row) { SG1->setCurrent(col, row); }

// Amount opens the numeric editor, Class opens the box, and every other column from 1 on, except
// the hidden one, opens the text editor. Column 0, the fixed column, opens nothing.
void PaymentGrid::OpenEditorForCurrent() {
    const int col = SG1->Col();
    if (col == ncol::Amount)
        INP_NUMERIC();
    else if (col == ncol::Class)
        INP_BUNRUI();
    else if (col >= 1 && col != ncol::Hidden)
        INP_EDIT();
}

void PaymentGrid::GridTakeFocus() {
    SG1View->setFocus(Qt::OtherFocusReason);
    OpenEditorForCurrent();
}

void PaymentGrid::INP_EDIT() {
    const int col = SG1->Col(), row = SG1->Row();
    // In the note column, customerListForNote is asked first, and no editor opens when it returns
    // false.
    if (col == ncol::Note && customerListForNote && !customerListForNote()) return;
    NumP->hide();
    BUNRUI_BOX->hide();
    opening_ = true;
    const bool sundry = SG1->cell(ncol::Code, row) == kSundry;
    // Name is read-only unless the row has the sundry code. The date columns are read-only too,
    // and are edited through SG_DTP beside the panel.
    Edit1->setReadOnly((col == ncol::Name && !sundry) || isDateCol(col));
    // Codes take 6 characters and dates 10 (yyyy/MM/dd); other text keeps QLineEdit's default
    // limit of 32767.
    Edit1->setMaxLength(col == ncol::Code ? 6 : (isDateCol(col) ? 10 : 32767));
    Edit1->setFont(SG1View->font());
    placePanel(EditP, 0);
    Edit1->setGeometry(0, 0, std::max(0, EditP->width() - 2), EditP->height());
    Edit1->setText(SG1->cell(col, row));
    const int tw = QFontMetrics(Edit1->font()).horizontalAdvance(Edit1->text());
    // Text wider than the cell widens the editor to the text width plus 20 pixels and its panel to
    // plus 22, extending over the neighbouring cells.
    if (tw > Edit1->width()) {
        EditP->resize(tw + 22, EditP->height());
        Edit1->resize(tw + 20, Edit1->height());
    }
    if (col != ncol::Name) Edit1->end(false);
    // The input method is on for name and note and off in every other column.
    Edit1->setImeMode(col == ncol::Name || col == ncol::Note ? ImeMode::imOpen : ImeMode::imDisable);
    opening_ = false;
    EditP->show();
    EditP->raise();
    Edit1->setFocus(Qt::OtherFocusReason);
    // The candidate window follows the editor to its cell (the panel moved, not the editor).
    RefreshInputMethodPlace(Edit1);
    if (isDateCol(col)) {
        // A cell that does not parse as yyyy/MM/dd leaves the picker at the date it last held.
        const QDate d = QDate::fromString(SG1->cell(col, row), QStringLiteral("yyyy/MM/dd"));
        if (d.isValid()) SG_DTP->setDate(d);
        SG_DTP->setGeometry(EditP->x() + EditP->width(), EditP->y(), SG_DTP->sizeHint().width(), EditP->height());
        SG_DTP->show();
        SG_DTP->raise();
    } else {
        SG_DTP->hide();
    }
}

void PaymentGrid::INP_NUMERIC() {
    const int col = SG1->Col(), row = SG1->Row();
    EditP->hide();
    BUNRUI_BOX->hide();
    SG_DTP->hide();
    opening_ = true;
    NumEdit1->setFont(SG1View->font());
    // Ten integer digits and no decimals, since amounts are whole yen.
    NumEdit1->setIntegerLength(10);
    NumEdit1->setDecimalLength(0);
    placePanel(NumP, 0);
    NumEdit1->setGeometry(0, 0, std::max(0, NumP->width() - 2), NumP->height());
    NumEdit1->setText(SG1->cell(col, row));
    // Cleared here so that leaving without typing leaves the cell's stored text untouched (see
    // take in NumEdit1KeyDown).
    numDirty_ = false;
    opening_ = false;
    NumP->show();
    NumP->raise();
    NumEdit1->setFocus(Qt::OtherFocusReason);
    RefreshInputMethodPlace(NumEdit1);
}

void PaymentGrid::INP_BUNRUI() {
    EditP->hide();
    NumP->hide();
    SG_DTP->hide();
    opening_ = true;
    BUNRUI_BOX->setFont(SG1View->font());
    placePanel(BUNRUI_BOX, 22);
    BUNRUI_BOX->setEditText(SG1->cell(ncol::Class, SG1->Row()));
    opening_ = false;
    BUNRUI_BOX->show();
    BUNRUI_BOX->raise();
    BUNRUI_BOX->setFocus(Qt::OtherFocusReason);
    RefreshInputMethodPlace(BUNRUI_BOX);
}

// Rows with the sundry code take every edit. On other rows, Name is written only while the code is
// empty, Code only while its last character is a digit, and the date columns never from typing.
void PaymentGrid::Edit1Change() {
    if (opening_ || EditP->isHidden()) return;
    const int col = SG1->Col(), row = SG1->Row();
    const QString text = Edit1->text();
    if (SG1->cell(ncol::Code, row) == kSundry) {
        SG1->setCell(col, row, text);
        return;
    }
    if (col == ncol::Name) {
        if (SG1->cell(ncol::Code, row).isEmpty()) SG1->setCell(col, row, text);
    } else if (col == ncol::Code) {
        // Digits only: anything else typed is taken out again; an emptied box empties the cell.
        if (text.isEmpty() || text.back().isDigit()) {
            SG1->setCell(col, row, text);
        } else {
            // Typing "12a" puts "12" back into the editor; opening_ keeps that reset from running
            // this method again and writing the cell.
            opening_ = true;
            Edit1->setText(text.left(text.size() - 1));
            opening_ = false;
        }
    } else if (!isDateCol(col)) {
        SG1->setCell(col, row, text);
    }
}

void PaymentGrid::NumEdit1Change() {
    if (opening_) return;
    numDirty_ = true;
    if (SG1->Col() == ncol::Amount) SG1->setCell(ncol::Amount, SG1->Row(), NumEdit1->Text());
}

void PaymentGrid::SG_DTPCloseUp() {
    const int col = SG1->Col(), row = SG1->Row();
    if (!isDateCol(col)) return;
    // Writes the picked date, then moves from Date to Amount or from Due to Note.
    SG1->setCell(col, row, SG_DTP->date().toString(QStringLiteral("yyyy/MM/dd")));
    SG_DTP->hide();
    moveTo(col == ncol::Date ? ncol::Amount : ncol::Note, row);
    GridTakeFocus();
}

// From Note, the cursor goes to the next row's code, adding a row first when on the last row. From
// any other column it moves one column right.
void PaymentGrid::nextFromText(int col, int row) {
    if (col == ncol::Note) {
        if (row >= SG1->RowCount() - 1) SG1->setRowCount(SG1->RowCount() + 1);
        moveTo(ncol::Code, row + 1);
    } else {
        moveTo(col + 1, row);
    }
    GridTakeFocus();
}

// Clamps the target row to lowest..highest and then to at least row 1, so a page step that would
// pass lowest lands on lowest.
void PaymentGrid::rowStep(int delta, int lowest, int highest) {
    const int row = SG1->Row();
    int r = std::clamp(row + delta, lowest, highest);
    if (delta < 0 && row + delta < lowest) r = lowest;
    moveTo(SG1->Col(), std::max(r, 1));
    OpenEditorForCurrent();
}

void PaymentGrid::Edit1KeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int col = SG1->Col(), row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    const int first = firstDataRow();
    const int len = int(Edit1->text().size());
    lastKeyUp_ = false;
    // Runs kCheck on a non-empty code when Right or a vertical key leaves the code column; Enter
    // does its own lookup instead.
    auto check = [&] {
        if (col == ncol::Code && !SG1->cell(ncol::Code, row).isEmpty() && kCheck) kCheck(SG1->cell(ncol::Code, row));
    };
    if (isEnter(key)) {
        key = 0;
        // Enter on an empty code skips to Date. A code that lookUp finds fills code and name from
        // the result. An unknown code clears the name, beeps and shows a notice, leaving the
        // editor where it is.
        if (col == ncol::Code) {
            const QString code = Edit1->text();
            if (code.isEmpty()) {
                moveTo(ncol::Date, row);
                GridTakeFocus();
                return;
            }
            const auto found = lookUp ? lookUp(code) : std::nullopt;
            if (found) {
                SG1->setCell(ncol::Code, row, found->first);
                SG1->setCell(ncol::Name, row, found->second);
                moveTo(ncol::Date, row);
                GridTakeFocus();
            } else {
                SG1->setCell(ncol::Name, row, QString());
                if (beep) beep();
                if (notice) notice(QStringLiteral("そのコードでは見つかりません。"));
            }
            return;
        }
        if (col == ncol::Date) SG_DTP->hide();
        nextFromText(col, row);
    } else if (key == Qt::Key_Right && plain(mods)) {
        check();
        // Right changes cell only with the caret at the end of the text; otherwise the editor
        // keeps the key and moves the caret.
        if (Edit1->SelStart() != len) return;
        key = 0;
        // Right at the end of Note goes to the next row's code. Unlike Enter, it adds no row when
        // on the last row.
        if (col == ncol::Note) {
            if (row < last) moveTo(ncol::Code, row + 1);
        } else {
            moveTo(col + 1, row);
        }
        GridTakeFocus();
    } else if (key == Qt::Key_Left && plain(mods)) {
        if (Edit1->SelStart() != 0) return;
        key = 0;
        if (col == ncol::Code) {
            // Left from Code stays put on the first data row; on later rows it goes to the
            // previous row's Note.
            if (row <= first) return;
            moveTo(ncol::Note, row - 1);
        } else {
            moveTo(col - 1, row);
        }
        GridTakeFocus();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
               plain(mods)) {
        check();
        lastKeyUp_ = key == Qt::Key_Up;
        const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -kPageRows : kPageRows;
        key = 0;
        rowStep(step, first, last);
    } else if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && isDateCol(col)) {
        key = 0;
        SG1->setCell(col, row, QString());
        GridTakeFocus();
    }
}

void PaymentGrid::NumEdit1KeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    // The cell takes the editor's text only when the user changed it: an amount with decimals
    // that the editor cannot show stays as it is stored.
    auto take = [&] {
        if (numDirty_) SG1->setCell(ncol::Amount, row, NumEdit1->Text());
    };
    // Enter or Right go to Class, stepping over the hidden column, and Left goes back to Date.
    if ((isEnter(key) || key == Qt::Key_Right) && plain(mods)) {
        key = 0;
        take();
        moveTo(ncol::Class, row);
        GridTakeFocus();
    } else if (key == Qt::Key_Left && plain(mods)) {
        key = 0;
        take();
        moveTo(ncol::Date, row);
        GridTakeFocus();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
               plain(mods)) {
        const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -kPageRows : kPageRows;
        key = 0;
        rowStep(step, firstDataRow(), last);
    } else if (key == Qt::Key_Delete && plain(mods)) {
        key = 0;
        NumEdit1->setText(QString());
        SG1->setCell(ncol::Amount, row, QString());
        numDirty_ = true;
    }
}

// Any modifier leaves the key to the box. Enter or Right go on to Due, and Left goes to Amount
// only with the caret at the start. Vertical keys move within Class by 1 or 7 rows, between row 1
// and the last row, and are kept from the box's own item selection.
void PaymentGrid::BoxKeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    if (!plain(mods)) return;
    if (isEnter(key) || key == Qt::Key_Right) {
        key = 0;
        moveTo(ncol::Due, row);
        GridTakeFocus();
    } else if (key == Qt::Key_Left) {
        if (BUNRUI_BOX->lineEdit()->cursorPosition() != 0) return;
        key = 0;
        moveTo(ncol::Amount, row);  // over the hidden column
        GridTakeFocus();
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -7 : 7;
        key = 0;
        const int r = std::clamp(row + step, 1, std::max(1, last));
        moveTo(ncol::Class, r);
        GridTakeFocus();
    } else if (key == Qt::Key_Backspace) {
        key = 0;
        BUNRUI_BOX->setEditText(QString());
    }
}

// ---------------------------------------------------------------- wheel and events

void PaymentGrid::FormMouseWheel(QWidget* over, int angleDelta) {
    const int row = SG1->Row();
    const int last = SG1->RowCount() - 1;
    const bool box = over && (over == BUNRUI_BOX || BUNRUI_BOX->isAncestorOf(over));
    const int lowest = box ? 1 : firstDataRow();
    int r = row;
    if (angleDelta < 0 && row < last) r = row + 1;
    if (angleDelta > 0 && row - 1 >= lowest) r = row - 1;
    if (r == row) return;
    moveTo(SG1->Col(), r);
    OpenEditorForCurrent();
}

bool PaymentGrid::eventFilter(QObject* watched, QEvent* event) {
    QWidget* w = qobject_cast<QWidget*>(watched);
    // Every wheel event on a filtered widget is consumed, so the editors and the box never change
    // their value by wheel.
    if (event->type() == QEvent::Wheel && w) {
        FormMouseWheel(w, static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    if ((watched == BUNRUI_BOX || watched == BUNRUI_BOX->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = ke->key();
        BoxKeyDown(key, ke->modifiers());
        // Only keys that BoxKeyDown handled are swallowed; the rest reach the box.
        if (key == 0) return true;
    }
    if ((watched == BUNRUI_BOX || watched == BUNRUI_BOX->lineEdit()) && event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        // The box's own drop-down takes the focus while it is open, the first time as a new
        // window with a reason other than a popup's: the box stays, or its hiding would close
        // the drop-down under the user's click and leave the click to the grid below.
        const QWidget* dropDown = BUNRUI_BOX->view()->window();
        const bool ownDropDown = dropDown->isVisible();
        if (fe->reason() != Qt::PopupFocusReason && !ownDropDown && !BUNRUI_BOX->hasFocus() &&
            !BUNRUI_BOX->lineEdit()->hasFocus())
            BUNRUI_BOX->hide();
    }
    // A double click in the code or name column asks for the customer list, and the event still
    // goes on to the editor.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
        const int col = SG1->Col();
        if ((col == ncol::Code || col == ncol::Name) && customerListFromEditor) customerListFromEditor();
    }
    return QWidget::eventFilter(watched, event);
}
