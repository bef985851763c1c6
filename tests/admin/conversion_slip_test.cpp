/*
 * Tests how old files are loaded into the slip screen and filed in the database, on top of the
 * slip store fixture. It covers single loads of invoices and estimates and batch conversion with
 * customer matching or registration. It also covers copying settings files and parts lists into
 * their folders. ScriptedDialogs lists, in order, the messages each case expects to be shown, with
 * the answer to give where a number is passed. In these tests an answer of 6 leads to overwriting
 * and 7 to keeping the existing file.
 */
#include <gtest/gtest.h>

#include "../slip/slip_store_fixture.h"
#include "admin/conversion_copy.h"
#include "admin/conversion_slip.h"
#include "admin/parts_files.h"
#include "conversion_test_files.h"
#include "lock_stamp.h"
#include "platform/files.h"
#include "scripted_dialogs.h"
#include "slip/slip_store.h"

using sliptest::day;
using testsupport::ScriptedDialogs;

namespace {

// The closing notice of a batch: the converted count, the number of files and the failed count.
// For example, summary(3, 6, 3) is the notice for three of six files converted.
QString summary(int ok, int files, int failed) {
    return QStringLiteral("コンバートを終了しました。\r\n\r\n%1 / %2 件をコンバートしました。\r\n\r\n%3 件がコンバートできませんでした。")
        .arg(ok)
        .arg(files)
        .arg(failed);
}

class ConversionSlipTest : public sliptest::SlipStoreTest {
protected:
    void SetUp() override {
        SlipStoreTest::SetUp();
        // The fiscal year starts on 2026-04-01, and every batch slip below is dated in May to July
        // 2026.
        setKaisi(day(2026, 4, 1));
        // The runner runs each slip step directly on the fixture's context and passes back the
        // step's result.
        runner = [this](const std::function<bool(slip::SlipContext&)>& f) { return f(c()); };
    }
    QString file(const QString& name, const QStringList& lines) {
        const QString p = folder.file(name);
        convtest::writeOld(p, lines);
        return p;
    }
    conversion::SlipRunner runner;
};

}  // namespace

TEST_F(ConversionSlipTest, InvoiceFillsTheSlipScreen) {
    // The first row has more fields than the grid holds, the second is empty, and the third starts
    // with "x". The tax line "1" is checked as UTIZEI below.
    const QString p = file("a.419", convtest::invoice("山田商店", "2009-01-15",
                                                      {"9,1,ボルト,,M6,2,本,100,60,,,,extra", "", "x,,ナット,1,,3,個,50,,,,"}, "本店",
                                                      "100-0001", "1"));
    ScriptedDialogs none;
    d().NAME1 = "前の伝票";
    ASSERT_TRUE(conversion::READ_OLD_SEQ_DATA(c(), p));
    EXPECT_EQ(d().NAME1, "山田商店");
    EXPECT_EQ(d().ADD1, "東京都千代田区");
    EXPECT_EQ(d().ADD2, "1-2-3");
    EXPECT_EQ(d().YUBIN, "100-0001");
    EXPECT_EQ(d().DTP1, day(2009, 1, 15));
    EXPECT_EQ(d().NAME2, "本店");
    EXPECT_EQ(d().KEISYOU, "御中");
    EXPECT_EQ(d().Tel, "03-1234-5678");
    EXPECT_TRUE(d().UTIZEI);
    EXPECT_EQ(d().Tanto, "佐藤");
    EXPECT_EQ(d().OLD_NUM, "A-77");
    // The first cell becomes the row number: "9" in the file reads as "1", and the third row's "x"
    // as "3". The cells read with cell(column, row).
    EXPECT_EQ(g().rowCells(1).mid(0, 9), (QStringList{"1", "1", "ボルト", "", "M6", "2", "本", "100", "60"}));
    EXPECT_EQ(g().cell(2, 2), "");
    EXPECT_EQ(g().cell(0, 3), "3");
    EXPECT_EQ(g().cell(2, 3), "ナット");
    EXPECT_EQ(g().Row(), 1);
    EXPECT_TRUE(d().SINKI_FLG);
    // The load only fills the open slip and marks it new (SINKI_FLG). It writes no slip until one
    // is saved.
    EXPECT_EQ(count("seq1"), 0);  // a single load saves nothing
}

