// The parts commands of the slip window: 部品 and Ctrl+5, the parts grid's default widths,
// 形状・寸法 and 設定 forgetting the parts window, and a part dragged onto the slip grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "admin/parts_window.h"
#include "admin/settings_window.h"
#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "lock_stamp.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/slip_grid.h"
#include "slip_window_fixture.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using apptest::click;
using apptest::clickAt;

namespace {

// One part in the list the parts window opens first.
void seed(apptest::SlipWindow& f) {
    ASSERT_TRUE(files::writeLines(f.t.file("BUHIN1_1.LST"), {"1,,六角ボルト,,M6,2,本,120,80,,,"}));
}

// The parts window opened with 部品 on the seeded list.
TFBUHIN* openParts(apptest::SlipWindow& f) {
    seed(f);
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    return f.w->FBUHIN;
}

// A part pulled out of the parts grid from `start` (a point of its window), first by
// `shortPull`, then by `longPull` and let go; the drag lets go over slip row 1. Returns
// what slip row 2 held after the short pull.
QString pullOntoSlipRow1(apptest::SlipWindow& f, TFBUHIN* p, QPoint start, QPoint shortPull, QPoint longPull) {
    auto saved = SlipGrid::execDrag;
    SlipGrid::execDrag = [&](QDrag* drag) {
        QWidget* vp = f.w->slipGrid->SG1View->viewport();
        const QPoint at = f.w->slipGrid->SG1View->CellRect(2, 1).center();
        QDragEnterEvent enter(at, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &drop);
        return Qt::CopyAction;
    };
    QTest::mousePress(p->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(p->windowHandle(), start + shortPull);
    const QString afterShort = f.w->SG1->cell(2, 2);
    QTest::mouseMove(p->windowHandle(), start + longPull);
    QTest::mouseRelease(p->windowHandle(), Qt::LeftButton, Qt::NoModifier, start + longPull);
    SlipGrid::execDrag = saved;
    return afterShort;
}

}  // namespace

TEST(PartsCommand, ButtonAndCtrl5OpenAndShowTheWindow) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs none;
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    ASSERT_TRUE(f.w->FBUHIN);
    EXPECT_TRUE(f.w->FBUHIN->isVisible());
    EXPECT_EQ(f.w->FBUHIN->SG2->cell(2, 1), "六角ボルト");
    TFBUHIN* first = f.w->FBUHIN;
    first->hide();
    // Ctrl+5 in the slip window.
    QApplication::setActiveWindow(f.w.get());
    click(f.w->NAME1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(f.w->FBUHIN, first);
    EXPECT_TRUE(first->isVisible());
}

TEST(PartsCommand, DefaultWidthsCreateTheWindowWhenMissing) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs d;
    d.expect(QStringLiteral("部品セルサイズを既定値に戻します。"), 6);
    click(f.w->speedButton(QStringLiteral("SpeedButton24")));
    ASSERT_TRUE(f.w->FBUHIN);
    const QList<int> expected = {25, -1, 225, -1, 180, -1, 35, 60, 60, -1, -1, 39};
    for (int c = 0; c < 12; ++c) EXPECT_EQ(f.w->FBUHIN->SG2->colWidth(c), expected[c]) << c;
}

// はい(Y): the widths of columns 0 to 8 by 形状・寸法 (金額, 原価計 and 率 keep theirs), the
// window as wide as its columns, the slip's text editor put away, and the parts grid dragging
// automatically: a press on a part and a pull drag it onto the slip.
TEST(PartsCommand, DefaultWidthsArmAutomaticDragging) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs d;
    f.w->activateWindow();
    clickAt(f.w->Sunpou, QPoint(7, f.w->Sunpou->height() / 2));
    ASSERT_FALSE(f.w->Sunpou->isChecked());
    d.expect(QStringLiteral("部品セルサイズを既定値に戻します。"), 7);
    click(f.w->speedButton(QStringLiteral("SpeedButton24")));
    EXPECT_FALSE(f.w->FBUHIN);
    d.expect(QStringLiteral("部品セルサイズを既定値に戻します。"), 6);
    click(f.w->speedButton(QStringLiteral("SpeedButton24")));
    TFBUHIN* p = f.w->FBUHIN;
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    p->SG2->setColWidth(11, 50);
    f.w->activateWindow();
    clickAt(f.w->slipGrid->SG1View->viewport(), f.w->slipGrid->SG1View->CellRect(2, 1).center());
    ASSERT_TRUE(f.w->slipGrid->EditP->isVisible());
    d.expect(QStringLiteral("部品セルサイズを既定値に戻します。"), 6);
    click(f.w->speedButton(QStringLiteral("SpeedButton24")));
    const QList<int> expected = {25, -1, 466, -1, -1, -1, 35, 60, 60, -1, -1, 50};
    for (int c = 0; c < 12; ++c) EXPECT_EQ(p->SG2->colWidth(c), expected[c]) << c;
    const int bar = p->SG2View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, p->SG2View);
    EXPECT_EQ(p->width(), 26 + 467 + 36 + 61 + 61 + 51 + bar + 2);
    EXPECT_FALSE(f.w->slipGrid->EditP->isVisible());
    EXPECT_TRUE(p->DragMode());
    // Pressed on the row number, where a drag by hand never starts.
    const QPoint start = p->SG2View->viewport()->mapTo(p, p->SG2View->CellRect(0, 1).center());
    EXPECT_EQ(pullOntoSlipRow1(f, p, start, QPoint(0, 4), QPoint(0, 7)), "");
    EXPECT_EQ(f.w->SG1->rowCells(2), (QStringList{"2", "", "六角ボルト", "", "M6", "", "本", "120", "80", "", "", ""}));
    EXPECT_FALSE(p->DragMode());
}

