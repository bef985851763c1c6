// The annual receivables table and the fiscal-year update on a small book: per-slip and
// lump-sum customers, payments, a closing day of 20, fractions of a yen and a total beyond
// 32 bits.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

#include "platform/dialogs.h"
#include "reports/annual.h"
#include "reports/annual_update.h"
#include "full_disk.h"
#include "reports_fixture.h"
#include "scripted_dialogs.h"

using namespace annual;
using reportstest::day;

namespace {

const QDate kStart(2024, 4, 1);

// Builds a book for the year from 1 April 2024. It has per-slip customer 1001, lump-sum customer
// 1002 with closing day 20, 999 with line breaks and a tab in its name and a May slip of
// 3000000000, and 1003 with no movement. Slip 5 and payment 3 fall in March 2024, before the year,
// so the table leaves them out.
class AnnualTest : public reportstest::ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        run("INSERT INTO kaisi_date VALUES (?)", {day(2024, 4, 1)});
        customer(1001, "ｱｲｳｴｵ", "株式会社アイ", 0, 31, "10000", "10000", false);
        customer(1002, "ｶｷｸｹｺ", "カキ商店", 0, 20, "5000", "3000", true);
        customer(999, "ｼｮｸﾁ", "O'Brien\r\n商会\t", 0, 31, "0", "0", false);
        customer(1003, "", "動きなし", 2, 31, "700", "650", false);
        slip(1, day(2024, 4, 10), 1001, "", "", 0, "10500", "500", "10000");
        slip(2, day(2024, 4, 25), 1001, "", "", 0, "2100", "100", "2000");
        slip(3, day(2024, 6, 1), 1001, "", "", 0, "1050.5", "50", "1000.5");
        slip(4, day(2025, 3, 31), 1001, "", "", 0, "3150", "150", "3000");
        slip(5, day(2024, 3, 25), 1002, "", "", 0, "1000", "0", "1000");
        slip(6, day(2024, 4, 15), 1002, "", "", 0, "1999", "0", "1999");
        slip(7, day(2024, 4, 25), 1002, "", "", 2, "500", "0", "0");
        slip(8, day(2025, 3, 25), 1002, "", "", 0, "4000", "0", "4000");
        slip(9, day(2024, 5, 5), 999, "", "", 0, "3000000000", "0", "3000000000");
        payment(1, 1001, day(2024, 4, 30), "5000");
        payment(2, 1001, day(2024, 6, 15), "1050.5");
        payment(3, 1002, day(2024, 3, 28), "2000");
        payment(4, 1002, day(2024, 4, 20), "1000");
        payment(5, 1002, day(2025, 3, 22), "500");
        setUpGrid(g, kStart, false);
    }
    // Columns 1 to 56 of a customer row, keyed by column for the non-empty ones.
    QMap<int, QString> filled(int row) {
        QMap<int, QString> m;
        for (int c = 1; c < kColumns; ++c)
            if (!g.cell(c, row).isEmpty()) m.insert(c, g.cell(c, row));
        return m;
    }
    // Sets the balance column of every month from fromMonth to 12, so a later call overrides an
    // earlier one from its month on.
    static QMap<int, QString> balances(QMap<int, QString> m, int fromMonth, const QString& value) {
        for (int mo = fromMonth; mo <= 12; ++mo) m.insert(balanceCol(mo), value);
        return m;
    }
    QString kokyaku(qint64 code, const char* col) {
        return scalar(QStringLiteral("SELECT %1 FROM kokyaku WHERE kcode=?").arg(QString::fromLatin1(col)), {code});
    }
    StringGrid g{kColumns, kCreateRows};
};

