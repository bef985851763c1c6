// The slip grid's row commands on screen: popup menus, editors that follow, the clipboard,
// numbering and indent buttons, moving rows, drag mode, drops, and the edit mark.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QSignalSpy>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "slip/row_line.h"
#include "slip/slip_grid.h"
#include "slip/slip_rows.h"

namespace {

// Turns a UTF-8 literal into a QString, so the Japanese captions and cell texts compare equal to
// what the grid and the menus hold.
QString u(const char* s) { return QString::fromUtf8(s); }

// The slip grid in a shown, active window with a customer-name field beside it, and its
// callbacks counted.
struct Win {
    // Parents the grid and the name field, so Qt deletes both when a Win goes out of scope at the
    // end of each test or loop pass.
    QWidget win;
    // Owned by win; g below caches its SG1 string grid, which every check reads and writes.
    SlipGrid* sg;
    StringGrid* g;
    // Takes the focus whenever the grid asks to send it away, so a test can see the focus left the
    // slip by asking this field.
    QLineEdit* name1;
    // Counts of the grid's callbacks and of its edited signal; clearMarks zeroes all of them
    // except raises.
    int recalcs = 0;
    int beeps = 0;
    int raises = 0;
    int edits = 0;
    // Returned by partsVisible, so a test decides whether a parts window counts as shown without
    // making one.
    bool parts = false;

    // With rows > 0 the grid is resized and column 0 of rows 1 to rows-1 is numbered, leaving row
    // 0 as the title. With the default 0 the grid keeps its own size, which these tests expect to
    // be 31 rows: the title plus rows 1 to 30.
    explicit Win(int rows = 0) {
        sg = new SlipGrid(&win);
        g = sg->SG1;
        sg->setSunpou(true);
        sg->ApplyDefaultWidths();
        if (rows > 0) {
            g->setRowCount(rows);
            for (int r = 1; r < rows; ++r) g->setCell(0, r, QString::number(r));
        }
        // A fixed size keeps cellCentre points inside the viewport; rows near the bottom may still
        // need scrolling, as the last-row drop test does.
        sg->setGeometry(0, 0, 1000, 400);
        name1 = new QLineEdit(&win);
        name1->setGeometry(0, 420, 100, 22);
        sg->onRecalc = [this] { ++recalcs; };
        sg->onBeep = [this] { ++beeps; };
        sg->partsVisible = [this] { return parts; };
        sg->onRaiseParts = [this] { ++raises; };
        // Mirrors a real focus change, which the indent buttons are expected to trigger.
        sg->onFocusAway = [this] { name1->setFocus(); };
        QObject::connect(sg, &SlipGrid::edited, sg, [this] { ++edits; });
        win.resize(1100, 460);
        // Focus changes and synthetic mouse and key input need a shown, active window; the EXPECT
        // records a failure if activation does not happen in time.
        win.show();
        win.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&win));
    }
    // execDrag is static, and one test sets it to a lambda holding references to its own locals;
    // resetting it here keeps later tests from calling into a destroyed Win.
    ~Win() { SlipGrid::execDrag = nullptr; }
    // Moves the current cell and opens the editor that suits its column: the tests expect column 2
    // to open the text editor and columns 5 and 7 the numeric one. processEvents lets showing and
    // focusing settle before the checks.
    void at(int col, int row) {
        g->setCurrent(col, row);
        sg->OpenEditorForCurrent();
        QApplication::processEvents();
    }
    // Callers pass cells from column 1 on and the row number is put in front. For example, fill(2,
    // {"", "二"}) gives column 0 "2", column 1 "" and column 2 "二".
    void fill(int row, const QStringList& cells) {
        QStringList all = cells;
        all.prepend(QString::number(row));
        g->setRowCells(row, all);
    }
    // Finds a menu item by object name and triggers it. ASSERT_NE only leaves this helper, so a
    // missing name records a failure and skips the trigger while the test goes on.
    void run(const char* action) {
        QAction* a = sg->menuAction(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    // An editor counts as open while its panel is not hidden.
    bool textOpen() const { return !sg->EditP->isHidden(); }
    bool numOpen() const { return !sg->NumP->isHidden(); }
    // Mouse, context-menu and drag events go to the view's viewport, and cellCentre points are
    // used as viewport coordinates.
    QWidget* viewport() const { return sg->SG1View->viewport(); }
    QPoint cellCentre(int col, int row) const { return sg->SG1View->CellRect(col, row).center(); }
    // Lets a test check only what the next step does; the slip's contents and the raises count
    // stay as they are.
    void clearMarks() {
        sg->EDIT_FLG = false;
        edits = 0;
        recalcs = 0;
        beeps = 0;
    }
};

// Separators and hidden items are left out, so the hidden editDragMode item does not appear in the
// editor menu's list. Order follows the menu.
QStringList captions(const QMenu* m) {
    QStringList out;
    for (const QAction* a : m->actions())
        if (!a->isSeparator() && a->isVisible()) out << a->text();
    return out;
}

// Includes column 0, so the expected lists below have 12 entries, one for each column.
QStringList row12(const StringGrid& g, int row) { return g.rowCells(row); }

// A drag that enters the grid, moves to the point and lets go there.
void sendDrop(QWidget* viewport, const QPoint& pos, const QMimeData* data) {
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QApplication::processEvents();
}

// The caller owns the returned object; the tests hold it in a unique_ptr. The row is joined by
// JoinRowLine and stored as UTF-8 under the part-row format.
QMimeData* partMime(const QStringList& cells) {
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(sliprows::kPartRowMime), JoinRowLine(cells).toUtf8());
    return m;
}

