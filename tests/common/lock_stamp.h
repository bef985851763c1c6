#pragma once
// The time stamps of lock folders, whose age decides whether a lock counts as abandoned.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <QString>

namespace testsupport {

// Sets both time stamps of the entry `seconds` before now (after it, when negative).
inline void stampAgo(const QString& path, int seconds) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= seconds;
    const struct timespec times[2] = {now, now};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The lock folder `path` as another installation took it a moment ago, stamped by a clock a
// minute ahead of this one's: by the age rule it stays young through any wait a test makes,
// however busy the machine.
inline void makeYoungLock(const QString& path) {
    ASSERT_TRUE(QDir().mkdir(path));
    stampAgo(path, -60);
}

}  // namespace testsupport
