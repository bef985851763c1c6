#pragma once
// Number formats of the program, always with "," for thousands and "." for decimals.
//
// formatFloat takes a mask as the original's masks are written: digit placeholders "0" (always
// shown) and "#" (shown when significant), "," anywhere among the integer placeholders for
// thousands separators, the first "." as the decimal point, text in '…' or "…" and other
// characters copied as they stand, and up to three sections "positive;negative;zero". The value
// is rounded half away from zero at the shown decimals; a negative value gets a leading "-"
// (unless a negative section is given); a value that rounds to zero has no sign.
//
// Floating-point input is read to 15 significant digits first, so a decimal such as 2.675 that
// binary cannot hold exactly rounds as written (2.68); Money input is taken exactly.
#include <QString>

#include "platform/money.h"

namespace numfmt {

// FormatFloat(mask, value): "###,##0.##" of 1234567.5 gives "1,234,567.5".
QString formatFloat(const QString& mask, long double value);
QString formatFloat(const QString& mask, const Money& value);

// The "%.nn" style of Format: thousands separators and exactly `decimals` decimals, rounded
// half away from zero ("%0.n" and "%.0n" are formatN(x, 0): 1234.5 gives "1,235").
QString formatN(long double value, int decimals);
QString formatN(const Money& value, int decimals);

// A number in plain decimal text of at most 15 significant digits, without exponent and
// without trailing zeros ("33.3333333333333", "50", "-0.25", "0").
QString decimalText15(long double value);

// The decimal text cut after the first decimal: everything up to and including the "." and
// one digit after it; a text without "." as it stands ("33.3333" -> "33.3", "50" -> "50").
QString cutAfterFirstDecimal(const QString& text);

// The whole part of a value read to 15 significant digits first, so that a result that is a
// whole number in decimal arithmetic is not cut to the number below by binary error
// (1050 - 1050 / 1.05 gives 50, not 49).
long double wholePart15(long double value);

// The platform's decimal syntax: optional blanks around, optional sign, digits with at most
// one ".", optional exponent; at least one digit. No thousands separators.
bool tryParseFloat(const QString& text, long double& out);

}  // namespace numfmt
