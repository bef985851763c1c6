/*
 * A window over a parts catalogue. Two bars of 20 exclusive buttons choose a major and a minor
 * class, and that pair names the parts list loaded into SG2. Before another pair is shown,
 * leaveList saves the current list or, when the file changed on disk, offers to drop the changes.
 * The shared state is BUMON_NO, BUHIN_NO, loaded_ (the file as it was read), BUHIN_EDIT_FLG and
 * rowMemo_ (the last row used for each pair). In edit mode a text or numeric editor floats over
 * the current cell and writes what is typed back into SG2. Rows reach the slip grid by Enter,
 * Space, double click or drag, and slip lines dropped on the grid become parts rows. Until
 * FormActivate first runs, start_ stays true, and while it is true nothing is saved on close or
 * destruction.
 */
#include "admin/parts_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDrag>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "admin/history_geometry.h"
#include "admin/parts_grid.h"
#include "admin/settings_window.h"
#include "controls/fit_width.h"
#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "slip/row_line.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"
#include "slip/slip_rows.h"

namespace {
// The tag this window is registered under, and the one its dialogs are shown with.
const QString kTag = QStringLiteral("FBUHIN");
// Offered after a save refused because another PC changed the list.
const QString kDropAndLoad =
    QStringLiteral("この画面での部品リストの変更を破棄して、\r\n\r\n保存されている部品リストを読込みます。");
const QString kDropAndExit = QStringLiteral("この画面での部品リストの変更を破棄して、\r\n\r\n終了します。");
const QString kIni = QStringLiteral("BUHIN.ixi");
const QString kTooMany = QStringLiteral("部品リストは301行までです。");
// X offsets of the five buttons in each row of a bar. The 20 buttons stand in four rows, 24 pixels
// apart.
constexpr int kButtonLeft[5] = {11, 130, 249, 368, 487};
// The bar's caption stands upright left of its buttons, so that the bars fit the grid's width.
constexpr int kLabelWidth = 16;
constexpr int kStartGridWidth = 650;
constexpr int kStartGridHeight = 458;
constexpr int kDragPixels = 5;
const char* const kMajorCaptions[20] = {"部門－Ⅰ", "部門－Ⅱ", "部門－Ⅲ", "部門－Ⅳ", "部門－Ⅴ", "部門－Ⅵ", "部門－Ⅶ",
                                        "部門－Ⅴ", "部門－Ⅵ", "部門－Ⅶ", "部門－Ⅰ", "部門－Ⅱ", "部門－Ⅲ", "部門－Ⅳ",
                                        "部門－Ⅴ", "部門－Ⅵ", "部門－Ⅶ", "部門－Ⅴ", "部門－Ⅵ", "部門－Ⅶ"};
// Columns edited as text. Column 3 is listed here, but the textChanged handler does not write it
// back.
bool isTextCol(int c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 6; }
// Columns edited with the numeric editor. Columns 9 to 11 are computed and have no editor of their
// own.
bool isNumCol(int c) { return c == 5 || c == 7 || c == 8; }
}  // namespace

// A replaceable static hook, by default colourDialog.
std::function<std::optional<int>(int)> TFBUHIN::chooseColour = colourDialog;

TFBUHIN::TFBUHIN(Setup setup, QWidget* parent) : QWidget(parent, Qt::Window), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("FBUHIN"));
    setWindowTitle(QStringLiteral("部品"));
    windows::registerWindow(kTag, this);
    partsFolder_ = parts::partsFolder(setup_.settingsFolder);
    sunpou_ = setup_.slip ? setup_.slip->Sunpou() : true;
    // The rows are indexed major × 20 + minor with both running 0 to 20. The largest index is 20 ×
    // 20 + 20 = 420, which fits in the 441 entries.
    rowMemo_ = QList<int>(21 * 20 + 21, 0);
    buildBars();
    buildGrid();
    buildMenus();
    move(0, 0);
    resize(kStartGridWidth, 2 * barHeight_ + 4 + kStartGridHeight);
    // readIni runs after the starting resize, so stored geometry overrides it. layoutBars must
    // follow readIni, because readIni sets barHeight_.
    readIni();
    layoutBars();
    connect(SG2, &StringGrid::columnWidthChanged, this, [this] {
        // Width changes made while the window builds and loads, before start_ clears, do not
        // resize the window.
        if (!start_) followColumns();
    });
    // The window handles every wheel turn over itself, so that no control scrolls on its own.
    windows::previewEvents(this, {QEvent::Wheel}, [this](QWidget* over, QEvent* e) {
        FormMouseWheel(over, static_cast<QWheelEvent*>(e)->angleDelta().y());
        return true;
    });
}

TFBUHIN::~TFBUHIN() {
    // Only a window that has been activated has a list and settings to save. forget and
    // closeForExit set start_ again so that nothing is saved twice.
    if (!start_) {
        BUHIN_KAKIDASI();
        BUHIN_INI_WRITE();
    }
    windows::unregisterWindow(kTag, this);
}

QToolButton* TFBUHIN::BUMON_BTN(int n) const { return qobject_cast<QToolButton*>(majors_->button(n)); }
QToolButton* TFBUHIN::BUHIN_BTN(int n) const { return qobject_cast<QToolButton*>(minors_->button(n)); }

