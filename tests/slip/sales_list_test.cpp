// The sales slip list without its window: query, rows and formats, customer mode, the
// name-2 switch, fitting arithmetic, geometry file and the call-up of a listed slip.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/files.h"
#include "platform/keyfile.h"
#include "scripted_dialogs.h"
#include "slip/sales_list.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"
#include "temp_folder.h"

using sliptest::day;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// The message shown after a slip is saved; tests that save queue it as the dialog they expect
// next.
const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");

// Every text 7 pixels per character.
int sevenPerChar(const QString& t) { return 7 * int(t.size()); }

// Fixture that writes seq1 and seq2 rows directly through run and loads the list with sevenPerChar
// as the text measure, so every fitted column width in these tests is a multiple of seven plus the
// margin.
class SalesListTest : public sliptest::SlipStoreTest {
protected:
    // One seq1 header row written directly.
    void addSlip(qint64 num, qint64 date, qint64 kcode, const QString& name1, const QString& name2 = QString(),
              const QString& add1 = QString(), const QVariant& zeikomi = QVariant(qint64(0)),
              const QString& oldNum = QString()) {
        // The placeholders bind in column order, so zeikomi is bound third although it is the
        // seventh argument; every column without a placeholder gets a fixed empty, zero or 'false'
        // value.
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, title, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, "
                           "genka, kcode, name1, name2, zip, add1, add2, keisyou, ktanto, tel, fax, furi, tanto, "
                           "ikatu, old_num, mail) VALUES (?, '', ?, '', 0, 0, 0, 0, 0, ?, 0, ?, ?, ?, '', ?, '', "
                           "'', '', '', '', '', '', 'false', ?, '')"),
            {num, date, zeikomi, kcode, name1, name2, add1, oldNum});
    }
    // qty and price go into the skazu and tanka columns as text; skin and genka stay 0, so the
    // stored line amounts are not derived from them.
    void addLine(qint64 num, int gyo, const QString& hinmei, const QString& qty, const QString& price) {
        run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, "
                           "tanka, gentan, skin, genka, ritu) VALUES (?, ?, '', 999, 0, '', ?, '', '', ?, '', ?, 0, 0, "
                           "0, '')"),
            {num, gyo, hinmei, qty, price});
    }

    // The fit callback only counts its calls when fits is given, so a test can check whether a
    // load asked the window to refit.
    saleslist::LoadStatus load(StringGrid& grid, const saleslist::LoadOptions& o, int* fits = nullptr) {
        return saleslist::QDATA_ITIRAN(win->gw, grid, o, [fits] { if (fits) ++*fits; }, sevenPerChar);
    }

    // A grid of the size the window is created with, before any load has sized it.
    static StringGrid makeGrid() { return StringGrid(saleslist::kColumns, saleslist::kCreateRows); }
};

QStringList rowOf(const StringGrid& g, int row) { return g.rowCells(row); }

}  // namespace

// Columns 0 and 2 start at width 0 until a load fits them to their numbers; -1 hides a column, so
// column 7 is always hidden and the old-number column 6 starts hidden in name-2 mode.
TEST(SalesListColumns, TitlesAndCreationWidths) {
    EXPECT_EQ(saleslist::columnTitles(false),
              (QStringList{"№", "請求日", "請求№", "顧　　　客　　　名", "住　　　　　所", "金　額", "旧№", ""}));
    EXPECT_EQ(saleslist::columnTitles(true)[4], "顧　客　名　２");
    EXPECT_EQ(saleslist::creationWidths(false), (QList<int>{0, 80, 0, 413, 300, 80, 80, -1}));
    EXPECT_EQ(saleslist::creationWidths(true), (QList<int>{0, 80, 0, 413, 300, 80, -1, -1}));
}

// In customer mode the code is trimmed and bound as an integer parameter; in the all-slips mode
// the code is ignored and nothing is bound.
TEST(SalesListQuery, AllSlipsOrCustomerSlipsWithTheCodeBound) {
    const auto all = saleslist::listQuery(false, QStringLiteral("12"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->sql, "SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1 ORDER BY date DESC, num DESC");
    EXPECT_TRUE(all->params.isEmpty());

    const auto one = saleslist::listQuery(true, QStringLiteral(" 12 "));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->sql, "SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1 WHERE kcode=? "
                        "ORDER BY date DESC, num DESC");
    EXPECT_EQ(one->params, (QVariantList{qint64(12)}));

    // A code box that holds no whole number lists nothing and never reaches the statement.
    for (const char* code : {"", "abc", "1 OR 1=1", "12;DROP TABLE seq1"})
        EXPECT_FALSE(saleslist::listQuery(true, QString::fromUtf8(code))) << code;
}