TEST(AnnualPeriods, MonthsStatementPeriodsAndTitles) {
    // Months follow the calendar from the start; offset −1 moves the whole year back by one year.
    const Periods m = KIKAN(kStart, 0);
    EXPECT_EQ(m[0].first, day(2024, 4, 1));
    EXPECT_EQ(m[0].last, day(2024, 4, 30));
    EXPECT_EQ(m[11].last, day(2025, 3, 31));
    EXPECT_EQ(KIKAN(kStart, -1)[0].first, day(2023, 4, 1));
    // With closing day 20, each period runs from the 21st of the month before to the 20th, so the
    // first starts on 21 March 2024. Closing day 31 gives calendar months.
    const Periods s = statementPeriods(kStart, 20);
    EXPECT_EQ(s[0].first, day(2024, 3, 21));
    EXPECT_EQ(s[0].last, day(2024, 4, 20));
    EXPECT_EQ(s[1].first, day(2024, 4, 21));
    EXPECT_EQ(s[11].first, day(2025, 2, 21));
    EXPECT_EQ(s[11].last, day(2025, 3, 20));
    EXPECT_EQ(statementPeriods(kStart, 31)[0].first, day(2024, 4, 1));
    const QStringList t = titles(kStart);
    // Titles follow the four columns per month from 5, so March, the twelfth month, takes 49 to
    // 52.
    EXPECT_EQ(t[5], QStringLiteral("4月売上"));
    EXPECT_EQ(t[6], QStringLiteral("(4月税)"));
    EXPECT_EQ(t[7], QStringLiteral("4月入金"));
    EXPECT_EQ(t[8], QStringLiteral("4月残高"));
    EXPECT_EQ(t[49], QStringLiteral("3月売上"));
    EXPECT_EQ(t[52], QStringLiteral("3月残高"));
    EXPECT_EQ(widths(false).mid(0, 5), (QList<int>{35, 47, 25, 230, 80}));
    EXPECT_EQ(widths(true).mid(0, 5), (QList<int>{40, 57, 35, 310, 100}));
    EXPECT_EQ(widths(false)[53], -1);
}

TEST(AnnualTax, LumpSumTaxByRoundingMode) {
    struct Case {
        const char* amount;
        int hasuu;
        const char* tax;
    };
    // The cases show mode 0 dropping the fraction (1999 → 99), mode 1 raising it (→ 100) and mode
    // 2 rounding at one half (1990 → 100, 1989 → 99). Negatives mirror positives, and mode 7 also
    // gives 100.
    for (const Case& c : {Case{"1999", 0, "99"}, Case{"1999", 1, "100"}, Case{"1999", 2, "100"}, Case{"-1999", 0, "-99"},
                          Case{"-1999", 1, "-100"}, Case{"-1999", 2, "-100"}, Case{"1990", 2, "100"}, Case{"1989", 2, "99"},
                          Case{"1999", 7, "100"}})
        EXPECT_EQ(lumpTax(*Money::fromText(c.amount), c.hasuu).toString(), QString::fromUtf8(c.tax)) << c.amount << " " << c.hasuu;
    // wholeYen rounds halves away from zero: 2.5 to 3, −2.5 to −3, and 2.4999 to 2.
    EXPECT_EQ(wholeYen(*Money::fromText("2.5")), 3);
    EXPECT_EQ(wholeYen(*Money::fromText("-2.5")), -3);
    EXPECT_EQ(wholeYen(*Money::fromText("2.4999")), 2);
}

