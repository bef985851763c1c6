// The customer list without its window: load, columns, archive years, the notice test,
// searches, sort, marks, delete, the pick decisions, the geometry file and the export.
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <memory>

#include "platform/cp932.h"
#include "platform/files.h"
#include "slip/customer_list.h"
#include "slip/customer_store.h"
#include "slip_store_fixture.h"
#include "statement_counter.h"

using sliptest::day;
using testsupport::StatementCounter;
using testsupport::ScriptedDialogs;

namespace {

// These are the dialog texts the tests expect, including the \r\n breaks they carry.
const QString kNotFound = QStringLiteral("見つかりませんでした。");
const QString kSortError = QStringLiteral("エラーが発生しました。\r\n処理を中止します。");
const QString kNoKaisi =
    QStringLiteral("会計年度設定が行われていません。\r\n\r\n「設定」-->「消費税・領収証他」で会計年度の設定を実施してください。");
const QString kNoSime = QStringLiteral("締め日を取得できませんでした。");
const QString kSalesSentence = QStringLiteral("売上げデータを全て削除しないと、顧客データは削除できません。");
const QString kPaymentSentence = QStringLiteral("入金データを全て削除しないと、顧客データは削除できません。");

// Builds the delete confirmation with the code in brackets before the name: deleteQuestion("1001",
// "山田商店") gives "顧客名[ (1001)山田商店 ]を削除します。".
QString deleteQuestion(const QString& code, const QString& name) {
    return QStringLiteral("顧客名[ (") + code + QStringLiteral(")") + name + QStringLiteral(" ]を削除します。");
}
// Builds the refusal shown for a customer still in use. sentence names the data that blocks the
// delete: kSalesSentence or kPaymentSentence.
QString inUse(const QString& code, const QString& name, const QString& sentence) {
    return QStringLiteral("顧客名[ (") + code + QStringLiteral(")") + name + QStringLiteral(" ]は使用中です。\r\n\r\n") +
           sentence + QStringLiteral("\r\n\r\n中止します。");
}

class CustomerListTest : public sliptest::SlipStoreTest {
protected:
    void SetUp() override {
        SlipStoreTest::SetUp();
        // The list reads through the fixture's database. Both folder arguments are the temporary
        // folder, which is also where the notice file below is written.
        list = std::make_unique<slip::CustomerList>(&win->db, folder.path(), folder.path());
    }
    void addCustomer(qint64 code, const QString& furi, const QString& name, const QString& name2 = QString(),
                     const QString& zip = QString(), const QString& add1 = QString(), const QString& add2 = QString(),
                     const QString& tel = QString(), int sime = 31, const QString& table = QStringLiteral("kokyaku")) {
        // The table name is spliced in quoted, so archive tables such as "20100401_kokyaku" can be
        // filled too. Every other column gets an empty text or 0.
        run(QStringLiteral("INSERT INTO \"") + table +
                QStringLiteral("\" (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, fax, "
                               "hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) "
                               "VALUES(?, '', ?, ?, ?, ?, ?, ?, '', '', ?, '', 0, 0, ?, 0, 0, 0, '', '', '')"),
            {code, furi, name, name2, zip, add1, add2, tel, sime});
    }
    void addSlip(qint64 num, qint64 kcode, qint64 date, const QString& name = QStringLiteral("x")) {
        // Only num, del, date, kcode and name1 are set; del is empty.
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, kcode, name1) VALUES(?, '', ?, ?, ?)"),
            {num, date, kcode, name});
    }
    void addPayment(qint64 num, qint64 kcode, qint64 date) {
        run(QStringLiteral("INSERT INTO newkin (num, del, nkcode, ndate, nkin) VALUES(?, '', ?, ?, 1000)"),
            {num, kcode, date});
    }
    bool exists(qint64 code) {
        // The count comes back as text, so one stored row compares equal to "1".
        return scalar(QStringLiteral("SELECT COUNT(*) FROM kokyaku WHERE kcode=?"), {code}) == QStringLiteral("1");
    }
    void threeCustomers() {
        // Adds two customers. Together with the 999 row the store already holds, a load lists
        // three.
        addCustomer(1001, QStringLiteral("ﾔﾏﾀﾞｼｮｳﾃﾝ"), QStringLiteral("山田商店"), QStringLiteral("本社"),
                    QStringLiteral("100-0001"), QStringLiteral("東京都"), QStringLiteral("千代田区1-1"),
                    QStringLiteral("03-1111"), 20);
        addCustomer(1002, QStringLiteral("ｱｵｷ"), QStringLiteral("青木"));
    }
    StringGrid& g() { return list->SG_K; }

    std::unique_ptr<slip::CustomerList> list;
};

}  // namespace

// ---------------------------------------------------------------- grid and texts

TEST(CustomerListGrid, LayoutTitlesWidthsAndRows) {
    StringGrid grid(3, 3);
    // setUpKokyakuGrid reshapes a 3 x 3 grid to 10 columns by 24 rows, with one fixed row and one
    // fixed column and row 1 current. Columns 8 and 9 get no title and a width of -1.
    slip::setUpKokyakuGrid(grid);
    EXPECT_EQ(grid.RowCount(), 24);
    EXPECT_EQ(grid.ColCount(), 10);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    const QStringList titles = {QStringLiteral("code"), QStringLiteral("IDX"),    QStringLiteral("顧客名"),
                                QStringLiteral("顧客名２"), QStringLiteral("〒"),   QStringLiteral("住所"),
                                QStringLiteral("住所２"), QStringLiteral("tel"),    QString(),
                                QString()};
    const int widths[] = {30, 27, 245, 120, 60, 260, 125, 85, -1, -1};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(grid.cell(c, 0), titles.at(c)) << c;
        EXPECT_EQ(grid.colWidth(c), widths[c]) << c;
    }
    EXPECT_EQ(grid.Row(), 1);
}

