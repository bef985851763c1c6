// The gateway's notices when the database fails for a cause outside the program: the code as
// always, and the cause in plain words after it, in one dialog; inside a fault scope the
// notices that follow are gathered into that one dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "full_disk.h"
#include "platform/dialogs.h"
#include "scripted_dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "store/write_wait.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;

namespace {

const QString kFull = QStringLiteral("ディスクの空き容量が足りないため、データベースに書き込めませんでした。");
const QString kReadOnly = QStringLiteral("データベースのフォルダが読み取り専用のため、書き込めませんでした。");
const QString kGone = QStringLiteral("データベースのフォルダが見つかりません。共有フォルダへの接続を確認してください。");

// A database in a folder of its own small file system.
struct Share {
    testsupport::FullDisk disk{1024};
    QString folder = disk.file("share");
    store::Database db;
    store::SqlGateway gw{&db};

    bool open() {
        if (!disk.mounted() || !QDir().mkpath(folder) || !db.open(QDir(folder).filePath("selvo.qdb"))) return false;
        ScriptedDialogs none;
        return store::SYOKIKA(gw, QDir(folder).filePath("selvo.qdb"));
    }
    int insert() { return gw.SQL_EXE(QStringLiteral("INSERT INTO seq_bangou VALUES (null, 'dummy')")); }
    ~Share() {
        db.close();
        disk.unmount();
    }
};

}  // namespace

TEST(GatewayCause, EachOutsideCauseFollowsTheCode) {
    const struct {
        const char* name;
        std::function<void(Share&)> fault;
        QString cause;
    } cases[] = {
        {"full disk", [](Share& s) { s.disk.fill(); }, kFull},
        {"folder gone", [](Share& s) { ASSERT_TRUE(QDir(s.folder).removeRecursively()); }, kGone},
        // A share without write access: the database opens for reading only.
        {"read-only",
         [](Share& s) {
             ASSERT_TRUE(s.db.close());
             ASSERT_TRUE(s.disk.makeReadOnly());
             ASSERT_TRUE(s.db.open(QDir(s.folder).filePath("selvo.qdb")));
         },
         kReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Share s;
        if (!s.disk.mounted()) GTEST_SKIP() << s.disk.reason().toStdString();
        ASSERT_TRUE(s.open());
        c.fault(s);
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(002)\r\n\r\n") + c.cause);
        EXPECT_EQ(s.insert(), 255);
    }
}

TEST(GatewayCause, AScopeGathersTheNoticesAfterTheFault) {
    Share s;
    if (!s.disk.mounted()) GTEST_SKIP() << s.disk.reason().toStdString();
    ASSERT_TRUE(s.open());
    ScriptedDialogs d;
    {
        const dialogs::FaultScope scope(store::failureCause(&s.db));
        // Before the fault, notices come as always.
        d.expect(QStringLiteral("始めます。"));
        dialogs::notice(QStringLiteral("始めます。"));
        EXPECT_EQ(d.shown().size(), 1);
        s.disk.fill();
        EXPECT_EQ(s.insert(), 255);
        dialogs::notice(QString());
        dialogs::notice(QStringLiteral("登録できませんでした。(005)"));
        EXPECT_EQ(d.shown().size(), 1);
        d.expect(QStringLiteral("SQL Error(002)\r\n登録できませんでした。(005)\r\n\r\n") + kFull);
    }
    EXPECT_EQ(d.shown().size(), 2);
    // Outside the scope a failure with no outside cause says only its code.
    d.expect(QStringLiteral("SQL Error(002)"));
    EXPECT_EQ(s.gw.SQL_EXE(QStringLiteral("INSERT INTO no_such_table VALUES (1)")), 255);
}

// The notices of one failed write with the cause of its begin or commit: after all of them in
// one dialog, named once even when the scope around them has found it too; without a cause
// each notice comes as always.
TEST(GatewayCause, TheNoticesOfOneFailureNameTheirCauseOnceAfterThem) {
    const QString busy = QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(002)")).expect(QStringLiteral("削除できませんでした。"));
        dialogs::noticesWithCause({QStringLiteral("SQL Error(002)"), QString(), QStringLiteral("削除できませんでした。")},
                                  QString());
    }
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(002)\r\n削除できませんでした。\r\n\r\n") + busy);
        dialogs::noticesWithCause({QStringLiteral("SQL Error(002)"), QString(), QStringLiteral("削除できませんでした。")},
                                  busy);
        EXPECT_EQ(d.shown().size(), 1);
    }
    ScriptedDialogs d;
    {
        const dialogs::FaultScope scope([] { return kFull; });
        dialogs::notice(QStringLiteral("SQL Error(002)"));
        dialogs::noticesWithCause({QString(), QStringLiteral("登録エラー(R202)")}, kFull);
        EXPECT_TRUE(d.shown().isEmpty());
        d.expect(QStringLiteral("SQL Error(002)\r\n登録エラー(R202)\r\n\r\n") + kFull);
    }
    EXPECT_EQ(d.shown().size(), 1);
}

// Another connection's write named as such whatever code it comes with: every busy code, a
// table locked through a shared cache, and any locked code once a whole wait has passed on it;
// a connection that locks itself out names nothing.
TEST(GatewayCause, AnotherWriteIsNamedByEachOfItsCodes) {
    const QString busy = QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                        "しばらくしてから、もう一度行ってください。");
    const struct {
        int code;
        bool waited;
        QString cause;
    } cases[] = {
        {SQLITE_BUSY, false, busy},          {SQLITE_BUSY_SNAPSHOT, false, busy},
        {SQLITE_BUSY_RECOVERY, false, busy}, {SQLITE_BUSY_TIMEOUT, false, busy},
        {SQLITE_LOCKED_SHAREDCACHE, false, busy}, {SQLITE_LOCKED, true, busy},
        {SQLITE_LOCKED, false, QString()},   {SQLITE_CONSTRAINT, true, QString()},
        {SQLITE_READONLY, true, kReadOnly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::failureCauseOf(c.code, 0, c.waited), c.cause) << c.code << " waited " << c.waited;
}

// A write that waits for a write of another connection on a shared cache, which SQLite reports
// as a locked table, not as a busy file: once the wait gives up, the other write is named.
TEST(GatewayCause, AWaitEndedOnALockedTableNamesTheOtherWrite) {
    testsupport::TempFolder t;
    const QByteArray path = QFile::encodeName(t.file("selvo.qdb"));
    sqlite3* other = nullptr;
    store::Database db;
    ASSERT_EQ(sqlite3_enable_shared_cache(1), SQLITE_OK);
    const bool opened = sqlite3_open(path.constData(), &other) == SQLITE_OK && db.open(t.file("selvo.qdb"));
    sqlite3_enable_shared_cache(0);
    ASSERT_TRUE(opened);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE n (id integer); BEGIN IMMEDIATE; INSERT INTO n VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(store::beginImmediateWaiting(db, 100));
    EXPECT_EQ(db.lastErrorCode() & 0xff, SQLITE_LOCKED);
    EXPECT_EQ(store::waitFailureCause(db),
              QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                             "しばらくしてから、もう一度行ってください。"));
    EXPECT_FALSE(db.inTransaction());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    db.close();
    sqlite3_close(other);
}
