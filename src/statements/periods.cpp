/*
 * Works out billing periods and payment dates from day numbers. Each function turns days into
 * QDate through daynum, does the calendar arithmetic there, and converts the result back.
 * KIKAN_MONTH and SEQ_KIKAN both build their periods with closingPeriod, so a month's period and
 * the same month in the year table come from the same code.
 */
#include "statements/periods.h"

#include "platform/daynum.h"
#include "store/gateway.h"

namespace statements {

qint64 addMonths(qint64 day, int months) { return daynum::fromDate(daynum::toDate(day).addMonths(months)); }

qint64 shownYearStart(qint64 DTP_BEGIN, int NENDO_OFFSET) { return addMonths(DTP_BEGIN, 12 * NENDO_OFFSET); }

int monthIndex(qint64 yearStart, int month) {
    const int m0 = daynum::toDate(yearStart).month();
    // Months before the fiscal year's first month wrap to the end of the year. With a year
    // starting in April (m0 = 4), February gives 2 - 4 + 12 = 10.
    return month >= m0 ? month - m0 : month - m0 + 12;
}

int closingDayOf(const QString& SIME) {
    const std::optional<qint64> v = store::strictInt(SIME);
    if (!v || *v < 1 || *v > 31) return 31;
    return int(*v);
}

namespace {
// The closing day of the month holding `d`, clamped to that month's last day.
QDate closingDate(const QDate& d, int sime) {
    const int day = std::min(sime, d.daysInMonth());
    return QDate(d.year(), d.month(), day);
}
}  // namespace

Period closingPeriod(qint64 monthDay, int sime) {
    const QDate d = daynum::toDate(monthDay);
    const QDate first(d.year(), d.month(), 1);
    const QDate end = closingDate(first, sime);
    // With closing day 20 and a day in March, end is March 20 and prevEnd is February 20, so the
    // period runs from February 21 to March 20.
    const QDate prevEnd = closingDate(first.addMonths(-1), sime);
    return {daynum::fromDate(prevEnd) + 1, daynum::fromDate(end)};
}

MonthPeriod KIKAN_MONTH(const MonthInput& in) {
    MonthPeriod out;
    if (in.CUSTOM_DATE) {
        out.kikan = {in.DTP1, in.DTP2};
    } else {
        const qint64 F = shownYearStart(in.DTP_BEGIN, in.NENDO_OFFSET);
        const int k = monthIndex(F, in.SEL_MONTH);
        out.kikan = closingPeriod(addMonths(F, k), closingDayOf(in.SIME));
        out.datesChanged = true;
    }
    // The text is compared as it stands. An empty SIME also closes on day 31 but takes the else
    // branch. With a period starting March 1, DTP5 is May 1 minus one day, which is April 30.
    if (in.SIME == QLatin1String("31"))
        out.DTP5 = addMonths(out.kikan.first, 2) - 1;
    else
        out.DTP5 = addMonths(out.kikan.last, 1);
    return out;
}

std::array<Period, 12> SEQ_KIKAN(qint64 DTP_BEGIN, int NENDO_OFFSET, const QString& SIME) {
    const qint64 F = shownYearStart(DTP_BEGIN, NENDO_OFFSET);
    const int sime = closingDayOf(SIME);
    std::array<Period, 12> t;
    for (int i = 0; i < 12; ++i) t[i] = closingPeriod(addMonths(F, i), sime);
    return t;
}

}  // namespace statements
