/*
 * Shows a year of per-customer totals in one grid and lets the user fill it, sort it, jump between
 * months, search it, step to earlier years, run the yearly update and print or preview one chosen
 * month. FormCreate registers the window, builds every control through buildUi, reads the fiscal
 * start from the database, sets up the grid, places the window from its saved geometry and
 * registers the preview sender whose print callback is INSATU. The first activation (FIRST_ACT)
 * widens the window to the work area and sizes the grid; only after that does FRESIZE follow
 * resizes. NENDO_OFFSET and NENDO_PREFIX select the year that aggregation reads, and SERCH_COL
 * carries the last search hit to 次.
 */
#include "reports/syuukei_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "controls/fit_width.h"
#include "controls/grid_painters.h"
#include "controls/status_panels.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/geometry_file.h"
#include "platform/windows.h"
#include "print/preview.h"
#include "print/preview_senders.h"
#include "reports/annual.h"
#include "reports/annual_update.h"
#include "slip/settings_files.h"
#include "slip/slip_store.h"
#include "store/gateway.h"

using namespace annual;

namespace {
// Row 0 and column 0 cells use kFixed, as does the grid's fixed colour. Row 1 uses kTotals, odd
// rows kStripe, and column 4 and columns titled 残高 kBalance. kGreen marks the year boxes while an
// earlier year is shown.
const QColor kFixed(128, 128, 255);
const QColor kTotals(187, 255, 187);
const QColor kStripe(223, 223, 255);
const QColor kBalance(255, 245, 240);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 255, 64);
// The grid's top is kSeparatorTop + 5. FRESIZE takes kSeparatorTop + 10 off the height before
// counting rows.
constexpr int kSeparatorTop = 95;
// Holds the window's place and size under the settings folder: read in FormCreate and written in
// closeEvent.
const QString kIni = QStringLiteral("NENKAN.ixi");

// Every control is placed at fixed pixel positions with no layout, so the geometry given here is
// final until code moves it.
QToolButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setGeometry(r);
    return b;
}

// For example, 28 December 2000 gives "2000年12月28日". placeYearAndSearch measures that sample to
// size the year boxes.
QString yearText(const QDate& d) { return d.toString(QStringLiteral("yyyy年MM月dd日")); }
}  // namespace

// setup_ is stored before FormCreate runs because FormCreate reads the database, the fonts and the
// work area from it.
TSYUUKEI::TSYUUKEI(Setup setup, QWidget* parent) : QWidget(parent, Qt::Window), setup_(std::move(setup)) { FormCreate(); }

// Pairs with the registerWindow call in FormCreate.
TSYUUKEI::~TSYUUKEI() { windows::unregisterWindow(kTag, this); }

