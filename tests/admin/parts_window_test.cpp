// The parts window offscreen with a slip grid beside it: class names and lists, editing in
// edit mode and the class switch that saves, a save that cannot be made keeping the rows,
// copying a part into the slip, a slip line dropped on the list, the mode buttons and BUHIN.ixi.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QImage>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "admin/parts_window.h"
#include "admin_fixture.h"
#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "lock_stamp.h"
#include "painted_text.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"
#include "slip/slip_rows.h"
#include "temp_folder.h"

using admintest::click;

namespace {
const QString kDropAndLoad =
    QStringLiteral("この画面での部品リストの変更を破棄して、\r\n\r\n保存されている部品リストを読込みます。");
}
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
    std::unique_ptr<TFBUHIN> open(const QRect& workArea = QRect(0, 0, 1600, 1000)) {
        TFBUHIN::Setup s;
        s.settingsFolder = t.slashed();
        s.slip = &slip;
        s.workArea = workArea;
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

    // A turn of the wheel at a point of the window, given to the window as the platform gives it.
    static void wheel(TFBUHIN& w, QPoint at, int delta) {
        QWheelEvent e(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.windowHandle(), &e);
        QCoreApplication::processEvents();
    }
    static QPoint centreOf(TFBUHIN& w, QWidget* control) { return control->mapTo(&w, control->rect().center()); }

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
    testsupport::makeYoungLock(t.file("__BHN_BUSY__"));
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
        // いいえ(N) to the offer of the list as stored: the rows stay.
        ScriptedDialogs d;
        d.expect(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"))
            .expect(kDropAndLoad, 7);
        click(w->BUHIN_BTN(2));
    }
    EXPECT_EQ(w->BUHIN_NO, 1);
    EXPECT_EQ(w->SG2->cell(2, 1), "丸ボルト");
    EXPECT_EQ(files::readLines(t.file("BUHIN1_1.LST")), (QStringList{"1,,他のPC,,,,,,,,,"}));
    // Its destruction at the end of the program tries once more, and tells again.
    ScriptedDialogs d;
    d.expect(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"));
    w.reset();
}

// After a save refused because another PC changed the list, はい(Y) drops this window's changes
// and shows the list as stored, on the same pair; the class buttons then work again. Pressing
// the minor button that is down offers the same.
TEST_F(PartsWindowTest, ARefusedSaveOffersTheListAsStored) {
    const QString refused = QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。");
    struct Case {
        const char* name;
        std::function<QToolButton*(TFBUHIN&)> button;
    } cases[] = {
        {"major class 2", [](TFBUHIN& w) { return w.BUMON_BTN(2); }},
        {"minor class 2", [](TFBUHIN& w) { return w.BUHIN_BTN(2); }},
        {"the minor class that is down", [](TFBUHIN& w) { return w.BUHIN_BTN(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), {"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,丸ボルト,,M4,,本,90,30,,,"}));
        auto w = open();
        menuItem(*w, 2, 1, "N36");  // 行削除 of row 1
        ASSERT_TRUE(w->BUHIN_EDIT_FLG);
        ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), {"1,,他のPC,,,,,,,,,", "2,,他のPC２,,,,,,,,,"}));
        {
            ScriptedDialogs d;
            d.expect(refused, 6).expect(kDropAndLoad, 6);
            click(c.button(*w));
        }
        EXPECT_EQ(w->BUMON_NO, 1);
        EXPECT_EQ(w->BUHIN_NO, 1);
        EXPECT_TRUE(w->BUMON_BTN(1)->isChecked());
        EXPECT_TRUE(w->BUHIN_BTN(1)->isChecked());
        EXPECT_EQ(w->BUHIN_BTN(2)->text(), "ナット類");
        EXPECT_EQ(w->SG2->rowCells(1), (QStringList{"1", "", "他のPC", "", "", "", "", "", "", "", "", ""}));
        EXPECT_EQ(w->SG2->cell(2, 2), "他のPC２");
        EXPECT_FALSE(w->BUHIN_EDIT_FLG);
        EXPECT_EQ(files::readLines(t.file("BUHIN1_1.LST")), (QStringList{"1,,他のPC,,,,,,,,,", "2,,他のPC２,,,,,,,,,"}));
        // Nothing stands in the way any more: the switch goes through silently, the window
        // ends silently.
        ScriptedDialogs none;
        click(w->BUHIN_BTN(2));
        EXPECT_EQ(w->BUHIN_NO, 2);
        EXPECT_EQ(w->SG2->cell(2, 1), "");
        w.reset();
    }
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

