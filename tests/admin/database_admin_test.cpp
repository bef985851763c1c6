// The database reset and restore of the settings window: questions, the refusal while the
// file is in use, the backup made first, the files removed, the restored data; the fiscal
// year's registration on a share this PC may only read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "admin/database_admin.h"
#include "admin_fixture.h"
#include "full_disk.h"
#include "scripted_dialogs.h"
#include "store/backup.h"
#include "store/gateway.h"
#include "store/schema.h"

using testsupport::ScriptedDialogs;

namespace {

// The first and second questions of the database reset, in the order they are asked.
const QString kAsk1 = QStringLiteral("データベースを削除します。\r\n\r\n販売・入金・顧客データは全て削除されます。\r\n\r\n実行します。");
const QString kAsk2 = QStringLiteral("本当に削除しますか？");

class DatabaseAdminTest : public admintest::AdminTest {
protected:
    // Wires the command to the fixture. closeDatabase closes the fixture's connection, terminate
    // only counts, and chooseBackupFile records the folder it is offered and returns chosen.
    dbadmin::ProgramLinks links() {
        dbadmin::ProgramLinks p;
        p.db = &db;
        p.dbPath = path;
        p.settingsFolder = folder.slashed();
        p.closeDatabase = [this] { return db.close(); };
        p.terminate = [this] { ++terminated; };
        p.chooseBackupFile = [this](const QString& start) {
            startFolder = start;
            return chosen;
        };
        return p;
    }
    // The backups made so far, found by their extension in the settings folder's BACKUP subfolder.
    QStringList backups() { return QDir(folder.file("BACKUP")).entryList({QStringLiteral("*.Qselvobak")}); }
    // The refusal shown while the file is in use; it names the database path.
    QString inUse() {
        return QStringLiteral("データベースを初期化できませんでした。\r\n\r\n[ ") + path +
               QStringLiteral(" ]\r\n\r\nデータベースを共有している場合は他の接続は閉じてください。");
    }
    int terminated = 0;
    QString chosen, startFolder;
};

}  // namespace

TEST_F(DatabaseAdminTest, ResetAsksTwiceAndNoDeletesNothing) {
    for (int answer : {1, 2}) {
        ScriptedDialogs d;
        // Round 1 declines the first question; round 2 accepts it with 6 and declines the second
        // with 7.
        d.expect(kAsk1, answer == 1 ? 7 : 6);
        if (answer == 2) d.expect(kAsk2, 7);
        dbadmin::SpeedButton22Click(links());
    }
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(terminated, 0);
}

