// Row work on the slip grid's cells: insert, delete, paste, the non-taxable mark, indent,
// numbering, dropped parts and SG_INS.
#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/string_grid.h"
#include "slip/row_line.h"
#include "slip/slip_rows.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A slip grid of `rows` rows (title row included), numbered.
struct Slip {
    StringGrid g;
    explicit Slip(int rows = 31) : g(12, rows) {
        for (int r = 1; r < rows; ++r) g.setCell(0, r, QString::number(r));
    }
};

void line(StringGrid& g, int row, const QString& hinmei, const QString& rui = QString(), const QString& kingaku = {}) {
    g.setCell(1, row, rui);
    g.setCell(2, row, hinmei);
    g.setCell(9, row, kingaku);
}

void expectNumbered(const StringGrid& g) {
    for (int r = 1; r < g.RowCount(); ++r) ASSERT_EQ(g.cell(0, r), QString::number(r)) << "row " << r;
}

TEST(SlipRows, InsertOnRowThreeMovesTheLinesDown) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    for (int r = 1; r <= 5; ++r) {
        line(g, r, u("品%1").arg(r));
        g.setCell(5, r, QString::number(r * 10));
    }
    g.setCurrent(2, 3);
    sliprows::InsertRow(g, 3);
    EXPECT_EQ(g.RowCount(), 32);
    EXPECT_EQ(g.cell(2, 1), u("品1"));
    EXPECT_EQ(g.cell(2, 2), u("品2"));
    EXPECT_EQ(g.rowCells(3), QStringList({"3", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(g.cell(2, 4), u("品3"));
    EXPECT_EQ(g.cell(5, 4), "30");
    EXPECT_EQ(g.cell(2, 5), u("品4"));
    EXPECT_EQ(g.cell(2, 6), u("品5"));
    EXPECT_EQ(g.cell(5, 6), "50");
    EXPECT_EQ(g.cell(2, 7), QString());
    expectNumbered(g);
    EXPECT_EQ(g.cell(0, g.RowCount() - 1), QString::number(g.RowCount() - 1));
    // The current cell keeps its place, which is now the empty row.
    EXPECT_EQ(g.Row(), 3);
}

TEST(SlipRows, InsertOnTheLastRowAndPastTheEnd) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 30, u("末"));
    sliprows::InsertRow(g, 30);
    EXPECT_EQ(g.RowCount(), 32);
    EXPECT_EQ(g.cell(2, 30), QString());
    EXPECT_EQ(g.cell(2, 31), u("末"));
    expectNumbered(g);
    sliprows::InsertRow(g, 99);  // clamped: a row at the end
    EXPECT_EQ(g.RowCount(), 33);
    expectNumbered(g);
}

TEST(SlipRows, DeleteKeepsThirtyOneRowsOrLosesOne) {
    struct Case {
        int rows;
        int after;
    };
    for (const Case c : {Case{31, 31}, Case{32, 31}, Case{40, 39}, Case{20, 31}}) {
        Slip g_slip(c.rows);
    StringGrid& g = g_slip.g;
        for (int r = 1; r < c.rows; ++r) line(g, r, u("品%1").arg(r));
        g.setCell(2, c.rows - 1, u("最後"));
        sliprows::DeleteRow(g, 3);
        ASSERT_EQ(g.RowCount(), c.after) << c.rows;
        EXPECT_EQ(g.cell(2, 2), u("品2"));
        EXPECT_EQ(g.cell(2, 3), u("品4"));  // the rows below moved up
        expectNumbered(g);
        if (c.rows <= 31) {
            // The last row is empty, numbered with its index.
            const int last = g.RowCount() - 1;
            EXPECT_EQ(g.rowCells(last), QStringList({QString::number(last), "", "", "", "", "", "", "", "", "", "", ""}))
                << c.rows;
        }
        if (c.rows == 40) {
            EXPECT_EQ(g.cell(2, 38), u("最後"));
        }
        if (c.rows == 31) {
            EXPECT_EQ(g.cell(2, 29), u("最後"));
        }
    }
}

TEST(SlipRows, DeleteTheCurrentLastRowKeepsTheCurrentCellInside) {
    Slip g_slip(40);
    StringGrid& g = g_slip.g;
    g.setCurrent(2, 39);
    sliprows::DeleteRow(g, 39);
    EXPECT_EQ(g.RowCount(), 39);
    EXPECT_EQ(g.Row(), 38);
}

