// The six amounts of a statement and the carried-forward balance over the fiscal year.
#include "statements_fixture.h"

using namespace seqtest;
using testsupport::ScriptedDialogs;

namespace {

TEST(LumpSumTax, ByRoundingMode) {
    struct Case {
        qint64 amount;
        int hasuu;
        qint64 tax;
    } cases[] = {{12345, 0, 617},  {12345, 1, 618},  {12345, 2, 617},  {330, 0, 16},    {330, 1, 17},
                 {330, 2, 17},     {-12345, 0, -617}, {-12345, 1, -618}, {-12345, 2, -617}, {10000, 2, 500},
                 {12345, 7, 617},  {0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(statements::lumpSumTax(Money::fromInt(c.amount), c.hasuu), Money::fromInt(c.tax))
            << c.amount << " mode " << c.hasuu;
}

class AmountsTest : public StatementTest {};

// A worked example: opening balance 5000; period 1 sales 10800 with tax and a payment of
// 5000; period 2 slips of 20000 before tax with 1600 tax and a payment of 10800.
TEST_F(AmountsTest, CarriedForwardExample) {
    addCustomer(1001, 31, 0, false, 0, 5000);
    addSlip(1, 1001, day(2024, 4, 10), "10000", "800");
    addPayment(1, 1001, day(2024, 4, 25), "5000");
    addSlip(2, 1001, day(2024, 5, 10), "12000", "960");
    addSlip(3, 1001, day(2024, 5, 31), "8000", "640");
    addPayment(2, 1001, day(2024, 5, 1), "10800");
    core->SEL_MONTH = 5;
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"10800", "10800", "0", "20000", "1600", "21600"}));
    EXPECT_EQ(SG0->cell(4, 1), "繰　越　額");
    EXPECT_EQ(SG0->cell(10, 1), "0");
    EXPECT_TRUE(core->complete);
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"5000", "5000", "0", "10000", "800", "10800"}));
}

// A closing-day-20 customer over a whole year: each month's 今回請求額 is the next month's
// 前月請求額, and each month's own figures are the sums of its period.
TEST_F(AmountsTest, ClosingDay20OverAYear) {
    addCustomer(1001, 20, 0, false, 0, 3000);
    qint64 n = 1;
    // Slips on the 20th (last day of a period) and the 21st (first day of the next), payments
    // on the 5th.
    for (int i = 0; i < 12; ++i) {
        const QDate m = QDate(2024, 4, 1).addMonths(i);
        addSlip(n, 1001, daynum::fromDate(QDate(m.year(), m.month(), 20)), QString::number(1000 * (i + 1)),
                QString::number(100 * (i + 1)));
        ++n;
        addSlip(n, 1001, daynum::fromDate(QDate(m.year(), m.month(), 21)), "500", "50");
        ++n;
        addPayment(i + 1, 1001, daynum::fromDate(QDate(m.year(), m.month(), 5)), QString::number(700 + i));
    }
    QString previousTotal;
    for (int i = 0; i < 12; ++i) {
        const int month = QDate(2024, 4, 1).addMonths(i).month();
        core->SEL_MONTH = month;
        core->SEQ_CALL("1001");
        ASSERT_TRUE(core->complete);
        // Period of month m: 21st of m-1 to 20th of m: the 21st slip of m-1 and the 20th slip of m.
        const qint64 pre = 1000 * (i + 1) + (i == 0 ? 0 : 500);
        const qint64 tax = 100 * (i + 1) + (i == 0 ? 0 : 50);
        EXPECT_EQ(core->KIN[3], QString::number(pre)) << month;
        EXPECT_EQ(core->KIN[4], QString::number(tax)) << month;
        EXPECT_EQ(core->KIN[1], QString::number(700 + i)) << month;
        EXPECT_EQ(core->KIN[0], i == 0 ? QString("3000") : previousTotal) << month;
        EXPECT_EQ(core->KIN[2].toLongLong(), core->KIN[0].toLongLong() - core->KIN[1].toLongLong());
        EXPECT_EQ(core->KIN[5].toLongLong(), core->KIN[2].toLongLong() + pre + tax);
        previousTotal = core->KIN[5];
    }
    EXPECT_EQ(previousTotal, "86384");  // 3000 + all sales - all payments
}

// Lump-sum customers: each period carries its sales before tax plus the tax on its taxable
// total, whatever tax the slips stored, so the months still chain.
TEST_F(AmountsTest, LumpSumCustomerChainsByMode) {
    struct Case {
        int hasuu;
        const char* tax;  // of 12345
    } cases[] = {{0, "617"}, {1, "618"}, {2, "617"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hasuu);
        const qint64 code = 1001 + c.hasuu, n = 10 * c.hasuu;
        addCustomer(code, 31, 0, true, c.hasuu, 0);
        // Slips saved as 伝票毎課税 still carry their own tax: it must not count.
        addSlip(n + 1, code, day(2024, 4, 3), "12000", "600");
        addSlip(n + 2, code, day(2024, 4, 9), "345", "0");
        addSlip(n + 3, code, day(2024, 5, 9), "10000", "0");
        core->SEL_MONTH = 4;
        core->SEQ_CALL(QString::number(code));
        EXPECT_EQ(core->KIN[3], "12345");
        EXPECT_EQ(core->KIN[4], c.tax);
        const QString april = core->KIN[5];
        EXPECT_EQ(april.toLongLong(), 12345 + QString::fromUtf8(c.tax).toLongLong());
        core->SEL_MONTH = 5;
        core->SEQ_CALL(QString::number(code));
        EXPECT_EQ(core->KIN[0], april);
        EXPECT_EQ(core->KIN[4], "500");
        EXPECT_EQ(core->KIN[5].toLongLong(), april.toLongLong() + 10500);
    }
}

