/*
 * Builds and runs the payment window, a main window whose toolbar, function-key actions,
 * bottom-bar labels and popup menus all lead to the same command methods. Each command hands the
 * grid, the two period pickers and a shared PaymentContext to the receivables functions, then
 * gives focus back to the grid's editors. The constructor lays out the controls, then restores
 * column widths, the class list, the period and the geometry from files in the settings folder,
 * and closeEvent writes the same files back. FormActivate runs once on the first show and finishes
 * sizing; after that, resizeEvent and the grid's width changes drive FRESIZE and fitWidth. The
 * creating_, resizing_ and fittingWidth_ flags keep those sizing steps from running before the
 * first show or re-entering themselves.
 */
#include "receivables/nyukin_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "controls/date_picker.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "print/preview.h"
#include "receivables/payment_grid.h"
#include "receivables/window_files.h"
#include "slip/list_files.h"

using namespace receivables;

namespace {

// Names of the files that hold the class list, the period, the window geometry and the column
// widths. Each lives under the settings folder, is read in the constructor and is written back in
// closeEvent.
const QString kClassFile = QStringLiteral("NKN_BUNRUI.LS2");
const QString kPeriodFile = QStringLiteral("NKDATE.ixi");
const QString kGeometryFile = QStringLiteral("NEWKIN.ixi");
const QString kWidthFile = QStringLiteral("kokyaku_cell.ixi");

// Starting class list, handed to COMBO_YOMIKOMI together with the class file. Whatever the list
// holds afterwards is sorted before it fills the class box.
QStringList defaultClasses() {
    return {QStringLiteral("□□信用金庫△△支店普通"), QStringLiteral("○○銀行△△支店普通"), QStringLiteral("銀行振込み"),
            QStringLiteral("現　　金"), QStringLiteral("小切手"), QStringLiteral("振込み手数料"), QStringLiteral("約束手形")};
}

// Converts a picker's date to the day number used for the period in the QITIRAN calls, the report
// input and the period file.
qint64 dayOf(const QDateEdit* e) { return daynum::fromDate(e->date()); }

}  // namespace

// Uses the primary screen's available geometry, or 1024 by 768 when there is no screen. The
// constructor passes its size to readGeometry, FormActivate clamps the height to it, and fitWidth
// caps the width by it.
std::function<QRect()> TNYUKIN::workArea = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
};

