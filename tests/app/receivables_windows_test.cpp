// The payment window opened from the slip window's 入金 button: shown in place of the slip
// window, fed by the customer list, and the slip window back when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "receivables/moto_window.h"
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

// The slip window started on a fresh settings folder and shown.
std::unique_ptr<TZEPHARO> startMain(const TempFolder& t) {
    std::unique_ptr<TZEPHARO> w;
    {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
    }
    // A fresh database has no fiscal year: its settings window is not what these tests drive.
    w->openSettingsWindow = [] {};
    w->FormActivate();
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

}  // namespace

TEST(ReceivablesWindows, PaymentWindowReplacesTheSlipWindowAndTakesPicks) {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w = startMain(t);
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

TEST(ReceivablesWindows, LedgerWindowFromTheSlipWindowWithTheListsLedgerMenu) {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w = startMain(t);
    // The customer list, opened from the slip window, carries the slip window's menu.
    clickButton(w.get(), w->speedButton(QStringLiteral("SpeedButton25")));
    ASSERT_TRUE(w->FKOKYAKU);
    EXPECT_EQ(w->FKOKYAKU->currentPopupMenu(), w->FKOKYAKU->PopupMenu16);

    ScriptedDialogs none;
    clickButton(w.get(), w->speedButton(QStringLiteral("SpeedButton14")));
    ASSERT_TRUE(w->MOTO);
    TMOTO* moto = w->MOTO;
    EXPECT_TRUE(moto->isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->FKOKYAKU->isVisible());

    // 顧客 of the ledger shows the list with the ledger's menu; Enter on 諸口 loads its ledger.
    moto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(moto));
    clickButton(moto, moto->toolButtons.value(QStringLiteral("顧客")));
    TFKOKYAKU* list = w->FKOKYAKU;
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentPopupMenu(), list->PopupMenu1);
    int row = -1;
    for (int r = 1; r < list->SG_K->RowCount(); ++r)
        if (list->SG_K->cell(0, r) == "999") row = r;
    ASSERT_GT(row, 0);
    list->SG_K->setCurrent(2, row);
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    list->SG_KView->setFocus();
    QTest::keyClick(list->windowHandle(), Qt::Key_Space);  // a print mark while the ledger is shown
    EXPECT_EQ(list->SG_K->cell(9, row), "1");
    list->SG_K->setCurrent(2, row);
    QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(moto->KCODE->text(), "999");
    EXPECT_EQ(moto->KNAME->text(), QStringLiteral("諸口"));

    moto->close();
    EXPECT_TRUE(w->isVisible());
}
