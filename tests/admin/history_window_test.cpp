// The customer history window driven as a user drives it: shown, rows clicked, the grid's
// menu opened with the right button and its items clicked, keys to the focused control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "admin/history.h"
#include "admin/history_window.h"
#include "controls/aligned_edits.h"
#include "history_fixture.h"
#include "platform/files.h"
#include "slip/slip_store.h"

using namespace historytest;
using testsupport::ScriptedDialogs;

namespace {

// The slip window is shown in SetUp. The history window is built by open() or by the test itself
// with a work area of its own.
class HistoryWindowTest : public Book {
protected:
    std::unique_ptr<SlipWindow> sw;
    // The slip window's own grid (the fixture's spare grid is not shown).
    StringGrid& sg() { return *sw->grid->SG1; }
    std::unique_ptr<TFRIREKI> w;

    // Customer 100 has the one-line slip 1 on 2024/05/01 and the two-line slip 2 on 2024/06/01.
    // The history therefore reads ボルト, ナット, 古い品.
    void SetUp() override {
        Book::SetUp();
        setKaisi(day(2020, 4, 1));
        slip(1, 100, day(2024, 5, 1), "山田商店", {"古い品"}, "寸法A");
        addSlip(2, 100, day(2024, 6, 1), "山田商店");
        addLine({2, 1, 100, day(2024, 6, 1), "ボルト", "M8×40", "5", "本", "120", "90", "600", "450"});
        addLine({2, 2, 100, day(2024, 6, 1), "ナット", "M8", "5", "個", "30", "20", "150", "100"});
        // The SlipWindow constructor points the slip data's SG1 at its own grid. It must exist
        // before a window opens, so that copies and call-ups land in the shown grid.
        sw = std::make_unique<SlipWindow>(c());
        sw->frame.show();
    }
    // The folder is where the window keeps RIREKI.ixi. processEvents lets the work queued by
    // show() run before the test looks at the grid.
    void open(const QString& code = "100") {
        w = std::make_unique<TFRIREKI>(
            TFRIREKI::Setup{&win->db, folder.path(), sw->links(code), QRect(0, 0, 1280, 800)});
        w->show();
        QApplication::processEvents();
    }
    // The grid's menu opened on a row with the right button, then an item clicked.
    bool menuOnRow(int row, const QString& item) {
        // A real right-button press and release go through the window at the item column of the
        // row. pickMenuItem returns false if the menu did not open or lacks the item, so callers
        // assert on it.
        clickAt(w->SGRView, cellCentre(w->SGRView, history::colHinmei, row), Qt::RightButton);
        QApplication::processEvents();
        return pickMenuItem(w->PopupMenu10, item);
    }
};

}  // namespace

// Row 1 is slip 2's first line and row 3 is slip 1's line. The fixed cells are orange (255, 128,
// 0), and the grid's menu has three items.
TEST_F(HistoryWindowTest, ShowingTheWindowLoadsTheCustomersLines) {
    ScriptedDialogs none;
    open();
    EXPECT_EQ(w->windowTitle(), "顧客履歴");
    EXPECT_EQ(w->SGR->rowCells(0).mid(0, 5), (QStringList{"№", "請求日", "請求№", "品名", "形状・寸法"}));
    EXPECT_EQ(w->SGR->rowCells(1), (QStringList{"1", "2024/06/01", "2", "ボルト", "M8×40", "5", "本", "120", "90", "600",
                                                "450", ""}));
    EXPECT_EQ(w->SGR->cell(history::colHinmei, 3), "古い品");
    EXPECT_FALSE(w->SGR->rowStored(1)) << "the lines are no rows of texts: their cells are made when painted";
    EXPECT_EQ(w->SGRView->FixedColor(), QColor(255, 128, 0));
    EXPECT_EQ(w->PopupMenu10->actions().size(), 3);
}

// An empty code shows two dialogs in this order: the refusal, then the failure to read the data.
TEST_F(HistoryWindowTest, AnEmptyCodeIsRefused) {
    ScriptedDialogs d;
    d.expect("顧客コードがありません。").expect("データの読込みができませんでした。");
    open("");
}

