// Saving, deleting and loading payments, subtotals, the sort by class, the customer look-up,
// the grid search and the copy from above, on a real database.
#include <QDir>

#include "lock_stamp.h"
#include "receivables_fixture.h"

using namespace receivables;
using rtest::day;
using rtest::DbTest;
using testsupport::ScriptedDialogs;

namespace {
// The three messages a save shows, in the order the tests expect them: the question before a new
// row, the report of success and the report of failure. ScriptedDialogs is given them word for
// word, so any change to that wording in the save code must be made here too.
const QString kNew = QStringLiteral("新規データを登録します。");
const QString kSaved = QStringLiteral("登録しました。");
const QString kFailed = QStringLiteral("登録できませんでした。");
}  // namespace

// Each test gets its database and window context from DbTest; p, path, folder, scalar, customer,
// payment and other all come from it.
class PaymentStore : public DbTest {};

// The counter table newkin_bangou gains one row for each number handed out. It holds one row
// before any save, two after the first new payment, and still two after that payment is saved
// again.
TEST_F(PaymentStore, NewRowTakesTheCounterNumberAndReSaveKeepsIt) {
    customer(1001, QStringLiteral("山田商店"));
    // Column 1 of row 2 is the code cell of the first data row, because rows 0 and 1 are fixed.
    p->grid.setCurrent(1, 2);
    p->row("1001", QStringLiteral("山田商店"), "2024/05/31", "-1500.5", QStringLiteral("現　　金"), QString(),
           QStringLiteral("メモ"));
    {
        ScriptedDialogs d;
        d.expect(kNew).expect(kSaved);
        ASSERT_TRUE(QTOUROKU(p->ctx));
    }
    EXPECT_EQ(p->grid.cell(0, 2), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin_bangou"), "2");
    // In the stored row, del is empty for a live payment, and n_code and the empty due date are
    // both stored as 0. ndate holds day(2024, 5, 31), the stored form of the typed 2024/05/31.
    EXPECT_EQ(scalar("SELECT num||'|'||del||'|'||nkcode||'|'||nkname||'|'||ndate||'|'||nkin||'|'||n_code||'|'||n_name||'|'||"
                     "kijitu||'|'||biko FROM newkin"),
              QStringLiteral("1||1001|山田商店|%1|-1500.5|0|現　　金|0|メモ").arg(day(2024, 5, 31)));
    // A successful save leaves neither the lock folder nor the context's lock flag behind.
    EXPECT_FALSE(lockFolderExists());
    EXPECT_FALSE(p->ctx.lockHeld);

    // Row 2 now carries number 1 in column 0, so the next save is a re-save: its question names
    // the number and no new number is taken.
    p->grid.setCell(ncol::Amount, 2, "2000");
    p->grid.setCell(ncol::Due, 2, "2024/06/30");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 1 ]のデータを再登録します。")).expect(kSaved);
        ASSERT_TRUE(QTOUROKU(p->ctx));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "1");
    EXPECT_EQ(scalar("SELECT num||'|'||nkin||'|'||kijitu FROM newkin"), QStringLiteral("1|2000|%1").arg(day(2024, 6, 30)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin_bangou"), "2");  // no number taken by a re-save

    // A second new row takes the next number; answering N saves nothing.
    p->grid.setCurrent(1, 3);
    p->row("1001", QStringLiteral("山田商店"), "2024/06/01", "10", QStringLiteral("小切手"));
    {
        ScriptedDialogs d;
        // The second argument is the answer given to the question. Here 7 declines, and the save
        // returns false without writing, as the unchanged count shows.
        d.expect(kNew, 7);
        EXPECT_FALSE(QTOUROKU(p->ctx));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "1");
    {
        ScriptedDialogs d;
        d.expect(kNew).expect(kSaved);
        ASSERT_TRUE(QTOUROKU(p->ctx));
    }
    // Row 3 takes 2 even though its first attempt was declined, so declining took no number.
    EXPECT_EQ(p->grid.cell(0, 3), "2");
}

// Checks run in column order: code, name, date, amount, class. Each case clears its column and
// every later one up to the class, so all earlier checks pass and only the named message appears.
// The code and name messages carry no trailing line.
TEST_F(PaymentStore, EmptyCellsStopTheSaveInOrder) {
    struct Case {
        int emptyCol;
        QString message;
    };
    const Case cases[] = {
        {ncol::Code, QStringLiteral("顧客コードがありません。")},
        {ncol::Name, QStringLiteral("顧客名がありません。")},
        {ncol::Date, QStringLiteral("入金日付がありません。\r\n\r\n戻ります。")},
        {ncol::Amount, QStringLiteral("入金額がありません。\r\n\r\n戻ります。")},
        {ncol::Class, QStringLiteral("入金分類名がありません。\r\n\r\n戻ります。")},
    };
    for (const Case& c : cases) {
        // The cursor starts on the note column; after the failed check it must stand on the empty
        // column, as the check of Col() shows.
        p->grid.setCurrent(ncol::Note, 2);
        p->row("1001", QStringLiteral("A"), "2024/05/01", "100", QStringLiteral("現金"));
        // Everything after the empty cell is empty too: the first empty one speaks.
        for (int col = c.emptyCol; col <= ncol::Class; ++col) p->grid.setCell(col, 2, QString());
        ScriptedDialogs d;
        d.expect(c.message);
        EXPECT_FALSE(QTOUROKU(p->ctx));
        EXPECT_EQ(p->grid.Col(), c.emptyCol);
    }
    // No case gets as far as writing, so the table stays empty.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
}

TEST_F(PaymentStore, ValuesThatAreNotNumbersWriteNothing) {
    // A code carrying SQL text and a code with a letter both pass the empty-cell checks, are asked
    // about, and then fail. The COUNT queries that still run afterwards show the table is still
    // there.
    const QStringList codes{QStringLiteral("999'); DROP TABLE newkin; --"), QStringLiteral("999a")};
    for (const QString& code : codes) {
        p->grid.setCurrent(1, 2);
        p->row(code, QStringLiteral("諸口様"), "2024/05/01", "100", QStringLiteral("現金"));
        ScriptedDialogs d;
        d.expect(kNew).expect(kFailed);
        EXPECT_FALSE(QTOUROKU(p->ctx));
    }
    // Row 2 is still current from the loop. The code is now digits, but the amount carries a
    // thousands separator, and that save fails too.
    p->row("999", QStringLiteral("諸口様"), "2024/05/01", "1,000", QStringLiteral("現金"));
    {
        ScriptedDialogs d;
        d.expect(kNew).expect(kFailed);
        EXPECT_FALSE(QTOUROKU(p->ctx));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
    // The question before each attempt was answered, yet the counter still holds its single row: a
    // failed save takes no number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin_bangou"), "1");
    EXPECT_FALSE(lockFolderExists());
}

TEST_F(PaymentStore, FailedCommitIsReportedAfterRollbackAndLockRelease) {
    p = std::make_unique<rtest::Payments>(path, folder.path(), 200);
    p->ctx.writeWaitMs = 300;
    auto reader = other();
    // Another connection inside a read transaction keeps this one from committing.
    ASSERT_TRUE(reader->db.exec("BEGIN"));
    store::SqlTable t;
    ASSERT_TRUE(reader->db.query("SELECT * FROM newkin", t));
    p->grid.setCurrent(1, 2);
    p->row("999", QStringLiteral("諸口様"), "2024/05/01", "100", QStringLiteral("現金"));
    bool inTxAtMessage = true, lockAtMessage = true;
    {
        // The handler answers the new-row question with 6. At the failure message it records
        // whether the transaction is still open and the lock folder still there; the test requires
        // both to be gone by the time the message is shown.
        auto prev = dialogs::setHandler([&](const dialogs::Request& r) {
            if (r.message == kNew) return 6;
            inTxAtMessage = p->db.inTransaction();
            lockAtMessage = lockFolderExists();
            // The reader that kept the commit from ending is named after the save's message.
            EXPECT_EQ(r.message, kFailed + QStringLiteral("\r\n\r\n他のパソコンがデータベースに書き込み中のため、"
                                                          "処理できませんでした。\r\nしばらくしてから、もう一度行ってください。"));
            return 6;
        });
        EXPECT_FALSE(QTOUROKU(p->ctx));
        // The previous handler is put back so later tests see the handler they had.
        dialogs::setHandler(prev);
    }
    EXPECT_FALSE(inTxAtMessage);
    EXPECT_FALSE(lockAtMessage);
    // After the rollback, no number is written into the row.
    EXPECT_EQ(p->grid.cell(0, 2), "");
    // The reader commits only after the checks above, so the save failed against a transaction
    // that was still open.
    ASSERT_TRUE(reader->db.exec("COMMIT"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
    // The counter is back to its single row, so the number taken inside the failed transaction was
    // rolled back with it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin_bangou"), "1");
}

// Payments 7 and 8 are loaded into rows 2 and 3, with row 1 holding the total. They are then
// changed and deleted through a second connection. A re-save refuses both: the changed one asks
// for a reload, and the deleted one reports that it cannot be saved.
TEST_F(PaymentStore, ReSaveOfARowAnotherPcChangedOrDeletedWritesNothing) {
    payment(7, 999, QStringLiteral("諸口様"), day(2024, 5, 1), "100", QStringLiteral("現金"));
    payment(8, 999, QStringLiteral("諸口様"), day(2024, 5, 2), "200", QStringLiteral("現金"));
    // -1 loads every customer, the two dates bound the period, and the last argument is the grid's
    // row count.
    QITIRAN(p->ctx, -1, day(2024, 5, 1), day(2024, 5, 31), 30);
    ASSERT_EQ(p->grid.cell(0, 2), "7");
    ASSERT_EQ(p->grid.cell(0, 3), "8");
    // Another PC changes payment 7 and deletes payment 8.
    auto pc2 = other();
    ASSERT_TRUE(pc2->db.exec("UPDATE newkin SET nkin=150 WHERE num=7"));
    ASSERT_TRUE(pc2->db.exec("DELETE FROM newkin WHERE num=8"));

    p->grid.setCurrent(ncol::Amount, 2);
    p->grid.setCell(ncol::Amount, 2, "999");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 7 ]のデータを再登録します。"))
            .expect(QStringLiteral("入金№[ 7 ]のデータは他のパソコンで変更されています。\r\n\r\n読込み直してから登録してください。"));
        EXPECT_FALSE(QTOUROKU(p->ctx));
    }
    // Row 3 is re-saved without any edit and is still refused, because its payment is gone.
    p->grid.setCurrent(ncol::Amount, 3);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 8 ]のデータを再登録します。"))
            .expect(QStringLiteral("入金№[ 8 ]のデータは他のパソコンで削除されています。\r\n\r\n登録できませんでした。"));
        EXPECT_FALSE(QTOUROKU(p->ctx));
    }
    // Payment 7 keeps the other PC's 150, not the 999 typed here.
    EXPECT_EQ(scalar("SELECT group_concat(num||':'||nkin) FROM newkin"), "7:150");
    EXPECT_FALSE(lockFolderExists());

    // Reloaded, the row saves again.
    QITIRAN(p->ctx, -1, day(2024, 5, 1), day(2024, 5, 31), 30);
    // After the reload, row 2 holds 150 again, and an edit now saves.
    p->grid.setCurrent(ncol::Amount, 2);
    p->grid.setCell(ncol::Amount, 2, "999");
    ScriptedDialogs d;
    d.expect(QStringLiteral("入金№[ 7 ]のデータを再登録します。")).expect(kSaved);
    EXPECT_TRUE(QTOUROKU(p->ctx));
    EXPECT_EQ(scalar("SELECT nkin FROM newkin WHERE num=7"), "999");
}

