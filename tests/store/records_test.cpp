/*
 * Tests that the store's record readers turn one SQL result row into slip header, slip line,
 * customer and payment records. Each test inserts rows through the fixture's run, reads them back
 * with the select helper, and checks the fields. Money fields keep the amount times ten thousand
 * in raw, so 10000 reads as 100000000. The tests also fix how reads fail: a reader returns false
 * when a whole-number column holds a fraction, empty text, NULL, letters or a value too large for
 * its field, or when an amount column is empty.
 */
#include <gtest/gtest.h>

#include "platform/daynum.h"
#include "scripted_dialogs.h"
#include "store/records.h"
#include "store_fixture.h"

using storetest::StoreTest;
using testsupport::ScriptedDialogs;

namespace {

class RecordsTest : public StoreTest {
protected:
    // The base fixture's setup runs first, and makeSchema then builds the tables, so each test
    // starts from freshly made tables.
    void SetUp() override {
        StoreTest::SetUp();
        makeSchema();
    }
    // EXPECT rather than ASSERT, so a failed query reports the database error but the test keeps
    // going with an empty table, and the reader's result is checked after that.
    store::SqlTable select(const QString& sql) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t)) << db.lastError().toStdString();
        return t;
    }
};

}  // namespace

TEST_F(RecordsTest, SlipHeader) {
    // The doubled quote in O''Brien is SQL escaping, and it reads back as a single quote. The
    // amounts check the four-place raw scale: 909 becomes 9090000 and 6000.125 becomes 60001250.
    run("INSERT INTO seq1 VALUES(120, '', 45400, '', 2, 1, 10000, 10000, 909, 10909.5, 6000.125, 1001, '株式会社 O''Brien', "
        "'営業部', '100-0001', '東京都', '千代田区', '御中', '山田', '03', '04', 'ｶﾌﾞｼｷｶﾞｲｼｬ', '佐藤', 'true', "
        "'A-7', 'a@b.jp')");
    store::DataRec rec;
    // A value set before the read must be overwritten, here by the empty title column.
    rec.title = "stale";
    const auto t = select("SELECT * FROM seq1");
    ASSERT_TRUE(store::readDataRec(t, rec));
    EXPECT_EQ(rec.num, 120);
    EXPECT_FALSE(rec.del);
    EXPECT_EQ(rec.date, 45400.0);
    EXPECT_EQ(rec.title, "");
    EXPECT_EQ(rec.hasuu, 2);
    EXPECT_EQ(rec.zeisyori, 1);
    EXPECT_EQ(rec.zeinuki.raw(), 100000000);
    EXPECT_EQ(rec.zei.raw(), 9090000);
    EXPECT_EQ(rec.zeikomi.raw(), 109095000);
    EXPECT_EQ(rec.genka.raw(), 60001250);
    EXPECT_EQ(rec.kcode, 1001);
    EXPECT_EQ(rec.name1, "株式会社 O'Brien");
    EXPECT_EQ(rec.name2, "営業部");
    EXPECT_EQ(rec.zip, "100-0001");
    EXPECT_EQ(rec.keisyou, "御中");
    EXPECT_EQ(rec.ktanto, "山田");
    EXPECT_EQ(rec.furi, "ｶﾌﾞｼｷｶﾞｲｼｬ");
    EXPECT_EQ(rec.tanto, "佐藤");
    EXPECT_TRUE(rec.ikatu);
    EXPECT_EQ(rec.old_num, "A-7");
    EXPECT_EQ(rec.mail, "a@b.jp");

    // readDataRec also accepts DataRec2, and the test expects the same name from the same table.
    store::DataRec2 stored;
    ASSERT_TRUE(store::readDataRec(t, stored));
    EXPECT_EQ(stored.name1, rec.name1);
}