TEST(SlipRows, RowLineCarriesABlankInsideQuotes) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    g.setRowCells(2, {"2", "", u("品 A"), "", u("10×20"), "3", u("個"), "1200", "800", "3600", "2400", "66.7"});
    const QString text = RowLine(g, 2);
    EXPECT_EQ(text, u("2,,\"品 A\",,10×20,3,個,1200,800,3600,2400,66.7"));
    sliprows::PasteRowLine(g, 7, text);
    EXPECT_EQ(g.rowCells(7),
              QStringList({"7", "", u("品 A"), "", u("10×20"), "3", u("個"), "1200", "800", "3600", "2400", "66.7"}));

    // A text from elsewhere with an unquoted blank: the blank separates items.
    sliprows::PasteRowLine(g, 8, u("1,,品 A,,x"));
    EXPECT_EQ(g.rowCells(8), QStringList({"8", "", u("品"), "A", "", "x", "", "", "", "", "", ""}));
}

TEST(SlipRows, PasteKeepsTwelveItemsAndEmptiesTheRest) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    g.setRowCells(4, {"4", "X", "old", "1", "old", "9", "9", "9", "9", "9", "9", "9"});
    sliprows::PasteRowLine(g, 4, "a,b,c,d,e,f,g,h,i,j,k,l,m,n");
    EXPECT_EQ(g.rowCells(4), QStringList({"4", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
    sliprows::PasteRowLine(g, 4, "0,,name");
    EXPECT_EQ(g.rowCells(4), QStringList({"4", "", "name", "", "", "", "", "", "", "", "", ""}));
}

TEST(SlipRows, NonTaxableMark) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 1, u("品"));  // no amount
    EXPECT_FALSE(sliprows::ToggleHikazei(g, 1));
    EXPECT_EQ(g.cell(3, 1), QString());
    line(g, 2, u("品"), {}, "500");
    EXPECT_TRUE(sliprows::ToggleHikazei(g, 2));
    EXPECT_EQ(g.cell(3, 2), "1");
    EXPECT_TRUE(sliprows::ToggleHikazei(g, 2));
    EXPECT_EQ(g.cell(3, 2), QString());
    // A marked row without an amount loses its mark.
    g.setCell(3, 1, "1");
    EXPECT_TRUE(sliprows::ToggleHikazei(g, 1));
    EXPECT_EQ(g.cell(3, 1), QString());
}

TEST(SlipRows, NumberingWithoutCategories) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 1, u("品A"));
    line(g, 3, u("品B"));
    line(g, 4, u("見出し"), "@");
    line(g, 5, u("品C"));
    EXPECT_TRUE(sliprows::Numbering(g));
    EXPECT_EQ(g.cell(2, 1), u("1．品A"));
    EXPECT_EQ(g.cell(2, 2), QString());
    EXPECT_EQ(g.cell(2, 3), u("2．品B"));
    EXPECT_EQ(g.cell(2, 4), u("見出し"));
    EXPECT_EQ(g.cell(2, 5), u("品C"));
    // A second run changes nothing.
    EXPECT_FALSE(sliprows::Numbering(g));
    EXPECT_EQ(g.cell(2, 1), u("1．品A"));
    EXPECT_EQ(g.cell(2, 3), u("2．品B"));
    EXPECT_EQ(g.cell(2, 5), u("品C"));
}

TEST(SlipRows, NumberingMarksTrimsAndEarlierNumbers) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 1, u(" \t品A "));                // blanks and control characters go
    line(g, 2, u("品X"), "#");               // passed over
    line(g, 3, u("12．品B"));                // an earlier number goes
    line(g, 4, u("　品D"));                  // full-width blank stays
    line(g, 5, u("ABCDE．品E"));             // "．" at byte 6: kept, numbered in front
    line(g, 6, u("ＮＯ．品F"));              // "．" at byte 5 counts as a number
    line(g, 7, u("止め"), u("＼"));          // not a mark: "＼" is not "￥"
    EXPECT_TRUE(sliprows::Numbering(g));
    // "＼" is a category, so the slip has categories: only rows with a category are named.
    EXPECT_EQ(g.cell(2, 1), u("品A"));
    EXPECT_EQ(g.cell(2, 7), u("＼．止め"));

    Slip h_slip;
    StringGrid& h = h_slip.g;
    line(h, 1, u(" \t品A "));
    line(h, 2, u("品X"), u("＃"));
    line(h, 3, u("12．品B"));
    line(h, 4, u("　品D"));
    line(h, 5, u("ABCDE．品E"));
    line(h, 6, u("ＮＯ．品F"));
    line(h, 7, u("止め"), u("￥"));
    line(h, 8, u("後"));
    EXPECT_TRUE(sliprows::Numbering(h));
    EXPECT_EQ(h.cell(2, 1), u("1．品A"));
    EXPECT_EQ(h.cell(1, 2), "#");
    EXPECT_EQ(h.cell(2, 2), u("品X"));
    EXPECT_EQ(h.cell(2, 3), u("2．品B"));
    EXPECT_EQ(h.cell(2, 4), u("3．　品D"));
    EXPECT_EQ(h.cell(2, 5), u("4．ABCDE．品E"));
    EXPECT_EQ(h.cell(2, 6), u("5．品F"));
    EXPECT_EQ(h.cell(1, 7), "\\");
    EXPECT_EQ(h.cell(2, 7), u("止め"));
    EXPECT_EQ(h.cell(2, 8), u("後"));  // after the stop mark
    EXPECT_FALSE(sliprows::Numbering(h));  // numbering twice equals numbering once
    EXPECT_EQ(h.cell(2, 3), u("2．品B"));
    EXPECT_EQ(h.cell(2, 5), u("4．ABCDE．品E"));
}

