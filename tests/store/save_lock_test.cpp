#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/keyfile.h"

#include "store/save_lock.h"
#include "temp_folder.h"

using store::SaveLock;
using testsupport::TempFolder;

namespace {

// Sets both time stamps of the entry `seconds` into the past.
void ageBy(const QString& path, int seconds) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct timespec times[2] = {now, now};
    times[0].tv_sec -= seconds;
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct Counts {
    int beeps = 0;
    QList<bool> waits;
};

// A lock with a short wait, so that the tests stay quick.
std::unique_ptr<SaveLock> quickLock(const QString& folder, Counts& counts, int retries = 5) {
    auto lock = std::make_unique<SaveLock>(folder, retries, 2);
    lock->setBeepHook([&counts]() { ++counts.beeps; });
    lock->setWaitHook([&counts](bool waiting) { counts.waits << waiting; });
    return lock;
}

bool isDir(const QString& p) { return QFileInfo(p).isDir(); }

// The id of a process that has ended.
qint64 endedPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return qint64(child);
}

// A lock folder as some holder leaves it, with the owner lines given (none: no owner file).
void makeLock(const TempFolder& t, const QList<QPair<QString, QString>>& owner) {
    ASSERT_TRUE(QDir(t.path()).mkdir("__BUSY__"));
    if (!owner.isEmpty()) {
        ASSERT_TRUE(keyfile::write(t.file("__BUSY__"), SaveLock::kOwnerFile, owner));
    }
}

}  // namespace

TEST(SaveLock, DefaultsOfTheSharedProtocol) {
    EXPECT_EQ(SaveLock::kDefaultRetries, 344);
    EXPECT_EQ(SaveLock::kDefaultPauseMs, 34);
    EXPECT_EQ(SaveLock::kAbandonedSeconds, 10);
    TempFolder t;
    SaveLock lock(t.path());
    EXPECT_EQ(lock.folderPath(), t.file("__BUSY__"));
}

TEST(SaveLock, FreeLockIsTakenAtOnceAndRemovedAfterwards) {
    TempFolder t;
    Counts c;
    auto lock = quickLock(t.path(), c);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::Taken);
    EXPECT_TRUE(lock->held());
    EXPECT_TRUE(isDir(t.file("__BUSY__")));
    EXPECT_TRUE(c.waits.isEmpty());  // no wait at all
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::Removed);
    EXPECT_FALSE(lock->held());
    EXPECT_FALSE(QFileInfo::exists(t.file("__BUSY__")));
    EXPECT_EQ(c.beeps, 0);
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::NotHeld);
}

TEST(SaveLock, SecondLockerTimesOut) {
    TempFolder t;
    Counts a, b;
    auto first = quickLock(t.path(), a);
    auto second = quickLock(t.path(), b);
    ASSERT_EQ(first->take(), SaveLock::TakeResult::Taken);
    EXPECT_EQ(second->take(), SaveLock::TakeResult::TimedOut);
    EXPECT_FALSE(second->held());
    EXPECT_EQ(b.waits, QList<bool>({true, false}));  // hourglass shown, then restored
    EXPECT_EQ(second->release(), SaveLock::ReleaseResult::NotHeld);
    EXPECT_TRUE(isDir(t.file("__BUSY__")));  // the holder's lock untouched
    EXPECT_EQ(first->release(), SaveLock::ReleaseResult::Removed);
    // Free again: the second one gets it.
    EXPECT_EQ(second->take(), SaveLock::TakeResult::Taken);
}

TEST(SaveLock, LockFreedDuringTheWaitIsTaken) {
    TempFolder t;
    Counts a, b;
    auto first = quickLock(t.path(), a);
    ASSERT_EQ(first->take(), SaveLock::TakeResult::Taken);
    SaveLock second(t.path(), 200, 5);
    second.setWaitHook([&first](bool waiting) {
        if (waiting) first->release();  // the other save ends while we wait
    });
    EXPECT_EQ(second.take(), SaveLock::TakeResult::Taken);
    EXPECT_TRUE(second.held());
}

TEST(SaveLock, StaleFolderIsTakenOver) {
    TempFolder t;
    ASSERT_TRUE(QDir(t.path()).mkdir("__BUSY__"));
    ageBy(t.file("__BUSY__"), 11);
    EXPECT_TRUE(SaveLock::DEAD_LOCK_CHK(t.path()));
    Counts c;
    auto lock = quickLock(t.path(), c, 3);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::TakenOver);
    EXPECT_TRUE(lock->held());
    EXPECT_EQ(c.waits, QList<bool>({true, false}));
    // Renewed, so that others wait for it again.
    EXPECT_FALSE(SaveLock::DEAD_LOCK_CHK(t.path()));
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::Removed);
    EXPECT_FALSE(QFileInfo::exists(t.file("__BUSY__")));
    EXPECT_EQ(c.beeps, 0);
}