// A non-empty rectangle from Setup wins. Otherwise the screen the window is on is used, then the
// primary screen, and failing both 1024×768.
QRect TSYUUKEI::workArea() const {
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TSYUUKEI::buildUi() {
    setWindowTitle(QStringLiteral("年間集計"));
    setObjectName(QStringLiteral("SYUUKEI"));
    struct Def {
        const char* name;
        const char* caption;
        QToolButton** field;
    };
    // The pointer in each entry lets the loop below fill the member. Buttons are 64 wide at a step
    // of 66 from x = 4, so the tenth starts at 598.
    const Def tools[] = {{"SpeedButton4", "閉じる", &SpeedButton4}, {"SpeedButton19", "更新", &SpeedButton19},
                         {"SpeedButton60", "先頭", &SpeedButton60}, {"SpeedButton7", "先頭行", &SpeedButton7},
                         {"SpeedButton10", "最終行", &SpeedButton10}, {"SpeedButton61", "最後", &SpeedButton61},
                         {"SpeedButton13", "印刷", &SpeedButton13}, {"SpeedButton16", "ﾌﾟﾚﾋﾞｭｰ", &SpeedButton16},
                         {"SpeedButton17", "50音", &SpeedButton17}, {"SpeedButton2", "F5集計", &SpeedButton2}};
    int x = 4;
    for (const Def& d : tools) {
        *d.field = button(this, d.name, QString::fromUtf8(d.caption), QRect(x, 4, 64, 40));
        (*d.field)->setAutoRaise(true);
        x += 66;
    }
    SpeedButton17->setToolTip(QStringLiteral("50音ボタンのON/OFF"));
    SpeedButton8 = button(this, "SpeedButton8", QStringLiteral("F1 金額順"), QRect(4, 50, 80, 26));
    SpeedButton8->setToolTip(QStringLiteral("カラム位置で金額順に並び替えます。"));
    SpeedButton9 = button(this, "SpeedButton9", QStringLiteral("F2 あいう順"), QRect(86, 50, 80, 26));
    SpeedButton11 = button(this, "SpeedButton11", QStringLiteral("F3 コード順"), QRect(168, 50, 80, 26));
    // Month1 sits at x = 256 and Month12 at 256 + 26 × 11 = 542. Each passes its own number as the
    // caption to TUKI_SERC.
    for (int m = 1; m <= 12; ++m) {
        QToolButton* b = button(this, qPrintable(QStringLiteral("Month%1").arg(m)), QString::number(m),
                                QRect(256 + 26 * (m - 1), 50, 24, 26));
        b->setToolTip(QStringLiteral("選択した月のデータに移動します。"));
        connect(b, &QToolButton::clicked, this, [this, m] { TUKI_SERC(QString::number(m)); });
        monthButtons << b;
    }
    SpeedButton5 = button(this, "SpeedButton5", QStringLiteral("◀"), QRect(572, 50, 24, 26));
    SpeedButton5->setToolTip(QStringLiteral("年度を－１します。"));
    BEGIN_TXT = new QLineEdit(this);
    karaLabel_ = new QLabel(QStringLiteral("から"), this);
    END_TXT = new QLineEdit(this);
    // The year boxes change only from code: FormCreate, showYear and SpeedButton19Click.
    for (QLineEdit* e : {BEGIN_TXT, END_TXT}) e->setReadOnly(true);
    SpeedButton6 = button(this, "SpeedButton6", QStringLiteral("▶"), QRect(870, 50, 24, 26));
    SpeedButton6->setToolTip(QStringLiteral("年度を＋１します。"));
    searchLabel_ = new QLabel(QStringLiteral("検索"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The filter turns the box yellow while focused and runs Edit1Search on Enter.
    Edit1->installEventFilter(this);
    SpeedButton62 = button(this, "SpeedButton62", QStringLiteral("次"), QRect(1054, 50, 30, 26));
    SpeedButton62->setToolTip(QStringLiteral("次を検索します。"));
    // Also runs on each resize, so the year and search boxes follow the window's width.
    placeYearAndSearch();

    // Connects a click to a member function that takes no arguments.
    auto on = [this](QToolButton* b, void (TSYUUKEI::*f)()) { connect(b, &QToolButton::clicked, this, [this, f] { (this->*f)(); }); };
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });
    on(SpeedButton19, &TSYUUKEI::SpeedButton19Click);
    on(SpeedButton2, &TSYUUKEI::SpeedButton2Click);
    on(SpeedButton8, &TSYUUKEI::SpeedButton8Click);
    on(SpeedButton9, &TSYUUKEI::SpeedButton9Click);
    on(SpeedButton11, &TSYUUKEI::SpeedButton11Click);
    on(SpeedButton5, &TSYUUKEI::SpeedButton5Click);
    on(SpeedButton6, &TSYUUKEI::SpeedButton6Click);
    on(SpeedButton62, &TSYUUKEI::SpeedButton62Click);
    on(SpeedButton13, &TSYUUKEI::SpeedButton13Click);
    on(SpeedButton16, &TSYUUKEI::SpeedButton16Click);
    connect(SpeedButton17, &QToolButton::clicked, this, [this] {
        if (setup_.fiftyIndex) setup_.fiftyIndex();
    });
    // When the cursor already sits on the target column, it first steps to the neighbouring one,
    // so the target is always entered from another cell. The next three buttons do the same.
    connect(SpeedButton60, &QToolButton::clicked, this, [this] {
        if (SG1->Col() == 4) goTo(5, SG1->Row());
        goTo(4, SG1->Row());
    });
    connect(SpeedButton61, &QToolButton::clicked, this, [this] {
        if (SG1->Col() == kYearEndCol) goTo(51, SG1->Row());
        goTo(kYearEndCol, SG1->Row());
    });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] {
        if (SG1->Row() == 2) goTo(SG1->Col(), 3);
        goTo(SG1->Col(), 2);
    });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] {
        // The last row is RowCount() − 1. FRESIZE may raise that count, so it is read at each
        // press.
        const int last = SG1->RowCount() - 1;
        if (SG1->Row() == last) goTo(SG1->Col(), last - 1);
        goTo(SG1->Col(), last);
    });

    // Drawing and keys go through SG1DrawCell and SG1KeyDown, wired just below.
    SG1 = new StringGrid(kColumns, kCreateRows, this);
    // Every customer's row of 57 columns: tens of megabytes as plain text cells.
    SG1->setCompact(true);
    SG1View = new GridView(this);
    SG1View->setObjectName(QStringLiteral("SG1"));
    SG1View->setGrid(SG1);
    SG1View->setFixedColor(kFixed);
    SG1View->setFont(setup_.gridFont);
    SG1View->setToolTip(QStringLiteral("右クリックでソート"));
    SG1View->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row, int st) { SG1DrawCell(p, r, c, row, st); };
    SG1View->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { SG1KeyDown(key); };
    if (setup_.rowHeight > 0) SG1->setRowHeight(setup_.rowHeight);
    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("金額降順ソート")), &QAction::triggered, this, [this] { SpeedButton8Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("あいうえお順ソート")), &QAction::triggered, this, [this] { SpeedButton9Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("顧客コード順ソート")), &QAction::triggered, this, [this] { SpeedButton11Click(); });
    // A right click opens the three sorts at the cursor, the same actions as the F1 to F3 buttons.
    SG1View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(SG1View->mapToGlobal(pos)); });
    // The hidden main menu: F1, F2, F3 and F5.
    auto key = [this](Qt::Key k, void (TSYUUKEI::*f)()) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(k));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
        addAction(a);
    };
    key(Qt::Key_F1, &TSYUUKEI::SpeedButton8Click);
    key(Qt::Key_F2, &TSYUUKEI::SpeedButton9Click);
    key(Qt::Key_F3, &TSYUUKEI::SpeedButton11Click);
    key(Qt::Key_F5, &TSYUUKEI::SpeedButton2Click);

    // The arrow marks the focused row. SG1DrawCell moves and shows it, and it stays hidden until
    // the first focused cell is drawn.
    YAJIP = new QLabel(QStringLiteral("▶"), this);
    YAJIP->resize(16, 16);
    YAJIP->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // Left-aligned as plain labels are; the panels share a bar narrower than all of them.
    statusPanels = addStatusPanels(StatusBar1, {30, 150, 170, 170, 170, 170, 170, 50},
                                   QList<Qt::Alignment>(8, Qt::AlignLeft | Qt::AlignVCenter));
    // Hidden except while SpeedButton2Click aggregates.
    progress = new QProgressBar(StatusBar1);
    progress->hide();
    StatusBar1->addWidget(progress);

    // The month panel for print and preview. Its twelve radio buttons have ids 0 to 11, and
    // FormCreate sets their captions from the fiscal start month.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(664, 72, 260, 260);
    RadioGroup1 = new QGroupBox(QStringLiteral("印刷月を選択"), Panel1);
    RadioGroup1->setGeometry(8, 4, 244, 200);
    radioGroup = new QButtonGroup(this);
    for (int i = 0; i < 12; ++i) {
        auto* r = new QRadioButton(RadioGroup1);
        // The buttons form two columns of six. For example, i = 7 lands at x = 10 + 110 = 120, y =
        // 22 + 28 = 50.
        r->setGeometry(10 + (i / 6) * 110, 22 + (i % 6) * 28, 100, 24);
        radioGroup->addButton(r, i);
        RadioItems << r;
    }
    // 印刷開始 runs SpeedButton14Click. 中止 only hides the panel and changes no state.
    SpeedButton14 = button(Panel1, "SpeedButton14", QStringLiteral("印刷開始"), QRect(20, 214, 100, 30));
    SpeedButton15 = button(Panel1, "SpeedButton15", QStringLiteral("中止"), QRect(140, 214, 100, 30));
    connect(SpeedButton14, &QToolButton::clicked, this, [this] { SpeedButton14Click(); });
    connect(SpeedButton15, &QToolButton::clicked, this, [this] { Panel1->hide(); });
    Panel1->hide();
}