// Only the current row shows the selected-row colour, in what the window has painted on the
// screen after clicks on other rows and a copy into the slip.
TEST_F(PartsWindowTest, OnlyTheCurrentRowIsPaintedSelected) {
    ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), {"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,丸ボルト,,M4,,本,90,30,,,",
                                                           "3,,蝶ボルト,,M5,,本,70,40,,,", "4,,寸切ボルト,,M10,,本,300,200,,,"}));
    auto w = open();
    const QColor bar = WinColor(slipfiles::programColors().colorBar);
    // The background of a cell as the screen shows it, at a point clear of its text.
    auto shown = [&](int col, int row) {
        QCoreApplication::processEvents();
        const QImage screen = w->screen()->grabWindow(w->winId()).toImage();
        const QRect cell = w->SG2View->CellRect(col, row);
        return screen.pixelColor(w->SG2View->viewport()->mapTo(w.get(), cell.topLeft() + QPoint(1, cell.height() - 2)));
    };
    auto selectedRows = [&] {
        QList<int> rows;
        for (int r = 1; r <= 5; ++r)
            for (int c : {2, 4, 6, 7, 8, 11})
                if (shown(c, r) == bar) {
                    rows << r;
                    break;
                }
        return rows;
    };
    auto clickCell = [&](int col, int row) {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, col, row));
        QCoreApplication::processEvents();
    };
    clickCell(2, 1);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    clickCell(7, 3);
    EXPECT_EQ(selectedRows(), QList<int>{3});
    clickCell(4, 2);
    EXPECT_EQ(selectedRows(), QList<int>{2});
    for (int c : {2, 4, 6, 7, 8, 11}) EXPECT_EQ(shown(c, 2), bar) << c;
    // A copy into the slip by double click, then Enter on the row below.
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 8, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(slip.SG1->cell(2, 1), QStringLiteral("寸切ボルト"));
    w->activateWindow();
    w->SG2View->setFocus();
    EXPECT_EQ(selectedRows(), QList<int>{4});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->SG2->Row(), 5);
    EXPECT_EQ(selectedRows(), QList<int>{5});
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
    // A point of the title cell of 率 clear of its text, as painted.
    auto titleColour = [&v] {
        const QPoint p = v->SG2View->CellRect(11, 0).topLeft() + QPoint(2, 2);
        return v->SG2View->viewport()->grab().toImage().pixelColor(p);
    };
    EXPECT_EQ(titleColour(), WinColor(100));
    d.expectAny().expectAny().expectAny().expectAny().expectAny(7);
    menuItem(*v, 2, 1, "N49");
    EXPECT_EQ(slipfiles::programColors().fixed2, slipfiles::clBtnFace);
    EXPECT_EQ(slipfiles::programColors().fixedFont2, 0);
    EXPECT_EQ(slipfiles::programColors().stripe2, 15921906);
    EXPECT_EQ(slipfiles::programColors().colorBar, 65280);
    // The defaults: the titles and both class bars in the button face.
    const QColor face = v->palette().color(QPalette::Button);
    EXPECT_EQ(titleColour(), face);
    for (QWidget* bar : {v->BUMON_Bar, v->BUHIN_Bar})
        EXPECT_EQ(bar->grab().toImage().pixelColor(2, bar->height() - 2), face);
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

