#pragma once
// The annual receivables table without its window: the twelve month periods of a fiscal
// year, the statement periods of a closing day, every customer's row computed from grouped
// sums of the year's slips and payments, the totals row, the sorts, the month jump and the
// search. No widget header is included here.
//
// Money is the 64-bit fixed-point type throughout: fractional yen and sums beyond 32 bits
// count exactly in every cell.
#include <QDate>
#include <QHash>
#include <QPoint>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "platform/money.h"
#include "platform/string_grid.h"

namespace store {
class Database;
}

namespace annual {

inline const QString kTag = QStringLiteral("SYUUKEI");
inline const QString kTotalCaption = QStringLiteral("【　総　合　計　】");

constexpr int kColumns = 57;
constexpr int kCreateRows = 28;
constexpr int kBalanceCol = 4;   // 繰越
constexpr int kYearEndCol = 52;  // the twelfth 月残高
// Columns of month m (1..12).
inline int salesCol(int m) { return 4 * m + 1; }
inline int taxCol(int m) { return 4 * m + 2; }
inline int paymentCol(int m) { return 4 * m + 3; }
inline int balanceCol(int m) { return 4 * m + 4; }

struct Period {
    qint64 first = 0;  // day numbers, both included
    qint64 last = 0;
};
using Periods = std::array<Period, 12>;

// KIKAN: the month periods of the year that starts `offset` years after `start`.
Periods KIKAN(const QDate& start, int offset);
// The statement periods of a closing day d (1..28): the day after the closing day of each
// month to the closing day of the next, the first beginning in the month before the year and
// the last ending on the closing day of the year's last month. Closing day 31 (or any value
// outside 1..28): the month periods.
Periods statementPeriods(const QDate& yearStart, int closingDay);

// The grid: titles (month numbers from the month of `start`), widths, two fixed rows, four
// fixed columns, `rows` rows numbered from row 2, the totals caption.
QStringList titles(const QDate& start);
QList<int> widths(bool largeFont);
void setUpGrid(StringGrid& g, const QDate& start, bool largeFont, int rows = kCreateRows);
// Empties the customer rows and renumbers them; the totals row keeps only its caption when
// `totalsToo`.
void emptyTable(StringGrid& g, bool totalsToo);

// One customer as the table needs it.
struct Customer {
    qint64 kcode = 0;
    QString furi, kname1;
    int hasuu = 0, sime = 31;
    Money kzan, szan;
    bool ikatu = false;
};

// The sums of one customer over a set of periods.
struct PeriodSums {
    std::array<Money, 12> zeikomi, zei, kazei, nkin;
    std::array<bool, 12> hasSlips{}, hasPayments{};
};

// The 5 % lump-sum tax of an amount by the rounding mode (0 cut, 1 away from zero, other
// values half away from zero).
Money lumpTax(const Money& taxable, int hasuu);

// The texts of one customer's row (columns 0 to 56) for row `row`.
QStringList customerRow(const Customer& c, const PeriodSums& s, int row);
// The year-end balance a set of sums gives from an opening balance, as the rows count it.
Money yearEnd(const Customer& c, const PeriodSums& s, const Money& opening);

// Reads every customer of the year's table (prefix "" for kokyaku, "yyyyMMdd_" for an
// archive) in code order. A customer whose numbers cannot be read is skipped after
// "Read Error(178)". nullopt when the table cannot be read (after "SQL Error(001)").
std::optional<QList<Customer>> readCustomers(store::Database* db, const QString& prefix, int* skipped = nullptr);

// The sums of every customer over the periods of `periodsOf(customer)`, from two grouped
// queries over [from, to] (slips by customer and day, payments by customer and day).
// nullopt after "SQL Error(001)".
using PeriodsOf = std::function<const Periods&(const Customer&)>;
std::optional<QHash<qint64, PeriodSums>> sumPeriods(store::Database* db, const QList<Customer>& customers,
                                                     const PeriodsOf& periodsOf, qint64 from, qint64 to);

struct RunResult {
    int customers = 0;   // rows written
    int nextRow = 2;     // NEXT_GYO
    bool ok = false;     // false when the run ended early
};
// The aggregation command on the grid: the customer rows emptied, every customer's row
// written from row 2 on, the totals row. `progress(done, total)` is called as customers are
// written.
RunResult aggregate(store::Database* db, StringGrid& g, const QDate& start, int offset, const QString& prefix,
                    const std::function<void(int, int)>& progress = {});
// KEI: column totals of rows 2 to the last into row 1 ("0" for an empty column).
void KEI(StringGrid& g);

// ---- sorts, month jump, search ---------------------------------------------------------------

// F1 金額順: descending by the column (keys padded to 17 characters with leading "0").
void SORT_NUMERIC2(StringGrid& g, int col);
// F2 あいう順: by column 2, an empty reading ("輪") last.
void Sort5(StringGrid& g);
// F3 コード順: by the code as a number; false after a failure.
bool SORT_NUMERIC(StringGrid& g);
// Column 0 of every row from 2 := row − 1.
void renumber(StringGrid& g);
// TUKI_SERC: the column to show for a month caption ("1" … "12"): the balance column of that
// month, or 4 when it is column 8 or left of it; nullopt when no title matches.
std::optional<int> monthColumn(const StringGrid& g, const QString& caption);
// The first cell from (startCol + 1 of startRow) on, row by row, whose text contains
// `text` (visible columns 1 to the last only). nullopt without a hit.
std::optional<QPoint> search(const StringGrid& g, const QString& text, int startRow, int startCol);

// "yyyyMMdd_" of the year `offset` years from `start`; "" for offset 0.
QString prefixOf(const QDate& start, int offset);

}  // namespace annual
