// The item search's lines kept up to date after slips are saved, saved again (the newest one
// under the same rowids), deleted, or changed by another installation, and after writes the
// connection does not tell row by row: each time the results equal, line for line and in the
// same order, those of an index read afresh and those of the plain query.
#include <gtest/gtest.h>

#include "admin/item_search.h"
#include "history_fixture.h"
#include "platform/daynum.h"
#include "slip/slip_store.h"
#include "store/schema.h"

using namespace historytest;
using testsupport::ScriptedDialogs;

namespace {

const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");

// Run with the lines found by their texts through the index start-up builds, and without it
// (a book opened by an older start-up) by one pass over the lines.
class ItemSearchRefreshTest : public Book, public ::testing::WithParamInterface<bool> {
protected:
    itemsearch::LineIndex index;

    // A new slip saved through the slip window's save; its number.
    qint64 save(sliptest::Window& w, const QString& name, qint64 date, const QStringList& items) {
        ScriptedDialogs dlg;
        dlg.expect(kSaved);
        slip::SpeedButton11Click(w.ctx, false);
        w.header(name, date);
        for (int i = 0; i < items.size(); ++i) w.line(i + 1, items[i], "1", QString::number(100 + i), "50");
        EXPECT_TRUE(slip::SpeedButton5Click(w.ctx));
        return w.data.Bangou.toLongLong();
    }
    // Slip `num` shown, its line `row` given another name and price, and saved again.
    void change(sliptest::Window& w, qint64 num, int row, const QString& item, const QString& price) {
        ScriptedDialogs dlg;
        ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(w.ctx, slip::ReadMode::ByNumber, QString::number(num), true));
        slip::SEQ2_TO_SG1(w.ctx, num);
        w.grid.setCell(2, row, item);
        w.grid.setCell(7, row, price);
        w.data.EDIT_FLG = true;
        dlg.expect(kSaved);
        ASSERT_TRUE(slip::SpeedButton5Click(w.ctx));
    }
    qint64 maxId() { return scalar("SELECT MAX(id) FROM seq2").toLongLong(); }

    static QList<QStringList> cells(const itemsearch::Result& r) {
        QList<QStringList> out;
        for (int i = 0; i < r.hits->size(); ++i) out << r.hits->cells(i);
        return out;
    }
    // The lines holding 品 as the plain query gives them, newest first, then by item name.
    QList<QStringList> queried() {
        store::SqlTable t;
        EXPECT_TRUE(win->db.query("SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 "
                                  "WHERE hinmei || ifnull(sunpou, '') LIKE '%品%' ORDER BY sdate DESC, hinmei, id",
                                  t));
        QList<QStringList> out;
        for (int r = 0; r < t.RowCount(); ++r) {
            QStringList row{daynum::format(t.text(r, 0).toLongLong())};
            for (int c = 1; c < 7; ++c) row << t.text(r, c);
            out << row;
        }
        return out;
    }
    // The kept index brought up to date against one read afresh and the plain query.
    void expectCurrent(const std::string& step) {
        ScriptedDialogs none;
        ASSERT_TRUE(index.refresh(win->db)) << step;
        itemsearch::LineIndex fresh;
        ASSERT_TRUE(fresh.refresh(win->db)) << step;
        for (const QString& key : {QStringLiteral("品"), QStringLiteral("ﾎﾞﾙﾄ"), QStringLiteral("なっと"), QStringLiteral("ｽﾃﾝ")})
            for (bool withSunpou : {true, false})
                EXPECT_EQ(cells(index.search(win->db, key, withSunpou)), cells(fresh.search(win->db, key, withSunpou)))
                    << step << " " << key.toStdString() << (withSunpou ? " with shape" : "");
        const auto all = cells(index.search(win->db, "品", true));
        EXPECT_EQ(all, queried()) << step;
        EXPECT_FALSE(all.isEmpty()) << step;
        EXPECT_EQ(index.keptLines(), all.size()) << step << ": the lines held are those found, none gone";
    }

    void SetUp() override {
        Book::SetUp();
        if (GetParam()) ASSERT_TRUE(store::ensureLookupIndexes(win->gw));
        save(*win, "山田", day(2024, 5, 1), {"ボルト品 M8", "ナット品", "品b"});
        save(*win, "佐藤", day(2024, 5, 2), {"品A", "ﾎﾞﾙﾄ品", "ワッシャー品"});
        save(*win, "鈴木", day(2024, 5, 1), {"品b", "品A", "ぼると品"});
        ScriptedDialogs none;
        ASSERT_TRUE(index.refresh(win->db));
        ASSERT_EQ(index.textCount(), 7);
    }
};

}  // namespace