// Esc in the parts grid hides the window and hands the focus to the slip grid.
TEST(PartsCommand, EscInThePartsGridGoesBackToTheSlipGrid) {
    apptest::SlipWindow f;
    ScriptedDialogs none;
    TFBUHIN* p = openParts(f);
    ASSERT_TRUE(p);
    QTest::mouseClick(p->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      p->SG2View->viewport()->mapTo(p, p->SG2View->CellRect(2, 1).center()));
    ASSERT_EQ(QApplication::focusWidget(), p->SG2View);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());
    // The slip window's own focus, which it shows once it is active again.
    QWidget* focus = f.w->focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus == f.w->slipGrid->SG1View || f.w->slipGrid->EditP->isAncestorOf(focus) ||
                f.w->slipGrid->NumP->isAncestorOf(focus))
        << focus->metaObject()->className();
}

TEST(PartsCommand, ShapeBoxForgetsTheWindowAfterSavingItsList) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs none;
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    ASSERT_TRUE(f.w->FBUHIN);
    f.w->FBUHIN->SG2->setCell(2, 2, QStringLiteral("追加"));
    f.w->FBUHIN->BUHIN_EDIT_FLG = true;
    f.w->activateWindow();
    clickAt(f.w->Sunpou, QPoint(7, f.w->Sunpou->height() / 2));
    EXPECT_FALSE(f.w->Sunpou->isChecked());
    EXPECT_FALSE(f.w->FBUHIN);
    EXPECT_EQ(files::readLines(f.t.file("BUHIN1_1.LST")),
              (QStringList{"1,,六角ボルト,,M6,2,本,120,80,,,", "2,,追加,,,,,,,,,"}));
    // The next 部品 creates a new window without the shape column.
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    ASSERT_TRUE(f.w->FBUHIN);
    EXPECT_EQ(f.w->FBUHIN->SG2->colWidth(4), -1);
    EXPECT_EQ(f.w->FBUHIN->SG2->colWidth(2), 407);
}

TEST(PartsCommand, APartDraggedOntoTheSlip) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs none;
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    TFBUHIN* p = f.w->FBUHIN;
    ASSERT_TRUE(p);
    const QPoint start = p->SG2View->viewport()->mapTo(p, p->SG2View->CellRect(2, 1).center());
    EXPECT_EQ(pullOntoSlipRow1(f, p, start, QPoint(4, 0), QPoint(8, 0)), "");
    // Next-row mode: the part goes into the row after the drop row.
    EXPECT_EQ(f.w->SG1->rowCells(2), (QStringList{"2", "", "六角ボルト", "", "M6", "", "本", "120", "80", "", "", ""}));
    EXPECT_TRUE(f.w->EDIT_FLG);
}

TEST(PartsCommand, SettingsForgetsTheWindow) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs d;
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    ASSERT_TRUE(f.w->FBUHIN);
    d.allowAll(7);
    apptest::OnModal<TSetHanyou> settings([](TSetHanyou& s) { s.close(); });
    click(f.w->speedButton(QStringLiteral("SpeedButton1")));
    EXPECT_TRUE(settings.seen());
    EXPECT_FALSE(f.w->FBUHIN);
}

