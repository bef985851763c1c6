/*
 * Dialog for converting old data files and setting up network and settings folders. The
 * constructor builds a toolbar, three location panels and a splitter holding a folder tree (TV1,
 * folders and drives) and a file list (LV1, files of one folder). It then builds both menus and
 * restores the size, the widths and the last folder from FSHELL.ixi. Choosing a folder in the tree
 * re-roots listModel. The list's menu commands take selectedPaths, filter them by kind and
 * confirm, then run a conversion through setup_.runSlip or the conversion functions, and end by
 * accepting the dialog. The tree's menu builds a netsetup::Context, and a command returning true
 * ends the program. The layout is written once on close, unless the window never became active or
 * the program is ending.
 */
#include "admin/conversion_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "admin/conversion_copy.h"
#include "admin/conversion_files.h"
#include "admin/network_setup.h"
#include "admin/parts_files.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/windows.h"

namespace {
// kTag registers the window and tags its notices; kIni is the layout file kept in the settings
// folder.
const QString kTag = QStringLiteral("FSHELL");
const QString kIni = QStringLiteral("FSHELL.ixi");
const QString kNoFile = QStringLiteral("ファイルの選択がありません。");
const QString kNoValid = QStringLiteral("有効な選択ファイルがありません。\r\n\r\n戻ります。");
const QString kClearQuestion = QStringLiteral("現在表示している伝票データはクリアされます。\r\n\r\nコンバートを実行しますか？");

// Wrappers that attach the window's tag to each notice and question.
int say(const QString& m) { return dialogs::notice(m, kTag); }
bool ask(const QString& m) { return dialogs::ask(m, kTag); }

// A positive width fixes and centres the label; 0 leaves it free to stretch in its row.
QLabel* panel(QWidget* parent, const QString& text, int width) {
    auto* l = new QLabel(text, parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (width > 0) {
        l->setFixedWidth(width);
        l->setAlignment(Qt::AlignCenter);
    }
    return l;
}
}  // namespace

// applyIni comes last because it sizes widgets and moves the tree that buildUi made.
TFSHELL::TFSHELL(Setup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
    setWindowTitle(QStringLiteral("データ変換"));
    windows::registerWindow(kTag, this);
    buildUi();
    buildMenus();
    applyIni();
}

TFSHELL::~TFSHELL() { windows::unregisterWindow(kTag, this); }

void TFSHELL::buildUi() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* bar = new QToolBar(this);
    SpeedButton4 = new QToolButton(bar);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("閉じる"));
    bar->addWidget(SpeedButton4);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });
    top->addWidget(bar);

    // The parts location is the network file's BUHIN_PATH entry; when that is empty the settings
    // folder is shown instead.
    const QString parts = keyfile::INI_IN(setup_.settingsFolder, netsetup::kNetworkFile, QStringLiteral("[BUHIN_PATH]=")).trimmed();
    const std::pair<const char*, QString> rows[3] = {{"データベースの場所", setup_.dbPath},
                                                     {"部品データの場所", parts.isEmpty() ? setup_.settingsFolder : parts},
                                                     {"設定データの場所", setup_.settingsFolder}};
    // Pointers to the members, so the loop stores the value panels into SB1, SB2 and SB3 in order.
    QLabel** values[3] = {&SB1, &SB2, &SB3};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(panel(row, QString::fromUtf8(rows[i].first), 150));
        *values[i] = panel(row, rows[i].second, 0);
        h->addWidget(*values[i], 1);
        top->addWidget(row);
    }

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("split"));
    treeModel = new QFileSystemModel(this);
    // The tree shows folders and drives only; the list model below shows files, hidden and system
    // ones included.
    treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    treeModel->setRootPath(QDir::rootPath());
    TV1 = new QTreeView(split);
    TV1->setObjectName(QStringLiteral("TV1"));
    TV1->setModel(treeModel);
    // Only the name column stays in the tree.
    for (int c = 1; c < treeModel->columnCount(); ++c) TV1->hideColumn(c);
    TV1->setHeaderHidden(true);
    TV1->setContextMenuPolicy(Qt::CustomContextMenu);

    listModel = new QFileSystemModel(this);
    listModel->setFilter(QDir::Files | QDir::Hidden | QDir::System);
    LV1 = new QTreeView(split);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setModel(listModel);
    LV1->setRootIsDecorated(false);
    LV1->setItemsExpandable(false);
    LV1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list starts sorted by name, ascending.
    LV1->setSortingEnabled(true);
    LV1->sortByColumn(0, Qt::AscendingOrder);
    LV1->setToolTip(QStringLiteral("マウス右ボタンクリックでさびメニュー表示。"));
    LV1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Extra width goes to the file list.
    split->setStretchFactor(1, 1);
    top->addWidget(split, 1);

    // currentChanged rather than a click, so moving with the keyboard also changes the list.
    connect(TV1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { TV1Click(i); });
    // The file list resets its columns whenever it shows another folder.
    connect(listModel, &QFileSystemModel::directoryLoaded, this, [this] { applyColumnWidths(); });
    // The tree fills in the background: folders arriving above the chosen one would push it out
    // of sight. It stays in view until the user scrolls or clicks the tree.
    auto keepInView = [this] {
        // Only while followCurrent_ is set; moveTo sets it, and the two handlers below clear it.
        if (followCurrent_) TV1->scrollTo(TV1->currentIndex());
    };
    connect(treeModel, &QFileSystemModel::directoryLoaded, this, keepInView);
    connect(treeModel, &QAbstractItemModel::rowsInserted, this, keepInView);
    connect(treeModel, &QAbstractItemModel::layoutChanged, this, keepInView);
    connect(TV1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { followCurrent_ = false; });
    connect(TV1, &QAbstractItemView::pressed, this, [this] { followCurrent_ = false; });
}

