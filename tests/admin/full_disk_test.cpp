// The settings register, a parts list save and the shared-folder set-up on a settings folder
// whose file system is full: every old file stays byte for byte, the failure is said, and no
// lock or temporary file is left behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include "admin/network_setup.h"
#include "admin/parts_window.h"
#include "admin/settings_session.h"
#include "admin_fixture.h"
#include "full_disk.h"
#include "platform/files.h"
#include "scripted_dialogs.h"
#include "slip/slip_grid.h"

using admintest::click;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kFull = QStringLiteral("ディスクの空き容量が足りないため、ファイルに書き込めませんでした。");

class FullSettingsFolder : public testsupport::FullDiskTest {
protected:
    FullSettingsFolder() : FullDiskTest(128) {}
    // The failure names the full disk as its cause.
    QString failedSave(const QString& name) {
        return QStringLiteral("設定ファイルを保存できませんでした。\r\n\r\n[ ") + disk.file(name) + QStringLiteral(" ]\r\n\r\n") +
               kFull;
    }
};

}  // namespace

TEST_F(FullSettingsFolder, RegisterKeepsPrintIxiAndItsGuardCopy) {
    printset::SettingsSession s(disk.slashed(), {});
    printset::Values v = printset::designDefaults();
    v.insert(QStringLiteral("K_NAME"), QStringLiteral("A社"));
    ASSERT_TRUE(files::writeWhole(disk.file("PRINT.ixi"), printset::bytes(v)));
    ASSERT_TRUE(files::writeWhole(disk.file("PRINT.BAK"), printset::bytes(v)));
    {
        ScriptedDialogs none;
        s.YOMIKOMI(QStringLiteral("PRINT.ixi"));
        s.chooseCurrentSet();
    }
    ASSERT_EQ(s.current(), 1);
    const QByteArray print = disk.read("PRINT.ixi");
    const QByteArray set1 = disk.read("1_PRINT2.ixi");
    ASSERT_GT(print.size(), 1000);
    s.values.insert(QStringLiteral("K_NAME"), QStringLiteral("B社"));
    disk.fill();
    {
        // The set and then PRINT.ixi fail, each said once; "登録しました。" never. PRINT.ixi is
        // untouched, so there is nothing to recover, and the older guard copy is not offered.
        ScriptedDialogs d;
        d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 6)
            .expect(failedSave("1_PRINT2.ixi"))
            .expect(failedSave("PRINT.ixi"));
        s.SpeedButton16Click();
    }
    EXPECT_EQ(disk.read("PRINT.ixi"), print);
    EXPECT_EQ(disk.read("1_PRINT2.ixi"), set1);
    // The guard copy is never taken away before a new one is in place.
    EXPECT_EQ(disk.read("PRINT.BAK"), print);
    EXPECT_EQ(disk.entries(), QStringList({".filler", "1_PRINT2.ixi", "PRINT.BAK", "PRINT.ixi"}));
    // With space again the register goes through and takes the guard copy away.
    disk.unfill();
    ScriptedDialogs d;
    d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 6).expect("登録しました。").expect("登録しました。");
    s.SpeedButton16Click();
    EXPECT_TRUE(files::readLines(disk.file("PRINT.ixi")).contains(QStringLiteral("[社名]=B社")));
    EXPECT_FALSE(QFile::exists(disk.file("PRINT.BAK")));
}

namespace {
const QStringList kPartsRows{"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,丸ボルト,,M4,,本,90,30,,,",
                             "3,,蝶ボルト,,M5,,本,60,20,,,", "4,,ナット,,M6,,個,10,4,,,", "5,,座金,,M6,,個,5,2,,,"};

// The parts window on the folder's class 1 list of five parts, with a sixth row as if typed
// (typing into the list is the window test's subject).
std::unique_ptr<TFBUHIN> editedPartsWindow(const testsupport::FullDisk& disk, SlipGrid& slip) {
    slip.SetupGrid();
    EXPECT_TRUE(files::writeLines(disk.file("BUMON0.LST"), {"工具", "部材"}));
    EXPECT_TRUE(files::writeLines(disk.file("BUMON1.LST"), {"ボルト類", "ナット類"}));
    EXPECT_TRUE(files::writeLines(disk.file("BUHIN1_1.LST"), kPartsRows));
    TFBUHIN::Setup setup;
    setup.settingsFolder = disk.slashed();
    setup.slip = &slip;
    setup.workArea = QRect(0, 0, 1600, 1000);
    auto w = std::make_unique<TFBUHIN>(setup);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
    w->SG2->setCell(2, 6, QStringLiteral("追加"));
    w->BUHIN_EDIT_FLG = true;
    return w;
}
}  // namespace

