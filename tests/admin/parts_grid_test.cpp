// The parts grid's cells: the rate, the row commands and their 301-row limit, the column
// widths file and a part copied into the slip.
#include <gtest/gtest.h>

#include "admin/parts_grid.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "temp_folder.h"

using namespace partsgrid;

namespace {
// Rows numbered as the grid shows them.
void numbered(StringGrid& g) {
    // Row 0 is the title line, so numbering starts at 1 and row r gets r in column 0; a 31-row
    // grid shows 1 to 30.
    for (int r = 1; r < g.RowCount(); ++r) g.setCell(0, r, QString::number(r));
}
}  // namespace

TEST(PartsGrid, Rate) {
    const struct {
        const char* tanka;
        const char* gentan;
        const char* rate;
    } cases[] = {
        {"1000", "333", "33.3"}, {"100", "50", "50"}, {"100", "1500", ""}, {"0", "50", ""}, {"100", "0", ""},
        {"-", "5", ""},          {".", "5", ""},       {"100", "-", ""},   {"1a5", "5", ""}, {"5-", "5", ""},
        {"-100", "-50", "50"},   {"", "5", ""},        {"12.5", "5", "40"}, {"1.2.3", "1", ""},
    };
    // Each case is 原単価 over 単価 in percent: 333 of 1000 gives 33.3, 5 of 12.5 gives 40, -50 of -100
    // gives 50; a zero on either side, 1500 of 100, or a side that fails isNumber gives an empty
    // rate.
    for (const auto& c : cases)
        EXPECT_EQ(rateOf(QString::fromUtf8(c.tanka), QString::fromUtf8(c.gentan)), QString::fromUtf8(c.rate))
            << c.tanka << " " << c.gentan;
    EXPECT_TRUE(isNumber("-5"));
    EXPECT_TRUE(isNumber("12.5"));
    EXPECT_FALSE(isNumber("-"));
    // The rate is the only cell that an impossible rate empties.
    StringGrid g(12, 31);
    numbered(g);
    g.setRowCells(1, {"1", "", "x", "", "", "2", "", "0", "5", "10", "10", "99"});
    // Column 7 (単価) holds 0 against 5 in column 8 (原単価), so the 99 in column 11 goes while columns
    // 9 and 10 keep their 10s.
    SG2_GENKARITU(g, 1);
    EXPECT_EQ(g.rowCells(1), (QStringList{"1", "", "x", "", "", "2", "", "0", "5", "10", "10", ""}));
}

TEST(PartsGrid, InsertDeleteAndTheLimit) {
    StringGrid g(12, 31);
    numbered(g);
    g.setCell(2, 1, "a");
    g.setCell(2, 2, "b");
    g.setCurrent(2, 1);
    // The grid grows from 31 to 32 rows, "a" moves down to row 2 and column 0 is numbered again.
    ASSERT_TRUE(insertRow(g, 1));
    EXPECT_EQ(g.RowCount(), 32);
    EXPECT_EQ(g.cell(2, 1), "");
    EXPECT_EQ(g.cell(2, 2), "a");
    EXPECT_EQ(g.cell(0, 3), "3");
    deleteRow(g, 1);
    EXPECT_EQ(g.cell(2, 1), "a");
    EXPECT_EQ(g.RowCount(), 31);
    // The last row is only emptied.
    g.setCell(2, 30, "z");
    // Row 30 is the last of 31, so the row count stays and only its cells are cleared, its number
    // kept.
    deleteRow(g, 30);
    EXPECT_EQ(g.cell(2, 30), "");
    EXPECT_EQ(g.cell(0, 30), "30");
    EXPECT_EQ(g.RowCount(), 31);
    // 301 used rows: nothing can be inserted above the last one, and nothing pasted past 301.
    StringGrid full(12, 302);
    numbered(full);
    for (int r = 1; r <= 301; ++r) full.setCell(2, r, QString::number(r));
    // All 301 data rows are used, so the insert is refused and row 5 is untouched.
    EXPECT_FALSE(insertRow(full, 5));
    EXPECT_EQ(full.cell(2, 5), "5");
    // The pasted line's own number 9 gives way to 301, and the rate is computed again from 100 and
    // 50.
    EXPECT_TRUE(pasteRow(full, 301, "9,,p,,,,,100,50,,,"));
    EXPECT_EQ(full.rowCells(301), (QStringList{"301", "", "p", "", "", "", "", "100", "50", "", "", "50"}));
    StringGrid big(12, 320);
    numbered(big);
    // Row 302 is past the limit even though this grid has 320 rows.
    EXPECT_FALSE(pasteRow(big, 302, "1,,p"));
    EXPECT_EQ(dropSlipLine(full, 3, {"1", "", "x"}), -1);
}