void TSYUUKEI::FormCreate() {
    windows::registerWindow(kTag, this);
    buildUi();
    // Set before anything can activate the window. FormActivate and FRESIZE both wait on this
    // flag.
    FIRST_ACT = true;
    store::SqlGateway gw(setup_.db, kTag);
    // A day number. It is 0 when there is no database or the read fails, and that zero selects the
    // error branch.
    const qint64 start = setup_.db ? slip::GET_KAISI_DATE_PUBLIC(gw) : 0;
    if (start != 0) {
        DTP_BEGIN = daynum::toDate(start);
        // For example, a start of 1 April 2023 gives 2023-04-01 + 12 months − 1 day = 31 March
        // 2024.
        DTP_END = DTP_BEGIN.addMonths(12).addDays(-1);
        BEGIN_TXT->setText(yearText(DTP_BEGIN));
        END_TXT->setText(yearText(DTP_END));
    } else {
        dialogs::notice(QStringLiteral("会計年度の取得ができませんでした。Error(228)"), kTag);
        // On failure both dates are daynum::toDate(0) and the year boxes keep their empty text.
        DTP_BEGIN = DTP_END = daynum::toDate(0);
    }
    // With start month m, the i-th caption is (m + i − 1) % 12 + 1. Starting in April, i = 8 gives
    // 12月 and i = 9 gives 1月.
    for (int i = 0; i < 12; ++i)
        RadioItems[i]->setText(QString::number((DTP_BEGIN.month() + i - 1) % 12 + 1) + QStringLiteral("月"));
    // The last argument is true when the grid font is larger than 10 points.
    setUpGrid(*SG1, DTP_BEGIN, setup_.gridFont.pointSize() > 10);
    NENDO_OFFSET = 0;
    statusPanels[1]->setText(QLocale(QLocale::Japanese).toString(QDate::currentDate(), QStringLiteral("yyyy/MM/dd (dddd)")));
    // Row 0 holds the titles and row 1 the totals, as SG1DrawCell draws them, so the cursor starts
    // on the first data cell.
    SG1->setCurrent(4, 2);

    const QRect area = workArea();
    QRect g = area;
    const QString folder = setup_.settingsFolder;
    // Without the file, the window takes the whole work area. With it, the saved offsets are added
    // to the work area's top-left, {0, 0, 1024, 736} stands in for what cannot be read, and
    // numbers must parse strictly after trimming.
    if (files::exists(folder, kIni)) {
        // The file holds the place within the work area.
        geometryfile::Rules rules;
        rules.number = [](const QString& v) -> std::optional<qint64> { return slipfiles::strictInt(v.trimmed()); };
        const geometryfile::Geometry r = geometryfile::read(folder, kIni, {0, 0, 1024, 736}, area.size(), rules);
        g = QRect(area.left() + r.left, area.top() + r.top, r.width, r.height);
    }
    windows::placeByFrame(this, g.topLeft(), g.size());
    // A starting rectangle only. FormActivate sets the real width from the column widths.
    SG1View->setGeometry(5, kSeparatorTop + 5, 1007, 565);

    // The preview reads PP1, the page and the zoom through these pointers and reprints through
    // INSATU. The registration lives as long as sender_.
    PreviewSender s;
    s.PP1 = &PP1;
    s.PREV_PAGE = &PREV_PAGE;
    s.PREV_ZOOM = &PREV_ZOOM;
    s.print = [this] { INSATU(); };
    sender_ = std::make_unique<preview::SenderRegistration>(preview::SYUUKEI, s);
}

