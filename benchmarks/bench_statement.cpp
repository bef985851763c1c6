// One customer's billing statement on the 10-year book, for every month of the current fiscal
// year: the statement window's month button (customer read, period, detail rows, the six
// amounts, the boxes and the grid painted) timed as the user sees it, and the computation alone
// (SEQ_CALL into the grid and the amounts) timed against the raw SQLite statements that give
// the same rows and sums, prepared and stepped directly. The book is copied first: the window
// adds its indexes to the file.
//
// usage: bench_statement <folder of selvo.qdb> [customer codes...]
// Prints per customer the worst and mean times; exits with 1 when a shown month takes 50 ms or
// more, or the computation more than twice the raw statements.
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "print/page_view_widget.h"
#include "print/preview.h"
#include "statements/periods.h"
#include "statements/seq_window.h"
#include "statements/statement.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "platform/bounded_run.h"

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Steps a statement to its end, reading every column as text, as any reader must.
void stepAll(sqlite3* db, const char* sql, const std::vector<qint64>& params) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (size_t i = 0; i < params.size(); ++i) sqlite3_bind_int64(st, int(i + 1), params[i]);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    sqlite3_finalize(st);
}

// The same rows and sums as one statement computation, through the C API.
void rawStatement(sqlite3* db, qint64 code, const statements::Period& month,
                  const std::array<statements::Period, 12>& year) {
    stepAll(db, "SELECT * FROM kokyaku WHERE kcode=?", {code});
    stepAll(db,
            "SELECT seq2.sdate, seq2.num, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, seq2.gentan, "
            "seq2.skin, seq2.genka, seq2.ritu, seq1.zeisyori, seq1.zei, seq1.zeikomi FROM seq2 LEFT JOIN seq1 ON "
            "seq1.num=seq2.num WHERE seq2.skcode=? AND seq2.sdate>=? AND seq2.sdate<=? ORDER BY seq2.sdate, seq2.num, "
            "seq2.gyo",
            {code, month.first, month.last});
    stepAll(db,
            "SELECT (SELECT SUM(zei) FROM seq1 WHERE kcode=?1 AND date>=?2 AND date<=?3), (SELECT SUM(zeinuki) FROM "
            "seq1 WHERE kcode=?1 AND date>=?2 AND date<=?3), (SELECT SUM(nkin) FROM newkin WHERE nkcode=?1 AND "
            "ndate>=?2 AND ndate<=?3)",
            {code, month.first, month.last});
    // The year's periods grouped in one pass over the customer's slips and payments.
    std::vector<qint64> p{code, year[0].first, year[11].last};
    stepAll(db, "SELECT date, SUM(zeikomi) FROM seq1 WHERE kcode=?1 AND date>=?2 AND date<=?3 GROUP BY date", p);
    stepAll(db, "SELECT ndate, SUM(nkin) FROM newkin WHERE nkcode=?1 AND ndate>=?2 AND ndate<=?3 GROUP BY ndate", p);
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_statement <book folder> [codes...]\n");
        return 2;
    }
    QTemporaryDir tmp;
    const QString book = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("selvo.qdb"));
    const QString copy = QDir(tmp.path()).filePath(QStringLiteral("selvo.qdb"));
    QElapsedTimer t;
    t.start();
    if (!QFile::copy(book, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(book));
        return 2;
    }
    std::printf("book copied in %.0f ms\n", ms(t));
    store::Database db;
    if (!db.open(copy)) return 2;
    t.restart();
    {
        store::SqlGateway gw(&db, QStringLiteral("BENCH"));
        store::ensureLookupIndexes(gw);
    }
    std::printf("lookup indexes built once in %.0f ms\n", ms(t));

    QList<qint64> codes;
    for (int i = 2; i < argc; ++i) codes << QByteArray(argv[i]).toLongLong();
    if (codes.isEmpty()) {
        store::SqlTable top;
        db.query(QStringLiteral("SELECT kcode FROM seq1 WHERE kcode<>999 GROUP BY kcode ORDER BY COUNT(*) DESC LIMIT 1"),
                 top);
        codes << top.text(0, 0).toLongLong() << 1500 << 4040;
    }

    TSEQ::Links l;
    l.db = &db;
    l.settingsFolder = tmp.path() + QLatin1Char('/');
    l.workArea = QRect(0, 0, 1600, 1000);
    TSEQ w(l);
    if (!w.created()) return 2;
    w.show();
    QApplication::processEvents();

    sqlite3* raw = nullptr;
    sqlite3_open_v2(qPrintable(copy), &raw, SQLITE_OPEN_READONLY, nullptr);
    bool slow = false;
    std::printf("%-8s %6s %11s %11s %11s %11s %11s %11s %7s\n", "customer", "rows", "shown worst", "shown mean",
                "calc worst", "calc mean", "raw worst", "raw mean", "ratio");
    for (qint64 code : codes) {
        w.SEQ_CALL(QString::number(code));  // warm the caches once
        double worst = 0, sum = 0, calcWorst = 0, calcSum = 0, rawWorst = 0, rawSum = 0;
        int maxLines = 0;
        for (int round = 0; round < 3; ++round) {
            for (int m = 1; m <= 12; ++m) {
                QElapsedTimer e;
                e.start();
                w.SP1Click(m);
                w.SG0View->repaint();
                const double ours = ms(e);
                statements::StatementCore& c = w.core();
                maxLines = std::max(maxLines, w.SG0->RowCount());
                e.restart();
                c.SEQ_CALL(QString::number(code));
                const double calc = ms(e);
                calcWorst = std::max(calcWorst, calc);
                calcSum += calc;
                e.restart();
                rawStatement(raw, code, {c.KIKAN_BEGIN, c.KIKAN_END}, c.KIKAN_TABLE);
                const double r = ms(e);
                worst = std::max(worst, ours);
                sum += ours;
                rawWorst = std::max(rawWorst, r);
                rawSum += r;
            }
        }
        const double ratio = calcSum / std::max(rawSum, 1e-6);
        std::printf("%-8lld %6d %11.2f %11.2f %11.2f %11.2f %11.2f %11.2f %7.2f\n", (long long)code, maxLines, worst,
                    sum / 36, calcWorst, calcSum / 36, rawWorst, rawSum / 36, ratio);
        if (worst >= 50.0 || ratio > 2.0) slow = true;
    }
    sqlite3_close(raw);

    // The preview of the busiest customer's busiest month: pages recorded, the preview window
    // opened with its first page built and painted, on a printer of 360 dpi.
    printer::setCurrent(std::make_unique<FakePrinter>());
    printer::setSetupDialogHandler([](PrinterAccess&) { return true; });
    preview::setModalRunner([](TPREV& p) {
        p.show();
        p.Image2->rendered();
        QApplication::processEvents();
    });
    w.SEQ_CALL(QString::number(codes.first()));
    int busiest = 1, most = -1;
    for (int m = 1; m <= 12; ++m) {
        w.SP1Click(m);
        int used = 0;
        for (int r = w.SG0->RowCount() - 1; r >= 1 && !used; --r)
            if (!w.SG0->cell(4, r).isEmpty()) used = r;
        if (used > most) {
            most = used;
            busiest = m;
        }
    }
    w.SP1Click(busiest);
    double previewWorst = 0, previewSum = 0;
    int pages = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer e;
        e.start();
        w.SpeedButton30Click();
        const double t = ms(e);
        pages = w.PP1.PageCount();
        previewWorst = std::max(previewWorst, t);
        previewSum += t;
    }
    std::printf("preview of month %d (%d rows, %d pages): worst %.1f ms, mean %.1f ms\n", busiest, most, pages,
                previewWorst, previewSum / 3);
    if (previewWorst >= 500.0) slow = true;
    std::printf(slow ? "SLOW\n" : "ok\n");
    return slow ? 1 : 0;
}
