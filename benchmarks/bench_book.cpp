// The program on a large book (the 10-year book: 20,000 customers, 300,000 slips, 3,000,000
// lines, 200,000 payments), each figure beside the fastest raw SQLite work that gives the same
// rows, as a ratio. The book is copied into a temporary folder first, as start-up and saving
// write to it.
//
//   bench_book <folder holding selvo.qdb>
//
// Figures: start-up to a ready window (warm and with the file dropped from the page cache),
// loading a slip, next and previous slip, saving a slip of 100 lines after the sales list was
// opened once, opening the customer list and the sales list, and the memory the two lists add.
#include <fcntl.h>
#include <time.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/zepharo.h"
#include "bench_book_copy.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/customer_list.h"
#include "slip/customer_list_window.h"
#include "slip/sales_list_window.h"
#include "slip/sales_rows.h"
#include "slip/slip_nav.h"
#include "slip/slip_store.h"
#include "platform/bounded_run.h"

namespace {

// Wall-clock milliseconds since `t` was started, from its nanosecond count; every wall-clock
// figure below goes through it.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of this thread: other work on a shared machine does not count in it.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000 ns give 2000.5 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's order alone. For an even count it
// returns the upper of the two middle values: for {4, 1, 3, 2} it returns 3. An empty vector gives
// 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The ratio prints as 0 when the raw figure is zero or negative, so no division by zero is made.
// The unit is "ms" unless a memory line passes "MB".
void line(const char* what, double ours, double raw, const char* unit = "ms") {
    std::printf("%-58s %10.2f %s   raw SQLite %9.2f %s   ratio %6.2f\n", what, ours, unit, raw, unit,
                raw > 0 ? ours / raw : 0.0);
}

// The file leaves the page cache, as after a reboot.
void dropFromCache(const QString& path) {
    // When the file cannot be opened, nothing is dropped and the "cold" figures silently measure a
    // warm file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // Dirty pages cannot be dropped, so they are written out first. An offset and length of 0
    // cover the whole file.
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Raw SQLite: runs the statements and steps every row, reading every column in its stored
// type (numbers as numbers, texts as their bytes). Returns the milliseconds; `bytes` gets the
// bytes of the values read.
double raw(sqlite3* db, const std::vector<std::pair<const char*, std::vector<qint64>>>& statements,
           qint64* bytes = nullptr) {
    // The clock covers prepare, bind, every step and finalize, so all of the statement work on the
    // raw side is timed.
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    for (const auto& [sql, params] : statements) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // SQLite parameter indices start at 1, so params[0] binds to ?1.
        for (std::size_t i = 0; i < params.size(); ++i) sqlite3_bind_int64(st, int(i) + 1, params[i]);
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Each value is fetched in its stored type, so SQLite does no conversion the
                // program would not do. Integers and floats count as 8 bytes, NULL as none.
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sqlite3_column_int64(st, c);
                        n += 8;
                        break;
                    case SQLITE_FLOAT:
                        sqlite3_column_double(st, c);
                        n += 8;
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        // Taking the blob before its size gives the stored byte length of a text
                        // without converting it.
                        sqlite3_column_blob(st, c);
                        n += sqlite3_column_bytes(st, c);
                        break;
                }
            }
        }
        sqlite3_finalize(st);
    }
    // `n` adds up over all statements, so `bytes` is the total for the whole list, not for the
    // last statement.
    if (bytes) *bytes = n;
    return msSince(t);
}

