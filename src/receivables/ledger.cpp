/*
 * Computes one customer's ledger for a fiscal year as rows of strings: row 0 the titles, row 1 the
 * carried-forward balance, data rows from row 2 on. Builder holds the gateway, the month periods,
 * the customer record and the growing rows. Its three reads run in a fixed order (sales lines,
 * then lump-sum tax, then payments), and each later read appends after the last filled row.
 * DATA_YOMIKOMI then sorts the data rows on the hidden Sort key, chains the running balance down
 * from the carry row and inserts a total row after each month, in that order. HANI picks a print
 * range from the finished rows.
 */
#include "receivables/ledger.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/money.h"
#include "platform/numfmt.h"
#include "platform/string_grid.h"
#include "slip/calc.h"
#include "store/gateway.h"
#include "store/records.h"

namespace receivables {

namespace {

void say(const QString& m) { dialogs::notice(m, kMotoTag); }

QString mmdd(const QDate& d) { return d.toString(QStringLiteral("MM/dd")); }
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }
QDate dateOf(qint64 day) { return daynum::toDate(day); }
// Zero-padded to 7 digits, none added when longer.
QString zero7(qint64 n) { return QString::number(n).rightJustified(7, QLatin1Char('0')); }
// Blank-padded on the left to 7 characters.
QString blank7(qint64 n) { return QString::number(n).rightJustified(7, QLatin1Char(' ')); }
QString moneyText(const Money& m) { return m.toString(); }
Money money(const QString& t) { return Money::fromText(t).value_or(Money()); }
// A row of lcol::Count empty cells, the shape every ledger row keeps.
QStringList emptyRow() { return QStringList(QList<QString>(lcol::Count)); }

// Column 0, the date, is not looked at, so a row that holds only a date counts as empty.
bool isEmptyRow(const QStringList& r) {
    for (int c = 1; c < r.size(); ++c)
        if (!r[c].isEmpty()) return false;
    return true;
}

}  // namespace

// Each month runs from its start to the day before the next month's start. For example, begin
// 2023-04-01 with offset -1 gives first 2022-04-01, previousMonthStart 2022-03-01, months[0] from
// 2022-04-01 to 2022-04-30, and captions "4月" through "3月".
MonthPeriods KIKAN(const QDate& begin, int offset) {
    MonthPeriods p;
    p.first = offset == 0 ? begin : begin.addYears(offset);
    p.previousMonthStart = p.first.addMonths(-1);
    QDate start = p.first;
    for (int k = 0; k < 12; ++k) {
        p.months[size_t(k)] = {start, start.addMonths(1).addDays(-1)};
        p.captions << QString::number(start.month()) + QStringLiteral("月");
        start = start.addMonths(1);
    }
    return p;
}

// Only the text before the first CR is tested.
bool noteInDescription(const QString& text) {
    const QString first = text.section(kCR, 0, 0);
    return first.startsWith(kIncludedTaxNote) || first.contains(kDueDateNote);
}

