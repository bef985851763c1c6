/*
 * Implements the customer ledger window: it builds its toolbar, fields, grid and print-month
 * choice in code, reads the fiscal year's start from the database on creation, restores saved
 * geometry and column widths, and lays the grid out on first show. Reading a customer fills SG1
 * through receivables::DATA_YOMIKOMI. HANI turns the chosen month into PRN_START and PRN_END over
 * the grid's rows, and printInput hands those rows and bounds to INSATU or INSATU_PV. The year
 * buttons move NENDO_OFFSET and NENDO_PREFIX one year at a time, and only when that year's kokyaku
 * table exists. Closing saves the last customer and the layout, then empties the grid, so a later
 * print reads the customer again.
 */
#include "receivables/moto_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "controls/fit_width.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "print/preview.h"
#include "receivables/window_files.h"
#include "slip/customer_list_window.h"

using namespace receivables;

namespace {

// These files live in links_.settingsFolder and are read and written only by this window.
const QString kGeometryFile = QStringLiteral("MOTO.ixi");
const QString kWidthFile = QStringLiteral("moto_cell.ixi");
// Holds the last customer's code with the year start as BEGIN_TXT showed it; 前回データ reads it back.
const QString kLastFile = QStringLiteral("MOTO.SET");
// Column of the customer list's grid where "1" marks a customer for the consecutive print.
constexpr int kMarkCol = 9;

// NENDO_HENKOU compares this text with the year start saved in MOTO.SET, so saved entries match
// only while this format stays the same.
QString longDate(const QDate& d) { return d.toString(QStringLiteral("yyyy年MM月dd日")); }

// Sets the Base role, which is the background of the edit's text area.
void colour(QLineEdit* e, const QColor& c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

}  // namespace

// Static and replaceable; falls back to 1024×768 when there is no primary screen. Placement,
// height clamping and column fitting all measure against it.
std::function<QRect()> TMOTO::workArea = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
};