TEST(SaveLock, YoungFolderIsNotTakenOver) {
    TempFolder t;
    ASSERT_TRUE(QDir(t.path()).mkdir("__BUSY__"));
    ageBy(t.file("__BUSY__"), 9);
    EXPECT_FALSE(SaveLock::DEAD_LOCK_CHK(t.path()));
    Counts c;
    auto lock = quickLock(t.path(), c);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::TimedOut);
    EXPECT_TRUE(isDir(t.file("__BUSY__")));
}

TEST(SaveLock, DeadLockCheckAge) {
    TempFolder t;
    EXPECT_FALSE(SaveLock::DEAD_LOCK_CHK(t.path()));
    ASSERT_TRUE(QDir(t.path()).mkdir("__BUSY__"));
    EXPECT_FALSE(SaveLock::DEAD_LOCK_CHK(t.path()));
    ageBy(t.file("__BUSY__"), 10);  // exactly ten seconds counts
    EXPECT_TRUE(SaveLock::DEAD_LOCK_CHK(t.path()));
    EXPECT_FALSE(SaveLock::DEAD_LOCK_CHK(t.file("elsewhere")));
}

TEST(SaveLock, ReleaseLeavesAFolderReplacedBySomeoneElse) {
    TempFolder t;
    Counts c;
    auto lock = quickLock(t.path(), c);
    ASSERT_EQ(lock->take(), SaveLock::TakeResult::Taken);
    // Another installation found it abandoned, removed it and made its own.
    ASSERT_TRUE(QDir(t.file("__BUSY__")).removeRecursively());
    QThread::msleep(20);  // time stamps advance in clock ticks
    ASSERT_TRUE(QDir(t.path()).mkdir("__BUSY__"));
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::NotOurs);
    EXPECT_TRUE(isDir(t.file("__BUSY__")));
    EXPECT_EQ(c.beeps, 1);
    EXPECT_FALSE(lock->held());
}

TEST(SaveLock, ReleaseLeavesAFolderTakenOverBySomeoneElse) {
    TempFolder t;
    Counts c;
    auto lock = quickLock(t.path(), c);
    ASSERT_EQ(lock->take(), SaveLock::TakeResult::Taken);
    // Our save took too long: another installation takes the lock over as it stands.
    ageBy(t.file("__BUSY__"), 11);
    Counts o;
    auto other = quickLock(t.path(), o, 1);
    ASSERT_EQ(other->take(), SaveLock::TakeResult::TakenOver);
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::NotOurs);
    EXPECT_TRUE(isDir(t.file("__BUSY__")));
    EXPECT_EQ(c.beeps, 1);
    EXPECT_EQ(other->release(), SaveLock::ReleaseResult::Removed);
    EXPECT_EQ(o.beeps, 0);
}

TEST(SaveLock, FolderRemovedByHandBeeps) {
    TempFolder t;
    Counts c;
    auto lock = quickLock(t.path(), c);
    ASSERT_EQ(lock->take(), SaveLock::TakeResult::Taken);
    ASSERT_TRUE(QDir(t.file("__BUSY__")).removeRecursively());
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::Missing);
    EXPECT_EQ(c.beeps, 1);
    EXPECT_FALSE(lock->held());
}

TEST(SaveLock, DestructionReleasesAHeldLock) {
    TempFolder t;
    {
        Counts c;
        auto lock = quickLock(t.path(), c);
        ASSERT_EQ(lock->take(), SaveLock::TakeResult::Taken);
        lock->setBeepHook(nullptr);
        lock->setWaitHook(nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(t.file("__BUSY__")));
}

TEST(SaveLock, MissingDatabaseFolderTimesOut) {
    TempFolder t;
    Counts c;
    auto lock = quickLock(t.file("gone"), c);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::TimedOut);
    EXPECT_FALSE(lock->held());
}

TEST(SaveLock, OwnerIsWrittenIntoTheLockFolder) {
    TempFolder t;
    Counts c;
    auto lock = quickLock(t.path(), c);
    ASSERT_EQ(lock->take(), SaveLock::TakeResult::Taken);
    const QStringList lines = files::readLines(t.file("__BUSY__/OWNER.ixi"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "[HOST]=" + QSysInfo::machineHostName());
    EXPECT_EQ(lines[1], "[PID]=" + QString::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(lines[2].startsWith("[START]=") && lines[2].size() > 8) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("[TOKEN]=") && lines[3].size() > 8) << lines[3].toStdString();
    const store::LockOwner owner = SaveLock::readOwner(t.file("__BUSY__"));
    const store::LockOwner self = SaveLock::currentProcess();
    EXPECT_EQ(owner.host, self.host);
    EXPECT_EQ(owner.pid, self.pid);
    EXPECT_EQ(owner.start, self.start);
    EXPECT_FALSE(SaveLock::ownerHasEnded(owner));
    EXPECT_EQ(QDir(t.file("__BUSY__")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"OWNER.ixi"});
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::Removed);
    EXPECT_FALSE(QFileInfo::exists(t.file("__BUSY__")));
    EXPECT_EQ(c.beeps, 0);
}

