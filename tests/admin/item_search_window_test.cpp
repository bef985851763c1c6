// The item search window driven as a user drives it: the text typed into the slip grid's
// editor, the window shown, rows double-clicked or right-clicked and menu items clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "admin/item_search.h"
#include "admin/item_search_window.h"
#include "controls/aligned_edits.h"
#include "history_fixture.h"

using namespace historytest;
using testsupport::ScriptedDialogs;

namespace {

class ItemSearchWindowTest : public Book {
protected:
    std::unique_ptr<SlipWindow> sw;
    // The slip window's own grid (the fixture's spare grid is not shown).
    StringGrid& sg() { return *sw->grid->SG1; }
    std::unique_ptr<TFKENSAKU> w;

    void SetUp() override {
        Book::SetUp();
        slip(1, 100, day(2024, 1, 5), "山田", {"ボルト M8", "ナット M8"}, "鉄");
        slip(2, 200, day(2024, 3, 1), "佐藤", {"ﾎﾞﾙﾄ M10"}, "ステンレス");
        sw = std::make_unique<SlipWindow>(c());
        sw->frame.show();
    }
    // Types into the slip grid's text editor on row `row` of 品名.
    void typeItem(const QString& text, int row = 1) {
        sg().setCurrent(2, row);
        sw->grid->GridTakeFocus();
        commitText(sw->grid->Edit1, text);
    }
    void open() {
        if (!w)
            w = std::make_unique<TFKENSAKU>(
                TFKENSAKU::Setup{&win->db, folder.path(), sw->links(), QRect(0, 0, 1280, 800)});
        w->show();
        QApplication::processEvents();
    }
    // A new window on the work area searching the text, with the slip grid at the font size.
    void searchAt(int fontSize, const QRect& workArea, const QString& text) {
        QFont f = sw->grid->SG1View->font();
        f.setPointSize(fontSize);
        sw->grid->setGridFont(f);
        w = std::make_unique<TFKENSAKU>(TFKENSAKU::Setup{&win->db, folder.path(), sw->links(), workArea});
        sg().setCell(2, 1, "");
        typeItem(text);
        open();
    }
    QStringList found() {
        QStringList out;
        for (int r = 1; r < w->SGS->RowCount() && !w->SGS->cell(1, r).isEmpty(); ++r)
            out << w->SGS->cell(itemsearch::colHinmei, r);
        return out;
    }
};

}  // namespace

TEST_F(ItemSearchWindowTest, ShowingTheWindowSearchesTheEditorsText) {
    ScriptedDialogs none;
    typeItem("ぼると");
    open();
    EXPECT_EQ(w->windowTitle(), "品名検索");
    EXPECT_EQ(found(), (QStringList{"ﾎﾞﾙﾄ M10", "ボルト M8"}));
    EXPECT_EQ(w->SGS->rowCells(0), (QStringList{"№", "日付", "品名", "形状・寸法", "単位", "単価", "原単価", "請求№"}));
    EXPECT_EQ(w->SGS->rowCells(1), (QStringList{"1", "2024/03/01", "ﾎﾞﾙﾄ M10", "ステンレス", "個", "100", "80", "2"}));
    EXPECT_EQ(w->SGSView->toolTip(), "右クリックでサブメニュー表示");
    EXPECT_EQ(w->SGSView->FixedColor(), QColor(0, 255, 255));
}