// Built by hand so a move can carry a held left button and keyboard modifiers. The drag checks in
// the grid and in the text editor depend on both.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

TEST(SlipRowsUi, PopupMenusCarryTheirCaptions) {
    Win w;
    EXPECT_EQ(captions(w.sg->PopupMenu1),
              QStringList({u("ドラッグモード"), u("行複写"), u("行貼り付け"), u("行挿入"), u("行削除"), u("元に戻す(&U)"),
                           u("セル幅設定１保存"), u("セル幅設定２保存(起動時用)"), u("セル幅設定１呼び出し"),
                           u("セル幅設定２呼び出し(起動時用)"), u("セル幅設定既定値呼び出し"), u("TXT出力"),
                           u("最新版のダウンロード")}));
    // Shows the same-captioned row commands in both menus, each listed in menu order.
    EXPECT_EQ(captions(w.sg->PopupMenu5),
              QStringList({u("非課税マークの ON / OFF"), u("行複写"), u("行挿入"), u("行削除"), u("行貼り付け"),
                           u("セルコピー"), u("セル貼り付け"), u("セル削除"), u("文字サイズを大きくする"),
                           u("文字サイズを小さくする"), u("セル幅設定１保存"), u("セル幅設定２保存(起動時用)"),
                           u("セル幅設定１呼び出し"), u("セル幅設定２呼び出し(起動時用)"), u("セル幅設定既定値呼び出し"),
                           u("コピー(&C)"), u("貼り付け(&P)"), u("最新版のダウンロード"), u("プロキシ設定")}));
    // The items by their names, each in its own menu.
    struct Item {
        const char* name;
        const char* caption;
        bool gridMenu;
    };
    // Both menus have their own 行複写, 行貼り付け, 行挿入 and 行削除 under different names; each pair is
    // checked for its caption and for the menu it belongs to.
    const Item items[] = {
        {"N5", "行複写", true},        {"N16", "行複写", false},     {"N6", "行貼り付け", true},
        {"N15", "行貼り付け", false},  {"N2", "行挿入", true},       {"N13", "行挿入", false},
        {"N1", "行削除", true},        {"N14", "行削除", false},     {"N7", "セルコピー", false},
        {"N9", "セル貼り付け", false}, {"N12", "セル削除", false},   {"N59", "非課税マークの ON / OFF", false},
        {"N40", "ドラッグモード", true},
    };
    for (const Item& it : items) {
        QAction* a = w.sg->menuAction(QString::fromLatin1(it.name));
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_EQ(a->text(), u(it.caption)) << it.name;
        EXPECT_TRUE((it.gridMenu ? w.sg->PopupMenu1 : w.sg->PopupMenu5)->actions().contains(a)) << it.name;
    }
    // The editor menu's own ドラッグモード is there, invisible and without effect.
    QAction* hidden = w.sg->menuAction(QStringLiteral("editDragMode"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->text(), u("ドラッグモード"));
    EXPECT_FALSE(hidden->isVisible());
    // Triggering the hidden item must leave drag mode off.
    hidden->trigger();
    EXPECT_FALSE(w.sg->DragMode());
    // The right button opens the grid's menu over the grid and the editors' menu over the
    // text editor.
    {
        // With no editor open, a right click on a cell goes to the viewport and must open the grid
        // menu.
        QContextMenuEvent e(QContextMenuEvent::Mouse, w.cellCentre(4, 3), w.viewport()->mapToGlobal(w.cellCentre(4, 3)));
        QApplication::sendEvent(w.viewport(), &e);
        EXPECT_TRUE(w.sg->PopupMenu1->isVisible());
        w.sg->PopupMenu1->close();
        // Opens the text editor at column 2, so the next right click goes to Edit1 and must open
        // the editor menu, not the grid menu.
        w.at(2, 1);
        QContextMenuEvent f(QContextMenuEvent::Mouse, QPoint(5, 5), w.sg->Edit1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w.sg->Edit1, &f);
        EXPECT_TRUE(w.sg->PopupMenu5->isVisible());
        EXPECT_FALSE(w.sg->PopupMenu1->isVisible());
        w.sg->PopupMenu5->close();
        QApplication::processEvents();
    }
    // The numeric editor uses the editor menu in place of its own.
    EXPECT_EQ(w.sg->NumEdit1->PopupMenu(), w.sg->PopupMenu5);
    // Items of other commands do nothing to the slip.
    w.fill(1, {"", u("品")});
    // Width saving, text output, download and proxy items must leave both the cells and the edit
    // flag untouched.
    for (const char* name : {"gridTxtOut", "gridDownload", "editDownload", "editProxy", "gridWidthSave1"})
        w.run(name);
    EXPECT_EQ(w.g->cell(2, 1), u("品"));
    EXPECT_FALSE(w.sg->EDIT_FLG);
}

TEST(SlipRowsUi, InsertFromEitherMenu) {
    Win w;
    for (int r = 1; r <= 5; ++r) w.fill(r, {"", u("品%1").arg(r)});
    w.at(2, 3);
    ASSERT_TRUE(w.textOpen());
    w.clearMarks();
    w.run("N2");
    // The default 31 rows grow to 32. The cursor stays on row 3, now blank, and the old row 3
    // moves to row 4.
    EXPECT_EQ(w.g->RowCount(), 32);
    EXPECT_EQ(w.g->Row(), 3);
    EXPECT_EQ(w.g->cell(2, 3), QString());
    EXPECT_EQ(w.g->cell(2, 4), u("品3"));
    // Column 0 is renumbered down to the new last row.
    EXPECT_EQ(w.g->cell(0, 31), "31");
    EXPECT_TRUE(w.textOpen());
    EXPECT_EQ(w.sg->Edit1->text(), QString());  // the editor follows onto the new row
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.edits, 1);
    // The test expects an insert to set the edit flag and raise one edited signal but no
    // recalculation.
    EXPECT_EQ(w.recalcs, 0);

    // The editor menu's insert then steps onto the line that moved down.
    w.at(2, 4);
    // Unlike N2, the editor menu's insert is expected to move the cursor to row 5, where the old
    // row 4 (品3) now is, and the editor shows that text.
    w.run("N13");
    EXPECT_EQ(w.g->RowCount(), 33);
    EXPECT_EQ(w.g->cell(2, 4), QString());
    EXPECT_EQ(w.g->Row(), 5);
    EXPECT_EQ(w.g->cell(2, 5), u("品3"));
    EXPECT_EQ(w.sg->Edit1->text(), u("品3"));
    for (int r = 1; r < 33; ++r) ASSERT_EQ(w.g->cell(0, r), QString::number(r));

    // The function-key slot's insert, with the numeric editor open.
    w.at(5, 2);
    // The editor is opened a second time so the numeric editor loads the "4" just written.
    w.g->setCell(5, 2, "4");
    w.at(5, 2);
    // The numeric editor is expected to stay open on the blank inserted row while the "4" moves
    // down to row 3.
    w.sg->INS_SG1();
    EXPECT_TRUE(w.numOpen());
    EXPECT_EQ(w.sg->NumEdit1->Text(), QString());
    EXPECT_EQ(w.g->cell(5, 3), "4");
}

