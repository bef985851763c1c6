/*
 * Tests for keyfile and cp932. INI_IN returns the text after the key on the first line that
 * contains it. The value is taken unchanged up to the line end and cut to 200 bytes without
 * splitting a double-byte character. A missing file or key gives an empty string, and the file
 * name is matched without case. write stores key and value pairs in order as cp932 text with CRLF
 * line ends.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "temp_folder.h"

using testsupport::TempFolder;

namespace {
// Writes the bytes exactly as given, so each test controls line ends and encoding. A failing
// ASSERT here leaves only this helper, not the test.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(KeyFile, FirstLineContainingKeyWins) {
    TempFolder t;
    writeRaw(t.file("SET2.ixi"), "[A5]=1\r\n[A5]=0\r\n");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "SET2.ixi", "[A5]="), "1");
}

TEST(KeyFile, KeyFoundInsideAnotherValue) {
    TempFolder t;
    // The key is matched anywhere in a line, so "[Y]=" inside the first line's value wins over the
    // line that starts with it.
    writeRaw(t.file("K.ixi"), "[X]=a[Y]=inner\r\n[Y]=outer\r\n");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "K.ixi", "[Y]="), "inner");
}

TEST(KeyFile, ValueUntrimmedAndCutAt200Bytes) {
    TempFolder t;
    QByteArray longValue(250, 'x');
    writeRaw(t.file("K.ixi"), "[S]=  padded  \r\n[L]=" + longValue + "\r\n");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "K.ixi", "[S]="), "  padded  ");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "K.ixi", "[L]=").size(), 200);
}

TEST(KeyFile, CutNeverSplitsDoubleByteCharacter) {
    TempFolder t;
    // 199 single bytes then a double-byte character: only 199 bytes fit.
    QByteArray v(199, 'a');
    v += cp932::encode(QStringLiteral("愛"));
    writeRaw(t.file("K.ixi"), "[K]=" + v + "\r\n");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "K.ixi", "[K]=").size(), 199);
}

TEST(KeyFile, MissingFileOrKeyGivesEmpty) {
    TempFolder t;
    EXPECT_EQ(keyfile::INI_IN(t.path(), "none.ixi", "[A]="), "");
    writeRaw(t.file("K.ixi"), "[A]=1\r\n");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "K.ixi", "[B]="), "");
}

TEST(KeyFile, Cp932KeysAndValues) {
    TempFolder t;
    writeRaw(t.file("PRINT.ixi"), cp932::encode(QStringLiteral("[納品書]=納　品　書\r\n")));
    EXPECT_EQ(keyfile::INI_IN(t.path(), "PRINT.ixi", QStringLiteral("[納品書]=")), QStringLiteral("納　品　書"));
}

TEST(KeyFile, WriteIsCp932WithCrLfInOrder) {
    TempFolder t;
    ASSERT_TRUE(keyfile::write(t.path(), "PRINT24.ixi", {{"[ORIENT]=", "0"}, {"[PRINTER]=", "-1"}, {"[PAPER]=", "9"}}));
    QFile f(t.file("PRINT24.ixi"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[ORIENT]=0\r\n[PRINTER]=-1\r\n[PAPER]=9\r\n"));
}

TEST(KeyFile, FileNameMatchedWithoutCase) {
    TempFolder t;
    writeRaw(t.file("network.IXI"), "[NETWORK]=/x/selvo.qdb\r\n");
    EXPECT_EQ(keyfile::INI_IN(t.path(), "NETWORK.ixi", "[NETWORK]="), "/x/selvo.qdb");
}

TEST(Cp932, YenIsBackslashAndLengthsInBytes) {
    EXPECT_EQ(cp932::encode(QStringLiteral("\\")), QByteArray("\x5c"));
    EXPECT_EQ(cp932::decode(QByteArray("\x5c")), QStringLiteral("\\"));
    // Four half-width katakana at one byte each plus two kanji at two bytes each: 4 + 4 = 8.
    EXPECT_EQ(cp932::byteLength(QStringLiteral("ｼｮｸﾁ諸口")), 8);
    // "a" is 1 byte; adding 諸 would make 3, over the limit of 2, so only "a" is kept.
    EXPECT_EQ(cp932::leftBytes(QStringLiteral("a諸口"), 2), QStringLiteral("a"));
}
