// The customer history without its window: the query order, the cells, the sundry
// customer's names, the number column and the geometry file.
#include <gtest/gtest.h>

#include "admin/history.h"
#include "admin/history_geometry.h"
#include "history_fixture.h"
#include "platform/files.h"

using namespace historytest;
using testsupport::ScriptedDialogs;

namespace {

// Text measured as 7 pixels a character.
int sevenPx(const QString& t) { return int(t.size()) * 7; }

// The slip grid's twelve titles as history::columnTitles receives them. The next test shows which
// of them the history keeps: 類, the untitled fourth column and 原価率 are dropped, and three fixed
// titles come first.
const QStringList kSlipTitles = {"", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};

// A history grid titled and sized in the same way as the window's grid, filled by KOKYAKU_RIREKI
// from the fixture's book.
class HistoryTest : public Book {
protected:
    // Eleven rows only to start with, because a load sets the row count: six lines give seven
    // rows, the title included.
    StringGrid grid{history::kColumns, 11};
    // The fixture's own setup runs first, because load() reads the database through win.
    void SetUp() override {
        Book::SetUp();
        const QStringList titles = history::columnTitles(kSlipTitles);
        const QList<int> widths = history::columnWidths();
        for (int c = 0; c < history::kColumns; ++c) {
            grid.setCell(c, 0, titles[c]);
            grid.setColWidth(c, widths[c]);
        }
        // Rows are numbered in advance so that a load which leaves a row empty shows up: after a
        // customer without slips, row 1 must be blank.
        for (int r = 1; r < grid.RowCount(); ++r) grid.setCell(0, r, QString::number(r));
    }
    // The fixed 7-pixel measure makes the width sums exact. The sunpou title passed in is the one
    // a customer other than 999 gets back.
    bool load(const QString& code) {
        return history::KOKYAKU_RIREKI(win->db, grid, code, "形状・寸法", sevenPx);
    }
    QStringList column(int col) {
        QStringList out;
        for (int r = 1; r < grid.RowCount(); ++r) out << grid.cell(col, r);
        return out;
    }
};

}  // namespace