TEST_F(AnnualTest, TableCellByCell) {
    const RunResult r = aggregate(&db, g, kStart, 0, QString());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.customers, 4);
    // Four customers fill rows 2 to 5, so the next free row is 6.
    EXPECT_EQ(r.nextRow, 6);
    // Rows in code order: 999, 1001, 1002, 1003.
    QMap<int, QString> sundry{{1, "999"}, {2, "ｼｮ"}, {3, "O'Brien\r\n商会\t"}, {4, "0"}, {9, "3000000000"}, {10, "0"}};
    sundry = balances(sundry, 1, "0");
    sundry = balances(sundry, 2, "3000000000");
    EXPECT_EQ(filled(2), sundry);

    // 1001's April: sales 10500 + 2100 = 12600, tax 600, payment 5000, balance 10000 + 12600 −
    // 5000 = 17600. June's slip of 1050.5 is paid in full, and March's 3150 brings the year to
    // 20750.
    QMap<int, QString> perSlip{{1, "1001"}, {2, "ｱｲ"}, {3, "株式会社アイ"}, {4, "10000"}, {5, "12600"}, {6, "600"},
                               {7, "5000"}, {13, "1050.5"}, {14, "50"}, {15, "1050.5"}, {49, "3150"}, {50, "150"}};
    perSlip = balances(perSlip, 1, "17600");
    perSlip.insert(52, "20750");
    EXPECT_EQ(filled(3), perSlip);

    // Lump-sum: the tax of the month's taxable total (1999, not 2499), added to the sales.
    QMap<int, QString> lump{{1, "1002"}, {2, "ｶｷ"}, {3, "カキ商店"}, {4, "5000"}, {5, "2598"}, {6, "99"},
                            {7, "1000"}, {49, "4200"}, {50, "200"}, {51, "500"}, {54, "1"}, {56, "0"}};
    lump = balances(lump, 1, "6598");
    lump.insert(52, "10298");
    EXPECT_EQ(filled(4), lump);

    // 1003's empty reading leaves column 2 blank.
    EXPECT_EQ(filled(5), balances({{1, "1003"}, {3, "動きなし"}, {4, "700"}}, 1, "700"));
    // Column 0 numbers the rows from 1, and the free row after the last customer is numbered too,
    // with no code.
    EXPECT_EQ(g.cell(0, 5), QStringLiteral("4"));
    EXPECT_EQ(g.cell(0, 6), QStringLiteral("5"));
    EXPECT_EQ(g.cell(1, 6), QString());

    // Totals, exact beyond 32 bits and with the fraction.
    EXPECT_EQ(g.cell(3, 1), kTotalCaption);
    // 15700 = 0 + 10000 + 5000 + 700.
    EXPECT_EQ(g.cell(4, 1), QStringLiteral("15700"));
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("15198"));
    EXPECT_EQ(g.cell(6, 1), QStringLiteral("699"));
    // May's balance total is 3000000000 + 17600 + 6598 + 700 = 3000024898, above the signed 32-bit
    // maximum of 2147483647.
    EXPECT_EQ(g.cell(12, 1), QStringLiteral("3000024898"));
    EXPECT_EQ(g.cell(13, 1), QStringLiteral("1050.5"));
    EXPECT_EQ(g.cell(52, 1), QStringLiteral("3000031748"));
    EXPECT_EQ(g.cell(53, 1), QStringLiteral("0"));
    EXPECT_EQ(g.cell(11, 1), QStringLiteral("0"));  // no payments in May
}

TEST_F(AnnualTest, EarlierYearReadsItsArchive) {
    // An archive named by the earlier start holds 1001 alone, which is then renamed and given
    // opening balance 1.
    run("CREATE TABLE \"20230401_kokyaku\" AS SELECT * FROM kokyaku WHERE kcode=1001");
    run("UPDATE \"20230401_kokyaku\" SET kname1='旧名', kzan=1");
    slip(20, day(2023, 5, 1), 1001, "", "", 0, "100", "0", "100");
    aggregate(&db, g, kStart, -1, prefixOf(kStart, -1));
    EXPECT_EQ(prefixOf(kStart, -1), QStringLiteral("20230401_"));
    EXPECT_EQ(g.cell(3, 2), QStringLiteral("旧名"));
    EXPECT_EQ(g.cell(9, 2), QStringLiteral("100"));
    // The earlier year's May slip of 100, added to the archive's opening balance of 1, gives 101
    // in March.
    EXPECT_EQ(g.cell(52, 2), QStringLiteral("101"));
    // The archive holds one customer, so row 3 stays empty.
    EXPECT_EQ(g.cell(1, 3), QString());
}

TEST_F(AnnualTest, SortsMonthJumpAndSearch) {
    aggregate(&db, g, kStart, 0, QString());
    // April balances of 100000 for 1003 and 99999 for 999 put them first in the descending sort on
    // column 8.
    g.setCell(8, 5, "100000");
    g.setCell(8, 2, "99999");
    SORT_NUMERIC2(g, 8);
    QStringList codes;
    for (int r = 2; r < 6; ++r) codes << g.cell(1, r);
    EXPECT_EQ(codes, (QStringList{"1003", "999", "1001", "1002"}));
    // Column 0 still numbers the rows from 1 after the sort.
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("1"));
    Sort5(g);
    codes.clear();
    for (int r = 2; r < 6; ++r) codes << g.cell(1, r);
    EXPECT_EQ(codes, (QStringList{"1001", "1002", "999", "1003"}));  // no reading last
    EXPECT_TRUE(SORT_NUMERIC(g));
    codes.clear();
    for (int r = 2; r < 6; ++r) codes << g.cell(1, r);
    EXPECT_EQ(codes, (QStringList{"999", "1001", "1002", "1003"}));

    // A month label maps to a column: 4, the first month, maps to the opening balance at 4, 5 to
    // May's balance at 12 and 3 to March's balance at 52. 13 matches none.
    EXPECT_EQ(monthColumn(g, "4"), 4);
    EXPECT_EQ(monthColumn(g, "5"), 12);
    EXPECT_EQ(monthColumn(g, "3"), 52);
    EXPECT_EQ(monthColumn(g, "13"), std::nullopt);

    EXPECT_EQ(search(g, "1,000", 2, 0), std::nullopt);
    // Cells match by contained text, so 10000 holds 1000, while 1,000 with its separator matches
    // nothing stored.
    EXPECT_EQ(search(g, "1000", 2, 0), QPoint(4, 3));  // the opening balance 10000
    // The search starts after the given cell: from row 3, column 4, the next hit is 1002's payment
    // of 1000 in column 7.
    EXPECT_EQ(search(g, "1000", 3, 4), QPoint(7, 4));  // then the next row's payment
    // 動きなし is at column 3 of row 5, the start cell itself, so nothing after it matches.
    EXPECT_EQ(search(g, "動き", 5, 3), std::nullopt);   // no wrap to the top
}