TEST_F(PaymentStore, LockHeldByAnotherPcTimesOut) {
    // A lock folder from makeYoungLock is already present. The save reports a time-out and writes
    // nothing.
    testsupport::makeYoungLock(folder.file(QStringLiteral("__BUSY__")));
    p->grid.setCurrent(1, 2);
    p->row("999", QStringLiteral("諸口様"), "2024/05/01", "100", QStringLiteral("現金"));
    ScriptedDialogs d;
    d.expect(kNew).expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
    EXPECT_FALSE(QTOUROKU(p->ctx));
    EXPECT_TRUE(lockFolderExists());  // another PC's lock stays
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
}

TEST_F(PaymentStore, DeleteAsksForNumberedRowsOnly) {
    payment(3, 999, QStringLiteral("諸口様"), day(2024, 5, 1), "100", QStringLiteral("現金"));
    QITIRAN(p->ctx, -1, day(2024, 5, 1), day(2024, 5, 31), 30);
    // Column 2 is current; the delete acts on the current row whatever the column.
    p->grid.setCurrent(2, 2);
    {
        ScriptedDialogs d;
        // Answering 7 keeps both the stored payment and the row.
        d.expect(QStringLiteral("入金№[ 3 ]のデータを削除します。"), 7);
        EXPECT_FALSE(deleteCurrentRow(p->ctx));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "1");
    EXPECT_EQ(p->grid.cell(0, 2), "3");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 3 ]のデータを削除します。"), 6);
        EXPECT_TRUE(deleteCurrentRow(p->ctx));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
    // All nine cells of the row are emptied, the number included.
    EXPECT_EQ(p->grid.rowCells(2).join("|"), "||||||||");
    // A row without number: emptied without a question.
    p->grid.setCurrent(1, 4);
    p->row("1", "x", "2024/05/01", "1", "c");
    {
        ScriptedDialogs d;
        EXPECT_TRUE(deleteCurrentRow(p->ctx));
    }
    EXPECT_TRUE(KARA_CHK(p->grid, 4));
    // Numbers are never handed out twice: the next new payment takes the counter's number,
    // not the deleted one.
    p->grid.setCurrent(1, 2);
    p->row("999", QStringLiteral("諸口様"), "2024/05/01", "100", QStringLiteral("現金"));
    ScriptedDialogs d;
    d.expect(kNew).expect(kSaved);
    ASSERT_TRUE(QTOUROKU(p->ctx));
    // Payment 3 was written straight into the table by the fixture and never went through the
    // counter, so the counter's next number is 1.
    EXPECT_EQ(p->grid.cell(0, 2), "1");
}