// The copy is inserted at the editor's row 2: the old row 2 moves to row 3 and the row numbers
// follow, so row 3 shows 3. The quantity stays empty, so the cursor goes to column 5 with the
// number editor open, a recalculation runs and the slip counts as edited.
TEST_F(HistoryWindowTest, ALineIsCopiedIntoTheSlipAtTheEditorsRow) {
    sg().setCell(2, 1, "一行目");
    sg().setCell(2, 2, "二行目");
    ScriptedDialogs none;
    open();
    // The slip grid's text editor is open on row 2.
    sg().setCurrent(2, 2);
    sw->grid->GridTakeFocus();
    ASSERT_TRUE(sw->grid->EditP->isVisible());
    // Recorded before the copy, so that the EXPECT_GT below shows that the copy itself triggered a
    // recalculation.
    const int keisan = sw->keisan;

    ASSERT_TRUE(menuOnRow(2, "伝票に一行読込み"));
    EXPECT_EQ(sg().Row(), 2);
    EXPECT_EQ(sg().rowCells(2).mid(1, 10),
              (QStringList{"", "ナット", "", "M8", "", "個", "30", "20", "", ""}))
        << "品名, 形状・寸法, 単位, 単価 and 原単価; the quantity stays empty";
    EXPECT_EQ(sg().cell(2, 1), "一行目");
    EXPECT_EQ(sg().cell(2, 3), "二行目");
    EXPECT_EQ(sg().cell(0, 3), "3");
    EXPECT_EQ(sg().Col(), 5) << "the quantity is typed next";
    EXPECT_GT(sw->keisan, keisan);
    EXPECT_TRUE(sw->grid->NumP->isVisible());
    EXPECT_TRUE(sw->grid->EDIT_FLG);
}

// Row 5 is past the three history lines, so the copy leaves the slip grid's first item and its 31
// rows unchanged.
TEST_F(HistoryWindowTest, ACopyOfAnEmptyRowDoesNothing) {
    ScriptedDialogs none;
    open();
    ASSERT_TRUE(menuOnRow(5, "伝票に一行読込み"));
    EXPECT_EQ(sg().cell(2, 1), "");
    EXPECT_EQ(sg().RowCount(), 31);
}

// As the case names say, answer 7 is a no and 6 is a yes. The book starts with two slips; only a
// successful save adds a third, and slip 2 is loaded unless the offered save was refused.
TEST_F(HistoryWindowTest, CallingUpASlipLoadsItOnlyWhenTheOfferedSaveSucceeded) {
    struct Case {
        const char* name;
        QString NAME1;  // the slip on screen; an empty name cannot be saved
        int answer;
        bool loaded;
        int storedSlips;
    };
    const Case cases[] = {
        {"no: the changes are discarded", "書きかけ", 7, true, 2},
        {"yes, and the save is refused", "", 6, false, 2},
        {"yes, and the save succeeds", "書きかけ", 6, true, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            ScriptedDialogs none;
            slip::SpeedButton11Click(c(), false);
        }
        d().KCODE = "100";
        d().NAME1 = k.NAME1;
        d().DTP1 = day(2024, 7, 1);
        sg().setCell(2, 1, "未保存の品");
        sg().setCell(5, 1, "1");
        sg().setCell(7, 1, "10");
        // The edited flag is what makes the call-up ask 変更を登録しますか？ before loading.
        d().EDIT_FLG = true;
        ScriptedDialogs dlg;
        dlg.expect("変更を登録しますか？", k.answer);
        if (k.answer == 6 && k.NAME1.isEmpty()) dlg.expect("顧客名が未入力です。");
        if (k.answer == 6 && !k.NAME1.isEmpty()) dlg.allowAll(6);
        // One window serves all three cases, so each case also shows that the window still works
        // after the last one.
        if (!w) open();
        ASSERT_TRUE(menuOnRow(1, "伝票読込み"));
        if (k.loaded) {
            EXPECT_EQ(d().Bangou, "2");
            EXPECT_EQ(d().NAME1, "山田商店");
            EXPECT_EQ(sg().cell(2, 1), "ボルト");
            EXPECT_EQ(sg().cell(2, 2), "ナット");
            EXPECT_FALSE(d().SINKI_FLG);
        } else {
            EXPECT_EQ(sg().cell(2, 1), "未保存の品");
            EXPECT_TRUE(d().EDIT_FLG);
        }
        EXPECT_EQ(count("seq1"), k.storedSlips);
    }
}

