#include "app/zepharo.h"
#include "statements/seq_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "admin/network_setup.h"
#include "app/preparing_window.h"
#include "app/used_marker.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "slip/slip_grid.h"
#include "print/preview_senders.h"
#include "slip/list_files.h"
#include "slip/sales_list_window.h"
#include "slip/slip_nav.h"
#include "slip/settings_files.h"
#include "store/backup.h"
#include "store/import_prev.h"
#include "store/write_wait.h"

TZEPHARO* ZEPHARO = nullptr;

std::function<std::pair<int, int>()> TZEPHARO::GET_OS_VERSION = [] { return std::make_pair(10, 0); };
std::function<bool()> TZEPHARO::LIBRARY_CHECK = [] { return store::sqliteLibraryUsable(); };

namespace {
const QString kCaption = QStringLiteral("Zepharo販売管理2011");
const QString kNetworkFile = QStringLiteral("NETWORK.ixi");
const QString kReadTestMark = QStringLiteral("KIDOU_CHK");
const QString kStartFailed = QStringLiteral("起動に失敗しました。\r\n\r\n終了します。");
// Other installations may hold the shared file's lock for a moment.
constexpr int kSharedBusyTimeoutMs = 1000;

QString withSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }
}  // namespace

TZEPHARO::TZEPHARO(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), programFolder_(withSlash(QDir(programFolder).absolutePath())) {
    ZEPHARO = this;
    windows::registerWindow(QString(), this);
    setWindowTitle(kCaption);
    buildUi();
    FormCreate();
}

TZEPHARO::~TZEPHARO() {
    delete preparing_;
    deleteWorkWindows();
    FormDestroy();
    salesList.reset();
    preview::unregisterSender(preview::ROOT);
    windows::unregisterWindow(QString(), this);
    if (ZEPHARO == this) ZEPHARO = nullptr;
}

QString TZEPHARO::INI_IN(const QString& file, const QString& key) const {
    return keyfile::INI_IN(MYDOC_PATH, file, key);
}

QString TZEPHARO::INI_IN_KIDOU_PATH(const QString& file, const QString& key) const {
    return keyfile::INI_IN(programFolder_, file, key);
}

QString TZEPHARO::databaseFolder() const {
    if (DB_PATH.isEmpty()) return MYDOC_PATH;
    return withSlash(QFileInfo(DB_PATH).absolutePath());
}

