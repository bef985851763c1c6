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
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <latch>
#include <cstdio>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/keyfile.h"

#include "child_processes.h"
#include "full_disk.h"
#include "lock_stamp.h"
#include "scripted_dialogs.h"
#include "store/gateway.h"
#include "store/save_lock.h"
#include "temp_folder.h"

using store::SaveLock;
using testsupport::stampAgo;
using testsupport::startChild;
using testsupport::TempFolder;
using testsupport::waitForOutput;

namespace {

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
    stampAgo(t.file("__BUSY__"), 11);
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
    stampAgo(t.file("__BUSY__"), 9);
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
    stampAgo(t.file("__BUSY__"), 10);  // exactly ten seconds counts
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
    stampAgo(t.file("__BUSY__"), 11);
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

// A folder that cannot be written (a share mounted read-only) ends the take at once, without
// the wait; the caller's notice then names the read-only folder instead of a timeout.
TEST(SaveLock, AReadOnlyFolderEndsTheTakeWithoutWaiting) {
    testsupport::FullDisk share;
    if (!share.mounted()) GTEST_SKIP() << share.reason().toStdString();
    ASSERT_TRUE(share.makeReadOnly());
    Counts c;
    auto lock = quickLock(share.path(), c, SaveLock::kDefaultRetries);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::TimedOut);
    EXPECT_TRUE(c.waits.isEmpty());  // the waiting never began
    EXPECT_FALSE(lock->held());
    EXPECT_TRUE(share.entries().isEmpty());
    testsupport::ScriptedDialogs d;
    d.expect(QStringLiteral("登録できませんでした。\r\n\r\n"
                            "データベースのフォルダが読み取り専用のため、書き込めませんでした。"));
    store::noticeLockTimeout(share.path());
    // A writable folder whose lock is held is still waited for and said as a time-out.
    d.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
    TempFolder t;
    store::noticeLockTimeout(t.path());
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
        if (k.ageSeconds) stampAgo(t.file("__BUSY__"), k.ageSeconds);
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
    ASSERT_TRUE(child.waitForStarted(testsupport::kChildWaitMs));
    QByteArray out;
    ASSERT_TRUE(waitForOutput(child, out, "held")) << out.toStdString();
    EXPECT_EQ(SaveLock::readOwner(t.file("__BUSY__")).pid, child.processId());

    // While the holder runs, a save waits and then times out.
    Counts c;
    auto lock = quickLock(t.path(), c, 3);
    EXPECT_EQ(lock->take(), SaveLock::TakeResult::TimedOut);

    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_TRUE(isDir(t.file("__BUSY__")));
    // With the default wait, a save no longer stalls: the lock is taken at the first attempt,
    // before any waiting begins.
    SaveLock next(t.path());
    next.setBeepHook([] {});
    QList<bool> waits;
    next.setWaitHook([&waits](bool waiting) { waits << waiting; });
    EXPECT_EQ(next.take(), SaveLock::TakeResult::TakenOver);
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_EQ(next.release(), SaveLock::ReleaseResult::Removed);
    EXPECT_FALSE(QFileInfo::exists(t.file("__BUSY__")));
}

