/*
 * Drives DATA_CHK on a fresh schema whose fiscal year starts 2024-04-01. The tests cover missing
 * tables, counters that lag behind the highest number used, the lost 諸口 customer, fiscal-year
 * starts off the first of a month, and seq2 lines with no slip. One shared Counters object
 * receives what each check reads or raises, and the counter tables are filled directly with one
 * row per number handed out, so a counter's value is its highest id. ScriptedDialogs answers and
 * records each message, so tests assert both the outcome and the exact dialogs in order.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <functional>

#include "platform/daynum.h"
#include "scripted_dialogs.h"
#include "store_fixture.h"

using storetest::StoreTest;
using testsupport::ScriptedDialogs;
using Outcome = store::DataCheckResult::Outcome;

namespace {

class DataChkTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        makeSchema();
        // Each test starts with a valid fiscal-year start, so only what the test changes can trip
        // the check.
        setKaisi(daynum::fromDate(QDate(2024, 4, 1)));
    }
    void setKaisi(qint64 day) {
        // Clearing first keeps exactly one row in kaisi_date.
        run("DELETE FROM kaisi_date");
        run("INSERT INTO kaisi_date VALUES(?)", {day});
    }
    void addSlip(qint64 num, int lines) {
        run("INSERT INTO seq1 (num, del, date, kcode, name1) VALUES(?, '', 45400, 999, '諸口')", {num});
        addLines(num, lines);
    }
    void addLines(qint64 num, int lines) {
        for (int g = 1; g <= lines; ++g) {
            run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, skazu, tanka, skin) "
                "VALUES(?, ?, '', 999, 45400, '品', 1, 100, 100)",
                {num, g});
        }
    }
    // Counter rows from..to, one per number handed out.
    void fillCounter(const QString& table, qint64 from, qint64 to) {
        // All rows go in one transaction.
        run("BEGIN");
        run("DELETE FROM " + table);
        for (qint64 i = from; i <= to; ++i) run("INSERT INTO " + table + " VALUES(?, 'dummy')", {i});
        run("COMMIT");
    }
    // Writes into the fixture's counters, so a second check in the same test sees the values the
    // first left.
    store::DataCheckResult check() { return store::DATA_CHK(gw, counters); }

    store::Counters counters;
};

}  // namespace

TEST_F(DataChkTest, FreshDatabasePassesSilently) {
    ScriptedDialogs dlg;
    const auto r = check();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_FALSE(r.KAISI_NG);
    EXPECT_TRUE(dlg.shown().isEmpty());
    // A fresh schema's counters start at 1, with customer codes from 1001.
    EXPECT_EQ(counters.SET_NUM, 1);
    EXPECT_EQ(counters.SET_KCODE, 1001);
    EXPECT_EQ(counters.SET_NKNNUM, 1);
    EXPECT_EQ(counters.SET_MEINUM, 1);
    EXPECT_EQ(counters.KAISI_DATE, daynum::fromDate(QDate(2024, 4, 1)));
}

TEST_F(DataChkTest, MissingTablesAreNamedInOrder) {
    run("DROP TABLE meisai_bangou");
    ScriptedDialogs dlg;
    dlg.expect("「meisai_bangou」テーブルが見つかりませんでした。");
    EXPECT_EQ(check().outcome, Outcome::Failed);

    run("DROP TABLE kaisi_date");
    run("DROP TABLE seq2");
    ScriptedDialogs dlg2;
    // The messages follow a fixed order, not the order the tables were dropped in.
    dlg2.expect("「seq2」テーブルが見つかりませんでした。")
        .expect("「meisai_bangou」テーブルが見つかりませんでした。")
        .expect("「kaisi_date」テーブルが見つかりませんでした。");
    EXPECT_EQ(check().outcome, Outcome::Failed);
}

TEST_F(DataChkTest, BusyDatabaseIsAnSqlErrorNotMissingTables) {
    // Another installation holds the file beyond the busy timeout.
    store::Database holder;
    ASSERT_TRUE(holder.open(path));
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE TRANSACTION"));
    store::Database shared;
    // The short second argument makes the busy wait end quickly, so the lock shows up as an error
    // instead of a hang.
    ASSERT_TRUE(shared.open(path, 100));
    store::SqlGateway sharedGw(&shared);
    ScriptedDialogs dlg;
    dlg.allowOpenWork();  // `holder` stands for another installation
    // The lock gives an SQL error, not a missing-table message; once it is released, the same
    // check passes.
    dlg.expect("SQL Error(001)");
    EXPECT_EQ(store::DATA_CHK(sharedGw, counters).outcome, Outcome::Failed);
    ASSERT_TRUE(holder.exec("ROLLBACK"));
    EXPECT_EQ(store::DATA_CHK(sharedGw, counters).outcome, Outcome::Ok);
}

TEST_F(DataChkTest, UnreadableCountersFail) {
    run("DELETE FROM kokyaku_bangou");
    ScriptedDialogs dlg;
    // Emptying kokyaku_bangou gives a message naming "set_sequence".
    dlg.expect("「set_sequence」テーブルのデータを取得できませんでした。");
    EXPECT_EQ(check().outcome, Outcome::Failed);
}

TEST_F(DataChkTest, LostSundryCustomerIsRecreatedDatedToday) {
    run("DELETE FROM kokyaku WHERE kcode=999");
    run("INSERT INTO kokyaku (kcode, kname1) VALUES(1000, '顧客')");
    ScriptedDialogs dlg;
    EXPECT_EQ(check().outcome, Outcome::Ok);
    // Recreated without any message.
    EXPECT_TRUE(dlg.shown().isEmpty());
    store::SqlTable k;
    ASSERT_TRUE(db.query("SELECT * FROM kokyaku WHERE kcode=999", k));
    ASSERT_EQ(k.RowCount(), 1);
    EXPECT_EQ(k.FieldAsString("kname1"), "諸口");
    EXPECT_EQ(k.FieldAsString("furi"), "ｼｮｸﾁ");
    EXPECT_EQ(k.FieldAsString("keisyou"), "御中");
    EXPECT_EQ(k.FieldAsString("sime"), "31");
    // kaisi is today's day number.
    EXPECT_EQ(k.FieldAsString("kaisi"), QString::number(daynum::today()));
}

TEST_F(DataChkTest, SundryCustomerThatCannotBeMadeAbandonsStartUp) {
    run("DELETE FROM kokyaku WHERE kcode=999");
    run("CREATE TRIGGER no_insert BEFORE INSERT ON kokyaku BEGIN SELECT RAISE(ABORT, 'no'); END");
    addSlip(500, 1);  // would otherwise raise the slip counter with a notice
    ScriptedDialogs dlg;
    dlg.expect("SQL Error(002)").expect("『 諸口 』が作成出来ませんでした。(KS001)\r\n\r\n終了します。");
    EXPECT_EQ(check().outcome, Outcome::Abandoned);
    // The slip counter stays at 1, so the check stopped before its slip-counter repair.
    EXPECT_EQ(scalar("SELECT MAX(id) FROM seq_bangou"), "1");
}

TEST_F(DataChkTest, CounterBelowTheHighestNumberIsRaised) {
    struct Case {
        const char* counter;
        const char* message;
        // A pointer to the Counters member that this counter fills.
        qint64 store::Counters::*field;
    };
    const Case cases[] = {
        {"seq_bangou", "「seq_bangou」テーブルの請求伝票№を更新しました。", &store::Counters::SET_NUM},
        {"kokyaku_bangou", "「kokyaku_bangou」テーブルの顧客コードを更新しました。", &store::Counters::SET_KCODE},
        {"newkin_bangou", "「newkin_bangou」テーブルの入金伝票№を更新しました。", &store::Counters::SET_NKNNUM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        // Fresh data for each case: highest number 500, counter at 400 with one row per
        // number handed out.
        run("DELETE FROM seq1");
        run("DELETE FROM seq2");
        run("DELETE FROM newkin");
        run("DELETE FROM kokyaku WHERE kcode <> 999");
        fillCounter("seq_bangou", 1, 1);
        fillCounter("kokyaku_bangou", 1001, 1001);
        fillCounter("newkin_bangou", 1, 1);
        const QString counter = QString::fromUtf8(c.counter);
        qint64 highest = 500;
        if (counter == "seq_bangou") {
            addSlip(500, 2);
            fillCounter(counter, 1, 400);
        } else if (counter == "kokyaku_bangou") {
            // Customer codes start at 1001, so this case uses 1500 over 1400.
            highest = 1500;
            run("INSERT INTO kokyaku (kcode, kname1) VALUES(1500, '顧客')");
            fillCounter(counter, 1001, 1400);
        } else {
            run("INSERT INTO newkin (num, nkcode, ndate, nkin) VALUES(500, 999, 45400, 1000)");
            fillCounter(counter, 1, 400);
        }
        const qint64 before = rows(counter);
        ScriptedDialogs dlg;
        dlg.expect(QString::fromUtf8(c.message));
        EXPECT_EQ(check().outcome, Outcome::Ok);
        // Raised to highest + 1: 500 gives 501 and 1500 gives 1501.
        EXPECT_EQ(counters.*c.field, highest + 1);
        EXPECT_EQ(gw.GET_ID_SQL(counter, false), highest + 1);
        // The raise adds one row, 400 to 401, rather than refilling the table.
        EXPECT_EQ(rows(counter), before + 1);  // earlier rows kept
        // The next start finds nothing to repair.
        ScriptedDialogs quiet;
        EXPECT_EQ(check().outcome, Outcome::Ok);
        EXPECT_TRUE(quiet.shown().isEmpty());
    }
}

TEST_F(DataChkTest, CounterAboveTheHighestNumberIsLeftAlone) {
    addSlip(10, 1);
    fillCounter("seq_bangou", 1, 11);
    ScriptedDialogs dlg;
    EXPECT_EQ(check().outcome, Outcome::Ok);
    EXPECT_TRUE(dlg.shown().isEmpty());
    // Counter 11 above highest number 10 stays 11 with no message.
    EXPECT_EQ(counters.SET_NUM, 11);
}

TEST_F(DataChkTest, CounterEqualToTheHighestNumberIsRaised) {
    addSlip(11, 1);
    fillCounter("seq_bangou", 1, 11);
    ScriptedDialogs dlg;
    dlg.expect("「seq_bangou」テーブルの請求伝票№を更新しました。");
    EXPECT_EQ(check().outcome, Outcome::Ok);
    // A counter equal to the highest number is raised too: 11 to 12.
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou", false), 12);
}

TEST_F(DataChkTest, CounterThatCannotBeRaisedFails) {
    addSlip(500, 1);
    fillCounter("seq_bangou", 1, 400);
    run("CREATE TRIGGER no_insert BEFORE INSERT ON seq_bangou BEGIN SELECT RAISE(ABORT, 'no'); END");
    ScriptedDialogs dlg;
    dlg.expect("SQL Error(002)").expect("「seq_bangou」テーブルの請求伝票№を更新できませんでした。");
    EXPECT_EQ(check().outcome, Outcome::Failed);
    // The failed raise is rolled back: no transaction is left open and the highest id is still
    // 400.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(scalar("SELECT MAX(id) FROM seq_bangou"), "400");
}

TEST_F(DataChkTest, HighestNumberNotPositiveFails) {
    const std::pair<const char*, const char*> cases[] = {
        {"INSERT INTO seq1 (num) VALUES(-5)", "「seq1」テーブルの請求伝票№が不正です。"},
        {"INSERT INTO seq1 (num) VALUES(0)", "「seq1」テーブルの請求伝票№が不正です。"},
        {"INSERT INTO newkin (num) VALUES(0)", "「newkin」テーブルの入金伝票№が不正です。"},
    };
    for (const auto& [insert, message] : cases) {
        run("DELETE FROM seq1");
        run("DELETE FROM newkin");
        run(QString::fromUtf8(insert));
        ScriptedDialogs dlg;
        dlg.expect(QString::fromUtf8(message));
        EXPECT_EQ(check().outcome, Outcome::Failed) << insert;
    }
}

TEST_F(DataChkTest, CustomerCodesNotPositiveFail) {
    run("DELETE FROM kokyaku");
    run("INSERT INTO kokyaku (kcode) VALUES(-3)");
    run("CREATE TRIGGER keep_out BEFORE INSERT ON kokyaku BEGIN SELECT RAISE(IGNORE); END");
    // The sundry insert is silently ignored by the trigger, so only the negative code is left.
    ScriptedDialogs dlg;
    dlg.expect("「kokyaku」テーブルの顧客№が不正です。");
    EXPECT_EQ(check().outcome, Outcome::Failed);
}

// A number once given is never given again: with every payment or every slip deleted, the
// start keeps the counter at its highest number, silently, and the next number is above all
// the numbers given before.
TEST_F(DataChkTest, CountersKeepTheirNumberWhenEverythingWasDeleted) {
    struct Case {
        const char* table;
        const char* counter;
        qint64 store::Counters::*field;
    };
    const Case cases[] = {
        {"newkin", "newkin_bangou", &store::Counters::SET_NKNNUM},
        {"seq1", "seq_bangou", &store::Counters::SET_NUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        const QString table = QString::fromUtf8(c.table), counter = QString::fromUtf8(c.counter);
        // Numbers 1 to 7 were given (the counter holds a row per number and one for the next),
        // then every row of the table was deleted.
        fillCounter(counter, 1, 8);
        if (table == "seq1") {
            addSlip(3, 2);
            addSlip(7, 1);
            run("DELETE FROM seq1");
            run("DELETE FROM seq2");
        } else {
            run("INSERT INTO newkin (num, nkcode, ndate, nkin) VALUES(7, 999, 45400, 1000)");
            run("DELETE FROM newkin");
        }
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM " + table), "0");
        // Two starts in a row: neither lowers the counter nor adds a row.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            ScriptedDialogs quiet;
            EXPECT_EQ(check().outcome, Outcome::Ok);
            EXPECT_TRUE(quiet.shown().isEmpty());
            EXPECT_EQ(counters.*c.field, 8);
            EXPECT_EQ(rows(counter), 8);
        }
        // With true the call returns the current 8, with false the next, 9.
        EXPECT_EQ(gw.GET_ID_SQL(counter, true), 8);
        EXPECT_EQ(gw.GET_ID_SQL(counter, false), 9);
    }
}

TEST_F(DataChkTest, FiscalYearStart) {
    struct Case {
        qint64 stored;
        bool kaisiNg;
        qint64 after;
    };
    const qint64 apr1 = daynum::fromDate(QDate(2024, 4, 1));
    const qint64 apr15 = daynum::fromDate(QDate(2024, 4, 15));
    const qint64 feb29 = daynum::fromDate(QDate(2024, 2, 29));
    const qint64 feb1 = daynum::fromDate(QDate(2024, 2, 1));
    // 0 stays 0 and sets KAISI_NG. Any other date moves to the first of its month, 4/15 to 4/1 and
    // 2/29 to 2/1, in Counters and in the table alike.
    const Case cases[] = {{0, true, 0}, {apr1, false, apr1}, {apr15, false, apr1}, {feb29, false, feb1}};
    for (const auto& c : cases) {
        setKaisi(c.stored);
        ScriptedDialogs dlg;  // silent in every case
        const auto r = check();
        EXPECT_EQ(r.outcome, Outcome::Ok);
        EXPECT_EQ(r.KAISI_NG, c.kaisiNg) << c.stored;
        EXPECT_EQ(counters.KAISI_DATE, c.after) << c.stored;
        EXPECT_EQ(scalar("SELECT group_concat(date) FROM kaisi_date"), QString::number(c.after));
    }
}

TEST_F(DataChkTest, FiscalYearStartThatCannotBeMovedSetsKaisiNg) {
    setKaisi(daynum::fromDate(QDate(2024, 4, 15)));
    run("CREATE TRIGGER no_update BEFORE UPDATE ON kaisi_date BEGIN SELECT RAISE(ABORT, 'no'); END");
    ScriptedDialogs dlg;
    dlg.expect("SQL Error(002)");
    const auto r = check();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    // The update failed, yet the outcome is Ok; only KAISI_NG reports it.
    EXPECT_TRUE(r.KAISI_NG);
}

TEST_F(DataChkTest, OrphanLinesDeletedOnYes) {
    addSlip(10, 2);
    addSlip(20, 2);
    fillCounter("seq_bangou", 1, 21);
    addLines(15, 2);
    addLines(12, 3);
    ScriptedDialogs dlg;
    dlg.expect("伝票№[ 12 ]が不正です。\r\n\r\nこのデータを削除しますか？", 6);
    EXPECT_EQ(check().outcome, Outcome::Ok);
    ASSERT_EQ(dlg.shown().size(), 1);
    EXPECT_EQ(dlg.shown()[0].button1, "はい(Y)");
    EXPECT_EQ(dlg.shown()[0].button2, "いいえ(N)");
    // Only the lines of slips 10 and 20 remain, two each.
    EXPECT_EQ(scalar("SELECT group_concat(DISTINCT num) FROM (SELECT num FROM seq2 ORDER BY num)"), "10,20");
    EXPECT_EQ(rows("seq2"), 4);
}

TEST_F(DataChkTest, OrphanLinesKeptOnNoOrClose) {
    fillCounter("seq_bangou", 1, 200);
    // Answers 7 and 0 both keep the lines and fail: the 1 line of the added slip plus 2 + 3
    // orphans, 6.
    for (int answer : {7, 0}) {
        run("DELETE FROM seq2");
        addSlip(100 + answer, 1);
        addLines(15, 2);
        addLines(12, 3);
        ScriptedDialogs dlg;
        dlg.expect("伝票№[ 12 ]が不正です。\r\n\r\nこのデータを削除しますか？", answer);
        EXPECT_EQ(check().outcome, Outcome::Failed);
        EXPECT_EQ(rows("seq2"), 6);
    }
}

TEST_F(DataChkTest, OrphanLineThatCannotBeDeletedFails) {
    addLines(12, 1);
    addLines(15, 1);
    run("CREATE TRIGGER no_delete BEFORE DELETE ON seq2 WHEN old.num=15 BEGIN SELECT RAISE(ABORT, 'no'); END");
    ScriptedDialogs dlg;
    dlg.expect("伝票№[ 12 ]が不正です。\r\n\r\nこのデータを削除しますか？", 6)
        .expect("SQL Error(002)")
        .expect("伝票№[ 15 ]が削除できませんでした。");
    EXPECT_EQ(check().outcome, Outcome::Failed);
    // Deleting 15 is refused, so deleting 12 is rolled back too and both lines remain.
    EXPECT_EQ(rows("seq2"), 2);  // nothing half done
}

TEST_F(DataChkTest, OrphanLineWithoutNumberIsNamedAfterTheNumberedOnes) {
    // A line that lost its number as well is deleted with the others, but the question names
    // a slip number the user can recognise.
    run("INSERT INTO seq2 (num, gyo, del) VALUES(NULL, 1, '')");
    addLines(15, 1);
    addLines(12, 2);
    ScriptedDialogs dlg;
    // The NULL line is not named; the question names 12, and all three lines go.
    dlg.expect("伝票№[ 12 ]が不正です。\r\n\r\nこのデータを削除しますか？", 6);
    EXPECT_EQ(check().outcome, Outcome::Ok);
    EXPECT_EQ(rows("seq2"), 0);
}

// Lines whose number is no plain slip number: each is an orphan unless a header carries the
// same value, and the question names the smallest number first.
TEST_F(DataChkTest, OrphanLinesOfOddNumbers) {
    addSlip(10, 1);
    addSlip(20, 1);
    fillCounter("seq_bangou", 1, 21);
    // Kept are the lines matching a header by value: '20', 12, NULL, 'abc', 10.5, -3 and 20.0 are
    // tried, and the question names -3, the smallest.
    for (const char* num : {"'20'", "12", "NULL", "'abc'", "10.5", "-3", "20.0"})
        run(QStringLiteral("INSERT INTO seq2 (num, gyo, del) VALUES(%1, 9, '')").arg(QString::fromLatin1(num)));
    ScriptedDialogs dlg;
    dlg.expect("伝票№[ -3 ]が不正です。\r\n\r\nこのデータを削除しますか？", 6);
    EXPECT_EQ(check().outcome, Outcome::Ok);
    // Four lines remain, read back as integers: the lines of headers 10 and 20, the '20' line and
    // the 20.0 line.
    EXPECT_EQ(scalar("SELECT group_concat(num || ':' || typeof(num)) FROM (SELECT num FROM seq2 ORDER BY id)"),
              "10:integer,20:integer,20:integer,20:integer");
}

TEST_F(DataChkTest, FailedRepairsAreShownOnlyAfterTheirRollback) {
    // On a shared database a message box shown inside a repair's transaction would keep every
    // other installation from writing until it is closed. Each failing repair shows its
    // messages in the usual order, with the transaction already rolled back.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList messages;
        Outcome outcome;
    };
    const Case cases[] = {
        {"slip counter",
         [&] {
             addSlip(500, 1);
             fillCounter("seq_bangou", 1, 400);
             run("CREATE TRIGGER t1 BEFORE INSERT ON seq_bangou BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         {"SQL Error(002)", "「seq_bangou」テーブルの請求伝票№を更新できませんでした。"},
         Outcome::Failed},
        {"payment counter",
         [&] {
             run("INSERT INTO newkin (num, nkcode, ndate, nkin) VALUES(9, 999, 45400, 1000)");
             fillCounter("newkin_bangou", 1, 7);
             run("CREATE TRIGGER t1 BEFORE INSERT ON newkin_bangou BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         {"SQL Error(002)", "「newkin_bangou」テーブルの入金伝票№を更新できませんでした。"},
         Outcome::Failed},
        {"fiscal-year start",
         [&] {
             setKaisi(daynum::fromDate(QDate(2024, 4, 15)));
             run("CREATE TRIGGER t1 BEFORE UPDATE ON kaisi_date BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         {"SQL Error(002)"},
         Outcome::Ok},
        {"orphan lines",
         [&] {
             addLines(12, 1);
             addLines(15, 1);
             run("CREATE TRIGGER t1 BEFORE DELETE ON seq2 WHEN old.num=15 BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         {"伝票№[ 12 ]が不正です。\r\n\r\nこのデータを削除しますか？", "SQL Error(002)",
          "伝票№[ 15 ]が削除できませんでした。"},
         Outcome::Failed},
    };
    for (const Case& c : cases) {
        // A fresh database for each case.
        store::SqlTable objs;
        // Dropping every table also drops the triggers on it, so no case inherits the last one's
        // trigger.
        ASSERT_TRUE(db.query("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", objs));
        for (int r = 0; r < objs.RowCount(); ++r)
            if (objs.text(r, 0) == "table") run("DROP TABLE " + objs.text(r, 1));
        makeSchema();
        setKaisi(daynum::fromDate(QDate(2024, 4, 1)));
        c.arrange();
        // Records each message and whether a transaction was open when it was shown.
        storetest::LockWatch watch(db);
        EXPECT_EQ(check().outcome, c.outcome) << c.name;
        EXPECT_EQ(watch.messages(), c.messages) << c.name;
        watch.expectNoneInTransaction();
        EXPECT_FALSE(db.inTransaction()) << c.name;
    }
}
