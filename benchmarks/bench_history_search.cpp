// The customer history and the item search on a book of stored slips (the 10-year book),
// each figure taken the way a user meets it: from the press of the button or the key in the
// real slip window to the window painted, on the offscreen platform. Beside each figure: the
// SQLite C API reading the same rows, the ratio, the peak memory during the action and the
// memory held after it, and SLOW where a figure is over its target. A search of many lines
// is measured to its first screen painted and to its last line shown, and once more read
// whole before the window shows; the raw side of a search runs in a process of its own.
//
//   bench_history_search <folder of selvo.qdb> [history | search]
//
// The book is copied into a temporary folder first: start-up adds its indexes to it, and the
// slips saved here are written to it.
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <functional>
#include <vector>

#include "admin/history_window.h"
#include "admin/item_search.h"
#include "admin/item_search_window.h"
#include "app/zepharo.h"
#include "bench_book_copy.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/slip_grid.h"
#include "slip/slip_store.h"
#include "platform/bounded_run.h"

namespace {

constexpr int kRuns = 5;

// Milliseconds of an action: on the clock, and of this thread's processor time (which other
// work on a shared machine does not lengthen).
struct Took {
    double wall = 0, cpu = 0;
};

double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class Stopwatch {
public:
    Stopwatch() : cpu_(cpuNow()) { t_.start(); }
    Took took() const { return {double(t_.nsecsElapsed()) / 1e6, cpuNow() - cpu_}; }

private:
    QElapsedTimer t_;
    double cpu_;
};

Took median(std::vector<Took> v) {
    if (v.empty()) return {};
    std::vector<double> wall, cpu;
    for (const Took& t : v) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Memory around an action: the peak over it (the peak is reset first) above the resident size
// before it, and what the heap holds in use after it above what it held before. Nothing is
// given back to the system here that the program would not give back itself.
struct Memory {
    long before = 0, peak = 0, after = 0;
    long heapBefore = 0;
    void start() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        before = benchbook::statusKb("VmRSS:");
        heapBefore = long(benchbook::heapMb() * 1024);
    }
    void stop() {
        peak = std::max(peak, benchbook::statusKb("VmHWM:") - before);
        after = long(benchbook::heapMb() * 1024) - heapBefore;
    }
};

// A raw statement stepped to its end, every column read as text; texts bound in order.
Took raw(sqlite3* db, const char* sql, const std::vector<QByteArray>& texts, qint64 number, qint64* rows) {
    const Stopwatch t;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return {-1, -1};
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(st, int(i) + 1, texts[i].constData(), int(texts[i].size()), SQLITE_TRANSIENT);
    if (number >= 0) sqlite3_bind_int64(st, 1, number);
    *rows = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) sqlite3_column_text(st, c);
        ++*rows;
    }
    sqlite3_finalize(st);
    return t.took();
}

// The item texts (品名, 形状・寸法) holding `key` by plain text comparison.
std::vector<std::pair<QByteArray, QByteArray>> textsHolding(sqlite3* db, const QByteArray& key) {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT DISTINCT hinmei, ifnull(sunpou, '') FROM seq2 WHERE instr(hinmei || ifnull(sunpou, ''), ?1) > 0",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return out;
}

// The lines of the given item texts read by their texts through the index, every column as
// text: the fastest way the C API gives the rows of a search once its texts are known.
Took rawByText(sqlite3* db, const std::vector<std::pair<QByteArray, QByteArray>>& texts, qint64* rows) {
    const Stopwatch t;
    sqlite3_stmt* lines = nullptr;
    sqlite3_prepare_v2(db, "SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 "
                           "WHERE hinmei = ?1 AND sunpou = ?2", -1, &lines, nullptr);
    *rows = 0;
    for (const auto& [hinmei, sunpou] : texts) {
        sqlite3_reset(lines);
        sqlite3_bind_text(lines, 1, hinmei.constData(), int(hinmei.size()), SQLITE_STATIC);
        sqlite3_bind_text(lines, 2, sunpou.constData(), int(sunpou.size()), SQLITE_STATIC);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            for (int c = 0; c < 7; ++c) sqlite3_column_text(lines, c);
            ++*rows;
        }
    }
    sqlite3_finalize(lines);
    return t.took();
}

