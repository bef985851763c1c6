// Four installations working on one copy of the 10-year book at once (four processes: new
// slips, re-saves and deletes of the newest slips, as the concurrency test does), then one
// process doing the same work alone. Prints how many save presses ended with the number error
// (and had to be pressed again), the conflicts found, the time of each run and their ratio, and
// checks that nothing was lost, overwritten or numbered twice. Each process waits for the file
// as the program does on a shared database (1000 ms); a longer wait shows as a failure.
//
//   bench_slip_concurrency <book folder> [operations per process, default 40]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "../tests/slip/slip_workload.h"
#include "store/schema.h"

namespace {

constexpr int kProcesses = 4;

struct Run {
    workload::Counts counts;
    double seconds = 0;
    bool ok = true;
};

Run runProcesses(const QString& program, const QString& db, const QString& prefix, int processes, int ops,
                 QStringList& logs) {
    Run run;
    QList<QProcess*> children;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < processes; ++i) {
        const QString tag = prefix + QString::number(i);
        logs << QFileInfo(db).absoluteDir().filePath(tag + QStringLiteral(".log"));
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(program, {QStringLiteral("--worker"), db, tag, QString::number(ops), logs.last()});
        children << p;
    }
    for (QProcess* p : children) {
        p->waitForFinished(-1);
        for (const QByteArray& line : p->readAll().split('\n')) {
            if (line.startsWith("counts "))
                run.counts += workload::parseCounts(QString::fromUtf8(line.mid(7)));
            else if (!line.isEmpty())
                std::printf("  worker: %s\n", line.constData());
        }
        run.ok = run.ok && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        delete p;
    }
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    return run;
}

void print(const char* what, const Run& r) {
    const workload::Counts& n = r.counts;
    std::printf("%s\n", what);
    std::printf("  %d new slips (%d of them re-saves kept under a new number), %d re-saves, %d deletes\n", n.news,
                n.movedToNew, n.resaves, n.deletes);
    std::printf("  save presses %d, ended with the number error %d: refusal rate %.1f %%\n", n.presses, n.numberErrors,
                n.presses ? 100.0 * n.numberErrors / n.presses : 0.0);
    std::printf("  re-saves and deletes refused as changed or deleted by another process: %d\n", n.conflicts);
    std::printf("  other messages (failures): %d\n", n.otherMessages);
    std::printf("  time %.2f s\n", r.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == QLatin1String("--worker")) {
        const workload::Counts n =
            workload::runWorker(args[2], args[3], args[4].toInt(), args[5], quint32(qHash(args[3])), 1000);
        std::printf("counts %s\n", qPrintable(workload::countsLine(n)));
        return n.otherMessages == 0 ? 0 : 1;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <book folder> [operations per process]\n", argv[0]);
        return 2;
    }
    const int ops = args.size() >= 3 ? args[2].toInt() : 40;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("selvo.qdb"));
    QElapsedTimer t;
    t.start();
    if (!QFile::copy(QDir(args[1]).filePath(QStringLiteral("selvo.qdb")), db)) {
        std::fprintf(stderr, "cannot copy the book from %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("book copied in %.1f s\n", double(t.elapsed()) / 1000.0);

    // As start-up leaves it: the lookup index in place; and the slips the workers may reach
    // among the newest ones, kept for the check.
    QHash<qint64, QString> before;
    {
        store::Database d;
        if (!d.open(db, 1000, false)) return 1;
        store::SqlGateway gw(&d);
        store::ensureLookupIndexes(gw);
        store::SqlTable t0;
        d.query(QStringLiteral("SELECT num, name1 FROM seq1 ORDER BY num DESC LIMIT 200"), t0);
        for (int r = 0; r < t0.RowCount(); ++r) before[t0.text(r, 0).toLongLong()] = t0.text(r, 1);
        d.query(QStringLiteral("SELECT COUNT(*) FROM seq1"), t0);
        std::printf("%s slips stored; %d processes, %d operations each (half new slips, the rest re-saves and "
                    "deletes of the %d newest slips)\n\n",
                    qPrintable(t0.text(0, 0)), kProcesses, ops, workload::kShared);
    }

    QStringList logs;
    const Run many = runProcesses(app.applicationFilePath(), db, QStringLiteral("P"), kProcesses, ops, logs);
    print("four processes at once:", many);
    const Run one = runProcesses(app.applicationFilePath(), db, QStringLiteral("S"), 1, kProcesses * ops, logs);
    print("one process doing the same work:", one);
    std::printf("\ntime of four processes / one process: %.2f\n", one.seconds > 0 ? many.seconds / one.seconds : 0.0);

    store::Database d;
    d.open(db, 1000, false);
    const workload::Verdict v = workload::verifyWorkload(d, logs, before);
    std::printf("check: %d lost, %d overwritten, %d numbers given twice, %d stray, integrity %s\n", v.lost,
                v.overwritten, v.givenTwice, v.stray, v.integrityOk ? "ok" : "NOT ok");
    for (const QString& p : v.problems) std::printf("  %s\n", qPrintable(p));
    return many.ok && one.ok && v.lost == 0 && v.overwritten == 0 && v.givenTwice == 0 && v.integrityOk ? 0 : 1;
}
