/*
 * Tests for Money, a fixed-point value whose raw integer is the amount times 10000. fromText reads
 * decimal and exponent text exactly, rounding the fifth decimal half to even. multiply rounds
 * products to four decimals. The + operator holds sums at the limit, while add, subtract, multiply
 * and fromDouble return nothing on overflow.
 */
#include <gtest/gtest.h>

#include "platform/money.h"

namespace {

// A parse failure marks the test failed but returns a zero Money, so the remaining checks still
// run.
Money m(const char* text) {
    auto v = Money::fromText(QString::fromUtf8(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Money());
}

}  // namespace

TEST(Money, TextIsReadExactly) {
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {
        {"0", 0},
        {"33.33", 333300},
        {"-1.25", -12500},
        {"1234567.5", 12345675000},
        {"  12  ", 120000},
        {"+7", 70000},
        {".5", 5000},
        {"5.", 50000},
        {"1.5E3", 15000000},
        {"2e-4", 2},
        {"0.00015", 2},   // tie to even: 1.5 -> 2
        {"0.00025", 2},   // tie to even: 2.5 -> 2
        {"0.000251", 3},  // above the tie
        {"-0.00015", -2},
        {"0.00004", 0},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
    };
    for (const auto& c : cases) {
        auto v = Money::fromText(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
}

TEST(Money, TextThatIsNotANumberOrTooLarge) {
    // The positive form of the minimum's digits is one raw unit past the maximum, so it is
    // rejected. "1e20" is far beyond the limit.
    for (const char* t : {"", " ", "-", ".", "1.2.3", "1a2", "5-", "1,000", "--5", "1e", "922337203685477.5808",
                          "1e20"}) {
        EXPECT_FALSE(Money::fromText(QString::fromUtf8(t)).has_value()) << t;
    }
}

TEST(Money, PlainDecimalText) {
    EXPECT_EQ(m("1542.50").toString(), "1542.5");
    EXPECT_EQ(m("100").toString(), "100");
    EXPECT_EQ(m("-0.25").toString(), "-0.25");
    EXPECT_EQ(m("0").toString(), "0");
    // Negative zero prints without a sign, and trailing zeros are dropped everywhere.
    EXPECT_EQ(m("-0").toString(), "0");
    EXPECT_EQ(m("0.0001").toString(), "0.0001");
    EXPECT_EQ(Money::min().toString(), "-922337203685477.5808");
}

TEST(Money, ProductsRoundToFourDecimals) {
    EXPECT_EQ(Money::multiply(m("3"), m("33.33"))->toString(), "99.99");
    EXPECT_EQ(Money::multiply(m("1234"), m("1.25"))->toString(), "1542.5");
    EXPECT_EQ(Money::multiply(m("-2"), m("1.25"))->toString(), "-2.5");
    EXPECT_EQ(Money::multiply(m("1.234"), m("0.01"))->toString(), "0.0123");  // 0.01234
    // 0.00005 is raw 0.5, exactly halfway, and rounds to the even value 0.
    EXPECT_EQ(Money::multiply(m("0.0001"), m("0.5"))->raw(), 0);              // 0.00005: tie to even
    EXPECT_EQ(Money::multiply(m("0.0003"), m("0.5"))->raw(), 2);              // 0.00015: tie to even
    EXPECT_EQ(Money::multiply(m("0.0001"), m("0.6"))->raw(), 1);
    // 1e11 times 1e5 is 1e16, past the largest amount of about 9.22e14.
    EXPECT_FALSE(Money::multiply(m("100000000000"), m("100000")).has_value());
    EXPECT_EQ(Money::multiply(m("2.5"), 3)->toString(), "7.5");
}

TEST(Money, SumsAndComparisons) {
    EXPECT_EQ((m("1.5") + m("2.25")).toString(), "3.75");
    EXPECT_EQ((m("1.5") - m("2.25")).toString(), "-0.75");
    EXPECT_EQ((-m("3")).toString(), "-3");
    EXPECT_LT(m("-1"), m("0"));
    EXPECT_EQ(m("2.50"), m("2.5"));
    // The + operator holds the sum at max, whereas add reports the overflow by returning nothing.
    EXPECT_EQ(Money::max() + m("1"), Money::max());
    EXPECT_FALSE(Money::add(Money::max(), m("0.0001")).has_value());
    EXPECT_EQ(Money::subtract(m("5"), m("7"))->toString(), "-2");
}

TEST(Money, FloatingPointConversions) {
    EXPECT_EQ(Money::fromDouble(33.33)->toString(), "33.33");
    EXPECT_EQ(Money::fromDouble(0.1L + 0.2L)->toString(), "0.3");
    EXPECT_EQ(Money::fromDouble(-1.23456)->toString(), "-1.2346");
    EXPECT_FALSE(Money::fromDouble(1e300L).has_value());
    EXPECT_EQ(Money::fromInt(1999).toString(), "1999");
    // toLongDouble gives raw divided by 10000.
    EXPECT_EQ(m("33.33").toLongDouble(), 333300.0L / 10000.0L);
    // wholePart drops the fraction toward zero, so -12.9 gives -12, not -13.
    EXPECT_EQ(m("-12.9").wholePart(), -12);
    EXPECT_EQ(m("12.9").wholePart(), 12);
}