bool TSYUUKEI::event(QEvent* e) {
    // Activation and showEvent both lead to FormActivate. FIRST_ACT lets only the first call do
    // any work.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TSYUUKEI::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormActivate();
}

void TSYUUKEI::FormActivate() {
    if (!FIRST_ACT) return;
    FIRST_ACT = false;
    const QRect area = workArea();
    // Only grows, never shrinks, to fill the work area.
    if (width() < area.width() || height() < area.height())
        resize(std::max(width(), area.width()), std::max(height(), area.height()));
    // Each column of non-negative width adds its width plus 2. The grid's width is that sum + 1,
    // capped at the window's width − 17.
    int w = 0;
    for (int c = 0; c < SG1->ColCount(); ++c)
        if (SG1->colWidth(c) >= 0) w += SG1->colWidth(c) + 2;
    SG1View->setGeometry(5, SG1View->y(), std::min(w + 1, width() - 17), SG1View->height());
    // FIRST_ACT is now false, so FRESIZE actually runs.
    FRESIZE();
}

void TSYUUKEI::FRESIZE() {
    // RESIZE_BUSY stops re-entry in case setting geometries here triggers another resize.
    if (FIRST_ACT || RESIZE_BUSY || !isVisible()) return;
    RESIZE_BUSY = true;
    const int h = SG1->rowHeight() + 1;
    const int bar = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, height() - bar, width(), bar);
    // Example: height 800, bar 22, row height 20 gives h = 21 and (800 − 22 − 105) / 21 = 32 rows,
    // so the grid is 32 × 21 + 2 = 674 high. The result is at least 1.
    const int rows = std::max(1, (height() - bar - (kSeparatorTop + 10)) / h);
    SG1View->setGeometry(SG1View->x(), kSeparatorTop + 5, SG1View->width(), rows * h + 2);
    // Keeps more rows than fit on screen: when the count is at most rows + 2, ten are added, once
    // per call.
    if (SG1->RowCount() <= rows + 2) SG1->setRowCount(SG1->RowCount() + 10);
    RESIZE_BUSY = false;
}