// Several waiting savers find the same ended owner at once: exactly one wins the lock.
TEST(SaveLock, OneOfManyTakersWinsALeftLock) {
    TempFolder t;
    makeLock(t, {{"[HOST]=", QSysInfo::machineHostName()}, {"[PID]=", QString::number(endedPid())}});
    constexpr int kTakers = 6;
    std::atomic<int> taken{0};
    // The winner holds it until every taker has tried.
    std::latch tried(kTakers);
    std::vector<std::thread> takers;
    for (int i = 0; i < kTakers; ++i) {
        takers.emplace_back([&] {
            SaveLock lock(t.path(), 0, 1);
            lock.setBeepHook([] {});
            const bool won = lock.take() != SaveLock::TakeResult::TimedOut;
            if (won) ++taken;
            tried.arrive_and_wait();
            if (won) lock.release();
        });
    }
    for (auto& th : takers) th.join();
    EXPECT_EQ(taken.load(), 1);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

namespace {

using Step = SaveLock::Step;

const char* stepName(Step s) {
    switch (s) {
    case Step::FolderStaged: return "FolderStaged";
    case Step::OwnerStaged: return "OwnerStaged";
    case Step::Placed: return "Placed";
    case Step::Judged: return "Judged";
    case Step::MovedAside: return "MovedAside";
    case Step::Removed: return "Removed";
    }
    return "";
}

QStringList entries(const QString& folder) {
    QStringList list = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
    list.sort();
    return list;
}

// What a save killed earlier leaves for the next one.
enum class Left { Nothing, Lock, LockAndMarker };

void makeLeft(const TempFolder& t, Left left) {
    const QList<QPair<QString, QString>> ended = {
        {"[HOST]=", QSysInfo::machineHostName()}, {"[PID]=", QString::number(endedPid())}, {"[START]=", "1"}};
    if (left != Left::Nothing) makeLock(t, ended);
    if (left == Left::LockAndMarker) {
        ASSERT_TRUE(QDir(t.path()).mkdir("__BUSY__.takeover"));
        ASSERT_TRUE(keyfile::write(t.file("__BUSY__.takeover"), SaveLock::kOwnerFile, ended));
    }
}

}  // namespace

// Runs only inside a child process started by the test below: takes (and releases) the lock
// and stops for good at the step named.
TEST(SaveLockChild, StopAtStep) {
    const QString folder = qEnvironmentVariable("ZEPH_LOCK_CHILD_FOLDER");
    const QStringList stop = qEnvironmentVariable("ZEPH_LOCK_CHILD_STOP").split(':');
    if (folder.isEmpty() || stop.size() != 2) GTEST_SKIP() << "started by AProcessKilledAtAnyStepStallsNobody";
    SaveLock lock(folder, 0, 1);
    lock.setBeepHook([] {});
    const QString target = stop[1] == "marker" ? lock.markerPath() : lock.folderPath();
    lock.setStepHook([&](Step s, const QString& at) {
        if (at != target || stop[0] != stepName(s)) return;
        std::printf("stopped\n");
        std::fflush(stdout);
        QThread::sleep(60);
    });
    const SaveLock::TakeResult r = lock.take();
    if (qEnvironmentVariableIsSet("ZEPH_LOCK_CHILD_RELEASE")) lock.release();
    std::printf("done %d\n", int(r));
    std::fflush(stdout);
}

// A save killed between any two steps of taking, taking over or freeing the lock leaves nothing
// that makes the next save wait: it gets the lock at its first attempt, and whatever the killed
// one left beside the lock is cleared.
TEST(SaveLock, AProcessKilledAtAnyStepStallsNobody) {
    using R = SaveLock::TakeResult;
    struct Case {
        const char* what;
        Left left;
        const char* stop;
        bool release;
        R next;
    } cases[] = {
        {"lock folder staged", Left::Nothing, "FolderStaged:lock", false, R::Taken},
        {"lock owner staged", Left::Nothing, "OwnerStaged:lock", false, R::Taken},
        {"lock placed", Left::Nothing, "Placed:lock", false, R::TakenOver},
        {"lock moved aside on release", Left::Nothing, "MovedAside:lock", true, R::Taken},
        {"lock removed on release", Left::Nothing, "Removed:lock", true, R::Taken},
        {"marker folder staged", Left::Lock, "FolderStaged:marker", false, R::TakenOver},
        {"marker owner staged", Left::Lock, "OwnerStaged:marker", false, R::TakenOver},
        {"marker placed", Left::Lock, "Placed:marker", false, R::TakenOver},
        {"left lock judged", Left::Lock, "Judged:lock", false, R::TakenOver},
        {"left lock moved aside", Left::Lock, "MovedAside:lock", false, R::Taken},
        {"left lock removed", Left::Lock, "Removed:lock", false, R::Taken},
        {"marker moved aside on release", Left::Lock, "MovedAside:marker", false, R::Taken},
        {"new lock staged after the takeover", Left::Lock, "FolderStaged:lock", false, R::Taken},
        {"ended marker judged", Left::LockAndMarker, "Judged:marker", false, R::TakenOver},
        {"ended marker moved aside", Left::LockAndMarker, "MovedAside:marker", false, R::TakenOver},
        {"ended marker removed", Left::LockAndMarker, "Removed:marker", false, R::TakenOver},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder t;
        makeLeft(t, k.left);
        QList<QPair<QString, QString>> vars{{"ZEPH_LOCK_CHILD_FOLDER", t.path()}, {"ZEPH_LOCK_CHILD_STOP", k.stop}};
        if (k.release) vars.append(qMakePair(QStringLiteral("ZEPH_LOCK_CHILD_RELEASE"), QStringLiteral("1")));
        auto child = startChild("SaveLockChild.StopAtStep", vars);
        ASSERT_TRUE(child->waitForStarted(testsupport::kChildWaitMs));
        QByteArray out;
        ASSERT_TRUE(waitForOutput(*child, out, "stopped")) << out.toStdString();
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(testsupport::kChildWaitMs));

        // With the default wait of 344 pauses, taken at the first attempt: nothing waited for.
        SaveLock next(t.path());
        Counts c;
        next.setBeepHook([&c] { ++c.beeps; });
        next.setWaitHook([&c](bool waiting) { c.waits << waiting; });
        EXPECT_EQ(next.take(), k.next);
        EXPECT_TRUE(c.waits.isEmpty());
        EXPECT_EQ(SaveLock::readOwner(t.file("__BUSY__")).pid, QCoreApplication::applicationPid());
        EXPECT_EQ(entries(t.path()), QStringList{"__BUSY__"});
        EXPECT_EQ(next.release(), SaveLock::ReleaseResult::Removed);
        EXPECT_EQ(entries(t.path()), QStringList());
        EXPECT_EQ(c.beeps, 0);
    }
}

