// The customer ledger on the 10-year book: the busiest customer's ledger of the current
// fiscal year (DATA_YOMIKOMI: lines joined with their slips, lump-sum sums, payments, sort,
// balance and month totals into the grid), beside the raw SQLite queries that yield the same
// rows (prepared, stepped, every column read as text). The book is only read.
//
//     bench_ledger /work/book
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
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "receivables/ledger.h"
#include "store/database.h"
#include "store/gateway.h"

using benchtiming::best;
using benchtiming::rawRows;

// Exits with 2 when no folder is given and with 1 when either connection cannot open the book;
// otherwise it prints the chosen customer and then one timing line comparing the two ways of
// reading the ledger.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder of selvo.qdb>\n", argv[0]);
        return 2;
    }
    // Prints each notice to stderr and answers it at once with the fixed value 6, so no request
    // waits on a user during timing.
    dialogs::setHandler([](const dialogs::Request& r) {
        std::fprintf(stderr, "notice: %s\n", qPrintable(r.message));
        return 6;
    });
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("selvo.qdb"));
    sqlite3* raw = nullptr;
    // The raw connection is the baseline, and it gets no store or gateway layer on top.
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    store::Database db;
    // The same file is opened a second time as a read-only URI for the store layer, so neither
    // side can write to the book.
    if (!db.open(QStringLiteral("file:") + path + QStringLiteral("?mode=ro"), 1000)) return 1;
    store::SqlGateway gw(&db, receivables::kMotoTag);

    store::SqlTable t;
    db.query(QStringLiteral("SELECT MAX(date) FROM kaisi_date"), t);
    // The latest kaisi_date is taken as the first day of the current fiscal year.
    const QDate begin = daynum::toDate(t.text(0, 0).toLongLong());
    const receivables::MonthPeriods p = receivables::KIKAN(begin, 0);
    // With offset 0, KIKAN gives twelve months; from is the first day of the first month and to is
    // the last day of the twelfth, both as day numbers used as inclusive bounds.
    const qint64 from = daynum::fromDate(p.months[0].first), to = daynum::fromDate(p.months[11].second);
    // Picks the skcode with the most seq2 lines in the year: n counts lines, s counts distinct
    // slip numbers, and LIMIT 1 keeps only the top customer.
    db.query(QStringLiteral("SELECT skcode, COUNT(*) AS n, COUNT(DISTINCT num) AS s FROM seq2 WHERE sdate>=? AND sdate<=? "
                            "GROUP BY skcode ORDER BY n DESC LIMIT 1"),
             t, {from, to});
    const qint64 code = t.text(0, 0).toLongLong();
    std::printf("busiest customer %lld: %s lines on %s slips in the year from %s\n", code, qPrintable(t.text(0, 1)),
                qPrintable(t.text(0, 2)), qPrintable(begin.toString(Qt::ISODate)));

    int lines = 0, payments = 0;
    // Issues the four reads the ledger needs, in the same order: customer row, lines joined with
    // their slip headers, the kazei sum, then payments; only the line and payment counts are kept
    // for printing.
    const double rawMs = best([&] {
        rawRows(raw, "SELECT * FROM kokyaku WHERE kcode=?", {code});
        lines = rawRows(raw,
                        "SELECT l.*, h.zeisyori, h.date, h.zei, h.name1, h.old_num FROM seq2 l LEFT JOIN seq1 h ON "
                        "h.num = l.num WHERE l.skcode=? AND l.sdate>=? AND l.sdate<=? ORDER BY l.sdate, l.num, l.gyo",
                        {code, from, to});
        rawRows(raw, "SELECT SUM(kazei) FROM seq1 WHERE kcode=? AND date>=? AND date<=?", {code, from, to});
        payments = rawRows(raw, "SELECT * FROM newkin WHERE nkcode=? AND ndate>=? AND ndate<=? ORDER BY ndate, num",
                           {code, from, to});
    });
    // The grid is built once outside the timed lambda, so only filling it is measured.
    StringGrid grid(receivables::lcol::Count, 20);
    int rows = 0;
    const double ledgerMs = best([&] {
        const receivables::LedgerResult r = receivables::DATA_YOMIKOMI(gw, code, p, QString(), true, 20);
        receivables::toGrid(r.rows, grid);
        // Reports how many ledger rows reached the grid, printed as grid rows.
        rows = receivables::ledgerEnd(r.rows);
    });
    // A ratio above 1 means the ledger is slower than the bare queries, e.g. 30 ms against 12 ms
    // prints 2.50.
    std::printf("ledger of a year: %d lines, %d payments, %d grid rows  DATA_YOMIKOMI %8.1f ms  raw queries %8.1f ms  "
                "ratio %.2f\n",
                lines, payments, rows, ledgerMs, rawMs, ledgerMs / rawMs);
    sqlite3_close(raw);
    return 0;
}
