#pragma once
// Billing periods of the statement window: the period of the selected month (or the user's own
// date range) with its proposed payment date, and the twelve periods of the shown fiscal year
// over which the carried-forward balance is summed. Days are day numbers, both ends inclusive.
//
// One rule makes every period, so that the month's period and the year's table always agree
// and every day of the year lies in exactly one period: the period of calendar month M runs
// from the day after the closing day of M-1 to the closing day of M, a closing day that the
// month lacks (28 to 31) standing for that month's last day. Closing day 31 thus gives
// calendar months.
#include <QString>
#include <array>

namespace statements {

struct Period {
    qint64 first = 0;
    qint64 last = 0;
    bool operator==(const Period&) const = default;
};

// A day moved by whole calendar months, its day of the month clamped to the target month.
qint64 addMonths(qint64 day, int months);
// First day of the shown fiscal year: the current year's first day moved by `offset` years.
qint64 shownYearStart(qint64 DTP_BEGIN, int NENDO_OFFSET);
// Position of a calendar month in the fiscal year starting at `yearStart`, counted from 0.
int monthIndex(qint64 yearStart, int month);
// The closing-day choice shown in the SIME box: its number, 31 when empty, not a number or
// outside 1..31.
int closingDayOf(const QString& SIME);
// Period of the calendar month that holds `monthDay` for closing day `sime`.
Period closingPeriod(qint64 monthDay, int sime);

struct MonthInput {
    qint64 DTP_BEGIN = 0;
    int NENDO_OFFSET = 0;
    int SEL_MONTH = 1;
    QString SIME;              // text of the SIME box; empty while no customer is shown
    bool CUSTOM_DATE = false;  // 任意の日付を使う
    qint64 DTP1 = 0, DTP2 = 0;
};

struct MonthPeriod {
    Period kikan;            // KIKAN_BEGIN .. KIKAN_END
    bool datesChanged = false;  // DATE1/DATE2 take the period (not for an own date range)
    qint64 DTP5 = 0;         // proposed payment date
};

// KIKAN_MONTH without the grid: the period, whether DATE1/DATE2 follow it, the payment date
// (SIME exactly "31": the last day of the month after the period's first month; otherwise one
// month after the period's last day, also for an own date range).
MonthPeriod KIKAN_MONTH(const MonthInput& in);

// SEQ_KIKAN: the twelve periods of the shown fiscal year, period 1 being the fiscal year's
// first month.
std::array<Period, 12> SEQ_KIKAN(qint64 DTP_BEGIN, int NENDO_OFFSET, const QString& SIME);

}  // namespace statements
