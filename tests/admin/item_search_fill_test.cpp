// The item search read a part at a time, newest first: whatever the slices, the rows shown
// are at every step the first lines of the whole search, and at the end every line of it in
// the same order; a new search, a save or another installation's write in between.
#include <gtest/gtest.h>

#include "admin/item_search.h"
#include "history_fixture.h"
#include "platform/daynum.h"
#include "store/schema.h"

using namespace historytest;
using testsupport::ScriptedDialogs;

namespace {

class ItemSearchFillTest : public Book {
protected:
    StringGrid grid{itemsearch::kColumns, 5};
    itemsearch::LineIndex index;

    void SetUp() override {
        Book::SetUp();
        ASSERT_TRUE(store::ensureLookupIndexes(win->gw));
        // Twelve days, newest last, of slips whose lines share a few names; several slips a
        // day, so that a day's lines come from slips of either number.
        const QStringList names = {"ボルト M8", "ナット", "ﾎﾞﾙﾄ M10", "ワッシャー", "ぼると 長", "座金"};
        int num = 1;
        for (int d = 0; d < 12; ++d)
            for (int s = 0; s < 3; ++s) {
                QStringList items;
                for (int i = 0; i < 4; ++i) items << names[(d + s + i) % names.size()];
                slip(num++, 100 + s, day(2024, 1, 1) + d * 3, "客", items, s == 1 ? "鉄" : "");
            }
        // Dates stored otherwise: a real of a day, a blob of a day's digits, and two that
        // show no day.
        run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei) VALUES (90, 1, '', 100, ?, 'ボルト 実数日')",
            {double(day(2024, 1, 10)) + 0.5});
        run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei) VALUES (91, 1, '', 100, CAST(? AS BLOB), "
            "'ボルト 文字日')",
            {QString::number(day(2024, 1, 22))});
        run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei) VALUES (92, 1, '', 100, 'xyz', 'ボルト 不明日')");
        run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei) VALUES (93, 1, '', 100, NULL, 'ボルト 空日')");
    }

    // The lines of a search read whole by their texts, as a search of few lines is.
    // Each line as its cells of columns 1 to 7 joined by "|".
    QStringList whole(const QString& key, bool withSunpou = true) {
        itemsearch::LineIndex byText;
        byText.setStreamAbove(std::numeric_limits<qint64>::max());
        EXPECT_TRUE(byText.refresh(win->db));
        const itemsearch::Result r = byText.search(win->db, key, withSunpou);
        EXPECT_FALSE(r.filling);
        QStringList out;
        for (int i = 0; i < r.hits->size(); ++i) out << r.hits->cells(i).join('|');
        return out;
    }
    // Rows 1 to `rows` of the grid the same way.
    static QStringList shownIn(const StringGrid& g, int rows) {
        QStringList out;
        for (int r = 1; r <= rows; ++r) out << g.rowCells(r).mid(1).join('|');
        return out;
    }
    static std::string text(const QStringList& lines) { return lines.join('\n').toStdString(); }
    QStringList shown(int rows) { return shownIn(grid, rows); }
};

}  // namespace

TEST_F(ItemSearchFillTest, EverySliceShowsTheFirstLinesOfTheWholeSearchInItsOrder) {
    const QStringList want = whole("ボルト");
    ASSERT_EQ(want.size(), 3 * 12 * 2 + 2) << "two names of four on each slip, and the real and blob dates";
    EXPECT_TRUE(want.first().startsWith("2024/02/03|"));
    EXPECT_TRUE(want.last().startsWith("2024/01/01|"));
    EXPECT_TRUE(want.contains("2024/01/10|ボルト 実数日|||||90"));
    EXPECT_TRUE(want.contains("2024/01/22|ボルト 文字日|||||91"));
    for (int rows : {1, 5, 40}) {
        SCOPED_TRACE(rows);
        StringGrid grid{itemsearch::kColumns, 5};
        itemsearch::LineIndex index;
        index.setStreamAbove(0);
        ScriptedDialogs d;
        d.expect("日付を読み取れませんでした。(xyz)");
        itemsearch::SearchFill fill(index, win->db, grid, "ぼると", true, 326, 210);
        int slices = 0;
        int before = fill.shown();
        while (!fill.step(0, 0, rows)) {
            ++slices;
            ASSERT_GE(fill.shown(), before) << "rows shown are never taken back";
            before = fill.shown();
            ASSERT_LE(fill.shown(), want.size());
            ASSERT_GE(grid.RowCount(), fill.shown() + 1);
            EXPECT_EQ(text(shownIn(grid, fill.shown())), text(want.mid(0, fill.shown())));
        }
        if (rows < 40) EXPECT_GE(slices, 3) << "the lines came in several slices";
        EXPECT_EQ(fill.result(), want.size());
        EXPECT_EQ(grid.RowCount(), want.size() + 1);
        EXPECT_EQ(shownIn(grid, grid.RowCount() - 1), want);
        EXPECT_EQ(grid.rowCells(want.size()).first(), QString::number(want.size()));
        EXPECT_FALSE(index.reading());
        EXPECT_EQ(index.keptLines(), want.size() + 2) << "the lines are kept as a whole search keeps them";
    }
}

