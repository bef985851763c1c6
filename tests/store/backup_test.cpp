#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "scripted_dialogs.h"
#include "store/backup.h"
#include "store_fixture.h"

using storetest::StoreTest;
using testsupport::ScriptedDialogs;

TEST(Backup, FileNameFromTheMoment) {
    EXPECT_EQ(store::backupFileName(QDateTime(QDate(2024, 4, 5), QTime(9, 7, 59))),
              "Zepharo販売_2024年04月05日09時07分.Qselvobak");
    EXPECT_EQ(store::backupFileName(QDateTime(QDate(2011, 12, 31), QTime(23, 59))),
              "Zepharo販売_2011年12月31日23時59分.Qselvobak");
}

TEST(Backup, LibraryIsUsable) { EXPECT_TRUE(store::sqliteLibraryUsable()); }

TEST_F(StoreTest, BackupMakesAReadableCopy) {
    ScriptedDialogs dlg;
    makeSchema();
    run("INSERT INTO kokyaku (kcode, kname1) VALUES(1001, ?)", {QString("株式会社 O'Brien")});
    ASSERT_TRUE(QDir(folder.path()).mkpath("BACKUP"));
    const QString target = folder.file("BACKUP/" + store::backupFileName(QDateTime(QDate(2024, 4, 5), QTime(9, 7))));
    QString error;
    ASSERT_TRUE(store::backupDatabase(db, target, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(target + ".part"));

    store::Database copy;
    ASSERT_TRUE(copy.open(target));
    store::SqlTable t;
    ASSERT_TRUE(copy.query("SELECT kname1 FROM kokyaku ORDER BY kcode", t));
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.text(0, 0), "諸口");
    EXPECT_EQ(t.text(1, 0), "株式会社 O'Brien");
    ASSERT_TRUE(copy.query("PRAGMA integrity_check", t));
    EXPECT_EQ(t.text(0, 0), "ok");

    // A second backup replaces the first.
    run("INSERT INTO kokyaku (kcode, kname1) VALUES(1002, 'x')");
    copy.close();
    ASSERT_TRUE(store::backupDatabase(db, target));
    ASSERT_TRUE(copy.open(target));
    ASSERT_TRUE(copy.query("SELECT COUNT(*) FROM kokyaku", t));
    EXPECT_EQ(t.text(0, 0), "3");
}

TEST_F(StoreTest, BackupIntoAMissingFolderFails) {
    ScriptedDialogs dlg;
    makeSchema();
    QString error;
    EXPECT_FALSE(store::backupDatabase(db, folder.file("missing/copy.Qselvobak"), &error));
    EXPECT_FALSE(error.isEmpty());
    store::Database closed;
    EXPECT_FALSE(store::backupDatabase(closed, folder.file("copy.Qselvobak")));
    EXPECT_FALSE(QFile::exists(folder.file("copy.Qselvobak")));
}
