// Billing periods: the month's period with its payment date, and the year's twelve periods.
#include <gtest/gtest.h>

#include "platform/daynum.h"
#include "statements/periods.h"

using namespace statements;

namespace {

// Day numbers are plain integers, so one more is the next day; `f` turns one back into the
// "yyyy/MM/dd" text the cases compare against.
qint64 d(int y, int m, int dd) { return daynum::fromDate(QDate(y, m, dd)); }
QString f(qint64 day) { return daynum::format(day); }

// One expected month: the year's first day, a year offset (-1 is the year before), the month
// picked, the closing day as text (empty when there is no customer), then the period's first and
// last day and its payment date.
struct MonthCase {
    const char* name;
    qint64 yearStart;
    int offset;
    int month;
    const char* sime;
    const char* first;
    const char* last;
    const char* payment;
};

// Worked cases: with closing 20, April of the year from 2024/04/01 runs 2024/03/21 to 2024/04/20
// and is paid 2024/05/20, a month after its last day. With month end, April is paid on the last
// day of May, 2024/05/31. With closing 30, February ends on 2025/02/28, so March starts on
// 2025/03/01.
TEST(KikanMonth, PeriodsAndPaymentDates) {
    const MonthCase cases[] = {
        {"month end, April", d(2024, 4, 1), 0, 4, "31", "2024/04/01", "2024/04/30", "2024/05/31"},
        {"month end, March of the next calendar year", d(2024, 4, 1), 0, 3, "31", "2025/03/01", "2025/03/31", "2025/04/30"},
        {"closing 20, April", d(2024, 4, 1), 0, 4, "20", "2024/03/21", "2024/04/20", "2024/05/20"},
        {"closing 20, May", d(2024, 4, 1), 0, 5, "20", "2024/04/21", "2024/05/20", "2024/06/20"},
        {"closing 20, March", d(2024, 4, 1), 0, 3, "20", "2025/02/21", "2025/03/20", "2025/04/20"},
        {"no customer: calendar month, payment by the closing-day rule", d(2024, 4, 1), 0, 4, "", "2024/04/01",
         "2024/04/30", "2024/05/30"},
        {"one year back", d(2024, 4, 1), -1, 4, "20", "2023/03/21", "2023/04/20", "2023/05/20"},
        {"year from January, closing 10, January", d(2024, 1, 1), 0, 1, "10", "2023/12/11", "2024/01/10", "2024/02/10"},
        {"year from January, closing 10, December", d(2024, 1, 1), 0, 12, "10", "2024/11/11", "2024/12/10", "2025/01/10"},
        // Closing day 28 beside a February of 28 days: 28 February belongs to February.
        {"closing 28, February of 28 days", d(2024, 4, 1), 0, 2, "28", "2025/01/29", "2025/02/28", "2025/03/28"},
        {"closing 28, March after a February of 28 days", d(2024, 4, 1), 0, 3, "28", "2025/03/01", "2025/03/28",
         "2025/04/28"},
        {"closing 28, February of 29 days", d(2023, 4, 1), 0, 2, "28", "2024/01/29", "2024/02/28", "2024/03/28"},
        {"closing 28, March after a February of 29 days", d(2023, 4, 1), 0, 3, "28", "2024/02/29", "2024/03/28",
         "2024/04/28"},
        {"closing 28, year from March, April", d(2025, 3, 1), 0, 4, "28", "2025/03/29", "2025/04/28", "2025/05/28"},
        {"closing 28, year from March, March", d(2025, 3, 1), 0, 3, "28", "2025/03/01", "2025/03/28", "2025/04/28"},
        {"closing 30, February", d(2024, 4, 1), 0, 2, "30", "2025/01/31", "2025/02/28", "2025/03/28"},
        {"closing 30, March", d(2024, 4, 1), 0, 3, "30", "2025/03/01", "2025/03/30", "2025/04/30"},
    };
    // No own date range is set here, so each computed period must report `datesChanged`.
    for (const MonthCase& c : cases) {
        MonthInput in;
        in.DTP_BEGIN = c.yearStart;
        in.NENDO_OFFSET = c.offset;
        in.SEL_MONTH = c.month;
        in.SIME = QString::fromUtf8(c.sime);
        const MonthPeriod p = KIKAN_MONTH(in);
        EXPECT_EQ(f(p.kikan.first), c.first) << c.name;
        EXPECT_EQ(f(p.kikan.last), c.last) << c.name;
        EXPECT_EQ(f(p.DTP5), c.payment) << c.name;
        EXPECT_TRUE(p.datesChanged) << c.name;
    }
}

// With CUSTOM_DATE the given DTP1..DTP2 stays the period and `datesChanged` is false, even though
// SEL_MONTH 9 names another month. The payment date still depends on the closing day: 20 and empty
// give 2024/06/20, 31 gives 2024/07/04.
TEST(KikanMonth, OwnDateRange) {
    struct Case {
        const char* sime;
        const char* payment;
    } cases[] = {{"20", "2024/06/20"}, {"", "2024/06/20"}, {"31", "2024/07/04"}};
    for (const Case& c : cases) {
        MonthInput in;
        in.DTP_BEGIN = d(2024, 4, 1);
        in.SEL_MONTH = 9;
        in.SIME = QString::fromUtf8(c.sime);
        in.CUSTOM_DATE = true;
        in.DTP1 = d(2024, 5, 5);
        in.DTP2 = d(2024, 5, 20);
        const MonthPeriod p = KIKAN_MONTH(in);
        EXPECT_EQ(f(p.kikan.first), "2024/05/05");
        EXPECT_EQ(f(p.kikan.last), "2024/05/20");
        EXPECT_FALSE(p.datesChanged);
        EXPECT_EQ(f(p.DTP5), c.payment) << c.sime;
    }
}

// A month's position counts from the year's first month: in a year from April, April is 0 and
// March is 11; in a year from January, December is 11.
TEST(KikanMonth, MonthPositions) {
    EXPECT_EQ(monthIndex(d(2024, 4, 1), 4), 0);
    EXPECT_EQ(monthIndex(d(2024, 4, 1), 3), 11);
    EXPECT_EQ(monthIndex(d(2024, 1, 1), 12), 11);
    EXPECT_EQ(monthIndex(d(2024, 1, 1), 1), 0);
}

// Only periods 1, 2, 11 and 12 are checked, which are the two ends of the year and the months
// beside February.
TEST(SeqKikan, TwelvePeriods) {
    struct Case {
        const char* name;
        qint64 start;
        const char* sime;
        QStringList expected;  // "first-last" of periods 1, 2, 11 and 12
    } cases[] = {
        {"closing 20", d(2024, 4, 1), "20",
         {"2024/03/21-2024/04/20", "2024/04/21-2024/05/20", "2025/01/21-2025/02/20", "2025/02/21-2025/03/20"}},
        {"month end", d(2024, 4, 1), "31",
         {"2024/04/01-2024/04/30", "2024/05/01-2024/05/31", "2025/02/01-2025/02/28", "2025/03/01-2025/03/31"}},
        {"closing 28, February of 28 days", d(2024, 4, 1), "28",
         {"2024/03/29-2024/04/28", "2024/04/29-2024/05/28", "2025/01/29-2025/02/28", "2025/03/01-2025/03/28"}},
        {"closing 28, February of 29 days", d(2023, 4, 1), "28",
         {"2023/03/29-2023/04/28", "2023/04/29-2023/05/28", "2024/01/29-2024/02/28", "2024/02/29-2024/03/28"}},
        {"closing 28, year from March", d(2025, 3, 1), "28",
         {"2025/03/01-2025/03/28", "2025/03/29-2025/04/28", "2025/12/29-2026/01/28", "2026/01/29-2026/02/28"}},
    };
    // With closing 28 and a year from 2024/04/01, period 12 starts on 2025/03/01 because February
    // 2025 ends on the 28th. In the year from 2023/04/01 it starts on 2024/02/29 instead.
    for (const Case& c : cases) {
        const auto t = SEQ_KIKAN(c.start, 0, QString::fromUtf8(c.sime));
        QStringList got;
        for (int i : {0, 1, 10, 11}) got << f(t[i].first) + "-" + f(t[i].last);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Every day of the year lies in exactly one period, and the month's period is the table's.
TEST(SeqKikan, NoGapNoOverlapAndAgreesWithTheMonth) {
    // These closing days take in 1, the days a February can end on (28 and 29), and the days
    // beyond them. The four year starts give Februaries of 28 and 29 days and years starting in
    // April, March and January.
    for (int sime : {1, 10, 20, 27, 28, 29, 30, 31}) {
        for (qint64 start : {d(2023, 4, 1), d(2024, 4, 1), d(2025, 3, 1), d(2024, 1, 1)}) {
            const QString s = QString::number(sime);
            // Offset 0 matches the default NENDO_OFFSET of the MonthInput built below, so both
            // sides describe the same year.
            const auto t = SEQ_KIKAN(start, 0, s);
            for (int i = 0; i < 12; ++i) {
                EXPECT_LE(t[i].first, t[i].last);
                if (i > 0) {
                    // Each period must start exactly one day after the one before, so the twelve
                    // periods leave no day out and none twice.
                    EXPECT_EQ(t[i].first, t[i - 1].last + 1) << sime << " " << i;
                }
                MonthInput in;
                in.DTP_BEGIN = start;
                // This is the calendar month `i` months after the start, so KIKAN_MONTH for that
                // month must return exactly table entry `i`.
                in.SEL_MONTH = daynum::toDate(addMonths(start, i)).month();
                in.SIME = s;
                EXPECT_EQ(KIKAN_MONTH(in).kikan, t[i]) << sime << " " << i;
            }
        }
    }
}

}  // namespace