TEST(CustomerListGrid, CountAndTitleTexts) {
    const std::pair<int, const char*> cases[] = {{0, ""},        {1, "1"},          {999, "999"},
                                                 {1000, "1,000"}, {10000, "10,000"}, {1234567, "1,234,567"}};
    // Zero gives an empty text rather than "0", and thousands are grouped.
    for (const auto& [n, text] : cases) EXPECT_EQ(slip::kokyakuCountText(n), QString::fromUtf8(text)) << n;
    // With no count, two spaces remain inside the brackets.
    EXPECT_EQ(slip::kokyakuNameTitle(0), QStringLiteral("顧客名　　　[  件 ]"));
    EXPECT_EQ(slip::kokyakuNameTitle(1234), QStringLiteral("顧客名　　　[ 1,234 件 ]"));
}

TEST(CustomerListGrid, KanaKeyIsTheFirstTwoBytes) {
    const std::pair<const char*, const char*> cases[] = {
        {"ﾔﾏﾀﾞｼｮｳﾃﾝ", "ﾔﾏ"}, {"ｱ", "ｱ"},   {"", ""},       {"ヤマダ", "ヤ"},
        {"やまだ", "や"},       {"ｱ山", "ｱ"}, {"ABC", "AB"}, {"ｶﾞｯｺｳ", "ｶﾞ"},
    };
    // A key keeps the first two bytes of the reading in cp932, where ASCII and half-width kana
    // take one byte and full-width characters take two. So "ヤマダ" keeps one character, "ｶﾞｯｺｳ"
    // keeps ｶ with its sound mark, and "ｱ山" keeps only ｱ, since 山 would not fit.
    for (const auto& [furi, key] : cases)
        EXPECT_EQ(slip::kanaKey(QString::fromUtf8(furi)), QString::fromUtf8(key)) << furi;
}

// ---------------------------------------------------------------- load

TEST_F(CustomerListTest, LoadListsEveryColumnInReadingOrder) {
    threeCustomers();
    ScriptedDialogs none;
    const double before = daynum::fromDateTime(QDateTime::currentDateTime());
    // The return value is the number of customers; the grid gets one extra row for the titles.
    EXPECT_EQ(list->QKYAKU_ITIRAN(QString()), 3);
    EXPECT_EQ(g().RowCount(), 4);
    // Rows follow the reading order of furi: ｱｵｷ first, then the reading beginning ｼｮ, then
    // ﾔﾏﾀﾞｼｮｳﾃﾝ. Columns 8 and 9 stay empty.
    const QStringList row1 = {QStringLiteral("1002"), QStringLiteral("ｱｵ"), QStringLiteral("青木"), "", "", "", "", "", "", ""};
    const QStringList row2 = {QStringLiteral("999"), QStringLiteral("ｼｮ"), QStringLiteral("諸口"), "", "", "", "", "", "", ""};
    const QStringList row3 = {QStringLiteral("1001"),   QStringLiteral("ﾔﾏ"),       QStringLiteral("山田商店"),
                              QStringLiteral("本社"),   QStringLiteral("100-0001"), QStringLiteral("東京都"),
                              QStringLiteral("千代田区1-1"), QStringLiteral("03-1111"), QString(), QString()};
    EXPECT_EQ(g().rowCells(1), row1);
    EXPECT_EQ(g().rowCells(2), row2);
    EXPECT_EQ(g().rowCells(3), row3);
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 3 件 ]"));
    // loadTime is a day number that falls between the two clock readings taken around the load.
    EXPECT_GE(list->loadTime, before);
    EXPECT_LE(list->loadTime, daynum::fromDateTime(QDateTime::currentDateTime()));
    EXPECT_TRUE(list->gw.SQL_TABLE.isEmpty()) << "the result is freed after reading";
}

TEST_F(CustomerListTest, ReloadEmptiesMarksAndKeepsTheCurrentRow) {
    threeCustomers();
    ScriptedDialogs none;
    list->QKYAKU_ITIRAN(QString());
    g().setCell(slip::kcol::Mark, 2, QStringLiteral("1"));
    g().setRow(2);
    list->QKYAKU_ITIRAN(QString());
    // A reload clears the mark column but keeps row 2 current.
    EXPECT_EQ(g().cell(slip::kcol::Mark, 2), QString());
    EXPECT_EQ(g().Row(), 2);
    // Fewer customers than the current row: the last row becomes current.
    g().setRow(3);
    run(QStringLiteral("DELETE FROM kokyaku WHERE kcode IN (1001, 1002)"));
    // Deleting two customers leaves only 999, so the grid shrinks to one line and the current row
    // drops from 3 to the last row, 1.
    EXPECT_EQ(list->QKYAKU_ITIRAN(QString()), 1);
    EXPECT_EQ(g().RowCount(), 2);
    EXPECT_EQ(g().Row(), 1);
    EXPECT_EQ(g().cell(0, 1), QStringLiteral("999"));
}

TEST_F(CustomerListTest, AnEmptyTableKeepsTheRowCountAndShowsNoCount) {
    threeCustomers();
    ScriptedDialogs none;
    list->QKYAKU_ITIRAN(QString());
    g().setRowCount(30);
    run(QStringLiteral("DELETE FROM kokyaku"));
    // With no rows the load returns 0 but keeps all 30 rows, each emptied, and the title shows no
    // count.
    EXPECT_EQ(list->QKYAKU_ITIRAN(QString()), 0);
    EXPECT_EQ(g().RowCount(), 30);
    for (int r = 1; r < 30; ++r) EXPECT_EQ(g().rowCells(r).join(QString()), QString()) << r;
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[  件 ]"));
}

TEST_F(CustomerListTest, TenThousandCustomersLoadWithOneQuery) {
    run(QStringLiteral("BEGIN"));
    for (int i = 0; i < 10000; ++i)
        addCustomer(2000 + i, QStringLiteral("ｶ%1").arg(i, 5, 10, QChar('0')), QStringLiteral("顧客%1").arg(i));
    run(QStringLiteral("COMMIT"));
    ScriptedDialogs none;
    // StatementCounter counts the statements run on the handle from here on, and the whole load
    // must take exactly one.
    StatementCounter counter(win->db.handle());
    EXPECT_EQ(list->QKYAKU_ITIRAN(QString()), 10001);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(g().RowCount(), 10002);
    // Readings ｶ00000 to ｶ09999 sort before the 999 row's reading. Code 2000 therefore comes first
    // and 999 last at row 10001, and each key is "ｶ0", two bytes.
    EXPECT_EQ(g().cell(0, 1), QStringLiteral("2000"));
    EXPECT_EQ(g().cell(1, 1), QStringLiteral("ｶ0"));
    EXPECT_EQ(g().cell(0, 10001), QStringLiteral("999"));
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 10,001 件 ]"));
}

