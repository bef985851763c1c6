#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
    ASSERT_TRUE(QDir(t.path()).rmdir("__BUSY__"));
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
    ASSERT_TRUE(QDir(t.path()).rmdir("__BUSY__"));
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