// Who left the lock decides how long a save waits for it: an ended process of this machine at
// once, anyone else (another machine, a live process, an installation that writes no owner)
// only by the age rule.
TEST(SaveLock, OwnerDecidesWhenALockIsTakenOver) {
    const QString host = QSysInfo::machineHostName();
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QString selfStart = SaveLock::currentProcess().start;
    const QString ended = QString::number(endedPid());
    using R = SaveLock::TakeResult;
    struct Case {
        const char* what;
        QList<QPair<QString, QString>> owner;
        int ageSeconds;
        R expected;
        bool waited;
    } cases[] = {
        {"ended process here", {{"[HOST]=", host}, {"[PID]=", ended}, {"[START]=", "1"}}, 0, R::TakenOver, false},
        {"ended process here, no start", {{"[HOST]=", host}, {"[PID]=", ended}}, 0, R::TakenOver, false},
        {"id taken by a later process", {{"[HOST]=", host}, {"[PID]=", self}, {"[START]=", selfStart + "9"}}, 0,
         R::TakenOver, false},
        {"live process here", {{"[HOST]=", host}, {"[PID]=", self}, {"[START]=", selfStart}}, 0, R::TimedOut, true},
        {"live process here, old lock", {{"[HOST]=", host}, {"[PID]=", self}, {"[START]=", selfStart}}, 11,
         R::TakenOver, true},
        {"ended process elsewhere", {{"[HOST]=", host + "-other"}, {"[PID]=", ended}}, 0, R::TimedOut, true},
        {"ended process elsewhere, old lock", {{"[HOST]=", host + "-other"}, {"[PID]=", ended}}, 11, R::TakenOver, true},
        {"no owner file", {}, 0, R::TimedOut, true},
        {"owner without a process id", {{"[HOST]=", host}, {"[PID]=", "x"}}, 0, R::TimedOut, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder t;
        makeLock(t, k.owner);
        if (k.ageSeconds) ageBy(t.file("__BUSY__"), k.ageSeconds);
        Counts c;
        auto lock = quickLock(t.path(), c, 3);
        EXPECT_EQ(lock->take(), k.expected);
        EXPECT_EQ(c.waits.isEmpty(), !k.waited);
        if (k.expected == R::TimedOut) {
            // The holder's folder is left exactly as it was.
            EXPECT_EQ(SaveLock::readOwner(t.file("__BUSY__")).pid, k.owner.isEmpty() ? 0 : k.owner[1].second.toLongLong());
            continue;
        }
        // Taken over: made anew under this lock's own owner, and nothing left aside.
        EXPECT_EQ(SaveLock::readOwner(t.file("__BUSY__")).pid, QCoreApplication::applicationPid());
        EXPECT_EQ(QDir(t.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"__BUSY__"});
        EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::Removed);
        EXPECT_EQ(c.beeps, 0);
    }
}

// Runs only inside a child process started by the test below: takes the lock and waits.
TEST(SaveLockChild, TakeAndHang) {
    const QString folder = qEnvironmentVariable("ZEPH_LOCK_CHILD_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "started by ALockLeftByAKilledSaveIsTakenOverAtOnce";
    SaveLock lock(folder, 0, 1);
    ASSERT_EQ(lock.take(), SaveLock::TakeResult::Taken);
    std::printf("held\n");
    std::fflush(stdout);
    QThread::sleep(60);
}

TEST(SaveLock, ALockLeftByAKilledSaveIsTakenOverAtOnce) {
    TempFolder t;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEPH_LOCK_CHILD_FOLDER", t.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SaveLockChild.*"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("held") && child.waitForReadyRead(10000)) out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("held")) << out.toStdString();
    EXPECT_EQ(SaveLock::readOwner(t.file("__BUSY__")).pid, child.processId());

    // While the holder runs, a save waits and then times out.
    Counts c;
    auto lock = quickLock(t.path(), c, 3);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::TimedOut);

    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(isDir(t.file("__BUSY__")));
    // With the default wait, a save no longer stalls: the lock is taken at the first attempt.
    SaveLock next(t.path());
    next.setBeepHook([] {});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(next.take(), SaveLock::TakeResult::TakenOver);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(next.release(), SaveLock::ReleaseResult::Removed);
    EXPECT_FALSE(QFileInfo::exists(t.file("__BUSY__")));
}

// Several waiting savers find the same ended owner at once: exactly one wins the lock.
TEST(SaveLock, OneOfManyTakersWinsALeftLock) {
    TempFolder t;
    makeLock(t, {{"[HOST]=", QSysInfo::machineHostName()}, {"[PID]=", QString::number(endedPid())}});
    constexpr int kTakers = 6;
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    for (int i = 0; i < kTakers; ++i) {
        takers.emplace_back([&] {
            SaveLock lock(t.path(), 0, 1);
            lock.setBeepHook([] {});
            if (lock.take() != SaveLock::TakeResult::TimedOut) {
                ++taken;
                QThread::msleep(100);  // holds it while the others try
                lock.release();
            }
        });
    }
    for (auto& th : takers) th.join();
    EXPECT_EQ(taken.load(), 1);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}