void TFBUHIN::buildBars() {
    auto bar = [this](const QString& caption, const QColor& labelColour, const QColor& buttonColour, QButtonGroup*& group,
                      bool major) {
        auto* b = new QWidget(this);
        // Splitting on an empty string yields single characters; joined by newlines, they stand
        // the caption upright inside a label three lines tall.
        auto* l = new QLabel(caption.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')), b);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(labelColour.name()));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setGeometry(0, 2, kLabelWidth, 3 * 17);
        group = new QButtonGroup(this);
        group->setExclusive(true);
        for (int n = 1; n <= 20; ++n) {
            auto* t = new QToolButton(b);
            t->setObjectName((major ? QStringLiteral("BUMON_BTN%1") : QStringLiteral("BUHIN_BTN%1")).arg(n));
            t->setCheckable(true);
            t->setChecked(n == 1);
            t->setText(major ? QString::fromUtf8(kMajorCaptions[n - 1]) : QString());
            t->setStyleSheet(QStringLiteral("color: %1;").arg(buttonColour.name()));
            // For example, button 7 has index 6, so it sits at column 6 % 5 = 1 and row 6 / 5 = 1,
            // at (16 + 130, 26).
            t->setGeometry(kLabelWidth + kButtonLeft[(n - 1) % 5], 2 + ((n - 1) / 5) * 24, 120, 20);
            group->addButton(t, n);
            connect(t, &QToolButton::clicked, this, [this, n, major] { major ? majorClicked(n) : minorClicked(n); });
        }
        return b;
    };
    BUMON_Bar = bar(QStringLiteral("大分類"), Qt::red, Qt::blue, majors_, true);
    BUHIN_Bar = bar(QStringLiteral("小分類"), Qt::blue, QColor(0, 0, 128), minors_, false);
    resetBarColours();
    auto tool = [](QWidget* parent, const QString& name, const QString& text, int x) {
        auto* t = new QToolButton(parent);
        t->setObjectName(name);
        t->setText(text);
        t->setGeometry(x, 2, 24, 20);
        return t;
    };
    AUTOBTN = tool(BUMON_Bar, QStringLiteral("AUTOBTN"), QStringLiteral("切"), kLabelWidth + 609);
    // The switch button takes the second row of the major bar; the other two small buttons sit in
    // the first row of their own bars.
    KIRIKAE_BTN = tool(BUMON_Bar, QStringLiteral("KIRIKAE_BTN"), QStringLiteral("■"), kLabelWidth + 609);
    KIRIKAE_BTN->move(kLabelWidth + 609, 26);
    KIRIKAE_BTN->setToolTip(QStringLiteral("分類パネルの表示数の切り替え"));
    INSBTN = tool(BUHIN_Bar, QStringLiteral("INSBTN"), QStringLiteral("次"), kLabelWidth + 609);
    connect(AUTOBTN, &QToolButton::clicked, this, [this] {
        autoMode_ = !autoMode_;
        setModeButtons();
    });
    connect(INSBTN, &QToolButton::clicked, this, [this] {
        insMode_ = !insMode_;
        setModeButtons();
    });
    connect(KIRIKAE_BTN, &QToolButton::clicked, this, [this] {
        // The bar height cycles 101 → 78 → 55 → 101. That shows four, three and then two rows of
        // buttons, since the rows start 24 pixels apart and are 20 tall.
        barHeight_ = barHeight_ >= 78 ? barHeight_ - 23 : 101;
        layoutBars();
    });
}

void TFBUHIN::setModeButtons() {
    // The slip grid keeps its own copies of both modes and reads them, for instance when Enter is
    // pressed in this grid.
    if (setup_.slip) {
        setup_.slip->AUTO_MODE = autoMode_;
        setup_.slip->INS_MODE = insMode_;
    }
    const bool autoMode = autoMode_;
    const bool insMode = insMode_;
    AUTOBTN->setText(autoMode ? QStringLiteral("入") : QStringLiteral("切"));
    AUTOBTN->setToolTip(autoMode ? QStringLiteral("自動表示モードです。") : QStringLiteral("通常表示モードです。"));
    INSBTN->setText(insMode ? QStringLiteral("挿") : QStringLiteral("次"));
    INSBTN->setToolTip(insMode ? QStringLiteral("現在、挿入モードです。") : QStringLiteral("現在、次行モードです。"));
}

void TFBUHIN::buildGrid() {
    SG2 = new StringGrid(partsgrid::kCols, partsgrid::kStartRows, this);
    SG2View = new GridView(this);
    SG2View->setObjectName(QStringLiteral("SG2"));
    SG2View->setGrid(SG2);
    SG2View->setGridLines(true);
    SG2View->setColSizing(true);
    SG2View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG2View->setToolTip(QStringLiteral("Ｗクリック or スペースキーでデータグリッドへコピー"));
    SG2->setRowHeight(setup_.slip ? setup_.slip->SG1->rowHeight() : 20);
    if (setup_.slip) SG2View->setFont(setup_.slip->SG1View->font());
    // Without a slip grid the name column is titled 品名, and the grid's row height and font keep
    // their own values.
    const QString slipTitle2 = setup_.slip ? setup_.slip->SG1->cell(2, 0) : QStringLiteral("品名");
    auto printKey = [this](const char* key, const char* def) {
        const QString v = keyfile::INI_IN(setup_.settingsFolder, QStringLiteral("PRINT.ixi"), QString::fromUtf8(key));
        return v.isEmpty() ? QString::fromUtf8(def) : v;
    };
    const QStringList titles = {QStringLiteral("№"), QStringLiteral("類"), slipTitle2, QString(),
                                QStringLiteral("形状・寸法"), printKey("[数量]=", "数量"), printKey("[単位]=", "単位"),
                                printKey("[単価]=", "単価"), QStringLiteral("原単価"), QStringLiteral("金額"),
                                QStringLiteral("原価計"), QStringLiteral("率")};
    SG2->setRowCells(0, titles);
    // A -1 hides columns 1, 3, 5, 9 and 10, and column 4 as well when there is no 形状・寸法.
    const QList<int> widths = {25, -1, sunpou_ ? 226 : 407, -1, sunpou_ ? 180 : -1, -1, 35, 60, 60, -1, -1, 39};
    // The unit's title and the prices the columns hold at the default font are shown whole at
    // any font; the number editor stands 2 pixels inside its cell.
    constexpr int kNumberMargins = fitwidth::kRightAligned + 2;
    auto price = [this](int col) {
        return fitwidth::GridColumns::Column(
            col, 60, {fitwidth::widestFigure(60, SG2View->font(), kNumberMargins, 2)}, kNumberMargins);
    };
    columnFit_.setColumns({{6, 35}, price(7), price(8)});
    applyWidths(widths);
    sliprows::NumberRows(*SG2, 1);
    // The cursor starts on 品名 of the first data row.
    SG2->setCurrent(2, 1);
    SG2View->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row, int s) { drawCell(p, r, c, row, s); };
    SG2View->setRowSelect(true);
    // In edit mode the computed columns 9 to 11 cannot be selected.
    SG2View->OnSelectCell = [this](int c, int) { return !SG2_EDIT_MODE || c < 9; };
    SG2View->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (SG2_EDIT_MODE) return;
        // Enter and Space copy the part; setting key to 0 keeps the grid from handling them as
        // well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            const bool enter = key != Qt::Key_Space;
            copyToSlip(false);
            key = 0;
            if (enter && !(setup_.slip && setup_.slip->AUTO_MODE)) {
                // Enter then moves on, past the columns that are not carried.
                const int c = SG2->Col(), r = SG2->Row();
                if (c >= 8) {
                    // On the last row the grid grows by one row (RowCount r + 2 means rows 0 to r
                    // + 1), but not past row 301.
                    if (r == SG2->RowCount() - 1) {
                        if (r >= parts::kMaxRows) return;
                        SG2->setRowCount(r + 2);
                        sliprows::NumberRows(*SG2, 1);
                    }
                    SG2View->SelectCell(2, r + 1);
                } else {
                    // Columns 3 and 5 are skipped: from 2 the cursor goes to 4, and from 4 to 6.
                    int next = c + 1;
                    while (next == 3 || next == 5) ++next;
                    SG2View->SelectCell(next, r);
                }
            }
        } else if (key == Qt::Key_Escape) {
            key = 0;
            if (setup_.focusName) setup_.focusName();
            hide();
            // Put away from the grid itself, the parts hand over to the slip grid.
            if (setup_.slip) setup_.slip->GridTakeFocus();
        } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // The non-taxable mark and, without 形状・寸法, the shape column are stepped over:
            // the cursor goes there first and the grid's own arrow handling moves on from it.
            const int c = SG2->Col();
            if (key == Qt::Key_Left && c == 4 && sunpou_) SG2->setCol(3);
            if (key == Qt::Key_Left && c == 6 && !sunpou_) SG2->setCol(4);
            if (key == Qt::Key_Right && c == 2) SG2->setCol(sunpou_ ? 3 : 4);
        }
    };
    connect(SG2View, &GridView::cellDoubleClicked, this, [this](int, int row) {
        // A double click on the titles does nothing.
        if (!SG2_EDIT_MODE && row >= 1) copyToSlip(true);
    });
    connect(SG2, &StringGrid::currentChanged, this, [this] {
        // In edit mode the editor follows the current cell wherever it moves.
        if (SG2_EDIT_MODE) showEditor();
    });
    // A click on the grid takes the focus after the cell moved: the editor takes it back.
    connect(SG2View, &GridView::focusEntered, this, [this] {
        SG2View->viewport()->update();
        if (SG2_EDIT_MODE) showEditor();
    });
    // Without the focus the selected row is drawn pale.
    connect(SG2View, &GridView::focusLeft, this, [this] { SG2View->viewport()->update(); });
    // Mouse presses, moves, releases and drops on the viewport go to eventFilter.
    SG2View->viewport()->installEventFilter(this);
    SG2View->viewport()->setAcceptDrops(true);

    // Each editor sits in a frame that is placed over the current cell.
    EditP2 = new QFrame(this);
    EditP2->setAutoFillBackground(true);
    Edit2 = new TLeftEdit(EditP2);
    Edit2->setFrame(false);
    Edit2->setToolTip(QStringLiteral("右クリックでサブメニュー"));
    Edit2->setStyleSheet(QStringLiteral("background-color: yellow;"));
    EditP2->hide();
    NumP2 = new QFrame(this);
    NumP2->setAutoFillBackground(true);
    NumEdit2 = new TSaNumEdit(NumP2);
    NumEdit2->setBorderStyle(TSaNumEdit::bsNone);
    NumEdit2->setColor(Qt::yellow);
    NumEdit2->setDecimalLength(2);
    NumEdit2->setToolTip(QStringLiteral("右クリックでサブメニュー"));
    NumP2->hide();
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int c = SG2->Col(), r = SG2->Row();
        // showEditor loads the editor's text while the frame is still hidden, so loading an editor
        // never counts as an edit.
        if (!EditP2->isVisible()) return;
        fitTextEditor();
        // The non-taxable mark and the computed columns keep what they hold.
        if (isTextCol(c) && c != 3 && SG2->cell(c, r) != t) {
            SG2->setCell(c, r, t);
            markEdited();
        }
    });
    connect(NumEdit2, &TSaNumEdit::changed, this, &TFBUHIN::numericChanged);
    Edit2->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) { onEditKey(k, false); };
    // An editor the user leaves is put away, so that none stays over a cell it no longer edits.
    connect(Edit2, &TAlignedEdit::exited, EditP2, &QWidget::hide);
    connect(NumEdit2, &TSaNumEdit::exited, NumP2, &QWidget::hide);
    NumEdit2->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) { onEditKey(k, true); };
}