// Every dialog answered in turn, each recorded with whether a transaction was open.
class Answers {
public:
    // Installs a dialog handler that records each message and notes those shown while db has a
    // transaction open. It answers from the list in order, and with 6 once the list runs out. The
    // destructor puts the previous handler back.
    Answers(store::Database& db, QList<int> answers) : db_(db), answers_(std::move(answers)) {
        previous_ = dialogs::setHandler([this](const dialogs::Request& r) {
            seen << r.message;
            if (db_.inTransaction()) inTransaction << r.message;
            return answers_.isEmpty() ? 6 : answers_.takeFirst();
        });
    }
    ~Answers() { dialogs::setHandler(previous_); }
    QStringList seen, inTransaction;

private:
    store::Database& db_;
    QList<int> answers_;
    dialogs::Handler previous_;
};

TEST_F(AnnualTest, UpdateCarriesTheBalancesForward) {
    UpdateInput in;
    in.db = &db;
    in.databaseFolder = folder.slashed();
    in.start = kStart;
    // The year's last day, so no mid-year question comes first.
    in.today = QDate(2025, 3, 31);
    int runs = 0;
    // Counts how often the update asks for the table to be built again.
    in.aggregate = [&] { ++runs; };
    QDate next;
    {
        Answers a(db, {6, 6, 6});
        EXPECT_EQ(KOSIN(in, &next), UpdateResult::Updated);
        EXPECT_EQ(a.seen, (QStringList{"年度更新をします。\r\r本当によろしいですか？",
                                       "年度更新を開始します。\r\r更新すると元に戻れませんがよろしいですか？", "更新しました。"}));
        EXPECT_TRUE(a.inTransaction.isEmpty());
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(next, QDate(2025, 4, 1));
    struct Expect {
        qint64 code;
        const char* kzan;
        const char* szan;
    };
    // szan of the closing day 20: from the previous szan over 21 Mar 2024 … 20 Mar 2025.
    for (const Expect& e : {Expect{1001, "20750", "20750"}, Expect{1002, "10298", "3648"},
                            Expect{999, "3000000000", "3000000000"}, Expect{1003, "700", "650"}}) {
        // 1002's szan is 3000 + 1000 + 1999 + 149 (tax on 2999) − 2000 − 1000 in the first period,
        // then + 500 = 3648. The March 2025 slip and payment fall after 20 March.
        EXPECT_EQ(kokyaku(e.code, "kzan"), QString::fromUtf8(e.kzan)) << e.code;
        EXPECT_EQ(kokyaku(e.code, "szan"), QString::fromUtf8(e.szan)) << e.code;
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) || ':' || MAX(date) FROM kaisi_date"), QStringLiteral("1:%1").arg(day(2025, 4, 1)));
    // The archive holds the closed year's rows as they were, texts on one line.
    EXPECT_EQ(scalar("SELECT kzan || '/' || szan FROM \"20240401_kokyaku\" WHERE kcode=1002"), QStringLiteral("5000/3000"));
    EXPECT_EQ(scalar("SELECT kname1 FROM \"20240401_kokyaku\" WHERE kcode=999"), QStringLiteral("O'Brien商会"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"20240401_kokyaku\""), QStringLiteral("4"));
    EXPECT_EQ(scalar("SELECT sql FROM sqlite_master WHERE name='20240401_kokyaku'"),
              QStringLiteral("CREATE TABLE \"20240401_kokyaku\" (kcode integer PRIMARY KEY, del text, furi text, kname1 text, "
                             "kname2 text, zip text, add1 text, add2 text, keisyou text, tantou text, tel text, fax text, "
                             "hasuu integer, zeisyori integer, sime integer, kzan numeric, szan numeric, kaisi numeric, "
                             "ikatu text, mei_prn text, kmail text)"));
    // kaisi is stored as an integer, even though the column is declared numeric.
    EXPECT_EQ(scalar("SELECT typeof(kaisi) FROM \"20240401_kokyaku\" WHERE kcode=1001"), QStringLiteral("integer"));

    // The table of the new year starts from the carried balances.
    aggregate(&db, g, next, 0, QString());
    // Row 3 is 1001 and row 4 is 1002, each opening with the kzan just carried.
    EXPECT_EQ(g.cell(4, 3), QStringLiteral("20750"));
    EXPECT_EQ(g.cell(4, 4), QStringLiteral("10298"));
}

TEST_F(AnnualTest, QuestionsComeBeforeTheLockAndADeclineChangesNothing) {
    UpdateInput in;
    in.db = &db;
    in.databaseFolder = folder.slashed();
    in.start = kStart;
    in.today = QDate(2025, 3, 30);  // one day before the year ends
    {
        // Answering 7 to the mid-year question ends the update before any other dialog.
        Answers a(db, {7});
        EXPECT_EQ(KOSIN(in), UpdateResult::Declined);
        EXPECT_EQ(a.seen, QStringList{"期中ですが年度更新をしますか？\r\rよろしいですか？"});
    }
    // An archive table for this year is already present.
    run("CREATE TABLE \"20240401_kokyaku\" (kcode integer)");
    {
        // Three yeses pass the mid-year question and both update questions; 7 then refuses to
        // overwrite the archive.
        Answers a(db, {6, 6, 6, 7});
        EXPECT_EQ(KOSIN(in), UpdateResult::Failed);
        EXPECT_EQ(a.seen.mid(3), (QStringList{"既に更新データが存在しますが、実行しますか。", "更新できませんでした。"}));
        EXPECT_TRUE(a.inTransaction.isEmpty());
    }
    // Nothing changed: 1002's kzan and the fiscal start are as before.
    EXPECT_EQ(kokyaku(1002, "kzan"), QStringLiteral("5000"));
    EXPECT_EQ(scalar("SELECT MAX(date) FROM kaisi_date"), QString::number(day(2024, 4, 1)));
    // Yes replaces the archive.
    {
        // Answering yes to the overwrite replaces the one-column table with the four archived
        // customers.
        Answers a(db, {6, 6, 6, 6, 6});
        EXPECT_EQ(KOSIN(in), UpdateResult::Updated);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"20240401_kokyaku\""), QStringLiteral("4"));
}

