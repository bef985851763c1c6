/*
 * Checks numfmt's number formatting: display masks applied to long double and Money values,
 * fixed-decimal formatting with thousands groups, 15-significant-digit decimal text and its whole
 * part, and the parser of typed numbers.
 */
#include <gtest/gtest.h>

#include "platform/numfmt.h"

using numfmt::formatFloat;
using numfmt::formatN;

// '0' always prints a digit and '#' only a needed one, so "#.##" gives ".5"; a second ';' section
// formats negatives and a third replaces zero. Halves round away from zero on the value as
// written: 2.675 gives 2.68, and 999.995 carries to 1,000.
TEST(NumFmt, MasksOfTheProgram) {
    struct Case {
        const char* mask;
        long double value;
        const char* expected;
    } cases[] = {
        {"###,##0.##", 1234567.5L, "1,234,567.5"},
        {"###,##0.##", 0, "0"},
        {"###,##0.##", 1234.567L, "1,234.57"},
        {"###,##0.##", -1200, "-1,200"},
        {"###,##0.##", -0.5L, "-0.5"},
        {"###,##0.##", 2.675, "2.68"},  // binary 2.67499…: read as written
        {"###,##0.##", 0.125L, "0.13"},
        {"###,##0.##", -0.125L, "-0.13"},
        {"###,##0.##", 999.995L, "1,000"},
        {"###,##0.##", -0.004L, "0"},  // rounds to zero: no sign
        {"###,##0.###", 1.2345L, "1.235"},
        {"###,##0.###", 1.234L, "1.234"},
        {"###,##0.###", 1000000, "1,000,000"},
        {"###,##0", 1234.5L, "1,235"},
        {"###,##0", -1234.5L, "-1,235"},
        {"###,##0", 999, "999"},
        {"###,##0", 123456789012LL, "123,456,789,012"},
        {"##0.0", 12.345L, "12.3"},
        {"##0.0", 12.35L, "12.4"},
        {"##0.0", 0, "0.0"},
        {"##0.0", 50, "50.0"},
        {"##0.0", -3.25L, "-3.3"},
        {"#,##0", 1000, "1,000"},
        {"#,##0", 5, "5"},
        {"0000", 42, "0042"},
        {"#.##", 0.5L, ".5"},
        {"##0.0%", 12.3L, "12.3%"},
        {"\\###,##0", 1500, "\\1,500"},
        {"#,##0;(#,##0);zero", -1500, "(1,500)"},
        {"#,##0;(#,##0);zero", 0, "zero"},
        {"#,##0;(#,##0);zero", 1500, "1,500"},
        {"0.00", 1.005L, "1.01"},
        {"'No.'000", 7, "No.007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << c.mask << " " << double(c.value);
    }
}

TEST(NumFmt, MoneyIsFormattedExactly) {
    EXPECT_EQ(formatFloat("###,##0.##", *Money::fromText("1234567.5")), "1,234,567.5");
    // Money holds its decimal digits exactly, so 0.005 is a true half and rounds away from zero in
    // both signs.
    EXPECT_EQ(formatFloat("###,##0.##", *Money::fromText("0.005")), "0.01");
    EXPECT_EQ(formatFloat("###,##0.##", *Money::fromText("-0.005")), "-0.01");
    EXPECT_EQ(formatFloat("###,##0", *Money::fromText("922337203685477.5807")), "922,337,203,685,478");
}

TEST(NumFmt, FormatNWithThousandsAndFixedDecimals) {
    EXPECT_EQ(formatN(1234.5L, 0), "1,235");
    EXPECT_EQ(formatN(-1234.5L, 0), "-1,235");
    EXPECT_EQ(formatN(0, 0), "0");
    // A result that rounds to zero loses its minus sign: -0.4 with no decimals prints "0".
    EXPECT_EQ(formatN(-0.4L, 0), "0");
    EXPECT_EQ(formatN(999999.5L, 0), "1,000,000");
    EXPECT_EQ(formatN(1234.5L, 2), "1,234.50");
    EXPECT_EQ(formatN(0.5L, 1), "0.5");
    EXPECT_EQ(formatN(100, 0), "100");
    EXPECT_EQ(formatN(Money::fromInt(-2000), 0), "-2,000");
    EXPECT_EQ(formatN(*Money::fromText("12345.6789"), 3), "12,345.679");
}

TEST(NumFmt, DecimalTextAndCut) {
    // Keeps 15 significant digits and drops trailing zeros: 100/3 gives 2 whole digits and 13
    // decimals, and the binary error of 0.1 + 0.2 falls past the 15th.
    EXPECT_EQ(numfmt::decimalText15(100.0L / 3.0L), "33.3333333333333");
    EXPECT_EQ(numfmt::decimalText15(50), "50");
    EXPECT_EQ(numfmt::decimalText15(-0.25L), "-0.25");
    EXPECT_EQ(numfmt::decimalText15(0), "0");
    EXPECT_EQ(numfmt::decimalText15(0.1L + 0.2L), "0.3");
    EXPECT_EQ(numfmt::decimalText15(0.00005L), "0.00005");
    // Cuts after the first decimal without rounding, so -12.78 becomes -12.7.
    EXPECT_EQ(numfmt::cutAfterFirstDecimal("33.3333333333333"), "33.3");
    EXPECT_EQ(numfmt::cutAfterFirstDecimal("50"), "50");
    EXPECT_EQ(numfmt::cutAfterFirstDecimal("-12.78"), "-12.7");
    EXPECT_EQ(numfmt::cutAfterFirstDecimal("7.5"), "7.5");
}

TEST(NumFmt, WholePartAfterFifteenDigits) {
    // Rounded to 15 digits before the fraction goes, so a hair under 50 counts as 50; -12.7
    // truncates toward zero.
    EXPECT_EQ(numfmt::wholePart15(1050.0L - 1050.0L / 1.05L), 50);
    EXPECT_EQ(numfmt::wholePart15(1999.0L * 0.05L), 99);
    EXPECT_EQ(numfmt::wholePart15(-12.7L), -12);
    EXPECT_EQ(numfmt::wholePart15(0.99999999999999999L), 1);
}

TEST(NumFmt, ParseFloat) {
    long double v = 0;
    EXPECT_TRUE(numfmt::tryParseFloat(" 12.5 ", v));
    EXPECT_EQ(v, 12.5L);
    EXPECT_TRUE(numfmt::tryParseFloat("-3", v));
    EXPECT_EQ(v, -3);
    EXPECT_TRUE(numfmt::tryParseFloat("1e3", v));
    EXPECT_EQ(v, 1000);
    EXPECT_TRUE(numfmt::tryParseFloat(".5", v));
    EXPECT_EQ(v, 0.5L);
    EXPECT_TRUE(numfmt::tryParseFloat("+2.", v));
    EXPECT_EQ(v, 2);
    // Rejects group separators, a lone sign or point, an exponent without digits, and doubled or
    // trailing signs.
    for (const char* bad : {"", "-", ".", "1.2.3", "1,000", "abc", "1e", "--1", "5-"})
        EXPECT_FALSE(numfmt::tryParseFloat(bad, v)) << bad;
}