// Three payments saved and all deleted, then the program started again (its integrity check
// run): the next payment takes 4, not a number printed on an earlier list.
TEST_F(PaymentStore, NumbersAreNotGivenAgainAfterEveryPaymentWasDeletedAndARestart) {
    // An ASSERT_TRUE inside the lambda returns only from the lambda on failure; the test itself
    // goes on.
    auto saveRow = [&](int row) {
        p->grid.setCurrent(ncol::Code, row);
        p->row("999", QStringLiteral("諸口様"), "2024/05/01", "100", QStringLiteral("現金"));
        ScriptedDialogs d;
        d.expect(kNew).expect(kSaved);
        ASSERT_TRUE(QTOUROKU(p->ctx));
    };
    // Rows 2, 3 and 4 take numbers 1, 2 and 3.
    for (int row = 2; row <= 4; ++row) saveRow(row);
    EXPECT_EQ(p->grid.cell(ncol::Num, 4), "3");
    for (int row = 2; row <= 4; ++row) {
        p->grid.setCurrent(ncol::Code, row);
        ScriptedDialogs d;
        // Row r holds number r - 1; for example, row 4 holds 3.
        d.expect(QStringLiteral("入金№[ %1 ]のデータを削除します。").arg(row - 1), 6);
        ASSERT_TRUE(deleteCurrentRow(p->ctx));
    }
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
    {
        // With no expected messages, the check must run silently; the stream on the last EXPECT
        // prints any message it did show.
        ScriptedDialogs quiet;
        store::Counters counters;
        EXPECT_EQ(store::DATA_CHK(p->gw, counters).outcome, store::DataCheckResult::Outcome::Ok);
        // SET_NKNNUM comes out as 4 although newkin is empty: one past the three numbers given
        // before.
        EXPECT_EQ(counters.SET_NKNNUM, 4);
        EXPECT_TRUE(quiet.shown().isEmpty()) << quiet.messages().join("/").toStdString();
    }
    saveRow(2);
    EXPECT_EQ(p->grid.cell(ncol::Num, 2), "4");
}