// Left and Right in browse mode step over the non-taxable mark and, without 形状・寸法, the
// shape column: the cursor goes there first and the grid's own arrow moves one column on.
TEST_F(PartsWindowTest, ArrowsInBrowseModeStepOverColumns) {
    struct Case {
        bool sunpou;
        QList<QPair<int, int>> shown;  // columns given a width first
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {true, {}, 2, Qt::Key_Right, 4},  {true, {}, 4, Qt::Key_Right, 6},  {true, {}, 8, Qt::Key_Right, 11},
        {true, {}, 11, Qt::Key_Right, 11}, {true, {}, 6, Qt::Key_Left, 4},  {true, {}, 4, Qt::Key_Left, 2},
        {true, {}, 2, Qt::Key_Left, 2},    {false, {}, 2, Qt::Key_Right, 6}, {false, {}, 6, Qt::Key_Left, 2},
        // A shown non-taxable mark is stepped over all the same.
        {true, {{3, 20}}, 2, Qt::Key_Right, 4},
        {true, {{3, 20}}, 4, Qt::Key_Left, 2},
        // Without 形状・寸法, Left from 単位 passes a shown 数量 for 品名.
        {false, {{5, 40}}, 6, Qt::Key_Left, 2},
        {false, {{5, 40}}, 7, Qt::Key_Left, 6},
    };
    for (const Case& k : cases) {
        slip.setSunpou(k.sunpou);
        auto w = open();
        for (const auto& [col, width] : k.shown) w->SG2->setColWidth(col, width);
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, k.from, 2));
        ASSERT_EQ(w->SG2->Col(), k.from);
        ASSERT_EQ(QApplication::focusWidget(), w->SG2View);
        QTest::keyClick(QApplication::focusWidget(), k.key);
        EXPECT_EQ(w->SG2->Col(), k.to) << k.sunpou << " " << k.from << " " << k.key;
        EXPECT_EQ(w->SG2->Row(), 2);
    }
}

// The window is as wide as its grid, and the grid as wide as its shown columns need once the
// window has been activated: sizing a column, hiding one or widening the window all end
// with the window following the columns, never wider than the work area.
TEST_F(PartsWindowTest, TheWindowFollowsItsColumns) {
    auto w = open();
    const int bar = w->SG2View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w->SG2View);
    // 25 + 226 + 180 + 35 + 60 + 60 + 39, each with its grid line, the scroll bar and 2.
    EXPECT_EQ(w->SG2View->width(), 632 + bar + 2);
    EXPECT_EQ(w->width(), 632 + bar + 2);
    // The title line's right edge of 品名 pulled 30 pixels to the right.
    const QRect title = w->SG2View->CellRect(2, 0);
    const QPoint edge = w->SG2View->viewport()->mapTo(w.get(), QPoint(title.right() + 1, title.center().y()));
    QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(w->windowHandle(), edge + QPoint(30, 0));
    QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    ASSERT_EQ(w->SG2->colWidth(2), 256);
    EXPECT_EQ(w->width(), 662 + bar + 2);
    EXPECT_EQ(w->SG2View->width(), 662 + bar + 2);
    // 形状・寸法 hidden.
    w->applyWidths({25, -1, 256, -1, -1});
    EXPECT_EQ(w->width(), 481 + bar + 2);
    // Widening the window by hand gives back the grid's width.
    w->resize(900, w->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->width(), 481 + bar + 2);
    // A work area narrower than the columns: the window, frame included, ends at its width; the
    // grid keeps its own.
    w.reset();
    TFBUHIN::Setup s;
    s.settingsFolder = t.slashed();
    s.slip = &slip;
    s.workArea = QRect(0, 0, 500, 1000);
    TFBUHIN narrow(s);
    narrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
    EXPECT_EQ(narrow.frameGeometry().width(), 500);
    EXPECT_EQ(narrow.SG2View->width(), 632 + bar + 2);
}