TEST_F(AnnualTest, RefusalsAndRollback) {
    UpdateInput in;
    in.db = &db;
    in.databaseFolder = folder.slashed();
    in.start = kStart;
    in.today = QDate(2025, 4, 1);
    {
        testsupport::ScriptedDialogs d;
        d.expect("今年度に戻してから更新して下さい。");
        // An earlier year cannot be updated, and an invalid start is refused with its own message.
        in.offset = -1;
        EXPECT_EQ(KOSIN(in), UpdateResult::Refused);
        in.offset = 0;
        d.expect("会計年度の取得ができませんでした。Error(228)");
        UpdateInput none = in;
        none.start = QDate();
        EXPECT_EQ(KOSIN(none), UpdateResult::Refused);
    }
    // A customer that cannot be computed rolls everything back.
    run("UPDATE kokyaku SET hasuu='x' WHERE kcode=1003");
    {
        // The value 'x' put into 1003's hasuu makes that customer fail to compute. After the
        // year's end, only the two update questions come before the read error.
        Answers a(db, {6, 6});
        EXPECT_EQ(KOSIN(in), UpdateResult::Failed);
        EXPECT_EQ(a.seen.mid(2), (QStringList{"Read Error(178)", "更新できませんでした。"}));
        // Said once the update's transaction has ended: never while other installations are
        // kept from writing.
        EXPECT_EQ(a.inTransaction.join("\n").toStdString(), "");
    }
    EXPECT_EQ(kokyaku(1001, "kzan"), QStringLiteral("10000"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='20240401_kokyaku'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("SELECT MAX(date) FROM kaisi_date"), QString::number(day(2024, 4, 1)));
    // No lock folder is left behind.
    EXPECT_FALSE(QDir(folder.file("__BUSY__")).exists());
}

}  // namespace