TEST(SlipRows, NumberingTakesTheYenSignOfEitherKeyboardAsTheStopMark) {
    for (const char* yen : {"\\", "￥", "¥"}) {
        Slip s;
        StringGrid& g = s.g;
        line(g, 1, u("品A"));
        line(g, 2, u("小計"), u(yen));
        line(g, 3, u("品B"));
        sliprows::Numbering(g);
        EXPECT_EQ(g.cell(1, 2), "\\") << yen;
        EXPECT_EQ(g.cell(2, 1), u("1．品A")) << yen;
        EXPECT_EQ(g.cell(2, 2), u("小計")) << yen;
        EXPECT_EQ(g.cell(2, 3), u("品B")) << yen;
    }
}

TEST(SlipRows, NumberingWithCategories) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 1, u("品X"), "A");
    line(g, 2, u("品Y"));        // no category: not numbered
    line(g, 3, QString(), "B");  // category without a name: nothing to prefix
    line(g, 4, u("品Z"), u("Ｂ"));
    line(g, 5, u("品W"), "#");
    line(g, 6, u("品V"), "@");
    line(g, 7, u("品U"), "C");
    EXPECT_TRUE(sliprows::Numbering(g));
    EXPECT_EQ(g.cell(2, 1), u("A．品X"));
    EXPECT_EQ(g.cell(2, 2), u("品Y"));
    EXPECT_EQ(g.cell(2, 3), QString());
    EXPECT_EQ(g.cell(2, 4), u("Ｂ．品Z"));
    EXPECT_EQ(g.cell(2, 5), u("品W"));
    EXPECT_EQ(g.cell(2, 6), u("品V"));
    EXPECT_EQ(g.cell(2, 7), u("品U"));  // after the "@" row
    EXPECT_FALSE(sliprows::Numbering(g));
    EXPECT_EQ(g.cell(2, 1), u("A．品X"));
    EXPECT_EQ(g.cell(2, 4), u("Ｂ．品Z"));
}

TEST(SlipRows, IndentLeavesCategoryRowsAlone) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 1, u("品A"));
    line(g, 2, u("見出し"), u("分類"));
    line(g, 4, u("品D"), " ");  // a category of blanks only counts as none
    g.setCell(5, 5, "2");       // used row without a name
    const int last = 5;
    EXPECT_TRUE(sliprows::Indent(g, last));
    EXPECT_EQ(g.cell(2, 1), u("　品A"));
    EXPECT_EQ(g.cell(2, 2), u("見出し"));
    EXPECT_EQ(g.cell(2, 3), u("　"));  // empty rows included
    EXPECT_EQ(g.cell(2, 4), u("　品D"));
    EXPECT_EQ(g.cell(2, 5), u("　"));
    EXPECT_EQ(g.cell(2, 6), QString());  // past the last used row
    EXPECT_TRUE(sliprows::Indent(g, last));
    EXPECT_EQ(g.cell(2, 1), u("　　品A"));

    EXPECT_TRUE(sliprows::Unindent(g, last));
    EXPECT_EQ(g.cell(2, 1), u("　品A"));
    EXPECT_EQ(g.cell(2, 3), u("　"));
    EXPECT_TRUE(sliprows::Unindent(g, last));
    EXPECT_EQ(g.cell(2, 1), u("品A"));
    EXPECT_EQ(g.cell(2, 3), QString());
    EXPECT_EQ(g.cell(2, 2), u("見出し"));
    EXPECT_FALSE(sliprows::Unindent(g, last));
    EXPECT_FALSE(sliprows::Indent(g, 0));
}