void TSYUUKEI::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeYearAndSearch();
    FRESIZE();
}

void TSYUUKEI::placeYearAndSearch() {
    // The layout's row ends at 1,084: on a narrower window (a 1,024-wide screen) the year boxes
    // give the room they have beside their dates, then the search box gives down to its least,
    // so that the search box and 次 stay inside the window.
    constexpr int kYearWidth = 120, kSearchWidth = 120, kLeastSearch = 72, kRowEnd = 1084, kRightMargin = 4;
    // Width 1024: over = 1084 − 1020 = 64. If yearNeed is 100, yearGives = clamp(32, 0, 20) = 20
    // and over drops to 24. Then searchGives = 24, leaving year 100 and search 96. On a wide
    // window over is negative and nothing shrinks.
    int over = kRowEnd - (width() - kRightMargin);
    const int yearNeed = fitwidth::fieldWidthFor(BEGIN_TXT, yearText(QDate(2000, 12, 28)));
    // over / 2 + over % 2 rounds an odd excess up, since two year boxes share it: 5 gives 3.
    const int yearGives = std::clamp(over / 2 + over % 2, 0, std::max(0, kYearWidth - yearNeed));
    over -= 2 * yearGives;
    const int searchGives = std::clamp(over, 0, kSearchWidth - kLeastSearch);
    const int year = kYearWidth - yearGives, search = kSearchWidth - searchGives;
    // x walks along the row, and each control starts where the previous one ended plus its gap.
    int x = 598;
    BEGIN_TXT->setGeometry(x, 50, year, 26);
    karaLabel_->setGeometry(x += year + 2, 54, 28, 20);
    END_TXT->setGeometry(x += 28, 50, year, 26);
    SpeedButton6->move(x += year + 2, 50);
    searchLabel_->setGeometry(x += 24 + 6, 54, 30, 20);
    Edit1->setGeometry(x += 32, 50, search, 26);
    SpeedButton62->move(x + search + 2, 50);
}

void TSYUUKEI::closeEvent(QCloseEvent* e) {
    if (setup_.showMainWindow) setup_.showMainWindow();
    // Geometry is written only after the first activation. The stored order is top, then left,
    // then the two sizes, then the grid's size.
    if (!FIRST_ACT) {
        const QRect area = workArea();
        geometryfile::write(setup_.settingsFolder, kIni,
                            {y() - area.top(), x() - area.left(), width(), height(), SG1View->width(), SG1View->height()});
    }
    e->accept();
    // A closed table is never shown again (年間 makes a new one): its rows go now.
    SG1->setRowCount(kCreateRows);
    emptyTable(*SG1, true);
    // Never shown again (the next press makes a new window): once hidden, what the window
    // system holds for it, the picture of its contents, goes as well.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) destroy();
    });
}

