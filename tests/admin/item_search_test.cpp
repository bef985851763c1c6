// The item search without its window: the folded key, the in-memory match over every
// stored line, the order of the results, the grid they fill and the slip call-up.
#include <gtest/gtest.h>

#include "admin/item_search.h"
#include "history_fixture.h"
#include "store/schema.h"

using namespace historytest;
using testsupport::ScriptedDialogs;

// Drives the item search without its window: `fold` normalises text for matching, `columnTitles`
// and `columnWidths` shape the result grid, `search` and `LineIndex` match a folded key against
// every stored line, `QHINMEI_KENSAKU` fills a `StringGrid`, and `MenuItem8Click` calls up a slip.
// `ItemSearchTest` seeds four slips before each test, and every test states through
// `ScriptedDialogs` which dialogs must appear, if any. `LineIndex::refresh` must run before
// `search`; its `reads` and `updates` counters tell a full reread from one that reads only the
// written rows. The last suite runs once with the start-up lookup indexes and once without.
TEST(ItemSearchFold, KanaWidthBlanksAndCaseFoldAlike) {
    struct Case {
        QString text, want;
    };
    // Hiragana, full-width and half-width katakana all fold to half-width katakana, and letters to
    // upper-case ASCII; ASCII blanks and U+3000 are dropped, so a key of one ideographic blank
    // folds to an empty string.
    const Case cases[] = {
        {"ぼると", "ﾎﾞﾙﾄ"},
        {"ボルト", "ﾎﾞﾙﾄ"},
        {"ﾎﾞﾙﾄ", "ﾎﾞﾙﾄ"},
        {"ｍ８ ボルト", "M8ﾎﾞﾙﾄ"},
        {"Ｍ８　ｂｏｌｔ", "M8BOLT"},
        {" a b\u3000c ", "ABC"},
        {"φ８×４０", "Φ8×40"},
        {"パーツ・ガイド", "ﾊﾟｰﾂ･ｶﾞｲﾄﾞ"},
        {"　", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(itemsearch::fold(c.text), c.want) << c.text.toStdString();
}

// At two or more bytes each, the 200 leading characters already pass 255 bytes, so the trailing
// ボルト is folded only if the whole text is converted.
TEST(ItemSearchFold, LongTextsAreFoldedWhole) {
    // The half-width conversion of the slip window stops at 255 bytes; a stored name is
    // compared over its whole length.
    const QString longName = QString(200, QChar(u'ア')) + QStringLiteral("ボルト");
    EXPECT_EQ(itemsearch::fold(longName), QString(200, QChar(u'ｱ')) + QStringLiteral("ﾎﾞﾙﾄ"));
}

TEST(ItemSearchColumns, TitlesAndWidthsFollowTheSlipGrid) {
    const QStringList slipTitles = {"", "類", "品　名", "", "寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};
    EXPECT_EQ(itemsearch::columnTitles(slipTitles),
              (QStringList{"№", "日付", "品　名", "寸法", "単位", "単価", "原単価", "請求№"}));
    // The two arguments land in the item name and shape columns; -1 stands in the shape slot
    // unchanged.
    EXPECT_EQ(itemsearch::columnWidths(326, -1), (QList<int>{30, 80, 326, -1, 35, 70, 70, 70}));
}

namespace {

class ItemSearchTest : public Book {
protected:
    StringGrid grid{itemsearch::kColumns, 5};
    itemsearch::LineIndex index;
    QStringList names(const itemsearch::Result& r) {
        QStringList out;
        for (int i = 0; i < r.hits->size(); ++i) out << r.hits->cells(i)[1];
        return out;
    }
    QStringList search(const QString& key, bool withSunpou = true) {
        ScriptedDialogs none;
        return names(itemsearch::search(win->db, key, withSunpou));
    }
    void SetUp() override {
        Book::SetUp();
        // Slips 2 and 3 share 2024-03-01, so their lines are ordered by name, and slip 4's BOLT
        // line is the oldest; slip 2's shape text ステンレス and slip 3's 鉄 are what the shape tests
        // match.
        slip(1, 100, day(2024, 1, 5), "山田", {"ボルト M8", "ナット"}, "φ8");
        slip(2, 200, day(2024, 3, 1), "佐藤", {"ﾎﾞﾙﾄ M10", "ワッシャー"}, "ステンレス");
        slip(3, 999, day(2024, 3, 1), "飛込み", {"ぼると M6"}, "鉄");
        slip(4, 300, day(2023, 12, 1), "鈴木", {"BOLTセット", "50%OFF品", "O'Neil 工具"}, "");
    }
};

}  // namespace

// Both 2024-03-01 lines come first, ぼると before ﾎﾞﾙﾄ by name, then the 2024-01-05 line.
TEST_F(ItemSearchTest, EveryWritingOfTheNameIsFoundNewestFirstThenByName) {
    const QStringList want = {"ぼると M6", "ﾎﾞﾙﾄ M10", "ボルト M8"};
    EXPECT_EQ(search("ボルト"), want);
    EXPECT_EQ(search("ぼると"), want);
    EXPECT_EQ(search("ﾎﾞﾙﾄ"), want);
    EXPECT_EQ(search("ボ ル ト"), want) << "blanks in the key are ignored";
    EXPECT_EQ(search("bolt"), QStringList{"BOLTセット"});
    EXPECT_EQ(search("ＢＯＬＴ"), QStringList{"BOLTセット"});
    // "ﾎﾞﾙﾄ M10" folds to "ﾎﾞﾙﾄM10", which holds "ﾙﾄM1"; the M8 and M6 lines do not.
    EXPECT_EQ(search("ルトM1"), QStringList{"ﾎﾞﾙﾄ M10"}) << "a blank in the stored name is ignored";
}

TEST_F(ItemSearchTest, TheShapeTextCountsOnlyWhileItsColumnIsShown) {
    // The name and shape fold together to "ﾜｯｼｬｰｽﾃﾝﾚｽ", so the key is found only when the shape is
    // included.
    EXPECT_EQ(search("ｯｼｬｰｽﾃﾝ"), QStringList{"ワッシャー"}) << "the key spans the name's end and the shape's start";
    EXPECT_EQ(search("ｯｼｬｰｽﾃﾝ", false), QStringList{});
    EXPECT_EQ(search("鉄"), QStringList{"ぼると M6"});
    EXPECT_EQ(search("鉄", false), QStringList{});
}

TEST_F(ItemSearchTest, TheKeyIsComparedAsTextNeverAsSql) {
    // Had the key gone into a LIKE pattern, "%" and "_" would match every line; here "%" finds
    // only the line that holds it and "_" finds none.
    EXPECT_EQ(search("%"), QStringList{"50%OFF品"});
    EXPECT_EQ(search("_"), QStringList{});
    EXPECT_EQ(search("'"), QStringList{"O'Neil 工具"});
    EXPECT_EQ(search("' OR 1=1 --"), QStringList{});
    EXPECT_EQ(search("   "), QStringList{}) << "a key of blanks only finds nothing";
}

TEST_F(ItemSearchTest, TheGridShowsTheFoundLinesAndKeepsItsRows) {
    const QList<int> widths = itemsearch::columnWidths(326, 210);
    for (int c = 0; c < itemsearch::kColumns; ++c) grid.setColWidth(c, widths[c]);
    ScriptedDialogs none;
    // The return value is the number of lines found.
    EXPECT_EQ(itemsearch::QHINMEI_KENSAKU(index, win->db, grid, "ナット", true, 326, 210), 1);
    EXPECT_EQ(grid.RowCount(), 5) << "rows are added only when the results need them";
    EXPECT_EQ(grid.rowCells(1), (QStringList{"1", "2024/01/05", "ナット", "φ8", "個", "100", "80", "1"}));
    // A row past the results keeps its № but loses its cells.
    EXPECT_EQ(grid.rowCells(2), (QStringList{"2", "", "", "", "", "", "", ""}));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.colWidth(itemsearch::colHinmei), 326);
    EXPECT_EQ(grid.colWidth(itemsearch::colSunpou), 210);

    for (int i = 0; i < 6; ++i) slip(10 + i, 100, day(2024, 4, 1 + i), "山田", {QStringLiteral("ナット%1").arg(i)});
    // Six newer ナット lines make seven hits, so the grid grows to eight rows, row 0 included, newest
    // (ナット5, dated 2024-04-06) first.
    EXPECT_EQ(itemsearch::QHINMEI_KENSAKU(index, win->db, grid, "なっと", false, 300, -1), 7);
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_EQ(grid.cell(itemsearch::colHinmei, 1), "ナット5");
    EXPECT_EQ(grid.cell(itemsearch::colHinmei, 7), "ナット");
    EXPECT_EQ(grid.colWidth(itemsearch::colSunpou), -1);
    // The hidden shape column's -1 adds nothing to the total.
    EXPECT_EQ(itemsearch::resultGridWidth(grid), 30 + 80 + 300 + 35 + 70 + 70 + 70 + 27);
}

TEST_F(ItemSearchTest, TheTextsAreReadAgainOnlyAfterTheDatabaseChanged) {
    ScriptedDialogs none;
    ASSERT_TRUE(index.refresh(win->db));
    ASSERT_TRUE(index.refresh(win->db));
    EXPECT_EQ(index.reads(), 1);
    EXPECT_EQ(index.updates(), 0);
    // The seeded slips hold 2 + 2 + 1 + 3 = 8 lines, each a distinct name with its slip's shape,
    // so 8 texts.
    EXPECT_EQ(index.textCount(), 8) << "each distinct item name with its shape text, not each line";
    EXPECT_EQ(index.keptLines(), 0) << "no line is held before a search";
    EXPECT_EQ(names(index.search(win->db, "ナット", true)), QStringList{"ナット"});
    EXPECT_EQ(index.keptLines(), 1) << "only the lines of the texts found are held";
    // A line saved through this connection: only that row is read.
    slip(30, 100, day(2024, 9, 1), "山田", {"新しいナット"});
    ASSERT_TRUE(index.refresh(win->db));
    // The new row is read alone: `reads` stays 1 while `updates` goes to 1 and there is one more
    // text.
    EXPECT_EQ(index.reads(), 1);
    EXPECT_EQ(index.updates(), 1);
    EXPECT_EQ(index.textCount(), 9);
    EXPECT_EQ(names(index.search(win->db, "ナット", true)), (QStringList{"新しいナット", "ナット"}));
    // A write to another table reads nothing.
    run("UPDATE kokyaku SET kname2 = 'x' WHERE kcode = 100");
    ASSERT_TRUE(index.refresh(win->db));
    EXPECT_EQ(index.reads(), 1);
    EXPECT_EQ(index.updates(), 1);
    // A line deleted by another installation on the same file: every line is read again.
    auto peer = other();
    ASSERT_TRUE(peer->db.exec("DELETE FROM seq2 WHERE num=30"));
    ASSERT_TRUE(index.refresh(win->db));
    // Rows deleted through another connection are not reported to this one, so the whole table is
    // read again; the next refresh finds nothing new and reads nothing.
    EXPECT_EQ(index.reads(), 2);
    EXPECT_EQ(names(index.search(win->db, "ナット", true)), QStringList{"ナット"});
    EXPECT_EQ(index.keptLines(), 1);
    ASSERT_TRUE(index.refresh(win->db));
    EXPECT_EQ(index.reads(), 2);
    EXPECT_EQ(index.updates(), 1);
}

TEST_F(ItemSearchTest, ADateThatIsNoNumberLeavesItsLineOutWithANotice) {
    // A date that is not a number.
    run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei) VALUES (20, 1, '', 100, 'xyz', 'ナット不良')");
    ScriptedDialogs d;
    d.expect("日付を読み取れませんでした。(xyz)");
    // The bad line is left out after the notice, so only the seeded ナット line counts.
    EXPECT_EQ(itemsearch::QHINMEI_KENSAKU(index, win->db, grid, "ナット", true, 326, 210), 1);
    EXPECT_EQ(grid.cell(itemsearch::colHinmei, 1), "ナット");
}

TEST_F(ItemSearchTest, AFailedQueryLeavesTheGridEmpty) {
    {
        ScriptedDialogs none;
        itemsearch::QHINMEI_KENSAKU(index, win->db, grid, "ナット", true, 326, 210);
    }
    run("DROP TABLE seq2");
    ScriptedDialogs d;
    d.expect("SQL Error(001)");
    // -1 marks a failed query, as against 0 hits, and the earlier result is cleared from the grid.
    EXPECT_EQ(itemsearch::QHINMEI_KENSAKU(index, win->db, grid, "ナット", true, 326, 210), -1);
    EXPECT_EQ(grid.cell(itemsearch::colHinmei, 1), "");
}

TEST_F(ItemSearchTest, CallingUpASlipAsksThenReplacesTheSlipWithoutASaveOffer) {
    d().NAME1 = "書きかけ";
    d().KCODE = "100";
    g().setCell(2, 1, "未保存の品");
    d().EDIT_FLG = true;
    {
        ScriptedDialogs dlg;
        // Answer 7 leaves the unsaved slip untouched and returns false; answer 6 in the next block
        // goes on.
        dlg.expect("現在のデータはクリアされます。\r\r読込みますか？", 7);
        EXPECT_FALSE(itemsearch::MenuItem8Click(c(), 2));
        EXPECT_EQ(d().NAME1, "書きかけ");
        EXPECT_EQ(g().cell(2, 1), "未保存の品");
    }
    {
        ScriptedDialogs dlg;
        dlg.expect("現在のデータはクリアされます。\r\r読込みますか？", 6);
        EXPECT_TRUE(itemsearch::MenuItem8Click(c(), 2));
        // Slip 2 replaces the screen and is marked neither edited nor new, so no save is offered.
        EXPECT_EQ(d().NAME1, "佐藤");
        EXPECT_EQ(d().Bangou, "2");
        EXPECT_EQ(g().cell(2, 1), "ﾎﾞﾙﾄ M10");
        EXPECT_EQ(g().cell(2, 2), "ワッシャー");
        EXPECT_FALSE(d().EDIT_FLG);
        EXPECT_FALSE(d().SINKI_FLG);
    }
    {
        ScriptedDialogs dlg;
        dlg.expect("現在のデータはクリアされます。\r\r読込みますか？", 6);
        dlg.expect("請求№ [ 77 ] は見つかりませんでした。");
        // A missing number still clears the screen once the question is accepted.
        EXPECT_FALSE(itemsearch::MenuItem8Click(c(), 77));
        EXPECT_EQ(d().NAME1, "") << "the slip screen is then blank";
        EXPECT_EQ(g().cell(2, 1), "");
    }
    // Only the four seeded slips are stored: calling up a slip never saved the draft.
    EXPECT_EQ(count("seq1"), 4) << "nothing was saved";
}

namespace {

// Texts that are NULL, empty or shared by several shape texts, found through the index
// start-up builds and without it.
class ItemSearchTextsTest : public Book, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(ItemSearchTextsTest, NullAndSharedTextsAreFoundInTheOrderOfThePlainQuery) {
    if (GetParam()) ASSERT_TRUE(store::ensureLookupIndexes(win->gw));
    addSlip(1, 100, day(2024, 1, 1), "山田");
    struct Row {
        qint64 date;
        QVariant hinmei, sunpou;
    };
    const QVariant null;
    const Row rows[] = {
        {day(2024, 1, 1), null, "ボルト台"},  {day(2024, 1, 1), "ボルト", null}, {day(2024, 1, 1), "ボルト", ""},
        {day(2024, 1, 2), "ボルト", "M8"},   {day(2024, 1, 2), "ボルト", "M10"}, {day(2024, 1, 1), "ボルトB", null},
        {day(2024, 1, 3), "ボルトB", "M8"},  {day(2024, 1, 3), null, null},      {day(2024, 1, 2), "ナット", "ボルト用"},
        {day(2024, 1, 2), "ボルト", "M8"},
    };
    int gyo = 0;
    for (const Row& r : rows)
        run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, sunpou, tani, tanka, gentan) "
            "VALUES (1, ?, '', 100, ?, ?, ?, '個', 1, 1)",
            {++gyo, r.date, r.hinmei, r.sunpou});
    ScriptedDialogs none;
    itemsearch::LineIndex index;
    ASSERT_TRUE(index.refresh(win->db));
    // Ten rows less one duplicate ボルト/M8 pair give 9; a NULL shape and an empty one count apart.
    EXPECT_EQ(index.textCount(), 9) << "every distinct pair of item name and shape text, NULL apart from empty";
    auto found = [&](const QString& key, bool withSunpou) {
        const auto r = index.search(win->db, key, withSunpou);
        QStringList out;
        for (int i = 0; i < r.hits->size(); ++i) out << r.hits->cells(i).mid(0, 3).join('|');
        return out;
    };
    // Within a day lines go by name, NULL first, then by rowid: on 2024-01-02 ナット, then ボルト rows
    // 4, 5 and 10; the all-NULL row matches nothing.
    EXPECT_EQ(found("ﾎﾞﾙﾄ", true), (QStringList{"2024/01/03|ボルトB|M8", "2024/01/02|ナット|ボルト用", "2024/01/02|ボルト|M8",
                                               "2024/01/02|ボルト|M10", "2024/01/02|ボルト|M8", "2024/01/01||ボルト台",
                                               "2024/01/01|ボルト|", "2024/01/01|ボルト|", "2024/01/01|ボルトB|"}));
    // Without the shape, the ボルト台 and ボルト用 lines drop out, leaving 7.
    EXPECT_EQ(found("ﾎﾞﾙﾄ", false), (QStringList{"2024/01/03|ボルトB|M8", "2024/01/02|ボルト|M8", "2024/01/02|ボルト|M10",
                                                "2024/01/02|ボルト|M8", "2024/01/01|ボルト|", "2024/01/01|ボルト|",
                                                "2024/01/01|ボルトB|"}));
    EXPECT_EQ(index.keptLines(), 7);
    // "ﾎﾞﾙﾄM8" matches only the two ボルト/M8 rows; "ﾎﾞﾙﾄBM8" does not hold it.
    EXPECT_EQ(found("ボルトM8", true), (QStringList{"2024/01/02|ボルト|M8", "2024/01/02|ボルト|M8"}));
    EXPECT_EQ(index.keptLines(), 2) << "the lines of texts no longer found are let go";
}

INSTANTIATE_TEST_SUITE_P(Lines, ItemSearchTextsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ByIndex" : "ByOnePass"; });
