/*
 * Tests slip::SYOGO, the check that compares the slip shown in a window with what is stored and
 * sets EDIT_FLG when they differ. storeAndShow saves slip 1 and reloads it, so every test starts
 * from a shown slip with no edit or new mark. ScriptedDialogs lists the messages a step must
 * raise. SlipStoreTest runs on a local database, where a changed stored line goes unnoticed.
 * SharedCompareTest opens a second window whose settings folder differs, so its database is
 * shared; there stored lines are compared too, and failed queries add a connection notice.
 */
#include <functional>

#include "slip/slip_compare.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::SlipStoreTest;
using sliptest::Window;
using testsupport::ScriptedDialogs;

namespace {

// Expected once for each stored line change in ALineChangedByAnotherUserIsReported.
const QString kChangedByOther = QStringLiteral("この伝票は、他のユーザーにより変更されています。");

// Saves slip 1 of the window with two lines (quantity 1.5 on the first) and shows it as
// loaded.
void storeAndShow(Window& w) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(w.ctx, false);
    w.header(QStringLiteral("照合"), day(2011, 5, 10));
    w.data.Tel = QStringLiteral("03-1111");
    w.data.MAIL = QStringLiteral("a@b.jp");
    w.line(1, QStringLiteral("ボルト"), QStringLiteral("1.5"), QStringLiteral("120"), QStringLiteral("80.5"));
    w.line(2, QStringLiteral("ナット"), QStringLiteral("3"), QStringLiteral("10"));
    w.grid.setCell(4, 2, QStringLiteral("M8"));
    w.grid.setCell(6, 2, QStringLiteral("個"));
    dlg.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
    ASSERT_TRUE(slip::SpeedButton5Click(w.ctx));
    // Reloading by number and copying the lines back into the grid makes the shown slip match the
    // stored rows exactly. The asserts then confirm neither mark is left, since SYOGO skips its
    // check for a new slip.
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(w.ctx, slip::ReadMode::ByNumber, QStringLiteral("1"), true));
    slip::SEQ2_TO_SG1(w.ctx, 1);
    ASSERT_FALSE(w.data.EDIT_FLG);
    ASSERT_FALSE(w.data.SINKI_FLG);
}

class SharedCompareTest : public SlipStoreTest {
protected:
    void SetUp() override {
        SlipStoreTest::SetUp();
        // This installation keeps its settings elsewhere: the database is shared.
        shared = other(settings.path());
        // The check below depends on this split: lines are compared only where sharedDatabase() is
        // true.
        ASSERT_TRUE(shared->ctx.sharedDatabase());
        ASSERT_FALSE(win->ctx.sharedDatabase());
        // Slip 1 is stored through the shared window, so both windows' tests see the same rows.
        storeAndShow(*shared);
    }
    testsupport::TempFolder settings;
    std::unique_ptr<Window> shared;
};

}  // namespace

TEST_F(SlipStoreTest, AnUnchangedSlipPassesTheCheck) {
    storeAndShow(*win);
    ScriptedDialogs dlg;
    slip::SYOGO(c());
    EXPECT_FALSE(d().EDIT_FLG);
}

