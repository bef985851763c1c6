#pragma once
// Another installation's long write, for tests run in a child process: holds the database's
// write lock for `holdMs`, as a fiscal-year update does, after taking a statement number by
// hand inside it. Prints "holding" once the lock is held.
#include <gtest/gtest.h>

#include <QThread>
#include <cstdio>

#include "store/database.h"

namespace testsupport {

inline void holdWriteLock(const QString& dbPath, int busyTimeoutMs, int holdMs) {
    store::Database other;
    ASSERT_TRUE(other.open(dbPath, busyTimeoutMs));
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE TRANSACTION"));
    ASSERT_TRUE(other.exec("INSERT INTO meisai_bangou VALUES (null, 'dummy')"));
    std::printf("holding\n");
    std::fflush(stdout);
    QThread::msleep(holdMs);
    ASSERT_TRUE(other.exec("COMMIT"));
}

}  // namespace testsupport
