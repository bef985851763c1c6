// A year of sales lines in the aggregation window (集計) on the 10-year book: from the click on
// 売上一覧 to the last line in and the window painted idle, beside the SQLite C API stepping the
// same rows in a separate process (this program started again with --raw), run by run in
// turn; then what the process holds while the list is shown and after the window was closed.
//
//     bench_sales_year <folder of selvo.qdb> [runs]
//
// The book is only read; the window's own files go to a temporary folder.
#include <sqlite3.h>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_book_copy.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "reports/syuukei2_window.h"
#include "store/database.h"

namespace {

const char* const kLines = benchraw::kSalesLines;

using benchbook::peakMb;
using benchbook::heapMb;
using benchbook::rssMb;
using benchtiming::median;
using benchtiming::msSince;

// The raw side, in the process started with --raw: the statement stepped to its end, every
// column read in its stored type; prints the milliseconds and the rows.
// With `noMutex` the connection is opened as the program opens its own, without the mutex that
// a connection takes on every call by default.
int rawMain(const char* path, qint64 from, qint64 to, bool noMutex) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY | (noMutex ? SQLITE_OPEN_NOMUTEX : 0), nullptr) != SQLITE_OK)
        return 1;
    qint64 n = 0;
    benchraw::stepTyped(db, kLines, {from, to}, &n);
    const double ms = msSince(t);
    sqlite3_close(db);
    std::printf("%.3f %lld\n", ms, static_cast<long long>(n));
    return 0;
}

double rawRun(const QString& self, const QString& path, qint64 from, qint64 to, long long* rows, bool noMutex = false) {
    QProcess p;
    p.start(self, {QString::fromLatin1(noMutex ? "--raw-nomutex" : "--raw"), path, QString::number(from),
                   QString::number(to)});
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (rows) *rows = parts.value(1).toLongLong();
    return parts.value(0).toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 5 && std::string(argv[1]).starts_with("--raw"))
        return rawMain(argv[2], atoll(argv[3]), atoll(argv[4]), std::string(argv[1]) == "--raw-nomutex");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder of selvo.qdb> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/selvo.qdb");
    dialogs::setHandler([](const dialogs::Request& r) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    store::Database db;
    if (!db.open(path)) return 1;
    QTemporaryDir settings;
    const QDate from(2025, 4, 1), to(2026, 3, 31);
    const qint64 dayFrom = daynum::fromDate(from), dayTo = daynum::fromDate(to);
    const QString self = QCoreApplication::applicationFilePath();
    // Both sides read the file from the page cache.
    long long rows = 0;
    rawRun(self, path, dayFrom, dayTo, &rows);

    std::printf("before the window: RSS %.1f MB\n", rssMb());
    std::vector<double> first, whole, theirs, theirsNoMutex, shown, closed;
    int lines = 0;
    for (int i = 0; i < runs; ++i) {
        TSYUUKEI2::Setup s;
        s.db = &db;
        s.settingsFolder = settings.path() + QLatin1Char('/');
        s.workArea = QRect(0, 0, 1280, 1024);
        auto* w = new TSYUUKEI2(s);
        w->show();
        QCoreApplication::processEvents();
        w->DTP1->setDate(from);
        w->DTP2->setDate(to);
        const double before = heapMb();
        QElapsedTimer t;
        t.start();
        w->URI_BTN->click();
        w->SG1View->viewport()->repaint();
        first.push_back(msSince(t));
        while (w->filling()) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        w->repaint();
        whole.push_back(msSince(t));
        lines = w->lastLoad().lines;
        shown.push_back(heapMb() - before);
        w->close();
        QCoreApplication::processEvents();
        closed.push_back(heapMb() - before);
        delete w;
        theirs.push_back(rawRun(self, path, dayFrom, dayTo, &rows));
        theirsNoMutex.push_back(rawRun(self, path, dayFrom, dayTo, &rows, true));
    }
    const double ours = median(whole), raw = median(theirs);
    std::printf("one year: %d lines (raw %lld rows), median of %d runs\n", lines, rows, runs);
    std::printf("  first screen painted        %8.1f ms\n", median(first));
    std::printf("  whole list read and painted %8.1f ms   raw (own process) %8.1f ms   ratio %.2f   target <= 1.30 %s\n",
                ours, raw, ours / raw, ours / raw <= 1.3 ? "ok" : "SLOW");
    std::printf("  %-27s %8.1f ms   raw without the connection mutex  %8.1f ms   ratio %.2f\n", "", ours,
                median(theirsNoMutex), ours / median(theirsNoMutex));
    std::printf("  runs (ours/raw/raw without mutex):");
    for (std::size_t i = 0; i < whole.size(); ++i) std::printf(" %.0f/%.0f/%.0f", whole[i], theirs[i], theirsNoMutex[i]);
    std::printf("\n  heap held while shown %+.1f MB, after the window closed %+.1f MB, peak of the process %.1f MB\n",
                median(shown), median(closed), peakMb());
    return 0;
}
