/*
 * A statement window that shows and edits the state held in a StatementCore, which owns the
 * amounts, dates, customer fields and the grid SG0. User inputs are written straight into the core
 * by signal handlers. Each action handler then calls a core method and ends with showCore, which
 * copies the core's state back into the widgets; showing_ keeps that copy from feeding back
 * through the widgets' signals. Printing, preview and receipts go through the statements, preview
 * and receipt functions, and this window is registered as the preview sender under preview::SEQ.
 * START_FLG holds off resizing and saving until the first activation, and closing saves the
 * settings before hiding the window and then releasing its native window.
 */
#include "statements/seq_window.h"

#include "platform/windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/date_picker.h"
#include "controls/fit_width.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/right_release.h"
#include "controls/sa_num_edit.h"
#include "controls/status_panels.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/geometry_file.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "print/preview.h"
#include "print/preview_senders.h"
#include "statements/state_files.h"
#include "statements/statement_print_run.h"
#include "statements/statement_receipts.h"
#include "statements/statement_paint.h"

using statements::seqcol::Count;

namespace {
// 任意の日付を使う acts on the mouse button's release only; a keyboard toggle runs nothing.
class MouseUpCheckBox : public QCheckBox {
public:
    // run_ is called after the base class has handled the release, so isChecked() inside it
    // already reports the toggled state.
    MouseUpCheckBox(const QString& text, QWidget* parent, std::function<void()> f)
        : QCheckBox(text, parent), run_(std::move(f)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QCheckBox::mouseReleaseEvent(e);
        // A release outside the box, or of any other button, leaves run_ uncalled.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) run_();
    }

private:
    std::function<void()> run_;
};

QDate dateOf(qint64 day) { return daynum::toDate(day); }
// Converts between QDate and the day numbers the core keeps its dates in.
qint64 dayOf(const QDateEdit* e) { return daynum::fromDate(e->date()); }

// Makes a read-only, centred field of fixed width. The default invalid colour leaves the palette's
// base untouched.
QLineEdit* display(QWidget* parent, int width, QColor colour = QColor()) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignCenter);
    if (colour.isValid()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, colour);
        e->setPalette(p);
    }
    return e;
}

void setBase(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// kFieldColour marks the fields the program fills, kPeriodColour marks whichever pair of period
// dates is in use, and kArchiveColour marks the fiscal-year fields when the shown year is
// archived.
const QColor kFieldColour = WinColor(14544639);
const QColor kPeriodColour = WinColor(8454143);
const QColor kArchiveColour = WinColor(4259584);
}  // namespace

