/*
 * Checks the slip arithmetic helpers one case at a time: line products, percentages, the tax of an
 * amount, and number parsing and formatting. It then runs Keisan over a StringGrid filled by the
 * Slip helper and reads back the cells it writes and the KeisanResult it returns. Slip puts the
 * quantity, unit price, cost and non-taxable mark into fixed columns. Keisan writes the line
 * amount into column 9, the cost amount into column 10 and a rate into column 11, and returns
 * totals and panel texts. The settings factories choose the tax flags and rounding mode for each
 * call, and the overflow tests also check which handler or dialog Keisan reaches.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "controls/grid_painters.h"
#include "platform/numfmt.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/calc.h"

using testsupport::ScriptedDialogs;

namespace {

// Parses a money literal. The result of fromText is dereferenced without a check, so every text
// passed here must be one it accepts.
Money m(const char* text) { return *Money::fromText(QString::fromUtf8(text)); }

// A slip grid as the main window has it: 12 columns, row 0 the titles.
struct Slip {
    StringGrid g{12, 31};
    // The current cell starts in column 2, the name column, so no number cell is current unless a
    // test moves it. The overflow tests depend on this starting point.
    Slip() { g.setCurrent(2, 1); }
    // One line: quantity, unit price, cost price, non-taxable mark.
    Slip& line(int row, const QString& qty, const QString& price, const QString& cost = QString(),
               const QString& mark = QString()) {
        g.setCell(2, row, QStringLiteral("品名%1").arg(row));
        // Column 3 holds the mark; the tax tests put "1" here for a non-taxable line.
        g.setCell(3, row, mark);
        g.setCell(5, row, qty);
        g.setCell(7, row, price);
        g.setCell(8, row, cost);
        // Returning the slip lets calls be chained, as in s.line(1, ...).line(2, ...).
        return *this;
    }
    QString c(int col, int row) const { return g.cell(col, row); }
};

// Keeps the default tax flags and sets only the rounding mode. utizei and hikazei below clear
// SOTOZEI before setting their own flag, so only one flag is on.
KeisanSettings sotozei(std::uint8_t mode = hasuu::Kirisute) {
    KeisanSettings s;
    s.HASUU_MODE = mode;
    return s;
}
KeisanSettings utizei(std::uint8_t mode = hasuu::Kirisute) {
    KeisanSettings s;
    s.SOTOZEI = false;
    s.UTIZEI = true;
    s.HASUU_MODE = mode;
    return s;
}
// No HASUU_MODE is set here; the Hikazei test expects no tax at all, so there is nothing for a
// mode to round.
KeisanSettings hikazei() {
    KeisanSettings s;
    s.SOTOZEI = false;
    s.HIKAZEI = true;
    return s;
}

}  // namespace

// ---- Helpers ------------------------------------------------------------------------------

TEST(Calc, KakezanRoundsByMode) {
    // Each case gives the quantity text, price text and mode, then the expected text. Under
    // Kiriage, -2 x 1.25 = -2.5 goes to -3 because the quantity is negative, and 2 x -1.25 = -2.5
    // goes to -2. An expected empty string comes either from a lone "-" operand or from a nonzero
    // product that rounds to 0.
    struct Case {
        const char* qty;
        const char* price;
        std::uint8_t mode;
        const char* expected;
    } cases[] = {
        {"3", "33.33", hasuu::Kirisute, "99"},
        {"3", "33.33", hasuu::Kiriage, "100"},
        {"3", "33.33", hasuu::Sisyagonyu, "100"},
        {"-2", "1.25", hasuu::Kiriage, "-3"},  // toward minus infinity for a negative quantity
        {"2", "-1.25", hasuu::Kiriage, "-2"},  // toward plus infinity otherwise
        {"-2", "1.25", hasuu::Kirisute, "-2"},
        {"-2", "1.25", hasuu::Sisyagonyu, "-3"},
        {"2", "1.5", hasuu::Kirisute, "3"},  // whole product taken as it is
        {"2", "1.5", hasuu::Kiriage, "3"},
        {"2", "1.5", hasuu::Sisyagonyu, "3"},
        {"1.234", "100", hasuu::Kirisute, "123"},
        {"1.234", "100", hasuu::Kiriage, "124"},
        {"1.235", "100", hasuu::Sisyagonyu, "124"},  // 123.5
        {"1.234", "100", hasuu::Sisyagonyu, "123"},
        {"0.3", "5", hasuu::Sisyagonyu, "2"},  // 1.5 half away from zero
        {"-0.3", "5", hasuu::Sisyagonyu, "-2"},
        {"100", "19.99", hasuu::Kirisute, "1999"},
        {"0", "100", hasuu::Kirisute, "0"},  // a product of exactly 0 stays "0"
        {"-", "100", hasuu::Kirisute, ""},
        {"5", "-", hasuu::Kiriage, ""},
        // Exactly .5 (or a hair beside it) with operands binary cannot hold.
        {"1.3", "45", hasuu::Sisyagonyu, "59"},       // 58.5
        {"0.53", "50", hasuu::Sisyagonyu, "27"},      // 26.5
        {"2.675", "100", hasuu::Sisyagonyu, "268"},   // 267.5
        {"4.35", "10", hasuu::Sisyagonyu, "44"},      // 43.5
        {"-1.3", "45", hasuu::Sisyagonyu, "-59"},
        {"1.3", "-45", hasuu::Sisyagonyu, "-59"},
        {"-0.53", "-50", hasuu::Sisyagonyu, "27"},
        {"9.999", "0.05", hasuu::Sisyagonyu, ""},     // 0.49995: below the half
        {"1.299", "45", hasuu::Sisyagonyu, "58"},     // 58.455
        {"1.3", "45", hasuu::Kiriage, "59"},
        {"-1.3", "45", hasuu::Kiriage, "-59"},        // floor for a negative quantity
        {"1.3", "-45", hasuu::Kiriage, "-58"},        // ceiling otherwise
        {"0.001", "0.01", hasuu::Kiriage, "0"},       // 0.00001 is 0 at four decimals
        {"1.3", "45", hasuu::Kirisute, "58"},
        {"-1.3", "45", hasuu::Kirisute, "-58"},
    };
    for (const auto& c : cases) {
        // over starts true, so each case also shows that KAKEZAN writes false when nothing
        // overflows. This holds even for the cases whose result is empty because an operand is a
        // lone "-".
        bool over = true;
        // A fourth argument of false turns keep-zeros off. A nonzero product that rounds to 0,
        // such as 9.999 x 0.05 = 0.49995 under Sisyagonyu, then gives an empty string. A product
        // that is exactly 0 at four decimals still gives "0".
        EXPECT_EQ(KAKEZAN(c.qty, c.price, c.mode, false, &over), QString::fromUtf8(c.expected))
            << c.qty << " x " << c.price << " mode " << int(c.mode);
        EXPECT_FALSE(over);
    }
}

// Products that end in exactly .5 whose operands binary floating point cannot hold round
// from the exact decimal product (the cases of KakezanRoundsByMode); so does the cost total.
TEST(Keisan, LineAmountAndCostRoundTheExactDecimalProduct) {
    Slip s;
    s.line(1, "1.3", "45", "45");
    s.line(2, "0.53", "50", "50");
    // 1.3 x 45 = 58.5 and 0.53 x 50 = 26.5 round half away from zero to 59 and 27. The costs equal
    // the prices, so column 10 gets the same values, and both totals come to 59 + 27 = 86.
    const KeisanResult r = Keisan(s.g, sotozei(hasuu::Sisyagonyu));
    EXPECT_EQ(s.c(9, 1), "59");
    EXPECT_EQ(s.c(10, 1), "59");
    EXPECT_EQ(s.c(9, 2), "27");
    EXPECT_EQ(s.c(10, 2), "27");
    EXPECT_EQ(r.SUM_GOUKEI, m("86"));
    EXPECT_EQ(r.SUM_GENKA, m("86"));
}

TEST(Calc, KakezanRoundedZero) {
    // 0.5 x 0.5 = 0.25: truncated to 0, which is empty unless zeros are kept.
    EXPECT_EQ(KAKEZAN("0.5", "0.5", hasuu::Kirisute, false), "");
    EXPECT_EQ(KAKEZAN("0.5", "0.5", hasuu::Kirisute, true), "0");
    EXPECT_EQ(KAKEZAN("0.5", "0.5", hasuu::Kiriage, false), "1");
    EXPECT_EQ(KAKEZAN("-0.5", "0.5", hasuu::Kirisute, true), "0");  // never "-0"
    // Without keep-zeros, a negative product that truncates to 0 is emptied just like a positive
    // one.
    EXPECT_EQ(KAKEZAN("-0.5", "0.5", hasuu::Kirisute, false), "");
}

TEST(Calc, KakezanFailures) {
    for (auto [q, p] : {std::pair{".", "5"}, std::pair{"1.2.3", "5"}, std::pair{"5", "abc"},
                        std::pair{"999999999999", "99999999"}}) {
        // over starts false, and every case must set it. "." and "1.2.3" pass MOJITOKAZU below yet
        // fail here. 999999999999 x 99999999, about 1e20, leaves the money range. Each case gives
        // an empty string and sets the flag.
        bool over = false;
        EXPECT_EQ(KAKEZAN(q, p, hasuu::Kirisute, true, &over), "") << q << " x " << p;
        EXPECT_TRUE(over) << q << " x " << p;
    }
}

TEST(Calc, Mojitokazu) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"1a2", false}, {"5-", false},   {"-5", true},    {"", false},      {"-", true},
                 {".", true},    {"1.2.3", true}, {"--5", false},  {" 5", false},    {"123.45", true},
                 {"1,000", false}, {"＋5", false}, {"０", false}};
    // Only the shape of the text is tested: ASCII digits, dots and one leading minus. So "-", "."
    // and "1.2.3" pass, while an empty string, a space, a comma, a trailing or doubled minus, and
    // full-width characters fail.
    for (const auto& c : cases) EXPECT_EQ(MOJITOKAZU(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Calc, Warizan) {
    // WARIZAN gives num / den as a percent cut to one decimal, with no ".0" on a whole number; 2 /
    // 3 is 66.66… and gives "66.6". An empty string comes back for results below 0.1 (1 / 2000 =
    // 0.05), above 999.9 (20001 / 2000 = 1000.05), for negative results, for a zero or empty
    // denominator, and for text that is not a number.
    struct Case {
        const char* num;
        const char* den;
        const char* expected;
    } cases[] = {
        {"1", "2000", ""},        // 0.05 %
        {"20001", "2000", ""},    // over 999.9 %
        {"19998", "2000", "999.9"},
        {"1", "3", "33.3"},
        {"2", "3", "66.6"},  // cut, not rounded
        {"1", "2", "50"},
        {"1000", "1000", "100"},
        {"-1", "2", ""},
        {"5", "0", ""},
        {"", "5", ""},
        {"5", "", ""},
        {"abc", "5", ""},
        {"5", "0.0", ""},
        {"0", "0.0", ""},
        {"1", "1000", "0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(WARIZAN(c.num, c.den), QString::fromUtf8(c.expected)) << c.num << "/" << c.den;
}

// Roundoff rounds half away from zero for both signs. The Ceil_New cases mirror each other: -1999
// gives -100 just as 1999 gives 100.
TEST(Calc, RoundoffAndCeilNew) {
    EXPECT_EQ(Roundoff(2.5L), 3);
    EXPECT_EQ(Roundoff(-2.5L), -3);
    EXPECT_EQ(Roundoff(2.4999L), 2);
    EXPECT_EQ(Roundoff(-2.4999L), -2);
    EXPECT_EQ(Roundoff(0), 0);
    EXPECT_EQ(Ceil_New(1999), 100);
    EXPECT_EQ(Ceil_New(-1999), -100);
    EXPECT_EQ(Ceil_New(2000), 100);
    EXPECT_EQ(Ceil_New(1), 1);
    EXPECT_EQ(Ceil_New(0), 0);
    // Beyond the 32-bit range the helpers keep the exact whole number.
    EXPECT_EQ(Roundoff(5000000000.5L), 5000000001LL);
}

// Under Sisyagonyu, 1990 gives 100 and 1989 gives 99, because 99.5 rounds up and 99.45 rounds
// down. Negative amounts mirror the positive ones. A mode other than the three named ones gives
// "0", and ZEIKIN groups thousands, as in "50,000".
TEST(Calc, TaxOfAnAmountByMode) {
    struct Case {
        const char* amount;
        std::uint8_t mode;
        const char* tax;
    } cases[] = {
        {"1999", hasuu::Kirisute, "99"},     {"1999", hasuu::Kiriage, "100"},  {"1999", hasuu::Sisyagonyu, "100"},
        {"1990", hasuu::Sisyagonyu, "100"},  {"1989", hasuu::Sisyagonyu, "99"}, {"2000", hasuu::Kiriage, "100"},
        {"-1999", hasuu::Kirisute, "-99"},   {"-1999", hasuu::Kiriage, "-100"}, {"-1990", hasuu::Sisyagonyu, "-100"},
        {"1000000", hasuu::Kirisute, "50,000"}, {"1999", 3, "0"},               {"0", hasuu::Kiriage, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZEIKIN(m(c.amount), c.mode), QString::fromUtf8(c.tax)) << c.amount << " mode " << int(c.mode);
        const auto two = ZEIKIN2(m(c.amount), c.mode);
        // ZEIKIN2 returns a number. Formatted with no decimals it must match the text ZEIKIN
        // returns, comma included.
        EXPECT_EQ(numfmt::formatN(two, 0), QString::fromUtf8(c.tax)) << c.amount;
    }
}

TEST(Calc, KomiAddsTheTaxOfTheTaxableBase) {
    // KOMI adds the tax of the second amount to the first. That is 2999 + 99 = 3,098 under
    // Kirisute and 2999 + 100 = 3,099 in the other two modes. An unknown mode gives "0" rather
    // than the bare total.
    EXPECT_EQ(KOMI(m("2999"), m("1999"), hasuu::Kirisute), "3,098");
    EXPECT_EQ(KOMI(m("2999"), m("1999"), hasuu::Kiriage), "3,099");
    EXPECT_EQ(KOMI(m("2999"), m("1999"), hasuu::Sisyagonyu), "3,099");
    EXPECT_EQ(KOMI(m("2999"), m("1999"), 7), "0");
    // KIRISUTE_CALL reads back the HASUU_MODE stored in the settings.
    EXPECT_EQ(KIRISUTE_CALL(sotozei(hasuu::Kiriage)), hasuu::Kiriage);
}

TEST(Calc, StrToFloatDef) {
    EXPECT_EQ(STR_TO_FLOAT_DEF("12.5", -1), 12.5L);
    // Surrounding spaces are trimmed. A thousands comma, however, makes the text unreadable, so
    // the default comes back.
    EXPECT_EQ(STR_TO_FLOAT_DEF(" -3 ", -1), -3);
    EXPECT_EQ(STR_TO_FLOAT_DEF("1,000", -1), -1);
    EXPECT_EQ(STR_TO_FLOAT_DEF("", 7), 7);
    EXPECT_EQ(STR_TO_FLOAT_DEF("abc", 0.5L), 0.5L);
}

// STR_COMMA groups thousands and keeps at most the given number of decimals, rounding from the
// decimal text: 2.675 at two decimals gives 2.68. Trailing zeros are dropped, so 1234567.5 stays
// 1,234,567.5.
TEST(Calc, StrCommaFollowsTheEditorsDecimals) {
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    } cases[] = {
        {"1234567.5", 2, "1,234,567.5"}, {"0", 2, "0"},       {"1.234", 3, "1.234"}, {"1.234", 2, "1.23"},
        {"-1200", 2, "-1,200"},          {"-0.5", 2, "-0.5"}, {"2.675", 2, "2.68"},  {"1234.5", 2, "1,234.5"},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(STR_COMMA(c.text, c.decimals, &ok), QString::fromUtf8(c.expected)) << c.text;
        // ok must be true even for empty input, which gives an empty string. Only text that cannot
        // be read, such as "abc" or "1.2.3" below, clears it.
        EXPECT_TRUE(ok) << c.text;
    }
    bool ok = true;
    EXPECT_EQ(STR_COMMA("abc", 2, &ok), "");
    EXPECT_FALSE(ok);
    ok = true;
    STR_COMMA("1.2.3", 3, &ok);
    EXPECT_FALSE(ok);
}

// ---- Recalculation ------------------------------------------------------------------------

TEST(Keisan, LineAmountsCostsAndRates) {
    Slip s;
    s.line(1, "3", "33.33", "20");
    s.line(2, "1", "2000", "1");       // rate 0.05 %: empty
    s.line(3, "1", "2000", "20001");   // over 999.9 %: empty
    s.line(4, "1", "3", "1");          // 33.333…
    s.line(5, "2", "1000", "500");     // exactly 50
    const KeisanResult r = Keisan(s.g, sotozei());
    EXPECT_EQ(s.c(9, 1), "99");
    EXPECT_EQ(s.c(10, 1), "60");
    EXPECT_EQ(s.c(11, 1), "60.6");
    EXPECT_EQ(s.c(11, 2), "");
    EXPECT_EQ(s.c(11, 3), "");
    EXPECT_EQ(s.c(11, 4), "33.3");
    EXPECT_EQ(s.c(11, 5), "50");
    EXPECT_EQ(r.SUM_GOUKEI, m("6102"));
    EXPECT_EQ(r.SUM_GENKA, m("21063"));
}

TEST(Keisan, LineRoundingInTheThreeModes) {
    for (auto [mode, amount] : {std::pair{hasuu::Kirisute, "99"}, std::pair{hasuu::Kiriage, "100"},
                                std::pair{hasuu::Sisyagonyu, "100"}}) {
        Slip s;
        s.line(1, "3", "33.33");
        const KeisanResult r = Keisan(s.g, sotozei(mode));
        EXPECT_EQ(s.c(9, 1), amount) << int(mode);
        EXPECT_EQ(r.SUM_GOUKEI, m(amount));
    }
    Slip s;
    // -2 x 1.25 and 2 x -1.25 are both -2.5. Kiriage takes the negative quantity to -3 and the
    // negative price to -2, so the total is -5.
    s.line(1, "-2", "1.25").line(2, "2", "-1.25");
    const KeisanResult r = Keisan(s.g, sotozei(hasuu::Kiriage));
    EXPECT_EQ(s.c(9, 1), "-3");
    EXPECT_EQ(s.c(9, 2), "-2");
    EXPECT_EQ(r.SUM_GOUKEI, m("-5"));
    // TOTALKIN is the total after a backslash, sign included, followed by a trailing space.
    EXPECT_EQ(r.TOTALKIN, "\\-5 ");
}

TEST(Keisan, ZerosAreEmptiedUnlessKept) {
    Slip s;
    s.line(1, "0", "100", "0");
    s.line(2, "-", "-", "-");
    KeisanResult r = Keisan(s.g, sotozei());
    EXPECT_EQ(s.c(5, 1), "");
    EXPECT_EQ(s.c(8, 1), "");
    EXPECT_EQ(s.c(9, 1), "");
    EXPECT_EQ(s.c(10, 1), "");
    EXPECT_EQ(s.c(5, 2), "");
    EXPECT_EQ(s.c(7, 2), "");
    EXPECT_EQ(s.c(8, 2), "");

    Slip k;
    k.line(1, "0", "100", "0");
    k.line(2, "-", "5", "");
    KeisanSettings keep = sotozei();
    // ZERO_PRINT keeps "0" in the quantity and in both products.
    keep.ZERO_PRINT = true;
    r = Keisan(k.g, keep);
    EXPECT_EQ(k.c(5, 1), "0");
    EXPECT_EQ(k.c(9, 1), "0");
    EXPECT_EQ(k.c(10, 1), "0");
    EXPECT_EQ(k.c(5, 2), "");  // a lone "-" goes in any mode
    // Neither line adds to the total: 0 x 100 is 0, and a lone "-" gives no product.
    EXPECT_EQ(r.SUM_GOUKEI, Money());
}

TEST(Keisan, SotozeiTaxByRoundingMode) {
    for (auto [mode, tax, withTax] : {std::tuple{hasuu::Kirisute, "99", "3,098"}, std::tuple{hasuu::Kiriage, "100", "3,099"},
                                      std::tuple{hasuu::Sisyagonyu, "100", "3,099"}}) {
        Slip s;
        s.line(1, "1", "1999");
        s.line(2, "1", "1000", "", "1");  // non-taxable line
        const KeisanResult r = Keisan(s.g, sotozei(mode));
        EXPECT_EQ(r.SUM_KAZEI, m("1999"));
        EXPECT_EQ(r.SUM_GOUKEI, m("2999"));
        EXPECT_EQ(r.SUM_ZEI, m(tax));
        EXPECT_EQ(r.SUM_ZEINUKI, m("2999"));
        EXPECT_EQ(r.panels[2], QStringLiteral("消費税 = ") + tax);
        EXPECT_EQ(r.panels[3], QStringLiteral("税込合計 = ") + withTax);
        EXPECT_EQ(r.TOTALKIN, "\\2,999 ");
    }
}

TEST(Keisan, NoTaxBoxTickedCountsAsSotozei) {
    Slip s;
    s.line(1, "1", "1999");
    KeisanSettings none;
    none.SOTOZEI = false;
    none.HASUU_MODE = hasuu::Kiriage;
    // With none of SOTOZEI, UTIZEI or HIKAZEI set, tax is added as in the SOTOZEI tests. Under
    // Kiriage, 1999 gives 100 of tax and a tax-included total of 2,099.
    const KeisanResult r = Keisan(s.g, none);
    EXPECT_EQ(r.SUM_ZEI, m("100"));
    EXPECT_EQ(r.panels[3], "税込合計 = 2,099");
}

TEST(Keisan, UtizeiContainedTaxIsAlwaysTruncated) {
    for (std::uint8_t mode : {hasuu::Kirisute, hasuu::Kiriage, hasuu::Sisyagonyu}) {
        Slip s;
        s.line(1, "1", "1050", "500");
        // 1050 contains 50 of tax in every mode. The net amount is therefore 1000, gross profit
        // 1000 - 500 = 500, and the cost rate 500 / 1000 = 50 %.
        const KeisanResult r = Keisan(s.g, utizei(mode));
        EXPECT_EQ(r.SUM_ZEI, m("50")) << int(mode);
        EXPECT_EQ(r.SUM_ZEINUKI, m("1000"));
        EXPECT_EQ(r.panels[2], "消費税 = 50");
        EXPECT_EQ(r.panels[3], "税抜合計 = 1,000");
        EXPECT_EQ(r.panels[4], "原価計 = 500");
        EXPECT_EQ(r.panels[5], "粗利計 = 500");
        EXPECT_EQ(r.panels[6], "原価率 = 50%");
        EXPECT_EQ(s.c(11, 1), "50");  // cost over the net amount 1000
    }
    // 1,999 contains 95.19…: 95 in every mode.
    Slip s;
    s.line(1, "1", "1999");
    EXPECT_EQ(Keisan(s.g, utizei(hasuu::Kiriage)).SUM_ZEI, m("95"));
}

TEST(Keisan, UtizeiWithNonTaxableLines) {
    Slip s;
    s.line(1, "1", "1050", "500");
    s.line(2, "1", "1000", "525", "1");
    KeisanSettings set = utizei();
    const KeisanResult r = Keisan(s.g, set);
    EXPECT_EQ(r.SUM_KAZEI, m("1050"));
    EXPECT_EQ(r.SUM_ZEI, m("50"));
    EXPECT_EQ(r.SUM_ZEINUKI, m("2000"));
    EXPECT_EQ(s.c(11, 2), "52.5");  // a non-taxable line is rated on its whole amount
    // Gross profit deducts the tax contained in the whole 金額 total: 2050 - 1025 - 97.
    EXPECT_EQ(r.panels[5], "粗利計 = 928");
    // Cost rate over the total before tax: 1025 / 2000.
    EXPECT_EQ(r.panels[6], "原価率 = 51.2%");

    // RIEKI_MODE switches the rate column and panel 6 from cost rate to profit rate. The same grid
    // is recalculated, so both lines' rates are rewritten.
    set.RIEKI_MODE = true;
    const KeisanResult p = Keisan(s.g, set);
    EXPECT_EQ(s.c(11, 1), "50");    // (1050 / 1.05 - 500) / 1000
    EXPECT_EQ(s.c(11, 2), "47.5");  // (1000 - 525) / 1000
    // (2050 - 50 - 1025) / 2000 = 48.75
    EXPECT_EQ(p.panels[6], "利益率 = 48.7%");
}

TEST(Keisan, Hikazei) {
    Slip s;
    s.line(1, "1", "1999");
    // With HIKAZEI there is no tax, the tax panel is empty, and the total panel drops the
    // tax-included label.
    const KeisanResult r = Keisan(s.g, hikazei());
    EXPECT_EQ(r.SUM_ZEI, Money());
    EXPECT_EQ(r.SUM_ZEINUKI, m("1999"));
    EXPECT_EQ(r.panels[2], "");
    EXPECT_EQ(r.panels[3], "合計 = 1,999");
}

TEST(Keisan, SlipRatePanel) {
    Slip s;
    s.line(1, "1", "3000", "1000");
    KeisanSettings set = sotozei();
    // 1000 / 3000 = 33.33… is cut to 33.3. The profit rate 2000 / 3000 = 66.66… is cut to 66.6,
    // and the line's rate column follows the mode.
    EXPECT_EQ(Keisan(s.g, set).panels[6], "原価率 = 33.3%");
    set.RIEKI_MODE = true;
    EXPECT_EQ(Keisan(s.g, set).panels[6], "利益率 = 66.6%");
    EXPECT_EQ(s.c(11, 1), "66.6");

    Slip noCost;
    noCost.line(1, "1", "3000");
    // A slip with no cost still gets a rate: 0 % cost, 100 % profit, and gross profit equal to the
    // whole 3,000.
    EXPECT_EQ(Keisan(noCost.g, sotozei()).panels[6], "原価率 = 0%");
    EXPECT_EQ(Keisan(noCost.g, set).panels[6], "利益率 = 100%");
    EXPECT_EQ(Keisan(noCost.g, set).panels[5], "粗利計 = 3,000");
}

TEST(Keisan, EmptyGrid) {
    Slip s;
    // With no lines every sum is zero, yet TOTALKIN is empty rather than a zero total. The rate
    // panel shows its label with no value, and panels 0, 1 and 7 stay empty.
    const KeisanResult r = Keisan(s.g, sotozei());
    EXPECT_EQ(r.SUM_GOUKEI, Money());
    EXPECT_EQ(r.SUM_KAZEI, Money());
    EXPECT_EQ(r.SUM_ZEI, Money());
    EXPECT_EQ(r.SUM_ZEINUKI, Money());
    EXPECT_EQ(r.SUM_GENKA, Money());
    EXPECT_EQ(r.TOTALKIN, "");
    EXPECT_EQ(r.panels[2], "消費税 = 0");
    EXPECT_EQ(r.panels[3], "税込合計 = 0");
    EXPECT_EQ(r.panels[4], "原価計 = 0");
    EXPECT_EQ(r.panels[5], "粗利計 = 0");
    EXPECT_EQ(r.panels[6], "率 = ");
    EXPECT_EQ(r.panels[0], "");
    EXPECT_EQ(r.panels[1], "");
    EXPECT_EQ(r.panels[7], "");
}

TEST(Keisan, StaleDerivedCellsAreCleared) {
    Slip s;
    // Row 4 has no input but does hold old derived values, and a recalculation must clear them.
    s.g.setCell(9, 4, "123");
    s.g.setCell(11, 4, "45.6");
    s.line(1, "abc", "100", "50");  // fails the numeric-text test: nothing derived
    const KeisanResult r = Keisan(s.g, sotozei());
    EXPECT_EQ(s.c(9, 4), "");
    EXPECT_EQ(s.c(11, 4), "");
    EXPECT_EQ(s.c(9, 1), "");
    EXPECT_EQ(s.c(10, 1), "");
    EXPECT_EQ(r.SUM_GOUKEI, Money());
}

TEST(Keisan, CostOfExactlyZeroIsRatedLikeAnyLine) {
    Slip s;
    s.line(1, "1", "2000", "0");
    KeisanSettings set = sotozei();
    set.ZERO_PRINT = true;
    set.RIEKI_MODE = true;
    // A stale rate is planted first, so the expected "100" shows the line was rated again: (2000 -
    // 0) / 2000 under RIEKI_MODE.
    s.g.setCell(11, 1, "99.9");
    Keisan(s.g, set);
    EXPECT_EQ(s.c(10, 1), "0");
    EXPECT_EQ(s.c(11, 1), "100");
}

TEST(Keisan, DigitOverflowEmptiesTheCurrentNumberCellAndTellsTheWindow) {
    Slip s;
    s.line(1, "1.2.3", "100", "50");
    s.line(2, "2", "10");
    // The current cell is the quantity of the overflowing line, so that cell is emptied and
    // onDigitOverflow is called. "1.2.3" counts as an overflow, as in KakezanFailures.
    s.g.setCurrent(5, 1);
    int calls = 0;
    KeisanSettings set = sotozei();
    set.onDigitOverflow = [&] { ++calls; };
    const KeisanResult r = Keisan(s.g, set);
    EXPECT_EQ(calls, 1);  // the emptied quantity no longer gives a product for the cost
    EXPECT_EQ(r.digitOverflows, 1);
    EXPECT_EQ(s.c(5, 1), "");
    EXPECT_EQ(s.c(9, 1), "");
    EXPECT_EQ(s.c(10, 1), "");
    EXPECT_EQ(r.SUM_GOUKEI, m("20"));  // the next lines are still added up
}

TEST(Keisan, DigitOverflowOfAnotherLineLeavesTheTypedCellAlone) {
    struct Case {
        int currentCol, currentRow;
        int typedCalls;        // onDigitOverflow: the typed cell was emptied
        QList<int> otherRows;  // onOtherRowOverflow
        const char* typedCellAfter;
    } cases[] = {
        {5, 1, 0, {3}, "12"},     // typing in another line's quantity
        {7, 2, 0, {3}, "10"},     // typing in another line's price
        {2, 3, 0, {3}, "P3"},     // the overflowing line, but not in a number cell
        {5, 3, 1, {}, ""},        // the overflowing line's own quantity: emptied
    };
    for (const Case& c : cases) {
        Slip s;
        s.line(1, "12", "100");
        s.line(2, "2", "10");
        s.line(3, "99999999999", "99999999");  // pasted: its product leaves the money range
        s.g.setCell(2, 3, "P3");
        s.g.setCurrent(c.currentCol, c.currentRow);
        const QString typed = s.c(c.currentCol, c.currentRow);
        int typedCalls = 0;
        QList<QList<int>> other;
        KeisanSettings set = sotozei();
        set.onDigitOverflow = [&] { ++typedCalls; };
        set.onOtherRowOverflow = [&](const QList<int>& rows) { other << rows; };
        const KeisanResult r = Keisan(s.g, set);
        EXPECT_EQ(typedCalls, c.typedCalls) << c.currentCol << "," << c.currentRow;
        // onOtherRowOverflow is called once, with the list of overflowing rows, and only when the
        // current cell is not a number cell of the overflowing line. overflowRows in the result
        // holds the same rows.
        EXPECT_EQ(other, c.otherRows.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{c.otherRows});
        EXPECT_EQ(r.overflowRows, c.otherRows);
        EXPECT_EQ(s.c(c.currentCol, c.currentRow), QString::fromUtf8(c.typedCellAfter)) << typed.toStdString();
        // Row 3 never counts: 12 x 100 + 2 x 10 = 1220 in every case.
        EXPECT_EQ(r.SUM_GOUKEI, m("1220"));
    }
}

TEST(Keisan, DigitOverflowShowsTheMessageWithoutAHandler) {
    Slip s;
    s.line(1, "99999999999", "99999999", "");
    s.g.setCurrent(2, 1);  // not a number column: nothing emptied
    ScriptedDialogs d;
    // With no handler set, Keisan shows the message itself; ScriptedDialogs checks its text and
    // answers with code 6.
    d.expect("桁オーバーです。", 6);
    const KeisanResult r = Keisan(s.g, sotozei());
    EXPECT_EQ(r.digitOverflows, 1);
    // The quantity stays, because the current cell is not a number cell.
    EXPECT_EQ(s.c(5, 1), "99999999999");
    ASSERT_EQ(d.shown().size(), 1);
    EXPECT_EQ(d.shown()[0].caption, "確認");
}

// A recalculation works on the used lines only, and one that finds them unchanged changes no
// cell: the views redraw nothing at a keystroke, however long the slip.
TEST(Keisan, WorkFollowsTheUsedLinesOfALargeGrid) {
    Slip s;
    s.g.setRowCount(3001);
    // 300 lines of 3 x 33.33 give 99 each, 29700 in all, and costs of 3 x 20 = 60 each, 18000 in
    // all.
    for (int r = 1; r <= 300; ++r) s.line(r, "3", "33.33", "20");
    KeisanResult r = Keisan(s.g, sotozei());
    // The spy is attached after the first pass, so only the 20 repeat passes over unchanged lines
    // are counted.
    QSignalSpy changes(&s.g, &QAbstractItemModel::dataChanged);
    for (int i = 0; i < 20; ++i) r = Keisan(s.g, sotozei());
    EXPECT_EQ(r.SUM_GOUKEI, m("29700"));
    EXPECT_EQ(r.SUM_GENKA, m("18000"));
    EXPECT_EQ(r.TOTALKIN, "\\29,700 ");
    EXPECT_EQ(changes.count(), 0);
    int stored = 0;
    // The sum of rowStored over rows 301 to 3000 must stay 0.
    for (int row = 301; row < s.g.RowCount(); ++row) stored += s.g.rowStored(row);
    EXPECT_EQ(stored, 0) << "rows past the last used line were written";
}