// buildUi must run first: every control and SG1 used below are created there.
TMOTO::TMOTO(Links links, QWidget* parent) : QMainWindow(parent), gw(links.db, kMotoTag), links_(std::move(links)) {
    setWindowTitle(QStringLiteral("売掛元帳"));
    setObjectName(QStringLiteral("MOTO"));
    windows::registerWindow(kMotoTag, this);
    buildUi();

    SG1->setColCount(lcol::Count);
    SG1->setFixedRows(1);
    SG1->setFixedCols(0);
    SG1->setRowHeight(29);
    SG1->setRowCount(20);
    SG1->setRowCells(0, ledgerTitles());
    QList<int> widths = ledgerWidths();
    // The saved widths replace the layout's defaults only when the file yields a value.
    if (const auto w = readColumnWidths(links_.settingsFolder + QLatin1Char('/') + kWidthFile, lcol::Count)) widths = *w;
    for (int c = 0; c < lcol::Count; ++c) SG1->setColWidth(c, widths[c]);
    // The figure columns' titles fit whatever the grid's font; widths the user set stay. On a
    // screen too narrow for the grid at the layout's widths beside the print-month choice (the
    // largest font widens column 0), the description gives room, down to half its width.
    QList<fitwidth::GridColumns::Column> fitted;
    // Each fitted column starts from its layout width, not from a saved width, so fitting measures
    // from the same base every time.
    for (int c : {lcol::Qty, lcol::Unit, lcol::Price, lcol::Debit, lcol::Credit, lcol::Balance})
        fitted.append({c, ledgerWidths().value(c)});
    fitted.append({lcol::Text, ledgerWidths().value(lcol::Text)});
    // For example, a description laid out 300 wide may shrink to 150.
    fitted.back().least = ledgerWidths().value(lcol::Text) / 2;
    columnFit_.setColumns(fitted);

    // Today stands as the year start until the query's answer replaces it.
    DTP_BEGIN = QDate::currentDate();
    if (gw.SQL_EXE(QStringLiteral("SELECT MAX(date) AS date FROM kaisi_date")) != 1) {
        gw.SQL_TABLE.clear();
        say(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n戻ります。"));
        // On this early return yearFound_ stays false, and geometry and the preview registration
        // are never set up.
        return;
    }
    const auto begin = store::strictInt(gw.SQL_TABLE.text(0, QStringLiteral("date")));
    gw.SQL_TABLE.clear();
    // If the value cannot be read, the window still goes on, with today as the year start.
    if (begin)
        DTP_BEGIN = daynum::toDate(*begin);
    else
        say(QStringLiteral("会計年度の読み込みに失敗しました。Error(228)"));
    yearFound_ = true;
    showYear();
    // Id 0 is 年間, the whole year.
    SENTAKU_items->button(0)->setChecked(true);

    WindowGeometry g;
    // The default is as wide as the main window (1024 without one) and 736 high; a saved geometry
    // overrides it, read with the work area's size.
    g.window = QRect(0, 0, links_.mainGeometry ? links_.mainGeometry().width() : 1024, 736);
    g = readGeometry(links_.settingsFolder, kGeometryFile, g, workArea().size());
    windows::placeByFrame(this, g.window.topLeft(), g.window.size());
    // A saved grid height is used only when it is positive.
    if (g.gridHeight > 0) SG1View->resize(SG1View->width(), g.gridHeight);

    // The preview window gets pointers to this window's PP1, page and zoom, and its print runs
    // INSATU, which follows the current PREVIEW_MODE.
    PreviewSender s;
    s.PP1 = &PP1;
    s.PREV_PAGE = &PREV_PAGE;
    s.PREV_ZOOM = &PREV_ZOOM;
    s.print = [this] { INSATU(); };
    sender_ = std::make_unique<preview::SenderRegistration>(preview::MOTO, s);
}

// The customer list, when one exists, is hidden together with the ledger.
TMOTO::~TMOTO() {
    windows::unregisterWindow(kMotoTag, this);
    if (links_.customerList)
        if (TFKOKYAKU* l = links_.customerList()) l->hide();
}

void TMOTO::buildUi() {
    auto* tb = addToolBar(QStringLiteral("ToolBar1"));
    tb->setMovable(false);
    struct Def {
        const char* caption;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
        const char* hint;
    };
    const Def defs[] = {
        {"閉じる", QStyle::SP_DialogCloseButton, [this] { close(); }, nullptr},
        {"印刷", QStyle::SP_FileDialogDetailedView, [this] { SpeedButton6Click(); }, "データを印刷します。"},
        {"最上行", QStyle::SP_ArrowUp, [this] { SpeedButton7Click(); }, nullptr},
        {"最下行", QStyle::SP_ArrowDown, [this] { SpeedButton10Click(); }, nullptr},
        {"ﾌﾟﾚﾋﾞｭｰ", QStyle::SP_FileDialogToParent, [this] { SpeedButton8Click(); }, nullptr},
        {"顧客", QStyle::SP_DirHomeIcon, [this] { if (links_.openCustomerList) links_.openCustomerList(); }, nullptr},
        {"50音", QStyle::SP_ArrowRight, [this] { if (links_.fiftyIndex) links_.fiftyIndex(); }, nullptr},
    };
    // Buttons are built in the table's order, each running its lambda on click.
    for (const Def& d : defs) {
        auto* b = new QToolButton(tb);
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(style()->standardIcon(d.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        if (d.hint) b->setToolTip(QString::fromUtf8(d.hint));
        tb->addWidget(b);
        connect(b, &QToolButton::clicked, this, d.run);
        // Keyed by caption text, so a button can be found by what it shows.
        toolButtons.insert(b->text(), b);
    }

    auto* c = new QWidget(this);
    setCentralWidget(c);
    KCODE = new QLineEdit(c);
    KCODE->setAlignment(Qt::AlignCenter);
    KCODE->setReadOnly(true);
    KCODE->setGeometry(30, 10, 70, 24);
    KNAME = new QLineEdit(c);
    KNAME->setReadOnly(true);
    KNAME->setGeometry(104, 10, 300, 24);
    BEGIN_TXT = new QLineEdit(c);
    END_TXT = new QLineEdit(c);
    for (QLineEdit* e : {BEGIN_TXT, END_TXT}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
    }
    BEGIN_TXT->setGeometry(30, 42, 140, 24);
    auto* kara = new QLabel(QStringLiteral("から"), c);
    kara->setGeometry(174, 46, 26, 18);
    END_TXT->setGeometry(200, 42, 140, 24);
    SpeedButton5 = new QToolButton(c);
    SpeedButton5->setText(QStringLiteral("－"));
    SpeedButton5->setToolTip(QStringLiteral("年度を－１します。"));
    SpeedButton5->setGeometry(346, 42, 28, 24);
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    SpeedButton2 = new QToolButton(c);
    SpeedButton2->setText(QStringLiteral("＋"));
    SpeedButton2->setToolTip(QStringLiteral("年度を＋１します。"));
    SpeedButton2->setGeometry(376, 42, 28, 24);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    // SG1 holds the data; SG1View, inside the central widget, shows it.
    SG1 = new StringGrid(lcol::Count, 20, this);
    // The busiest customer's year is thousands of rows.
    SG1->setCompact(true);
    SG1View = new GridView(c);
    SG1View->setGrid(SG1);
    SG1View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG1View->setColSizing(true);
    SG1View->setFixedColor(QColor(128, 128, 255));
    SG1View->setGeometry(30, 76, 847, 572);
    SG1View->setFont(links_.gridFont);
    // Every cell, the title row included, is painted by SG1DrawCell.
    SG1View->OnDrawCell = [this](QPainter& p, const QRect& r, int col, int row, int s) { SG1DrawCell(p, r, col, row, s); };
    // Columns resized by the user: the grid, the controls beside it and the window follow.
    connect(SG1, &StringGrid::columnWidthChanged, this, [this] { fitLayout(); });

    SpeedButton1 = new QToolButton(c);
    SpeedButton1->setText(QStringLiteral("前回データ"));
    SpeedButton1->setToolTip(QStringLiteral("前回終了時のデータを呼び出します。"));
    SpeedButton1->setGeometry(897, 76, 100, 28);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    SENTAKU = new QGroupBox(QStringLiteral("印刷月"), c);
    // Room for the 13 radio buttons at a 24-pixel pitch plus 24 for the box's title.
    SENTAKU->setGeometry(897, 112, 100, 13 * 24 + 24);
    SENTAKU_items = new QButtonGroup(this);
    // Buttons 1 to 12 get their month captions later, from KIKAN.
    for (int i = 0; i <= 12; ++i) {
        auto* rb = new QRadioButton(i == 0 ? QStringLiteral("年間") : QString(), SENTAKU);
        rb->setGeometry(8, 20 + 24 * i, 88, 22);
        SENTAKU_items->addButton(rb, i);
    }

    // Eight status labels; only the second one gets text, today's date with the weekday.
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(statusBar());
        statusBar()->addWidget(l);
        if (i == 1) l->setText(QLocale(QLocale::Japanese).toString(QDate::currentDate(), QStringLiteral("yyyy/MM/dd (dddd)")));
    }

    // Esc stops a consecutive print, whichever control has the focus.
    auto* esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    // Esc only sets a flag; RENZOKU_PRN sees it after each customer, once processEvents has let
    // the key through.
    connect(esc, &QAction::triggered, this, [this] {
        if (RENZOKU_MODE) PRN_CANCEL = true;
    });
    addAction(esc);
}

void TMOTO::say(const QString& m) { dialogs::notice(m, kMotoTag); }
bool TMOTO::ask(const QString& m) { return dialogs::ask(m, kMotoTag); }

// ---------------------------------------------------------------- life cycle

void TMOTO::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // FormActivate clears FIRST_ACT, so it runs on the first show only.
    if (FIRST_ACT) FormActivate();
}

void TMOTO::FormActivate() {
    // Cleared first, because FRESIZE and fitLayout do nothing while it is set.
    FIRST_ACT = false;
    if (links_.mainGeometry) windows::placeByFrame(this, links_.mainGeometry().topLeft(), size());
    const QRect area = workArea();
    // The window never stays taller than the work area.
    if (height() > area.height()) resize(width(), area.height());
    // Two text lines plus 5: a font 15 pixels high gives rows 35 high.
    SG1->setRowHeight(2 * QFontMetrics(SG1View->font()).height() + 5);
    FRESIZE();
    fitLayout();
}

void TMOTO::fitLayout() {
    // Setting column widths emits columnWidthChanged, which calls this method again; fitting_
    // stops that re-entry.
    if (FIRST_ACT || fitting_) return;
    fitting_ = true;
    // Column 0 is always as wide as its title text plus 16, at the grid's current font.
    SG1->setColWidth(0, QFontMetrics(SG1View->font()).horizontalAdvance(QStringLiteral("伝票№")) + 16);
    // Sums the shown columns (width 0 skipped), one pixel for each grid line, then adds the scroll
    // bar and 2 for the frame.
    auto gridWidth = [this] {
        int w = 0;
        for (int col = 0; col < lcol::Count; ++col)
            if (SG1->colWidth(col) > 0) w += SG1->colWidth(col) + 1;
        return w + SG1View->verticalScrollBar()->sizeHint().width() + 2;
    };
    // The columns grow only as far as the window, with the controls beside the grid, stays
    // within the work area.
    const int beside = SG1View->x() + 20 + SENTAKU->width() + 19;
    // The growth from earlier fitting is taken off the current width, so it is not counted as
    // fixed. For example, work 1920, beside 169 and a grid 900 wide with 60 of that grown: the
    // columns get 1920−169−840 = 911.
    columnFit_.fit(*SG1, SG1View->font(), workArea().width() - beside - (gridWidth() - columnFit_.grownBy(*SG1)));
    const int w = gridWidth();
    SG1View->resize(w, SG1View->height());
    // The button and the month box follow the grid's right edge.
    SpeedButton1->move(SG1View->x() + w + 20, SpeedButton1->y());
    SENTAKU->move(SG1View->x() + w + 20, SENTAKU->y());
    // The window is sized to take in the month box, capped at the work area's width.
    resize(std::min(SENTAKU->x() + SENTAKU->width() + 19, workArea().width()), height());
    fitting_ = false;
}

void TMOTO::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Resizes before the first show are ignored, and FRESIZE re-enters only through its own guard.
    if (!FIRST_ACT && isVisible()) FRESIZE();
}