void TZEPHARO::FormCreate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;

    // 1
    QDir::setCurrent(programFolder_);
    SYOKAI_FLG = true;
    KIDOU_FLG = true;
    END_FLG = false;
    EDIT_FLG = false;
    SINKI_FLG = true;

    // 2
    const auto [major, minor] = GET_OS_VERSION();
    if (major < 5 || (major == 5 && minor < 1)) {
        dialogs::notice(QStringLiteral("このバージョンのWindowsでは動作しません。\r\n\r\nWindows XP, Vista, 7 をご使用ください。"));
        return stop();
    }

    // 3
    // A settings folder moved elsewhere is used from the very start; one that is gone is said
    // so, rather than silently starting on other settings and data.
    QString movedAway;
    MYDOC_PATH = netsetup::settingsFolderFor(programFolder_, &movedAway);
    if (!movedAway.isEmpty())
        dialogs::notice(QStringLiteral("設定データの場所 [ ") + movedAway +
                        QStringLiteral(" ] が見つかりませんでした。\r\n\r\n既定の場所を使用します。"));
    QDir().mkpath(MYDOC_PATH + QStringLiteral("BACKUP"));
    QDir().mkpath(MYDOC_PATH + QStringLiteral("MetaFile"));
    setWindowTitle(windowTitle() + QStringLiteral("  Ver.1.0.1"));

    // 4
    if (!LIBRARY_CHECK()) {
        dialogs::notice(QStringLiteral("「sqlite3.dll」が見つかりませんでした。\r\n\r\n終了します。"));
        return stop();
    }

    // 5
    used_ = std::make_unique<UsedMarker>(MYDOC_PATH);
    if (used_->acquire() == UsedMarker::State::Foreign) {
        const QString q = QStringLiteral("設定フォルダ [ ") + MYDOC_PATH + QStringLiteral(" ] は") + QStringLiteral("\r\n\r\n") +
                          QStringLiteral("他のユーザーが使用中です。共有は許可できません。") + QStringLiteral("\r\n\r\n") +
                          QStringLiteral("このメッセージは前回異常終了した場合にも表示されます。") +
                          QStringLiteral("\r\n\r\n") +
                          QStringLiteral("他のユーザーがアクセス中でない場合は 『 はい 』 を選択してください。");
        if (!dialogs::ask(q)) return stop();
        used_->takeOver();
    }
    USED_FLG = true;

    // 6
    if (!openDatabase()) return stop();
    // A database that cannot be written (a share given read-only) is said once, before anything
    // else fails for it; the program stays open for reading, and each save says it again.
    if (const QString readOnly = store::databaseReadOnlyCause(DB_OBJ, databaseFolder()); !readOnly.isEmpty())
        dialogs::notice(readOnly);

    // From here start-up waits for a database that another start or installation is writing,
    // and tells the user so. A wait beyond its bound ends the start: what the start then says
    // comes in one dialog, with the other installation's write named after it.
    preparing_ = new PreparingWindow(kCaption);
    const StartupDatabaseWait wait(DB_OBJ, sharedDb_ ? kSharedBusyTimeoutMs : 0, *preparing_);
    const dialogs::FaultScope waitFault([&wait] { return wait.gaveUp() ? store::busyCause() : QString(); });
    // A window once shown stays until the main window is there; none stays behind the
    // messages of a start that ends.
    struct PreparingLeaves {
        TZEPHARO& w;
        ~PreparingLeaves() {
            if (!w.preparing_) return;
            if (w.KIDOU_FLG || w.END_FLG)
                delete w.preparing_;
            else
                w.preparing_->stayUntilShown(&w);
        }
    } preparingLeaves{*this};
    // The wait stopped by the user ends the start without a word; one beyond its bound says so.
    auto waitEnded = [&wait] {
        if (!wait.ended()) return false;
        if (!wait.stopped()) dialogs::notice(kStartFailed);
        return true;
    };

    // 7
    int p = 0;
    if (!probeTables(p)) return stop();
    bool newDatabase = false;
    if (p == 0) {
        newDatabase = true;
    } else {
        // 8
        if (!checkBusinessTables(newDatabase)) return stop();
    }
    if (waitEnded()) return stop();

    // 9
    if (newDatabase) store::offerPreviousEditionImport(gw_, MYDOC_PATH, &counters);

    // Before the check, whose search for lines without a header reads them by slip number.
    buildLookupIndexes(*preparing_);
    if (waitEnded()) return stop();

    // 10
    const store::DataCheckResult chk = store::DATA_CHK(gw_, counters);
    KAISI_NG = chk.KAISI_NG;
    if (chk.outcome == store::DataCheckResult::Outcome::Abandoned) return;  // KIDOU_FLG stays set
    if (!chk.ok()) {
        // A check cut short by the other installation's write found nothing wrong with the data.
        if (!wait.stopped())
            dialogs::notice(wait.gaveUp() ? kStartFailed : QStringLiteral("データに不整合があります。\r\n\r\n終了します。"));
        return stop();
    }
    if (waitEnded()) return stop();

    // 11
    readPrintSettings();

    // 12
    readWindowSettings();
    SINKI_FLG = true;

    // 13
    const qint64 next = gw_.GET_ID_SQL(QStringLiteral("seq_bangou"), false);
    if (next == -2 && wait.stopped()) return stop();
    if (next == -2) {
        dialogs::notice(QStringLiteral("新規伝票№が取得できませんでした。"));
        return;  // KIDOU_FLG stays set
    }
    Bangou->setText(QString::number(next));
    EditP3->setStyleSheet(QStringLiteral("background-color: yellow;"));

    // 14
    setUpSlipGrid();

    // 15
    readLists();
    // A bitmap or a metafile; one that cannot be read leaves no logo. Read beside the start:
    // the main window does not wait for it.
    readLogo(INI_IN(QStringLiteral("PRINT.ixi"), QStringLiteral("[ロゴ]=")));

    // 16
    const QDate today = QDate::currentDate();
    statusPanels[1]->setText(today.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" (") +
                             QLocale(QLocale::Japanese).dayName(today.dayOfWeek(), QLocale::LongFormat) +
                             QStringLiteral(")"));
    statusPanels[5]->setText(kCaption);
    statusPanels[3]->setText(QStringLiteral("販売管理"));
    statusPanels[4]->setText(QStringLiteral("Linux版"));
    DTP1->setDate(today);
    DTP5->setDate(today);

    // 18
    applyStartupColumnWidths();
    KIDOU_FLG = false;
}

