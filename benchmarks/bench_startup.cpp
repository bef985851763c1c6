// The main window's whole start-up (creation handler to a ready window) on a database of
// 100,000 slips. Prints the milliseconds of each run.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/zepharo.h"
#include "bench_data.h"
#include "platform/dialogs.h"
#include "platform/bounded_run.h"

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int dialogsShown = 0;
    dialogs::setHandler([&dialogsShown](const dialogs::Request& r) {
        ++dialogsShown;
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    if (!benchdata::build(QDir(dir.path()).filePath(QStringLiteral("selvo.qdb")))) return 1;
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto* w = new TZEPHARO(dir.path());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (w->END_FLG || w->KIDOU_FLG) {
            std::fprintf(stderr, "start-up failed\n");
            return 1;
        }
        runs.push_back(ms);
        std::printf("run %d: start-up to a ready window = %.1f ms\n", i + 1, ms);
        delete w;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("median %.1f ms (dialogs shown: %d)\n", runs[runs.size() / 2], dialogsShown);
    return 0;
}
