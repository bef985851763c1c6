/*
 * Checks the number formatting, tax, era, print-settings and slip-data helpers that slip printing
 * relies on, comparing literal inputs with literal expected text or Money. Table-driven tests
 * stream the input into each failure message so a failing row names itself. The settings test
 * writes a CP932 key file in an inner block, so the file is closed before PrintSettings::load
 * reads the folder.
 */
#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/string_grid.h"
#include "print/slip_numbers.h"
#include "print/slip_print_data.h"
#include "print_support.h"
#include "temp_folder.h"

using namespace slipnum;

namespace {
// Dereferences the parse result without a check, so only literals that are known to parse are
// passed in.
Money m(const char* s) { return *Money::fromText(QString::fromLatin1(s)); }
}  // namespace

// Quantities keep up to three decimals and prices up to two, with trailing zeros dropped. For
// example, 1234.5678 becomes 1,234.568 and 1,234.57, and 99.999 rounds to a price of 100.
// Negatives take a ▲ prefix, empty text stays empty, and .5 gains a leading 0.
TEST(SlipNumbers, QuantitiesAndPrices) {
    const struct {
        const char* cell;
        const char* qty;
        const char* price;
    } cases[] = {
        {"", "", ""},
        {"0", "0", "0"},
        {"12", "12", "12"},
        {"1234567", "1,234,567", "1,234,567"},
        {"1234.5678", "1,234.568", "1,234.57"},
        {"0.0005", "0.001", "0"},
        {"2.5", "2.5", "2.5"},
        {"99.999", "99.999", "100"},
        {"-2", "▲2", "▲2"},
        {"-1234.5", "▲1,234.5", "▲1,234.5"},
        {".5", "0.5", "0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quantityText(QString::fromLatin1(c.cell)), QString::fromUtf8(c.qty)) << c.cell;
        EXPECT_EQ(priceText(QString::fromLatin1(c.cell)), QString::fromUtf8(c.price)) << c.cell;
    }
    EXPECT_THROW(quantityText(QStringLiteral("1a")), NotANumber);
    EXPECT_THROW(priceText(QStringLiteral("-")), NotANumber);
    EXPECT_THROW(cellMoney(QStringLiteral("x")), NotANumber);
    // The NotANumber message quotes the offending cell text inside a Japanese sentence.
    try {
        cellMoney(QStringLiteral("abc"));
    } catch (const NotANumber& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("'abc' は数値ではありません。"));
    }
}

// lineAmount right-aligns to ten characters but never cuts longer text. The ▲1,500 case is
// expected without padding.
TEST(SlipNumbers, Amounts) {
    EXPECT_EQ(lineAmount(m("1200")), QStringLiteral("     1,200"));
    EXPECT_EQ(lineAmount(m("0")), QStringLiteral("         0"));
    EXPECT_EQ(lineAmount(m("1234567890")), QStringLiteral("1,234,567,890"));  // longer than 10: not cut
    EXPECT_EQ(lineAmount(m("-1500")), QStringLiteral("▲1,500"));
    EXPECT_EQ(amount(m("1234.5")), QStringLiteral("1,235"));
    EXPECT_EQ(negative(m("-1050")), QStringLiteral("▲1,050"));
    EXPECT_EQ(cellMoney(QStringLiteral("12.34567")), m("12.3457"));
}