void TMOTO::FRESIZE() {
    if (FIRST_ACT || resizing_) return;
    resizing_ = true;
    // One pixel per row for the grid line.
    const int pitch = SG1->rowHeight() + 1;
    // Whole rows that fit below the grid's top with 10 to spare. For example, central height 700,
    // top 76 and pitch 36 give (700−76−10)/36 = 17 rows, and the view becomes 614 high.
    const int rows = std::max(1, (centralWidget()->height() - SG1View->y() - 10) / pitch);
    SG1View->resize(SG1View->width(), rows * pitch + 2);
    // The grid gets 10 more rows whenever the visible rows plus two reach its row count.
    if (rows + 2 >= SG1->RowCount()) SG1->setRowCount(SG1->RowCount() + 10);
    resizing_ = false;
}

void TMOTO::closeEvent(QCloseEvent* e) {
    if (links_.customerList)
        if (TFKOKYAKU* l = links_.customerList()) l->hide();
    // Only a window that was shown saves anything; the last customer is saved only when a code is
    // shown.
    if (!FIRST_ACT) {
        const QString folder = links_.settingsFolder;
        if (!KCODE->text().isEmpty())
            writeLastCustomer(folder + QLatin1Char('/') + kLastFile, KCODE->text().toInt(), BEGIN_TXT->text());
        WindowGeometry g;
        g.window = QRect(pos(), size());  // the frame's position, the client's size
        g.gridWidth = SG1View->width();
        g.gridHeight = SG1View->height();
        writeGeometry(folder, kGeometryFile, g);
        QList<int> widths;
        // These are the widths columnFit_ gives for storage, not necessarily SG1's widths on
        // screen.
        for (int c = 0; c < lcol::Count; ++c) widths << columnFit_.storedWidth(*SG1, c);
        writeColumnWidths(folder + QLatin1Char('/') + kWidthFile, widths);
    }
    QMainWindow::closeEvent(e);
    // A closed ledger is never shown again (元帳 makes a new one): its rows go now. Only the
    // customer list's range print still reaches it, and that reads the customer anew.
    if (e->isAccepted()) {
        // Sets rowsReleased_, so a later 印刷 reads the customer again before HANI.
        emptyGrid();
        rowsReleased_ = true;
        // Never shown again (the next press makes a new window): once hidden, what the window
        // system holds for it, the picture of its contents, goes as well.
        QTimer::singleShot(0, this, [this] {
            // Runs after the close has finished; the native window is destroyed only if it is
            // still hidden then.
            if (!isVisible()) destroy();
        });
    }
    // The main window is shown again even when the close was refused.
    if (links_.showMainWindow) links_.showMainWindow();
}