TEST_F(SlipStoreTest, EveryComparedHeaderFieldSetsTheEditMarkSilently) {
    storeAndShow(*win);
    // differs is the EDIT_FLG that SYOGO must leave for that single change.
    struct Case {
        const char* name;
        std::function<void(slip::SlipData&)> change;
        bool differs;
    } cases[] = {
        {"DTP1", [](slip::SlipData& x) { x.DTP1 += 1; }, true},
        {"ComboBox1", [](slip::SlipData& x) { x.ComboBox1 = 1; }, true},
        {"UTIZEI", [](slip::SlipData& x) { x.setZeisyori(1); }, true},
        {"HIKAZEI", [](slip::SlipData& x) { x.setZeisyori(2); }, true},
        {"KCODE", [](slip::SlipData& x) { x.KCODE = QStringLiteral("1001"); }, true},
        {"NAME1", [](slip::SlipData& x) { x.NAME1 += QStringLiteral("x"); }, true},
        {"NAME2", [](slip::SlipData& x) { x.NAME2 = QStringLiteral("x"); }, true},
        {"YUBIN", [](slip::SlipData& x) { x.YUBIN = QStringLiteral("x"); }, true},
        {"ADD1", [](slip::SlipData& x) { x.ADD1 = QStringLiteral("x"); }, true},
        {"ADD2", [](slip::SlipData& x) { x.ADD2 = QStringLiteral("x"); }, true},
        {"KEISYOU", [](slip::SlipData& x) { x.KEISYOU = QStringLiteral("様"); }, true},
        {"KTANTO", [](slip::SlipData& x) { x.KTANTO = QStringLiteral("x"); }, true},
        {"Tel", [](slip::SlipData& x) { x.Tel = QStringLiteral("03-2222"); }, true},
        {"FAX", [](slip::SlipData& x) { x.FAX = QStringLiteral("x"); }, true},
        {"FURI", [](slip::SlipData& x) { x.FURI = QStringLiteral("ｱ"); }, true},
        {"Tanto", [](slip::SlipData& x) { x.Tanto = QStringLiteral("x"); }, true},
        {"IKKATU", [](slip::SlipData& x) { x.IKKATU = 1; }, true},
        {"MAIL", [](slip::SlipData& x) { x.MAIL = slip::kMailPlaceholder; }, true},
        {"OLD_NUM", [](slip::SlipData& x) { x.OLD_NUM = QStringLiteral("9"); }, false},
        {"totals", [](slip::SlipData& x) { x.SUM_ZEINUKI = Money::fromInt(1); }, false},
    };
    // No message is expected: a differing header field only sets the mark.
    ScriptedDialogs dlg;
    const slip::SlipData shown = d();
    for (const Case& cs : cases) {
        // Restoring the reloaded copy before each case also clears EDIT_FLG. Each result then
        // comes from that case's one field.
        d() = shown;
        cs.change(d());
        slip::SYOGO(c());
        EXPECT_EQ(d().EDIT_FLG, cs.differs) << cs.name;
    }
}

TEST_F(SlipStoreTest, ASlipDeletedByAnotherUserIsReported) {
    storeAndShow(*win);
    auto b = other();
    // Only the header row is deleted, through a second window on the same store.
    ASSERT_TRUE(b->db.exec(QStringLiteral("DELETE FROM seq1 WHERE num=1")));
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("この伝票は削除されています。"));
    slip::SYOGO(c());
    EXPECT_TRUE(d().EDIT_FLG);
}

TEST_F(SlipStoreTest, TheCheckRestsWhileMarkedOrTesting) {
    storeAndShow(*win);
    // With every header gone, any comparison that ran would report a deletion. EDIT_FLG staying
    // false proves the check was skipped.
    run("DELETE FROM seq1");
    ScriptedDialogs dlg;  // no message in any of these
    d().YOMI_TEST_FLG = true;
    slip::SYOGO(c());
    EXPECT_FALSE(d().EDIT_FLG);
    d().YOMI_TEST_FLG = false;
    const QString number = d().Bangou;
    // An empty slip number also skips the check; the number is put back for the next case.
    d().Bangou.clear();
    slip::SYOGO(c());
    EXPECT_FALSE(d().EDIT_FLG);
    d().Bangou = number;
    // A new slip has nothing stored to compare with.
    d().SINKI_FLG = true;
    slip::SYOGO(c());
    EXPECT_FALSE(d().EDIT_FLG);
}

TEST_F(SlipStoreTest, OnALocalDatabaseLinesAreNotCompared) {
    storeAndShow(*win);
    auto b = other();
    // A changed unit price in the stored line is not reported on a local database.
    ASSERT_TRUE(b->db.exec(QStringLiteral("UPDATE seq2 SET tanka=999 WHERE num=1")));
    ScriptedDialogs dlg;
    slip::SYOGO(c());
    EXPECT_FALSE(d().EDIT_FLG);
}

