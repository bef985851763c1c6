// Whole-file rewrites on a file system that is full: the old file must stay as it was and the
// write must say it failed, whatever Qt's buffering reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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

