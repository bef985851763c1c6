#pragma once
// The printed forms of the slips' numbers and the tax arithmetic the page totals use.
//   quantities  "###,##0.###"
//   prices      "###,##0.##"
//   amounts     thousands separators, no decimals
// A negative value prints as "▲" and its absolute value.
#include <QDate>
#include <QString>
#include <cstdint>
#include <stdexcept>

#include "platform/money.h"

namespace slipnum {

// A grid cell that should hold a number but does not.
class NotANumber : public std::runtime_error {
public:
    explicit NotANumber(const QString& text);
};

// Cell text → printed quantity / price ("" for an empty cell). A text beginning with "-"
// prints as "▲" and the absolute value. Throws NotANumber.
QString quantityText(const QString& cell);
QString priceText(const QString& cell);
// Cell text → money, rounded to four decimals. Throws NotANumber.
Money cellMoney(const QString& cell);

// Thousands separators, no decimals ("-1,234" for negatives).
QString amount(const Money& m);
// Same, left-padded with blanks to 10 characters.
QString padded(const Money& m);
// "▲" and the absolute value.
QString negative(const Money& m);
// Amount of a line: padded when 0 or more, else "▲" and the absolute value.
QString lineAmount(const Money& m);
// A total beside a negative page or slip total: "▲" and the absolute value only when the
// value itself is negative (a positive tax beside non-taxable returns keeps its own sign),
// else the plain amount.
QString signedAmount(const Money& m);

// The 5 % tax of an amount by the rounding mode (0 cut, 1 up, 2 half away from zero); 0 for
// any other mode.
Money tax(const Money& amount, std::uint8_t hasuuMode);
// The tax contained in a tax-included amount: amount × 5 / 105, cut to whole yen.
Money innerTax(const Money& amount);

// Japanese era of a date: name ("令和") and year within the era (1 for the first year).
QString eraName(const QDate& d);
int eraYear(const QDate& d);

}  // namespace slipnum
