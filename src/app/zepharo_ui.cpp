// The controls of the slip window and where they sit.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/date_picker.h"
#include "controls/sa_num_edit.h"
#include "controls/status_panels.h"
#include "platform/string_grid.h"
#include "slip/list_files.h"
#include "slip/row_line.h"
#include "slip/slip_grid.h"

namespace {

// Right-aligned label of fixed height 22 and default width 60. It is returned so a caller can name
// it, as the 旧№ and FAX captions are.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = 60) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 22);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Sets the geometry and hands back the same pointer with its own type, so a control can be
// created, placed and stored in one expression; the height defaults to 24.
template <class T>
T* place(T* w, int x, int y, int width, int height = 24) {
    w->setGeometry(x, y, width, height);
    return w;
}

// A maxLength of zero or less keeps QLineEdit's own default limit.
QLineEdit* edit(QWidget* parent, int x, int y, int w, int maxLength = 0) {
    auto* e = place(new QLineEdit(parent), x, y, w);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

}  // namespace

// Index of the first checked line-count choice, in the order 5, 7, 24 and 36 lines; -1 when none
// is checked.
int TZEPHARO::PRN_S_index() const {
    for (int i = 0; i < PRN_S_items.size(); ++i)
        if (PRN_S_items[i]->isChecked()) return i;
    return -1;
}

// An index outside the list is ignored and the current choice stays.
void TZEPHARO::setPRN_S_index(int i) {
    if (i >= 0 && i < PRN_S_items.size()) PRN_S_items[i]->setChecked(true);
}

// Builds a column of three parts: the fixed header, the grid holder, which takes all spare height,
// and the function-key bar. The grid is created before the wire steps because they reach SG1 and
// slipGrid. The build steps come before the wire steps because wiring looks buttons up by name in
// speedButtons.
void TZEPHARO::buildUi() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    resize(1024, 740);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The header keeps its fields where they are; the grid takes what the window has left.
    auto* header = new QWidget(central);
    // 266 pixels holds the lowest header row, the buttons at y 238, height 24.
    header->setFixedHeight(266);
    header->setMinimumWidth(1000);
    column->addWidget(header);
    buildHeader(header);

    // Side margins of 15 pixels keep the grid clear of the window edges. The minimum of 200 keeps
    // some rows visible when the window is made small.
    sg1Holder = new QWidget(central);
    sg1Holder->setMinimumHeight(200);
    auto* holderLayout = new QHBoxLayout(sg1Holder);
    holderLayout->setContentsMargins(15, 0, 15, 0);
    slipGrid = new SlipGrid(sg1Holder);
    SG1 = slipGrid->SG1;
    sg1View = slipGrid;
    holderLayout->addWidget(slipGrid);
    column->addWidget(sg1Holder, 1);
    P2 = new QWidget(central);
    P2->setFixedHeight(28);
    column->addWidget(P2);

    // Floating message over the grid, hidden until used. Because Timer1 stops itself on its first
    // timeout, each start hides the message once, 2.5 seconds later.
    MSG2 = new QLabel(sg1Holder);
    MSG2->setAlignment(Qt::AlignCenter);
    MSG2->setFrameShape(QFrame::Box);
    MSG2->setAutoFillBackground(true);
    MSG2->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(2500);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        MSG2->hide();
    });

    StatusBar1 = statusBar();
    // Eight panels: 30, 150, five of 170 and 50 pixels; the first seven centred.
    const Qt::Alignment centred = Qt::AlignCenter;
    // Panels 2 to 6, the five of 170 pixels, are the ones showTotals and fromSlipData fill from
    // the calculation. The loops there stop at the list size if fewer panels exist.
    statusPanels = addStatusPanels(StatusBar1, {30, 150, 170, 170, 170, 170, 170, 50},
                                   {centred, centred, centred, centred, centred, centred, centred,
                                    Qt::AlignLeft | Qt::AlignVCenter});
    for (QLabel* l : statusPanels) l->setFrameShape(QFrame::StyledPanel);
    // Wiring comes after every build step; the order among the wire steps follows the hooks each
    // one sets on slipCtx and slipGrid.
    buildToolBar();
    buildMainMenu();
    buildFunctionKeyBar(P2);
    buildPopupMenus();
    wireHeaderFields();
    wirePrinting();
    wireGrid();
    wireStorage();
    wireCustomisation();
    wireSideWindows();
    wireReceipts();
    wireEnvelopes();
    wireReceivables();
    wireStatements();
    wireAdmin();
    wireReports();
}

