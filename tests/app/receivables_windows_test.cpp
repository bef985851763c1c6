// The payment window opened from the slip window's 入金 button: shown in place of the slip
// window, fed by the customer list, and the slip window back when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/zepharo.h"
#include <QDateEdit>
#include "platform/daynum.h"
#include "controls/grid_view.h"
#include "receivables/moto_window.h"
#include "receivables/nyukin_window.h"
#include "receivables/payment_grid.h"
#include "payment_window_fixture.h"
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

TEST(ReceivablesWindows, ClosedPaymentAndLedgerWindowsGiveTheirRowsBack) {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w = startMain(t);
    // A fiscal year from April 2024 and sixty payments of the sundry customer in May.
    w->gateway().SQL_EXE(QStringLiteral("DELETE FROM kaisi_date"));
    ASSERT_EQ(w->gateway().SQL_EXE(QStringLiteral("INSERT INTO kaisi_date VALUES (?)"),
                                   {daynum::fromDate(QDate(2024, 4, 1))}),
              1);
    const qint64 may1 = daynum::fromDate(QDate(2024, 5, 1));
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(w->gateway().SQL_EXE(QStringLiteral("INSERT INTO newkin VALUES(?,?,?,?,?,?,?,?,?,?)"),
                                       {i + 1, QString(), 999, QStringLiteral("諸口"), may1 + i % 28,
                                        QString::number(1000 + i), 0, QStringLiteral("現　　金"), 0, QString()}),
                  1);

    TNYUKIN* pay = apptest::openPayments(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(pay);
    ASSERT_GE(pay->SG1->RowCount(), 62);
    EXPECT_EQ(pay->SG1->cell(0, 2), "1");
    EXPECT_EQ(pay->SG1->cell(0, 61), "56");  // the last day, the 28th, holds numbers 28 and 56
    EXPECT_EQ(pay->SG1->cell(4, 61), "1055");
    EXPECT_EQ(pay->SG1->cell(4, 1), "61770");
    EXPECT_EQ(pay->ctx.loaded.size(), 60);
    const int screenRows = pay->grid->height() / pay->SG1->rowHeight() + 2;

    QTest::keyClick(pay->windowHandle(), Qt::Key_F1);
    EXPECT_FALSE(pay->isVisible());
    EXPECT_EQ(pay->SG1->RowCount(), std::max(screenRows, 3));
    for (int r = 1; r < pay->SG1->RowCount(); ++r)
        for (int c = 0; c < pay->SG1->ColCount(); ++c) ASSERT_TRUE(pay->SG1->cell(c, r).isEmpty()) << r << "," << c;
    EXPECT_EQ(pay->SG1->cell(0, 0), QStringLiteral("入金№"));
    EXPECT_EQ(pay->ctx.loaded.size(), 0);
    // Once hidden, the picture of its contents goes too.
    QApplication::processEvents();
    EXPECT_FALSE(pay->testAttribute(Qt::WA_WState_Created));

    // The ledger of the sundry customer holds its payments until it is closed.
    ScriptedDialogs none;
    clickButton(w.get(), w->speedButton(QStringLiteral("SpeedButton14")));
    ASSERT_TRUE(w->MOTO);
    TMOTO* moto = w->MOTO;
    moto->DATA_YOMIKOMI(999);
    int payments = 0;
    for (int r = 1; r < moto->SG1->RowCount(); ++r)
        if (!moto->SG1->cell(6, r).isEmpty() && !moto->SG1->cell(1, r).contains(QStringLiteral("月計"))) ++payments;
    EXPECT_EQ(payments, 60);
    moto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(moto));
    clickButton(moto, moto->toolButtons.value(QStringLiteral("閉じる")));
    EXPECT_FALSE(moto->isVisible());
    EXPECT_EQ(moto->KCODE->text(), "999");
    for (int r = 1; r < moto->SG1->RowCount(); ++r)
        for (int c = 0; c < moto->SG1->ColCount(); ++c) ASSERT_TRUE(moto->SG1->cell(c, r).isEmpty()) << r << "," << c;
    EXPECT_LT(moto->SG1->RowCount(), 62);
    QApplication::processEvents();
    EXPECT_FALSE(moto->testAttribute(Qt::WA_WState_Created));
}
