// A slip saved into a database whose file system is full: one dialog that keeps the save's
// codes and says in plain words that the disk is full; nothing stored, no lock left.
#include <gtest/gtest.h>

#include <QDir>

#include "full_disk.h"
#include "slip/customer_store.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::Window;
using testsupport::FullDisk;
using testsupport::ScriptedDialogs;

namespace {

const QString kFull = QStringLiteral("ディスクの空き容量が足りないため、データベースに書き込めませんでした。");

class FullDatabaseDisk : public ::testing::Test {
protected:
    FullDisk disk{1024};
    std::unique_ptr<Window> win;
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
        ASSERT_TRUE(QDir().mkpath(share()));
        win = std::make_unique<Window>(dbPath(), share(), share());
        ScriptedDialogs none;
        ASSERT_TRUE(store::SYOKIKA(win->gw, dbPath()));
    }
    QString share() const { return disk.file("share"); }
    QString dbPath() const { return QDir(share()).filePath("selvo.qdb"); }
    void slip() {
        win->header(QStringLiteral("山田商店"), day(2011, 5, 10));
        win->data.Bangou = QStringLiteral("1");
        win->data.SINKI_FLG = true;
        for (int r = 1; r <= 20; ++r)
            win->line(r, QStringLiteral("ボルト%1").arg(r), QStringLiteral("10"), QStringLiteral("120"));
    }
    void TearDown() override {
        win.reset();
        disk.unmount();
    }
};

}  // namespace

TEST_F(FullDatabaseDisk, ASlipSaveSaysOnceThatTheDiskIsFull) {
    slip();
    disk.fill();
    ScriptedDialogs d;
    d.expect(QStringLiteral("SQL Error(002)\r\n登録できませんでした。(005)\r\n登録エラー(R202)\r\n\r\n") + kFull);
    EXPECT_FALSE(slip::SpeedButton5Click(win->ctx));
    EXPECT_EQ(d.shown().size(), 1);
    EXPECT_FALSE(QDir(QDir(share()).filePath("__BUSY__")).exists());
    // With space again the same slip is saved, and said as always.
    disk.unfill();
    ScriptedDialogs saved;
    saved.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
    EXPECT_TRUE(slip::SpeedButton5Click(win->ctx));
}

// A share without write access and a share that is gone: the save lock cannot be made, and the
// notice says why; a read-only share ends the save at once, so nothing timed out.
TEST_F(FullDatabaseDisk, ALockOnAReadOnlyShareSaysWhy) {
    slip();
    ASSERT_TRUE(win->db.close());
    ASSERT_TRUE(disk.makeReadOnly());
    ASSERT_TRUE(win->db.open(dbPath()));
    ScriptedDialogs d;
    d.expect(QStringLiteral("登録できませんでした。\r\n\r\n"
                            "データベースのフォルダが読み取り専用のため、書き込めませんでした。"));
    EXPECT_FALSE(slip::SpeedButton5Click(win->ctx));
}

TEST_F(FullDatabaseDisk, ALockOnAShareThatIsGoneSaysWhy) {
    slip();
    ASSERT_TRUE(QDir(share()).removeRecursively());
    ScriptedDialogs d;
    d.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。\r\n\r\n"
                            "データベースのフォルダが見つかりません。共有フォルダへの接続を確認してください。"));
    EXPECT_FALSE(slip::SpeedButton5Click(win->ctx));
}

TEST_F(FullDatabaseDisk, ACustomerRegistrationSaysOnceThatTheDiskIsFull) {
    win->data.NAME1 = QStringLiteral("新しい顧客");
    win->data.SIMEBI = QStringLiteral("31");
    win->data.KZAN = QStringLiteral("0");
    win->data.SZAN = QStringLiteral("0");
    disk.fill();
    ScriptedDialogs d;
    d.expect(QStringLiteral("新規顧客№を取得できませんでした。\r\n\r\n") + kFull);
    EXPECT_FALSE(slip::QKOKYAKU_TOUROKU(win->ctx, QString()));
    EXPECT_EQ(d.shown().size(), 1);
}