// The raw side of a search in a process of its own, so that its memory is its own: the
// lines holding `plain` by plain text comparison, newest first then by name, the first
// `limit` of them (0: all), every column read as text. Milliseconds, rows and the peak memory
// the child added, in kB.
struct RawChild {
    Took took;
    qint64 rows = 0;
    long peakKb = 0;
};
RawChild rawInChild(const QByteArray& path, const QByteArray& plain, int limit) {
    int fds[2];
    RawChild out;
    if (::pipe(fds) != 0) return out;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        RawChild r;
        auto kb = [](const char* key) {
            FILE* f = std::fopen("/proc/self/status", "r");
            char line[256];
            long v = 0;
            while (f && std::fgets(line, sizeof line, f))
                if (std::strncmp(line, key, std::strlen(key)) == 0) v = std::atol(line + std::strlen(key));
            if (f) std::fclose(f);
            return v;
        };
        FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        if (clear) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const long before = kb("VmRSS:");
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            QByteArray sql = "SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 "
                             "WHERE instr(hinmei || ifnull(sunpou, ''), ?) > 0 ORDER BY sdate DESC, hinmei";
            if (limit > 0) sql += " LIMIT " + QByteArray::number(limit);
            r.took = raw(db, sql.constData(), {plain}, -1, &r.rows);
            sqlite3_close(db);
        }
        r.peakKb = kb("VmHWM:") - before;
        (void)!::write(fds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid > 0) {
        (void)!::read(fds[0], &out, sizeof out);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    return out;
}

// One printed figure: milliseconds beside the raw reading, the ratio, the memory, and SLOW
// when over the target (0: none).
void figure(const char* what, Took ms, Took raw, qint64 rows, const Memory& m, double targetMs, long heldTargetKb = 0) {
    const bool slow = (targetMs > 0 && ms.wall > targetMs) || (heldTargetKb > 0 && m.after > heldTargetKb);
    std::printf("  %-50s %7.1f ms (cpu %6.1f)  raw %6.1f (cpu %6.1f)  ratio %5.2f (cpu %5.2f)  peak +%3ld MB  "
                "held %+4ld MB  %lld rows%s\n",
                what, ms.wall, ms.cpu, raw.wall, raw.cpu, raw.wall > 0 ? ms.wall / raw.wall : 0.0,
                raw.cpu > 0 ? ms.cpu / raw.cpu : 0.0, m.peak / 1024, m.after / 1024, static_cast<long long>(rows),
                slow ? "  SLOW" : "");
}

void click(TZEPHARO& w, QWidget* button) {
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, button->mapTo(&w, button->rect().center()));
}

// The slip window active with the text editor of 品名 open on row 1 holding `text`.
void typeItem(TZEPHARO& w, const QString& text) {
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);
    w.SG1->setCell(2, 1, QString());
    w.SG1->setCurrent(2, 1);
    w.slipGrid->GridTakeFocus();
    QApplication::processEvents();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(w.slipGrid->Edit1, &typed);
}

// Alt in the editor, to the search window painted; milliseconds.
Took altToPainted(TZEPHARO& w) {
    // To the editor, wherever the platform put the focus meanwhile.
    QWidget* focus = w.slipGrid->Edit1;
    const Stopwatch t;
    QTest::keyClick(focus, Qt::Key_Alt);
    if (w.FKENSAKU) (void)w.FKENSAKU->grab();
    return t.took();
}

// Prints a figure of the start-up.
void note(const char* what, Took t, const char* after = "") {
    std::printf("  %-50s %7.1f ms (cpu %6.1f)%s\n", what, t.wall, t.cpu, after);
}

