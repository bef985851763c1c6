/*
 * These tests write and read the one-item-per-line list files and compare the raw bytes written.
 * The helpers write Shift-JIS text with CR LF after every item. They report Missing and leave the
 * caller's items untouched when there is no file, and Read and replace the items otherwise, even
 * from an empty file. Honorifics fall back to Joken.LST until KEISYOU.LST exists, file names match
 * regardless of case, and a failed write returns false.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "slip/list_files.h"
#include "temp_folder.h"

using namespace slipfiles;
using testsupport::TempFolder;

namespace {

// The ASSERT only returns from this helper, so the calling test goes on after a failed open.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file comes back as empty bytes, the same as an empty file.
QByteArray readRaw(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Turns UTF-8 literals into a QStringList so the expected items stay readable.
QStringList u(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

}  // namespace

TEST(ListFiles, RoundTripByteExact) {
    TempFolder t;
    // The empty third item must survive as an empty line in both directions.
    const QStringList items = u({"様", "御中", "", "殿"});
    ASSERT_TRUE(writeHonorifics(t.path(), items));
    // 様 CR LF 御中 CR LF CR LF 殿 CR LF in Shift-JIS.
    EXPECT_EQ(readRaw(t.file("KEISYOU.LST")), QByteArray::fromHex("976c0d0a8ce492860d0a0d0a93610d0a"));
    // Filled with "x" beforehand to show that a read replaces the list rather than appending to
    // it.
    QStringList back{QStringLiteral("x")};
    EXPECT_EQ(readHonorifics(t.path(), back), ReadStatus::Read);
    EXPECT_EQ(back, items);

    ASSERT_TRUE(writePersons(t.path(), u({"山田 太郎", "ﾔﾏﾀﾞ"})));
    EXPECT_EQ(readRaw(t.file("Tanto.LST")), QByteArray::fromHex("8e5293632091be98590d0ad4cfc0de0d0a"));
    QStringList persons;
    EXPECT_EQ(readPersons(t.path(), persons), ReadStatus::Read);
    EXPECT_EQ(persons, u({"山田 太郎", "ﾔﾏﾀﾞ"}));
}

TEST(ListFiles, MissingFileLeavesTheItems) {
    TempFolder t;
    // Starts from the form's built-in honorifics, which a missing file leaves as they are.
    QStringList items = formHonorifics();
    EXPECT_EQ(readHonorifics(t.path(), items), ReadStatus::Missing);
    EXPECT_EQ(items, u({"様", "御中", "殿"}));
    QStringList persons = u({"A"});
    EXPECT_EQ(readPersons(t.path(), persons), ReadStatus::Missing);
    EXPECT_EQ(persons, u({"A"}));
}

TEST(ListFiles, EmptyFileClearsTheItems) {
    TempFolder t;
    writeRaw(t.file("Tanto.LST"), "");
    QStringList persons = u({"A", "B"});
    // An empty file that exists counts as Read and clears the items.
    EXPECT_EQ(readPersons(t.path(), persons), ReadStatus::Read);
    EXPECT_TRUE(persons.isEmpty());
    // Writing no item gives an empty file again.
    ASSERT_TRUE(writePersons(t.path(), {}));
    EXPECT_EQ(readRaw(t.file("Tanto.LST")), QByteArray());
}

TEST(ListFiles, EveryLineIsAnItem) {
    TempFolder t;
    // LF-only lines, empty lines and a last line without a line break.
    writeRaw(t.file("Tanto.LST"), "a\n\nb\r\n\r\nc");
    QStringList persons;
    readPersons(t.path(), persons);
    EXPECT_EQ(persons, u({"a", "", "b", "", "c"}));
}

TEST(ListFiles, JokenStandsInUntilKeisyouExists) {
    TempFolder t;
    writeRaw(t.file("Joken.LST"), QByteArray::fromHex("8c4e0d0a93610d0a"));  // 君, 殿
    QStringList items = formHonorifics();
    EXPECT_EQ(readHonorifics(t.path(), items), ReadStatus::Read);
    EXPECT_EQ(items, u({"君", "殿"}));

    // The close writes them to KEISYOU.LST, which is read from then on.
    ASSERT_TRUE(writeHonorifics(t.path(), items));
    EXPECT_EQ(readRaw(t.file("KEISYOU.LST")), QByteArray::fromHex("8c4e0d0a93610d0a"));
    EXPECT_EQ(readRaw(t.file("Joken.LST")), QByteArray::fromHex("8c4e0d0a93610d0a"));
    writeRaw(t.file("Joken.LST"), "other\r\n");
    QStringList again;
    readHonorifics(t.path(), again);
    EXPECT_EQ(again, u({"君", "殿"}));
}

TEST(ListFiles, NamesMatchWithoutRegardToCase) {
    TempFolder t;
    writeRaw(t.file("keisyou.lst"), "a\r\n");
    QStringList items;
    EXPECT_EQ(readHonorifics(t.path(), items), ReadStatus::Read);
    EXPECT_EQ(items, u({"a"}));
    // An existing lowercase file is rewritten in place, with no second file under the upper-case
    // name.
    ASSERT_TRUE(writeHonorifics(t.path(), u({"b"})));
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files), QStringList{QStringLiteral("keisyou.lst")});
    EXPECT_EQ(readRaw(t.file("keisyou.lst")), QByteArray("b\r\n"));
}

TEST(ListFiles, ItemWithALineBreakStaysOneItem) {
    TempFolder t;
    ASSERT_TRUE(COMBO_KAKIDASI(t.path(), QStringLiteral("NKN_BUNRUI.LS2"), u({"振込\r\n手数料", "現金"})));
    QStringList items;
    EXPECT_EQ(COMBO_YOMIKOMI(t.path(), QStringLiteral("NKN_BUNRUI.LS2"), items), ReadStatus::Read);
    // The CR LF inside the first item comes back as two spaces, so the item stays on one line.
    EXPECT_EQ(items, u({"振込  手数料", "現金"}));
}

TEST(ListFiles, WriteFailureIsReported) {
    TempFolder t;
    // The folder does not exist, so the write fails and returns false.
    EXPECT_FALSE(COMBO_KAKIDASI(t.file("missing-folder"), kPersonFile, u({"a"})));
}
