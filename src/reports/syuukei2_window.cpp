/*
 * Runs the aggregation window, a top-level widget that shows the sales or per-person list in SG1
 * and the item totals in SGH, both at the same place with one shown. A list is set up, then read
 * by a ListFill a slice at a time from a zero-interval timer, so the window answers input
 * meanwhile; the item totals, sorts, the last-row button, print and preview first call finishFill
 * to read the rest. Column widths are kept as text per list mode and fall back to width files. The
 * window's place and date range are written on close. KIDOU_FLG holds a one-time start-up until
 * the first activation.
 */
#include "reports/syuukei2_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "controls/date_picker.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/windows.h"
#include "print/preview.h"
#include "print/preview_senders.h"
#include "reports/line_rows.h"
#include "reports/sales_reports.h"

using namespace sales;

namespace {
const QColor kTitleColour(128, 128, 255);
const QColor kFixedRowColour(187, 255, 187);
const QColor kStripe(223, 223, 255);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
// Top of both grid views, just below the bevel line at y 110; FRESIZE keeps this top.
constexpr int kGridTop = 121;
// A list is read in slices of this many milliseconds between the window's events; the first
// slice reads far more than a screen of lines, so the list shows at once.
constexpr int kFirstSliceMs = 60;
constexpr int kSliceMs = 40;

// The hourglass and a frozen grid while a list loads.
class LoadGuard {
public:
    // Updates stay off on the guarded widget for the guard's scope, so a load does not repaint row
    // by row; the destructor turns them back on, asks for one repaint and pops the cursor pushed
    // here, so each guard pushes and pops exactly one override cursor.
    explicit LoadGuard(QWidget* grid) : grid_(grid) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        grid_->setUpdatesEnabled(false);
    }
    ~LoadGuard() {
        grid_->setUpdatesEnabled(true);
        grid_->update();
        QApplication::restoreOverrideCursor();
    }

private:
    QWidget* grid_;
};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    return b;
}
}  // namespace

TSYUUKEI2::TSYUUKEI2(Setup setup, QWidget* parent) : QWidget(parent, Qt::Window), setup_(std::move(setup)) {
    FormCreate();
}

TSYUUKEI2::~TSYUUKEI2() {
    // The running fill is dropped and the timer stopped before anything else, so no slice runs
    // during teardown.
    cancelFill();
    // FormDestroy
    if (setup_.hideCustomerList) setup_.hideCustomerList();
    windows::unregisterWindow(kTag, this);
}

