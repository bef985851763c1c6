// The network set-up and the settings-folder relocation take effect at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "admin/conversion_window.h"
#include "app/zepharo.h"
#include "platform/files.h"
#include "scripted_dialogs.h"
#include "slip_window_fixture.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kNoData = QStringLiteral("データが存在しません！\r\n\r\nデータの初期化を実行します。");
const QString kInitQuestion = QStringLiteral(
    "初期化します。\r\n\r\n初めての方は『 はい 』を選択してください。\r\n\r\n『 リストア(バックアップデータの復旧) "
    "』を実行する場合は起動後に『 設定 』でリストアを実行してください。\r\n\r\nよろしいですか？");

}  // namespace

TEST(NetworkRestart, SharedFolderSetUpFromTheConversionWindowIsOpenedAtTheNextStart) {
    TempFolder share;
    auto f = std::make_unique<apptest::SlipWindow>();
    const QString settings = f->t.path();
    ASSERT_TRUE(f->w->DB_CALL()->exec("UPDATE kokyaku SET kname2='共有前の印' WHERE kcode=999", {}));
    ASSERT_TRUE(files::writeLines(f->t.file("FSHELL.ixi"), {"[DIR]=" + share.path()}));

    ScriptedDialogs d;
    d.expect(QStringLiteral("この設定を行う前に、共有フォルダの設定をしておく必要があります。\r\n\r\n共有フォルダの設定が出来ない場合は"
                            "インターネットなどで調べて設定してください。\r\n\r\n共有フォルダの設定方法のお問い合わせにはお答えできません。"
                            "\r\n\r\n『 共有フォルダのパス設定を行います。 』"))
        .expect("[ " + share.path() + " ] にパスを設定します。")
        .expect("[ " + share.path() + " ] にはデータベース [ selvo.qdb ] がありません。\r\n\r\n現在のデータをコピーしますか？")
        .expect("コピーしました。")
        .expect(QStringLiteral("設定しました。\r\n\r\n次回『 Zepharo販売管理2011 』起動時から設定が反映されます。\r\n\r\n終了します。"));
    apptest::OnModal<TFSHELL> shell([&](TFSHELL& w) {
        QCoreApplication::processEvents();
        EXPECT_EQ(w.folderShown(), share.path());
        const QPoint at = w.TV1->viewport()->mapTo(&w, w.TV1->visualRect(w.TV1->currentIndex()).center());
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        for (QAction* a : w.PopupMenu2->actions())
            if (a->text() == QStringLiteral("ネットワークPATHの設定 (部品データは共有しない)"))
                QTest::mouseClick(w.PopupMenu2->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  w.PopupMenu2->actionGeometry(a).center());
    });
    apptest::click(f->w->speedButton(QStringLiteral("SpeedButton3")));
    EXPECT_TRUE(shell.seen());
    EXPECT_EQ(d.pending(), 0);
    EXPECT_TRUE(f->w->terminated());
    f->w.reset();  // the program ends; its in-use marker goes with it
    // The end asked every event loop to stop, and no main loop runs here to take the request:
    // one short run of the main loop takes it, so that the modal windows of later tests run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    // The next start opens the shared copy without a question.
    ScriptedDialogs none;
    TZEPHARO again(settings);
    ASSERT_FALSE(again.END_FLG);
    EXPECT_EQ(again.CALL_DB_PATH(), share.file("selvo.qdb"));
    store::SqlTable t;
    ASSERT_TRUE(again.DB_CALL()->query("SELECT kname2 FROM kokyaku WHERE kcode=999", t));
    EXPECT_EQ(t.text(0, 0), "共有前の印");
}

TEST(NetworkRestart, RelocatedSettingsFolderIsUsedFromTheStart) {
    TempFolder program, moved;
    ASSERT_TRUE(files::writeLines(program.file("USE_ixi_PATH.ixi"), {"[USE_ixi_PATH]=" + moved.slashed()}));
    {
        ScriptedDialogs d;
        d.expect(kNoData).expect(kInitQuestion, 6);
        TZEPHARO w(program.path());
        ASSERT_FALSE(w.END_FLG);
        EXPECT_EQ(w.CALL_MYDOC_PATH(), moved.slashed());
        EXPECT_EQ(w.CALL_DB_PATH(), moved.file("selvo.qdb"));
        EXPECT_TRUE(QDir(moved.file("__USED__")).exists());
        EXPECT_TRUE(QDir(moved.file("BACKUP")).exists());
    }
    EXPECT_FALSE(QFileInfo::exists(program.file("selvo.qdb")));

    // A moved folder that is gone is said so; the program folder serves.
    ASSERT_TRUE(files::writeLines(program.file("USE_ixi_PATH.ixi"), {"[USE_ixi_PATH]=" + moved.file("gone") + "/"}));
    ScriptedDialogs d;
    d.expect("設定データの場所 [ " + moved.file("gone") + "/ ] が見つかりませんでした。\r\n\r\n既定の場所を使用します。")
        .expect(kNoData)
        .expect(kInitQuestion, 6);
    TZEPHARO w(program.path());
    EXPECT_EQ(w.CALL_MYDOC_PATH(), program.slashed());
}