void TFSHELL::buildMenus() {
    PopupMenu1 = new QMenu(this);
    // Each action is connected with its menu as context, so the handler goes when the menu does.
    auto add = [](QMenu* m, const char* caption, auto f) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        QObject::connect(a, &QAction::triggered, m, f);
        return a;
    };
    add(PopupMenu1, "選択を解除する。", [this] { N2Click(); });
    add(PopupMenu1, "全て選択する [ Zepharo請求書データ (*.419, *.321) ]",
        [this] { selectAllWhere([](const QString& n) { return conversion::isInvoice(conversion::kindOf(n)); }); });
    add(PopupMenu1, "全て選択する [ Zepharo販売管理・請求書 『 設定データ  』(*.INI, *.PRN) ]",
        [this] { selectAllWhere(conversion::isSettingsFile); });
    add(PopupMenu1, "全て選択する [ 部門・部品データ (BUMON?.LST, BUHIN?.LST ]",
        [this] { selectAllWhere(conversion::isPartsListFile); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "Zepharo請求書のデータを新規伝票に読み込む。 (1個のみ)", [this] { loadInvoice(); });
    add(PopupMenu1, "Zepharo見積書のデータを新規伝票に読み込む。 (1個のみ)", [this] { loadEstimate(); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "Zepharo請求書のデータをコンバートする。 (*.419, *.321)", [this] { batchConvert(true); });
    add(PopupMenu1, "Zepharo販売管理・請求書の『 設定 』をコンバートする。 (*.INI, *.PRN)", [this] { settingsConvert(); });
    add(PopupMenu1, "『 諸口 』にZepharo請求書のデータをコンバートする。 (*.419, *.321)", [this] { batchConvert(false); });
    add(PopupMenu1, "部門・部品データをコンバートする。 (BUMON?.LST, BUHIN?.LST)", [this] { N4Click(); });
    connect(LV1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(LV1->viewport()->mapToGlobal(p)); });

    PopupMenu2 = new QMenu(this);
    // A command gets a context built from the setup; true from it ends the program.
    auto net = [this](const std::function<bool(const netsetup::Context&)>& f) {
        netsetup::Context c;
        c.settingsFolder = setup_.settingsFolder;
        c.programFolder = setup_.programFolder;
        c.dbPath = setup_.dbPath;
        c.db = setup_.db;
        if (f(c)) endProgram();
    };
    // Empty when the tree has no current folder, otherwise the folder the list shows.
    auto chosen = [this] { return TV1->currentIndex().isValid() ? folderShown() : QString(); };
    add(PopupMenu2, "ネットワークPATHの設定 (部品データは共有しない)",
        [net, chosen] { net([&](const netsetup::Context& c) { return netsetup::setNetworkPath(c, chosen(), false); }); });
    add(PopupMenu2, "ネットワークPATHの設定 (部品データも共有する)",
        [net, chosen] { net([&](const netsetup::Context& c) { return netsetup::setNetworkPath(c, chosen(), true); }); });
    add(PopupMenu2, "ネットワーク設定の削除", [net] { net(netsetup::deleteNetworkPath); });
    add(PopupMenu2, "設定データの場所を変更する",
        [net, chosen] { net([&](const netsetup::Context& c) { return netsetup::relocateSettings(c, chosen()); }); });
    QAction* n12 = add(PopupMenu2, "設定データの場所を既定値に戻す", [net] { net(netsetup::resetSettingsLocation); });
    PopupMenu2->addSeparator();
    // The copy returns false so the program goes on; the list is re-read after a copy so copied
    // files appear.
    auto copy = [this, net](bool withParts) {
        const QString folder = folderShown();
        bool copied = false;
        net([&](const netsetup::Context& c) {
            copied = netsetup::copyCurrentData(c, folder, withParts);
            return false;
        });
        if (copied) N10Click();
    };
    add(PopupMenu2, "現在のデータをコピーする。 (部品データは除く)", [copy] { copy(false); });
    add(PopupMenu2, "現在のデータをコピーする。 (部品データも含む)", [copy] { copy(true); });
    add(PopupMenu2, "最新の情報に更新", [this] { N10Click(); });
    // Checked each time the menu opens: the reset item is enabled only while the relocation file
    // exists in the program folder.
    connect(PopupMenu2, &QMenu::aboutToShow, this,
            [this, n12] { n12->setEnabled(files::exists(setup_.programFolder, netsetup::kRelocationFile)); });
    connect(TV1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click selects the folder under the mouse first.
        const QModelIndex i = TV1->indexAt(p);
        // A right click on empty space keeps the current folder.
        if (i.isValid()) TV1->setCurrentIndex(i);
        PopupMenu2->popup(TV1->viewport()->mapToGlobal(p));
    });
}

