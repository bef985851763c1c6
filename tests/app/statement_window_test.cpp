// 請求 opens the statement window in place of the slip window; the customer list's pick goes to
// it while the slip window is hidden; closing it brings the slip window back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/customer_list_window.h"
#include "statements/seq_window.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Clicks at the centre of the control through its top-level window's handle, as a real click
// arrives; processEvents lets the slots it triggers finish before the test checks their effects.
void click(QWidget* control) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      control->mapTo(top, control->rect().center()));
    QApplication::processEvents();
}

// The main window built on a fresh temporary folder, activated and shown; t is declared before w,
// so the window is destroyed before its folder.
struct Started {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    Started() {
        {
            // These scripted answers cover only the constructor's dialogs; the block ends them
            // before a test scripts its own.
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        w->openSettingsWindow = [] {};
        w->FormActivate();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // A fatal assertion here leaves only run, not the calling test; the statement must change
    // exactly one row, and it is printed when it does not.
    void run(const QString& sql) { ASSERT_EQ(w->gateway().SQL_EXE(sql), 1) << sql.toStdString(); }
};

}  // namespace

TEST(StatementWindow, WithoutFiscalYearTheSlipWindowStays) {
    Started s;
    ScriptedDialogs d;
    // One dialog is expected; if none came, value(0) gives an empty string, so startsWith fails
    // instead of crashing.
    d.expectAny();
    click(s.w->speedButton(QStringLiteral("SpeedButton111")));
    EXPECT_TRUE(d.messages().value(0).startsWith(QStringLiteral("会計年度を取得できませんでした。")));
    EXPECT_TRUE(s.w->isVisible());
    EXPECT_TRUE(s.w->SEQ.isNull());
}

TEST(StatementWindow, OpensPicksAndCloses) {
    Started s;
    s.run(QStringLiteral("UPDATE kaisi_date SET date=45383"));  // 2024/04/01
    // szan is 1200, the figure KIN[0] must show once the customer is picked.
    s.run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, "
                         "fax, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) VALUES(1001, '', "
                         "'ｱｱｱ', '青木商店', '', '', '', '', '様', '', '', '', 0, 0, 31, 0, 1200, 0, '', '', '')"));
    click(s.w->speedButton(QStringLiteral("SpeedButton111")));
    ASSERT_FALSE(s.w->SEQ.isNull());
    TSEQ* seq = s.w->SEQ;
    EXPECT_TRUE(seq->isVisible());
    // The statement window takes the main window's place: one visible, the other hidden.
    EXPECT_FALSE(s.w->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seq));
    click(seq->SpeedButton111);
    TFKOKYAKU* list = s.w->FKOKYAKU;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    // The list is sorted by reading: 青木商店 (ｱｱｱ) comes before 諸口 (ｼｮｸﾁ).
    int row = -1;
    // Row 0 is the heading; if 1001 is absent row stays -1 and ASSERT_GT stops the test.
    for (int r = 1; r < list->SG_K->RowCount(); ++r)
        if (list->SG_K->cell(0, r) == QStringLiteral("1001")) row = r;
    ASSERT_GT(row, 0);
    // Focus and the active window go to the list so the Return key reaches the grid as a user's
    // would.
    list->SG_KView->SelectCell(1, row);
    list->SG_KView->setFocus();
    QApplication::setActiveWindow(list);
    QTest::keyClick(list->SG_KView, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(seq->KCODE->text(), QStringLiteral("1001"));
    EXPECT_EQ(seq->KNAME->text(), QStringLiteral("青木商店"));
    EXPECT_EQ(seq->KIN[0]->Text(), QStringLiteral("1200"));
    EXPECT_TRUE(s.w->KCODE->text().isEmpty()) << "the slip window took nothing";
    click(seq->SpeedButton4);
    EXPECT_FALSE(seq->isVisible());
    EXPECT_TRUE(s.w->isVisible());
    // Never shown again: once hidden, the picture of its contents goes.
    QApplication::processEvents();
    EXPECT_FALSE(seq->testAttribute(Qt::WA_WState_Created));
}