TEST(SlipRows, UnindentKeepsAtMostTwoHundredBytes) {
    Slip g_slip;
    StringGrid& g = g_slip.g;
    const QString name = u("　") + QString(150, QChar(0x3042));  // "あ" x150 = 300 bytes
    line(g, 1, name);
    EXPECT_TRUE(sliprows::Unindent(g, 1));
    EXPECT_EQ(g.cell(2, 1), QString(100, QChar(0x3042)));
    EXPECT_EQ(cp932::byteLength(g.cell(2, 1)), 200);
}

TEST(SlipRows, DroppedPartWithoutInsertMode) {
    const QStringList part = {"9", "P", u("部品"), "1", u("寸法"), "5", u("本"), "300", "200", "1500", "1000", "66.7"};
    // Dropped on the last row: one row added and filled.
    Slip g_slip;
    StringGrid& g = g_slip.g;
    EXPECT_EQ(sliprows::DropPart(g, part, 30, false), 31);
    EXPECT_EQ(g.RowCount(), 32);
    EXPECT_EQ(g.rowCells(31), QStringList({"31", "", u("部品"), "", u("寸法"), "", u("本"), "300", "200", "", "", ""}));

    // Dropped on a row followed by a filled row: an empty row comes in after the drop row.
    Slip h_slip;
    StringGrid& h = h_slip.g;
    line(h, 2, u("二"));
    line(h, 3, u("三"));
    h.setCell(5, 3, "4");
    EXPECT_EQ(sliprows::DropPart(h, part, 2, false), 3);
    EXPECT_EQ(h.RowCount(), 32);
    EXPECT_EQ(h.cell(2, 2), u("二"));
    EXPECT_EQ(h.rowCells(3), QStringList({"3", "", u("部品"), "", u("寸法"), "", u("本"), "300", "200", "", "", ""}));
    EXPECT_EQ(h.cell(2, 4), u("三"));
    EXPECT_EQ(h.cell(5, 4), "4");
    expectNumbered(h);

    // Dropped on a row followed by an empty row: that row is filled; its other cells stay.
    Slip k_slip;
    StringGrid& k = k_slip.g;
    k.setCell(1, 6, "Q");
    k.setCell(2, 6, u("消える"));
    sliprows::DropPart(k, part, 4, false);  // row 5 is empty
    EXPECT_EQ(k.RowCount(), 31);
    EXPECT_EQ(k.rowCells(5), QStringList({"5", "", u("部品"), "", u("寸法"), "", u("本"), "300", "200", "", "", ""}));
    EXPECT_EQ(k.cell(2, 6), u("消える"));

    EXPECT_EQ(sliprows::DropPart(k, part, 0, false), -1);
    EXPECT_EQ(sliprows::DropPart(k, part, 31, false), -1);
}

TEST(SlipRows, DroppedPartInInsertMode) {
    const QStringList part = {"", "", u("部品"), "", "", "", u("本"), "300"};
    Slip g_slip;
    StringGrid& g = g_slip.g;
    line(g, 4, u("四"));
    EXPECT_EQ(sliprows::DropPart(g, part, 4, true), 4);
    EXPECT_EQ(g.RowCount(), 32);
    EXPECT_EQ(g.rowCells(4), QStringList({"4", "", u("部品"), "", "", "", u("本"), "300", "", "", "", ""}));
    EXPECT_EQ(g.cell(2, 5), u("四"));
    expectNumbered(g);
}

TEST(SlipRows, SgInsLeavesNumbersAlone) {
    Slip g_slip(8);
    StringGrid& g = g_slip.g;
    for (int r = 1; r < 8; ++r) line(g, r, u("行%1").arg(r));
    g.setCell(0, 3, "x");
    SG_INS(g, 3);
    EXPECT_EQ(g.RowCount(), 9);
    EXPECT_EQ(g.rowCells(3), QStringList(QList<QString>(12)));
    EXPECT_EQ(g.cell(0, 4), "x");
    EXPECT_EQ(g.cell(2, 4), u("行3"));
    EXPECT_EQ(g.cell(0, 8), "7");
    EXPECT_EQ(g.cell(2, 8), u("行7"));
    EXPECT_EQ(g.cell(2, 2), u("行2"));
    SG_INS(g, 9);  // at the end
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.rowCells(9), QStringList(QList<QString>(12)));
}

}  // namespace
