/*
 * Tests the start-up and shut-down of the main window class TZEPHARO on a temporary settings
 * folder. Each test scripts the message boxes it expects with ScriptedDialogs (their text and,
 * where a question is asked, the answer code), builds the window, whose constructor runs start-up,
 * and then checks its flags, the folder's files and the SQLite file read directly. Static hooks
 * (GET_OS_VERSION, LIBRARY_CHECK, StartupDatabaseWait::limitMs) are replaced for one test and put
 * back at its end. FormActivate runs the first activation and FormClose the close path. The
 * busy-share tests hook every SQLite connection through automatic extensions, so that a second
 * connection takes an exclusive lock at one exact statement.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QTime>

#include "app/preparing_window.h"
#include "app/used_marker.h"
#include "store/backup.h"
#include "store/database.h"
#include "app/zepharo.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include <QRegularExpression>
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Shown first when the folder has no database. It is followed by kInitQuestion, which tests answer
// with 6 to create the schema or 7 to decline.
const QString kNoData = QStringLiteral("データが存在しません！\r\n\r\nデータの初期化を実行します。");
const QString kInitQuestion = QStringLiteral(
    "初期化します。\r\n\r\n初めての方は『 はい 』を選択してください。\r\n\r\n『 リストア(バックアップデータの復旧) "
    "』を実行する場合は起動後に『 設定 』でリストアを実行してください。\r\n\r\nよろしいですか？");
const QString kQuit = QStringLiteral("終了します。");

// The in-use question with the folder spliced in. Callers pass TempFolder::slashed(), the form in
// which the program names the folder.
QString inUseQuestion(const QString& folder) {
    return QStringLiteral("設定フォルダ [ ") + folder + QStringLiteral(" ] は\r\n\r\n他のユーザーが使用中です。共有は許可できません。"
                                                        "\r\n\r\nこのメッセージは前回異常終了した場合にも表示されます。"
                                                        "\r\n\r\n他のユーザーがアクセス中でない場合は 『 はい 』 を選択してください。");
}

// A folder that already holds an initialised database (first start done and closed).
void initialise(const TempFolder& t) {
    // ASSERT_FALSE inside a void helper returns from initialise only, so a failed first start does
    // not stop the calling test by itself.
    ScriptedDialogs d;
    d.expect(kNoData).expect(kInitQuestion, 6);
    TZEPHARO w(t.path());
    ASSERT_FALSE(w.END_FLG);
}

void execSql(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
    // sqlite3_exec runs every statement of a ';'-separated string, so one call can drop a table
    // and insert a row.
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

}  // namespace

// END_FLG false means start-up went on. KAISI_NG true and KIDOU_FLG false are the states that a
// fresh database leaves behind.
TEST(Startup, FirstStartCreatesSchemaAndAsksForFiscalYear) {
    TempFolder t;
    ScriptedDialogs d;
    d.expect(kNoData).expect(kInitQuestion, 6);
    TZEPHARO w(t.path());
    EXPECT_FALSE(w.END_FLG);
    EXPECT_FALSE(w.KIDOU_FLG);
    EXPECT_TRUE(w.KAISI_NG);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zepharo販売管理2011  Ver.1.0.1"));
    EXPECT_TRUE(QFileInfo(t.file("selvo.qdb")).isFile());
    EXPECT_TRUE(QFileInfo(t.file("BACKUP")).isDir());
    EXPECT_TRUE(QFileInfo(t.file("MetaFile")).isDir());
    EXPECT_TRUE(QFileInfo(t.file("__USED__")).isDir());
    // The slip number on a new database starts at "1".
    EXPECT_EQ(w.Bangou->text(), "1");
    int settingsOpened = 0;
    // The hook counts calls instead of opening the real settings window, so the test needs no
    // modal handling.
    w.openSettingsWindow = [&] { ++settingsOpened; };
    w.FormActivate();
    EXPECT_FALSE(w.terminated());
    EXPECT_EQ(settingsOpened, 1);
    w.FormActivate();  // later activations do nothing
    EXPECT_EQ(settingsOpened, 1);
    // Zero pending means that both scripted dialogs were shown and answered.
    EXPECT_EQ(d.pending(), 0);
}

TEST(Startup, DecliningInitialisationEndsWithoutTables) {
    TempFolder t;
    {
        ScriptedDialogs d;
        // Answer 7 declines initialisation, after which only the quit notice is shown.
        d.expect(kNoData).expect(kInitQuestion, 7).expect(kQuit);
        TZEPHARO w(t.path());
        EXPECT_TRUE(w.END_FLG);
        w.FormActivate();
        // With END_FLG set, the first activation ends the program instead of showing it.
        EXPECT_TRUE(w.terminated());
    }
    // No table was created and the marker is gone.
    sqlite3* h = nullptr;
    // The file is read through a raw connection, past the program's own gateway.
    ASSERT_EQ(sqlite3_open(t.file("selvo.qdb").toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM sqlite_master", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_FALSE(QFileInfo::exists(t.file("__USED__")));
}

// The cases bracket the limit: 4.9 and 5.0 are refused, while 5.1 and 6.1 go on to a normal first
// start.
TEST(Startup, WindowsVersionCheck) {
    auto saved = TZEPHARO::GET_OS_VERSION;
    struct Case {
        int major, minor;
        bool refused;
    } cases[] = {{5, 0, true}, {4, 9, true}, {5, 1, false}, {6, 1, false}};
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so an accepted case always meets the no-data and
        // initialisation questions.
        TempFolder t;
        ScriptedDialogs d;
        if (c.refused)
            d.expect(QStringLiteral("このバージョンのWindowsでは動作しません。\r\n\r\nWindows XP, Vista, 7 をご使用ください。"));
        else
            d.expect(kNoData).expect(kInitQuestion, 6);
        // The lambda captures the case by value, so it stays valid after the loop moves on. The
        // saved hook is put back after the loop.
        TZEPHARO::GET_OS_VERSION = [c] { return std::make_pair(c.major, c.minor); };
        TZEPHARO w(t.path());
        EXPECT_EQ(w.END_FLG, c.refused) << c.major << "." << c.minor;
    }
    TZEPHARO::GET_OS_VERSION = saved;
}

TEST(Startup, UnusableLibraryEndsStartup) {
    auto saved = TZEPHARO::LIBRARY_CHECK;
    // With the library check failing, only the missing-library notice is shown, and no database
    // question is asked.
    TZEPHARO::LIBRARY_CHECK = [] { return false; };
    TempFolder t;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("「sqlite3.dll」が見つかりませんでした。\r\n\r\n終了します。"));
        TZEPHARO w(t.path());
        EXPECT_TRUE(w.END_FLG);
    }
    TZEPHARO::LIBRARY_CHECK = saved;
}

// Three phases share one folder in turn: a matching stamp, a foreign stamp, then no stamp file at
// all.
TEST(Startup, InUseMarker) {
    TempFolder t;
    initialise(t);
    const QString folder = t.slashed();
    // Left from a crash of this installation: the stamp still matches, nothing is asked.
    {
        // The marker folder is made by hand, as a crash would leave it.
        QDir(t.path()).mkdir("__USED__");
        UsedMarker m(folder);
        // The stamp is the one this folder's UsedMarker computes, so it matches and no dialog is
        // expected.
        keyfile::write(t.path(), "USED_TIME.ixi", {{"[DT]=", m.folderStamp()}});
        ScriptedDialogs d;
        TZEPHARO w(t.path());
        EXPECT_FALSE(w.END_FLG);
    }
    // Another stamp: the question; "いいえ" ends start-up and leaves the marker.
    {
        QDir(t.path()).mkdir("__USED__");
        // Any stamp other than the folder's own triggers the question. Answer 7 ends start-up and
        // leaves the marker in place.
        keyfile::write(t.path(), "USED_TIME.ixi", {{"[DT]=", "12345.5"}});
        ScriptedDialogs d;
        d.expect(inUseQuestion(folder), 7);
        {
            TZEPHARO w(t.path());
            EXPECT_TRUE(w.END_FLG);
            EXPECT_FALSE(w.USED_FLG);
        }
        EXPECT_TRUE(QFileInfo::exists(t.file("__USED__")));
    }
    // Missing stamp file: the question too; "はい" goes on and the marker is removed at the end.
    {
        // __USED__ is still there from the previous phase, so only the stamp file has to be
        // removed.
        QFile::remove(t.file("USED_TIME.ixi"));
        ScriptedDialogs d;
        d.expect(inUseQuestion(folder), 6);
        {
            TZEPHARO w(t.path());
            EXPECT_FALSE(w.END_FLG);
            // After answer 6 the window owns the marker, and its destruction removes it.
            EXPECT_TRUE(w.USED_FLG);
        }
        EXPECT_FALSE(QFileInfo::exists(t.file("__USED__")));
    }
}

TEST(Startup, SecondLiveInstanceOfSameInstallationIsAsked) {
    TempFolder t;
    initialise(t);
    ScriptedDialogs d;
    // The first instance stays alive for the whole test and is asked nothing.
    TZEPHARO first(t.path());
    ASSERT_FALSE(first.END_FLG);
    // Both read the same stamp, yet the live lock tells the second instance apart.
    d.expect(inUseQuestion(t.slashed()), 7);
    TZEPHARO second(t.path());
    EXPECT_TRUE(second.END_FLG);
}

// An unreachable share (a missing folder) and an unmounted one (its mount folder exists but
// is empty): both are a failed open. "いいえ" goes on with the local database and keeps the
// shared set-up in BACKUP/, naming it in the notice; "はい" ends. Nothing is created on the share.
TEST(Startup, SharedPathWithoutItsFileIsAFailedOpen) {
    const QString question = QStringLiteral("ネットワーク接続ができませんでした。\r\n\r\n終了しますか？");
    const QString local = QStringLiteral(
        "自PCのデータベースに接続します。\r\n\r\nネットワークの再設定を行う場合は起動後『 変換 』で再設定してください。");
    struct Case {
        const char* what;
        bool mountFolderExists;
        int answer;
    } cases[] = {{"missing folder, いいえ", false, 7}, {"empty mount folder, いいえ", true, 7}, {"empty mount folder, はい", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        TempFolder share;
        initialise(t);
        // Either the share folder exists but holds no database, or the path points into a
        // subfolder that was never made.
        const QString sharedFile = c.mountFolderExists ? share.file("selvo.qdb") : share.file("gone/selvo.qdb");
        const QList<QPair<QString, QString>> setup = {{"[NETWORK]=", sharedFile}, {"[BUHIN_PATH]=", "/srv/parts"}};
        keyfile::write(t.path(), "NETWORK.ixi", setup);
        // The lines are taken as keyfile::write left them, so later comparisons are exact.
        const QStringList written = files::readLines(t.file("NETWORK.ixi"));
        ScriptedDialogs d;
        d.expect(question, c.answer);
        // After answer 7 a second notice follows, and its text is checked below through
        // messages()[1].
        if (c.answer == 7) d.expectAny();
        {
            TZEPHARO w(t.path());
            EXPECT_EQ(w.END_FLG, c.answer == 6);
            if (c.answer == 7) {
                // Absolute paths are compared, so any difference in how the local path is spelt
                // does not matter.
                EXPECT_EQ(QFileInfo(w.CALL_DB_PATH()).absoluteFilePath(), QFileInfo(t.file("selvo.qdb")).absoluteFilePath());
            }
        }
        EXPECT_FALSE(QFileInfo::exists(sharedFile));
        // Neither answer creates anything on the share.
        EXPECT_TRUE(QDir(share.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        const QStringList kept = QDir(t.file("BACKUP")).entryList({"NETWORK_*.ixi"}, QDir::Files);
        // Answer 6 ends start-up and leaves the set-up file in place, with no copy in BACKUP/.
        if (c.answer == 6) {
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_EQ(files::readLines(t.file("NETWORK.ixi")), written);
            continue;
        }
        // Moved whole into BACKUP/ under its date and time, and the notice says where.
        EXPECT_FALSE(QFileInfo::exists(t.file("NETWORK.ixi")));
        ASSERT_EQ(kept.size(), 1);
        // The name is "NETWORK_" with an eight-digit date and a six-digit time, the same
        // yyyyMMdd_hhmmss layout the next test uses.
        EXPECT_TRUE(QRegularExpression("^NETWORK_\\d{8}_\\d{6}\\.ixi$").match(kept[0]).hasMatch()) << kept[0].toStdString();
        const QString movedTo = t.file("BACKUP/" + kept[0]);
        EXPECT_EQ(files::readLines(movedTo), written);
        // The first message is the connection question and the second is the local-database
        // notice.
        ASSERT_EQ(d.messages().size(), 2);
        EXPECT_EQ(d.messages()[1], local + QStringLiteral("\r\n\r\n接続先の設定は [ ") + movedTo + QStringLiteral(" ] に移しました。"));
    }
}

TEST(Startup, SharedSetUpKeptAgainInBackupTakesAFreeName) {
    TempFolder t;
    initialise(t);
    // Two refusals within one second: the second set-up file never replaces the first.
    const QDateTime now = QDateTime::currentDateTime();
    // Names for now, now+1 s and now+2 s are taken in advance, so the program cannot reuse any of
    // the names its own clock could give during the test.
    for (int s = 0; s <= 2; ++s)
        keyfile::write(t.file("BACKUP"), "NETWORK_" + now.addSecs(s).toString("yyyyMMdd_hhmmss") + ".ixi", {{"[NETWORK]=", "old"}});
    keyfile::write(t.path(), "NETWORK.ixi", {{"[NETWORK]=", "/nonexistent-folder/selvo.qdb"}});
    ScriptedDialogs d;
    d.expect(QStringLiteral("ネットワーク接続ができませんでした。\r\n\r\n終了しますか？"), 7).expectAny();
    TZEPHARO w(t.path());
    EXPECT_FALSE(w.END_FLG);
    const QStringList kept = QDir(t.file("BACKUP")).entryList({"NETWORK_*.ixi"}, QDir::Files, QDir::Name);
    // Four files: the three prepared ones plus exactly one new file for the refused set-up.
    ASSERT_EQ(kept.size(), 4);
    int fresh = 0;
    for (const QString& k : kept) {
        const QString v = keyfile::INI_IN(t.file("BACKUP"), k, "[NETWORK]=");
        if (v == "/nonexistent-folder/selvo.qdb") {
            ++fresh;
            // The new file is the one that the notice names.
            EXPECT_TRUE(d.messages()[1].contains(k)) << k.toStdString();
        } else {
            EXPECT_EQ(v, "old") << k.toStdString();
        }
    }
    EXPECT_EQ(fresh, 1);
}

TEST(Startup, SharedDatabaseIsUsedAndNamedInCaption) {
    TempFolder t;
    TempFolder share;
    // The shared file exists (made empty by the network set-up); the program never creates it.
    QFile shared(share.file("selvo.qdb"));
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    shared.close();
    // Two spaces pad each side of the path. CALL_DB_PATH must still equal the bare path, so
    // start-up trims the value.
    keyfile::write(t.path(), "NETWORK.ixi", {{"[NETWORK]=", "  " + share.file("selvo.qdb") + "  "}});
    ScriptedDialogs d;
    d.expect(kNoData).expect(kInitQuestion, 6);
    TZEPHARO w(t.path());
    ASSERT_FALSE(w.END_FLG);
    EXPECT_EQ(w.CALL_DB_PATH(), share.file("selvo.qdb"));
    EXPECT_TRUE(QFileInfo::exists(share.file("selvo.qdb")));
    w.openSettingsWindow = [] {};
    w.FormActivate();
    // The caption names the share folder in slashed form, not the database file.
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("　接続先 = [ ") + share.slashed() + QStringLiteral(" ]")));
}

TEST(Startup, LostBusinessTableRecreatesDatabaseKeepingOldFile) {
    TempFolder t;
    initialise(t);
    // Dropping one business table triggers the repair path. Customer 1001 marks the old contents.
    execSql(t.file("selvo.qdb"), "DROP TABLE newkin; INSERT INTO kokyaku(kcode, kname1) VALUES (1001, 'x');");
    ScriptedDialogs d;
    d.expect(QStringLiteral("「newkin」テーブルが見つかりませんでした。"))
        .expect(QStringLiteral("データが不正です。\r\n\r\n初期化しますか？"), 6);
    TZEPHARO w(t.path());
    EXPECT_FALSE(w.END_FLG);
    // The new database holds only the seed customer; the damaged file waits in BACKUP/.
    EXPECT_EQ(w.gateway().SQL_COUNT_2("SELECT kcode FROM kokyaku"), 1);
    const QStringList kept = QDir(t.file("BACKUP")).entryList({"selvo.qdb_*.damaged"}, QDir::Files);
    EXPECT_EQ(kept.size(), 1);
}

namespace {
// Another installation that takes the shared file exclusively at the moment this program
// reads the schema for its business tables, and keeps it beyond the busy timeout. Attached to
// every connection the program opens through SQLite's automatic extensions.
struct BusyAtTableCheck {
    // A second connection that stands for the other installation. It is opened before the
    // extension is registered, so it never gets the hook itself.
    static inline sqlite3* holder = nullptr;
    // The exact SQL text that fires the lock. sqlite3_sql returns a statement's original text, so
    // the match is literal.
    static inline QString when;
    // 0 means not yet fired, 1 means the exclusive lock was taken, and -1 means BEGIN failed. Both
    // busy tests expect 1.
    static inline int fired = 0;
    // Runs as each statement starts. It fires at most once, and only while a holder is open.
    static int trace(unsigned type, void*, void* p, void*) {
        if (type != SQLITE_TRACE_STMT || fired || !holder) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        if (sql && when == QString::fromUtf8(sql))
            fired = sqlite3_exec(holder, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : -1;
        return 0;
    }
    // Registered as an automatic extension, it runs for each connection opened after registration
    // and installs the trace there.
    static int attach(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, nullptr);
        return SQLITE_OK;
    }
    // An installation whose database is on the share, holding customer 1000, and the other
    // installation ready to take that file at the table check.
    static void arm(const TempFolder& t, const TempFolder& share) {
        initialise(t);
        ASSERT_TRUE(QFile::copy(t.file("selvo.qdb"), share.file("selvo.qdb")));
        execSql(share.file("selvo.qdb"), "INSERT INTO kokyaku(kcode, kname1) VALUES (1000, '共有');");
        keyfile::write(t.path(), "NETWORK.ixi", {{"[NETWORK]=", share.file("selvo.qdb")}});
        ASSERT_EQ(sqlite3_open(share.file("selvo.qdb").toUtf8().constData(), &holder), SQLITE_OK);
        when = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'");
        fired = 0;
        // The registration is process-wide, so each test cancels it once start-up is over.
        ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&attach)), SQLITE_OK);
    }
};

// Start-up's wait for a busy database, shortened for one test.
struct StartupWaitLimit {
    // The old limit is saved on construction and put back by the destructor, even when an ASSERT
    // leaves the test early.
    const int before = StartupDatabaseWait::limitMs;
    explicit StartupWaitLimit(int ms) { StartupDatabaseWait::limitMs = ms; }
    ~StartupWaitLimit() { StartupDatabaseWait::limitMs = before; }
};
}  // namespace

// The share stays busy during the table check for longer than start-up waits: start-up ends with
// the SQL error and never offers to re-initialise; the healthy shared file stays where it is,
// untouched.
TEST(Startup, ShareBusyDuringTheTableCheckEndsWithTheSqlError) {
    // The holder never lets go in this test, so start-up gives up after one second.
    const StartupWaitLimit limit(1000);
    TempFolder t;
    TempFolder share;
    BusyAtTableCheck::arm(t, share);
    // A snapshot of the share file's bytes, taken before start-up, to prove later that nothing was
    // written to it.
    const QByteArray before = [&] {
        QFile f(share.file("selvo.qdb"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(001)\r\n起動に失敗しました。\r\n\r\n終了します。\r\n\r\n"
                                "他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                "しばらくしてから、もう一度行ってください。"));
        TZEPHARO w(t.path());
        EXPECT_TRUE(w.END_FLG);
        w.FormActivate();
        EXPECT_TRUE(w.terminated());
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&BusyAtTableCheck::attach));
    EXPECT_EQ(BusyAtTableCheck::fired, 1);
    // The lock is released and the holder closed only after start-up has ended.
    sqlite3_exec(BusyAtTableCheck::holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(BusyAtTableCheck::holder);
    BusyAtTableCheck::holder = nullptr;

    QFile f(share.file("selvo.qdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // No *.damaged copy: a busy database is not treated as a damaged one.
    EXPECT_TRUE(QDir(t.file("BACKUP")).entryList({"*.damaged"}, QDir::Files).isEmpty());
    // The network set-up stays in place, unlike after a failed open.
    EXPECT_TRUE(QFileInfo::exists(t.file("NETWORK.ixi")));
}

// Another installation holds the shared file during the table check, and lets it go while
// start-up waits with the preparing window on the screen: start-up goes on, on the shared data.
TEST(Startup, ShareBusyDuringTheTableCheckIsWaitedFor) {
    TempFolder t;
    TempFolder share;
    BusyAtTableCheck::arm(t, share);
    // The holder lets go once the waiting start-up shows that it waits.
    QStringList seen;
    QTimer watch;
    // An interval of 0 fires on every turn of the event loop, which start-up keeps running while
    // it waits with the preparing window up.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PreparingWindow*>(w); p && p->isVisible() && BusyAtTableCheck::holder) {
                seen << p->text();
                sqlite3_exec(BusyAtTableCheck::holder, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(BusyAtTableCheck::holder);
                BusyAtTableCheck::holder = nullptr;
            }
    });
    watch.start();
    {
        ScriptedDialogs d;
        TZEPHARO w(t.path());
        EXPECT_FALSE(w.END_FLG);
        // Customer 1000 exists only in the shared copy, so finding it proves start-up opened the
        // share.
        EXPECT_EQ(w.gateway().SQL_COUNT_2("SELECT kcode FROM kokyaku WHERE kcode=1000"), 1);
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&BusyAtTableCheck::attach));
    EXPECT_EQ(BusyAtTableCheck::fired, 1);
    // The expected text is kWaiting with its "\r\n" turned into "\n", then a newline and
    // kStopNote.
    EXPECT_EQ(seen, QStringList{PreparingWindow::kWaiting.split(QStringLiteral("\r\n")).join('\n') + '\n' +
                                PreparingWindow::kStopNote});
    EXPECT_EQ(BusyAtTableCheck::holder, nullptr);
}

TEST(Startup, EmptySlipCounterEndsStartup) {
    TempFolder t;
    initialise(t);
    // With no rows in the slip counter table, the sequence cannot be read at start-up.
    execSql(t.file("selvo.qdb"), "DELETE FROM seq_bangou;");
    ScriptedDialogs d;
    d.expect(QStringLiteral("「set_sequence」テーブルのデータを取得できませんでした。"))
        .expect(QStringLiteral("データに不整合があります。\r\n\r\n終了します。"));
    TZEPHARO w(t.path());
    EXPECT_TRUE(w.END_FLG);
    w.FormActivate();
    EXPECT_TRUE(w.terminated());
}

TEST(Startup, PrintSettingsAndLists) {
    TempFolder t;
    initialise(t);
    // The empty 見積依頼書 value falls back to the default label. No key is written for RUI_MODE, which
    // stays false.
    keyfile::write(t.path(), "PRINT.ixi",
                   {{"[納品書]=", "納品書(控)"}, {"[見積依頼書]=", ""}, {"[端数処理]=", "2"}, {"[利益率]=", "1"}, {"[ゼロ印字]=", "1"}});
    // With KEISYOU.LST gone, the KEISYOU combo box is filled from Joken.LST, as itemText(1) shows.
    QFile::remove(t.file("KEISYOU.LST"));
    files::writeLines(t.file("Joken.LST"), {"様", "御中"});
    files::writeLines(t.file("Tanto.LST"), {"山田", "鈴木"});
    ScriptedDialogs d;
    TZEPHARO w(t.path());
    ASSERT_FALSE(w.END_FLG);
    EXPECT_EQ(w.NOUHIN->text(), QStringLiteral("納品書(控)"));
    EXPECT_EQ(w.IRAI->text(), QStringLiteral("見積依頼書"));
    EXPECT_EQ(w.HASUU_MODE, 2);
    EXPECT_TRUE(w.RIEKI_MODE);
    EXPECT_TRUE(w.ZERO_PRINT);
    EXPECT_FALSE(w.RUI_MODE);
    ASSERT_EQ(w.KEISYOU->count(), 2);
    EXPECT_EQ(w.KEISYOU->itemText(1), QStringLiteral("御中"));
    ASSERT_EQ(w.Tanto->count(), 2);
    EXPECT_EQ(w.Tanto->itemText(0), QStringLiteral("山田"));
}

TEST(Shutdown, NoToExitQuestionKeepsWindowAndWritesNothing) {
    TempFolder t;
    initialise(t);
    // Both lists are removed, so that any write at close would show up as a new file.
    QFile::remove(t.file("KEISYOU.LST"));
    QFile::remove(t.file("Tanto.LST"));
    ScriptedDialogs d;
    TZEPHARO w(t.path());
    w.openSettingsWindow = [] {};
    w.FormActivate();
    d.expect(kQuit, 7);
    // Answer 7 to the quit question keeps the window open, and FormClose returns false.
    EXPECT_FALSE(w.FormClose());
    EXPECT_FALSE(QFileInfo::exists(t.file("KEISYOU.LST")));
    EXPECT_FALSE(QFileInfo::exists(t.file("Tanto.LST")));
}

TEST(Shutdown, BackupAndSettingsFilesAtClose) {
    TempFolder t;
    initialise(t);
    ScriptedDialogs d;
    TZEPHARO w(t.path());
    w.openSettingsWindow = [] {};
    w.FormActivate();
    // The added name is the only item in the combo box, so Tanto.LST must hold exactly this one
    // line after close.
    w.Tanto->addItem(QStringLiteral("佐藤"));
    d.expect(kQuit, 6).expect(QStringLiteral("バックアップを開始します。\r\n\r\n『 ") + t.slashed() +
                                   QStringLiteral(" 』 → 『 BACKUP 』 フォルダに保存します。"),
                               6);
    EXPECT_TRUE(w.FormClose());
    // Exactly one backup, named with year, month, day, hour and minute.
    const QStringList backups = QDir(t.file("BACKUP")).entryList({QStringLiteral("Zepharo販売_*.Qselvobak")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Zepharo販売_\\d{4}年\\d\\d月\\d\\d日\\d\\d時\\d\\d分\\.Qselvobak$"))
                    .match(backups[0])
                    .hasMatch());
    EXPECT_EQ(files::readLines(t.file("Tanto.LST")), QStringList{QStringLiteral("佐藤")});
}

// Two closes within one minute: the second backup takes "_2" and the first stays as it was.
TEST(Shutdown, TwoClosesInOneMinuteKeepBothBackups) {
    // A backup is named after its minute: a pair of closes that a busy machine spreads over two
    // minutes proves nothing and is made again, in a new folder (a last resort bounds the tries).
    for (int attempt = 1;; ++attempt) {
        // Ten tries bound the loop; needing more fails the test.
        ASSERT_LE(attempt, 10) << "no two closes fell into one minute";
        TempFolder t;
        initialise(t);
        while (QTime::currentTime().second() >= 45) QThread::msleep(200);
        const QString name = store::backupFileName(QDateTime::currentDateTime());
        const QString question = QStringLiteral("バックアップを開始します。\r\n\r\n『 ") + t.slashed() +
                                 QStringLiteral(" 』 → 『 BACKUP 』 フォルダに保存します。");
        for (int close = 1; close <= 2; ++close) {
            // The second close adds customer 500, so the two backups differ: 1 customer in the
            // first and 2 in the second.
            if (close == 2) execSql(t.file("selvo.qdb"), "INSERT INTO kokyaku(kcode, kname1) VALUES (500, '二回目');");
            ScriptedDialogs d;
            TZEPHARO w(t.path());
            w.openSettingsWindow = [] {};
            w.FormActivate();
            d.expect(kQuit, 6).expect(question, 6);
            EXPECT_TRUE(w.FormClose());
        }
        // If the minute changed during the closes, the names prove nothing and the pair is made
        // again in a new folder.
        if (store::backupFileName(QDateTime::currentDateTime()) != name) continue;
        const QStringList backups =
            QDir(t.file("BACKUP")).entryList({QStringLiteral("*.Qselvobak")}, QDir::Files, QDir::Name);
        // Sorted by name, the plain name comes first and its "_2" variant second.
        ASSERT_EQ(backups, QStringList({name, store::numberedName(name, 2)}));
        const qint64 customers[] = {1, 2};
        for (int i = 0; i < 2; ++i) {
            store::Database copy;
            ASSERT_TRUE(copy.open(t.file("BACKUP/" + backups[i]), std::nullopt, false));
            store::SqlTable rows;
            ASSERT_TRUE(copy.query("SELECT COUNT(*) FROM kokyaku", rows));
            EXPECT_EQ(rows.text(0, 0).toLongLong(), customers[i]) << backups[i].toStdString();
        }
        return;
    }
}

TEST(Shutdown, UnsavedSlipSaveRefusedKeepsWindowOpen) {
    TempFolder t;
    initialise(t);
    ScriptedDialogs d;
    TZEPHARO w(t.path());
    w.openSettingsWindow = [] {};
    w.FormActivate();
    // The flag is set by hand to stand for an edited slip that has no customer name.
    w.EDIT_FLG = true;  // a slip without a customer name cannot be saved
    d.expect(kQuit, 6)
        .expect(QStringLiteral("変更を登録しますか？"), 6)
        .expect(QStringLiteral("顧客名が未入力です。"));
    // Answering 6 to register leads to the missing-name notice, which stops the close and keeps
    // the edit flag.
    EXPECT_FALSE(w.FormClose());
    EXPECT_TRUE(w.EDIT_FLG);
}

TEST(UsedMarkerStamp, Format) {
    // Per these cases, up to six decimals are kept and rounded (.1234567 becomes .123457), and a
    // whole number loses its ".0".
    EXPECT_EQ(UsedMarker::formatStamp(40634.5), "40634.5");
    EXPECT_EQ(UsedMarker::formatStamp(40634.0), "40634");
    EXPECT_EQ(UsedMarker::formatStamp(40634.1234567), "40634.123457");
}

TEST(Startup, LookupIndexesAddedWithoutChangingTables) {
    TempFolder t;
    initialise(t);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(t.file("selvo.qdb").toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Rows are ordered by type and then name, so every index comes before every table in the
    // expected list.
    sqlite3_prepare_v2(h, "SELECT type, name FROM sqlite_master ORDER BY type, name", -1, &st, nullptr);
    QStringList objects;
    while (sqlite3_step(st) == SQLITE_ROW)
        objects << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ":" +
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    // An exact match, so the schema has no extra or missing object.
    EXPECT_EQ(objects, (QStringList{"index:newkin_nkcode_ndate", "index:seq1_kcode_date", "index:seq2_hinmei_sunpou",
                                    "index:seq2_num", "index:seq2_sdate", "index:seq2_skcode_sdate", "table:kaisi_date",
                                    "table:kokyaku", "table:kokyaku_bangou",
                                    "table:meisai_bangou", "table:newkin", "table:newkin_bangou", "table:seq1",
                                    "table:seq2", "table:seq_bangou"}));
}

TEST(Startup, NewDatabaseOffersImportOfPreviousEditionFiles) {
    TempFolder t;
    // An empty old-edition file is enough to add the conversion question after initialisation.
    QFile f(t.file("kokyaku.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ScriptedDialogs d;
    d.expect(kNoData).expect(kInitQuestion, 6).expect(QStringLiteral("旧販売管理のデータを変換しますか？"), 7);
    TZEPHARO w(t.path());
    EXPECT_FALSE(w.END_FLG);
    // Answer 7 declines the conversion, and the old file is left where it was.
    EXPECT_TRUE(QFileInfo::exists(t.file("kokyaku.db")));  // declined: the old files stay
}