// Two takers judge the same marker left by an ended taker; the first clears it and makes its
// own before the second moves "the marker" aside: the second finds it is not the one it judged,
// puts it back and keeps out.
TEST(SaveLock, ASecondJudgeOfAnEndedMarkerLeavesTheFreshOneAlone) {
    TempFolder t;
    makeLeft(t, Left::LockAndMarker);
    SaveLock first(t.path(), 0, 1), second(t.path(), 0, 1);
    std::binary_semaphore secondJudged{0}, secondGo{0}, firstPlaced{0}, firstGo{0};
    second.setStepHook([&](Step s, const QString& at) {
        if (s == Step::Judged && at == second.markerPath()) {
            secondJudged.release();
            secondGo.acquire();
        }
    });
    first.setStepHook([&](Step s, const QString& at) {
        if (s == Step::Placed && at == first.markerPath()) {
            firstPlaced.release();
            firstGo.acquire();
        }
    });
    SaveLock::TakeResult firstResult{}, secondResult{};
    std::thread secondTaker([&] { secondResult = second.take(); });
    secondJudged.acquire();
    std::thread firstTaker([&] { firstResult = first.take(); });
    firstPlaced.acquire();
    const store::LockOwner fresh = SaveLock::readOwner(first.markerPath());
    ASSERT_EQ(fresh.pid, QCoreApplication::applicationPid());
    secondGo.release();
    secondTaker.join();
    EXPECT_EQ(secondResult, SaveLock::TakeResult::TimedOut);
    EXPECT_EQ(SaveLock::readOwner(first.markerPath()), fresh);
    EXPECT_EQ(entries(t.path()), QStringList({"__BUSY__", "__BUSY__.takeover"}));
    firstGo.release();
    firstTaker.join();
    EXPECT_EQ(firstResult, SaveLock::TakeResult::TakenOver);
    EXPECT_EQ(entries(t.path()), QStringList{"__BUSY__"});
    EXPECT_EQ(first.release(), SaveLock::ReleaseResult::Removed);
}

