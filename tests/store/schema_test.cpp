#include <gtest/gtest.h>

#include "platform/daynum.h"
#include "scripted_dialogs.h"
#include "store_fixture.h"

using storetest::StoreTest;
using testsupport::ScriptedDialogs;

namespace {

// Expected shape of one table: its columns in declaration order, each with its declared type in
// lowercase, because the stored CREATE text is compared with these strings exactly.
struct TableShape {
    const char* name;
    std::vector<std::pair<const char*, const char*>> columns;  // name, declared type
};

// Built once on first call; the first column of every table is the one expected to carry PRIMARY
// KEY.
const std::vector<TableShape>& expectedTables() {
    static const std::vector<TableShape> tables = {
        {"seq1",
         {{"num", "integer"},     {"del", "text"},      {"date", "integer"},   {"title", "text"},
          {"hasuu", "integer"},   {"zeisyori", "integer"}, {"zeinuki", "numeric"}, {"kazei", "numeric"},
          {"zei", "numeric"},     {"zeikomi", "numeric"}, {"genka", "numeric"},   {"kcode", "integer"},
          {"name1", "text"},      {"name2", "text"},    {"zip", "text"},       {"add1", "text"},
          {"add2", "text"},       {"keisyou", "text"},  {"ktanto", "text"},    {"tel", "text"},
          {"fax", "text"},        {"furi", "text"},     {"tanto", "text"},     {"ikatu", "text"},
          {"old_num", "text"},    {"mail", "text"}}},
        {"seq2",
         {{"id", "integer"},     {"num", "integer"},   {"gyo", "integer"},    {"del", "text"},
          {"skcode", "integer"}, {"sdate", "integer"}, {"rui", "text"},       {"hinmei", "text"},
          {"hikazei", "text"},   {"sunpou", "text"},   {"skazu", "numeric"},  {"tani", "text"},
          {"tanka", "numeric"},  {"gentan", "numeric"}, {"skin", "numeric"},  {"genka", "numeric"},
          {"ritu", "text"}}},
        {"kokyaku",
         {{"kcode", "integer"},  {"del", "text"},      {"furi", "text"},      {"kname1", "text"},
          {"kname2", "text"},    {"zip", "text"},      {"add1", "text"},      {"add2", "text"},
          {"keisyou", "text"},   {"tantou", "text"},   {"tel", "text"},       {"fax", "text"},
          {"hasuu", "integer"},  {"zeisyori", "integer"}, {"sime", "integer"}, {"kzan", "numeric"},
          {"szan", "numeric"},   {"kaisi", "numeric"}, {"ikatu", "text"},     {"mei_prn", "text"},
          {"kmail", "text"}}},
        {"newkin",
         {{"num", "integer"},    {"del", "text"},      {"nkcode", "integer"}, {"nkname", "text"},
          {"ndate", "integer"},  {"nkin", "numeric"},  {"n_code", "integer"}, {"n_name", "text"},
          {"kijitu", "integer"}, {"biko", "text"}}},
        {"seq_bangou", {{"id", "integer"}, {"id2", "text"}}},
        {"meisai_bangou", {{"id", "integer"}, {"id2", "text"}}},
        {"kokyaku_bangou", {{"id", "integer"}, {"id2", "text"}}},
        {"newkin_bangou", {{"id", "integer"}, {"id2", "text"}}},
        {"kaisi_date", {{"date", "integer"}}},
    };
    return tables;
}

}  // namespace

TEST_F(StoreTest, SchemaHasExactlyTheNineTables) {
    ScriptedDialogs dlg;
    makeSchema();
    // A successful creation must not show any dialog.
    EXPECT_TRUE(dlg.shown().isEmpty());
    store::SqlTable all;
    // The list is sorted by name and covers every kind of object, so an extra index, view or
    // trigger fails the check. Every first column is declared integer, so its primary key aliases
    // the rowid and SQLite adds no autoindex entry.
    ASSERT_TRUE(db.query("SELECT type, name FROM sqlite_master ORDER BY name", all));
    QStringList objects;
    for (int r = 0; r < all.RowCount(); ++r) objects << all.text(r, 0) + ":" + all.text(r, 1);
    EXPECT_EQ(objects, QStringList({"table:kaisi_date", "table:kokyaku", "table:kokyaku_bangou", "table:meisai_bangou",
                                    "table:newkin", "table:newkin_bangou", "table:seq1", "table:seq2",
                                    "table:seq_bangou"}));
    for (const auto& shape : expectedTables()) {
        store::SqlTable info;
        // table_info yields one row per column in declaration order, with name, type, notnull,
        // dflt_value and pk.
        ASSERT_TRUE(db.query(QString("PRAGMA table_info(%1)").arg(shape.name), info));
        ASSERT_EQ(info.RowCount(), int(shape.columns.size())) << shape.name;
        for (int i = 0; i < info.RowCount(); ++i) {
            EXPECT_EQ(info.text(i, "name"), shape.columns[size_t(i)].first) << shape.name << " column " << i;
            EXPECT_EQ(info.text(i, "type").toLower(), shape.columns[size_t(i)].second) << shape.name << " column " << i;
            EXPECT_EQ(info.text(i, "notnull"), "0");
            // Either form of missing value is accepted as "no default declared".
            EXPECT_TRUE(info.value(i, info.columnIndex("dflt_value")).isNull() ||
                        !info.value(i, info.columnIndex("dflt_value")).isValid());
            // pk is 1 on the first column only, so each key is a single column.
            EXPECT_EQ(info.text(i, "pk"), i == 0 ? "1" : "0") << shape.name << " column " << i;
        }
        // The stored statement declares the types as written and nothing else.
        QStringList cols;
        // For kaisi_date this builds "date integer PRIMARY KEY", so the expected text is "CREATE
        // TABLE kaisi_date (date integer PRIMARY KEY)"; SQLite keeps the statement as written, so
        // spacing and case must match.
        for (size_t i = 0; i < shape.columns.size(); ++i) {
            cols << QString("%1 %2%3").arg(shape.columns[i].first, shape.columns[i].second,
                                           i == 0 ? " PRIMARY KEY" : "");
        }
        EXPECT_EQ(scalar("SELECT sql FROM sqlite_master WHERE name=?", {QString(shape.name)}),
                  QString("CREATE TABLE %1 (%2)").arg(shape.name, cols.join(", ")));
    }
    // tableNames lists creation order, unlike the alphabetical order checked above.
    EXPECT_EQ(store::tableNames(), QStringList({"seq1", "seq2", "kokyaku", "newkin", "seq_bangou", "meisai_bangou",
                                                "kokyaku_bangou", "newkin_bangou", "kaisi_date"}));
}