TEST_F(CustomerListTest, AnArchiveYearIsListedFromItsOwnTable) {
    threeCustomers();
    // The archive table gets the customer columns but no rows, then receives one customer of its
    // own.
    run(QStringLiteral("CREATE TABLE \"20100401_kokyaku\" AS SELECT * FROM kokyaku WHERE 0"));
    addCustomer(1500, QStringLiteral("ｵｶﾞﾜ"), QStringLiteral("小川"), {}, {}, {}, {}, {}, 31,
                QStringLiteral("20100401_kokyaku"));
    ScriptedDialogs none;
    // Given the prefix, the list reads only "20100401_kokyaku", which holds one row. shownPrefix
    // keeps the prefix until a load with an empty one.
    EXPECT_EQ(list->QKYAKU_ITIRAN(QStringLiteral("20100401_")), 1);
    EXPECT_EQ(g().cell(0, 1), QStringLiteral("1500"));
    EXPECT_EQ(g().cell(1, 1), QStringLiteral("ｵｶ"));
    EXPECT_EQ(list->shownPrefix, QStringLiteral("20100401_"));
    // Back to the current year.
    EXPECT_EQ(list->QKYAKU_ITIRAN(QString()), 3);
    EXPECT_EQ(list->shownPrefix, QString());
}

TEST_F(CustomerListTest, AMissingArchiveTableGivesTheGatewayNoticeAndAnEmptyList) {
    threeCustomers();
    {
        ScriptedDialogs none;
        list->QKYAKU_ITIRAN(QString());
    }
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)"));
    // The prefix is well-shaped but its table does not exist. The query fails with SQL Error(001)
    // and the call returns 0; the four rows remain but are emptied, and the title shows no count.
    EXPECT_EQ(list->QKYAKU_ITIRAN(QStringLiteral("20000401_")), 0);
    EXPECT_EQ(g().RowCount(), 4);
    EXPECT_EQ(g().cell(0, 1), QString());
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[  件 ]"));
    EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU"));
}

TEST_F(CustomerListTest, APrefixThatNamesNoCustomerTableIsRefusedWithoutTouchingTheDatabase) {
    threeCustomers();
    {
        ScriptedDialogs none;
        list->QKYAKU_ITIRAN(QString());
    }
    const double loaded = list->loadTime;
    const QString title = g().cell(2, 0);
    // Each prefix is too short, too long or contains other characters, and each is refused with -1
    // and Error=67. The rows are emptied, but the title and loadTime stay as they were, and the
    // table still has three rows after all four.
    for (const QString& bad : {QStringLiteral("x\" ; DROP TABLE kokyaku; --"), QStringLiteral("2010_"),
                               QStringLiteral("seq1 --"), QStringLiteral("201004011_")}) {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("読み込みができませんでした。(Error=67)"));
        EXPECT_EQ(list->QKYAKU_ITIRAN(bad), -1) << bad.toStdString();
        EXPECT_EQ(g().cell(0, 1), QString()) << "rows stay emptied";
        EXPECT_EQ(g().cell(2, 0), title);
        EXPECT_EQ(list->loadTime, loaded);
        EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU"));
    }
    EXPECT_EQ(count(QStringLiteral("kokyaku")), 3);
}

// ---------------------------------------------------------------- notice

TEST_F(CustomerListTest, NoticeFileIsLaterOnlyWithAPositiveLaterNumber) {
    const QString path = folder.file(QStringLiteral("KOKYAKU_NOTFY"));
    const double since = 40000.5;
    // Without the file, the notice is never later.
    EXPECT_FALSE(list->KOKYAKU_NTTFY_TIME(since)) << "missing file";
    // since is 40000.5. Empty, zero, unreadable and negative texts give false, as do numbers not
    // above since; 40000.6 and 41000 give true.
    const std::pair<QString, bool> cases[] = {
        {QString(), false},          {QStringLiteral("0"), false},       {QStringLiteral("abc"), false},
        {QStringLiteral("-5"), false}, {QStringLiteral("40000.5"), false}, {QStringLiteral("39999"), false},
        {QStringLiteral("40000.6"), true}, {QStringLiteral("41000"), true},
    };
    for (const auto& [text, later] : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The number is written as one line ending in CRLF; the empty case leaves an empty file.
        if (!text.isEmpty()) f.write(text.toLatin1() + "\r\n");
        f.close();
        EXPECT_EQ(list->KOKYAKU_NTTFY_TIME(since), later) << text.toStdString();
    }
    // The notice of a registration is later than a load made before it.
    {
        ScriptedDialogs none;
        list->QKYAKU_ITIRAN(QString());
    }
    // The pause places the notice written by KOKYAKU_NOTIFY after the loadTime of the load before
    // it.
    QThread::msleep(5);
    ASSERT_TRUE(slip::KOKYAKU_NOTIFY(c()));
    EXPECT_TRUE(list->KOKYAKU_NTTFY_TIME(list->loadTime));
    // A load in the same millisecond as the notice may read as older than the notice's 15
    // written digits (it is then only loaded once more): the load comes a moment later.
    QThread::msleep(5);
    {
        ScriptedDialogs none;
        list->QKYAKU_ITIRAN(QString());
    }
    EXPECT_FALSE(list->KOKYAKU_NTTFY_TIME(list->loadTime));
}

// ---------------------------------------------------------------- searches