TEST(SalesListCells, DatesAndAmounts) {
    EXPECT_EQ(saleslist::dateCell(QString::number(day(2024, 4, 1))), "2024/04/01");
    EXPECT_EQ(saleslist::dateCell(QString::number(day(1999, 12, 31))), "1999/12/31");
    EXPECT_EQ(saleslist::dateCell(""), "");

    // Amounts round half away from zero: 0.5 becomes 1, -0.5 becomes -1 and -2500.5 becomes -2501;
    // a result of zero leaves the cell empty, an exponent form is read as a number, and text that
    // is no number is passed through unchanged.
    struct Case {
        const char* stored;
        const char* cell;
    } cases[] = {
        {"0", ""},          {"", ""},               {"0.4", ""},
        {"0.5", "1"},       {"-0.5", "-1"},         {"1234567.5", "1234568"},
        {"1234567.4999", "1234567"}, {"1000", "1000"}, {"-2500.5", "-2501"},
        {"12.5E2", "1250"}, {"abc", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(saleslist::amountCell(QString::fromUtf8(c.stored)), c.cell) << c.stored;
}

TEST_F(SalesListTest, ListsEverySlipNewestFirstWithItsColumns) {
    addSlip(1, day(2024, 4, 1), 999, "一番", "二", "東京都", qint64(1000), "A-1");
    addSlip(2, day(2024, 4, 1), 12, "二番", "", "大阪府", 1234567.5);
    addSlip(3, day(2024, 3, 31), 999, "三番", "", "", qint64(0));
    addSlip(5, day(2024, 4, 2), 7, "五番", "", "京都府", -300.5, "");
    StringGrid g = makeGrid();
    g.setColWidth(6, 80);
    ScriptedDialogs none;
    int fits = 0;
    // With rows found the fit callback is not called; only the empty and failed loads in later
    // tests call it.
    EXPECT_EQ(load(g, {}, &fits), saleslist::LoadStatus::Rows);
    EXPECT_EQ(fits, 0);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.cell(4, 0), "住　　　　　所");
    // The same day lists the higher number first.
    EXPECT_EQ(rowOf(g, 1), (QStringList{"1", "2024/04/02", "5", "五番", "京都府", "-301", "", ""}));
    EXPECT_EQ(rowOf(g, 2), (QStringList{"2", "2024/04/01", "2", "二番", "大阪府", "1234568", "", ""}));
    EXPECT_EQ(rowOf(g, 3), (QStringList{"3", "2024/04/01", "1", "一番", "東京都", "1000", "A-1", ""}));
    // Slip 3 has a zeikomi of 0, so its amount cell stays empty like its address and old number.
    EXPECT_EQ(rowOf(g, 4), (QStringList{"4", "2024/03/31", "3", "三番", "", "", "", ""}));
    // Number column: "4" is 7 wide + 12; slip numbers of one digit stay at the least 48.
    EXPECT_EQ(g.colWidth(0), 19);
    EXPECT_EQ(g.colWidth(2), 48);
    // The name column gives up what columns 0 and 2 take from its creation width: 413 - 19 - 48 =
    // 346.
    EXPECT_EQ(g.colWidth(3), 413 - 19 - 48);
    EXPECT_EQ(g.colWidth(6), 80);  // left as it was
}

// Twelve slips with seven-digit numbers: the row label "12" needs 2 × 7 + 12 = 26 and a number
// such as "1234571" needs 7 × 7 + 12 = 61, which exceeds the least width of 48, leaving 413 - 26 -
// 61 = 326 for the names.
TEST_F(SalesListTest, WideNumbersWidenTheirColumns) {
    for (int i = 0; i < 12; ++i) addSlip(1234560 + i, day(2024, 5, 1), 999, "x");
    StringGrid g = makeGrid();
    ScriptedDialogs none;
    load(g, {});
    ASSERT_EQ(g.RowCount(), 13);
    EXPECT_EQ(g.cell(0, 12), "12");
    EXPECT_EQ(g.colWidth(0), 14 + 12);
    EXPECT_EQ(g.colWidth(2), 49 + 12);
    EXPECT_EQ(g.colWidth(3), 413 - 26 - 61);
}

TEST_F(SalesListTest, NameTwoSwitchListsTheSecondName) {
    addSlip(1, day(2024, 4, 1), 999, "一番", "御中二", "東京都");
    StringGrid g = makeGrid();
    ScriptedDialogs none;
    saleslist::LoadOptions o;
    o.name2 = true;
    // Each load sets the column 4 title from the options as well as its cells, so reloading the
    // same grid switches the column back and forth.
    load(g, o);
    EXPECT_EQ(g.cell(4, 0), "顧　客　名　２");
    EXPECT_EQ(g.cell(4, 1), "御中二");
    o.name2 = false;
    load(g, o);
    EXPECT_EQ(g.cell(4, 0), "住　　　　　所");
    EXPECT_EQ(g.cell(4, 1), "東京都");
}

TEST(SalesListSettings, NameTwoSwitchIsReadFromPrintIxi) {
    struct Case {
        const char* content;  // nullptr: no file
        bool on;
    } cases[] = {
        {nullptr, false},
        {"[JUSYOTOKOKYAKU2]=1\r\n", true},
        {"[ロゴ]=0\r\n[JUSYOTOKOKYAKU2]=1 \r\n", true},
        {"[JUSYOTOKOKYAKU2]=0\r\n", false},
        {"[JUSYOTOKOKYAKU2]=\r\n", false},
        {"[JUSYOTOKOKYAKU2]=11\r\n", false},
        {"[ロゴ]=1\r\n", false},
    };
    // Each case gets a fresh folder; without a PRINT.ixi the switch reads as off, a trailing blank
    // after 1 still counts as on, and 11 or an empty value does not.
    for (const Case& c : cases) {
        TempFolder f;
        if (c.content) {
            ASSERT_TRUE(files::writeLines(f.file("PRINT.ixi"), QString::fromUtf8(c.content).split("\r\n")));
        }
        EXPECT_EQ(saleslist::readName2Switch(f.slashed()), c.on) << (c.content ? c.content : "(none)");
    }
}

// With no slips the grid is refilled to 28 rows numbered 1 to 27 and the stale cell is cleared;
// the label "27" fits column 0 at 14 + 12 = 26, column 2 stays at its least 48, and the names get
// 413 - 26 - 48 = 339.
TEST_F(SalesListTest, EmptyDatabaseGivesTwentyEightNumberedRowsAndAFit) {
    StringGrid g = makeGrid();
    g.setCell(3, 5, QStringLiteral("old"));
    ScriptedDialogs none;
    int fits = 0;
    EXPECT_EQ(load(g, {}, &fits), saleslist::LoadStatus::Empty);
    EXPECT_EQ(fits, 1);
    ASSERT_EQ(g.RowCount(), 28);
    for (int r = 1; r < 28; ++r) {
        EXPECT_EQ(g.cell(0, r), QString::number(r));
        for (int c = 1; c < 8; ++c) EXPECT_EQ(g.cell(c, r), "") << c << "," << r;
    }
    EXPECT_EQ(g.colWidth(0), 14 + 12);
    EXPECT_EQ(g.colWidth(2), 48);
    EXPECT_EQ(g.colWidth(3), 413 - 26 - 48);
}

// A load sizes the grid to the rows it finds plus the title row: 41 rows for 40 slips, then 3 for
// 2, with none of the earlier rows left behind.
TEST_F(SalesListTest, ALoadReplacesEveryRowOfTheLastOne) {
    for (int i = 1; i <= 40; ++i) addSlip(i, day(2024, 4, 1), 999, "x");
    StringGrid g = makeGrid();
    ScriptedDialogs none;
    load(g, {});
    EXPECT_EQ(g.RowCount(), 41);
    run(QStringLiteral("DELETE FROM seq1 WHERE num > 2"));
    load(g, {});
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.cell(2, 1), "2");
    EXPECT_EQ(g.cell(2, 2), "1");
}

