#pragma once
// Several installations working on one database file at once, each one process: new slips,
// re-saves and deletes of the slips the others are working on, through the slip window's own
// storage code, answered as a user would. Each worker logs every write it was told succeeded;
// `verifyWorkload` then proves from the logs and the file that nothing was lost, nothing
// overwritten unseen and no number given twice. Used by the concurrency test and its
// benchmark; no test framework here.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/slip_data.h"
#include "slip/slip_session.h"
#include "slip/slip_store.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/save_lock.h"

namespace workload {

inline const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");
inline const QString kNumberError = QStringLiteral("伝票№エラー\r\n\r\n戻ります。");
inline const QString kChanged = QStringLiteral("この伝票は、他のユーザーにより変更されています。");
inline const QString kDeleted = QStringLiteral("この伝票は削除されています。");
inline const QString kToNew = QStringLiteral("表示データを新規請求№に変換移行します。");
inline const QString kDeletedOk = QStringLiteral("削除しました。");
constexpr int kLines = 3;
// How many of the newest slips the re-saves and deletes pick from: few, so that the workers
// meet on the same numbers.
constexpr int kShared = 6;

struct Counts {
    int presses = 0;        // presses of the save button
    int numberErrors = 0;   // presses that ended with the number error
    int news = 0, resaves = 0, deletes = 0;
    int conflicts = 0;      // re-saves and deletes refused because another worker got there first
    int movedToNew = 0;     // refused re-saves kept under a new number
    int otherMessages = 0;  // anything else shown (a failure): must stay 0
    int longestLockWaitMs = 0;  // the longest wait for the save lock
};

inline QString lineName(const QString& version, int k) { return version + QLatin1Char('/') + QString::number(k); }

// One worker: `ops` operations on the database at `dbPath`, logged to `logPath` one line each:
// "NEW num version", "RESAVE num old new", "DELETE num old", separated by tabs.
// `busyTimeoutMs` is how long a statement waits for the file while another process writes it;
// `lockRetries`, when given, how many times a save tries the save lock again before it gives up;
// `goOnUntil`, when given, a file whose appearance the worker waits for, working on past `ops`.
inline Counts runWorker(const QString& dbPath, const QString& tag, int ops, const QString& logPath, quint32 seed,
                        int busyTimeoutMs, std::optional<int> lockRetries = std::nullopt,
                        const QString& goOnUntil = QString()) {
    Counts n;
    store::Database db;
    if (!db.open(dbPath, busyTimeoutMs)) {
        ++n.otherMessages;
        return n;
    }
    store::SqlGateway gw(&db);
    const QString folder = QFileInfo(dbPath).absolutePath();
    slip::SlipSession session(&gw, folder, folder);
    StringGrid& grid = session.grid;
    slip::SlipData& data = session.data;
    slip::SlipContext& c = session.c;
    if (lockRetries) c.lockRetries = *lockRetries;
    QElapsedTimer waiting;
    c.hooks.busyCursor = [&](bool on) {
        if (on)
            waiting.start();
        else
            n.longestLockWaitMs = std::max(n.longestLockWaitMs, int(waiting.elapsed()));
    };
    QRandomGenerator rng(seed);

    QStringList shown;  // the messages of the current press
    bool keepAsNew = true;
    dialogs::Handler previous = dialogs::setHandler([&](const dialogs::Request& r) {
        shown << r.message;
        if (r.message == kToNew) return keepAsNew ? 6 : 7;
        return 6;
    });
    QFile log(logPath);
    log.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream out(&log);
    auto write = [&](const QString& line) {
        out << line << '\n';
        out.flush();
    };
    auto fill = [&](const QString& version) {
        data.KCODE = QStringLiteral("999");
        data.NAME1 = version;
        data.DTP1 = daynum::today();  // inside any fiscal year the database may have
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int col = 1; col < grid.ColCount(); ++col) grid.setCell(col, r, QString());
        for (int k = 1; k <= kLines; ++k) {
            grid.setCell(2, k, lineName(version, k));
            grid.setCell(5, k, QStringLiteral("1"));
            grid.setCell(7, k, QString::number(10 * k));
        }
    };
    auto pick = [&]() -> qint64 {
        store::SqlTable t;
        if (!db.query(QStringLiteral("SELECT num FROM seq1 ORDER BY num DESC LIMIT ?"), t, {kShared}) || t.RowCount() == 0)
            return 0;
        return t.text(int(rng.bounded(t.RowCount())), 0).toLongLong();
    };
    auto unexpected = [&](const QStringList& allowed) {
        for (const QString& m : shown) {
            if (allowed.contains(m) || m.startsWith(QStringLiteral("請求№ [ "))) continue;
            if (n.otherMessages++ == 0) std::fprintf(stderr, "%s: unexpected message: %s\n", qPrintable(tag), qPrintable(m));
        }
    };