void TMOTO::keyPressEvent(QKeyEvent* e) { QMainWindow::keyPressEvent(e); }

// ---------------------------------------------------------------- painting

// A cell's lines, broken at the CR, 2 pixels from the left and 3 below the top. The first
// `wholeLines` of them (all when below 0) are shown whole, all the lines smaller where the
// column is too narrow for those: column 0's date and number and its title, and a note the
// ledger wrote into a description; the rest of a description is cut at the edge as ever.
void TMOTO::drawLines(QPainter& p, const QRect& rect, const QString& text, int wholeLines) {
    const QFont gridFont = p.font();
    // The CR that separates a cell's lines is turned into a newline for drawText.
    const QString lines = QString(text).replace(kCR, QLatin1Char('\n'));
    if (wholeLines != 0)
        FitFontToWidth(p, rect.width() - fitwidth::kLeftAligned,
                       wholeLines < 0 ? lines : lines.section(QLatin1Char('\n'), 0, wholeLines - 1));
    p.drawText(rect.adjusted(2, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, lines);
    // FitFontToWidth may shrink the painter's font, so the grid's font is put back for the next
    // cell.
    p.setFont(gridFont);
}

void TMOTO::SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int) {
    const QString text = SG1->cell(col, row);
    // Where the window cannot give a column the room for its title or its date and number at
    // a large font, they are drawn whole at a smaller size instead of cut at the cell's edge.
    if (row == 0) {
        p.fillRect(rect, QColor(128, 128, 255));
        p.setPen(Qt::white);
        if (col == 0) {  // two lines, broken at the CR as the data cells below are
            drawLines(p, rect, text);
        } else {
            // On the second line; a smaller title stands on the same base line as the others.
            const QFont gridFont = p.font();
            // Taken before shrinking, so the base line comes from the grid's own font.
            const QFontMetrics fm = p.fontMetrics();
            const int width = FitFontToWidth(p, rect.width() - fitwidth::kCentred, text);
            // An unchanged font means the title fits; the leading newline drops it to the second
            // line.
            if (p.font() == gridFont)
                p.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("\n") + text);
            else
                p.drawText(rect.left() + (rect.width() - width) / 2, rect.top() + fm.lineSpacing() + fm.ascent(), text);
            p.setFont(gridFont);
        }
        return;
    }
    // A month-total row is recognised only by this marker in its description.
    const bool total = SG1->cell(lcol::Text, row).contains(QStringLiteral("月計 】"));
    QColor back = total ? QColor(255, 255, 202) : (row % 2 == 0 ? QColor(223, 223, 255) : QColor(Qt::white));
    // The current row's yellow replaces the stripe and the total colour.
    if (row == SG1->Row()) back = gridcolors::clYellow;
    const QColor ink = total ? QColor(Qt::blue) : QColor(Qt::black);
    p.fillRect(rect, back);
    p.setPen(ink);
    if (col == lcol::Date || col == lcol::Text) {
        if (col == lcol::Text && total) {
            // The month's number stays whole as well.
            const QFont gridFont = p.font();
            const QString t = text.trimmed();
            FitFontToWidth(p, rect.width() - fitwidth::kLeftAligned, t);
            p.drawText(rect.adjusted(2, 7, 0, 0), Qt::AlignLeft | Qt::AlignTop, t);
            p.setFont(gridFont);
            return;
        }
        // Date: every line whole; description: only its first line, when it carries a note;
        // otherwise nothing is refitted.
        const int whole = col == lcol::Date ? -1 : (noteInDescription(text) ? 1 : 0);
        drawLines(p, rect, text, whole);
        return;
    }
    // The painters fill their rectangle with the brush: the row's own background.
    p.setBrush(back);
    // Figures sit 4 pixels lower than the cell's top.
    QRect r = rect.adjusted(0, 4, 0, 0);
    if (col == lcol::Unit) {
        CENTERYOSE(p, r, text);
        return;
    }
    bool ok = true;
    const QString shown = STR_COMMA(text, 3, &ok);
    // Credits get their own colour, darker on total rows; MigiyoseColor then decides the final pen
    // from the text shown.
    QColor c = col == lcol::Credit ? (total ? QColor(128, 0, 0) : gridcolors::clFuchsia) : ink;
    c = MigiyoseColor(shown, c);
    p.setPen(c);
    MIGIYOSE(p, r, shown);
}

