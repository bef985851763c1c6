// Payment window loads on the 10-year book: a month and a year of payments (QITIRAN into the
// payment grid, total included), each beside the raw SQLite query that yields the same rows
// (prepared, stepped, every column read as text). The book is only read.
//
//     bench_payments /work/book
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_timing.h"
#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "receivables/payment_store.h"
#include "store/database.h"
#include "store/gateway.h"

using benchtiming::best;
using benchtiming::rawRows;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder of selvo.qdb>\n", argv[0]);
        return 2;
    }
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("selvo.qdb"));
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    store::Database db;
    if (!db.open(QStringLiteral("file:") + path + QStringLiteral("?mode=ro"), 1000) && !db.open(path, 1000)) return 1;
    store::SqlGateway gw(&db, receivables::kNewkinTag);
    StringGrid grid(receivables::ncol::Count, 30);
    receivables::setTitles(grid);
    receivables::PaymentContext ctx;
    ctx.gw = &gw;
    ctx.SG1 = &grid;

    store::SqlTable t;
    db.query(QStringLiteral("SELECT MAX(ndate) FROM newkin"), t);
    const QDate lastDay = daynum::toDate(t.text(0, 0).toLongLong());
    struct Period {
        const char* name;
        QDate from, to;
    };
    const QDate monthStart(lastDay.year(), lastDay.month(), 1);
    const Period periods[] = {
        {"a month", monthStart.addMonths(-1), monthStart.addDays(-1)},
        {"a year", monthStart.addYears(-1), monthStart.addDays(-1)},
    };
    for (const Period& p : periods) {
        const qint64 from = daynum::fromDate(p.from), to = daynum::fromDate(p.to);
        int rows = 0;
        const double rawMs = best([&] { rows = rawRows(raw, "SELECT * FROM newkin WHERE ndate>=? AND ndate<=? ORDER BY ndate, num", {from, to}); });
        const double loadMs = best([&] { receivables::QITIRAN(ctx, -1, from, to, 30); });
        std::printf("payments of %-8s %6d rows  QITIRAN %8.1f ms  raw query %8.1f ms  ratio %.2f\n", p.name, rows, loadMs,
                    rawMs, loadMs / rawMs);
    }
    sqlite3_close(raw);
    return 0;
}
