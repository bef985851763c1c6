// A slip saved into a database whose file system is full: one dialog that keeps the save's
// codes and says in plain words that the disk is full; nothing stored, no lock left.
#include <gtest/gtest.h>

#include <QDir>

#include "full_disk.h"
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
        win = std::make_unique<Window>(disk.file("selvo.qdb"), disk.path(), disk.path());
        ScriptedDialogs none;
        ASSERT_TRUE(store::SYOKIKA(win->gw, disk.file("selvo.qdb")));
    }
    void TearDown() override {
        win.reset();
        disk.unmount();
    }
};

}  // namespace

TEST_F(FullDatabaseDisk, ASlipSaveSaysOnceThatTheDiskIsFull) {
    win->header(QStringLiteral("山田商店"), day(2011, 5, 10));
    win->data.Bangou = QStringLiteral("1");
    win->data.SINKI_FLG = true;
    for (int r = 1; r <= 20; ++r) win->line(r, QStringLiteral("ボルト%1").arg(r), QStringLiteral("10"), QStringLiteral("120"));
    disk.fill();
    ScriptedDialogs d;
    d.expect(QStringLiteral("SQL Error(002)\r\n登録できませんでした。(005)\r\n登録エラー(R202)\r\n\r\n") + kFull);
    EXPECT_FALSE(slip::SpeedButton5Click(win->ctx));
    EXPECT_EQ(d.shown().size(), 1);
    EXPECT_FALSE(QDir(disk.file("__BUSY__")).exists());
    // With space again the same slip is saved, and said as always.
    disk.unfill();
    ScriptedDialogs saved;
    saved.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
    EXPECT_TRUE(slip::SpeedButton5Click(win->ctx));
}