// BUHIN.ixi at creation: the window's place and size within the work area, and the grid's
// width from "[SG_WIDTH]=" when above 50, at most the work area's width. "[SG_HEIGHT]=" is
// not read: the grid fills the window below the bars.
TEST_F(PartsWindowTest, GeometryFromTheSettingsFile) {
    struct Case {
        QStringList lines;
        QRect window;  // left, top, width, height
        int gridWidth;
    };
    const Case cases[] = {
        {{"[TOP]=30", "[LEFT]=40", "[WIDTH]=700", "[HEIGHT]=600", "[SG_WIDTH]=690", "[SG_HEIGHT]=100"},
         QRect(40, 30, 700, 600), 690},
        // Negative places become 0; a window past the right edge moves left; a height above the
        // work area becomes its height at the top; a grid wider than the work area is cut to it.
        {{"[TOP]=-5", "[LEFT]=1500", "[WIDTH]=700", "[HEIGHT]=1200", "[SG_WIDTH]=2000"}, QRect(900, 0, 700, 1000), 1600},
        {{"[LEFT]=-3", "[WIDTH]=50", "[HEIGHT]=50", "[SG_WIDTH]=50"}, QRect(0, 0, 650, 664), 650},
        {{"[WIDTH]=2000", "[SG_WIDTH]=51"}, QRect(0, 0, 1600, 664), 51},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(files::writeLines(t.file("BUHIN.ixi"), k.lines));
        TFBUHIN::Setup s;
        s.settingsFolder = t.slashed();
        s.slip = &slip;
        s.workArea = QRect(0, 0, 1600, 1000);
        TFBUHIN w(s);
        EXPECT_EQ(QRect(w.x(), w.y(), w.width(), w.height()), k.window) << k.lines.join(' ').toStdString();
        EXPECT_EQ(w.SG2View->width(), k.gridWidth) << k.lines.join(' ').toStdString();
        EXPECT_EQ(w.SG2View->y() + w.SG2View->height(), k.window.height());
    }
}

// A pull of more than 5 pixels on a part, outside the titles and the numbers, drags it out
// and turns the grid to automatic dragging until the drag ends; once dragging automatically,
// a press on the numbers and a pull drag the current part as well.
TEST_F(PartsWindowTest, DraggingAPartOut) {
    auto w = open();
    auto saved = SlipGrid::execDrag;
    QStringList dragged;
    bool autoDuringDrag = false;
    SlipGrid::execDrag = [&](QDrag* drag) {
        dragged << QString::fromUtf8(drag->mimeData()->data(QString::fromLatin1(sliprows::kPartRowMime)));
        autoDuringDrag = w->DragMode();
        return Qt::IgnoreAction;
    };
    auto pull = [&](QPoint from, QPoint by) {
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(w->windowHandle(), from + by);
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, from + by);
        QCoreApplication::processEvents();
    };
    // 5 pixels are not enough; on the numbers nothing is dragged by hand.
    pull(cellPoint(*w, 2, 2), QPoint(5, 0));
    pull(cellPoint(*w, 0, 2), QPoint(10, 0));
    EXPECT_TRUE(dragged.isEmpty());
    EXPECT_FALSE(w->DragMode());
    pull(cellPoint(*w, 2, 2), QPoint(0, -6));
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged[0], "2,,丸ボルト,,M4,,本,90,30,,,");
    EXPECT_TRUE(autoDuringDrag);
    EXPECT_FALSE(w->DragMode());
    // Dragging automatically: the numbers and the titles drag the current part, selecting nothing.
    w->setDragMode(true);
    pull(cellPoint(*w, 0, 1), QPoint(0, 6));
    ASSERT_EQ(dragged.size(), 2);
    EXPECT_EQ(dragged[1], "2,,丸ボルト,,M4,,本,90,30,,,");
    EXPECT_EQ(w->SG2->Row(), 2);
    EXPECT_FALSE(w->DragMode());
    w->setDragMode(true);
    const int before = w->SG2->colWidth(2);
    const QRect title = w->SG2View->CellRect(2, 0);
    pull(w->SG2View->viewport()->mapTo(w.get(), QPoint(title.right() + 1, title.center().y())), QPoint(20, 0));
    EXPECT_EQ(dragged.size(), 3);
    EXPECT_EQ(w->SG2->colWidth(2), before);
    // A click is a drag that ends where it began: it selects and the grid drags by hand again.
    w->setDragMode(true);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 2, 1));
    EXPECT_EQ(w->SG2->Row(), 1);
    EXPECT_FALSE(w->DragMode());
    EXPECT_EQ(dragged.size(), 3);
    // In edit mode as well.
    menuItem(*w, 2, 1, "ON1");
    pull(cellPoint(*w, 4, 2), QPoint(6, 0));
    ASSERT_EQ(dragged.size(), 4);
    EXPECT_EQ(dragged[3], "2,,丸ボルト,,M4,,本,90,30,,,");
    SlipGrid::execDrag = saved;
}