// Runs only inside a child process started by the test below: three threads wait for the
// start signal, then take the lock, each noting in the check folder that it is inside.
TEST(SaveLockChild, RaceForALeftLock) {
    const QString folder = qEnvironmentVariable("ZEPH_LOCK_CHILD_FOLDER");
    const QString check = qEnvironmentVariable("ZEPH_LOCK_CHILD_CHECK");
    if (folder.isEmpty() || check.isEmpty()) GTEST_SKIP() << "started by TakersRacingForALeftLockNeverBothHoldIt";
    std::printf("ready\n");
    std::fflush(stdout);
    const QByteArray go = QFile::encodeName(QDir(check).filePath("go"));
    const QByteArray inside = QFile::encodeName(QDir(check).filePath("inside"));
    std::atomic<int> overlaps{0}, takenOver{0}, timedOut{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            while (::access(go.constData(), F_OK) != 0) ::usleep(200);
            // Waits as long as the others need, on any machine: a time-out here would only be the
            // machine's slowness, and what is tested is that no two hold it.
            SaveLock lock(folder, 60000, 1);
            lock.setBeepHook([] {});
            const SaveLock::TakeResult r = lock.take();
            if (r == SaveLock::TakeResult::TimedOut) {
                ++timedOut;
                return;
            }
            if (r == SaveLock::TakeResult::TakenOver) ++takenOver;
            const int fd = ::open(inside.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
            if (fd < 0) {
                ++overlaps;
            } else {
                ::usleep(2000);
                ::close(fd);
                ::unlink(inside.constData());
            }
            if (lock.release() != SaveLock::ReleaseResult::Removed) ++overlaps;
        });
    }
    for (auto& th : threads) th.join();
    std::printf("overlaps %d takenover %d timedout %d\n", overlaps.load(), takenOver.load(), timedOut.load());
}

// Many takers in several processes find a lock and a takeover marker both left by ended
// processes: exactly one takes the lock over, and no two ever hold it at once.
TEST(SaveLock, TakersRacingForALeftLockNeverBothHoldIt) {
    constexpr int kRounds = 5, kProcesses = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TempFolder t, check;
        makeLeft(t, Left::LockAndMarker);
        testsupport::ChildGroup group;
        group.start(kProcesses, "SaveLockChild.RaceForALeftLock",
                    {{"ZEPH_LOCK_CHILD_FOLDER", t.path()}, {"ZEPH_LOCK_CHILD_CHECK", check.path()}});
        ASSERT_FALSE(HasFatalFailure());
        group.go(check.file("go"));
        int overlaps = 0, takenOver = 0, timedOut = 0;
        for (size_t i = 0; i < kProcesses; ++i) {
            const QByteArray& out = group.finish(i);
            const qsizetype at = out.indexOf("overlaps ");
            ASSERT_GE(at, 0) << out.toStdString();
            int o = 0, over = 0, timed = 0;
            ASSERT_EQ(std::sscanf(out.constData() + at, "overlaps %d takenover %d timedout %d", &o, &over, &timed), 3);
            overlaps += o;
            takenOver += over;
            timedOut += timed;
        }
        // Everyone got it in turn; the left lock was taken over once.
        EXPECT_EQ(overlaps, 0);
        EXPECT_EQ(takenOver, 1);
        EXPECT_EQ(timedOut, 0);
        EXPECT_EQ(entries(t.path()), QStringList());
    }
}

// Private folders beside the lock are cleared once the process they name has ended on this
// machine; those of live processes, of other machines and of other locks are left alone.
TEST(SaveLock, LeftoversOfEndedProcessesAreCleared) {
    TempFolder t;
    const QString host = QSysInfo::machineHostName();
    const QString ended = QString::number(endedPid());
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QString selfStart = SaveLock::currentProcess().start;
    struct Leftover {
        QString name;
        bool withOwner;
        bool cleared;
    } leftovers[] = {
        {"__BUSY__.new." + ended + ".1.5-6-7." + host, false, true},
        {"__BUSY__.new." + ended + ".1.5-6-8." + host, true, true},
        {"__BUSY__.stale." + ended + ".1.5-6-9." + host, true, true},
        {"__BUSY__.new." + self + "." + selfStart + "9.5-6-7." + host, true, true},  // the id reused
        {"__BUSY__.new." + self + "." + selfStart + ".5-6-7." + host, true, false},  // this process
        {"__BUSY__.new." + ended + ".1.5-6-7." + host + "-other", true, false},
        {"__BUSY__.stale.x.1.5-6-7." + host, true, false},
        {"__BHN_BUSY__.new." + ended + ".1.5-6-7." + host, true, false},
    };
    for (const Leftover& l : leftovers) {
        ASSERT_TRUE(QDir(t.path()).mkdir(l.name));
        if (l.withOwner)
            ASSERT_TRUE(keyfile::write(t.file(l.name), SaveLock::kOwnerFile, {{"[HOST]=", host}, {"[PID]=", ended}}));
    }
    Counts c;
    auto lock = quickLock(t.path(), c);
    ASSERT_EQ(lock->take(), SaveLock::TakeResult::Taken);
    EXPECT_EQ(lock->release(), SaveLock::ReleaseResult::Removed);
    QStringList kept;
    for (const Leftover& l : leftovers)
        if (!l.cleared) kept << l.name;
    kept.sort();
    EXPECT_EQ(entries(t.path()), kept);
}

