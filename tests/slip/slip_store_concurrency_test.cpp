// Installations saving into one database file at the same time: real processes (this test
// binary started again with a filter), each with its own connection. Two saving new slips as
// fast as they can; four saving, re-saving and deleting the same slips. Nothing may be lost,
// nothing overwritten unseen and no number handed out twice.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <signal.h>

#include "child_processes.h"
#include "slip/slip_store.h"
#include "store/save_lock.h"
#include "slip_store_fixture.h"
#include "slip_workload.h"

using sliptest::day;
using sliptest::SlipStoreTest;
using sliptest::Window;

namespace {

constexpr int kSlipsPerProcess = 50;
constexpr int kLinesPerSlip = 3;
const char kDbVar[] = "ZEPH_SLIP_CHILD_DB";
const char kTagVar[] = "ZEPH_SLIP_CHILD_TAG";
const char kLogVar[] = "ZEPH_SLIP_CHILD_LOG";
const char kOpsVar[] = "ZEPH_SLIP_CHILD_OPS";
const char kUntilVar[] = "ZEPH_SLIP_CHILD_UNTIL";
// How many times the workers try the save lock again, 34 ms apart, before they give up or the age
// rule takes an abandoned lock over: far more than the program's 344, so that no save is refused
// because a loaded machine keeps another's save long, and a lock a killed worker left and nobody
// took over at once would hold the others for minutes. What is tested is what is stored.
constexpr int kPatientRetries = 6000;
constexpr int kWorkers = 4;
constexpr int kOpsPerWorker = 40;

QString slipName(const QString& tag, int i) { return tag + QStringLiteral("-%1").arg(i); }
QString lineName(const QString& tag, int i, int k) { return slipName(tag, i) + QStringLiteral("/%1").arg(k); }

// Starts this test binary once per environment, running only the tests of `filter`; waits for
// every one and returns what each printed.
QList<QByteArray> runChildren(const QString& filter, const QList<QList<QPair<QString, QString>>>& environments) {
    QList<QProcess*> children;
    for (const auto& vars : environments) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : vars) env.insert(name, value);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
        children << p;
    }
    QList<QByteArray> outputs;
    for (QProcess* p : children) {
        EXPECT_TRUE(p->waitForStarted(testsupport::kChildWaitMs));
        const bool finished = p->waitForFinished(300000);
        const QByteArray out = p->readAll();
        EXPECT_TRUE(finished);
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        outputs << out;
        delete p;
    }
    return outputs;
}

}  // namespace

// Runs only inside a child process started by the test below.
TEST(SlipStoreConcurrencyChild, SaveSlips) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    const QString tag = qEnvironmentVariable(kTagVar);
    if (dbPath.isEmpty()) GTEST_SKIP() << "started by TwoProcessesSavingAtOnceLoseNothing";
    const QString folder = QFileInfo(dbPath).absolutePath();
    Window w(dbPath, folder, folder);
    w.ctx.lockRetries = kPatientRetries;
    w.ctx.lockPauseMs = store::SaveLock::kDefaultPauseMs;

    const QString saved = QStringLiteral("『 売上げ伝票 』 を登録しました。");
    const QString moved = QStringLiteral("伝票№エラー\r\n\r\n戻ります。");
    testsupport::ScriptedDialogs dlg;
    dlg.allowAll(6);
    int retries = 0;
    for (int i = 0; i < kSlipsPerProcess; ++i) {
        slip::SpeedButton11Click(w.ctx, false);
        w.header(slipName(tag, i), day(2011, 5, 1 + i % 28));
        for (int k = 1; k <= kLinesPerSlip; ++k)
            w.line(k, lineName(tag, i, k), QStringLiteral("1"), QString::number(10 * k));
        // A clash with a number the other process reserved is refused once; pressing the
        // save button again saves under the number then shown, as a user would.
        int attempts = 0;
        while (!slip::SpeedButton5Click(w.ctx)) {
            ++retries;
            ASSERT_LT(++attempts, 50) << "slip " << i << " could not be saved";
        }
    }
    for (const QString& m : dlg.messages()) EXPECT_TRUE(m == saved || m == moved) << m.toStdString();
    std::printf("[ child %s ] %d slips saved, %d presses repeated after a number clash\n", qPrintable(tag),
                kSlipsPerProcess, retries);
}

