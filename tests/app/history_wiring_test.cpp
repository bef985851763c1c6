// The slip window opens the customer history with its 顧客履歴 button and the item search
// with Alt in the grid's text editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolButton>

#include "admin/history_window.h"
#include "admin/item_search_window.h"
#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/slip_grid.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Shows the window and processes events so that its buttons have geometry before tests click them
// by position.
struct Fixture {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;

    Fixture() {
        {
            ScriptedDialogs d;
            // The two dialogs that building the window over an empty folder brings up, the second
            // answered 6.
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        w->openSettingsWindow = [] {};
        w->FormActivate();
        w->show();
        QApplication::processEvents();
    }
    // Adds one seq2 line for slip num, line gyo and customer kcode, always with date 45500,
    // quantity 1, price 100 and cost 80. The ASSERT inside a void helper returns only from the
    // helper.
    void line(int num, int gyo, int kcode, const QString& item) {
        ASSERT_TRUE(w->DB_CALL()->exec(
            QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, sunpou, skazu, tani, tanka, gentan) "
                           "VALUES (?, ?, '', ?, 45500, ?, '', 1, '個', 100, 80)"),
            {num, gyo, kcode, item}));
    }
    // Sends a real mouse click at the button's centre, mapped into window coordinates for the
    // window handle, so the button's signal wiring is tested rather than a direct slot call.
    void click(QWidget* button) {
        const QPoint p = button->mapTo(w.get(), button->rect().center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
};

}  // namespace

// Without KCODE a notice appears and no history window is created. With 999 only that customer's
// lines show, newest first, so customer 1001's line never appears. Closing only hides the window:
// the same object is reused and reloaded on the next click.
TEST(HistoryWiring, TheCustomerHistoryButtonOpensTheHistoryOfTheShownCustomer) {
    Fixture f;
    f.line(1, 1, 999, "品A");
    f.line(2, 1, 1001, "他の客の品");
    QToolButton* button = f.w->speedButton("SpeedButton31");
    {
        ScriptedDialogs d;
        d.expect("顧客コードの指定がありません。");
        f.click(button);
        EXPECT_TRUE(f.w->FRIREKI.isNull());
    }
    f.w->KCODE->setText("999");
    // Lists no dialog, so any question from the click would not match the script.
    ScriptedDialogs none;
    f.click(button);
    ASSERT_FALSE(f.w->FRIREKI.isNull());
    EXPECT_TRUE(f.w->FRIREKI->isVisible());
    EXPECT_EQ(f.w->FRIREKI->SGR->cell(3, 1), "品A");
    EXPECT_EQ(f.w->FRIREKI->SGR->cell(3, 2), "");
    // Pressed again while shown, the history is read again.
    f.line(3, 1, 999, "品B");
    f.click(button);
    // The line added since the last click now heads the list, and the older one moves to row 2.
    EXPECT_EQ(f.w->FRIREKI->SGR->cell(3, 1), "品B");
    EXPECT_EQ(f.w->FRIREKI->SGR->cell(3, 2), "品A");
    // Closed, it is only hidden; the next opening reloads.
    TFRIREKI* first = f.w->FRIREKI;
    first->close();
    f.line(4, 1, 999, "品C");
    f.click(button);
    EXPECT_EQ(f.w->FRIREKI.data(), first);
    EXPECT_EQ(f.w->FRIREKI->SGR->cell(3, 1), "品C");
    EXPECT_EQ(f.w->FRIREKI->SGR->cell(3, 3), "品A");
    f.w->closeHistoryAndSearch();
    EXPECT_FALSE(first->isVisible());
}

// Alt opens the item search only from the 品名 (column 2) and 形状・寸法 (column 4) editors, and only
// when text was typed. The hiragana "ぼると" still finds the katakana "ボルト M8".
TEST(HistoryWiring, AltInTheTextEditorOpensTheItemSearchOnItemAndShapeOnly) {
    struct Case {
        const char* name;
        int col;
        QString text;
        bool opens;
    };
    const Case cases[] = {
        {"品名", 2, "ボルト", true},
        {"形状・寸法", 4, "ぼると", true},
        {"単位", 6, "ボルト", false},
        {"an empty editor", 2, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.line(1, 1, 999, "ボルト M8");
        f.w->activateWindow();
        // The window must be active, or the focus would not reach the grid's editor Edit1.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.w.get()));
        f.w->SG1->setCurrent(c.col, 1);
        f.w->slipGrid->GridTakeFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), f.w->slipGrid->Edit1);
        // Commits the text as input-method typing would, so the editor holds it without any key
        // presses.
        QInputMethodEvent typed;
        typed.setCommitString(c.text);
        QApplication::sendEvent(f.w->slipGrid->Edit1, &typed);
        ScriptedDialogs none;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
        QApplication::processEvents();
        EXPECT_EQ(!f.w->FKENSAKU.isNull() && f.w->FKENSAKU->isVisible(), c.opens);
        if (c.opens) {
            EXPECT_EQ(f.w->FKENSAKU->SGS->cell(2, 1), "ボルト M8");
        }
    }
}

