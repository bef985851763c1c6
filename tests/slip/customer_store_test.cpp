/*
 * Tests the slip window's customer handling against a real database, a shared folder and a window
 * context supplied by SlipStoreTest. SetUp fills the header with one complete customer. Each test
 * then lists the dialogs it expects, in order, with ScriptedDialogs, calls a handler such as
 * SpeedButton50Click through c(), and checks both the header fields in d() and the kokyaku rows.
 * The registration tests check that each outcome leaves the kokyaku_bangou counter, the notice
 * file, the lock folder and the transaction in a consistent state. Later tests cover reading a
 * customer back with to_ZEPHARO, clearing the header, the tax-mode guards, the key filters and the
 * code popup commands.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>

#include "platform/files.h"
#include "slip/customer_store.h"
#include "slip/slip_store.h"
#include "lock_stamp.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::SlipStoreTest;
using sliptest::StateRecorder;
using testsupport::ScriptedDialogs;

namespace {

// Every registration script ends with one of these two messages: kDone on success, kNotStored on
// failure.
const QString kDone = QStringLiteral("登録しました。");
const QString kNotStored = QStringLiteral("登録できませんでした。");

// Builds the confirmation text shown before a registration. The script compares it character for
// character, so the CRLF pairs and the spaces inside the brackets must match the handler's text.
// sime is passed without the 日 unit, which this function appends.
QString registerQuestion(const QString& name, const QString& taxation, const QString& mode, const QString& rounding,
                         const QString& sime) {
    return QStringLiteral("顧客名 [ ") + name + QStringLiteral(" ] を登録します。\r\n\r\n課税方法 [ ") + taxation +
           QStringLiteral(" ]\r\n\r\n税 処 理 [ ") + mode + QStringLiteral(" ]\r\n\r\n端数処理 [ ") + rounding +
           QStringLiteral(" ]\r\n\r\n締め日 [ ") + sime + QStringLiteral(" 日 ]");
}

// The fixture leaves a header that can be registered as it stands, so each test changes only the
// fields it is about.
class CustomerTest : public SlipStoreTest {
protected:
    void SetUp() override {
        SlipStoreTest::SetUp();
        // The reset runs under a script that lists no dialogs.
        ScriptedDialogs none;
        slip::SpeedButton11Click(c(), false);
        d().NAME1 = QStringLiteral("山田商店");
        d().FURI = QStringLiteral("やまだ");
        d().NAME2 = QStringLiteral("本社");
        d().YUBIN = QStringLiteral("100-0001");
        d().ADD1 = QStringLiteral("東京都");
        d().ADD2 = QStringLiteral("千代田区1-1");
        d().KEISYOU = QStringLiteral("様");
        d().KTANTO = QStringLiteral("山田一郎");
        d().Tel = QStringLiteral("03-1111");
        d().FAX = QStringLiteral("03-2222");
        // 20 lies in the allowed range of 1 to 28, so it is stored unchanged.
        // ClosingDayNormalisation shows the values that get rewritten.
        d().SIMEBI = QStringLiteral("20");
        d().KZAN = QStringLiteral("15000");
        // A negative balance is valid input. It reaches the row as "-300".
        d().SZAN = QStringLiteral("-300");
        d().DTP5 = day(2011, 3, 31);
        d().KAISIBI = QStringLiteral("2011/03/31");
        // ComboBox1 2 is stored as hasuu 2 and appears as 四捨五入 in the confirmation text.
        d().ComboBox1 = 2;
    }
    QString notifyPath() const { return folder.file(QStringLiteral("KOKYAKU_NOTFY")); }
    // Reads one column of one customer as text. The code is bound as a parameter, so col("sime",
    // 1001) returns the closing day of customer 1001.
    QString col(const QString& column, int code) {
        return scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM kokyaku WHERE kcode=?"), {code});
    }
};

}  // namespace

TEST_F(CustomerTest, RegisteringANewCustomerGivesCodesFrom1001) {
    ScriptedDialogs dlg;
    // The time is taken before the click so that the stamp in the notice file can be bounded from
    // below.
    const double before = daynum::fromDateTime(QDateTime::currentDateTime());
    int reloads = 0;
    // Counting calls shows that one successful registration refreshes the customer list exactly
    // once.
    win->ctx.hooks.reloadCustomerList = [&] { ++reloads; };
    dlg.expect(registerQuestion(QStringLiteral("山田商店"), QStringLiteral("伝票毎課税"), QStringLiteral("外税"),
                                QStringLiteral("四捨五入"), QStringLiteral("20")));
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(d().KCODE, "1001");
    EXPECT_EQ(d().NEW_KCODE, "1001");
    // The reading typed in hiragana is stored as half-width katakana, both in the header and in
    // the furi column below.
    EXPECT_EQ(d().FURI, "ﾔﾏﾀﾞ");
    EXPECT_EQ(reloads, 1);
    // The lock taken for the write is released after success: BUSY_HELD is false and the lock
    // folder is gone.
    EXPECT_FALSE(d().BUSY_HELD);
    EXPECT_FALSE(lockFolderExists());

    store::SqlTable t;
    ASSERT_TRUE(win->db.query(QStringLiteral("SELECT * FROM kokyaku WHERE kcode=1001"), t));
    ASSERT_EQ(t.RowCount(), 1);
    // Expected text for every column except kaisi. del, ikatu, mei_prn and kmail come back as
    // empty strings, so unset flags and an unset mail are written empty, not as false or 0.
    const char* expected[][2] = {
        {"del", ""},          {"furi", "ﾔﾏﾀﾞ"},      {"kname1", "山田商店"}, {"kname2", "本社"},
        {"zip", "100-0001"},  {"add1", "東京都"},    {"add2", "千代田区1-1"}, {"keisyou", "様"},
        {"tantou", "山田一郎"}, {"tel", "03-1111"},   {"fax", "03-2222"},    {"hasuu", "2"},
        {"zeisyori", "0"},    {"sime", "20"},        {"kzan", "15000"},     {"szan", "-300"},
        {"ikatu", ""},        {"mei_prn", ""},       {"kmail", ""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(t.text(0, QString::fromUtf8(e[0])), QString::fromUtf8(e[1])) << e[0];
    // kaisi holds the day number of DTP5, not the KAISIBI text.
    EXPECT_EQ(t.text(0, "kaisi"), QString::number(day(2011, 3, 31)));

    // The notice file holds the registration time as decimal text.
    const QStringList lines = files::readLines(notifyPath());
    ASSERT_EQ(lines.size(), 1);
    bool ok = false;
    const double stamp = lines.first().toDouble(&ok);
    ASSERT_TRUE(ok);
    // The stamp is a fractional day count. The lower bound allows 1e-6 of rounding, and the upper
    // bound of 1.0/24 allows one hour after the click.
    EXPECT_GE(stamp, before - 1e-6);
    EXPECT_LT(stamp, before + 1.0 / 24);
    QFile raw(notifyPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The file holds one line, ending in CRLF.
    EXPECT_TRUE(raw.readAll().endsWith("\r\n"));
    // readKokyakuNotify returns the same number, which shows that the writer and the reader agree
    // on the format.
    EXPECT_EQ(slip::readKokyakuNotify(folder.path()), stamp);

    // The next one gets 1002.
    d().KCODE.clear();
    d().NAME1 = QStringLiteral("鈴木");
    dlg.expect(registerQuestion(QStringLiteral("鈴木"), QStringLiteral("伝票毎課税"), QStringLiteral("外税"),
                                QStringLiteral("四捨五入"), QStringLiteral("20")));
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(d().KCODE, "1002");
}

TEST_F(CustomerTest, RegisteringUnderAnExistingCodeReplacesTheRow) {
    // The old row has mei_prn 'true', so the test can show that replacing a row rewrites columns
    // the header does not carry, not only the typed ones.
    run("INSERT INTO kokyaku (kcode, kname1, hasuu, zeisyori, sime, kzan, szan, kaisi, mei_prn) "
        "VALUES (1500, '旧', 0, 0, 31, 0, 0, 0, 'true')");
    ScriptedDialogs dlg;
    d().KCODE = QStringLiteral("1500");
    // Answering 6 to the confirmation lets registration proceed. The question's text is not
    // checked here.
    dlg.expectAny(6);
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("kname1", 1500), "山田商店");
    EXPECT_EQ(col("mei_prn", 1500), "");
    // Two rows remain: the fixture's row and the replaced 1500. No second 1500 row appears.
    EXPECT_EQ(count("kokyaku"), 2);
    // The counter still holds its starting value, so replacing under a typed code draws no new
    // code.
    EXPECT_EQ(scalar("SELECT MAX(id) FROM kokyaku_bangou"), "1001");  // nothing reserved
    EXPECT_EQ(d().KCODE, "1500");
}

TEST_F(CustomerTest, ClosingDayNormalisation) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"29", "31"}, {"30", "31"}, {"32", "31"}, {"99", "31"}, {"", "31"}, {"28", "28"}, {"1", "1"}};
    // Each case is a new registration, so the codes rise by one from 1001 and col reads the row
    // that case just wrote.
    int code = 1001;
    for (const Case& cs : cases) {
        ScriptedDialogs dlg;
        d().KCODE.clear();
        d().SIMEBI = QString::fromUtf8(cs.typed);
        dlg.expectAny(6);
        dlg.expect(kDone);
        ASSERT_TRUE(slip::SpeedButton50Click(c())) << cs.typed;
        EXPECT_EQ(d().SIMEBI, QString::fromUtf8(cs.stored));
        EXPECT_EQ(col("sime", code), QString::fromUtf8(cs.stored)) << cs.typed;
        ++code;
    }
}

TEST_F(CustomerTest, AClosingDayThatIsNoDayIsRefusedBeforeAnyQuestion) {
    // The user is told which closing day is wrong and what is allowed; nothing is asked and
    // nothing is written.
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"0", "0"}, {"1.5", "1.5"}, {"15.", "15."}, {"-3", "-3"}, {"x", "x"}, {".", "."}};
    for (const Case& cs : cases) {
        ScriptedDialogs dlg;
        d().KCODE.clear();
        // UTIZEI set with SOTOZEI cleared is a changed tax mode. The closing-day refusal is still
        // the only dialog, so the closing day is checked before the tax-mode question is asked.
        d().UTIZEI = true;  // a changed tax mode is not asked about either
        d().SOTOZEI = false;
        d().SIMEBI = QString::fromUtf8(cs.typed);
        dlg.expect(QStringLiteral("締め日 [ ") + QString::fromUtf8(cs.shown) +
                   QStringLiteral(" ] は正しくありません。\r\n\r\n締め日は 1 から 28 まで、末締めは 31 を入力してください。"));
        EXPECT_FALSE(slip::SpeedButton50Click(c())) << cs.typed;
        EXPECT_EQ(d().SIMEBI, QString::fromUtf8(cs.shown));
    }
    // After six refusals, the row count, the counter and the notice file are all unchanged.
    EXPECT_EQ(count("kokyaku"), 1);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM kokyaku_bangou"), "1001");
    EXPECT_FALSE(QFile::exists(notifyPath()));
}

TEST_F(CustomerTest, BalancesAreNormalisedAndChecked) {
    ScriptedDialogs dlg;
    // Blank balances are written as "0". A blank start date becomes today, and the year-2000 value
    // in DTP5 is not used.
    d().KZAN.clear();
    d().SZAN.clear();
    d().KAISIBI.clear();
    d().DTP5 = day(2000, 1, 1);
    dlg.expectAny(6);
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(d().KZAN, "0");
    EXPECT_EQ(d().SZAN, "0");
    EXPECT_EQ(d().KAISIBI, daynum::format(daynum::today()));
    EXPECT_EQ(col("kzan", 1001), "0");
    EXPECT_EQ(col("kaisi", 1001), QString::number(daynum::today()));

    // KCODE still holds 1001 from the first click, so both clicks below replace that row. "12.5"
    // passes the confirmation but fails with K057 followed by kNotStored. "1,234,567" is accepted
    // and stored without commas.
    d().KZAN = QStringLiteral("12.5");
    dlg.expectAny(6);
    dlg.expect(QStringLiteral("顧客登録できませんでした。(K057)"));
    dlg.expect(kNotStored);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    d().KZAN = QStringLiteral("1,234,567");
    dlg.expectAny(6);
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("kzan", 1001), "1234567");
}

TEST_F(CustomerTest, LumpSumTaxationNeedsTheNonTaxableMode) {
    ScriptedDialogs dlg;
    // Lump-sum taxation combined with the fixture's 外税 mode is refused with a single message,
    // before any confirmation, and nothing is stored.
    d().IKKATU = 1;
    dlg.expect(QStringLiteral("一括消費税の場合は必ず [ 非課税 ] をチェックして下さい。"));
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(count("kokyaku"), 1);

    // Mode 2 is 非課税. Because it differs from the mode the header had, the change question comes
    // first, then the confirmation naming 一括課税 and 非課税.
    d().setZeisyori(2);
    dlg.expect(QStringLiteral("今までの課税方法と違う 『 非課税 』 ですが、変更しましすか？"));
    dlg.expect(registerQuestion(QStringLiteral("山田商店"), QStringLiteral("一括課税"), QStringLiteral("非課税"),
                                QStringLiteral("四捨五入"), QStringLiteral("20")));
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("ikatu", 1001), "true");
    EXPECT_EQ(col("zeisyori", 1001), "2");
}

TEST_F(CustomerTest, AnotherTaxModeIsConfirmed) {
    ScriptedDialogs dlg;
    d().setZeisyori(1);
    // Answering 7 to the mode-change question ends the click with no further dialogs.
    dlg.expect(QStringLiteral("今までの課税方法と違う 『 内税 』 ですが、変更しましすか？"), 7);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(count("kokyaku"), 1);
    // The registration question answered no stores nothing either.
    d().setZeisyori(0);
    // With the mode back at 0, no change question is asked. Answering 7 to the confirmation stores
    // no row and draws no code.
    dlg.expectAny(7);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(count("kokyaku"), 1);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM kokyaku_bangou"), "1001");
}

TEST_F(CustomerTest, PlaceholderMailQuotesAndConversionMode) {
    ScriptedDialogs dlg;
    // The placeholder text in MAIL is stored as an empty kmail.
    d().MAIL = slip::kMailPlaceholder;
    // Single and double quotes in text fields must come back unchanged from the row.
    d().NAME1 = QStringLiteral("O'Brien's \"shop\"");
    d().FURI = QStringLiteral("ｵ'ﾌﾞﾗｲｴﾝ");
    // Conversion mode registers without showing any dialog, even though the tax mode below has
    // changed.
    d().HENKAN_MODE = true;
    d().setZeisyori(1);  // no question in conversion mode
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("kname1", 1001), "O'Brien's \"shop\"");
    EXPECT_EQ(col("furi", 1001), "ｵ'ﾌﾞﾗｲｴﾝ");
    EXPECT_EQ(col("kmail", 1001), "");
    EXPECT_EQ(col("zeisyori", 1001), "1");
    EXPECT_EQ(d().NEW_KCODE, "1001");
    // A failure is still reported.
    testsupport::makeYoungLock(folder.file(QStringLiteral("__BUSY__")));
    d().KCODE.clear();
    dlg.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
    dlg.expect(kNotStored);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(count("kokyaku"), 2);
}

TEST_F(CustomerTest, TheSundryCodeResetsTheHeader) {
    ScriptedDialogs dlg;
    // 999 is the sundry code. Registration replaces the name, reading, address, mail and closing
    // day with fixed values, but keeps rounding and the balances from the header: kzan stays
    // 15000.
    d().KCODE = QStringLiteral("999");
    d().MAIL = QStringLiteral("x@y");
    d().IKKATU = 0;
    dlg.expect(registerQuestion(QStringLiteral("諸口"), QStringLiteral("伝票毎課税"), QStringLiteral("外税"),
                                QStringLiteral("四捨五入"), QStringLiteral("31")));
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("kname1", 999), "諸口");
    EXPECT_EQ(col("furi", 999), "ｼｮｸﾁ");
    EXPECT_EQ(col("add1", 999), "");
    EXPECT_EQ(col("kmail", 999), "");
    EXPECT_EQ(col("sime", 999), "31");
    EXPECT_EQ(col("hasuu", 999), "2");
    EXPECT_EQ(col("kzan", 999), "15000");
    // The header's MAIL is reset to the placeholder after registration.
    EXPECT_EQ(d().MAIL, slip::kMailPlaceholder);
}

TEST_F(CustomerTest, AFailedInsertRollsBackTheNewCode) {
    // The trigger makes every insert into kokyaku fail after a new code has been drawn. The checks
    // show that the code is given back, KCODE is cleared, no notice file is written, the lock is
    // freed and no transaction stays open.
    run("CREATE TRIGGER refuse BEFORE INSERT ON kokyaku BEGIN SELECT RAISE(ABORT, 'no'); END");
    ScriptedDialogs dlg;
    dlg.expectAny(6);
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("顧客登録できませんでした。(K057)"));
    dlg.expect(kNotStored);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(scalar("SELECT MAX(id) FROM kokyaku_bangou"), "1001");
    EXPECT_EQ(d().KCODE, "");
    EXPECT_FALSE(QFile::exists(notifyPath()));
    EXPECT_FALSE(lockFolderExists());
    EXPECT_FALSE(win->db.inTransaction());
}

TEST_F(CustomerTest, AFailedDeleteOfTheOldRowKeepsIt) {
    run("INSERT INTO kokyaku (kcode, kname1, hasuu, zeisyori, sime, kzan, szan, kaisi) VALUES (1500, '旧', 0, 0, 31, 0, 0, 0)");
    // Replacing a row deletes the old one first. When that delete fails, K005 is reported and the
    // old row survives.
    run("CREATE TRIGGER keep BEFORE DELETE ON kokyaku BEGIN SELECT RAISE(ABORT, 'no'); END");
    ScriptedDialogs dlg;
    d().KCODE = QStringLiteral("1500");
    dlg.expectAny(6);
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("顧客登録エラー(K005)"));
    dlg.expect(kNotStored);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("kname1", 1500), "旧");
}

TEST_F(CustomerTest, AFailedCommitIsAFailedRegistration) {
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    // A deferred foreign key is checked only at commit. The trigger adds an orphan child row, so
    // the insert itself succeeds and the commit fails. Only SQL Error(002) and kNotStored are
    // shown, not K057.
    run("CREATE TABLE child (pid integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    run("CREATE TRIGGER orphan AFTER INSERT ON kokyaku BEGIN INSERT INTO child VALUES (42); END");
    ScriptedDialogs dlg;
    dlg.expectAny(6);
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(kNotStored);
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(count("kokyaku"), 1);
    EXPECT_EQ(d().KCODE, "");
    EXPECT_FALSE(QFile::exists(notifyPath()));
}

TEST_F(CustomerTest, AFailedCommitIsReportedOnlyAfterRollbackAndLockRelease) {
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    run("CREATE TABLE child (pid integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    run("CREATE TRIGGER orphan AFTER INSERT ON kokyaku BEGIN INSERT INTO child VALUES (42); END");
    // The recorder keeps every dialog shown, along with the database and lock state at that
    // moment.
    StateRecorder rec(win->db, folder.file(QStringLiteral("__BUSY__")));
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
    // The registration question, then the failure.
    ASSERT_EQ(rec.seen.size(), 3);
    EXPECT_EQ(rec.seen[1].message, "SQL Error(002)");
    EXPECT_EQ(rec.seen[2].message, kNotStored);
    // Checks that no dialog was shown while the transaction or the __BUSY__ lock was still held.
    rec.expectAllFree();
    EXPECT_EQ(count("kokyaku"), 1);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM kokyaku_bangou"), "1001");
}

TEST_F(CustomerTest, TheSundryCustomerIgnoresATypedClosingDay) {
    // Registration resets the sundry customer's closing day to 31, so what was typed there
    // is no reason to refuse.
    ScriptedDialogs dlg;
    d().KCODE = QStringLiteral("999");
    // "0" is refused for any other customer. For 999 it is simply replaced by 31 in the row and on
    // screen.
    d().SIMEBI = QStringLiteral("0");
    dlg.expect(registerQuestion(QStringLiteral("諸口"), QStringLiteral("伝票毎課税"), QStringLiteral("外税"),
                                QStringLiteral("四捨五入"), QStringLiteral("31")));
    dlg.expect(kDone);
    ASSERT_TRUE(slip::SpeedButton50Click(c()));
    EXPECT_EQ(col("sime", 999), "31");
    EXPECT_EQ(d().SIMEBI, "31");
}

TEST_F(CustomerTest, NothingWithoutAName) {
    ScriptedDialogs dlg;
    d().NAME1.clear();
    // Without a name, the click returns false and no dialog is scripted.
    EXPECT_FALSE(slip::SpeedButton50Click(c()));
}

// ---------------------------------------------------------------- reading and filling

TEST_F(CustomerTest, PickingACustomerFillsTheHeader) {
    // The values follow the table's column order, as the field checks after to_ZEPHARO show. The ?
    // binds kaisi as the day number.
    run("INSERT INTO kokyaku VALUES (1200, '', 'ﾀﾅｶ', '田中', '支店', '150-0001', '渋谷', '1-2', '殿', '花子', "
        "'03-5', '03-6', 1, 1, 25, 5000, 700, ?, '', '', 't@x.jp')",
        {day(2011, 3, 31)});
    run("INSERT INTO kokyaku VALUES (1300, '', 'ｲｯｶﾂ', '一括', '', '', '', '', '', '', '', '', 0, 2, 31, 0, 0, 0, "
        "'true', '', '')");
    ScriptedDialogs dlg;
    // The "keep" value shows that reading a customer clears KAISIBI, and that a kaisi of 0 leaves
    // it empty.
    d().KAISIBI = QStringLiteral("keep");
    slip::to_ZEPHARO(c(), QStringLiteral("1300"));
    // ikatu 'true' reads back as IKKATU 1, zeisyori 2 as HIKAZEI, and an empty kmail as the
    // placeholder.
    EXPECT_EQ(d().IKKATU, 1);
    EXPECT_TRUE(d().HIKAZEI);
    EXPECT_EQ(d().KAISIBI, "");  // cleared, and kaisi 0 leaves it empty
    EXPECT_EQ(d().MAIL, slip::kMailPlaceholder);

    slip::to_ZEPHARO(c(), QStringLiteral("1200"));
    EXPECT_EQ(d().KCODE, "1200");
    EXPECT_EQ(d().NAME1, "田中");
    EXPECT_EQ(d().NAME2, "支店");
    EXPECT_EQ(d().FURI, "ﾀﾅｶ");
    EXPECT_EQ(d().KEISYOU, "殿");
    EXPECT_EQ(d().KTANTO, "花子");
    EXPECT_EQ(d().ComboBox1, 1);
    EXPECT_EQ(d().HASUU_MODE, 1);
    EXPECT_EQ(d().IKKATU, 0);
    EXPECT_TRUE(d().UTIZEI);
    EXPECT_EQ(d().SIMEBI, "25");
    EXPECT_EQ(d().KZAN, "5000");
    EXPECT_EQ(d().SZAN, "700");
    EXPECT_EQ(d().KAISIBI, "2011/03/31");
    EXPECT_EQ(d().DTP5, day(2011, 3, 31));
    EXPECT_EQ(d().MAIL, "t@x.jp");

    // An unknown code shows a read error, then a message naming the code, and the name is cleared.
    dlg.expect(QStringLiteral("Read Error(178)"));
    dlg.expect(QStringLiteral("顧客コード [ 4242 ] の読込みができませんでした。"));
    slip::to_ZEPHARO(c(), QStringLiteral("4242"));
    EXPECT_EQ(d().NAME1, "");
    // An empty code shows nothing.
    slip::to_ZEPHARO(c(), QString());  // nothing
}

TEST_F(CustomerTest, ReaderFailures) {
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("顧客データが取得できませんでした。(KE002)"));
    // Text that is not a plain code matches no rows and is refused with KE002.
    EXPECT_FALSE(slip::GET_KOKYAKU_READ_Rec(c(), QStringLiteral("1 OR 1=1"), false));
    // With the table renamed, the query itself fails. KyakuRec stays at code 0.
    run("ALTER TABLE kokyaku RENAME TO kokyaku_gone");
    dlg.expect(QStringLiteral("顧客データが取得できませんでした。(KE002)"));
    EXPECT_FALSE(slip::GET_KOKYAKU_READ_Rec(c(), QStringLiteral("999"), false));
    EXPECT_EQ(d().KyakuRec.kcode, 0);
}

TEST_F(CustomerTest, ClearEmptiesTheCustomerFieldsOnly) {
    int focus = 0;
    win->ctx.hooks.focusName1 = [&] { ++focus; };
    d().KCODE = QStringLiteral("1");
    d().MAIL = QStringLiteral("m@x");
    d().IKKATU = 1;
    slip::KOKYAKU_CLEAR(c());
    EXPECT_EQ(focus, 1);
    // Every customer text field is cleared. KEISYOU returns to 様, while mail, taxation and the
    // date picker keep their values.
    for (const QString* f : {&d().KCODE, &d().NAME1, &d().NAME2, &d().ADD1, &d().ADD2, &d().YUBIN, &d().Tel, &d().FAX,
                             &d().KTANTO, &d().FURI, &d().SIMEBI, &d().KZAN, &d().SZAN, &d().KAISIBI})
        EXPECT_EQ(*f, "");
    EXPECT_EQ(d().KEISYOU, "様");
    EXPECT_EQ(d().MAIL, "m@x");
    EXPECT_EQ(d().IKKATU, 1);
    EXPECT_EQ(d().DTP5, day(2011, 3, 31));
}

// ---------------------------------------------------------------- tax settings

TEST_F(CustomerTest, TaxModeGuards) {
    ScriptedDialogs dlg;
    // A single line worth 1000 makes the tax sum visible. Under 外税 it yields SUM_ZEI 50.
    win->line(1, QStringLiteral("品"), QStringLiteral("1"), QStringLiteral("1000"));
    d().IKKATU = 1;
    // Under lump-sum taxation, clicking 外税 or 内税 is refused: HIKAZEI is forced back on and the tax
    // sum stays zero.
    d().setZeisyori(0);  // the click checked 外税
    dlg.expect(QStringLiteral("「一括課税」の場合は変更できません。"));
    slip::SOTOZEIClick(c());
    EXPECT_TRUE(d().HIKAZEI);
    EXPECT_EQ(d().SUM_ZEI, Money());
    d().setZeisyori(1);
    dlg.expect(QStringLiteral("「一括課税」の場合は変更できません。"));
    slip::RadioButton1Click(c());
    EXPECT_TRUE(d().HIKAZEI);

    // Without lump-sum taxation, each mode click recalculates the tax sum: 50 under 外税, zero under
    // 非課税.
    d().IKKATU = 0;
    d().setZeisyori(0);
    slip::SOTOZEIClick(c());
    EXPECT_EQ(d().SUM_ZEI, Money::fromInt(50));
    d().setZeisyori(2);
    slip::HIKAZEIClick(c());
    EXPECT_EQ(d().SUM_ZEI, Money());
}

TEST_F(CustomerTest, TaxationBoxGuards) {
    ScriptedDialogs dlg;
    // The taxation box may be entered while KCODE is empty. Once a code is set, entry is refused
    // with the long explanation.
    EXPECT_TRUE(slip::IKKATUEnter(c()));
    d().KCODE = QStringLiteral("1001");
    dlg.expect(QStringLiteral("顧客登録後はこの項目は変更できません。\r\n\r\n新規に登録し直してください。\r\n\r\n"
                              "「顧客新規登録に変換する」にすると再入力が不要です。\r\n\r\n"
                              "「顧客コード」を右クリックするとサブメニューが表示されます。"));
    EXPECT_FALSE(slip::IKKATUEnter(c()));

    // Closing the box on lump-sum while the mode is not 非課税 reverts IKKATU to 0 and beeps once.
    d().IKKATU = 1;
    d().setZeisyori(0);
    dlg.expect(QStringLiteral("「一括課税」に変更する場合は「非課税」をチェックして下さい。\r\n\r\n戻ります。"));
    slip::IKKATUCloseUp(c());
    EXPECT_EQ(d().IKKATU, 0);
    EXPECT_EQ(win->beeps, 1);

    // With 非課税, the lump-sum choice stays, with a reminder to register. Switching back to 0 adds a
    // request to recheck the tax mode.
    d().IKKATU = 1;
    d().setZeisyori(2);
    dlg.expect(QStringLiteral("一括課税を変更した場合は必ず「顧客登録」を実施して下さい。"));
    slip::IKKATUCloseUp(c());
    EXPECT_EQ(d().IKKATU, 1);
    d().IKKATU = 0;
    dlg.expect(QStringLiteral("一括課税を変更した場合は必ず「顧客登録」を実施して下さい。\r\n\r\n"
                              "また、「外税」「内税」「非課税」の確認をしてください。"));
    slip::IKKATUCloseUp(c());
}

TEST_F(CustomerTest, RoundingBox) {
    ScriptedDialogs dlg;
    // Without a code, a rounding change is applied silently. With a code, a reminder to register
    // is shown.
    d().ComboBox1 = 1;
    slip::ComboBox1CloseUp(c());  // no code: no notice
    EXPECT_EQ(d().HASUU_MODE, 1);
    d().KCODE = QStringLiteral("1001");
    d().ComboBox1 = 0;
    dlg.expect(QStringLiteral("端数処理を変更する場合は必ず「顧客登録」を実施して下さい。"));
    slip::ComboBox1CloseUp(c());
    EXPECT_EQ(d().HASUU_MODE, 0);
}

TEST_F(CustomerTest, KeyFiltersReadingAndCalendar) {
    // The closing-day box accepts digits, the dot, backspace and CR at key level. It rejects
    // letters, minus, space and kana.
    for (QChar ch : {QChar('0'), QChar('9'), QChar('.'), QChar(8), QChar(13)}) EXPECT_TRUE(slip::SIMEBIKeyAllowed(ch));
    for (QChar ch : {QChar('a'), QChar('-'), QChar(' '), QChar(0x3042)}) EXPECT_FALSE(slip::SIMEBIKeyAllowed(ch));
    EXPECT_TRUE(slip::KAISIBIKeyAllowed(QChar('.')));
    EXPECT_FALSE(slip::KAISIBIKeyAllowed(QChar('1')));

    d().FURI = QStringLiteral("ﾔﾏ");
    // Composition text is appended to FURI, except when KCODE is 999.
    slip::CompoString1CompositionStr(c(), QStringLiteral("だ"));
    EXPECT_EQ(d().FURI, "ﾔﾏだ");
    d().KCODE = QStringLiteral("999");
    slip::CompoString1CompositionStr(c(), QStringLiteral("x"));
    EXPECT_EQ(d().FURI, "ﾔﾏだ");

    d().DTP5 = day(2012, 1, 2);
    // Picking a date writes KAISIBI in year/month/day form with zero padding.
    slip::DTP5CloseUp(c());
    EXPECT_EQ(d().KAISIBI, "2012/01/02");
}

TEST_F(CustomerTest, CodePopupCommands) {
    ScriptedDialogs dlg;
    // With an empty code, N93 does nothing. With a code, answering 7 keeps it and answering 6
    // clears it.
    slip::N93Click(c());  // empty code: nothing
    d().KCODE = QStringLiteral("1001");
    dlg.expect(QStringLiteral("顧客コードをブランクにします。\r\n\r\n顧客を登録するには顧客登録を行ってください。"), 7);
    slip::N93Click(c());
    EXPECT_EQ(d().KCODE, "1001");
    dlg.expect(QStringLiteral("顧客コードをブランクにします。\r\n\r\n顧客を登録するには顧客登録を行ってください。"), 6);
    slip::N93Click(c());
    EXPECT_EQ(d().KCODE, "");

    // N96 is refused while row 999 exists. Once the row is deleted, it asks and fills the header
    // with the sundry defaults, resetting the mode to 外税 and rounding to 0, but it stores nothing.
    dlg.expect(QStringLiteral("「諸口」はすでに存在します。"));
    slip::N96Click(c());
    run("DELETE FROM kokyaku WHERE kcode=999");
    d().setZeisyori(1);
    d().ComboBox1 = 2;
    dlg.expect(QStringLiteral("諸口」を作成します。税処理・課税方法などの設定を実施後『 顧客登録 』を実行してください。\r\nよろしいですか？"));
    slip::N96Click(c());
    EXPECT_EQ(d().KCODE, "999");
    EXPECT_EQ(d().NAME1, "諸口");
    EXPECT_EQ(d().FURI, "ｼｮｸﾁ");
    EXPECT_EQ(d().ADD1, "");
    EXPECT_EQ(d().SIMEBI, "31");
    EXPECT_EQ(d().KZAN, "0");
    EXPECT_TRUE(d().SOTOZEI);
    EXPECT_EQ(d().ComboBox1, 0);
    EXPECT_EQ(count("kokyaku"), 0);  // nothing stored until registered
}