TSEQ::TSEQ(Links links, QWidget* parent) : QWidget(parent), links_(std::move(links)) {
    setWindowTitle(QStringLiteral("請求明細書"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The grid must exist before the core, because the core is handed SG0 to fill.
    SG0 = new StringGrid(Count, 23, this);
    core_ = std::make_unique<statements::StatementCore>(links_.db, links_.settingsFolder, SG0);
    core_->reloadCustomerList = [this](const QString& prefix) {
        if (links_.reloadCustomerList) links_.reloadCustomerList(prefix);
    };
    core_->beep = [] { QApplication::beep(); };
    // Reads eleven text colours from the keys [文字1] to [文字11] in SET2.ixi. A missing or
    // non-numeric value gives black, so textColours always gets eleven entries, which SG0CellLook
    // receives when cells are drawn.
    for (int i = 1; i <= 11; ++i) {
        const QString v = keyfile::INI_IN(links_.settingsFolder, QStringLiteral("SET2.ixi"),
                                          QStringLiteral("[文字") + QString::number(i) + QStringLiteral("]="));
        const std::optional<qint64> n = store::strictInt(v);
        textColours << (n ? WinColor(*n) : gridcolors::clBlack);
    }
    const std::optional<qint64> focus =
        store::strictInt(keyfile::INI_IN(links_.settingsFolder, QStringLiteral("SET2.ixi"), QStringLiteral("[色]=")));
    // When the [色] key is missing or not a number, the fixed default colour is used.
    focusColour = WinColor(focus.value_or(65535));
    buildUi();
    // This comes after buildUi, which creates these fields. With ClickFocus, Tab skips them and
    // only a click gives them the focus colour.
    for (QLineEdit* f : {SIME, BEGIN_TXT, END_TXT}) {
        f->setFocusPolicy(Qt::ClickFocus);
        f->installEventFilter(this);
    }
    setUpGrid();
    // The width follows the main window when its geometry is known; the height is always 740 at
    // this point.
    if (links_.mainGeometry.isValid()) resize(links_.mainGeometry.width(), 740);
    else resize(1024, 740);
    move(0, 0);
    applyFontSizes();
    // If the fiscal year cannot be read, the constructor stops here. No month button is checked,
    // the dates keep their defaults, no preview sender is registered and created_ stays false.
    if (!core_->readFiscalYear()) return;
    const qint64 today = daynum::today();
    core_->SEL_MONTH = dateOf(today).month();
    SP[core_->SEL_MONTH - 1]->setChecked(true);
    // The own date range DTP1..DTP2 starts out as the period of the current month.
    core_->KIKAN_MONTH();
    core_->DTP1 = core_->KIKAN_BEGIN;
    core_->DTP2 = core_->KIKAN_END;
    core_->DTP5 = today;
    core_->DTP6 = today;
    // The window is placed at the rectangle that applySeqIni works out from the saved settings,
    // the current rectangle and the work area.
    const statements::AppliedGeometry g = statements::applySeqIni(links_.settingsFolder, QRect(pos(), size()), workArea());
    // The grid fills what the window leaves below the separators (its height follows the
    // window's at the first activation): a grid height of its own would be the window's least
    // height, larger than a smaller screen when the file was written on a larger one.
    windows::placeByFrame(this, g.window.topLeft(), g.window.size());
    // The sender gives the preview window pointers to this window's PP1, PREV_PAGE and PREV_ZOOM,
    // and prints through printFromPreview. The destructor unregisters it only while it still
    // points at this window's PP1.
    PreviewSender sender;
    sender.PP1 = &PP1;
    sender.PREV_PAGE = &PREV_PAGE;
    sender.PREV_ZOOM = &PREV_ZOOM;
    sender.print = [this] { printFromPreview(); };
    preview::registerSender(preview::SEQ, sender);
    // Panel 1 shows the current date in Japanese, with the weekday name.
    statusPanels[1]->setText(QLocale(QLocale::Japanese).toString(QDate::currentDate(), QStringLiteral("yyyy/MM/dd (dddd)")));
    showCore();
    created_ = true;
}

TSEQ::~TSEQ() {
    // A newer statement window may have taken the tag already.
    if (const PreviewSender* s = preview::sender(preview::SEQ); s && s->PP1 == &PP1) preview::unregisterSender(preview::SEQ);
    if (links_.hideCustomerList) links_.hideCustomerList();
}

void TSEQ::applyFontSizes() {
    const int size = links_.nameFontSize;
    if (size <= 0) return;
    // The six amount fields are added below, so every value field gets the same point size.
    QList<QWidget*> fields = {BEGIN_TXT, END_TXT, SIME, ZEISYORI, CenterEdit2, DATE1, DATE2, DTP1, DTP2, DTP5, DTP6, SZAN};
    for (TSaNumEdit* k : KIN) fields << k;
    for (QWidget* f : fields) {
        QFont font = f->font();
        font.setPointSize(size);
        f->setFont(font);
    }
    // Sizes 10 and 11 have widths of their own for the date and text fields; where this
    // platform's fonts need more for a date or the tax text, the field grows to show it whole.
    if (size != 10 && size != 11) return;
    fitwidth::fitField(CenterEdit2, size == 10 ? 82 : 92, QStringLiteral("伝票毎課税"));
    for (QLineEdit* f : {DATE1, DATE2, BEGIN_TXT, END_TXT}) fitwidth::fitField(f, size == 10 ? 78 : 85, fitwidth::kWidestDate);
    for (QDateEdit* d : {DTP1, DTP2, DTP5, DTP6}) fitwidth::fitField(d, size == 10 ? 97 : 104);
}

bool TSEQ::eventFilter(QObject* o, QEvent* e) {
    // SIME and the fiscal-year fields take the focus colour while they have the focus.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        if (auto* f = qobject_cast<QLineEdit*>(o))
            setBase(f, e->type() == QEvent::FocusIn ? focusColour : QColor(Qt::white));
    }
    // Passing the event on to the base class lets the field still receive its focus change.
    return QWidget::eventFilter(o, e);
}

QRect TSEQ::workArea() const {
    // A work area supplied in links_ takes precedence. Without one the primary screen's available
    // area is used, or a fixed 1024 by 768 if there is no screen.
    if (!links_.workArea.isEmpty()) return links_.workArea;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TSEQ::buildUi() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each toolbar button gets its object name, caption, tooltip and a standard style icon, with
    // the text under the icon.
    auto tool = [this](const char* name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar1->addWidget(b);
        return b;
    };
    SpeedButton4 = tool("SpeedButton4", QStringLiteral("終了"), QStringLiteral("プログラムを終了します。"), QStyle::SP_DialogCloseButton);
    SpeedButton6 = tool("SpeedButton6", QStringLiteral("印刷"), QStringLiteral("伝票を印刷します。右クリックでサブメニュー"),
                        QStyle::SP_FileDialogDetailedView);
    SpeedButton30 = tool("SpeedButton30", QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), QStringLiteral("印刷のプレビュー"), QStyle::SP_FileDialogToParent);
    SpeedButton3 = tool("SpeedButton3", QStringLiteral("最上行"), QString(), QStyle::SP_ArrowUp);
    SpeedButton7 = tool("SpeedButton7", QStringLiteral("最下行"), QString(), QStyle::SP_ArrowDown);
    SpeedButton11 = tool("SpeedButton11", QStringLiteral("領収"), QString(), QStyle::SP_FileDialogListView);
    SpeedButton111 = tool("SpeedButton111", QStringLiteral("顧客"), QString(), QStyle::SP_DirHomeIcon);
    SpeedButton38 = tool("SpeedButton38", QStringLiteral("50音"), QStringLiteral("50音ボタンのON/OFF"), QStyle::SP_ArrowRight);
    v->addWidget(ToolBar1);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton30, &QToolButton::clicked, this, [this] { SpeedButton30Click(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
    // A left click on 領収 prints a receipt. A right release goes through RightRelease to
    // SpeedButton11MouseUp, which opens the receipt preview.
    SpeedButton11->installEventFilter(new RightRelease(SpeedButton11, [this] { SpeedButton11MouseUp(Qt::RightButton); }));
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(SpeedButton111, &QToolButton::clicked, this, [this] {
        if (links_.openCustomerList) links_.openCustomerList();
    });
    connect(SpeedButton38, &QToolButton::clicked, this, [this] {
        if (links_.openFiftyIndex) links_.openFiftyIndex();
    });

    // Both helpers capture v by reference, so each rule or row is added below whatever was added
    // before it.
    auto line = [&] {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        v->addWidget(f);
    };
    auto row = [&] {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(8, 0, 8, 0);
        v->addLayout(h);
        return h;
    };
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    // Every date editor shows yyyy/MM/dd with a calendar popup and accepts no date before 1900.
    auto dateEdit = [this](const QString& hint) {
        auto* d = new QDateEdit(this);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        d->setToolTip(hint);
        d->setMinimumDate(QDate(1900, 1, 1));
        SelectPartOnClick(d);
        return d;
    };

    // Customer, own date range and payment date.
    QHBoxLayout* h = row();
    h->addWidget(label(QStringLiteral("顧客名")));
    KCODE = display(this, 60);
    KCODE->setFrame(false);
    KNAME = display(this, 300);
    KNAME->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    KNAME->setFrame(false);
    h->addWidget(KCODE);
    h->addWidget(KNAME);
    h->addStretch();
    auto* right = new QGridLayout;
    // Ticking or unticking with the mouse runs CUSTOM_DATEMouseUp once the button is released.
    CUSTOM_DATE = new MouseUpCheckBox(QStringLiteral("任意の日付を使う→"), this, [this] { CUSTOM_DATEMouseUp(); });
    CUSTOM_DATE->setToolTip(QStringLiteral("繰越などの計算は行いません。"));
    DTP1 = dateEdit(QString());
    DTP2 = dateEdit(QString());
    CheckBox1 = new QCheckBox(QStringLiteral("支払日なし"), this);
    CheckBox1->setToolTip(QStringLiteral("チェックすると支払日を印刷しません。"));
    DTP5 = dateEdit(QStringLiteral("お支払い予定日"));
    right->addWidget(CUSTOM_DATE, 0, 0);
    right->addWidget(DTP1, 0, 1);
    right->addWidget(label(QStringLiteral("から")), 0, 2);
    right->addWidget(DTP2, 0, 3);
    right->addWidget(CheckBox1, 1, 0);
    right->addWidget(DTP5, 1, 1);
    h->addLayout(right);
    line();

    // Fiscal year and customer settings.
    h = row();
    h->addWidget(label(QStringLiteral("会計年度")));
    SpeedButton5 = new QToolButton(this);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("◀"));
    SpeedButton5->setToolTip(QStringLiteral("年度を－１します。"));
    BEGIN_TXT = display(this, 90, kFieldColour);
    END_TXT = display(this, 90, kFieldColour);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("▶"));
    SpeedButton2->setToolTip(QStringLiteral("年度を＋１します。"));
    h->addWidget(SpeedButton5);
    h->addWidget(BEGIN_TXT);
    h->addWidget(label(QStringLiteral("から")));
    h->addWidget(END_TXT);
    h->addWidget(SpeedButton2);
    h->addSpacing(12);
    h->addWidget(label(QStringLiteral("開始請求残高")));
    SZAN = new TSaNumEdit(this);
    SZAN->setReadOnly(true);
    SZAN->setIntegerLength(12);
    SZAN->setDecimalLength(4);
    SZAN->setColor(kFieldColour);
    SZAN->setFixedWidth(110);
    h->addWidget(SZAN);
    h->addWidget(label(QStringLiteral("締日")));
    SIME = display(this, 40, kFieldColour);
    h->addWidget(SIME);
    h->addWidget(label(QStringLiteral("課税処理")));
    ZEISYORI = display(this, 90, kFieldColour);
    CenterEdit2 = display(this, 90, kFieldColour);
    h->addWidget(ZEISYORI);
    h->addWidget(CenterEdit2);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("前回データ"));
    SpeedButton1->setToolTip(QStringLiteral("前回終了時のデータを呼び出します。"));
    h->addWidget(SpeedButton1);
    h->addStretch();
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    line();

    // The six amounts.
    h = row();
    // KIN[i] lines up with the core's KIN[i], from 前月請求額 at 0 to 今回請求額 at 5. Index 5 is the widest
    // field, has its own colour and a left mark.
    const char* captions[] = {"前月請求額", "入金額", "繰越額", "今回税抜額", "消費税額", "今回請求額"};
    for (int i = 0; i < 6; ++i) {
        auto* box = new QVBoxLayout;
        QLabel* l = label(QString::fromUtf8(captions[i]));
        if (i == 3) l->setToolTip(QStringLiteral("税抜き金額"));
        box->addWidget(l);
        auto* k = new TSaNumEdit(this);
        k->setObjectName(QStringLiteral("KIN_") + QString::number(i + 1));
        k->setReadOnly(true);
        k->setIntegerLength(12);
        k->setDecimalLength(4);
        k->setFixedWidth(i == 5 ? 120 : i == 3 ? 115 : 110);
        if (i == 5) {
            k->setColor(WinColor(14221024));
            k->setLeftMark(QStringLiteral("\\"));
        }
        box->addWidget(k);
        KIN << k;
        h->addLayout(box);
    }
    KURI_CHK = new QCheckBox(QStringLiteral("繰越OFF"), this);
    KURI_CHK->setToolTip(QStringLiteral("繰越の計算をしません。"));
    h->addWidget(KURI_CHK);
    h->addStretch();
    connect(KURI_CHK, &QCheckBox::toggled, this, [this] { KURI_CHKClick(); });
    line();

    // Months, the period and the issue date.
    h = row();
    h->addWidget(label(QStringLiteral("対象月")));
    monthGroup = new QButtonGroup(this);
    monthGroup->setExclusive(true);
    // The button ids run from 1 to 12, and SP[m - 1] is month m. Because the group is exclusive,
    // checking one button in showCore unchecks the rest.
    for (int m = 1; m <= 12; ++m) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SP") + QString::number(m));
        b->setText(QString::number(m) + QStringLiteral("月"));
        b->setCheckable(true);
        monthGroup->addButton(b, m);
        SP << b;
        h->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, m] { SP1Click(m); });
    }
    DATE1 = display(this, 85, kPeriodColour);
    DATE2 = display(this, 85, kPeriodColour);
    h->addWidget(DATE1);
    h->addWidget(label(QStringLiteral("から")));
    h->addWidget(DATE2);
    DATE_CHECK = new QCheckBox(QStringLiteral("発行日なし"), this);
    DATE_CHECK->setToolTip(QStringLiteral("チェックすると日付なし印字となります。"));
    DTP6 = dateEdit(QStringLiteral("請求明細書の日付"));
    h->addWidget(DATE_CHECK);
    h->addWidget(DTP6);
    h->addStretch();
    line();

    SG0View = new GridView(this);
    SG0View->setToolTip(QStringLiteral("右クリックでサブメニュー、セルサイズ変更可"));
    // Stretch factor 1 gives the grid all the height the other rows leave.
    v->addWidget(SG0View, 1);
    StatusBar1 = new QStatusBar(this);
    // There are seven panels; the constructor writes the current date into panel 1.
    statusPanels = addStatusPanels(StatusBar1, {50, 160, 160, 160, 160, 160, 160});
    v->addWidget(StatusBar1);

    // The user's inputs go straight into the core.
    connect(DTP1, &QDateEdit::dateChanged, this, [this] { core_->DTP1 = dayOf(DTP1); });
    connect(DTP2, &QDateEdit::dateChanged, this, [this] { core_->DTP2 = dayOf(DTP2); });
    connect(DTP5, &QDateEdit::dateChanged, this, [this] { core_->DTP5 = dayOf(DTP5); });
    connect(DTP6, &QDateEdit::dateChanged, this, [this] { core_->DTP6 = dayOf(DTP6); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { core_->CheckBox1 = on; });
    // A keyboard toggle of 任意の日付を使う runs no handler; the next computation reads the box.
    connect(CUSTOM_DATE, &QCheckBox::toggled, this, [this](bool on) {
        // While showCore is copying the core into the box, the toggle is not written back to the
        // core.
        if (!showing_) core_->CUSTOM_DATE = on;
    });
    connect(DATE_CHECK, &QCheckBox::toggled, this, [this](bool on) { core_->DATE_CHECK = on; });
}