TEST(SlipRowsUi, DeleteRecalculatesAndTheEditorFollows) {
    Win w;
    // Column 5 holds 3 in row 2 and 7 in row 3, so the editor's text shows which row slid up.
    w.fill(2, {"", u("二"), "", "", "3"});
    w.fill(3, {"", u("三"), "", "", "7"});
    w.at(5, 2);
    ASSERT_TRUE(w.numOpen());
    w.clearMarks();
    // Deleting row 2 of the default 31-row slip keeps 31 rows: row 3 moves up, one recalculation
    // runs, and a blank row 30 is added at the bottom.
    w.run("N14");
    EXPECT_EQ(w.g->RowCount(), 31);
    EXPECT_EQ(w.g->cell(2, 2), u("三"));
    EXPECT_EQ(w.g->cell(5, 2), "7");
    EXPECT_EQ(w.sg->NumEdit1->Text(), "7");
    EXPECT_EQ(w.recalcs, 1);
    EXPECT_EQ(w.beeps, 0);
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(row12(*w.g, 30), QStringList({"30", "", "", "", "", "", "", "", "", "", "", ""}));

    // On a 41-row slip each delete removes a row, from 41 to 40 to 39, whether it comes from the
    // grid menu or the function-key slot.
    Win big(41);
    big.g->setCurrent(2, 10);
    big.run("N1");
    EXPECT_EQ(big.g->RowCount(), 40);
    EXPECT_EQ(big.g->cell(0, 39), "39");
    big.sg->DEL_SG1();
    EXPECT_EQ(big.g->RowCount(), 39);
}