QRect TSYUUKEI2::workArea() const {
    // A work area given by the caller wins over the screen's; without any screen the window
    // assumes 1024 × 768.
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Half the extra width the frame adds is taken as each side's frame; it is never negative, e.g.
// before the window has a frame.
int TSYUUKEI2::frameWidth() const { return std::max(0, (frameGeometry().width() - width()) / 2); }

TitleSource TSYUUKEI2::titles() const {
    // PRINT.ixi is read afresh on each call, so a change to the print settings shows at the next
    // list.
    return TitleSource::read(setup_.settingsFolder, setup_.slipTitles ? setup_.slipTitles() : QStringList());
}

void TSYUUKEI2::buildUi() {
    setWindowTitle(QStringLiteral("集計"));
    setObjectName(QStringLiteral("SYUUKEI2"));
    SpeedButton4 = toolButton(this, "SpeedButton4", QStringLiteral("閉じる"));
    SpeedButton6 = toolButton(this, "SpeedButton6", QStringLiteral("印刷"));
    SpeedButton3 = toolButton(this, "SpeedButton3", QStringLiteral("最上行"));
    SpeedButton5 = toolButton(this, "SpeedButton5", QStringLiteral("最下行"));
    SpeedButton15 = toolButton(this, "SpeedButton15", QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"));
    SpeedButton1 = toolButton(this, "SpeedButton1", QStringLiteral("顧客"));
    SpeedButton12 = toolButton(this, "SpeedButton12", QStringLiteral("50音"));
    // Seven buttons, each 64 pixels wide with a 2-pixel gap, starting at x 4.
    int x = 4;
    for (QToolButton* b : {SpeedButton4, SpeedButton6, SpeedButton3, SpeedButton5, SpeedButton15, SpeedButton1, SpeedButton12}) {
        b->setGeometry(x, 4, 64, 44);
        x += 66;
    }
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton15, &QToolButton::clicked, this, [this] { SpeedButton15Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (setup_.customerList) setup_.customerList();
    });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] {
        if (setup_.fiftyIndex) setup_.fiftyIndex();
    });

    auto picker = [this](const char* name, int left) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
        d->setCalendarPopup(true);
        // Typing goes to the date sections with no input method, and the event filter gives the
        // focus colour.
        d->setAttribute(Qt::WA_InputMethodEnabled, false);
        d->setGeometry(left, 60, 150, 26);
        d->installEventFilter(this);
        SelectPartOnClick(d);
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // A list still being read goes on for the range it was asked for; its item totals
            // are not offered for the new range.
            if (fill_) rangeChangedDuringFill_ = true;
            // HIN_BTN is hidden even when no fill is running; only a finished load shows it again.
            HIN_BTN->hide();
        });
        return d;
    };
    DTP1 = picker("DTP1", 8);
    auto* label = new QLabel(QStringLiteral("から"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(164, 64, 30, 20);
    DTP2 = picker("DTP2", 196);

    listButtons_ = new QButtonGroup(this);
    listButtons_->setExclusive(true);
    auto listButton = [this](const char* name, const QString& caption, int left) {
        QToolButton* b = toolButton(this, name, caption);
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setGeometry(left, 58, 96, 30);
        listButtons_->addButton(b);
        return b;
    };
    URI_BTN = listButton("URI_BTN", QStringLiteral("売上一覧"), 370);
    TAN_BTN = listButton("TAN_BTN", QStringLiteral("担当者集計"), 470);
    HIN_BTN = listButton("HIN_BTN", QStringLiteral("商品集計"), 570);
    // Hidden until a load has finished, since the item totals are summed from a complete SG1.
    HIN_BTN->hide();
    connect(URI_BTN, &QToolButton::clicked, this, [this] { URI_BTNClick(); });
    connect(TAN_BTN, &QToolButton::clicked, this, [this] { TAN_BTNClick(); });
    connect(HIN_BTN, &QToolButton::clicked, this, [this] { HIN_BTNClick(); });

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel3"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(5, 110, 1000, 4);

    // Both grids start with 19 columns, 5 rows and 2 fixed rows; the items flag captured in the
    // callbacks lets one drawCell and one keyDown serve both grids.
    auto makeGrid = [this](const char* name, StringGrid*& model, GridView*& view, bool items) {
        model = new StringGrid(col::Count, 5, this);
        model->setFixedRows(2);
        view = new GridView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setGrid(model);
        view->setFixedColor(kTitleColour);
        view->setFont(setup_.gridFont);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->OnDrawCell = [this, items](QPainter& p, const QRect& r, int c, int row, int st) { drawCell(items, p, r, c, row, st); };
        view->OnKeyDown = [this, items](int& key, Qt::KeyboardModifiers) { keyDown(items, key); };
        // A row height of 0 or less from the caller keeps the grid's own.
        if (setup_.rowHeight > 0) model->setRowHeight(setup_.rowHeight);
    };
    makeGrid("SG1", SG1, SG1View, false);
    makeGrid("SGH", SGH, SGHView, true);
    SGHView->setColSizing(true);
    // SGH stays hidden until HIN_BTNClick lays it over SG1.
    SGHView->hide();
    SG1View->setToolTip(QStringLiteral("右クリックでサブメニュー表示"));

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("商品名順並び替え"));
    N3 = PopupMenu1->addAction(QStringLiteral("顧客コード順並び替え"));
    N2 = PopupMenu1->addAction(QStringLiteral("日付順並び替え"));
    connect(N1, &QAction::triggered, this, [this] { sortClick(SortKind::Item); });
    connect(N3, &QAction::triggered, this, [this] { sortClick(SortKind::Code); });
    connect(N2, &QAction::triggered, this, [this] { sortClick(SortKind::Date); });
    SG1View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(SG1View->mapToGlobal(pos)); });

    YAJIP = new QLabel(QStringLiteral("▶"), this);
    YAJIP->setObjectName(QStringLiteral("YAJIP"));
    YAJIP->resize(16, 16);
    YAJIP->hide();
    // The marker is placed beside the new current row of SG1; fixed rows and rows scrolled out of
    // view (an empty cell rectangle) leave it where it is, and it is shown only while SG1 is
    // visible.
    connect(SG1, &StringGrid::currentChanged, this, [this](int, int row) {
        const QRect r = SG1View->CellRect(1, row);
        if (row < SG1->FixedRows() || r.isEmpty()) return;
        YAJIP->move(SG1View->x() - YAJIP->width() + 15, r.top() + SG1View->y() + 3);
        if (SG1View->isVisible()) YAJIP->show();
    });

    fillTimer_ = new QTimer(this);
    // Interval 0: the timer fires whenever the event queue is empty, so one slice of the fill runs
    // between batches of events.
    fillTimer_->setInterval(0);
    connect(fillTimer_, &QTimer::timeout, this, [this] { fillStep(); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // Eight panels; FormCreate writes today's date with its weekday into panel 1.
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(StatusBar1);
        statusPanels << l;
        StatusBar1->addWidget(l);
    }
}