// In edit mode the text editor leaves its cell by Left from the start and by Right from the
// end of its text, the numeric editor by either arrow at once: to the previous or next cell
// that takes text, from 品名 back to 原単価 of the row above and from 原単価 on to 品名 below.
TEST_F(PartsWindowTest, EditorArrowsMoveBetweenCells) {
    auto w = open();
    menuItem(*w, 2, 2, "ON1");
    auto at = [&w]() { return QPoint(w->SG2->Col(), w->SG2->Row()); };
    auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(w->EditP2->isVisible());
    key(Qt::Key_Left);  // inside the text
    EXPECT_EQ(at(), QPoint(2, 2));
    const struct {
        Qt::Key key;
        QPoint to;
        bool numeric;
    } steps[] = {
        {Qt::Key_Left, {8, 1}, true},  {Qt::Key_Left, {7, 1}, true},  {Qt::Key_Left, {6, 1}, false},
        {Qt::Key_Left, {4, 1}, false}, {Qt::Key_Left, {2, 1}, false}, {Qt::Key_Left, {2, 1}, false},
        {Qt::Key_Right, {4, 1}, false}, {Qt::Key_Right, {6, 1}, false}, {Qt::Key_Right, {7, 1}, true},
        {Qt::Key_Right, {8, 1}, true}, {Qt::Key_Right, {2, 2}, false},
    };
    for (const auto& s : steps) {
        // The text editor's caret to the side the arrow leaves by.
        if (w->EditP2->isVisible()) key(s.key == Qt::Key_Left ? Qt::Key_Home : Qt::Key_End);
        key(s.key);
        EXPECT_EQ(at(), s.to) << s.key;
        EXPECT_EQ(w->NumP2->isVisible(), s.numeric) << s.to.x() << "," << s.to.y();
        EXPECT_EQ(w->EditP2->isVisible(), !s.numeric) << s.to.x() << "," << s.to.y();
    }
    // Without 形状・寸法: 単位 and 品名 face each other.
    w.reset();
    slip.setSunpou(false);
    w = open();
    menuItem(*w, 6, 1, "ON1");
    ASSERT_TRUE(w->EditP2->isVisible());
    key(Qt::Key_Home);
    key(Qt::Key_Left);
    EXPECT_EQ(at(), QPoint(2, 1));
    key(Qt::Key_Right);
    EXPECT_EQ(at(), QPoint(6, 1));
}

// A row carried by its number to another row's place: the rows between move one, all are
// numbered again and the list counts as changed; a carry that ends on its own row is nothing.
TEST_F(PartsWindowTest, MovingARowByItsNumber) {
    auto w = open();
    auto carry = [&w](int from, int to) {
        const QPoint a = cellPoint(*w, 0, from);
        const QPoint b = cellPoint(*w, 0, to);
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(w->windowHandle(), (a + b) / 2 + QPoint(0, 1));
        QTest::mouseMove(w->windowHandle(), b + QPoint(200, 0));  // over the cells of the row
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, b + QPoint(200, 0));
        QCoreApplication::processEvents();
    };
    carry(1, 1);
    EXPECT_FALSE(w->BUHIN_EDIT_FLG);
    EXPECT_EQ(w->SG2->cell(2, 1), "六角ボルト");
    carry(1, 3);
    EXPECT_EQ(w->SG2->rowCells(1), (QStringList{"1", "", "丸ボルト", "", "M4", "", "本", "90", "30", "", "", ""}));
    EXPECT_EQ(w->SG2->rowCells(2), (QStringList{"2", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(w->SG2->rowCells(3), (QStringList{"3", "", "六角ボルト", "", "M6", "2", "本", "120", "80", "", "", ""}));
    EXPECT_EQ(w->SG2->Row(), 3);
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    EXPECT_FALSE(w->DragMode());
}

// The text editor is as wide as its cell and widens while its text needs more room; in 類 it
// takes no Japanese input and its text is selected whole.
TEST_F(PartsWindowTest, TheTextEditorWidensWithItsText) {
    auto w = open();
    menuItem(*w, 6, 1, "ON1");
    ASSERT_TRUE(w->EditP2->isVisible());
    const int cell = w->SG2View->CellRect(6, 1).width();
    EXPECT_EQ(w->EditP2->width(), cell);
    EXPECT_EQ(w->Edit2->width(), cell - 2);
    EXPECT_TRUE(w->Edit2->testAttribute(Qt::WA_InputMethodEnabled));
    QTest::keyClicks(QApplication::focusWidget(), "pieces");
    ASSERT_EQ(w->SG2->cell(6, 1), "本pieces");
    const int text = QFontMetrics(w->Edit2->font()).horizontalAdvance("本pieces");
    ASSERT_GT(text + 22, cell);
    EXPECT_EQ(w->EditP2->width(), text + 22);
    EXPECT_EQ(w->Edit2->width(), text + 20);
    // 類 shown for the test.
    w->SG2->setColWidth(1, 40);
    w->SG2->setCell(1, 2, "A1");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 1, 2));
    ASSERT_TRUE(w->EditP2->isVisible());
    EXPECT_EQ(w->Edit2->selectedText(), "A1");
    EXPECT_FALSE(w->Edit2->testAttribute(Qt::WA_InputMethodEnabled));
}