TEST_F(DatabaseAdminTest, ResetBacksUpThenRemovesTheFilesAndEnds) {
    run(QStringLiteral("INSERT INTO kokyaku (kcode, kname1) VALUES (1001, '残す顧客')"));
    // An empty journal beside the database, to show that the reset removes it too.
    QFile journal(path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    {
        ScriptedDialogs d;
        d.expect(kAsk1).expect(kAsk2).expect(QStringLiteral("販売管理を終了します。"));
        dbadmin::SpeedButton22Click(links());
    }
    // The reset closes the connection, removes the database and its journal, calls terminate once
    // and leaves one backup that still holds the customer row.
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(backups().first().startsWith(QStringLiteral("Zepharo販売_")));
    store::Database copy;
    ASSERT_TRUE(copy.open(folder.file("BACKUP/") + backups().first()));
    store::SqlTable t;
    ASSERT_TRUE(copy.query(QStringLiteral("SELECT kname1 FROM kokyaku WHERE kcode=1001"), t));
    EXPECT_EQ(t.text(0, 0), "残す顧客");
}

TEST_F(DatabaseAdminTest, ResetRefusedWhileAnotherConnectionUsesTheFile) {
    // Another connection in the middle of a read holds a lock on the file.
    store::Database other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN")));
    store::SqlTable t;
    ASSERT_TRUE(other.query(QStringLiteral("SELECT COUNT(*) FROM kokyaku"), t));
    {
        ScriptedDialogs d;
        d.allowOpenWork();  // `other` stands for another installation reading the file
        d.expect(kAsk1).expect(kAsk2).expect(inUse());
        dbadmin::SpeedButton22Click(links());
    }
    // Releases the read lock, so only the busy folder below blocks the second attempt.
    other.exec(QStringLiteral("ROLLBACK"));
    // A save of another installation in progress.
    QDir().mkpath(folder.file("__BUSY__"));
    {
        ScriptedDialogs d;
        d.expect(kAsk1).expect(kAsk2).expect(inUse());
        dbadmin::SpeedButton22Click(links());
    }
    // After both refusals the database is still open and present, with no backup and no
    // termination.
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(terminated, 0);
}

TEST_F(DatabaseAdminTest, RestoreChecksTheFileBacksUpAndReplacesTheData) {
    run(QStringLiteral("INSERT INTO kokyaku (kcode, kname1) VALUES (1001, '古い')"));
    const QString good = folder.file("good.Qselvobak");
    // The backup holds the old name; the update below makes the live data differ from it.
    ASSERT_TRUE(store::backupDatabase(db, good));
    run(QStringLiteral("UPDATE kokyaku SET kname1='新しい' WHERE kcode=1001"));
    // Not a database, and a database without the program's tables: refused.
    QFile bad(folder.file("bad.Qselvobak"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database at all, just text that is long enough to be looked at");
    bad.close();
    {
        // Scoped so that this connection closes before restore opens the file. The file has only
        // seq1, none of the program's other tables.
        store::Database other;
        ASSERT_TRUE(other.open(folder.file("empty.Qselvobak")));
        ASSERT_TRUE(other.exec(QStringLiteral("CREATE TABLE seq1 (num integer)")));
    }
    for (const char* name : {"bad.Qselvobak", "empty.Qselvobak"}) {
        chosen = folder.file(QString::fromUtf8(name));
        ScriptedDialogs d;
        d.expect(QStringLiteral("バックアップファイルとして読み込めませんでした。\r\n\r\n[ ") + chosen + QStringLiteral(" ]"));
        dbadmin::restore(links());
    }
    // The file chooser is offered the settings folder's BACKUP subfolder.
    EXPECT_EQ(startFolder, folder.slashed() + QStringLiteral("BACKUP"));
    // The refused files left the live data untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT kname1 FROM kokyaku WHERE kcode=1001")), "新しい");
    chosen = good;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("バックアップを復元します。\r\n\r\n現在のデータは『 BACKUP 』フォルダに保存してから置き換えます。\r\n\r\n実行しますか？"))
            .expect(QStringLiteral("復元しました。\r\n\r\n販売管理を終了します。"));
        dbadmin::restore(links());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT kname1 FROM kokyaku WHERE kcode=1001")), "古い");
    EXPECT_EQ(terminated, 1);
    // The restore first saves the current data, with the new name, as one backup, then puts in the
    // old name.
    ASSERT_EQ(backups().size(), 1);
    store::Database copy;
    ASSERT_TRUE(copy.open(folder.file("BACKUP/") + backups().first()));
    store::SqlTable t;
    ASSERT_TRUE(copy.query(QStringLiteral("SELECT kname1 FROM kokyaku WHERE kcode=1001"), t));
    EXPECT_EQ(t.text(0, 0), "新しい");
}

// A fiscal start that cannot be stored: the failed statement's notice and the command's own come
// after the rollback, while another installation can write; the stored start stays.
TEST_F(DatabaseAdminTest, FiscalStartThatCannotBeStoredIsSaidAfterTheRollback) {
    run(QStringLiteral("DELETE FROM kaisi_date"));
    run(QStringLiteral("INSERT INTO kaisi_date VALUES (0)"));
    // Every insert into kaisi_date aborts, so the new start cannot be stored.
    run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON kaisi_date BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    store::Database other;  // another installation, which does not wait for the file
    ASSERT_TRUE(other.open(path));
    QStringList seen;
    ScriptedDialogs d;
    d.expect(QStringLiteral("SQL Error(002)")).expect(QStringLiteral("登録できませんでした。(02)"));
    d.whenShown([&](const dialogs::Request& r) {
        // At each dialog the other connection tries a write. With no waiting, it can commit only
        // if this connection's transaction has already ended.
        const bool ok = other.exec("BEGIN IMMEDIATE TRANSACTION") &&
                        other.exec("INSERT INTO meisai_bangou VALUES (null, 'dummy')") && other.exec("COMMIT");
        // Ends any write left open by a failed step, so the next dialog's attempt starts clean.
        if (other.inTransaction()) other.exec("ROLLBACK");
        seen << r.message + (ok ? QStringLiteral(": the other committed") : QStringLiteral(": ") + other.lastError());
    });
    int registered = 0;
    dbadmin::FiscalLinks l;
    l.registered = [&](qint64) { ++registered; };
    // The command reports failure, and the registered callback never runs.
    EXPECT_FALSE(dbadmin::SpeedButton20Click(gw, QDate(2025, 4, 1), l));
    EXPECT_EQ(seen.join("\n").toStdString(),
              "SQL Error(002): the other committed\n登録できませんでした。(02): the other committed");
    EXPECT_EQ(registered, 0);
    // The single stored start of 0 is unchanged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(date) FROM kaisi_date")), "0");
}

// The fiscal year registered on a database folder this PC may only read: the statement's
// notice, the registration's and the cause, in one dialog shown once the transaction has
// ended; the stored start stays as it was.
TEST(FiscalYearOnAReadOnlyShare, SaysItsNoticesAndTheCauseOnceAfterTheTransaction) {
    testsupport::FullDisk share(4096);
    // Skipped, with the helper's reason, where its volume cannot be mounted.
    if (!share.mounted()) GTEST_SKIP() << share.reason().toStdString();
    const QString path = share.file("selvo.qdb");
    store::Database db;
    store::SqlGateway gw(&db, QStringLiteral("SET"));
    {
        ASSERT_TRUE(db.open(path));
        // Setting up the database must show no dialogs.
        ScriptedDialogs none;
        ASSERT_TRUE(store::SYOKIKA(gw, path));
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE kaisi_date SET date=0")));
        ASSERT_TRUE(db.close());
    }
    // The folder becomes read-only only after the database is created and closed.
    ASSERT_TRUE(share.makeReadOnly());
    ASSERT_TRUE(db.open(path));
    QStringList shown, inTransaction;
    // Answers 6 to every dialog and records both all messages and those shown during a
    // transaction.
    const dialogs::Handler previous = dialogs::setHandler([&](const dialogs::Request& r) {
        shown << r.message;
        if (db.inTransaction()) inTransaction << r.message;
        return 6;
    });
    EXPECT_FALSE(dbadmin::SpeedButton20Click(gw, QDate(2024, 4, 1), {}));
    // Puts back the handler that was active before the test.
    dialogs::setHandler(previous);
    // A single dialog joins the statement's notice, the registration's notice and the cause.
    EXPECT_EQ(shown, QStringList{QStringLiteral("SQL Error(002)\r\n登録できませんでした。(02)\r\n\r\n"
                                                "データベースのフォルダが読み取り専用のため、書き込めませんでした。")});
    EXPECT_TRUE(inTransaction.isEmpty()) << inTransaction.join('|').toStdString();
    store::SqlTable t;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT group_concat(date) FROM kaisi_date"), t));
    EXPECT_EQ(t.text(0, 0), "0");
    db.close();
}