TEST(CustomerListSearch, ForwardAndBackwardFindSubstrings) {
    StringGrid grid(10, 6);
    const char* names[] = {"顧客名", "山田商店", "青木商事", "小山田", "O'Neil", "山田"};
    for (int r = 0; r < 6; ++r) grid.setCell(2, r, QString::fromUtf8(names[r]));
    // findForward includes the start row itself. From row 1 it finds row 1, from row 2 it moves on
    // to row 3, and from row 6, past the last row, it gives -1.
    EXPECT_EQ(slip::findForward(grid, 2, QStringLiteral("山田"), 1), 1);
    EXPECT_EQ(slip::findForward(grid, 2, QStringLiteral("山田"), 2), 3);
    EXPECT_EQ(slip::findForward(grid, 2, QStringLiteral("山田"), 4), 5);
    EXPECT_EQ(slip::findForward(grid, 2, QStringLiteral("山田"), 6), -1);
    EXPECT_EQ(slip::findForward(grid, 2, QStringLiteral("商"), 1), 1);
    EXPECT_EQ(slip::findForward(grid, 2, QStringLiteral("o'neil"), 1), -1) << "case-sensitive";
    // findBackward from row 4 finds row 3, and from row 0 it gives -1.
    EXPECT_EQ(slip::findBackward(grid, 2, QStringLiteral("山田"), 4), 3);
    EXPECT_EQ(slip::findBackward(grid, 2, QStringLiteral("山田"), 2), 1);
    EXPECT_EQ(slip::findBackward(grid, 2, QStringLiteral("山田"), 0), -1);
    EXPECT_EQ(slip::findBackward(grid, 2, QStringLiteral("顧客"), 5), -1) << "the title row is never searched";
    // A typed single quote is searched as it is.
    EXPECT_EQ(slip::listSearchText(QStringLiteral("O'Neil")), QStringLiteral("O'Neil"));
    EXPECT_EQ(slip::findForward(grid, 2, slip::listSearchText(QStringLiteral("O'Neil")), 1), 4);
}

TEST(CustomerListSearch, KanaKeysAreFoldedBeforeTheyAreCompared) {
    StringGrid grid(10, 7);
    const char* keys[] = {"IDX", "ｱｵ", "ｶﾞ", "ヤマ", "や", "ﾔﾏ", ""};
    for (int r = 0; r < 7; ++r) grid.setCell(1, r, QString::fromUtf8(keys[r]));
    // findKana searches column 1 from row 1 and returns the first key that, after folding, begins
    // with the typed kana.
    EXPECT_EQ(slip::findKana(grid, QStringLiteral("ｱ")), 1);
    EXPECT_EQ(slip::findKana(grid, QStringLiteral("ｶ")), 2) << "ｶ finds readings that begin ｶﾞ";
    EXPECT_EQ(slip::findKana(grid, QStringLiteral("ﾔ")), 3) << "full-width katakana";
    // Clearing row 3 makes the hiragana key of row 4 the first match for ﾔ.
    grid.setCell(1, 3, QString());
    EXPECT_EQ(slip::findKana(grid, QStringLiteral("ﾔ")), 4) << "hiragana";
    EXPECT_EQ(slip::findKana(grid, QStringLiteral("ﾜ")), -1);
}

TEST(CustomerListSearch, LookAheadStaysBeforeTheLastRow) {
    StringGrid grid(10, 30);
    // lookAheadRow(grid, row, step) gives row + step while that stays before the last row, 29
    // here. 13 + 15 = 28 passes, while 14 + 15 = 29 and 20 + 11 = 31 leave the row unchanged.
    EXPECT_EQ(slip::lookAheadRow(grid, 5, 15), 20);
    EXPECT_EQ(slip::lookAheadRow(grid, 13, 15), 28);
    EXPECT_EQ(slip::lookAheadRow(grid, 14, 15), 14) << "row 29 is the last row";
    EXPECT_EQ(slip::lookAheadRow(grid, 20, 11), 20);
}

// ---------------------------------------------------------------- sort and marks

TEST(CustomerListSort, RowsMoveWholeInCodeOrderAndEmptyRowsAreDropped) {
    StringGrid grid(10, 9);
    slip::setUpKokyakuGrid(grid);
    grid.setRowCount(9);
    // Builds a 10-cell row with the code in column 0, the name in column 2 and the mark in column
    // 9.
    auto row = [](const char* code, const char* name, const char* mark = "") {
        QStringList r(10);
        r[0] = QString::fromUtf8(code);
        r[2] = QString::fromUtf8(name);
        r[9] = QString::fromUtf8(mark);
        return r;
    };
    grid.setRowCells(1, row("1003", "C"));
    grid.setRowCells(2, row("", ""));
    grid.setRowCells(3, row("999", "諸口", "1"));
    grid.setRowCells(4, row("1001", "A1"));
    grid.setRowCells(5, row("abc", "X"));
    grid.setRowCells(6, row("1001", "A2"));
    grid.setRowCells(7, row("0", "Z"));
    grid.setRowCells(8, row("1002", "B"));
    ScriptedDialogs none;
    // Rows with an empty, non-numeric or zero code are dropped. The others move whole, mark
    // included, in ascending code order, and the two 1001 rows keep their original order. The row
    // count stays 9 and the freed rows are emptied.
    ASSERT_TRUE(slip::SORT_NUMERIC(grid, 0));
    EXPECT_EQ(grid.RowCount(), 9);
    EXPECT_EQ(grid.rowCells(1), row("999", "諸口", "1"));
    EXPECT_EQ(grid.rowCells(2), row("1001", "A1"));
    EXPECT_EQ(grid.rowCells(3), row("1001", "A2"));
    EXPECT_EQ(grid.rowCells(4), row("1002", "B"));
    EXPECT_EQ(grid.rowCells(5), row("1003", "C"));
    for (int r = 6; r < 9; ++r) EXPECT_EQ(grid.rowCells(r).join(QString()), QString()) << "no copies below";
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("code"));
}

TEST(CustomerListSort, ANothingToSortListIsLeftAsItWas) {
    StringGrid grid(10, 4);
    grid.setCell(0, 1, QStringLiteral("abc"));
    grid.setCell(2, 1, QStringLiteral("X"));
    ScriptedDialogs dlg;
    dlg.expect(kSortError);
    // With no row to sort, SORT_NUMERIC returns false, shows the error tagged KOKYAKU and leaves
    // the grid untouched.
    EXPECT_FALSE(slip::SORT_NUMERIC(grid, 0));
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("abc"));
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("X"));
    EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU"));
}