TEST(SlipRowsUi, RowCopyAndPasteThroughTheClipboard) {
    Win w;
    w.fill(2, {"", u("品 A"), "", u("10×20"), "3", u("個"), "1200", "800", "3600", "2400", "66.7"});
    w.at(2, 2);
    w.run("N16");
    // Copied text starts with the row number and joins all 12 cells with commas. Only the name,
    // which holds a blank, is quoted here.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("2,,\"品 A\",,10×20,3,個,1200,800,3600,2400,66.7"));
    EXPECT_EQ(w.sg->Edit1->text(), u("品 A"));

    w.at(2, 6);
    w.clearMarks();
    // Pasting on row 6 replaces the copied row number 2 with 6, runs one recalculation and reloads
    // the open editor.
    w.run("N15");
    EXPECT_EQ(row12(*w.g, 6), QStringList({"6", "", u("品 A"), "", u("10×20"), "3", u("個"), "1200", "800", "3600",
                                           "2400", "66.7"}));
    EXPECT_EQ(w.sg->Edit1->text(), u("品 A"));  // the editor shows the pasted name
    EXPECT_EQ(w.recalcs, 1);
    EXPECT_TRUE(w.sg->EDIT_FLG);

    // The grid menu's copy and paste; a text copied elsewhere with an unquoted blank splits.
    w.g->setCurrent(2, 6);
    w.run("N5");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("6,,\"品 A\",,10×20,3,個,1200,800,3600,2400,66.7"));
    // Worked split: the fields 1, "", 品, A, "", 7 land in columns 0 to 5. Column 0 becomes the
    // target row's 8, 品 lands in column 2, A in column 3 and 7 in column 5, and the remaining
    // columns are cleared.
    QGuiApplication::clipboard()->setText(u("1,,品 A,,7"));
    w.g->setCurrent(2, 8);
    w.clearMarks();
    w.run("N6");
    EXPECT_EQ(row12(*w.g, 8), QStringList({"8", "", u("品"), "A", "", "7", "", "", "", "", "", ""}));
    EXPECT_EQ(w.recalcs, 1);
    EXPECT_TRUE(w.sg->EDIT_FLG);
}

TEST(SlipRowsUi, AnEmptyClipboardPastesNothing) {
    Win w;
    w.fill(3, {"", u("残る"), "", "", "2"});
    // With an empty clipboard, the row pastes from both menus and the cell paste must change no
    // cell and leave the edit flag off.
    QGuiApplication::clipboard()->setText(QString());
    w.at(2, 3);
    w.clearMarks();
    w.run("N15");
    w.run("N6");
    w.run("N9");
    EXPECT_EQ(w.g->cell(2, 3), u("残る"));
    EXPECT_EQ(w.g->cell(5, 3), "2");
    EXPECT_FALSE(w.sg->EDIT_FLG);
}

TEST(SlipRowsUi, CellCopyPasteAndCut) {
    Win w;
    w.fill(2, {"", u("品A")});
    w.fill(3, {"", "", "", "", "", "", "100"});
    w.at(2, 2);
    // Cell copy puts only the current cell's text on the clipboard.
    w.run("N7");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("品A"));
    EXPECT_EQ(w.sg->Edit1->text(), u("品A"));

    w.at(2, 5);
    w.clearMarks();
    w.run("N9");
    EXPECT_EQ(w.g->cell(2, 5), u("品A"));
    EXPECT_EQ(w.sg->Edit1->text(), u("品A"));
    EXPECT_EQ(w.recalcs, 1);
    EXPECT_TRUE(w.sg->EDIT_FLG);

    // The clipboard is emptied first, so finding 品A there afterwards shows the cut wrote it.
    QGuiApplication::clipboard()->setText(QString());
    w.clearMarks();
    w.run("N12");  // セル削除: the text goes to the clipboard, no recalculation
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("品A"));
    EXPECT_EQ(w.g->cell(2, 5), QString());
    EXPECT_EQ(w.sg->Edit1->text(), QString());
    EXPECT_EQ(w.recalcs, 0);
    EXPECT_TRUE(w.sg->EDIT_FLG);

    // A number pasted into the unit price, shown by the numeric editor.
    QGuiApplication::clipboard()->setText(u("250"));
    // Column 7 opens the numeric editor, which must show the pasted number.
    w.at(7, 3);
    ASSERT_TRUE(w.numOpen());
    w.run("N9");
    EXPECT_EQ(w.g->cell(7, 3), "250");
    EXPECT_EQ(w.sg->NumEdit1->Text(), "250");
}

TEST(SlipRowsUi, NonTaxableMarkToggle) {
    Win w;
    // Row 1 has only a name; row 2 has 1 in column 5 and 500 in columns 7 and 9.
    w.fill(1, {"", u("金額なし")});
    w.fill(2, {"", u("課税"), "", "", "1", "", "500", "", "500"});
    w.at(2, 1);
    w.clearMarks();
    // On the name-only row the test expects no mark in column 3, a beep, and no edit.
    w.run("N59");
    EXPECT_EQ(w.g->cell(3, 1), QString());
    EXPECT_EQ(w.beeps, 1);
    EXPECT_FALSE(w.sg->EDIT_FLG);

    w.at(2, 2);
    w.clearMarks();
    // On row 2 the mark "1" goes into column 3, with one recalculation and a beep; the painter is
    // then expected to colour column 4 lime. A second toggle clears the mark and beeps again.
    w.run("N59");
    EXPECT_EQ(w.g->cell(3, 2), "1");
    EXPECT_EQ(w.recalcs, 1);
    EXPECT_EQ(w.beeps, 1);
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(slipgrid::LookOf(*w.g, 4, 2, false, w.sg->colors(), 2).background, gridcolors::clLime);
    w.run("N59");
    EXPECT_EQ(w.g->cell(3, 2), QString());
    EXPECT_EQ(w.beeps, 2);
}