void TSYUUKEI2::FormCreate() {
    windows::registerWindow(kTag, this);
    buildUi();
    // KIDOU_FLG marks a window not yet activated: FormActivate runs the start-up once and clears
    // it, FRESIZE does nothing while it is set, and closeEvent writes no files.
    KIDOU_FLG = true;
    URI_CELL_FLG = TAN_CELL_FLG = HIN_CELL_FLG = false;
    // 255 is no list mode, so the first rememberWidths stores nothing.
    LIST_MODE = 255;

    const TitleSource t = titles();
    SG1->setColCount(col::Count);
    // Row 0 gets the titles of the creation, without the PRINT.ixi overrides; a list's set-up
    // replaces them.
    SG1->setRowCells(0, columnTitles(t, false));
    SG1->setCell(col::Item, 1, kTotalCaption);

    const QDate today = QDate::currentDate();
    // Both pickers show today unless DATE2.ixi holds a complete pair, which replaces both dates.
    DTP1->setDate(today);
    DTP2->setDate(today);
    if (const auto p = readPeriod(setup_.settingsFolder)) {
        DTP1->setDate(p->first);
        DTP2->setDate(p->second);
    }
    statusPanels[1]->setText(QLocale(QLocale::Japanese).toString(today, QStringLiteral("yyyy/MM/dd (dddd)")));

    const QRect area = workArea();
    Geometry g;
    // Defaults capped by the work area: 1024 × 740 for the window and 1000 × 500 for SG1's view;
    // readGeometry then applies SYUUKEI.ixi within its limits.
    g.width = std::min(1024, area.width());
    g.height = std::min(740, area.height());
    g.sgWidth = 1000;
    g.sgHeight = 500;
    g = readGeometry(setup_.settingsFolder, g, area.size(), 0);
    // The stored place is relative to the work area's corner, as closeEvent writes it.
    move(area.left() + g.left, area.top() + g.top);
    resize(g.width, g.height);
    SG1View->setGeometry(5, kGridTop, g.sgWidth, g.sgHeight);

    PreviewSender s;
    s.PP1 = &PP1;
    s.PREV_PAGE = &PREV_PAGE;
    s.PREV_ZOOM = &PREV_ZOOM;
    s.print = [this] {
        // The preview's own print button follows the window's rule: the whole list is read before
        // it prints.
        finishFill();
        if (URI_BTN->isChecked() || TAN_BTN->isChecked())
            URIAGE_INSATU();
        else if (HIN_BTN->isChecked())
            HIN_INSATU();
    };
    sender_ = std::make_unique<preview::SenderRegistration>(preview::SYUUKEI2, s);
}

bool TSYUUKEI2::eventFilter(QObject* o, QEvent* e) {
    // The date pickers turn yellow while they have the focus.
    if ((o == DTP1 || o == DTP2) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        auto* d = static_cast<QDateEdit*>(o);
        QPalette pal = d->palette();
        pal.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? gridcolors::clYellow : gridcolors::clWhite);
        d->setPalette(pal);
    }
    return QWidget::eventFilter(o, e);
}

bool TSYUUKEI2::event(QEvent* e) {
    // Every activation calls FormActivate; its KIDOU_FLG check lets only the first one do
    // anything.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TSYUUKEI2::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window shown offscreen or beside another may never be activated: the first show counts.
    FormActivate();
}

void TSYUUKEI2::FormActivate() {
    if (!KIDOU_FLG) return;
    const QRect area = workArea();
    // The window grows to at least the work area in each direction; it never shrinks here.
    if (width() < area.width() || height() < area.height())
        resize(std::max(width(), area.width()), std::max(height(), area.height()));
    URI_ITIRAN(QStringLiteral("KIDOU"));
    fitToColumns(17);
    // KIDOU_FLG is cleared before FRESIZE, which returns at once while the flag is set.
    KIDOU_FLG = false;
    FRESIZE();
}