TEST_P(ItemSearchRefreshTest, SavesAndDeletesOfThisProgramReadOnlyTheirRows) {
    const qint64 added = save(*win, "田中", day(2024, 5, 2), {"ナット品 M10", "品A", "ステン品"});
    expectCurrent("a new slip");

    // The newest slip saved again: its lines are deleted and stored under the same rowids.
    const qint64 top = maxId();
    change(*win, added, 2, "品C 改", "999");
    ASSERT_EQ(maxId(), top) << "the rowids are used again";
    expectCurrent("the newest slip saved again");
    change(*win, added, 1, "品A", "5");
    expectCurrent("the newest slip saved again, a name as before");

    // An older slip saved again: its lines move to new rowids.
    change(*win, 1, 3, "品b 大", "150");
    ASSERT_GT(maxId(), top);
    expectCurrent("an older slip saved again");

    {
        ScriptedDialogs dlg;
        ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), slip::ReadMode::ByNumber, "2", true));
        slip::SEQ2_TO_SG1(c(), 2);
        dlg.expect("請求№ [ 2 ] 佐藤\r\n\r\nの『 売上げ伝票 』を削除します。").expect("削除しました。");
        ASSERT_TRUE(slip::SpeedButton44Click(c()));
    }
    expectCurrent("a slip deleted");
    EXPECT_EQ(index.reads(), 1) << "each change read only the rows written";
    EXPECT_EQ(index.updates(), 5);
}

TEST_P(ItemSearchRefreshTest, ChangesOfAnotherInstallationAreSeen) {
    auto peer = other();
    const qint64 added = save(*peer, "田中", day(2024, 6, 1), {"ナット品", "品Z"});
    expectCurrent("a slip saved elsewhere");
    // The same rowids, other texts: neither the number of lines nor the rowids tell it.
    change(*peer, added, 2, "品Y", "7");
    expectCurrent("the newest slip saved again elsewhere");
    ASSERT_TRUE(peer->db.exec("UPDATE seq2 SET hinmei = 'ﾎﾞﾙﾄ品 改', gentan = 1 WHERE id = 1"));
    expectCurrent("a line changed in place elsewhere");
    ASSERT_TRUE(peer->db.exec("DELETE FROM seq2 WHERE num = 3"));
    expectCurrent("lines deleted elsewhere");
    EXPECT_GE(index.reads(), 5);
}

TEST_P(ItemSearchRefreshTest, WritesNotToldRowByRowAreSeenToo) {
    // A rowid moved: the connection tells only the new one.
    run("UPDATE seq2 SET id = id + 100 WHERE num = 1");
    expectCurrent("rowids moved");
    // A line changed in place.
    run("UPDATE seq2 SET hinmei = '品Q', sunpou = 'ステン' WHERE id = 104");
    expectCurrent("a line changed in place");
    // Lines deleted and rolled back, once read while the transaction was open.
    run("BEGIN");
    run("DELETE FROM seq2 WHERE num = 2");
    {
        ScriptedDialogs none;
        ASSERT_TRUE(index.refresh(win->db));
        EXPECT_EQ(cells(index.search(win->db, "品", true)).size(), 6);
    }
    run("ROLLBACK");
    expectCurrent("a deletion rolled back");
    // A table emptied at once (SQLite tells no row of it), then one line stored.
    run("DELETE FROM seq2");
    run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, sunpou, tani, tanka, gentan) "
        "VALUES (9, 1, '', 999, ?, '品X', '', '個', 1, 1)",
        {day(2024, 7, 1)});
    expectCurrent("the table emptied");
    EXPECT_EQ(index.keptLines(), 1);
}

TEST_P(ItemSearchRefreshTest, AReopenedConnectionIsReadAgain) {
    const int before = index.reads();
    auto peer = other();
    save(*peer, "田中", day(2024, 6, 1), {"品R"});
    ASSERT_TRUE(win->db.open(path, 5000));
    expectCurrent("the connection opened again");
    EXPECT_EQ(index.reads(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, ItemSearchRefreshTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ByIndex" : "ByOnePass"; });