// gw reads links.db from the parameter, not from links_. It is declared before links_, so it is
// built before links is moved from.
TNYUKIN::TNYUKIN(Links links, QWidget* parent) : QMainWindow(parent), gw(links.db, kNewkinTag), links_(std::move(links)) {
    setWindowTitle(QStringLiteral("入金"));
    setObjectName(QStringLiteral("NYUKIN"));
    windows::registerWindow(kNewkinTag, this);
    // ctx carries the gateway, the database folder and the cursor and beep callbacks into the
    // receivables commands. busyCursor(true) pushes a wait cursor and busyCursor(false) pops one,
    // so the calls must come in pairs.
    ctx.gw = &gw;
    ctx.databaseFolder = links_.databaseFolder;
    ctx.busyCursor = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    ctx.beep = [] { QApplication::beep(); };
    // buildMenus hangs handlers on the grid's editors and on the bottom-bar labels that buildUi
    // creates, so buildUi must run first. SG1 is set only inside buildUi, which is why ctx.SG1 is
    // copied after it.
    buildUi();
    buildMenus();
    ctx.SG1 = SG1;

    // The grid: layout, stored widths, then the class list and the period.
    grid->setUp(30);
    // The slip grid's font and row height, as the slip window shows them.
    grid->setGridFont(links_.gridFont, links_.rowHeight > 0 ? links_.rowHeight : 20);
    // Stored widths replace the defaults only when the file yields a value; every one of the
    // ncol::Count columns is then set from it.
    if (const auto w = readColumnWidths(links_.settingsFolder + QLatin1Char('/') + kWidthFile, ncol::Count))
        for (int c = 0; c < ncol::Count; ++c) SG1->setColWidth(c, (*w)[c]);
    // On a screen too narrow for the grid at its widths (the largest font widens its first two
    // columns), the name, class and note columns give the room, never their titles'.
    QList<fitwidth::GridColumns::Column> giving;
    // Name, Class and Note are the columns that may be squeezed, each down to half its default
    // width. For example, a default of 240 gets a floor of 120.
    for (int c : {ncol::Name, ncol::Class, ncol::Note}) {
        giving.append({c, PaymentGrid::defaultWidths().value(c)});
        giving.back().least = PaymentGrid::defaultWidths().value(c) / 2;
    }
    columnFit_.setColumns(giving);
    QStringList cls = defaultClasses();
    // Whatever the class file adds to the defaults is sorted before it fills the box. addClass
    // keeps the same order.
    slipfiles::COMBO_YOMIKOMI(links_.settingsFolder, kClassFile, cls);
    cls.sort();
    grid->BUNRUI_BOX->addItems(cls);
    // Both pickers start at today; a period file that reads successfully then replaces both dates.
    DTP1->setDate(QDate::currentDate());
    DTP2->setDate(QDate::currentDate());
    if (const auto p = readPeriod(links_.settingsFolder + QLatin1Char('/') + kPeriodFile)) {
        DTP1->setDate(daynum::toDate(p->first));
        DTP2->setDate(daynum::toDate(p->second));
    }
    // The second status panel shows today's date with its weekday, formatted in the Japanese
    // locale.
    statusPanels[1]->setText(QLocale(QLocale::Japanese).toString(QDate::currentDate(), QStringLiteral("yyyy/MM/dd (dddd)")));

    // Geometry: the built size, then NEWKIN.ixi.
    const int height = QFontMetrics(font()).height() == 12 ? 740 : 736;
    // readGeometry receives the built 1024-wide rectangle as its default, together with the work
    // area's size. Its result places the frame, and a stored grid height above zero replaces the
    // grid's built height.
    WindowGeometry g;
    g.window = QRect(0, 0, 1024, height);
    g = readGeometry(links_.settingsFolder, kGeometryFile, g, workArea().size());
    windows::placeByFrame(this, g.window.topLeft(), g.window.size());
    if (g.gridHeight > 0) grid->resize(grid->width(), g.gridHeight);

    // The slip window's name font size is applied to the two pickers and the search box. A size of
    // zero keeps their built fonts.
    if (links_.nameFontSize > 0) {
        for (QWidget* w : {static_cast<QWidget*>(DTP1), static_cast<QWidget*>(DTP2), static_cast<QWidget*>(G_SERCH)}) {
            QFont f = w->font();
            f.setPointSize(links_.nameFontSize);
            w->setFont(f);
        }
    }
    if (links_.datePickerWidth > 0) {
        // The slip window's picker shows a shorter date: these keep room for their own text.
        const int width = std::max(links_.datePickerWidth, DTP1->sizeHint().width());
        DTP1->resize(width, DTP1->height());
        DTP2->resize(width, DTP2->height());
    }
    // The pickers may have changed width, so the gap and the から label are laid out again.
    placePeriod();

    // Hands the preview the page view, the page number, the zoom and a print callback under
    // preview::NYUKIN. sender_ holds the registration for the window's lifetime.
    PreviewSender s;
    s.PP1 = &PP1;
    s.PREV_PAGE = &PREV_PAGE;
    s.PREV_ZOOM = &PREV_ZOOM;
    s.print = [this] { INSATU(); };
    sender_ = std::make_unique<preview::SenderRegistration>(preview::NYUKIN, s);
}

