/*
 * Tests how old-format files are read for conversion. It covers how a file's extension picks its
 * layout, how date text is normalised and turned into a date, and what the invoice and estimate
 * layouts yield. It also covers how damaged or missing files are refused with their name, which
 * settings and parts-list names are recognised and what name a converted settings file gets, and
 * that a copy never overwrites its own source. Most tests run a table of cases through one call
 * and tag each expectation with the input, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "admin/conversion_files.h"
#include "conversion_test_files.h"
#include "temp_folder.h"

using namespace conversion;
using testsupport::TempFolder;

// Only the exact, lower-case extension counts. ".419.bak" and upper-case ".QVM" give None, and a
// folder ending in a known extension never changes the kind of the file inside it.
TEST(ConversionFiles, KindComesFromTheExtensionAlone) {
    const struct {
        const char* path;
        OldKind kind;
    } cases[] = {
        {"/data/a.419", OldKind::Invoice419},
        {"/data/a.321", OldKind::Invoice321},
        {"/old.321/a.419", OldKind::Invoice419},  // a folder name never picks the layout
        {"/old.419/a.321", OldKind::Invoice321},
        {"/data/a.419.bak", OldKind::None},
        {"/data/a.qvm", OldKind::EstimateQvm},
        {"/data/a.115", OldKind::Estimate115},
        {"/data/a.QVM", OldKind::None},
        {"/data/a419", OldKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(ConversionFiles, DateTextIsNormalisedAndConverted) {
    // A fixed "today" is passed to parseOldDate so the results do not depend on the day the test
    // runs. Against it, the two-digit year 21 becomes 2021 and 80 becomes 1980.
    const QDate today(2026, 12, 14);
    const struct {
        const char* text;
        const char* normalised;
        // An empty QDate means "no date". The cases show that hyphens and full stops between three
        // parts become slashes, while "2009.1" with only two parts is left as it is and gives no
        // date. An impossible day (02/30) and a three-digit year also give no date.
        QDate date;
    } cases[] = {
        {"2009-01-15", "2009/01/15", QDate(2009, 1, 15)},
        {"21.1.5", "21/1/5", QDate(2021, 1, 5)},
        {"2009.1", "2009.1", QDate()},
        {"2009/01/15", "2009/01/15", QDate(2009, 1, 15)},
        {"21-1-5", "21/1/5", QDate(2021, 1, 5)},
        {"80/12/31", "80/12/31", QDate(1980, 12, 31)},
        {"2009/02/30", "2009/02/30", QDate()},
        {"", "", QDate()},
        {"昨日", "昨日", QDate()},
        {"209/1/1", "209/1/1", QDate()},
    };
    for (const auto& c : cases) {
        const QString n = normaliseDateText(QString::fromUtf8(c.text));
        EXPECT_EQ(n, QString::fromUtf8(c.normalised)) << c.text;
        const auto d = parseOldDate(n, today);
        // value_or(QDate()) turns a refused date into the null QDate the table uses for "no date".
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
}

TEST(ConversionFiles, InvoiceLayouts) {
    TempFolder t;
    // Both files get the same lines, so every difference between the two results comes from the
    // extension alone.
    const QStringList lines = convtest::invoice(QStringLiteral("山田商店"), QStringLiteral("2009-01-15"),
                                                {QStringLiteral("9,,ボルト,,M6,2,本,100,60,,,"), QStringLiteral("")},
                                                QStringLiteral("本店"), QStringLiteral("100-0001"), QStringLiteral("1"));
    convtest::writeOld(t.file("a.419"), lines);
    convtest::writeOld(t.file("a.321"), lines);

    const auto full = readInvoice(t.file("a.419"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->NAME1, "山田商店");
    EXPECT_EQ(full->ADD1, "東京都千代田区");
    EXPECT_EQ(full->ADD2, "1-2-3");
    EXPECT_EQ(full->YUBIN, "100-0001");
    EXPECT_EQ(full->date, "2009-01-15");
    EXPECT_EQ(full->NAME2, "本店");
    EXPECT_EQ(full->KEISYOU, "御中");
    EXPECT_EQ(full->Tel, "03-1234-5678");
    EXPECT_EQ(full->taxMode, 1);
    EXPECT_EQ(full->Tanto, "佐藤");
    EXPECT_EQ(full->OLD_NUM, "A-77");
    // The empty line written after the first row is kept as an empty row, so the two lines written
    // come back as two rows.
    EXPECT_EQ(full->rows, (QStringList{"9,,ボルト,,M6,2,本,100,60,,,", ""}));

    // The short layout fills neither address, postal code, name 2, honorific nor tax mode.
    const auto brief = readInvoice(t.file("a.321"));
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->NAME1, "山田商店");
    EXPECT_EQ(brief->ADD1, "");
    EXPECT_EQ(brief->ADD2, "");
    EXPECT_EQ(brief->YUBIN, "");
    EXPECT_EQ(brief->NAME2, "");
    EXPECT_EQ(brief->KEISYOU, "");
    // taxMode is optional, so EXPECT_FALSE checks that it has no value at all, which is not the
    // same as a mode of 0.
    EXPECT_FALSE(brief->taxMode);
    EXPECT_EQ(brief->Tel, "03-1234-5678");
    EXPECT_EQ(brief->Tanto, "佐藤");
}

TEST(ConversionFiles, InvoiceTaxModes) {
    TempFolder t;
    const struct {
        const char* line;
        std::optional<int> mode;
    } cases[] = {{"0", 0}, {"", 0}, {"1", 1}, {"2", 2}, {"3", std::nullopt}, {"外税", std::nullopt}};
    for (const auto& c : cases) {
        // The same file name is rewritten on each pass, so each read sees only that case's tax
        // line.
        convtest::writeOld(t.file("t.419"), convtest::invoice("A", "2009/1/1", {}, "", "", QString::fromUtf8(c.line)));
        const auto v = readInvoice(t.file("t.419"));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->taxMode, c.mode) << c.line;
    }
}

TEST(ConversionFiles, EstimateModesAndRows) {
    TempFolder t;
    const QStringList rows{QStringLiteral("7,A,f2,f3,f4,f5,f6,品名,1,寸法,3,個,500,300,extra"), QStringLiteral("1,B,x,x,x,x,x,短い")};
    const struct {
        const char* file;
        const char* l15;
        const char* l16;
        const char* l18;
        int tax;
        int rounding;
    } cases[] = {
        {"e.qvm", "0", "0", "2", 0, 2},
        {"e.qvm", "1", "0", "1", 1, 1},
        {"e.qvm", "1", "1", "abc", 2, 0},  // line 16 goes before line 15; text counts as 0
        {"e.115", "0", "1", "7", 2, 7},
    };
    for (const auto& c : cases) {
        const bool is115 = QString::fromUtf8(c.file).endsWith(".115");
        convtest::writeOld(t.file(c.file), convtest::estimate("見積先", c.l15, c.l16, c.l18, rows, is115));
        const auto v = readEstimate(t.file(c.file));
        ASSERT_TRUE(v) << c.file;
        EXPECT_EQ(v->NAME1, "見積先");
        EXPECT_EQ(v->taxMode, c.tax) << c.file << c.l15 << c.l16;
        EXPECT_EQ(v->rounding, c.rounding);
        ASSERT_EQ(v->rows.size(), 2) << c.file;
        // Fields 0 and 1 are kept, fields 2 to 6 are skipped, and fields 7 to 13 follow. "extra"
        // at field 14 is dropped.
        EXPECT_EQ(v->rows[0], (QStringList{"7", "A", "品名", "1", "寸法", "3", "個", "500", "300"}));
        // A short row is padded with empty strings up to the same nine cells.
        EXPECT_EQ(v->rows[1], (QStringList{"1", "B", "短い", "", "", "", "", "", ""}));
    }
}

// Truncated, empty, random and missing files: never a crash, a read past the end or half a
// result; a file that is no text is refused with its name.
TEST(ConversionFiles, DamagedFilesAreReadSafely) {
    TempFolder t;
    // A valid one-row invoice, encoded as the old files are: CP932 with CRLF line ends. The cases
    // below are cut from it.
    const QByteArray full = [] {
        QByteArray b;
        for (const QString& l : convtest::invoice("山田", "2009/1/1", {"1,,品,,,1,,100,,,,"})) b += cp932::encode(l) + "\r\n";
        return b;
    }();
    QByteArray random(4096, '\0');
    // The fixed seed gives the same bytes on every run. Byte 100 is then forced to zero, so the
    // data surely holds a zero byte whatever the generator produced.
    QRandomGenerator gen(23);
    for (char& ch : random) ch = char(gen.bounded(256));
    random[100] = '\0';
    const struct {
        const char* name;
        QByteArray bytes;
        bool readable;
        int rows;
    } cases[] = {
        {"empty", QByteArray(), true, 0},
        {"header cut", full.left(full.indexOf("2009")), true, 0},
        {"mid character", full.left(3), true, 0},  // a double-byte character cut in two
        {"no final line break", full.left(full.size() - 2), true, 1},
        {"random", random, false, 0},
    };
    for (const char* ext : {".419", ".321", ".qvm", ".115"}) {
        for (const auto& c : cases) {
            const QString path = t.file(QString::fromUtf8(c.name) + QString::fromUtf8(ext));
            convtest::writeBytes(path, c.bytes);
            QString error;
            // The reader is chosen the same way for every path: isInvoice(kindOf(path)) sends
            // invoice extensions to readInvoice and the rest to readEstimate.
            const bool invoice = isInvoice(kindOf(path));
            const bool ok = invoice ? readInvoice(path, &error).has_value() : readEstimate(path, &error).has_value();
            EXPECT_EQ(ok, c.readable) << c.name << ext;
            EXPECT_EQ(error, c.readable ? QString() : QStringLiteral("[ ") + QString::fromUtf8(c.name) + ext +
                                                           QStringLiteral(" ] は読み込めませんでした。"))
                << c.name << ext;
            // Row counts are only checked for invoices. The estimate cases check only whether the
            // file is read and what error it gives.
            if (invoice && c.readable) {
                EXPECT_EQ(readInvoice(path)->rows.size(), c.rows) << c.name << ext;
            }
        }
        QString error;
        const QString missing = t.file(QStringLiteral("missing") + QString::fromUtf8(ext));
        // A file that does not exist is refused with the same "[ name ] は読み込めませんでした。" message,
        // under each extension.
        const bool ok = isInvoice(kindOf(missing)) ? readInvoice(missing, &error).has_value()
                                                   : readEstimate(missing, &error).has_value();
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, QStringLiteral("[ missing") + ext + QStringLiteral(" ] は読み込めませんでした。"));
    }
}

TEST(ConversionFiles, SettingsFileNames) {
    const struct {
        const char* name;
        bool settings;
        const char* converted;
    } cases[] = {
        {"print.ini", true, "print.ixi"},
        {"PRINT.INI", true, "PRINT.ixi"},
        {"PRINT2.INI", true, "PRINT2.ixi"},
        {"Panti.Ini", true, "Panti.ixi"},
        {"36GYO_YOHAKU.INI", true, "36GYO_YOHAKU.ixi"},
        {"HATTYU.INI", true, "HATTYU.ixi"},
        {"SASIDASI.INI", true, "SASIDASI.ixi"},
        {"SEIKYUU.INI", true, "SEIKYUU.ixi"},
        {"YUBIN.INI", true, "YUBIN.ixi"},
        {"ZEI_TEXT.INI", true, "ZEI_TEXT.ixi"},
        {"PAPER.INI", true, "PAPER.ixi"},
        {"_PRINT2.INI", true, "_PRINT2.ixi"},
        {"3_PRINT2.INI", true, "3_PRINT2.ixi"},
        {"sel_a.ini", true, "sel_a.ixi"},
        {"LASER.PRN", true, "LASER.PRN"},
        {"KEISYOU.LST", true, "KEISYOU.LST"},
        {"tanto.lst", true, "tanto.lst"},
        {"DIRLIST.INI", false, "DIRLIST.ixi"},
        {"NETWORK.INI", false, "NETWORK.ixi"},
        {"SET2.INI", false, "SET2.ixi"},
        {"USED_TIME.INI", false, "USED_TIME.ixi"},
        {"DESKTOP.INI", false, "DESKTOP.ixi"},
        {"BUMON1.LST", false, "BUMON1.LST"},
        {"PRINT.BAK", false, "PRINT.BAK"},
        {"memo.txt", false, "memo.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSettingsFile(QString::fromUtf8(c.name)), c.settings) << c.name;
        EXPECT_EQ(convertedSettingsName(QString::fromUtf8(c.name)), QString::fromUtf8(c.converted)) << c.name;
    }
    // Protected names are matched in any case, including "set2.IXI" and "print.bak".
    for (const char* n : {"NETWORK.ixi", "set2.IXI", "USED_TIME.ixi", "print.bak"}) EXPECT_TRUE(isProtectedName(n)) << n;
    EXPECT_FALSE(isProtectedName("PRINT.ixi"));
    // A parts list is a BUMON<n> or BUHIN<n>_<n> name ending in ".LST" in any case. A prefix
    // before the name, or another extension, makes it no parts list.
    for (const char* n : {"BUMON1.LST", "buhin1_2.lst", "Bumon0.Lst"}) EXPECT_TRUE(isPartsListFile(n)) << n;
    for (const char* n : {"memo.lst", "BUMON1.TXT", "XBUHIN.LST"}) EXPECT_FALSE(isPartsListFile(n)) << n;
}

TEST(ConversionFiles, CopyNeverTouchesTheSourceItself) {
    TempFolder t;
    QDir(t.path()).mkdir("sub");
    convtest::writeBytes(t.file("a.LST"), "abc");
    convtest::writeBytes(t.file("b.LST"), "old");
    // link.LST is a symbolic link to a.LST, so copying onto it would write into the source itself.
    ASSERT_TRUE(QFile::link(t.file("a.LST"), t.file("link.LST")));

    // Both a path through "sub/.." and the link resolve to the source file, and each gives
    // SameFile instead of a copy.
    EXPECT_EQ(copyFile(t.file("a.LST"), t.file("sub/../a.LST")), CopyResult::SameFile);
    EXPECT_EQ(copyFile(t.file("a.LST"), t.file("link.LST")), CopyResult::SameFile);
    EXPECT_EQ(copyFile(t.file("a.LST"), t.file("b.LST")), CopyResult::Copied);
    EXPECT_EQ(copyFile(t.file("gone.LST"), t.file("c.LST")), CopyResult::Failed);
    EXPECT_EQ(copyFile(t.file("a.LST"), t.file("sub")), CopyResult::Failed);  // a folder is in the way

    QFile a(t.file("a.LST")), b(t.file("b.LST"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "abc");
    EXPECT_EQ(b.readAll(), "abc");
    EXPECT_FALSE(QFile::exists(t.file("c.LST")));
    // The folder holds only a, b and link. The failed copies left neither a c.LST nor any
    // temporary file behind.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary file left
}