TEST_F(RecordsTest, FlagsReadFromText) {
    struct Case {
        QVariant del;
        QVariant ikatu;
        bool delSet;
        bool ikatuSet;
    };
    // del is set by any non-empty text, so "1" and "x" set it, while empty text and NULL leave it
    // unset. ikatu is set only by the exact text "true", so "1" and "TRUE" leave it false.
    const Case cases[] = {
        {QString(""), QString("true"), false, true},
        {QVariant(), QVariant(), false, false},
        {QString("1"), QString("1"), true, false},
        {QString("x"), QString("TRUE"), true, false},
    };
    for (const auto& c : cases) {
        run("DELETE FROM seq1");
        run("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, ikatu) "
            "VALUES(1, ?, 1, 0, 0, 0, 0, 0, 0, 0, 999, ?)",
            {c.del, c.ikatu});
        store::DataRec rec;
        ASSERT_TRUE(store::readDataRec(select("SELECT * FROM seq1"), rec));
        EXPECT_EQ(rec.del, c.delSet) << c.del.toString().toStdString();
        EXPECT_EQ(rec.ikatu, c.ikatuSet) << c.ikatu.toString().toStdString();
    }
}

// hasuu holds 'x', so the read fails after num has been read. Fields that come after the failing
// column are still reset to zero or empty, not left with the values the caller put there.
TEST_F(RecordsTest, FailedReadLeavesNoStaleValues) {
    run("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, name1) "
        "VALUES(7, '', 45400, 'x', 0, 0, 0, 0, 0, 0, 999, '諸口')");
    store::DataRec rec;
    rec.kcode = 555;
    rec.name1 = "old";
    rec.zeikomi = Money::fromInt(3);
    EXPECT_FALSE(store::readDataRec(select("SELECT * FROM seq1"), rec));
    EXPECT_EQ(rec.num, 7);  // read before the failing column
    EXPECT_EQ(rec.kcode, 0);
    EXPECT_EQ(rec.name1, "");
    EXPECT_TRUE(rec.zeikomi.isZero());
}

TEST_F(RecordsTest, WholeNumbersMustBeWhole) {
    // kcode must be a whole number that fits its field. 3000000000 is above the largest signed
    // 32-bit value, and empty text and NULL are rejected too, not read as zero.
    const char* bad[] = {"'12.5'", "''", "NULL", "'3000000000'", "'abc'"};
    for (const char* v : bad) {
        run("DELETE FROM seq1");
        run(QString("INSERT INTO seq1 (num, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode) "
                    "VALUES(1, 1, 0, 0, 0, 0, 0, 0, 0, %1)")
                .arg(v));
        store::DataRec rec;
        EXPECT_FALSE(store::readDataRec(select("SELECT * FROM seq1"), rec)) << v;
    }
    run("DELETE FROM seq1");
    run("INSERT INTO seq1 (num, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode) "
        "VALUES(1, 1, 256, 0, 0, 0, 0, 0, 0, 1)");
    store::DataRec rec;
    EXPECT_FALSE(store::readDataRec(select("SELECT * FROM seq1"), rec));  // hasuu does not fit 8 bits
}

TEST_F(RecordsTest, SlipLine) {
    // The expected raw values are each amount times ten thousand: 12.5 becomes 125000, 33.33
    // becomes 333300 and 416.625 becomes 4166250. ritu is read back as the text "60.0".
    run("INSERT INTO seq2 VALUES(1, 120, 3, '', 1001, 45400, 'A', 'ボルト M8', '1', '8×40', 12.5, '本', 33.33, 20.001, "
        "416.625, 250.0125, '60.0')");
    store::SeqRec rec;
    const auto t = select("SELECT * FROM seq2");
    ASSERT_TRUE(store::GET_SEQ2_READ_Rec(t, rec));
    EXPECT_EQ(rec.num, 120);
    EXPECT_FALSE(rec.del);
    EXPECT_EQ(rec.skcode, 1001);
    EXPECT_EQ(rec.sdate, 45400.0);
    EXPECT_EQ(rec.rui, "A");
    EXPECT_EQ(rec.hinmei, "ボルト M8");
    EXPECT_EQ(rec.hikazei, "1");
    EXPECT_EQ(rec.sunpou, "8×40");
    EXPECT_EQ(rec.skazu.raw(), 125000);
    EXPECT_EQ(rec.tani, "本");
    EXPECT_EQ(rec.tanka.raw(), 333300);
    EXPECT_EQ(rec.gentan.raw(), 200010);
    EXPECT_EQ(rec.skin.raw(), 4166250);
    EXPECT_EQ(rec.genka.raw(), 2500125);
    EXPECT_EQ(rec.ritu, "60.0");
    // readSeqRec fills SeqRec2 with the same values that GET_SEQ2_READ_Rec put into SeqRec.
    store::SeqRec2 copy;
    ASSERT_TRUE(store::readSeqRec(t, copy));
    EXPECT_EQ(copy.tanka, rec.tanka);

    // Money to the nearest ten-thousandth.
    run("UPDATE seq2 SET tanka='1.23456', skazu='-0.00004'");
    ASSERT_TRUE(store::readSeqRec(select("SELECT * FROM seq2"), rec));
    // 1.23456 times ten thousand is 12345.6, which rounds to 12346. -0.00004 becomes -0.4, which
    // rounds to 0.
    EXPECT_EQ(rec.tanka.raw(), 12346);
    EXPECT_EQ(rec.skazu.raw(), 0);
    // An empty amount is not a number.
    run("UPDATE seq2 SET skin=''");
    EXPECT_FALSE(store::readSeqRec(select("SELECT * FROM seq2"), rec));
}