void TFSHELL::applyIni() {
    // A missing or non-numeric entry gives 0, which fails every threshold below, so the default
    // stays.
    auto value = [this](const char* key) {
        bool ok = false;
        const int v = keyfile::INI_IN(setup_.settingsFolder, kIni, QString::fromUtf8(key)).trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    QRect work = setup_.workArea;
    // Work area: the setup's, else the screen's, else 1024 by 768.
    if (work.isNull() && screen()) work = screen()->availableGeometry();
    if (work.isNull()) work = QRect(0, 0, 1024, 768);
    int w = 900, h = 600, y = 0;
    // A saved width over 50 is capped at the work area, then raised to the slip window's width:
    // saved 2000, work 1600, slip window 1000 gives 1600.
    if (const int v = value("[WIDTH]="); v > 50) w = std::min(v, work.width());
    w = std::max(w, setup_.mainWindow.width());
    // Height is capped only when above the work area.
    if (const int v = value("[HEIGHT]="); v > 50) {
        h = v;
        if (h > work.height()) {
            h = work.height();
            y = 0;
        }
    }
    h = std::max(h, setup_.mainWindow.height());
    // The window is placed at the left edge; the saved TOP and LEFT entries are not read.
    move(0, y);
    resize(w, h);
    // The tree's width is taken only above 300; it is applied on the first show.
    if (const int v = value("[TV1_WIDTH]="); v > 300) treeWidth_ = std::min(v, work.width());
    const char* keys[4] = {"[LV1_0_WIDTH]=", "[LV1_1_WIDTH]=", "[LV1_2_WIDTH]=", "[LV1_3_WIDTH]="};
    for (int i = 0; i < 4; ++i)
        if (const int v = value(keys[i]); v > (i == 0 ? 250 : 50)) colWidths_[i] = std::min(v, work.width());
    const QString dir = keyfile::INI_IN(setup_.settingsFolder, kIni, QStringLiteral("[DIR]="));
    // A folder that is gone leaves the tree at the top.
    if (dir.isEmpty() || !moveTo(dir)) moveTo(QDir::homePath());
    applyColumnWidths();
}

void TFSHELL::applyColumnWidths() {
    for (int i = 0; i < 4; ++i) LV1->setColumnWidth(i, colWidths_[i]);
}

void TFSHELL::FSHELL_INI_WRITE() {
    auto n = [](int v) { return QString::number(v); };
    // Found by the object name buildUi gives the splitter.
    const QList<int> sizes = findChild<QSplitter*>(QStringLiteral("split"))->sizes();
    const QList<QPair<QString, QString>> e{
        {QStringLiteral("[TOP]="), n(y())},
        {QStringLiteral("[LEFT]="), n(x())},
        {QStringLiteral("[WIDTH]="), n(width())},
        {QStringLiteral("[HEIGHT]="), n(height())},
        {QStringLiteral("[TV1_WIDTH]="), n(sizes.value(0))},
        {QStringLiteral("[LV1_0_WIDTH]="), n(LV1->columnWidth(0))},
        {QStringLiteral("[LV1_1_WIDTH]="), n(LV1->columnWidth(1))},
        {QStringLiteral("[LV1_2_WIDTH]="), n(LV1->columnWidth(2))},
        {QStringLiteral("[LV1_3_WIDTH]="), n(LV1->columnWidth(3))},
        {QStringLiteral("[DIR]="), folderShown()}};
    keyfile::write(setup_.settingsFolder, kIni, e);  // a failure costs only the window's layout
}

void TFSHELL::showEvent(QShowEvent* e) {
    // Only the first show sets the split; later shows keep what the user dragged.
    QDialog::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The splitter shares out its width only once it is laid out.
    if (auto* split = findChild<QSplitter*>(QStringLiteral("split")))
        split->setSizes({treeWidth_, std::max(width() - treeWidth_, 100)});
}

bool TFSHELL::event(QEvent* e) {
    // creating_ stays true until the window is first activated, so a close before that writes
    // nothing.
    if (e->type() == QEvent::WindowActivate) creating_ = false;
    return QDialog::event(e);
}

void TFSHELL::done(int r) {
    // written_ makes a repeated done write the layout only once.
    if (!creating_ && !written_) {
        written_ = true;
        FSHELL_INI_WRITE();
    }
    QDialog::done(r);
}

void TFSHELL::endProgram() {
    written_ = true;  // the program ends at once: the window's file is not written either
    reject();
    if (setup_.terminate) setup_.terminate();
}

// The list model's root, as TV1Click or moveTo last set it.
QString TFSHELL::folderShown() const { return listModel->rootPath(); }

bool TFSHELL::moveTo(const QString& folder) {
    const QFileInfo fi(folder);
    // The tree model gives an index only for a path it can reach; either failure returns false
    // without moving.
    if (!fi.isDir()) return false;
    const QModelIndex i = treeModel->index(fi.absoluteFilePath());
    if (!i.isValid()) return false;
    TV1->setCurrentIndex(i);
    TV1->scrollTo(i);
    followCurrent_ = true;
    // Called directly because setCurrentIndex does not signal when the index is already current.
    TV1Click(i);
    return true;
}

void TFSHELL::TV1Click(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QString path = treeModel->filePath(index);
    // The view's root index is taken after the model's root is set.
    listModel->setRootPath(path);
    LV1->setRootIndex(listModel->index(path));
    applyColumnWidths();
}

void TFSHELL::N10Click() {
    const QString folder = folderShown();
    // Dropping the root and setting it again makes the list show the folder afresh.
    listModel->setRootPath(QString());
    listModel->setRootPath(folder);
    LV1->setRootIndex(listModel->index(folder));
    applyColumnWidths();
}

QStringList TFSHELL::selectedPaths() const {
    QStringList out;
    const QModelIndex root = LV1->rootIndex();
    // Rows are read under the list's root in model order, so the paths come in the order shown.
    for (int r = 0; r < listModel->rowCount(root); ++r)
        if (LV1->selectionModel()->isRowSelected(r, root)) out << listModel->filePath(listModel->index(r, 0, root));
    return out;
}

void TFSHELL::N2Click() { LV1->clearSelection(); }

void TFSHELL::selectAllWhere(const std::function<bool(const QString&)>& rule) {
    // Earlier selection is cleared first; each match is scrolled to, leaving the last one in view,
    // and the count is reported even when it is 0.
    LV1->clearSelection();
    const QModelIndex root = LV1->rootIndex();
    int count = 0;
    for (int r = 0; r < listModel->rowCount(root); ++r) {
        const QModelIndex i = listModel->index(r, 0, root);
        if (!rule(listModel->fileName(i))) continue;
        LV1->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        LV1->scrollTo(i);
        ++count;
    }
    say(QString::number(count) + QStringLiteral(" 件選択しました。"));
}

void TFSHELL::withCursor(const std::function<void()>& f) {
    // Back restores the cursor even when f throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Back {
        ~Back() { QApplication::restoreOverrideCursor(); }
    } back;
    f();
}

