// Start-up work on a large database: open, table probe, integrity check and counter read
// on 100,000 slips of about five lines each. Prints the milliseconds of each run.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_data.h"
#include "platform/dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"

using benchdata::build;
using benchdata::kSlips;
using benchdata::kCustomers;
using benchdata::kPayments;

// Builds the benchmark book once, then times five start-ups on it, each through a fresh
// connection, and prints their median; any unexpected result ends the program with 1.
int main() {
    int dialogsShown = 0;
    // Counts every dialog the start-up would show and answers each with 6, so no run waits on a
    // user; the count is printed with the median.
    dialogs::setHandler([&dialogsShown](const dialogs::Request& r) {
        ++dialogsShown;
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    QElapsedTimer timer;
    timer.start();
    if (!build(path)) return 1;
    std::printf("built %d slips, %d lines, %d customers, %d payments in %lld ms\n", kSlips, kSlips * 5, kCustomers,
                kPayments, static_cast<long long>(timer.elapsed()));

    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        store::Database db;
        if (!db.open(path)) return 1;
        store::SqlGateway gw(&db);
        const int probe = gw.SQL_EXE(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        store::Counters counters;
        const store::DataCheckResult check = store::DATA_CHK(gw, counters);
        const bool read = store::SET_READ(gw, counters);
        // The time stops before the results are checked, so only the start-up work itself is
        // measured.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        runs.push_back(ms);
        // SET_READ must yield one past the number of slips built, since the counter read is the
        // next slip's number.
        if (probe != 1 || !check.ok() || !read || counters.SET_NUM != kSlips + 1) {
            std::fprintf(stderr, "unexpected result: probe %d, check %d, read %d, SET_NUM %lld\n", probe,
                         int(check.outcome), int(read), static_cast<long long>(counters.SET_NUM));
            return 1;
        }
        std::printf("run %d: open + probe + DATA_CHK + SET_READ = %.1f ms\n", i + 1, ms);
    }
    std::sort(runs.begin(), runs.end());
    // With five runs, index 5 / 2 = 2 picks the third sorted figure, the true median.
    std::printf("median %.1f ms (dialogs shown: %d)\n", runs[runs.size() / 2], dialogsShown);
    return 0;
}