TEST_F(FullSettingsFolder, PartsListKeepsItsRowsAndTheClassSwitchIsCancelled) {
    SlipGrid slip;
    auto w = editedPartsWindow(disk, slip);
    const QStringList& rows = kPartsRows;
    const QByteArray list = disk.read("BUHIN1_1.LST");
    disk.fill();
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("変更を保存できませんでした。\r\n\r\n") + kFull);
        click(w->BUHIN_BTN(2));
    }
    EXPECT_EQ(w->BUHIN_NO, 1);
    EXPECT_TRUE(w->BUHIN_BTN(1)->isChecked());
    EXPECT_EQ(w->SG2->cell(2, 6), "追加");
    EXPECT_EQ(w->SG2->cell(2, 5), "座金");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    EXPECT_EQ(disk.read("BUHIN1_1.LST"), list);
    EXPECT_FALSE(QFile::exists(disk.file("__BHN_BUSY__")));
    // Space again: the same switch saves the six rows.
    disk.unfill();
    {
        ScriptedDialogs none;
        click(w->BUHIN_BTN(2));
    }
    EXPECT_EQ(w->BUHIN_NO, 2);
    EXPECT_EQ(files::readLines(disk.file("BUHIN1_1.LST")), rows + QStringList{"6,,追加,,,,,,,,,"});
    ScriptedDialogs none;
    w.reset();
}

// A parts folder that cannot be written (a share given read-only): the save says so at once,
// without the parts lock's wait, and the rows stay on screen.
TEST_F(FullSettingsFolder, PartsListOnAReadOnlyFolderSaysSo) {
    SlipGrid slip;
    auto w = editedPartsWindow(disk, slip);
    const QByteArray list = disk.read("BUHIN1_1.LST");
    ASSERT_TRUE(disk.makeReadOnly());
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("変更を保存できませんでした。\r\n\r\n"
                                "フォルダが読み取り専用のため、ファイルに書き込めませんでした。"));
        click(w->BUHIN_BTN(2));
        EXPECT_EQ(d.shown().size(), 1);
    }
    EXPECT_EQ(w->BUHIN_NO, 1);
    EXPECT_EQ(w->SG2->cell(2, 6), "追加");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    EXPECT_EQ(disk.read("BUHIN1_1.LST"), list);
    ScriptedDialogs any;
    any.allowAll(7);
    w.reset();
}

TEST_F(FullSettingsFolder, SharedFolderSetUpKeepsNetworkIxi) {
    TempFolder shared, dbFolder;
    store::Database db;
    store::SqlGateway gw(&db);
    ASSERT_TRUE(db.open(dbFolder.file("selvo.qdb")));
    ASSERT_TRUE(store::SYOKIKA(gw, dbFolder.file("selvo.qdb")));
    ASSERT_TRUE(QFile::copy(dbFolder.file("selvo.qdb"), shared.file("selvo.qdb")));
    const QByteArray old = "[NETWORK]=/srv/old/selvo.qdb\r\n[BUHIN_PATH]=/srv/old/\r\n";
    ASSERT_TRUE(files::writeWhole(disk.file("NETWORK.ixi"), old));
    netsetup::Context ctx;
    ctx.settingsFolder = disk.slashed();
    ctx.dbPath = dbFolder.file("selvo.qdb");
    ctx.db = &db;
    int ended = 0;
    ctx.terminate = [&ended] { ++ended; };
    disk.fill();
    ScriptedDialogs d;
    d.expectAny(6).expect("[ " + shared.path() + " ] にパスと部品共有を設定します。").expect("設定できませんでした。");
    EXPECT_FALSE(netsetup::setNetworkPath(ctx, shared.path(), true));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(disk.read("NETWORK.ixi"), old);
    EXPECT_EQ(disk.entries(), QStringList({".filler", "NETWORK.ixi"}));
}
