#pragma once
// The payment window opened from the slip window's 入金 button, with the payments of a period
// read in by its F4.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>

#include "app/zepharo.h"
#include "receivables/nyukin_window.h"
#include "scripted_dialogs.h"
#include "slip_window_fixture.h"

namespace apptest {

inline TNYUKIN* openPayments(TZEPHARO& w, const QDate& from, const QDate& to) {
    const testsupport::ScriptedDialogs none;
    click(w.speedButton(QStringLiteral("SpeedButton29")));  // 入金
    TNYUKIN* pay = w.NYUKIN;
    if (!pay) {
        ADD_FAILURE() << "no payment window";
        return nullptr;
    }
    pay->DTP1->setDate(from);
    pay->DTP2->setDate(to);
    pay->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(pay));
    QTest::keyClick(pay->windowHandle(), Qt::Key_F4);  // 読込み
    return pay;
}

}  // namespace apptest
