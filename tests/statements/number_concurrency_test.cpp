// Statement numbers taken by several installations sharing one database file: real processes
// (this test binary started again with a filter), each with its own connection and the busy
// timeout of a shared connection. A number waits for another PC's long write instead of
// failing, and no number is ever given twice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "child_processes.h"
#include "write_holder.h"
#include "scripted_dialogs.h"
#include "statements/statement_print_run.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::startChild;
using testsupport::TempFolder;
using testsupport::waitForOutput;

namespace {

const char kDbVar[] = "ZEPH_NUMBER_CHILD_DB";
const char kGoVar[] = "ZEPH_NUMBER_CHILD_GO";
constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
constexpr int kNumbersPerProcess = 50;

class NumberConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("selvo.qdb");
        ASSERT_TRUE(db.open(path, kSharedBusyMs));
        ScriptedDialogs none;
        ASSERT_TRUE(store::SYOKIKA(gw, path));
    }
    QString scalar(const QString& sql) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t)) << sql.toStdString();
        return t.text(0, 0);
    }

    TempFolder folder;
    QString path;
    store::Database db;
    store::SqlGateway gw{&db, QStringLiteral("SEQ")};
};

}  // namespace

// Runs only inside a child process started by the test below: another PC takes a number by
// hand inside a write transaction that it holds for two seconds, as a fiscal-year update does.
TEST(NumberConcurrencyChild, HoldTheWriteLock) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    if (dbPath.isEmpty() || !qEnvironmentVariableIsEmpty(kGoVar)) GTEST_SKIP() << "started by AWriteLongerThanTheBusyTimeout";
    testsupport::holdWriteLock(dbPath, kSharedBusyMs, 2000);
}

// The statement print's number while another PC holds the write lock for two seconds: it is
// taken once that write has ended (the number after the one the other PC took), with no notice.
TEST_F(NumberConcurrency, AWriteLongerThanTheBusyTimeoutIsWaitedFor) {
    auto holder = startChild("NumberConcurrencyChild.HoldTheWriteLock", {{kDbVar, path}});
    ASSERT_TRUE(holder->waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(waitForOutput(*holder, out, "holding")) << out.toStdString();
    {
        ScriptedDialogs none;
        EXPECT_EQ(statements::takeStatementNumber(gw, true), 2);
    }
    ASSERT_TRUE(holder->waitForFinished(20000));
    out += holder->readAllStandardOutput();
    EXPECT_EQ(holder->exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM meisai_bangou"), "1,2,3");
    EXPECT_FALSE(db.inTransaction());
}

// Runs only inside a child process started by the test below: another PC holds a lock until the
// test lets it go.
TEST(NumberConcurrencyChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(kSharedBusyMs)) GTEST_SKIP() << "started by AWriteBeyondTheWait";
}

// Another PC that writes (or reads, so that the commit cannot) for longer than the number waits:
// the number is not taken, and the notice names the other PC after the gateway's own.
TEST_F(NumberConcurrency, AWriteBeyondTheWaitIsNamedAndNoNumberIsTaken) {
    const QString busy = QStringLiteral(
        "SQL Error(002)\r\n\r\n他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
        "しばらくしてから、もう一度行ってください。");
    for (const auto kind : {testsupport::HeldLock::Write, testsupport::HeldLock::Read}) {
        SCOPED_TRACE(kind == testsupport::HeldLock::Write ? "write" : "read");
        const int before = scalar("SELECT COUNT(*) FROM meisai_bangou").toInt();
        testsupport::HeldLock other("NumberConcurrencyChild.HoldUntilReleased", path, kind);
        ASSERT_TRUE(other.held());
        {
            ScriptedDialogs d;
            d.expect(busy);
            EXPECT_EQ(statements::takeStatementNumber(gw, true, 300), -2);
        }
        EXPECT_FALSE(db.inTransaction());
        other.release();
        // Only the number the writing PC took by hand is there.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM meisai_bangou").toInt(), before + (kind == testsupport::HeldLock::Write));
    }
    ScriptedDialogs none;
    EXPECT_EQ(statements::takeStatementNumber(gw, true, 300), 2) << "the next number, once the other PC is done";
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM meisai_bangou"), "1,2,3");
}

// Runs only inside a child process started by the test below: takes statement numbers back to
// back once the start file exists, and prints them with the messages it was shown.
TEST(NumberConcurrencyChild, TakeNumbers) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    const QString go = qEnvironmentVariable(kGoVar);
    if (dbPath.isEmpty() || go.isEmpty()) GTEST_SKIP() << "started by ProcessesTakingNumbersBackToBack";
    store::Database own;
    ASSERT_TRUE(own.open(dbPath, kSharedBusyMs));
    store::SqlGateway ownGw(&own, QStringLiteral("SEQ"));
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFile::exists(go)) ::usleep(200);
    ScriptedDialogs dlg;
    dlg.allowAll();
    QByteArray numbers;
    for (int i = 0; i < kNumbersPerProcess; ++i) numbers += QByteArray::number(statements::takeStatementNumber(ownGw, true)) + ' ';
    std::printf("numbers %s\nmessages %d\n", numbers.constData(), int(dlg.messages().size()));
    std::fflush(stdout);
}

// Four PCs printing statements at the same moment: every number is taken, none twice, and the
// counter stands right above them.
TEST_F(NumberConcurrency, ProcessesTakingNumbersBackToBack) {
    constexpr int kProcesses = 4;
    const QString go = folder.file("go");
    testsupport::ChildGroup group;
    group.start(kProcesses, "NumberConcurrencyChild.TakeNumbers", {{kDbVar, path}, {kGoVar, go}});
    ASSERT_FALSE(HasFatalFailure());
    group.go(go);
    QSet<qint64> taken;
    for (size_t i = 0; i < kProcesses; ++i) {
        const QByteArray& out = group.finish(i, 120000);
        QProcess& child = *group.children[i];
        ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("messages 0\n")) << out.toStdString();
        const qsizetype at = out.indexOf("numbers ");
        ASSERT_GE(at, 0) << out.toStdString();
        const QList<QByteArray> numbers = out.mid(at + 8, out.indexOf('\n', at) - at - 8).trimmed().split(' ');
        ASSERT_EQ(numbers.size(), kNumbersPerProcess) << out.toStdString();
        for (const QByteArray& n : numbers) {
            EXPECT_GT(n.toLongLong(), 0) << out.toStdString();
            EXPECT_FALSE(taken.contains(n.toLongLong())) << n.toStdString();
            taken.insert(n.toLongLong());
        }
    }
    constexpr int total = kProcesses * kNumbersPerProcess;
    EXPECT_EQ(taken.size(), total);
    EXPECT_EQ(scalar("SELECT MIN(id)||'-'||MAX(id)||'-'||COUNT(*) FROM meisai_bangou"),
              QStringLiteral("1-%1-%2").arg(total + 1).arg(total + 1));
}