// The code is matched as a whole number, so 12 does not pick up slip 4 with code 120, and each
// load reads the code from the options as they are at that moment.
TEST_F(SalesListTest, CustomerModeListsOnlyTheSlipsOfTheCodeAsItIsAtEachLoad) {
    addSlip(1, day(2024, 4, 1), 12, "十二");
    addSlip(2, day(2024, 4, 2), 999, "諸口");
    addSlip(3, day(2024, 4, 3), 12, "十二");
    addSlip(4, day(2024, 4, 4), 120, "百二十");
    StringGrid g = makeGrid();
    ScriptedDialogs none;
    saleslist::LoadOptions o;
    o.customerMode = true;
    o.customerCode = QStringLiteral("12");
    EXPECT_EQ(load(g, o), saleslist::LoadStatus::Rows);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.cell(2, 1), "3");
    EXPECT_EQ(g.cell(2, 2), "1");

    o.customerCode = QStringLiteral("999");
    load(g, o);
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.cell(2, 1), "2");

    // A code of no slips, and a code box that holds no code, list nothing without a message.
    for (const char* code : {"5", "", "12 OR 1=1"}) {
        int fits = 0;
        o.customerCode = QString::fromUtf8(code);
        EXPECT_EQ(load(g, o, &fits), saleslist::LoadStatus::Empty) << code;
        EXPECT_EQ(g.RowCount(), 28);
        EXPECT_EQ(g.cell(2, 1), "");
        EXPECT_EQ(fits, 1);
    }
    EXPECT_TRUE(none.shown().isEmpty());
}