// "から" stands centred in a gap as wide as its own text between the pickers, so that it
// never lies over the To date, whatever width the pickers take from the slip window.
void TNYUKIN::placePeriod() {
    // Worked example: a label 30 wide makes a gap of 38. DTP1 at x 20 with width 150 ends at 170,
    // so DTP2 moves to 208 and the label starts at 174, leaving 4 pixels on each side.
    const int textWidth = periodLabel_->sizeHint().width();
    const int gap = textWidth + 8;
    const int right = DTP1->x() + DTP1->width();
    DTP2->move(right + gap, DTP1->y());
    periodLabel_->setGeometry(right + (gap - textWidth) / 2, DTP1->y(), textWidth, DTP1->height());
}

// Undoes the constructor's registration and hides the customer list, as closeEvent also does.
TNYUKIN::~TNYUKIN() {
    windows::unregisterWindow(kNewkinTag, this);
    if (links_.hideCustomerList) links_.hideCustomerList();
}

// Creates the toolbar, the period row, the grid, the bottom bar and the status panels at fixed
// positions inside the central widget. FRESIZE later sets the grid's height and moves the bottom
// bar to the bottom edge.
void TNYUKIN::buildUi() {
    auto* tb = addToolBar(QStringLiteral("ToolBar1"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each Def pairs a caption with a standard icon, the command it runs and an optional tooltip.
    // A null hint leaves the button without a tooltip.
    struct Def {
        const char* caption;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
        const char* hint;
    };
    const Def defs[] = {
        {"閉じる", QStyle::SP_DialogCloseButton, [this] { close(); }, nullptr},
        {"顧客", QStyle::SP_DirHomeIcon, [this] { if (links_.customerList) links_.customerList(); }, nullptr},
        {"50音", QStyle::SP_ArrowRight, [this] { if (links_.fiftyIndex) links_.fiftyIndex(); }, nullptr},
        {"白紙", QStyle::SP_FileIcon, [this] { HAKUSI_ASKED(); }, nullptr},
        {"最上行", QStyle::SP_ArrowUp, [this] { topRow(); }, nullptr},
        {"最下行", QStyle::SP_ArrowDown, [this] { bottomRow(); }, nullptr},
        {"ﾌﾟﾚﾋﾞｭｰ", QStyle::SP_FileDialogToParent, [this] { preview(); }, nullptr},
        {"印刷", QStyle::SP_FileDialogDetailedView, [this] { INSATU(); }, "データを印刷します。"},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(tb);
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(style()->standardIcon(d.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        if (d.hint) b->setToolTip(QString::fromUtf8(d.hint));
        tb->addWidget(b);
        connect(b, &QToolButton::clicked, this, d.run);
        // toolButtons is keyed by the button's caption text, so a repeated caption would keep only
        // the last button under that key.
        toolButtons.insert(b->text(), b);
    }

    central_ = new QWidget(this);
    setCentralWidget(central_);
    DTP1 = new QDateEdit(central_);
    DTP2 = new QDateEdit(central_);
    for (QDateEdit* e : {DTP1, DTP2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    }
    DTP1->setGeometry(20, 14, 150, 24);
    DTP2->setGeometry(200, 14, 150, 24);
    periodLabel_ = new QLabel(QStringLiteral("から"), central_);
    periodLabel_->setAlignment(Qt::AlignCenter);
    placePeriod();
    for (QDateEdit* e : {DTP1, DTP2}) SelectPartOnClick(e);
    SpeedButton16 = new QToolButton(central_);
    SpeedButton16->setText(QStringLiteral("集　計"));
    SpeedButton16->setToolTip(QStringLiteral("左記の期間で分類集計とデータの読込み"));
    SpeedButton16->setGeometry(360, 12, 80, 28);
    connect(SpeedButton16, &QToolButton::clicked, this, [this] { SpeedButton16Click(); });
    G_SERCH = new QLineEdit(central_);
    G_SERCH->setPlaceholderText(QStringLiteral("グリッド内検索"));
    G_SERCH->setGeometry(470, 14, 200, 24);
    connect(G_SERCH, &QLineEdit::returnPressed, this, [this] { search(); });
    SpeedButton22 = new QToolButton(central_);
    SpeedButton22->setText(QStringLiteral("次"));
    SpeedButton22->setToolTip(QStringLiteral("次を検索します。"));
    SpeedButton22->setGeometry(672, 12, 40, 28);
    connect(SpeedButton22, &QToolButton::clicked, this, [this] { searchNext(); });

    grid = new PaymentGrid(central_);
    SG1 = grid->SG1;
    grid->setGeometry(20, 50, 963, 548);
    // The grid's callbacks lead back into the window. Code lookups go through gw, code checks
    // through ctx, and customer-list requests go to the slip window's links. When no note rule is
    // linked, the note column opens its editor.
    grid->lookUp = [this](const QString& code) { return lookUpCustomer(gw, code); };
    grid->kCheck = [this](const QString& code) { K_CHECK(ctx, code); };
    grid->customerListForNote = [this] { return links_.customerListForNote ? links_.customerListForNote() : true; };
    grid->customerListFromEditor = [this] {
        if (links_.customerListFromEditor) links_.customerListFromEditor();
    };
    grid->beep = [] { QApplication::beep(); };
    grid->notice = [this](const QString& m) { say(m); };
    // A column width change in the grid re-fits the window's width.
    grid->widthChanged = [this] { fitWidth(); };

    bottomBar_ = new QWidget(central_);
    // Twelve labels, one per function key, placed 80 pixels apart. The blank captions belong to
    // keys with no command, and buildMenus attaches handlers only to the others.
    const char* const keys[] = {"1 閉じる", "2 顧客", "3 ", "4 読込み", "5上段ｺﾋﾟｰ", "6 ", "7 ", "8 行挿入", "9 行削除", "10 ", "11 ", "12 登録"};
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(QString::fromUtf8(keys[i]), bottomBar_);
        l->setGeometry(i * 80, 2, 78, 20);
        l->setFrameShape(QFrame::Panel);
        Panel1 << l;
    }
    Panel1[11]->setToolTip(QStringLiteral("１行づつ登録してください。"));

    // Eight status panels with fixed minimum widths; the constructor writes today's date into the
    // second one.
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(statusBar());
        const int widths[] = {30, 150, 170, 170, 170, 170, 170, 50};
        l->setMinimumWidth(widths[i]);
        statusBar()->addWidget(l);
        statusPanels << l;
    }
}

// Wires the same commands to three entry points: window-wide function-key actions, click filters
// on the bottom-bar labels, and the two popup menus handed to the grid's editors and class box.
void TNYUKIN::buildMenus() {
    struct Key {
        const char* caption;
        Qt::Key key;
        std::function<void()> run;
    };
    const Key keys[] = {
        {"F1閉じる", Qt::Key_F1, [this] { close(); }},
        {"F2顧客", Qt::Key_F2, [this] { if (links_.customerList) links_.customerList(); }},
        {"F4読込み", Qt::Key_F4, [this] { QITIRAN_ALL(); }},
        {"F5上段ｺﾋﾟｰ", Qt::Key_F5, [this] { copyFromAbove(); }},
        {"F8挿入", Qt::Key_F8, [this] { rowInsert(); }},
        {"F9行削除", Qt::Key_F9, [this] { StaticText15Click(); }},
        {"F12登録", Qt::Key_F12, [this] { QTOUROKU(); }},
    };
    // Each action is added to the window with a WindowShortcut context, so its key works while any
    // child of the window has focus, with no visible menu.
    for (const Key& k : keys) {
        auto* a = new QAction(QString::fromUtf8(k.caption), this);
        a->setShortcut(QKeySequence(k.key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, k.run);
        addAction(a);
        MainMenu1 << a;
    }
    // The bottom bar's labels run the same commands.
    const std::function<void()> bar[12] = {[this] { close(); }, [this] { if (links_.customerList) links_.customerList(); },
                                           nullptr, [this] { QITIRAN_ALL(); }, [this] { copyFromAbove(); }, nullptr,
                                           nullptr, [this] { rowInsert(); }, [this] { StaticText15Click(); }, nullptr,
                                           nullptr, [this] { QTOUROKU(); }};
    // A label runs its command when the mouse is released over it.
    struct Click : QObject {
        std::function<void()> f;
        // Swallows every mouse release on the watched label and runs f; all other events pass on
        // to the label.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MouseButtonRelease) return false;
            f();
            return true;
        }
    };
    // Null entries in bar are skipped, so the blank keys' labels get neither a handler nor the
    // pointing cursor. Each filter is parented to its label and is deleted with it.
    for (int i = 0; i < 12; ++i) {
        if (!bar[i]) continue;
        auto* c = new Click;
        c->setParent(Panel1[i]);
        c->f = bar[i];
        Panel1[i]->setCursor(Qt::PointingHandCursor);
        Panel1[i]->installEventFilter(c);
    }

    // The editor menu goes to both the text and the numeric editor, and the class menu goes to the
    // class box.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("一行登録"), this, [this] { QTOUROKU(); });
    PopupMenu1->addAction(QStringLiteral("一行削除"), this, [this] { StaticText15Click(); });
    PopupMenu1->addAction(QStringLiteral("行挿入"), this, [this] { rowInsert(); });
    PopupMenu1->addAction(QStringLiteral("データ抽出　（単一顧客）"), this, [this] { singleCustomer(); });
    PopupMenu1->addAction(QStringLiteral("入金分類別ソート"), this, [this] { sortByClass(); });
    grid->setEditorMenu(PopupMenu1);
    ClassMenu = new QMenu(this);
    ClassMenu->addAction(QStringLiteral("入金分類の登録"), this, [this] { addClass(); });
    ClassMenu->addAction(QStringLiteral("入金分類の削除"), this, [this] { removeClass(); });
    grid->setClassMenu(ClassMenu);
}

// Every message from the window and from the grid goes through dialogs::notice, tagged with this
// window's tag.
void TNYUKIN::say(const QString& m) { dialogs::notice(m, kNewkinTag); }

// Counts the rows that fit the grid's height plus two, with the row height floored at one so the
// division never divides by zero. For example, a grid 548 high with 20-pixel rows gives 27 + 2 =
// 29.
int TNYUKIN::gridRows() const { return grid->height() / std::max(1, SG1->rowHeight()) + 2; }

// Reads the class box's items in display order. closeEvent saves this list, and addClass rebuilds
// the box from it.
QStringList TNYUKIN::classes() const {
    QStringList l;
    for (int i = 0; i < grid->BUNRUI_BOX->count(); ++i) l << grid->BUNRUI_BOX->itemText(i);
    return l;
}

// ---------------------------------------------------------------- life cycle

void TNYUKIN::showEvent(QShowEvent* e) {
    // FormActivate only runs while creating_ is still set, that is, on the first show.
    QMainWindow::showEvent(e);
    if (creating_) FormActivate();
}

// Does the one-time setup on the first show. It moves the window to the slip window's position,
// clamps its height to the work area, and sizes the first two columns to their title text plus 10
// pixels. creating_ is cleared first because FRESIZE and fitWidth both return while it is set.
void TNYUKIN::FormActivate() {
    if (!creating_) return;
    creating_ = false;
    if (links_.mainGeometry) windows::placeByFrame(this, links_.mainGeometry().topLeft(), size());
    const QRect area = workArea();
    if (height() > area.height()) resize(width(), area.height());
    const QFontMetrics fm(grid->SG1View->font());
    SG1->setColWidth(0, fm.horizontalAdvance(SG1->cell(0, 0)) + 10);
    SG1->setColWidth(1, fm.horizontalAdvance(SG1->cell(1, 0)) + 10);
    FRESIZE();
    fitWidth();
    grid->GridTakeFocus();
}

void TNYUKIN::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Resizes that happen before the first show or while the window is hidden are ignored;
    // FormActivate does the first layout itself.
    if (!creating_ && isVisible()) FRESIZE();
}

// Fits the grid's height to a whole number of rows above the bottom bar, counting each row as its
// height plus one. For example, with 20-pixel rows and 600 pixels available, 28 rows fit and the
// grid becomes 590 high. resizing_ stops the grid's own resize from re-entering.
void TNYUKIN::FRESIZE() {
    if (creating_ || resizing_) return;
    resizing_ = true;
    // Open editors are hidden first because their panels sit over cell positions that the resize
    // changes.
    grid->hideEditors();
    const int pitch = SG1->rowHeight() + 1;
    const int barH = 26;
    const int avail = central_->height() - barH - grid->y() - 10;
    const int rows = std::max(1, avail / pitch);
    grid->resize(grid->width(), pitch * rows + 2);
    // When the visible rows plus two reach the row count, ten rows are added, keeping the row
    // count ahead of what fits.
    if (rows + 2 >= SG1->RowCount()) SG1->setRowCount(SG1->RowCount() + 10);
    bottomBar_->setGeometry(0, central_->height() - barH, central_->width(), barH);
    resizing_ = false;
}

// Squeezes the allowed columns when the grid would not fit the work area, then sizes the grid to
// its fitted width and the window around it. The window is never wider than the work area less one
// frame.
void TNYUKIN::fitWidth() {
    if (creating_ || fittingWidth_) return;
    fittingWidth_ = true;
    const int frame = frameGeometry().width() - geometry().width();
    // room is the work-area width left after two frames, a fixed 39-pixel margin, and the grid's
    // width less what columnFit_ has grown it by. fit receives room only when it is negative, and
    // zero otherwise.
    const int room = workArea().width() - 2 * frame - 39 - (grid->FittedWidth() - columnFit_.grownBy(*SG1));
    columnFit_.fit(*SG1, grid->SG1View->font(), std::min(room, 0));
    const int w = grid->FittedWidth();
    grid->resize(w, grid->height());
    // Worked example: a fitted grid of 980, a frame of 16 and a work area 1920 wide give a window
    // of min(1035, 1904) = 1035.
    resize(std::min(w + frame + 39, workArea().width() - frame), height());
    fittingWidth_ = false;
}

// Writes the class list, the geometry, the period and the column widths only when the first show
// has finished. A failed class-list write produces a notice.
void TNYUKIN::closeEvent(QCloseEvent* e) {
    if (links_.hideCustomerList) links_.hideCustomerList();
    if (!creating_) {
        const QString folder = links_.settingsFolder;
        if (!slipfiles::COMBO_KAKIDASI(folder, kClassFile, classes())) say(QStringLiteral("設定ファイルは保存できませんでした。"));
        WindowGeometry g;
        g.window = QRect(pos(), size());  // the frame's position, the client's size
        g.gridWidth = grid->width();
        g.gridHeight = grid->height();
        writeGeometry(folder, kGeometryFile, g);
        writePeriod(folder + QLatin1Char('/') + kPeriodFile, dayOf(DTP1), dayOf(DTP2));
        QList<int> widths;
        // Each column's width is taken from columnFit_.storedWidth, not read straight from the
        // grid.
        for (int c = 0; c < ncol::Count; ++c) widths << columnFit_.storedWidth(*SG1, c);
        writeColumnWidths(folder + QLatin1Char('/') + kWidthFile, widths);
    }
    QMainWindow::closeEvent(e);
    // A closed payment window is never shown again (the next 入金 makes a new one): what it
    // loaded goes now rather than when the next one is made.
    if (e->isAccepted()) {
        receivables::HAKUSI(*SG1, gridRows());
        ctx.loaded.clear();
        // Never shown again (the next press makes a new window): once hidden, what the window
        // system holds for it, the picture of its contents, goes as well.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) destroy();
        });
    }
    // The slip window is shown again even when the close was refused.
    if (links_.showMainWindow) links_.showMainWindow();
}

