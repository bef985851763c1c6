/*
 * Tests SlipGrid, the 12-column slip entry grid whose text panel (EditP/Edit1) and numeric panel
 * (NumP/NumEdit1) open over the current cell. The Slip harness puts the grid in a shown, active
 * window and counts its recalc, auto-parts, close-parts and item-search callbacks. Most tests open
 * an editor with at(), send keys to it, and check the current cell, which panel is open, the cell
 * text and the callbacks. The SlipGridPaint tests call LookOf and EmptyUnreadable on bare
 * StringGrids to check colours, alignment, number formatting and the emptying of unreadable
 * numbers. They also measure how much a keystroke repaints.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/keyfile.h"
#include "slip/slip_grid.h"
#include "temp_folder.h"

namespace {

// Japanese titles and cell texts are compared as QString, so literals are converted from UTF-8.
QString u(const char* s) { return QString::fromUtf8(s); }

// The slip grid in a shown, active window, with its callbacks counted.
struct Slip {
    QWidget win;
    SlipGrid* sg;
    StringGrid* g;
    QLineEdit* other;
    int recalcs = 0;
    int autoParts = 0;
    int closeParts = 0;
    QStringList searches;

    // sunpou chooses whether shape column 4 is shown. rows, when positive, replaces the default
    // row count, and rows 1 to rows-1 are numbered in column 0 as at start-up.
    explicit Slip(bool sunpou = true, int rows = 0) {
        sg = new SlipGrid(&win);
        g = sg->SG1;
        sg->setSunpou(sunpou);
        sg->ApplyDefaultWidths();
        if (rows > 0) {
            g->setRowCount(rows);
            for (int r = 1; r < rows; ++r) g->setCell(0, r, QString::number(r));
        }
        sg->setGeometry(0, 0, 1000, 400);
        // A second focusable widget outside the grid.
        other = new QLineEdit(&win);
        other->setGeometry(0, 420, 100, 22);
        // Each callback only counts or records, so tests can check exactly how often a key
        // triggered it.
        sg->onRecalc = [this] { ++recalcs; };
        sg->onAutoParts = [this] { ++autoParts; };
        sg->onCloseParts = [this] { ++closeParts; };
        sg->onItemSearch = [this](const QString& t) { searches << t; };
        win.resize(1100, 460);
        // Focus checks and QTest key clicks need the window shown and active.
        win.show();
        win.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&win));
    }
    // Makes a cell current and lets the grid open its editor, as a click does.
    void at(int col, int row) {
        // processEvents lets queued events run, so geometry and focus checks see the opened
        // editor.
        g->setCurrent(col, row);
        sg->OpenEditorForCurrent();
        QApplication::processEvents();
    }
    // A closed panel is hidden, not destroyed.
    bool textOpen() const { return !sg->EditP->isHidden(); }
    bool numOpen() const { return !sg->NumP->isHidden(); }
    QPoint cur() const { return QPoint(g->Col(), g->Row()); }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(w, k, m);
        QApplication::processEvents();
    }
};

TEST(SlipGrid, LayoutAtStart) {
    Slip s;
    EXPECT_EQ(s.g->ColCount(), 12);
    EXPECT_EQ(s.g->RowCount(), 31);
    EXPECT_EQ(s.g->FixedRows(), 1);
    EXPECT_EQ(s.g->FixedCols(), 1);
    EXPECT_EQ(s.g->rowHeight(), 20);
    for (int r = 1; r <= 30; ++r) ASSERT_EQ(s.g->cell(0, r), QString::number(r));
    const char* titles[] = {"№", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};
    for (int c = 0; c < 12; ++c) EXPECT_EQ(s.g->cell(c, 0), u(titles[c])) << c;
    // -1 marks a hidden column: column 1 while categories are off, and column 3.
    const int ticked[] = {25, -1, 326, -1, 210, 50, 40, 60, 60, 70, 70, 39};
    for (int c = 0; c < 12; ++c) EXPECT_EQ(s.g->colWidth(c), ticked[c]) << c;

    Slip off(false);
    // Without the shape column, 品名 gets 537 = 326 + 210 + 1, the width the shape column and one
    // more pixel had.
    EXPECT_EQ(off.g->colWidth(2), 537);
    EXPECT_EQ(off.g->colWidth(4), -1);

    s.sg->setRuiMode(true);
    // Category mode shows column 1 only after the widths are applied again.
    s.sg->ApplyDefaultWidths();
    EXPECT_EQ(s.g->colWidth(1), 20);
    s.sg->setRiekiMode(true);
    EXPECT_EQ(s.g->cell(11, 0), u("利益率"));
}

TEST(SlipGrid, EditorModeIsOnAfterLayingOutTheGrid) {
    Slip s;
    // Start-up lays the grid out with the current cell at column 2 of row 1 and the editor
    // mode on, so the grid's own Right from column 2 is not redirected past column 3.
    EXPECT_EQ(s.cur(), QPoint(2, 1));
    EXPECT_TRUE(s.sg->EditorMode());
    int key = Qt::Key_Right;
    // A key left unchanged means SG1KeyDown leaves the move to the grid itself.
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, int(Qt::Key_Right));
    EXPECT_EQ(s.cur(), QPoint(2, 1));

    // A move turns it off; laying the grid out again (a new start-up layout) turns it on.
    s.g->setCurrent(5, 3);
    EXPECT_FALSE(s.sg->EditorMode());
    s.sg->SetupGrid();
    EXPECT_EQ(s.cur(), QPoint(2, 1));
    EXPECT_TRUE(s.sg->EditorMode());
}

TEST(SlipGrid, SunpouClickSetsWidthsAndClosesParts) {
    Slip s;
    // SunpouClick uses its own widths, not ApplyDefaultWidths: 516 = 305 + 210 + 1. Each click
    // closes the parts once, hence 2.
    s.sg->SunpouClick(false);
    EXPECT_EQ(s.g->colWidth(2), 516);
    EXPECT_EQ(s.g->colWidth(3), -1);
    EXPECT_EQ(s.g->colWidth(4), -1);
    EXPECT_FALSE(s.sg->Sunpou());
    s.sg->SunpouClick(true);
    EXPECT_EQ(s.g->colWidth(2), 305);
    EXPECT_EQ(s.g->colWidth(4), 210);
    EXPECT_EQ(s.closeParts, 2);
}

TEST(SlipGrid, TitlesFromPrintSettings) {
    testsupport::TempFolder dir;
    // The settings file renames two titles and gives 金額 an empty value.
    ASSERT_TRUE(keyfile::write(dir.path(), u("PRINT.ixi"),
                               {{u("[品名の変更]="), u("商品名")}, {u("[数量]="), u("数")}, {u("[金額]="), QString()}}));
    // Titles are read from the folder apart from any grid and applied afterwards.
    const slipgrid::Titles t = slipgrid::ReadTitles(dir.path());
    Slip s;
    s.sg->ApplyTitles(t);
    EXPECT_EQ(s.g->cell(2, 0), u("商品名"));
    EXPECT_EQ(s.g->cell(5, 0), u("数"));
    EXPECT_EQ(s.g->cell(9, 0), u("金額"));  // an empty value keeps the built-in title
    EXPECT_EQ(s.g->cell(4, 0), u("形状・寸法"));
}

TEST(SlipGrid, EditorsLieOverTheCurrentCell) {
    Slip s;
    s.at(2, 3);
    ASSERT_TRUE(s.textOpen());
    EXPECT_FALSE(s.numOpen());
    EXPECT_TRUE(s.sg->Edit1->hasFocus());
    const QRect cell = s.sg->SG1View->CellRect(2, 3);
    // The panel's position is the cell's top-left, mapped from the grid viewport into SlipGrid
    // coordinates. The panel has the cell's size, and the edit inside is 2 px narrower.
    const QPoint at = s.sg->SG1View->viewport()->mapTo(s.sg, cell.topLeft());
    EXPECT_EQ(s.sg->EditP->geometry(), QRect(at, QSize(326, 20)));
    EXPECT_EQ(s.sg->Edit1->width(), 324);

    s.at(5, 4);
    ASSERT_TRUE(s.numOpen());
    EXPECT_FALSE(s.textOpen());  // at most one editor panel
    EXPECT_TRUE(s.sg->NumEdit1->hasFocus());
    const QRect ncell = s.sg->SG1View->CellRect(5, 4);
    EXPECT_EQ(s.sg->NumP->geometry(), QRect(s.sg->SG1View->viewport()->mapTo(s.sg, ncell.topLeft()), QSize(50, 20)));
    EXPECT_EQ(s.sg->NumEdit1->width(), 48);
    // Quantity (column 5) edits with 3 decimals and unit price (column 7) with 2. PaintDecimals
    // follows the open editor.
    EXPECT_EQ(s.sg->NumEdit1->DecimalLength(), 3);
    EXPECT_EQ(s.sg->PaintDecimals(), 3);
    s.at(7, 4);
    EXPECT_EQ(s.sg->NumEdit1->DecimalLength(), 2);
    EXPECT_EQ(s.sg->PaintDecimals(), 2);

    // A text wider than its cell widens the editor: text width + 22 and + 20.
    const QString wide(60, QChar(0x5168));
    s.g->setCell(6, 5, wide);
    s.at(6, 5);
    const int tw = QFontMetrics(s.sg->SG1View->font()).horizontalAdvance(wide);
    EXPECT_EQ(s.sg->EditP->width(), tw + 22);
    EXPECT_EQ(s.sg->Edit1->width(), tw + 20);
    EXPECT_EQ(s.sg->Edit1->cursorPosition(), wide.size());

    // Column 1: input method off, whole text selected; elsewhere on.
    s.sg->setRuiMode(true);
    s.g->setColWidth(1, 20);
    s.g->setCell(1, 6, u("@"));
    s.at(1, 6);
    EXPECT_FALSE(s.sg->Edit1->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(s.sg->Edit1->selectedText(), u("@"));
    s.at(2, 6);
    EXPECT_TRUE(s.sg->Edit1->testAttribute(Qt::WA_InputMethodEnabled));

    // Opening an editor is no change.
    EXPECT_FALSE(s.sg->EDIT_FLG);
}

TEST(SlipGrid, TypingIsCopiedIntoTheCellAtOnce) {
    Slip s;
    // edited is emitted once per keystroke: four for "bolt".
    QSignalSpy edited(s.sg, &SlipGrid::edited);
    s.at(2, 1);
    QTest::keyClicks(s.sg->Edit1, "bolt");
    EXPECT_EQ(s.g->cell(2, 1), u("bolt"));
    EXPECT_TRUE(s.sg->EDIT_FLG);
    EXPECT_EQ(edited.count(), 4);
    EXPECT_EQ(s.recalcs, 0);  // text cells need no recalculation

    s.at(7, 1);
    // Six characters give six recalculations.
    QTest::keyClicks(s.sg->NumEdit1, "1234.5");
    EXPECT_EQ(s.g->cell(7, 1), u("1234.5"));
    EXPECT_EQ(s.recalcs, 6);  // every numeric change recalculates
    s.at(5, 2);
    QTest::keyClicks(s.sg->NumEdit1, "-300");
    EXPECT_EQ(s.g->cell(5, 2), u("-300"));
}

TEST(SlipGrid, EnterInUnitCostOfTheLastRowAddsANumberedRow) {
    Slip s;
    // Enter in column 8 of the last row appends row 31, numbers it, moves to 品名 and opens the text
    // editor there.
    s.at(8, 30);
    s.key(s.sg->NumEdit1, Qt::Key_Return);
    EXPECT_EQ(s.g->RowCount(), 32);
    EXPECT_EQ(s.g->cell(0, 31), u("31"));
    EXPECT_EQ(s.cur(), QPoint(2, 31));
    EXPECT_TRUE(s.textOpen());
    EXPECT_TRUE(s.sg->Edit1->hasFocus());

    // Right in column 8 of the last row stays put.
    s.at(8, 31);
    s.key(s.sg->NumEdit1, Qt::Key_Right);
    EXPECT_EQ(s.cur(), QPoint(8, 31));
    EXPECT_EQ(s.g->RowCount(), 32);
    // Right in column 8 of another row goes to column 2 of the next.
    s.at(8, 4);
    s.key(s.sg->NumEdit1, Qt::Key_Right);
    EXPECT_EQ(s.cur(), QPoint(2, 5));
}

TEST(SlipGrid, MovesWithoutShapeColumn) {
    // With shape hidden, Enter from 品名 skips columns 3 and 4.
    Slip s(false);
    s.at(2, 3);
    s.key(s.sg->Edit1, Qt::Key_Return);
    EXPECT_EQ(s.cur(), QPoint(5, 3));
    EXPECT_TRUE(s.numOpen());
    s.key(s.sg->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(2, 3));
    EXPECT_TRUE(s.textOpen());
}

TEST(SlipGrid, MovesWithShapeColumn) {
    Slip s(true);
    s.at(2, 3);
    s.key(s.sg->Edit1, Qt::Key_Return);
    EXPECT_EQ(s.cur(), QPoint(4, 3));
    s.key(s.sg->Edit1, Qt::Key_Return);
    EXPECT_EQ(s.cur(), QPoint(5, 3));
    s.key(s.sg->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(4, 3));
    s.key(s.sg->Edit1, Qt::Key_Left);  // empty cell: the caret is at the start
    EXPECT_EQ(s.cur(), QPoint(2, 3));
    s.key(s.sg->Edit1, Qt::Key_Left);
    // Left at the start of 品名 wraps to the last editable column of the previous row and opens the
    // numeric editor.
    EXPECT_EQ(s.cur(), QPoint(8, 2));  // from 品名 to 原単価 of the row above
    EXPECT_TRUE(s.numOpen());

    s.at(2, 1);
    s.key(s.sg->Edit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(2, 1));  // nothing before the first line

    // Numeric editor: 5 and 7 go right with Enter or Right, 7 and 8 go left.
    s.at(5, 2);
    s.key(s.sg->NumEdit1, Qt::Key_Right);
    EXPECT_EQ(s.cur(), QPoint(6, 2));
    EXPECT_TRUE(s.textOpen());
    s.key(s.sg->Edit1, Qt::Key_Return);
    EXPECT_EQ(s.cur(), QPoint(7, 2));
    s.key(s.sg->NumEdit1, Qt::Key_Return);
    EXPECT_EQ(s.cur(), QPoint(8, 2));
    s.key(s.sg->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(7, 2));
    s.key(s.sg->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(6, 2));
}

TEST(SlipGrid, RightAndLeftOnlyAtTheEndsOfTheText) {
    Slip s;
    s.g->setCell(2, 2, u("ab"));
    s.at(2, 2);
    // With the caret mid-text, Right moves only the caret. The next Right, at the end, moves the
    // cell.
    s.sg->Edit1->setCursorPosition(1);
    s.key(s.sg->Edit1, Qt::Key_Right);
    EXPECT_EQ(s.cur(), QPoint(2, 2));
    EXPECT_EQ(s.sg->Edit1->cursorPosition(), 2);
    s.key(s.sg->Edit1, Qt::Key_Right);
    EXPECT_EQ(s.cur(), QPoint(4, 2));
    s.g->setCell(4, 2, u("xy"));
    s.at(4, 2);
    s.key(s.sg->Edit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(4, 2));  // the caret was at the end: it only moves
    s.sg->Edit1->setCursorPosition(0);
    s.key(s.sg->Edit1, Qt::Key_Left);
    EXPECT_EQ(s.cur(), QPoint(2, 2));
}

TEST(SlipGrid, RowMovesClampToTheGrid) {
    Slip s;
    s.g->setCell(2, 2, u("second"));
    s.at(2, 1);
    s.key(s.sg->Edit1, Qt::Key_Up);
    EXPECT_EQ(s.cur(), QPoint(2, 1));
    s.key(s.sg->Edit1, Qt::Key_Down);
    EXPECT_EQ(s.cur(), QPoint(2, 2));
    EXPECT_EQ(s.sg->Edit1->text(), u("second"));  // reopened on the new row
    // A page is 23 rows: 2 to 25, then clamped at 30. 30 to 7, then clamped at 1.
    s.key(s.sg->Edit1, Qt::Key_PageDown);
    EXPECT_EQ(s.cur(), QPoint(2, 25));
    s.key(s.sg->Edit1, Qt::Key_PageDown);
    EXPECT_EQ(s.cur(), QPoint(2, 30));
    s.key(s.sg->Edit1, Qt::Key_Down);
    EXPECT_EQ(s.cur(), QPoint(2, 30));
    s.key(s.sg->Edit1, Qt::Key_PageUp);
    EXPECT_EQ(s.cur(), QPoint(2, 7));
    s.key(s.sg->Edit1, Qt::Key_PageUp);
    EXPECT_EQ(s.cur(), QPoint(2, 1));
    s.key(s.sg->Edit1, Qt::Key_Up);
    // Up on the first row keeps the cell and the focus, and puts the caret at the end.
    EXPECT_EQ(s.sg->Edit1->cursorPosition(), s.sg->Edit1->text().size());
    EXPECT_TRUE(s.sg->Edit1->hasFocus());

    s.g->setCell(7, 6, u("250"));
    s.at(7, 5);
    s.key(s.sg->NumEdit1, Qt::Key_Down);
    EXPECT_EQ(s.cur(), QPoint(7, 6));
    EXPECT_TRUE(s.numOpen());
    EXPECT_EQ(s.sg->NumEdit1->Text(), u("250"));
    s.key(s.sg->NumEdit1, Qt::Key_PageUp);
    // From row 6 a page up clamps at 1; from 1 a page down gives 24.
    EXPECT_EQ(s.cur(), QPoint(7, 1));
    s.key(s.sg->NumEdit1, Qt::Key_PageDown);
    EXPECT_EQ(s.cur(), QPoint(7, 24));
    // Moving around never marks the slip as edited.
    EXPECT_FALSE(s.sg->EDIT_FLG);
}

TEST(SlipGrid, DeleteAndBackspaceInTheNumericEditor) {
    Slip s;
    s.g->setCell(5, 3, u("45"));
    s.at(5, 3);
    // Delete empties editor and cell at once, recalculates once and marks the slip.
    s.key(s.sg->NumEdit1, Qt::Key_Delete);
    EXPECT_EQ(s.g->cell(5, 3), QString());
    EXPECT_EQ(s.sg->NumEdit1->Text(), QString());
    EXPECT_EQ(s.recalcs, 1);
    EXPECT_TRUE(s.sg->EDIT_FLG);

    s.g->setCell(7, 3, u("12.5"));
    s.at(7, 3);
    s.key(s.sg->NumEdit1, Qt::Key_End);  // drop the selection made on entering
    s.recalcs = 0;
    // With the caret at the end, Backspace removes one character, "12.5" to "12", and recalculates
    // once.
    s.key(s.sg->NumEdit1, Qt::Key_Backspace);
    EXPECT_EQ(s.g->cell(7, 3), u("12"));
    EXPECT_EQ(s.sg->NumEdit1->Text(), u("12"));
    EXPECT_EQ(s.recalcs, 1);

    // With the value selected Backspace empties editor and cell.
    s.sg->NumEdit1->SelectAll();
    s.recalcs = 0;
    s.key(s.sg->NumEdit1, Qt::Key_Backspace);
    EXPECT_EQ(s.g->cell(7, 3), QString());
    EXPECT_EQ(s.sg->NumEdit1->Text(), QString());
    EXPECT_EQ(s.recalcs, 1);
}

TEST(SlipGrid, AutoModeHandsOverToTheParts) {
    Slip s;
    // In auto mode Enter in column 8 hands over to onAutoParts. The cell still moves to 品名 of the
    // next row, but no editor opens.
    s.sg->AUTO_MODE = true;
    s.at(8, 4);
    s.key(s.sg->NumEdit1, Qt::Key_Return);
    EXPECT_EQ(s.autoParts, 1);
    EXPECT_EQ(s.cur(), QPoint(2, 5));
    EXPECT_FALSE(s.numOpen());
    EXPECT_FALSE(s.textOpen());
}

TEST(SlipGrid, AltOpensTheItemSearchForATextOnly) {
    Slip s;
    s.at(2, 1);
    // Alt with an empty editor starts no search.
    s.key(s.sg->Edit1, Qt::Key_Alt);
    EXPECT_TRUE(s.searches.isEmpty());
    QTest::keyClicks(s.sg->Edit1, "bolt");
    s.key(s.sg->Edit1, Qt::Key_Alt);
    EXPECT_EQ(s.searches, QStringList{u("bolt")});
    s.g->setCell(6, 1, u("pc"));
    // Alt in unit column 6 starts no search even with text.
    s.at(6, 1);
    s.key(s.sg->Edit1, Qt::Key_Alt);
    EXPECT_EQ(s.searches.size(), 1);
}

TEST(SlipGrid, DerivedColumnsCannotBeSelected) {
    Slip s;
    s.at(7, 3);
    QWidget* vp = s.sg->SG1View->viewport();
    // Clicks on the amount, cost-total and rate columns (9 to 11) leave the current cell where it
    // was.
    for (int c : {9, 10, 11}) {
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, s.sg->SG1View->CellRect(c, 5).center());
        QApplication::processEvents();
        EXPECT_EQ(s.cur(), QPoint(7, 3)) << c;
    }
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, s.sg->SG1View->CellRect(6, 5).center());
    QApplication::processEvents();
    EXPECT_EQ(s.cur(), QPoint(6, 5));
    EXPECT_TRUE(s.textOpen());
    EXPECT_TRUE(s.sg->Edit1->hasFocus());
}

TEST(SlipGrid, KeysInTheGridItself) {
    Slip s;
    int key = Qt::Key_Return;
    s.g->setCurrent(8, 30);
    // When SG1KeyDown moves the cell itself, it sets the key to 0 so the grid does not move again.
    // Here Enter in column 8 of row 30 appends row 31 as the editor's Enter does.
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(s.g->RowCount(), 32);
    EXPECT_EQ(s.g->cell(0, 31), u("31"));
    EXPECT_EQ(s.cur(), QPoint(2, 31));

    key = Qt::Key_Return;
    s.g->setCurrent(2, 4);
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(s.cur(), QPoint(4, 4));  // onto column 3 goes on to 4

    // Skipping applies while the grid's editor mode is off (it goes off when the cell moves).
    key = Qt::Key_Right;
    s.g->setCurrent(2, 5);
    EXPECT_FALSE(s.sg->EditorMode());
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(s.cur(), QPoint(4, 5));
    key = Qt::Key_Left;
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(s.cur(), QPoint(2, 5));

    // Ctrl turns the editor mode on, which stops the redirection. Escape turns it off again.
    key = Qt::Key_Control;
    s.sg->SG1KeyDown(key, Qt::ControlModifier);
    EXPECT_TRUE(s.sg->EditorMode());
    key = Qt::Key_Right;
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, int(Qt::Key_Right));  // left to the grid's own move
    key = Qt::Key_Escape;
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_FALSE(s.sg->EditorMode());

    // With shape hidden, Left from quantity skips to 品名, and Right skips back.
    s.sg->setSunpou(false);
    key = Qt::Key_Left;
    s.g->setCurrent(5, 6);
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(s.cur(), QPoint(2, 6));
    key = Qt::Key_Right;
    s.sg->SG1KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(s.cur(), QPoint(5, 6));
}

TEST(SlipGrid, WheelMovesTheRowAndReopensTheEditor) {
    Slip s;
    s.g->setCell(5, 4, u("3"));
    s.at(5, 3);
    // A negative delta moves one row down and reopens the editor with that row's value; a positive
    // delta moves up. Row 1 stays put.
    s.sg->MouseWheelRow(-120);
    EXPECT_EQ(s.cur(), QPoint(5, 4));
    EXPECT_TRUE(s.numOpen());
    EXPECT_EQ(s.sg->NumEdit1->Text(), u("3"));
    s.sg->MouseWheelRow(120);
    EXPECT_EQ(s.cur(), QPoint(5, 3));
    s.at(5, 1);
    s.sg->MouseWheelRow(120);
    EXPECT_EQ(s.cur(), QPoint(5, 1));

    QComboBox combo(&s.win);
    // FormMouseWheel returns true in all three cases. Over the editor or the viewport it moves the
    // row.
    EXPECT_TRUE(s.sg->FormMouseWheel(&combo, -120));
    EXPECT_EQ(s.cur(), QPoint(5, 1));  // a turn over a combo box does nothing
    EXPECT_TRUE(s.sg->FormMouseWheel(s.sg->Edit1, -120));
    EXPECT_EQ(s.cur(), QPoint(5, 2));
    EXPECT_TRUE(s.sg->FormMouseWheel(s.sg->SG1View->viewport(), -120));
    EXPECT_EQ(s.cur(), QPoint(5, 3));

    // A real wheel event over the numeric editor.
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.sg->NumEdit1, &down);
    EXPECT_EQ(s.cur(), QPoint(5, 4));
}

TEST(SlipGrid, CategoryColumnStaysHiddenWhileCategoriesAreOff) {
    Slip s;
    // While categories are off, setColWidth on column 1 is ignored and the column stays hidden.
    s.g->setColWidth(1, 30);
    EXPECT_EQ(s.g->colWidth(1), -1);
    s.sg->setRuiMode(true);
    s.g->setColWidth(1, 30);
    EXPECT_EQ(s.g->colWidth(1), 30);
}

TEST(SlipGrid, WidthFollowsTheColumnsAfterTheFirstActivation) {
    Slip s;
    // With fitting on, the grid's width follows column widths. Quantity goes from 50 to 80, so the
    // grid widens by 30.
    s.sg->setWidthFitting(true);
    EXPECT_EQ(s.sg->width(), s.sg->FittedWidth());
    const int before = s.sg->width();
    s.g->setColWidth(5, 80);
    EXPECT_EQ(s.sg->width(), before + 30);
    int sum = 0;
    for (int c = 0; c < 12; ++c)
        if (s.g->colWidth(c) > 0) sum += s.g->colWidth(c) + 1;
    EXPECT_GT(s.sg->FittedWidth(), sum);  // plus scroll bar and border
}

// ---- painting decisions

using slipgrid::CellLook;
using slipgrid::LookOf;

TEST(SlipGridPaint, NumbersColoursAndStripes) {
    StringGrid g(12, 6);
    g.setFixedRows(1);
    g.setFixedCols(1);
    slipgrid::Colors colors;
    // colors.text indexes text colours by column.
    colors.text[2] = 0x0000FF;  // red in BGR

    g.setCell(7, 1, u("1234.5"));
    // LookOf takes the grid, the cell, whether it is current, the colours and the decimals. Unit
    // price 1234.5 is shown with a thousands separator.
    CellLook l = LookOf(g, 7, 1, false, colors, 2);
    EXPECT_EQ(l.kind, CellLook::Right);
    EXPECT_EQ(l.text, u("1,234.5"));
    EXPECT_EQ(l.textColor, gridcolors::clFuchsia);
    EXPECT_EQ(l.background, gridcolors::clWhite);

    g.setCell(5, 1, u("-300"));
    // A negative number is drawn in red.
    l = LookOf(g, 5, 1, false, colors, 3);
    EXPECT_EQ(l.text, u("-300"));
    EXPECT_EQ(l.textColor, gridcolors::clRed);

    g.setCell(5, 3, u("1.234"));
    EXPECT_EQ(LookOf(g, 5, 3, false, colors, 3).text, u("1.234"));
    // The decimals argument limits what is shown: with 2, "1.234" shows as "1.23". An empty amount
    // cell shows nothing.
    EXPECT_EQ(LookOf(g, 5, 3, false, colors, 2).text, u("1.23"));
    EXPECT_EQ(LookOf(g, 9, 3, false, colors, 2).text, QString());

    // Stripes on even rows, lime for a non-taxable line on every column, aqua for the current cell.
    EXPECT_EQ(LookOf(g, 2, 2, false, colors, 2).background, WinColor(16700369));
    EXPECT_EQ(LookOf(g, 2, 3, false, colors, 2).background, gridcolors::clWhite);
    // A "1" in column 3 of a row turns that whole line lime. A current cell still shows aqua.
    g.setCell(3, 2, u("1"));
    for (int c = 1; c < 12; ++c) EXPECT_EQ(LookOf(g, c, 2, false, colors, 2).background, gridcolors::clLime) << c;
    EXPECT_EQ(LookOf(g, 7, 2, true, colors, 2).background, gridcolors::clAqua);

    // Column colours; alignment by column.
    EXPECT_EQ(LookOf(g, 2, 1, false, colors, 2).textColor, QColor(255, 0, 0));
    EXPECT_EQ(LookOf(g, 2, 1, false, colors, 2).kind, CellLook::Left);
    EXPECT_EQ(LookOf(g, 1, 1, false, colors, 2).kind, CellLook::Center);
    EXPECT_EQ(LookOf(g, 6, 1, false, colors, 2).kind, CellLook::Center);

    // The rate column shows one decimal with a percent sign: 12.345 gives "12.3%".
    g.setCell(11, 1, u("12.345"));
    l = LookOf(g, 11, 1, false, colors, 2);
    EXPECT_EQ(l.kind, CellLook::Percent);
    EXPECT_EQ(l.text, u("12.3%"));

    // Fixed cells: fixed colours, centred.
    l = LookOf(g, 0, 2, false, colors, 2);
    EXPECT_EQ(l.kind, CellLook::Fixed);
    EXPECT_EQ(l.background, WinColor(16744576));
    EXPECT_EQ(l.textColor, gridcolors::clWhite);

    g.setCell(8, 1, u("abc"));
    // Letters in a numeric column mark the look as unreadable instead of formatting a number.
    EXPECT_TRUE(LookOf(g, 8, 1, false, colors, 2).unreadable);
}

TEST(SlipGridPaint, UnreadableNumbersEmptyTheirDerivedCells) {
    struct Case {
        int col;
        // emptied lists the cells a bad value in col clears; result is EmptyUnreadable's return.
        QList<int> emptied;
        int result;
    };
    const Case cases[] = {
        {5, {5, 9, 10}, 1}, {7, {7, 9}, 1}, {8, {8, 10}, 1}, {9, {9}, 1}, {10, {10}, 1}, {11, {11}, 2},
    };
    for (const auto& c : cases) {
        StringGrid g(12, 3);
        // Every numeric cell starts readable, so only the listed cells can end up empty.
        for (int col = 1; col < 12; ++col) g.setCell(col, 1, u("7"));
        g.setCell(c.col, 1, u("x1"));
        EXPECT_EQ(slipgrid::EmptyUnreadable(g, c.col, 1), c.result) << c.col;
        for (int col = 1; col < 12; ++col)
            EXPECT_EQ(g.cell(col, 1).isEmpty(), c.emptied.contains(col)) << c.col << " " << col;
    }
    StringGrid g(12, 3);
    g.setCell(5, 1, u("-1.5"));
    EXPECT_EQ(slipgrid::EmptyUnreadable(g, 5, 1), 0);
    EXPECT_EQ(slipgrid::EmptyUnreadable(g, 2, 1), 0);  // text columns are never touched
}

TEST(SlipGridPaint, PaintingEmptiesLettersInAQuantityAndRecalculates) {
    Slip s;
    s.g->setCell(2, 4, u("item"));
    s.g->setCell(5, 4, u("abc"));
    s.g->setCell(7, 4, u("10"));
    s.g->setCell(9, 4, u("100"));
    s.g->setCell(10, 4, u("50"));
    // repaint draws synchronously, and drawing the bad quantity empties it with its amount and
    // cost total. Unit price and 品名 are kept, and the slip is marked.
    s.sg->SG1View->viewport()->repaint();
    EXPECT_EQ(s.g->cell(5, 4), QString());
    EXPECT_EQ(s.g->cell(9, 4), QString());
    EXPECT_EQ(s.g->cell(10, 4), QString());
    EXPECT_EQ(s.g->cell(7, 4), u("10"));
    EXPECT_EQ(s.g->cell(2, 4), u("item"));
    EXPECT_TRUE(s.sg->EDIT_FLG);
    // The recalculation is counted after queued events run.
    QApplication::processEvents();
    EXPECT_EQ(s.recalcs, 1);
}

TEST(SlipGridPaint, TypingInALongSlipRepaintsOnlyTheCellTyped) {
    Slip s(true, 301);
    int draws = 0;
    // The original drawing callback is wrapped, so drawing still happens while each cell drawn is
    // counted.
    auto paint = s.sg->SG1View->OnDrawCell;
    s.sg->SG1View->OnDrawCell = [&](QPainter& p, const QRect& r, int c, int row, int st) {
        ++draws;
        paint(p, r, c, row, st);
    };
    // Row 200 of 300 lies far from the top, so a full repaint would far exceed the limits below.
    s.at(2, 200);
    QApplication::processEvents();
    draws = 0;
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(s.sg->Edit1, Qt::Key_A);
        QApplication::processEvents();
    }
    EXPECT_EQ(s.g->cell(2, 200), u("aaaaaaaaaa"));
    EXPECT_LE(draws, 20);  // about one cell per key, never the grid
    s.at(5, 200);
    QApplication::processEvents();
    draws = 0;
    QTest::keyClicks(s.sg->NumEdit1, "12345");
    QApplication::processEvents();
    EXPECT_LE(draws, 10);
}

}  // namespace

namespace {

TEST(SlipGrid, EditorFollowsItsCellWhenTheGridScrolls) {
    Slip s(true, 301);
    s.at(2, 5);
    const int topBefore = s.sg->EditP->y();
    // Scrolling the top row from 1 to 3 moves the editor up two rows of 21 px each.
    s.sg->SG1View->setTopRow(3);
    QApplication::processEvents();
    EXPECT_EQ(s.sg->EditP->y(), topBefore - 2 * 21);
    EXPECT_TRUE(s.textOpen());
    // The editor keeps its focus while its cell is out of view, and typing still writes to the
    // cell.
    s.sg->SG1View->setTopRow(100);  // the cell is out of view: the editor goes behind the grid
    QApplication::processEvents();
    EXPECT_TRUE(s.sg->Edit1->hasFocus());
    QTest::keyClicks(s.sg->Edit1, "x");
    EXPECT_EQ(s.g->cell(2, 5), u("x"));
    s.key(s.sg->Edit1, Qt::Key_Down);  // a move brings the cell back into view
    EXPECT_EQ(s.cur(), QPoint(2, 6));
    EXPECT_FALSE(s.sg->SG1View->CellRect(2, 6).isEmpty());
}

}  // namespace