// For example, a year starting 2023-04-01 gives "20230401_".
QString yearPrefix(const QDate& first) { return first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_'); }

QStringList ledgerTitles() {
    return {QStringLiteral("  日　付\r 伝票№"), QStringLiteral("　摘　 　　　　要"), QStringLiteral("数量"),
            QStringLiteral("単位"),              QStringLiteral("単価"),              QStringLiteral("金額 (借方)"),
            QStringLiteral("入金 (貸方)"),       QStringLiteral("残　高"),            QStringLiteral("sort"),
            QStringLiteral("非課税")};
}

// The width -1 goes to the Sort and Hikazei columns, the two the header marks hidden.
QList<int> ledgerWidths() { return {50, 330, 60, 50, 80, 80, 80, 90, -1, -1}; }

// Mode 2 rounds 5 % of the sum with Roundoff; any mode other than 1 and 2 cuts 5 % of the sum
// toward zero.
qint64 lumpSumTax(long double sum, int hasuu) {
    switch (hasuu) {
    case 1: return Ceil_New(sum);
    case 2: return Roundoff(sum * 0.05L);
    default: {
        // Written with 15 significant digits and read back, so that 1999 × 0.05 is 99.95.
        const QString t = numfmt::decimalText15(sum * 0.05L);
        // 99.95 then truncates to 99, and a negative sum such as −1999 gives −99, toward zero.
        return qint64(std::trunc(t.toDouble()));
    }
    }
}

// Scans upward and stops at row 1, so the title row is never counted; a ledger whose only filled
// row is the carried-forward row gives 1.
int ledgerEnd(const QList<QStringList>& rows) {
    for (int r = int(rows.size()) - 1; r >= 1; --r)
        if (!isEmptyRow(rows[r])) return r;
    return 0;
}

// ---------------------------------------------------------------- the build

namespace {

// Shared state of the three reads: rows starts as a copy of the empty ledger and grows through
// rowAt whenever a read writes past its end.
struct Builder {
    store::SqlGateway& gw;
    const MonthPeriods& p;
    store::KyakuRec k;
    QList<QStringList> rows;
    bool sundry = false;

    qint64 firstDay() const { return daynum::fromDate(p.months[0].first); }
    qint64 lastDay() const { return daynum::fromDate(p.months[11].second); }
    // Appends empty rows until index r exists, so a read may write below the ledger's initial
    // height.
    QStringList& rowAt(int r) {
        while (rows.size() <= r) rows << emptyRow();
        return rows[r];
    }

    // Sales lines joined with their slip headers, in date, slip and line order, and the tax
    // row of each slip after its last line. The lines are taken as they are read (a busy
    // customer's year is thousands of them), each once the next one tells whether it ends its
    // slip. A line whose slip number or date is no whole number ends the sales rows; it is said
    // once the read has ended, so that no message box keeps the database read-locked.
    void QURIAGE_DATA() {
        // The enum indexes each fetched row in the order of `columns`, so the two lists must
        // change together.
        enum { cNum, cSdate, cHin, cSun, cKazu, cTani, cTanka, cSkin, cHika, cHnum, cZs, cDate, cZei, cName, cOld };
        static const QStringList columns{"num",  "sdate",    "hinmei", "sunpou", "skazu", "tani", "tanka",  "skin",
                                         "hikazei", "hnum", "zeisyori", "date",  "zei",   "name1", "old_num"};
        // Rows 0 and 1 hold the titles and the carry row, so sales rows start at 2.
        int next = 2;
        bool unreadable = false;
        // One line of lookahead: a line is written only once the next one shows whether it closes
        // its slip.
        QStringList pending;
        // One readable line; `lastOfSlip` when the line after it belongs to another slip or there
        // is none.
        auto line = [&](const QStringList& t, bool lastOfSlip) {
            // num and sdate are dereferenced unchecked, because a line whose num or sdate is not a
            // whole number stops the read and is never passed here.
            const auto num = store::strictInt(t[cNum]);
            const auto sdate = store::strictInt(t[cSdate]);
            // With the LEFT JOIN, hnum is empty for a line whose slip header is missing; such a
            // line gets no name, no old number and no tax row.
            const bool header = !t[cHnum].isEmpty();
            const QString name1 = header ? t[cName] : QString();
            const QString oldNum = header ? t[cOld] : QString();
            QStringList& row = rowAt(next);
            row[lcol::Date] = QStringLiteral("  ") + mmdd(dateOf(*sdate)) + kCR + blank7(*num);
            // For the sundry customer, the first line joins hinmei and sunpou and the second names
            // the slip's buyer; otherwise hinmei and sunpou take one line each.
            QString text = sundry ? t[cHin] + QLatin1Char(' ') + t[cSun] + kCR + name1 : t[cHin] + kCR + t[cSun];
            if (!oldNum.isEmpty()) text += QStringLiteral("　(№") + oldNum + QLatin1Char(')');
            row[lcol::Text] = text;
            auto numberCell = [&](int col) {
                const Money m = money(t[col]);
                return m.isZero() ? QString() : moneyText(m);
            };
            row[lcol::Qty] = numberCell(cKazu);
            row[lcol::Unit] = t[cTani];
            row[lcol::Price] = numberCell(cTanka);
            row[lcol::Debit] = numberCell(cSkin);
            row[lcol::Hikazei] = t[cHika];
            // Date, slip number and row index: for example, 2023/04/05, slip 123 and row 2 give
            // "2023/04/05" "0000123" "0000002". The row index keeps a slip's lines in read order
            // after the sort.
            row[lcol::Sort] = ymd(dateOf(*sdate)) + zero7(*num) + zero7(next);
            ++next;

            // A tax row follows only the last line of a slip that has a header, and never for a
            // lump-sum customer, whose tax comes from QIKKATU_ZEI.
            if (!lastOfSlip || k.ikatu || !header) return;
            const QString& mode = t[cZs];
            // Mode 0 puts the slip's tax in the debit column, while mode 1 only notes the included
            // tax in the text, so the balance does not change; any other mode gets no row.
            if (mode != QLatin1String("0") && mode != QLatin1String("1")) return;
            const qint64 hdate = store::strictInt(t[cDate]).value_or(*sdate);
            const Money zei = money(t[cZei]);
            QStringList& tax = rowAt(next);
            tax[lcol::Date] = QStringLiteral("  ") + mmdd(dateOf(hdate)) + kCR + blank7(*num);
            const QString who = sundry ? name1 : QString();
            if (mode == QLatin1String("0")) {
                tax[lcol::Text] = QStringLiteral("消　費　税") + kCR + who;
                tax[lcol::Debit] = moneyText(zei);
            } else {
                tax[lcol::Text] = kIncludedTaxNote + numfmt::formatFloat(QStringLiteral("###,##0.###"), zei) +
                                  QStringLiteral("円 )") + kCR + who;
            }
            // The unpadded row index followed by "8888888": row 5 gives "2023/04/05" "0000123"
            // "58888888". This sorts after that slip's lines on the same date, whose seven-digit
            // row index starts with "0" while indices stay below 1000000.
            tax[lcol::Sort] = ymd(dateOf(hdate)) + zero7(*num) + QString::number(next) + QStringLiteral("8888888");
            ++next;
        };
        // Ordering by l.sdate, l.num, l.gyo keeps the lines of a slip together, which the
        // lookahead needs to find the last line of each slip.
        const int r0 = gw.SQL_EXE_ROWS(
            QStringLiteral("SELECT l.num AS num, l.sdate AS sdate, l.hinmei AS hinmei, l.sunpou AS sunpou, l.skazu AS skazu, "
                           "l.tani AS tani, l.tanka AS tanka, l.skin AS skin, l.hikazei AS hikazei, h.num AS hnum, "
                           "h.zeisyori AS zeisyori, h.date AS date, h.zei AS zei, h.name1 AS name1, h.old_num AS old_num "
                           "FROM seq2 l LEFT JOIN seq1 h ON h.num = l.num "
                           "WHERE l.skcode=? AND l.sdate>=? AND l.sdate<=? ORDER BY l.sdate, l.num, l.gyo"),
            {qint64(k.kcode), firstDay(), lastDay()}, columns, [&](const QStringList& t) {
                // The pending line closes its slip when this line's number text differs from its
                // own.
                if (!pending.isEmpty()) line(pending, t[cNum] != pending[cNum]);
                pending = t;
                // Returning false stops the read at the first line whose num or sdate is not a
                // whole number; that line stays in pending and is never written.
                unreadable = !store::strictInt(t[cNum]) || !store::strictInt(t[cSdate]);
                return !unreadable;
            });
        if (r0 == 255) {
            // Lines taken before the read failed are not shown: the ledger has none of them.
            for (int r = 2; r < next; ++r) rows[r] = emptyRow();
            say(QStringLiteral("「seq2」のデータを取得できませんでした。"));
            return;
        }
        // After an unreadable line, the lines before it stay in the ledger and only the unreadable
        // one is dropped; otherwise the last line read always closes its slip.
        if (unreadable)
            say(QStringLiteral("Read Error(172)"));
        else if (!pending.isEmpty())
            line(pending, true);
    }

    // The taxable sums of the twelve months in one grouped statement; one tax row per month
    // with a sum, dated on the closing day.
    void QIKKATU_ZEI() {
        // Each slip date maps to the first month whose last day is on or after it: a date in the
        // second month fails the first WHEN and gives k = 2. The WHERE keeps dates inside the
        // year, so every k is 1 to 12.
        QString sql = QStringLiteral("SELECT CASE");
        QVariantList params;
        for (int m = 0; m < 12; ++m) {
            sql += QStringLiteral(" WHEN date<=? THEN %1").arg(m + 1);
            params << daynum::fromDate(p.months[size_t(m)].second);
        }
        sql += QStringLiteral(" END AS k, SUM(kazei) AS s FROM seq1 WHERE kcode=? AND date>=? AND date<=? GROUP BY k");
        params << qint64(k.kcode) << firstDay() << lastDay();
        // A failed or empty read leaves no tax rows and shows no message.
        if (gw.SQL_EXE(sql, params) != 1) {
            gw.SQL_TABLE.clear();
            return;
        }
        // Moved out so the gateway's table is empty again before the loop.
        const store::SqlTable t = std::move(gw.SQL_TABLE);
        gw.SQL_TABLE.clear();
        QHash<int, QString> sums;
        for (int i = 0; i < t.RowCount(); ++i) sums.insert(t.text(i, 0).toInt(), t.text(i, 1));
        // Closing days follow sime. With 31, periods close at calendar month ends; with any other
        // day d, the first period starts at previousMonthStart + d. For example, year start
        // 2023-04-01 and sime 20 give start 2023-03-21 and closings 2023-04-20, 2023-05-20 and so
        // on.
        QDate start = k.sime == 31 ? p.months[0].first : p.previousMonthStart.addDays(k.sime);
        // The tax rows go after the sales rows, and the sort later puts them in date order.
        int r = ledgerEnd(rows) + 1;
        for (int m = 1; m <= 12; ++m) {
            const QDate closing = start.addMonths(1).addDays(-1);
            start = start.addMonths(1);
            const QString s = sums.value(m);
            // A month with no taxable sum, a sum of "0" or a sum that is not a number gets no row.
            if (s.isEmpty() || s == QLatin1String("0")) continue;
            long double sum = 0;
            if (!numfmt::tryParseFloat(s, sum)) continue;
            QStringList& row = rowAt(r++);
            row[lcol::Date] = QStringLiteral("  ") + mmdd(closing);
            row[lcol::Text] = QStringLiteral("消　費　税") + kCR;
            row[lcol::Debit] = QString::number(lumpSumTax(sum, k.hasuu));
            // "9999999" stands where a slip number goes, so the row sorts after every slip and
            // payment of its closing day that has a seven-digit number.
            row[lcol::Sort] = ymd(closing) + QStringLiteral("9999999") + QStringLiteral("8888888");
        }
    }

    void QNEWKIN_DATA() {
        const int r0 = gw.SQL_EXE(QStringLiteral("SELECT * FROM newkin WHERE nkcode=? AND ndate>=? AND ndate<=? ORDER BY ndate, num"),
                                  {qint64(k.kcode), firstDay(), lastDay()});
        // A result of 0 (no payments) passes silently; any other failure is reported.
        if (r0 != 1) {
            gw.SQL_TABLE.clear();
            if (r0 != 0) say(QStringLiteral("「newkin」のデータを取得できませんでした。"));
            return;
        }
        store::SqlTable t = std::move(gw.SQL_TABLE);
        gw.SQL_TABLE.clear();
        int r = ledgerEnd(rows) + 1;
        for (t.First(); !t.Eof(); t.Next()) {
            store::NewkinRec n;
            // A record that cannot be read stops the payments, and the rows written before it
            // stay.
            if (!store::readNewkinRec(t, n)) {
                say(QStringLiteral("Read Error(112)"));
                return;
            }
            QStringList& row = rowAt(r);
            const QDate d = dateOf(qint64(n.ndate));
            row[lcol::Date] = QStringLiteral("  ") + mmdd(d) + kCR + blank7(n.num);
            QString text = n.n_name;
            // A kijitu of 0 means no due date.
            if (qint64(n.kijitu) != 0)
                text += kDueDateNote + dateOf(qint64(n.kijitu)).toString(QStringLiteral("yyyy年MM月dd日")) +
                        QStringLiteral(" ]");
            // The sundry customer's payments name their payer, as its sales rows do.
            row[lcol::Text] = text + kCR + (sundry ? n.nkname : n.biko);
            row[lcol::Credit] = moneyText(n.nkin);
            // r + 8888888 as the last part (row 10 gives "8888898") places a payment after sales
            // lines with the same date and number, whose last part starts with "0".
            row[lcol::Sort] = ymd(d) + zero7(n.num) + QString::number(qint64(r) + 8888888);
            ++r;
        }
    }
};

}  // namespace

// When the customer cannot be read, the titles and empty rows come back with found false. A failed
// read shows its own message and, unless quiet, the not-found notice as well.
LedgerResult DATA_YOMIKOMI(store::SqlGateway& gw, qint64 code, const MonthPeriods& periods, const QString& prefix,
                           bool quiet, int rowCount) {
    LedgerResult res;
    res.rows << ledgerTitles();
    // max(rowCount, 2) rows in all, titles included, so row 1 exists for the carry even when
    // rowCount is smaller; for example, 20 gives rows 0 to 19.
    for (int r = 1; r < std::max(rowCount, 2); ++r) res.rows << emptyRow();
    const QString notFound =
        QStringLiteral("顧客コード[ ") + QString::number(code) + QStringLiteral(" ]の顧客が見つかりませんでした。");

    Builder b{gw, periods, {}, {}, false};
    // With no table for the prefix, nothing is read and the not-found path follows.
    const auto table = store::kokyakuTable(prefix);
    bool read = false;
    if (table) {
        const int r = gw.SQL_EXE(QStringLiteral("SELECT * FROM ") + *table + QStringLiteral(" WHERE kcode=?"), {code});
        if (r == 1) {
            read = store::readKyakuRec(gw.SQL_TABLE, b.k);
            if (!read) say(QStringLiteral("Read Error(178)"));
        } else {
            say(QStringLiteral("顧客データが取得できませんでした。"));
        }
        gw.SQL_TABLE.clear();
    }
    if (!read) {
        if (!quiet) say(notFound);
        return res;
    }
    res.found = true;
    res.code = QString::number(code);
    res.name = b.k.kname1;
    // Customer code 999 switches on sundry mode, in which sales and payment rows name their buyer
    // or payer.
    b.sundry = b.k.kcode == 999;
    b.rows = res.rows;
    // The carry row's balance kzan is where ZANDAKA's chain of balances starts.
    QStringList& carry = b.rows[1];
    carry[lcol::Date] = QStringLiteral("  ") + mmdd(dateOf(qint64(b.k.kaisi)));
    carry[lcol::Text] = QStringLiteral("  繰　越　残　高") + kCR;
    carry[lcol::Balance] = moneyText(b.k.kzan);

    // A thrown error keeps the rows gathered so far; they are still sorted, balanced and totalled.
    try {
        b.QURIAGE_DATA();
        if (b.k.ikatu) b.QIKKATU_ZEI();
        b.QNEWKIN_DATA();
    } catch (const std::exception&) {
        say(QStringLiteral("Error(2037)"));
    }
    // Sort first, because each balance is taken from the row above. Totals come last, because
    // their rows have no date or balance and would break that chain if inserted earlier.
    Sort5(b.rows);
    ZANDAKA(b.rows);
    TUKI_KEI(b.rows);
    res.rows = std::move(b.rows);
    return res;
}

// ---------------------------------------------------------------- sort, balance, totals

void Sort5(QList<QStringList>& rows) {
    // Only non-empty rows from 2 on are sorted, and row 1 stays in place. stable_sort keeps read
    // order for equal keys, and the list keeps its length, with the freed rows emptied.
    QList<QStringList> data;
    for (int r = 2; r < rows.size(); ++r)
        if (!isEmptyRow(rows[r])) data << rows[r];
    std::stable_sort(data.begin(), data.end(),
                     [](const QStringList& a, const QStringList& b) { return a[lcol::Sort] < b[lcol::Sort]; });
    int r = 2;
    for (QStringList& d : data) rows[r++] = std::move(d);
    for (; r < rows.size(); ++r) rows[r] = emptyRow();
}

// Each balance is the balance above plus debit minus credit, starting from the carry row: carry
// 10000 and a sale of 5000 give 15000, then a payment of 3000 gives 12000. Rows with an empty date
// are skipped.
void ZANDAKA(QList<QStringList>& rows) {
    for (int r = 2; r < rows.size(); ++r) {
        if (rows[r][lcol::Date].isEmpty()) continue;
        const Money b = money(rows[r - 1][lcol::Balance]) + money(rows[r][lcol::Debit]) - money(rows[r][lcol::Credit]);
        rows[r][lcol::Balance] = moneyText(b);
    }
}

void TUKI_KEI(QList<QStringList>& rows) {
    Money debit, credit;
    // Stops at the first row without a date, so it relies on sorted rows with the empty ones at
    // the end; the month is the MM of "  MM/dd".
    for (int r = 2; r < rows.size() && !rows[r][lcol::Date].isEmpty(); ++r) {
        const QString month = rows[r][lcol::Date].mid(2, 2);
        debit += money(rows[r][lcol::Debit]);
        credit += money(rows[r][lcol::Credit]);
        // A row ends its month when the next row is missing, has no date or has another MM.
        const bool last = r + 1 >= rows.size() || rows[r + 1][lcol::Date].isEmpty() ||
                          rows[r + 1][lcol::Date].mid(2, 2) != month;
        if (!last) continue;
        QStringList total = emptyRow();
        // toInt drops the zero of "04", giving "【 4月計 】"; the Sort value "kei" marks the row for
        // HANI.
        total[lcol::Text] = QStringLiteral("【 ") + QString::number(month.toInt()) + QStringLiteral("月計 】") + kCR;
        total[lcol::Debit] = moneyText(debit);
        total[lcol::Credit] = moneyText(credit);
        total[lcol::Sort] = QStringLiteral("kei");
        // Inserting after r grows the list by one row per month, and ++r below steps over the new
        // row.
        rows.insert(r + 1, total);
        debit = credit = Money();
        ++r;
    }
}

void toGrid(const QList<QStringList>& rows, StringGrid& g) {
    g.setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) g.setRowCells(r, rows[r]);
}

