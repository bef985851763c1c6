// The sales lists: lines, per-person rows, totals and rates, item totals, sorts and files.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QtEndian>

#include "reports/sales_lists.h"
#include "reports_fixture.h"
#include "scripted_dialogs.h"

using namespace sales;
using reportstest::day;

namespace {

// Slip column titles handed to setUpGrid through titles() on every load.
const QStringList kSlipTitles{"", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};

class SalesListsTest : public reportstest::ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // Two slips of the sundry customer with different names, a slip without a person, a
        // line whose slip is gone, a 非課税 slip and a person whose amounts sum to 0.
        slip(1, day(2024, 4, 1), 999, "山田商店", "佐藤", 0);
        // zeisyori 0 shows as 外税, 1 as 内税 and 2 as 非税 in the lists below, and slip 2 has an empty
        // person.
        slip(2, day(2024, 4, 2), 999, "鈴木工業", "", 1);
        slip(3, day(2024, 4, 3), 1001, "田中", "佐藤", 2);
        slip(4, day(2024, 4, 4), 1001, "田中", "高橋", 0);
        // Slip 1 holds the same item ending in a full-width space, and further down ending in a
        // half-width space, beside slip 2's bare one, so the item totals can show which of them
        // merge.
        line(1, 1, 999, day(2024, 4, 1), "ボルト　", "M8", "10", "本", "100", "60", "1000", "600", "60");
        line(1, 2, 999, day(2024, 4, 1), "ナット", "", "5", "個", "50", "30", "250", "150", "60");
        line(1, 3, 999, day(2024, 4, 1), "ボルト ", "M8", "0", "本", "100", "50", "100", "50", "50");
        line(2, 1, 999, day(2024, 4, 2), "ボルト", "M8", "2", "本", "105", "60", "210", "120", "57.1");
        // Slip 9 has no header, so its line shows no customer name or person and counts as 非税.
        line(9, 1, 1002, day(2024, 4, 2), "ナット", "", "1", "個", "50.5", "20", "50.5", "20", "39.6");
        line(3, 1, 1001, day(2024, 4, 3), "ワッシャー", "", "0", "個", "0", "0", "30", "10", "33.3");
        // Amount 0 with cost 100 gives profit -100 and an empty rate.
        line(4, 1, 1001, day(2024, 4, 4), "調整", "", "1", "式", "0", "100", "0", "100", "");
        // Outside the range.
        line(1, 4, 999, day(2024, 3, 31), "前月", "", "1", "個", "1", "1", "1", "1", "100");
        line(4, 2, 1001, day(2024, 4, 5), "翌日", "", "1", "個", "1", "1", "1", "1", "100");
    }
    TitleSource titles(bool rieki = false) {
        TitleSource t;
        t.slipTitles = kSlipTitles;
        t.rieki = rieki;
        return t;
    }
    // Sets the grid up with ten data rows under its two fixed rows, then loads the range, 4/1 to
    // 4/4 by default, in the given mode: empty for all lines, a customer code, or TANTOU for the
    // per-person list.
    LoadResult load(const QString& mode, bool rieki = false, qint64 from = day(2024, 4, 1), qint64 to = day(2024, 4, 4)) {
        setUpGrid(g, 10, titles(rieki), true);
        return loadList(&db, g, mode, {from, to}, rieki);
    }
    // Starts with five rows, which setUpGrid resizes.
    StringGrid g{col::Count, 5};
};

