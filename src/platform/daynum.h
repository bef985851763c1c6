#pragma once
// Day numbers counted from 1899-12-30, the date values stored in the database, and the
// fractional date-time values written into stamp files.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace daynum {

qint64 fromDate(const QDate& d);
QDate toDate(qint64 day);
// Days since 1899-12-30 with the time of day as fraction (local time).
double fromDateTime(const QDateTime& dt);
QDateTime toDateTime(double value);
qint64 today();
// "yyyy/mm/dd"
QString format(qint64 day);

}  // namespace daynum
