/*
 * Turns grid cell text and Money values into the printed texts of the slips, and computes the 5 %
 * tax, the contained tax and the Japanese era of a date. Cell texts pass through parse, which
 * throws NotANumber, so callers that format a cell must expect it. The amount formatters build on
 * amount(), and the choosers pick a form by the value's sign.
 */
#include "print/slip_numbers.h"

#include <cmath>
#include <limits>

#include "platform/numfmt.h"
#include "slip/calc.h"

namespace slipnum {

namespace {


std::int64_t toInt64(long double v) {
    // NaN gives 0 and values beyond the int64 range clamp to its ends, so the cast below only sees
    // values that fit.
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0L) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0L) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

long double parse(const QString& cell) {
    long double v = 0;
    if (!numfmt::tryParseFloat(cell, v)) throw NotANumber(cell);
    return v;
}

QString masked(const QString& cell, const QString& mask) {
    if (cell.isEmpty()) return {};
    const long double v = parse(cell);
    // The sign comes from the text, not the value: "-1234.5" prints "▲" then 1234.5 in the mask,
    // and "-0" still gets the "▲".
    if (cell.startsWith(QLatin1Char('-'))) return QStringLiteral("▲") + numfmt::formatFloat(mask, std::fabs(v));
    return numfmt::formatFloat(mask, v);
}

}  // namespace

NotANumber::NotANumber(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' は数値ではありません。").arg(text).toStdString()) {}

QString quantityText(const QString& cell) { return masked(cell, QStringLiteral("###,##0.###")); }

QString priceText(const QString& cell) { return masked(cell, QStringLiteral("###,##0.##")); }

Money cellMoney(const QString& cell) {
    if (const auto m = Money::fromText(cell)) return *m;
    throw NotANumber(cell);
}

QString amount(const Money& m) { return numfmt::formatN(m, 0); }

QString padded(const Money& m) { return amount(m).rightJustified(10, QLatin1Char(' ')); }

QString negative(const Money& m) { return QStringLiteral("▲") + amount(m.isNegative() ? -m : m); }

QString lineAmount(const Money& m) { return m.isNegative() ? negative(m) : padded(m); }

QString signedAmount(const Money& m) { return m.isNegative() ? negative(m) : amount(m); }

Money tax(const Money& amount, std::uint8_t hasuuMode) { return ZEIKIN2(amount, hasuuMode); }

Money innerTax(const Money& amount) {
    // Example: 1050 gives 1050 × 5 / 105 = 50; the long double result goes through toInt64 before
    // becoming Money.
    return Money::fromInt(toInt64(numfmt::wholePart15(amount.toLongDouble() * 5.0L / 105.0L)));
}

namespace {
struct Era {
    QDate start;
    const char16_t* name;
};
const Era kEras[] = {
    {QDate(2019, 5, 1), u"令和"},
    {QDate(1989, 1, 8), u"平成"},
    {QDate(1926, 12, 25), u"昭和"},
    {QDate(1912, 7, 30), u"大正"},
    {QDate(1868, 9, 8), u"明治"},
};
const Era* eraOf(const QDate& d) {
    for (const Era& e : kEras)
        if (d >= e.start) return &e;
    return nullptr;
}
}  // namespace

QString eraName(const QDate& d) {
    const Era* e = eraOf(d);
    return e ? QString::fromUtf16(e->name) : QString();
}

int eraYear(const QDate& d) {
    const Era* e = eraOf(d);
    // Eras are checked newest first, so the first start on or before the date wins: 2019-05-01
    // gives 2019 - 2019 + 1 = 1. A date before the earliest start gives its Gregorian year, and
    // eraName gives "".
    return e ? d.year() - e->start.year() + 1 : d.year();
}

}  // namespace slipnum
