// The parts catalogue files: the last row that counts, the bytes of a saved list, loading,
// the refusals (too many rows, changed on disk, the lock of another PC), the class-name lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "admin/parts_files.h"
#include "lock_stamp.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "thread_switches.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;
using testsupport::voluntarySwitches;

namespace {

// Twelve columns, as each saved line holds twelve fields; 31 rows unless asked otherwise.
StringGrid grid(int rows = 31) { return StringGrid(12, rows); }

// An ASSERT in a void helper ends only the helper, not the calling test.
void write(const TempFolder& t, const QString& name, const QByteArray& bytes) {
    QFile f(t.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// "<missing>" keeps an absent file from matching any expected bytes, empty ones included.
QByteArray read(const TempFolder& t, const QString& name) {
    QFile f(t.file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Only a text in columns 1, 2 or 4 to 7 makes row 5 the last one; columns 3 and 8 to 11 leave
// ENDGYO at 0.
TEST(PartsFiles, LastRowCountsOnlyItsColumns) {
    const struct {
        int col;
        int expected;
    } cases[] = {{1, 5}, {2, 5}, {3, 0}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 0}, {9, 0}, {10, 0}, {11, 0}};
    for (const auto& c : cases) {
        StringGrid g = grid();
        g.setCell(c.col, 5, QStringLiteral("x"));
        EXPECT_EQ(parts::ENDGYO(g), c.expected) << c.col;
    }
}

// A saved list is cp932 with CRLF: each line is renumbered by position, so 9 becomes 1; empty rows
// up to the last counting row are written numbered; fields holding a comma or quote are quoted,
// with inner quotes doubled; row 4 holds only column 8 and is not written.
TEST(PartsFiles, SavedBytesNumberRowsAndWriteEmptyRows) {
    TempFolder t;
    StringGrid g = grid();
    g.setRowCells(1, {QStringLiteral("9"), QString(), QStringLiteral("ボルト"), QString(), QStringLiteral("M6, 20"),
                      QString(), QStringLiteral("本"), QStringLiteral("12"), QStringLiteral("8")});
    g.setCell(2, 3, QStringLiteral("ナット \"六角\""));
    g.setCell(8, 4, QStringLiteral("5"));  // 原単価 alone does not count
    parts::Loaded loaded;
    ScriptedDialogs none;
    EXPECT_EQ(parts::BUHIN_KAKIDASI(g, t.slashed(), 3, 12, loaded), parts::SaveResult::Saved);
    const QByteArray expected = cp932::encode(
        QStringLiteral("1,,ボルト,,\"M6, 20\",,本,12,8,,,\r\n2,,,,,,,,,,,\r\n3,,\"ナット \"\"六角\"\"\",,,,,,,,,\r\n"));
    EXPECT_EQ(read(t, "BUHIN3_12.LST"), expected);
    // The Loaded passed in takes the written bytes, so the next save compares against them.
    EXPECT_EQ(loaded.bytes, expected);
    EXPECT_FALSE(QFileInfo::exists(t.file("__BHN_BUSY__")));
    // Loading gives the rows back, numbered by position.
    StringGrid back = grid(2);
    const parts::Loaded l = parts::SG_YOMIKOMI(back, t.slashed(), 3, 12);
    EXPECT_TRUE(l.existed);
    EXPECT_FALSE(l.trailingEmptyRow);
    // Growing a two-row grid to 4 means a header row plus the three saved rows.
    EXPECT_EQ(back.RowCount(), 4);
    EXPECT_EQ(back.rowCells(1), g.rowCells(1).replaceInStrings(QStringLiteral("9"), QStringLiteral("1")));
    EXPECT_EQ(back.cell(2, 3), "ナット \"六角\"");
}

// The last line holds only its number; that marks trailingEmptyRow, and the next save keeps just
// the six rows with text. The lowercase file name is still found.
TEST(PartsFiles, TrailingEmptyNumberedRowIsDroppedAtTheNextSave) {
    TempFolder t;
    QByteArray file;
    for (int i = 1; i <= 6; ++i) file += QByteArray::number(i) + ",,p" + QByteArray::number(i) + ",,,,,,,,,\r\n";
    file += "7,,,,,,,,,,,\r\n";
    write(t, "buhin1_1.lst", file);
    StringGrid g = grid();
    parts::Loaded l = parts::SG_YOMIKOMI(g, t.slashed(), 1, 1);
    EXPECT_TRUE(l.trailingEmptyRow);
    ScriptedDialogs none;
    EXPECT_EQ(parts::BUHIN_KAKIDASI(g, t.slashed(), 1, 1, l), parts::SaveResult::Saved);
    EXPECT_EQ(files::readLines(t.file("buhin1_1.lst")).size(), 6);
}

// Clearing the only row makes the save delete the file; a new load then reports no file and ENDGYO
// gives 0.
TEST(PartsFiles, EmptiedListIsDeleted) {
    TempFolder t;
    write(t, "BUHIN2_2.LST", "1,,a,,,,,,,,,\r\n");
    StringGrid g = grid();
    parts::Loaded l = parts::SG_YOMIKOMI(g, t.slashed(), 2, 2);
    g.clearRow(1);
    ScriptedDialogs none;
    EXPECT_EQ(parts::BUHIN_KAKIDASI(g, t.slashed(), 2, 2, l), parts::SaveResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(t.file("BUHIN2_2.LST")));
    StringGrid again = grid();
    EXPECT_FALSE(parts::SG_YOMIKOMI(again, t.slashed(), 2, 2).existed);
    EXPECT_EQ(parts::ENDGYO(again), 0);
}

// All 350 rows load, 351 with the header, but the save refuses past 301 and leaves the file byte
// for byte.
TEST(PartsFiles, MoreThan301RowsAreRefusedNotCut) {
    TempFolder t;
    QByteArray file;
    for (int i = 1; i <= 350; ++i) file += QByteArray::number(i) + ",,p,,,,,,,,,\r\n";
    write(t, "BUHIN1_2.LST", file);
    StringGrid g = grid();
    parts::Loaded l = parts::SG_YOMIKOMI(g, t.slashed(), 1, 2);
    EXPECT_EQ(g.RowCount(), 351);
    g.setCell(2, 1, QStringLiteral("changed"));
    ScriptedDialogs d;
    d.expect(QStringLiteral("部品リストは301行までです。\r\n\r\n変更は保存されませんでした。"));
    EXPECT_EQ(parts::BUHIN_KAKIDASI(g, t.slashed(), 1, 2, l), parts::SaveResult::TooManyRows);
    EXPECT_EQ(read(t, "BUHIN1_2.LST"), file);
}

// The save compares the file on disk with the bytes it loaded; any difference refuses the save.
TEST(PartsFiles, AListChangedOnDiskIsNotOverwritten) {
    TempFolder t;
    write(t, "BUHIN1_3.LST", "1,,old,,,,,,,,,\r\n");
    StringGrid mine = grid();
    parts::Loaded l = parts::SG_YOMIKOMI(mine, t.slashed(), 1, 3);
    // Another PC saves first.
    write(t, "BUHIN1_3.LST", "1,,theirs,,,,,,,,,\r\n");
    mine.setCell(2, 1, QStringLiteral("mine"));
    ScriptedDialogs d;
    d.expect(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"));
    EXPECT_EQ(parts::BUHIN_KAKIDASI(mine, t.slashed(), 1, 3, l), parts::SaveResult::ChangedOnDisk);
    // Queued before the second case, which shows the same message.
    d.expect(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"));
    // A list that did not exist when loaded and does now is not overwritten either.
    StringGrid fresh = grid();
    parts::Loaded none = parts::SG_YOMIKOMI(fresh, t.slashed(), 1, 4);
    write(t, "BUHIN1_4.LST", "1,,theirs,,,,,,,,,\r\n");
    fresh.setCell(2, 1, QStringLiteral("mine"));
    EXPECT_EQ(parts::BUHIN_KAKIDASI(fresh, t.slashed(), 1, 4, none), parts::SaveResult::ChangedOnDisk);
    EXPECT_EQ(read(t, "BUHIN1_3.LST"), "1,,theirs,,,,,,,,,\r\n");
    EXPECT_EQ(read(t, "BUHIN1_4.LST"), "1,,theirs,,,,,,,,,\r\n");
}

// Against a young lock the save pauses at least 61 times, then times out without writing and
// leaves the other PC's lock; a lock stamped three seconds ago is taken over and removed after
// saving.
TEST(PartsFiles, LockOfAnotherPc) {
    TempFolder t;
    StringGrid g = grid();
    g.setCell(2, 1, QStringLiteral("a"));
    // A lock just taken stays under three seconds old through the whole wait.
    testsupport::makeYoungLock(t.file("__BHN_BUSY__"));
    {
        parts::Loaded l;
        ScriptedDialogs d;
        d.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
        const qint64 blockedBefore = voluntarySwitches();
        EXPECT_EQ(parts::BUHIN_KAKIDASI(g, t.slashed(), 5, 5, l), parts::SaveResult::TimedOut);
        // Not before its 61 pauses: each one gives the processor up (work done, not time taken).
        EXPECT_GE(voluntarySwitches() - blockedBefore, 61);
        EXPECT_FALSE(QFileInfo::exists(t.file("BUHIN5_5.LST")));
        EXPECT_TRUE(QFileInfo::exists(t.file("__BHN_BUSY__")));
    }
    testsupport::stampAgo(t.file("__BHN_BUSY__"), 3);
    parts::Loaded l;
    ScriptedDialogs none;
    EXPECT_EQ(parts::BUHIN_KAKIDASI(g, t.slashed(), 5, 5, l), parts::SaveResult::Saved);
    EXPECT_FALSE(QFileInfo::exists(t.file("__BHN_BUSY__")));
}

// Only the first 20 names are read; writing those same 20 leaves the 25-line file unwritten, while
// 19 names are written over the same 19, and an empty list writes an empty file.
TEST(PartsFiles, ClassNameLists) {
    TempFolder t;
    QStringList names;
    for (int i = 1; i <= 25; ++i) names << QStringLiteral("分類%1").arg(i);
    ASSERT_TRUE(files::writeLines(t.file("BUMON0.LST"), names));
    EXPECT_EQ(parts::readClassNames(t.slashed(), 0), names.mid(0, 20));
    bool written = true;
    EXPECT_TRUE(parts::writeClassNames(t.slashed(), 0, names.mid(0, 20), &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(files::readLines(t.file("BUMON0.LST")).size(), 25);
    ASSERT_TRUE(files::writeLines(t.file("BUMON3.LST"), names.mid(0, 19)));
    EXPECT_TRUE(parts::writeClassNames(t.slashed(), 3, names.mid(0, 19), &written));
    EXPECT_TRUE(written);
    EXPECT_TRUE(parts::writeClassNames(t.slashed(), 4, {}, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(read(t, "BUMON4.LST"), "");
}

TEST(PartsFiles, PartsFolderFromNetworkFile) {
    TempFolder t;
    EXPECT_EQ(parts::partsFolder(t.slashed()), t.slashed());
    ASSERT_TRUE(files::writeLines(t.file("NETWORK.ixi"), {QStringLiteral("[NETWORK]=/srv/x/selvo.qdb"),
                                                          QStringLiteral("[BUHIN_PATH]=/srv/parts\\")}));
    // The backslash closing [BUHIN_PATH] comes back as a forward slash.
    EXPECT_EQ(parts::partsFolder(t.slashed()), "/srv/parts/");
    EXPECT_EQ(parts::partsListName(3, 12), "BUHIN3_12.LST");
}