// Renaming seq1 makes the list statement fail; the load still leaves the 28 numbered rows and asks
// for one fit, and shows two one-button dialogs, the second tagged with the list window's tag.
TEST_F(SalesListTest, AFailedQueryIsReportedWithTheWindowsTag) {
    run(QStringLiteral("ALTER TABLE seq1 RENAME TO seq1_gone"));
    StringGrid g = makeGrid();
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)")).expect(QStringLiteral("Error(301)"));
    int fits = 0;
    EXPECT_EQ(load(g, {}, &fits), saleslist::LoadStatus::Failed);
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(g.RowCount(), 28);
    EXPECT_EQ(g.cell(0, 27), "27");
    ASSERT_EQ(dlg.shown().size(), 2);
    for (const dialogs::Request& r : dlg.shown()) {
        EXPECT_EQ(r.caption, "確認");
        EXPECT_EQ(r.button1, "確認");
        EXPECT_EQ(r.button2, "");
    }
    EXPECT_EQ(dlg.shown()[1].callerTag, "URIAGE");
}

// rows = (clientHeight - 2) / (rowHeight + 1) and gridHeight = rows × (rowHeight + 1) + 2; for
// 1000 and 20 that gives 998 / 21 = 47 rows and 47 × 21 + 2 = 989, and a height of 0 gives (0 - 2)
// / 25, which truncates to 0, leaving only the border of 2.
TEST(SalesListFit, RowsOfTheWindowAndTheGridHeight) {
    struct Case {
        int clientHeight, rowHeight, rowCount;
        int rows, gridHeight;
        bool add;
    } cases[] = {
        {400, 24, 28, 15, 377, false},  // 15 whole rows of 25 and the border of 2
        {402, 24, 28, 16, 402, false},
        {426, 24, 28, 16, 402, false},
        {427, 24, 28, 17, 427, false},
        {652, 24, 28, 26, 652, true},   // rows + 2 = 28: ten more
        {651, 24, 28, 25, 627, false},
        {1000, 20, 20001, 47, 989, false},
        {0, 20, 28, 0, 2, false},
    };
    for (const Case& c : cases) {
        const saleslist::RowFit f = saleslist::fitRows(c.clientHeight, c.rowHeight, c.rowCount);
        EXPECT_EQ(f.rows, c.rows) << c.clientHeight;
        EXPECT_EQ(f.gridHeight, c.gridHeight) << c.clientHeight;
        EXPECT_EQ(f.addRows, c.add) << c.clientHeight;
    }
}

