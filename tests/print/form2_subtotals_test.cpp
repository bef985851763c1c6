// The grid side of form No. 2: category check, subtotal lines, the last-line rules and the
// page total.
#include <gtest/gtest.h>

#include "platform/string_grid.h"
#include "print/form2.h"
#include "print_support.h"

namespace {

// A slip grid of 12 columns: title row, one row per (category, amount) and `empty` empty rows.
GridRows grid(const QList<QPair<QString, QString>>& lines, int empty = 3) {
    // Row 0 is an all-empty title row; each line sets column 0 to its row number, column 1 to the
    // category, column 2 to the item "品n" and column 9 to the amount, and each empty row carries
    // only its number.
    GridRows g;
    g << QStringList(QList<QString>(12));
    int r = 1;
    for (const auto& l : lines) {
        QStringList cells(QList<QString>(12));
        cells[0] = QString::number(r);
        cells[1] = l.first;
        cells[2] = QStringLiteral("品%1").arg(r);
        cells[9] = l.second;
        g << cells;
        ++r;
    }
    for (int i = 0; i < empty; ++i) {
        QStringList cells(QList<QString>(12));
        cells[0] = QString::number(r++);
        g << cells;
    }
    return g;
}

// Rows 1.. of a grid as "category:item:amount"; an empty row as "-".
QStringList shape(const GridRows& g) {
    QStringList out;
    for (int r = 1; r < g.size(); ++r) {
        const QStringList& c = g[r];
        bool empty = true;
        // Column 0 is skipped, so a numbered empty row still reads "-"; a subtotal row reads
        // "計::sum" because its column 2 is empty.
        for (int i = 1; i < c.size(); ++i)
            if (!c[i].isEmpty()) empty = false;
        out << (empty ? QStringLiteral("-") : c[1] + ':' + c[2] + ':' + c[9]);
    }
    return out;
}

}  // namespace