TEST_F(SharedCompareTest, UnchangedLinesWithDecimalsPass) {
    ScriptedDialogs dlg;
    slip::SYOGO(shared->ctx);
    EXPECT_FALSE(shared->data.EDIT_FLG);
    EXPECT_EQ(shared->data.SeqRec2.hinmei, "ナット");
    EXPECT_EQ(shared->data.SeqRec2.tani, "個");
}

TEST_F(SharedCompareTest, ALineChangedByAnotherUserIsReported) {
    const char* changes[] = {
        "UPDATE seq2 SET tanka=121 WHERE num=1 AND gyo=1",
        "UPDATE seq2 SET skazu=2 WHERE num=1 AND gyo=1",
        "UPDATE seq2 SET gentan=80 WHERE num=1 AND gyo=1",
        "UPDATE seq2 SET hinmei='ビス' WHERE num=1 AND gyo=2",
        "UPDATE seq2 SET sunpou='M9' WHERE num=1 AND gyo=2",
        "UPDATE seq2 SET tani='本' WHERE num=1 AND gyo=2",
        "UPDATE seq2 SET hikazei='1' WHERE num=1 AND gyo=2",
        "INSERT INTO seq2 (id, num, gyo, hinmei) VALUES (99, 1, 3, '追加')",
    };
    // A copy of the lines restores the table after each change, so every change is tested alone.
    run("CREATE TABLE kept AS SELECT * FROM seq2");
    for (const char* sql : changes) {
        run(QString::fromUtf8(sql));
        ScriptedDialogs dlg;
        dlg.expect(kChangedByOther);
        // Cleared so that each change has to set the mark itself.
        shared->data.EDIT_FLG = false;
        slip::SYOGO(shared->ctx);
        EXPECT_TRUE(shared->data.EDIT_FLG) << sql;
        run("DELETE FROM seq2");
        run("INSERT INTO seq2 SELECT * FROM kept");
    }
    // Columns that are not compared: category, amount, cost, rate.
    run("UPDATE seq2 SET rui='Z', skin=1, genka=1, ritu='1' WHERE num=1");
    ScriptedDialogs dlg;
    shared->data.EDIT_FLG = false;
    slip::SYOGO(shared->ctx);
    EXPECT_FALSE(shared->data.EDIT_FLG);
}

TEST_F(SharedCompareTest, LinesDeletedByAnotherUserAreReportedOnce) {
    // Both lines are deleted but the header remains; a single message is expected.
    run("DELETE FROM seq2 WHERE num=1");
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("この伝票データは削除されています。"));
    slip::SYOGO(shared->ctx);
    EXPECT_TRUE(shared->data.EDIT_FLG);
}

TEST_F(SharedCompareTest, AFailedQueryAsksToCheckTheConnection) {
    // With the header table gone, the first query fails. The mark is left off.
    run("ALTER TABLE seq1 RENAME TO seq1_gone");
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)"));
    dlg.expect(QStringLiteral("接続を確認してください。"));
    slip::SYOGO(shared->ctx);
    EXPECT_FALSE(shared->data.EDIT_FLG);

    // The same on the local database: only the gateway's notice.
    win->data.Bangou = QStringLiteral("1");
    win->data.SINKI_FLG = false;
    dlg.expect(QStringLiteral("SQL Error(001)"));
    slip::SYOGO(c());
}

TEST_F(SharedCompareTest, LinesThatCannotBeReadStopTheCheck) {
    // The header reads, the line query fails, and the check ends with its own message after the
    // connection notice.
    run("ALTER TABLE seq2 RENAME TO seq2_gone");
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)"));
    dlg.expect(QStringLiteral("接続を確認してください。"));
    dlg.expect(QStringLiteral("照合ができませんでした。(S001)"));
    slip::SYOGO(shared->ctx);
    EXPECT_FALSE(shared->data.EDIT_FLG);
}