// ---------------------------------------------------------------- commands

void TNYUKIN::HAKUSI() {
    receivables::HAKUSI(*SG1, gridRows());
    grid->GridTakeFocus();
}

void TNYUKIN::HAKUSI_ASKED() {
    // Clears the grid only after the user confirms.
    if (dialogs::ask(QStringLiteral("データをクリアします。"), kNewkinTag)) HAKUSI();
}

void TNYUKIN::QITIRAN_ALL() {
    // Passes -1 where singleCustomer passes a customer number. It loads without clearing the grid
    // first and without totalling classes.
    receivables::QITIRAN(ctx, -1, dayOf(DTP1), dayOf(DTP2), gridRows());
    grid->GridTakeFocus();
}

// Clears the grid first, then loads the period and runs BUNRUI over the loaded rows.
void TNYUKIN::SpeedButton16Click() {
    HAKUSI();
    receivables::QITIRAN(ctx, -1, dayOf(DTP1), dayOf(DTP2), gridRows());
    BUNRUI(*SG1);
    grid->GridTakeFocus();
}

void TNYUKIN::QTOUROKU() {
    // Hides the editors before saving; GridTakeFocus then reopens the editor at whatever cell is
    // current afterwards.
    grid->hideEditors();
    receivables::QTOUROKU(ctx);
    grid->GridTakeFocus();
}