void TFBUHIN::applyWidths(const QList<int>& widths) {
    // Widths beyond the grid's column count are ignored.
    for (int c = 0; c < widths.size() && c < SG2->ColCount(); ++c) SG2->setColWidth(c, widths[c]);
    fitColumns();
}

void TFBUHIN::fitColumns() { columnFit_.fit(*SG2, SG2View->font()); }

void TFBUHIN::setGridFont(const QFont& f, int rowHeight) {
    SG2View->setFont(f);
    SG2->setRowHeight(rowHeight);
    // Column 0 is at least 30 pixels and wide enough for the widest row number plus 10.
    int w = std::max(30, SG2->colWidth(0));
    const QFontMetrics fm(f);
    for (int r = 0; r < SG2->RowCount(); ++r) w = std::max(w, fm.horizontalAdvance(SG2->cell(0, r)) + 10);
    SG2->setColWidth(0, w);
    fitColumns();
}

QRect TFBUHIN::workArea() const {
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    // 1600 × 1000 stands in when the window has no screen.
    return screen() ? screen()->availableGeometry() : QRect(0, 0, 1600, 1000);
}

void TFBUHIN::readIni() {
    // "[SG_HEIGHT]=" is kept in the file but the grid's height follows the window's.
    sidegeometry::Geometry g{y(), x(), width(), height(), gridWidth_, kStartGridHeight};
    g = sidegeometry::read(setup_.settingsFolder, kIni, g, workArea().size());
    move(g.left, g.top);
    resize(g.width, g.height);
    gridWidth_ = g.sgWidth;
    auto flag = [this](const char* key) {
        return keyfile::INI_IN(setup_.settingsFolder, kIni, QString::fromUtf8(key)) == QLatin1String("1");
    };
    autoMode_ = flag("[AUTO_MODE]=");
    insMode_ = flag("[INS_MODE]=");
    setModeButtons();
    const QString rows = keyfile::INI_IN(setup_.settingsFolder, kIni, QStringLiteral("[BUNRUI_KAZU]="));
    // Any value other than "1" or "2", an empty one included, gives the full four-row height.
    barHeight_ = rows == QLatin1String("1") ? 78 : rows == QLatin1String("2") ? 55 : 101;
}

