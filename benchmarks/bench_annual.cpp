// The annual receivables table and the fiscal-year update on the 10-year book: the whole
// table of one fiscal year for every customer, and the update on a copy of the book, each
// beside the same sums done by raw grouped SQL.
//
//     bench_annual <folder of selvo.qdb>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_raw.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "reports/annual.h"
#include "reports/annual_update.h"
#include "store/database.h"

namespace {

// The month sums of slips and payments per customer, grouped by SQLite.
double rawGrouped(sqlite3* db, qint64 from, qint64 to, qint64* rows) {
    *rows = 0;
    const char* sqls[] = {
        "SELECT kcode, strftime('%Y%m', date + 2415018.5), SUM(zeikomi), SUM(zei), SUM(kazei) FROM seq1 "
        "WHERE date>=?1 AND date<=?2 GROUP BY kcode, strftime('%Y%m', date + 2415018.5)",
        "SELECT nkcode, strftime('%Y%m', ndate + 2415018.5), SUM(nkin) FROM newkin WHERE ndate>=?1 AND ndate<=?2 "
        "GROUP BY nkcode, strftime('%Y%m', ndate + 2415018.5)",
        "SELECT kcode, furi, kname1, hasuu, sime, kzan, szan, ikatu FROM kokyaku ORDER BY kcode"};
    double ms = 0;
    for (const char* sql : sqls) ms += benchraw::stepAll(db, sql, from, to, rows);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_annual <book folder>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/selvo.qdb");
    dialogs::setHandler([](const dialogs::Request& r) {
        std::printf("  dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QDate start(2025, 4, 1);  // the last full fiscal year of the book
    const annual::Periods p = annual::KIKAN(start, 0);
    qint64 rows = 0;
    rawGrouped(raw, p[0].first, p[11].last, &rows);  // warm the cache
    {
        store::Database db;
        if (!db.open(path)) return 1;
        StringGrid g(annual::kColumns, annual::kCreateRows);
        annual::setUpGrid(g, start, false);
        QElapsedTimer t;
        t.start();
        int calls = 0;
        const annual::RunResult r = annual::aggregate(&db, g, start, 0, QString(), [&](int, int) { ++calls; });
        const double ms = t.nsecsElapsed() / 1e6;
        const double rawMs = rawGrouped(raw, p[0].first, p[11].last, &rows);
        std::printf("%-32s %6d customers %8.1f ms   raw grouped %8.1f ms (%lld rows)   ratio %.2f   progress calls %d\n",
                    "annual table, one year", r.customers, ms, rawMs, static_cast<long long>(rows), ms / rawMs, calls);
    }
    sqlite3_close(raw);

    // The update works on a copy.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::copy(path, copy)) return 1;
    store::Database db;
    if (!db.open(copy)) return 1;
    db.exec(QStringLiteral("DELETE FROM kaisi_date"));
    db.exec(QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {daynum::fromDate(start)});
    sqlite3* rawCopy = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &rawCopy, SQLITE_OPEN_READONLY, nullptr);
    annual::UpdateInput in;
    in.db = &db;
    in.databaseFolder = dir.path() + QLatin1Char('/');
    in.start = start;
    in.today = QDate(2026, 4, 1);
    QElapsedTimer t;
    t.start();
    const annual::UpdateResult u = annual::KOSIN(in);
    const double ms = t.nsecsElapsed() / 1e6;
    // Statement periods reach back to the month before the year.
    const double rawMs = 2 * rawGrouped(rawCopy, p[0].first - 31, p[11].last, &rows);
    std::printf("%-32s %s %8.1f ms   raw grouped (two period sets) %8.1f ms   ratio %.2f\n", "fiscal-year update",
                u == annual::UpdateResult::Updated ? "updated" : "FAILED", ms, rawMs, ms / rawMs);
    sqlite3_close(rawCopy);
    return 0;
}
