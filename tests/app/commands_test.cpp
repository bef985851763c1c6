/*
 * Drives a started TZEPHARO main window through its commands and checks what each one prints, asks
 * or changes. The commands covered are print and receipt dispatch, function-key slots, the
 * toolbar, help links, list registration, header-field keys and grid commands. Each test builds
 * its own Fixture, so every window starts over a fresh temporary folder. A ScriptedDialogs object
 * in scope lists the dialogs the following calls must show and the answers they get. Print
 * routines are replaced by lambdas that append their name to Fixture::printed, so a test sees
 * which routine a command chose by comparing that whole list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>
#include <QToolBar>
#include <QToolButton>
#include <QApplication>

#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "slip/slip_grid.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// A started main window over a fresh database, with printing recorded instead of done.
struct Fixture {
    // Holds the database and the settings files; its path goes to the window and to the keyfile
    // and files writes in the tests.
    TempFolder t;
    // Declared after t, so the window is destroyed before its folder is.
    std::unique_ptr<TZEPHARO> w;
    // Print routine names in call order; tests compare the whole list, so an extra or a missing
    // call fails.
    QStringList printed;
    // Row count that the window's lastUsedRow hook reports; 3 stays under the row limits, and the
    // PrintDispatch tests raise it to bring up the overflow offer.
    int usedRows = 3;

    Fixture() {
        {
            // Scoped so that the two dialogs shown while the window is built, the second answered
            // 6, are used up before any test's own script starts.
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        // Replaced with a no-op so that nothing the window does during a test opens the settings
        // window.
        w->openSettingsWindow = [] {};
        w->FormActivate();
        // A valid honorific, so the missing-honorific notice appears only where a test clears this
        // text.
        w->KEISYOU->setEditText(QStringLiteral("様"));
        // Reads usedRows through this at each call, so values set after construction take effect.
        w->lastUsedRow = [this] { return usedRows; };
        w->PRINTA4 = [this] { printed << "PRINTA4"; };
        w->PRINT7 = [this] { printed << "PRINT7"; };
        w->PRINT24 = [this] { printed << "PRINT24"; };
        w->PRINT36 = [this] { printed << "PRINT36"; };
        // Records whether NIGOU was ticked at the moment of the call; "PRINT_SEQ?" would show a
        // form-2 run without the tick.
        w->PRINT_SEQ = [this](StringGrid*) { printed << (w->NIGOU->isChecked() ? "PRINT_SEQ" : "PRINT_SEQ?"); };
        w->PRINT_RYOSYUU = [this] { printed << "PRINT_RYOSYUU"; };
        w->PRINT_RYOSYUU_S = [this] { printed << "PRINT_RYOSYUU_S"; };
    }
};

}  // namespace

// With print setting 2 and 納品, 24 rows go straight to PRINT24 with no question. At 25 rows the
// overflow offer comes: answer 6 prints through PRINT_SEQ with NIGOU ticked, and answer 7 prints
// nothing. In every case NIGOU ends unticked.
TEST(PrintDispatch, RowLimitAndFormNo2Offer) {
    const QString offer = QStringLiteral("印刷行数が設定を超えましたので、様式２号で印刷します。");
    struct Case {
        int rows;
        int answer;  // -1: no question expected
        QStringList printed;
    } cases[] = {
        {24, -1, {"PRINT24"}},
        {25, 6, {"PRINT_SEQ"}},
        {25, 7, {}},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so printed and NIGOU do not carry over from the case
        // before.
        Fixture f;
        f.w->setPRN_S_index(2);
        f.w->NOUHIN->setChecked(true);
        f.usedRows = c.rows;
        ScriptedDialogs d;
        // For the 24-row case no dialog is listed, so any question there would not match the
        // script.
        if (c.answer >= 0) d.expect(offer, c.answer);
        f.w->SpeedButton6Click();
        EXPECT_EQ(f.printed, c.printed) << c.rows << " rows";
        EXPECT_FALSE(f.w->NIGOU->isChecked()) << "NIGOU is only ticked for the run";
    }
}

// With setting 1 and 発注, a ticked NIGOU does not lead to PRINT_SEQ; PRINT7 runs and the user's
// tick is left as it was.
TEST(PrintDispatch, FormNo2OnlyForSlipKinds) {
    Fixture f;
    f.w->setPRN_S_index(1);
    f.w->HATYUU->setChecked(true);
    f.w->NIGOU->setChecked(true);
    ScriptedDialogs d;
    f.w->SpeedButton6Click();
    EXPECT_EQ(f.printed, QStringList{"PRINT7"});
    EXPECT_TRUE(f.w->NIGOU->isChecked());
}

// A user-ticked NIGOU with DATE_CHECK first asks the dateless question; answering 6 prints through
// PRINT_SEQ and keeps the tick.
TEST(PrintDispatch, DatelessQuestionAndNigouRestoredOnEveryPath) {
    {
        Fixture f;
        f.w->SEIKYUU->setChecked(true);
        f.w->NIGOU->setChecked(true);
        f.w->DATE_CHECK->setChecked(true);
        ScriptedDialogs d;
        d.expect(QStringLiteral("「日付なし」で印刷します。"), 6);
        f.w->SpeedButton6Click();
        EXPECT_EQ(f.printed, QStringList{"PRINT_SEQ"});
        EXPECT_TRUE(f.w->NIGOU->isChecked());
    }
    {
        // Ticked by the overflow offer, then "いいえ" to the dateless question: unticked again.
        Fixture f;
        f.w->SEIKYUU->setChecked(true);
        f.w->DATE_CHECK->setChecked(true);
        // Nine rows are over the limit of the default print setting, so the overflow offer comes
        // before the dateless question.
        f.usedRows = 9;
        ScriptedDialogs d;
        d.expect(QStringLiteral("印刷行数が設定を超えましたので、様式２号で印刷します。"), 6)
            .expect(QStringLiteral("「日付なし」で印刷します。"), 7);
        f.w->SpeedButton6Click();
        EXPECT_TRUE(f.printed.isEmpty());
        EXPECT_FALSE(f.w->NIGOU->isChecked());
    }
}

// With no slip kind chosen, a notice appears and nothing prints. An honorific of only a full-width
// space counts as missing, yet after its notice the A4 print still runs.
TEST(PrintDispatch, MissingKindAndHonorific) {
    Fixture f;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("伝票の種類の指定がありません。"));
        f.w->SpeedButton6Click();
        EXPECT_TRUE(f.printed.isEmpty());
    }
    f.w->NOUHIN->setChecked(true);
    f.w->KEISYOU->setEditText(QStringLiteral("　"));
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("敬称がありません。"));
        f.w->SpeedButton6Click();
        EXPECT_EQ(f.printed, QStringList{"PRINTA4"});
    }
}

// With no [領収証小] key the normal receipt prints, 1 selects the small one and 2 the normal one. The
// key is read at each click, because it is rewritten between clicks. An empty honorific shows its
// notice and printing still goes on, as the fourth entry shows.
TEST(ReceiptDispatch, SmallReceiptByKey) {
    Fixture f;
    ScriptedDialogs d;
    f.w->SpeedButton16Click();
    keyfile::write(f.t.path(), "PRINT.ixi", {{"[領収証小]=", "1"}});
    f.w->SpeedButton16Click();
    keyfile::write(f.t.path(), "PRINT.ixi", {{"[領収証小]=", "2"}});
    f.w->SpeedButton16Click();
    EXPECT_EQ(f.printed, (QStringList{"PRINT_RYOSYUU", "PRINT_RYOSYUU_S", "PRINT_RYOSYUU"}));
    f.w->KEISYOU->setEditText(QString());
    d.expect(QStringLiteral("敬称がありません。白紙領収証の場合は続けてください。"));
    f.w->SpeedButton16Click();
    EXPECT_EQ(f.printed.size(), 4);
}

// Giving key 116 to slot 8 takes it away from slot 3, so a key sits in at most one slot; code 0
// clears the slot. fkeyBar is zero-based, so index 7 is slot 8's bar button.
TEST(FunctionKeys, KeyBelongsToOneSlot) {
    Fixture f;
    f.w->MENU_ITEM(3, 116);  // F5
    f.w->MENU_ITEM(8, 116);
    EXPECT_TRUE(f.w->menuItem("F31")->shortcut().isEmpty());
    EXPECT_EQ(f.w->menuItem("F81")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(f.w->fkeyBar[7]->toolTip(), "F-5");
    f.w->MENU_ITEM(8, 0);  // 設定しない
    EXPECT_TRUE(f.w->menuItem("F81")->shortcut().isEmpty());
    EXPECT_EQ(f.w->fkeyBar[7]->toolTip(), "");
    // The Ctrl shortcuts are untouched.
    EXPECT_EQ(f.w->menuItem("N21")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_9));
}

// Twelve bar buttons whose captions begin with their key. N24 carries both Ctrl+Backslash and
// Ctrl+Yen, so keyboards that report either key reach it.
TEST(FunctionKeys, BarTextsAndCtrlYenVariants) {
    Fixture f;
    ASSERT_EQ(f.w->fkeyBar.size(), 12);
    EXPECT_EQ(f.w->fkeyBar[0]->text(), "1 終了");
    EXPECT_EQ(f.w->fkeyBar[11]->text(), "￥ 掛率");
    const QList<QKeySequence> yen = f.w->menuItem("N24")->shortcuts();
    EXPECT_TRUE(yen.contains(QKeySequence(Qt::CTRL | Qt::Key_Backslash)));
    EXPECT_TRUE(yen.contains(QKeySequence(Qt::CTRL | Qt::Key_yen)));
}

TEST(Toolbar, TwentyFiveButtonsInOrder) {
    Fixture f;
    const QStringList expected = {"終了", "変換", "伝票登録", "印刷", "白紙", "先頭", "前", "次", "最後",
                                  "削除", "設定", "領収証", "封筒", "元帳", "請求", "年間", "売上", "入金",
                                  "集計", "ﾌﾟﾚﾋﾞｭｰ", "部品", "顧客", "50音", "説明", "WWW"};
    QStringList captions;
    // Only actions whose widget is a QToolButton give a caption; other toolbar entries are
    // skipped, and the 25 captions must match in order.
    for (QAction* a : f.w->ToolBar1->actions())
        if (auto* b = qobject_cast<QToolButton*>(f.w->ToolBar1->widgetForAction(a))) captions << b->text();
    EXPECT_EQ(captions, expected);
}

TEST(HelpCommands, ManualAndWebSite) {
    Fixture f;
    QList<QUrl> opened;
    // openUrl is a static hook shared by all windows; it is saved here and put back at the end.
    auto saved = TZEPHARO::openUrl;
    TZEPHARO::openUrl = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("説明ファイルが見つかりません。"));
        f.w->SpeedButton26Click();
        EXPECT_TRUE(opened.isEmpty());
    }
    // The manual is looked up in the data folder; once it exists, the click opens it as a local
    // file URL and shows no notice.
    files::writeLines(f.t.file("selvo_2011_manual.html"), {"<html></html>"});
    f.w->SpeedButton26Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), f.t.file("selvo_2011_manual.html"));
    {
        ScriptedDialogs d;
        // The web-site button asks one question first; answering 6 lets it open kWebSite.
        d.expectAny(6);
        f.w->SpeedButton28Click();
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl(QString::fromLatin1(TZEPHARO::kWebSite)));
    TZEPHARO::openUrl = saved;
}

TEST(ListRegistration, AddAndDelete) {
    Fixture f;
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    f.w->Tanto->setFocus();
    QApplication::processEvents();
    // After setFocus, either the combo box or its inner line edit may hold the focus.
    ASSERT_TRUE(f.w->Tanto->hasFocus() || f.w->Tanto->lineEdit()->hasFocus());
    f.w->Tanto->setEditText(QStringLiteral("田中"));
    ScriptedDialogs d;
    f.w->N23Click();
    ASSERT_GE(f.w->Tanto->count(), 1);
    EXPECT_EQ(f.w->Tanto->itemText(0), QStringLiteral("田中"));
    f.w->Tanto->setCurrentIndex(0);
    // Removes the current item. Deleting a text that is not in the list shows a notice naming it.
    f.w->Delete1Click();
    EXPECT_EQ(f.w->Tanto->findText(QStringLiteral("田中")), -1);
    f.w->Tanto->setEditText(QStringLiteral("誰か"));
    d.expect(QStringLiteral("誰かは登録がありません。"));
    f.w->Delete1Click();
}

// An empty, unfocused MAIL shows a grey (192,192,192) placeholder. Focusing it clears the text,
// and leaving it shows the placeholder again. The field is 161 pixels wide.
TEST(HeaderFields, MailPlaceholder) {
    Fixture f;
    f.w->show();
    EXPECT_EQ(f.w->MAIL->text(), QStringLiteral("メールアドレス"));
    EXPECT_EQ(f.w->MAIL->palette().color(QPalette::Text), QColor(192, 192, 192));
    f.w->MAIL->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.w->MAIL->text(), QString());
    f.w->NAME1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.w->MAIL->text(), QStringLiteral("メールアドレス"));
    EXPECT_EQ(f.w->MAIL->width(), 161);
}

// Shift+Enter on NAME2 moves the focus back, but on NAME1 the focus stays, as there is no earlier
// field; plain Enter moves forward.
TEST(HeaderFields, EnterMovesOnAndShiftEnterBack) {
    Fixture f;
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    f.w->NAME2->setFocus();
    QTest::keyClick(f.w->NAME2, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(f.w->NAME2->hasFocus());
    f.w->NAME1->setFocus();
    QTest::keyClick(f.w->NAME1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(f.w->NAME1->hasFocus());
    QTest::keyClick(f.w->NAME1, Qt::Key_Return);
    EXPECT_FALSE(f.w->NAME1->hasFocus());
}

// Enter with a postcode under three digits shows the notice and keeps the focus in YUBIN.
TEST(HeaderFields, ShortPostcodeRefused) {
    Fixture f;
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    f.w->YUBIN->setFocus();
    f.w->YUBIN->setText("12");
    ScriptedDialogs d;
    d.expect(QStringLiteral("３桁以上入力してください。"));
    QTest::keyClick(f.w->YUBIN, Qt::Key_Return);
    EXPECT_TRUE(f.w->YUBIN->hasFocus());
}

// Ctrl+9 on row 1 removes it: row 2's text moves up, the row-number cell of row 1 still reads "1",
// and the slip is marked as edited.
TEST(GridCommands, CtrlNineDeletesRowAndMarksSlip) {
    Fixture f;
    f.w->show();
    f.w->SG1->setCell(2, 1, QStringLiteral("一行目"));
    f.w->SG1->setCell(2, 2, QStringLiteral("二行目"));
    f.w->SG1->setCurrent(2, 1);
    // Cleared so that only the command can set it.
    f.w->EDIT_FLG = false;
    ScriptedDialogs d;
    f.w->menuItem("N21")->trigger();
    EXPECT_EQ(f.w->SG1->cell(2, 1), QStringLiteral("二行目"));
    EXPECT_EQ(f.w->SG1->cell(0, 1), "1");
    EXPECT_TRUE(f.w->EDIT_FLG);
}

// Rate 1.25 with MARUME 0 and a cost of 1234 gives 1542.5, which is stored as 1542 in column 7.
// With quantity 2 the amount is 3084, and that is also the slip total.
TEST(GridCommands, MarkupAllRowsFromCostPrices) {
    Fixture f;
    f.w->show();
    f.w->KAKERITU->setText("1.25");
    f.w->MARUME->setText("0");
    f.w->SG1->setCell(2, 1, QStringLiteral("品"));
    f.w->SG1->setCell(5, 1, "2");
    f.w->SG1->setCell(8, 1, "1234");
    f.w->EDIT_FLG = false;
    ScriptedDialogs d;
    // Answers every confirmation the command asks with 6.
    d.allowAll(6);
    f.w->speedButton("KAKERITU_IKATU")->click();
    EXPECT_EQ(f.w->SG1->cell(7, 1), "1542");
    EXPECT_EQ(f.w->SG1->cell(9, 1), "3084");
    EXPECT_EQ(f.w->SUM_GOUKEI.toString(), "3084");
    EXPECT_TRUE(f.w->EDIT_FLG);
}

TEST(HeaderFields, WheelOverHeaderMovesGridRowAndComboUntouched) {
    Fixture f;
    f.w->show();
    f.w->SG1->setCurrent(2, 1);
    const int comboIndex = f.w->ComboBox1->currentIndex();
    // angleDelta y of -120 is one notch turned downward.
    auto wheel = [](QWidget* target, int delta) {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // Starting from row 1, one notch down over a header edit box moves the grid to row 2. Over a
    // combo box the grid row stays and the combo keeps its index.
    wheel(f.w->NAME2, -120);  // turning down over a header edit box: next row
    EXPECT_EQ(f.w->SG1->Row(), 2);
    wheel(f.w->ComboBox1, -120);  // over a combo box: nothing
    EXPECT_EQ(f.w->SG1->Row(), 2);
    EXPECT_EQ(f.w->ComboBox1->currentIndex(), comboIndex);
}

// Right and Down on the checked SOTOZEI radio button leave it checked, so the tax mode does not
// switch to UTIZEI.
TEST(HeaderFields, ArrowKeysDoNotChangeTaxMode) {
    Fixture f;
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    f.w->SOTOZEI->setChecked(true);
    f.w->SOTOZEI->setFocus();
    QTest::keyClick(f.w->SOTOZEI, Qt::Key_Right);
    QTest::keyClick(f.w->SOTOZEI, Qt::Key_Down);
    EXPECT_TRUE(f.w->SOTOZEI->isChecked());
    EXPECT_FALSE(f.w->UTIZEI->isChecked());
}

// Home goes to column 2 of row 1 and End to column 8 of the last row, whether pressed in a header
// field or in the grid view. Each case starts from column 4, row 5.
TEST(Keys, HomeAndEndFromAnyControlGoToTheGrid) {
    Fixture f;
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    struct Case {
        QWidget* from;
        Qt::Key key;
        int col, row;
    } cases[] = {
        {f.w->ADD1, Qt::Key_Home, 2, 1},
        {f.w->KAKERITU, Qt::Key_End, 8, f.w->SG1->RowCount() - 1},
        {f.w->slipGrid->SG1View, Qt::Key_Home, 2, 1},
    };
    for (const Case& c : cases) {
        f.w->SG1->setCurrent(4, 5);
        c.from->setFocus();
        QTest::keyClick(c.from, c.key);
        EXPECT_EQ(f.w->SG1->Col(), c.col) << c.from->metaObject()->className();
        EXPECT_EQ(f.w->SG1->Row(), c.row) << c.from->metaObject()->className();
    }
}

TEST(Keys, CtrlWithKeypadDigitIsNoShortcut) {
    Fixture f;
    f.w->show();
    QApplication::setActiveWindow(f.w.get());
    f.w->NOUHIN->setChecked(true);
    f.w->NAME2->setFocus();
    ScriptedDialogs d;
    // Ctrl with keypad 4 triggers nothing, while Ctrl+4 runs the A4 print for 納品.
    QTest::keyClick(f.w->NAME2, Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(f.printed.isEmpty());
    QTest::keyClick(f.w->NAME2, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(f.printed, QStringList{"PRINTA4"});
}