TEST(CustomerListMarks, AllNoneAndToggle) {
    StringGrid grid(10, 4);
    // Marks are "1" in column 9 for rows 1 onward; clearing them all brings the count back to 0.
    slip::setAllMarks(grid, true);
    EXPECT_EQ(grid.cell(9, 0), QString()) << "the title row is never marked";
    for (int r = 1; r < 4; ++r) EXPECT_EQ(grid.cell(9, r), QStringLiteral("1"));
    EXPECT_EQ(slip::markedCount(grid), 3);
    slip::setAllMarks(grid, false);
    EXPECT_EQ(slip::markedCount(grid), 0);
    grid.setRow(2);
    // Each toggle flips the mark on the current row and moves down one row, except on the last
    // row. There the row stays, so the next toggle on row 3 clears the mark again.
    slip::toggleMarkAndAdvance(grid);
    EXPECT_EQ(grid.cell(9, 2), QStringLiteral("1"));
    EXPECT_EQ(grid.Row(), 3);
    slip::toggleMarkAndAdvance(grid);
    EXPECT_EQ(grid.cell(9, 3), QStringLiteral("1"));
    EXPECT_EQ(grid.Row(), 3) << "the last row stays current";
    slip::toggleMarkAndAdvance(grid);
    EXPECT_EQ(grid.cell(9, 3), QString());
}

// ---------------------------------------------------------------- delete

TEST_F(CustomerListTest, DeleteRefusalsBeforeTheQuestion) {
    threeCustomers();
    {
        ScriptedDialogs none;
        // An empty code is refused before any dialog appears.
        EXPECT_FALSE(list->deleteCustomer(QString(), QString()));
    }
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("『 諸口 』は削除できません。"));
    // The 999 customer is refused with its own message and is never asked about.
    EXPECT_FALSE(list->deleteCustomer(QStringLiteral("999"), QStringLiteral("諸口")));
    EXPECT_TRUE(exists(999));
}

TEST_F(CustomerListTest, DeleteAnsweredNoDeletesNothing) {
    threeCustomers();
    setKaisi(day(2011, 4, 1));
    ScriptedDialogs dlg;
    // Answered with 7, the no of the test's name, the question deletes nothing.
    dlg.expect(deleteQuestion(QStringLiteral("1001"), QStringLiteral("山田商店")), 7);
    EXPECT_FALSE(list->deleteCustomer(QStringLiteral("1001"), QStringLiteral("山田商店")));
    EXPECT_TRUE(exists(1001));
}

TEST_F(CustomerListTest, DeleteWithoutFiscalYearIsRefused) {
    threeCustomers();  // SYOKIKA leaves the fiscal-year start at 0
    ScriptedDialogs dlg;
    // The fiscal-year check comes after the question, so both dialogs appear in that order.
    dlg.expect(deleteQuestion(QStringLiteral("1002"), QStringLiteral("青木"))).expect(kNoKaisi);
    EXPECT_FALSE(list->deleteCustomer(QStringLiteral("1002"), QStringLiteral("青木")));
    EXPECT_TRUE(exists(1002));
}

TEST_F(CustomerListTest, DeleteWithoutClosingDayIsRefused) {
    threeCustomers();
    setKaisi(day(2011, 4, 1));
    // A closing day of 0 counts as missing. So does a code with no stored row, as the second case
    // shows.
    run(QStringLiteral("UPDATE kokyaku SET sime=0 WHERE kcode=1002"));
    {
        ScriptedDialogs dlg;
        dlg.expect(deleteQuestion(QStringLiteral("1002"), QStringLiteral("青木"))).expect(kNoSime);
        EXPECT_FALSE(list->deleteCustomer(QStringLiteral("1002"), QStringLiteral("青木")));
    }
    {
        // Listed but no longer stored.
        ScriptedDialogs dlg;
        dlg.expect(deleteQuestion(QStringLiteral("1777"), QStringLiteral("幽霊"))).expect(kNoSime);
        EXPECT_FALSE(list->deleteCustomer(QStringLiteral("1777"), QStringLiteral("幽霊")));
    }
    EXPECT_TRUE(exists(1002));
}