void TZEPHARO::buildLookupIndexes(PreparingWindow& preparing) {
    // Nothing to build on every later start: no window then.
    if (store::missingLookupIndexes(gw_) != 0) {
        preparing.showBuilding();
        // A build that fails (a full disk) leaves the file as it was; the program works without
        // the indexes, only slower, and the next start tries again.
        store::ensureLookupIndexes(gw_, [&preparing](int permille) { preparing.setProgress(permille); });
    }
}

bool TZEPHARO::openDatabase() {
    const QString shared = keyfile::INI_IN(MYDOC_PATH, kNetworkFile, QStringLiteral("[NETWORK]=")).trimmed();
    const QString local = MYDOC_PATH + QStringLiteral("selvo.qdb");
    if (!shared.isEmpty()) {
        // The shared path may be written with the other system's separators.
        QString path = shared;
        path.replace('\\', '/');
        // A share that is not mounted shows as its empty mount folder: a missing file is a
        // failed open, never a new empty database that vanishes when the share comes back.
        if (DB_OBJ.open(path, kSharedBusyTimeoutMs, false)) {
            DB_PATH = path;
            sharedDb_ = true;
        } else {
            if (dialogs::ask(QStringLiteral("ネットワーク接続ができませんでした。\r\n\r\n終了しますか？"))) return false;
            // The shared set-up (and its parts folder) is kept in BACKUP/ for the user to restore.
            const QString kept = setAsideNetworkFile();
            QString notice = QStringLiteral(
                "自PCのデータベースに接続します。\r\n\r\nネットワークの再設定を行う場合は起動後『 変換 』で再設定してください。");
            if (!kept.isEmpty())
                notice += QStringLiteral("\r\n\r\n接続先の設定は [ ") + QDir::toNativeSeparators(kept) +
                          QStringLiteral(" ] に移しました。");
            dialogs::notice(notice);
            if (!DB_OBJ.open(local)) {
                dialogs::notice(kStartFailed);
                return false;
            }
            DB_PATH = local;
        }
    } else {
        if (!DB_OBJ.open(local)) {
            dialogs::notice(kStartFailed);
            return false;
        }
        DB_PATH = local;
    }
    gw_.setDatabase(&DB_OBJ);
    return true;
}

