// A slip saved while another installation holds the database's write lock for longer than the
// shared connection's busy timeout (as a fiscal-year update does): the save waits for that write
// to end and is stored, instead of failing with "SQL Error(002)".
#include <gtest/gtest.h>


#include "child_processes.h"
#include "write_holder.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::Window;
using testsupport::ScriptedDialogs;
using testsupport::startChild;
using testsupport::TempFolder;
using testsupport::waitForOutput;

namespace {
const char kDbVar[] = "ZEPH_LONG_WRITE_DB";
constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
}  // namespace

// Runs only inside a child process started by the test below: another PC holds a write
// transaction for two seconds.
TEST(SlipLongWriteChild, HoldTheWriteLock) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    if (dbPath.isEmpty()) GTEST_SKIP() << "started by ASaveWaitsForAnotherPcsLongWrite";
    testsupport::holdWriteLock(dbPath, kSharedBusyMs, 2000);
}

TEST(SlipLongWrite, ASaveWaitsForAnotherPcsLongWrite) {
    TempFolder folder;
    const QString path = folder.file("selvo.qdb");
    Window win(path, folder.path(), folder.path());
    ASSERT_TRUE(win.db.close());
    ASSERT_TRUE(win.db.open(path, kSharedBusyMs));
    {
        ScriptedDialogs none;
        ASSERT_TRUE(store::SYOKIKA(win.gw, path));
    }
    win.header(QStringLiteral("山田商店"), day(2011, 5, 10));
    win.data.Bangou = QStringLiteral("1");
    win.data.SINKI_FLG = true;
    win.line(1, QStringLiteral("ボルト"), QStringLiteral("10"), QStringLiteral("120"));

    auto holder = startChild("SlipLongWriteChild.HoldTheWriteLock", {{kDbVar, path}});
    ASSERT_TRUE(holder->waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(waitForOutput(*holder, out, "holding")) << out.toStdString();
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
        EXPECT_TRUE(slip::SpeedButton5Click(win.ctx));
        EXPECT_EQ(d.shown().size(), 1);
    }
    ASSERT_TRUE(holder->state() == QProcess::NotRunning || holder->waitForFinished(20000));
    out += holder->readAllStandardOutput();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    store::SqlTable t;
    ASSERT_TRUE(win.db.query("SELECT count(*) FROM seq1 WHERE num = 1", t));
    EXPECT_EQ(t.text(0, 0), "1");
    ASSERT_TRUE(win.db.query("SELECT hinmei FROM seq2 WHERE num = 1 AND gyo = 1", t));
    EXPECT_EQ(t.text(0, 0), QStringLiteral("ボルト"));
    EXPECT_FALSE(win.db.inTransaction());
}