void TSYUUKEI2::fitToColumns(int extraNarrow) {
    // S is the width of all shown columns, 2 pixels each for the lines, plus 1; hidden columns
    // have negative widths and add nothing. Example: ten shown columns of 90 give S = 1 + 10 × 92
    // = 921; an 800-wide window is below 941, and with a 1024 work area, extraNarrow 17 and frame
    // 4, 921 + 17 + 8 = 946 fits, so the window becomes 936 wide.
    int S = 1;
    for (int c = 0; c < SG1->ColCount(); ++c)
        if (SG1->colWidth(c) >= 0) S += SG1->colWidth(c) + 2;
    const int frame = frameWidth();
    if (width() < S + 20) {
        if (workArea().width() < S + extraNarrow + 2 * frame)
            resize(workArea().width() - 2 * frame, height());
        else
            resize(S + 15, height());
    }
    // The view takes the columns plus the vertical scroll bar, capped at the window width less 10
    // and never below 100: with a 17-pixel bar and the example above, min(921 + 19, 926) = 926.
    const int bar = SG1View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SG1View);
    SG1View->resize(std::min(S + bar + 2, std::max(100, width() - 10)), SG1View->height());
}

void TSYUUKEI2::FRESIZE() {
    // RESIZE_BUSY stops re-entry from the resizes and row changes made below; nothing is laid out
    // before start-up or while hidden.
    if (KIDOU_FLG || RESIZE_BUSY || !isVisible()) return;
    RESIZE_BUSY = true;
    const int h = SG1->rowHeight() + 1;
    // Whole rows that fit between the grid top and the status bar, at least one. Example: height
    // 740, status bar 22 and rows of 18 + 1 give (740 − 22 − 126) / 19 = 31 rows and a view 591
    // high.
    const int n = std::max(1, (height() - StatusBar1->height() - 126) / h);
    SG1View->setGeometry(SG1View->x(), kGridTop, SG1View->width(), n * h + 2);
    // Ten rows are added when the grid holds no more than the visible rows plus its 2 fixed rows.
    if (SG1->RowCount() <= n + 2) SG1->setRowCount(SG1->RowCount() + 10);
    if (QWidget* bevel = findChild<QWidget*>(QStringLiteral("Bevel3"))) bevel->resize(width() - 10, bevel->height());
    StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(), StatusBar1->sizeHint().height());
    RESIZE_BUSY = false;
}

void TSYUUKEI2::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The status bar is placed here as well, because FRESIZE returns early before start-up and
    // while hidden.
    StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(), StatusBar1->sizeHint().height());
    FRESIZE();
}

void TSYUUKEI2::closeEvent(QCloseEvent* e) {
    cancelFill();
    if (setup_.hideCustomerList) setup_.hideCustomerList();
    // A window never activated has no start-up layout, so neither its place nor its dates are
    // written.
    if (!KIDOU_FLG) {
        Geometry g;
        // Stored relative to the work area, matching the move in FormCreate.
        g.top = y() - workArea().top();
        g.left = x() - workArea().left();
        g.width = width();
        g.height = height();
        g.sgWidth = SG1View->width();
        g.sgHeight = SG1View->height();
        writeGeometry(setup_.settingsFolder, g);
        writePeriod(setup_.settingsFolder, DTP1->date(), DTP2->date());
    }
    e->accept();
    // The closed window stays until the next 集計 replaces it: its lists go now.
    releaseLists();
    if (setup_.showMainWindow) setup_.showMainWindow();
}

void TSYUUKEI2::releaseLists() {
    cancelFill();
    allLines_.reset();
    // SG1 is detached from any row source before it shrinks; both grids keep their fixed rows plus
    // one.
    SG1->setRowSource(nullptr);
    SG1->setRowCount(SG1->FixedRows() + 1);
    SGH->setRowCount(SGH->FixedRows() + 1);
}

// ---- lists ------------------------------------------------------------------------------

