// The customer ledger of a small book, row by row: a per-slip customer (closing day 31), a
// lump-sum customer (closing day 20), the sundry customer and an archived year; the month
// periods, the lump-sum tax and the print ranges.
#include "receivables/ledger.h"
#include "receivables_fixture.h"

using namespace receivables;
using rtest::day;
using testsupport::ScriptedDialogs;

namespace {

// Helpers that seed one customer book and build its ledger; each test fills the tables first and
// then calls ledger(), whose rows the helpers flatten so a whole ledger can be compared as one
// list of strings.
class LedgerTest : public rtest::DbTest {
protected:
    // The bound values follow the column list with the fixed values skipped: code to kcode, name
    // to kname1, then hasuu, sime, kzan, kaisi and ikatu, which is stored as "true" or as an empty
    // string. The table name is put into the SQL text, so a prefixed archive table can take the
    // same row.
    void kokyaku(qint64 code, const QString& name, int sime, bool ikatu, int hasuu, qint64 kzan, qint64 kaisi,
                 const QString& table = QStringLiteral("kokyaku")) {
        run(QStringLiteral("INSERT INTO \"%1\" (kcode, del, furi, kname1, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu) "
                           "VALUES (?, '', 'ｶﾅ', ?, ?, 0, ?, ?, 0, ?, ?)")
                .arg(table),
            {code, name, hasuu, sime, kzan, kaisi, ikatu ? QStringLiteral("true") : QString()});
    }
    // kazei is bound twice, to zeinuki and to kazei; hasuu, zeikomi and genka stay 0.
    void slip(qint64 num, qint64 kcode, qint64 date, int zeisyori, const QString& kazei, const QString& zei,
              const QString& name1 = QString(), const QString& oldNum = QString()) {
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, "
                           "name1, old_num) VALUES (?, '', ?, 0, ?, ?, ?, ?, 0, 0, ?, ?, ?)"),
            {num, date, zeisyori, kazei, kazei, zei, kcode, name1, oldNum});
    }
    // The bound order after kcode and date is hinmei, sunpou, qty to skazu, unit to tani, price to
    // tanka and amount to skin; gentan and genka are 0.
    void line(qint64 num, int gyo, qint64 kcode, qint64 date, const QString& hinmei, const QString& sunpou,
              const QString& qty, const QString& unit, const QString& price, const QString& amount) {
        run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, tanka, "
                           "gentan, skin, genka, ritu) VALUES (?, ?, '', ?, ?, '', ?, '', ?, ?, ?, ?, 0, ?, 0, '')"),
            {num, gyo, kcode, date, hinmei, sunpou, qty, unit, price, amount});
    }
    // offset moves the fiscal year by whole years (-1 starts at 2023-04-01), and prefix is passed
    // on for the archived year's tables.
    LedgerResult ledger(qint64 code, const QString& prefix = QString(), int offset = 0) {
        return DATA_YOMIKOMI(p->gw, code, KIKAN(QDate(2024, 4, 1), offset), prefix, false, 10);
    }
    // Cells 0, 1, 5, 6, 7 of each row from 1 to the last used row, CR shown as "/".
    static QStringList show(const LedgerResult& r) {
        // Row 0 is left out; as the expected lists show, cells 0, 1, 5, 6 and 7 hold the date,
        // description, debit, credit and balance.
        QStringList out;
        for (int row = 1; row <= ledgerEnd(r.rows); ++row) {
            const QStringList& c = r.rows[row];
            out << QStringList{c[0], c[1], c[5], c[6], c[7]}.join("|").replace(QChar(13), "/");
        }
        return out;
    }
};

}  // namespace

