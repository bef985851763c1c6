// The 50-sound index panel offscreen with a real customer list and the slip window's data.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "controls/grid_view.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index_window.h"
#include "slip/slip_nav.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using testsupport::ScriptedDialogs;

namespace {

// Notice expected when a search finds nothing.
const QString kNotFound = QStringLiteral("見つかりませんでした。");
const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");

class FiftyIndexWindowTest : public sliptest::SlipStoreTest {
protected:
    // Both windows' workArea hooks are replaced with a fixed 1600 by 1000 area, so placement does
    // not depend on the real screen. The originals are put back in TearDown.
    void SetUp() override {
        SlipStoreTest::SetUp();
        savedListArea = TFKOKYAKU::workArea;
        savedPanelArea = TF50ON::workArea;
        TFKOKYAKU::workArea = [] { return QRect(0, 0, 1600, 1000); };
        TF50ON::workArea = [] { return QRect(0, 0, 1600, 1000); };
        // Reading order: ｱｵｷ, ｶﾞｯｺｳ, ｼｮｸﾁ (999), ﾔﾏﾀﾞ, ﾔﾏﾓﾄ
        addCustomer(1001, QStringLiteral("ﾔﾏﾀﾞｼｮｳﾃﾝ"), QStringLiteral("山田商店"), QStringLiteral("東京都千代田区"),
                    QStringLiteral("03-1111-2222"));
        addCustomer(1002, QStringLiteral("ｱｵｷ"), QStringLiteral("青木商事"), QStringLiteral("大阪府"),
                    QStringLiteral("06-3333"));
        addCustomer(1003, QStringLiteral("ｶﾞｯｺｳ"), QStringLiteral("学校"), QStringLiteral("東京都港区"),
                    QStringLiteral("03-5555"));
        addCustomer(1004, QStringLiteral("ﾔﾏﾓﾄ"), QStringLiteral("O'Neil山本"), QStringLiteral("京都府"),
                    QStringLiteral("075-1111"));
        // The list is built lazily, once, and counted in listsMade. Every call shows it again if
        // it was hidden, which the kana-button test relies on.
        links.customerList = [this]() -> TFKOKYAKU* {
            if (!list) {
                list = std::make_unique<TFKOKYAKU>(&win->db, folder.path(), folder.path(), QApplication::font(), 20);
                ++listsMade;
            }
            if (!list->isVisible()) list->show();
            return list.get();
        };
        // The panel reads slip-window state through these links: slipVisible lets a test hide the
        // window, and the fixed geometry puts the panel at (900, 40).
        links.slipWindowVisible = [this] { return slipVisible; };
        links.slipWindowGeometry = [] { return QRect(0, 40, 900, 700); };
        links.shownSlipNumber = [this] { return d().Bangou; };
        // Each call-up is recorded before it is passed to the real slip window, so tests can check
        // which numbers were requested, in order, and that rejected inputs never get this far.
        links.callUpSlip = [this](qint64 n) {
            called << n;
            return slip::callUpSlip(c(), n);
        };
    }
    void TearDown() override {
        // The panel is destroyed before the list it may have opened, and the hooks are restored
        // only after both are gone.
        panel.reset();
        list.reset();
        TFKOKYAKU::workArea = savedListArea;
        TF50ON::workArea = savedPanelArea;
    }
    void addCustomer(qint64 code, const QString& furi, const QString& name, const QString& add1, const QString& tel) {
        // Values are bound to placeholders, so a name such as O'Neil goes in unchanged; the other
        // columns get fixed values.
        run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, "
                           "fax, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) "
                           "VALUES(?, '', ?, ?, '', '', ?, '', '', '', ?, '', 0, 0, 31, 0, 0, 0, '', '', '')"),
            {code, furi, name, add1, tel});
    }
    TF50ON& shownPanel() {
        // Each call builds a fresh panel from the current links, so a test must set slipVisible
        // and the rows before calling this.
        panel = std::make_unique<TF50ON>(&win->db, links);
        ScriptedDialogs none;
        panel->show();
        return *panel;
    }
    void saveSlips(const QStringList& names) {
        // Slip n is saved with n lines, named "品n-i", so slip 2 has exactly two lines for the
        // old-number check.
        for (int n = 1; n <= names.size(); ++n) {
            ScriptedDialogs dlg;
            dlg.expect(kSaved);
            slip::SpeedButton11Click(c(), false);
            win->header(names.at(n - 1), day(2011, 5, n));
            for (int i = 1; i <= n; ++i)
                win->line(i, QStringLiteral("品%1-%2").arg(n).arg(i), QStringLiteral("1"), QStringLiteral("100"));
            ASSERT_TRUE(slip::SpeedButton5Click(c()));
        }
        ScriptedDialogs none;
        slip::SpeedButton11Click(c(), false);
    }
    void enter(QWidget* box, const QString& text) {
        // The cast assumes the box is a QLineEdit; Return then runs the box's key handler as a
        // user's Enter would.
        auto* e = static_cast<QLineEdit*>(box);
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // A right press and release at (5, 5) runs the backward search on the buttons that offer one.
    void rightClick(QWidget* w) {
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(5, 5));
    }
    StringGrid& grid() { return *list->SG_K; }
    // Column 0 of the grid's current row holds the customer code.
    QString currentCode() { return grid().cell(0, grid().Row()); }

    TF50ON::Links links;
    std::unique_ptr<TFKOKYAKU> list;
    std::unique_ptr<TF50ON> panel;
    int listsMade = 0;
    bool slipVisible = true;
    QList<qint64> called;
    std::function<QRect()> savedListArea, savedPanelArea;
};

}  // namespace

