// The annual receivables window driven through its controls.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "../print/print_support.h"
#include "controls/grid_view.h"
#include "platform/keyfile.h"
#include "print/preview.h"
#include "reports/annual.h"
#include "reports/syuukei_window.h"
#include "reports_fixture.h"
#include "scripted_dialogs.h"
#include "window_input.h"

using reportstest::click;
using reportstest::day;

namespace {

// Seeds a fiscal year starting 2024-04-01, two customers, two slips and one payment on top of the
// base reports database; each test then opens the window against that data through opened().
class SyuukeiWindowTest : public reportstest::ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // The window derives its year range from this kaisi_date row, here 2024-04-01 to
        // 2025-03-31; without it the constructor shows the notice checked in SyuukeiWindowNoYear.
        run("INSERT INTO kaisi_date VALUES (?)", {day(2024, 4, 1)});
        customer(1001, "ｱｲｳ", "株式会社アイ", 0, 31, "1000", "1000", false);
        customer(1002, "ｶｷｸ", "カキ商店", 1, 20, "0", "0", true);
        slip(1, day(2024, 5, 10), 1001, "", "", 0, "10500", "500", "10000");
        slip(2, day(2024, 4, 10), 1002, "", "", 0, "1999", "0", "1999");
        payment(1, 1001, day(2024, 6, 1), "3000");
    }
    // Points the settings and database folders at the temporary folder, fixes today and the work
    // area, and counts showMainWindow calls. show() and processEvents() are needed so the window
    // has a QWindow, which click() asserts before sending mouse events.
    std::unique_ptr<TSYUUKEI> opened() {
        TSYUUKEI::Setup s;
        s.db = &db;
        s.settingsFolder = folder.slashed();
        s.databaseFolder = folder.slashed();
        s.showMainWindow = [this] { ++mainShown; };
        s.today = [] { return QDate(2025, 4, 2); };
        s.workArea = QRect(0, 0, 1600, 900);
        auto w = std::make_unique<TSYUUKEI>(s);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Incremented by the showMainWindow callback; closing the window is expected to raise it to
    // exactly 1.
    int mainShown = 0;
};

TEST_F(SyuukeiWindowTest, AggregateJumpAndSearch) {
    auto w = opened();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("年間集計"));
    EXPECT_EQ(w->BEGIN_TXT->text(), QStringLiteral("2024年04月01日"));
    EXPECT_EQ(w->END_TXT->text(), QStringLiteral("2025年03月31日"));
    EXPECT_EQ(w->RadioItems[0]->text(), QStringLiteral("4月"));
    EXPECT_EQ(w->RadioItems[11]->text(), QStringLiteral("3月"));
    click(w->SpeedButton2);
    EXPECT_EQ(w->SG1->cell(1, 2), QStringLiteral("1001"));
    EXPECT_EQ(w->SG1->cell(9, 2), QStringLiteral("10500"));
    EXPECT_EQ(w->SG1->cell(5, 3), QStringLiteral("2099"));  // 1999 + 100 (rounded up)
    EXPECT_EQ(w->SG1->cell(52, 2), QStringLiteral("8500"));
    EXPECT_EQ(w->NEXT_GYO, 4);

    click(w->monthButtons[4]);  // "5": the balance column of May
    EXPECT_EQ(w->SG1->Col(), 12);
    click(w->monthButtons[3]);  // "4": the opening balance
    EXPECT_EQ(w->SG1->Col(), 4);

    // reportstest::key sends to QApplication::focusWidget(), which stays null unless the window is
    // active, so activation must come before the focus and the typing.
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    w->Edit1->setFocus();
    QTest::keyClicks(w->Edit1, "3000");
    // Return searches for the typed 3000 and moves the grid to the matching cell at row 2, column
    // 15, leaving Edit1's text in place.
    reportstest::key(Qt::Key_Return);
    EXPECT_EQ(w->SG1->Row(), 2);
    EXPECT_EQ(w->SG1->Col(), 15);
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("3000"));
    // The dialogs must be scripted before SpeedButton62 is clicked, since that click is expected
    // to raise the not-found message.
    testsupport::ScriptedDialogs d;
    d.expect(QStringLiteral("見つかりませんでした。"));
    click(w->SpeedButton62);
}

