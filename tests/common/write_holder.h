#pragma once
// Another installation's long write, for tests run in a child process: it holds the database's
// write lock, as a fiscal-year update does, or a read transaction that keeps others from
// committing, for a time or until the test lets it go.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "child_processes.h"
#include "store/database.h"

namespace testsupport {

// What a child started by HeldLock reads from its environment.
inline constexpr char kHeldDbVar[] = "ZEPH_HELD_LOCK_DB";
inline constexpr char kHeldReleaseVar[] = "ZEPH_HELD_LOCK_RELEASE";
inline constexpr char kHeldReadVar[] = "ZEPH_HELD_LOCK_READ";
inline constexpr char kHeldExclusiveVar[] = "ZEPH_HELD_LOCK_EXCLUSIVE";

// The body of a child test started by HeldLock: holds the write lock (a statement number taken
// inside it), or only a read transaction, which keeps every other connection from committing,
// or the file exclusively, as a long write does once it writes the file, which keeps every
// other connection from reading too (changing nothing), until the release file exists. Prints
// "holding" once it holds it. False when the test runs on its own, not as such a child.
inline bool holdUntilReleased(int busyTimeoutMs) {
    const QString dbPath = qEnvironmentVariable(kHeldDbVar);
    const QString release = qEnvironmentVariable(kHeldReleaseVar);
    if (dbPath.isEmpty() || release.isEmpty()) return false;
    const bool read = qEnvironmentVariableIsSet(kHeldReadVar);
    store::Database other;
    EXPECT_TRUE(other.open(dbPath, busyTimeoutMs));
    if (qEnvironmentVariableIsSet(kHeldExclusiveVar)) {
        EXPECT_TRUE(other.exec("BEGIN EXCLUSIVE TRANSACTION"));
    } else if (read) {
        EXPECT_TRUE(other.exec("BEGIN TRANSACTION"));
        store::SqlTable t;
        EXPECT_TRUE(other.query("SELECT COUNT(*) FROM seq_bangou", t));
    } else {
        EXPECT_TRUE(other.exec("BEGIN IMMEDIATE TRANSACTION"));
        EXPECT_TRUE(other.exec("INSERT INTO meisai_bangou VALUES (null, 'dummy')"));
    }
    std::printf("holding\n");
    std::fflush(stdout);
    // Bounded, so that a parent that failed before releasing leaves no child behind for long.
    for (int i = 0; i < 6000 && !QFile::exists(release); ++i) QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(release));
    EXPECT_TRUE(other.exec("COMMIT"));
    return true;
}

// Another installation (a child process running `childTest`, whose body is holdUntilReleased)
// holding a lock on the database from construction until release().
class HeldLock {
public:
    enum Kind { Write, Read, Exclusive };
    HeldLock(const QString& childTest, const QString& dbPath, Kind kind) {
        QList<QPair<QString, QString>> vars{{kHeldDbVar, dbPath}, {kHeldReleaseVar, releaseFile()}};
        if (kind == Read) vars.append({kHeldReadVar, QStringLiteral("1")});
        if (kind == Exclusive) vars.append({kHeldExclusiveVar, QStringLiteral("1")});
        child_ = startChild(childTest, vars);
        EXPECT_TRUE(child_->waitForStarted(kChildWaitMs));
        held_ = waitForOutput(*child_, out_, "holding");
        EXPECT_TRUE(held_) << out_.toStdString();
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }
    // Tells the child to end its transaction, without waiting for it.
    void letGo() {
        QFile f(releaseFile());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Lets the child end its transaction and waits until it has.
    void release() {
        if (released_) return;
        released_ = true;
        letGo();
        EXPECT_TRUE(child_->state() == QProcess::NotRunning || child_->waitForFinished(kChildWaitMs));
        out_ += child_->readAllStandardOutput();
        EXPECT_TRUE(out_.contains("[  PASSED  ] 1 test")) << out_.toStdString();
    }

private:
    QString releaseFile() const { return QDir(dir_.path()).filePath(QStringLiteral("release")); }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> child_;
    QByteArray out_;
    bool held_ = false;
    bool released_ = false;
};

// Lets `other` go when the connection `db` waiting for it starts "BEGIN IMMEDIATE TRANSACTION" for
// the second time: its first try has then given up at the busy timeout, so the write waited for
// is longer than that, whatever the load on the machine. Counts the tries while it lives.
class LetGoAtTheSecondTry {
public:
    LetGoAtTheSecondTry(store::Database& db, HeldLock& other) : db_(db.handle()), other_(other) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &LetGoAtTheSecondTry::trace, this);
    }
    ~LetGoAtTheSecondTry() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    LetGoAtTheSecondTry(const LetGoAtTheSecondTry&) = delete;
    LetGoAtTheSecondTry& operator=(const LetGoAtTheSecondTry&) = delete;
    int tries() const { return tries_; }

private:
    static int trace(unsigned, void* self, void* stmt, void*) {
        auto* me = static_cast<LetGoAtTheSecondTry*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql && std::strcmp(sql, "BEGIN IMMEDIATE TRANSACTION") == 0 && ++me->tries_ == 2) me->other_.letGo();
        return 0;
    }
    sqlite3* db_;
    HeldLock& other_;
    int tries_ = 0;
};

}  // namespace testsupport