// The width is the sum of width + 1 over the columns whose width is not negative, plus the scroll
// bar and the border; hiding column 6 takes away its 80 and the 1 of its grid line.
TEST(SalesListFit, GridWidthCountsShownColumnsOnly) {
    StringGrid g(saleslist::kColumns, 2);
    const QList<int> w = saleslist::creationWidths(false);
    for (int c = 0; c < 8; ++c) g.setColWidth(c, w[c]);
    // 0+1, 80+1, 0+1, 413+1, 300+1, 80+1, 80+1; column 7 hidden; scroll bar 17; border 2.
    EXPECT_EQ(saleslist::fittedGridWidth(g, 17), 960 + 17 + 2);
    g.setColWidth(6, -1);
    EXPECT_EQ(saleslist::fittedGridWidth(g, 17), 879 + 17 + 2);
}

// Only a data row whose slip-number cell holds a number gives a result; the title row, an empty
// cell, a row that was never filled and a row past the grid's end give none.
TEST(SalesListCallUp, SlipNumberOfARow) {
    StringGrid g(saleslist::kColumns, 4);
    g.setCell(2, 0, QStringLiteral("請求№"));
    g.setCell(2, 1, QStringLiteral("42"));
    g.setCell(2, 2, QString());
    EXPECT_FALSE(saleslist::slipNumberAt(g, 0));
    EXPECT_EQ(saleslist::slipNumberAt(g, 1), 42);
    EXPECT_FALSE(saleslist::slipNumberAt(g, 2));
    EXPECT_FALSE(saleslist::slipNumberAt(g, 3));
    EXPECT_FALSE(saleslist::slipNumberAt(g, 9));
}

// The call-up loads slip 7 into the slip context without any dialog: its number, name and record,
// both the new and edited flags cleared, and its seq2 lines in gyo order in the slip grid.
TEST_F(SalesListTest, CallUpShowsTheSlipWithItsLines) {
    addSlip(7, day(2011, 5, 10), 999, "七番", "", "", qint64(330));
    addLine(7, 1, "ボルト", "2", "100");
    addLine(7, 2, "ナット", "1", "100");
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    EXPECT_TRUE(saleslist::callUpListedSlip(c(), 7));
    EXPECT_TRUE(dlg.shown().isEmpty());
    EXPECT_EQ(d().Bangou, "7");
    EXPECT_EQ(d().NAME1, "七番");
    EXPECT_EQ(d().DataRec.num, 7);
    EXPECT_FALSE(d().SINKI_FLG);
    EXPECT_FALSE(d().EDIT_FLG);
    EXPECT_EQ(g().cell(2, 1), "ボルト");
    EXPECT_EQ(g().cell(2, 2), "ナット");
}

// Only a slip marked edited gets the save question; the queued answer 7 is the one the comment
// below calls "いいえ", and 6 is "はい".
TEST_F(SalesListTest, CallUpOffersToSaveAChangedSlipFirst) {
    addSlip(7, day(2011, 5, 10), 999, "七番");
    addSlip(8, day(2011, 5, 11), 999, "八番");
    ScriptedDialogs dlg;
    ASSERT_TRUE(saleslist::callUpListedSlip(c(), 7));
    d().NAME1 = QStringLiteral("書き換え");
    d().EDIT_FLG = true;

    // "いいえ": the change is dropped and the listed slip shown.
    dlg.expect(QStringLiteral("変更を登録しますか？"), 7);
    EXPECT_TRUE(saleslist::callUpListedSlip(c(), 8));
    EXPECT_EQ(d().NAME1, "八番");
    // The declined save left row 7 as it was stored.
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=7"), "七番");

    // "はい": the change is saved before the listed slip replaces it.
    d().NAME1 = QStringLiteral("八番改");
    d().EDIT_FLG = true;
    dlg.expect(QStringLiteral("変更を登録しますか？"), 6).expect(kSaved);
    EXPECT_TRUE(saleslist::callUpListedSlip(c(), 7));
    EXPECT_EQ(d().NAME1, "七番");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=8"), "八番改");
}

