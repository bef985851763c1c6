// The parts window offscreen with a slip grid beside it: class names and lists, editing in
// edit mode and the class switch that saves, a save that cannot be made keeping the rows,
// copying a part into the slip, a slip line dropped on the list, the mode buttons and BUHIN.ixi.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "admin/parts_window.h"
#include "admin_fixture.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"
#include "slip/slip_rows.h"
#include "temp_folder.h"

using admintest::click;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

class PartsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        slip.SetupGrid();
        slip.resize(900, 500);
        ASSERT_TRUE(files::writeLines(t.file("BUMON0.LST"), {"工具", "部材"}));
        ASSERT_TRUE(files::writeLines(t.file("BUMON1.LST"), {"ボルト類", "ナット類"}));
        ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), {"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,丸ボルト,,M4,,本,90,30,,,"}));
    }
    std::unique_ptr<TFBUHIN> open() {
        TFBUHIN::Setup s;
        s.settingsFolder = t.slashed();
        s.slip = &slip;
        s.workArea = QRect(0, 0, 1600, 1000);
        s.focusName = [this] { ++nameFocused; };
        auto w = std::make_unique<TFBUHIN>(s);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        return w;
    }
    // A cell of the parts grid, clicked or double-clicked.
    static QPoint cellPoint(TFBUHIN& w, int col, int row) {
        return w.SG2View->viewport()->mapTo(&w, w.SG2View->CellRect(col, row).center());
    }
    // The row is chosen with the left button; the right button opens the menu over it.
    static void menuItem(TFBUHIN& w, int col, int row, const char* name) {
        if (!w.SG2_EDIT_MODE) QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(w, col, row));
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, Qt::NoModifier, cellPoint(w, col, row));
        QCoreApplication::processEvents();
        QMenu* m = w.gridMenu;
        ASSERT_TRUE(m->isVisible());
        for (QAction* a : m->actions())
            if (a->objectName() == QLatin1String(name)) {
                QTest::mouseClick(m->windowHandle(), Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << name;
    }

    TempFolder t;
    SlipGrid slip;
    int nameFocused = 0;
};

}  // namespace

TEST_F(PartsWindowTest, FirstActivationShowsNamesAndTheList) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "部品");
    EXPECT_EQ(w->BUMON_BTN(1)->text(), "工具");
    EXPECT_EQ(w->BUMON_BTN(3)->text(), "");
    EXPECT_EQ(w->BUHIN_BTN(2)->text(), "ナット類");
    EXPECT_EQ(w->BUMON_NO, 1);
    EXPECT_EQ(w->BUHIN_NO, 1);
    EXPECT_FALSE(w->BUHIN_EDIT_FLG);
    EXPECT_EQ(w->SG2->rowCells(1), (QStringList{"1", "", "六角ボルト", "", "M6", "2", "本", "120", "80", "", "", ""}));
    EXPECT_EQ(w->SG2->rowCells(0), (QStringList{"№", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "率"}));
    EXPECT_EQ(w->SG2->colWidth(2), 226);
    EXPECT_EQ(w->SG2->colWidth(4), 180);
    EXPECT_EQ(w->SG2->colWidth(5), -1);
}

TEST_F(PartsWindowTest, EditingThenSwitchingSavesTheList) {
    auto w = open();
    menuItem(*w, 2, 3, "ON1");
    ASSERT_TRUE(w->SG2_EDIT_MODE);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 2, 3));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->EditP2->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NUT"));
    EXPECT_EQ(w->SG2->cell(2, 3), "NUT");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    ScriptedDialogs none;
    click(w->BUHIN_BTN(2));
    EXPECT_EQ(w->BUHIN_NO, 2);
    EXPECT_EQ(files::readLines(t.file("BUHIN1_1.LST")),
              (QStringList{"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,丸ボルト,,M4,,本,90,30,,,", "3,,NUT,,,,,,,,,"}));
    EXPECT_EQ(w->SG2->cell(2, 1), "");
    // Back to the first list: the row it was left on is current again.
    click(w->BUHIN_BTN(1));
    EXPECT_EQ(w->SG2->Row(), 3);
    EXPECT_EQ(w->SG2->cell(2, 3), "NUT");
}

TEST_F(PartsWindowTest, PressingTheMinorButtonThatIsDownSavesFirst) {
    auto w = open();
    menuItem(*w, 2, 1, "N36");  // 行削除
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    ScriptedDialogs none;
    click(w->BUHIN_BTN(1));
    EXPECT_EQ(files::readLines(t.file("BUHIN1_1.LST")), (QStringList{"1,,丸ボルト,,M4,,本,90,30,,,"}));
    EXPECT_EQ(w->SG2->cell(2, 1), "丸ボルト");
    EXPECT_FALSE(w->BUHIN_EDIT_FLG);
}