void TSEQ::setUpGrid() {
    SG0->setFixedRows(1);
    SG0->setFixedCols(1);
    // A non-empty [品名の変更] or [形状] value in PRINT.ixi replaces the default caption of that column.
    const QString name = keyfile::INI_IN(links_.settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[品名の変更]="));
    const QString size = keyfile::INI_IN(links_.settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[形状]="));
    const QStringList captions = {QStringLiteral("№"),   QStringLiteral("日付"), QStringLiteral("伝票№"),
                                  QString(),             name.isEmpty() ? QStringLiteral("品名") : name,
                                  size.isEmpty() ? QStringLiteral("形状・寸法") : size,
                                  QStringLiteral("数量"), QStringLiteral("単位"), QStringLiteral("単価"),
                                  QStringLiteral("原単価"), QStringLiteral("金額"), QStringLiteral("原価計"),
                                  QStringLiteral("率"),   QString()};
    SG0->setRowCells(0, captions);
    // Column 0 of every row after the header shows its row number.
    for (int r = 1; r < SG0->RowCount(); ++r) SG0->setCell(0, r, QString::number(r));
    QList<int> widths = statements::defaultCellWidths();
    // Saved widths replace the defaults. A column missing from the list gets -1, which is the
    // width the Hidden column is always given.
    if (const auto saved = statements::readCellWidths(links_.settingsFolder)) widths = *saved;
    for (int c = 0; c < Count; ++c) SG0->setColWidth(c, widths.value(c, -1));
    SG0->setColWidth(statements::seqcol::Hidden, -1);
    if (links_.rowHeight > 0) SG0->setRowHeight(links_.rowHeight);
    if (links_.gridFont.pointSize() > 0) SG0View->setFont(links_.gridFont);
    SG0View->setGrid(SG0);
    SG0View->setFixedColor(WinColor(16744576));
    SG0View->setColSizing(true);
    SG0View->OnDrawCell = [this](QPainter& p, const QRect& rect, int col, int row, int state) {
        SG0DrawCell(p, rect, col, row, state);
    };
    // Until FormActivate clears START_FLG, a change of column width does not resize the window.
    connect(SG0, &StringGrid::columnWidthChanged, this, [this] {
        if (!START_FLG) fitWidth();
    });
}

void TSEQ::SG0DrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    // Fixed cells are drawn as white, centred text. Fixed cells in columns past 12 get no text.
    if (state & GridView::csFixed) {
        p.setPen(gridcolors::clWhite);
        if (col <= 12) CENTERYOSE(p, rect, SG0->cell(col, row));
        return;
    }
    // SG0CellLook decides the background, frame, text colour, alignment and shown text from the
    // cell, the selection state, the grid colour and the eleven text colours.
    const statements::CellLook l =
        statements::SG0CellLook(*SG0, col, row, (state & GridView::csSelected) != 0, SG0View->Color(), textColours);
    p.setBrush(l.background);
    p.fillRect(rect, l.background);
    if (l.frame) {
        p.save();
        p.setPen(QPen(Qt::white, 3));
        p.drawRect(rect.adjusted(4, 4, -4, -4));
        p.restore();
    }
    p.setPen(l.text);
    switch (l.align) {
    case statements::CellLook::Align::Right: MIGIYOSE(p, rect, l.shown); break;
    case statements::CellLook::Align::Centre:
    case statements::CellLook::Align::Percent: CENTERYOSE(p, rect, l.shown); break;
    case statements::CellLook::Align::Left: {
        const QFont gridFont = p.font();
        // For a whole-text cell the font is shrunk to fit the cell less the left margin. It is
        // restored afterwards so the next cell starts with the grid font.
        if (l.whole) FitFontToWidth(p, rect.width() - fitwidth::kLeftAligned, l.shown);
        LEFTYOSE(p, rect, l.shown);
        p.setFont(gridFont);
        break;
    }
    }
}

void TSEQ::fitWidth() {
    // The width is the columns plus a scroll bar, the frames and a 39-pixel margin, capped at the
    // work area. For example, columns 900 wide, a 16-pixel scroll bar and 1-pixel frames give 2 +
    // 918 + 39 = 959.
    const int grid = SG0View->ColumnsExtent() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int w = std::min(frame + grid + 39, workArea().width());
    if (width() != w) resize(w, height());
}

int TSEQ::visibleRows() const {
    // A row height of 0 counts as 1 so the division cannot fail; the 2 added covers rows that are
    // only partly visible.
    const int h = std::max(1, SG0->rowHeight());
    return SG0View->height() / h + 2;
}

void TSEQ::showCore() {
    // setText, setChecked and setDate all emit signals. The flag lets the handlers that check it,
    // and a nested showCore call, see that the window is only displaying. setChecked on the month
    // buttons does not emit clicked, so SP1Click never runs from here.
    if (showing_) return;
    showing_ = true;
    statements::StatementCore& c = *core_;
    KCODE->setText(c.KCODE);
    KNAME->setText(c.KNAME);
    SIME->setText(c.SIME);
    SZAN->setText(c.SZAN);
    ZEISYORI->setText(c.ZEISYORI);
    CenterEdit2->setText(c.CenterEdit2);
    for (int i = 0; i < 6; ++i) KIN[i]->setText(c.KIN[i]);
    DATE1->setText(c.DATE1);
    DATE2->setText(c.DATE2);
    BEGIN_TXT->setText(c.BEGIN_TXT);
    END_TXT->setText(c.END_TXT);
    // An archived year is shown by giving both fiscal-year fields kArchiveColour.
    const QColor year = c.archivedYear() ? kArchiveColour : kFieldColour;
    setBase(BEGIN_TXT, year);
    setBase(END_TXT, year);
    KURI_CHK->setChecked(c.KURI_CHK);
    CUSTOM_DATE->setChecked(c.CUSTOM_DATE);
    CheckBox1->setChecked(c.CheckBox1);
    DATE_CHECK->setChecked(c.DATE_CHECK);
    DTP1->setDate(dateOf(c.DTP1));
    DTP2->setDate(dateOf(c.DTP2));
    DTP5->setDate(dateOf(c.DTP5));
    DTP6->setDate(dateOf(c.DTP6));
    // A SEL_MONTH outside 1..12 leaves the month buttons as they are.
    if (c.SEL_MONTH >= 1 && c.SEL_MONTH <= 12) SP[c.SEL_MONTH - 1]->setChecked(true);
    SG0View->viewport()->update();
    showing_ = false;
}

void TSEQ::SEQ_CALL(const QString& code) {
    // The core loads the customer given by code, and showCore then displays the result.
    core_->SEQ_CALL(code);
    showCore();
}

void TSEQ::SP1Click(int month) {
    core_->SEL_MONTH = month;
    // The amounts are cleared and shown first, so an empty state is on screen even when no
    // customer is loaded. The statement is then loaded again for the shown customer.
    core_->clearAmounts();
    SG0View->SelectCell(1, 1);
    SG0View->setFocus();
    showCore();
    if (!core_->KCODE.isEmpty()) {
        core_->SEQ_CALL(core_->KCODE);
        showCore();
        SG0View->setFocus();
    }
}

void TSEQ::CUSTOM_DATEMouseUp() {
    QApplication::beep();
    // The box's state is read after the release has toggled it. The period colour marks DTP1/DTP2
    // while the own range is on and DATE1/DATE2 while it is off.
    const bool on = CUSTOM_DATE->isChecked();
    setBase(DTP1, on ? kPeriodColour : Qt::white);
    setBase(DTP2, on ? kPeriodColour : Qt::white);
    setBase(DATE1, on ? Qt::white : kPeriodColour);
    setBase(DATE2, on ? Qt::white : kPeriodColour);
    core_->customDateToggled(on);
    showCore();
    SG0View->SelectCell(1, 1);
    SG0View->setFocus();
}

void TSEQ::KURI_CHKClick() {
    // This also runs on the toggled signal caused by showCore's setChecked, which must not reach
    // the core.
    if (showing_) return;
    core_->setKuriChk(KURI_CHK->isChecked());
    showCore();
}

void TSEQ::SpeedButton1Click() {
    core_->SET_READ();
    showCore();
}

void TSEQ::SpeedButton5Click() {
    // The core receives the number of rows the grid can show when the year changes.
    core_->previousYear(visibleRows());
    showCore();
}

void TSEQ::SpeedButton2Click() {
    core_->nextYear(visibleRows());
    showCore();
}

void TSEQ::SpeedButton3Click() {
    // When row 1 is already selected, row 2 is selected first, so the final call moves the
    // selection rather than selecting the same cell again.
    if (SG0->Row() == 1 && SG0->RowCount() > 2) SG0View->SelectCell(SG0->Col(), 2);
    SG0View->SelectCell(SG0->Col(), 1);
    SG0View->setFocus();
}

void TSEQ::SpeedButton7Click() {
    const int last = SG0->RowCount() - 1;
    // This mirrors SpeedButton3Click for the last row.
    if (SG0->Row() == last && last > 1) SG0View->SelectCell(SG0->Col(), last - 1);
    SG0View->SelectCell(SG0->Col(), last);
    SG0View->setFocus();
}

void TSEQ::FRESIZE() {
    // RESIZE_FLG stops a resize caused while the grid is growing from running this again.
    if (START_FLG || !isVisible() || RESIZE_FLG) return;
    RESIZE_FLG = true;
    const int h = SG0->rowHeight() + 1;
    const int n = std::max(1, SG0View->height() / std::max(1, h));
    // The grid grows by ten rows once the rows that fit plus two reach the row count. With a grid
    // 400 pixels high and rows 19 pixels high, n = 400 / 20 = 20, so a 22-row grid grows to 32
    // rows, numbered 22 to 31.
    if (n + 2 >= SG0->RowCount()) {
        const int old = SG0->RowCount();
        SG0->setRowCount(old + 10);
        for (int r = old; r < SG0->RowCount(); ++r) SG0->setCell(0, r, QString::number(r));
    }
    RESIZE_FLG = false;
}

void TSEQ::FormActivate() {
    // Only the first activation does this work; clearing START_FLG lets FRESIZE, column-width
    // changes and closeEvent act from then on.
    if (activated_) return;
    activated_ = true;
    START_FLG = false;
    // The window is moved to the main window's top-left corner and its height is capped at the
    // work area's height before the grid rows are counted.
    if (links_.mainGeometry.isValid()) windows::placeByFrame(this, links_.mainGeometry.topLeft(), size());
    if (height() > workArea().height()) resize(width(), workArea().height());
    FRESIZE();
    core_->SET_READ2();
    showCore();
    // The width is fitted last, after SET_READ2 and the grid's column widths have been applied.
    fitWidth();
}

bool TSEQ::event(QEvent* e) {
    // The first Show also runs FormActivate, in case no WindowActivate event has arrived by then.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !activated_)) FormActivate();
    return QWidget::event(e);
}

void TSEQ::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FRESIZE();
}