// In the numeric editor Backspace takes the last character and Delete empties the editor;
// the cell follows and the rate is recomputed each time.
TEST_F(PartsWindowTest, DeleteAndBackspaceInTheNumericEditor) {
    auto w = open();
    menuItem(*w, 8, 1, "ON1");
    ASSERT_TRUE(w->NumP2->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);  // the value no longer selected whole
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(w->SG2->cell(8, 1), "8");
    EXPECT_EQ(w->SG2->cell(11, 1), "6.6");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    ASSERT_EQ(w->SG2->Col(), 7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(w->NumEdit2->Text(), "");
    EXPECT_EQ(w->SG2->cell(7, 1), "");
    EXPECT_EQ(w->SG2->cell(11, 1), "");
}

// The wheel anywhere in the window is the window's: over the grid (its scroll bar included)
// or an editor's panel a turn away from the user moves the current row one up, towards the
// user one down, within the data rows, and the editor of the current column is placed over
// it, in browse mode as well; over the class bars nothing happens and nothing scrolls.
TEST_F(PartsWindowTest, TheWheelMovesTheRowAndPlacesTheEditor) {
    ScriptedDialogs none;
    auto w = open();
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 2, 2));
    ASSERT_EQ(QPoint(w->SG2->Col(), w->SG2->Row()), QPoint(2, 2));
    ASSERT_FALSE(w->SG2_EDIT_MODE);
    wheel(*w, cellPoint(*w, 4, 6), -120);
    EXPECT_EQ(w->SG2->Row(), 3);
    EXPECT_TRUE(w->EditP2->isVisible());
    EXPECT_FALSE(w->NumP2->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->Edit2);
    EXPECT_EQ(w->EditP2->pos(), w->SG2View->pos() + w->SG2View->CellRect(2, 3).topLeft() + QPoint(1, 1));
    // Over the editor's panel, away from the user: up, never above row 1.
    for (int expected : {2, 1, 1}) {
        wheel(*w, centreOf(*w, w->Edit2), 120);
        EXPECT_EQ(w->SG2->Row(), expected);
        EXPECT_EQ(w->Edit2->text(), w->SG2->cell(2, expected));
    }
    // A class bar and its buttons take no part.
    wheel(*w, centreOf(*w, w->BUHIN_BTN(3)), -120);
    wheel(*w, w->BUMON_Bar->mapTo(w.get(), QPoint(2, w->BUMON_Bar->height() - 2)), -120);
    EXPECT_EQ(w->SG2->Row(), 1);
    EXPECT_EQ(w->BUHIN_NO, 1);
    // Leaving the editor puts it away.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 7, 2));
    EXPECT_FALSE(w->EditP2->isVisible());
    ASSERT_EQ(QPoint(w->SG2->Col(), w->SG2->Row()), QPoint(7, 2));
    // 単価 takes the numeric editor; over the scroll bar the row moves and the grid does not scroll.
    QWidget* bar = w->SG2View->verticalScrollBar();
    wheel(*w, centreOf(*w, bar), -120);
    EXPECT_EQ(w->SG2->Row(), 3);
    EXPECT_EQ(w->SG2View->TopRow(), 1);
    EXPECT_TRUE(w->NumP2->isVisible());
    EXPECT_FALSE(w->EditP2->isVisible());
    EXPECT_EQ(w->NumEdit2->DecimalLength(), 2);
    EXPECT_EQ(w->NumP2->pos(), w->SG2View->pos() + w->SG2View->CellRect(7, 3).topLeft() + QPoint(1, 1));
    // 率 takes the text editor, which writes nothing into the computed cell.
    w->SG2->setCell(11, 4, "12.5");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 11, 3));
    wheel(*w, cellPoint(*w, 11, 3), -120);
    ASSERT_TRUE(w->EditP2->isVisible());
    EXPECT_EQ(w->Edit2->text(), "12.5");
    QTest::keyClicks(QApplication::focusWidget(), "9");
    EXPECT_EQ(w->SG2->cell(11, 4), "12.5");
    EXPECT_FALSE(w->BUHIN_EDIT_FLG);
    // On the last row a turn towards the user stays there.
    const int last = w->SG2->RowCount() - 1;
    w->SG2View->SelectCell(2, last);
    QCoreApplication::processEvents();
    wheel(*w, cellPoint(*w, 2, last), -120);
    EXPECT_EQ(w->SG2->Row(), last);
    EXPECT_TRUE(w->EditP2->isVisible());
}

