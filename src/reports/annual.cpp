/*
 * Builds the annual receivables grid. KIKAN turns a fiscal year into twelve day-number periods,
 * and readCustomers streams the customer table. sumPeriods streams the year's slips and payments
 * into per-customer PeriodSums, finding each row's period with a binary search. aggregate empties
 * the customer rows, turns each customer's sums into row texts with a running balance, writes them
 * in batches and then has KEI fill the totals row. The sorts gather a row order, write it back
 * from row 2 by permuting or copying, and renumber column 0; monthColumn and search only read
 * titles and cells.
 */
#include "reports/annual.h"

#include <QCollator>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "reports/row_stream.h"
#include "slip/calc.h"
#include "slip/customer_list.h"
#include "store/gateway.h"

namespace annual {

namespace {

qint64 dayOf(const QDate& d) { return daynum::fromDate(d); }

// The period of `periods` that holds the day; -1 when none.
int periodIndex(const Periods& periods, qint64 day) {
    // Binary search for the last period whose first day is at or before `day`, so the periods must
    // be in ascending order of first day. Example: a day equal to periods[3].first ends with lo 3.
    if (day < periods[0].first || day > periods[11].last) return -1;
    int lo = 0, hi = 11;
    while (lo < hi) {
        // Rounding mid up stops lo = mid from looping: with lo 4 and hi 5, mid is 5, not 4.
        const int mid = (lo + hi + 1) / 2;
        if (periods[mid].first <= day)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A day after the found period's last day lies in a gap between periods and gets -1.
    return day <= periods[lo].last ? lo : -1;
}

// Tries an integer cell first, then text; a null cell and text Money cannot parse both count as
// zero.
Money moneyOf(const reports::StreamRow& s, int col) {
    qint64 whole = 0;
    if (s.integer(col, &whole)) return Money::fromInt(whole);
    if (s.isNull(col)) return Money();
    return Money::fromText(s.text(col)).value_or(Money());
}

// The month's sales including the lump-sum tax, and that tax; nullopt for a month without
// slips or whose slips sum to 0.
struct MonthSales {
    Money sales, tax;
};
std::optional<MonthSales> monthSales(const Customer& c, const PeriodSums& s, int i) {
    // A month whose slips total zero is treated like a month without slips: no sales or tax cell
    // and no change to the balance.
    if (!s.hasSlips[i] || s.zeikomi[i].isZero()) return std::nullopt;
    if (!c.ikatu) return MonthSales{s.zeikomi[i], s.zei[i]};
    // For a lump-sum customer the tax is computed once on the month's summed taxable amount, with
    // the customer's rounding mode, and added to the sales.
    const Money t = lumpTax(s.kazei[i], c.hasuu);
    return MonthSales{s.zeikomi[i] + t, t};
}

}  // namespace

// Each period runs from the first day of a month to the day before the next month starts. Example:
// start 2023-04-01 and offset 0 give April 1 to April 30 for period 0 and March 1 to March 31,
// 2024 for period 11.
Periods KIKAN(const QDate& start, int offset) {
    Periods p;
    const QDate first = start.addYears(offset);
    for (int i = 0; i < 12; ++i) {
        const QDate from = first.addMonths(i);
        p[i] = {dayOf(from), dayOf(from.addMonths(1)) - 1};
    }
    return p;
}

Periods statementPeriods(const QDate& yearStart, int d) {
    // Example with closing day 20 and yearStart 2023-04-01: period 0 is March 21 to April 20 and
    // period 11 is February 21 to March 20, 2024, so each period begins the day after the previous
    // one ends.
    if (d < 1 || d > 28) return KIKAN(yearStart, 0);
    Periods p;
    const QDate before = yearStart.addMonths(-1);
    for (int i = 0; i < 12; ++i) {
        const QDate m0 = before.addMonths(i), m1 = yearStart.addMonths(i);
        p[i] = {dayOf(QDate(m0.year(), m0.month(), d + 1)), dayOf(QDate(m1.year(), m1.month(), d))};
    }
    return p;
}

QStringList titles(const QDate& start) {
    QStringList t(kColumns);
    t[0] = QStringLiteral("№");
    t[1] = QStringLiteral("コード");
    t[2] = QStringLiteral("ID");
    t[3] = QStringLiteral("顧　　　客　　　名");
    t[4] = QStringLiteral("繰越");
    for (int m = 1; m <= 12; ++m) {
        // Turns fiscal month m into a calendar month number. Example: start month 4 gives 4 for m
        // 1, and for m 10 (4 + 10 − 2) % 12 + 1 = 1.
        const QString month = QString::number((start.month() + m - 2) % 12 + 1);
        t[salesCol(m)] = month + QStringLiteral("月売上");
        t[taxCol(m)] = QStringLiteral("(") + month + QStringLiteral("月税)");
        t[paymentCol(m)] = month + QStringLiteral("月入金");
        t[balanceCol(m)] = month + QStringLiteral("月残高");
    }
    return t;
}

QList<int> widths(bool largeFont) {
    QList<int> w(kColumns, largeFont ? 100 : 80);
    const int first[] = {35, 47, 25, 230}, large[] = {40, 57, 35, 310};
    for (int c = 0; c < 4; ++c) w[c] = largeFont ? large[c] : first[c];
    // Columns 53 to 56 hold row data such as the lump-sum flag and rounding mode; width -1 hides
    // them, and search skips them too.
    for (int c = 53; c < kColumns; ++c) w[c] = -1;
    return w;
}

void setUpGrid(StringGrid& g, const QDate& start, bool largeFont, int rows) {
    g.setColCount(kColumns);
    g.setRowCount(rows);
    g.setFixedRows(2);
    g.setFixedCols(4);
    g.setRowCells(0, titles(start));
    const QList<int> w = widths(largeFont);
    for (int c = 0; c < kColumns; ++c) g.setColWidth(c, w[c]);
    emptyTable(g, true);
}

void emptyTable(StringGrid& g, bool totalsToo) {
    {
        // Per-cell change signals are held while rows are cleared; the block ends before renumber
        // so that its single dataChanged goes out.
        const QSignalBlocker hold(&g);
        if (totalsToo) {
            g.clearRow(1);
            g.setCell(3, 1, kTotalCaption);
        }
        g.clearAll(2);
    }
    renumber(g);
}

void renumber(StringGrid& g) {
    {
        const QSignalBlocker hold(&g);
        for (int r = 2; r < g.RowCount(); ++r) g.setCell(0, r, QString::number(r - 1));
    }
    // One signal for rows 1 to the end covers every cell changed while signals were blocked; the
    // guard keeps the model indexes valid on a grid without data rows.
    if (g.RowCount() > 1) emit g.dataChanged(g.index(1, 0), g.index(g.RowCount() - 1, g.ColCount() - 1));
}

Money lumpTax(const Money& taxable, int hasuu) {
    // A rounding mode outside 0 to 2 is passed as 2.
    return ZEIKIN2(taxable, std::uint8_t(hasuu >= 0 && hasuu <= 2 ? hasuu : 2));
}

QStringList customerRow(const Customer& c, const PeriodSums& s, int row) {
    QStringList t(kColumns);
    t[0] = QString::number(row - 1);
    t[1] = QString::number(c.kcode);
    t[2] = slip::kanaKey(c.furi);
    t[3] = c.kname1;
    t[4] = c.kzan.toString();
    // Lump-sum customers are marked in hidden columns 54 and 56 with the flag and the rounding
    // mode.
    if (c.ikatu) {
        t[54] = QStringLiteral("1");
        t[56] = QString::number(c.hasuu);
    }
    // The balance starts from the carried balance kzan and is written for every month, even one
    // without activity. Example: kzan 1000, April sales 500 and payment 300 give an April balance
    // of 1200, which repeats in May if May has nothing.
    Money balance = c.kzan;
    for (int m = 1; m <= 12; ++m) {
        const int i = m - 1;
        if (const auto ms = monthSales(c, s, i)) {
            t[salesCol(m)] = ms->sales.toString();
            t[taxCol(m)] = ms->tax.toString();
            balance += ms->sales;
        }
        if (s.hasPayments[i] && !s.nkin[i].isZero()) {
            t[paymentCol(m)] = s.nkin[i].toString();
            balance -= s.nkin[i];
        }
        t[balanceCol(m)] = balance.toString();
    }
    return t;
}

// Counts the months as customerRow does but starts from a given opening balance instead of kzan; a
// zero payment total subtracts nothing in either function.
Money yearEnd(const Customer& c, const PeriodSums& s, const Money& opening) {
    Money balance = opening;
    for (int i = 0; i < 12; ++i) {
        if (const auto ms = monthSales(c, s, i)) balance += ms->sales;
        if (s.hasPayments[i]) balance -= s.nkin[i];
    }
    return balance;
}

std::optional<QList<Customer>> readCustomers(store::Database* db, const QString& prefix, int* skipped) {
    const auto table = store::kokyakuTable(prefix);
    if (!table) return std::nullopt;
    QList<Customer> out;
    QList<qint64> bad;
    const auto r = reports::streamRows(
        db,
        QStringLiteral("SELECT kcode, furi, kname1, hasuu, sime, kzan, szan, ikatu FROM ") + *table +
            QStringLiteral(" ORDER BY kcode"),
        {},
        [&](const reports::StreamRow& s) {
            Customer c;
            qint64 hasuu = 0, sime = 0;
            auto money = [&](int col, Money* out) {
                // A null or blank amount keeps the field's default and counts as read; only text
                // that is present but does not parse fails the row.
                if (s.isNull(col) || s.text(col).trimmed().isEmpty()) return true;
                const auto m = Money::fromText(s.text(col));
                if (m) *out = *m;
                return bool(m);
            };
            // A row whose code, rounding mode, closing day or amounts cannot be read is recorded
            // and skipped; returning true keeps the stream going.
            if (!s.integer(0, &c.kcode) || !s.integer(3, &hasuu) || !s.integer(4, &sime) || !money(5, &c.kzan) ||
                !money(6, &c.szan)) {
                bad << c.kcode;
                return true;
            }
            c.furi = s.text(1);
            c.kname1 = s.text(2);
            c.hasuu = int(hasuu);
            c.sime = int(sime);
            // Only the exact text "true" marks a lump-sum customer.
            c.ikatu = s.text(7) == QLatin1String("true");
            out << c;
            return true;
        },
        kTag);
    // On failure `skipped` is left untouched.
    if (r == reports::StreamResult::Failed) return std::nullopt;
    if (skipped) *skipped = int(bad.size());
    // Shows one notice per skipped row, after the stream has finished.
    for (int i = 0; i < bad.size(); ++i) dialogs::notice(QStringLiteral("Read Error(178)"), kTag);
    return out;
}

std::optional<QHash<qint64, PeriodSums>> sumPeriods(store::Database* db, const QList<Customer>& customers,
                                                     const PeriodsOf& periodsOf, qint64 from, qint64 to) {
    // Each customer gets a zeroed entry first, so customers without slips or payments still have
    // sums.
    QHash<qint64, PeriodSums> sums;
    QHash<qint64, const Customer*> byCode;
    sums.reserve(customers.size());
    for (const Customer& c : customers) {
        sums.insert(c.kcode, PeriodSums());
        // byCode points into `customers`, which must stay unchanged for the whole call; with a
        // duplicate code the later customer wins.
        byCode.insert(c.kcode, &c);
    }
    // The sums of a row's customer (code in column 0) and the period its day (column 1) falls
    // in; nullptr for a customer not listed or a day outside the customer's periods.
    auto periodOf = [&](const reports::StreamRow& s, int* period) -> PeriodSums* {
        qint64 code = 0, day = 0;
        if (!s.integer(0, &code) || !s.integer(1, &day)) return nullptr;
        const auto it = byCode.constFind(code);
        if (it == byCode.constEnd()) return nullptr;
        *period = periodIndex(periodsOf(**it), day);
        return *period < 0 ? nullptr : &sums[code];
    };
    // Rows are summed here in the money type, so fractions and large totals stay exact.
    const auto slips = reports::streamRows(
        db, QStringLiteral("SELECT kcode, date, zeikomi, zei, kazei FROM seq1 WHERE date>=? AND date<=?"), {from, to},
        [&](const reports::StreamRow& s) {
            int i = 0;
            if (PeriodSums* p = periodOf(s, &i)) {
                p->hasSlips[i] = true;
                p->zeikomi[i] += moneyOf(s, 2);
                p->zei[i] += moneyOf(s, 3);
                p->kazei[i] += moneyOf(s, 4);
            }
            return true;
        },
        kTag);
    // Payments are read only if the slips succeed, and a failure in either discards all sums.
    if (slips == reports::StreamResult::Failed) return std::nullopt;
    const auto payments = reports::streamRows(
        db, QStringLiteral("SELECT nkcode, ndate, nkin FROM newkin WHERE ndate>=? AND ndate<=?"), {from, to},
        [&](const reports::StreamRow& s) {
            int i = 0;
            if (PeriodSums* p = periodOf(s, &i)) {
                p->hasPayments[i] = true;
                p->nkin[i] += moneyOf(s, 2);
            }
            return true;
        },
        kTag);
    if (payments == reports::StreamResult::Failed) return std::nullopt;
    return sums;
}

RunResult aggregate(store::Database* db, StringGrid& g, const QDate& start, int offset, const QString& prefix,
                    const std::function<void(int, int)>& progress) {
    RunResult res;
    // Keeps the totals row and empties only the customer rows, which stay empty if the run ends
    // early.
    emptyTable(g, false);
    const Periods periods = KIKAN(start, offset);
    const auto customers = readCustomers(db, prefix);
    // An empty customer list also ends the run with ok false.
    if (!customers || customers->isEmpty()) return res;
    const auto sums = sumPeriods(
        db, *customers, [&](const Customer&) -> const Periods& { return periods; }, periods[0].first, periods[11].last);
    if (!sums) return res;
    // The rows go into the grid a thousand at a time: a compact grid then never holds every
    // row as text at once.
    QList<QStringList> rows;
    const int total = int(customers->size());
    int next = 2;
    for (int i = 0; i < total; ++i) {
        const Customer& c = (*customers)[i];
        rows.append(customerRow(c, sums->value(c.kcode), 2 + i));
        // Flushes after every thousandth customer and after the last. Example: with 2500 customers
        // it flushes at i 999, 1999 and 2499, writing from rows 2, 1002 and 2002 and reporting
        // progress 1000, 2000 and 2500.
        if (i % 1000 == 999 || i == total - 1) {
            const int n = int(rows.size());
            g.replaceRows(next, std::move(rows));
            rows = QList<QStringList>();
            next += n;
            if (progress) progress(i + 1, total);
        }
    }
    KEI(g);
    res.customers = total;
    res.nextRow = 2 + total;
    res.ok = true;
    return res;
}

void KEI(StringGrid& g) {
    // Totals columns 4 to 53, from the carried balance through the twelfth month's balance and
    // column 53; empty and unparsable cells are skipped.
    for (int c = 4; c <= 53; ++c) {
        Money sum;
        for (int r = 2; r < g.RowCount(); ++r) {
            const QString& t = g.cell(c, r);
            if (t.isEmpty()) continue;
            if (const auto m = Money::fromText(t)) sum += *m;
        }
        g.setCell(c, 1, sum.toString());
    }
}

namespace {
bool customerRowAt(const StringGrid& g, int r) { return !g.cell(1, r).isEmpty(); }
bool emptyRowAt(const StringGrid& g, int r) {
    // Column 0 is ignored because renumber fills it on every row.
    for (int c = 1; c < g.ColCount(); ++c)
        if (!g.cell(c, r).isEmpty()) return false;
    return true;
}

// Rows `rows` written back from row 2 in `order`. When they are the rows from 2 on, each
// once, they move as they are; otherwise (rows left out between them) they are copied.
void writeBack(StringGrid& g, const std::vector<int>& order) {
    // Example: order {4, 2, 3} sorts to 2, 3, 4, which covers each row from 2 on once, so the rows
    // are permuted; order {5, 2} sorts to 2, 5, which leaves out row 3, so the cells are copied.
    std::vector<int> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    bool moves = true;
    for (std::size_t i = 0; i < sorted.size() && moves; ++i) moves = sorted[i] == 2 + int(i);
    if (moves) {
        g.permuteRows(2, order);
        return;
    }
    QList<QStringList> rows;
    rows.reserve(qsizetype(order.size()));
    for (int r : order) rows.append(g.rowCells(r));
    g.replaceRows(2, std::move(rows));
}

void sortByKeys(StringGrid& g, const std::function<bool(int)>& take, const std::function<QString(int)>& key,
                bool descending) {
    std::vector<int> order;
    QStringList keys;
    for (int r = 2; r < g.RowCount(); ++r)
        if (take(r)) {
            order.push_back(r);
            keys << key(r);
        }
    QCollator coll{QLocale(QLocale::Japanese)};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> idx(order.size());
    for (int i = 0; i < int(idx.size()); ++i) idx[i] = i;
    // Sorts indexes rather than rows; the stable sort keeps rows with equal keys in grid order,
    // and descending flips the comparison without letting equal keys swap.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const int c = coll.compare(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    std::vector<int> sorted;
    for (int i : idx) sorted.push_back(order[i]);
    writeBack(g, sorted);
}
}  // namespace

void SORT_NUMERIC2(StringGrid& g, int col) {
    sortByKeys(
        g, [&](int r) { return customerRowAt(g, r); },
        [&](int r) {
            const QString& t = g.cell(col, r);
            // Pads keys to 17 characters with leading zeros so a text comparison orders whole
            // amounts of different lengths by value. Example: "500" becomes "00000000000000500",
            // which sorts below "00000000000001200".
            return t.size() >= 17 ? t : QString(17 - t.size(), QLatin1Char('0')) + t;
        },
        true);
    renumber(g);
}

void Sort5(StringGrid& g) {
    sortByKeys(
        g, [&](int r) { return !emptyRowAt(g, r); },
        [&](int r) { return g.cell(2, r).isEmpty() ? QStringLiteral("輪") : g.cell(2, r); }, false);
    renumber(g);
}

bool SORT_NUMERIC(StringGrid& g) {
    std::vector<std::pair<qint64, int>> rows;
    for (int r = 2; r < g.RowCount(); ++r) {
        const auto v = store::strictInt(g.cell(1, r));
        // Keeps only rows whose column 1 is a whole number above 0; the other rows are left out of
        // the order, which makes writeBack copy.
        if (v && *v > 0) rows.emplace_back(*v, r);
    }
    // Stable, so rows with the same code keep their grid order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    for (const auto& p : rows) order.push_back(p.second);
    writeBack(g, order);
    renumber(g);
    return true;
}

std::optional<int> monthColumn(const StringGrid& g, const QString& caption) {
    const QString want = caption + QStringLiteral("月残高");
    for (int c = 5; c <= 55; ++c)
        if (g.cell(c, 0).startsWith(want)) return c <= 8 ? 4 : c;
    return std::nullopt;
}

std::optional<QPoint> search(const StringGrid& g, const QString& text, int startRow, int startCol) {
    if (text.isEmpty()) return std::nullopt;
    for (int r = std::max(2, startRow); r < g.RowCount(); ++r) {
        // Only startRow resumes after startCol; every later row, and a startRow below 2, starts at
        // column 1.
        for (int c = (r == startRow ? startCol + 1 : 1); c < g.ColCount(); ++c) {
            // Column 0 and hidden columns are skipped.
            if (c < 1 || g.colWidth(c) < 0) continue;
            if (g.cell(c, r).contains(text)) return QPoint(c, r);
        }
    }
    return std::nullopt;
}

QString prefixOf(const QDate& start, int offset) {
    // Offset 0 is the current table, which has no prefix. Example: start 2023-04-01 and offset -1
    // give "20220401_".
    if (offset == 0) return QString();
    return start.addYears(offset).toString(QStringLiteral("yyyyMMdd_"));
}

}  // namespace annual