QString TZEPHARO::setAsideNetworkFile() {
    const QString file = files::resolve(MYDOC_PATH, kNetworkFile);
    if (!QFileInfo::exists(file)) return QString();
    const QString name = QStringLiteral("NETWORK_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".ixi");
    return store::moveToFreeName(file, MYDOC_PATH + QStringLiteral("BACKUP"), name);
}

bool TZEPHARO::probeTables(int& p) {
    const QString probe = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    p = gw_.SQL_EXE(probe);
    if (p == 0 && QFileInfo(DB_PATH).size() > 100) {
        QCoreApplication::processEvents();
        p = gw_.SQL_EXE(probe);
        if (p == 1) {
            gw_.SQL_TABLE.clear();
            dialogs::notice(QStringLiteral("起動時のチェックができませんでした。\r\n\r\n終了します。"));
            return false;
        }
    }
    if (p == 1) {
        gw_.SQL_TABLE.clear();
        return true;
    }
    if (p == 255) {
        dialogs::notice(kStartFailed);
        return false;
    }
    // No table at all.
    dialogs::notice(QStringLiteral("データが存在しません！\r\n\r\nデータの初期化を実行します。"));
    if (!dialogs::ask(QStringLiteral(
            "初期化します。\r\n\r\n初めての方は『 はい 』を選択してください。\r\n\r\n『 リストア(バックアップデータの復旧) "
            "』を実行する場合は起動後に『 設定 』でリストアを実行してください。\r\n\r\nよろしいですか？"))) {
        dialogs::notice(QStringLiteral("終了します。"));
        return false;
    }
    if (!store::offerCopyFromPreviousEdition(MYDOC_PATH)) {
        dialogs::notice(QStringLiteral("初期化できませんでした。\r\n\r\n終了します。"));
        return false;
    }
    if (!store::SYOKIKA(gw_, DB_PATH)) {
        dialogs::notice(QStringLiteral("初期化できませんでした。\r\n\r\n終了します。"));
        return false;
    }
    p = gw_.SQL_EXE(probe);
    if (p != 1) return false;
    gw_.SQL_TABLE.clear();
    p = 0;  // a new database
    return true;
}

bool TZEPHARO::checkBusinessTables(bool& newDatabase) {
    bool missing = false;
    for (const char* t : {"seq1", "seq2", "kokyaku", "newkin"}) {
        const auto presence = gw_.tablePresence(QString::fromLatin1(t));
        if (presence == store::SqlGateway::TablePresence::Unknown) {
            // Busy or locked by another installation even after the busy timeout: the tables
            // are not known to be missing, and a healthy shared file must never be replaced.
            dialogs::notice(QStringLiteral("SQL Error(001)"));
            dialogs::notice(kStartFailed);
            return false;
        }
        if (presence == store::SqlGateway::TablePresence::Missing) {
            dialogs::notice(QStringLiteral("「") + QString::fromLatin1(t) + QStringLiteral("」テーブルが見つかりませんでした。"));
            missing = true;
        }
    }
    if (!missing) return true;
    if (!dialogs::ask(QStringLiteral("データが不正です。\r\n\r\n初期化しますか？"))) {
        dialogs::notice(QStringLiteral("終了します。"));
        return false;
    }
    DB_OBJ.close();
    // The damaged file is kept in BACKUP/ rather than deleted, so nothing is lost for good.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString target = MYDOC_PATH + QStringLiteral("BACKUP/") + QFileInfo(DB_PATH).fileName() + '_' + stamp +
                           QStringLiteral(".damaged");
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(DB_PATH + suffix)) {
            if (!QFile::rename(DB_PATH + suffix, target + suffix)) {
                // Another file system: copy, then remove.
                if (QFile::copy(DB_PATH + suffix, target + suffix)) QFile::remove(DB_PATH + suffix);
            }
        }
    }
    if (QFileInfo::exists(DB_PATH)) {
        dialogs::notice(QStringLiteral("データベースを削除できませんでした。\r\n\r\n終了します。"));
        return false;
    }
    // A shared file keeps its busy timeout when it is created anew.
    if (sharedDb_) DB_OBJ.open(DB_PATH, kSharedBusyTimeoutMs);
    if (!store::SYOKIKA(gw_, DB_PATH)) {
        dialogs::notice(QStringLiteral("初期化できませんでした。\r\n\r\n終了します。"));
        return false;
    }
    newDatabase = true;
    return true;
}