// Which slips and payments keep a customer (fiscal year from 2011-04-01): every one dated on
// or after the start of the fiscal year, however late, whatever the closing day.
TEST_F(CustomerListTest, DeleteChecksTheCurrentPeriodOfTheCustomer) {
    struct Case {
        const char* what;
        qint64 start;  // fiscal-year start as stored
        int sime;
        qint64 slipDate;     // 0: none
        qint64 paymentDate;  // 0: none
        int refusedBy;       // 0 deleted, 1 sales, 2 payments
    };
    const Case cases[] = {
        {"no data", day(2011, 4, 1), 20, 0, 0, 0},
        {"slip of the earlier year", day(2011, 4, 1), 20, day(2011, 3, 31), 0, 0},
        {"slip before the first closing day", day(2011, 4, 1), 20, day(2011, 4, 20), 0, 1},
        {"slip on the start", day(2011, 4, 1), 20, day(2011, 4, 1), 0, 1},
        {"slip on the year's end", day(2011, 4, 1), 20, day(2012, 4, 1), 0, 1},
        {"slip after the year's end", day(2011, 4, 1), 20, day(2012, 4, 2), 0, 1},
        {"slip years ahead", day(2011, 4, 1), 31, day(2015, 1, 10), 0, 1},
        {"month-end customer: slip on the start", day(2011, 4, 1), 31, day(2011, 4, 1), 0, 1},
        {"start not on the 1st counts from the 1st", day(2011, 4, 15), 31, day(2011, 4, 2), 0, 1},
        {"payment in the year", day(2011, 4, 1), 20, 0, day(2011, 6, 1), 2},
        {"payment after the year's end", day(2011, 4, 1), 20, 0, day(2012, 5, 1), 2},
        {"payment of the earlier year", day(2011, 4, 1), 20, 0, day(2011, 3, 31), 0},
        {"slip and payment: the slip is named", day(2011, 4, 1), 20, day(2011, 5, 1), day(2011, 6, 1), 1},
        {"short start month", day(2011, 2, 1), 28, day(2011, 2, 28), 0, 1},
    };
    qint64 num = 1;
    // Each case starts with no slips or payments and a fresh customer 1005, then stores the
    // fiscal-year start. num keeps growing across cases, so no two rows share a number.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        run(QStringLiteral("DELETE FROM seq1"));
        run(QStringLiteral("DELETE FROM newkin"));
        run(QStringLiteral("DELETE FROM kokyaku WHERE kcode=1005"));
        addCustomer(1005, QStringLiteral("ﾃｽﾄ"), QStringLiteral("テスト"), {}, {}, {}, {}, {}, k.sime);
        setKaisi(k.start);
        // With the start on 2011-04-01, a slip dated 2011-03-31 still lets the customer go, while
        // one dated 2011-04-01 or any later day blocks it. When a slip and a payment both block,
        // only the sales refusal is shown.
        if (k.slipDate) addSlip(num++, 1005, k.slipDate);
        if (k.paymentDate) addPayment(num++, 1005, k.paymentDate);
        // Data of other customers in the period never counts.
        addSlip(num++, 999, day(2011, 5, 1));
        addPayment(num++, 999, day(2011, 5, 1));
        ScriptedDialogs dlg;
        dlg.expect(deleteQuestion(QStringLiteral("1005"), QStringLiteral("テスト")));
        if (k.refusedBy == 1) dlg.expect(inUse(QStringLiteral("1005"), QStringLiteral("テスト"), kSalesSentence));
        if (k.refusedBy == 2) dlg.expect(inUse(QStringLiteral("1005"), QStringLiteral("テスト"), kPaymentSentence));
        // deleteCustomer returns true only when the row is gone; any refusal dialog follows the
        // question.
        EXPECT_EQ(list->deleteCustomer(QStringLiteral("1005"), QStringLiteral("テスト")), k.refusedBy == 0);
        EXPECT_EQ(exists(1005), k.refusedBy != 0);
        for (const auto& r : dlg.shown()) EXPECT_EQ(r.callerTag, QStringLiteral("KOKYAKU"));
    }
}

