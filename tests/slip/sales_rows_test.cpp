// The sales list's compact rows: the order and the cell texts of odd stored values, the grid
// that reads its rows from them, and the number widths measured from the longest values only.
#include <QStringList>

#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/sales_list.h"
#include "slip/sales_rows.h"
#include "slip_store_fixture.h"

using sliptest::day;
using testsupport::ScriptedDialogs;

namespace {

class SalesRowsTest : public sliptest::SlipStoreTest {
protected:
    void addSlip(qint64 num, const QVariant& date, const QVariant& name1, const QVariant& zeikomi,
                 const QVariant& oldNum = QString(), const QVariant& add1 = QString()) {
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, kcode, name1, name2, add1, zeikomi, old_num) "
                           "VALUES (?, '', ?, 999, ?, '', ?, ?, ?)"),
            {num, date, name1, add1, zeikomi, oldNum});
    }
    // What the list showed when every row went through the result table: the ORDER BY query,
    // each value read as text and formatted by the cell rules.
    QList<QStringList> reference() {
        store::SqlTable t;
        EXPECT_TRUE(win->db.query(saleslist::listQuery(false, {})->sql, t));
        QList<QStringList> out;
        for (int r = 0; r < t.RowCount(); ++r)
            out << QStringList{QString::number(r + 1),
                               saleslist::dateCell(t.text(r, "date")),
                               t.text(r, "num"),
                               t.text(r, "name1"),
                               t.text(r, "add1"),
                               saleslist::amountCell(t.text(r, "zeikomi")),
                               t.text(r, "old_num"),
                               QString()};
        return out;
    }
};

int sevenPerChar(const QString& t) { return 7 * int(t.size()); }

}  // namespace

TEST_F(SalesRowsTest, OddStoredValuesKeepTheOrderAndTextsOfTheQuery) {
    addSlip(1, day(2024, 4, 1), QStringLiteral("普通"), qint64(1000), QStringLiteral("A-1"), QStringLiteral("東京都"));
    addSlip(2, day(2024, 4, 1), QStringLiteral("同じ日"), 1234567.5);
    addSlip(3, QVariant(), QStringLiteral("日付なし"), QVariant());
    addSlip(4, QStringLiteral("未定"), QStringLiteral("文字の日付"), QStringLiteral("abc"));
    addSlip(5, QStringLiteral("後日"), QStringLiteral("文字の日付二"), QStringLiteral("12.5E2"));
    addSlip(6, 45000.75, QStringLiteral("時刻つき"), -2500.5);
    addSlip(7, qint64(9999999), QStringLiteral("範囲外"), qint64(0));
    addSlip(8, QByteArray("\x01\x02", 2), QStringLiteral("バイナリ"), qint64(-300));
    addSlip(9, day(2024, 4, 2), qint64(12345), qint64(950000000000000));

    StringGrid g(saleslist::kColumns, saleslist::kCreateRows);
    ScriptedDialogs none;
    saleslist::LoadOptions o;
    ASSERT_EQ(saleslist::QDATA_ITIRAN(win->gw, g, o, {}, sevenPerChar), saleslist::LoadStatus::Rows);
    ASSERT_EQ(g.RowCount(), 10);
    const QList<QStringList> want = reference();
    ASSERT_EQ(want.size(), 9);
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(g.rowCells(r), want[r - 1]) << r;
    // The order itself, spelled out: blobs, texts (by their bytes), numbers, NULL, each newest
    // first, the higher number first within one date.
    QStringList nums;
    for (int r = 1; r <= 9; ++r) nums << g.cell(saleslist::colNum, r);
    EXPECT_EQ(nums, (QStringList{"8", "4", "5", "7", "9", "2", "1", "6", "3"}));
    EXPECT_EQ(g.rowCells(4), (QStringList{"4", "9999999", "7", "範囲外", "", "", "", ""}));
    EXPECT_EQ(g.rowCells(5), (QStringList{"5", "2024/04/02", "9", "12345", "", "950000000000000", "", ""}));
    EXPECT_EQ(g.rowCells(6), (QStringList{"6", "2024/04/01", "2", "同じ日", "", "1234568", "", ""}));
    EXPECT_EQ(g.rowCells(7), (QStringList{"7", "2024/04/01", "1", "普通", "東京都", "1000", "A-1", ""}));
    EXPECT_EQ(g.rowCells(8), (QStringList{"8", "2023/03/15", "6", "時刻つき", "", "-2501", "", ""}));
    EXPECT_EQ(g.rowCells(9), (QStringList{"9", "", "3", "日付なし", "", "", "", ""}));
}

