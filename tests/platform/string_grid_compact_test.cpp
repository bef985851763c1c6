// A compact grid reads back exactly what was written, whatever the text, and keeps its cells
// through the row operations the windows use.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/string_grid.h"

namespace {

QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r) out << g.cell(col, r);
    return out;
}

}  // namespace

TEST(CompactGrid, EveryTextReadsBackAsWritten) {
    // Numbers held as values must come back with their exact spelling; anything a value
    // would spell differently stays text.
    const QStringList texts{"52000", "1500.5", "-3", "0", "-0", "0012", "12.50", "1,000", "1e3", "+5", " 7",
                            "１２", "0.0001", "0.00001", "99999999999999", "2024/05/01", "  05/01\r   12",
                            "現　　金", "", "123456789012345678901234567890"};
    StringGrid g(2, int(texts.size()));
    g.setCompact(true);
    for (int r = 0; r < texts.size(); ++r) g.setCell(0, r, texts[r]);
    EXPECT_EQ(column(g, 0), texts);
    // The same through whole rows, and after the grid is turned back to plain cells.
    StringGrid h(2, 1);
    h.setCompact(true);
    QList<QStringList> rows;
    for (const QString& t : texts) rows.append({t, t});
    h.replaceRows(0, std::move(rows));
    EXPECT_EQ(column(h, 1), texts);
    h.setCompact(false);
    EXPECT_EQ(column(h, 0), texts);
}

TEST(CompactGrid, CellsTravelWithTheirRows) {
    StringGrid g(3, 5);
    for (int r = 0; r < 5; ++r) g.setRowCells(r, {QString::number(r), QStringLiteral("name%1").arg(r), QString()});
    g.setCompact(true);  // rows written before are packed
    EXPECT_EQ(g.cell(1, 4), "name4");

    g.insertRowAt(2);
    EXPECT_EQ(column(g, 0), (QStringList{"0", "1", "", "2", "3", "4"}));
    g.deleteRowAt(0);
    EXPECT_EQ(column(g, 0), (QStringList{"1", "", "2", "3", "4", ""}));
    g.moveRowTo(4, 0);
    EXPECT_EQ(column(g, 1), (QStringList{"name4", "name1", "", "name2", "name3", ""}));
    g.permuteRows(1, {3, 4, 1, 2});
    EXPECT_EQ(column(g, 1), (QStringList{"name4", "name2", "name3", "name1", "", ""}));

    // A cell written in place changes only itself; an emptied row reads empty.
    g.setCell(2, 1, QStringLiteral("12.5"));
    g.setCell(1, 1, QStringLiteral("変更"));
    EXPECT_EQ(g.rowCells(1), (QStringList{"2", "変更", "12.5"}));
    EXPECT_EQ(g.rowCells(2), (QStringList{"3", "name3", ""}));
    g.clearRow(1);
    EXPECT_EQ(g.rowCells(1), (QStringList{"", "", ""}));

    // More columns keep what the rows held.
    g.setColCount(4);
    EXPECT_EQ(g.rowCells(2), (QStringList{"3", "name3", "", ""}));
    g.setCell(3, 2, QStringLiteral("x"));
    EXPECT_EQ(g.cell(3, 2), "x");
    EXPECT_EQ(g.cell(0, 3), "1");
}

TEST(CompactGrid, RowsGivenUpLeaveTheRestIntact) {
    // Thousands of rows written and then mostly given up: the rows kept read as before, and new
    // rows written afterwards read as written.
    StringGrid g(4, 1);
    g.setCompact(true);
    g.setRowCells(0, {"入金№", "コード", "顧客名", "金額"});
    QList<QStringList> rows;
    for (int i = 0; i < 5000; ++i)
        rows.append({QString::number(i + 1), QString::number(1000 + i % 7), QStringLiteral("顧客%1").arg(i % 13),
                     QString::number(i * 10) + QStringLiteral(".5")});
    g.replaceRows(1, std::move(rows));
    EXPECT_EQ(g.rowCells(5000), (QStringList{"5000", "1001", QStringLiteral("顧客7"), "49990.5"}));
    g.setRowCount(30);
    g.clearAll(20);
    EXPECT_EQ(g.rowCells(0), (QStringList{"入金№", "コード", "顧客名", "金額"}));
    EXPECT_EQ(g.rowCells(19), (QStringList{"19", "1004", QStringLiteral("顧客5"), "180.5"}));
    EXPECT_EQ(g.rowCells(20), (QStringList{"", "", "", ""}));
    g.setRowCells(25, {"a", "-1", "", "b"});
    EXPECT_EQ(g.rowCells(25), (QStringList{"a", "-1", "", "b"}));
    g.clearAll(1);
    EXPECT_EQ(g.rowCells(0), (QStringList{"入金№", "コード", "顧客名", "金額"}));
    EXPECT_EQ(g.rowCells(25), (QStringList{"", "", "", ""}));
}