TEST(LedgerPeriods, MonthPeriodsAndCaptions) {
    const MonthPeriods p = KIKAN(QDate(2024, 4, 1), 0);
    EXPECT_EQ(p.previousMonthStart, QDate(2024, 3, 1));
    EXPECT_EQ(p.months[0], std::make_pair(QDate(2024, 4, 1), QDate(2024, 4, 30)));
    EXPECT_EQ(p.months[10], std::make_pair(QDate(2025, 2, 1), QDate(2025, 2, 28)));
    EXPECT_EQ(p.months[11], std::make_pair(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(p.captions.join(","), QStringLiteral("4月,5月,6月,7月,8月,9月,10月,11月,12月,1月,2月,3月"));
    // An offset of -1 gives the year before, and yearPrefix turns its first day into the
    // "20230401_" prefix that the archived tables use.
    const MonthPeriods back = KIKAN(QDate(2024, 4, 1), -1);
    EXPECT_EQ(back.first, QDate(2023, 4, 1));
    EXPECT_EQ(yearPrefix(back.first), "20230401_");
}

TEST(LedgerPeriods, LumpSumTaxByRounding) {
    struct Case {
        long double sum;
        int hasuu;
        qint64 tax;
    };
    // Every case is 5 % of the sum: 1999 gives 99.95, which hasuu 0 cuts toward zero (99, or -99
    // for -1999); with hasuu 1 or 2 it becomes 100, and with 1 a sum of -1999 becomes -100. A sum
    // of 20 gives exactly 1 and 2999 gives 149.95, which becomes 149.
    for (const Case& c : {Case{1999, 0, 99}, Case{1999, 1, 100}, Case{1999, 2, 100}, Case{-1999, 1, -100},
                          Case{-1999, 0, -99}, Case{20, 0, 1}, Case{2999, 0, 149}})
        EXPECT_EQ(lumpSumTax(c.sum, c.hasuu), c.tax) << double(c.sum) << " " << c.hasuu;
}

TEST_F(LedgerTest, PerSlipCustomerRowByRow) {
    kokyaku(1001, QStringLiteral("山田商店"), 31, false, 0, 10000, day(2024, 4, 1));
    slip(120, 1001, day(2024, 4, 5), 0, "1200", "60");
    line(120, 1, 1001, day(2024, 4, 5), QStringLiteral("ボルト"), "", "10", QStringLiteral("個"), "100", "1000");
    line(120, 2, 1001, day(2024, 4, 5), QStringLiteral("ナット"), "M6", "2", "", "100", "200");
    slip(3, 1001, day(2024, 4, 5), 1, "1050", "50", QString(), "77");
    line(3, 1, 1001, day(2024, 4, 5), QStringLiteral("内税品"), "", "1", "", "1050", "1050");
    slip(130, 1001, day(2024, 5, 10), 0, "1234.5", "0");
    line(130, 1, 1001, day(2024, 5, 10), QStringLiteral("端数"), "", "1.25", "", "987.6", "1234.5");
    slip(140, 1001, day(2025, 4, 1), 0, "100", "5");  // the next year
    line(140, 1, 1001, day(2025, 4, 1), "x", "", "1", "", "100", "100");
    payment(5, 1001, "A", day(2024, 4, 5), "1000", QStringLiteral("現金"), day(2024, 6, 30), QStringLiteral("手形"));
    payment(9, 1002, "B", day(2024, 4, 5), "1", QStringLiteral("現金"));  // another customer

    ScriptedDialogs none;
    const LedgerResult r = ledger(1001);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.code + "|" + r.name, QStringLiteral("1001|山田商店"));
    // Rows of the same day follow the number in the date cell (3, 5, 120). Balances run 10000 +
    // 1050 = 11050, - 1000 = 10050, + 1000 + 200 + 60 = 11310. The inclusive tax of slip 3 appears
    // only in its text, so that balance stays 11050. April's debit total of 2310 is 1050 + 1000 +
    // 200 + 60. Slip 140 falls in the next year and payment 9 belongs to customer 1002, so neither
    // appears.
    const QStringList expected = {
        QStringLiteral("  04/01|  繰　越　残　高/|||10000"),
        QStringLiteral("  04/05/      3|内税品/　(№77)|1050||11050"),
        QStringLiteral("  04/05/      3|消　費　税　( 内税　50円 )/|||11050"),
        QStringLiteral("  04/05/      5|現金[ 期日: 2024年06月30日 ]/手形||1000|10050"),
        QStringLiteral("  04/05/    120|ボルト/|1000||11050"),
        QStringLiteral("  04/05/    120|ナット/M6|200||11250"),
        QStringLiteral("  04/05/    120|消　費　税/|60||11310"),
        QStringLiteral("|【 4月計 】/|2310|1000|"),
        QStringLiteral("  05/10/    130|端数/|1234.5||12544.5"),
        QStringLiteral("  05/10/    130|消　費　税/|0||12544.5"),
        QStringLiteral("|【 5月計 】/|1234.5|0|"),
    };
    EXPECT_EQ(show(r), expected);
    // Row 5 is the ボルト line; cells 2 to 4 hold its quantity, unit and price.
    EXPECT_EQ(r.rows[5].mid(2, 3).join("|"), QStringLiteral("10|個|100"));
    EXPECT_EQ(r.rows[9].mid(2, 3).join("|"), QStringLiteral("1.25||987.6"));
    EXPECT_EQ(r.rows[5][8], "2024/04/0500001200000004");  // written to row 4 before the sort
    EXPECT_EQ(r.rows[8][8], "kei");

    // Print ranges: the year; April from the carried-forward row; May from April's total.
    const MonthPeriods p = KIKAN(QDate(2024, 4, 1), 0);
    // Mode 0 covers the whole year (rows 1 to 11), mode 1 April from the carry row to its total,
    // mode 2 May from April's total row 8. June has no rows, so mode 3 gives no range.
    EXPECT_EQ(HANI(r.rows, 0, p), std::make_pair(1, 11));
    EXPECT_EQ(HANI(r.rows, 1, p), std::make_pair(1, 8));
    EXPECT_EQ(HANI(r.rows, 2, p), std::make_pair(8, 11));
    EXPECT_FALSE(HANI(r.rows, 3, p).has_value());
}

TEST_F(LedgerTest, CarriedForwardRowStartsOnlyTheFirstMonth) {
    // Opening balance dated in May of an earlier year: printing May starts at May's rows.
    kokyaku(1001, QStringLiteral("山田商店"), 31, false, 0, 500, day(2023, 5, 1));
    slip(1, 1001, day(2024, 4, 2), 2, "100", "0");
    line(1, 1, 1001, day(2024, 4, 2), "a", "", "1", "", "100", "100");
    slip(2, 1001, day(2024, 5, 2), 2, "100", "0");
    line(2, 1, 1001, day(2024, 5, 2), "b", "", "1", "", "100", "100");
    ScriptedDialogs none;
    const LedgerResult r = ledger(1001);
    const MonthPeriods p = KIKAN(QDate(2024, 4, 1), 0);
    // The carry row takes its month and day from kaisi, yet it stays at row 1 ahead of April's row
    // dated 04/02.
    EXPECT_EQ(r.rows[1][0], "  05/01");
    // The rows are the carry row, a, April's total, b and May's total; zeisyori 2 slips add no tax
    // rows. May therefore starts at April's total (row 3), not at the carry row, even though that
    // row is dated 05/01.
    EXPECT_EQ(HANI(r.rows, 2, p), std::make_pair(3, 5));
    EXPECT_EQ(HANI(r.rows, 1, p), std::make_pair(1, 3));
}

TEST_F(LedgerTest, LumpSumCustomerClosingOnThe20th) {
    kokyaku(1002, QStringLiteral("鈴木"), 20, true, 0, 0, day(2024, 4, 1));
    slip(200, 1002, day(2024, 4, 20), 0, "1999", "99");
    line(200, 1, 1002, day(2024, 4, 20), "a", "", "1", "", "1999", "1999");
    slip(201, 1002, day(2024, 4, 25), 0, "1000", "50");
    line(201, 1, 1002, day(2024, 4, 25), "b", "", "1", "", "1000", "1000");
    slip(202, 1002, day(2024, 6, 3), 0, "0", "0");  // a month whose taxable sum is 0
    line(202, 1, 1002, day(2024, 6, 3), "c", "", "", "", "", "");
    payment(6, 1002, "B", day(2024, 4, 20), "500", QStringLiteral("振込"));
    ScriptedDialogs none;
    const LedgerResult r = ledger(1002);
    // The tax of 149 is 5 % of 1999 + 1000 = 2999, with the fraction dropped; the slips' own zei
    // values of 99 and 50 are not used. May has no entries and gets no total row. June's slip has
    // an empty amount and a taxable sum of 0, so it gets no tax row and its balance stays 2648.
    const QStringList expected = {
        QStringLiteral("  04/01|  繰　越　残　高/|||0"),
        QStringLiteral("  04/20/      6|振込/||500|-500"),
        QStringLiteral("  04/20/    200|a/|1999||1499"),
        QStringLiteral("  04/20|消　費　税/|149||1648"),
        QStringLiteral("  04/25/    201|b/|1000||2648"),
        QStringLiteral("|【 4月計 】/|3148|500|"),
        QStringLiteral("  06/03/    202|c/|||2648"),
        QStringLiteral("|【 6月計 】/|0|0|"),
    };
    EXPECT_EQ(show(r), expected);
    // The tax row carries no slip number; its sort key puts 9999999 and 8888888 after the date, so
    // it follows that day's numbered rows.
    EXPECT_EQ(r.rows[4][8], "2024/04/2099999998888888");
}

TEST_F(LedgerTest, SundryCustomerEmptyCustomerAndArchivedYear) {
    // Customer 999 has no customer row and is still found. A slip's name1 and a payment's name go
    // on a second description line after the CR, and the size follows the item name after a space.
    slip(10, 999, day(2024, 4, 3), 0, "100", "5", QStringLiteral("田中様"));
    line(10, 1, 999, day(2024, 4, 3), QStringLiteral("品"), QStringLiteral("大"), "1", "", "100", "100");
    payment(11, 999, QStringLiteral("佐藤様"), day(2024, 4, 4), "105", QStringLiteral("現金"), 0, QStringLiteral("メモ"));
    ScriptedDialogs none;
    const LedgerResult s = ledger(999);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.rows[2][1], QStringLiteral("品 大\r田中様"));
    EXPECT_EQ(s.rows[3][1], QStringLiteral("消　費　税\r田中様"));
    EXPECT_EQ(s.rows[4][1], QStringLiteral("現金\r佐藤様"));

    kokyaku(1003, QStringLiteral("空"), 31, false, 0, 700, day(2024, 4, 1));
    const LedgerResult e = ledger(1003);
    EXPECT_EQ(show(e), QStringList({QStringLiteral("  04/01|  繰　越　残　高/|||700")}));
    // Only row 1 is used, yet the result has 10 rows, the same number the ledger helper passes as
    // its last argument.
    EXPECT_EQ(e.rows.size(), 10);

    // The year before from its archive: the customer as archived, slips of that year's dates.
    run("CREATE TABLE \"20230401_kokyaku\" AS SELECT * FROM kokyaku WHERE 0");
    kokyaku(1003, QStringLiteral("旧名"), 31, false, 0, 300, day(2023, 4, 1), "20230401_kokyaku");
    slip(1, 1003, day(2023, 4, 10), 2, "50", "0");
    line(1, 1, 1003, day(2023, 4, 10), "old", "", "1", "", "50", "50");
    const LedgerResult a = ledger(1003, "20230401_", -1);
    EXPECT_EQ(a.name, QStringLiteral("旧名"));
    EXPECT_EQ(show(a), QStringList({QStringLiteral("  04/01|  繰　越　残　高/|||300"),
                                    QStringLiteral("  04/10/      1|old/|50||350"), QStringLiteral("|【 4月計 】/|50|0|")}));
}