TEST_F(PaymentStore, PeriodLoadWithTotalAndCustomerFilter) {
    payment(1, 1001, "A", day(2024, 4, 30), "5", "x");                          // before the period
    payment(2, 1001, "A", day(2024, 5, 31), "1500.5", QStringLiteral("現金"));  // last day
    payment(3, 1002, "B", day(2024, 5, 1), "-200", QStringLiteral("現金"), day(2024, 7, 31), "n");
    payment(4, 1001, "A", day(2024, 5, 1), "100", QStringLiteral("小切手"));
    QITIRAN(p->ctx, -1, day(2024, 5, 1), day(2024, 5, 31), 10);
    EXPECT_EQ(p->grid.RowCount(), 10);
    // The total row shows -200 + 100 + 1500.5 = 1400.5 in the amount column and the caption in the
    // class column.
    EXPECT_EQ(p->grid.rowCells(1).join("|"), QStringLiteral("||||1400.5||【　合　　計　】||"));
    // Rows come in date order: 3 and 4 of 1 May before 2 of 31 May. A stored due date shows as
    // 2024/07/31, and an empty one as an empty cell.
    EXPECT_EQ(p->grid.rowCells(2).join("|"), QStringLiteral("3|1002|B|2024/05/01|-200||現金|2024/07/31|n"));
    EXPECT_EQ(p->grid.rowCells(3).join("|"), QStringLiteral("4|1001|A|2024/05/01|100||小切手||"));
    EXPECT_EQ(p->grid.rowCells(4).join("|"), QStringLiteral("2|1001|A|2024/05/31|1500.5||現金||"));
    EXPECT_TRUE(KARA_CHK(p->grid, 5));
    // After loading, the cursor stands on the code cell of the first data row.
    EXPECT_EQ(p->grid.Row(), 2);
    EXPECT_EQ(p->grid.Col(), 1);

    // Only customer 1001 is loaded: 100 + 1500.5 = 1600.5. Two data rows plus two fixed rows need
    // 4 rows, more than the 3 asked for.
    QITIRAN(p->ctx, 1001, day(2024, 5, 1), day(2024, 5, 31), 3);
    EXPECT_EQ(p->grid.RowCount(), 4);  // grown for the rows
    EXPECT_EQ(p->grid.cell(ncol::Amount, 1), "1600.5");

    // A period with no payments still shows the total row, with 0.
    QITIRAN(p->ctx, -1, day(2025, 5, 1), day(2025, 5, 31), 10);
    EXPECT_EQ(p->grid.rowCells(1).join("|"), QStringLiteral("||||0||【　合　　計　】||"));
    EXPECT_TRUE(KARA_CHK(p->grid, 2));
}

