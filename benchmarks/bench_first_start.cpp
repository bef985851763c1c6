// The first start on a book that lacks the lookup indexes (a book of an earlier version), the
// way the program starts: from the creation of the main window to the preparing window on the
// screen, and to the ready window. Then what the indexes cost: the book's size and the backup
// the program makes at exit (its online copy into BACKUP/), on the book as given and after the
// first start. The book is copied into a temporary folder first; the indexes it has before and
// after are printed.
//
//   bench_first_start <folder holding selvo.qdb>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/preparing_window.h"
#include "app/program.h"
#include "app/zepharo.h"
#include "bench_book_copy.h"
#include "platform/dialogs.h"
#include "store/backup.h"
#include "store/database.h"
#include "platform/bounded_run.h"

namespace {

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double megabytes(const QString& path) { return double(QFileInfo(path).size()) / 1e6; }

// The program's exit backup of the book at `path`, timed; the copy is removed afterwards.
double backupMs(const QString& path, const QString& folder) {
    store::Database db;
    if (!db.open(path)) return -1;
    const QString target = QDir(folder).filePath(QStringLiteral("bench.Qselvobak"));
    QElapsedTimer t;
    t.start();
    const bool ok = store::backupDatabase(db, target);
    const double ms = msSince(t);
    QFile::remove(target);
    return ok ? ms : -1;
}

void printIndexes(const QString& path) {
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &h) != SQLITE_OK) return;
    QStringList names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    std::printf("indexes: %s\n", names.isEmpty() ? "none" : qPrintable(names.join(", ")));
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder holding selvo.qdb>\n", argv[0]);
        return 2;
    }
    program::setUp(app);
    int unexpected = 0;
    dialogs::setHandler([&unexpected](const dialogs::Request& r) {
        ++unexpected;
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!benchbook::copyBook(QString::fromLocal8Bit(argv[1]), dir)) return 1;
    printIndexes(path);

    const double sizeBefore = megabytes(path);
    backupMs(path, dir.path());  // the file into the page cache, as after a day's work
    const double backupBefore = backupMs(path, dir.path());

    QElapsedTimer t;
    double shownMs = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shownMs >= 0) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PreparingWindow*>(w) && w->isVisible()) shownMs = msSince(t);
    });
    watch.start();
    t.start();
    auto* w = new TZEPHARO(dir.path());
    const double readyMs = msSince(t);
    const bool started = !w->END_FLG && !w->KIDOU_FLG;
    delete w;
    watch.stop();

    printIndexes(path);
    const double sizeAfter = megabytes(path);
    backupMs(path, dir.path());
    const double backupAfter = backupMs(path, dir.path());

    std::printf("first start: preparing window shown after %.0f ms, window ready after %.0f ms%s\n", shownMs, readyMs,
                started ? "" : " (start-up FAILED)");
    std::printf("book: %.0f MB before, %.0f MB after (+%.0f %%)\n", sizeBefore, sizeAfter,
                (sizeAfter / sizeBefore - 1) * 100);
    std::printf("exit backup: %.0f ms before, %.0f ms after\n", backupBefore, backupAfter);
    if (unexpected) std::printf("%d unexpected dialogs\n", unexpected);
    return started && unexpected == 0 ? 0 : 1;
}