namespace {

// A book on a small file system of its own, its year beginning on kStart.
struct DiskBook {
    // A file system of its own, which the tests below fill or make read-only.
    testsupport::FullDisk disk{1024};
    store::Database db;
    // Kept out of the constructor so that its ASSERTs, which need a function returning void, can
    // stop the test.
    void make() {
        store::SqlGateway gw(&db);
        ASSERT_TRUE(db.open(disk.file("selvo.qdb")));
        {
            testsupport::ScriptedDialogs none;
            ASSERT_TRUE(store::SYOKIKA(gw, disk.file("selvo.qdb")));
        }
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM kaisi_date")));
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {daynum::fromDate(kStart)}));
    }
    UpdateInput input() {
        UpdateInput in;
        in.db = &db;
        in.databaseFolder = disk.slashed();
        in.start = kStart;
        in.today = QDate(2025, 4, 1);
        return in;
    }
    QString scalar(const QString& sql) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t));
        return t.text(0, 0);
    }
};

const QString kAskUpdate = QStringLiteral("年度更新をします。\r\r本当によろしいですか？");
const QString kAskBegin = QStringLiteral("年度更新を開始します。\r\r更新すると元に戻れませんがよろしいですか？");

}  // namespace

// The update on a database whose file system is full: one dialog, the update's own notice and
// the plain cause, without the empty notice; the year stays where it was.
TEST(AnnualFullDisk, UpdateSaysOnceThatTheDiskIsFull) {
    DiskBook book;
    // Skips with the reason when the small file system cannot be mounted.
    if (!book.disk.mounted()) GTEST_SKIP() << book.disk.reason().toStdString();
    {
        ASSERT_NO_FATAL_FAILURE(book.make());
        const UpdateInput in = book.input();
        // Filled only after the book is made, so the setup has the room it needs.
        book.disk.fill();
        testsupport::ScriptedDialogs d;
        d.expect(kAskUpdate).expect(kAskBegin).expect(QStringLiteral("SQL Error(002)\r\n更新できませんでした。\r\n\r\n"
                                                                    "ディスクの空き容量が足りないため、データベースに書き込めませんでした。"));
        EXPECT_EQ(KOSIN(in), UpdateResult::Failed);
        EXPECT_EQ(d.shown().size(), 3);
        EXPECT_EQ(book.scalar(QStringLiteral("SELECT MAX(date) FROM kaisi_date")), QString::number(daynum::fromDate(kStart)));
    }
    book.disk.unmount();
}

// The update on a share without write access: the save lock cannot be made, so nothing is tried;
// one dialog says the update failed and why, and the year stays where it was.
TEST(AnnualFullDisk, UpdateOnAReadOnlyShareSaysItCouldNotUpdate) {
    DiskBook book;
    if (!book.disk.mounted()) GTEST_SKIP() << book.disk.reason().toStdString();
    {
        ASSERT_NO_FATAL_FAILURE(book.make());
        // Closed and reopened around making the share read-only, so the connection opens on a
        // read-only folder.
        ASSERT_TRUE(book.db.close());
        ASSERT_TRUE(book.disk.makeReadOnly());
        ASSERT_TRUE(book.db.open(book.disk.file("selvo.qdb")));
        // A listing taken before the update must match the one after, so no lock folder or other
        // file was made.
        const QStringList before = book.disk.entries();
        testsupport::ScriptedDialogs d;
        d.expect(kAskUpdate).expect(kAskBegin).expect(QStringLiteral("更新できませんでした。\r\n\r\n"
                                                                    "データベースのフォルダが読み取り専用のため、書き込めませんでした。"));
        EXPECT_EQ(KOSIN(book.input()), UpdateResult::Failed);
        EXPECT_EQ(d.shown().size(), 3);
        EXPECT_EQ(book.scalar(QStringLiteral("SELECT COUNT(*) || ':' || MAX(date) FROM kaisi_date")),
                  QStringLiteral("1:%1").arg(daynum::fromDate(kStart)));
        EXPECT_EQ(book.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='20240401_kokyaku'")), "0");
        EXPECT_EQ(book.disk.entries(), before);
    }
    book.disk.unmount();
}