TEST_F(FiftyIndexWindowTest, ThePanelLaysOutItsButtonsAndBoxes) {
    // The title, button sizes, colours and tooltips are checked before any search, while no list
    // exists yet.
    shownPanel();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("50音"));
    ASSERT_EQ(panel->kanaButtons.size(), 44);
    for (QToolButton* b : panel->kanaButtons) EXPECT_EQ(b->size(), QSize(30, 30));
    const QColor red(255, 0, 0), navy(0, 0, 128);
    for (const char* first : {"ア", "カ", "サ", "タ", "ナ", "ハ", "マ", "ヤ", "ラ", "ワ"})
        EXPECT_EQ(panel->kanaButton(QString::fromUtf8(first))->palette().color(QPalette::ButtonText), red) << first;
    for (const char* other : {"イ", "ユ", "ヨ", "ロ"})
        EXPECT_EQ(panel->kanaButton(QString::fromUtf8(other))->palette().color(QPalette::ButtonText), navy) << other;
    EXPECT_EQ(panel->SpeedButton99->toolTip(), QStringLiteral("50音表を閉じます。"));
    EXPECT_EQ(panel->Edit5->toolTip(), QStringLiteral("ENTERキーで先頭から検索"));
    EXPECT_EQ(panel->Edit7->toolTip(), QStringLiteral("途中からでも可"));
    EXPECT_EQ(panel->SpeedButton105->toolTip(), QStringLiteral("マウス右ボタンクリックで前検索"));
    EXPECT_EQ(panel->SpeedButton33->text(), QStringLiteral("旧"));
    EXPECT_EQ(panel->SpeedButton33->toolTip(), QStringLiteral("旧請求№の検索"));
    EXPECT_EQ(panel->CenterEdit1->maxLength(), 6);
    EXPECT_EQ(panel->S_BAN->maxLength(), 20);
    EXPECT_EQ(panel->P1->palette().color(QPalette::Window), QColor(255, 255, 215));
    // Beside the slip window, at its top: the frames' corners.
    EXPECT_EQ(panel->frameGeometry().topLeft(), QPoint(900, 40));
    EXPECT_EQ(listsMade, 0) << "the list is made only when a search needs it";
}

