// Payments saved and deleted while another installation holds the database longer than the
// shared connection's busy timeout: the save waits for it, and when the other PC outlasts the
// wait the notice names it after the save's or the delete's own message.
#include "receivables_fixture.h"
#include "write_holder.h"

using namespace receivables;
using testsupport::HeldLock;
using testsupport::ScriptedDialogs;

namespace {

constexpr int kSharedBusyMs = 1000;  // the busy timeout of a shared connection
const QString kNew = QStringLiteral("新規データを登録します。");
const QString kSaved = QStringLiteral("登録しました。");
const QString kBusy = QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                     "しばらくしてから、もう一度行ってください。");
const QString kHeldChild = QStringLiteral("PaymentLongWriteChild.HoldUntilReleased");

class PaymentLongWrite : public rtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        p = std::make_unique<rtest::Payments>(path, folder.path(), kSharedBusyMs);
    }
    void newRow(int row) {
        p->grid.setCurrent(ncol::Code, row);
        p->row("999", QStringLiteral("諸口様"), "2024/05/01", "100", QStringLiteral("現金"));
    }
};

}  // namespace

// Runs only inside child processes started by the tests below.
TEST(PaymentLongWriteChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(kSharedBusyMs)) GTEST_SKIP() << "started by the PaymentLongWrite tests";
}

// The other PC writes on past the busy timeout: the save's first try gives up, it tries again,
// the other PC lets go, and the payment is stored with nothing said of the wait.
TEST_F(PaymentLongWrite, ASaveThatWaitedSaysOnlyThatItSaved) {
    newRow(2);
    // Far beyond the moment the other PC lets go: what is tested is the order, not the length.
    p->ctx.writeWaitMs = 120000;
    HeldLock other(kHeldChild, path, HeldLock::Write);
    ASSERT_TRUE(other.held());
    {
        testsupport::LetGoAtTheSecondTry letGo(p->db, other);
        ScriptedDialogs d;
        d.expect(kNew).expect(kSaved);
        EXPECT_TRUE(QTOUROKU(p->ctx));
        EXPECT_EQ(d.shown().size(), 2);
        EXPECT_GE(letGo.tries(), 2) << "the first try gave up at the busy timeout and the save tried again";
    }
    other.release();
    EXPECT_EQ(p->grid.cell(ncol::Num, 2), "1");
    EXPECT_EQ(scalar("SELECT group_concat(num||':'||nkin) FROM newkin"), "1:100");
}

// Another PC writing (the begin gives up) or reading (the commit gives up) beyond the wait: the
// message and then the cause in one dialog, nothing written, no number used up, no lock left.
TEST_F(PaymentLongWrite, ASaveOrDeleteBeyondTheWaitNamesTheOtherPc) {
    for (const HeldLock::Kind kind : {HeldLock::Write, HeldLock::Read}) {
        SCOPED_TRACE(kind == HeldLock::Write ? "begin" : "commit");
        run("DELETE FROM newkin");
        payment(7, 999, QStringLiteral("諸口様"), rtest::day(2024, 5, 2), "200", QStringLiteral("現金"));
        QITIRAN(p->ctx, -1, rtest::day(2024, 5, 1), rtest::day(2024, 5, 31), 30);
        ASSERT_EQ(p->grid.cell(ncol::Num, 2), "7");
        newRow(3);
        p->ctx.writeWaitMs = 300;
        const QString counter = scalar("SELECT MAX(id) FROM newkin_bangou");
        HeldLock other(kHeldChild, path, kind);
        ASSERT_TRUE(other.held());
        {
            ScriptedDialogs d;
            d.expect(kNew).expect(QStringLiteral("登録できませんでした。\r\n\r\n") + kBusy);
            EXPECT_FALSE(QTOUROKU(p->ctx));
        }
        p->grid.setCurrent(ncol::Name, 2);
        {
            ScriptedDialogs d;
            d.expect(QStringLiteral("入金№[ 7 ]のデータを削除します。"), 6)
                .expect(QStringLiteral("削除できませんでした。\r\n\r\n") + kBusy);
            EXPECT_FALSE(deleteCurrentRow(p->ctx));
        }
        other.release();
        EXPECT_EQ(scalar("SELECT group_concat(num||':'||nkin) FROM newkin"), "7:200");
        EXPECT_EQ(scalar("SELECT MAX(id) FROM newkin_bangou"), counter);
        EXPECT_EQ(p->grid.cell(ncol::Num, 2), "7");
        EXPECT_EQ(p->grid.cell(ncol::Num, 3), "");
        EXPECT_FALSE(p->db.inTransaction());
        EXPECT_FALSE(lockFolderExists());

        p->grid.setCurrent(ncol::Name, 3);
        ScriptedDialogs d;
        d.expect(kNew).expect(kSaved);
        EXPECT_TRUE(QTOUROKU(p->ctx));
    }
}
