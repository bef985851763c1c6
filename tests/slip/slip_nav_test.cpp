/*
 * Tests for moving through stored slips with the four buttons (first, previous, next, last), for
 * callUpSlip, and for the YOMI_TEST read test. Each NavTest starts from three saved slips numbered
 * 1 to 3, and the expected dialogs are scripted in order. The number after a message is the answer
 * given to it: in these tests 6 saves or proceeds and 7 declines. Some tests change the store
 * directly, with SQL or a second connection, to check how navigation copes.
 */
#include <QFileInfo>

#include "slip/slip_nav.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::SlipStoreTest;
using sliptest::Window;
using testsupport::ScriptedDialogs;

namespace {

// Shown after every successful save; SetUp expects it once per slip.
const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");
// Shown when a move runs past either end; the shown slip then stays.
const QString kNoMore = QStringLiteral("これ以上有りません。");
const QString kSaveQuestion = QStringLiteral("変更を登録しますか？");

class NavTest : public SlipStoreTest {
protected:
    // After the three saves, a blank slip is opened and DataRec is reset, so each test starts with
    // no slip read.
    void SetUp() override {
        SlipStoreTest::SetUp();
        // Slips 1, 2 and 3 with 1, 2 and 3 lines.
        for (int n = 1; n <= 3; ++n) {
            ScriptedDialogs dlg;
            dlg.expect(kSaved);
            // Each pass opens a blank slip and fills n lines with amounts 100*i, so slip 3 gets
            // 100, 200 and 300.
            slip::SpeedButton11Click(c(), false);
            win->header(QStringLiteral("客%1").arg(n), day(2011, 5, n));
            for (int i = 1; i <= n; ++i)
                win->line(i, QStringLiteral("品%1-%2").arg(n).arg(i), QStringLiteral("1"), QString::number(100 * i));
            ASSERT_TRUE(slip::SpeedButton5Click(c()));
        }
        // An empty script: opening this blank slip must raise no dialog.
        ScriptedDialogs none;
        slip::SpeedButton11Click(c(), false);
        d().DataRec = store::DataRec();
    }
    // The mark file whose existence stops YOMI_TEST from offering itself again.
    QString kidouChk() const { return folder.file(QStringLiteral("KIDOU_CHK")); }
};

}  // namespace

TEST_F(NavTest, TheFourButtonsWalkTheStoredSlips) {
    ScriptedDialogs dlg;
    // Before any slip was read, 次 shows the first slip and 前 has nothing.
    dlg.expect(kNoMore);
    // Previous with nothing read reports kNoMore and returns false; next then starts at slip 1.
    EXPECT_FALSE(slip::SpeedButton41Click(c()));
    EXPECT_TRUE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(d().Bangou, "1");
    EXPECT_TRUE(slip::SpeedButton43Click(c()));
    EXPECT_EQ(d().Bangou, "3");
    EXPECT_EQ(g().cell(2, 3), "品3-3");
    EXPECT_TRUE(slip::SpeedButton41Click(c()));
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(d().NAME1, "客2");
    EXPECT_EQ(g().cell(2, 2), "品2-2");
    // Loading slip 2 empties the grid row left over from slip 3's third line.
    EXPECT_EQ(g().cell(2, 3), "");
    EXPECT_TRUE(slip::SpeedButton40Click(c()));
    EXPECT_EQ(d().Bangou, "1");
    // Reading a stored slip clears both the new-slip and edited flags.
    EXPECT_FALSE(d().SINKI_FLG);
    EXPECT_FALSE(d().EDIT_FLG);
}

TEST_F(NavTest, AtEitherEndTheShownSlipStays) {
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::SpeedButton43Click(c()));
    dlg.expect(kNoMore);
    EXPECT_FALSE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(d().Bangou, "3");
    EXPECT_EQ(g().cell(2, 3), "品3-3");
    ASSERT_TRUE(slip::SpeedButton40Click(c()));
    dlg.expect(kNoMore);
    EXPECT_FALSE(slip::SpeedButton41Click(c()));
    EXPECT_EQ(d().Bangou, "1");
}

TEST_F(NavTest, PriorAndNextCountFromTheSlipLastRead) {
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::callUpSlip(c(), 2));
    // Next counts from slip 2, the last one read, even though a blank slip is on screen.
    slip::SpeedButton11Click(c(), false);  // a blank slip after reading 2
    EXPECT_TRUE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(d().Bangou, "3");
    // With slip 2 gone, previous from 3 lands on 1 rather than failing on the missing number.
    run("DELETE FROM seq1 WHERE num=2");
    EXPECT_TRUE(slip::SpeedButton41Click(c()));
    EXPECT_EQ(d().Bangou, "1");
}