    // A last resort bounds the work of a worker whose stop never comes.
    constexpr int kMostOps = 100000;
    auto goOn = [&](int i) { return i < ops || (!goOnUntil.isEmpty() && i < kMostOps && !QFile::exists(goOnUntil)); };
    for (int i = 0; goOn(i); ++i) {
        const QString version = tag + QLatin1Char('-') + QString::number(i);
        const quint32 roll = rng.bounded(100);
        const qint64 target = roll < 50 ? 0 : pick();
        if (target == 0) {
            // A new slip, pressed again after the number error as a user would.
            shown.clear();
            slip::SpeedButton11Click(c, false);
            fill(version);
            for (int attempt = 0; attempt < 20; ++attempt) {
                shown.clear();
                ++n.presses;
                const bool ok = slip::SpeedButton5Click(c);
                unexpected({kSaved, kNumberError});
                if (ok) {
                    ++n.news;
                    write(QStringLiteral("NEW\t%1\t%2").arg(data.Bangou, version));
                    break;
                }
                if (shown == QStringList{kNumberError}) {
                    ++n.numberErrors;
                    continue;
                }
                break;
            }
            continue;
        }
        // A slip another worker may be working on: shown, worked on for a moment, then saved or
        // deleted.
        shown.clear();
        if (!slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(target), true)) continue;
        slip::SEQ2_TO_SG1(c, target);
        const QString old = data.STORED.header.text(0, QStringLiteral("name1"));
        QThread::usleep(rng.bounded(8000));
        shown.clear();
        if (roll < 85) {
            fill(version);
            keepAsNew = rng.bounded(2) == 0;
            ++n.presses;
            const bool ok = slip::SpeedButton5Click(c);
            unexpected({kSaved, kChanged, kDeleted, kToNew});
            const bool refused = shown.contains(kChanged) || shown.contains(kDeleted);
            if (refused) ++n.conflicts;
            if (ok && refused) {
                ++n.movedToNew;
                ++n.news;
                write(QStringLiteral("NEW\t%1\t%2").arg(data.Bangou, version));
            } else if (ok) {
                ++n.resaves;
                write(QStringLiteral("RESAVE\t%1\t%2\t%3").arg(target).arg(old, version));
            }
        } else {
            const bool ok = slip::SpeedButton44Click(c);
            unexpected({kDeletedOk, kChanged, kDeleted});
            if (ok) {
                ++n.deletes;
                write(QStringLiteral("DELETE\t%1\t%2").arg(target).arg(old));
            } else if (shown.contains(kChanged) || shown.contains(kDeleted)) {
                ++n.conflicts;
            }
        }
    }
    dialogs::setHandler(previous);
    return n;
}

inline QString countsLine(const Counts& n) {
    return QStringLiteral("presses %1 numberErrors %2 news %3 resaves %4 deletes %5 conflicts %6 movedToNew %7 other %8 "
                          "longestLockWaitMs %9")
        .arg(n.presses)
        .arg(n.numberErrors)
        .arg(n.news)
        .arg(n.resaves)
        .arg(n.deletes)
        .arg(n.conflicts)
        .arg(n.movedToNew)
        .arg(n.otherMessages)
        .arg(n.longestLockWaitMs);
}