// ---------------------------------------------------------------- ledger

void TMOTO::KIKAN() {
    periods = receivables::KIKAN(DTP_BEGIN, NENDO_OFFSET);
    // A month without a caption gets an empty label.
    for (int i = 1; i <= 12; ++i) SENTAKU_items->button(i)->setText(periods.captions.value(i - 1));
}

void TMOTO::showYear() {
    KIKAN();
    BEGIN_TXT->setText(longDate(periods.first));
    // The year ends the day before the next one starts: a start of 2023-04-01 gives 2024-03-31.
    END_TXT->setText(longDate(periods.first.addYears(1).addDays(-1)));
    // Green marks a past year; the current year stays white.
    const QColor c = NENDO_OFFSET == 0 ? QColor(Qt::white) : QColor(0, 255, 64);
    colour(BEGIN_TXT, c);
    colour(END_TXT, c);
}

void TMOTO::emptyGrid() {
    // Enough rows to fill the view, plus two, and never fewer than 2.
    SG1->setRowCount(std::max(2, SG1View->height() / std::max(1, SG1->rowHeight()) + 2));
    SG1->clearAll(1);
}

void TMOTO::DATA_YOMIKOMI(qint64 code) {
    // What the build has to say is said over the ledger it concerns, with the normal cursor.
    dialogs::HeldNotices notices;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const LedgerResult r =
        receivables::DATA_YOMIKOMI(gw, code, periods, NENDO_PREFIX, RENZOKU_MODE,
                                   SG1View->height() / std::max(1, SG1->rowHeight()) + 1);
    QGuiApplication::restoreOverrideCursor();
    toGrid(r.rows, *SG1);
    // When no customer is found, the code and name fields keep what they showed before.
    if (r.found) {
        KCODE->setText(r.code);
        KNAME->setText(r.name);
    }
    // Leaves the cursor and the view at the first data row.
    SG1->setCurrent(0, 1);
    SG1View->setTopRow(1);
    SG1View->setFocus();
}

