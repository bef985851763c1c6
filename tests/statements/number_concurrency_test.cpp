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

// Runs only inside a child process started by the tests below: another PC takes a number by
// hand inside a write transaction (as a fiscal-year update does), or holds a read, until the test
// lets it go.
TEST(NumberConcurrencyChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(kSharedBusyMs)) GTEST_SKIP() << "started by the NumberConcurrency tests";
}

// The statement print's number while another PC writes on past the busy timeout: the first try
// gives up, the number tries again, the other PC lets go, and the number is taken once that
// write has ended (the number after the one the other PC took), with no notice.
TEST_F(NumberConcurrency, AWriteLongerThanTheBusyTimeoutIsWaitedFor) {
    testsupport::HeldLock other("NumberConcurrencyChild.HoldUntilReleased", path, testsupport::HeldLock::Write);
    ASSERT_TRUE(other.held());
    {
        testsupport::LetGoAtTheSecondTry letGo(db, other);
        ScriptedDialogs none;
        // Far beyond the moment the other PC lets go: what is tested is the order, not the length.
        EXPECT_EQ(statements::takeStatementNumber(gw, true, 120000), 2);
        EXPECT_GE(letGo.tries(), 2) << "the first try gave up at the busy timeout and the number tried again";
    }
    other.release();
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM meisai_bangou"), "1,2,3");
    EXPECT_FALSE(db.inTransaction());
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
        const QByteArray& out = group.finish(i);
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