inline Counts parseCounts(const QString& line) {
    const QStringList f = line.split(QLatin1Char(' '));
    Counts n;
    auto at = [&](const char* key) {
        const qsizetype i = f.indexOf(QLatin1String(key));
        return i >= 0 && i + 1 < f.size() ? f[i + 1].toInt() : 0;
    };
    n.presses = at("presses");
    n.numberErrors = at("numberErrors");
    n.news = at("news");
    n.resaves = at("resaves");
    n.deletes = at("deletes");
    n.conflicts = at("conflicts");
    n.movedToNew = at("movedToNew");
    n.otherMessages = at("other");
    n.longestLockWaitMs = at("longestLockWaitMs");
    return n;
}

inline Counts& operator+=(Counts& a, const Counts& b) {
    a.presses += b.presses;
    a.numberErrors += b.numberErrors;
    a.news += b.news;
    a.resaves += b.resaves;
    a.deletes += b.deletes;
    a.conflicts += b.conflicts;
    a.movedToNew += b.movedToNew;
    a.otherMessages += b.otherMessages;
    a.longestLockWaitMs = std::max(a.longestLockWaitMs, b.longestLockWaitMs);
    return a;
}

struct Verdict {
    int lost = 0;          // a confirmed write not found as the slip's final state or history
    int overwritten = 0;   // two confirmed writes made from the same version of one slip
    int givenTwice = 0;    // a number given to two new slips
    int stray = 0;         // a stored slip no worker was told it wrote
    bool integrityOk = false;
    QStringList problems;  // the first few, for the failure message
};

