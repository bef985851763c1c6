// Whole-file rewrites on a file system that is full: the old file must stay as it was and the
// write must say it failed, whatever Qt's buffering reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "full_disk.h"
#include "platform/files.h"
#include "platform/keyfile.h"


using FullDiskFiles = testsupport::FullDiskTest;

TEST_F(FullDiskFiles, AFailedRewriteKeepsTheOldBytesAndLeavesNoTemporaryFile) {
    const QByteArray old = "[NETWORK]=/srv/share/selvo.qdb\r\n[BUHIN_PATH]=/srv/share/\r\n";
    ASSERT_TRUE(files::writeWhole(disk.file("NETWORK.ixi"), old));
    disk.fill();
    // Small and large: a small write is only buffered by Qt, a large one reaches the disk at once.
    for (const QByteArray& now : {QByteArray("[NETWORK]=/x\r\n"), QByteArray(200000, 'y')}) {
        EXPECT_FALSE(files::writeWhole(disk.file("NETWORK.ixi"), now)) << now.size();
        EXPECT_EQ(disk.read("NETWORK.ixi"), old);
    }
    EXPECT_FALSE(files::writeLines(disk.file("NETWORK.ixi"), {QStringLiteral("[NETWORK]=/y")}));
    EXPECT_FALSE(keyfile::write(disk.path(), QStringLiteral("NETWORK.ixi"), {{QStringLiteral("[NETWORK]="), "/z"}}));
    EXPECT_EQ(disk.read("NETWORK.ixi"), old);
    // A new file is not created empty either.
    EXPECT_FALSE(files::writeWhole(disk.file("NEW.ixi"), "[A]=1\r\n"));
    EXPECT_EQ(disk.entries(), QStringList({".filler", "NETWORK.ixi"}));
    // With space again the same write goes through.
    disk.unfill();
    EXPECT_TRUE(files::writeWhole(disk.file("NETWORK.ixi"), "[NETWORK]=/x\r\n"));
    EXPECT_EQ(disk.read("NETWORK.ixi"), "[NETWORK]=/x\r\n");
}


// A failed rewrite tells why in plain words: a full disk, a read-only folder or one that is gone.
TEST_F(FullDiskFiles, AFailedRewriteNamesItsCause) {
    const QString file = disk.file("PRINT.ixi");
    ASSERT_TRUE(files::writeWhole(file, "[A]=1\r\n"));
    disk.fill();
    EXPECT_FALSE(files::writeWhole(file, QByteArray(100000, 'x')));
    EXPECT_EQ(files::writeFailureCause(file), QStringLiteral("ディスクの空き容量が足りないため、ファイルに書き込めませんでした。"));
    disk.unfill();
    // Some room left, but less than the file needs: the error of the write tells.
    disk.fill();
    QFile::resize(disk.file(".filler"), QFileInfo(disk.file(".filler")).size() - 8192);
    EXPECT_FALSE(files::writeWhole(file, QByteArray(100000, 'x')));
    EXPECT_EQ(files::writeFailureCause(file), QStringLiteral("ディスクの空き容量が足りないため、ファイルに書き込めませんでした。"));
    disk.unfill();
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_FALSE(files::writeWhole(file, "[A]=2\r\n"));
    EXPECT_EQ(files::writeFailureCause(file), QStringLiteral("フォルダが読み取り専用のため、ファイルに書き込めませんでした。"));
    EXPECT_EQ(disk.read("PRINT.ixi"), "[A]=1\r\n");
    const QString gone = disk.file("gone/PRINT.ixi");
    EXPECT_FALSE(files::writeWhole(gone, "[A]=2\r\n"));
    EXPECT_EQ(files::writeFailureCause(gone), QStringLiteral("フォルダが見つかりません。共有フォルダへの接続を確認してください。"));
}
