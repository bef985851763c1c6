#pragma once
// Payments (table `newkin`, numbered from `newkin_bangou`) as the payment window works on
// them: the grid SG1 of nine text columns, saving and deleting its current row, loading a
// period, class subtotals, the sort by class, the customer look-up, the grid search and the
// copy from the row above. No widgets here; the window passes its grid and hooks.
//
// Every value reaches SQLite as a bound parameter. Saves and deletes run in one immediate
// transaction that is rolled back on every failure path before the save lock is released,
// and the messages come only after both.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/money.h"
#include "store/write_wait.h"

class StringGrid;
namespace store {
class SqlGateway;
}

namespace receivables {

// Columns of the payment grid.
namespace ncol {
constexpr int Num = 0;     // 入金№ (empty until saved)
constexpr int Code = 1;    // customer code
constexpr int Name = 2;    // customer name
constexpr int Date = 3;    // "yyyy/MM/dd"
constexpr int Amount = 4;  // plain decimal text
constexpr int Hidden = 5;  // never filled, never saved
constexpr int Class = 6;   // payment class
constexpr int Due = 7;     // due date of a bill, "yyyy/MM/dd" or empty
constexpr int Note = 8;
constexpr int Count = 9;
}  // namespace ncol

// The dialog tag of the payment window.
inline const QString kNewkinTag = QStringLiteral("NEWKIN");
inline const QString kTotalCaption = QStringLiteral("【　合　　計　】");
// The customer code of 諸口, whose name is typed by hand.
inline const QString kSundry = QStringLiteral("999");
// Rows the editors' Page Up / Page Down move.
constexpr int kPageRows = 23;

// What a payment row held in the database when the window last loaded or saved it; a
// re-save compares the stored row with it to notice another PC's change.
struct StoredPayment {
    qint64 nkcode = 0;
    QString nkname;
    qint64 ndate = 0;
    Money nkin;
    QString n_name;
    qint64 kijitu = 0;
    QString biko;
    bool operator==(const StoredPayment&) const = default;
};

// The stored state of every numbered row the window holds, kept compactly (a year of payments
// is tens of thousands of rows): numbers as numbers, texts as indexes into one table of
// distinct texts, the rows in order of their number.
class LoadedPayments {
public:
    LoadedPayments();
    ~LoadedPayments();
    LoadedPayments(LoadedPayments&&) noexcept;
    LoadedPayments& operator=(LoadedPayments&&) noexcept;

    void clear();
    int size() const { return int(entries_.size()); }
    std::optional<StoredPayment> find(qint64 num) const;
    void insert(qint64 num, const StoredPayment& p);
    void remove(qint64 num);
    // A load appends its rows in any order and then puts them in order once.
    void append(qint64 num, const StoredPayment& p);
    void finishLoad();

private:
    struct Entry {
        qint64 num = 0, nkcode = 0, ndate = 0, nkin = 0, kijitu = 0;
        std::int32_t nkname = 0, n_name = 0, biko = 0;
    };
    struct Texts;
    Entry entryOf(qint64 num, const StoredPayment& p);
    std::vector<Entry> entries_;
    std::unique_ptr<Texts> texts_;
};

struct PaymentContext {
    store::SqlGateway* gw = nullptr;  // the window's gateway (tag "NEWKIN")
    StringGrid* SG1 = nullptr;
    QString databaseFolder;           // holds the save lock __BUSY__
    int lockRetries = 344;
    int lockPauseMs = 34;
    // How long a save or delete waits for another installation's write to end (tests shorten it).
    int writeWaitMs = store::kWriteWaitMs;
    // BUSY_HELD: the save lock is held (the window's destruction releases it).
    bool lockHeld = false;
    // Stored state of every numbered row, by payment number.
    LoadedPayments loaded;
    std::function<void(bool)> busyCursor;  // hourglass while waiting for the save lock
    std::function<void()> beep;
};

// ---- grid helpers --------------------------------------------------------------------------

// Cells 1 to 8 all empty (cell 0 is not looked at).
bool KARA_CHK(const StringGrid& g, int row);
// Last row with a non-empty cell in columns 1 to 8; 0 when none.
int END_GYO(const StringGrid& g);
// The grid laid out for `rows` rows (titles in row 0, rows 1 on empty, two fixed rows, the
// cursor on row 2, column 1).
void HAKUSI(StringGrid& g, int rows);
// One row added at the end; the rows from `row` on move down by one; `row` is emptied.
void SG_INS(StringGrid& g, int row);
// Titles of row 0.
void setTitles(StringGrid& g);
// A money cell read as a value; a text that is not a number counts 0.
Money cellMoney(const QString& text);

// ---- the database --------------------------------------------------------------------------

// The customer look-up: code and kname1 of the live customer with that code; nothing for a
// code that is not a whole number or is not stored.
std::optional<std::pair<QString, QString>> lookUpCustomer(store::SqlGateway& gw, const QString& code);
// K_CHECK: cells 1 and 2 of the current row get the code as given and the customer's name,
// or are both emptied when no customer has that code. True when found.
bool K_CHECK(PaymentContext& c, const QString& code);

// 一行登録: saves the current row as one payment. True when stored and committed.
bool QTOUROKU(PaymentContext& c);
// 一行削除: deletes the current row's payment (asked first) and empties the row; a row without
// a number is emptied at once. A payment another PC changed since this window loaded or saved
// it is not deleted: the refusal is told and the row kept. True when the row was emptied.
bool deleteCurrentRow(PaymentContext& c);
// Loads the payments dated `from` … `to` (day numbers, both included), of all customers when
// `code` is -1, with the total row; `rows` is the row count before loading (the grid height
// divided by its row height, plus 2). The cursor goes to row 2, column 1.
void QITIRAN(PaymentContext& c, qint64 code, qint64 from, qint64 to, int rows);

// ---- grid operations -----------------------------------------------------------------------

// Inserts one subtotal row per class under the total row, in order of first appearance.
void BUNRUI(StringGrid& g);
// Sorts the data rows by class, the given column, date and number; rows emptied between data
// rows go after the sorted rows.
void SortBUNRI(int col, StringGrid& g);

// The text as the grid search compares it: hiragana as katakana, full width as half width,
// half-width blanks removed.
QString searchFold(const QString& text);
// First cell matching `text` from (fromCol, fromRow) on: in the first row only columns from
// fromCol, in later rows columns 1 to 8. Nothing for an empty text or no match.
std::optional<QPoint> findInGrid(const StringGrid& g, const QString& text, int fromRow, int fromCol);

// 上段ｺﾋﾟｰ: copies the cell above the current one (code and name together in columns 1 and
// 2), asking "現在の項目を上書きしますか？" when the current cell is not empty. Refused on row
// 2 and when the cell above is empty. True when copied.
bool copyFromAbove(StringGrid& g);

}  // namespace receivables
