/*
 * Converts dates and local date-times to and from day counts since 1899-12-30, with the time of
 * day as a fraction.
 */
#include "platform/daynum.h"

#include <cmath>

namespace daynum {

namespace {
const QDate kEpoch(1899, 12, 30);
}

qint64 fromDate(const QDate& d) { return kEpoch.daysTo(d); }
QDate toDate(qint64 day) { return kEpoch.addDays(day); }

double fromDateTime(const QDateTime& dt) {
    const double days = double(fromDate(dt.date()));
    const double frac = double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the stored values do.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime toDateTime(double value) {
    // The whole part truncates toward zero and the fraction is taken as a magnitude: -1.25 gives
    // day -1 (1899-12-29) at 06:00, the inverse of fromDateTime.
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000) ms = 86399999;
    return QDateTime(toDate(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

qint64 today() { return fromDate(QDate::currentDate()); }

QString format(qint64 day) { return toDate(day).toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace daynum