// Deleting both the header and its lines makes the shown slip count as gone; the call-up then
// returns false and leaves a blank new slip rather than slip 7.
TEST_F(SalesListTest, CallUpOfADeletedSlipLeavesABlankSlipWithoutMessage) {
    addSlip(7, day(2011, 5, 10), 999, "七番");
    addLine(7, 1, "ボルト", "2", "100");
    ScriptedDialogs dlg;
    ASSERT_TRUE(saleslist::callUpListedSlip(c(), 7));
    ASSERT_EQ(g().cell(2, 1), "ボルト");
    run(QStringLiteral("DELETE FROM seq1 WHERE num=7"));
    run(QStringLiteral("DELETE FROM seq2 WHERE num=7"));
    // The shown slip was stored and unchanged, so the change check finds it gone; the
    // save offer it makes is declined.
    dlg.expect(QStringLiteral("この伝票は削除されています。")).expect(QStringLiteral("変更を登録しますか？"), 7);
    EXPECT_FALSE(saleslist::callUpListedSlip(c(), 7));
    EXPECT_EQ(d().NAME1, "");
    EXPECT_EQ(d().KCODE, "");
    EXPECT_TRUE(d().SINKI_FLG);
    EXPECT_EQ(g().cell(2, 1), "");

    // From a blank slip nothing is asked at all.
    const QString number = d().Bangou;
    // No dialog is queued here, so the blank slip's call-up must ask nothing, and its number is
    // kept.
    EXPECT_FALSE(saleslist::callUpListedSlip(c(), 7));
    EXPECT_EQ(d().Bangou, number);
}

// A successful save calls both hooks once; the reload hook reruns the load on g2, so the list then
// shows the one saved slip.
TEST_F(SalesListTest, ASaveReloadsTheListThroughItsHook) {
    StringGrid g2 = makeGrid();
    int reloads = 0, closes = 0;
    c().hooks.reloadSalesList = [&] {
        ++reloads;
        load(g2, {});
    };
    c().hooks.closeSalesList = [&] { ++closes; };
    ScriptedDialogs dlg;
    load(g2, {});
    EXPECT_EQ(g2.cell(2, 1), "");

    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("保存先"), day(2011, 5, 10));
    win->line(1, QStringLiteral("品"), QStringLiteral("3"), QStringLiteral("1000"));
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(g2.RowCount(), 2);
    EXPECT_EQ(g2.cell(1, 1), "2011/05/10");
    EXPECT_EQ(g2.cell(2, 1), d().Bangou);
    EXPECT_EQ(g2.cell(3, 1), "保存先");
    EXPECT_EQ(g2.cell(5, 1), "3150");  // 3000 and the 5 % tax of 2011
}

// ---- geometry ---------------------------------------------------------------------------

namespace {
// The geometry a new window starts with; file values replace these fields only where they pass the
// checks below.
saleslist::Geometry startGeometry() {
    saleslist::Geometry g;
    g.top = 0;
    g.left = 0;
    g.width = 980;
    g.height = 400;
    g.sgWidth = 979;
    g.sgHeight = 191;
    return g;
}
}  // namespace

// Worked cases against the 1280 × 1000 work area: a left of 1000 with a width of 980 would end at
// 1980, so left becomes 1280 - 980 = 300; a top of 900 with a height of 400 becomes 1000 - 400 =
// 600; a height of 1200 is cut to 1000 with top 0.
TEST(SalesListGeometry, CreationReadsTheFileWithinTheWorkArea) {
    const QSize work(1280, 1000);
    struct Case {
        const char* lines;
        int top, left, width, height, sgWidth, sgHeight;
        bool oldHidden;
    } cases[] = {
        {"", 0, 0, 980, 400, 979, 191, false},
        {"[TOP]=100|[LEFT]=30|[WIDTH]=900|[HEIGHT]=500|[SG_WIDTH]=880|[SG_HEIGHT]=402", 100, 30, 900, 500, 880, 402,
         false},
        {"[TOP]=-5|[LEFT]=-3", 0, 0, 980, 400, 979, 191, false},
        {"[WIDTH]=50|[HEIGHT]=50|[SG_WIDTH]=50", 0, 0, 980, 400, 979, 191, false},  // 50 and less ignored
        {"[WIDTH]=2000|[SG_WIDTH]=5000", 0, 0, 1280, 400, 1280, 191, false},
        {"[LEFT]=1000", 0, 300, 980, 400, 979, 191, false},            // ends inside the work area
        {"[TOP]=300|[HEIGHT]=1200", 0, 0, 980, 1000, 979, 191, false},  // too high: the work area's height, top 0
        {"[TOP]=900", 600, 0, 980, 400, 979, 191, false},               // ends inside at the bottom too
        {"[SG_HEIGHT]=5000", 0, 0, 980, 400, 979, 1000, false},
        {"[SG_HEIGHT]=0", 0, 0, 980, 400, 979, 0, false},
        {"[OLD_NUM]=1", 0, 0, 980, 400, 979, 191, true},
        {"[OLD_NUM]=0", 0, 0, 980, 400, 979, 191, false},
        {"[TOP]=abc|[WIDTH]=|[HEIGHT]=5x", 0, 0, 980, 400, 979, 191, false},
    };
    for (const Case& c : cases) {
        // Each case joins its file lines with a pipe; SkipEmptyParts turns the empty case into no
        // lines, so startGeometry comes back unchanged.
        const QStringList lines = QString::fromUtf8(c.lines).split('|', Qt::SkipEmptyParts);
        const saleslist::Geometry g = saleslist::applyGeometryLines(lines, startGeometry(), work);
        EXPECT_EQ(g.top, c.top) << c.lines;
        EXPECT_EQ(g.left, c.left) << c.lines;
        EXPECT_EQ(g.width, c.width) << c.lines;
        EXPECT_EQ(g.height, c.height) << c.lines;
        EXPECT_EQ(g.sgWidth, c.sgWidth) << c.lines;
        EXPECT_EQ(g.sgHeight, c.sgHeight) << c.lines;
        EXPECT_EQ(g.oldNumHidden, c.oldHidden) << c.lines;
    }
}