// The time includes opening and closing the connection, as a start-up pays both. The connection is
// read-write, like the program's.
double rawOpenAndCheck(const QString& path) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The same rows start-up reads: the tables, the counters and what they are checked
    // against, the sundry customer, the fiscal year and the lines without a header.
    raw(db, {{"SELECT name FROM sqlite_master WHERE type='table'", {}},
             {"SELECT MAX(id) FROM seq_bangou", {}},
             {"SELECT MAX(id) FROM kokyaku_bangou", {}},
             {"SELECT MAX(id) FROM newkin_bangou", {}},
             {"SELECT MAX(id) FROM meisai_bangou", {}},
             {"SELECT kcode FROM kokyaku WHERE kcode=999", {}},
             {"SELECT MAX(kcode) FROM kokyaku", {}},
             {"SELECT MAX(num) FROM seq1", {}},
             {"SELECT MAX(num) FROM newkin", {}},
             {"SELECT MAX(date) FROM kaisi_date", {}},
             {"SELECT lines.num FROM (SELECT DISTINCT num FROM seq2) AS lines LEFT JOIN seq1 ON seq1.num = lines.num "
              "WHERE seq1.num IS NULL",
              {}}});
    sqlite3_close(db);
    return msSince(t);
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    // The platform is chosen when QApplication is constructed, so it is set first; offscreen lets
    // windows be made and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder holding selvo.qdb>\n", argv[0]);
        return 2;
    }
    const QString book = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::exists(book)) {
        std::fprintf(stderr, "no selvo.qdb in %s\n", argv[1]);
        return 2;
    }
    int unexpected = 0;
    // Every dialog is answered at once with 6, so no run waits for a click. Only the message shown
    // after a slip is saved is expected; any other is printed and counted.
    dialogs::setHandler([&unexpected](const dialogs::Request& r) {
        if (r.message != QStringLiteral("『 売上げ伝票 』 を登録しました。")) {
            ++unexpected;
            std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        }
        return 6;
    });
    // The temporary folder and the copy in it are removed when `dir` goes out of scope at the end
    // of main.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    // The raw connection opens the copy, so the raw writes below go to the same file the program
    // writes.
    if (!benchbook::copyBook(QString::fromLocal8Bit(argv[1]), dir)) return 1;
    sqlite3* rawDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &rawDb, SQLITE_OPEN_READWRITE, nullptr);

    // ---- start-up
    std::vector<double> warm, warmRaw, cold, coldRaw;
    // Before each cold round the cache is dropped for both the program and the raw side, so both
    // read from disk.
    for (int i = 0; i < 3; ++i) {
        dropFromCache(path);
        QElapsedTimer t;
        t.start();
        // Here the clock stops after the window is deleted, so teardown is counted. The warm
        // rounds below stop it before delete.
        delete new TZEPHARO(dir.path());
        cold.push_back(msSince(t));
        dropFromCache(path);
        coldRaw.push_back(rawOpenAndCheck(path));
    }
    // The last cold raw round has read the file back into the cache, so these rounds start warm.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        auto* w = new TZEPHARO(dir.path());
        warm.push_back(msSince(t));
        // Either flag set means start-up did not reach a ready window; the run stops with exit
        // code 1.
        if (w->END_FLG || w->KIDOU_FLG) {
            std::fprintf(stderr, "start-up failed\n");
            return 1;
        }
        delete w;
        warmRaw.push_back(rawOpenAndCheck(path));
    }
    line("start-up to a ready window, warm (median of 5)", median(warm), median(warmRaw));
    line("start-up, file dropped from the page cache (median of 3)", median(cold), median(coldRaw));

    // One window serves the rest of the run. processEvents handles what showing it queued before
    // anything is measured.
    TZEPHARO w(dir.path());
    w.show();
    QCoreApplication::processEvents();
    // What the lists hold: the heap in use, which falls when rows are given back whether or not
    // the allocator returns its pages to the system.
    const double heapBefore = benchbook::heapMb();

    // ---- load, next, previous
    std::vector<double> load, loadRaw, next, nextRaw, prev, prevRaw;
    // Twenty slips, 150,000 to 150,703, taken 37 apart, so each round loads a different slip; the
    // book is expected to hold these numbers.
    const qint64 first = 150000;
    for (int i = 0; i < 20; ++i) {
        const qint64 n = first + i * 37;
        QElapsedTimer t;
        t.start();
        w.runSlip([n](slip::SlipContext& c) {
            slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(n), true);
            slip::SEQ2_TO_SG1(c, n);
            return true;
        });
        load.push_back(msSince(t));
        const char* header = "SELECT * FROM seq1 WHERE num=?";
        const char* lines = "SELECT * FROM seq2 WHERE num=? ORDER BY gyo";
        const char* customer = "SELECT * FROM kokyaku WHERE kcode=(SELECT kcode FROM seq1 WHERE num=?)";
        // Raw load: the header, the customer found through the header's kcode, and the lines in
        // row order.
        loadRaw.push_back(raw(rawDb, {{header, {n}}, {customer, {n}}, {lines, {n}}}));
        t.restart();
        w.runSlip([](slip::SlipContext& c) { return slip::SpeedButton42Click(c); });
        next.push_back(msSince(t));
        const char* after = "SELECT * FROM seq1 WHERE num>? ORDER BY num LIMIT 1";
        // The raw "next" reads the shown slip, finds the first higher number, then reads slip n+1
        // as if it were that slip. The raw "previous" mirrors this from n+1 back to n, so each
        // round ends on slip n.
        nextRaw.push_back(raw(rawDb, {{header, {n}}, {lines, {n}}, {after, {n}}, {customer, {n + 1}}, {lines, {n + 1}}}));
        t.restart();
        w.runSlip([](slip::SlipContext& c) { return slip::SpeedButton41Click(c); });
        prev.push_back(msSince(t));
        const char* before = "SELECT * FROM seq1 WHERE num<? ORDER BY num DESC LIMIT 1";
        prevRaw.push_back(raw(rawDb, {{header, {n + 1}}, {lines, {n + 1}}, {before, {n + 1}}, {customer, {n}}, {lines, {n}}}));
    }
    line("load a slip by number (median of 20)", median(load), median(loadRaw));
    line("next slip (median of 20)", median(next), median(nextRaw));
    line("previous slip (median of 20)", median(prev), median(prevRaw));

    // ---- customer list
    double customerMs = 0;
    {
        QElapsedTimer t;
        t.start();
        // processEvents lets the list window show and lay out before the clock stops.
        TFKOKYAKU* list = w.customerList();
        QCoreApplication::processEvents();
        customerMs = msSince(t);
        if (!list || !list->isVisible()) std::fprintf(stderr, "customer list not shown\n");
    }
    qint64 customerBytes = 0;
    // `customerBytes` holds the bytes of every customer row, the raw figure on the memory line.
    const double customerRaw = raw(rawDb, {{"SELECT * FROM kokyaku ORDER BY furi", {}}}, &customerBytes);
    line("open the customer list (20,001 customers), shown", customerMs, customerRaw);
    {
        std::vector<double> reload, rawAgain;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            // A fresh list on the program's own connection each round, given the folder twice and
            // loaded with an empty QString, so this times the loading without any window.
            slip::CustomerList list(w.DB_CALL(), dir.path(), dir.path());
            list.QKYAKU_ITIRAN(QString());
            reload.push_back(msSince(t));
            rawAgain.push_back(raw(rawDb, {{"SELECT * FROM kokyaku ORDER BY furi", {}}}));
        }
        line("  of which the list's load alone, no window (median of 5)", median(reload), median(rawAgain));
    }

    // The customer list window is still open, so this heap figure includes its rows.
    const double heapCustomers = benchbook::heapMb();

    // ---- sales list
    double salesMs = 0;
    TFURIAGE* sales = nullptr;
    {
        QElapsedTimer t;
        t.start();
        // FURIAGE may return null. The forced repaint paints the grid now, so painting falls
        // inside the timing.
        w.salesList->SpeedButton45Click();
        sales = w.salesList->FURIAGE();
        QCoreApplication::processEvents();
        if (sales) sales->SGGView->viewport()->repaint();
        salesMs = msSince(t);
    }
    qint64 salesBytes = 0;
    // The same seven columns for every slip, newest date first and then highest number.
    // `salesBytes` feeds the memory lines.
    const double salesRaw = raw(rawDb,
                                {{"SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1 "
                                  "ORDER BY date DESC, num DESC",
                                  {}}},
                                &salesBytes);
    line("open the sales list (all slips), shown and painted", salesMs, salesRaw);
    const double heapAfter = benchbook::heapMb();
    // VmHWM is the highest resident size of the process so far, in kB.
    const long peak = benchbook::statusKb("VmHWM:");
    // Each memory line sets the heap growth beside the raw bytes in MB: 52,428,800 bytes print as
    // 50.00.
    line("memory the customer list adds (heap in use, MB)", heapCustomers - heapBefore,
         double(customerBytes) / (1024.0 * 1024.0), "MB");
    line("memory the sales list adds (heap in use, MB)", heapAfter - heapCustomers,
         double(salesBytes) / (1024.0 * 1024.0), "MB");
    line("memory the two lists add (heap in use, MB)", heapAfter - heapBefore,
         double(customerBytes + salesBytes) / (1024.0 * 1024.0), "MB");
    std::printf("  (raw: the bytes of the listed values; peak RSS of the process %.1f MB)\n", double(peak) / 1024.0);

    if (sales) {
        // One less than the grid's row count, leaving out its first row.
        std::printf("  rows listed: %d\n", sales->SGG->RowCount() - 1);
        std::vector<double> reload, rows, reloadCpu, rowsCpu, rawCpu;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            // Each round takes both wall time and this thread's processor time, so other load on
            // the machine can be told apart.
            double c = cpuMs();
            sales->QDATA_ITIRAN();
            reload.push_back(msSince(t));
            reloadCpu.push_back(cpuMs() - c);
            t.restart();
            c = cpuMs();
            saleslist::SalesRows r;
            // The list's query is built and read into compact rows with no window, which isolates
            // the reading cost from the grid.
            const auto q = saleslist::scanQuery(false, {});
            r.load(w.DB_CALL(), q->sql, q->params, false);
            rows.push_back(msSince(t));
            rowsCpu.push_back(cpuMs() - c);
            c = cpuMs();
            raw(rawDb, {{"SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1 ORDER BY date DESC, num DESC",
                         {}}});
            rawCpu.push_back(cpuMs() - c);
        }
        // The wall-clock medians are set against the single raw run from the opening. The
        // processor-time lines compare medians of five raw runs.
        line("  of which a reload of the shown list (median of 5)", median(reload), salesRaw);
        line("  of which reading the compact rows alone (median of 5)", median(rows), salesRaw);
        line("  the same reload in processor time", median(reloadCpu), median(rawCpu));
        line("  the compact rows alone in processor time", median(rowsCpu), median(rawCpu));
    }


    // ---- save a slip of 100 lines after the sales list was opened once
    std::vector<double> save, saveRaw;
    // Every saved slip is dated today, as a day number.
    const qint64 today = daynum::fromDate(QDate::currentDate());
    for (int r = 0; r < 10; ++r) {
        // A new slip for customer 999 with 100 lines, filling grid columns 2, 5, 7 and 8. Building
        // it happens outside the timing.
        w.runSlip([today](slip::SlipContext& c) {
            slip::SpeedButton11Click(c, false);
            slip::SlipData& d = c.d();
            d.KCODE = QStringLiteral("999");
            d.NAME1 = QStringLiteral("ベンチ");
            d.DTP1 = today;
            StringGrid& g = *d.SG1;
            for (int row = 1; row <= 100; ++row) {
                // The grid grows one row at a time, so row `row` exists before it is written; row
                // 0 is never touched.
                if (row >= g.RowCount()) g.setRowCount(row + 1);
                g.setCell(2, row, QStringLiteral("部品%1").arg(row));
                g.setCell(5, row, QStringLiteral("3"));
                g.setCell(7, row, QStringLiteral("1250.5"));
                g.setCell(8, row, QStringLiteral("800"));
            }
            return true;
        });
        QElapsedTimer t;
        t.start();
        // processEvents is inside the timing, so work the save posts to the event queue counts as
        // part of the save.
        const bool ok = w.runSlip([](slip::SlipContext& c) { return slip::SpeedButton5Click(c); });
        QCoreApplication::processEvents();
        save.push_back(msSince(t));
        if (!ok) std::fprintf(stderr, "save failed\n");
        // Raw: the same rows written in one transaction (header, 100 lines, counter).
        QElapsedTimer rt;
        rt.start();
        // BEGIN IMMEDIATE takes the write lock at once; the header, 100 lines and counter row then
        // commit as one transaction.
        sqlite3_exec(rawDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The new header takes the highest number plus one. The lines below find it again as
        // MAX(num) inside the same transaction.
        sqlite3_exec(rawDb,
                     "INSERT INTO seq1 (num, del, date, kcode, name1) VALUES ((SELECT MAX(num)+1 FROM seq1), '', "
                     "0, 999, 'raw')",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // skin is 3 × 1250.5 = 3751.5, the amount of each line.
        sqlite3_prepare_v2(rawDb,
                           "INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, skazu, tanka, skin) VALUES "
                           "((SELECT MAX(num) FROM seq1), ?, '', 999, 0, 'raw', 3, 1250.5, 3751.5)",
                           -1, &st, nullptr);
        // One prepared statement is reset between steps, with only the row number gyo (1 to 100)
        // rebound.
        for (int g = 1; g <= 100; ++g) {
            sqlite3_bind_int(st, 1, g);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(rawDb, "INSERT INTO seq_bangou VALUES (null, 'dummy')", nullptr, nullptr, nullptr);
        sqlite3_exec(rawDb, "COMMIT", nullptr, nullptr, nullptr);
        // The clock stops at COMMIT, so the cleanup that follows is not counted. The cleanup
        // deletes the lines first, while the header named 'raw' still gives their number.
        saveRaw.push_back(msSince(rt));
        // Raw rows go again, so that the program's numbering is not disturbed.
        sqlite3_exec(rawDb,
                     "DELETE FROM seq2 WHERE num=(SELECT MAX(num) FROM seq1 WHERE name1='raw'); "
                     "DELETE FROM seq1 WHERE name1='raw'",
                     nullptr, nullptr, nullptr);
    }
    line("save a slip of 100 lines, sales list opened once (median of 10)", median(save), median(saveRaw));
    // Shows whether the hidden sales list put off its reload after the saves, or refreshed at
    // once.
    if (sales)
        std::printf("  sales list after the saves: %s, %s\n", sales->isVisible() ? "shown" : "hidden",
                    sales->reloadPending() ? "reloads when next shown" : "up to date");
    // Unexpected dialogs are reported but do not change the exit code.
    if (unexpected) std::printf("unexpected dialogs: %d\n", unexpected);
    sqlite3_close(rawDb);
    return 0;
}