TEST_F(NavTest, AChangedHeaderIsOfferedForSaving) {
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::SpeedButton40Click(c()));
    d().Tel = QStringLiteral("03-9999");
    // A header change alone raises the question; declined with 7, the move still happens and slip
    // 1 keeps an empty tel.
    dlg.expect(kSaveQuestion, 7);
    EXPECT_TRUE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(scalar("SELECT tel FROM seq1 WHERE num=1"), "");

    d().Tel = QStringLiteral("03-8888");
    // Answered 6, the save runs before the move, so slip 2 stores the new tel.
    dlg.expect(kSaveQuestion, 6);
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(d().Bangou, "3");
    EXPECT_EQ(scalar("SELECT tel FROM seq1 WHERE num=2"), "03-8888");
}

TEST_F(NavTest, ARefusedSaveStopsTheMove) {
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::SpeedButton40Click(c()));
    d().NAME1.clear();
    g().setCell(2, 1, QStringLiteral("書きかけ"));
    d().EDIT_FLG = true;  // the grid marked its change
    // The save is accepted, but the empty customer name fails validation, so the move is cancelled
    // and the grid and edit flag are kept.
    dlg.expect(kSaveQuestion, 6);
    dlg.expect(QStringLiteral("顧客名が未入力です。"));
    EXPECT_FALSE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(d().Bangou, "1");
    EXPECT_EQ(g().cell(2, 1), "書きかけ");
    EXPECT_TRUE(d().EDIT_FLG);

    // A failing save too.
    d().NAME1 = QStringLiteral("客1");
    // The trigger aborts every insert into seq1, so the save fails with three messages in a row.
    run("CREATE TRIGGER refuse BEFORE INSERT ON seq1 BEGIN SELECT RAISE(ABORT, 'no'); END");
    dlg.expect(kSaveQuestion, 6);
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("登録できませんでした。(ER001)"));
    dlg.expect(QStringLiteral("登録エラー(R202)"));
    EXPECT_FALSE(slip::SpeedButton43Click(c()));
    EXPECT_EQ(d().Bangou, "1");
    EXPECT_EQ(g().cell(2, 1), "書きかけ");
    EXPECT_TRUE(d().EDIT_FLG);
    // Slip 1's stored line is unchanged, so the failed save did not write the grid change to seq2.
    EXPECT_EQ(scalar("SELECT hinmei FROM seq2 WHERE num=1 AND gyo=1"), "品1-1");
}

TEST_F(NavTest, DecliningAtTheEndKeepsTheOfferForNextTime) {
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::SpeedButton43Click(c()));
    g().setCell(2, 1, QStringLiteral("変更"));
    d().EDIT_FLG = true;
    // Declining at the last slip and then hitting the end keeps EDIT_FLG set, so the next move
    // asks again.
    dlg.expect(kSaveQuestion, 7);
    dlg.expect(kNoMore);
    EXPECT_FALSE(slip::SpeedButton42Click(c()));
    EXPECT_TRUE(d().EDIT_FLG);
    dlg.expect(kSaveQuestion, 6);
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton40Click(c()));
    EXPECT_EQ(scalar("SELECT hinmei FROM seq2 WHERE num=3 AND gyo=1"), "変更");
}

// A slip deleted by another installation is never stored again under its number (a number
// once given out is never given again); it can be kept under a new one.
TEST_F(NavTest, ASlipDeletedMeanwhileCanBeSavedUnderANewNumber) {
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::SpeedButton40Click(c()));
    // A second installation deletes slip 1 while it is on screen here.
    auto b = other();
    ASSERT_TRUE(b->db.exec(QStringLiteral("DELETE FROM seq1 WHERE num=1")));
    ASSERT_TRUE(b->db.exec(QStringLiteral("DELETE FROM seq2 WHERE num=1")));
    // The test expects the converted slip to be stored under this number and the highest id to
    // grow to next + 1.
    const qint64 next = scalar("SELECT MAX(id) FROM seq_bangou").toLongLong();
    dlg.expect(QStringLiteral("この伝票は削除されています。"));
    dlg.expect(kSaveQuestion, 6);
    dlg.expect(QStringLiteral("この伝票は削除されています。"));
    dlg.expect(QStringLiteral("表示データを新規請求№に変換移行します。"), 6);
    dlg.expect(kSaved);
    // The dialogs come in this order: deleted notice, save question, deleted notice again,
    // conversion question, then saved.
    EXPECT_TRUE(slip::SpeedButton42Click(c()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq1 WHERE num=1"), "0");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=?", {next}), "客1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=?", {next}), "1");
    EXPECT_EQ(scalar("SELECT MAX(id) FROM seq_bangou").toLongLong(), next + 1);
}