TEST_F(ConversionSlipTest, ShortInvoiceKeepsTheBlankSlipsTaxModeAndAnUnreadableDateKeepsToday) {
    // "2009.1" cannot be converted, so the load shows a notice, reports dateOk false and keeps
    // today's date. The short layout ignores the tax line "2", and the blank slip's own SOTOZEI
    // mode stays.
    const QString p = file("a.321", convtest::invoice("山田商店", "2009.1", {}, "本店", "100-0001", "2"));
    ScriptedDialogs d1;
    d1.expect("日付の変換ができませんでした。");
    bool dateOk = true;
    ASSERT_TRUE(conversion::READ_OLD_SEQ_DATA(c(), p, &dateOk));
    EXPECT_FALSE(dateOk);
    EXPECT_EQ(d().DTP1, daynum::today());
    EXPECT_TRUE(d().SOTOZEI);
    EXPECT_EQ(d().YUBIN, "");
    EXPECT_EQ(d().NAME2, "");
    EXPECT_EQ(d().Tel, "03-1234-5678");
}

TEST_F(ConversionSlipTest, UnreadableFileLeavesTheSlipAsItWas) {
    const QString p = folder.file("bad.419");
    convtest::writeBytes(p, QByteArray("\x00\x01\x02", 3));
    d().NAME1 = "作成中";
    ScriptedDialogs d1;
    // Bytes that are no text are refused with the file's name, and no field of the slip in
    // progress changes.
    d1.expect("[ bad.419 ] は読み込めませんでした。");
    EXPECT_FALSE(conversion::READ_OLD_SEQ_DATA(c(), p));
    EXPECT_EQ(d().NAME1, "作成中");
}

TEST_F(ConversionSlipTest, EstimateReportsTheModesThatDiffer) {
    const QString head = "読み込んだ『 見積データ 』の処理方法が現在の処理方法と異なります。\r\n\r\n";
    const struct {
        const char* l15;
        const char* l16;
        const char* l18;
        QString message;  // empty: nothing differs
    } cases[] = {
        {"0", "0", "1", QString()},
        {"1", "1", "2",
         head + "※読み込んだ「見積データ」の処理方法は \r\n\r\n消費税処理 [ 非課税 ] \r\n\r\n端数処理 　[ 四捨五入 ] です。"},
        {"1", "0", "1", head + "※読み込んだ『 見積データ 』の処理方法は \r\n\r\n消費税処理 [ 内税 ] です。"},
        {"0", "0", "9", head + "※読み込んだ「見積データ」の処理方法は \r\n\r\n端数処理 　[  ] です。"},
    };
    for (const auto& cs : cases) {
        const QString p = file("m.115", convtest::estimate("見積先", cs.l15, cs.l16, cs.l18,
                                                           {"5,A,a,b,c,d,e,品名,,寸法,2,個,300,100"}, true));
        d().ComboBox1 = 1;  // the slip rounds up
        ScriptedDialogs dl;
        if (!cs.message.isEmpty()) dl.expect(cs.message);
        ASSERT_TRUE(conversion::READ_OLD_MITUMORI_DATA(c(), p));
        EXPECT_EQ(d().NAME1, "見積先");
        EXPECT_TRUE(d().SOTOZEI);  // the slip's own modes stay
        // The estimate's "5" becomes row number 1, and its fields 2 to 6 are skipped as in the
        // reader.
        EXPECT_EQ(g().rowCells(1).mid(0, 9), (QStringList{"1", "A", "品名", "", "寸法", "2", "個", "300", "100"}));
    }
}

TEST_F(ConversionSlipTest, BatchRegistersAnUnknownCustomerOnceAndFilesBothSlips) {
    const QStringList paths{file("1.419", convtest::invoice("新顧客", "2026/5/1", {"1,,品,,,1,,100,,,,"})),
                            file("2.419", convtest::invoice("新顧客", "2026/5/2", {"1,,品,,,2,,100,,,,"}))};
    const qint64 before = count("kokyaku");
    ScriptedDialogs dl;
    dl.expect(summary(2, 2, 0));
    // The third argument true makes the batch match or register customers. GO_CONVERT returns how
    // many files it filed.
    EXPECT_EQ(conversion::GO_CONVERT(runner, paths, true), 2);
    EXPECT_EQ(count("kokyaku"), before + 1);
    const QString code = scalar("SELECT kcode FROM kokyaku WHERE kname1='新顧客'");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq1 WHERE kcode=?", {code.toLongLong()}), "2");
    // The registered customer gets a closing day of 31. After the batch, HENKAN_MODE is off again.
    EXPECT_EQ(scalar("SELECT sime FROM kokyaku WHERE kcode=?", {code.toLongLong()}), "31");
    EXPECT_EQ(scalar("SELECT date FROM seq1 ORDER BY num LIMIT 1"), QString::number(day(2026, 5, 1)));
    EXPECT_FALSE(d().HENKAN_MODE);
}