// Per-slip customers of the three tax modes: 今回税抜額 is the sum before tax, 消費税額 the
// stored taxes.
TEST_F(AmountsTest, PerSlipTaxModes) {
    struct Case {
        int zeisyori;
        const char* zeinuki;
        const char* zei;
        QStringList kin;
    } cases[] = {
        {0, "10000", "500", {"0", "", "0", "10000", "500", "10500"}},
        {1, "9524", "476", {"0", "", "0", "9524", "476", "10000"}},
        {2, "10000", "0", {"0", "", "0", "10000", "0", "10000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeisyori);
        const qint64 code = 1001 + c.zeisyori;
        addCustomer(code, 31, c.zeisyori);
        addSlip(1 + c.zeisyori, code, day(2024, 4, 3), c.zeinuki, c.zei, c.zeisyori);
        core->SEL_MONTH = 4;
        core->SEQ_CALL(QString::number(code));
        QStringList expected = c.kin;
        expected[1] = "0";  // no payment in the period
        EXPECT_EQ(kin(), expected);
    }
}

TEST_F(AmountsTest, NegativeMonthAndOverpayment) {
    addCustomer(1001, 31, 0, false, 0, 1000);
    addSlip(1, 1001, day(2024, 4, 3), "-2000", "-100");
    addPayment(1, 1001, day(2024, 4, 20), "3000");
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"1000", "3000", "-2000", "-2000", "-100", "-4100"}));
    core->SEL_MONTH = 5;
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"-4100", "0", "-4100", "0", "0", "-4100"}));
}

// Fractional sums are money values: they neither block the year nor get cut.
TEST_F(AmountsTest, FractionalSumsAreMoney) {
    addCustomer(1001, 31);
    addSlip(1, 1001, day(2024, 4, 3), "100.5", "5.025");
    addPayment(1, 1001, day(2024, 4, 4), "50.25");
    addSlip(2, 1001, day(2024, 7, 3), "0.75", "0");
    core->SEL_MONTH = 5;
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"55.275", "0", "55.275", "0", "0", "55.275"}));
    EXPECT_TRUE(core->complete);
}

TEST_F(AmountsTest, WithoutCarryForward) {
    addCustomer(1001, 31, 0, false, 0, 5000);
    addSlip(1, 1001, day(2024, 4, 10), "10000", "500");
    addPayment(1, 1001, day(2024, 4, 25), "5000");
    core->SEL_MONTH = 4;
    core->setKuriChk(true);
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"", "", "", "10000", "500", "10500"}));
    EXPECT_EQ(SG0->cell(4, 1), "品物");  // details from row 1
    core->setKuriChk(false);
    EXPECT_EQ(kin(), QStringList({"", "", "", "", "", ""}));
    core->CUSTOM_DATE = true;
    core->DTP1 = day(2024, 4, 1);
    core->DTP2 = day(2024, 4, 9);
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"", "", "", "0", "0", "0"}));
    EXPECT_TRUE(core->complete);
}

TEST_F(AmountsTest, NothingForSundryOrEmptyCode) {
    addCustomer(1001, 31);
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    const QStringList before = kin();
    const qint64 first = core->KIKAN_BEGIN;
    for (const char* code : {"", "999"}) {
        core->SEQ_CALL(QString::fromUtf8(code));
        EXPECT_EQ(kin(), before);
        EXPECT_EQ(core->KIKAN_BEGIN, first);
    }
    EXPECT_EQ(before, QStringList({"0", "0", "0", "0", "0", "0"}));
}

TEST_F(AmountsTest, FailedCustomerReadClearsTheAmounts) {
    addCustomer(1001, 31);
    addSlip(1, 1001, day(2024, 4, 10), "10000", "500");
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    ASSERT_TRUE(core->complete);
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {{"1002", "Read Error(178)"}, {"12x", "顧客データが取得できませんでした。(KE002)"}};
    for (const Case& c : cases) {
        ScriptedDialogs d;
        d.expect(QString::fromUtf8(c.message));
        core->SEQ_CALL(QString::fromUtf8(c.code));
        EXPECT_EQ(kin(), QStringList({"", "", "", "", "", ""}));
        EXPECT_FALSE(core->complete);
        EXPECT_EQ(core->kyaku.kcode, 0);
    }
}

TEST_F(AmountsTest, CustomerWithoutSlips) {
    addCustomer(1001, 31, 0, false, 0, 700);
    addPayment(1, 1001, day(2024, 6, 2), "200");
    core->SEL_MONTH = 6;
    core->SEQ_CALL("1001");
    EXPECT_EQ(kin(), QStringList({"700", "200", "500", "0", "0", "500"}));
}

}  // namespace