void TSEQ::closeEvent(QCloseEvent* e) {
    // Settings are saved only after the first activation. The statement itself is saved only while
    // a customer is shown.
    if (!START_FLG) {
        if (!core_->KCODE.isEmpty()) core_->SET_HOZON();
        // The saved values are, in this order: top, left, width, height, then the grid's width and
        // height.
        geometryfile::write(links_.settingsFolder, statements::kSeqIxi,
                            {y(), x(), width(), height(), SG0View->width(), SG0View->height()});
        QList<int> widths;
        for (int c = 0; c < Count; ++c) widths << SG0->colWidth(c);
        statements::writeCellWidths(links_.settingsFolder, widths);
        core_->SET_HOZON2();
    }
    // WA_DeleteOnClose is off, so the object stays alive; hiding it and releasing the native
    // window in the next event-loop pass leaves it unused.
    e->accept();
    hide();
    // Never shown again (the next press makes a new window): once hidden, what the window
    // system holds for it, the picture of its contents, goes as well.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) destroy();
    });
    if (links_.closed) links_.closed();
}

void TSEQ::SpeedButton6Click() {
    // Printing stops when the statement is not printable, or when confirmOldData declines the
    // period's start compared with today.
    if (!statements::printableStatement(*core_)) return;
    if (!statements::confirmOldData(statements::periodStart(*core_), daynum::today())) return;
    PRN_CANCEL = true;
    // With no Sunpou hook the size column is printed. PRN_CANCEL is set before the run and passed
    // by pointer, so the print routine can change it.
    statements::PRINT36_MEISAI_2(*core_, !links_.Sunpou || links_.Sunpou(), &PRN_CANCEL);
    SG0View->viewport()->update();
}

