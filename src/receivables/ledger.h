#pragma once
// The customer ledger 売掛元帳 of one customer and one fiscal year, computed into the rows of
// the ledger grid: the carried-forward row, the sales lines with their per-slip tax rows,
// the lump-sum tax rows of each month, the payments, sorted by date, with the running balance
// and a total row after each month. The database is only read: one statement for the lines
// joined with their slip headers, one grouped statement for the lump-sum tax and one for the
// payments. No widgets here.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

class StringGrid;
namespace store {
class SqlGateway;
}

namespace receivables {

namespace lcol {
constexpr int Date = 0;     // "  MM/dd" CR slip or payment number
constexpr int Text = 1;     // description, two lines
constexpr int Qty = 2;
constexpr int Unit = 3;
constexpr int Price = 4;
constexpr int Debit = 5;    // 金額 (借方)
constexpr int Credit = 6;   // 入金 (貸方)
constexpr int Balance = 7;
constexpr int Sort = 8;     // sort key, "kei" on month totals (hidden)
constexpr int Hikazei = 9;  // non-taxable mark (hidden)
constexpr int Count = 10;
}  // namespace lcol

inline const QString kMotoTag = QStringLiteral("MOTO");
inline const QChar kCR = QChar(13);

// The twelve month periods of a fiscal year (KIKAN).
struct MonthPeriods {
    QDate first;                               // the year's first day
    QDate previousMonthStart;                  // ZENGETU_KAISI
    std::array<std::pair<QDate, QDate>, 12> months;
    QStringList captions;                      // "4月" … "3月": the month items of 印刷月
};
// The year `offset` years from the one that starts on `begin` (0, -1, -2 …).
MonthPeriods KIKAN(const QDate& begin, int offset);

// The table-name prefix "yyyyMMdd_" of a year's archive.
QString yearPrefix(const QDate& first);

// How the ledger's own notes in a description begin: the tax a 内税 slip includes, and a
// payment's due date.
inline const QString kIncludedTaxNote = QStringLiteral("消　費　税　( 内税　");
inline const QString kDueDateNote = QStringLiteral("[ 期日: ");
// Whether the first line of a description holds such a note, a figure or a date the ledger
// wrote there: the window shows that line whole, as it shows every figure.
bool noteInDescription(const QString& text);

// The titles of the ledger grid's row 0 and its default widths.
QStringList ledgerTitles();
QList<int> ledgerWidths();

struct LedgerResult {
    bool found = false;        // the customer was read
    QString code, name;        // KCODE, KNAME
    QList<QStringList> rows;   // row 0 (titles) … the last row
};

// DATA_YOMIKOMI: the ledger of `code` for the year of `periods`, the customer read from the
// table of `prefix` (empty: kokyaku). `quiet`: a consecutive print, without the not-found
// notice. `rows`: the row count of an empty ledger (grid height / row height + 1).
LedgerResult DATA_YOMIKOMI(store::SqlGateway& gw, qint64 code, const MonthPeriods& periods, const QString& prefix,
                           bool quiet, int rows);

// The consumption tax of a lump-sum month: 5 % of the taxable sum by the rounding mode.
qint64 lumpSumTax(long double sum, int hasuu);

// Steps on rows (exposed for tests): Sort5, ZANDAKA and TUKI_KEI.
void Sort5(QList<QStringList>& rows);
void ZANDAKA(QList<QStringList>& rows);
void TUKI_KEI(QList<QStringList>& rows);

// Writes the rows into the grid (the row count becomes theirs).
void toGrid(const QList<QStringList>& rows, StringGrid& g);

// HANI: the rows to print, PRN_START and PRN_END. `item`: 0 the whole year, 1 … 12 the month
// periods. A month starts at its first row found from the first sales row on (the
// carried-forward row starts only the year's first month) and ends at the month total after
// it. Nothing when there is nothing to print; a start other than 1 is already moved up by one
// row, so that the report prints the row before as the carry line of the range.
std::optional<std::pair<int, int>> HANI(const QList<QStringList>& rows, int item, const MonthPeriods& periods);

// Last row with anything in columns 1 to 9; 0 when none.
int ledgerEnd(const QList<QStringList>& rows);

}  // namespace receivables