void TZEPHARO::buildHeader(QWidget* c) {
    // Slip number, date and the document kinds.
    caption(c, QStringLiteral("伝票№"), 0, 8, 50);
    // The read-only number sits 3 pixels inside its frame. Only fromSlipData writes it, from the
    // storage commands' result.
    EditP3 = place(new QFrame(c), 55, 4, 110, 30);
    Bangou = place(new QLineEdit(EditP3), 3, 3, 104);
    Bangou->setReadOnly(true);
    Bangou->setAlignment(Qt::AlignCenter);
    caption(c, QStringLiteral("日付"), 212, 8, 36);
    DTP1 = place(new QDateEdit(c), 252, 8, 120);
    DTP1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP1->setCalendarPopup(true);
    SelectPartOnClick(DTP1);
    caption(c, QStringLiteral("旧№"), 372, 8, 36)->setObjectName(QStringLiteral("oldNumCaption"));
    OLD_NUM = edit(c, 412, 8, 60);
    OLD_NUM->setReadOnly(true);

    // Check boxes are 90 wide and stand in two rows, at y 4 and y 26.
    auto box = [c](const QString& text, int x, int y) { return place(new QCheckBox(text, c), x, y, 90); };
    NOUHIN = box(QStringLiteral("納品書"), 480, 4);
    SEIKYUU = box(QStringLiteral("請求書"), 570, 4);
    JURYOU = box(QStringLiteral("受領書"), 660, 4);
    HIKAE = box(QStringLiteral("伝票控"), 480, 26);
    HATYUU = box(QStringLiteral("発注書"), 570, 26);
    IRAI = box(QStringLiteral("見積依頼書"), 660, 26);
    NIGOU = box(QStringLiteral("様式２号"), 760, 4);
    DATE_CHECK = box(QStringLiteral("日付なし"), 760, 26);
    A5 = box(QStringLiteral("A5"), 850, 4);

    // The radio buttons are added in the same order as PRN_S_items, so PRN_S_index and
    // setPRN_S_index use that order. The first choice, 5 lines, starts checked.
    PRN_S = place(new QGroupBox(QStringLiteral("伝票行数"), c), 480, 50, 260, 44);
    auto* prnLayout = new QHBoxLayout(PRN_S);
    prnLayout->setContentsMargins(6, 2, 6, 2);
    for (const char* t : {"５行", "７行", "24行", "36行"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), PRN_S);
        PRN_S_items << r;
        prnLayout->addWidget(r);
    }
    PRN_S_items[0]->setChecked(true);

    // Customer.
    caption(c, QStringLiteral("顧客"), 0, 44, 50);
    // KCODE and NameX start at the same point. NameX is 410 wide and lowered beneath its siblings,
    // so the code box and the name box are drawn over it.
    KCODE = place(new TCenterEdit(c), 55, 44, 60);
    KCODE->setReadOnly(true);
    NameX = place(new QComboBox(c), 55, 44, 410);
    NameX->lower();
    NAME1 = edit(c, 120, 44, 300);
    KEISYOU = place(new QComboBox(c), 425, 44, 50);
    KEISYOU->setEditable(true);
    KEISYOU->addItems(slipfiles::formHonorifics());
    caption(c, QStringLiteral("名称2"), 0, 72, 50);
    NAME2 = edit(c, 55, 72, 365);
    caption(c, QStringLiteral("ﾌﾘｶﾞﾅ"), 0, 100, 50);
    // Reading, TEL, FAX and mail take at most 50 characters, and the contact 100.
    FURI = edit(c, 55, 100, 365, 50);
    caption(c, QStringLiteral("〒"), 0, 128, 50);
    YUBIN = edit(c, 55, 128, 90);
    caption(c, QStringLiteral("住所"), 0, 156, 50);
    ADD1 = edit(c, 55, 156, 420);
    ADD2 = edit(c, 55, 184, 420);
    caption(c, QStringLiteral("TEL"), 150, 128, 40);
    Tel = edit(c, 195, 128, 120, 50);
    caption(c, QStringLiteral("FAX"), 320, 128, 35)->setObjectName(QStringLiteral("faxCaption"));
    FAX = edit(c, 360, 128, 115, 50);
    caption(c, QStringLiteral("担当"), 0, 212, 50);
    KTANTO = edit(c, 55, 212, 160, 100);
    // When the mail address is empty and the box has no focus, fromSlipData shows
    // slip::kMailPlaceholder here.
    MAIL = edit(c, 220, 212, 161, 50);
    caption(c, QStringLiteral("自社担当"), 740, 50, 70);
    Tanto = place(new QComboBox(c), 815, 50, 120);
    Tanto->setEditable(true);

    // Customer's tax settings and balances.
    SOTOZEI = place(new QRadioButton(QStringLiteral("外税伝票"), c), 480, 100, 90);
    UTIZEI = place(new QRadioButton(QStringLiteral("内税伝票"), c), 570, 100, 90);
    HIKAZEI = place(new QRadioButton(QStringLiteral("非課税伝票"), c), 660, 100, 100);
    // One group of their own: auto-exclusivity would also count the radio buttons of 伝票行数
    // nested under the same parent, and then leave two tax modes checked.
    auto* taxModes = new QButtonGroup(c);
    // With this group, one setChecked in fromSlipData is enough to leave exactly one tax mode on.
    taxModes->setExclusive(true);
    for (QRadioButton* r : {SOTOZEI, UTIZEI, HIKAZEI}) taxModes->addButton(r);
    SOTOZEI->setChecked(true);
    // Only the index is stored: toSlipData maps -1 to 0, and fromSlipData sets it back. ComboBox1
    // works the same way with its three rounding modes.
    IKKATU = place(new QComboBox(c), 480, 126, 110);
    IKKATU->addItems({QStringLiteral("伝票毎課税"), QStringLiteral("一括課税")});
    IKKATU->setToolTip(QStringLiteral("明細請求書に一括して課税します。"));
    IKKATU->setCurrentIndex(0);
    ComboBox1 = place(new QComboBox(c), 595, 126, 90);
    ComboBox1->addItems({QStringLiteral("切り捨て"), QStringLiteral("切り上げ"), QStringLiteral("四捨五入")});
    ComboBox1->setCurrentIndex(0);
    caption(c, QStringLiteral("締日"), 690, 126, 40);
    // Two characters at most, for a day up to 31. The key filter in wireStorage drops other keys.
    SIMEBI = place(new TCenterEdit(c), 735, 126, 30);
    SIMEBI->setMaxLength(2);
    SIMEBI->setToolTip(QStringLiteral("末締めの場合は３１日"));
    caption(c, QStringLiteral("残高"), 480, 154, 40);
    // Both balances take whole amounts of up to 12 digits, with no decimals.
    KZAN = place(new TSaNumEdit(c), 525, 154, 110);
    KZAN->setIntegerLength(12);
    KZAN->setDecimalLength(0);
    KZAN->setToolTip(QStringLiteral("決算期末の残高"));
    caption(c, QStringLiteral("請求残"), 640, 154, 50);
    SZAN = place(new TSaNumEdit(c), 695, 154, 110);
    SZAN->setIntegerLength(12);
    SZAN->setDecimalLength(0);
    SZAN->setToolTip(QStringLiteral("決算期末締め日前日の請求残高"));
    KAISIBI = place(new TCenterEdit(c), 810, 154, 90);
    KAISIBI->setToolTip(QStringLiteral("開始残高の日付"));
    DTP5 = place(new QDateEdit(c), 905, 154, 20);
    DTP5->setCalendarPopup(true);
    DTP5->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));

    // Layout options and the markup boxes.
    Sunpou = place(new QCheckBox(QStringLiteral("形状・寸法"), c), 480, 184, 100);
    Sunpou->setChecked(true);
    caption(c, QStringLiteral("掛率"), 590, 184, 40);
    // The rate takes up to 3 integer and 2 decimal digits, for example 125.50. Rounding is a
    // single digit and starts at 0. markup reads both as text.
    KAKERITU = place(new TSaNumEdit(c), 635, 184, 60);
    KAKERITU->setIntegerLength(3);
    KAKERITU->setDecimalLength(2);
    caption(c, QStringLiteral("丸め"), 700, 184, 40);
    MARUME = place(new TSaNumEdit(c), 745, 184, 30);
    MARUME->setIntegerLength(1);
    MARUME->setDecimalLength(0);
    MARUME->setText(QStringLiteral("0"));

    buildHeaderButtons(c);

    // Total.
    Label7 = new QLabel(QStringLiteral("合計金額"), c);
    // The label is sized to its text before the total box is placed, so the box starts 6 pixels
    // past the label's real width. With a label 60 wide, it starts at x = 766 + 60 + 6 = 832.
    Label7->adjustSize();
    Label7->move(766, 79);
    TOTALKIN = place(new QLineEdit(c), 766 + Label7->width() + 6, 74, 160, 28);
    TOTALKIN->setReadOnly(true);
    TOTALKIN->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Connects the grid to this window: every recalculation the grid asks for runs Keisan, and any