// Code 999 gets 顧客名 as its sunpou title, while 1999 keeps the title it is given. The last column
// has width -1 and an empty title.
TEST(HistoryColumns, TitlesFollowTheSlipGridAndWidthsAreFixed) {
    EXPECT_EQ(history::columnTitles(kSlipTitles),
              (QStringList{"№", "請求日", "請求№", "品名", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", ""}));
    EXPECT_EQ(history::columnWidths(), (QList<int>{25, 70, 50, 280, 174, 50, 40, 60, 60, 70, 70, -1}));
    EXPECT_EQ(history::sunpouTitle("999", "形状・寸法"), "顧客名");
    EXPECT_EQ(history::sunpouTitle("1999", "寸法"), "寸法");
}

// Newest date first; on the same date the higher slip number first; inside a slip, lines in gyo
// order. Slip 4 belongs to customer 200 and is left out. After the load the current row is row 1.
TEST_F(HistoryTest, LinesComeNewestFirstHigherNumberFirstInLineOrder) {
    slip(1, 100, day(2024, 5, 1), "山田", {"古い品"});
    slip(2, 100, day(2024, 6, 1), "山田", {"同日A1", "同日A2", "同日A3"});
    slip(3, 100, day(2024, 6, 1), "山田", {"同日B1", "同日B2"});
    slip(4, 200, day(2024, 7, 1), "他社", {"他の客"});
    ScriptedDialogs none;
    ASSERT_TRUE(load("100"));
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(column(history::colHinmei), (QStringList{"同日B1", "同日B2", "同日A1", "同日A2", "同日A3", "古い品"}));
    EXPECT_EQ(column(history::colNum), (QStringList{"3", "3", "2", "2", "2", "1"}));
    EXPECT_EQ(column(history::colNo), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.cell(history::colSunpou, 0), "形状・寸法");
}

// Stored texts reach the cells unchanged: the date as yyyy/MM/dd, decimals such as 950.5 and
// 1425.75 as stored, and the last column empty.
TEST_F(HistoryTest, CellsHoldTheStoredTexts) {
    addSlip(7, 100, day(2023, 12, 31), "山田");
    addLine({7, 1, 100, day(2023, 12, 31), "ボルト M8", "φ8×40", "1.5", "本", "1200", "950.5", "1800", "1425.75"});
    // Negative amounts, zero, and whole numbers at and past 2^31 − 1.
    addLine({7, 2, 100, day(2023, 12, 31), "値引", "", "-3", "式", "0", "-1", "2147483647", "2147483648"});
    ScriptedDialogs none;
    ASSERT_TRUE(load("100"));
    EXPECT_EQ(grid.rowCells(1), (QStringList{"1", "2023/12/31", "7", "ボルト M8", "φ8×40", "1.5", "本", "1200", "950.5",
                                             "1800", "1425.75", ""}));
    // 2147483648 is shown as it is stored, not wrapped to a negative number.
    EXPECT_EQ(grid.rowCells(2), (QStringList{"2", "2023/12/31", "7", "値引", "", "-3", "式", "0", "-1", "2147483647",
                                             "2147483648", ""}));
}

// For code 999 the sunpou column holds name1 of each line's own slip, newest first. Slip 2's two
// lines both show 飛込み客B, then slip 1's line shows 飛込み客A.
TEST_F(HistoryTest, TheSundryCustomerShowsTheNameOfEachLinesOwnSlip) {
    slip(1, 999, day(2024, 1, 10), "飛込み客A", {"品1"}, "寸法1");
    slip(2, 999, day(2024, 1, 11), "飛込み客B", {"品2", "品3"}, "寸法2");
    ScriptedDialogs none;
    ASSERT_TRUE(load("999"));
    EXPECT_EQ(grid.cell(history::colSunpou, 0), "顧客名");
    EXPECT_EQ(column(history::colSunpou).mid(0, 3), (QStringList{"飛込み客B", "飛込み客B", "飛込み客A"}));
    // Another customer afterwards gets the slip grid's title back.
    ASSERT_TRUE(load("100"));
    EXPECT_EQ(grid.cell(history::colSunpou, 0), "形状・寸法");
}

// No dialog is shown for a customer without slips. The grid keeps the two rows that the one-line
// load of customer 100 left, clears them, and sets the number column back to 25.
TEST_F(HistoryTest, ACustomerWithoutSlipsShowsAnEmptyGridSilently) {
    slip(1, 100, day(2024, 5, 1), "山田", {"品"});
    ScriptedDialogs none;
    ASSERT_TRUE(load("100"));
    ASSERT_TRUE(load("555"));
    EXPECT_EQ(grid.RowCount(), 2) << "the row count stays as the last load left it";
    EXPECT_EQ(grid.rowCells(1), QStringList(QList<QString>(12)));
    EXPECT_EQ(grid.colWidth(history::colNo), 25);
}

// An empty code is refused with a dialog and false. An unreadable date gives Error(401) and false.
// A failed query gives SQL Error(001), but the load still returns true with blank cells.
TEST_F(HistoryTest, RefusalsAndErrors) {
    {
        ScriptedDialogs d;
        d.expect("顧客コードがありません。");
        EXPECT_FALSE(load(""));
    }
    addSlip(1, 100, day(2024, 5, 1), "山田");
    // The date 'abc' is stored directly, so the load meets a date that is not a number.
    run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei) VALUES (1, 1, '', 100, 'abc', '品')");
    {
        ScriptedDialogs d;
        d.expect("Error(401)");
        EXPECT_FALSE(load("100"));
    }
    run("DROP TABLE seq2");
    {
        ScriptedDialogs d;
        d.expect("SQL Error(001)");
        EXPECT_TRUE(load("100")) << "a failed query is no failure of the load";
        EXPECT_EQ(grid.cell(history::colHinmei, 1), "");
    }
}

// 120 lines give a three-digit row number. The number column grows, the item column gives up the
// same 2 pixels so the total width stays the same, and a one-line customer gets both widths back.
TEST_F(HistoryTest, AHundredLinesWidenTheNumberColumnAndNarrowTheItemColumnOnce) {
    QStringList items;
    for (int i = 0; i < 120; ++i) items << QStringLiteral("品%1").arg(i);
    slip(1, 100, day(2024, 5, 1), "山田", items);
    slip(2, 200, day(2024, 5, 1), "他社", {"品"});
    ScriptedDialogs none;
    ASSERT_TRUE(load("100"));
    // "120" measures 21: 21 + 6 = 27 > 25.
    EXPECT_EQ(grid.colWidth(history::colNo), 27);
    // 280 − 21 + 19 = 278: the item column loses exactly the 27 − 25 = 2 pixels that the number
    // column gained.
    EXPECT_EQ(grid.colWidth(history::colHinmei), 280 - 21 + 19);
    ASSERT_TRUE(load("100"));
    EXPECT_EQ(grid.colWidth(history::colHinmei), 278) << "a reload keeps the total width";
    ASSERT_TRUE(load("200"));
    EXPECT_EQ(grid.colWidth(history::colNo), 25);
    EXPECT_EQ(grid.colWidth(history::colHinmei), 280);
}

// lineAt takes 品名, 形状・寸法, 単位, 単価 and 原単価 from a history row. slipNumberAt takes its 請求№. Both give
// nothing for the title row and for an empty row.
TEST_F(HistoryTest, ACopiedLineAndASlipNumberComeFromTheRow) {
    addSlip(9, 100, day(2024, 2, 2), "山田");
    addLine({9, 1, 100, day(2024, 2, 2), "品名X", "寸法X", "3", "箱", "500", "400", "1500", "1200"});
    ScriptedDialogs none;
    ASSERT_TRUE(load("100"));
    EXPECT_EQ(history::lineAt(grid, 1), (history::SlipLine{"品名X", "寸法X", "箱", "500", "400"}));
    EXPECT_EQ(history::slipNumberAt(grid, 1), 9);
    EXPECT_FALSE(history::lineAt(grid, 2).has_value()) << "an empty row";
    EXPECT_FALSE(history::lineAt(grid, 0).has_value()) << "the title";
    EXPECT_FALSE(history::slipNumberAt(grid, 2).has_value());
}

// The code goes in as a qint64 parameter and never into the SQL text. Text that is not a whole
// number, such as "abc" or "1 OR 1=1", gives no query at all.
TEST(HistoryQuery, TheCodeIsABoundWholeNumber) {
    const auto q = history::historyQuery("100");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->sql, "SELECT sdate, num, hinmei, sunpou, skazu, tani, tanka, gentan, skin, genka FROM seq2 WHERE "
                      "skcode=? ORDER BY sdate DESC, num DESC, gyo");
    EXPECT_EQ(q->params, QVariantList{qint64(100)});
    EXPECT_FALSE(history::historyQuery("1 OR 1=1"));
    EXPECT_FALSE(history::historyQuery("abc"));
}

// ---------------------------------------------------------------- geometry file

TEST(SideGeometry, KeysAreAppliedInsideTheWorkArea) {
    const QSize work(1280, 800);
    // Order: top, left, width, height, grid width, grid height, as in the file's key order. Each
    // case is traced against a 1280 x 800 area: left 500 with width 1000 moves to 1280 − 1000 =
    // 280; top 300 with height 900 has its height capped at 800 and its top moved to 0.
    const sidegeometry::Geometry start{0, 0, 1000, 240, 979, 191};
    struct Case {
        const char* name;
        QStringList lines;
        sidegeometry::Geometry want;
    };
    const Case cases[] = {
        {"no file", {}, start},
        {"all keys", {"[TOP]=10", "[LEFT]=20", "[WIDTH]=900", "[HEIGHT]=300", "[SG_WIDTH]=880", "[SG_HEIGHT]=250"},
         {10, 20, 900, 300, 880, 250}},
        {"negative top and left", {"[TOP]=-5", "[LEFT]=-7"}, {0, 0, 1000, 240, 979, 191}},
        {"left past the right edge", {"[LEFT]=500"}, {0, 280, 1000, 240, 979, 191}},
        {"sizes of 50 or less are ignored", {"[WIDTH]=50", "[HEIGHT]=20", "[SG_WIDTH]=50"}, start},
        {"width capped", {"[WIDTH]=2000"}, {0, 0, 1280, 240, 979, 191}},
        {"height above the work area moves to the top", {"[TOP]=300", "[HEIGHT]=900"}, {0, 0, 1000, 800, 979, 191}},
        {"not a number", {"[TOP]=abc", "[WIDTH]=9x"}, start},
    };
    for (const Case& c : cases) EXPECT_EQ(sidegeometry::applyLines(c.lines, start, work), c.want) << c.name;
}

TEST(SideGeometry, TheFileIsRewrittenOnlyWhenAValueDiffers) {
    testsupport::TempFolder t;
    const sidegeometry::Geometry g{12, 34, 990, 260, 979, 228};
    bool ok = false;
    EXPECT_TRUE(sidegeometry::writeIfChanged(t.path(), "RIREKI.ixi", g, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(files::readLines(t.file("RIREKI.ixi")),
              (QStringList{"[TOP]=12", "[LEFT]=34", "[WIDTH]=990", "[HEIGHT]=260", "[SG_WIDTH]=979", "[SG_HEIGHT]=228"}));
    EXPECT_FALSE(sidegeometry::writeIfChanged(t.path(), "RIREKI.ixi", g, &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sidegeometry::writeIfChanged(t.path(), "RIREKI.ixi", {12, 34, 990, 261, 979, 228}, &ok));
    EXPECT_EQ(files::readLines(t.file("RIREKI.ixi"))[3], "[HEIGHT]=261");
}