void TFSHELL::loadInvoice() {
    singleLoad(conversion::isInvoice, QStringLiteral("選択されたファイルは『 Zepharo請求書 』のファイルではありません。"),
               [](slip::SlipContext& c, const QString& p) { return conversion::READ_OLD_SEQ_DATA(c, p); });
}

void TFSHELL::loadEstimate() {
    singleLoad(conversion::isEstimate, QStringLiteral("選択されたファイルは『 Zepharo見積書 』のファイルではありません。"),
               conversion::READ_OLD_MITUMORI_DATA);
}

void TFSHELL::singleLoad(bool (*kind)(conversion::OldKind), const QString& wrongKind,
                         const std::function<bool(slip::SlipContext&, const QString&)>& read) {
    // Exactly one file of the right kind, then a confirmation, then the read through the runner.
    const QStringList paths = selectedPaths();
    if (paths.isEmpty()) {
        say(kNoFile);
        return;
    }
    if (paths.size() > 1) {
        say(QStringLiteral("ファイルの選択は１件にしてください。"));
        return;
    }
    const QString path = paths.first();
    if (!kind(conversion::kindOf(path))) {
        say(wrongKind);
        return;
    }
    if (!ask(QStringLiteral("現在表示している伝票データはクリアされます。\r\n\r\n読み込みますか？"))) return;
    // A file that cannot be read leaves the slip as it was and the window open.
    if (setup_.runSlip && setup_.runSlip([&](slip::SlipContext& c) { return read(c, path); })) accept();
}

