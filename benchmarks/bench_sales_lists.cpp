// The aggregation window's sales lists on the 10-year book: a year and a half-year of lines
// loaded into the grid, the per-person list and the item totals, each beside the fastest raw
// query that yields the same rows (stepped with every column read as text), the fastest of three
// runs of each.
//
//     bench_sales_lists <folder of selvo.qdb>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_raw.h"
#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "reports/sales_lists.h"
#include "store/database.h"

namespace {

double rawQuery(sqlite3* db, const char* sql, qint64 from, qint64 to, qint64* rows) {
    *rows = 0;
    return benchraw::stepAll(db, sql, from, to, rows);
}

const char* const kRawLines = benchraw::kSalesLines;
const char* const kRawPersons =
    "SELECT seq2.num, seq2.sdate, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, seq2.gentan, "
    "seq2.skin, seq2.genka, (seq2.skin - seq2.genka), seq2.ritu, seq2.skcode, seq1.name1, "
    "CASE WHEN seq1.zeisyori='0' THEN '外税' WHEN seq1.zeisyori='1' THEN '内税' ELSE '非税' END, seq1.tanto "
    "FROM seq2 LEFT JOIN seq1 ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? ORDER BY seq1.tanto, "
    "seq2.sdate, seq2.num, seq2.gyo";
// The person rows of the per-person list.
const char* const kRawPersonRows =
    "SELECT SUM(seq2.skin), SUM(seq2.genka), (SUM(seq2.skin)-SUM(seq2.genka)), seq1.tanto FROM seq2 LEFT JOIN seq1 "
    "ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? GROUP BY seq1.tanto ORDER BY seq1.tanto";
const char* const kRawItems =
    "SELECT trim(seq2.hinmei), trim(seq2.sunpou), seq1.zeisyori, SUM(seq2.skazu), SUM(seq2.skin), SUM(seq2.genka) "
    "FROM seq2 LEFT JOIN seq1 ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? "
    "GROUP BY trim(seq2.hinmei), trim(seq2.sunpou), seq1.zeisyori";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sales_lists <book folder>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/selvo.qdb");
    store::Database db;
    if (!db.open(path)) return 1;
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    sales::TitleSource titles;
    const qint64 yearFrom = daynum::fromDate(QDate(2025, 4, 1)), yearTo = daynum::fromDate(QDate(2026, 3, 31));
    const qint64 halfTo = daynum::fromDate(QDate(2025, 9, 30));
    // Warm the file cache once so that both sides read from memory.
    qint64 rows = 0;
    rawQuery(raw, kRawLines, yearFrom, yearTo, &rows);

    struct Case {
        const char* name;
        const char* mode;
        qint64 to;
        const char* rawSql;
    };
    for (const Case& c : {Case{"sales list, half a year", "", halfTo, kRawLines},
                          Case{"sales list, one year", "", yearTo, kRawLines},
                          Case{"per-person list, one year", "TANTOU", yearTo, kRawPersons}}) {
        // The machine is shared: each side runs three times, alternating, and its fastest run counts.
        StringGrid g(sales::col::Count, 5);
        QElapsedTimer t;
        sales::LoadResult r;
        double ms = 1e300, rawMs = 1e300;
        for (int run = 0; run < 3; ++run) {
            sales::setUpGrid(g, 30, titles, true);
            t.start();
            r = sales::loadList(&db, g, QString::fromUtf8(c.mode), {yearFrom, c.to}, false);
            ms = std::min(ms, t.nsecsElapsed() / 1e6);
            rows = 0;
            rawMs = std::min(rawMs, rawQuery(raw, c.rawSql, yearFrom, c.to, &rows));
        }
        std::printf("%-28s %8d lines %9.1f ms   raw %9.1f ms (%lld rows)   ratio %.2f\n", c.name, r.lines, ms, rawMs,
                    static_cast<long long>(rows), ms / rawMs);
        if (std::string(c.mode) == "TANTOU") {
            // The list shows the person rows too: the raw side with their grouped query added.
            qint64 persons = 0;
            double personsMs = 1e300;
            for (int run = 0; run < 3; ++run) {
                persons = 0;
                personsMs = std::min(personsMs, rawQuery(raw, kRawPersonRows, yearFrom, c.to, &persons));
            }
            rawMs += personsMs;
            std::printf("%-28s %8d rows  %9.1f ms   raw %9.1f ms (lines + %lld person rows)   ratio %.2f\n",
                        "  with its person rows", r.lines + r.persons, ms, rawMs, static_cast<long long>(persons),
                        ms / rawMs);
        }
        // One screen of cells read as a paint reads them (each formatted on reading).
        t.restart();
        qsizetype chars = 0;
        for (int row = g.FixedRows(); row < g.FixedRows() + 40 && row < g.RowCount(); ++row)
            for (int col = 0; col < g.ColCount(); ++col) chars += g.cell(col, row).size();
        std::printf("%-28s %8d cells %9.3f ms (%lld characters)\n", "  one screen read", 40 * g.ColCount(),
                    t.nsecsElapsed() / 1e6, static_cast<long long>(chars));
        if (std::string(c.name) == "sales list, one year") {
            StringGrid h(sales::col::Count, 5);
            t.restart();
            const int groups = sales::HIN_KEI(g, h);
            const double hk = t.nsecsElapsed() / 1e6;
            const double rawItems = rawQuery(raw, kRawItems, yearFrom, yearTo, &rows);
            std::printf("%-28s %8d groups %8.1f ms   raw grouped %9.1f ms (%lld rows)   ratio %.2f\n", "item totals, one year",
                        groups, hk, rawItems, static_cast<long long>(rows), hk / rawItems);
            t.restart();
            sales::sortLines(g, sales::SortKind::Item);
            std::printf("%-28s %8d lines %9.1f ms\n", "item-name sort, one year", r.lines, t.nsecsElapsed() / 1e6);
        }
    }
    sqlite3_close(raw);
    return 0;
}
