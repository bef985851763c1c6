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

#include "admin/parts_window.h"
#include "admin_fixture.h"
#include "controls/grid_view.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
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
    static void menuItem(TFBUHIN& w, int col, int row, const char* name) {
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