TEST(PartsGrid, SortAndEmptying) {
    StringGrid g(12, 31);
    numbered(g);
    g.setCell(2, 2, "b");
    g.setCell(2, 5, "A");
    g.setCell(4, 7, "only shape");
    // Row 7 has a shape but no name: it is kept and sorts first, ahead of A and b; wholly empty
    // rows drop out and the row count stays 31.
    sortByName(g);
    EXPECT_EQ(g.cell(2, 1), "");
    EXPECT_EQ(g.cell(4, 1), "only shape");
    EXPECT_EQ(g.cell(2, 2), "A");
    EXPECT_EQ(g.cell(2, 3), "b");
    EXPECT_EQ(g.cell(0, 3), "3");
    EXPECT_EQ(g.RowCount(), 31);
    // Row 1 is kept; from row 2 on the cells are cleared but the numbers stay.
    emptyFrom(g, 2);
    EXPECT_EQ(g.cell(4, 1), "only shape");
    EXPECT_EQ(g.cell(2, 2), "");
    EXPECT_EQ(g.cell(0, 2), "2");
    emptyAll(g);
    EXPECT_EQ(g.cell(4, 1), "");
}

TEST(PartsGrid, WidthsFile) {
    testsupport::TempFolder t;
    StringGrid g(12, 31);
    numbered(g);
    const QList<int> w = defaultWidths(true);
    for (int c = 0; c < 12; ++c) g.setColWidth(c, w[c]);
    ASSERT_TRUE(saveWidths(t.slashed(), g));
    EXPECT_EQ(files::readLines(t.file("SEL_WIDTH3.ixi")),
              (QStringList{"[品名幅]=225", "[寸法幅]=180", "[単位幅]=35", "[単価幅]=60", "[原単価幅]=60", "[原価率幅]=39"}));
    ASSERT_TRUE(files::writeLines(t.file("SEL_WIDTH3.ixi"), {"[品名幅]=1234", "[寸法幅]=-1", "[単位幅]=x", "[単価幅]="}));
    // 1234 for 品名 comes back as 123 in column 2 and -1 reaches column 4, while "x" and an empty
    // value leave columns 6 and 7 at 35 and 60.
    ASSERT_TRUE(loadWidths(t.slashed(), g));
    EXPECT_EQ(g.colWidth(2), 123);
    EXPECT_EQ(g.colWidth(4), -1);
    EXPECT_EQ(g.colWidth(6), 35);
    EXPECT_EQ(g.colWidth(7), 60);
    // A folder with no widths file gives false.
    EXPECT_FALSE(loadWidths(t.slashed() + "missing/", g));
}

TEST(PartsGrid, CopyIntoTheSlip) {
    const QStringList part = {"4", "類", "ボルト", "1", "M6", "3", "本", "12", "8", "36", "24", "66.6"};
    StringGrid slip(12, 31);
    numbered(slip);
    slip.setCurrent(2, 1);
    int inserted = 0;
    auto insert = [&](int row) {
        ++inserted;
        slip.insertRowAt(row);
    };
    // Row 1 is empty, so it takes the part and the callback is not run; only name, shape, unit and
    // both prices are copied, and the number comes from the slip.
    EXPECT_EQ(copyToSlip(slip, part, insert), 1);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(slip.rowCells(1), (QStringList{"1", "", "ボルト", "", "M6", "", "本", "12", "8", "", "", ""}));
    // Row 1 filled: the part goes into a row inserted at the current row.
    EXPECT_EQ(copyToSlip(slip, part, insert), 1);
    // The callback ran once at current row 1, so the first copy now sits in row 2.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(slip.cell(2, 2), "ボルト");
}

TEST(PartsGrid, AmountsOfARow) {
    const struct {
        const char* qty;
        const char* tanka;
        const char* gentan;
        const char* kin;
        const char* genka;
        const char* rate;
    } cases[] = {
        {"3", "120.5", "80", "361", "240", "66.3"}, {"2", "0", "80", "0", "160", ""}, {"", "100", "50", "", "", "50"},
        {"-", "100", "50", "", "", "50"},           {"-2", "100", "50", "-200", "-100", "50"},
        {"1.5", "3", ".", "4", "", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh grid whose row 1 has "old" in columns 9 to 11, so each computed
        // cell is shown rewritten or emptied.
        StringGrid g(12, 3);
        g.setRowCells(1, {"1", "", "x", "", "", QString::fromUtf8(c.qty), "", QString::fromUtf8(c.tanka),
                          QString::fromUtf8(c.gentan), "old", "old", "old"});
        SG2_KEISAN(g, 1);
        EXPECT_EQ(g.cell(5, 1), QString::fromUtf8(c.qty));
        EXPECT_EQ(g.cell(7, 1), QString::fromUtf8(c.tanka));
        // 金額 is 数量 × 単価 with the fraction dropped: 3 × 120.5 = 361.5 gives 361, 1.5 × 3 = 4.5
        // gives 4; an empty or lone "-" quantity leaves it empty.
        EXPECT_EQ(g.cell(9, 1), QString::fromUtf8(c.kin)) << c.qty << "x" << c.tanka;
        EXPECT_EQ(g.cell(10, 1), QString::fromUtf8(c.genka)) << c.qty << "x" << c.gentan;
        // The rate ignores the quantity: 80 of 120.5 gives 66.3, and a 単価 of 0 or a 原単価 of "."
        // gives none.
        EXPECT_EQ(g.cell(11, 1), QString::fromUtf8(c.rate)) << c.tanka << "/" << c.gentan;
    }
}
