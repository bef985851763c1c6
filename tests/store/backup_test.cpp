/*
 * Checks the backup routines: the file name built from a date and minute, a copy that opens as a
 * sound database with the rows of the moment it was taken, and the "_n" numbering that keeps
 * earlier files when names collide. It also checks moving a file into a folder without replacing
 * anything there, and failures that leave no file. Each backup is opened again through
 * store::Database and queried to prove its content.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "scripted_dialogs.h"
#include "store/backup.h"
#include "store_fixture.h"
#include "temp_folder.h"

using storetest::StoreTest;
using testsupport::ScriptedDialogs;

TEST(Backup, FileNameFromTheMoment) {
    // Seconds are dropped and every field is zero-padded: 09:07:59 gives 09時07分.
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
    // The ".part" file is gone once the backup succeeds.
    EXPECT_FALSE(QFile::exists(target + ".part"));

    store::Database copy;
    ASSERT_TRUE(copy.open(target));
    store::SqlTable t;
    ASSERT_TRUE(copy.query("SELECT kname1 FROM kokyaku ORDER BY kcode", t));
    ASSERT_EQ(t.RowCount(), 2);
    // The 諸口 row that makeSchema creates sorts before customer 1001.
    EXPECT_EQ(t.text(0, 0), "諸口");
    EXPECT_EQ(t.text(1, 0), "株式会社 O'Brien");
    // SQLite's integrity_check returns the single row "ok" for a sound file.
    ASSERT_TRUE(copy.query("PRAGMA integrity_check", t));
    EXPECT_EQ(t.text(0, 0), "ok");

    // A second and a third backup in the same minute keep the first: they take "_2" and "_3".
    copy.close();
    for (int n = 2; n <= 3; ++n) {
        run("INSERT INTO kokyaku (kcode, kname1) VALUES(?, 'x')", {qint64(1000 + n)});
        QString written;
        ASSERT_TRUE(store::backupDatabase(db, target, nullptr, &written));
        EXPECT_EQ(written, folder.file(QStringLiteral("BACKUP/Zepharo販売_2024年04月05日09時07分_%1.Qselvobak").arg(n)));
        ASSERT_TRUE(copy.open(written));
        ASSERT_TRUE(copy.query("SELECT COUNT(*) FROM kokyaku", t));
        // Each copy holds the rows of its own moment: 2 + 1 after the first insert, 2 + 2 after
        // the second.
        EXPECT_EQ(t.text(0, 0), QString::number(n + 1));
        copy.close();
    }
    ASSERT_TRUE(copy.open(target));
    ASSERT_TRUE(copy.query("SELECT COUNT(*) FROM kokyaku", t));
    // The first file is untouched by the later backups, and three files now exist.
    EXPECT_EQ(t.text(0, 0), "2");
    EXPECT_EQ(QDir(folder.file("BACKUP")).entryList(QDir::Files).size(), 3);
}

TEST(Backup, NumberedNames) {
    const char* cases[][3] = {
        {"Zepharo販売_2024年04月05日09時07分.Qselvobak", "1", "Zepharo販売_2024年04月05日09時07分.Qselvobak"},
        {"Zepharo販売_2024年04月05日09時07分.Qselvobak", "2", "Zepharo販売_2024年04月05日09時07分_2.Qselvobak"},
        {"NETWORK_20261214_093000.ixi", "3", "NETWORK_20261214_093000_3.ixi"},
        {"a.b.c", "2", "a.b_2.c"},
        {"plain", "12", "plain_12"},
        {".hidden", "2", ".hidden_2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::numberedName(QString::fromUtf8(c[0]), QByteArray(c[1]).toInt()), QString::fromUtf8(c[2])) << c[0];
}

TEST(Backup, MoveToFreeNameNeverReplaces) {
    testsupport::TempFolder t;
    auto make = [&](const QString& name, const QByteArray& content) {
        QFile f(t.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    auto content = [&](const QString& name) {
        QFile f(t.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    ASSERT_TRUE(QDir(t.path()).mkdir("to"));
    make("to/x.ixi", "first");
    make("to/x_2.ixi", "second");
    make("from1", "third");
    make("from2", "fourth");
    // x.ixi and x_2.ixi are taken, so the first free name is x_3.ixi.
    EXPECT_EQ(store::moveToFreeName(t.file("from1"), t.file("to"), "x.ixi"), t.file("to/x_3.ixi"));
    EXPECT_EQ(store::moveToFreeName(t.file("from2"), t.file("to"), "y.ixi"), t.file("to/y.ixi"));
    EXPECT_EQ(content("to/x.ixi"), "first");
    EXPECT_EQ(content("to/x_2.ixi"), "second");
    EXPECT_EQ(content("to/x_3.ixi"), "third");
    EXPECT_EQ(content("to/y.ixi"), "fourth");
    // The source is gone after a successful move.
    EXPECT_FALSE(QFile::exists(t.file("from1")));
    // A missing source or a missing target folder returns an empty string and moves nothing.
    EXPECT_EQ(store::moveToFreeName(t.file("gone"), t.file("to"), "z.ixi"), QString());
    EXPECT_EQ(store::moveToFreeName(t.file("to/y.ixi"), t.file("missing"), "y.ixi"), QString());
    EXPECT_EQ(content("to/y.ixi"), "fourth");
}

TEST_F(StoreTest, BackupIntoAMissingFolderFails) {
    ScriptedDialogs dlg;
    makeSchema();
    QString error;
    // A missing folder fails with an error text; a Database that was never opened fails and
    // creates no file.
    EXPECT_FALSE(store::backupDatabase(db, folder.file("missing/copy.Qselvobak"), &error));
    EXPECT_FALSE(error.isEmpty());
    store::Database closed;
    EXPECT_FALSE(store::backupDatabase(closed, folder.file("copy.Qselvobak")));
    EXPECT_FALSE(QFile::exists(folder.file("copy.Qselvobak")));
}
