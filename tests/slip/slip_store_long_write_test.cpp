// A slip saved while another installation holds the database's write lock for longer than the
// shared connection's busy timeout (as a fiscal-year update does): the save waits for that write
// to end and is stored, instead of failing with "SQL Error(002)". A write that outlasts the wait
// is named after the save's own messages, as is a delete's or a customer registration's.
#include <gtest/gtest.h>

#include "child_processes.h"
#include "write_holder.h"
#include "slip/customer_store.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::Window;
using testsupport::HeldLock;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {
constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
const QString kBusy = QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                     "しばらくしてから、もう一度行ってください。");
const QString kHeldChild = QStringLiteral("SlipLongWriteChild.HoldUntilReleased");

// A slip window on a shared connection to a new book, one slip of one line on screen.
struct SharedBook {
    TempFolder folder;
    QString path = folder.file("selvo.qdb");
    Window win{path, folder.path(), folder.path()};
    SharedBook() {
        EXPECT_TRUE(win.db.close());
        EXPECT_TRUE(win.db.open(path, kSharedBusyMs));
        ScriptedDialogs none;
        EXPECT_TRUE(store::SYOKIKA(win.gw, path));
        win.header(QStringLiteral("山田商店"), day(2011, 5, 10));
        win.data.Bangou = QStringLiteral("1");
        win.data.SINKI_FLG = true;
        win.line(1, QStringLiteral("ボルト"), QStringLiteral("10"), QStringLiteral("120"));
    }
    QString scalar(const QString& sql) {
        store::SqlTable t;
        EXPECT_TRUE(win.db.query(sql, t)) << sql.toStdString();
        return t.text(0, 0);
    }
    bool lockFolderExists() { return QDir(folder.file("__BUSY__")).exists(); }
};
}  // namespace

// Runs only inside a child process started by the tests below: another PC holds a lock until
// the test lets it go.
TEST(SlipLongWriteChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(kSharedBusyMs)) GTEST_SKIP() << "started by the SlipLongWrite tests";
}

// The other PC writes on past the busy timeout: the save's first try gives up, it tries again,
// the other PC lets go, and the save goes through, saying only that it saved.
TEST(SlipLongWrite, ASaveWaitsForAnotherPcsLongWrite) {
    SharedBook book;
    // Far beyond the moment the other PC lets go: what is tested is the order, not the length.
    book.win.ctx.writeWaitMs = 120000;
    HeldLock other(kHeldChild, book.path, HeldLock::Write);
    ASSERT_TRUE(other.held());
    {
        testsupport::LetGoAtTheSecondTry letGo(book.win.db, other);
        ScriptedDialogs d;
        d.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
        EXPECT_TRUE(slip::SpeedButton5Click(book.win.ctx));
        EXPECT_EQ(d.shown().size(), 1);
        EXPECT_GE(letGo.tries(), 2) << "the first try gave up at the busy timeout and the save tried again";
    }
    other.release();
    EXPECT_EQ(book.scalar("SELECT count(*) FROM seq1 WHERE num = 1"), "1");
    EXPECT_EQ(book.scalar("SELECT hinmei FROM seq2 WHERE num = 1 AND gyo = 1"), QStringLiteral("ボルト"));
    EXPECT_FALSE(book.win.db.inTransaction());
}

// The save cannot begin (another PC writes) or cannot commit (another PC reads) within the
// wait: the save's messages and then the cause in one dialog, shown after the rollback and the
// release of the save lock; nothing stored, the number not used up. Once the other PC is done,
// the same save goes through and says nothing of the earlier wait.
TEST(SlipLongWrite, ASaveBeyondTheWaitNamesTheOtherPcAfterItsMessages) {
    for (const HeldLock::Kind kind : {HeldLock::Write, HeldLock::Read}) {
        SCOPED_TRACE(kind == HeldLock::Write ? "begin" : "commit");
        SharedBook book;
        book.win.ctx.writeWaitMs = 300;
        HeldLock other(kHeldChild, book.path, kind);
        ASSERT_TRUE(other.held());
        {
            sliptest::StateRecorder d(book.win.db, book.folder.file("__BUSY__"));
            EXPECT_FALSE(slip::SpeedButton5Click(book.win.ctx));
            EXPECT_EQ(d.messages(), QStringList{QStringLiteral("SQL Error(002)\r\n登録エラー(R202)\r\n\r\n") + kBusy});
            d.expectAllFree();
        }
        EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM seq1"), "0");
        EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM seq2"), "0");
        EXPECT_EQ(book.scalar("SELECT MAX(id) FROM seq_bangou"), "1");
        EXPECT_TRUE(book.win.data.SINKI_FLG);
        other.release();

        ScriptedDialogs d;
        d.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
        EXPECT_TRUE(slip::SpeedButton5Click(book.win.ctx));
        EXPECT_EQ(d.shown().size(), 1);
        EXPECT_EQ(book.scalar("SELECT group_concat(num) FROM seq1"), "1");
        EXPECT_FALSE(book.lockFolderExists());
    }
}

// A delete and a customer registration that cannot begin within the wait name the other PC's
// write after their own messages, and leave the book as it was.
TEST(SlipLongWrite, ADeleteAndACustomerRegistrationBeyondTheWaitNameTheOtherPc) {
    SharedBook book;
    book.win.ctx.writeWaitMs = 300;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
        ASSERT_TRUE(slip::SpeedButton5Click(book.win.ctx));
    }
    const QString customers = book.scalar("SELECT group_concat(kcode) FROM kokyaku");
    const QString kcodes = book.scalar("SELECT COUNT(*) || ':' || IFNULL(MAX(id), 0) FROM kokyaku_bangou");
    const QString question = QStringLiteral("請求№ [ 1 ] 山田商店\r\n\r\nの『 売上げ伝票 』を削除します。");
    HeldLock other(kHeldChild, book.path, HeldLock::Write);
    ASSERT_TRUE(other.held());
    {
        ScriptedDialogs d;
        d.expect(question, 6);
        d.expect(QStringLiteral("SQL Error(002)\r\n削除できませんでした。\r\n\r\n") + kBusy);
        EXPECT_FALSE(slip::SpeedButton44Click(book.win.ctx));
    }
    book.win.data.NAME1 = QStringLiteral("新しい顧客");
    book.win.data.SIMEBI = QStringLiteral("31");
    book.win.data.KZAN = QStringLiteral("0");
    book.win.data.SZAN = QStringLiteral("0");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(002)\r\n\r\n") + kBusy);
        EXPECT_FALSE(slip::QKOKYAKU_TOUROKU(book.win.ctx, QString()));
    }
    other.release();
    EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM seq1 WHERE num = 1"), "1");
    EXPECT_EQ(book.scalar("SELECT group_concat(kcode) FROM kokyaku"), customers);
    EXPECT_EQ(book.scalar("SELECT COUNT(*) || ':' || IFNULL(MAX(id), 0) FROM kokyaku_bangou"), kcodes);
    EXPECT_FALSE(book.win.db.inTransaction());
    EXPECT_FALSE(book.lockFolderExists());

    book.win.data.NAME1 = QStringLiteral("山田商店");
    ScriptedDialogs d;
    d.expect(question, 6);
    d.expect(QStringLiteral("削除しました。"));
    EXPECT_TRUE(slip::SpeedButton44Click(book.win.ctx));
    EXPECT_EQ(book.scalar("SELECT COUNT(*) FROM seq1"), "0");
}
