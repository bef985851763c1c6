// The payment window opened from the slip window's 入金 button: shown in place of the slip
// window, fed by the customer list, and the slip window back when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "receivables/nyukin_window.h"
#include "receivables/payment_grid.h"
#include "scripted_dialogs.h"
#include "slip/customer_list_window.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

void clickButton(QWidget* window, QWidget* control) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(window, control->rect().center()));
}

}  // namespace

TEST(ReceivablesWindows, PaymentWindowReplacesTheSlipWindowAndTakesPicks) {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
    }
    w->FormActivate();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickButton(w.get(), w->speedButton(QStringLiteral("SpeedButton29")));
    ASSERT_TRUE(w->NYUKIN);
    TNYUKIN* pay = w->NYUKIN;
    EXPECT_TRUE(pay->isVisible());
    EXPECT_FALSE(w->isVisible());

    // F2 brings the customer list; Enter on the sundry customer's row picks it into the grid.
    pay->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pay));
    QTest::keyClick(pay->windowHandle(), Qt::Key_F2);
    ASSERT_TRUE(w->FKOKYAKU && w->FKOKYAKU->isVisible());
    TFKOKYAKU* list = w->FKOKYAKU;
    int row = -1;
    for (int r = 1; r < list->SG_K->RowCount(); ++r)
        if (list->SG_K->cell(0, r) == "999") row = r;
    ASSERT_GT(row, 0);
    list->SG_K->setCurrent(2, row);
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    list->SG_KView->setFocus();
    QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(pay->SG1->cell(1, 2), "999");
    EXPECT_EQ(pay->SG1->cell(2, 2), QStringLiteral("諸口"));
    EXPECT_EQ(pay->SG1->Col(), 1);  // the sundry customer's name is typed next to its code

    // Closing brings the slip window back and hides the list; a second press makes a new window.
    pay->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pay));
    QTest::keyClick(pay->windowHandle(), Qt::Key_F1);
    EXPECT_FALSE(pay->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(list->isVisible());
    clickButton(w.get(), w->speedButton(QStringLiteral("SpeedButton29")));
    EXPECT_NE(w->NYUKIN.data(), nullptr);
    EXPECT_TRUE(w->NYUKIN->isVisible());
    w->NYUKIN->close();
}
