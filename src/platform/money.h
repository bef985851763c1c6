#pragma once
// Money: a signed 64-bit fixed-point value with four decimals (the value times 10000), the
// currency type every slip total and stored amount uses.
//
// Conversions from text or floating point round to the nearest ten-thousandth, a tie going to
// the even neighbour (the rounding of the floating-point unit the original arithmetic ran on).
// Text is read exactly in decimal, so "33.33" is exactly 33.33 and 3 x 33.33 is exactly 99.99.
// Where slip arithmetic works in extended precision, toLongDouble() gives the value as the
// floating-point unit saw it: the raw integer divided by 10000.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t raw) { return Money(raw); }
    // A whole number of units; saturates at the limits of the type.
    static Money fromInt(std::int64_t whole);
    // Decimal syntax: optional blanks around, optional sign, digits with at most one ".",
    // optional exponent ("1.5E3"). No thousands separators. Empty when the text is not a number
    // or the value lies outside the range of the type.
    static std::optional<Money> fromText(const QString& text);
    // Nearest ten-thousandth; empty for NaN, infinities and values outside the range.
    static std::optional<Money> fromDouble(long double value);

    // Largest and smallest values.
    static constexpr Money max() { return Money(INT64_MAX); }
    static constexpr Money min() { return Money(INT64_MIN); }

    constexpr std::int64_t raw() const { return raw_; }
    long double toLongDouble() const { return static_cast<long double>(raw_) / 10000.0L; }
    double toDouble() const { return static_cast<double>(toLongDouble()); }
    // The whole part, cut toward zero.
    constexpr std::int64_t wholePart() const { return raw_ / kScale; }
    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }

    // Plain decimal text: "-" for negatives, no thousands separators, no trailing zeros after
    // the ".", no "." for whole numbers ("1542.5", "100", "-0.25", "0").
    QString toString() const;

    // Sums and differences saturate at the limits instead of wrapping.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }

    // Checked forms: empty when the result leaves the range.
    static std::optional<Money> add(Money a, Money b);
    static std::optional<Money> subtract(Money a, Money b);
    // Exact product rounded to four decimals (nearest, tie to even); empty when out of range.
    static std::optional<Money> multiply(Money a, Money b);
    // Product with a whole number; empty when out of range.
    static std::optional<Money> multiply(Money a, std::int64_t n);

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};