TEST_F(ConversionSlipTest, CustomerMatchNeedsNameName2AndPostalCode) {
    run("INSERT INTO kokyaku (kcode, kname1, kname2, zip, furi, sime, del) VALUES (1500, '丸山', '本店', '100-0001', 'ﾏﾙﾔﾏ', 31, '')");
    // A match needs the name, name 2 and postal code all equal. Changing any one of them, or
    // adding a quote and "--" to the name, finds no customer.
    EXPECT_EQ(conversion::matchCustomer(win->gw, "丸山", "本店", "100-0001").value_or("none"), "1500");
    EXPECT_EQ(conversion::matchCustomer(win->gw, "丸山", "本店", "100-0002").value_or("none"), "none");
    EXPECT_EQ(conversion::matchCustomer(win->gw, "丸山", "", "100-0001").value_or("none"), "none");
    EXPECT_EQ(conversion::matchCustomer(win->gw, "丸山'--", "本店", "100-0001").value_or("none"), "none");

    const QStringList paths{file("1.419", convtest::invoice("丸山", "2026/5/1", {}, "本店", "100-0001")),
                            file("2.419", convtest::invoice("丸山", "2026/5/1", {}, "本店", "999-9999"))};
    ScriptedDialogs dl;
    dl.expect(summary(2, 2, 0));
    conversion::GO_CONVERT(runner, paths, true);
    EXPECT_EQ(scalar("SELECT kcode FROM seq1 ORDER BY num LIMIT 1"), "1500");
    EXPECT_NE(scalar("SELECT kcode FROM seq1 ORDER BY num DESC LIMIT 1"), "1500");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM kokyaku WHERE kname1='丸山'"), "2");
}

TEST_F(ConversionSlipTest, FailedFilesAreCountedAndNeverSaved) {
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        QStringList lines = convtest::invoice("客" + QString::number(i), "2026/6/" + QString::number(i), {"1,,品,,,1,,10,,,,"});
        // lines[4] is the invoice's date line and lines[0] its customer name, in the helper's
        // layout.
        if (i == 3) lines[4] = "六月";   // a date that cannot be converted
        if (i == 4) lines[0] = "";       // no customer name: the registration refuses it
        paths << file(QString::number(i) + ".419", lines);
    }
    paths << folder.file("gone.419");  // cannot be read
    ScriptedDialogs dl;
    dl.expect("[ 3.419 ] 日付の変換ができませんでした。")
        .expect("顧客名が未入力です。")
        .expect("[ gone.419 ] は読み込めませんでした。")
        .expect(summary(3, 6, 3));
    // Three of six files are filed: the bad date, the missing name and the missing file fail.
    EXPECT_EQ(conversion::GO_CONVERT(runner, paths, true), 3);
    EXPECT_EQ(count("seq1"), 3);
    // A batch file with a bad date is not filed under today's date, unlike a single load, which
    // keeps today.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq1 WHERE date=?", {daynum::today()}), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM kokyaku WHERE kname1=''"), "0");
}

TEST_F(ConversionSlipTest, SundryBatchFilesUnderCustomer999) {
    const QStringList paths{file("1.321", convtest::invoice("一見客", "2026/7/1", {"1,,品,,,1,,100,,,,"}))};
    const qint64 before = count("kokyaku");
    ScriptedDialogs dl;
    dl.expect(summary(1, 1, 0));
    // With false, no customer is matched or registered. The slip goes under the sundry code 999
    // and keeps the file's name as name1.
    conversion::GO_CONVERT(runner, paths, false);
    EXPECT_EQ(count("kokyaku"), before);
    EXPECT_EQ(scalar("SELECT kcode FROM seq1"), "999");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1"), "一見客");
}