TEST_F(ItemSearchWindowTest, ASelectionSearchesForThatPartOnly) {
    ScriptedDialogs none;
    typeItem("ナット M8");
    // "M8" selected from the end with Shift+Left.
    QTest::keyClick(sw->grid->Edit1, Qt::Key_End);
    QTest::keyClick(sw->grid->Edit1, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(sw->grid->Edit1, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(sw->grid->Edit1->selectedText(), "M8");
    open();
    EXPECT_EQ(found(), (QStringList{"ナット M8", "ボルト M8"}));
}

TEST_F(ItemSearchWindowTest, HiddenTheWindowLetsGoOfItsRowsAndAnEmptyEditorFindsTheLastResultAgain) {
    ScriptedDialogs none;
    typeItem("ナット");
    open();
    EXPECT_EQ(found(), QStringList{"ナット M8"});
    EXPECT_FALSE(w->SGS->rowStored(1)) << "the found line is no row of texts: its cells are made when painted";
    EXPECT_EQ(w->lineIndex().keptLines(), 1);
    w->close();
    EXPECT_EQ(w->SGS->rowSource(), nullptr);
    EXPECT_EQ(w->lineIndex().textCount(), 0);
    EXPECT_EQ(w->lineIndex().keptLines(), 0);
    EXPECT_EQ(w->SGS->rowCells(1), (QStringList{"1", "", "", "", "", "", "", ""}));
    typeItem("", 3);
    open();
    EXPECT_EQ(found(), QStringList{"ナット M8"});
}

TEST_F(ItemSearchWindowTest, TheWindowWidensToItsColumnsSoTheSlipNumberShowsWhole) {
    slip(123456, 100, day(2024, 8, 1), "山田", {"ナット 大"});
    struct Case {
        const char* name;
        QRect workArea;
        int fontSize;  // of the slip grid
        int numWidth;  // of 請求№: 70, grown with the font from 9 points
        int dateWidth;
        bool scrolls;  // the work area holds the window back: the grid scrolls
    };
    const Case cases[] = {
        {"the default font", QRect(0, 0, 1280, 800), 9, 70, 80, false},
        {"the largest font", QRect(0, 0, 1920, 1080), 21, 163, 187, false},
        {"a narrow screen", QRect(0, 0, 800, 600), 9, 70, 80, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedDialogs none;
        searchAt(k.fontSize, k.workArea, "ナット");
        ASSERT_EQ(w->SGS->cell(itemsearch::colNum, 1), "123456");
        ASSERT_EQ(sg().colWidth(2), 326);
        ASSERT_EQ(sg().colWidth(4), 210);
        EXPECT_EQ(w->SGS->colWidth(itemsearch::colNum), k.numWidth);
        EXPECT_EQ(w->SGS->colWidth(itemsearch::colDate), k.dateWidth);
        EXPECT_EQ(w->SGS->colWidth(itemsearch::colHinmei), 326) << "the slip grid's width";
        // Eight columns each with its grid line, the vertical scroll bar and the frame.
        int columns = 8;
        for (int c = 0; c < itemsearch::kColumns; ++c) columns += w->SGS->colWidth(c);
        const int bar = w->SGSView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w->SGSView);
        const QFontMetrics fm(w->SGSView->font());
        EXPECT_LE(fm.horizontalAdvance("123456"), k.numWidth) << "the number fits its column";
        EXPECT_LE(fm.horizontalAdvance("2024/08/01"), k.dateWidth) << "the date fits its column";
        if (!k.scrolls) {
            EXPECT_EQ(w->SGSView->width(), columns + bar + 2);
            EXPECT_EQ(w->width(), columns + bar + 3);
            EXPECT_EQ(w->SGSView->viewport()->width(), columns);
            const QRect cell = w->SGSView->CellRect(itemsearch::colNum, 1);
            EXPECT_EQ(cell.width(), k.numWidth);
            EXPECT_LE(cell.right(), w->SGSView->viewport()->width() - 1) << "the 請求№ column lies wholly in view";
            EXPECT_FALSE(w->SGSView->horizontalScrollBar()->isVisible());
        } else {
            const int frame = w->frameGeometry().width() - w->width();
            EXPECT_EQ(w->width(), k.workArea.width() - frame);
            EXPECT_EQ(w->SGSView->width(), w->width() - 1);
            QScrollBar* bar = w->SGSView->horizontalScrollBar();
            ASSERT_TRUE(bar->isVisible()) << "the columns past the edge are reached";
            // The bar's right arrow pressed until the grid scrolls no further.
            const QPoint arrow = bar->mapTo(w.get(), QPoint(bar->width() - 4, bar->height() / 2));
            for (int i = 0; i < itemsearch::kColumns; ++i) {
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, arrow);
                QApplication::processEvents();
            }
            EXPECT_EQ(bar->value(), bar->maximum());
            const QRect cell = w->SGSView->CellRect(itemsearch::colNum, 1);
            EXPECT_GE(cell.left(), 0);
            EXPECT_LE(cell.right(), w->SGSView->viewport()->width() - 1) << "the 請求№ column scrolled wholly into view";
        }
        w.reset();
    }
}

// 品名 and 形状・寸法 start at the slip grid's widths; at a larger font they grow to show the
// longest found texts whole (2 pixels either side), up to what they hold at the default font
// and as far as the work area holds the window, which then shows every column unscrolled.
TEST_F(ItemSearchWindowTest, LongNamesShowWholeAtTheLargestFont) {
    const QString name = QStringLiteral("ナット　ステンレス六角フランジ付き特大");
    const QString shape = QStringLiteral("Ｍ１２×１５０　ユニクロメッキ");
    slip(777, 100, day(2024, 9, 1), "山田", {name}, shape);
    struct Case {
        const char* name;
        int fontSize;
        QRect workArea;
        bool whole;  // the work area holds both texts whole
    };
    const Case cases[] = {
        {"the default font", 9, QRect(0, 0, 1920, 1080), false},
        {"the largest font", 21, QRect(0, 0, 1920, 1080), true},
        {"the largest font on a smaller screen", 21, QRect(0, 0, 1600, 1000), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedDialogs none;
        searchAt(k.fontSize, k.workArea, "ナット");
        ASSERT_EQ(w->SGS->cell(itemsearch::colHinmei, 1), name);
        ASSERT_EQ(w->SGS->cell(itemsearch::colSunpou, 1), shape);
        const QFontMetrics fm(w->SGSView->font());
        const int hinmei = w->SGS->colWidth(itemsearch::colHinmei);
        const int sunpou = w->SGS->colWidth(itemsearch::colSunpou);
        if (k.fontSize == 9) {
            EXPECT_EQ(hinmei, 326);
            EXPECT_EQ(sunpou, 210);
        } else {
            EXPECT_GT(hinmei, 326);
            EXPECT_GT(sunpou, 210);
        }
        if (k.whole) {
            EXPECT_EQ(hinmei, fm.horizontalAdvance(name) + 4);
            EXPECT_EQ(sunpou, fm.horizontalAdvance(shape) + 4);
        }
        int columns = 8;
        for (int c = 0; c < itemsearch::kColumns; ++c) columns += w->SGS->colWidth(c);
        const int bar = w->SGSView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w->SGSView);
        const int frame = w->frameGeometry().width() - w->width();
        EXPECT_EQ(w->width(), columns + bar + 3);
        EXPECT_LE(w->width(), k.workArea.width() - frame);
        EXPECT_FALSE(w->SGSView->horizontalScrollBar()->isVisible());
        w.reset();
    }
}

TEST_F(ItemSearchWindowTest, WithTheShapeColumnHiddenOnlyTheNameIsSearched) {
    ScriptedDialogs none;
    sw->grid->SunpouClick(false);
    typeItem("ステンレス");
    open();
    EXPECT_EQ(found(), QStringList{});
    EXPECT_EQ(w->SGS->colWidth(itemsearch::colSunpou), -1);
}

TEST_F(ItemSearchWindowTest, ADoubleClickOpensTheMenuAndALineIsCopied) {
    ScriptedDialogs none;
    typeItem("ナット");
    open();
    const QPoint p = cellCentre(w->SGSView, itemsearch::colHinmei, 1);
    QWindow* win = w->window()->windowHandle();
    const QPoint at = w->SGSView->mapTo(w.get(), p);
    QTest::mouseDClick(win, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_TRUE(w->PopupMenu11->isVisible());
    ASSERT_TRUE(pickMenuItem(w->PopupMenu11, "伝票に一行読込み"));
    EXPECT_EQ(sg().rowCells(1).mid(2, 7), (QStringList{"ナット M8", "", "鉄", "", "個", "100", "80"}));
    EXPECT_EQ(sg().cell(2, 2), "ナット") << "the typed row moved down";
    EXPECT_EQ(sg().Col(), 5);
}

TEST_F(ItemSearchWindowTest, CallingUpTheLinesSlipAsksFirst) {
    typeItem("ﾎﾞﾙﾄ");
    {
        ScriptedDialogs none;
        open();
    }
    ScriptedDialogs dlg;
    dlg.expect("現在のデータはクリアされます。\r\r読込みますか？", 6);
    clickAt(w->SGSView, cellCentre(w->SGSView, itemsearch::colHinmei, 1), Qt::RightButton);
    QApplication::processEvents();
    ASSERT_TRUE(pickMenuItem(w->PopupMenu11, "請求№呼び出し"));
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(d().NAME1, "佐藤");
    EXPECT_EQ(sg().cell(2, 1), "ﾎﾞﾙﾄ M10");
}

TEST_F(ItemSearchWindowTest, EscClosesTheWindow) {
    ScriptedDialogs none;
    typeItem("ナット");
    open();
    clickAt(w->SGSView, cellCentre(w->SGSView, itemsearch::colHinmei, 1));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w->SGSView;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(sw->frame.focusWidget(), sw->NAME1);
}

// Nine-digit prices and a discount, wider than their columns, at the default and at the largest
// font on a 1024 x 768 work area: each drawn whole in its cell, smaller where its column cannot
// hold it, never cut at its start; the discount keeps its minus sign.
TEST_F(ItemSearchWindowTest, LargeFiguresAreDrawnWholeWithTheirSigns) {
    addSlip(10, 300, day(2024, 7, 1), "大口商店");
    for (int g = 0; g < kLargeFigures.size(); ++g) {
        const QStringList& l = kLargeFigures[g];
        addLine({10, g + 1, 300, day(2024, 7, 1), l[0], "", l[1], "個", l[2], l[3], l[4], l[5]});
    }
    const QList<QStringList> shown = {{"999,999,900", "800,000,000"}, {"300,000,000", "240,000,000"}, {"-300,005,000", "0"}};
    for (int size : {9, 21}) {
        SCOPED_TRACE(size);
        ScriptedDialogs none;
        // The slip window's rows grow with its font to hold their text.
        QFont f = sw->grid->SG1View->font();
        f.setPointSize(size);
        sg().setRowHeight(std::max(sg().rowHeight(), QFontMetrics(f).height() + 5));
        searchAt(size, QRect(0, 0, 1024, 768), "大口");
        GridView* v = w->SGSView;
        ASSERT_EQ(v->font().pointSize(), size);
        ASSERT_EQ(found(), (QStringList{"大口A", "大口B", "大口値引"}));
        // The current row's box taken off the figures: a click on the empty row under them.
        clickAt(v, cellCentre(v, itemsearch::colHinmei, 4));
        ASSERT_EQ(w->SGS->Row(), 4);
        const int smaller = testsupport::expectFiguresWhole(v, {itemsearch::colTanka, itemsearch::colGentan}, shown);
        // Every nine-digit figure; a 0 keeps the grid's size.
        EXPECT_EQ(smaller, 5);
    }
}
