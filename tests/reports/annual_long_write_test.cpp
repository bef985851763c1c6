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

constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
const QString kHeldChild = QStringLiteral("AnnualLongWriteChild.HoldUntilReleased");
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
};

const QStringList kQuestions = {QStringLiteral("年度更新をします。\r\r本当によろしいですか？"),
                                QStringLiteral("年度更新を開始します。\r\r更新すると元に戻れませんがよろしいですか？")};

}  // namespace

// Runs only inside a child process started by the tests below: another PC holds the write lock
// until the test lets it go.
TEST(AnnualLongWriteChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(kSharedBusyMs)) GTEST_SKIP() << "started by the AnnualLongWrite tests";
}

// The other PC writes on past the busy timeout: the update's first try gives up, it tries again,
// the other PC lets go, and the update goes through.
TEST(AnnualLongWrite, TheUpdateWaitsForAnotherPcsLongWrite) {
    Book book;
    testsupport::HeldLock other(kHeldChild, book.path, testsupport::HeldLock::Write);
    ASSERT_TRUE(other.held());
    {
        testsupport::LetGoAtTheSecondTry letGo(book.db, other);
        ScriptedDialogs d;
        for (const QString& q : kQuestions) d.expect(q, 6);
        d.expect(QStringLiteral("更新しました。"));
        UpdateInput in = book.input();
        // Far beyond the moment the other PC lets go: what is tested is the order, not the length.
        in.writeWaitMs = 120000;
        EXPECT_EQ(KOSIN(in), UpdateResult::Updated);
        EXPECT_EQ(d.shown().size(), 3);
        EXPECT_GE(letGo.tries(), 2) << "the first try gave up at the busy timeout and the update tried again";
    }
    other.release();
    EXPECT_EQ(book.scalar("SELECT COUNT(*) || ':' || MAX(date) FROM kaisi_date"),
              QStringLiteral("1:%1").arg(daynum::fromDate(QDate(2025, 4, 1))));
    EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='20240401_kokyaku'"), "1");
    EXPECT_FALSE(book.db.inTransaction());
}

// A write that outlasts the wait: one notice naming the other PC's write, nothing changed.
TEST(AnnualLongWrite, AWriteBeyondTheWaitIsNamedAndNothingChanges) {
    Book book;
    testsupport::HeldLock other(kHeldChild, book.path, testsupport::HeldLock::Write);
    ASSERT_TRUE(other.held());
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
    other.release();
    EXPECT_EQ(book.scalar("SELECT COUNT(*) || ':' || MAX(date) FROM kaisi_date"),
              QStringLiteral("1:%1").arg(daynum::fromDate(kStart)));
    EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='20240401_kokyaku'"), "0");
    EXPECT_FALSE(QDir(book.folder.file("__BUSY__")).exists());
}