TEST_F(SalesRowsTest, RepeatedTextsAreKeptOnce) {
    {
        store::Transaction tx(win->gw);
        for (int i = 1; i <= 300; ++i)
            addSlip(i, day(2024, 4, 1) + i % 30, QStringLiteral("得意先%1").arg(i % 3), qint64(i), QString(),
                    QStringLiteral("住所%1").arg(i % 2));
        ASSERT_TRUE(tx.commit());
    }
    saleslist::SalesRows rows;
    const auto q = saleslist::scanQuery(false, {});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->sql, "SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1");
    ASSERT_TRUE(rows.load(&win->db, q->sql, q->params, false));
    ASSERT_EQ(rows.size(), 300);
    // "", three names and two addresses.
    EXPECT_EQ(rows.distinctTexts(), 6);
    EXPECT_EQ(rows.sourceCell(saleslist::colName, 1), QStringLiteral("得意先2"));  // slip 29, 2024/04/30
    EXPECT_EQ(rows.sourceCell(saleslist::colNum, 1), "299");
    EXPECT_EQ(rows.sourceCell(saleslist::colNo, 400), "400");  // rows below the slips: their number only
    EXPECT_EQ(rows.sourceCell(saleslist::colName, 400), "");
    // A statement that fails keeps nothing.
    EXPECT_FALSE(rows.load(&win->db, QStringLiteral("SELECT num FROM no_such_table"), {}, false));
    EXPECT_EQ(rows.size(), 0);
}

TEST_F(SalesRowsTest, NumberWidthsMeasureOnlyTheLongestValues) {
    {
        store::Transaction tx(win->gw);
        for (int i = 1; i <= 1200; ++i) addSlip(i * 70, day(2024, 4, 1), QStringLiteral("x"), qint64(i));
        ASSERT_TRUE(tx.commit());
    }
    // Digits of different widths: "1" is narrow, everything else 8 wide, "8" widest.
    QStringList measured;
    auto width = [&measured](const QString& t) {
        measured << t;
        int w = 0;
        for (QChar ch : t) w += ch == '1' ? 4 : ch == '8' ? 9 : 8;
        return w;
    };
    StringGrid g(saleslist::kColumns, saleslist::kCreateRows);
    ScriptedDialogs none;
    ASSERT_EQ(saleslist::QDATA_ITIRAN(win->gw, g, {}, {}, width), saleslist::LoadStatus::Rows);
    // Row numbers 1 … 1200: among the four-digit ones the digit widths pick "1088"
    // (4 + 8 + 9 + 9 = 30); slip numbers 70 … 84000: among the five-digit ones "82880"
    // (9 + 8 + 9 + 9 + 8 = 43).
    EXPECT_EQ(g.colWidth(saleslist::colNo), 30 + 12);
    EXPECT_EQ(g.colWidth(saleslist::colNum), 43 + 12);
    EXPECT_EQ(g.colWidth(saleslist::colName), 413 - 42 - 55);
    // Eleven characters for each column and one whole text each: no text per row.
    EXPECT_EQ(measured.size(), 24);
    EXPECT_EQ(measured.mid(11, 1), QStringList{"1088"});
    EXPECT_EQ(measured.mid(23, 1), QStringList{"82880"});
}

