// The fiscal start registered while another installation holds the database's write lock for
// longer than the shared connection's busy timeout: the registration waits for that write as a
// save and the year update do, and when the write outlasts the wait it says why.
#include <gtest/gtest.h>

#include "admin/database_admin.h"
#include "child_processes.h"
#include "platform/daynum.h"
#include "scripted_dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"
#include "write_holder.h"

using testsupport::ScriptedDialogs;

namespace {

constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
const QString kHeldChild = QStringLiteral("FiscalStartLongWriteChild.HoldUntilReleased");

// A book on a shared connection whose fiscal start was never set.
struct Book {
    testsupport::TempFolder folder;
    store::Database db;
    store::SqlGateway gw{&db, QStringLiteral("SET")};
    QString path = folder.file("selvo.qdb");
    Book() {
        EXPECT_TRUE(db.open(path, kSharedBusyMs));
        ScriptedDialogs none;
        EXPECT_TRUE(store::SYOKIKA(gw, path));
        EXPECT_TRUE(db.exec(QStringLiteral("UPDATE kaisi_date SET date=0")));
    }
    QString starts() {
        store::SqlTable t;
        EXPECT_TRUE(db.query(QStringLiteral("SELECT group_concat(date) FROM kaisi_date"), t));
        return t.text(0, 0);
    }
};

}  // namespace

// Runs only inside a child process started by the tests below: another PC holds the write lock
// until the test lets it go.
TEST(FiscalStartLongWriteChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(kSharedBusyMs)) GTEST_SKIP() << "started by the FiscalStartLongWrite tests";
}

// The other PC writes on past the busy timeout: the registration's first try gives up, it tries
// again, the other PC lets go, and the start is stored.
TEST(FiscalStartLongWrite, TheRegistrationWaitsForAnotherPcsLongWrite) {
    Book book;
    testsupport::HeldLock other(kHeldChild, book.path, testsupport::HeldLock::Write);
    ASSERT_TRUE(other.held());
    qint64 registered = -1;
    {
        testsupport::LetGoAtTheSecondTry letGo(book.db, other);
        ScriptedDialogs d;
        d.expect(QStringLiteral("登録しました。"));
        dbadmin::FiscalLinks l;
        l.registered = [&](qint64 day) { registered = day; };
        // Far beyond the moment the other PC lets go: what is tested is the order, not the length.
        l.writeWaitMs = 120000;
        EXPECT_TRUE(dbadmin::SpeedButton20Click(book.gw, QDate(2025, 4, 1), l));
        EXPECT_EQ(d.shown().size(), 1);
        EXPECT_GE(letGo.tries(), 2) << "the first try gave up at the busy timeout and the registration tried again";
    }
    other.release();
    const qint64 day = daynum::fromDate(QDate(2025, 4, 1));
    EXPECT_EQ(registered, day);
    EXPECT_EQ(book.starts(), QString::number(day));
    EXPECT_FALSE(book.db.inTransaction());
}

// A write that outlasts the wait: one dialog naming the other PC's write, the start unchanged.
TEST(FiscalStartLongWrite, AWriteBeyondTheWaitIsNamedAndNothingChanges) {
    Book book;
    testsupport::HeldLock other(kHeldChild, book.path, testsupport::HeldLock::Write);
    ASSERT_TRUE(other.held());
    int registered = 0;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(002)\r\n登録できませんでした。(02)\r\n\r\n"
                                "他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                "しばらくしてから、もう一度行ってください。"));
        dbadmin::FiscalLinks l;
        l.registered = [&](qint64) { ++registered; };
        l.writeWaitMs = 500;
        EXPECT_FALSE(dbadmin::SpeedButton20Click(book.gw, QDate(2025, 4, 1), l));
        EXPECT_EQ(d.shown().size(), 1);
    }
    other.release();
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(book.starts(), "0");
    EXPECT_FALSE(book.db.inTransaction());
}