TEST_F(NavTest, ANewSlipIsLeftWithoutQuestionUnlessMarked) {
    ScriptedDialogs dlg;
    d().NAME1 = QStringLiteral("未登録");
    // A new slip that is not marked as edited is left without a question, even with a name typed
    // in.
    EXPECT_TRUE(slip::SpeedButton43Click(c()));
    d().EDIT_FLG = false;
    slip::SpeedButton11Click(c(), false);
    d().NAME1 = QStringLiteral("未登録");
    d().KCODE = QStringLiteral("999");
    // Marking it edited brings the question, and it is saved as slip 4.
    d().EDIT_FLG = true;
    dlg.expect(kSaveQuestion, 6);
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton40Click(c()));
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=4"), "未登録");
}

TEST_F(NavTest, CallUpFromAnotherWindow) {
    ScriptedDialogs dlg;
    EXPECT_TRUE(slip::callUpSlip(c(), 2));
    EXPECT_EQ(d().NAME1, "客2");
    // An unknown number returns false and leaves the shown slip in place.
    EXPECT_FALSE(slip::callUpSlip(c(), 42));
    EXPECT_EQ(d().NAME1, "客2");
}

// ---------------------------------------------------------------- read test

TEST_F(NavTest, ReadTestWithAnErrorDoesNotRetireItself) {
    // Slip 2 gets a stored value that the read test reports as wrong data.
    run("UPDATE seq1 SET zeinuki=12345 WHERE num=2");
    ScriptedDialogs dlg;
    int pumps = 0;
    // Counted once per slip read, so 3 for the three stored slips.
    win->ctx.hooks.pumpMessages = [&] { ++pumps; };
    dlg.expect(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ 3 ]件です"));
    dlg.expect(QStringLiteral("伝票№[ 2 ]のデータに誤りがあります。"));
    dlg.expect(QStringLiteral("全ての読込みを完了しました。"));
    const slip::ReadTestReport r = slip::YOMI_TEST(c(), kidouChk());
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(r.failedAt, 0);
    // When errors are found, no mark file is written, so the test is offered again next time.
    EXPECT_FALSE(r.markWritten);
    EXPECT_FALSE(QFileInfo::exists(kidouChk()));
    EXPECT_EQ(pumps, 3);
    EXPECT_FALSE(d().YOMI_TEST_FLG);
    // The test ends on a blank slip numbered 4.
    EXPECT_EQ(d().NAME1, "");  // ends on a blank slip
    EXPECT_EQ(d().Bangou, "4");
}

TEST_F(NavTest, ACleanReadTestRetiresItself) {
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ 3 ]件です"));
    dlg.expect(QStringLiteral("全ての読込みを完了しました。\r\n\r\n異常は見つかりませんでした。"));
    const slip::ReadTestReport r = slip::YOMI_TEST(c(), kidouChk());
    EXPECT_EQ(r.errors, 0);
    EXPECT_TRUE(r.markWritten);
    EXPECT_TRUE(QFileInfo::exists(kidouChk()));
    // Not offered again.
    const slip::ReadTestReport again = slip::YOMI_TEST(c(), kidouChk());
    EXPECT_FALSE(again.ran);
}

TEST_F(NavTest, DecliningTheReadTest) {
    ScriptedDialogs dlg;
    // Declining both questions writes nothing. Declining the first and answering 6 to the second
    // writes the mark without running the test.
    dlg.expect(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ 3 ]件です"), 7);
    dlg.expect(QStringLiteral("テストは行わない。"), 7);
    EXPECT_FALSE(slip::YOMI_TEST(c(), kidouChk()).ran);
    EXPECT_FALSE(QFileInfo::exists(kidouChk()));
    dlg.expect(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ 3 ]件です"), 7);
    dlg.expect(QStringLiteral("テストは行わない。"), 6);
    EXPECT_TRUE(slip::YOMI_TEST(c(), kidouChk()).markWritten);
    EXPECT_TRUE(QFileInfo::exists(kidouChk()));
}

TEST_F(NavTest, AnUnreadableSlipStopsTheReadTest) {
    // An unreadable date stops the test at slip 2 (failedAt counts from 1), and no mark is
    // written.
    run("UPDATE seq1 SET date='x' WHERE num=2");
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ 3 ]件です"));
    dlg.expect(QStringLiteral("Read Error(102)"));
    dlg.expect(QStringLiteral("[ 2 ]枚目の伝票でエラーが発生しました。"));
    const slip::ReadTestReport r = slip::YOMI_TEST(c(), kidouChk());
    EXPECT_EQ(r.failedAt, 2);
    EXPECT_FALSE(QFileInfo::exists(kidouChk()));
    EXPECT_FALSE(d().YOMI_TEST_FLG);
}

// The plain fixture has no slips, so the test is not run and no dialog is shown.
TEST_F(SlipStoreTest, NoReadTestWithoutSlips) {
    ScriptedDialogs dlg;
    EXPECT_FALSE(slip::YOMI_TEST(c(), folder.file(QStringLiteral("KIDOU_CHK"))).ran);
}
