// The aggregation windows as the slip window opens them, and the customer list's pick into them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "../reports/window_input.h"
#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "reports/annual.h"
#include "reports/sales_lists.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "scripted_dialogs.h"
#include "slip/customer_list_window.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;

namespace {

// The temp folder is declared before the window, so the window is destroyed first and never
// outlives the folder it was opened on.
struct Started {
    testsupport::TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    Started() {
        {
            // The scripted dialogs cover only the window's construction; closing this scope ends
            // the script before the settings hook is replaced.
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        // A fresh database has no fiscal year: its settings window is not what these tests drive.
        w->openSettingsWindow = [] {};
        // FormActivate runs before show, so the window is already set up when it first appears.
        w->FormActivate();
        w->show();
        QApplication::processEvents();
    }
    // The annual table needs a fiscal year: one from 2024-04-01.
    bool yearFromApril2024() {
        // Emptying the table first leaves exactly one start date, whatever the fresh database
        // held.
        w->gateway().SQL_EXE(QStringLiteral("DELETE FROM kaisi_date"));
        return w->gateway().SQL_EXE(QStringLiteral("INSERT INTO kaisi_date VALUES (?)"),
                                    QVariantList{daynum::fromDate(QDate(2024, 4, 1))}) == 1;
    }
};

// Enter on the sundry customer's row of the customer list, with the list active.
void pickSundry(TFKOKYAKU* list) {
    // Row starts at -1 so the assertion fails when no 999 row exists; the loop skips header row 0,
    // and with duplicates the last match wins.
    int row = -1;
    for (int r = 1; r < list->SG_K->RowCount(); ++r)
        if (list->SG_K->cell(0, r) == QLatin1String("999")) row = r;
    ASSERT_GT(row, 0);
    list->SG_K->setCurrent(2, row);
    list->activateWindow();
    // The list must be the active window with its grid view focused, or the Return key press goes
    // elsewhere; the focus assertion stops the test before a lost key.
    QApplication::setActiveWindow(list);
    list->SG_KView->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list->SG_KView);
    reportstest::key(Qt::Key_Return);
}

}  // namespace

TEST(ReportsWiring, AggregationReplacesTheSlipWindowUntilItCloses) {
    Started s;
    // One line of amount 10 for customer 999, dated today, is what the aggregation later shows as
    // 10 on the total row and 999 on row 2.
    ASSERT_EQ(s.w->gateway().SQL_EXE(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, skin, genka) "
                                                    "VALUES (1, 1, '', 999, ?, '品', 10, 5)"),
                                     QVariantList{daynum::today()}),
              1);
    reportstest::click(s.w->speedButton(QStringLiteral("SpeedButton19")));
    TSYUUKEI2* a = s.w->SYUUKEI2;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(s.w->isVisible());
    EXPECT_EQ(a->SG1->cell(sales::col::Item, 1), sales::kTotalCaption);

    // The customer list hands a pick to the aggregation window while it is the visible one.
    TFKOKYAKU* list = s.w->customerList();
    ASSERT_NE(list, nullptr);
    // While the aggregation window is the visible one, the list shows PopupMenu2.
    EXPECT_EQ(list->currentPopupMenu(), list->PopupMenu2);
    pickSundry(list);
    EXPECT_TRUE(a->URI_BTN->isChecked());
    EXPECT_EQ(a->SG1->cell(sales::col::Code, 2), QStringLiteral("999"));
    EXPECT_EQ(a->SG1->cell(sales::col::Amount, 1), QStringLiteral("10"));

    // Closing the aggregation brings the slip window back and hides the customer list it had drawn
    // on.
    reportstest::click(a->SpeedButton4);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(s.w->isVisible());
    EXPECT_FALSE(list->isVisible());
}

TEST(ReportsWiring, AnnualTableTakesTheCustomerListsPick) {
    Started s;
    ASSERT_TRUE(s.yearFromApril2024());
    reportstest::click(s.w->speedButton(QStringLiteral("SpeedButton13")));
    TSYUUKEI* a = s.w->SYUUKEI;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(s.w->isVisible());
    // After SpeedButton2 fills the table, the sundry customer is expected on row 2, the first row
    // after the total row.
    reportstest::click(a->SpeedButton2);
    const int row999 = a->SG1->cell(1, 2) == QLatin1String("999") ? 2 : -1;
    ASSERT_EQ(row999, 2);
    // The cursor is put on row 3 so that landing on row 2 afterwards can only come from the list's
    // pick.
    a->SG1->setCurrent(4, 3);

    TFKOKYAKU* list = s.w->customerList();
    pickSundry(list);
    EXPECT_EQ(a->SG1->Row(), 2);

    reportstest::click(a->SpeedButton4);
    EXPECT_TRUE(s.w->isVisible());
}

TEST(ReportsWiring, ClosedAnnualTableGivesItsRowsBack) {
    Started s;
    ASSERT_TRUE(s.yearFromApril2024());
    // Forty customers besides the sundry one, each with an opening balance.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(s.w->gateway().SQL_EXE(
                      QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, "
                                     "tantou, tel, fax, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) "
                                     "VALUES (?, '', 'ｶﾅ', ?, '', '', '', '', '様', '', '', '', 0, 0, 31, ?, 0, 0, '', '', '')"),
                      QVariantList{2000 + i, QStringLiteral("顧客%1").arg(i), 100 * i}),
                  1);
    reportstest::click(s.w->speedButton(QStringLiteral("SpeedButton13")));
    TSYUUKEI* a = s.w->SYUUKEI;
    ASSERT_NE(a, nullptr);
    reportstest::click(a->SpeedButton2);
    // Row 2 holds customer 999, then 2000 to 2039 fill rows 3 to 42; customer 2039 (i = 39) has
    // 100 × 39 = 3900, and the total row holds 100 × (0 + … + 39) = 100 × 780 = 78000.
    ASSERT_EQ(a->SG1->cell(1, 2), "999");
    ASSERT_EQ(a->SG1->cell(1, 42), "2039");
    EXPECT_EQ(a->SG1->cell(4, 42), "3900");
    EXPECT_EQ(a->SG1->cell(4, 1), "78000");

    reportstest::click(a->SpeedButton4);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(s.w->isVisible());
    // Closing shrinks the grid back to kCreateRows: column 0 numbers each row from 1 at row 2, and
    // every other cell is emptied.
    EXPECT_EQ(a->SG1->RowCount(), annual::kCreateRows);
    for (int r = 2; r < a->SG1->RowCount(); ++r) {
        EXPECT_EQ(a->SG1->cell(0, r), QString::number(r - 1));
        for (int c = 1; c < a->SG1->ColCount(); ++c) ASSERT_TRUE(a->SG1->cell(c, r).isEmpty()) << r << "," << c;
    }
    EXPECT_EQ(a->SG1->cell(3, 1), annual::kTotalCaption);
    QApplication::processEvents();
    // Once pending events run, the closed window's native window no longer exists.
    EXPECT_FALSE(a->testAttribute(Qt::WA_WState_Created));
}