TEST_F(CustomerListTest, AFailedDeleteStatementIsReported) {
    threeCustomers();
    setKaisi(day(2011, 4, 1));
    // The trigger makes every DELETE on kokyaku abort, so the statement itself fails after the
    // question. SQL Error(002) appears first, then the could-not-delete message.
    run(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON kokyaku BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    ScriptedDialogs dlg;
    dlg.expect(deleteQuestion(QStringLiteral("1002"), QStringLiteral("青木")))
        .expect(QStringLiteral("SQL Error(002)"))
        .expect(QStringLiteral("削除できませんでした。"));
    EXPECT_FALSE(list->deleteCustomer(QStringLiteral("1002"), QStringLiteral("青木")));
    EXPECT_TRUE(exists(1002));
}

TEST_F(CustomerListTest, AFailedCheckNeverLetsTheDeleteThrough) {
    threeCustomers();
    setKaisi(day(2011, 4, 1));
    // Renaming newkin makes the payment check's query fail. A failed check counts as a refusal,
    // and SQL Error(001) follows the question.
    run(QStringLiteral("ALTER TABLE newkin RENAME TO newkin_gone"));
    ScriptedDialogs dlg;
    dlg.expect(deleteQuestion(QStringLiteral("1002"), QStringLiteral("青木"))).expect(QStringLiteral("SQL Error(001)"));
    EXPECT_FALSE(list->deleteCustomer(QStringLiteral("1002"), QStringLiteral("青木")));
    EXPECT_TRUE(exists(1002));
}

TEST_F(CustomerListTest, FiscalStartAndClosingDayReaders) {
    threeCustomers();
    setKaisi(day(2011, 4, 1));
    ScriptedDialogs none;
    EXPECT_EQ(list->GET_KAISI_DATE(), day(2011, 4, 1));
    // GET_SIMEBI gives the stored closing day: 20 for 1001 and 31 for 999. A code with no row, or
    // text that is not a plain code, gives no value.
    EXPECT_EQ(list->GET_SIMEBI(QStringLiteral("1001")), std::optional<int>(20));
    EXPECT_EQ(list->GET_SIMEBI(QStringLiteral("999")), std::optional<int>(31));
    EXPECT_EQ(list->GET_SIMEBI(QStringLiteral("1999")), std::nullopt);
    EXPECT_EQ(list->GET_SIMEBI(QStringLiteral("1 OR 1=1")), std::nullopt);
    // Without the kaisi_date table, the reader shows the SQL error and a notice, then returns 0.
    run(QStringLiteral("DROP TABLE kaisi_date"));
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)"))
        .expect(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n「設定」の会計年度設定を確認してください。"));
    EXPECT_EQ(list->GET_KAISI_DATE(), 0);
}

// ---------------------------------------------------------------- decisions

TEST(CustomerListDecisions, PopupMenuByTheWindowsThatExist) {
    using M = slip::KokyakuMenu;
    struct Case {
        bool slip, ledger, statement, aggregation;
        M current, expected;
    };
    const Case cases[] = {
        {true, true, true, true, M::None, M::Slip},
        {false, true, true, true, M::None, M::Ledger},
        {false, false, true, true, M::Slip, M::Slip},
        {false, false, true, true, M::Ledger, M::Ledger},
        {false, false, false, true, M::Slip, M::Aggregation},
        {false, false, false, false, M::Slip, M::None},
    };
    // chooseKokyakuMenu takes the four window flags and the current choice. The slip window wins
    // first, then the ledger. If neither exists but the statement window does, the current Slip or
    // Ledger is kept. With only aggregation the choice becomes Aggregation, and with no windows,
    // None.
    for (const Case& k : cases)
        EXPECT_EQ(slip::chooseKokyakuMenu(k.slip, k.ledger, k.statement, k.aggregation, k.current), k.expected);
}

TEST(CustomerListDecisions, ThePickGoesToTheFirstVisibleWindow) {
    QStringList taken;
    bool mainVisible = false, seqVisible = true, nyukinVisible = true;
    auto target = [&](const QString& name, bool* visible, bool withoutCode) {
        slip::KokyakuPickTarget t;
        t.name = name;
        // visible reads the flag each time it is called, so changing the flags between picks
        // changes which targets qualify.
        t.visible = [visible] { return *visible; };
        t.withoutCode = withoutCode;
        // take records name:code:name, so the test can see which target received the pick.
        t.take = [&taken, name](const QString& code, const QString& n) { taken << name + ":" + code + ":" + n; };
        return t;
    };
    const QList<slip::KokyakuPickTarget> targets = {target("ZEPHARO", &mainVisible, true),
                                                    target("SEQ", &seqVisible, false),
                                                    target("NYUKIN", &nyukinVisible, false)};
    // Targets are tried in order, and the first visible one takes the pick. Its index comes back:
    // 1 for SEQ while ZEPHARO is hidden.
    EXPECT_EQ(slip::pickCustomer(targets, QStringLiteral("1001"), QStringLiteral("山田")), 1);
    EXPECT_EQ(taken, QStringList{QStringLiteral("SEQ:1001:山田")});
    // Without a code the statement window does nothing, and nobody else is asked.
    EXPECT_EQ(slip::pickCustomer(targets, QString(), QString()), -1);
    EXPECT_EQ(taken.size(), 1);
    // The slip window takes even an empty row (it asks before it loads nothing).
    mainVisible = true;
    EXPECT_EQ(slip::pickCustomer(targets, QString(), QString()), 0);
    EXPECT_EQ(taken.last(), QStringLiteral("ZEPHARO::"));
    mainVisible = seqVisible = nyukinVisible = false;
    EXPECT_EQ(slip::pickCustomer(targets, QStringLiteral("1001"), QString()), -1);
}

TEST_F(CustomerListTest, PickIntoTheSlipWindowAsksOnlyOverAShownName) {
    threeCustomers();
    {
        // No name shown: loaded without a question.
        ScriptedDialogs none;
        // No name is shown yet, so the pick loads code 1001 with its name and closing day without
        // asking.
        EXPECT_TRUE(slip::pickIntoSlip(c(), QStringLiteral("1001")));
        EXPECT_EQ(d().KCODE, QStringLiteral("1001"));
        EXPECT_EQ(d().NAME1, QStringLiteral("山田商店"));
        EXPECT_EQ(d().SIMEBI, QStringLiteral("20"));
    }
    const QString question = QStringLiteral("顧客データを読み込みます。\r\n\r\n既存のデータは上書きされます。");
    {
        ScriptedDialogs dlg;
        // With a name shown, the overwrite question comes first. Answering 7 keeps 1001 loaded;
        // the dialog carries the KOKYAKU tag and a Yes button labelled はい(Y).
        dlg.expect(question, 7);
        EXPECT_FALSE(slip::pickIntoSlip(c(), QStringLiteral("1002")));
        EXPECT_EQ(d().KCODE, QStringLiteral("1001"));
        EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU"));
        EXPECT_EQ(dlg.shown().at(0).button1, QStringLiteral("はい(Y)"));
    }
    {
        ScriptedDialogs dlg;
        dlg.expect(question, 6);
        EXPECT_TRUE(slip::pickIntoSlip(c(), QStringLiteral("1002")));
        EXPECT_EQ(d().KCODE, QStringLiteral("1002"));
        EXPECT_EQ(d().NAME1, QStringLiteral("青木"));
    }
    {
        // An empty row: still asked, nothing loaded.
        ScriptedDialogs dlg;
        dlg.expect(question, 6);
        EXPECT_TRUE(slip::pickIntoSlip(c(), QString()));
        EXPECT_EQ(d().KCODE, QStringLiteral("1002"));
        EXPECT_EQ(d().NAME1, QStringLiteral("青木"));
    }
}

TEST(CustomerListDecisions, AfterADeleteOnlyTheDeletedCodeIsForgotten) {
    slip::SlipData d;
    d.KCODE = QStringLiteral("1001");
    // KCODE is cleared only when it equals the deleted code.
    slip::forgetDeletedCustomer(d, QStringLiteral("1002"));
    EXPECT_EQ(d.KCODE, QStringLiteral("1001"));
    slip::forgetDeletedCustomer(d, QStringLiteral("1001"));
    EXPECT_EQ(d.KCODE, QString());
}

TEST(CustomerListDecisions, PaymentAndAnnualGrids) {
    StringGrid pay(5, 5);
    pay.setCurrent(4, 2);
    // The code goes into column 1 and the name into column 2 of the current row, then the current
    // column moves to 3.
    slip::pickIntoPaymentGrid(pay, QStringLiteral("1001"), QStringLiteral("山田商店"));
    EXPECT_EQ(pay.cell(1, 2), QStringLiteral("1001"));
    EXPECT_EQ(pay.cell(2, 2), QStringLiteral("山田商店"));
    EXPECT_EQ(pay.Col(), 3);
    pay.setRow(3);
    slip::pickIntoPaymentGrid(pay, QStringLiteral("999"), QStringLiteral("諸口"));
    EXPECT_EQ(pay.cell(1, 3), QStringLiteral("999"));
    EXPECT_EQ(pay.Col(), 1) << "the sundry customer's row goes on with its code";

    StringGrid annual(6, 5);
    annual.setCell(1, 1, QStringLiteral("1001"));  // the grand total row is never a customer
    annual.setCell(1, 2, QStringLiteral("999"));
    annual.setCell(1, 3, QStringLiteral("1001"));
    annual.setRow(2);
    ScriptedDialogs none;
    // pickIntoAnnualGrid moves to a row whose column 1 holds the code, never row 1; starting from
    // row 2 it lands on row 3.
    EXPECT_TRUE(slip::pickIntoAnnualGrid(annual, QStringLiteral("1001")));
    EXPECT_EQ(annual.Row(), 3);
    ScriptedDialogs dlg;
    dlg.expect(kNotFound);
    // An unknown code shows the not-found message and leaves the current row unchanged.
    EXPECT_FALSE(slip::pickIntoAnnualGrid(annual, QStringLiteral("1500")));
    EXPECT_EQ(annual.Row(), 3);
    EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU"));
}

// ---------------------------------------------------------------- geometry file

TEST(CustomerListGeometry, TheFileIsAppliedInsideTheWorkArea) {
    const QRect start(0, 0, 980, 485);
    const QRect wa(0, 0, 1280, 1000);
    struct Case {
        const char* lines;
        QRect expected;
    };
    // The work area is 1280 x 1000 and the start is 980 x 485 at the origin. A negative TOP or
    // LEFT, a WIDTH or HEIGHT of 50, and unreadable values all leave the start unchanged, while a
    // WIDTH of 2000 is cut to 1280. LEFT 500 with a width of 980 would end at 1480, so it moves
    // back to 300. TOP 300 with a height of 1200 becomes top 0 with height 1000, and SG_ lines
    // never move the window.
    const Case cases[] = {
        {"", start},
        {"[TOP]=-5", QRect(0, 0, 980, 485)},
        {"[TOP]=100", QRect(0, 100, 980, 485)},
        {"[WIDTH]=50", start},
        {"[WIDTH]=600", QRect(0, 0, 600, 485)},
        {"[WIDTH]=2000", QRect(0, 0, 1280, 485)},
        {"[LEFT]=-3", start},
        {"[LEFT]=100", QRect(100, 0, 980, 485)},
        {"[LEFT]=500", QRect(300, 0, 980, 485)},
        {"[LEFT]=500\n[WIDTH]=600", QRect(500, 0, 600, 485)},
        {"[HEIGHT]=50", start},
        {"[HEIGHT]=700", QRect(0, 0, 980, 700)},
        {"[TOP]=300\n[HEIGHT]=1200", QRect(0, 0, 980, 1000)},
        {"[TOP]=abc\n[LEFT]=\n[WIDTH]=12x\n[HEIGHT]=", start},
        {"[TOP]=20\n[LEFT]=30\n[WIDTH]=700\n[HEIGHT]=400\n[SG_WIDTH]=1\n[SG_HEIGHT]=1", QRect(30, 20, 700, 400)},
    };
    for (const Case& k : cases) {
        testsupport::TempFolder f;
        // An empty case writes no file, so the start rectangle is expected back.
        if (*k.lines) {
            ASSERT_TRUE(files::writeLines(f.file("KOKYAKU.ixi"), QString::fromUtf8(k.lines).split('\n')));
        }
        EXPECT_EQ(slip::applyKokyakuIni(f.path(), start, wa), k.expected) << k.lines;
    }
}

TEST(CustomerListGeometry, TheFileIsRewrittenOnlyWhenAValueDiffers) {
    testsupport::TempFolder f;
    const slip::KokyakuGeometry g{10, 20, 700, 400, 699, 380};
    ASSERT_TRUE(slip::writeKokyakuIni(f.path(), g));
    const QString path = f.file("KOKYAKU.ixi");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file has six lines in the order TOP, LEFT, WIDTH, HEIGHT, SG_WIDTH, SG_HEIGHT, each
    // ending in CRLF.
    EXPECT_EQ(file.readAll(), QByteArray("[TOP]=10\r\n[LEFT]=20\r\n[WIDTH]=700\r\n[HEIGHT]=400\r\n[SG_WIDTH]=699\r\n"
                                         "[SG_HEIGHT]=380\r\n"));
    file.close();
    // The same values in another order: left as it is.
    ASSERT_TRUE(files::writeLines(path, {"[SG_HEIGHT]=380", "[SG_WIDTH]=699", "[HEIGHT]=400", "[WIDTH]=700",
                                         "[LEFT]=20", "[TOP]=10"}));
    // With the same values in another order, writeKokyakuIni still reports success and the first
    // line stays [SG_HEIGHT]=380.
    ASSERT_TRUE(slip::writeKokyakuIni(f.path(), g));
    EXPECT_EQ(files::readLines(path).first(), QStringLiteral("[SG_HEIGHT]=380"));
    // One value differs: rewritten whole in the order of the file.
    slip::KokyakuGeometry moved = g;
    moved.sgHeight = 381;
    ASSERT_TRUE(slip::writeKokyakuIni(f.path(), moved));
    EXPECT_EQ(files::readLines(path), slip::kokyakuIniLines(moved));
}

// ---------------------------------------------------------------- export

TEST(CustomerListExport, ListedCustomersAsTabSeparatedCp932) {
    StringGrid grid(10, 5);
    slip::setUpKokyakuGrid(grid);
    grid.setRowCount(5);
    grid.setRowCells(1, {"1001", "ﾔﾏ", "山田商店", "本社", "100-0001", "東京都", "千代田区\t1", "03-1111", "", "1"});
    grid.setRowCells(3, {"999", "ｼｮ", "諸口", "", "", "", "", "", "", ""});
    const QStringList expected = {QStringLiteral("コード\t顧客名\t顧客名２\t〒\t住所\t住所２\tTEL"),
                                  QStringLiteral("1001\t山田商店\t本社\t100-0001\t東京都\t千代田区 1\t03-1111"),
                                  QStringLiteral("999\t諸口\t\t\t\t\t")};
    // Rows without a code are left out, and the IDX and mark columns are not exported. A tab
    // inside a cell becomes a space, so the fields stay aligned with the header.
    EXPECT_EQ(slip::exportLines(grid), expected);
    testsupport::TempFolder f;
    ASSERT_TRUE(slip::writeExport(f.file("list.txt"), grid));
    QFile file(f.file("list.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is the cp932 encoding of the lines, each ending in CRLF, the last one included. A
    // path into a missing folder makes writeExport return false.
    EXPECT_EQ(file.readAll(), cp932::encode(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_FALSE(slip::writeExport(f.file("missing/folder/list.txt"), grid));
}
