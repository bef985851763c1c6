/*
 * Tests for the gateway, the connection, the row table, the text helpers and transactions, most of
 * them on the StoreTest fixture's db, gw, path and folder, with its run, rows and scalar helpers.
 * A test that may raise dialogs creates ScriptedDialogs and lists the messages it expects, in
 * order, with expect. SQL_EXE returns 1 for success, 0 for a query with no rows and 255 for
 * failure. A failed query or statement shows its own "SQL Error" code, while TABLE_CHK, GET_ID_SQL
 * and SQL_COUNT_2 fail without a dialog. The last tests check when notices reach the screen
 * relative to open reads and transactions.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "scripted_dialogs.h"
#include "store_fixture.h"
#include "thread_switches.h"

using storetest::StoreTest;
using testsupport::ScriptedDialogs;

namespace {

// One case for the query/statement split: the SQL text, and whether the gateway should treat it as
// handing back rows.
struct QueryCase {
    const char* sql;
    bool query;
};

class FirstWordTest : public ::testing::TestWithParam<QueryCase> {};

// isQuery is static, so it is checked without a database; on failure the SQL is printed so the
// failing case can be found.
TEST_P(FirstWordTest, DecidesQueryOrStatement) {
    EXPECT_EQ(store::SqlGateway::isQuery(QString::fromUtf8(GetParam().sql)), GetParam().query) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(Gateway, FirstWordTest,
                         ::testing::Values(QueryCase{"COMMIT", false}, QueryCase{"ROLLBACK", false},
                                           QueryCase{"SELECT * FROM t", true}, QueryCase{"select * from t", true},
                                           QueryCase{" SELECT * FROM t", true},
                                           QueryCase{"  \t select name from t", true},
                                           QueryCase{"\r\nSELECT 1", true}, QueryCase{"SELECT*FROM t", true},
                                           QueryCase{"pragma table_info(seq1)", true},
                                           QueryCase{"  PRAGMA user_version", true},
                                           QueryCase{"INSERT INTO t VALUES(1)", false},
                                           QueryCase{"UPDATE t SET a=1", false}, QueryCase{"", false},
                                           QueryCase{"   ", false}, QueryCase{"DELETE FROM t WHERE a='SELECT'", false}));

}  // namespace

TEST_F(StoreTest, StatementWithoutBlankIsExecuted) {
    ScriptedDialogs dlg;
    run("CREATE TABLE t (a integer)");
    run("BEGIN");
    run("INSERT INTO t VALUES(1)");
    ASSERT_TRUE(db.inTransaction());
    // A bare COMMIT takes the statement path and returns 1, not 0 as a query without rows would.
    EXPECT_EQ(gw.SQL_EXE("COMMIT"), 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows("t"), 1);
    EXPECT_EQ(gw.SQL_TABLE.RowCount(), 0);
}

TEST_F(StoreTest, LowerCaseAndLeadingBlankQueriesReturnRows) {
    ScriptedDialogs dlg;
    run("CREATE TABLE t (a integer, name text)");
    run("INSERT INTO t VALUES(1, 'x'), (2, 'y')");
    for (const char* sql : {" SELECT a, name FROM t ORDER BY a", "select a, name from t order by a",
                            "\tSeLeCt a, name FROM t ORDER BY a"}) {
        // Each spelling reaches the query path and keeps both rows. FieldAsString finds a column
        // in any case: "NAME" reads name.
        ASSERT_EQ(gw.SQL_EXE(QString::fromUtf8(sql)), 1) << sql;
        ASSERT_EQ(gw.SQL_TABLE.RowCount(), 2);
        EXPECT_EQ(gw.SQL_TABLE.FieldAsString("NAME"), "x");
        gw.SQL_TABLE.Next();
        EXPECT_EQ(gw.SQL_TABLE.FieldAsString("a"), "2");
        gw.SQL_TABLE.Next();
        EXPECT_TRUE(gw.SQL_TABLE.Eof());
    }
    ASSERT_EQ(gw.SQL_EXE("pragma table_info(t)"), 1);
    EXPECT_EQ(gw.SQL_TABLE.RowCount(), 2);
}

TEST_F(StoreTest, QueryWithoutRowsReturnsZeroAndKeepsNothing) {
    ScriptedDialogs dlg;
    run("CREATE TABLE t (a integer)");
    run("INSERT INTO t VALUES(5)");
    ASSERT_EQ(gw.SQL_EXE("SELECT a FROM t"), 1);
    ASSERT_EQ(gw.SQL_TABLE.RowCount(), 1);
    // Statements executed meanwhile leave the rows alone.
    ASSERT_EQ(gw.SQL_EXE("UPDATE t SET a=a"), 1);
    {
        // An empty transaction's begin and commit also leave SQL_TABLE's rows as they were.
        store::Transaction tr(gw);
        EXPECT_TRUE(tr.commit());
    }
    EXPECT_EQ(gw.SQL_TABLE.FieldAsString("a"), "5");
    // A query that matches nothing returns 0 and empties the table, columns included, so no
    // earlier rows can be read by mistake.
    EXPECT_EQ(gw.SQL_EXE("SELECT a FROM t WHERE a=6"), 0);
    EXPECT_EQ(gw.SQL_TABLE.RowCount(), 0);
    EXPECT_EQ(gw.SQL_TABLE.ColCount(), 0);
}

TEST_F(StoreTest, FailuresShowTheTwoNoticesAndReturn255) {
    // The second argument tags every dialog this gateway raises; it comes back as callerTag in
    // each record below.
    store::SqlGateway windowGw(&db, "URIAGE");
    ScriptedDialogs dlg;
    // A failed query shows code 001 and a failed statement 002, so the order here follows the
    // failing SELECT, then the two failing INSERTs.
    dlg.expect("SQL Error(001)").expect("SQL Error(002)").expect("SQL Error(002)");
    run("CREATE TABLE t (a integer PRIMARY KEY)");
    run("INSERT INTO t VALUES(1)");
    ASSERT_EQ(windowGw.SQL_EXE("SELECT a FROM t"), 1);
    EXPECT_EQ(windowGw.SQL_EXE("SELECT nothing FROM missing"), 255);
    EXPECT_EQ(windowGw.SQL_TABLE.RowCount(), 0);  // the earlier rows are not left behind
    EXPECT_EQ(windowGw.SQL_EXE("INSERT INTO t VALUES(1)"), 255);  // primary key clash
    EXPECT_EQ(windowGw.SQL_EXE("INSERT INTO t VALUES(2); DROP TABLE t"), 255);  // one statement only
    // Only the original row is left: the multi-statement text inserted nothing and dropped
    // nothing.
    EXPECT_EQ(rows("t"), 1);
    ASSERT_EQ(dlg.shown().size(), 3);
    // Every failure notice has the caption 確認, one button of the same name and no second button.
    for (const auto& r : dlg.shown()) {
        EXPECT_EQ(r.caption, "確認");
        EXPECT_EQ(r.button1, "確認");
        EXPECT_EQ(r.button2, "");
        EXPECT_EQ(r.callerTag, "URIAGE");
    }
}

TEST_F(StoreTest, ClosedConnectionFailsWithNotice) {
    ScriptedDialogs dlg;
    dlg.expect("SQL Error(001)").expect("SQL Error(002)");
    // Here db reports no connection, yet still keeps the path it was given.
    EXPECT_TRUE(db.Q_DB_NIL());
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.path(), path);
    EXPECT_EQ(gw.SQL_EXE("SELECT 1"), 255);
    EXPECT_EQ(gw.SQL_EXE("CREATE TABLE t (a)"), 255);
    // The helpers fail without dialogs: the expected list holds only the two notices from the
    // SQL_EXE calls above.
    EXPECT_FALSE(gw.TABLE_CHK("t"));
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou", false), -2);
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT 1"), -2);
}

TEST_F(StoreTest, OpenCreatesAnEmptyFile) {
    store::Database other;
    const QString p = folder.file("new.qdb");
    ASSERT_FALSE(QFile::exists(p));
    ASSERT_TRUE(other.open(p, 1000));
    EXPECT_TRUE(QFile::exists(p));
    EXPECT_EQ(QFile(p).size(), 0);
    EXPECT_EQ(other.path(), p);
    // A path under folders that do not exist fails, and the connection stays closed.
    EXPECT_FALSE(other.open(folder.file("no/such/folder/x.qdb")));
    EXPECT_FALSE(other.isOpen());
}

TEST_F(StoreTest, OpenWithoutCreatingFailsOnAMissingFile) {
    store::Database other;
    const QString p = folder.file("share.qdb");
    // The third argument false forbids creating the file, so a missing file makes open fail.
    EXPECT_FALSE(other.open(p, 1000, false));
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(QFile::exists(p));  // nothing left behind
    // An existing file, even an empty one, opens.
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // SQLite takes an empty file as an empty database, so it opens and accepts a first table.
    ASSERT_TRUE(other.open(p, 1000, false));
    EXPECT_TRUE(other.isOpen());
    EXPECT_TRUE(other.exec("CREATE TABLE t (a)"));
}

TEST_F(StoreTest, BusyTimeoutWaitsBeforeFailing) {
    run("CREATE TABLE t (a integer)");
    store::Database holder;
    ASSERT_TRUE(holder.open(path));
    // holder keeps the write lock from here until its ROLLBACK at the end, so every BEGIN
    // IMMEDIATE below must fail.
    ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE TRANSACTION"));

    // The timeout a connection was opened with, as SQLite keeps it.
    auto busyTimeout = [](store::Database& db) {
        store::SqlTable t;
        EXPECT_TRUE(db.query("PRAGMA busy_timeout", t));
        return t.text(0, 0);
    };

    store::Database waiting;
    ASSERT_TRUE(waiting.open(path, 300));
    EXPECT_EQ(busyTimeout(waiting), "300");
    // Taken before the attempt, so the difference counts only the pauses of that one BEGIN.
    const qint64 pausesBefore = testsupport::voluntarySwitches();
    EXPECT_FALSE(waiting.exec("BEGIN IMMEDIATE TRANSACTION"));
    // It gave up only after pausing and trying again, as its timeout lets it: SQLite pauses
    // 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50 and 72 ms to make up 300 ms (counted as the times
    // the thread gave the processor up, not as time).
    EXPECT_GE(testsupport::voluntarySwitches() - pausesBefore, 12);

    // Without a timeout SQLite gives up at the first try, without waiting.
    store::Database impatient;
    ASSERT_TRUE(impatient.open(path));
    // Opened without a timeout, the connection has a busy timeout of zero.
    EXPECT_EQ(busyTimeout(impatient), "0");
    EXPECT_FALSE(impatient.exec("BEGIN IMMEDIATE TRANSACTION"));
    holder.exec("ROLLBACK");
}

TEST_F(StoreTest, FieldsReadAsText) {
    ScriptedDialogs dlg;
    run("CREATE TABLE v (n, i integer, r real, t text, m numeric)");
    run("INSERT INTO v VALUES(NULL, -42, 1234.5, '諸口', '1000')");
    run("INSERT INTO v VALUES(NULL, 9007199254740993, 0.1, '', 12.25)");
    run("INSERT INTO v VALUES(NULL, 0, 3.0, 'x', 1e20)");
    run("INSERT INTO v VALUES(123456789012345678.0, 0, 1e-7, 'x', 7)");
    run("INSERT INTO v VALUES(NULL, 0, -0.000125, 'x', 2.0/3)");
    ASSERT_EQ(gw.SQL_EXE("SELECT * FROM v"), 1);
    const store::SqlTable& t = gw.SQL_TABLE;
    ASSERT_EQ(t.RowCount(), 5);
    struct Expect {
        int row;
        const char* col;
        const char* text;
    };
    // Integers keep every digit, even 9007199254740993, which a double cannot hold. Reals are
    // written in plain decimals of at most 15 significant digits: 3.0 gives 3, 1e20 gives
    // twenty-one digits, 123456789012345678.0 gives 123456789012346000 and 2.0/3 gives
    // 0.666666666666667. NULL reads as an empty string, and column names match in any case.
    const Expect cases[] = {
        {0, "n", ""},       {0, "I", "-42"},   {0, "R", "1234.5"},      {0, "t", "諸口"},
        {0, "m", "1000"},   {1, "i", "9007199254740993"}, {1, "r", "0.1"}, {1, "t", ""},
        {1, "m", "12.25"},  {2, "r", "3"},     {2, "m", "100000000000000000000"},
        {3, "r", "0.0000001"}, {3, "n", "123456789012346000"}, {4, "r", "-0.000125"},
        {4, "m", "0.666666666666667"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.text(c.row, c.col), QString::fromUtf8(c.text)) << c.row << " " << c.col;
    }
    EXPECT_TRUE(t.FieldIsNull("N"));
    EXPECT_FALSE(t.FieldIsNull("t"));
    // An unknown column or a row past the end reads as an empty string rather than failing.
    EXPECT_EQ(t.text(0, "unknown"), "");
    EXPECT_EQ(t.text(7, "i"), "");
    // columnIndex ignores case and counts from zero, so m, the fifth column, is 4.
    EXPECT_EQ(t.columnIndex("M"), 4);
    // Cursor walk.
    store::SqlTable walk = t;
    // walk is a copy of the table, so its First, Next and MoveTo move walk's own cursor.
    QStringList seen;
    for (walk.First(); !walk.Eof(); walk.Next()) seen << walk.FieldAsString("i");
    EXPECT_EQ(seen, QStringList({"-42", "9007199254740993", "0", "0", "0"}));
    // MoveTo counts from zero: row 1 is the second insert, whose r is 0.1.
    walk.MoveTo(1);
    EXPECT_EQ(walk.FieldAsString("r"), "0.1");
}

TEST(FormatReal, PlainDecimalWithFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {-0.0, "0"},         {1.0, "1"},     {-2.5, "-2.5"},     {100.0, "100"},
        {0.1 + 0.2, "0.3"},  {1e15, "1000000000000000"},         {1.5e-10, "0.00000000015"},
        {123.456, "123.456"}, {99999999999999.9, "99999999999999.9"}, {45387.0, "45387"},
    };
    // 0.1 + 0.2 is stored as 0.30000000000000004, and rounding to 15 significant digits gives 0.3.
    // -0.0 prints as 0, and 1.5e-10 is written out in full with no exponent.
    for (const auto& [v, text] : cases) EXPECT_EQ(store::formatReal(v), QString::fromUtf8(text)) << v;
}

TEST_F(StoreTest, BoundParametersRoundTrip) {
    ScriptedDialogs dlg;
    run("CREATE TABLE p (a text, b integer, c real, d text)");
    const QString names[] = {"O'Brien", "株式会社「テスト」 ’", "x'); DROP TABLE p; --", "\\ 円記号 \\", "ｼｮｸﾁ",
                             "a\"b''c", "改行\r\nあり"};
    for (const QString& n : names) {
        // The values are bound to the ? marks, so quotes, the semicolon text, backslashes,
        // half-width kana and CRLF are stored as given. An invalid QVariant binds NULL.
        ASSERT_EQ(gw.SQL_EXE("INSERT INTO p VALUES(?, ?, ?, ?)", {n, 7, 2.5, QVariant()}), 1);
    }
    ASSERT_EQ(gw.SQL_EXE("SELECT a, b, c, d FROM p WHERE a=?", {QString("O'Brien")}), 1);
    EXPECT_EQ(gw.SQL_TABLE.RowCount(), 1);
    ASSERT_EQ(gw.SQL_EXE("SELECT a, b, c, d FROM p"), 1);
    ASSERT_EQ(gw.SQL_TABLE.RowCount(), int(std::size(names)));
    for (int r = 0; r < gw.SQL_TABLE.RowCount(); ++r) {
        EXPECT_EQ(gw.SQL_TABLE.text(r, "a"), names[r]);
        EXPECT_EQ(gw.SQL_TABLE.text(r, "b"), "7");
        EXPECT_EQ(gw.SQL_TABLE.text(r, "c"), "2.5");
        // A NULL column comes back as an invalid QVariant, while text() would give an empty
        // string.
        EXPECT_FALSE(gw.SQL_TABLE.value(r, 3).isValid());
    }
    // Binding keeps the types: 7 stays integer, 2.5 stays real and the empty QVariant is NULL.
    EXPECT_EQ(scalar("SELECT typeof(b) || typeof(c) || typeof(d) FROM p LIMIT 1"), "integerrealnull");
    // Wrong number of values: refused like any other failing statement.
    dlg.expect("SQL Error(002)").expect("SQL Error(001)");
    EXPECT_EQ(gw.SQL_EXE("INSERT INTO p VALUES(?, ?, ?, ?)", {1, 2}), 255);
    EXPECT_EQ(gw.SQL_EXE("SELECT a FROM p WHERE a=?"), 255);
    // SQL_COUNT_2 takes bound values too and counts the rows the query yields: all seven rows have
    // b=7.
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT a FROM p WHERE b=?", {7}), qint64(std::size(names)));
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT a FROM p WHERE b=?", {8}), 0);
}

TEST_F(StoreTest, TableCheckIgnoresCase) {
    ScriptedDialogs dlg;
    run("CREATE TABLE Seq1 (a)");
    run("CREATE VIEW vw AS SELECT 1");
    EXPECT_TRUE(gw.TABLE_CHK("seq1"));
    EXPECT_TRUE(gw.TABLE_CHK("SEQ1"));
    EXPECT_FALSE(gw.TABLE_CHK("seq2"));
    // TABLE_CHK accepts tables only: the view vw exists but does not count.
    EXPECT_FALSE(gw.TABLE_CHK("vw"));  // a view is not a table
    // A name carrying quotes and an OR clause matches no table rather than every table.
    EXPECT_FALSE(gw.TABLE_CHK("x' OR '1'='1"));
}

TEST_F(StoreTest, TablePresenceTellsAbsentFromUnreadable) {
    ScriptedDialogs dlg;  // silent in every case
    run("CREATE TABLE seq1 (a)");
    using P = store::SqlGateway::TablePresence;
    // tablePresence tells a missing table apart from one it cannot read, and it never shows a
    // dialog.
    EXPECT_EQ(gw.tablePresence("SEQ1"), P::Present);
    EXPECT_EQ(gw.tablePresence("seq2"), P::Missing);
    // Another installation holds the file exclusively beyond the busy timeout.
    store::Database holder;
    ASSERT_TRUE(holder.open(path));
    // An exclusive transaction blocks readers too, so waiting gives up on reading the schema after
    // its 100 ms.
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE TRANSACTION"));
    store::Database waiting;
    ASSERT_TRUE(waiting.open(path, 100));
    store::SqlGateway busy(&waiting);
    // While the schema cannot be read, a present and a missing table both give Unknown, and
    // TABLE_CHK turns Unknown into false.
    EXPECT_EQ(busy.tablePresence("seq1"), P::Unknown);
    EXPECT_EQ(busy.tablePresence("seq2"), P::Unknown);
    EXPECT_FALSE(busy.TABLE_CHK("seq1"));
    ASSERT_TRUE(holder.exec("ROLLBACK"));
    // Once the lock is gone, the same gateway answers again.
    EXPECT_EQ(busy.tablePresence("seq1"), P::Present);
    EXPECT_EQ(busy.tablePresence("seq2"), P::Missing);
    // A gateway with no database answers Unknown.
    store::SqlGateway closed(nullptr);
    EXPECT_EQ(closed.tablePresence("seq1"), P::Unknown);
}

TEST_F(StoreTest, GetIdSql) {
    ScriptedDialogs dlg;  // silent in every case
    run("CREATE TABLE seq_bangou (id integer PRIMARY KEY, id2 text)");
    // Empty counter: -2, nothing reserved.
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou", true), -2);
    EXPECT_EQ(rows("seq_bangou"), 0);
    run("INSERT INTO seq_bangou VALUES(40, 'dummy'), (41, 'dummy')");
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou", false), 41);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM seq_bangou"), "41");
    // With true it still returns the old maximum, 41, but inserts a row with id 42 and id2
    // 'dummy', so the next call without reserving gives 42.
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou", true), 41);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM seq_bangou"), "42");
    EXPECT_EQ(scalar("SELECT id2 FROM seq_bangou WHERE id=42"), "dummy");
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou", false), 42);
    EXPECT_EQ(gw.GET_ID_SQL("missing_bangou", false), -2);
    // A name with extra SQL after it gives -2 like a missing table, and seq_bangou is still there
    // afterwards.
    EXPECT_EQ(gw.GET_ID_SQL("seq_bangou; DROP TABLE seq_bangou", false), -2);
    EXPECT_TRUE(gw.TABLE_CHK("seq_bangou"));
    EXPECT_TRUE(dlg.shown().isEmpty());
}

TEST_F(StoreTest, SqlCountFailsSilently) {
    ScriptedDialogs dlg;
    run("CREATE TABLE t (a)");
    run("INSERT INTO t VALUES(1), (2), (3)");
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT a FROM t"), 3);
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT a FROM t LIMIT 2"), 2);
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT a FROM t WHERE a > 5"), 0);
    // A failing query gives -2 rather than 0, so "no rows" and "failed" stay distinct, and no
    // dialog is shown.
    EXPECT_EQ(gw.SQL_COUNT_2("SELECT a FROM missing"), -2);
    EXPECT_TRUE(dlg.shown().isEmpty());
}

TEST(TextHelpers, SqlTextEscAndOneLine) {
    struct Case {
        const char* in;
        const char* esc;
        const char* oneLine;
    };
    // SQL_TEXT_ESC drops CR, LF, tab and vertical tab and doubles each single quote. TEXT_ONE_LINE
    // drops the same characters and leaves quotes alone. Blanks are kept by both.
    const Case cases[] = {
        {"O'Neil", "O''Neil", "O'Neil"},
        {"A\r\nB", "AB", "AB"},
        {"\\", "\\", "\\"},
        {"a\tb\vc\rd\ne", "abcde", "abcde"},
        {"\r\r\n\n", "", ""},
        {"''", "''''", "''"},
        {"諸口 '株'", "諸口 ''株''", "諸口 '株'"},
        {"  blanks  ", "  blanks  ", "  blanks  "},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store::SQL_TEXT_ESC(QString::fromUtf8(c.in)), QString::fromUtf8(c.esc)) << c.in;
        EXPECT_EQ(store::TEXT_ONE_LINE(QString::fromUtf8(c.in)), QString::fromUtf8(c.oneLine)) << c.in;
    }
    // A pasted NUL goes like the other control characters, wherever it stands.
    const QChar nul(u'\0');
    // NUL characters are dropped at the start, the middle and the end alike, and text made only of
    // them becomes empty.
    const QString nuls[][3] = {
        {QStringLiteral("nul") + nul + QStringLiteral("inside"), "nulinside", "nulinside"},
        {nul + QStringLiteral("O'") + nul + QStringLiteral("\r\n") + nul, "O''", "O'"},
        {QString(3, nul), "", ""},
    };
    for (const auto& c : nuls) {
        EXPECT_EQ(store::SQL_TEXT_ESC(c[0]), c[1]);
        EXPECT_EQ(store::TEXT_ONE_LINE(c[0]), c[2]);
    }
}

TEST(TextHelpers, KokyakuTableNames) {
    // The prefix is either empty or exactly eight ASCII digits followed by an underscore, and the
    // result comes back in double quotes.
    EXPECT_EQ(store::kokyakuTable("").value_or("?"), "\"kokyaku\"");
    EXPECT_EQ(store::kokyakuTable("20240401_").value_or("?"), "\"20240401_kokyaku\"");
    EXPECT_EQ(store::quoteKokyakuTableName("kokyaku").value_or("?"), "\"kokyaku\"");
    EXPECT_EQ(store::quoteKokyakuTableName("20230401_kokyaku").value_or("?"), "\"20230401_kokyaku\"");
    // Seven or nine digits, a missing underscore, a letter, a leading or trailing extra character,
    // and full-width digits are all refused.
    for (const char* bad : {"2024041_", "202404010_", "20240401", "2024040a_", "x20240401_", "20240401_\n",
                            "\" ; DROP TABLE kokyaku; --", "２０２４０４０１_"}) {
        EXPECT_FALSE(store::kokyakuTable(QString::fromUtf8(bad)).has_value()) << bad;
    }
    // Only kokyaku itself or that prefixed shape is accepted, in lower case, with nothing around
    // it and no quotes already present.
    for (const char* bad : {"seq1", "KOKYAKU", "20240401_kokyaku\n", "\"kokyaku\"", "20240401_kokyaku2", ""}) {
        EXPECT_FALSE(store::quoteKokyakuTableName(QString::fromUtf8(bad)).has_value()) << bad;
    }
}

TEST(TextHelpers, StrictInt) {
    EXPECT_EQ(store::strictInt("0"), 0);
    EXPECT_EQ(store::strictInt("-12"), -12);
    EXPECT_EQ(store::strictInt("+7"), 7);
    EXPECT_EQ(store::strictInt("9223372036854775807"), std::numeric_limits<qint64>::max());
    // A sign is allowed, but blanks, decimals, exponents and full-width digits are not. One past
    // the qint64 maximum is refused rather than wrapped.
    for (const char* bad : {"", " 1", "1 ", "1.0", "1e3", "-", "abc", "9223372036854775808", "１"}) {
        EXPECT_FALSE(store::strictInt(QString::fromUtf8(bad)).has_value()) << bad;
    }
}

TEST_F(StoreTest, TransactionCommitsOrRollsBack) {
    ScriptedDialogs dlg;
    run("CREATE TABLE t (a integer PRIMARY KEY)");
    {
        // The default kind begins at once, so active() is already true.
        store::Transaction tr(gw);
        ASSERT_TRUE(tr.active());
        ASSERT_EQ(gw.SQL_EXE("INSERT INTO t VALUES(1)"), 1);
        EXPECT_TRUE(tr.commit());
        EXPECT_FALSE(tr.active());
    }
    {
        store::Transaction tr(gw);
        ASSERT_EQ(gw.SQL_EXE("INSERT INTO t VALUES(2)"), 1);
        // Leaves without commit: rolled back.
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(scalar("SELECT group_concat(a) FROM t"), "1");
    {
        store::Transaction tr(gw, store::Transaction::Kind::Deferred);
        ASSERT_TRUE(tr.active());
        ASSERT_EQ(gw.SQL_EXE("INSERT INTO t VALUES(3)"), 1);
        // After rollback(), commit() returns false and nothing is committed, so 3 is gone too.
        tr.rollback();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_FALSE(tr.commit());
    }
    EXPECT_EQ(rows("t"), 1);
}

TEST_F(StoreTest, FailedCommitReturnsFalseAndRollsBack) {
    ScriptedDialogs dlg;
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    run("CREATE TABLE child (id integer, p integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    dlg.expect("SQL Error(002)");
    {
        store::Transaction tr(gw);
        // The deferred foreign key is checked only at COMMIT, so the insert passes and the commit
        // fails.
        ASSERT_EQ(gw.SQL_EXE("INSERT INTO child VALUES(1, 99)"), 1);  // checked only at commit
        // A failed commit returns false, rolls back and shows one 002 notice.
        EXPECT_FALSE(tr.commit());
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(rows("child"), 0);
}

TEST_F(StoreTest, FailedCommitIsShownOnlyAfterTheRollback) {
    // A failed COMMIT keeps the write lock; the notice must not hold it while on screen.
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    run("CREATE TABLE child (id integer, p integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    // watch records the messages shown while db is watched; expectNoneInTransaction then checks
    // that none of them came while db was still in a transaction.
    storetest::LockWatch watch(db);
    {
        store::Transaction tr(gw);
        ASSERT_EQ(gw.SQL_EXE("INSERT INTO child VALUES(1, 99)"), 1);
        EXPECT_FALSE(tr.commit());
    }
    EXPECT_EQ(watch.messages(), QStringList({QStringLiteral("SQL Error(002)")}));
    watch.expectNoneInTransaction();
}

TEST_F(StoreTest, TransactionThatCannotBeginIsInactive) {
    run("CREATE TABLE t (a)");
    store::Database other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE TRANSACTION"));
    ScriptedDialogs dlg;
    dlg.allowOpenWork();  // `other` stands for another installation holding the write lock
    dlg.expect("SQL Error(002)");
    {
        // BEGIN fails under other's write lock, so the transaction is inactive from the start and
        // commit() returns false.
        store::Transaction tr(gw);
        EXPECT_FALSE(tr.active());
        EXPECT_FALSE(tr.commit());
    }
    // Releases the write lock other took at the top of the test.
    other.exec("ROLLBACK");
}

// A notice asked for while a statement still hands out rows, or inside a transaction, is shown
// once the statement or the transaction has ended: while it waits for its OK, another
// installation's write commits at once. The notices keep their order; a question, which cannot
// wait, comes after what was kept before it.
TEST_F(StoreTest, NoticesWaitUntilTheReadOrTheTransactionHasEnded) {
    run("CREATE TABLE t (a integer)");
    run("INSERT INTO t VALUES (1), (2), (3)");
    store::Database other;  // another installation, which does not wait for the file
    ASSERT_TRUE(other.open(path));
    QStringList seen;
    ScriptedDialogs d;
    // Runs each time a dialog is shown. other has no busy timeout, so its write commits only if
    // this connection holds no lock at that moment; the ROLLBACK clears a half-finished attempt.
    d.whenShown([&](const dialogs::Request& r) {
        const bool ok = other.exec("BEGIN IMMEDIATE TRANSACTION") && other.exec("INSERT INTO t VALUES (9)") &&
                        other.exec("COMMIT");
        if (other.inTransaction()) other.exec("ROLLBACK");
        seen << r.message + (ok ? QStringLiteral(": the other committed") : QStringLiteral(": ") + other.lastError());
    });

    // A row read that says something, then stops.
    QStringList read;
    d.expect("row 2");
    // Each row's listed columns go to the callback, and returning false stops the read, yet the
    // call still returns 1. The notice from row 2 appears only after the read has stopped.
    EXPECT_EQ(gw.SQL_EXE_ROWS("SELECT a FROM t ORDER BY a", {}, {"a"},
                              [&](const QStringList& c) {
                                  read << c[0];
                                  if (c[0] == "2") dialogs::notice("row 2");
                                  return c[0] != "2";
                              }),
              1);
    EXPECT_EQ(read, (QStringList{"1", "2"}));
    EXPECT_EQ(seen, QStringList{"row 2: the other committed"});

    // Inside a transaction: its own notice and a failed statement's, rolled back first.
    seen.clear();
    d.expect("inside").expect("SQL Error(002)").expect("after");
    {
        store::Transaction tx(gw);
        ASSERT_TRUE(tx.active());
        run("INSERT INTO t VALUES (4)");
        dialogs::notice("inside");
        EXPECT_EQ(gw.SQL_EXE("INSERT INTO missing VALUES (1)"), 255);
        // Nothing has been shown yet: both notices wait for the rollback at the end of the scope.
        EXPECT_TRUE(seen.isEmpty());
    }
    dialogs::notice("after");
    EXPECT_EQ(seen, (QStringList{"inside: the other committed", "SQL Error(002): the other committed",
                                 "after: the other committed"}));
    // other committed once for each of the four dialogs: row 2, inside, the SQL error and after.
    EXPECT_EQ(rows("t"), 7);  // 1, 2, 3 and the other's four writes
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM t WHERE a=4"), "0");  // rolled back

    // A committed transaction lets its notices go at the commit; a question asked while notices
    // wait comes after them.
    seen.clear();
    d.expect("kept").expect("asked?", 7).expect("committed");
    {
        // held keeps notices back until release(); the question cannot wait, so it is shown after
        // kept.
        dialogs::HeldNotices held;
        dialogs::notice("kept");
        EXPECT_FALSE(dialogs::ask("asked?"));
        held.release();
    }
    {
        store::Transaction tx(gw);
        dialogs::notice("committed");
        EXPECT_TRUE(tx.commit());
        // By the commit, seen holds kept, the question and committed, so the notice held inside
        // the transaction went out at the commit.
        EXPECT_EQ(seen.size(), 3);
    }
    EXPECT_EQ(seen.mid(0, 1), QStringList{"kept: the other committed"});
    EXPECT_EQ(seen.mid(2), QStringList{"committed: the other committed"});
}
