// The fiscal-year update while another installation holds the database's write lock for longer
// than the shared connection's busy timeout: the update waits for that write as a save does,
// and when the write outlasts the wait it says why.
#include <gtest/gtest.h>

#include "child_processes.h"
#include "platform/daynum.h"
#include "reports/annual_update.h"
#include "scripted_dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"
#include "write_holder.h"

using annual::KOSIN;
using annual::UpdateInput;
using annual::UpdateResult;
using testsupport::ScriptedDialogs;

namespace {

const char kDbVar[] = "ZEPH_ANNUAL_LONG_WRITE_DB";
const char kHoldVar[] = "ZEPH_ANNUAL_LONG_WRITE_MS";
constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
const QDate kStart(2024, 4, 1);

// A book on a shared connection, its year beginning on kStart.
struct Book {
    testsupport::TempFolder folder;
    store::Database db;
    QString path = folder.file("selvo.qdb");
    Book() {
        EXPECT_TRUE(db.open(path, kSharedBusyMs));
        store::SqlGateway gw(&db);
        ScriptedDialogs none;
        EXPECT_TRUE(store::SYOKIKA(gw, path));
        EXPECT_TRUE(db.exec(QStringLiteral("DELETE FROM kaisi_date")));
        EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {daynum::fromDate(kStart)}));
    }
    UpdateInput input() {
        UpdateInput in;
        in.db = &db;
        in.databaseFolder = folder.slashed();
        in.start = kStart;
        in.today = QDate(2025, 4, 1);
        return in;
    }
    QString scalar(const QString& sql) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t));
        return t.text(0, 0);
    }
    // Another installation holding its write for `holdMs`; returns once it holds it.
    std::unique_ptr<QProcess> holder(int holdMs) {
        auto p = testsupport::startChild("AnnualLongWriteChild.HoldTheWriteLock",
                                         {{kDbVar, path}, {kHoldVar, QString::number(holdMs)}});
        EXPECT_TRUE(p->waitForStarted(10000));
        QByteArray out;
        EXPECT_TRUE(testsupport::waitForOutput(*p, out, "holding")) << out.toStdString();
        return p;
    }
};

void finished(QProcess& p) {
    ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

const QStringList kQuestions = {QStringLiteral("年度更新をします。\r\r本当によろしいですか？"),
                                QStringLiteral("年度更新を開始します。\r\r更新すると元に戻れませんがよろしいですか？")};

}  // namespace

// Runs only inside a child process started by the tests below.
TEST(AnnualLongWriteChild, HoldTheWriteLock) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    if (dbPath.isEmpty()) GTEST_SKIP() << "started by the AnnualLongWrite tests";
    testsupport::holdWriteLock(dbPath, kSharedBusyMs, qEnvironmentVariableIntValue(kHoldVar));
}

TEST(AnnualLongWrite, TheUpdateWaitsForAnotherPcsWriteOfTwoSeconds) {
    Book book;
    auto other = book.holder(2000);
    {
        ScriptedDialogs d;
        for (const QString& q : kQuestions) d.expect(q, 6);
        d.expect(QStringLiteral("更新しました。"));
        EXPECT_EQ(KOSIN(book.input()), UpdateResult::Updated);
        EXPECT_EQ(d.shown().size(), 3);
    }
    finished(*other);
    EXPECT_EQ(book.scalar("SELECT COUNT(*) || ':' || MAX(date) FROM kaisi_date"),
              QStringLiteral("1:%1").arg(daynum::fromDate(QDate(2025, 4, 1))));
    EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='20240401_kokyaku'"), "1");
    EXPECT_FALSE(book.db.inTransaction());
}

// A write that outlasts the wait: one notice naming the other PC's write, nothing changed.
TEST(AnnualLongWrite, AWriteBeyondTheWaitIsNamedAndNothingChanges) {
    Book book;
    auto other = book.holder(4000);
    {
        ScriptedDialogs d;
        for (const QString& q : kQuestions) d.expect(q, 6);
        d.expect(QStringLiteral("SQL Error(002)\r\n更新できませんでした。\r\n\r\n"
                                "他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                "しばらくしてから、もう一度行ってください。"));
        UpdateInput in = book.input();
        in.writeWaitMs = 500;
        EXPECT_EQ(KOSIN(in), UpdateResult::Failed);
        EXPECT_EQ(d.shown().size(), 3);
    }
    finished(*other);
    EXPECT_EQ(book.scalar("SELECT COUNT(*) || ':' || MAX(date) FROM kaisi_date"),
              QStringLiteral("1:%1").arg(daynum::fromDate(kStart)));
    EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='20240401_kokyaku'"), "0");
    EXPECT_FALSE(QDir(book.folder.file("__BUSY__")).exists());
}
