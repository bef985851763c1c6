/*
 * Tests of how the slip window stores and reloads data. Each test builds a window over a temporary
 * folder and drives it through toolbar buttons, function keys or direct calls, with dialog answers
 * scripted in advance. It then reads the SQLite file selvo.qdb or the window's controls. Tests
 * that need stored data save it with one window, destroy it, then open a second window over the
 * same folder with fresh set to false.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>
#include <QMouseEvent>
#include "slip/sales_list_window.h"
#include "slip/customer_list_window.h"
#include <sqlite3.h>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// The dialog script lives only until this function returns, so it answers only the dialogs the
// constructor raises: two on a fresh folder, the second answered 6. Replacing openSettingsWindow
// with an empty function keeps the settings window from opening during tests.
std::unique_ptr<TZEPHARO> startWindow(const TempFolder& t, bool fresh) {
    ScriptedDialogs d;
    if (fresh) d.expectAny().expectAny(6);
    auto w = std::make_unique<TZEPHARO>(t.path());
    w->openSettingsWindow = [] {};
    return w;
}

// Opens a new connection for each query, so it sees whatever the window has written to the file.
// It returns the first column of the first row, or -1 when the query yields no row.
qint64 scalar(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.toUtf8().constData(), &h);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// Fills row 1 of the grid: column 2 is the item, 5 the quantity and 7 the price. Setting EDIT_FLG
// makes the window treat the slip as changed, just as typing would.
void typeSlip(TZEPHARO& w, const QString& name, const QString& item, const QString& qty, const QString& price) {
    w.NAME1->setText(name);
    w.SG1->setCell(2, 1, item);
    w.SG1->setCell(5, 1, qty);
    w.SG1->setCell(7, 1, price);
    w.EDIT_FLG = true;
}

const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");

}  // namespace

// Ten at 100 gives the zeinuki of 1000 checked below. A successful save also clears EDIT_FLG.
TEST(SlipWindowStorage, SaveFromToolbarStoresHeaderAndLines) {
    TempFolder t;
    auto w = startWindow(t, true);
    w->FormActivate();
    w->KAISI_NG = false;
    typeSlip(*w, QStringLiteral("山田商店"), QStringLiteral("ボルト"), "10", "100");
    ScriptedDialogs d;
    d.allowAll(6);
    w->speedButton("SpeedButton5")->click();
    EXPECT_TRUE(d.messages().contains(kSaved)) << d.messages().join(" | ").toStdString();
    const QString db = t.file("selvo.qdb");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM seq1"), 1);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM seq2 WHERE num=1"), 1);
    EXPECT_EQ(scalar(db, "SELECT zeinuki FROM seq1 WHERE num=1"), 1000);
    EXPECT_EQ(scalar(db, "SELECT MAX(id) FROM seq_bangou"), 2);
    EXPECT_FALSE(w->EDIT_FLG);
}

// The first window is destroyed at the end of this block. The second opens the same folder with no
// fresh-start dialogs and must load both slips from the file.
TEST(SlipWindowStorage, NavigationLoadsStoredSlipIntoControls) {
    TempFolder t;
    {
        auto w = startWindow(t, true);
        w->FormActivate();
        ScriptedDialogs d;
        d.allowAll(6);
        typeSlip(*w, QStringLiteral("一番目"), QStringLiteral("品A"), "1", "500");
        w->saveSlip();
        w->blankSlip();
        typeSlip(*w, QStringLiteral("二番目"), QStringLiteral("品B"), "2", "300");
        w->saveSlip();
    }
    auto w = startWindow(t, false);
    ScriptedDialogs d;
    d.allowAll(7);  // the read test is declined and not asked again
    w->FormActivate();
    w->speedButton("SpeedButton40")->click();  // 先頭
    EXPECT_EQ(w->NAME1->text(), QStringLiteral("一番目"));
    EXPECT_EQ(w->SG1->cell(2, 1), QStringLiteral("品A"));
    EXPECT_EQ(w->Bangou->text(), "1");
    w->speedButton("SpeedButton42")->click();  // 次
    EXPECT_EQ(w->NAME1->text(), QStringLiteral("二番目"));
    // Column 9 holds the line amount: 2 × 300 = 600.
    EXPECT_EQ(w->SG1->cell(9, 1), "600");
    EXPECT_FALSE(w->EDIT_FLG);
}

// Three slips are saved. Then slip 2's zeinuki is changed from 100 to 999 outside the window, so
// the read test at the next start finds exactly that slip wrong.
TEST(SlipWindowStorage, ReadTestWithErrorsIsOfferedAgain) {
    TempFolder t;
    {
        auto w = startWindow(t, true);
        w->FormActivate();
        ScriptedDialogs d;
        d.allowAll(6);
        for (int i = 1; i <= 3; ++i) {
            w->blankSlip();
            typeSlip(*w, QStringLiteral("客%1").arg(i), QStringLiteral("品"), "1", "100");
            w->saveSlip();
        }
    }
    sqlite3* h = nullptr;
    sqlite3_open(t.file("selvo.qdb").toUtf8().constData(), &h);
    sqlite3_exec(h, "UPDATE seq1 SET zeinuki=999 WHERE num=2", nullptr, nullptr, nullptr);
    sqlite3_close(h);

    auto w = startWindow(t, false);
    ScriptedDialogs d;
    // Answering 6 runs the read test over all 3 slips. Once it finishes, the KIDOU_CHK file is
    // gone and YOMI_TEST_FLG is cleared, which is what the checks below rely on.
    d.expect(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ 3 ]件です"), 6)
        .expect(QStringLiteral("伝票№[ 2 ]のデータに誤りがあります。"))
        .expect(QStringLiteral("全ての読込みを完了しました。"));
    w->FormActivate();
    EXPECT_FALSE(QFileInfo::exists(t.file("KIDOU_CHK")));
    EXPECT_FALSE(w->YOMI_TEST_FLG);
}

// The first customer registered gets code 1001. Closing day 20 is stored in kokyaku.sime, and the
// KOKYAKU_NOTFY file appears.
TEST(SlipWindowStorage, CustomerRegistrationGivesFirstCode) {
    TempFolder t;
    auto w = startWindow(t, true);
    w->FormActivate();
    w->NAME1->setText(QStringLiteral("新しい顧客"));
    w->SIMEBI->setText("20");
    ScriptedDialogs d;
    d.allowAll(6);
    w->speedButton("SpeedButton50")->click();
    EXPECT_EQ(w->KCODE->text(), "1001");
    EXPECT_EQ(scalar(t.file("selvo.qdb"), "SELECT sime FROM kokyaku WHERE kcode=1001"), 20);
    EXPECT_TRUE(QFileInfo::exists(t.file("KOKYAKU_NOTFY")));
}

// Answering 7 to the blank question must leave both the header and the grid untouched.
TEST(SlipWindowStorage, BlankButtonKeepsSlipOnNo) {
    TempFolder t;
    auto w = startWindow(t, true);
    w->FormActivate();
    typeSlip(*w, QStringLiteral("残す"), QStringLiteral("品"), "1", "100");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("白紙に戻します。"), 7);
        w->speedButton("SpeedButton11")->click();
    }
    EXPECT_EQ(w->NAME1->text(), QStringLiteral("残す"));
    EXPECT_EQ(w->SG1->cell(2, 1), QStringLiteral("品"));
}

// Function key 6 on an edited slip asks to blank it, then offers to save it. Answering 6 to both
// stores one slip and empties the window.
TEST(SlipWindowStorage, FunctionKeyBlankOffersToSaveEditedSlip) {
    TempFolder t;
    auto w = startWindow(t, true);
    w->FormActivate();
    w->show();
    typeSlip(*w, QStringLiteral("保存する"), QStringLiteral("品"), "1", "100");
    ScriptedDialogs d;
    d.expect(QStringLiteral("白紙に戻します。"), 6)
        .expect(QStringLiteral("変更を登録しますか？"), 6)
        .expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
    w->fkeyClick(6);
    EXPECT_EQ(scalar(t.file("selvo.qdb"), "SELECT COUNT(*) FROM seq1"), 1);
    EXPECT_EQ(w->NAME1->text(), QString());
    EXPECT_EQ(w->SG1->cell(2, 1), QString());
}

TEST(SlipWindowStorage, SalesListFromToolbarListsSavedSlips) {
    TempFolder t;
    auto w = startWindow(t, true);
    w->FormActivate();
    w->show();
    {
        ScriptedDialogs d;
        d.allowAll(6);
        typeSlip(*w, QStringLiteral("一覧の客"), QStringLiteral("品"), "3", "100");
        w->saveSlip();
    }
    ScriptedDialogs d;
    w->speedButton("SpeedButton45")->click();
    ASSERT_NE(w->salesList->FURIAGE(), nullptr);
    EXPECT_TRUE(w->salesList->FURIAGE()->isVisible());
    QStringList names;
    // The loop starts at row 1 and collects every cell of each row, so the customer's name is
    // found whichever column holds it.
    for (int r = 1; r < w->salesList->FURIAGE()->SGG->RowCount(); ++r) names << w->salesList->FURIAGE()->SGG->rowCells(r);
    EXPECT_TRUE(names.contains(QStringLiteral("一覧の客"))) << names.join('|').toStdString();
    // Right button without a customer code.
    w->KCODE->clear();
    d.expect(QStringLiteral("顧客コードの指定がありません。"));
    // The release event is sent straight to the button, because this path is taken on a
    // right-button release and needs no press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->speedButton("SpeedButton45"), &release);
}

TEST(SlipWindowStorage, CustomerListPickFillsSlipHeader) {
    TempFolder t;
    auto w = startWindow(t, true);
    w->FormActivate();
    w->show();
    {
        ScriptedDialogs d;
        d.allowAll(6);
        w->NAME1->setText(QStringLiteral("登録済みの客"));
        w->SIMEBI->setText("20");
        w->speedButton("SpeedButton50")->click();
        w->blankSlip();
    }
    ASSERT_EQ(w->NAME1->text(), QString());
    ScriptedDialogs d;
    w->speedButton("SpeedButton25")->click();
    ASSERT_NE(w->FKOKYAKU.data(), nullptr);
    EXPECT_TRUE(w->FKOKYAKU->isVisible());
    StringGrid* g = w->FKOKYAKU->SG_K;
    int row = -1;
    // The row whose column 0 holds 1001 is picked. Column 2 is made current before the
    // double-click handler copies the customer's code, name and closing day into the slip header.
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->cell(0, r) == "1001") row = r;
    ASSERT_GT(row, 0);
    g->setCurrent(2, row);
    w->FKOKYAKU->SG_KDblClick();
    EXPECT_EQ(w->KCODE->text(), "1001");
    EXPECT_EQ(w->NAME1->text(), QStringLiteral("登録済みの客"));
    EXPECT_EQ(w->SIMEBI->text(), "20");
}