// Forty slips of four lines each: odd gyo gives bolt lines and even gyo gives nut lines, 80 of
// each. Day d has num d+1, and the last column shown is that num, 40 down to 1.
TEST(HistoryWiring, AnItemSearchOfManyLinesShowsItsFirstScreenAndTheRestAsItComes) {
    Fixture f;
    // Forty days of four lines, two of them bolts.
    for (int d = 0; d < 40; ++d)
        for (int g = 1; g <= 4; ++g)
            ASSERT_TRUE(f.w->DB_CALL()->exec(
                QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, sunpou, skazu, tani, tanka, "
                               "gentan) VALUES (?, ?, '', 999, ?, ?, '', 1, '個', 100, 80)"),
                {d + 1, g, 45500 + d, g % 2 ? QStringLiteral("ボルト M%1").arg(g) : QStringLiteral("ナット %1").arg(d)}));
    // Typed into 品名 of the slip window, back from the search window, and Alt pressed.
    auto alt = [&](const QString& text) {
        f.w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.w.get()));
        f.w->SG1->setCell(2, 1, QString());
        f.w->SG1->setCurrent(2, 1);
        f.w->slipGrid->GridTakeFocus();
        QApplication::processEvents();
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(f.w->slipGrid->Edit1, &typed);
        ASSERT_EQ(QApplication::focusWidget(), f.w->slipGrid->Edit1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
    };
    // The rows that show a line.
    auto found = [&] {
        int n = 0;
        while (n + 1 < f.w->FKENSAKU->SGS->RowCount() && !f.w->FKENSAKU->SGS->cell(1, n + 1).isEmpty()) ++n;
        return n;
    };
    auto rows = [&](int n) {
        std::vector<std::string> out;
        for (int r = 1; r <= n; ++r) out.push_back(f.w->FKENSAKU->SGS->rowCells(r).join('|').toStdString());
        return out;
    };
    ScriptedDialogs none;
    // A search of few lines shows them all at once.
    alt("ﾎﾞﾙﾄ");
    QApplication::processEvents();
    ASSERT_FALSE(f.w->FKENSAKU.isNull());
    TFKENSAKU& s = *f.w->FKENSAKU;
    EXPECT_FALSE(s.filling());
    ASSERT_EQ(s.SGS->RowCount(), 81);
    const std::vector<std::string> whole = rows(80);
    // Newest slip first and lines in gyo order within a slip, so row 1 is M1 of slip 40 and row 80
    // is M3 of slip 1.
    EXPECT_EQ(whole.front(), "1|2024/09/04|ボルト M1||個|100|80|40");
    EXPECT_EQ(whole.back(), "80|2024/07/27|ボルト M3||個|100|80|1");

    // Beyond ten lines a search reads its lines newest first, a few at a time.
    s.lineIndex().setStreamAbove(10);
    s.fillSliceLines = 1;
    alt("ナット");
    EXPECT_TRUE(s.filling());
    const int nuts = found();
    EXPECT_GE(nuts, 10) << "the first screen";
    EXPECT_LT(nuts, 80);
    // Both nut lines of a day share the name "ナット d", so the rows come in pairs.
    EXPECT_EQ(rows(4), (std::vector<std::string>{"1|2024/09/04|ナット 39||個|100|80|40", "2|2024/09/04|ナット 39||個|100|80|40",
                                                 "3|2024/09/03|ナット 38||個|100|80|39", "4|2024/09/03|ナット 38||個|100|80|39"}));
    EXPECT_EQ(s.cursor().shape(), Qt::BusyCursor);
    // A new search while the lines come replaces it.
    alt("ぼると");
    EXPECT_TRUE(s.filling());
    const int bolts = found();
    EXPECT_EQ(rows(bolts), std::vector<std::string>(whole.begin(), whole.begin() + bolts));
    while (s.filling()) QApplication::processEvents();
    EXPECT_EQ(rows(80), whole);
    EXPECT_EQ(s.SGS->cell(1, 81), "");
    EXPECT_NE(s.cursor().shape(), Qt::BusyCursor);
}