// The busiest customer's history: the 顧客履歴 button to the window painted.
void customerHistory(TZEPHARO& w, sqlite3* rawDb) {
    qint64 code = 0, busiest = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(rawDb, "SELECT skcode, COUNT(*) FROM seq2 GROUP BY skcode ORDER BY 2 DESC LIMIT 1", -1, &st,
                           nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) {
            code = sqlite3_column_int64(st, 0);
            busiest = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    std::printf("customer history, busiest customer %lld with %lld lines (target 250 ms)\n", static_cast<long long>(code),
                static_cast<long long>(busiest));
    const char* historySql =
        "SELECT sdate, num, hinmei, sunpou, skazu, tani, tanka, gentan, skin, genka FROM seq2 WHERE skcode=? "
        "ORDER BY sdate DESC, num DESC, gyo";
    std::vector<Took> rawRuns;
    qint64 rows = 0;
    for (int i = 0; i < kRuns; ++i) rawRuns.push_back(raw(rawDb, historySql, {}, code, &rows));
    const Took rawH = median(rawRuns);
    w.KCODE->setText(QString::number(code));
    QToolButton* button = w.speedButton(QStringLiteral("SpeedButton31"));
    auto press = [&] {
        const Stopwatch t;
        click(w, button);
        if (w.FRIREKI) (void)w.FRIREKI->grab();
        return t.took();
    };
    Memory m;
    m.start();
    const Took first = press();
    m.stop();
    figure("first opening (the window is made)", first, rawH, w.FRIREKI ? w.FRIREKI->SGR->RowCount() - 1 : 0, m, 250);
    std::vector<Took> again, shown;
    Memory ma, ms;
    for (int i = 0; i < kRuns; ++i) {
        w.FRIREKI->close();
        QApplication::processEvents();
        ma.start();
        again.push_back(press());
        ma.stop();
    }
    figure("opened again after it was closed (median)", median(again), rawH, w.FRIREKI->SGR->RowCount() - 1, ma, 250);
    for (int i = 0; i < kRuns; ++i) {
        ms.start();
        shown.push_back(press());
        ms.stop();
    }
    figure("pressed again while shown (median)", median(shown), rawH, w.FRIREKI->SGR->RowCount() - 1, ms, 250);
    Memory closed;
    closed.start();
    w.FRIREKI->close();
    QApplication::processEvents();
    closed.stop();
    std::printf("  %-50s %+7ld MB\n", "memory after the window was closed", closed.after / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder of selvo.qdb>\n", argv[0]);
        return 2;
    }
    const QString book = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::exists(book)) {
        std::fprintf(stderr, "no selvo.qdb in %s\n", argv[1]);
        return 2;
    }
    dialogs::setHandler([](const dialogs::Request& r) {
        if (r.message != QStringLiteral("『 売上げ伝票 』 を登録しました。"))
            std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!benchbook::copyBook(QString::fromLocal8Bit(argv[1]), dir)) return 1;
    sqlite3* rawDb = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &rawDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(rawDb, 5000);

    // ---- start-up, the first one building the indexes the book lacks
    std::printf("start-up\n");
    {
        // A book that has the indexes already builds nothing: that start is not the first one.
        int indexes = 0;
        sqlite3_exec(
            rawDb, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL",
            [](void* n, int, char** v, char**) {
                *static_cast<int*>(n) = atoi(v[0]);
                return 0;
            },
            &indexes, nullptr);
        std::printf("  the book has %d indexes of its own before the first start\n", indexes);
        const Stopwatch building;
        delete new TZEPHARO(dir.path());
        note("first start-up, building the indexes the book lacks", building.took());
        const Stopwatch warm;
        delete new TZEPHARO(dir.path());
        note("start-up afterwards", warm.took());
    }

    TZEPHARO w(dir.path());
    w.show();
    QApplication::processEvents();
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    if (only.isEmpty() || only == "history") customerHistory(w, rawDb);
    if (!only.isEmpty() && only != "search") return 0;

    // ---- item search
    struct Key {
        const char* what;
        QString typed;
        QByteArray plain;  // the same rows by plain text comparison
    };
    const Key keys[] = {
        {"key ﾎﾞｰﾙﾍﾟﾝ (folded: ボールペン, most lines of the book)", QStringLiteral("ﾎﾞｰﾙﾍﾟﾝ"), QByteArray("ボールペン")},
        {"key 換気扇", QStringLiteral("換気扇"), QByteArray("換気扇")},
        {"key ｾﾒﾝﾄ 25 (folded: セメント 25kg)", QStringLiteral("ｾﾒﾝﾄ 25"), QByteArray("セメント 25")},
        {"key matching nothing", QStringLiteral("該当なし品"), QByteArray("該当なし品")},
    };
    std::printf("item search (targets: first screen 300 ms and 20 MB more; raw: the SQLite C API in a process of its own, "
                "every line compared, newest first)\n");
    const int firstScreen = 40;
    for (const Key& k : keys) {
        const RawChild rawFirst = rawInChild(QFile::encodeName(path), k.plain, firstScreen);
        const RawChild rawAll = rawInChild(QFile::encodeName(path), k.plain, 0);
        std::printf("  %s\n    raw: first %d lines %.1f ms (cpu %.1f, peak +%ld MB); all %lld lines %.1f ms (cpu %.1f, "
                    "peak +%ld MB)\n",
                    k.what, firstScreen, rawFirst.took.wall, rawFirst.took.cpu, rawFirst.peakKb / 1024,
                    static_cast<long long>(rawAll.rows), rawAll.took.wall, rawAll.took.cpu, rawAll.peakKb / 1024);
        // The window hidden: Alt finds afresh, as at the first search of a session. Then the
        // same with every line read before the window shows, as the search did before it showed
        // its first screen at once.
        for (const bool whole : {false, true}) {
            if (w.FKENSAKU) w.FKENSAKU->close();
            QApplication::processEvents();
            if (w.FKENSAKU)
                w.FKENSAKU->lineIndex().setStreamAbove(whole ? std::numeric_limits<qint64>::max() : 100000);
            typeItem(w, k.typed);
            Memory m;
            m.start();
            const Stopwatch fromAlt;
            const Took first = altToPainted(w);
            m.stop();
            if (!w.FKENSAKU) {
                std::fprintf(stderr, "no search window: focus %s, editor text %s, column %d\n",
                             QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none",
                             qPrintable(w.slipGrid->Edit1->text()), w.SG1->Col());
                return 1;
            }
            const int shownFirst = w.FKENSAKU->SGS->RowCount() - 1;
            const bool filling = w.FKENSAKU->filling();
            Memory mf;
            mf.before = m.before;
            mf.heapBefore = m.heapBefore;
            while (w.FKENSAKU->filling()) QApplication::processEvents();
            const Took all = fromAlt.took();
            mf.stop();
            const qint64 hits = w.FKENSAKU->lineIndex().keptLines();
            figure(whole ? "  first search read whole (as before)" : "  first search: first screen painted", first,
                   rawFirst.took, shownFirst, m, 300, 20 * 1024);
            if (filling) figure("  first search: every line shown", all, rawAll.took, hits, mf, 0);
        }
        w.FKENSAKU->lineIndex().setStreamAbove(100000);
        std::vector<Took> again;
        Memory ma;
        for (int i = 0; i < kRuns; ++i) {
            typeItem(w, k.typed);
            ma.start();
            again.push_back(altToPainted(w));
            ma.stop();
            while (w.FKENSAKU->filling()) QApplication::processEvents();
        }
        figure("  searched again while shown (median)", median(again), rawAll.took, w.FKENSAKU->lineIndex().keptLines(),
               ma, 300);
    }
    // ---- item search after a slip of 100 lines was saved with the slip window's save button
    const Key& key = keys[1];
    std::printf("item search after a save in the slip window, %s (target 100 ms, nothing read but the saved slip)\n",
                key.what);
    typeItem(w, key.typed);
    altToPainted(w);
    const qint64 newest = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(rawDb, "SELECT MAX(sdate) FROM seq2", -1, &st, nullptr);
        const qint64 d = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return d;
    }();
    QToolButton* saveButton = w.speedButton(QStringLiteral("SpeedButton5"));
    std::vector<Took> saves, afterSave, rawAfter;
    Memory ms;
    for (int round = 0; round < 3; ++round) {
        w.runSlip([&](slip::SlipContext& c) {
            slip::SpeedButton11Click(c, false);
            slip::SlipData& d = c.d();
            d.KCODE = QStringLiteral("999");
            d.NAME1 = QStringLiteral("ベンチ");
            d.DTP1 = newest + round;
            StringGrid& g = *d.SG1;
            for (int row = 1; row <= 100; ++row) {
                if (row >= g.RowCount()) g.setRowCount(row + 1);
                g.setCell(2, row, row % 10 == 0 ? key.typed + QStringLiteral(" %1型").arg(row) : QStringLiteral("部品%1").arg(row));
                g.setCell(5, row, QStringLiteral("3"));
                g.setCell(7, row, QStringLiteral("1250"));
                g.setCell(8, row, QStringLiteral("800"));
            }
            d.EDIT_FLG = true;
            return true;
        });
        const Stopwatch t;
        click(w, saveButton);
        saves.push_back(t.took());
        typeItem(w, key.typed);
        const int reads = w.FKENSAKU->lineIndex().reads(), updates = w.FKENSAKU->lineIndex().updates();
        ms.start();
        afterSave.push_back(altToPainted(w));
        ms.stop();
        if (w.FKENSAKU->lineIndex().reads() != reads || w.FKENSAKU->lineIndex().updates() != updates + 1)
            std::printf("  round %d: the texts were read afresh %d times, the written rows %d times\n", round,
                        w.FKENSAKU->lineIndex().reads() - reads, w.FKENSAKU->lineIndex().updates() - updates);
        qint64 n = 0;
        rawAfter.push_back(rawByText(rawDb, textsHolding(rawDb, key.plain), &n));
    }
    note("the save itself, button to saved (median)", median(saves));
    figure("Alt to painted after the save (median of 3)", median(afterSave), median(rawAfter),
           w.FKENSAKU->lineIndex().keptLines(), ms, 100);

    // ---- after a line was changed through another connection (another PC)
    sqlite3_exec(rawDb, "UPDATE seq2 SET hinmei = hinmei || ' 他' WHERE id = (SELECT MAX(id) FROM seq2)", nullptr, nullptr,
                 nullptr);
    typeItem(w, key.typed);
    Memory mo;
    mo.start();
    const Took elsewhere = altToPainted(w);
    mo.stop();
    qint64 n = 0;
    figure("Alt to painted after a change by another connection", elsewhere,
           rawByText(rawDb, textsHolding(rawDb, key.plain), &n),
           w.FKENSAKU->lineIndex().keptLines(), mo, 300);
    Memory closed;
    closed.start();
    w.FKENSAKU->close();
    QApplication::processEvents();
    closed.stop();
    std::printf("  %-50s %+7ld MB\n", "memory after the window was closed", closed.after / 1024);
    sqlite3_close(rawDb);
    return 0;
}