bool TFBUHIN::BUHIN_INI_WRITE() {
    QStringList lines = sidegeometry::lines({y(), x(), width(), height(), SG2View->width(), SG2View->height()});
    // Each flag is written only when it is set; readIni treats a missing key as off, and a missing
    // [BUNRUI_KAZU]= as height 101.
    if (autoMode_) lines << QStringLiteral("[AUTO_MODE]=1");
    if (insMode_) lines << QStringLiteral("[INS_MODE]=1");
    if (barHeight_ == 78) lines << QStringLiteral("[BUNRUI_KAZU]=1");
    if (barHeight_ == 55) lines << QStringLiteral("[BUNRUI_KAZU]=2");
    const QString path = files::resolve(setup_.settingsFolder, kIni);
    // The file is rewritten only when its lines differ from these.
    if (files::readLines(path) == lines) return true;
    return files::writeLines(path, lines);
}

void TFBUHIN::layoutBars() {
    BUMON_Bar->setGeometry(0, 0, width(), barHeight_);
    BUHIN_Bar->setGeometry(0, barHeight_ + 2, width(), barHeight_);
    // The small buttons right of the class buttons end inside a window as narrow as its grid.
    const int toolLeft = std::min(kLabelWidth + 609, width() - AUTOBTN->width());
    for (QToolButton* t : {AUTOBTN, KIRIKAE_BTN, INSBTN}) t->move(toolLeft, t->y());
    const int top = 2 * barHeight_ + 4;
    // The grid keeps at least 50 pixels of height, however small the window is.
    SG2View->setGeometry(0, top, gridWidth_, std::max(50, height() - top));
    const int pitch = SG2->rowHeight() + 1;
    // Rows that fit the view, plus one. With a height of 458 and a pitch of 21 that is 458 / 21 +
    // 1 = 22, below the 31 rows a grid starts with, so nothing changes. The grid only ever grows
    // here, never shrinks, and never past 301 rows.
    const int fit = pitch > 0 ? SG2View->height() / pitch + 1 : 0;
    if (fit >= SG2->RowCount() && fit <= parts::kMaxRows) {
        SG2->setRowCount(fit);
        sliprows::NumberRows(*SG2, 1);
    }
}

void TFBUHIN::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutBars();
    fitToGrid();
}

void TFBUHIN::fitToGrid() {
    // resize() re-enters resizeEvent and so this method; fitting_ stops that second pass.
    if (fitting_) return;
    fitting_ = true;
    // The frame is what the window manager adds around the client area (none before it is shown).
    const int frame = frameGeometry().width() - geometry().width();
    // The window takes the grid's width, cut to what the work area leaves beside the frame, and at
    // least 1 pixel.
    const int w = std::max(1, std::min(gridWidth_, workArea().width() - frame));
    if (width() != w) resize(w, height());
    fitting_ = false;
}

void TFBUHIN::followColumns() {
    // The grid's width is its columns' extent plus the vertical scroll bar and 2 pixels.
    gridWidth_ = SG2View->ColumnsExtent() + SG2View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SG2View) + 2;
    layoutBars();
    fitToGrid();
}

void TFBUHIN::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // activationQueued_ is never cleared, so showEvent runs FormActivate at most once.
    if (start_ && !activationQueued_) {
        activationQueued_ = true;
        FormActivate();
    }
}

void TFBUHIN::FormActivate() {
    if (!start_) return;
    sliprows::NumberRows(*SG2, 1);
    BUMON_NO = majors_->checkedId();
    BUHIN_NO = minors_->checkedId();
    // List 0 names the major buttons and empties the minor ones; reading list BUMON_NO after it
    // names the minor buttons.
    BUMON_YOMIKOMI(0);
    BUMON_YOMIKOMI(BUMON_NO);
    SG_YOMIKOMI();
    // Clearing the flag after the load also drops the mark that SG_YOMIKOMI sets for a trailing
    // empty row.
    BUHIN_EDIT_FLG = false;
    SG2Row_FUKYU();
    // start_ clears before followColumns, so this call and every width change after it resize the
    // window.
    start_ = false;
    followColumns();
}