TEST_F(RecordsTest, Customer) {
    store::KyakuRec rec;
    // Customer 999 comes from the schema setup, and the test expects its start date to be today's
    // day number.
    ASSERT_TRUE(store::readKyakuRec(select("SELECT * FROM kokyaku WHERE kcode=999"), rec));
    EXPECT_EQ(rec.kcode, 999);
    EXPECT_FALSE(rec.del);
    EXPECT_EQ(rec.furi, "ｼｮｸﾁ");
    EXPECT_EQ(rec.kname1, "諸口");
    EXPECT_EQ(rec.kname2, "");
    EXPECT_EQ(rec.keisyou, "御中");
    EXPECT_EQ(rec.sime, 31);
    EXPECT_TRUE(rec.kzan.isZero());
    EXPECT_EQ(rec.kaisi, double(daynum::today()));
    EXPECT_FALSE(rec.ikatu);
    EXPECT_FALSE(rec.mei_prn);

    run("INSERT INTO kokyaku VALUES(1001, '', 'ﾔﾏﾀﾞ', '山田商店', '', '1', '2', '3', '様', '山田', 't', 'f', 1, 2, 20, "
        "15000, -300, 45383, 'true', 'true', 'y@x.jp')");
    ASSERT_TRUE(store::readKyakuRec(select("SELECT * FROM kokyaku WHERE kcode=1001"), rec));
    EXPECT_EQ(rec.hasuu, 1);
    EXPECT_EQ(rec.zeisyori, 2);
    EXPECT_EQ(rec.sime, 20);
    // Whole amounts compare equal to Money::fromInt, and negative balances such as -300 are read
    // as they are.
    EXPECT_EQ(rec.kzan, Money::fromInt(15000));
    EXPECT_EQ(rec.szan, Money::fromInt(-300));
    EXPECT_EQ(rec.kaisi, 45383.0);
    EXPECT_TRUE(rec.ikatu);
    EXPECT_TRUE(rec.mei_prn);
    EXPECT_EQ(rec.tantou, "山田");
    EXPECT_EQ(rec.kmail, "y@x.jp");
    // Opening balances are whole yen.
    run("UPDATE kokyaku SET kzan='1500.5' WHERE kcode=1001");
    EXPECT_FALSE(store::readKyakuRec(select("SELECT * FROM kokyaku WHERE kcode=1001"), rec));
}

TEST_F(RecordsTest, Payment) {
    run("INSERT INTO newkin VALUES(31, '', 1001, '山田商店', 45400, 5500.5, 2, '振込', 0, '手数料 引き')");
    store::NewkinRec rec;
    ASSERT_TRUE(store::readNewkinRec(select("SELECT * FROM newkin"), rec));
    EXPECT_EQ(rec.num, 31);
    EXPECT_FALSE(rec.del);
    EXPECT_EQ(rec.nkcode, 1001);
    EXPECT_EQ(rec.nkname, "山田商店");
    EXPECT_EQ(rec.ndate, 45400.0);
    // 5500.5 times ten thousand gives the raw value 55005000.
    EXPECT_EQ(rec.nkin.raw(), 55005000);
    EXPECT_EQ(rec.n_code, 2);
    EXPECT_EQ(rec.n_name, "振込");
    EXPECT_EQ(rec.kijitu, 0.0);
    EXPECT_EQ(rec.biko, "手数料 引き");
}