void TSEQ::SpeedButton30Click() {
    if (!statements::printableStatement(*core_)) return;
    // The callback draws the statement into PP1 whenever the preview asks for pages.
    preview::RunPreview(preview::SEQ, links_.settingsFolder, PRN_CANCEL, [this] {
        statements::PP_PRINT36_MEISAI_2(*core_, !links_.Sunpou || links_.Sunpou(), PP1, &PRN_CANCEL);
    });
    SG0View->viewport()->update();
}

void TSEQ::printFromPreview() {
    // While the receipt preview is open, printing from the preview prints the receipt instead of
    // the statement.
    if (receiptPreviewOpen()) {
        preview::PrintReceipt(links_.settingsFolder, [this] { PRINT_RYOSYUU(); }, [this] { PRINT_RYOSYUU_S(); });
        return;
    }
    if (!statements::printableStatement(*core_)) return;
    PRN_CANCEL = true;
    statements::PRINT36_MEISAI_2(*core_, !links_.Sunpou || links_.Sunpou(), &PRN_CANCEL);
}

bool TSEQ::receiptPreviewOpen() const { return links_.RYOSYUU_PREV && links_.RYOSYUU_PREV(); }

namespace {
// The receipt routines change the proviso and, in A5 mode, tick the slip window's A5 box.
template <typename Run>
void runReceipt(statements::StatementCore& c, bool preview, const TSEQ::Links& l, QString& TADASIGAKI, Run run) {
    // A receipt number that cannot be written for a cause outside the program (a full disk, a
    // lost share) says so in the one notice of the failed run.
    const dialogs::FaultScope faults(store::failureCause(c.gw.database()), QStringLiteral("SEQ"));
    // The A5 mode comes from the links hook, false when it is absent. TADASIGAKI is passed in and
    // then read back, so a proviso changed by the run carries over to the next receipt.
    ReceiptPrintData d = statements::statementReceiptData(c, preview, l.A5 && l.A5(), TADASIGAKI);
    run(d);
    TADASIGAKI = d.TADASIGAKI;
    // The slip window's A5 box is only ever set, never cleared, and only after a run that used A5.
    if (d.A5 && l.setA5) l.setA5(true);
}
}  // namespace