void TZEPHARO::readPrintSettings() {
    const QString print = QStringLiteral("PRINT.ixi");
    HENKAN_MODE = false;
    RIEKI_MODE = INI_IN(print, QStringLiteral("[利益率]=")) == QStringLiteral("1");
    ZERO_PRINT = INI_IN(print, QStringLiteral("[ゼロ印字]=")) == QStringLiteral("1");
    RUI_MODE = INI_IN(print, QStringLiteral("[RUI_CHK]=")) == QStringLiteral("1");
    const std::pair<QCheckBox*, const char*> kinds[] = {
        {NOUHIN, "[納品書]="}, {SEIKYUU, "[請求書]="}, {JURYOU, "[受領書]="},
        {HIKAE, "[伝票控]="},  {HATYUU, "[注文書]="},  {IRAI, "[見積依頼書]="}};
    for (const auto& [box, key] : kinds) {
        const QString caption = INI_IN(print, QString::fromUtf8(key));
        if (!caption.isEmpty()) box->setText(caption);
    }
    const QString hasuu = INI_IN(print, QStringLiteral("[端数処理]="));
    HASUU_MODE = hasuu == QStringLiteral("1") ? 1 : hasuu == QStringLiteral("2") ? 2 : 0;
    // The rounding box shows the mode in use.
    ComboBox1->setCurrentIndex(HASUU_MODE);

    QStringList honorifics;
    for (int i = 0; i < KEISYOU->count(); ++i) honorifics << KEISYOU->itemText(i);
    slipfiles::readHonorifics(MYDOC_PATH, honorifics);
    KEISYOU->clear();
    KEISYOU->addItems(honorifics);
}

void TZEPHARO::readLists() {
    QStringList persons;
    for (int i = 0; i < Tanto->count(); ++i) persons << Tanto->itemText(i);
    slipfiles::readPersons(MYDOC_PATH, persons);
    Tanto->clear();
    Tanto->addItems(persons);
}

bool TZEPHARO::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QMainWindow::event(e);
}

void TZEPHARO::FormActivate() {
    if (terminated_) return;
    if (KIDOU_FLG || END_FLG) {
        SYOKAI_FLG = true;
        terminated_ = true;
        hide();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return;
    }
    if (!SYOKAI_FLG) return;
    SYOKAI_FLG = false;

    if (RUI_MODE && SG1->colWidth(1) <= 0) SG1->setColWidth(1, 20);
    if (QDir(databaseFolder()) != QDir(MYDOC_PATH))
        setWindowTitle(windowTitle() + QStringLiteral("　接続先 = [ ") + databaseFolder() + QStringLiteral(" ]"));

    if (QScreen* s = screen()) {
        const QRect work = s->availableGeometry();
        QRect g = frameGeometry();
        if (g.height() > work.height()) {
            resize(width(), work.height() - (g.height() - height()));
            move(x(), 0);
        }
        if (g.width() > work.width()) {
            resize(work.width() - (g.width() - width()), height());
            move(0, y());
        }
        if (x() < 10) move(0, y());
        if (y() < 10) move(x(), 0);
    }
    slipGrid->setWidthFitting(true);
    if (NAME1) NAME1->setFocus();

    runReadTest();

    if (sg1View) sg1View->setToolTip(QStringLiteral("マウス右ボタンクリックでサブメニュー、セルサイズ変更可"));

    if (KAISI_NG) {
        if (openSettingsWindow) openSettingsWindow();
    } else if (files::exists(MYDOC_PATH, kNetworkFile)) {
        showNetworkNotice();
    }
}

void TZEPHARO::runReadTest() {
    const QString mark = files::resolve(MYDOC_PATH, kReadTestMark);
    runSlip([mark](slip::SlipContext& c) {
        slip::YOMI_TEST(c, mark);
        return true;
    });
}