// An item of 0 or less takes row 1 to the last filled row, and nothing when only the carry row
// holds anything.
std::optional<std::pair<int, int>> HANI(const QList<QStringList>& rows, int item, const MonthPeriods& periods) {
    if (item <= 0) {
        const int end = ledgerEnd(rows);
        if (end <= 1) return std::nullopt;
        return std::make_pair(1, end);
    }
    // Months are matched on MM alone from row 2 on, and a month without rows gives nothing.
    const QString month = QString::number(periods.months[size_t(item - 1)].first.month()).rightJustified(2, QLatin1Char('0'));
    int start = 0, end = 0;
    for (int r = 2; r < rows.size(); ++r) {
        if (rows[r][lcol::Date].mid(2, 2) == month) {
            start = r;
            break;
        }
    }
    if (start == 0) return std::nullopt;
    // The month ends at the first total row at or after its first row.
    for (int r = start; r < rows.size(); ++r) {
        if (rows[r][lcol::Sort] == QLatin1String("kei")) {
            end = r;
            break;
        }
    }
    if (end <= 1) return std::nullopt;
    // The year's first month starts with the carried-forward row; later months with the row
    // before them, printed as their carry line.
    start = item == 1 ? 1 : start - 1;
    // For example, item 3 with its first row at 9 and its total at 14 gives 8 to 14.
    return std::make_pair(start, end);
}

}  // namespace receivables