TEST_F(SlipStoreTest, TwoProcessesSavingAtOnceLoseNothing) {
    const QStringList tags{QStringLiteral("A"), QStringLiteral("B")};
    QList<QList<QPair<QString, QString>>> envs;
    for (const QString& tag : tags) envs.append({{QLatin1String(kDbVar), path}, {QLatin1String(kTagVar), tag}});
    for (const QByteArray& out : runChildren(QStringLiteral("SlipStoreConcurrencyChild.SaveSlips"), envs))
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("[ child")) std::printf("%s\n", line.constData());

    EXPECT_EQ(count("seq1"), 2 * kSlipsPerProcess);
    EXPECT_EQ(count("seq2"), 2 * kSlipsPerProcess * kLinesPerSlip);
    store::SqlTable t;
    ASSERT_TRUE(win->db.query(QStringLiteral("SELECT num, name1 FROM seq1 ORDER BY num"), t));
    QSet<QString> names;
    QSet<qint64> numbers;
    for (int r = 0; r < t.RowCount(); ++r) {
        names.insert(t.text(r, 1));
        numbers.insert(t.text(r, 0).toLongLong());
    }
    EXPECT_EQ(numbers.size(), 2 * kSlipsPerProcess);
    for (const QString& tag : tags) {
        for (int i = 0; i < kSlipsPerProcess; ++i) {
            const QString name = slipName(tag, i);
            ASSERT_TRUE(names.contains(name)) << name.toStdString();
            // Each slip kept exactly its own lines, in order.
            store::SqlTable lines;
            ASSERT_TRUE(win->db.query(QStringLiteral("SELECT l.hinmei, l.gyo FROM seq2 l JOIN seq1 h ON h.num = l.num "
                                                     "WHERE h.name1 = ? ORDER BY l.gyo"),
                                      lines, {name}));
            ASSERT_EQ(lines.RowCount(), kLinesPerSlip) << name.toStdString();
            for (int k = 1; k <= kLinesPerSlip; ++k)
                EXPECT_EQ(lines.text(k - 1, 0), lineName(tag, i, k));
        }
    }
    // The counter stands above every stored number; no lock is left behind.
    EXPECT_GT(nextNumber(), scalar("SELECT MAX(num) FROM seq1").toLongLong());
    EXPECT_FALSE(lockFolderExists());
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT id) FROM seq2").toLongLong(), count("seq2"));
}


// Runs only inside a child process started by the test below.
TEST(SlipStoreConcurrencyChild, Workload) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    const QString logPath = qEnvironmentVariable(kLogVar);
    if (dbPath.isEmpty() || logPath.isEmpty()) GTEST_SKIP() << "started by FourProcessesSavingResavingAndDeletingLoseNothing";
    const QString tag = qEnvironmentVariable(kTagVar);
    // Longer than the program's 1000 ms: on a loaded test machine a commit may hold the file
    // longer, and what is tested here is what is stored, not how long a statement waits.
    const workload::Counts n = workload::runWorker(dbPath, tag, qEnvironmentVariableIntValue(kOpsVar), logPath,
                                                   quint32(qHash(tag)), 10000, kPatientRetries, qEnvironmentVariable(kUntilVar));
    std::printf("[ counts ] %s\n", qPrintable(workload::countsLine(n)));
    EXPECT_EQ(n.otherMessages, 0);
}

TEST_F(SlipStoreTest, FourProcessesSavingResavingAndDeletingLoseNothing) {
    QStringList logs;
    QList<QList<QPair<QString, QString>>> envs;
    for (int i = 0; i < kWorkers; ++i) {
        const QString tag = QStringLiteral("W%1").arg(i);
        logs << folder.file(tag + QStringLiteral(".log"));
        envs.append({{QLatin1String(kDbVar), path},
                     {QLatin1String(kTagVar), tag},
                     {QLatin1String(kLogVar), logs.last()},
                     {QLatin1String(kOpsVar), QString::number(kOpsPerWorker)}});
    }
    workload::Counts total;
    for (const QByteArray& out : runChildren(QStringLiteral("SlipStoreConcurrencyChild.Workload"), envs))
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("[ counts ] ")) total += workload::parseCounts(QString::fromUtf8(line.mid(11)));
    std::printf("[ workers ] %s\n", qPrintable(workload::countsLine(total)));
    std::printf("[ workers ] refusal rate %.1f %% of %d save presses\n",
                total.presses ? 100.0 * total.numberErrors / total.presses : 0.0, total.presses);
    // Every kind of write happened and no press ended in a failure.
    EXPECT_GT(total.news, 0);
    EXPECT_GT(total.resaves, 0);
    EXPECT_GT(total.deletes, 0);
    EXPECT_EQ(total.otherMessages, 0);

    const workload::Verdict v = workload::verifyWorkload(win->db, logs);
    EXPECT_EQ(v.lost, 0) << v.problems.join('\n').toStdString();
    EXPECT_EQ(v.overwritten, 0) << v.problems.join('\n').toStdString();
    EXPECT_EQ(v.givenTwice, 0) << v.problems.join('\n').toStdString();
    EXPECT_EQ(v.stray, 0) << v.problems.join('\n').toStdString();
    EXPECT_TRUE(v.integrityOk) << v.problems.join('\n').toStdString();
    EXPECT_FALSE(lockFolderExists());
    // At most one number error per new slip: the number it shows then is kept for it.
    EXPECT_LE(total.numberErrors, total.news - total.movedToNew);
}