void TFSHELL::batchConvert(bool match) {
    const QStringList selected = selectedPaths();
    if (selected.isEmpty()) {
        say(kNoFile);
        return;
    }
    QStringList list;
    // Only invoice files go on; if some were dropped, a notice says so before the question.
    for (const QString& p : selected)
        if (conversion::isInvoice(conversion::kindOf(p))) list << p;
    if (list.isEmpty()) {
        say(kNoValid);
        return;
    }
    if (list.size() < selected.size())
        say(QStringLiteral("選択されたファイルには『 Zepharo請求書 』のファイルではないものが含まれますが\r\n\r\nこれらのファイルはコンバートの対象外となります。"));
    if (!ask(match ? kClearQuestion
                   : QStringLiteral("新たに顧客コードを作らずに『 諸口 』コードでデータをコンバートします。\r\n\r\nコンバートを実行しますか？")))
        return;
    withCursor([&] {
        // GO_CONVERT shows its own summary; its count is not used, and the dialog is accepted
        // whatever the outcome.
        if (setup_.runSlip) conversion::GO_CONVERT(setup_.runSlip, list, match);
    });
    accept();
}

void TFSHELL::settingsConvert() {
    const QStringList selected = selectedPaths();
    if (selected.isEmpty()) {
        say(kNoFile);
        return;
    }
    QStringList list;
    for (const QString& p : selected)
        if (conversion::isSettingsFile(QFileInfo(p).fileName())) list << p;
    if (list.isEmpty()) {
        say(kNoValid);
        return;
    }
    if (list.size() < selected.size())
        say(QStringLiteral("選択されたファイルには『 Zepharo請求書 』の設定ファイルではないものが含まれますが\r\n\r\nこれらのファイルはコンバートの対象外となります。"));
    if (!ask(kClearQuestion)) return;
    conversion::GO_SET_CONVERT(list, setup_.settingsFolder);
    accept();
}

void TFSHELL::N4Click() {
    const QStringList selected = selectedPaths();
    if (selected.isEmpty()) {
        say(kNoFile);
        return;
    }
    QStringList list;
    bool mixed = false;
    for (const QString& p : selected) {
        // Names are compared in upper case; an extension not starting with .LST marks the
        // selection mixed. A .LST file whose name starts with neither BUHIN nor BUMON is dropped
        // without that mark: "BUHIN1.LST" is kept, "MEMO.LST" is dropped without notice, and
        // "A.TXT" triggers the notice.
        const QString name = QFileInfo(p).fileName().toUpper();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || !name.mid(dot).startsWith(QLatin1String(".LST"))) {
            mixed = true;
            continue;
        }
        if (name.startsWith(QLatin1String("BUHIN")) || name.startsWith(QLatin1String("BUMON"))) list << p;
    }
    if (list.isEmpty()) {
        say(kNoValid);
        return;
    }
    if (mixed)
        say(QStringLiteral("選択されたファイルには『 部品・部門 』のデータファイルではないものが含まれますが\r\n\r\nこれらのファイルはコンバートの対象外となります。"));
    withCursor([&] {
        // The parts folder is derived from the settings folder; forgetPartsWindow goes to
        // BUHIN_BUMON_HENKAN with the list.
        conversion::BUHIN_BUMON_HENKAN(list, parts::partsFolder(setup_.settingsFolder), setup_.forgetPartsWindow);
    });
    accept();
}