// At 5%, 1999 gives 99.95: mode 0 truncates to 99, mode 1 raises to 100, and mode 2 rounds (1989
// gives 99.45 and so 99). Negatives mirror this, and mode 3 gives 0.
TEST(SlipNumbers, TaxByRoundingMode) {
    const struct {
        const char* amount;
        int mode;
        const char* tax;
    } cases[] = {
        {"1999", 0, "99"}, {"1999", 1, "100"}, {"1999", 2, "100"}, {"2000", 0, "100"},  {"2000", 1, "100"},
        {"1989", 2, "99"}, {"1990", 2, "100"}, {"-1999", 0, "-99"}, {"-1999", 1, "-100"}, {"-1990", 2, "-100"},
        {"1999", 3, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(tax(m(c.amount), std::uint8_t(c.mode)), m(c.tax)) << c.amount << " " << c.mode;
    // The expected values match 5/105 of a tax-inclusive amount truncated toward zero: 1999 gives
    // 95.19 and so 95, and -1000 gives -47.6 and so -47.
    EXPECT_EQ(innerTax(m("1050")), m("50"));
    EXPECT_EQ(innerTax(m("1999")), m("95"));
    EXPECT_EQ(innerTax(m("-1000")), m("-47"));
    EXPECT_EQ(innerTax(m("2100")), m("100"));
}

// Dates on both sides of each era change: 2019-04-30 is Heisei 31 and 2019-05-01 is Reiwa 1.
TEST(SlipNumbers, Eras) {
    EXPECT_EQ(eraName(QDate(2019, 4, 30)), QStringLiteral("平成"));
    EXPECT_EQ(eraYear(QDate(2019, 4, 30)), 31);
    EXPECT_EQ(eraName(QDate(2019, 5, 1)), QStringLiteral("令和"));
    EXPECT_EQ(eraYear(QDate(2019, 5, 1)), 1);
    EXPECT_EQ(eraYear(QDate(2024, 3, 5)), 6);
    EXPECT_EQ(eraName(QDate(1989, 1, 7)), QStringLiteral("昭和"));
    EXPECT_EQ(eraYear(QDate(1989, 1, 7)), 64);
}

// For a duplicated key the first line wins, and blanks around a value are kept. A 250-byte value
// comes back as 200 characters, and intValue falls back to its default when the key is absent.
TEST(SlipPrintSettings, ReadOnceWithTheKeyFileRules) {
    testsupport::TempFolder t;
    QByteArray longValue(250, 'x');
    {
        QFile f(t.file("print.IXI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(QStringLiteral("[社名]=株式会社ゼファロ\r\n[社名]=二行目\r\n[TEXT1]= 空白 \r\n[L]=")) + longValue +
                "\r\n");
    }
    const PrintSettings s = PrintSettings::load(t.path());
    EXPECT_EQ(s.value(QStringLiteral("[社名]=")), QStringLiteral("株式会社ゼファロ"));
    EXPECT_EQ(s.value(QStringLiteral("[TEXT1]=")), QStringLiteral(" 空白 "));
    EXPECT_EQ(s.value(QStringLiteral("[L]=")).size(), 200);
    EXPECT_EQ(s.value(QStringLiteral("[無い]=")), QString());
    EXPECT_EQ(s.intValue(QStringLiteral("[枠太さ]="), 8), 8);
    // No file at all: every value empty.
    testsupport::TempFolder empty;
    EXPECT_TRUE(PrintSettings::load(empty.path()).lines().isEmpty());
}

TEST(SlipPrintData, KindsAndGrid) {
    SlipPrintData d;
    EXPECT_EQ(d.kinds(), QString());
    d.IRAI = d.NOUHIN = d.HIKAE = true;
    // With the three flags set, the kind digits come out as "146".
    EXPECT_EQ(d.kinds(), QStringLiteral("146"));
    StringGrid g(12, 3);
    g.setCell(2, 1, QStringLiteral("品名"));
    g.setCell(9, 2, QStringLiteral("100"));
    d.setGrid(g);
    // RowCount follows the grid's second constructor argument, and cells that were never set or
    // lie out of range read as empty.
    EXPECT_EQ(d.RowCount(), 3);
    EXPECT_EQ(d.cell(2, 1), QStringLiteral("品名"));
    EXPECT_EQ(d.cell(9, 2), QStringLiteral("100"));
    EXPECT_EQ(d.cell(9, 3), QString());
    EXPECT_EQ(d.cell(20, 1), QString());
}