// Three processes work while a fourth is killed at random moments, over and over, in the
// middle of whatever it does. Nothing is ever half written, the others are never refused or
// stalled by a save lock the killed one left (it is taken over at once, not after ten seconds),
// no number is given twice, and the file stays sound.
TEST_F(SlipStoreTest, ProcessesKilledWhileSavingLeaveNothingHalfWrittenAndStallNobody) {
    constexpr int kKills = 12;
    // Far beyond what the survivors take on a loaded machine, and shorter than kPatientRetries
    // pauses: a survivor held by a lock a killed one left, until the age rule frees it, does not
    // end within it.
    constexpr int kSurvivorsEndMs = 150000;
    // The survivors work on until every kill is done, however the machine's load spreads them.
    const QString killsDone = folder.file(QStringLiteral("kills-done"));
    QStringList logs;
    QList<QProcess*> workers;
    auto start = [&](const QString& tag, int ops, const QString& until = QString()) {
        logs << folder.file(tag + QStringLiteral(".log"));
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kDbVar), path);
        env.insert(QLatin1String(kTagVar), tag);
        env.insert(QLatin1String(kLogVar), logs.last());
        env.insert(QLatin1String(kOpsVar), QString::number(ops));
        if (!until.isEmpty()) env.insert(QLatin1String(kUntilVar), until);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SlipStoreConcurrencyChild.Workload")});
        return p;
    };
    for (int i = 0; i < 3; ++i) workers << start(QStringLiteral("S%1").arg(i), kOpsPerWorker, killsDone);
    QRandomGenerator rng(20261214);
    int killedHoldingTheLock = 0;
    for (int k = 0; k < kKills; ++k) {
        QProcess* victim = start(QStringLiteral("K%1").arg(k), 1000);
        ASSERT_TRUE(victim->waitForStarted(testsupport::kChildWaitMs));
        QThread::msleep(150 + rng.bounded(300));
        ::kill(pid_t(victim->processId()), SIGKILL);
        victim->waitForFinished(testsupport::kChildWaitMs);
        if (store::SaveLock::readOwner(folder.file(QStringLiteral("__BUSY__"))).pid == victim->processId())
            ++killedHoldingTheLock;
        delete victim;
    }
    EXPECT_TRUE(QFile(killsDone).open(QIODevice::WriteOnly));
    workload::Counts survivors;
    for (QProcess* p : workers) {
        EXPECT_TRUE(p->waitForFinished(kSurvivorsEndMs)) << "a survivor stalled behind a lock a killed one left";
        const QByteArray out = p->readAll();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("[ counts ] ")) survivors += workload::parseCounts(QString::fromUtf8(line.mid(11)));
        delete p;
    }
    // What the killed ones left beside the lock (private folders, a takeover marker) goes at the
    // next save of a process that starts.
    const QStringList besideTheLock{QStringLiteral("__BUSY__*")};
    const QStringList left = QDir(folder.path()).entryList(besideTheLock, QDir::AllEntries | QDir::NoDotAndDotDot);
    std::printf("[ killed ] %d kills, %d while holding the save lock, %lld folders left beside it; survivors: %s\n",
                kKills, killedHoldingTheLock, qlonglong(left.size()), qPrintable(workload::countsLine(survivors)));
    {
        store::SaveLock next(folder.path());
        next.setBeepHook([] {});
        EXPECT_NE(next.take(), store::SaveLock::TakeResult::TimedOut);
        EXPECT_EQ(next.release(), store::SaveLock::ReleaseResult::Removed);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(besideTheLock, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(survivors.otherMessages, 0);
    EXPECT_EQ(workload::halfWritten(win->db), QStringList());
    // Numbers the killed processes were told about are as unique as everyone else's.
    const workload::Verdict v = workload::verifyWorkload(win->db, logs);
    EXPECT_EQ(v.givenTwice, 0) << v.problems.join('\n').toStdString();
    EXPECT_TRUE(v.integrityOk) << v.problems.join('\n').toStdString();
}