TEST_F(StoreTest, SchemaSeedRows) {
    ScriptedDialogs dlg;
    makeSchema();
    EXPECT_EQ(rows("seq1"), 0);
    EXPECT_EQ(rows("seq2"), 0);
    EXPECT_EQ(rows("newkin"), 0);
    // group_concat joins every row, so a second row would show up as "1:dummy,2:dummy" and fail;
    // one row per counter table, with kokyaku_bangou starting at 1001.
    const std::pair<const char*, const char*> counters[] = {
        {"seq_bangou", "1"}, {"meisai_bangou", "1"}, {"kokyaku_bangou", "1001"}, {"newkin_bangou", "1"}};
    for (const auto& [table, id] : counters) {
        EXPECT_EQ(scalar(QString("SELECT group_concat(id || ':' || id2) FROM %1").arg(table)), QString(id) + ":dummy");
    }
    EXPECT_EQ(scalar("SELECT group_concat(date) FROM kaisi_date"), "0");
    ASSERT_EQ(rows("kokyaku"), 1);
    store::SqlTable k;
    ASSERT_TRUE(db.query("SELECT * FROM kokyaku", k));
    // kaisi is expected to hold the day number of the day the schema is made.
    const QString today = QString::number(daynum::today());
    const std::pair<const char*, QString> values[] = {
        {"kcode", "999"}, {"furi", "ｼｮｸﾁ"}, {"kname1", "諸口"}, {"keisyou", "御中"}, {"hasuu", "0"},
        {"zeisyori", "0"}, {"sime", "31"}, {"kzan", "0"}, {"szan", "0"}, {"kaisi", today}};
    for (const auto& [col, v] : values) EXPECT_EQ(k.FieldAsString(col), v) << col;
    // Columns not given seed values must be SQL NULL, not empty text.
    for (const char* col : {"del", "kname2", "zip", "add1", "add2", "tantou", "tel", "fax", "ikatu", "mei_prn",
                            "kmail"}) {
        EXPECT_TRUE(k.FieldIsNull(col)) << col;
    }
    // typeof checks the storage class: a value stored as the text '999' would give "text" here.
    EXPECT_EQ(scalar("SELECT typeof(kcode) || typeof(kaisi) FROM kokyaku"), "integerinteger");
}

TEST_F(StoreTest, SyokikaAddsOnlyMissingTables) {
    ScriptedDialogs dlg;
    makeSchema();
    // The extra rows show whether existing data survives a second SYOKIKA run.
    run("INSERT INTO seq1 (num, kcode) VALUES(5, 999)");
    run("INSERT INTO seq_bangou VALUES(2, 'dummy')");
    run("DROP TABLE meisai_bangou");
    run("DROP TABLE kaisi_date");
    // The result shows that the two dropped tables are recreated with their seeds, while
    // seq_bangou keeps its row 2 and kokyaku gets no second seed row.
    ASSERT_TRUE(store::SYOKIKA(gw, path));
    EXPECT_EQ(rows("seq1"), 1);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM seq_bangou"), "2");
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM meisai_bangou"), "1");
    EXPECT_EQ(scalar("SELECT group_concat(date) FROM kaisi_date"), "0");
    EXPECT_EQ(rows("kokyaku"), 1);
}

TEST_F(StoreTest, SyokikaOpensAClosedConnection) {
    ScriptedDialogs dlg;
    // SYOKIKA must reopen the file at path by itself.
    ASSERT_TRUE(db.close());
    ASSERT_TRUE(store::SYOKIKA(gw, path));
    EXPECT_TRUE(db.isOpen());
    // kaisi_date is the last table created, so finding it shows the whole schema was made.
    EXPECT_TRUE(gw.TABLE_CHK("kaisi_date"));
}