// With no button checked, checkedId gives −1, which counts as the whole year.
int TMOTO::selectedMonth() const { return std::max(0, SENTAKU_items->checkedId()); }
QString TMOTO::selectedCaption() const {
    QAbstractButton* b = SENTAKU_items->button(selectedMonth());
    return b ? b->text() : QString();
}

bool TMOTO::HANI() {
    QList<QStringList> rows;
    for (int r = 0; r < SG1->RowCount(); ++r) rows << SG1->rowCells(r);
    const auto range = receivables::HANI(rows, selectedMonth(), periods);
    // With no range both bounds are 0 and false comes back, so callers do not print.
    PRN_START = range ? range->first : 0;
    PRN_END = range ? range->second : 0;
    return range.has_value();
}

LedgerPrintInput TMOTO::printInput() const {
    LedgerPrintInput in;
    for (int r = 0; r < SG1->RowCount(); ++r) in.rows << SG1->rowCells(r);
    in.start = PRN_START;
    in.end = PRN_END;
    in.code = KCODE->text();
    in.name = KNAME->text();
    in.settingsFolder = links_.settingsFolder;
    return in;
}

// PREVIEW_MODE decides whether the printer set-up dialog is shown.
void TMOTO::INSATU() { receivables::INSATU(printInput(), PREVIEW_MODE, &PRN_CANCEL); }