// The first case traced: A's 100 + 200 close at 計 300; B's 300 and the uncategorized 400 make 計
// 700; the last A gives 計 500. Subtotal rows are inserted rather than written into the empty rows,
// so 5 lines and 3 empty rows come back as 11 rows.
TEST(Form2Subtotals, SubtotalLineAfterEveryCategoryGroup) {
    const struct {
        const char* name;
        QList<QPair<QString, QString>> lines;
        QStringList want;
    } cases[] = {
        {"A A B (none) A",
         {{"A", "100"}, {"A", "200"}, {"B", "300"}, {"", "400"}, {"A", "500"}},
         {"A:品1:100", "A:品2:200", "計::300", "B:品3:300", ":品4:400", "計::700", "A:品5:500", "計::500", "-", "-", "-"}},
        {"a line without category before the first category belongs to no group",
         {{"", "100"}, {"A", "200"}, {"A", "300"}},
         {":品1:100", "A:品2:200", "A:品3:300", "計::500", "-", "-", "-"}},
        {"a one-line group gets its own subtotal",
         {{"A", "1"}, {"A", "2"}, {"B", "40"}},
         {"A:品1:1", "A:品2:2", "計::3", "B:品3:40", "計::40", "-", "-", "-"}},
        {"\\ ends the grouped part",
         {{"A", "1"}, {"A", "2"}, {"\\", "5"}, {"B", "7"}},
         {"A:品1:1", "A:品2:2", "計::3", "\\:品3:5", "B:品4:7", "-", "-", "-"}},
        {"# ends it too",
         {{"A", "1"}, {"#", "5"}, {"B", "7"}, {"C", "9"}},
         {"A:品1:1", "計::1", "#:品2:5", "B:品3:7", "C:品4:9", "-", "-", "-"}},
        {"a first line marked \\ gives one subtotal of 0",
         {{"\\", "5"}, {"A", "7"}, {"B", "9"}},
         {"計::0", "\\:品1:5", "A:品2:7", "B:品3:9", "-", "-", "-"}},
        {"@ counts into the group in progress",
         {{"A", "100"}, {"@", "50"}, {"B", "10"}},
         {"A:品1:100", "@:品2:50", "計::150", "B:品3:10", "計::10", "-", "-", "-"}},
        {"decimals, negatives and cells that are no number",
         {{"A", "0.5"}, {"A", "0.25"}, {"B", "-300"}, {"B", "abc"}, {"C", ""}},
         {"A:品1:0.5", "A:品2:0.25", "計::0.75", "B:品3:-300", "B:品4:abc", "計::-300", "C:品5:", "計::0", "-", "-", "-"}},
        {"a category of one blank is a category",
         {{" ", "1"}, {"A", "2"}},
         {" :品1:1", "計::1", "A:品2:2", "計::2", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GridRows in = grid(c.lines);
        const GridRows out = SYOKEI_MAKE(in);
        EXPECT_EQ(shape(out), c.want);
        // shape leaves out the title row, hence the 1 + in the row count.
        EXPECT_EQ(out.size(), 1 + c.want.size());
        // A subtotal line holds nothing but "計" and its sum; every row keeps 12 cells.
        for (int r = 1; r < out.size(); ++r) {
            ASSERT_EQ(out[r].size(), 12) << r;
            if (out[r][1] != QStringLiteral("計")) continue;
            for (int col = 0; col < 12; ++col) {
                if (col == 1 || col == 9) continue;
                EXPECT_TRUE(out[r][col].isEmpty()) << r << "/" << col;
            }
        }
    }
}

// With no empty rows left, the closing subtotal is still added, so two lines grow into four rows.
TEST(Form2Subtotals, FullGridAppendsTheLastSubtotal) {
    const GridRows in = grid({{"A", "1"}, {"B", "2"}}, 0);
    const GridRows out = SYOKEI_MAKE(in);
    EXPECT_EQ(shape(out), QStringList({"A:品1:1", "計::1", "B:品2:2", "計::2"}));
}

// Lines whose category is "", "@", "\\" or "#" do not count; any other category, even a single
// blank or "計", does. Each case is checked both on the row list and on a StringGrid filled from
// it.
TEST(Form2Subtotals, CategoryCheck) {
    const struct {
        QList<QPair<QString, QString>> lines;
        bool want;
    } cases[] = {
        {{{"", "1"}, {"@", "1"}, {"\\", "1"}, {"#", "1"}}, false},
        {{}, false},
        {{{"", "1"}, {"A", "1"}}, true},
        {{{" ", "1"}}, true},  // blanks are not trimmed
        {{{"@", "1"}, {"計", "1"}}, true},
        {{{"#", "1"}, {"B", "1"}}, true},  // the check looks at every line
    };
    for (const auto& c : cases) {
        const GridRows g = grid(c.lines);
        EXPECT_EQ(RUI_CHK(g), c.want) << shape(g).join(' ').toStdString();
        // StringGrid is built as columns by rows, giving the same 12 cells per row as the list.
        StringGrid sg(12, int(g.size()));
        for (int r = 0; r < g.size(); ++r) sg.setRowCells(r, g[r]);
        EXPECT_EQ(RUI_CHK(sg), c.want);
    }
    // The title row is not a line.
    GridRows titled = grid({{"", "1"}});
    // A category placed in row 0 is ignored, because the check starts at row 1.
    titled[0][1] = QStringLiteral("類");
    EXPECT_FALSE(RUI_CHK(titled));
}

// SGD starts at 3 columns by 20 rows with stale text at column 2, row 15; afterwards it has
// exactly 12 columns and 8 rows (title, A, 計 100, B, 計 50 and SG1's three empty rows), so nothing
// old is left. cell takes the column before the row.
TEST(Form2Subtotals, HiddenGridIsRebuiltWhole) {
    StringGrid SG1(12, 6);
    SG1.setRowCells(0, {"", "類", "品名"});
    SG1.setRowCells(1, {"1", "A", "鉛筆", "", "", "1", "本", "100", "", "100"});
    SG1.setRowCells(2, {"2", "B", "消しゴム", "", "", "1", "個", "50", "", "50"});
    StringGrid SGD(3, 20);
    SGD.setCell(2, 15, QStringLiteral("古い内容"));
    EXPECT_TRUE(SYOKEI_MAKE(SG1, SGD));
    EXPECT_EQ(SGD.ColCount(), 12);
    EXPECT_EQ(SGD.RowCount(), 8);
    EXPECT_EQ(SGD.rowCells(0), SG1.rowCells(0));
    EXPECT_EQ(SGD.rowCells(1), SG1.rowCells(1));
    EXPECT_EQ(SGD.cell(1, 2), QStringLiteral("計"));
    EXPECT_EQ(SGD.cell(9, 2), QStringLiteral("100"));
    EXPECT_EQ(SGD.rowCells(3), SG1.rowCells(2));
    EXPECT_EQ(SGD.cell(9, 4), QStringLiteral("50"));
    // The empty rows come back as twelve empty cells each, column 0 included.
    for (int r = 5; r < 8; ++r) EXPECT_EQ(SGD.rowCells(r), QStringList(QList<QString>(12))) << r;
    // SG1 is left as it was.
    EXPECT_EQ(SG1.RowCount(), 6);
    EXPECT_EQ(SG1.cell(1, 2), QStringLiteral("B"));
}

TEST(Form2Subtotals, LastLineRules) {
    // One line and then three empty rows, so rows 2 to 4 are empty; both functions count from row
    // 1 and return 0 when no row qualifies.
    GridRows g = grid({{"", "1"}}, 3);
    EXPECT_EQ(form2::lastLine(g), 1);
    EXPECT_EQ(form2::lastFilledRow(g), 1);
    // A rate alone (column 11) leaves a run of eleven commas: not a line for the row-line
    // rule, but a filled row for the other.
    g[3][11] = QStringLiteral("25.0");
    EXPECT_EQ(form2::lastLine(g), 1);
    EXPECT_EQ(form2::lastFilledRow(g), 3);
    // A unit alone makes a line.
    g[3][6] = QStringLiteral("個");
    EXPECT_EQ(form2::lastLine(g), 3);
    EXPECT_EQ(form2::lastLine(grid({}, 3)), 0);
    EXPECT_EQ(form2::lastFilledRow(grid({}, 3)), 0);
}

// As the cases show, 20 lines fit one page, 21 need two, and each further 29 lines add one (49 →
// 2, 50 → 3, 78 → 3, 79 → 4). With HIKAZEI set the first page takes 22. Zero lines still make one
// page, and the three empty rows that grid appends are not counted.
TEST(Form2Subtotals, PageTotal) {
    SlipPrintData d;
    const struct {
        int lines;
        bool hika;
        int pages;
    } cases[] = {
        {20, false, 1}, {21, false, 2}, {49, false, 2}, {50, false, 3}, {78, false, 3}, {79, false, 4},
        {22, true, 1},  {23, true, 2},  {0, false, 1},
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QString>> lines;
        for (int i = 0; i < c.lines; ++i) lines << QPair<QString, QString>(QString(), "1");
        // Both flags are set on every pass, so the shared d carries nothing from one case into the
        // next.
        d.HIKAZEI = c.hika;
        d.SOTOZEI = !c.hika;
        EXPECT_EQ(form2::pageTotal(d, grid(lines)), c.pages) << c.lines << (c.hika ? " 非課税" : "");
    }
}

// Only these combinations are pinned: the four flags give "13", adding SEIKYUU and HIKAE gives
// "1234", and HATYUU alone gives an empty string.
TEST(Form2Subtotals, KindsOfFormTwo) {
    SlipPrintData d;
    d.NOUHIN = d.JURYOU = d.HATYUU = d.IRAI = true;
    EXPECT_EQ(form2::kinds(d), QStringLiteral("13"));
    d.SEIKYUU = d.HIKAE = true;
    EXPECT_EQ(form2::kinds(d), QStringLiteral("1234"));
    SlipPrintData none;
    none.HATYUU = true;
    EXPECT_EQ(form2::kinds(none), QString());
}