// The editors' panels stand one pixel in from the cell's corner counted from the grid's own
// top-left, as high as a row and as wide as the cell, the editors 2 pixels narrower.
TEST_F(PartsWindowTest, EditorPanelsStandOverTheirCells) {
    auto w = open();
    menuItem(*w, 2, 2, "ON1");
    const struct {
        int col;
        QFrame* panel;
        QWidget* editor;
    } cells[] = {{2, w->EditP2, w->Edit2}, {6, w->EditP2, w->Edit2}, {7, w->NumP2, w->NumEdit2}, {8, w->NumP2, w->NumEdit2}};
    for (const auto& k : cells) {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, k.col, 2));
        QCoreApplication::processEvents();
        ASSERT_TRUE(k.panel->isVisible()) << k.col;
        const QRect cell = w->SG2View->CellRect(k.col, 2);
        const QPoint origin = w->SG2View->pos() + cell.topLeft() + QPoint(1, 1);
        const int h = w->SG2->rowHeight();
        // 単位 holds "本", narrower than its cell.
        EXPECT_EQ(k.panel->geometry(), QRect(origin, QSize(cell.width(), h))) << k.col;
        EXPECT_EQ(k.editor->geometry(), QRect(0, 0, cell.width() - 2, h)) << k.col;
    }
}

// The numeric editor holds only what passes the numeric test: a minus typed after a digit
// turns the sign, so "1-2" gives -12, and a lone "-" or "." stands for no number (the point
// becomes "0."). No text that fails the test reaches a cell, so nothing is refused with a beep
// and a message; what cannot be computed is left empty.
TEST_F(PartsWindowTest, TheNumericEditorKeepsCellsNumeric) {
    ScriptedDialogs none;
    auto w = open();
    menuItem(*w, 7, 1, "ON1");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 7, 1));
    ASSERT_TRUE(w->NumP2->isVisible());
    const struct {
        const char* typed;
        QStringList row;  // 単価 to 率
    } cases[] = {
        {"1-2", {"-12", "80", "-24", "160", ""}},
        {"-", {"-", "80", "", "160", ""}},
        {".", {"0.", "80", "0", "160", ""}},
        {"-.5", {"-0.5", "80", "-1", "160", ""}},
        {"150", {"150", "80", "300", "160", "53.3"}},
    };
    for (const auto& k : cases) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(k.typed));
        EXPECT_EQ(w->SG2->rowCells(1).mid(7), k.row) << k.typed;
    }
    EXPECT_EQ(w->SG2->cell(5, 1), "2");
    EXPECT_TRUE(w->BUHIN_EDIT_FLG);
    // A hidden 数量 that a list file holds as text leaves 金額 and 原価計 empty; the price typed
    // stays, and so does the rate.
    w->SG2->setCell(5, 2, "abc");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, 7, 2));
    ASSERT_TRUE(w->NumP2->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QTest::keyClicks(QApplication::focusWidget(), "60");
    EXPECT_EQ(w->SG2->rowCells(2).mid(5), (QStringList{"abc", "本", "60", "30", "", "", "50"}));
}