// Checks the logs against the database: for every number, the confirmed writes must form one
// chain from its new slip (each re-save or delete made from the version the previous write
// left), and the file must hold the chain's last version, or nothing after a delete.
// `before` holds the slips stored before the workers began (number -> name1), which they may
// re-save or delete too; their lines are not checked while they keep that first version.
inline Verdict verifyWorkload(store::Database& db, const QStringList& logPaths,
                              const QHash<qint64, QString>& before = {}) {
    Verdict v;
    auto problem = [&](const QString& p) {
        if (v.problems.size() < 10) v.problems << p;
    };
    QHash<qint64, QString> created = before;          // number -> version of its new slip
    QHash<qint64, QHash<QString, QString>> next;      // number -> version -> the version after it
    QHash<qint64, QSet<QString>> deletedFrom;         // number -> version it was deleted from
    for (const QString& path : logPaths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            problem(QStringLiteral("no log ") + path);
            ++v.lost;
            continue;
        }
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList p = line.split(QLatin1Char('\t'));
            const qint64 num = p.value(1).toLongLong();
            if (p[0] == QLatin1String("NEW")) {
                if (created.contains(num) || before.contains(num)) {
                    ++v.givenTwice;
                    problem(QStringLiteral("number %1 given to %2 and %3").arg(num).arg(created[num], p[2]));
                }
                created[num] = p[2];
            } else if (p[0] == QLatin1String("RESAVE") || p[0] == QLatin1String("DELETE")) {
                const QString successor = p[0] == QLatin1String("DELETE") ? QStringLiteral("(deleted)") : p[3];
                QHash<QString, QString>& n = next[num];
                if (n.contains(p[2])) {
                    ++v.overwritten;
                    problem(QStringLiteral("slip %1 version %2 followed by %3 and %4").arg(num).arg(p[2], n[p[2]], successor));
                }
                n[p[2]] = successor;
            }
        }
    }
    // Only the slips the workers could have touched are read: those they created and those
    // stored before them that they were told they wrote to, or all of a database without
    // earlier slips.
    store::SqlTable heads, lines;
    const qint64 firstNew = before.isEmpty() ? 0 : *std::max_element(before.keyBegin(), before.keyEnd()) -
                                                       qint64(before.size()) + 1;
    db.query(QStringLiteral("SELECT num, name1 FROM seq1 WHERE num >= ?"), heads, {firstNew});
    db.query(QStringLiteral("SELECT num, hinmei FROM seq2 WHERE num >= ? ORDER BY num, gyo"), lines, {firstNew});
    QHash<qint64, QString> stored;
    for (int r = 0; r < heads.RowCount(); ++r) stored[heads.text(r, 0).toLongLong()] = heads.text(r, 1);
    QHash<qint64, QStringList> storedLines;
    for (int r = 0; r < lines.RowCount(); ++r) storedLines[lines.text(r, 0).toLongLong()] << lines.text(r, 1);

    for (auto it = created.cbegin(); it != created.cend(); ++it) {
        const qint64 num = it.key();
        // Walk the chain from the new slip; every confirmed write must be on it.
        QString at = it.value();
        int steps = 0;
        const QHash<QString, QString> chain = next.value(num);
        while (chain.contains(at) && at != QLatin1String("(deleted)") && steps <= chain.size()) {
            at = chain[at];
            ++steps;
        }
        if (steps != chain.size()) {
            ++v.lost;
            problem(QStringLiteral("slip %1: %2 confirmed writes, %3 on the chain").arg(num).arg(chain.size()).arg(steps));
        }
        if (at == QLatin1String("(deleted)")) {
            if (stored.contains(num) || storedLines.contains(num)) {
                ++v.lost;
                problem(QStringLiteral("slip %1 deleted but still stored").arg(num));
            }
        } else if (before.contains(num) && at == before.value(num)) {
            if (stored.value(num) != at) {
                ++v.lost;
                problem(QStringLiteral("slip %1 should still be %2").arg(num).arg(at));
            }
        } else {
            QStringList want;
            for (int k = 1; k <= kLines; ++k) want << lineName(at, k);
            if (stored.value(num) != at || storedLines.value(num) != want) {
                ++v.lost;
                problem(QStringLiteral("slip %1 should be %2, holds %3 %4")
                            .arg(num)
                            .arg(at, stored.value(num), storedLines.value(num).join(QLatin1Char(','))));
            }
        }
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!created.contains(it.key())) {
            ++v.stray;
            problem(QStringLiteral("slip %1 (%2) stored by nobody").arg(it.key()).arg(it.value()));
        }
    }
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        if (!created.contains(it.key())) {
            ++v.lost;
            problem(QStringLiteral("writes to slip %1, which no worker created").arg(it.key()));
        }
    }
    store::SqlTable check;
    v.integrityOk = db.query(QStringLiteral("PRAGMA integrity_check"), check) && check.text(0, 0) == QLatin1String("ok");
    store::SqlTable orphans, counter;
    db.query(QStringLiteral("SELECT COUNT(*) FROM seq2 WHERE num NOT IN (SELECT num FROM seq1)"), orphans);
    db.query(QStringLiteral("SELECT (SELECT MAX(id) FROM seq_bangou) > IFNULL((SELECT MAX(num) FROM seq1), 0)"), counter);
    if (orphans.text(0, 0) != QLatin1String("0") || counter.text(0, 0) != QLatin1String("1")) {
        v.integrityOk = false;
        problem(QStringLiteral("orphan lines %1, counter above the numbers %2").arg(orphans.text(0, 0), counter.text(0, 0)));
    }
    return v;
}

// Slips written by the workers that are not whole: a header without exactly its own lines, or
// lines without a header. A killed worker may leave a write unconfirmed, never half done.
inline QStringList halfWritten(store::Database& db) {
    QStringList bad;
    store::SqlTable t;
    db.query(QStringLiteral("SELECT h.num, h.name1, (SELECT group_concat(hinmei, ',') FROM (SELECT hinmei FROM seq2 "
                            "WHERE num = h.num ORDER BY gyo)) FROM seq1 h"),
             t);
    for (int r = 0; r < t.RowCount(); ++r) {
        QStringList want;
        for (int k = 1; k <= kLines; ++k) want << lineName(t.text(r, 1), k);
        if (t.text(r, 2) != want.join(QLatin1Char(',')))
            bad << QStringLiteral("slip %1 (%2): %3").arg(t.text(r, 0), t.text(r, 1), t.text(r, 2));
    }
    db.query(QStringLiteral("SELECT DISTINCT num FROM seq2 WHERE num NOT IN (SELECT num FROM seq1)"), t);
    for (int r = 0; r < t.RowCount(); ++r) bad << QStringLiteral("lines of %1 without a header").arg(t.text(r, 0));
    return bad;
}

}  // namespace workload
