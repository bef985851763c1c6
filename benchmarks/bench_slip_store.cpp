// Slip storage on a database of 100,000 slips: saving a new slip of 100 lines, loading it,
// saving it again as a loaded slip, and moving to the next slip. Prints the timings: on the
// tables as created, with an index on the slip number of the lines, and with that index but
// without the disk sync of COMMIT (what the routines cost apart from the disk).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/slip_nav.h"
#include "slip/slip_session.h"
#include "slip/slip_store.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"

namespace {

// 100,000 stored slips of 5 lines each make 500,000 line rows; each timed step runs kRounds times.
constexpr int kSlips = 100000;
constexpr int kLinesPerStoredSlip = 5;
constexpr int kBigSlipLines = 100;
constexpr int kRounds = 15;

// All rows go in one immediate transaction with two prepared statements reset after each step;
// false is returned as soon as any step fails.
bool fill(sqlite3* db) {
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    if (!exec("BEGIN IMMEDIATE TRANSACTION")) return false;
    sqlite3_stmt* h = nullptr;
    sqlite3_stmt* l = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO seq1 VALUES(?, '', ?, '', 0, 0, ?, ?, ?, ?, 0, 999, ?, '', '', '', '', '', '', "
                       "'', '', '', '', '', '', '')",
                       -1, &h, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO seq2 VALUES(?, ?, ?, '', 999, ?, '', ?, '', '', '2', '個', '150', '', '300', '', '')",
                       -1, &l, nullptr);
    qint64 id = 0;
    const qint64 date = daynum::fromDate(QDate(2011, 5, 1));
    // Each stored slip totals 300 × 5 = 1500, with 1500 / 20 = 75 as its tax and 1575 as the sum.
    for (int n = 1; n <= kSlips; ++n) {
        const int total = 300 * kLinesPerStoredSlip;
        sqlite3_bind_int(h, 1, n);
        // n % 300 spreads the slip dates over 300 days from 2011-05-01; slip 300 falls on that day
        // itself.
        sqlite3_bind_int64(h, 2, date + n % 300);
        sqlite3_bind_int(h, 3, total);
        sqlite3_bind_int(h, 4, total);
        sqlite3_bind_int(h, 5, total / 20);
        sqlite3_bind_int(h, 6, total + total / 20);
        const QByteArray name = QStringLiteral("顧客%1").arg(n).toUtf8();
        sqlite3_bind_text(h, 7, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(h) != SQLITE_DONE) return false;
        sqlite3_reset(h);
        for (int g = 1; g <= kLinesPerStoredSlip; ++g) {
            // id runs on across slips, so the lines are numbered 1 to 500,000.
            sqlite3_bind_int64(l, 1, ++id);
            sqlite3_bind_int(l, 2, n);
            sqlite3_bind_int(l, 3, g);
            sqlite3_bind_int64(l, 4, date);
            const QByteArray item = QStringLiteral("品名%1").arg(g).toUtf8();
            sqlite3_bind_text(l, 5, item.constData(), int(item.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(l) != SQLITE_DONE) return false;
            sqlite3_reset(l);
        }
    }
    sqlite3_finalize(h);
    sqlite3_finalize(l);
    // The counter row is given kSlips + 1 = 100,001, the number after the last stored slip.
    const QByteArray counter = QStringLiteral("INSERT INTO seq_bangou VALUES(%1, 'dummy')").arg(kSlips + 1).toUtf8();
    return exec(counter.constData()) && exec("COMMIT");
}

// Collects timings of one step; print sorts them for the median (ms[size / 2]) and max (the last),
// needs at least one run, and clears them so the same Stats serves the next step.
struct Stats {
    std::vector<double> ms;
    void add(const QElapsedTimer& t) { ms.push_back(double(t.nsecsElapsed()) / 1e6); }
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("  %-44s median %7.2f ms   mean %7.2f ms   max %7.2f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                    sum / double(ms.size()), ms.back(), ms.size());
        ms.clear();
    }
};

// Saves kRounds new slips, keeps their numbers, then times loading, re-saving and moving on from
// them; each call adds 15 more slips to the database.
void runRound(slip::SlipContext& c, const char* title) {
    std::printf("%s\n", title);
    slip::SlipData& d = c.d();
    StringGrid& g = *d.SG1;
    Stats s;
    std::vector<qint64> saved;
    for (int r = 0; r < kRounds; ++r) {
        // Called before each new slip's fields are filled in; only the save below is timed.
        slip::SpeedButton11Click(c, false);
        d.KCODE = QStringLiteral("999");
        d.NAME1 = QStringLiteral("ベンチ");
        d.DTP1 = daynum::fromDate(QDate(2011, 6, 1));
        for (int row = 1; row <= kBigSlipLines; ++row) {
            // The grid is grown one row at a time when it is too short, so rows 1 to 100 all
            // exist.
            if (row >= g.RowCount()) g.setRowCount(row + 1);
            g.setCell(2, row, QStringLiteral("部品%1").arg(row));
            g.setCell(5, row, QStringLiteral("3"));
            g.setCell(7, row, QStringLiteral("1250.5"));
            g.setCell(8, row, QStringLiteral("800"));
        }
        QElapsedTimer t;
        t.start();
        const bool ok = slip::SpeedButton5Click(c);
        s.add(t);
        if (!ok) std::printf("  save failed\n");
        // The number is read back after the save and used by every later loop of this round.
        saved.push_back(d.Bangou.toLongLong());
    }
    s.print("save a new slip of 100 lines");

    for (qint64 n : saved) {
        QElapsedTimer t;
        t.start();
        slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(n), true);
        slip::SEQ2_TO_SG1(c, n);
        s.add(t);
    }
    s.print("load a slip of 100 lines");

    for (qint64 n : saved) {
        slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(n), true);
        slip::SEQ2_TO_SG1(c, n);
        // One cell is changed before the re-save, so the save has a changed line to write.
        g.setCell(2, 1, QStringLiteral("変更"));
        QElapsedTimer t;
        t.start();
        slip::SpeedButton5Click(c);
        s.add(t);
    }
    s.print("save a loaded slip of 100 lines again");