bool TSYUUKEI::eventFilter(QObject* o, QEvent* e) {
    if (o == Edit1) {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            QPalette pal = Edit1->palette();
            pal.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? gridcolors::clYellow : gridcolors::clWhite);
            Edit1->setPalette(pal);
        } else if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                Edit1Search();
                return true;  // the Enter character never reaches the box
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void TSYUUKEI::goTo(int col, int row) {
    SG1View->SelectCell(col, row);
    SG1View->setFocus();
}

// ---- aggregation and sorts -----------------------------------------------------------------

void TSYUUKEI::SpeedButton2Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Repainting stops during the run. The callback updates the bar and processes events without
    // user input, so the bar repaints while clicks and keys wait.
    SG1View->setUpdatesEnabled(false);
    progress->setValue(0);
    progress->show();
    // Reads NENDO_OFFSET and NENDO_PREFIX, so an earlier year that is shown is the year
    // aggregated.
    const RunResult r = aggregate(setup_.db, *SG1, DTP_BEGIN, NENDO_OFFSET, NENDO_PREFIX, [this](int done, int total) {
        progress->setMaximum(total);
        progress->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    NEXT_GYO = r.nextRow;
    progress->hide();
    SG1View->setUpdatesEnabled(true);
    SG1View->viewport()->update();
    QApplication::restoreOverrideCursor();
}

void TSYUUKEI::afterSort() {
    // Every sort leaves the cursor on row 2 in the column it was in, then beeps.
    goTo(SG1->Col(), 2);
    QApplication::beep();
}

void TSYUUKEI::SpeedButton8Click() {
    // Sorts on the cursor's column, but never on a column left of 4.
    SORT_NUMERIC2(*SG1, std::max(4, SG1->Col()));
    afterSort();
}

void TSYUUKEI::SpeedButton9Click() {
    Sort5(*SG1);
    afterSort();
}

void TSYUUKEI::SpeedButton11Click() {
    // On failure a notice is shown, and the cursor still moves through afterSort.
    if (!SORT_NUMERIC(*SG1)) dialogs::notice(QStringLiteral("エラーが発生しました。\r\n処理を中止します。"), kTag);
    afterSort();
}

void TSYUUKEI::TUKI_SERC(const QString& caption) {
    // Goes to column 5 and lets the grid settle first. If monthColumn finds no column for the
    // caption, the cursor stays there.
    goTo(5, SG1->Row());
    QCoreApplication::processEvents();
    if (const auto c = monthColumn(*SG1, caption)) goTo(*c, SG1->Row());
    QApplication::beep();
}

void TSYUUKEI::Edit1Search() {
    const QString t = Edit1->text();
    if (t.isEmpty()) return;
    // SERCH_COL is −2 while a search runs and holds the hit's column after it. A hit in columns 0
    // to 3 puts the cursor on column 4.
    SERCH_COL = -2;
    const auto hit = search(*SG1, t, 2, 0);
    if (!hit) {
        dialogs::notice(QStringLiteral("見つかりませんでした。"), kTag);
        return;
    }
    SERCH_COL = hit->x();
    goTo(hit->x() <= 3 ? 4 : hit->x(), hit->y());
}

void TSYUUKEI::SpeedButton62Click() {
    const QString t = Edit1->text();
    if (t.isEmpty()) return;
    // Continues from the current row at the last hit's column, or at the cursor's column when
    // there is none.
    const int startCol = SERCH_COL > 0 ? SERCH_COL : SG1->Col();
    SERCH_COL = -2;
    const auto hit = search(*SG1, t, SG1->Row(), startCol);
    if (!hit) {
        dialogs::notice(QStringLiteral("見つかりませんでした。"), kTag);
        return;
    }
    SERCH_COL = hit->x();
    goTo(hit->x() <= 3 ? 4 : hit->x(), hit->y());
}

// ---- earlier years ------------------------------------------------------------------------

void TSYUUKEI::emptyForYear() {
    emptyTable(*SG1, true);
    goTo(4, 2);
}

void TSYUUKEI::showYear(bool earlier) {
    store::SqlGateway gw(setup_.db, kTag);
    // −1 steps to the earlier year and +1 to the later one. A year whose kokyaku table is missing
    // leaves the offset and prefix unchanged, though the callers have already emptied the grid.
    const int target = NENDO_OFFSET + (earlier ? -1 : 1);
    const QString prefix = prefixOf(DTP_BEGIN, target);
    if (!gw.TABLE_CHK(prefix + QStringLiteral("kokyaku"))) {
        dialogs::notice(QStringLiteral("その年度はデータが見つかりません。"), kTag);
        return;
    }
    NENDO_PREFIX = prefix;
    NENDO_OFFSET = target;
    // With DTP_BEGIN of 2023-04-01 and offset −1, the boxes read 2022年04月01日 to 2023年03月31日.
    BEGIN_TXT->setText(yearText(DTP_BEGIN.addYears(NENDO_OFFSET)));
    END_TXT->setText(yearText(DTP_BEGIN.addYears(NENDO_OFFSET + 1).addDays(-1)));
    for (QLineEdit* e : {BEGIN_TXT, END_TXT}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, NENDO_OFFSET == 0 ? gridcolors::clWhite : kGreen);
        e->setPalette(pal);
    }
    QApplication::beep();
}