void TNYUKIN::StaticText15Click() {
    grid->hideEditors();
    receivables::deleteCurrentRow(ctx);
    grid->GridTakeFocus();
}

void TNYUKIN::rowInsert() {
    SG_INS(*SG1, SG1->Row());
    grid->GridTakeFocus();
}

void TNYUKIN::copyFromAbove() {
    grid->hideEditors();
    receivables::copyFromAbove(*SG1);
    grid->GridTakeFocus();
}

void TNYUKIN::topRow() {
    const int first = grid->firstDataRow();
    // When the cursor is already on the first data row, it first steps down one row and then comes
    // back. This makes the final moveTo always a change of cell.
    if (SG1->Row() == first && first + 1 < SG1->RowCount()) grid->moveTo(SG1->Col(), first + 1);
    grid->moveTo(SG1->Col(), first);
    grid->GridTakeFocus();
}

void TNYUKIN::bottomRow() {
    const int last = SG1->RowCount() - 1;
    // Mirrors topRow: on the last row it steps up one row before coming back.
    if (SG1->Row() == last && last - 1 >= grid->firstDataRow()) grid->moveTo(SG1->Col(), last - 1);
    grid->moveTo(SG1->Col(), last);
    grid->GridTakeFocus();
}

void TNYUKIN::singleCustomer() {
    const QString code = SG1->cell(ncol::Code, SG1->Row());
    if (code.isEmpty()) {
        say(QStringLiteral("顧客コードがありません。"));
        return;
    }
    // A code that does not parse as an integer after trimming falls back to 0, and that 0 is still
    // loaded.
    const qint64 n = store::strictInt(code.trimmed()).value_or(0);
    receivables::HAKUSI(*SG1, gridRows());
    receivables::QITIRAN(ctx, n, dayOf(DTP1), dayOf(DTP2), gridRows());
    BUNRUI(*SG1);
    grid->GridTakeFocus();
}