TEST_F(SalesListsTest, SalesListCellByCell) {
    const LoadResult r = load(QString());
    EXPECT_TRUE(r.ok);
    // Nine lines minus the two that fall outside the range.
    EXPECT_EQ(r.lines, 7);
    // Row 0 holds the titles and row 1 the totals, so lines start at row 2.
    EXPECT_EQ(g.FixedRows(), 2);
    EXPECT_EQ(cells(g, 0), (QStringList{"№", "日付", "請求№", "品名", "形状・寸法", "数量", "単位", "単価", "原単価", "金額",
                                       "原価計", "粗利", "原価率", "コード", "顧　　客　　名", "課税", "担当者", "", ""}));
    // Totals: amounts 1000+250+100+210+50.5+30+0 = 1640.5, costs 600+150+50+120+20+10+100 = 1050,
    // profit 590.5, and 1050/1640.5 = 64.00% shown as 64.0.
    EXPECT_EQ(cells(g, 1), (QStringList{"", "", "", "【　総　合　計　】", "", "", "", "", "", "1640.5", "1050", "590.5",
                                       "64.0", "", "", "", "", "", ""}));
    // Lines come in date order; profit is amount minus cost, while the rate is the line's stored
    // ritu, so 30 and 10 keep their stored 33.3.
    const QList<QStringList> lines{
        {"1", "2024/04/01", "1", "ボルト　", "M8", "10", "本", "100", "60", "1000", "600", "400", "60", "999", "山田商店", "外税", "佐藤", "", ""},
        {"2", "2024/04/01", "1", "ナット", "", "5", "個", "50", "30", "250", "150", "100", "60", "999", "山田商店", "外税", "佐藤", "", ""},
        {"3", "2024/04/01", "1", "ボルト ", "M8", "0", "本", "100", "50", "100", "50", "50", "50", "999", "山田商店", "外税", "佐藤", "", ""},
        {"4", "2024/04/02", "2", "ボルト", "M8", "2", "本", "105", "60", "210", "120", "90", "57.1", "999", "鈴木工業", "内税", "", "", ""},
        {"5", "2024/04/02", "9", "ナット", "", "1", "個", "50.5", "20", "50.5", "20", "30.5", "39.6", "1002", "", "非税", "", "", ""},
        {"6", "2024/04/03", "3", "ワッシャー", "", "0", "個", "0", "0", "30", "10", "20", "33.3", "1001", "田中", "非税", "佐藤", "", ""},
        {"7", "2024/04/04", "4", "調整", "", "1", "式", "0", "100", "0", "100", "-100", "", "1001", "田中", "外税", "高橋", "", ""},
    };
    for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(cells(g, 2 + i), lines[i]) << "row " << 2 + i;
    // The rows after the data keep only their running number.
    EXPECT_EQ(cells(g, 9), (QStringList{"8", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(SalesListsTest, TotalsRateFollowsTheProfitSetting) {
    struct Case {
        bool rieki;
        const char* title;
        const char* rate;
    };
    // With rieki the rate is profit over amount: 590.5/1640.5 = 35.995%, shown as 35.9, so the
    // digit is cut, not rounded.
    for (const Case& c : {Case{false, "原価率", "64.0"}, Case{true, "利益率", "35.9"}}) {
        load(QString(), c.rieki);
        EXPECT_EQ(g.cell(col::Rate, 0), QString::fromUtf8(c.title));
        EXPECT_EQ(g.cell(col::Rate, 1), QString::fromUtf8(c.rate));
    }
}

TEST_F(SalesListsTest, EmptyRangesAndCustomersShowOnlyTheCaption) {
    struct Case {
        const char* mode;
        qint64 from, to;
    };
    // A reversed range, a range with no lines, a customer with no lines and a mode that is no
    // number all read nothing.
    for (const Case& c : {Case{"", day(2024, 4, 4), day(2024, 4, 1)}, Case{"", day(2025, 1, 1), day(2025, 1, 31)},
                          Case{"1003", day(2024, 4, 1), day(2024, 4, 4)}, Case{"abc", day(2024, 4, 1), day(2024, 4, 4)}}) {
        const LoadResult r = load(QString::fromUtf8(c.mode), false, c.from, c.to);
        EXPECT_EQ(r.lines, 0) << c.mode;
        // The totals row keeps only its caption, and the first data row stays empty.
        EXPECT_EQ(cells(g, 1), (QStringList{"", "", "", "【　総　合　計　】", "", "", "", "", "", "", "", "", "", "", "", "",
                                           "", "", ""}));
        EXPECT_EQ(g.cell(col::Item, 2), QString());
    }
}

TEST_F(SalesListsTest, CustomerListHoldsOnlyThatCustomersLines) {
    // Mode 1001 lists the lines whose code is 1001, the ones on 4/3 and 4/4.
    const LoadResult r = load(QStringLiteral("1001"));
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(cells(g, 2, 0, 3), (QStringList{"1", "2024/04/03", "3", "ワッシャー"}));
    EXPECT_EQ(cells(g, 3, 0, 3), (QStringList{"2", "2024/04/04", "4", "調整"}));
    // Amount 30 and cost 110 give profit -80 and a cost rate of 110/30 = 366.66%, cut to 366.6.
    EXPECT_EQ(cells(g, 1, 9, 12), (QStringList{"30", "110", "-80", "366.6"}));
}

TEST_F(SalesListsTest, PerPersonListCellByCell) {
    const LoadResult r = load(QStringLiteral("TANTOU"));
    // Four persons: the line without a header, slip 2's empty person, 佐藤 and 高橋; two fixed rows
    // plus four person rows make six.
    EXPECT_EQ(r.persons, 4);
    EXPECT_EQ(g.FixedRows(), 6);
    // No header and an empty person both show an empty name; they sort first.
    EXPECT_EQ(cells(g, 2), (QStringList{"", "", "", "", "", "", "", "", "", "50.5", "20", "30.5", "60.4", "", "", "", "", "", ""}));
    // Person rows give profit over amount to two places even without rieki: 30.5/50.5 = 60.396%
    // shows as 60.4 and 90/210 = 42.857% as 42.86, while the totals row keeps the cost rate 64.0.
    EXPECT_EQ(cells(g, 3), (QStringList{"", "", "", "", "", "", "", "", "", "210", "120", "90", "42.86", "", "", "", "", "", ""}));
    // 佐藤 sums slips 1 and 3: 1000+250+100+30 = 1380 and 600+150+50+10 = 810.
    EXPECT_EQ(cells(g, 4), (QStringList{"", "", "", "佐藤", "", "", "", "", "", "1380", "810", "570", "41.3", "", "", "", "", "", ""}));
    // Amount 0: no rate, no division by zero.
    EXPECT_EQ(cells(g, 5), (QStringList{"", "", "", "高橋", "", "", "", "", "", "0", "100", "-100", "", "", "", "", "", "", ""}));
    EXPECT_EQ(cells(g, 1, 9, 12), (QStringList{"1640.5", "1050", "590.5", "64.0"}));
    // Lines in person order, numbered from 1 below the person rows.
    const QList<QStringList> lines{{"1", "9", "ナット"}, {"2", "2", "ボルト"}, {"3", "1", "ボルト　"}, {"4", "1", "ナット"},
                                   {"5", "1", "ボルト "},  {"6", "3", "ワッシャー"}, {"7", "4", "調整"}};
    // Columns 0, 2 and 3 are the running number, the slip number and the item.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ((QStringList{g.cell(0, 6 + i), g.cell(2, 6 + i), g.cell(3, 6 + i)}), lines[i]) << i;
}

TEST_F(SalesListsTest, OnePersonWithThreeLines) {
    // Leaves only slip 1's lines, three of them in range, all under 佐藤.
    run("DELETE FROM seq2 WHERE num<>1");
    const LoadResult r = load(QStringLiteral("TANTOU"));
    // Two fixed rows plus the one person row.
    EXPECT_EQ(g.FixedRows(), 3);
    EXPECT_EQ(g.cell(col::Item, 2), QStringLiteral("佐藤"));
    EXPECT_EQ((QStringList{g.cell(0, 3), g.cell(0, 4), g.cell(0, 5)}), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(r.lines, 3);
}

TEST_F(SalesListsTest, ManyPersonsGrowTheGridBeforeTheirFixedRows) {
    // Forty more persons, 担当00 to 担当39, each with one line on 4/2.
    for (int i = 0; i < 40; ++i) {
        slip(100 + i, day(2024, 4, 2), 1001, "田中", QStringLiteral("担当%1").arg(i, 2, 10, QLatin1Char('0')), 0);
        line(100 + i, 1, 1001, day(2024, 4, 2), "品", "", "1", "個", "10", "5", "10", "5", "50");
    }
    setUpGrid(g, 5, titles(), true);  // 7 rows: far fewer than the persons
    const LoadResult r = loadList(&db, g, QStringLiteral("TANTOU"), {day(2024, 4, 1), day(2024, 4, 4)}, false);
    EXPECT_TRUE(r.ok);
    // The 40 new persons plus the four of SetUp, and 40 + 7 lines.
    EXPECT_EQ(r.persons, 44);
    EXPECT_EQ(g.FixedRows(), 46);
    EXPECT_EQ(r.lines, 47);
    // 高橋 stays on the last person row, right above the first line.
    EXPECT_EQ(g.cell(col::Item, 45), QStringLiteral("高橋"));
    EXPECT_EQ(g.cell(0, 46), QStringLiteral("1"));
    // The grid grows to the person rows plus every line, 93 rows.
    EXPECT_EQ(g.RowCount(), 46 + 47);
}

TEST_F(SalesListsTest, AFillShowsItsLinesAsTheyComeAndHoldsTheFileOnlyWhileItReads) {
    // Another installation writing to the shared file, without waiting.
    sqlite3* other = nullptr;
    // Opened through the sqlite library on the fixture's file, apart from db.
    ASSERT_EQ(sqlite3_open(folder.file("selvo.qdb").toUtf8().constData(), &other), SQLITE_OK);
    auto write = [other] { return sqlite3_exec(other, "INSERT INTO seq_bangou VALUES (null, 'dummy')", nullptr, nullptr, nullptr); };
    // Once the fill runs to its end and once it is destroyed halfway; both must release the file.
    for (bool dropped : {false, true}) {
        setUpGrid(g, 10, titles(), true);
        auto fill = std::make_unique<ListFill>(&db, g, QString(), LoadRange{day(2024, 4, 1), day(2024, 4, 4)}, false);
        // Asks for two lines: step returns false while more remain, and the totals stay empty
        // until the end.
        EXPECT_FALSE(fill->step(0, 2));
        EXPECT_EQ(fill->linesRead(), 2);
        EXPECT_EQ(cells(g, 3, 0, 3), (QStringList{"2", "2024/04/01", "1", "ナット"}));
        EXPECT_EQ(g.cell(col::Item, 4), QString());  // not read yet
        EXPECT_EQ(g.cell(col::Amount, 1), QString());
        // An open read keeps others from writing the file.
        EXPECT_EQ(write(), SQLITE_BUSY);
        if (dropped) {
            // Dropped halfway (the window closed): the statement goes, the lines read stay
            // without totals.
            fill.reset();
            EXPECT_EQ(g.cell(col::Item, 3), QStringLiteral("ナット"));
            EXPECT_EQ(g.cell(col::Amount, 1), QString());
        } else {
            // Called without a count, step reads the rest here and returns true once the totals
            // are written.
            EXPECT_TRUE(fill->step(0));
            EXPECT_EQ(fill->result().lines, 7);
            EXPECT_EQ(g.cell(col::Amount, 1), QStringLiteral("1640.5"));
        }
        // Either way the read is over, so the other connection can write again.
        EXPECT_EQ(write(), SQLITE_OK);
    }
    sqlite3_close(other);
}

TEST_F(SalesListsTest, AFailedQueryLeavesTheSetUpGrid) {
    // Without the lines table the query fails at once.
    run("DROP TABLE seq2");
    testsupport::ScriptedDialogs dlg;
    // The error must come up as a dialog with this text.
    dlg.expect(QStringLiteral("SQL Error(001)"));
    const LoadResult r = load(QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(g.cell(col::Amount, 1), QString());
    // The set-up caption stays in the totals row.
    EXPECT_EQ(g.cell(col::Item, 1), kTotalCaption);
}

TEST_F(SalesListsTest, ALineThatCannotBeReadStopsTheFill) {
    line(50, 1, 999, day(2024, 4, 3), "壊れ", "", "1", "", "", "", "1", "1", "");
    run("UPDATE seq2 SET sdate=sdate+0.5 WHERE num=50");
    testsupport::ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("データの読込みができませんでした。"));
    const LoadResult r = load(QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.lines, 6);  // the lines before it stay
    // Row 7 holds the sixth line, the last one read.
    EXPECT_EQ(g.cell(col::Item, 7), QStringLiteral("ワッシャー"));
    EXPECT_EQ(g.cell(col::Amount, 1), QString());  // no sums
}

TEST(SalesRates, PersonRateAndSumRate) {
    struct Case {
        const char* profit;
        const char* amount;
        const char* rate;
    };
    // Person rate is profit over amount times 100 to two places, with trailing zeros and a leading
    // zero dropped: 1/200 gives .5 and 1/3 gives 33.33. A zero or empty profit or amount gives an
    // empty rate, while -50/100 gives -50.
    for (const Case& c : {Case{"1", "200", ".5"}, Case{"570", "1380", "41.3"}, Case{"90", "210", "42.86"},
                          Case{"0", "100", ""}, Case{"", "100", ""}, Case{"-100", "0", ""}, Case{"100", "", ""},
                          Case{"-50", "100", "-50"}, Case{"1", "3", "33.33"}})
        EXPECT_EQ(personRate(QString::fromUtf8(c.profit), QString::fromUtf8(c.amount)), QString::fromUtf8(c.rate))
            << c.profit << "/" << c.amount;
    // sumRate gives cost over amount, or with rieki profit over amount: 600/1000 is 60 and
    // 400/1000 is 40.
    EXPECT_EQ(sumRate(Money::fromInt(1000), Money::fromInt(600), false), QStringLiteral("60"));
    EXPECT_EQ(sumRate(Money::fromInt(1000), Money::fromInt(600), true), QStringLiteral("40"));
    // Amount 0 gives no rate.
    EXPECT_EQ(sumRate(Money::fromInt(0), Money::fromInt(600), false), QString());
    EXPECT_EQ(sumRate(Money::fromInt(1000), Money::fromInt(1100), true), QString());  // a loss
}

TEST(SalesTrim2, FullWidthSpacesThenBlanks) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"", ""}, Case{"　ボルト　", "ボルト"}, Case{"ボルト　 ", "ボルト　"}, Case{" 　ボルト", "　ボルト"},
                          Case{"　 ボルト \t", "ボルト"}, Case{"ボ　ルト　　", "ボ　ルト"}, Case{"　　", ""}})
        EXPECT_EQ(Trim2(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(SalesListsTest, ItemTotalsGroupByTrimmedItemShapeAndTax) {
    load(QString());
    StringGrid h(col::Count, 4);
    h.setRowCells(0, g.rowCells(0));
    h.setRowCells(1, g.rowCells(1));
    EXPECT_EQ(HIN_KEI(g, h), 5);
    // A group is its first line with the sums of quantity, amount and cost: the profit and
    // the rate stay the first line's.
    const QList<QStringList> groups{
        {"1", "2024/04/01", "1", "ボルト", "M8", "10", "本", "100", "60", "1100", "650", "400", "60", "999", "山田商店", "外税", "佐藤", "", ""},
        {"2", "2024/04/01", "1", "ナット", "", "5", "個", "50", "30", "250", "150", "100", "60", "999", "山田商店", "外税", "佐藤", "", ""},
        {"3", "2024/04/02", "2", "ボルト", "M8", "2", "本", "105", "60", "210", "120", "90", "57.1", "999", "鈴木工業", "内税", "", "", ""},
        {"4", "2024/04/02", "9", "ナット", "", "1", "個", "50.5", "20", "50.5", "20", "30.5", "39.6", "1002", "", "非税", "", "", ""},
        {"5", "2024/04/04", "4", "調整", "", "1", "式", "0", "100", "0", "100", "-100", "", "1001", "田中", "外税", "高橋", "", ""},
    };
    // The merged ボルト group shows the trimmed item, quantity 10+0, amount 1000+100 = 1100 and cost
    // 600+50 = 650, with profit 400 kept from its first line.
    for (int i = 0; i < groups.size(); ++i) EXPECT_EQ(cells(h, 2 + i), groups[i]) << "group " << i;
    // The two copied fixed rows plus five groups.
    EXPECT_EQ(h.RowCount(), 7);
    // Whatever "[利益率]=" says, the group keeps its first line's stored rate.
    load(QString(), true);
    HIN_KEI(g, h);
    EXPECT_EQ(h.cell(col::Rate, 2), QStringLiteral("60"));
    EXPECT_EQ(h.cell(col::Rate, 4), QStringLiteral("57.1"));
}

TEST_F(SalesListsTest, ItemTotalsOfThePerPersonListSkipThePersonRows) {
    load(QStringLiteral("TANTOU"));
    StringGrid h(col::Count, 4);
    // Still five groups, as in the plain list; the four person rows add none.
    EXPECT_EQ(HIN_KEI(g, h), 5);
    EXPECT_EQ(h.cell(col::Item, 2), QStringLiteral("ナット"));
    EXPECT_EQ(h.cell(col::Tax, 2), QStringLiteral("非税"));
}

TEST_F(SalesListsTest, SortsKeepFixedRowsAndRenumber) {
    load(QStringLiteral("TANTOU"));
    // Sorting by code leaves the title, totals and person rows in place.
    sortLines(g, SortKind::Code);
    EXPECT_EQ(g.cell(col::Item, 4), QStringLiteral("佐藤"));
    QStringList codes, numbers;
    for (int r = 6; r < 13; ++r) {
        codes << g.cell(col::Code, r);
        numbers << g.cell(col::No, r);
    }
    // Codes compare as texts, so 999 comes after 1002.
    EXPECT_EQ(codes, (QStringList{"1001", "1001", "1002", "999", "999", "999", "999"}));
    // Running numbers are rewritten in the new order.
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ((QStringList{g.cell(col::Person, 6), g.cell(col::Person, 7)}), (QStringList{"高橋", "佐藤"}));  // kanji in the Japanese order (高 before 佐)
    sortLines(g, SortKind::Date);
    // By date the lines run from 4/01 at row 6 to 4/04 at row 12.
    EXPECT_EQ(g.cell(col::Date, 6), QStringLiteral("2024/04/01"));
    EXPECT_EQ(g.cell(col::Date, 12), QStringLiteral("2024/04/04"));
}

// The same cells held as stored texts, the way a grid without a row source keeps them.
void storedCopy(const StringGrid& g, StringGrid& c) {
    c.setColCount(g.ColCount());
    c.setRowCount(g.RowCount());
    c.setFixedRows(g.FixedRows());
    // setRowCells stores each row's texts, so every row of the copy is stored, unlike the compact
    // line rows of a loaded grid.
    for (int r = 0; r < g.RowCount(); ++r) c.setRowCells(r, g.rowCells(r));
}

QList<QStringList> allRows(const StringGrid& g) {
    QList<QStringList> out;
    for (int r = 0; r < g.RowCount(); ++r) out << g.rowCells(r);
    return out;
}

TEST_F(SalesListsTest, OddStoredValuesShowAsTheyAreStored) {
    // A real quantity, whole numbers beyond 30 bits both ways, a text in a number column,
    // NULLs and an empty item.
    slip(20, day(2024, 4, 10), 1003, "大口", "佐藤", 0);
    line(20, 1, 1003, day(2024, 4, 10), "大型機械", "", "2.5", "台", "abc", "-700000000", "1234567890123",
         "-700000000", "12.25");
    line(20, 2, 1003, day(2024, 4, 10), "", "", "1", "", "1", "1", "536870912", "-536870913", "");
    run("UPDATE seq2 SET tani=NULL, ritu=NULL, sunpou=NULL WHERE num=20 AND gyo=1");
    const LoadResult r = load(QString(), false, day(2024, 4, 10), day(2024, 4, 10));
    EXPECT_EQ(r.lines, 2);
    // Profit is amount minus cost, 1234567890123 - (-700000000) = 1235267890123; the text abc
    // stays as stored and the NULLs show empty.
    EXPECT_EQ(cells(g, 2), (QStringList{"1", "2024/04/10", "20", "大型機械", "", "2.5", "", "abc", "-700000000",
                                       "1234567890123", "-700000000", "1235267890123", "", "1003", "大口", "外税",
                                       "佐藤", "", ""}));
    // 536870912 - (-536870913) = 1073741825.
    EXPECT_EQ(cells(g, 3), (QStringList{"2", "2024/04/10", "20", "", "", "1", "", "1", "1", "536870912", "-536870913",
                                       "1073741825", "", "1003", "大口", "外税", "佐藤", "", ""}));
    // Totals: 1234567890123 + 536870912 = 1235104761035, -700000000 - 536870913 = -1236870913, and
    // their difference 1236341631948.
    EXPECT_EQ(cells(g, 1, 9, 11), (QStringList{"1235104761035", "-1236870913", "1236341631948"}));
}

TEST_F(SalesListsTest, RowsAddedAfterALoadAndAfterANewSetUpAreEmpty) {
    load(QString());
    // The lines are read from their compact rows, not stored as texts.
    EXPECT_FALSE(g.rowStored(2));
    EXPECT_TRUE(g.rowStored(1));
    const int rows = g.RowCount();
    g.setRowCount(rows + 3);
    // Rows added after a load come up empty, without a running number.
    EXPECT_EQ(cells(g, rows + 2), QStringList(col::Count));
    // The loaded lines above keep their cells.
    EXPECT_EQ(g.cell(col::Item, 8), QStringLiteral("調整"));
    // A new set-up forgets the lines: the rows it keeps and the rows added later are empty.
    setUpGrid(g, 2, titles(), true);
    g.setRowCount(12);
    // Row 3 is one of the two rows the set-up made, so it keeps its running number 2.
    EXPECT_EQ(cells(g, 3), (QStringList{"2", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(cells(g, 8), QStringList(col::Count));
}

TEST_F(SalesListsTest, SortsAndItemTotalsOfLoadedRowsEqualThoseOfStoredTexts) {
    // Lines in many orders and groups, some sharing keys, to show the sorts stable.
    for (int i = 0; i < 30; ++i) {
        // i = 4 gives a slip on 4/1 for customer 1004, person 佐藤 and zeisyori 1; codes, dates,
        // persons and items repeat so that many lines share sort keys.
        slip(200 + i, day(2024, 4, 1 + i % 4), 1000 + i % 7, "顧客", i % 3 ? QStringLiteral("佐藤") : QStringLiteral("高橋"), i % 3);
        line(200 + i, 1, 1000 + i % 7, day(2024, 4, 1 + i % 4), i % 2 ? QStringLiteral("ボルト　") : QStringLiteral("ナット"),
             i % 5 ? QStringLiteral("M8") : QString(), QString::number(i % 4), "本", "10", "6", QString::number(10 * i),
             QString::number(6 * i), "60");
    }
    for (const char* mode : {"", "TANTOU"}) {
        for (SortKind kind : {SortKind::Item, SortKind::Code, SortKind::Date}) {
            load(QString::fromUtf8(mode));
            StringGrid plain;
            storedCopy(g, plain);
            sortLines(g, kind);
            sortLines(plain, kind);
            // Sorting keeps the loaded line rows compact.
            EXPECT_FALSE(g.rowStored(g.FixedRows()));
            // Equal rows after sorting both grids means compact rows sort, ties included, the same
            // as stored texts.
            EXPECT_EQ(allRows(g), allRows(plain)) << mode << " sort " << int(kind);
            StringGrid h(col::Count, 4), hp(col::Count, 4);
            EXPECT_EQ(HIN_KEI(g, h), HIN_KEI(plain, hp));
            EXPECT_EQ(allRows(h), allRows(hp)) << mode << " sort " << int(kind);
        }
    }
}

// Thousands of lines over several blocks of the compact rows, of slips whose lines interleave
// by date, some without a header, a person or a value, read a few hundred at a time: every
// cell, the last line and the totals equal what the statement gives read as texts.
TEST_F(SalesListsTest, ManyLinesReadInPartsEqualTheStatementCellByCell) {
    run("DELETE FROM seq1");
    run("DELETE FROM seq2");
    // One transaction around all the inserts.
    run("BEGIN");
    const QStringList items{"ボルト", "ボルト　", "ナット", "ワッシャー", "座金 ", "", "調整"};
    const QStringList persons{"佐藤", "高橋", "鈴木", ""};
    int lines = 0;
    for (int s = 1; s <= 2000; ++s) {
        // Slip dates spread over 5/1 to 5/23, and line dates reach 5/24; s = 1 gives 5/8, code
        // 1001, person 高橋 and two lines.
        const qint64 date = day(2024, 5, 1) + (s * 7) % 23;
        const qint64 code = 1000 + s % 37;
        // Every 13th slip has a NULL person, and every 97th gets no header at all.
        const QVariant person = s % 13 == 0 ? QVariant() : QVariant(persons[s % 4]);
        if (s % 97 != 0) slip(s, date, code, QStringLiteral("顧客%1").arg(code), person, s % 3);
        for (int gyo = 1; gyo <= 1 + s % 11; ++gyo, ++lines) {
            // Some lines of a slip fall on the next day, some carry another customer's code.
            const qint64 sdate = gyo % 5 == 4 ? date + 1 : date;
            const qint64 skcode = gyo == 7 ? code + 1 : code;
            // k = s*31+gyo picks the values: s = 1, gyo = 1 gives k = 32, item 座金 , no shape,
            // quantity 2, price 132, cost price 64, amount 264, cost 32 and rate 32.
            const int k = s * 31 + gyo;
            line(s, gyo, skcode, sdate, items[k % items.size()], k % 4 ? QStringLiteral("M%1").arg(k % 9) : QString(),
                 QString::number(k % 5), "本", k % 17 ? QString::number(100 + k % 50) : QStringLiteral("50.5"),
                 QString::number(60 + k % 7), QString::number((k % 5) * (100 + k % 50)), QString::number(k % 300),
                 QString::number(k % 90));
        }
    }
    // About one line in 19 gets a NULL rate and unit.
    run("UPDATE seq2 SET ritu=NULL, tani=NULL WHERE (num + gyo) % 19 = 0");
    // Some amounts pass 10^9, beyond 30 bits.
    run("UPDATE seq2 SET skin=skin+1000000000 WHERE num % 250 = 0 AND gyo = 1");
    run("COMMIT");
    const qint64 from = day(2024, 5, 3), to = day(2024, 5, 20);
    store::SqlTable ref;
    // The reference holds the same lines with their slip's name, tax and person, in date, slip and
    // line order, read as plain texts.
    ASSERT_TRUE(db.query(QStringLiteral(
        "SELECT seq2.num, seq2.sdate, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, seq2.gentan, "
        "seq2.skin, seq2.genka, (seq2.skin - seq2.genka), seq2.ritu, seq2.skcode, seq1.name1, CASE WHEN "
        "seq1.zeisyori='0' THEN '外税' WHEN seq1.zeisyori='1' THEN '内税' ELSE '非税' END, seq1.tanto FROM seq2 "
        "LEFT JOIN seq1 ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? ORDER BY seq2.sdate, seq2.num, "
        "seq2.gyo"), ref, {from, to}));
    // Over 8192 lines in range, and fewer than all lines written, so the range drops some.
    ASSERT_GT(ref.RowCount(), 2 * 4096);
    ASSERT_LT(ref.RowCount(), lines);

    setUpGrid(g, 10, titles(), true);
    ListFill fill(&db, g, QString(), {from, to}, false);
    int slices = 0;
    while (!fill.step(0, 700)) ++slices;
    // At 700 lines a step, over 8192 lines take at least 12 steps before the last one returns
    // true.
    EXPECT_GT(slices, 10);
    EXPECT_TRUE(fill.result().ok);
    EXPECT_EQ(fill.result().lines, ref.RowCount());
    Money amount, cost;
    for (int i = 0; i < ref.RowCount(); ++i) {
        // Expected cells: running number, date, slip number, then the reference's item-to-person
        // columns, then two empty ones.
        QStringList want{QString::number(i + 1), daynum::toDate(ref.text(i, 1).toLongLong()).toString("yyyy/MM/dd"),
                         ref.text(i, 0)};
        for (int c = 2; c < 16; ++c) want << ref.text(i, c);
        want << QString() << QString();
        ASSERT_EQ(cells(g, 2 + i), want) << "line " << i;
        // The totals are summed from the reference texts with the same money type.
        amount += cellMoney(ref.text(i, 8));
        cost += cellMoney(ref.text(i, 9));
    }
    // The row after the last line is left empty.
    EXPECT_EQ(cells(g, 2 + ref.RowCount()), QStringList(col::Count));
    EXPECT_EQ(cells(g, 1, 9, 11), (QStringList{amount.toString(), cost.toString(), (amount - cost).toString()}));

    // The per-person list made from the same lines: the person rows as the grouped statement
    // gives them, then the lines in person order.
    store::SqlTable people, byPerson;
    // NULL persons form one group, and it sorts first.
    ASSERT_TRUE(db.query(QStringLiteral(
        "SELECT SUM(seq2.skin), SUM(seq2.genka), SUM(seq2.skin)-SUM(seq2.genka), seq1.tanto FROM seq2 LEFT JOIN seq1 "
        "ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? GROUP BY seq1.tanto ORDER BY seq1.tanto"),
        people, {from, to}));
    ASSERT_TRUE(db.query(QStringLiteral("SELECT seq2.num, seq2.gyo, seq2.sdate FROM seq2 LEFT JOIN seq1 ON "
                                        "seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? ORDER BY seq1.tanto, "
                                        "seq2.sdate, seq2.num, seq2.gyo"),
                         byPerson, {from, to}));
    setUpGrid(g, 10, titles(), true);
    ListFill personFill(&db, g, QStringLiteral("TANTOU"), {from, to}, false);
    while (!personFill.step(0, 900)) {
    }
    // Every group of the statement, the NULL one included, gives a person row.
    ASSERT_EQ(personFill.result().persons, people.RowCount());
    // Lines start right below the person rows.
    const int first = 2 + people.RowCount();
    EXPECT_EQ(g.FixedRows(), first);
    for (int p = 0; p < people.RowCount(); ++p)
        EXPECT_EQ((QStringList{g.cell(col::Item, 2 + p), g.cell(col::Amount, 2 + p), g.cell(col::Cost, 2 + p),
                               g.cell(col::Profit, 2 + p)}),
                  (QStringList{people.text(p, 3), people.text(p, 0), people.text(p, 1), people.text(p, 2)}))
            << "person " << p;
    ASSERT_EQ(personFill.result().lines, byPerson.RowCount());
    for (int i = 0; i < byPerson.RowCount(); ++i)
        ASSERT_EQ((QStringList{g.cell(col::No, first + i), g.cell(col::Num, first + i), g.cell(col::Date, first + i)}),
                  (QStringList{QString::number(i + 1), byPerson.text(i, 0),
                               daynum::toDate(byPerson.text(i, 2).toLongLong()).toString("yyyy/MM/dd")}))
            << "line " << i;
    // The per-person list shows the same totals as the plain one.
    EXPECT_EQ(cells(g, 1, 9, 11), (QStringList{amount.toString(), cost.toString(), (amount - cost).toString()}));
}

TEST(SalesFiles, WidthFilesAndRememberedWidths) {
    testsupport::TempFolder dir;
    QByteArray b;
    // Six 32-bit little-endian widths, one of them -1.
    for (int w : {30, -1, 10, 300, 800, 45}) {
        char buf[4];
        qToLittleEndian<qint32>(w, buf);
        b.append(buf, 4);
    }
    QFile f(dir.file("SYUUKEI2_2_CELL.IXI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    // Written under an upper-case name and read under a lower-case one, the file is still found.
    const auto stored = readWidthFile(dir.slashed(), QStringLiteral("syuukei2_2_cell.ixi"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (QList<int>{30, -1, 10, 300, 800, 45}));
    const QList<int> current{40, 70, 50, 305, 155, 60, 40};
    // The result has one width per current column; the last column, which the file lacks, keeps
    // its current 40.
    EXPECT_EQ(itemWidthsFromFile(*stored, current, 1000), (QList<int>{35, -1, -1, 300, 155, 45, 40}));
    // A file that is not there gives no widths.
    EXPECT_FALSE(readWidthFile(dir.slashed(), QStringLiteral("syuukei2_cell.ixi")));

    StringGrid g(4, 2);
    for (int c = 0; c < 4; ++c) g.setColWidth(c, 10 * (c + 1));
    g.setColWidth(2, -1);
    // Each width is followed by a tab, -1 included.
    EXPECT_EQ(widthsText(g), QStringLiteral("10\t20\t-1\t40\t"));
    // x is no number and gives -1; column 3 has no entry and keeps its 40.
    applyWidthsText(g, QStringLiteral("5\tx\t7\t"));
    EXPECT_EQ((QList<int>{g.colWidth(0), g.colWidth(1), g.colWidth(2), g.colWidth(3)}), (QList<int>{5, -1, 7, 40}));
}

TEST(SalesFiles, PeriodAndGeometryFiles) {
    testsupport::TempFolder dir;
    // No period file yet, so no period.
    EXPECT_FALSE(readPeriod(dir.slashed()));
    ASSERT_TRUE(writePeriod(dir.slashed(), QDate(2024, 4, 1), QDate(2024, 4, 30)));
    QFile f(dir.file("DATE2.ixi"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Two 8-byte little-endian doubles, the first being the start's day number.
    EXPECT_EQ(b.size(), 16);
    double first;
    const quint64 bits = qFromLittleEndian<quint64>(b.constData());
    std::memcpy(&first, &bits, 8);
    EXPECT_EQ(first, double(day(2024, 4, 1)));
    const auto p = readPeriod(dir.slashed());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first, QDate(2024, 4, 1));
    EXPECT_EQ(p->second, QDate(2024, 4, 30));

    // The work area the geometry must fit into.
    const QSize wa(1280, 1000);
    Geometry start{5, 5, 500, 400, 300, 200};
    EXPECT_EQ(readGeometry(dir.slashed(), start, wa, 30), (Geometry{0, 0, 1280, 1000, 300, 200}));
    ASSERT_TRUE(writeGeometry(dir.slashed(), Geometry{-5, 1200, 900, 1100, 2000, 1200}));
    // Written values outside the 1280 by 1000 area come back inside it: x -5 becomes 0, height
    // 1100 becomes 1000 and 2000 becomes 1280.
    EXPECT_EQ(readGeometry(dir.slashed(), start, wa, 30), (Geometry{0, 380, 900, 1000, 1280, 970}));
}

}  // namespace
