// The detail rows of the statement grid and how its cells are painted.
#include "statements/statement_paint.h"
#include "statements_fixture.h"

using namespace seqtest;

namespace {

// Column 0 is the row number, then come date, slip number, the marker column 3, the text and the
// amount in column 10.
class RowsTest : public StatementTest {
protected:
    // Columns 0 to 4 and 10 of a row, "|"-joined.
    QString brief(int r) const {
        const QStringList c = row(r);
        return QStringList({c[0], c[1], c[2], c[3], c[4], c[10]}).join('|');
    }
};

// One 外税 slip of two lines, one 内税 slip of one line.
TEST_F(RowsTest, SlipsWithTaxAndTotalRows) {
    // Slip 5 is 外税: 3000 + 150 tax gives the 3150 total row. Slip 6 is 内税 (mode 1): its 80 appears
    // inside the tax row's text with an empty amount, and its total is the 1680 line amount alone.
    addCustomer(1001, 31);
    addSlip(5, 1001, day(2024, 4, 3), "3000", "150", 0,
            {{"りんご", "1000", "2", "500"}, {"みかん", "2000", "0", "0"}});
    addSlip(6, 1001, day(2024, 4, 9), "1600", "80", 1, {{"ぶどう", "1680", "1", ""}});
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    const QStringList expected = {
        "1||||繰　越　額|0",
        "2|2024/04/03|5||りんご|1000",
        "3|2024/04/03|5||みかん|2000",
        "4|2024/04/03|5|999998|消　費　税|150",
        "5|||9999999|-　伝　票　計　-|3150",
        "6|2024/04/09|6||ぶどう|1680",
        "7|2024/04/09|6|999998|消　費　税　( 内税　\\80 )|",
        "8|||9999999|-　伝　票　計　-|1680",
        "9|||||",
    };
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(brief(r), expected[r - 1]) << r;
    // Zero quantity and price stay empty; the stored texts otherwise.
    EXPECT_EQ(row(2).mid(5, 8), QStringList({"", "2", "個", "500", "", "1000", "", ""}));
    EXPECT_EQ(row(3).mid(5, 8), QStringList({"", "", "個", "", "", "2000", "", ""}));
}

// Mode 1 with customer mode 0 puts the grouped tax into the text (1234 gives \1,234). With
// customer mode 1, or a fractional tax, the amount is left empty. Mode 2 under customer mode 2
// gives no text at all.
TEST_F(RowsTest, TaxRowTexts) {
    struct Case {
        const char* slipMode;
        const char* zei;
        int customerMode;
        const char* text;
    } cases[] = {
        {"0", "150", 0, "消　費　税"},
        {"1", "1234", 0, "消　費　税　( 内税　\\1,234 )"},
        {"1", "0", 1, "消　費　税　( 内税　\\ )"},
        {"1", "12.5", 1, "消　費　税　( 内税　\\ )"},
        {"2", "0", 0, "非　課　税"},
        {"2", "0", 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statements::taxRowText(c.slipMode, c.zei, c.customerMode), QString::fromUtf8(c.text)) << c.zei;
}

// DENPYOU_KEI_GYO_PLUS adds a blank row after each total row. Adding NOT_DENPYOU_KEI removes the
// total rows and those blanks, leaving one blank row at the end.
TEST_F(RowsTest, SettingsForTotalsAndSpacers) {
    struct Case {
        QStringList print;
        QStringList rows;  // brief of rows 2..
    } cases[] = {
        {{"[DENPYOU_KEI_GYO_PLUS]=1"},
         {"2|2024/04/03|1||品物|100", "3|2024/04/03|1|999998|消　費　税|5", "4|||9999999|-　伝　票　計　-|105",
          "5|||||", "6|2024/04/04|2||品物|200", "7|2024/04/04|2|999998|消　費　税|10",
          "8|||9999999|-　伝　票　計　-|210", "9|||||", "10|2024/04/05|3||品物|300",
          "11|2024/04/05|3|999998|消　費　税|15", "12|||9999999|-　伝　票　計　-|315", "13|||||"}},
        {{"[NOT_DENPYOU_KEI]=1", "[DENPYOU_KEI_GYO_PLUS]=1"},
         {"2|2024/04/03|1||品物|100", "3|2024/04/03|1|999998|消　費　税|5", "4|2024/04/04|2||品物|200",
          "5|2024/04/04|2|999998|消　費　税|10", "6|2024/04/05|3||品物|300", "7|2024/04/05|3|999998|消　費　税|15",
          "8|||||"}},
    };
    addCustomer(1001, 31);
    addSlip(1, 1001, day(2024, 4, 3), "100", "5");
    addSlip(2, 1001, day(2024, 4, 4), "200", "10");
    addSlip(3, 1001, day(2024, 4, 5), "300", "15");
    for (const Case& c : cases) {
        // PRINT.ixi is rewritten before each recomputation, so each case runs under only its own
        // keys.
        writePrint(c.print);
        core->SEL_MONTH = 4;
        core->SEQ_CALL("1001");
        QStringList got;
        for (int r = 2; r < 2 + c.rows.size(); ++r) got << brief(r);
        EXPECT_EQ(got, c.rows) << c.print.join(' ').toStdString();
    }
}

// A lump-sum customer with KURI_CHK ticked gets no carried row and no tax or total rows; the
// detail lines start at row 1.
TEST_F(RowsTest, LumpSumCustomerHasDetailRowsOnly) {
    addCustomer(1001, 31, 0, true);
    addSlip(1, 1001, day(2024, 4, 3), "100", "0");
    addSlip(2, 1001, day(2024, 4, 4), "200", "0");
    core->SEL_MONTH = 4;
    core->setKuriChk(true);
    core->SEQ_CALL("1001");
    EXPECT_EQ(brief(1), "1|2024/04/03|1||品物|100");
    EXPECT_EQ(brief(2), "2|2024/04/04|2||品物|200");
    EXPECT_EQ(brief(3), "3|||||");
}

TEST_F(RowsTest, GridGrowsAndNumbersEveryRow) {
    addCustomer(1001, 31);
    QList<SlipLine> lines;
    for (int i = 0; i < 30; ++i) lines << SlipLine{QStringLiteral("品") + QString::number(i), "10", "1", ""};
    addSlip(1, 1001, day(2024, 4, 3), "300", "15", 0, lines);
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    // 34 counts header row 0, the carried row, 30 lines and the tax and total rows. The grid
    // starts at 23 rows, so it must grow.
    EXPECT_EQ(SG0->RowCount(), 34);  // carried row, 30 lines, tax and total rows
    EXPECT_EQ(brief(33), "33|||9999999|-　伝　票　計　-|315");
    // Row 31 holds the last line, because the lines fill rows 2 to 31.
    EXPECT_EQ(SG0->cell(4, 31), "品29");
}

TEST_F(RowsTest, PeriodWithoutLinesAndOtherCustomersLines) {
    addCustomer(1001, 31);
    addCustomer(1002, 31);
    // One slip belongs to another customer and the other falls in May; neither may appear in
    // customer 1001's April.
    addSlip(1, 1002, day(2024, 4, 3), "100", "5");
    addSlip(2, 1001, day(2024, 5, 1), "100", "5");
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    EXPECT_EQ(brief(1), "1||||繰　越　額|0");
    EXPECT_EQ(brief(2), "2|||||");
}

// Painting reads the grid only: an unformattable number cell shows empty and keeps its text.
TEST_F(RowsTest, CellLookNeverChangesTheText) {
    StringGrid& g = *SG0;
    g.setCell(10, 2, "abc");
    g.setCell(10, 3, "-1234.5");
    g.setCell(12, 3, "33.3");
    // kTotalRowMarker in column 3 makes row 4 a total row: it gets the total background and blue
    // text.
    g.setCell(3, 4, statements::kTotalRowMarker);
    g.setCell(10, 4, "1200");
    // Eleven black data colours, one per column index up to 10.
    const QList<QColor> colours(11, QColor(0, 0, 0));
    struct Case {
        int col, row;
        bool selected;
        const char* shown;
        QColor background, text;
    } cases[] = {
        {10, 2, false, "", statements::kEvenRowColour, QColor(0, 0, 0)},
        {10, 3, false, "-1,234.5", QColor(255, 255, 255), QColor(0, 0, 0)},
        {12, 3, false, "33.3%", QColor(255, 255, 255), QColor(0, 0, 0)},
        {10, 4, false, "1,200", statements::kTotalRowColour, QColor(0, 0, 255)},
        {10, 4, true, "1,200", statements::kSelectedColour, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        // Row 2 has the even background and row 3 the white one. Column 12 gains "%", selection
        // overrides only the background, and "abc" shows empty but is left in the grid.
        const statements::CellLook l = statements::SG0CellLook(g, c.col, c.row, c.selected, Qt::white, colours);
        EXPECT_EQ(l.shown, QString::fromUtf8(c.shown)) << c.row;
        EXPECT_EQ(l.background, c.background) << c.row;
        EXPECT_EQ(l.text, c.text) << c.row;
    }
    EXPECT_EQ(g.cell(10, 2), "abc");
}

}  // namespace