// The grid that reads rows it does not store.
TEST(StringGridRowSource, UnstoredRowsReadTheSourceAndWrittenRowsKeepTheirCells) {
    struct Source : GridRowSource {
        mutable int asked = 0;
        QString sourceCell(int col, int row) const override {
            ++asked;
            return QStringLiteral("%1:%2").arg(col).arg(row);
        }
    };
    auto src = std::make_shared<Source>();
    StringGrid g(3, 2);
    g.setCell(1, 1, QStringLiteral("stored"));
    g.setRowCount(100000);
    EXPECT_EQ(g.cell(2, 5), "");  // no source: empty
    g.setRowSource(src);
    EXPECT_EQ(g.cell(1, 1), "stored");
    EXPECT_EQ(g.cell(0, 1), "");  // a written row keeps its own cells
    const QString& a = g.cell(2, 99999);
    const QString& b = g.cell(1, 99999);
    EXPECT_EQ(a, "2:99999");  // still valid after reading its neighbour
    EXPECT_EQ(b, "1:99999");
    const int asked = src->asked;
    EXPECT_EQ(g.cell(2, 99999), "2:99999");
    EXPECT_EQ(src->asked, asked);  // formatted once
    EXPECT_EQ(g.rowCells(7), (QStringList{"0:7", "1:7", "2:7"}));
    EXPECT_EQ(g.data(g.index(8, 2), Qt::DisplayRole).toString(), "2:8");

    // Writing one cell stores the whole row as it read.
    g.setCell(1, 7, QStringLiteral("x"));
    EXPECT_EQ(g.rowCells(7), (QStringList{"0:7", "x", "2:7"}));
    g.setRowSource(nullptr);
    EXPECT_EQ(g.rowCells(7), (QStringList{"0:7", "x", "2:7"}));
    EXPECT_EQ(g.cell(0, 8), "");
    g.setColCount(4);
    EXPECT_EQ(g.rowCells(7), (QStringList{"0:7", "x", "2:7", ""}));
    EXPECT_EQ(g.rowCells(8), (QStringList{"", "", "", ""}));
}

// Row operations on a long grid whose rows past the last one written were never stored: they
// behave as on rows that were written empty.
TEST(StringGridRowSource, RowOperationsOnRowsNeverWritten) {
    struct Source : GridRowSource {
        QString sourceCell(int col, int row) const override { return QStringLiteral("%1:%2").arg(col).arg(row); }
    };
    StringGrid g(2, 3);
    g.setRowCells(1, {"a", "b"});
    g.setRowSource(std::make_shared<Source>());
    g.releaseRows(3, 50000);
    EXPECT_EQ(g.RowCount(), 50003);
    EXPECT_EQ(g.rowCells(50002), (QStringList{"0:50002", "1:50002"}));
    EXPECT_FALSE(g.rowStored(40000));
    g.setCell(0, 40000, QStringLiteral("w"));
    EXPECT_TRUE(g.rowStored(40000));
    EXPECT_FALSE(g.rowStored(39999));
    EXPECT_EQ(g.rowCells(40000), (QStringList{"w", "1:40000"}));

    // Rows past the written ones move with an inserted or deleted row; the row a deletion adds
    // at the end and an inserted row are empty and stored.
    g.insertRowAt(45000);
    EXPECT_EQ(g.RowCount(), 50004);
    EXPECT_EQ(g.rowCells(45000), (QStringList{"", ""}));
    EXPECT_EQ(g.rowCells(45001), (QStringList{"0:45001", "1:45001"}));
    g.deleteRowAt(1);
    EXPECT_EQ(g.RowCount(), 50004);
    EXPECT_EQ(g.rowCells(39999), (QStringList{"w", "1:40000"}));
    EXPECT_EQ(g.rowCells(50003), (QStringList{"", ""}));
    EXPECT_TRUE(g.rowStored(50003));

    // Shrinking forgets the rows cut off; growing again gives rows that read the source.
    g.setRowCount(10);
    g.setRowCount(20);
    EXPECT_EQ(g.rowCells(15), (QStringList{"0:15", "1:15"}));
    // Whole rows put in past the end leave the rows between them empty.
    g.replaceRows(25, {{"x", "y"}});
    EXPECT_EQ(g.RowCount(), 26);
    EXPECT_EQ(g.rowCells(15), (QStringList{"0:15", "1:15"}));
    EXPECT_EQ(g.rowCells(22), (QStringList{"", ""}));
    EXPECT_EQ(g.rowCells(25), (QStringList{"x", "y"}));
    g.moveRowTo(25, 0);
    EXPECT_EQ(g.rowCells(0), (QStringList{"x", "y"}));
    g.clearAll(1);
    EXPECT_EQ(g.rowCells(15), (QStringList{"", ""}));
    EXPECT_EQ(g.rowCells(25), (QStringList{"", ""}));
}