TEST_F(LedgerTest, UnknownCustomer) {
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("顧客データが取得できませんでした。"))
            .expect(QStringLiteral("顧客コード[ 4242 ]の顧客が見つかりませんでした。"));
        EXPECT_FALSE(ledger(4242).found);
    }
    ScriptedDialogs d;
    d.expect(QStringLiteral("顧客データが取得できませんでした。"));
    // With true in place of false, only the first of the two scripted messages is expected; the
    // result is empty in both cases (ledgerEnd 0).
    const LedgerResult q = DATA_YOMIKOMI(p->gw, 4242, KIKAN(QDate(2024, 4, 1), 0), QString(), true, 10);
    EXPECT_FALSE(q.found);
    EXPECT_EQ(ledgerEnd(q.rows), 0);
}

TEST_F(LedgerTest, LumpSumClosingDatesFollowThePreviousPeriodStart) {
    // Closing day 28 in a year whose February has 28 days: … 28 January, 27 February, 27 March.
    kokyaku(1004, QStringLiteral("二十八日締"), 28, true, 2, 0, day(2024, 4, 1));
    const QList<QDate> dates{QDate(2025, 1, 10), QDate(2025, 2, 10), QDate(2025, 3, 31)};
    int num = 300;
    for (const QDate& d : dates) {
        slip(num, 1004, daynum::fromDate(d), 0, "1010", "0");
        line(num, 1, 1004, daynum::fromDate(d), "x", "", "1", "", "1010", "1010");
        ++num;
    }
    ScriptedDialogs none;
    const LedgerResult r = ledger(1004);
    QStringList taxRows;
    // Only lump-sum tax rows carry this marker in their sort key, so this collects one date=amount
    // entry per closing.
    for (const QStringList& row : r.rows)
        if (row[lcol::Sort].contains("99999998888888")) taxRows << row[lcol::Date] + "=" + row[lcol::Debit];
    // 1010 × 5 % = 50.5, half away from zero: 51.
    EXPECT_EQ(taxRows, QStringList({"  01/28=51", "  02/27=51", "  03/27=51"}));
}