TEST_F(PartsWindowTest, ALockedListKeepsItsRowsAndItsClass) {
    auto w = open();
    menuItem(*w, 2, 1, "N36");
    ASSERT_TRUE(QDir().mkdir(t.file("__BHN_BUSY__")));
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
        click(w->BUMON_BTN(2));
    }
    EXPECT_EQ(w->BUMON_NO, 1);
    EXPECT_TRUE(w->BUMON_BTN(1)->isChecked());
    EXPECT_EQ(w->SG2->cell(2, 1), "丸ボルト");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    QDir().rmdir(t.file("__BHN_BUSY__"));
    // Another PC saved the list meanwhile: nothing is written over it.
    ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), {"1,,他のPC,,,,,,,,,"}));
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"));
        click(w->BUHIN_BTN(2));
    }
    EXPECT_EQ(w->BUHIN_NO, 1);
    EXPECT_EQ(files::readLines(t.file("BUHIN1_1.LST")), (QStringList{"1,,他のPC,,,,,,,,,"}));
    // Its destruction at the end of the program tries once more, and tells again.
    ScriptedDialogs d;
    d.expect(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"));
    w.reset();
}

TEST_F(PartsWindowTest, DoubleClickAndEnterCopyIntoTheSlip) {
    auto w = open();
    slip.SG1->setCurrent(2, 1);
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 2, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(slip.SG1->rowCells(1), (QStringList{"1", "", "六角ボルト", "", "M6", "", "本", "120", "80", "", "", ""}));
    EXPECT_TRUE(slip.EDIT_FLG);
    // Row 1 filled: Enter on the second part inserts it at the slip's current row.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 2, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(slip.SG1->cell(2, 1), "丸ボルト");
    EXPECT_EQ(slip.SG1->cell(2, 2), "六角ボルト");
    // Esc hides the window and gives the slip's customer name the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(nameFocused, 1);
}

TEST_F(PartsWindowTest, ASlipLineDroppedOnTheListIsInserted) {
    auto w = open();
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(sliprows::kSlipRowMime), QStringLiteral("1,,ワッシャ,,M8,5,個,100,25,500,125,25").toUtf8());
    const QPoint at = w->SG2View->CellRect(2, 2).center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->SG2View->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->SG2View->viewport(), &drop);
    EXPECT_EQ(w->SG2->rowCells(2), (QStringList{"2", "", "ワッシャ", "", "M8", "", "個", "100", "25", "", "", "25"}));
    EXPECT_EQ(w->SG2->cell(2, 3), "丸ボルト");
    EXPECT_EQ(w->SG2->cell(0, 3), "3");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    delete mime;
}

TEST_F(PartsWindowTest, ModeButtonsAndTheSettingsFile) {
    auto w = open();
    EXPECT_EQ(w->AUTOBTN->text(), "切");
    EXPECT_EQ(w->INSBTN->text(), "次");
    click(w->AUTOBTN);
    click(w->INSBTN);
    click(w->KIRIKAE_BTN);
    EXPECT_TRUE(slip.AUTO_MODE);
    EXPECT_TRUE(slip.INS_MODE);
    EXPECT_EQ(w->AUTOBTN->text(), "入");
    EXPECT_EQ(w->AUTOBTN->toolTip(), "自動表示モードです。");
    EXPECT_EQ(w->INSBTN->toolTip(), "現在、挿入モードです。");
    EXPECT_EQ(w->BUMON_Bar->height(), 78);
    w->close();
    const QStringList ini = files::readLines(t.file("BUHIN.ixi"));
    EXPECT_TRUE(ini.contains("[AUTO_MODE]=1"));
    EXPECT_TRUE(ini.contains("[INS_MODE]=1"));
    EXPECT_TRUE(ini.contains("[BUNRUI_KAZU]=1"));
    slip.AUTO_MODE = false;
    auto again = open();
    EXPECT_TRUE(slip.AUTO_MODE);
    EXPECT_EQ(again->BUMON_Bar->height(), 78);
}

TEST_F(PartsWindowTest, RowCommandsFromTheMenus) {
    auto w = open();
    ScriptedDialogs d;
    // 行複写 and 行貼り付け: the same row but its number, its rate recomputed.
    menuItem(*w, 2, 1, "N37");
    menuItem(*w, 2, 4, "N38");
    EXPECT_EQ(w->SG2->rowCells(4), (QStringList{"4", "", "六角ボルト", "", "M6", "2", "本", "120", "80", "", "", "66.6"}));
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    // 行挿入 at row 1.
    menuItem(*w, 2, 1, "N35");
    EXPECT_EQ(w->SG2->cell(2, 1), "");
    EXPECT_EQ(w->SG2->cell(2, 2), "六角ボルト");
    EXPECT_EQ(w->SG2->cell(0, 2), "2");
    // 部品ソート: names in order, empty rows gone.
    menuItem(*w, 2, 1, "N82");
    EXPECT_EQ(w->SG2->cell(2, 1), "丸ボルト");
    EXPECT_EQ(w->SG2->cell(2, 2), "六角ボルト");
    EXPECT_EQ(w->SG2->cell(2, 3), "六角ボルト");
    EXPECT_EQ(w->SG2->cell(2, 4), "");
    // 現在行以下を一括削除 asks twice.
    d.expect(QStringLiteral("2 行目から以下を一括削除します。\r\n\r\nよろしいですか？"), 6)
        .expect(QStringLiteral("本当に、削除しますか？"), 6);
    menuItem(*w, 2, 2, "N1");
    EXPECT_EQ(w->SG2->cell(2, 1), "丸ボルト");
    EXPECT_EQ(w->SG2->cell(2, 2), "");
    d.expect(QStringLiteral("表示している部品を全行一括削除します。"), 6).expect(QStringLiteral("本当に削除してよろしいですか？"), 7);
    menuItem(*w, 2, 1, "N65");
    EXPECT_EQ(w->SG2->cell(2, 1), "丸ボルト");
    d.expect(QStringLiteral("表示している部品を全行一括削除します。"), 6).expect(QStringLiteral("本当に削除してよろしいですか？"), 6);
    menuItem(*w, 2, 1, "N65");
    EXPECT_EQ(w->SG2->cell(2, 1), "");
    EXPECT_EQ(w->SG2->RowCount(), 31);
}