    // Starts from slip 50,000; the 30 steps below each start from wherever the previous one left,
    // with no reload in between.
    slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(kSlips / 2), true);
    slip::SEQ2_TO_SG1(c, kSlips / 2);
    for (int r = 0; r < kRounds * 2; ++r) {
        QElapsedTimer t;
        t.start();
        slip::SpeedButton42Click(c);
        s.add(t);
    }
    s.print("next slip (check, header, customer, lines)");

    // Each step starts from one of this round's 100-line slips, loaded untimed first.
    for (qint64 n : saved) {
        slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(n), true);
        slip::SEQ2_TO_SG1(c, n);
        QElapsedTimer t;
        t.start();
        slip::SpeedButton42Click(c);
        s.add(t);
    }
    s.print("next slip from a slip of 100 lines");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Every dialog is answered with 6; all messages but the expected registration notice are
    // printed.
    dialogs::setHandler([](const dialogs::Request& r) {
        if (r.message != QStringLiteral("『 売上げ伝票 』 を登録しました。"))
            std::printf("  dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    store::Database db;
    if (!db.open(path)) return 1;
    store::SqlGateway gw(&db);
    if (!store::SYOKIKA(gw, path)) return 1;

    QElapsedTimer t;
    t.start();
    // fill works on the raw handle of the same connection that the gateway and session use.
    if (!fill(db.handle())) {
        std::printf("could not fill the database\n");
        return 1;
    }
    std::printf("database of %d slips with %d lines each built in %.1f s\n", kSlips, kLinesPerStoredSlip,
                double(t.elapsed()) / 1000.0);

    slip::SlipSession session(&gw, dir.path(), dir.path());
    slip::SlipContext& c = session.c;

    // What the disk costs: one committed one-row transaction (journal and database synced).
    db.exec(QStringLiteral("CREATE TABLE bench_sync (x integer)"));
    // One committed single-row insert per run gives the disk's share, to set beside the save
    // timings.
    Stats sync;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer st;
        st.start();
        db.exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
        db.exec(QStringLiteral("INSERT INTO bench_sync VALUES (1)"));
        db.exec(QStringLiteral("COMMIT"));
        sync.add(st);
    }
    sync.print("baseline: commit of a one-row transaction");

    runRound(c, "tables as created by the schema:");
    // The second and third rounds run on the same database as the first, so the slips saved
    // earlier stay in it.
    const bool indexed = store::ensureLookupIndexes(gw);
    runRound(c, indexed ? "with an index on seq2(num, gyo):" : "index could not be created");
    // The same without waiting for the disk: the work of the routines alone.
    db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    runRound(c, "with the index, disk sync off (work of the routines alone):");
    return 0;
}