void TMOTO::SpeedButton6Click() {
    // All three flags are reset, so the run starts as a single plain print.
    RENZOKU_MODE = false;
    PRN_CANCEL = false;
    PREVIEW_MODE = false;
    if (KCODE->text().isEmpty()) return;
    TFKOKYAKU* list = links_.customerList ? links_.customerList() : nullptr;
    int n = 0;
    // Counts the customers marked in the list, skipping its title row.
    if (list)
        for (int r = 1; r < list->SG_K->RowCount(); ++r)
            if (list->SG_K->cell(kMarkCol, r) == QLatin1String("1")) ++n;
    // With the list open and nothing marked, nothing is printed when the list's current row has no
    // code.
    if (list && n == 0 && list->SG_K->cell(0, list->SG_K->Row()).isEmpty()) return;
    const QString month = QStringLiteral("\r\n\r\n") + selectedCaption() + QStringLiteral("分");
    if (n == 0) {
        if (!ask(QStringLiteral("[ ") + KNAME->text() + QStringLiteral(" ]を印刷します。") + month)) return;
        // After a close released the rows, the shown customer is read again first.
        if (rowsReleased_) DATA_YOMIKOMI(KCODE->text().toLongLong());
        if (HANI()) INSATU();
        return;
    }
    if (!ask(QStringLiteral("選択数[ ") + QString::number(n) + QStringLiteral(" ]を連続印刷します。") + month)) return;
    // Set before RENZOKU_PRN, so Esc can cancel the run.
    RENZOKU_MODE = true;
    RENZOKU_PRN();
}

void TMOTO::RENZOKU_PRN() {
    TFKOKYAKU* list = links_.customerList ? links_.customerList() : nullptr;
    if (list) {
        StringGrid* g = list->SG_K;
        for (int r = 1; r < g->RowCount(); ++r) {
            // Only marked rows that have a code are printed.
            if (g->cell(kMarkCol, r) != QLatin1String("1") || g->cell(0, r).isEmpty()) continue;
            g->setCurrent(g->Col(), r);
            DATA_YOMIKOMI(g->cell(0, r).toLongLong());
            if (HANI()) INSATU();
            // Each printed row loses its mark, so after a cancel only the rest stay marked.
            g->setCell(kMarkCol, r, QString());
            QCoreApplication::processEvents();
            // A cancel ends the run without the closing notice.
            if (PRN_CANCEL) return;
        }
    }
    say(QStringLiteral("終了しました。"));
}

void TMOTO::SpeedButton8Click() {
    if (KCODE->text().isEmpty()) return;
    PRN_CANCEL = false;
    PREVIEW_MODE = true;
    if (!HANI()) return;
    INSATU_PV(printInput(), PP1, &PRN_CANCEL);
    // The preview is shown unless the set-up dialog was cancelled.
    if (!PRN_CANCEL) preview::ShowPreview(preview::MOTO, links_.settingsFolder);
}