TEST_F(ConversionSlipTest, SettingsGoToTheSettingsFolderInTheirExistingCase) {
    testsupport::TempFolder old, settings;
    convtest::writeBytes(old.file("PRINT.INI"), "new print");
    convtest::writeBytes(old.file("LASER.PRN"), "prn");
    convtest::writeBytes(old.file("HATTYU.INI"), "hattyu");
    convtest::writeBytes(settings.file("print.ixi"), "old print");
    convtest::writeBytes(settings.file("HATTYU.ixi"), "keep");
    convtest::writeBytes(settings.file("NETWORK.ixi"), "net");
    ScriptedDialogs dl;
    // The first question answered 6 turns on a question for each existing file. PRINT.ixi is
    // overwritten (6) and HATTYU.ixi is kept (7). A missing source and the protected NETWORK name
    // are each reported.
    dl.expect("上書きを確認しますか？", 6)
        .expect("[ PRINT.ixi ] は既に存在します。\r\n\r\n上書きしますか？", 6)
        .expect("[ HATTYU.ixi ] は既に存在します。\r\n\r\n上書きしますか？", 7)
        .expect("[ PRINTX.ixi ] はファイルが見つかりませんでした。")
        .expect("[ NETWORK.ixi ] をコピーできませんでした。")
        .expect("コンバートを終了しました。");
    conversion::GO_SET_CONVERT({old.file("PRINT.INI"), old.file("HATTYU.INI"), old.file("PRINTX.INI"),
                                old.file("NETWORK.INI"), old.file("LASER.PRN")},
                               settings.slashed());
    auto bytes = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(bytes(settings.file("print.ixi")), "new print");
    // Only one entry matches, so the copy replaced print.ixi in its existing case instead of
    // adding a PRINT.ixi beside it.
    EXPECT_EQ(QDir(settings.path()).entryList({"print.ixi"}, QDir::Files, QDir::Name).size(), 1);
    EXPECT_EQ(bytes(settings.file("HATTYU.ixi")), "keep");
    EXPECT_EQ(bytes(settings.file("LASER.PRN")), "prn");
    EXPECT_EQ(bytes(settings.file("NETWORK.ixi")), "net");
}

TEST_F(ConversionSlipTest, PartsListsGoToThePartsFolder) {
    testsupport::TempFolder old, settings, shared;
    // The [BUHIN_PATH] line of NETWORK.ixi is where partsFolder finds the shared parts folder, so
    // the lists go there and not to the settings folder.
    ASSERT_TRUE(files::writeLines(settings.file("NETWORK.ixi"), {"[BUHIN_PATH]=" + shared.slashed()}));
    convtest::writeBytes(old.file("BUMON1.LST"), "classes");
    convtest::writeBytes(old.file("BUHIN1_1.LST"), "parts");
    convtest::writeBytes(shared.file("BUHIN1_1.LST"), "kept");
    int forgotten = 0;
    ScriptedDialogs dl;
    dl.expect("『 部品・部門 』データのコンバートを実行します。\r\n\r\n現在の『 部品・部門 』データは上書きされます。\r\n\r\nよろしいですか？")
        .expect("本当に実行しますか？")
        .expect("既に存在するデータを上書きする場合に『 確認 』をする。", 6)
        .expect("[ BUHIN1_1.LST ]\r\n\r\n同名ファイルが存在します。\r\n\r\n上書きしますか？", 7);
    // After two confirmations, each existing file is asked about. Here BUHIN1_1.LST is kept (7),
    // the call returns false and the callback runs once.
    EXPECT_FALSE(conversion::BUHIN_BUMON_HENKAN({old.file("BUMON1.LST"), old.file("BUHIN1_1.LST")},
                                                parts::partsFolder(settings.slashed()), [&] { ++forgotten; }));
    EXPECT_EQ(forgotten, 1);
    auto bytes = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(bytes(shared.file("BUMON1.LST")), "classes");
    EXPECT_EQ(bytes(shared.file("BUHIN1_1.LST")), "kept");
    EXPECT_FALSE(QFile::exists(settings.file("BUMON1.LST")));
    // The __BHN_BUSY__ lock folder the copy used is gone once it ends.
    EXPECT_FALSE(QDir(shared.file("__BHN_BUSY__")).exists());

    // A list another installation is writing right now is not replaced.
    testsupport::makeYoungLock(shared.file("__BHN_BUSY__"));
    dl.expect("『 部品・部門 』データのコンバートを実行します。\r\n\r\n現在の『 部品・部門 』データは上書きされます。\r\n\r\nよろしいですか？")
        .expect("本当に実行しますか？")
        .expect("既に存在するデータを上書きする場合に『 確認 』をする。", 7)
        .expect("[ BUHIN1_1.LST ]をコピーできませんでした。")
        .expect("コンバートを終了しました。");
    EXPECT_TRUE(conversion::BUHIN_BUMON_HENKAN({old.file("BUHIN1_1.LST")}, shared.slashed(), {}));
    EXPECT_EQ(bytes(shared.file("BUHIN1_1.LST")), "kept");
}