TEST_F(ItemSearchFillTest, TheFirstScreenComesBeforeTheRestIsRead) {
    index.setStreamAbove(0);
    ScriptedDialogs d;
    d.expect("日付を読み取れませんでした。(xyz)");
    itemsearch::SearchFill fill(index, win->db, grid, "ﾎﾞﾙﾄ", true, 326, 210);
    EXPECT_EQ(fill.shown(), 0) << "nothing is read before the first step";
    EXPECT_FALSE(fill.step(10, 0));
    EXPECT_GE(fill.shown(), 10);
    EXPECT_LT(fill.shown(), 20) << "the step ends at the day that filled the screen";
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(shown(fill.shown()), whole("ﾎﾞﾙﾄ").mid(0, fill.shown()));
    EXPECT_TRUE(fill.step(0, 0));
    EXPECT_EQ(shown(fill.result()), whole("ﾎﾞﾙﾄ"));
}

TEST_F(ItemSearchFillTest, OnlyASearchOfManyLinesIsReadAPartAtATime) {
    ScriptedDialogs none;
    const int few = whole("座金").size();
    const int many = whole("ボルト").size();
    ASSERT_LT(few, many);
    index.setStreamAbove(few);
    ASSERT_TRUE(index.refresh(win->db));
    const itemsearch::Result r = index.begin(win->db, "座金", true);
    EXPECT_FALSE(r.filling) << "as many lines as the limit are read at once";
    EXPECT_EQ(r.hits->size(), few);
    const itemsearch::Result m = index.begin(win->db, "ボルト", true);
    EXPECT_TRUE(m.filling);
    EXPECT_EQ(m.hits->size(), 0);
    EXPECT_EQ(index.readOn(win->db, 0, 0), itemsearch::LineIndex::ReadState::Done);
    EXPECT_EQ(m.hits->size(), many);
}

TEST_F(ItemSearchFillTest, ANewSearchReplacesOneBeingRead) {
    const QStringList nuts = whole("なっと");
    const QStringList bolts = whole("ボルト");
    index.setStreamAbove(0);
    {
        ScriptedDialogs none;
        itemsearch::SearchFill first(index, win->db, grid, "ナット", true, 326, 210);
        ASSERT_FALSE(first.step(0, 0, 5));
        ASSERT_GT(first.shown(), 0);
        // The same search again while it is read, as Alt in the editor does: it begins anew.
        itemsearch::SearchFill again(index, win->db, grid, "ナット", true, 326, 210);
        EXPECT_TRUE(again.step(0, 0));
        EXPECT_EQ(shown(again.result()), nuts);
        EXPECT_EQ(index.keptLines(), nuts.size());
    }
    ScriptedDialogs d;
    d.expect("日付を読み取れませんでした。(xyz)");
    itemsearch::SearchFill nut(index, win->db, grid, "ナット", true, 326, 210);
    ASSERT_FALSE(nut.step(0, 0, 5));
    itemsearch::SearchFill bolt(index, win->db, grid, "ボルト", true, 326, 210);
    EXPECT_TRUE(bolt.step(0, 0));
    EXPECT_EQ(bolt.result(), bolts.size());
    EXPECT_EQ(shown(bolts.size()), bolts);
    EXPECT_EQ(grid.RowCount(), bolts.size() + 1);
}

TEST_F(ItemSearchFillTest, AWriteWhileTheLinesAreReadBeginsTheSearchAgain) {
    index.setStreamAbove(0);
    ScriptedDialogs none;
    itemsearch::SearchFill fill(index, win->db, grid, "ナット", true, 326, 210);
    ASSERT_FALSE(fill.step(0, 0, 5));
    // A slip saved through this connection: a new line on the newest day and one on the
    // oldest, which the read had not reached.
    slip(200, 100, day(2024, 2, 20), "客", {"ナット 新"});
    slip(201, 100, day(2023, 12, 1), "客", {"ナット 旧"});
    ASSERT_FALSE(fill.step(0, 0, 5));
    EXPECT_EQ(fill.restarts(), 1);
    EXPECT_EQ(grid.cell(itemsearch::colHinmei, 1), "ナット 新");
    // Another installation's write.
    auto peer = other();
    ASSERT_TRUE(peer->db.exec("DELETE FROM seq2 WHERE num = 201"));
    // After two restarts the rest is read at once.
    EXPECT_TRUE(fill.step(0, 0, 5));
    EXPECT_EQ(fill.restarts(), 2);
    const QStringList want = whole("ナット");
    EXPECT_EQ(fill.result(), want.size());
    EXPECT_EQ(shown(want.size()), want);
    EXPECT_TRUE(want.last().startsWith("2024/01/01|ナット|")) << "the deleted line is gone";
    EXPECT_EQ(index.keptLines(), want.size());
}

TEST_F(ItemSearchFillTest, ATableGoneWhileTheLinesAreReadEmptiesTheGrid) {
    index.setStreamAbove(0);
    std::unique_ptr<itemsearch::SearchFill> fill;
    {
        ScriptedDialogs none;
        fill = std::make_unique<itemsearch::SearchFill>(index, win->db, grid, "ナット", true, 326, 210);
        ASSERT_FALSE(fill->step(0, 0, 5));
        ASSERT_GT(fill->shown(), 0);
    }
    run("DROP TABLE seq2");
    ScriptedDialogs d;
    d.expect("SQL Error(001)");
    EXPECT_TRUE(fill->step(0, 0));
    EXPECT_EQ(fill->result(), -1);
    EXPECT_EQ(grid.cell(itemsearch::colHinmei, 1), "");
    EXPECT_EQ(grid.cell(0, 1), "1");
}