TEST(SlipRowsUi, NumberingButtonRefreshesTheOpenEditor) {
    Win w;
    w.fill(1, {"", u("品A")});
    w.fill(3, {"", u("品B")});
    w.fill(4, {"@", u("見出し")});
    w.fill(5, {"", u("品C")});
    w.at(2, 1);
    w.clearMarks();
    // Rows 1 and 3 become "1．" and "2．", with blank row 2 skipped in the count. The test expects
    // numbering to stop at row 4, whose column 1 is "@", so row 5 keeps 品C. The open editor shows
    // the new text, and the button beeps once.
    w.sg->SpeedButton61Click();
    EXPECT_EQ(w.g->cell(2, 1), u("1．品A"));
    EXPECT_EQ(w.g->cell(2, 3), u("2．品B"));
    EXPECT_EQ(w.g->cell(2, 5), u("品C"));
    EXPECT_EQ(w.sg->Edit1->text(), u("1．品A"));
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.beeps, 1);
    EXPECT_EQ(w.recalcs, 0);
    // Typing on goes on from the numbered text.
    QTest::keyClick(w.sg->Edit1, Qt::Key_X);
    EXPECT_EQ(w.g->cell(2, 1), u("1．品Ax"));

    w.clearMarks();
    w.g->setCell(2, 1, u("1．品A"));
    w.clearMarks();
    // Text already numbered is not changed and the edit flag stays off, but the button still
    // beeps.
    w.sg->SpeedButton61Click();  // numbered already: nothing changes
    EXPECT_FALSE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.beeps, 1);
}

TEST(SlipRowsUi, IndentButtonsCloseTheEditorAndSkipCategoryRows) {
    Win w;
    w.fill(1, {"", u("品A")});
    w.fill(2, {u("分類"), u("見出し")});
    w.fill(4, {"", u("品D")});
    w.at(2, 1);
    ASSERT_TRUE(w.textOpen());
    w.clearMarks();
    // Column 2 of rows 1, 3 and 4 gets a leading full-width space, and blank row 3 gets one too.
    // Row 2, with text in column 1, is skipped, and row 5 after the last name is left alone. The
    // editor closes and the focus goes to name1.
    w.sg->SpeedButton62Click();
    EXPECT_FALSE(w.textOpen());
    EXPECT_TRUE(w.name1->hasFocus());
    EXPECT_EQ(w.g->cell(2, 1), u("　品A"));
    EXPECT_EQ(w.g->cell(2, 2), u("見出し"));
    EXPECT_EQ(w.g->cell(2, 3), u("　"));
    EXPECT_EQ(w.g->cell(2, 4), u("　品D"));
    EXPECT_EQ(w.g->cell(2, 5), QString());
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.beeps, 1);

    w.clearMarks();
    // Unindent removes those spaces, so row 3 is empty again. A second press finds nothing to
    // remove and leaves the edit flag off.
    w.sg->SpeedButton63Click();
    EXPECT_EQ(w.g->cell(2, 1), u("品A"));
    EXPECT_EQ(w.g->cell(2, 3), QString());
    EXPECT_EQ(w.g->cell(2, 4), u("品D"));
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.beeps, 1);
    w.clearMarks();
    w.sg->SpeedButton63Click();
    EXPECT_FALSE(w.sg->EDIT_FLG);
}