// URIAGE_INI_WRITE returns whether it rewrote the file and reports through ok whether the geometry
// was in order; the file holds six CRLF lines in a fixed order.
TEST(SalesListGeometry, TheFileIsRewrittenWholeOnlyWhenItDiffers) {
    TempFolder f;
    saleslist::Geometry g = startGeometry();
    g.top = 12;
    g.left = 34;
    bool ok = false;
    EXPECT_TRUE(saleslist::URIAGE_INI_WRITE(f.slashed(), g, &ok));
    EXPECT_TRUE(ok);
    QFile file(f.file("URIAGE.ixi"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[TOP]=12\r\n[LEFT]=34\r\n[WIDTH]=980\r\n[HEIGHT]=400\r\n[SG_WIDTH]=979\r\n"
                                         "[SG_HEIGHT]=191\r\n"));
    file.close();

    // The same values: the file is left alone (a line added by hand stays).
    QStringList lines = files::readLines(f.file("URIAGE.ixi"));
    // A line that the writer would not produce is appended, to show that an unchanged geometry
    // neither rewrites nor trims the file.
    ASSERT_TRUE(files::writeLines(f.file("URIAGE.ixi"), lines << QStringLiteral("[MEMO]=x")));
    EXPECT_FALSE(saleslist::URIAGE_INI_WRITE(f.slashed(), g, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(keyfile::INI_IN(f.slashed(), "URIAGE.ixi", "[MEMO]="), "x");

    // The old-number column hidden: the file gains "[OLD_NUM]=1" as its last line.
    g.oldNumHidden = true;
    EXPECT_TRUE(saleslist::URIAGE_INI_WRITE(f.slashed(), g, &ok));
    EXPECT_EQ(files::readLines(f.file("URIAGE.ixi")),
              (QStringList{"[TOP]=12", "[LEFT]=34", "[WIDTH]=980", "[HEIGHT]=400", "[SG_WIDTH]=979", "[SG_HEIGHT]=191",
                           "[OLD_NUM]=1"}));
    // ...and reading it back gives the same geometry.
    EXPECT_EQ(saleslist::readGeometry(f.slashed(), startGeometry(), QSize(1280, 1000)), g);

    // Shown again: the line goes.
    g.oldNumHidden = false;
    EXPECT_TRUE(saleslist::URIAGE_INI_WRITE(f.slashed(), g, &ok));
    // Showing the column again drops the seventh line instead of writing a value of 0.
    EXPECT_EQ(files::readLines(f.file("URIAGE.ixi")).size(), 6);
    // Any one value that differs rewrites the file.
    g.sgHeight = 192;
    EXPECT_TRUE(saleslist::URIAGE_INI_WRITE(f.slashed(), g, &ok));
    EXPECT_EQ(keyfile::INI_IN(f.slashed(), "URIAGE.ixi", "[SG_HEIGHT]="), "192");
}