void TSYUUKEI::SpeedButton5Click() {
    emptyForYear();
    showYear(true);
}

void TSYUUKEI::SpeedButton6Click() {
    // Offset 0 is the current year, so there is no later year to step to.
    if (NENDO_OFFSET >= 0) {
        dialogs::notice(QStringLiteral("今年度です。"), kTag);
        return;
    }
    emptyForYear();
    showYear(false);
}

// ---- the update ---------------------------------------------------------------------------

void TSYUUKEI::SpeedButton19Click() {
    UpdateInput in;
    in.db = setup_.db;
    in.databaseFolder = setup_.databaseFolder;
    // An invalid date or day number 0 is passed as an invalid QDate.
    in.start = DTP_BEGIN.isValid() && daynum::fromDate(DTP_BEGIN) != 0 ? DTP_BEGIN : QDate();
    in.offset = NENDO_OFFSET;
    in.today = setup_.today ? setup_.today() : QDate::currentDate();
    in.aggregate = [this] { SpeedButton2Click(); };
    QDate next;
    // The dates move only on Updated, and the year end is derived as in FormCreate. NENDO_OFFSET
    // is left as it was.
    if (KOSIN(in, &next) != UpdateResult::Updated) return;
    DTP_BEGIN = next;
    DTP_END = next.addMonths(12).addDays(-1);
    BEGIN_TXT->setText(yearText(DTP_BEGIN));
    END_TXT->setText(yearText(DTP_END));
}

// ---- printing ------------------------------------------------------------------------------

void TSYUUKEI::SpeedButton13Click() {
    // previewMode decides what SpeedButton14Click does.
    previewMode = false;
    SpeedButton14->setText(QStringLiteral("印刷開始"));
    Panel1->show();
    Panel1->raise();
}