TEST(SlipRowsUi, MovingARowByItsNumberCell) {
    Win w;
    for (int r = 1; r <= 5; ++r) w.fill(r, {"", u("品%1").arg(r)});
    w.clearMarks();
    QWidget* vp = w.viewport();
    // Pressing on the number cell of row 2 and releasing on that of row 5 moves row 2 to row 5 and
    // lifts rows 3 to 5 up by one.
    const QPoint from = w.cellCentre(0, 2);
    const QPoint to = w.cellCentre(0, 5);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    sendMouse(vp, QEvent::MouseMove, w.cellCentre(3, 4), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Row stays at 1 while the mouse passes over a body cell during the carry.
    EXPECT_EQ(w.g->Row(), 1);  // carrying a row selects no cells
    sendMouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
    EXPECT_EQ(w.g->cell(2, 1), u("品1"));
    EXPECT_EQ(w.g->cell(2, 2), u("品3"));
    EXPECT_EQ(w.g->cell(2, 3), u("品4"));
    EXPECT_EQ(w.g->cell(2, 4), u("品5"));
    EXPECT_EQ(w.g->cell(2, 5), u("品2"));
    // The number column must still read 1 to 30 in order after the move.
    for (int r = 1; r < 31; ++r) ASSERT_EQ(w.g->cell(0, r), QString::number(r));
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.recalcs, 0);
    EXPECT_TRUE(w.textOpen());  // the grid took the focus, which opens the editor

    // A click on a number cell moves nothing.
    w.clearMarks();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, w.cellCentre(0, 3));
    EXPECT_EQ(w.g->cell(2, 3), u("品4"));
    EXPECT_FALSE(w.sg->EDIT_FLG);

    // Moving rows leaves drag mode.
    w.sg->setDragMode(true);
    // With drag mode on, MoveRow(1, 3) must end it and move 品1 to row 3, renumbering column 0.
    w.sg->MoveRow(1, 3);
    EXPECT_FALSE(w.sg->DragMode());
    EXPECT_EQ(w.g->cell(2, 3), u("品1"));
    EXPECT_EQ(w.g->cell(0, 3), "3");
}

TEST(SlipRowsUi, DragModeFromTheGridMenu) {
    Win w;
    w.at(2, 1);
    ASSERT_TRUE(w.textOpen());
    // N40 turns drag mode on and closes the text editor; the extra processEvents checks that grid
    // focus handling does not reopen it.
    w.run("N40");
    EXPECT_TRUE(w.sg->DragMode());
    EXPECT_FALSE(w.textOpen());
    QApplication::processEvents();
    EXPECT_FALSE(w.textOpen());  // the grid does not bring the editor back
}

TEST(SlipRowsUi, ShiftDragInTheTextEditor) {
    struct Case {
        bool parts;
        Qt::KeyboardModifiers mods;
        QPoint move;
        bool dragMode;
        bool editorHidden;
    };
    // Each case needs the parts window, Shift and a move past the 5-pixel cases to enter drag
    // mode, with one beep. Only the move of 20 to the right with no vertical change also hides the
    // editor.
    const Case cases[] = {
        {false, Qt::ShiftModifier, {20, 0}, false, false},  // no parts window
        {true, Qt::NoModifier, {20, 0}, false, false},      // no Shift
        {true, Qt::ShiftModifier, {5, 5}, false, false},    // within 5 pixels
        {true, Qt::ShiftModifier, {20, 0}, true, true},     // to the right: the editor goes too
        {true, Qt::ShiftModifier, {20, 6}, true, false},    // too far down for that
        {true, Qt::ShiftModifier, {-20, 0}, true, false},   // to the left
        {true, Qt::ShiftModifier, {0, 8}, true, false},
    };
    for (const Case& c : cases) {
        Win w;
        w.parts = c.parts;
        w.at(2, 1);
        ASSERT_TRUE(w.textOpen());
        QWidget* e = w.sg->Edit1;
        const QPoint p(10, 8);
        sendMouse(e, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, c.mods);
        sendMouse(e, QEvent::MouseMove, p + c.move, Qt::NoButton, Qt::LeftButton, c.mods);
        EXPECT_EQ(w.sg->DragMode(), c.dragMode) << c.move.x() << "," << c.move.y();
        EXPECT_EQ(w.beeps, c.dragMode ? 1 : 0);
        EXPECT_EQ(!w.textOpen(), c.editorHidden) << c.move.x() << "," << c.move.y();
        if (c.dragMode) {
            // Already in drag mode: a further move changes nothing.
            sendMouse(e, QEvent::MouseMove, p + c.move * 2, Qt::NoButton, Qt::LeftButton, c.mods);
            EXPECT_EQ(w.beeps, 1);
        }
        sendMouse(e, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, c.mods);
    }
}