// edit marks the slip as changed through EDIT_FLG.
void TZEPHARO::wireGrid() {
    slipGrid->onRecalc = [this] { Keisan(); };
    connect(slipGrid, &SlipGrid::edited, this, [this] { EDIT_FLG = true; });
    // The std::function members let other code reach the grid's row count, end check, insertion,
    // deletion and markup without knowing SlipGrid.
    lastUsedRow = [this] { return SG_GYOKAZU(*SG1); };
    ENDHANTEI = [this] { ::ENDHANTEI(*SG1, LAST_GYO); };
    gridEditorVisible = [this] { return slipGrid->EditP->isVisible() || slipGrid->NumP->isVisible(); };
    rowInsert = [this] { slipGrid->INS_SG1(); };
    markupCurrentRow = [this] { markup(false); };
    // 掛率一括 runs markup over all rows; the current-row version is reached only through
    // markupCurrentRow.
    connect(speedButtons.value(QStringLiteral("KAKERITU_IKATU")), &QToolButton::clicked, this, [this] { markup(true); });
    rowDelete = [this] { slipGrid->DEL_SG1(); };
    slipGrid->onFocusAway = [this] { NAME1->setFocus(); };
    // The window sees wheel turns and keys of its controls first.
    routeWindowEvents();
    // The row buttons connect straight to the grid's own handlers, with the grid as receiver, so
    // the connections end when the grid is destroyed.
    const std::pair<const char*, void (SlipGrid::*)()> rowButtons[] = {
        {"SpeedButton61", &SlipGrid::SpeedButton61Click},
        {"SpeedButton62", &SlipGrid::SpeedButton62Click},
        {"SpeedButton63", &SlipGrid::SpeedButton63Click},
    };
    for (const auto& [name, handler] : rowButtons)
        connect(speedButtons.value(QString::fromLatin1(name)), &QToolButton::clicked, slipGrid, handler);
    // The click passes the box's new state, so the grid shows or hides its shape column to match.
    connect(Sunpou, &QCheckBox::clicked, this, [this](bool ticked) { slipGrid->SunpouClick(ticked); });
}