void TZEPHARO::showNetworkNotice() {
    MSG2->setText(QStringLiteral("　ネットワークデータに接続しています。　"));
    const int w = MSG2->fontMetrics().horizontalAdvance(MSG2->text()) + 100;
    MSG2->resize(w, 50);
    if (sg1View) {
        const QRect g = sg1View->geometry();
        MSG2->move(g.left() + (g.width() - w) / 2, g.top() + (g.height() - 50) / 2);
    }
    MSG2->raise();
    MSG2->show();
    QCoreApplication::processEvents();
    Timer1->start();
}

void TZEPHARO::closeEvent(QCloseEvent* e) {
    if (terminated_ || closing_) {
        e->accept();
        return;
    }
    if (!FormClose()) {
        e->ignore();
        return;
    }
    closing_ = true;
    e->accept();
    if (closed) closed();
}

bool TZEPHARO::FormClose() {
    if (!dialogs::ask(QStringLiteral("終了します。"))) return false;
    // The changed-slip check and the offer to save an edited slip; a refused or failed
    // save keeps the window open with the slip on screen.
    if (checkChangedSlip && !checkChangedSlip()) return false;
    // The parts list is saved while the exit can still stop for rows the user keeps.
    if (!closePartsForExit()) return false;
    if (dialogs::ask(QStringLiteral("バックアップを開始します。\r\n\r\n") + QStringLiteral("『 ") + MYDOC_PATH +
                     QStringLiteral(" 』 → 『 BACKUP 』") + QStringLiteral(" フォルダに保存します。"))) {
        backupDatabase();
    }
    if (!SYOKAI_FLG && !writeCloseFiles()) dialogs::notice(QStringLiteral("設定ファイルは保存できませんでした。"));
    return true;
}

void TZEPHARO::backupDatabase() {
    const QString target = MYDOC_PATH + QStringLiteral("BACKUP/") + store::backupFileName(QDateTime::currentDateTime());
    QString error;
    if (!DB_OBJ.isOpen() || !store::backupDatabase(DB_OBJ, target, &error))
        dialogs::notice(QStringLiteral("バックアップできませんでした。"));
}

bool TZEPHARO::writeCloseFiles() {
    QStringList honorifics, persons;
    for (int i = 0; i < KEISYOU->count(); ++i) honorifics << KEISYOU->itemText(i);
    for (int i = 0; i < Tanto->count(); ++i) persons << Tanto->itemText(i);
    bool ok = slipfiles::writeHonorifics(MYDOC_PATH, honorifics);
    ok = slipfiles::writePersons(MYDOC_PATH, persons) && ok;
    ok = slipfiles::SET2_KAKIDASI(MYDOC_PATH, collectSet2()) && ok;
    ok = slipfiles::SEIKYUU_KAKIDASI(MYDOC_PATH, collectSeikyuu()) && ok;
    return ok;
}

void TZEPHARO::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (USED_FLG && used_ && !used_->release()) QApplication::beep();
    // The save lock is held only inside a save and released by it on every path, so nothing
    // of it is left to remove here.
    DB_OBJ.close();
    logoReading_.reset();  // a reading still going is ended
    LOGO_PIC = Picture();
}

void TZEPHARO::readLogo(const QString& path) {
    // A reading still going is superseded: its process is ended here.
    logoReading_.reset();
    LOGO_PIC = Picture();
    if (path.isEmpty()) return;
    logoReading_ = std::make_unique<PendingPicture>(path);
    if (!logoReaped_) {
        logoReaped_ = new QTimer(this);
        logoReaped_->setInterval(250);
        connect(logoReaped_, &QTimer::timeout, this, [this] {
            if (!logoReading_ || logoReading_->ready()) logoReaped_->stop();
        });
    }
    logoReaped_->start();
}

Picture TZEPHARO::logo() const {
    if (!logoReading_) return LOGO_PIC;
    if (logoReading_->ready()) {
        LOGO_PIC = logoReading_->take();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        LOGO_PIC = logoReading_->take();
        QApplication::restoreOverrideCursor();
    }
    logoReading_.reset();
    return LOGO_PIC;
}