TEST(SlipRowsUi, DropsFromThePartsWindow) {
    // A full 12-cell part row; the drop keeps only some of its columns.
    const QStringList part = {"9", "P", u("部品"), "1", u("寸法"), "5", u("本"), "300", "200", "1500", "1000", "66.7"};
    std::unique_ptr<QMimeData> mime(partMime(part));
    Win w;
    w.fill(2, {"", u("二")});
    w.fill(3, {"", u("三")});
    w.g->setCurrent(2, 1);
    w.clearMarks();

    // No parts window: nothing happens.
    sendDrop(w.viewport(), w.cellCentre(2, 2), mime.get());
    EXPECT_EQ(w.g->RowCount(), 31);
    EXPECT_FALSE(w.sg->EDIT_FLG);

    w.parts = true;
    // Dropping on row 2 puts the part in row 3, below the drop row, and pushes 三 down to row 4.
    // Only columns 2, 4, 6, 7 and 8 are taken, and column 0 is renumbered to 3.
    sendDrop(w.viewport(), w.cellCentre(4, 2), mime.get());
    EXPECT_EQ(w.g->RowCount(), 32);
    EXPECT_EQ(row12(*w.g, 3), QStringList({"3", "", u("部品"), "", u("寸法"), "", u("本"), "300", "200", "", "", ""}));
    EXPECT_EQ(w.g->cell(2, 4), u("三"));
    EXPECT_EQ(w.g->Row(), 2);  // the slip's current row moved down one
    EXPECT_TRUE(w.sg->EDIT_FLG);
    EXPECT_EQ(w.recalcs, 0);

    // Insert mode: the part goes in at the drop row.
    w.sg->INS_MODE = true;
    // With INS_MODE set, the part is inserted at row 2 itself and 二 moves to row 3.
    sendDrop(w.viewport(), w.cellCentre(2, 2), mime.get());
    EXPECT_EQ(w.g->RowCount(), 33);
    EXPECT_EQ(w.g->cell(2, 2), u("部品"));
    EXPECT_EQ(w.g->cell(2, 3), u("二"));
    w.sg->INS_MODE = false;

    // On the title row nothing is copied and drag mode goes off.
    w.clearMarks();
    sendDrop(w.viewport(), w.cellCentre(2, 0), mime.get());
    EXPECT_EQ(w.g->RowCount(), 33);
    EXPECT_FALSE(w.sg->EDIT_FLG);

    // In drag mode (a slip row carried) a drop copies nothing and ends drag mode.
    w.sg->setDragMode(true);
    sendDrop(w.viewport(), w.cellCentre(2, 5), mime.get());
    EXPECT_EQ(w.g->RowCount(), 33);
    EXPECT_FALSE(w.sg->DragMode());
    EXPECT_FALSE(w.sg->EDIT_FLG);

    // Parts dragged over the grid are accepted; other data is not.
    QDragEnterEvent enter(w.cellCentre(2, 2), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Text-only mime data must be refused on drag enter, while the part format is accepted.
    QMimeData plain;
    plain.setText("x");
    QDragEnterEvent other(w.cellCentre(2, 2), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST(SlipRowsUi, DropOnTheLastRowAddsARow) {
    Win w;
    w.parts = true;
    const QStringList part = {"", "", u("部品"), "", "", "", u("本"), "300", "200"};
    w.g->setCurrent(2, 30);
    // Scrolls row 30 into view so the drop point lands on it.
    w.sg->SG1View->MakeVisible(2, 30);
    QApplication::processEvents();
    std::unique_ptr<QMimeData> mime(partMime(part));
    // A drop on the last row adds row 31 for the part and moves the current row there.
    sendDrop(w.viewport(), w.cellCentre(2, 30), mime.get());
    EXPECT_EQ(w.g->RowCount(), 32);
    EXPECT_EQ(row12(*w.g, 31), QStringList({"31", "", u("部品"), "", "", "", u("本"), "300", "200", "", "", ""}));
    EXPECT_EQ(w.g->Row(), 31);

    // The parts grid itself can be handed over: its current row is the part.
    StringGrid sg2(12, 5);
    sg2.setRowCells(3, {"3", "", u("別"), "", u("寸"), "", u("個"), "10", "5"});
    sg2.setCurrent(2, 3);
    // DRAG_DROP also takes a grid and reads its current row, row 3 here. Dropping on row 5 places
    // it in row 6, below the drop row as with the mouse drop.
    w.sg->DRAG_DROP(sg2, 5);
    EXPECT_EQ(row12(*w.g, 6), QStringList({"6", "", u("別"), "", u("寸"), "", u("個"), "10", "5", "", "", ""}));
}

TEST(SlipRowsUi, DraggingASlipRowOut) {
    Win w;
    w.parts = true;
    w.fill(3, {"", u("品 C"), "", "", "2"});
    w.g->setCurrent(2, 3);
    w.run("N40");
    ASSERT_TRUE(w.sg->DragMode());
    QByteArray carried;
    int drags = 0;
    // Replaces the blocking drag loop. The hook records the slip-row payload and drops it back on
    // the slip, which must copy nothing.
    SlipGrid::execDrag = [&](QDrag* d) {
        ++drags;
        carried = d->mimeData()->data(QString::fromLatin1(sliprows::kSlipRowMime));
        // Let go over the slip itself: nothing is copied.
        sendDrop(w.viewport(), w.cellCentre(2, 6), d->mimeData());
        return Qt::IgnoreAction;
    };
    QWidget* vp = w.viewport();
    const QPoint p = w.cellCentre(2, 5);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(w.g->Row(), 3);  // the press selects nothing in drag mode
    // In drag mode, a press and a 30-pixel move start exactly one drag, carrying row 3 joined into
    // 12 fields with the name quoted. The grid also raises the parts window once and leaves drag
    // mode.
    sendMouse(vp, QEvent::MouseMove, p + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, p + QPoint(30, 0));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(QString::fromUtf8(carried), u("3,,\"品 C\",,,2,,,,,,"));
    EXPECT_EQ(w.raises, 1);  // the parts window came to the front
    EXPECT_FALSE(w.sg->DragMode());
    EXPECT_EQ(w.g->RowCount(), 31);
    EXPECT_EQ(w.g->cell(2, 6), QString());

    // Out of drag mode the same press and move select cells, and no drag starts.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, p);
    sendMouse(vp, QEvent::MouseMove, p + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, p + QPoint(30, 0));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(w.g->Row(), 5);

    // A click in drag mode ends it.
    w.run("N40");
    // Switched back on, drag mode ends on a plain click without starting a drag.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_FALSE(w.sg->DragMode());
    EXPECT_EQ(drags, 1);
}

TEST(SlipRowsUi, EveryChangeMarksTheSlip) {
    struct Op {
        const char* name;
        std::function<void(Win&)> run;
    };
    const Op ops[] = {
        {"INS_SG1", [](Win& w) { w.sg->INS_SG1(); }},
        {"SG1_INSERT", [](Win& w) { w.sg->SG1_INSERT(4); }},
        {"DEL_SG1", [](Win& w) { w.sg->DEL_SG1(); }},
        {"row paste", [](Win& w) {
             // A row text that pastes a value into column 2.
             QGuiApplication::clipboard()->setText("1,,x");
             w.run("N6");
         }},
        {"cell paste", [](Win& w) {
             QGuiApplication::clipboard()->setText("y");
             w.run("N9");
         }},
        {"cell cut", [](Win& w) { w.run("N12"); }},
        {"mark", [](Win& w) { w.run("N59"); }},
        {"numbering", [](Win& w) { w.sg->SpeedButton61Click(); }},
        {"indent", [](Win& w) { w.sg->SpeedButton62Click(); }},
        {"unindent", [](Win& w) {
             // The flag is cleared after this setup edit so only the unindent's own change counts.
             w.g->setCell(2, 2, u("　名"));
             w.sg->EDIT_FLG = false;
             w.sg->SpeedButton63Click();
         }},
        {"move", [](Win& w) { w.sg->MoveRow(2, 6); }},
        {"drop", [](Win& w) { w.sg->DRAG_DROP(QStringList({"", "", "p"}), 2); }},
        {"typing", [](Win& w) { QTest::keyClick(w.sg->Edit1, Qt::Key_Z); }},
    };
    // Each operation runs on a fresh slip with a priced row 2 and the text editor open on it; the
    // flag and count are cleared just before the operation.
    for (const Op& op : ops) {
        Win w;
        w.fill(2, {"", u("名"), "", "", "1", "", "10", "", "10"});
        w.at(2, 2);
        w.sg->EDIT_FLG = false;
        w.edits = 0;
        op.run(w);
        EXPECT_TRUE(w.sg->EDIT_FLG) << op.name;
        // At least one edited signal is required; some operations may send more.
        EXPECT_GE(w.edits, 1) << op.name;
    }
}

// The work of row commands on a 300-row slip follows what they change: an insert tells the views
// of its one row, an insert and a delete in the middle renumber only the rows from there down
// and the delete recalculates once; each button touches a cell of a used line at most once.
TEST(SlipRowsUi, ThreeHundredRowSlipStaysInstant) {
    // The title row plus 300 priced rows, with the text editor open on row 150.
    Win w(301);
    for (int r = 1; r <= 300; ++r) w.fill(r, {"", u("品%1").arg(r), "", "", "1", "", "100", "", "100"});
    w.at(2, 150);
    w.clearMarks();
    QSignalSpy inserted(w.g, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(w.g, &QAbstractItemModel::dataChanged);
    constexpr int kPairs = 50;
    // Rows 150 to 301: 152 rows from the cursor down. That allows 50 × 2 × 152 = 15,200
    // dataChanged signals in all.
    const int fromCursorDown = 301 - 150 + 1;
    for (int i = 0; i < kPairs; ++i) {
        w.sg->INS_SG1();
        QApplication::processEvents();
        w.sg->DEL_SG1();
        QApplication::processEvents();
    }
    EXPECT_EQ(inserted.count(), kPairs);
    EXPECT_LE(changed.count(), kPairs * 2 * fromCursorDown);
    // One recalculation per delete and none per insert.
    EXPECT_EQ(w.recalcs, kPairs);
    for (auto button : {&SlipGrid::SpeedButton61Click, &SlipGrid::SpeedButton62Click, &SlipGrid::SpeedButton63Click}) {
        changed.clear();
        (w.sg->*button)();
        // Each button may signal at most once for each of the 300 used rows.
        EXPECT_LE(changed.count(), 300);
    }
    QApplication::processEvents();
    // Every insert was paired with a delete, so the count is back at 301. After numbering, indent
    // and unindent, row 300 reads 300．品300.
    EXPECT_EQ(w.g->RowCount(), 301);
    EXPECT_EQ(w.g->cell(2, 300), u("300．品300"));
    EXPECT_EQ(w.g->cell(0, 300), "300");
}

}  // namespace