// The click shows that a left click selects row 2. Activating the window first sends the Esc to
// the window's own focus; SGRView is the fallback. Closing goes through focusName1, so NAME1 gets
// the focus.
TEST_F(HistoryWindowTest, EscClosesTheWindowAndFocusesTheCustomerName) {
    ScriptedDialogs none;
    open();
    clickAt(w->SGRView, cellCentre(w->SGRView, history::colHinmei, 2));
    EXPECT_EQ(w->SGR->Row(), 2) << "a click selects the row";
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w->SGRView;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(sw->frame.focusWidget(), sw->NAME1);
}

// Hiding drops the row source and keeps only the rows that fill the view's height, all blank.
// Showing again reads the book anew, so the line added in between comes first: four lines give
// five rows.
TEST_F(HistoryWindowTest, HiddenTheWindowLetsGoOfItsLinesAndShownAgainReadsThem) {
    ScriptedDialogs none;
    open();
    ASSERT_EQ(w->SGR->cell(history::colHinmei, 1), "ボルト");
    const int filled = history::rowsForHeight(w->SGRView->height(), w->SGR->rowHeight(), 1);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w->SGRView;
    QTest::keyClick(focus, Qt::Key_Escape);
    ASSERT_FALSE(w->isVisible());
    EXPECT_EQ(w->SGR->rowSource(), nullptr);
    EXPECT_EQ(w->SGR->RowCount(), filled) << "only the rows that fill the window";
    EXPECT_EQ(w->SGR->rowCells(1), QStringList(QList<QString>(12)));
    addLine({3, 1, 100, day(2024, 7, 1), "座金", "M8", "5", "個", "10", "5", "50", "25"});
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->SGR->cell(history::colHinmei, 1), "座金");
    EXPECT_EQ(w->SGR->cell(history::colHinmei, 4), "古い品");
    EXPECT_EQ(w->SGR->RowCount(), 5);
}

// The history copies the slip grid's 21-point font. Widths are rounded to the nearest pixel: 50 ×
// 21 / 9 = 116.7 gives 117 and 70 × 21 / 9 = 163.3 gives 163. The 3000-pixel area leaves room for
// the window to widen.
TEST_F(HistoryWindowTest, AtTheLargestFontTheColumnsGrowWithTheTextsAndTheWindowWithThem) {
    QFont f = sw->grid->SG1View->font();
    f.setPointSize(21);
    sw->grid->setGridFont(f);
    ScriptedDialogs none;
    w = std::make_unique<TFRIREKI>(
        TFRIREKI::Setup{&win->db, folder.path(), sw->links("100"), QRect(0, 0, 3000, 1000)});
    w->show();
    QApplication::processEvents();
    // The widths of the default font times 21 / 9.
    const QList<int> want = {25, 163, 117, 653, 406, 117, 93, 140, 140, 163, 163, -1};
    for (int c = 1; c < history::kColumns; ++c) EXPECT_EQ(w->SGR->colWidth(c), want[c]) << "column " << c;
    const QFontMetrics fm(w->SGRView->font());
    EXPECT_LE(fm.horizontalAdvance("2024/06/01"), w->SGR->colWidth(history::colDate));
    int columns = 0;
    for (int c = 0; c < history::kColumns; ++c)
        if (w->SGR->colWidth(c) > 0) columns += w->SGR->colWidth(c) + 1;
    EXPECT_EQ(w->SGRView->viewport()->width(), columns) << "the window widened to its columns";
}