void TMOTO::reloadCustomerList() {
    if (!links_.customerList) return;
    if (TFKOKYAKU* l = links_.customerList()) l->QKYAKU_ITIRAN(NENDO_PREFIX);
}

void TMOTO::SpeedButton5Click() {
    emptyGrid();
    // The year before the one shown: from offset 0, the prefix of DTP_BEGIN one year back, and the
    // offset becomes −1.
    const QString prefix = yearPrefix(DTP_BEGIN.addYears(NENDO_OFFSET - 1));
    // The offset moves only when that year's kokyaku table exists.
    if (!gw.TABLE_CHK(prefix + QStringLiteral("kokyaku"))) {
        say(QStringLiteral("その年度のデータはありません。"));
        return;
    }
    NENDO_PREFIX = prefix;
    --NENDO_OFFSET;
    showYear();
    reloadCustomerList();
    QApplication::beep();
}

void TMOTO::SpeedButton2Click() {
    emptyGrid();
    if (NENDO_OFFSET >= 0) {
        say(QStringLiteral("今年度以降は表示できません。"));
        return;
    }
    // Back to the current year (offset −1 to 0) the prefix is empty; from −3 it is the prefix of
    // DTP_BEGIN two years back.
    const QString prefix = NENDO_OFFSET < -1 ? yearPrefix(DTP_BEGIN.addYears(NENDO_OFFSET + 1)) : QString();
    if (!gw.TABLE_CHK(prefix + QStringLiteral("kokyaku"))) {
        say(QStringLiteral("データがありません。"));
        return;
    }
    NENDO_PREFIX = prefix;
    ++NENDO_OFFSET;
    showYear();
    reloadCustomerList();
    QApplication::beep();
}

bool TMOTO::NENDO_HENKOU(const QString& text) {
    emptyGrid();
    // The year is the number before 年 in the saved date text.
    const int year = text.left(text.indexOf(QStringLiteral("年"))).toInt();
    if (year > DTP_BEGIN.year()) {
        say(QStringLiteral("前回のデータは読込めません。"));
        return false;
    }
    // Walks back one year at a time from the year before the one shown, until the date text
    // matches or a year has no kokyaku table.
    for (int cand = NENDO_OFFSET - 1;; --cand) {
        const QDate first = DTP_BEGIN.addYears(cand);
        const QString prefix = yearPrefix(first);
        if (!gw.TABLE_CHK(prefix + QStringLiteral("kokyaku"))) {
            say(QStringLiteral("データが存在しません。"));
            return false;
        }
        if (longDate(first) == text) {
            NENDO_PREFIX = prefix;
            NENDO_OFFSET = cand;
            showYear();
            return true;
        }
    }
}

void TMOTO::SpeedButton1Click() {
    const auto last = readLastCustomer(links_.settingsFolder + QLatin1Char('/') + kLastFile);
    if (!last) return;
    // The saved year is looked up only when it differs from the one shown.
    if (last->second == BEGIN_TXT->text() || NENDO_HENKOU(last->second))
        DATA_YOMIKOMI(last->first);
    else
        say(QStringLiteral("データがありません。"));
}

void TMOTO::SpeedButton7Click() {
    // From row 1 the cursor first steps to row 2, so the move back to row 1 is a real change of
    // row.
    if (SG1->Row() == 1 && SG1->RowCount() > 2) SG1->setCurrent(SG1->Col(), 2);
    SG1->setCurrent(SG1->Col(), 1);
    SG1View->MakeVisible(SG1->Col(), 1);
    SG1View->setFocus();
}

void TMOTO::SpeedButton10Click() {
    const int last = SG1->RowCount() - 1;
    // Same step as 最上行: from the last row, the cursor moves to the one above first.
    if (SG1->Row() == last && last > 1) SG1->setCurrent(SG1->Col(), last - 1);
    SG1->setCurrent(SG1->Col(), last);
    SG1View->MakeVisible(SG1->Col(), last);
    SG1View->setFocus();
}