void TSYUUKEI2::URI_ITIRAN(const QString& modeText) {
    // Every list hides the item totals and their button; HIN_BTN comes back only when this load
    // finishes.
    HIN_BTN->hide();
    SGHView->hide();
    SG1View->show();
    DRAW_MODE = QStringLiteral("売上");
    // Rows that fit the view, at least 1; setUpGrid makes the grid that many rows plus its 2 fixed
    // rows.
    const int visible = std::max(1, SG1View->height() / std::max(1, SG1->rowHeight()));
    const TitleSource t = titles();
    // Without a slip-window callback the shape column counts as shown.
    setUpGrid(*SG1, visible, t, setup_.sunpou ? setup_.sunpou() : true);
    const Mode mode = modeOf(modeText);
    // LayoutOnly stops after the set-up, leaving the kept lines and any running fill as they are.
    if (mode == Mode::LayoutOnly) return;
    const LoadRange range{daynum::fromDate(DTP1->date()), daynum::fromDate(DTP2->date())};
    // The per-person list of the range whose lines are in memory is made from them; any other
    // list reads its lines, and the lines kept so far go first.
    std::shared_ptr<const LineRows> known;
    // Both ends must match. known then holds its own shared pointer, so resetting allLines_ below
    // does not free the lines.
    if (mode == Mode::Person && allLines_ && allLinesRange_.from == range.from && allLinesRange_.to == range.to)
        known = allLines_;
    allLines_.reset();
    {
        LoadGuard guard(SG1View);
        // Assigning fill_ drops any fill still running, which stops it; the first slice runs with
        // the grid frozen, and the guard repaints it once when the block ends.
        fill_ = std::make_unique<ListFill>(setup_.db, *SG1, modeText, range, t.rieki, std::move(known));
        // Cleared once the new fill exists, since its range is the pickers' current one.
        rangeChangedDuringFill_ = false;
        fill_->step(kFirstSliceMs, setup_.fillSliceLines);
    }
    SG1->setCurrent(1, SG1->FixedRows());
    SG1View->setFocus();
    restoreWidths();
    // A list short enough for one slice ends here; otherwise the busy cursor stays on the window
    // until fillDone.
    if (fill_->finished()) {
        fillDone();
    } else {
        setCursor(Qt::BusyCursor);
        fillTimer_->start();
    }
}

void TSYUUKEI2::restoreWidths() {
    // URI_BTN checked selects the sales widths; otherwise the per-person widths are used,
    // including for a list run before any button is checked.
    if (URI_BTN->isChecked()) {
        // Widths remembered this session win over the file. Reading a file sets that list's
        // CELL_FLG, and only then does rememberWidths keep its widths; the file's values are
        // applied up to 19 columns.
        if (!URI_CELL_W.isEmpty()) {
            applyWidthsText(*SG1, URI_CELL_W);
        } else if (const auto w = readWidthFile(setup_.settingsFolder, QStringLiteral("syuukei2_cell.ixi"))) {
            for (int c = 0; c < w->size() && c < col::Count; ++c) SG1->setColWidth(c, (*w)[c]);
            URI_CELL_FLG = true;
        }
    } else {
        if (!TAN_CELL_W.isEmpty()) {
            applyWidthsText(*SG1, TAN_CELL_W);
        } else if (const auto w = readWidthFile(setup_.settingsFolder, QStringLiteral("syuukei2_3_cell.ixi"))) {
            for (int c = 0; c < w->size() && c < col::Count; ++c) SG1->setColWidth(c, (*w)[c]);
            TAN_CELL_FLG = true;
        }
    }
}

void TSYUUKEI2::fillStep() {
    // A tick after the fill was dropped only stops the timer.
    if (!fill_) {
        fillTimer_->stop();
        return;
    }
    if (fill_->step(kSliceMs, setup_.fillSliceLines)) fillDone();
}

void TSYUUKEI2::fillDone() {
    fillTimer_->stop();
    if (!fill_) return;
    // The result, the lines and their range are taken before fill_ is reset.
    lastLoad_ = fill_->result();
    allLines_ = fill_->allLines();
    allLinesRange_ = fill_->range();
    const bool person = fill_->mode() == Mode::Person;
    fill_.reset();
    unsetCursor();
    // The per-person list shows whole at the end, below its person rows.
    if (person) SG1->setCurrent(1, SG1->FixedRows());
    // The item totals are offered only when the dates did not change during the load.
    if (!rangeChangedDuringFill_) HIN_BTN->show();
}