// Nine- and ten-digit figures and a discount, wider than their columns, at the default and at
// the largest font on a 1024 x 768 work area: each drawn whole in its cell, smaller only where
// its column cannot hold it, never cut at its start; the discount keeps its minus sign.
TEST_F(HistoryWindowTest, LargeFiguresAreDrawnWholeWithTheirSigns) {
    // A seven-digit slip number for customer 300, which has no other slips, so its three lines are
    // rows 1 to 3.
    addSlip(1234567, 300, day(2024, 7, 1), "大口商店");
    for (int g = 0; g < kLargeFigures.size(); ++g) {
        const QStringList& l = kLargeFigures[g];
        addLine({1234567, g + 1, 300, day(2024, 7, 1), l[0], "", l[1], "個", l[2], l[3], l[4], l[5]});
    }
    // The figures as they must be painted, with thousands separators and the discount's minus
    // signs.
    const QList<QStringList> shown = {
        {"3", "999,999,900", "800,000,000", "2,999,999,700", "2,400,000,000"},
        {"10", "300,000,000", "240,000,000", "3,000,000,000", "2,400,000,000"},
        {"10", "-300,005,000", "0", "-3,000,050,000", "0"},
    };
    for (int size : {9, 21}) {
        SCOPED_TRACE(size);
        QFont f = sw->grid->SG1View->font();
        f.setPointSize(size);
        sw->grid->setGridFont(f);
        // The slip window's rows grow with its font to hold their text.
        sg().setRowHeight(std::max(sg().rowHeight(), QFontMetrics(f).height() + 5));
        ScriptedDialogs none;
        w = std::make_unique<TFRIREKI>(
            TFRIREKI::Setup{&win->db, folder.path(), sw->links("300"), QRect(0, 0, 1024, 768)});
        w->show();
        QApplication::processEvents();
        GridView* v = w->SGRView;
        ASSERT_EQ(v->font().pointSize(), size);
        ASSERT_EQ(w->SGR->cell(history::colHinmei, 3), "大口値引");
        // The current row's box taken off the figures: a click on the empty row under them.
        clickAt(v, cellCentre(v, history::colHinmei, 4));
        ASSERT_EQ(w->SGR->Row(), 4);
        // The ten figures drawn smaller are four on each of the first two lines and the two
        // negative ones on the discount line.
        const int smaller = testsupport::expectFiguresWhole(v, {history::colSuuryou, history::colTanka, history::colGentan,
                                                                 history::colKingaku, history::colGenka},
                                                             shown);
        // The prices and amounts of nine and ten digits; the quantities and a 0 keep the grid's size.
        EXPECT_EQ(smaller, 10);
        // The slip's date and its seven-digit number, centred, whole in their cells as well.
        v->MakeVisible(history::colDate, 1);
        const QList<testsupport::PaintedText> drawn = testsupport::paintedTexts(v->viewport());
        const std::pair<int, QString> centred[] = {{history::colDate, "2024/07/01"}, {history::colNum, "1234567"}};
        for (const auto& [col, text] : centred) {
            SCOPED_TRACE(text.toStdString());
            // Each text must be painted as a single line that starts at least one pixel inside its
            // cell and ends within it.
            const QRect cell = v->CellRect(col, 1);
            const QList<testsupport::PaintedText> lines = testsupport::linesIn(drawn, cell);
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0].text.toStdString(), text.toStdString());
            EXPECT_GE(lines[0].left(), cell.left() + 1);
            EXPECT_LE(lines[0].right(), cell.left() + cell.width());
        }
    }
}

// The first close writes the window's top, width and grid width to RIREKI.ixi. After the file is
// removed, a second show and close of the same window does not write it again.
TEST_F(HistoryWindowTest, TheGeometryFileIsWrittenAtTheFirstCloseOnly) {
    ScriptedDialogs none;
    open();
    w->close();
    const QStringList lines = files::readLines(folder.file("RIREKI.ixi"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "[TOP]=" + QString::number(w->y()));
    EXPECT_EQ(lines[2], "[WIDTH]=" + QString::number(w->width()));
    EXPECT_EQ(lines[4], "[SG_WIDTH]=" + QString::number(w->SGRView->width()));
    QFile::remove(folder.file("RIREKI.ixi"));
    w->show();
    w->close();
    EXPECT_FALSE(QFile::exists(folder.file("RIREKI.ixi"))) << "handled once per run";
}

// The file is read when the window is built, so position and size apply before the first show.
// (30, 40) with 700 x 300 fits inside 1280 x 800 and is taken unchanged.
TEST_F(HistoryWindowTest, TheWindowStartsWhereTheGeometryFileSays) {
    files::writeLines(folder.file("RIREKI.ixi"),
                      {"[TOP]=40", "[LEFT]=30", "[WIDTH]=700", "[HEIGHT]=300", "[SG_WIDTH]=600", "[SG_HEIGHT]=250"});
    ScriptedDialogs none;
    w = std::make_unique<TFRIREKI>(TFRIREKI::Setup{&win->db, folder.path(), sw->links("100"), QRect(0, 0, 1280, 800)});
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(w->size(), QSize(700, 300));
}