TEST_F(SyuukeiWindowTest, YearsPanelAndPrinting) {
    // Created before the window so it outlives it and captures every print job the window starts.
    printtest::FakePrinterScope fake;
    auto w = opened();
    click(w->SpeedButton2);
    {
        testsupport::ScriptedDialogs d;
        d.expect(QStringLiteral("今年度です。"));
        click(w->SpeedButton6);
        d.expect(QStringLiteral("その年度はデータが見つかりません。"));
        click(w->SpeedButton5);
    }
    // The previous year had no data, so the offset stays at the current year and the grid is
    // cleared, which is why aggregation is run again.
    EXPECT_EQ(w->NENDO_OFFSET, 0);
    EXPECT_EQ(w->SG1->cell(1, 2), QString());  // the table was emptied
    click(w->SpeedButton2);

    click(w->SpeedButton13);
    EXPECT_TRUE(w->Panel1->isVisible());
    EXPECT_EQ(w->SpeedButton14->text(), QStringLiteral("印刷開始"));
    {
        testsupport::ScriptedDialogs d;
        d.expect(QStringLiteral("印刷月を指定して下さい。"));
        // With no month checked, printing only shows the message and the panel stays open.
        click(w->SpeedButton14);
    }
    EXPECT_TRUE(w->Panel1->isVisible());
    // RadioItems[1] is the second month, 5月, which is why the printed title reads (5月分).
    click(w->RadioItems[1], Qt::LeftButton, QPoint(8, w->RadioItems[1]->height() / 2));  // on its circle
    EXPECT_TRUE(w->RadioItems[1]->isChecked());
    click(w->SpeedButton14);
    EXPECT_FALSE(w->Panel1->isVisible());
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_NE(fake->job().GetPage(0).findText("売掛管理表 (5月分)"), nullptr);

    QString tag;
    // Replaces the modal preview loop so the test can read PREV_SENDER.ixi while the preview is
    // open and print through the registered sender; the returned runner is restored afterwards so
    // later tests get the normal loop.
    auto previous = preview::setModalRunner([&](TPREV&) {
        tag = keyfile::INI_IN(folder.slashed(), "PREV_SENDER.ixi", "[]=");
        preview::sender(preview::SYUUKEI)->print();
    });
    click(w->SpeedButton16);
    EXPECT_EQ(w->SpeedButton14->text(), QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"));
    click(w->SpeedButton14);
    preview::setModalRunner(previous);
    EXPECT_EQ(tag, QStringLiteral("SYUUKEI"));
    EXPECT_EQ(w->PP1.PageCount(), 1);
    EXPECT_EQ(fake->jobsEnded, 2);
    // After the preview ends, the sender tag is set back to ROOT.
    EXPECT_EQ(keyfile::INI_IN(folder.slashed(), "PREV_SENDER.ixi", "[]="), QStringLiteral("ROOT"));
}

TEST_F(SyuukeiWindowTest, UpdateThroughItsButtonAndClose) {
    auto w = opened();
    {
        testsupport::ScriptedDialogs d;
        d.expect(QStringLiteral("年度更新をします。\r\r本当によろしいですか？"))
            .expect(QStringLiteral("年度更新を開始します。\r\r更新すると元に戻れませんがよろしいですか？"))
            .expect(QStringLiteral("更新しました。"));
        // The update asks for confirmation twice and then reports success, and the scripted
        // answers are consumed in that order.
        click(w->SpeedButton19);
    }
    EXPECT_EQ(w->BEGIN_TXT->text(), QStringLiteral("2025年04月01日"));
    EXPECT_EQ(w->DTP_END, QDate(2026, 3, 31));
    // Only the display rows stay in the grid.
    EXPECT_EQ(w->SG1->cell(1, 3), QStringLiteral("1002"));
    EXPECT_EQ(w->SG1->cell(1, 4), QString());
    // 2099 is the same figure the first test reads at row 5 of column 3 before any update.
    EXPECT_EQ(scalar("SELECT kzan || '/' || szan FROM kokyaku WHERE kcode=1002"), QStringLiteral("2099/2099"));
    // The previous year is now readable from its archive.
    click(w->SpeedButton5);
    EXPECT_EQ(w->NENDO_OFFSET, -1);
    EXPECT_EQ(w->BEGIN_TXT->text(), QStringLiteral("2024年04月01日"));
    click(w->SpeedButton2);
    EXPECT_EQ(w->SG1->cell(4, 3), QStringLiteral("0"));
    // Closing shows the main window once and saves the window width to NENKAN.ixi.
    w->close();
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(keyfile::INI_IN(folder.slashed(), "NENKAN.ixi", "[WIDTH]="), QString::number(w->width()));
}

// Uses an empty schema with no kaisi_date row: the constructor shows the notice and leaves the
// start date blank, and the update button shows the same notice again.
TEST(SyuukeiWindowNoYear, OpensWithANotice) {
    testsupport::TempFolder dir;
    store::Database db;
    ASSERT_TRUE(db.open(dir.file("selvo.qdb")));
    for (const QString& t : store::tableNames()) ASSERT_TRUE(db.exec(store::createStatement(t)));
    testsupport::ScriptedDialogs d;
    d.expect(QStringLiteral("会計年度の取得ができませんでした。Error(228)"));
    TSYUUKEI::Setup s;
    s.db = &db;
    s.settingsFolder = dir.slashed();
    TSYUUKEI w(s);
    EXPECT_EQ(w.BEGIN_TXT->text(), QString());
    d.expect(QStringLiteral("会計年度の取得ができませんでした。Error(228)"));
    w.SpeedButton19Click();
}

}  // namespace