void TNYUKIN::sortByClass() {
    // Sorts by the class column only after the user confirms; class totals are not recomputed.
    if (!dialogs::ask(QStringLiteral("この処理では入金分類の再集計は行いません。\r\r再集計を行う場合は「集計」ボタンをクリックしてから\r\r"
                                     "ソートを実行して下さい。"),
                      kNewkinTag))
        return;
    SortBUNRI(ncol::Class, *SG1);
    grid->GridTakeFocus();
}

void TNYUKIN::search() {
    // Starts from the first data row at column 1, and does nothing when the search text is empty.
    const auto hit = findInGrid(*SG1, G_SERCH->text(), grid->firstDataRow(), 1);
    if (G_SERCH->text().isEmpty()) return;
    if (!hit) {
        say(QStringLiteral("見つかりませんでした。"));
        return;
    }
    grid->moveTo(hit->x(), hit->y());
    grid->GridTakeFocus();
}

void TNYUKIN::searchNext() {
    if (G_SERCH->text().isEmpty()) return;
    // Continues from the cell to the right of the current one, so a match in the current cell is
    // not found again.
    const auto hit = findInGrid(*SG1, G_SERCH->text(), SG1->Row(), SG1->Col() + 1);
    if (!hit) {
        say(QStringLiteral("これ以上ありません。"));
        return;
    }
    grid->moveTo(hit->x(), hit->y());
    grid->GridTakeFocus();
}