void TSYUUKEI2::finishFill() {
    if (!fill_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // step(0) reads to the end in one call, blocking the window while the wait cursor shows.
    fill_->step(0);
    QApplication::restoreOverrideCursor();
    fillDone();
}

void TSYUUKEI2::cancelFill() {
    if (fillTimer_) fillTimer_->stop();
    if (!fill_) return;
    // The lines read so far stay in SG1 without totals, and allLines_ is not set, since fillDone
    // does not run.
    fill_.reset();
    unsetCursor();
}

void TSYUUKEI2::rememberWidths() {
    // LIST_MODE names the list being left: 0 the sales list, 1 the per-person list, 2 the item
    // totals; each is saved only when its width file was applied.
    if (LIST_MODE == 0 && URI_CELL_FLG) URI_CELL_W = widthsText(*SG1);
    if (LIST_MODE == 1 && TAN_CELL_FLG) TAN_CELL_W = widthsText(*SG1);
    if (LIST_MODE == 2 && HIN_CELL_FLG) HIN_CELL_W = widthsText(*SGH);
}

void TSYUUKEI2::URI_BTNClick() {
    // The widths of the list being left are saved before LIST_MODE changes; fitToColumns then
    // sizes the window and grid to the widths just restored.
    rememberWidths();
    LIST_MODE = 0;
    URI_ITIRAN(QString());
    fitToColumns(15);
}

void TSYUUKEI2::TAN_BTNClick() {
    rememberWidths();
    LIST_MODE = 1;
    URI_ITIRAN(QStringLiteral("TANTOU"));
    fitToColumns(15);
}

void TSYUUKEI2::SYUUKEI_CALL(const QString& code) {
    // The mode text is the customer code itself; an empty code does nothing. setChecked emits no
    // clicked signal, so URI_BTNClick does not run, and no fitToColumns follows.
    if (code.isEmpty()) return;
    rememberWidths();
    LIST_MODE = 0;
    URI_BTN->setChecked(true);
    URI_ITIRAN(code);
}

void TSYUUKEI2::HIN_BTNClick() {
    // The totals need every line of SG1, so any load still running is read to the end first.
    finishFill();
    rememberWidths();
    LIST_MODE = 2;
    YAJIP->hide();
    DRAW_MODE = QStringLiteral("商品");
    SGH->setFixedRows(2);
    SGH->setColCount(col::Count);
    // SGH gets as many rows as SG1's view shows plus its 2 fixed rows, cleared from row 1; HIN_KEI
    // writes the groups from row 2.
    SGH->setRowCount(std::max(1, SG1View->height() / std::max(1, SGH->rowHeight())) + 2);
    SGH->clearAll(1);
    SGHView->setGeometry(SG1View->geometry());
    // Rows 0 and 1, titles and totals, come from SG1, since HIN_KEI leaves them to the caller.
    SGH->setRowCells(0, SG1->rowCells(0));
    SGH->setRowCells(1, SG1->rowCells(1));
    for (int c = 0; c < col::Count; ++c) SGH->setColWidth(c, SG1->colWidth(c));
    // The columns the item totals hide: date, number, unit price, cost price, profit, code, name
    // and person.
    for (int c : {1, 2, 7, 8, 11, 13, 14, 16}) SGH->setColWidth(c, -1);
    int w = 2;
    // The view width starts at 2, and each shown column adds its width plus 4.
    for (int c = 0; c < col::Count; ++c) w += SGH->colWidth(c) >= 0 ? SGH->colWidth(c) + 4 : SGH->colWidth(c);
    SGHView->resize(w, SGHView->height());
    {
        LoadGuard guard(SG1View);
        HIN_KEI(*SG1, *SGH);
    }
    if (!HIN_CELL_W.isEmpty()) {
        applyWidthsText(*SGH, HIN_CELL_W);
    } else if (const auto stored = readWidthFile(setup_.settingsFolder, QStringLiteral("syuukei2_2_cell.ixi"))) {
        QList<int> cur;
        for (int c = 0; c < col::Count; ++c) cur << SGH->colWidth(c);
        // The stored widths are checked against the view width set just above.
        const QList<int> nw = itemWidthsFromFile(*stored, cur, SGHView->width());
        for (int c = 0; c < col::Count; ++c) SGH->setColWidth(c, nw[c]);
        HIN_CELL_FLG = true;
    }
    // SGH takes SG1's place on top, and the cursor goes to the first group's item cell.
    SGHView->raise();
    SGHView->show();
    SG1View->hide();
    SGH->setCurrent(col::Item, 2);
    SGHView->setFocus();
}

// SG1 unless SGH alone is shown.
GridView* TSYUUKEI2::shownGridView() const { return SG1View->isVisible() || !SGHView->isVisible() ? SG1View : SGHView; }

void TSYUUKEI2::sortClick(SortKind kind) {
    finishFill();
    // The sort runs with SG1 frozen and repaints once at the end.
    LoadGuard guard(SG1View);
    sortLines(*SG1, kind);
}

void TSYUUKEI2::SpeedButton3Click() {
    GridView* v = shownGridView();
    StringGrid* g = v->grid();
    const int first = g->FixedRows();
    // When the cursor is already on the first line, it steps to the next line first, so selecting
    // the first line is a real move of the current cell.
    if (g->Row() == first && first + 1 < g->RowCount()) v->SelectCell(g->Col(), first + 1);
    v->SelectCell(g->Col(), first);
    v->setFocus();
}

void TSYUUKEI2::SpeedButton5Click() {
    // The last row is final only once the whole list is read.
    finishFill();
    GridView* v = shownGridView();
    StringGrid* g = v->grid();
    const int last = g->RowCount() - 1;
    if (g->Row() == last && last - 1 >= g->FixedRows()) v->SelectCell(g->Col(), last - 1);
    v->SelectCell(g->Col(), last);
    v->setFocus();
}

void TSYUUKEI2::keyDown(bool items, int& key) {
    StringGrid* g = items ? SGH : SG1;
    GridView* v = items ? SGHView : SG1View;
    const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right;
    if (!items) {
        // In SG1 a forward key into a hidden column is swallowed, so the cursor stays where it is.
        if (forward && g->colWidth(g->Col() + 1) < 0) key = 0;
        return;
    }
    // In SGH the key is always swallowed: Enter, Return and Right jump over hidden columns to the
    // next shown one and stop at the Name column; Left stops at the Item column and skips hidden
    // columns down to column 0.
    if (forward) {
        key = 0;
        if (g->Col() == col::Name) return;
        int c = g->Col() + 1;
        while (c < g->ColCount() && g->colWidth(c) < 0) ++c;
        if (c < g->ColCount()) v->SelectCell(c, g->Row());
    } else if (key == Qt::Key_Left) {
        key = 0;
        if (g->Col() == col::Item) return;
        int c = g->Col() - 1;
        while (c > 0 && g->colWidth(c) < 0) --c;
        v->SelectCell(c, g->Row());
    }
}

// ---- painting ---------------------------------------------------------------------------

void TSYUUKEI2::drawCell(bool items, QPainter& p, const QRect& rect, int col, int row, int state) {
    const StringGrid& g = items ? *SGH : *SG1;
    const QString& text = g.cell(col, row);
    // Any numberDecimals other than 2 shows 3 decimals.
    const int decimals = setup_.numberDecimals == 2 ? 2 : 3;
    auto number = [&](const QColor& colour) {
        bool ok = true;
        // A text STR_COMMA cannot format leaves the cell blank instead of showing the raw text.
        const QString shown = STR_COMMA(text, decimals, &ok);
        p.setPen(colour);
        MIGIYOSE(p, rect, ok ? shown : QString());
    };
    auto percent = [&] {
        bool ok = true;
        CenterParText(text, &ok);
        CENTERPAR(p, rect, ok ? text : QString());
    };
    // Row 0 of both grids: the titles on the title colour.
    if (row == 0) {
        p.setBrush(kTitleColour);
        p.setPen(setup_.fixedTextColour);
        CENTERYOSE(p, rect, text);
        return;
    }
    // Fixed rows below the titles, on light green: in SG1 the totals row and any further fixed
    // rows, in SGH only row 1.
    if (row < g.FixedRows() && (!items || row == 1)) {
        p.setBrush(kFixedRowColour);
        p.setPen(gridcolors::clBlack);
        // Navy sums in columns 8 to 10 of the item totals and 8 to 11 of SG1.
        const bool numberCol = items ? (col >= 8 && col <= 10) : (col >= 8 && col <= 11);
        if (numberCol) {
            number(kNavy);
        } else if (col == col::Item) {
            p.setPen(kNavy);
            // The totals caption in row 1 is centred; text in lower fixed rows starts 4 pixels in.
            if (row == 1) CENTERYOSE(p, rect, text);
            else {
                p.fillRect(rect, p.brush());
                DrawTextAt(p, rect, QPoint(rect.x() + 4, rect.y() + 4), text);
            }
        } else if (col == col::Price && !items) {
            p.setPen(kNavy);
            CENTERYOSE(p, rect, text);
        } else if (col == col::Rate) {
            // In the item totals too: the fixed-cell text colour cannot be read on light green.
            p.setPen(kNavy);
            percent();
        } else if (col == col::Person && !items) {
            p.fillRect(rect, p.brush());
            DrawTextAt(p, rect, QPoint(rect.x() + 4, rect.y() + 4), text);
        } else {
            p.setPen(setup_.fixedTextColour);
            CENTERYOSE(p, rect, text);
        }
        return;
    }
    if (col == 0) {
        p.setBrush(kTitleColour);
        p.setPen(setup_.fixedTextColour);
        CENTERYOSE(p, rect, text);
        return;
    }
    // Even rows get the stripe and odd rows white; the focused cell is yellow over either.
    QColor bg = row % 2 == 0 ? kStripe : gridcolors::clWhite;
    if (state & GridView::csFocused) bg = gridcolors::clYellow;
    p.setBrush(bg);
    // Columns 0 to 11 take the caller's text colours, black where the caller gives none; later
    // columns are black.
    const QColor colour = col <= 11 ? setup_.textColours.value(col, gridcolors::clBlack) : gridcolors::clBlack;
    p.setPen(colour);
    // Quantity, unit price, cost price, amount and cost are numbers in both grids; profit only in
    // SG1.
    const bool numberCol = col == 5 || col == 7 || col == 8 || col == 9 || col == 10 || (col == 11 && !items);
    if (numberCol) {
        number(colour);
    } else if (col == col::Num) {
        // The number's colour shows the line's tax class: blue for 内税, red for 非税, black for any
        // other.
        const QString& tax = g.cell(col::Tax, row);
        // The tax class texts are not Latin-1: they compare as the UTF-16 text they are.
        p.setPen(tax == u"内税" ? kBlue : tax == u"非税" ? gridcolors::clRed : gridcolors::clBlack);
        CENTERYOSE(p, rect, text);
    } else if (col == 1 || col == 6 || col == 13 || col == 15) {
        CENTERYOSE(p, rect, text);
    } else if (col == 12) {
        percent();
    } else {
        LEFTYOSE(p, rect, text);
    }
    if ((state & GridView::csFocused) && !items && row >= g.FixedRows()) {
        // The arrow marker follows the focused line.
        const int top = rect.top() + SG1View->y() + 3;
        // It moves only when its row changed, since every paint of the focused cell passes here.
        if (YAJIP->y() != top) YAJIP->move(SG1View->x() - YAJIP->width() + 15, top);
    }
}

// ---- printing ---------------------------------------------------------------------------

ReportInput TSYUUKEI2::reportInput(bool items) {
    // One input serves printing and preview; SGH for the item totals, SG1 for both list modes.
    ReportInput in;
    in.grid = items ? SGH : SG1;
    in.from = DTP1->date();
    in.to = DTP2->date();
    in.today = QDate::currentDate();
    in.slipTitles = setup_.slipTitles ? setup_.slipTitles() : QStringList();
    in.shapeShown = setup_.sunpou ? setup_.sunpou() : true;
    in.settingsFolder = setup_.settingsFolder;
    GridView* v = items ? SGHView : SG1View;
    // Only the view pointer is kept; processing events first lets the screen settle before the
    // view is asked to repaint.
    in.beforeDraw = [v] {
        QCoreApplication::processEvents();
        v->viewport()->update();
    };
    return in;
}

void TSYUUKEI2::URIAGE_INSATU() { printReport(ReportKind::Sales, reportInput(false), &PRN_CANCEL); }
void TSYUUKEI2::HIN_INSATU() { printReport(ReportKind::Items, reportInput(true), &PRN_CANCEL); }

void TSYUUKEI2::SpeedButton6Click() {
    // Never a half list on paper: the rest is read first.
    finishFill();
    // Cleared before each run, so only this run's cancel counts.
    PRN_CANCEL = false;
    if (URI_BTN->isChecked() || TAN_BTN->isChecked())
        URIAGE_INSATU();
    else if (HIN_BTN->isChecked())
        HIN_INSATU();
}

void TSYUUKEI2::SpeedButton15Click() {
    finishFill();
    PRN_CANCEL = false;
    if (URI_BTN->isChecked() || TAN_BTN->isChecked())
        previewReport(ReportKind::Sales, reportInput(false), PP1, &PRN_CANCEL);
    else if (HIN_BTN->isChecked())
        previewReport(ReportKind::Items, reportInput(true), PP1, &PRN_CANCEL);
    // A cancelled printer set-up opens no preview window.
    if (PRN_CANCEL) return;
    // The preview window is opened under the same SYUUKEI2 key the sender was registered with in
    // FormCreate.
    preview::ShowPreview(preview::SYUUKEI2, setup_.settingsFolder);
}