TEST(CompactGrid, ACellCopiedFromAnotherAndCellsReadAcrossMoves) {
    // Rows 1024 apart in a grid of four columns share a place in the cache of formatted
    // numbers: a cell set from the other's text still takes that text.
    StringGrid g(4, 1100);
    g.setCompact(true);
    g.setCell(1, 0, QStringLiteral("5"));
    g.setCell(1, 1024, QStringLiteral("7"));
    EXPECT_EQ(g.cell(1, 0), "5");
    g.setCell(1, 1024, g.cell(1, 0));
    EXPECT_EQ(g.cell(1, 1024), "5");
    g.setCell(1, 1024, QStringLiteral("7"));
    const QString& a = g.cell(1, 3);  // empty
    const QString& b = g.cell(1, 1024);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b, "7");

    // A number read, its row moved down, changed there and moved back reads as changed.
    g.setCell(2, 10, QStringLiteral("100"));
    EXPECT_EQ(g.cell(2, 10), "100");
    g.insertRowAt(5);
    EXPECT_EQ(g.cell(2, 11), "100");
    g.setCell(2, 11, QStringLiteral("200"));
    g.deleteRowAt(5);
    EXPECT_EQ(g.cell(2, 10), "200");
    g.moveRowTo(10, 12);
    EXPECT_EQ(g.cell(2, 12), "200");
    g.setCell(2, 12, QStringLiteral("300"));
    g.permuteRows(10, {12, 10, 11});
    EXPECT_EQ(g.cell(2, 10), "300");
}

namespace {
// Rows of a long list as a source gives them: "r<row>c<col>".
class NumberedRows : public GridRowSource {
public:
    QString sourceCell(int col, int row) const override { return QStringLiteral("r%1c%2").arg(row).arg(col); }
};
}  // namespace

TEST(GridRows, RowsNeverWrittenReadTheSourceWrittenOnesTheirCells) {
    StringGrid g(2, 3);
    g.setRowSource(std::make_shared<NumberedRows>());
    g.setRowCount(100000);
    EXPECT_EQ(g.cell(1, 99999), "r99999c1");
    EXPECT_FALSE(g.rowStored(50000));
    // A cell written far down stores its row (the rest of it from the source) and nothing else.
    g.setCell(0, 50000, QStringLiteral("x"));
    EXPECT_EQ(g.rowCells(50000), (QStringList{"x", "r50000c1"}));
    EXPECT_TRUE(g.rowStored(50000));
    EXPECT_FALSE(g.rowStored(49999));
    EXPECT_EQ(g.cell(0, 70000), "r70000c0");
    // Rows given back read the source again; the list grows as they reach past its end.
    g.releaseRows(40000, 70000);
    EXPECT_EQ(g.RowCount(), 110000);
    EXPECT_EQ(g.cell(0, 50000), "r50000c0");
    EXPECT_EQ(g.cell(1, 109999), "r109999c1");
    // An inserted row and the last row after a delete are empty rows of their own.
    g.insertRowAt(10);
    EXPECT_EQ(g.rowCells(10), (QStringList{"", ""}));
    EXPECT_EQ(g.RowCount(), 110001);
    g.deleteRowAt(5);
    EXPECT_EQ(g.rowCells(110000), (QStringList{"", ""}));
    EXPECT_EQ(g.cell(0, 9), "");  // the inserted row, moved up by one
    g.moveRowTo(9, 20000);
    EXPECT_EQ(g.rowCells(20000), (QStringList{"", ""}));
    // Rows written past the end: the rows between are empty rows of their own.
    g.setRowCount(10);
    g.replaceRows(12, {{"a", "b"}});
    EXPECT_EQ(g.RowCount(), 13);
    EXPECT_EQ(g.rowCells(11), (QStringList{"", ""}));
    EXPECT_EQ(g.rowCells(12), (QStringList{"a", "b"}));
    EXPECT_EQ(g.cell(1, 8), "r8c1");
    g.clearAll(8);
    EXPECT_EQ(g.cell(1, 8), "");
    EXPECT_EQ(g.cell(1, 7), "r7c1");
}