// Runs only inside a child process started by the test below: once the start file exists,
// saves as a PC does, with the wait of the shared protocol, holding the lock for a moment.
TEST(SaveLockChild, SaveBehindALockOfAnotherPc) {
    const QString folder = qEnvironmentVariable("ZEPH_LOCK_CHILD_FOLDER");
    const QString check = qEnvironmentVariable("ZEPH_LOCK_CHILD_SAVES");
    if (folder.isEmpty() || check.isEmpty()) GTEST_SKIP() << "started by WaitersBehindAnAbandonedLockOfAnotherPcAllSave";
    std::printf("ready\n");
    std::fflush(stdout);
    const QByteArray go = QFile::encodeName(QDir(check).filePath("go"));
    const QByteArray inside = QFile::encodeName(QDir(check).filePath("inside"));
    while (::access(go.constData(), F_OK) != 0) ::usleep(200);
    SaveLock lock(folder);
    lock.setBeepHook([] {});
    const SaveLock::TakeResult r = lock.take();
    int overlaps = 0;
    if (r != SaveLock::TakeResult::TimedOut) {
        const int fd = ::open(inside.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0) ++overlaps;
        // A save long enough that the others finish their wait while it still holds the lock.
        QThread::msleep(200);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(inside.constData());
        }
        if (lock.release() != SaveLock::ReleaseResult::Removed) ++overlaps;
    }
    const char* result = r == SaveLock::TakeResult::TimedOut ? "timedout" : r == SaveLock::TakeResult::TakenOver ? "takenover" : "taken";
    std::printf("result %s overlaps %d\n", result, overlaps);
}

// Another PC died while saving: its lock carries its host name. Four PCs wait for it through
// the whole wait; one takes it over, and the three others wait on for that one instead of
// timing out, so that all four save, one after another.
TEST(SaveLock, WaitersBehindAnAbandonedLockOfAnotherPcAllSave) {
    TempFolder t, saves;
    makeLock(t, {{"[HOST]=", QSysInfo::machineHostName() + "-another-pc"}, {"[PID]=", "4242"}, {"[TOKEN]=", "1-2-3"}});
    constexpr int kProcesses = 4;
    testsupport::ChildGroup group;
    group.start(kProcesses, "SaveLockChild.SaveBehindALockOfAnotherPc",
                {{"ZEPH_LOCK_CHILD_FOLDER", t.path()}, {"ZEPH_LOCK_CHILD_SAVES", saves.path()}});
    ASSERT_FALSE(HasFatalFailure());
    group.go(saves.file("go"));
    QStringList results;
    for (size_t i = 0; i < kProcesses; ++i) {
        const QByteArray& out = group.finish(i);
        const qsizetype at = out.indexOf("result ");
        ASSERT_GE(at, 0) << out.toStdString();
        results << QString::fromLatin1(out.mid(at, out.indexOf('\n', at) - at));
    }
    // The one that cleared the abandoned lock may lose the fresh name to a waiter still in its
    // wait; it then waits on as well, so either one lock was taken over or none.
    EXPECT_EQ(results.filter("result taken overlaps 0").size() + results.filter("result takenover overlaps 0").size(),
              kProcesses)
        << results.join(" / ").toStdString();
    EXPECT_LE(results.filter("takenover").size(), 1);
    EXPECT_EQ(entries(t.path()), QStringList());
}