void TSYUUKEI::SpeedButton16Click() {
    previewMode = true;
    SpeedButton14->setText(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"));
    Panel1->show();
    Panel1->raise();
}

annual::AnnualReportInput TSYUUKEI::reportInput() {
    AnnualReportInput in;
    in.grid = SG1;
    in.F = F;
    // When no month is checked, the label is empty.
    const int k = radioGroup->checkedId();
    in.monthLabel = k >= 0 ? RadioItems[k]->text() : QString();
    in.today = QDate::currentDate();
    in.settingsFolder = setup_.settingsFolder;
    // Before drawing, pending events run and the grid repaints.
    in.beforeDraw = [this] {
        QCoreApplication::processEvents();
        SG1View->viewport()->update();
    };
    return in;
}

// Also the preview sender's print callback.
void TSYUUKEI::INSATU() { annual::INSATU(reportInput(), &PRN_CANCEL); }

void TSYUUKEI::SpeedButton14Click() {
    const int k = radioGroup->checkedId();
    // With no month chosen, the panel stays open.
    if (k < 0) {
        dialogs::notice(QStringLiteral("印刷月を指定して下さい。"), kTag);
        return;
    }
    Panel1->hide();
    Panel1->move(664, 72);
    SG1View->viewport()->update();
    // F must be set before reportInput runs, because reportInput copies it.
    F = SENTOU_COL(k);
    if (!previewMode) {
        INSATU();
        return;
    }
    INSATU_PV(reportInput(), PP1, &PRN_CANCEL);
    // A cancelled preview does not open the preview window.
    if (PRN_CANCEL) return;
    preview::ShowPreview(preview::SYUUKEI, setup_.settingsFolder);
}

// ---- grid ----------------------------------------------------------------------------------

void TSYUUKEI::SG1KeyDown(int& key) {
    const int col = SG1->Col(), row = SG1->Row(), last = SG1->RowCount() - 1;
    // Enter moves right along the row. At kYearEndCol it moves to column 4 of the next row, and on
    // the last row it moves to column 51. Setting key to 0 swallows the key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        if (col < kYearEndCol)
            goTo(col + 1, row);
        else if (row < last)
            goTo(4, row + 1);
        else
            goTo(51, row);
    } else if (key == Qt::Key_Right && col >= kYearEndCol) {
        key = 0;
    } else if (key == Qt::Key_Home) {
        // Home and End use the same step-off as the row buttons, always on column 4.
        key = 0;
        if (row == 2) goTo(4, 3);
        goTo(4, 2);
    } else if (key == Qt::Key_End) {
        key = 0;
        if (row == last) goTo(4, last - 1);
        goTo(4, last);
    }
}

void TSYUUKEI::SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    const QString& text = SG1->cell(col, row);
    const QString title = SG1->cell(col, 0);
    // True for columns 6, 10, …, 50, every fourth from 6, twelve columns in all, which are shown
    // in parentheses.
    const bool taxCol = col >= 6 && col <= 50 && (col - 6) % 4 == 0;
    auto number = [&](const QColor& normal) {
        bool ok = true;
        // Text that does not read as a number is drawn blank.
        QString shown = STR_COMMA(text, 2, &ok);
        if (!ok) shown.clear();
        p.setPen(normal);
        if (taxCol && !shown.isEmpty()) shown = QStringLiteral("(") + shown + QStringLiteral(")");
        MIGIYOSE(p, rect, shown);
    };
    if (row == 0) {
        p.setBrush(kFixed);
        p.setPen(gridcolors::clWhite);
        CENTERYOSE(p, rect, text);
        return;
    }
    // Totals are numbers from column 4. The columns left of it are centred text.
    if (row == 1) {
        p.setBrush(kTotals);
        p.setPen(kNavy);
        if (col >= 4)
            number(kNavy);
        else
            CENTERYOSE(p, rect, text);
        return;
    }
    if (col == 0) {
        p.setBrush(kFixed);
        p.setPen(gridcolors::clWhite);
        CENTERYOSE(p, rect, text);
        return;
    }
    // Even rows are white and odd rows striped. Column 4 and columns titled 残高 use the balance
    // colour, and the focused cell turns yellow from column 4 on.
    QColor bg = row % 2 == 0 ? gridcolors::clWhite : kStripe;
    if (col >= 4 && (col == 4 || title.contains(QStringLiteral("残高")))) bg = kBalance;
    if (col >= 4 && (state & GridView::csFocused)) bg = gridcolors::clYellow;
    p.setBrush(bg);
    p.setPen(col == 2 ? QColor(0, 0, 255) : gridcolors::clBlack);
    if (col == 3) {
        p.fillRect(rect, bg);
        // Column 3 is left-aligned 4 pixels in, over its filled background.
        DrawTextAt(p, rect, QPoint(rect.x() + 4, rect.y() + 4), text);
    } else if (col < 4) {
        CENTERYOSE(p, rect, text);
    } else {
        number(gridcolors::clBlack);
    }
    // The arrow moves beside the grid's left edge at the focused data row. Nothing here hides it
    // again.
    if ((state & GridView::csFocused) && row >= 2) {
        YAJIP->move(SG1View->x() - YAJIP->width() + 15, rect.top() + SG1View->y() + 3);
        YAJIP->show();
    }
}