// Class texts are compared exactly, so the three cash classes that differ only in their blanks
// make three subtotals.
TEST_F(PaymentStore, SubtotalsAndSortByClass) {
    payment(1, 1, "A", day(2024, 5, 3), "100", QStringLiteral("銀行振込み"));
    payment(2, 1, "A", day(2024, 5, 1), "50", QStringLiteral("現　　金"));
    payment(3, 1, "A", day(2024, 5, 2), "-20", QStringLiteral("銀行振込み"));
    payment(4, 1, "A", day(2024, 5, 2), "7", QStringLiteral("現 金"));   // differs by its blanks
    payment(5, 1, "A", day(2024, 5, 2), "8", QStringLiteral("現　金"));
    payment(6, 1, "A", day(2024, 5, 4), "", QStringLiteral("空"));  // no amount: no subtotal
    QITIRAN(p->ctx, -1, day(2024, 5, 1), day(2024, 5, 31), 12);
    // BUNRUI puts one subtotal row for each class with an amount above the data, in the order each
    // class first appears in the loaded rows, and makes those rows fixed: 2 + 4 = 6. For example,
    // 銀行振込み gives 100 + -20 = 80.
    BUNRUI(p->grid);
    EXPECT_EQ(p->grid.FixedRows(), 6);
    QStringList sub;
    for (int r = 2; r < 6; ++r) sub << p->grid.cell(ncol::Class, r) + "=" + p->grid.cell(ncol::Amount, r);
    EXPECT_EQ(sub.join(","), QStringLiteral("現　　金=50,銀行振込み=80,現 金=7,現　金=8"));
    // The cursor moves to the first data row below the subtotals.
    EXPECT_EQ(p->grid.Row(), 6);

    // The sort leaves the fixed subtotal rows in place. Within 銀行振込み, payment 3 of 2 May comes
    // before payment 1 of 3 May.
    SortBUNRI(6, p->grid);
    EXPECT_EQ(p->grid.FixedRows(), 6);
    EXPECT_EQ(p->grid.cell(ncol::Class, 2), QStringLiteral("現　　金"));
    QStringList order;
    for (int r = 6; r < 12; ++r) order << p->grid.cell(0, r);
    // 現 金 (5 bytes) first, then 現　金 (6 bytes), 現　　金 (8), 銀行振込み (10) by date, 空 (2)
    // before them all.
    EXPECT_EQ(order.join(","), "6,4,5,2,3,1");
}

// Row 3, between the two data rows, is empty. The sort brings class a before class b into rows 2
// and 3 and leaves the empty row after them.
TEST_F(PaymentStore, SortMovesEmptiedRowsAfterTheData) {
    StringGrid& g = p->grid;
    g.setRowCells(2, {"1", "1", "A", "2024/05/03", "1", "", QStringLiteral("b"), "", ""});
    g.setRowCells(4, {"2", "1", "A", "2024/05/01", "1", "", QStringLiteral("a"), "", ""});
    SortBUNRI(6, g);
    EXPECT_EQ(g.cell(0, 2), "2");
    EXPECT_EQ(g.cell(0, 3), "1");
    EXPECT_TRUE(KARA_CHK(g, 4));
}