TEST_F(PartsWindowTest, InsertingPast301RowsIsRefused) {
    QStringList lines;
    for (int i = 1; i <= 301; ++i) lines << QStringLiteral("%1,,p%1,,,,,,,,,").arg(i);
    ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), lines));
    auto w = open();
    ScriptedDialogs d;
    d.expect(QStringLiteral("部品リストは301行までです。"));
    menuItem(*w, 2, 1, "N35");
    EXPECT_EQ(w->SG2->cell(2, 1), "p1");
    EXPECT_FALSE(w->BUHIN_EDIT_FLG);
}

TEST_F(PartsWindowTest, WidthsFileAndColours) {
    auto w = open();
    ScriptedDialogs d;
    d.expect(QStringLiteral("現在表示の部品セル幅設定を保存します。\r\nよろしいですか？"), 6).expect(QStringLiteral("登録しました。"));
    menuItem(*w, 2, 1, "N46");
    EXPECT_EQ(files::readLines(t.file("SEL_WIDTH3.ixi")).first(), "[品名幅]=226");
    ASSERT_TRUE(files::writeLines(t.file("SEL_WIDTH3.ixi"), {"[品名幅]=1234", "[寸法幅]=-1"}));
    bool sunpou = true;
    // Loading a hidden shape column unticks the slip's box (whose handler forgets this window).
    TFBUHIN::Setup s;
    d.expect(QStringLiteral("部品グリッドセル幅設定を読み込みます。\r\nよろしいですか？"), 6);
    w.reset();  // a window whose setSunpou link is known
    s.settingsFolder = t.slashed();
    s.slip = &slip;
    s.focusName = [this] { ++nameFocused; };
    s.setSunpou = [&sunpou](bool on) { sunpou = on; };
    auto v = std::make_unique<TFBUHIN>(s);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    menuItem(*v, 2, 1, "N48");
    EXPECT_EQ(v->SG2->colWidth(2), 123);
    EXPECT_FALSE(sunpou);
    EXPECT_EQ(nameFocused, 1);

    auto saved = TFBUHIN::chooseColour;
    int next = 100;
    TFBUHIN::chooseColour = [&](int) -> std::optional<int> { return next++; };
    d.expect(QStringLiteral("最初に固定セルの色を設定します。"))
        .expect(QStringLiteral("次に固定セルの文字色を設定します。"))
        .expect(QStringLiteral("次にストライプの色を設定します。"))
        .expect(QStringLiteral("次にカラーバーの色を設定します。"))
        .expect(QStringLiteral("設定が完了しました。\r\n初期値に戻す場合は\r\n[いいえ]を選択して下さい。"), 6);
    menuItem(*v, 2, 1, "N49");
    EXPECT_EQ(slipfiles::programColors().fixed2, 100);
    EXPECT_EQ(slipfiles::programColors().colorBar, 103);
    d.expectAny().expectAny().expectAny().expectAny().expectAny(7);
    menuItem(*v, 2, 1, "N49");
    EXPECT_EQ(slipfiles::programColors().fixed2, slipfiles::clBtnFace);
    EXPECT_EQ(slipfiles::programColors().stripe2, 15921906);
    EXPECT_EQ(slipfiles::programColors().colorBar, 65280);
    TFBUHIN::chooseColour = saved;
}

TEST_F(PartsWindowTest, WheelAndEscInEditMode) {
    auto w = open();
    menuItem(*w, 2, 1, "ON1");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 7, 1));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->NumP2->isVisible());
    const QPoint over = w->NumP2->geometry().center();
    QWheelEvent down(QPointF(w->NumEdit2->rect().center()), QPointF(w->mapToGlobal(over)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w->NumEdit2, &down);
    EXPECT_EQ(w->SG2->Row(), 2);
    EXPECT_TRUE(w->NumP2->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(nameFocused, 1);
}