void TFBUHIN::closeEvent(QCloseEvent* e) {
    // The list is not saved here; that happens on a change of class, in forget, in closeForExit
    // and at destruction.
    if (!start_) BUHIN_INI_WRITE();
    hideEditors();
    e->accept();
}

// ---------------------------------------------------------------- classes

void TFBUHIN::BUMON_YOMIKOMI(int list) {
    // The minor buttons are always emptied first, list 0 included; a missing file therefore leaves
    // the major captions as they were and the minor buttons blank.
    for (int n = 1; n <= 20; ++n) BUHIN_BTN(n)->setText(QString());
    if (!files::exists(partsFolder_, parts::classListName(list))) return;
    const QStringList names = parts::readClassNames(partsFolder_, list);
    for (int n = 1; n <= 20; ++n) {
        QToolButton* b = list == 0 ? BUMON_BTN(n) : BUHIN_BTN(n);
        // A list shorter than 20 names leaves the remaining buttons empty.
        b->setText(n - 1 < names.size() ? names[n - 1] : QString());
    }
}

void TFBUHIN::SG_YOMIKOMI() {
    // A grid that shrank below 31 rows gets its 31 rows back before the list is read.
    if (SG2->RowCount() < partsgrid::kStartRows) SG2->setRowCount(partsgrid::kStartRows);
    loaded_ = parts::SG_YOMIKOMI(*SG2, partsFolder_, BUMON_NO, BUHIN_NO);
    // A trailing empty row marks the list as edited, so the next save writes it again without that
    // row.
    if (loaded_.trailingEmptyRow) BUHIN_EDIT_FLG = true;
}

parts::SaveResult TFBUHIN::save() {
    // Nothing to save counts as saved; a pair with a 0 in it is never written.
    if (!BUHIN_EDIT_FLG || BUMON_NO == 0 || BUHIN_NO == 0) return parts::SaveResult::Saved;
    const parts::SaveResult r = parts::BUHIN_KAKIDASI(*SG2, partsFolder_, BUMON_NO, BUHIN_NO, loaded_);
    // On any other result the flag stays set, so the next attempt to leave the list tries the save
    // again.
    if (r == parts::SaveResult::Saved || r == parts::SaveResult::Deleted) BUHIN_EDIT_FLG = false;
    return r;
}

bool TFBUHIN::BUHIN_KAKIDASI() {
    const parts::SaveResult r = save();
    return r == parts::SaveResult::Saved || r == parts::SaveResult::Deleted;
}

TFBUHIN::Leave TFBUHIN::leaveList(const QString& dropQuestion) {
    const parts::SaveResult r = save();
    if (r == parts::SaveResult::Saved || r == parts::SaveResult::Deleted) return Leave::Saved;
    // TimedOut, TooManyRows and Failed have already been told to the user and keep the list on
    // screen.
    if (r != parts::SaveResult::ChangedOnDisk) return Leave::Failed;
    // Saving again could only be refused again: without this way out the window could be
    // left only by ending the program.
    if (!dialogs::ask(dropQuestion, kTag)) return Leave::Kept;
    // When the user agrees, the stored list replaces the edits and the row memo puts the cursor
    // back.
    SG_YOMIKOMI();
    BUHIN_EDIT_FLG = false;
    SG2Row_FUKYU();
    return Leave::Dropped;
}

bool TFBUHIN::forget() {
    if (!start_) {
        const Leave left = leaveList(kDropAndLoad);
        // Saved and Dropped both let the window go; Kept and Failed keep it open.
        if (left == Leave::Kept || left == Leave::Failed) return false;
        BUHIN_INI_WRITE();
    }
    start_ = true;  // saved once; the destruction that follows does not save again
    hide();
    return true;
}

bool TFBUHIN::closeForExit() {
    if (start_) return true;
    // A list that could not be saved for another reason has been told, and is lost with the
    // program as before; only the rows the user chose to keep stop the exit.
    if (leaveList(kDropAndExit) == Leave::Kept) {
        show();
        raise();
        return false;
    }
    BUHIN_INI_WRITE();
    start_ = true;
    return true;
}

void TFBUHIN::majorClicked(int n) {
    const int previous = BUMON_NO;
    // The current row is stored under the pair being left, before the save can change anything.
    rowMemo_[previous * 20 + BUHIN_NO] = SG2->Row();
    if (leaveList(kDropAndLoad) != Leave::Saved) {
        // The list stays on screen with its pair (as stored, when its changes were dropped).
        majors_->button(previous)->setChecked(true);
        return;
    }
    // BUHIN_NO stays the same across majors, so the new major opens on the same minor number.
    BUMON_NO = n;
    BUMON_YOMIKOMI(0);
    BUMON_YOMIKOMI(BUMON_NO);
    // Pressing the major button that is already down saves its list but does not reload it.
    if (previous != n) SG_YOMIKOMI();
    SG2Row_FUKYU();
}

void TFBUHIN::minorClicked(int n) {
    const int previous = BUHIN_NO;
    rowMemo_[BUMON_NO * 20 + previous] = SG2->Row();
    // Also when the pressed button is the one already down: its changes are saved, not dropped.
    if (leaveList(kDropAndLoad) != Leave::Saved) {
        // The minor button names are read again so that they match the pair still on screen.
        minors_->button(previous)->setChecked(true);
        BUMON_YOMIKOMI(0);
        BUMON_YOMIKOMI(BUMON_NO);
        return;
    }
    BUHIN_NO = n;
    BUMON_YOMIKOMI(0);
    BUMON_YOMIKOMI(BUMON_NO);
    SG_YOMIKOMI();
    SG2Row_FUKYU();
}