TEST(PartsCommand, AListThatCannotBeSavedKeepsItsWindow) {
    apptest::SlipWindow f;
    seed(f);
    ScriptedDialogs d;
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    ASSERT_TRUE(f.w->FBUHIN);
    f.w->FBUHIN->SG2->setCell(2, 2, QStringLiteral("追加"));
    f.w->FBUHIN->BUHIN_EDIT_FLG = true;
    testsupport::makeYoungLock(f.t.file("__BHN_BUSY__"));
    d.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
    f.w->activateWindow();
    clickAt(f.w->Sunpou, QPoint(7, f.w->Sunpou->height() / 2));
    ASSERT_TRUE(f.w->FBUHIN);
    EXPECT_TRUE(f.w->FBUHIN->isVisible());
    EXPECT_EQ(f.w->FBUHIN->SG2->cell(2, 2), "追加");
    QDir().rmdir(f.t.file("__BHN_BUSY__"));
}

namespace {

const QString kRefused = QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。");

// The parts window with row 2 typed in, while another PC saves the same list.
TFBUHIN* openChangedElsewhere(apptest::SlipWindow& f) {
    TFBUHIN* p = openParts(f);
    if (!p) return nullptr;
    p->SG2->setCell(2, 2, QStringLiteral("追加"));
    p->BUHIN_EDIT_FLG = true;
    EXPECT_TRUE(files::writeLines(f.t.file("BUHIN1_1.LST"), {"1,,他のPC,,,,,,,,,"}));
    return p;
}

}  // namespace

// The program's exit with a parts list another PC changed: いいえ(N) to dropping this window's
// changes stops the exit and shows the parts window with its rows; はい(Y) lets the exit go on,
// the other PC's list untouched, and the window's end says nothing more.
TEST(PartsCommand, TheExitGoesOnOnceTheRefusedChangesAreDropped) {
    // The slip window closes for real here; the test program goes on.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const auto restore = qScopeGuard([quitOnLast] { QApplication::setQuitOnLastWindowClosed(quitOnLast); });
    apptest::SlipWindow f;
    ScriptedDialogs d;
    TFBUHIN* p = openChangedElsewhere(f);
    ASSERT_TRUE(p);
    p->hide();
    const QString quit = QStringLiteral("終了します。");
    const QString dropAndExit = QStringLiteral("この画面での部品リストの変更を破棄して、\r\n\r\n終了します。");
    d.expect(quit, 6).expect(kRefused).expect(dropAndExit, 7);
    click(f.w->speedButton(QStringLiteral("SpeedButton4")));
    EXPECT_EQ(d.messages(), (QStringList{quit, kRefused, dropAndExit}));
    EXPECT_TRUE(f.w->isVisible());
    ASSERT_EQ(f.w->FBUHIN, p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->SG2->cell(2, 2), "追加");

    d.expect(quit, 6).expect(kRefused).expect(dropAndExit, 6).expectAny(7);  // then the backup question
    click(f.w->speedButton(QStringLiteral("SpeedButton4")));
    EXPECT_FALSE(f.w->isVisible());
    EXPECT_EQ(files::readLines(f.t.file("BUHIN1_1.LST")), QStringList{"1,,他のPC,,,,,,,,,"});
    ScriptedDialogs none;
    f.w.reset();
    EXPECT_EQ(files::readLines(f.t.file("BUHIN1_1.LST")), QStringList{"1,,他のPC,,,,,,,,,"});
}

// 設定 with a parts list another PC changed: はい(Y) drops this window's changes, the window is
// forgotten and the settings window opens; the next 部品 shows the list as stored.
TEST(PartsCommand, SettingsGoesOnOnceTheRefusedChangesAreDropped) {
    apptest::SlipWindow f;
    ScriptedDialogs d;
    ASSERT_TRUE(openChangedElsewhere(f));
    d.expect(kRefused)
        .expect(QStringLiteral("この画面での部品リストの変更を破棄して、\r\n\r\n保存されている部品リストを読込みます。"), 6);
    d.allowAll(7);
    apptest::OnModal<TSetHanyou> settings([](TSetHanyou& s) { s.close(); });
    click(f.w->speedButton(QStringLiteral("SpeedButton1")));
    EXPECT_TRUE(settings.seen());
    EXPECT_FALSE(f.w->FBUHIN);
    ScriptedDialogs none;
    click(f.w->speedButton(QStringLiteral("SpeedButton23")));
    ASSERT_TRUE(f.w->FBUHIN);
    EXPECT_EQ(f.w->FBUHIN->SG2->cell(2, 1), "他のPC");
    EXPECT_EQ(f.w->FBUHIN->SG2->cell(2, 2), "");
}