TEST_F(PaymentStore, CustomerLookUp) {
    customer(1001, QStringLiteral("山田商店"));
    p->grid.setCurrent(1, 2);
    // A known code fills the code and name of the current row and returns true.
    EXPECT_TRUE(K_CHECK(p->ctx, "1001"));
    EXPECT_EQ(p->grid.cell(1, 2) + "|" + p->grid.cell(2, 2), QStringLiteral("1001|山田商店"));
    // An unknown code, a code with a letter and a code carrying SQL text all return false and
    // empty both cells.
    for (const QString& code : {QStringLiteral("1002"), QStringLiteral("10x"), QStringLiteral("1 OR 1=1")}) {
        EXPECT_FALSE(K_CHECK(p->ctx, code));
        EXPECT_EQ(p->grid.cell(1, 2) + "|" + p->grid.cell(2, 2), "|");
    }
    // With code and name empty, the save stops at the first check.
    p->row("", "", "2024/05/01", "1", "c");
    ScriptedDialogs d;
    d.expect(QStringLiteral("顧客コードがありません。"));
    EXPECT_FALSE(QTOUROKU(p->ctx));
}

TEST(PaymentGridOps, SearchFoldsKanaWidthAndBlanks) {
    StringGrid g(ncol::Count, 8);
    g.setFixedRows(2);
    g.setRowCells(2, {"1", "1", QStringLiteral("ヤマダ"), "", "", "", QStringLiteral("現　　金"), "", ""});
    g.setRowCells(3, {"2", "1", QStringLiteral("やまだ"), "", "", "", "", "", QStringLiteral("現金で")});
    g.setRowCells(4, {"3", "1", QStringLiteral("ﾔﾏﾀﾞ"), "", "", "", "", "", ""});
    struct Case {
        QString text;
        int fromRow, fromCol;
        std::optional<QPoint> hit;
    };
    // From column 7 of row 2, nothing to the right on that row matches, so the search goes on to
    // the next row and finds 現金で in column 8 of row 3.
    const Case cases[] = {
        {QStringLiteral("現金"), 2, 1, QPoint(6, 2)},
        {QStringLiteral("現金"), 2, 7, QPoint(8, 3)},  // next: right of the current column first
        {QStringLiteral("ﾔﾏﾀﾞ"), 2, 1, QPoint(2, 2)},
        {QStringLiteral("ﾔﾏﾀﾞ"), 2, 3, QPoint(2, 3)},  // never back to an earlier column
        {QStringLiteral("やまだ"), 4, 1, QPoint(2, 4)},
        {QStringLiteral("山"), 2, 1, std::nullopt},
        {QString(), 2, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findInGrid(g, c.text, c.fromRow, c.fromCol), c.hit) << c.text.toStdString() << " " << c.fromCol;
    }
}

// Row 2 is the first data row, so there is nothing above it to copy.
TEST(PaymentGridOps, CopyFromAbove) {
    StringGrid g(ncol::Count, 8);
    g.setFixedRows(2);
    g.setRowCells(2, {"1", "1001", QStringLiteral("山田"), "2024/05/01", "100", "", "c", "", "note"});
    g.setCurrent(2, 2);
    {
        ScriptedDialogs d;
        EXPECT_FALSE(copyFromAbove(g));  // row 2
    }
    g.setCurrent(2, 3);
    {
        ScriptedDialogs d;
        // From the name column, both the code and the name come from the row above.
        EXPECT_TRUE(copyFromAbove(g));
    }
    EXPECT_EQ(g.cell(1, 3) + "|" + g.cell(2, 3), QStringLiteral("1001|山田"));
    g.setCell(ncol::Note, 3, "mine");
    g.setCurrent(ncol::Note, 3);
    {
        ScriptedDialogs d;
        // A cell that already holds text is overwritten only after a question, and answering 7
        // keeps it.
        d.expect(QStringLiteral("現在の項目を上書きしますか？"), 7);
        EXPECT_FALSE(copyFromAbove(g));
    }
    EXPECT_EQ(g.cell(ncol::Note, 3), "mine");
    g.setCurrent(ncol::Due, 3);
    {
        ScriptedDialogs d;
        EXPECT_FALSE(copyFromAbove(g));  // empty above
    }
}