void TFBUHIN::SG2Row_FUKYU() {
    // Every change of list leaves edit mode with no editor shown.
    SG2_EDIT_MODE = false;
    hideEditors();
    SG2View->setFocus();
    const int memo = rowMemo_.value(BUMON_NO * 20 + BUHIN_NO);
    // No memo opens the list on row 1, and a memo past the grid goes to the last row: a memo of
    // 250 in a 31-row grid gives row 30. A cursor in column 0 moves to 品名.
    SG2->setCurrent(SG2->Col() < 1 ? 2 : SG2->Col(), memo <= 0 ? 1 : std::min(memo, SG2->RowCount() - 1));
}

// ---------------------------------------------------------------- painting

void TFBUHIN::drawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    const slipfiles::ScreenColors& pc = slipfiles::programColors();
    slipgrid::Colors c;
    // A fixed colour set to clBtnFace follows the window's button colour.
    c.fixed = pc.fixed2 == slipfiles::clBtnFace ? canvas::fromQColor(palette().color(QPalette::Button)) : pc.fixed2;
    c.fixedFont = pc.fixedFont2;
    c.stripe = pc.stripe2;
    // The program's 11 column text colours go to columns 1 to 11.
    for (int i = 0; i < 11; ++i) c.text[size_t(i + 1)] = pc.columnText[size_t(i)];
    // In edit mode only the current cell is highlighted; otherwise the whole current row is.
    const bool current = row == SG2->Row() && (!SG2_EDIT_MODE || col == SG2->Col());
    slipgrid::CellLook look = slipgrid::LookOf(*SG2, col, row, false, c, 2);
    if (!(state & GridView::csFixed)) {
        // Rows with "1" in column 3 are drawn white on odd rows, which overrides the stripe.
        if (SG2->cell(3, row) == QLatin1String("1") && row % 2 == 1) look.background = Qt::white;
        // With the focus the bar colour is used; without it, a fixed colour.
        if (current) look.background = SG2_EDIT_MODE ? QColor(Qt::yellow) : WinColor(SG2View->hasFocus() ? pc.colorBar : 16645313);
        // A cell that cannot be shown as a number is shown empty.
        if (look.unreadable) look.text.clear();
    }
    p.setBrush(look.background);
    p.setPen(look.textColor);
    switch (look.kind) {
        case slipgrid::CellLook::Fixed:
        case slipgrid::CellLook::Center:
        // Fixed, centred and percentage cells are all drawn centred.
        case slipgrid::CellLook::Percent: CENTERYOSE(p, rect, look.text); break;
        case slipgrid::CellLook::Right: MIGIYOSE(p, rect, look.text); break;
        case slipgrid::CellLook::Left: LEFTYOSE(p, rect, look.text); break;
    }
}

// ---------------------------------------------------------------- editors (edit mode)

void TFBUHIN::hideEditors() {
    EditP2->hide();
    NumP2->hide();
}

QPoint TFBUHIN::panelOrigin(const QRect& cell) const {
    // The cell's rectangle, taken relative to the grid view, is moved by the view's position in
    // the window and 1 pixel inward past the grid line.
    return SG2View->geometry().topLeft() + cell.topLeft() + QPoint(1, 1);
}

void TFBUHIN::showEditor(bool everyColumn) {
    hideEditors();
    const int c = SG2->Col(), r = SG2->Row();
    const QRect cell = SG2View->CellRect(c, r);
    // Column 0 and cells out of view get no editor.
    if (cell.isEmpty() || c < 1) return;
    const QPoint at = panelOrigin(cell);
    if (isNumCol(c)) {
        NumP2->setGeometry(at.x(), at.y(), cell.width(), SG2->rowHeight());
        NumEdit2->setGeometry(0, 0, cell.width() - 2, SG2->rowHeight());
        NumEdit2->setFont(SG2View->font());
        // 数量 takes three decimals and the prices two.
        NumEdit2->setDecimalLength(c == 5 ? 3 : 2);
        NumEdit2->setText(SG2->cell(c, r));
        NumP2->show();
        NumP2->raise();
        NumEdit2->setFocus();
    } else if (isTextCol(c) || everyColumn) {
        EditP2->move(at);
        Edit2->setFont(SG2View->font());
        Edit2->setText(SG2->cell(c, r));
        fitTextEditor();
        // 類 is typed half-width and replaced whole; the other columns take Japanese input.
        Edit2->setAttribute(Qt::WA_InputMethodEnabled, c != 1);
        EditP2->show();
        EditP2->raise();
        Edit2->setFocus();
        // The cursor starts at the end of the text; in 類 the whole text is selected, so that
        // typing replaces it.
        Edit2->end(false);
        if (c == 1) Edit2->selectAll();
    }
}

void TFBUHIN::numericChanged() {
    const int c = SG2->Col(), r = SG2->Row();
    // A change that arrives while the editor is hidden or off a numeric column is ignored.
    if (!NumP2->isVisible() || !isNumCol(c)) return;
    if (SG2->cell(c, r) != NumEdit2->Text()) {
        SG2->setCell(c, r, NumEdit2->Text());
        markEdited();
    }
    // The products and the rate are recomputed on every change, even when the cell already held
    // that value.
    partsgrid::SG2_KEISAN(*SG2, r);
}

void TFBUHIN::fitTextEditor() {
    // As wide as the cell, the editor 2 pixels narrower; a text wider than that widens both.
    const int cell = SG2View->CellRect(SG2->Col(), SG2->Row()).width();
    const int text = QFontMetrics(Edit2->font()).horizontalAdvance(Edit2->text());
    const bool wide = text > cell - 2;
    // For example, with a cell 100 wide and text 120 wide, the frame becomes 142 and the editor
    // 140.
    EditP2->resize(wide ? text + 22 : cell, SG2->rowHeight());
    Edit2->setGeometry(0, 0, wide ? text + 20 : cell - 2, SG2->rowHeight());
}