TEST_F(FiftyIndexWindowTest, KanaButtonsJumpToTheFirstCustomerOfTheReading) {
    shownPanel();
    {
        ScriptedDialogs none;
        // Among the ﾔ readings, ﾔﾏﾀﾞ sorts before ﾔﾏﾓﾄ, so the jump lands on 1001 in the name
        // column, 2.
        panel->kanaButton(QStringLiteral("ヤ"))->click();
    }
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(currentCode(), QStringLiteral("1001"));
    EXPECT_EQ(grid().Col(), 2);
    {
        ScriptedDialogs none;
        panel->kanaButton(QStringLiteral("カ"))->click();
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1003")) << "ｶ finds ｶﾞｯｺｳ";
    // A hidden list is shown again.
    list->hide();
    {
        ScriptedDialogs none;
        panel->kanaButton(QStringLiteral("ア"))->click();
    }
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(currentCode(), QStringLiteral("1002"));
    // Three clicks and a hide still made only one list.
    EXPECT_EQ(listsMade, 1);
}

TEST_F(FiftyIndexWindowTest, AKanaWithoutCustomersPutsTheListOnRowOne) {
    shownPanel();
    {
        ScriptedDialogs none;
        panel->kanaButton(QStringLiteral("ヤ"))->click();
    }
    ScriptedDialogs dlg;
    dlg.expect(kNotFound);
    // No reading starts with ﾊ, so after the not-found notice the list goes back to row 1, name
    // column, even though the ヤ click had moved it.
    panel->kanaButton(QStringLiteral("ハ"))->click();
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(grid().Col(), 2);
    EXPECT_EQ(dlg.shown().at(0).callerTag, QString());
}

TEST_F(FiftyIndexWindowTest, ReadingsStoredInFullWidthOrHiraganaAreFound) {
    // A full-width katakana reading and a hiragana reading are both found by the matching kana
    // button.
    run(QStringLiteral("UPDATE kokyaku SET furi='ハヤシ' WHERE kcode=1002"));
    run(QStringLiteral("UPDATE kokyaku SET furi='わたなべ' WHERE kcode=1003"));
    shownPanel();
    {
        ScriptedDialogs none;
        panel->kanaButton(QStringLiteral("ハ"))->click();
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1002"));
    {
        ScriptedDialogs none;
        panel->kanaButton(QStringLiteral("ワ"))->click();
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1003"));
}

TEST_F(FiftyIndexWindowTest, NameAddressPhoneAndCodeSearches) {
    shownPanel();
    {
        ScriptedDialogs none;
        // Two addresses hold 東京都. 1003 (ｶﾞｯｺｳ) sorts before 1001 (ﾔﾏﾀﾞ) by reading, so it is found
        // first, in the address column, 5.
        enter(panel->Edit6, QStringLiteral("東京都"));
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1003")) << "the first address from the top";
    EXPECT_EQ(grid().Col(), 5);
    {
        ScriptedDialogs none;
        panel->SpeedButton106->click();  // 次
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1001"));
    {
        ScriptedDialogs dlg;
        dlg.expect(kNotFound);
        // No third match. This notice carries the list's tag "KOKYAKU", unlike the panel's own
        // notices.
        panel->SpeedButton106->click();
        EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU")) << "the list's search says it";
    }
    {
        ScriptedDialogs none;
        rightClick(panel->SpeedButton106);  // 前
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1003"));
    {
        ScriptedDialogs none;
        // "1111" appears in both 1001's and 1004's phone numbers. 1001 comes first in reading
        // order, and the match is found mid-string, in the phone column, 7.
        enter(panel->Edit7, QStringLiteral("1111"));
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1001"));
    EXPECT_EQ(grid().Col(), 7);
    {
        ScriptedDialogs none;
        enter(panel->CenterEdit1, QStringLiteral("1004"));
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1004"));
    {
        ScriptedDialogs none;
        // 商 is in both 青木商事 and 山田商店; 1002 (ｱｵｷ) is higher in the list.
        enter(panel->Edit5, QStringLiteral("商"));
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1002"));
    EXPECT_EQ(grid().Col(), 2);
    // An empty box searches nothing (the list is made ready all the same).
    {
        ScriptedDialogs none;
        enter(panel->Edit5, QString());
        panel->SpeedButton105->click();
        rightClick(panel->SpeedButton105);
    }
    EXPECT_EQ(currentCode(), QStringLiteral("1002"));
}

TEST_F(FiftyIndexWindowTest, BackwardFromRowTwoTestsRowOneAndFromRowOneDoesNothing) {
    shownPanel();
    // The text is set without Enter, so only the backward button searches for it.
    panel->Edit5->setText(QStringLiteral("青木"));
    {
        ScriptedDialogs none;
        panel->kanaButton(QStringLiteral("カ"))->click();  // row 2
    }
    ASSERT_EQ(grid().Row(), 2);
    {
        ScriptedDialogs none;
        // The backward search from row 2 still checks row 1, which holds 青木商事. A second backward
        // search from row 1 moves nothing and shows no notice.
        rightClick(panel->SpeedButton105);
    }
    EXPECT_EQ(grid().Row(), 1);
    ScriptedDialogs none;
    rightClick(panel->SpeedButton105);
    EXPECT_EQ(grid().Row(), 1);
}

TEST_F(FiftyIndexWindowTest, ASingleQuoteIsSearchedAsTyped) {
    shownPanel();
    ScriptedDialogs none;
    enter(panel->Edit5, QStringLiteral("O'Neil"));
    EXPECT_EQ(currentCode(), QStringLiteral("1004"));
}

TEST_F(FiftyIndexWindowTest, SlipSearchesCallTheSlipIntoTheSlipWindow) {
    saveSlips({QStringLiteral("山田商店"), QStringLiteral("青木商事"), QStringLiteral("山田商店")});
    run(QStringLiteral("UPDATE seq1 SET old_num='OLD-7' WHERE num=2"));
    shownPanel();
    EXPECT_TRUE(panel->Edit4->isEnabled());
    EXPECT_TRUE(panel->S_BAN->isEnabled());
    {
        ScriptedDialogs none;
        // Slips 1 and 3 are 山田商店, and Enter calls up the newest, 3.
        enter(panel->Edit4, QStringLiteral("山田"));
    }
    EXPECT_EQ(called, QList<qint64>{3});
    EXPECT_EQ(d().Bangou, QStringLiteral("3"));
    {
        ScriptedDialogs none;
        panel->SpeedButton104->click();  // 次: the next older
    }
    EXPECT_EQ(d().Bangou, QStringLiteral("1"));
    {
        ScriptedDialogs none;
        rightClick(panel->SpeedButton104);  // the next newer
    }
    EXPECT_EQ(d().Bangou, QStringLiteral("3"));
    {
        ScriptedDialogs dlg;
        dlg.expect(kNotFound);
        // No slip newer than 3 matches, so a notice with an empty tag is shown and nothing new is
        // called up.
        rightClick(panel->SpeedButton104);
        EXPECT_EQ(dlg.shown().at(0).callerTag, QString());
    }
    {
        ScriptedDialogs none;
        enter(panel->S_BAN, QStringLiteral("1"));
    }
    EXPECT_EQ(d().Bangou, QStringLiteral("1"));
    EXPECT_EQ(d().NAME1, QStringLiteral("山田商店"));
    {
        ScriptedDialogs dlg;
        dlg.expect(kNotFound);
        // 77 does not exist: after the notice, slip 1 stays shown, and 77 never reaches
        // callUpSlip, as the final called list shows.
        enter(panel->S_BAN, QStringLiteral("77"));
    }
    EXPECT_EQ(d().Bangou, QStringLiteral("1"));
    // The old number loads the header and the lines.
    panel->S_BAN->setText(QStringLiteral("OLD-7"));
    {
        ScriptedDialogs none;
        // The old-number button takes its text from S_BAN and calls up slip 2, loading both its
        // header and its two lines.
        panel->SpeedButton33->click();
    }
    EXPECT_EQ(d().Bangou, QStringLiteral("2"));
    EXPECT_EQ(d().NAME1, QStringLiteral("青木商事"));
    EXPECT_EQ(g().cell(2, 1), QStringLiteral("品2-1"));
    EXPECT_EQ(g().cell(2, 2), QStringLiteral("品2-2"));
    EXPECT_EQ(called, (QList<qint64>{3, 1, 3, 1, 2}));
}

TEST_F(FiftyIndexWindowTest, NextOnTheSlipNameSearchNeedsAShownSlipNumber) {
    saveSlips({QStringLiteral("山田商店")});
    shownPanel();
    // With no shown slip number, neither direction of the name search has a starting point, so
    // nothing is called up.
    d().Bangou.clear();
    panel->Edit4->setText(QStringLiteral("山田"));
    ScriptedDialogs none;
    panel->SpeedButton104->click();
    rightClick(panel->SpeedButton104);
    EXPECT_TRUE(called.isEmpty());
}

TEST_F(FiftyIndexWindowTest, WithTheSlipWindowHiddenOnlyTheCustomerSearchesWork) {
    saveSlips({QStringLiteral("山田商店")});
    slipVisible = false;
    shownPanel();
    EXPECT_FALSE(panel->Edit4->isEnabled());
    EXPECT_FALSE(panel->S_BAN->isEnabled());
    EXPECT_EQ(panel->Edit4->palette().color(QPalette::Base), QColor(192, 192, 192));
    ScriptedDialogs none;
    panel->Edit4->setText(QStringLiteral("山田"));
    panel->S_BAN->setText(QStringLiteral("1"));
    int key = Qt::Key_Return;
    // The handlers are called directly, past the disabled boxes, and still call up no slip while
    // the slip window is hidden.
    panel->Edit4KeyDown(key);
    key = Qt::Key_Return;
    panel->S_BANKeyDown(key);
    panel->SpeedButton104Click();
    panel->SpeedButton33Click();
    EXPECT_TRUE(called.isEmpty());
    // Customer searches do not depend on the slip window.
    panel->kanaButton(QStringLiteral("ア"))->click();
    EXPECT_EQ(currentCode(), QStringLiteral("1002"));
    // Shown again: enabled and white at the next activation.
    slipVisible = true;
    // Enabled state and colour are recomputed only on activation, from the slipVisible link.
    panel->FormActivate();
    EXPECT_TRUE(panel->Edit4->isEnabled());
    EXPECT_EQ(panel->S_BAN->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(FiftyIndexWindowTest, BoxesTurnYellowWithTheFocusAndEscapeHides) {
    shownPanel();
    panel->activateWindow();
    QApplication::processEvents();
    // Edit6 takes the focus and then gives it to Edit5, so Edit6 must turn back to white, not keep
    // its yellow.
    panel->Edit6->setFocus(Qt::TabFocusReason);
    panel->Edit5->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(panel->Edit6->palette().color(QPalette::Base), QColor(Qt::white));
    ASSERT_TRUE(panel->Edit5->hasFocus());
    EXPECT_EQ(panel->Edit5->palette().color(QPalette::Base), QColor(255, 255, 0));
    panel->Edit6->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(panel->Edit5->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(panel->Edit6->palette().color(QPalette::Base), QColor(255, 255, 0));
    // Escape in a box hides the panel, and so does the close button after the panel is shown
    // again.
    QTest::keyClick(panel->Edit6, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    ScriptedDialogs none;
    panel->show();
    panel->SpeedButton99->click();
    EXPECT_FALSE(panel->isVisible());
}