void TSEQ::PRINT_RYOSYUU() {
    if (!statements::printableStatement(*core_)) return;
    runReceipt(*core_, false, links_, TADASIGAKI, [](ReceiptPrintData& d) { receipt::PRINT_RYOSYUU(d); });
    SG0View->viewport()->update();
}

void TSEQ::PRINT_RYOSYUU_S() {
    if (!statements::printableStatement(*core_)) return;
    runReceipt(*core_, false, links_, TADASIGAKI, [](ReceiptPrintData& d) { receipt::PRINT_RYOSYUU_S(d); });
    SG0View->viewport()->update();
}

void TSEQ::SpeedButton11Click() {
    // The receipt size chosen in the settings folder decides between the small and the normal
    // receipt.
    if (receipt::smallReceiptChosen(links_.settingsFolder)) PRINT_RYOSYUU_S();
    else PRINT_RYOSYUU();
}

void TSEQ::SpeedButton11MouseUp(Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    if (!statements::printableStatement(*core_)) return;
    // The hooks connect the receipt preview routine to this window's PP1, PRN_CANCEL, the
    // RYOSYUU_PREV flag and the SEQ preview, with every receipt drawn in preview mode.
    receipt::ReceiptPreviewHooks h;
    h.settingsFolder = links_.settingsFolder;
    h.setPRN_CANCEL = [this](bool v) { PRN_CANCEL = v; };
    h.PRN_CANCEL = [this] { return PRN_CANCEL; };
    h.setRYOSYUU_PREV = [this](bool v) {
        if (links_.setRYOSYUU_PREV) links_.setRYOSYUU_PREV(v);
    };
    h.PP_PRINT_RYOSYUU = [this] {
        runReceipt(*core_, true, links_, TADASIGAKI, [this](ReceiptPrintData& d) { receipt::PP_PRINT_RYOSYUU(d, PP1, &PRN_CANCEL); });
    };
    h.PP_PRINT_RYOSYUU_S = [this] {
        runReceipt(*core_, true, links_, TADASIGAKI,
                   [this](ReceiptPrintData& d) { receipt::PP_PRINT_RYOSYUU_S(d, PP1, &PRN_CANCEL); });
    };
    h.showPreview = [this] { preview::ShowPreview(preview::SEQ, links_.settingsFolder, true); };
    receipt::SpeedButton16MouseUp(receipt::MouseButton::Right, h);
    SG0View->viewport()->update();
}