void TFBUHIN::onEditKey(int& key, bool numeric) {
    const int c = SG2->Col(), r = SG2->Row();
    const int last = SG2->RowCount() - 1;
    auto go = [this, &key](int col, int row) {
        key = 0;
        // A hidden column has no cell to stand on: the editor stays where it is.
        if (SG2->colWidth(col) < 0) return;
        SG2->setCurrent(col, row);
        SG2View->MakeVisible(col, row);
        showEditor();
    };
    auto onwards = [&] {
        if (c >= 8) {
            if (r == last) {
                // On row 301 the notice is shown and the key is consumed, and the cursor stays.
                if (r >= parts::kMaxRows) return refuse301(), void(key = 0);
                SG2->setRowCount(last + 2);
                sliprows::NumberRows(*SG2, 1);
            }
            go(2, r + 1);
        } else if (c == 2) {
            // From 品名 the cursor skips the hidden column 3 to 形状・寸法, or, without it, goes straight
            // to 単位.
            go(sunpou_ ? 4 : 6, r);
        } else if (c == 4) {
            // From 形状・寸法 the hidden 数量 is skipped.
            go(6, r);
        } else {
            go(c + 1, r);
        }
    };
    // The text editor leaves its cell by the arrows only from the end (Right) or the start
    // (Left) of its text; the numeric editor always does.
    const bool atEnd = numeric || Edit2->cursorPosition() == Edit2->text().size();
    const bool atStart = numeric || Edit2->cursorPosition() == 0;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: onwards(); break;
        case Qt::Key_Right:
            if (!atEnd) break;
            if (c < 8)
                onwards();
            else if (r < last)
                go(2, r + 1);
            else
                key = 0;
            break;
        case Qt::Key_Left:
            if (!atStart) break;
            // Row 1, column 1 has nowhere to go. From column 2 on row 1 the cursor would go to the
            // hidden column 1, so it stays.
            if (c == 1 && r == 1)
                key = 0;
            else if ((c == 1 || c == 2) && r >= 2)
                go(8, r - 1);
            else if (c == 4)
                go(2, r);
            else if ((c == 5 && numeric) || (c == 6 && !numeric))
                go(sunpou_ ? 4 : 2, r);
            else
                go(c - 1, r);
            break;
        case Qt::Key_Up:
            if (r > 1) go(c, r - 1);
            break;
        case Qt::Key_Down:
            if (r < last) go(c, r + 1);
            break;
        // A page is 23 rows, held to the data rows.
        case Qt::Key_PageUp: go(c, std::max(1, r - 23)); break;
        case Qt::Key_PageDown: go(c, std::min(last, r + 23)); break;
        case Qt::Key_Delete:
            // Delete empties the numeric editor whole, and with it the cell.
            if (!numeric) break;
            key = 0;
            NumEdit2->setText(QString());
            numericChanged();
            break;
        case Qt::Key_Escape:
            // Esc anywhere in the window puts it away.
            key = 0;
            hideEditors();
            if (setup_.focusName) setup_.focusName();
            hide();
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- copying and dragging

void TFBUHIN::copyToSlip(bool doubleClick) {
    // Nothing is copied without a slip grid or from the titles.
    SlipGrid* slip = setup_.slip.data();
    if (!slip || SG2->Row() < 1) return;
    // The slip grid's SG1_INSERT opens the row when row 1 cannot take the part.
    partsgrid::copyToSlip(*slip->SG1, SG2->rowCells(SG2->Row()), [slip](int row) { slip->SG1_INSERT(row); });
    slip->markEdited();
    slip->SG1View->viewport()->update();
    if (doubleClick) {
        // After a double click the slip grid's editors are hidden, so that none stands over the
        // new row.
        slip->EditP->hide();
        slip->NumP->hide();
    }
    // In automatic mode the slip grid goes to column 5 and takes the focus, and this window is
    // shown again.
    if (slip->AUTO_MODE) {
        slip->SG1->setCol(5);
        slip->GridTakeFocus();
        show();
    }
}

void TFBUHIN::startDrag() {
    if (setup_.slip) {
        setup_.slip->EditP->hide();
        setup_.slip->NumP->hide();
    }
    auto* mime = new QMimeData;
    // The current row travels as its RowLine text in UTF-8, under the parts row format.
    mime->setData(QString::fromLatin1(sliprows::kPartRowMime), RowLine(*SG2, SG2->Row()).toUtf8());
    // The QPointer stays valid only while the drag exists, so deleteLater is called only on a drag
    // still alive after exec.
    QPointer<QDrag> drag = new QDrag(SG2View);
    drag->setMimeData(mime);
    // When SlipGrid::execDrag is set, it runs the drag in place of QDrag::exec.
    if (SlipGrid::execDrag)
        SlipGrid::execDrag(drag);
    else
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (drag) drag->deleteLater();
    // However the drag ended, the grid selects rows with the mouse again.
    autoDrag_ = false;
}

// A row carried by its number cell to another row's place, the rows between moving up or
// down one; dragging automatically, the number cell starts a drag instead.
bool TFBUHIN::rowMoveEvent(QEvent* e) {
    const auto type = e->type();
    // Only these three event types are handled; returning true swallows the event.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint p = me->position().toPoint();
    // The row under the pointer, held to the rows in view while the pointer is above or below them.
    auto rowAt = [this](int y) {
        int c = 0, r = 0;
        // The pointer's row is looked up at x = 1, so any x maps to a row. Above the rows in view
        // it gives TopRow, and below them the last row.
        if (SG2View->MouseToCell(QPoint(1, y), &c, &r)) return std::max(r, SG2View->TopRow());
        return y < 0 ? SG2View->TopRow() : SG2->RowCount() - 1;
    };
    if (type == QEvent::MouseButtonPress) {
        int c = 0, r = 0;
        moveFrom_ = -1;
        moving_ = false;
        // Only a left press on a number cell, outside automatic dragging, starts a move; the press
        // itself still reaches the grid.
        if (me->button() == Qt::LeftButton && !autoDrag_ && SG2View->MouseToCell(p, &c, &r) && c == 0 && r >= 1)
            moveFrom_ = r;
        return false;
    }
    if (moveFrom_ < 0) return false;
    if (type == QEvent::MouseMove) {
        if (!(me->buttons() & Qt::LeftButton)) return false;
        // moving_ stays set once the pointer has reached another row, even when it comes back.
        if (rowAt(p.y()) != moveFrom_) moving_ = true;
        if (moving_) SG2View->viewport()->setCursor(Qt::SizeVerCursor);
        return true;  // no cells are selected while a row is carried
    }
    if (me->button() != Qt::LeftButton) return false;
    const int from = moveFrom_;
    const int to = rowAt(p.y());
    // Carrying row 5 to row 8 and back to 5 sets moving_, but since to equals from no row moves.
    const bool moved = moving_ && to != from;
    moveFrom_ = -1;
    moving_ = false;
    SG2View->viewport()->setCursor(Qt::ArrowCursor);
    if (!moved) return false;
    // This release is swallowed before eventFilter would clear pressed_, so it is cleared here; a
    // later move then cannot start a drag.
    pressed_ = false;
    SG2->moveRowTo(from, to);
    SG2RowMoved(to);
    return true;
}

void TFBUHIN::SG2RowMoved(int to) {
    autoDrag_ = false;
    sliprows::NumberRows(*SG2, 1);
    // The carried row stays current in its new place, and in edit mode the editor moves with it.
    SG2->setRow(to);
    if (SG2_EDIT_MODE) showEditor();
    markEdited();
    SG2View->viewport()->update();
}

void TFBUHIN::FormMouseWheel(QWidget* over, int angleDelta) {
    // A sideways turn is no turn of the wheel.
    if (angleDelta == 0) return;
    // Only turns over the grid or over its editors move the current row.
    const bool rows = over == SG2View || SG2View->isAncestorOf(over) || over == EditP2 || EditP2->isAncestorOf(over) ||
                      over == NumP2 || NumP2->isAncestorOf(over);
    if (!rows) return;
    const int r = SG2->Row();
    // Away from the user one row up, towards the user one down, within the data rows.
    const int to = angleDelta > 0 ? std::max(1, r - 1) : std::min(SG2->RowCount() - 1, r + 1);
    if (to != r) SG2->setRow(to);
    SG2View->MakeVisible(SG2->Col(), to);
    // The editor is shown on the new cell for any column from 1 up, in or out of edit mode.
    showEditor(true);
}

void TFBUHIN::resetBarColours() {
    for (QWidget* bar : {BUMON_Bar, BUHIN_Bar}) {
        QPalette p = bar->palette();
        // Both bars take the window's button colour as their background.
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
        bar->setPalette(p);
        bar->setAutoFillBackground(true);
    }
}

bool TFBUHIN::refuse301() {
    dialogs::notice(kTooMany, kTag);
    // Returning false lets callers hand the refusal straight back.
    return false;
}

bool TFBUHIN::eventFilter(QObject* o, QEvent* e) {
    if (o != SG2View->viewport()) return QWidget::eventFilter(o, e);
    // A row being carried by its number has the first say over every mouse event.
    if (rowMoveEvent(e)) return true;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                pressed_ = true;
                pressPos_ = me->position().toPoint();
                // Dragging automatically, a press on the titles or the numbers neither sizes a
                // column nor selects: it only begins a drag of the current part.
                int c = 0, r = 0;
                // A press in a data cell is not swallowed, so automatic dragging can begin from
                // it.
                if (autoDrag_ && (!SG2View->MouseToCell(pressPos_, &c, &r) || c < 1 || r < 1)) return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (pressed_ && autoDrag_ && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                // A click is a drag that ends where it began.
                autoDrag_ = false;
            }
            pressed_ = false;
            break;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = me->position().toPoint();
            if (!pressed_ || !(me->buttons() & Qt::LeftButton)) break;
            const QPoint d = p - pressPos_;
            // A move of more than 5 pixels on either axis counts: from a press at (100, 50), a
            // move to (104, 56) does.
            const bool far = qAbs(d.x()) > kDragPixels || qAbs(d.y()) > kDragPixels;
            if (autoDrag_) {
                if (!far) return true;
                pressed_ = false;
                startDrag();
                return true;
            }
            // The pull must start past a few pixels and below the titles, right of the numbers;
            // shorter pulls, and pulls there, stay with the grid.
            if (!far || p.y() <= SG2->rowHeight() + 1 || p.x() <= SG2->colWidth(0)) break;
            // A pull beyond a few pixels outside the titles and the numbers beeps and turns the
            // grid to automatic dragging.
            QApplication::beep();
            autoDrag_ = true;
            pressed_ = false;
            startDrag();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDropEvent*>(e);
            // Only slip lines are accepted; every drag event is swallowed, so the grid never
            // handles one itself.
            if (de->mimeData()->hasFormat(QString::fromLatin1(sliprows::kSlipRowMime))) de->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            const QString mime = QString::fromLatin1(sliprows::kSlipRowMime);
            // Drops from this grid and drops of other formats are ignored.
            if (de->source() == SG2View || !de->mimeData()->hasFormat(mime)) return true;
            int c = 0, r = 0;
            // A drop on the titles or outside the cells is ignored.
            if (!SG2View->MouseToCell(de->position().toPoint(), &c, &r) || r < 1) return true;
            const QStringList cells = SplitRowLine(QString::fromUtf8(de->mimeData()->data(mime)));
            if (partsgrid::dropSlipLine(*SG2, r, cells) < 0) {
                refuse301();
                return true;
            }
            // The slip grid leaves drag mode once its line has been taken.
            if (setup_.slip) setup_.slip->setDragMode(false);
            markEdited();
            de->acceptProposedAction();
            SG2View->viewport()->update();
            return true;
        }
        default: break;
    }
    return QWidget::eventFilter(o, e);
}
