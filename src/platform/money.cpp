/*
 * Money's arithmetic and conversions work on the raw count of ten-thousandths and widen to a
 * 128-bit integer, so no sum, product or parsed digit run can overflow before its range is
 * checked. fromWide gives the checked forms their empty result and saturate gives the operators
 * their clamping. divRoundEven gives multiply the same tie-to-even rounding that fromText applies
 * to the digits it drops.
 */
#include "platform/money.h"

#include <cmath>
#include <string>

namespace {

using i128 = __int128;

constexpr i128 kMax = INT64_MAX;
constexpr i128 kMin = INT64_MIN;

std::optional<Money> fromWide(i128 v) {
    if (v > kMax || v < kMin) return std::nullopt;
    return Money::fromRaw(static_cast<std::int64_t>(v));
}

Money saturate(i128 v) {
    if (v > kMax) return Money::max();
    if (v < kMin) return Money::min();
    return Money::fromRaw(static_cast<std::int64_t>(v));
}

// q = n / d rounded to nearest, tie to even (d > 0).
i128 divRoundEven(i128 n, i128 d) {
    // Division truncates toward zero, so r takes n's sign and any step goes away from zero on n's
    // side. Example: 15/10 gives q 1 and r 5, a tie with q odd, so 2. 25/10 stays 2, and -15/10
    // ends at -2.
    i128 q = n / d;
    i128 r = n % d;
    if (r == 0) return q;
    const bool neg = r < 0;
    const i128 twice = (neg ? -r : r) * 2;
    if (twice > d || (twice == d && (q % 2 != 0))) q += neg ? -1 : 1;
    return q;
}

}  // namespace

Money Money::fromInt(std::int64_t whole) { return saturate(static_cast<i128>(whole) * kScale); }

std::optional<Money> Money::fromText(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    bool neg = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        neg = t[i] == u'-';
        ++i;
    }
    std::string digits;  // significant digits of the mantissa, leading zeros dropped
    // Counts every digit after the point, zeros included, while digits drops leading zeros, so
    // "0.05" keeps digits "5" with fracDigits 2.
    int fracDigits = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (point) ++fracDigits;
            if (digits.empty() && c == u'0') continue;
            digits.push_back(char(c.unicode()));
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    long exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (t[i] == u'-' || t[i] == u'+')) {
            eneg = t[i] == u'-';
            ++i;
        }
        bool anyExp = false;
        for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            anyExp = true;
            // Stops growing at 100000 so the long cannot overflow; such a shift is refused or
            // rounds to zero below.
            if (exponent < 100000) exponent = exponent * 10 + (t[i].unicode() - '0');
        }
        if (!anyExp) return std::nullopt;
        if (eneg) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    // Digits were seen but all were zeros, so "-0" and "0.000" give zero without a sign.
    if (digits.empty()) return Money();

    // value = digits x 10^shift ten-thousandths
    const long shift = exponent - fracDigits + 4;
    i128 v = 0;
    if (shift >= 0) {
        // Twenty digits already exceed the 64-bit range, so this loses no valid value and keeps
        // the accumulator from overflowing. Example: "12.5" has digits "125", fracDigits 1 and
        // shift 3, giving 125000.
        if (long(digits.size()) + shift > 20) return std::nullopt;
        for (char c : digits) v = v * 10 + (c - '0');
        for (long k = 0; k < shift; ++k) v *= 10;
    } else {
        const long keep = long(digits.size()) + shift;  // digits left of the cut
        if (keep > 20) return std::nullopt;
        for (long k = 0; k < keep; ++k) v = v * 10 + (digits[size_t(k)] - '0');
        // Round on the dropped digits: above half up, below down, a tie to even.
        const long first = keep < 0 ? -1 : keep;
        int cmp;  // dropped part compared with one half
        if (first < 0) {
            cmp = -1;  // at least one zero precedes the dropped digits
        } else {
            const char d = digits[size_t(first)];
            if (d > '5') {
                cmp = 1;
            } else if (d < '5') {
                cmp = -1;
            } else {
                cmp = 0;
                for (size_t k = size_t(first) + 1; k < digits.size(); ++k) {
                    if (digits[k] != '0') {
                        cmp = 1;
                        break;
                    }
                }
            }
        }
        // Example: "0.00015" has digits "15", shift -1 and keep 1, so v is 1. The dropped "5" is
        // an exact half and v is odd, so the result is 2 (0.0002). "0.00005" keeps nothing, and
        // its tie leaves v at an even 0.
        if (cmp > 0 || (cmp == 0 && (v % 2 != 0))) ++v;
    }
    if (neg) v = -v;
    return fromWide(v);
}

std::optional<Money> Money::fromDouble(long double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The bounds are ±2^63. The lower one is exactly the smallest raw value and is allowed.
    const long double scaled = std::nearbyint(value * 10000.0L);
    if (scaled >= 9223372036854775808.0L || scaled < -9223372036854775808.0L) return std::nullopt;
    return Money(static_cast<std::int64_t>(scaled));
}

QString Money::toString() const {
    const bool neg = raw_ < 0;
    // Work in unsigned to take the smallest value's magnitude.
    const std::uint64_t mag = neg ? std::uint64_t(0) - std::uint64_t(raw_) : std::uint64_t(raw_);
    const std::uint64_t whole = mag / kScale;
    std::uint64_t frac = mag % kScale;
    QString s = neg ? QStringLiteral("-") : QString();
    s += QString::number(whole);
    if (frac != 0) {
        // Pads to four digits, so a frac of 500 reads "0500" before its trailing zeros go, giving
        // "0.05".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar(u'0'));
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.';
        s += f;
    }
    return s;
}

Money Money::operator+(Money o) const { return saturate(i128(raw_) + o.raw_); }
Money Money::operator-(Money o) const { return saturate(i128(raw_) - o.raw_); }
Money Money::operator-() const { return saturate(-i128(raw_)); }

std::optional<Money> Money::add(Money a, Money b) { return fromWide(i128(a.raw_) + b.raw_); }
std::optional<Money> Money::subtract(Money a, Money b) { return fromWide(i128(a.raw_) - b.raw_); }

// Both raws carry a factor of 10000, so the product carries 10^8 and one division by kScale
// restores the scale. Example: 3 × 33.33 is 30000 × 333300 = 9999000000, which divided by 10000 is
// exactly 999900, that is 99.99.
std::optional<Money> Money::multiply(Money a, Money b) {
    // Both magnitudes are below 2^63, so the exact product fits in 126 bits.
    return fromWide(divRoundEven(i128(a.raw_) * i128(b.raw_), kScale));
}

std::optional<Money> Money::multiply(Money a, std::int64_t n) { return fromWide(i128(a.raw_) * n); }