void TNYUKIN::addClass() {
    // Appends the box's edit text even when it is already listed, re-sorts the list and refills
    // the box. Signals are blocked during the refill so that the current row's class cell is not
    // rewritten; the typed text is then put back.
    const QString t = grid->BUNRUI_BOX->currentText();
    if (t.isEmpty()) return;
    QStringList l = classes();
    l << t;
    l.sort();
    grid->BUNRUI_BOX->blockSignals(true);
    grid->BUNRUI_BOX->clear();
    grid->BUNRUI_BOX->addItems(l);
    grid->BUNRUI_BOX->setEditText(t);
    grid->BUNRUI_BOX->blockSignals(false);
    say(QStringLiteral("登録しました。"));
}

void TNYUKIN::removeClass() {
    QComboBox* box = grid->BUNRUI_BOX;
    const QString t = box->currentText();
    if (t.isEmpty()) return;
    const int i = box->currentIndex();
    // Removes an entry only when the edit text equals the selected item's text. Text that is typed
    // but not selected gets the not-registered notice.
    if (i >= 0 && box->itemText(i) == t) {
        box->removeItem(i);
        say(QStringLiteral("削除しました。"));
    } else {
        say(t + QStringLiteral("は登録がありません。"));
    }
}

PaymentListInput TNYUKIN::listInput() const {
    PaymentListInput in;
    // Copies every grid row, fixed rows included, and records how many of them are fixed rows.
    for (int r = 0; r < SG1->RowCount(); ++r) in.rows << SG1->rowCells(r);
    in.fixedRows = SG1->FixedRows();
    in.from = dayOf(DTP1);
    in.to = dayOf(DTP2);
    in.today = daynum::today();
    in.settingsFolder = links_.settingsFolder;
    return in;
}

void TNYUKIN::preview() {
    grid->hideEditors();
    // RunPreview gets the cancel flag and a callback that renders into PP1 from a fresh listInput
    // each time it runs.
    preview::RunPreview(preview::NYUKIN, links_.settingsFolder, PRN_CANCEL,
                        [this] { NEWKIN_INSATU_PRV(listInput(), PP1, &PRN_CANCEL); });
}

void TNYUKIN::INSATU() {
    grid->hideEditors();
    receivables::INSATU(listInput(), &PRN_CANCEL);
}

void TNYUKIN::pickCustomer(const QString& code, const QString& name) {
    // An empty code is ignored. The sundry code leaves the cursor on the code column; any other
    // code moves it on to the date column.
    if (code.isEmpty()) return;
    const int r = SG1->Row();
    SG1->setCell(ncol::Code, r, code);
    SG1->setCell(ncol::Name, r, name);
    grid->moveTo(code == kSundry ? ncol::Code : ncol::Date, r);
    grid->GridTakeFocus();
}