TEST_F(StoreTest, SyokikaFailureShowsTheTableNoticeAndRollsBack) {
    // A view holding a table's name makes the creation of that table fail.
    const std::pair<const char*, const char*> cases[] = {
        {"seq1", "「data」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"seq2", "「seq2」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"kokyaku", "「kokyaku」テーブルが作成出来ませんでした。(K001)\r\n\r\n終了します。"},
        {"newkin", "「newkin」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"seq_bangou", "「seq_bangou」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"meisai_bangou", "「meisai_bangou」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"kokyaku_bangou", "「kokyaku_bangou」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"newkin_bangou", "「newkin_bangou」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
        {"kaisi_date", "「kaisi_date」テーブルが作成出来ませんでした。\r\n\r\n終了します。"},
    };
    for (const auto& [table, message] : cases) {
        // Start from an empty database each time.
        store::SqlTable objs;
        ASSERT_TRUE(db.query("SELECT type, name FROM sqlite_master", objs));
        // Drops everything listed, including the previous case's view, so each case starts empty.
        for (int r = 0; r < objs.RowCount(); ++r) run("DROP " + objs.text(r, 0) + " " + objs.text(r, 1));
        run(QString("CREATE VIEW %1 AS SELECT 1 AS x").arg(table));
        ScriptedDialogs dlg;
        // Two notices are expected in this order: the generic SQL error, then the table-specific
        // text, which for seq1 and kokyaku differs in form from the rest.
        dlg.expect("SQL Error(002)").expect(QString::fromUtf8(message));
        EXPECT_FALSE(store::SYOKIKA(gw, path)) << table;
        EXPECT_FALSE(db.inTransaction());
        // For kaisi_date the eight tables created before it must also be gone, which shows the
        // creations were rolled back together.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table'"), "0") << table;
    }
}

TEST_F(StoreTest, SyokikaNoticesComeAfterTheRollback) {
    // The failing table is the last one, so the creations before it are inside the
    // transaction when it fails; its notices are shown with the transaction rolled back.
    run("CREATE VIEW kaisi_date AS SELECT 1 AS x");
    // Replaces the dialog handler for this scope, answers each dialog with 6, and records whether
    // a transaction was open while it was shown.
    storetest::LockWatch watch(db);
    EXPECT_FALSE(store::SYOKIKA(gw, path));
    EXPECT_EQ(watch.messages(),
              QStringList({QStringLiteral("SQL Error(002)"),
                           QStringLiteral("「kaisi_date」テーブルが作成出来ませんでした。\r\n\r\n終了します。")}));
    watch.expectNoneInTransaction();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table'"), "0");
}

// Each counter table now has the seed row and a larger row; for seq_bangou (1 and 77) the value
// read is 77, and likewise 1002, 9 and 3 for the others.
TEST_F(StoreTest, SetReadReadsTheFiveCounters) {
    ScriptedDialogs dlg;
    makeSchema();
    run("INSERT INTO seq_bangou VALUES(77, 'dummy')");
    run("INSERT INTO kokyaku_bangou VALUES(1002, 'dummy')");
    // kaisi_date is emptied first so it holds only 45383.
    run("DELETE FROM kaisi_date");
    run("INSERT INTO kaisi_date VALUES(45383)");
    run("INSERT INTO meisai_bangou VALUES(9, 'dummy')");
    run("INSERT INTO newkin_bangou VALUES(3, 'dummy')");
    store::Counters c;
    ASSERT_TRUE(store::SET_READ(gw, c));
    EXPECT_EQ(c.SET_NUM, 77);
    EXPECT_EQ(c.SET_KCODE, 1002);
    EXPECT_EQ(c.KAISI_DATE, 45383);
    EXPECT_EQ(c.SET_MEINUM, 9);
    EXPECT_EQ(c.SET_NKNNUM, 3);
}

TEST_F(StoreTest, SetReadFailsOnAnEmptyCounter) {
    ScriptedDialogs dlg;
    makeSchema();
    run("DELETE FROM meisai_bangou");
    store::Counters c;
    c.SET_NUM = 12345;
    // The notice names set_sequence whichever counter table is empty.
    dlg.expect("「set_sequence」テーブルのデータを取得できませんでした。");
    EXPECT_FALSE(store::SET_READ(gw, c));
    // On failure the Counters fields already set keep their values.
    EXPECT_EQ(c.SET_NUM, 12345);
}

TEST_F(StoreTest, SetReadFailsOnAnEmptySlipCounter) {
    ScriptedDialogs dlg;
    makeSchema();
    // With seq_bangou empty the call fails with the same notice as for meisai_bangou.
    run("DELETE FROM seq_bangou");  // no row at all: the query itself finds nothing
    store::Counters c;
    dlg.expect("「set_sequence」テーブルのデータを取得できませんでした。");
    EXPECT_FALSE(store::SET_READ(gw, c));
}