// The grid as start-up leaves it: titles from the print settings, the category column by
// RUI_MODE and the shape column by the state of 形状・寸法.
void TZEPHARO::setUpSlipGrid() {
    // The grid modes and the shape setting are handed over before SetupGrid. The titles come after
    // it and are read again from the settings folder on each call.
    slipGrid->setRuiMode(RUI_MODE);
    slipGrid->setRiekiMode(RIEKI_MODE);
    slipGrid->setSunpou(Sunpou->isChecked());
    slipGrid->SetupGrid();
    slipGrid->ApplyTitles(slipgrid::ReadTitles(CALL_MYDOC_PATH()));
    applyGridColours();
}

// Buttons of the slip header and of the tool row above the grid.
void TZEPHARO::buildHeaderButtons(QWidget* c) {
    // A button's name is both its object name and its key in speedButtons, which the wiring code
    // uses to find it.
    struct Def {
        const char* name;
        const char* caption;
        int x, y, w;
    };
    const Def defs[] = {
        {"SpeedButton50", "顧客登録", 390, 212, 80},  {"SpeedButton12", "新№", 170, 8, 40},
        {"SpeedButton31", "顧客履歴", 15, 238, 80},    {"SpeedButton2", "ﾌｫｰｶｽ色", 480, 228, 60},
        {"SpeedButton15", "ｸﾞﾘｯﾄﾞ色", 542, 228, 60},   {"SpeedButton17", "文字色", 604, 228, 50},
        {"SpeedButton62", "ｲﾝﾃﾞﾝﾄ", 660, 228, 60},     {"SpeedButton63", "ｲﾝﾃﾞﾝﾄ削除", 722, 228, 80},
        {"SpeedButton61", "番号付け", 804, 228, 64},    {"KAKERITU_IKATU", "掛率一括", 870, 228, 64},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(c);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setText(QString::fromUtf8(d.caption));
        b->setGeometry(d.x, d.y, d.w, 24);
        // Keys are the object names. A repeated name would replace the earlier entry, which is why
        // every name in defs differs.
        speedButtons.insert(b->objectName(), b);
    }
    // Frames one pixel around 顧客登録, 新№ and 顧客履歴.
    for (const char* name : {"SpeedButton50", "SpeedButton12", "SpeedButton31"}) {
        QToolButton* b = speedButtons.value(QString::fromLatin1(name));
        auto* frame = new QFrame(c);
        frame->setFrameShape(QFrame::Box);
        frame->setGeometry(b->x() - 1, b->y() - 1, b->width() + 2, b->height() + 2);
        frame->lower();
    }
}