// At the largest font the prices are shown whole, in the cell and in the number editor over
// it (1,250 was shown as 250), and 単位 shows its title: the columns grow from their layout
// widths. Saved widths are the layout's for a grown column, and a width loaded from the file
// that differs from the layout's is the user's and stays.
TEST_F(PartsWindowTest, PricesAndTheUnitTitleFitTheLargestFont) {
    QFont large = slip.SG1View->font();
    large.setPointSize(21);
    slip.SG1View->setFont(large);
    auto w = open();
    ASSERT_EQ(w->SG2View->font().pointSize(), 21);
    const QFontMetrics fm(w->SG2View->font());
    EXPECT_GE(w->SG2View->CellRect(6, 0).width(), fm.horizontalAdvance("単位") + 2);
    menuItem(*w, 7, 1, "ON1");
    for (int col : {7, 8}) {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cellPoint(*w, col, 1));
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->NumP2->isVisible()) << col;
        ASSERT_EQ(QApplication::focusWidget(), w->NumEdit2) << col;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), "1250");
        EXPECT_EQ(w->SG2->cell(col, 1), "1250") << col;
        // The number stands wholly inside the editor, and the cell holds its text and margins.
        const QRect number = w->NumEdit2->NumberRect();
        EXPECT_EQ(w->NumEdit2->Text(), "1250") << col;
        EXPECT_GE(number.left(), 0) << col;
        EXPECT_LE(number.right(), w->NumEdit2->width()) << col;
        EXPECT_GE(w->SG2View->CellRect(col, 1).width(), fm.horizontalAdvance("1,250") + 5) << col;
    }
    EXPECT_GT(w->SG2->colWidth(7), 60);
    EXPECT_LE(w->frameGeometry().width(), 1600);

    ScriptedDialogs d;
    d.expectAny(6).expectAny();
    menuItem(*w, 2, 1, "N46");
    const QStringList saved = files::readLines(t.file("SEL_WIDTH3.ixi"));
    EXPECT_TRUE(saved.contains("[単位幅]=35"));
    EXPECT_TRUE(saved.contains("[単価幅]=60"));
    EXPECT_TRUE(saved.contains("[原単価幅]=60"));
    ASSERT_TRUE(files::writeLines(t.file("SEL_WIDTH3.ixi"), {"[単価幅]=70", "[原単価幅]=60"}));
    d.expectAny(6);
    menuItem(*w, 2, 1, "N48");
    EXPECT_EQ(w->SG2->colWidth(7), 70);
    EXPECT_GE(w->SG2->colWidth(8), fm.horizontalAdvance("9,999.99") + 7);
}

// Nine-digit prices and a negative one in a list, at the default and at the largest font on a
// 1024 x 768 work area: each drawn whole in its cell, smaller where its column cannot hold it,
// with its separators and its sign.
TEST_F(PartsWindowTest, LargePricesAreDrawnWholeWithTheirSigns) {
    ASSERT_TRUE(files::writeLines(t.file("BUHIN1_1.LST"), {"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,大口部品,,W1,,個,999999900,800000000,,,",
                                                          "3,,値引,,,,個,-300005000,0,,,"}));
    const QList<QStringList> shown = {{"120", "80"}, {"999,999,900", "800,000,000"}, {"-300,005,000", "0"}};
    for (int size : {9, 21}) {
        SCOPED_TRACE(size);
        QFont f = slip.SG1View->font();
        f.setPointSize(size);
        slip.SG1View->setFont(f);
        // The slip window's rows grow with its font to hold their text.
        slip.SG1->setRowHeight(std::max(slip.SG1->rowHeight(), QFontMetrics(f).height() + 5));
        auto w = open(QRect(0, 0, 1024, 768));
        GridView* v = w->SG2View;
        ASSERT_EQ(v->font().pointSize(), size);
        ASSERT_EQ(w->SG2->cell(2, 3), "値引");
        // The current row's too, on its own background.
        const QColor ink = WinColor(slipfiles::programColors().columnText[size_t(7 - 1)]);
        ASSERT_EQ(ink, WinColor(slipfiles::programColors().columnText[size_t(8 - 1)]));
        const int smaller = testsupport::expectFiguresWhole(v, {7, 8}, shown, 1, ink);
        EXPECT_EQ(smaller, 3) << "the nine-digit prices";
    }
}
