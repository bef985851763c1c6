/*
 * Exercises saving, number handling, deleting, loading and blanking of sales slips against a
 * SQLite database, through the SlipStoreTest fixture. Each test drives the button handlers:
 * SpeedButton11Click for a blank slip, SpeedButton5Click to save and SpeedButton44Click to delete.
 * It also drives the loaders GET_SEQ1_READ_Rec and SEQ2_TO_SG1, then checks the seq1 header rows,
 * the seq2 line rows, the number counter read by nextNumber and the slip's flags. ScriptedDialogs
 * supplies the expected message texts in order, with 6 answering yes and 7 answering no. Windows
 * from other() share one database and lock folder, so saves, reads and deletes from several
 * installations can be interleaved. Failure tests plant triggers or deferred foreign keys so that
 * one step of a write fails, then check the rollback, the lock release and the order of messages.
 */
#include <QDir>
#include <sqlite3.h>

#include "slip/slip_nav.h"
#include "slip/slip_store.h"
#include "lock_stamp.h"
#include "slip_store_fixture.h"

using sliptest::day;
using sliptest::SlipStoreTest;
using sliptest::StateRecorder;
using sliptest::Window;
using testsupport::ScriptedDialogs;

namespace {

// Notice expected after every successful save that is not in conversion mode; storeSlip and most
// tests queue it just before SpeedButton5Click.
const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");
// Last message of every failed save in these tests, after the SQL error and, where one applies,
// the message naming the failed step.
const QString kR202 = QStringLiteral("登録エラー(R202)");

// Blank slip, a header of the sundry customer and `lines` lines, saved.
void storeSlip(Window& w, const QString& name, int lines, qint64 date = day(2011, 5, 10)) {
    // If the save fails, ASSERT_TRUE records a fatal failure and returns from this helper only, so
    // the calling test carries on with whatever state is left.
    ScriptedDialogs dlg;
    dlg.expect(kSaved);
    // Passing false skips the reset question that true asks (see the blank-slip tests), so the
    // saved notice is the only dialog this helper expects.
    slip::SpeedButton11Click(w.ctx, false);
    w.header(name, date);
    for (int i = 1; i <= lines; ++i)
        w.line(i, name + QString::number(i), QStringLiteral("1"), QString::number(100 * i));
    ASSERT_TRUE(slip::SpeedButton5Click(w.ctx));
}

}  // namespace

// ---------------------------------------------------------------- saving

TEST_F(SlipStoreTest, SavesANewSlipWithEveryRowUpToTheLastUsedOne) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    // With an empty counter the first blank slip shows number 1, and SINKI_FLG marks it as not yet
    // stored.
    EXPECT_EQ(d().Bangou, "1");
    EXPECT_TRUE(d().SINKI_FLG);
    win->header(QStringLiteral("山田商店"), day(2011, 5, 10));
    d().NAME2 = QStringLiteral("営業部");
    // The reading is typed in full-width katakana; the save stores it and writes it back as
    // half-width kana, as both checks on furi show.
    d().FURI = QStringLiteral("ヤマダ");
    d().YUBIN = QStringLiteral("100-0001");
    // The CR LF pair inside the address is removed on save, so add1 holds the two parts joined
    // with nothing between them.
    d().ADD1 = QStringLiteral("東京都\r\n千代田区");
    d().Tel = QStringLiteral("03-1234-5678");
    d().Tanto = QStringLiteral("佐藤");
    d().KEISYOU = QStringLiteral("様");
    win->line(1, QStringLiteral("ボルト"), QStringLiteral("10"), QStringLiteral("120"), QStringLiteral("80"));
    // Row 2 stays empty while row 3 is filled, so the stored lines run up to row 3 and include an
    // all-blank line for row 2.
    win->line(3, QStringLiteral("ナット"), QStringLiteral("1.5"), QStringLiteral("33.33"));
    // Column 3 of row 3 is stored as sunpou; the single quotes in it must come back unchanged.
    g().setCell(4, 3, QStringLiteral("M8 'ステン'"));
    // Set by hand so the checks below can show that a successful save clears it.
    d().EDIT_FLG = true;

    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));

    store::SqlTable h;
    // One header row per slip; the checks cover every column, including those left empty.
    ASSERT_TRUE(win->db.query(QStringLiteral("SELECT * FROM seq1"), h));
    ASSERT_EQ(h.RowCount(), 1);
    EXPECT_EQ(h.text(0, "num"), "1");
    EXPECT_EQ(h.text(0, "del"), "");
    EXPECT_EQ(h.text(0, "date"), QString::number(day(2011, 5, 10)));
    // A blank slip stores 0 for both the rounding mode and the tax mode.
    EXPECT_EQ(h.text(0, "hasuu"), "0");
    EXPECT_EQ(h.text(0, "zeisyori"), "0");
    // 10 x 120 = 1200 and 1.5 x 33.33 = 49.995 cut to 49; 5 % of 1249 cut to 62.
    EXPECT_EQ(h.text(0, "zeinuki"), "1249");
    EXPECT_EQ(h.text(0, "kazei"), "1249");
    EXPECT_EQ(h.text(0, "zei"), "62");
    EXPECT_EQ(h.text(0, "zeikomi"), "1311");
    EXPECT_EQ(h.text(0, "genka"), "800");
    // No customer code was typed, so the header is stored under the sundry customer code 999.
    EXPECT_EQ(h.text(0, "kcode"), "999");
    EXPECT_EQ(h.text(0, "name1"), "山田商店");
    EXPECT_EQ(h.text(0, "name2"), "営業部");
    EXPECT_EQ(h.text(0, "zip"), "100-0001");
    EXPECT_EQ(h.text(0, "add1"), "東京都千代田区");
    EXPECT_EQ(h.text(0, "keisyou"), "様");
    EXPECT_EQ(h.text(0, "tel"), "03-1234-5678");
    EXPECT_EQ(h.text(0, "furi"), "ﾔﾏﾀﾞ");
    EXPECT_EQ(h.text(0, "tanto"), "佐藤");
    EXPECT_EQ(h.text(0, "ikatu"), "");
    EXPECT_EQ(h.text(0, "mail"), "");
    EXPECT_EQ(d().FURI, "ﾔﾏﾀﾞ");

    store::SqlTable l;
    // Lines are read in id order; ids start at 1 in an empty table and gyo is the grid row each
    // line came from.
    ASSERT_TRUE(win->db.query(QStringLiteral("SELECT * FROM seq2 ORDER BY id"), l));
    ASSERT_EQ(l.RowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(l.text(r, "id"), QString::number(r + 1));
        EXPECT_EQ(l.text(r, "num"), "1");
        EXPECT_EQ(l.text(r, "gyo"), QString::number(r + 1));
        EXPECT_EQ(l.text(r, "skcode"), "999");
        EXPECT_EQ(l.text(r, "sdate"), QString::number(day(2011, 5, 10)));
    }
    EXPECT_EQ(l.text(0, "hinmei"), "ボルト");
    EXPECT_EQ(l.text(0, "skin"), "1200");
    EXPECT_EQ(l.text(0, "genka"), "800");
    EXPECT_EQ(l.text(0, "ritu"), "66.6");
    EXPECT_EQ(l.text(1, "hinmei"), "");
    EXPECT_EQ(l.text(1, "skazu"), "");
    EXPECT_EQ(l.text(2, "hinmei"), "ナット");
    EXPECT_EQ(l.text(2, "sunpou"), "M8 'ステン'");
    EXPECT_EQ(l.text(2, "skazu"), "1.5");
    EXPECT_EQ(l.text(2, "tanka"), "33.33");
    EXPECT_EQ(l.text(2, "skin"), "49");

    // The counter has moved past the stored number, so the next blank slip would show 2.
    EXPECT_EQ(nextNumber(), 2);
    EXPECT_FALSE(d().SINKI_FLG);
    EXPECT_FALSE(d().EDIT_FLG);
    // After success the save lock is released, its folder is gone and no transaction is left open.
    EXPECT_FALSE(d().BUSY_HELD);
    EXPECT_FALSE(lockFolderExists());
    EXPECT_FALSE(win->db.inTransaction());
}

TEST_F(SlipStoreTest, SavingALoadedSlipReplacesHeaderAndAllLines) {
    // Slip 1 is stored with lines A1, A2 and A3 at prices 100, 200 and 300.
    storeSlip(*win, QStringLiteral("A"), 3);
    ScriptedDialogs dlg;
    // An empty text mode with a number reads that number, as the loader-mode test also shows.
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("1"), true));
    // Fills the grid from the lines of slip 1; cell(2, 3) is the item name column of grid row 3.
    slip::SEQ2_TO_SG1(c(), 1);
    EXPECT_EQ(g().cell(2, 3), "A3");
    g().clearRow(2);
    g().clearRow(3);
    d().NAME1 = QStringLiteral("B");
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(count("seq1"), 1);
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "B");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=1"), "1");
    EXPECT_EQ(scalar("SELECT hinmei FROM seq2 WHERE num=1"), "A1");
    EXPECT_EQ(scalar("SELECT zeinuki FROM seq1 WHERE num=1"), "100");
}

TEST_F(SlipStoreTest, ASlipWithoutLinesIsStoredAndReplacedUnderItsOwnNumber) {
    // With zero lines the helper's loop adds nothing, so only the header row is stored.
    storeSlip(*win, QStringLiteral("空"), 0);
    EXPECT_EQ(count("seq2"), 0);
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), slip::ReadMode::ByNumber, QStringLiteral("1"), true));
    slip::SEQ2_TO_SG1(c(), 1);
    // Reading a stored slip clears SINKI_FLG, so the next save replaces slip 1 instead of taking a
    // new number.
    EXPECT_FALSE(d().SINKI_FLG);
    win->line(1, QStringLiteral("追加"), QStringLiteral("2"), QStringLiteral("50"));
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(count("seq1"), 1);
    // The line added after loading is stored under the slip's own number 1, and no second header
    // appears.
    EXPECT_EQ(scalar("SELECT num FROM seq2"), "1");
}

// ---------------------------------------------------------------- numbers

TEST_F(SlipStoreTest, ANumberSavedMeanwhileByAnotherInstallationMovesTheNewSlip) {
    // A second window on the same database and lock folder; its saves show up in this window's
    // counts.
    auto b = other();
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    // Neither window has saved yet, so both show number 1 from the counter.
    slip::SpeedButton11Click(b->ctx, false);
    ASSERT_EQ(d().Bangou, "1");
    ASSERT_EQ(b->data.Bangou, "1");
    win->header(QStringLiteral("先"), day(2011, 5, 1));
    b->header(QStringLiteral("後"), day(2011, 5, 2));
    b->line(1, QStringLiteral("品"), QStringLiteral("1"), QStringLiteral("10"));

    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    // The other save reserved number 2 already, so the move is refused once; the number box
    // shows 2 and the next press saves under it.
    dlg.expect(QStringLiteral("伝票№エラー\r\n\r\n戻ります。"));
    // The refusal writes nothing: no header and no lines for the second window, and no lock folder
    // is left behind.
    EXPECT_FALSE(slip::SpeedButton5Click(b->ctx));
    // The number box moved to 2 while SINKI_FLG stays set, so the next press saves a new slip
    // under 2.
    EXPECT_EQ(b->data.Bangou, "2");
    EXPECT_TRUE(b->data.SINKI_FLG);
    EXPECT_EQ(count("seq1"), 1);
    EXPECT_EQ(count("seq2"), 0);
    EXPECT_FALSE(lockFolderExists());

    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(b->ctx));
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "先");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=2"), "後");
    EXPECT_EQ(scalar("SELECT num FROM seq2"), "2");
    // Two slips are stored, numbers 1 and 2, so the counter reads 3.
    EXPECT_EQ(nextNumber(), 3);
}

TEST_F(SlipStoreTest, ATakenNumberMovesToTheLargestStoredNumberPlusOne) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    ASSERT_EQ(d().Bangou, "1");
    // Slips stored without a reservation (an import, say) hold 1 and 4.
    run("INSERT INTO seq1 (num, date, hasuu, zeisyori, kcode, name1) VALUES (1, 40000, 0, 0, 999, 'x')");
    run("INSERT INTO seq1 (num, date, hasuu, zeisyori, kcode, name1) VALUES (4, 40000, 0, 0, 999, 'y')");
    win->header(QStringLiteral("新"), day(2011, 5, 1));
    // The number on screen changes, so the user sees it before it is stored; it stays reserved
    // for this slip, and the next press saves under it.
    dlg.expect(QStringLiteral("伝票№エラー\r\n\r\n戻ります。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // The largest stored number is 4, so the slip moves to 4 + 1 = 5 and the counter to 6.
    EXPECT_EQ(d().Bangou, "5");
    EXPECT_EQ(nextNumber(), 6);
    EXPECT_EQ(count("seq1"), 2);
    dlg.expect(kSaved);
    // The second press saves under 5 without a refusal, because that number was kept for this
    // slip.
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(d().Bangou, "5");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=5"), "新");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "x");
    // The counter stays at 6, as no further number was handed out.
    EXPECT_EQ(nextNumber(), 6);
}

TEST_F(SlipStoreTest, NewNumberKeepsTheStoredSlipAndSavesACopy) {
    storeSlip(*win, QStringLiteral("元"), 2);
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), slip::ReadMode::ByNumber, QStringLiteral("1"), true));
    slip::SEQ2_TO_SG1(c(), 1);
    // Set so the check after the conversion can show that it clears OLD_NUM.
    d().OLD_NUM = QStringLiteral("A-7");
    // Answering 7 (no) to the conversion question leaves the slip under number 1.
    dlg.expect(QStringLiteral("表示データを新規請求№に変換移行します。"), 7);
    slip::SpeedButton12Click(c());
    EXPECT_EQ(d().Bangou, "1");
    // Answering 6 (yes) gives the next number 2, clears OLD_NUM and marks the slip new, so the
    // save adds a copy and leaves slip 1 and its two lines as they were.
    dlg.expect(QStringLiteral("表示データを新規請求№に変換移行します。"), 6);
    slip::SpeedButton12Click(c());
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(d().OLD_NUM, "");
    EXPECT_TRUE(d().SINKI_FLG);
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(count("seq1"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=2"), "2");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=1"), "2");
}

// ---------------------------------------------------------------- several installations

namespace {
// Refusal for a new slip whose number was taken meanwhile; the number box changes and nothing is
// written.
const QString kNumberError = QStringLiteral("伝票№エラー\r\n\r\n戻ります。");
// Shown when the stored slip no longer matches what this window read.
const QString kChanged = QStringLiteral("この伝票は、他のユーザーにより変更されています。");
// Shown when the slip this window read is no longer stored.
const QString kDeleted = QStringLiteral("この伝票は削除されています。");
// Follows both notices above on a save: 6 stores the screen as a new slip under the next number, 7
// leaves it on screen unchanged.
const QString kToNew = QStringLiteral("表示データを新規請求№に変換移行します。");

void showSlip(Window& w, qint64 num) {
    // Reads the header by number, then fills the grid with that slip's lines.
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(w.ctx, slip::ReadMode::ByNumber, QString::number(num), true));
    slip::SEQ2_TO_SG1(w.ctx, num);
}
}  // namespace

// The fault as it was met: a deleted slip's number handed out again, and a PC still showing
// the deleted slip then overwriting the new one without a word.
TEST_F(SlipStoreTest, ADeletedNumberIsNeverGivenAgainNorOverwrittenByAStaleScreen) {
    auto pc1 = other();
    auto pc3 = other();
    auto pc4 = other();
    storeSlip(*win, QStringLiteral("一"), 1);
    storeSlip(*win, QStringLiteral("二"), 2);
    ScriptedDialogs dlg;
    // The blank slip only shows the counter's value; the number is taken for good only when a save
    // hands it out.
    slip::SpeedButton11Click(pc1->ctx, false);  // PC1 shows the next number, 3
    ASSERT_EQ(pc1->data.Bangou, "3");
    // The counter gives this save number 3, the same number PC1 still shows.
    storeSlip(*win, QStringLiteral("三"), 1);  // another PC saves 3 meanwhile
    showSlip(*pc4, 2);                           // PC4 shows slip 2
    showSlip(*pc3, 2);
    // PC3 reads slip 3 and then deletes it, and afterwards does the same with slip 2, so only slip
    // 1 stays stored.
    showSlip(*pc3, 3);
    dlg.expect(QStringLiteral("請求№ [ 3 ] 三\r\n\r\nの『 売上げ伝票 』を削除します。")).expect(QStringLiteral("削除しました。"));
    ASSERT_TRUE(slip::SpeedButton44Click(pc3->ctx));
    showSlip(*pc3, 2);
    dlg.expect(QStringLiteral("請求№ [ 2 ] 二\r\n\r\nの『 売上げ伝票 』を削除します。")).expect(QStringLiteral("削除しました。"));
    ASSERT_TRUE(slip::SpeedButton44Click(pc3->ctx));

    // PC1's number 3 was given out (and deleted): its slip takes 4, shown before it is stored.
    pc1->header(QStringLiteral("PC1の伝票"), day(2011, 5, 3));
    pc1->line(1, QStringLiteral("PC1品"), QStringLiteral("1"), QStringLiteral("10"));
    dlg.expect(kNumberError);
    // Only slip 1 is stored now, yet number 3 was already handed out, so PC1 gets the counter's 4
    // and not a reused 3.
    EXPECT_FALSE(slip::SpeedButton5Click(pc1->ctx));
    EXPECT_EQ(pc1->data.Bangou, "4");
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(pc1->ctx));
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=4"), "PC1の伝票");

    // PC4 saves the slip 2 it still shows: told, nothing written; "いいえ" keeps it on screen.
    pc4->data.Tel = QStringLiteral("03-0000-0000");
    dlg.expect(kDeleted).expect(kToNew, 7);
    EXPECT_FALSE(slip::SpeedButton5Click(pc4->ctx));
    EXPECT_EQ(pc4->data.Bangou, "2");
    // Only slips 1 and 4 remain, and no lines were written for number 2.
    EXPECT_EQ(count("seq1"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=2"), "0");
    // "はい": saved as a new slip under the next number; nothing else is touched.
    dlg.expect(kDeleted).expect(kToNew, 6).expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(pc4->ctx));
    EXPECT_EQ(pc4->data.Bangou, "5");
    // After the conversion and save the slip counts as stored, so SINKI_FLG is clear.
    EXPECT_FALSE(pc4->data.SINKI_FLG);
    // The copy keeps the name read from slip 2 together with PC4's edited phone number.
    EXPECT_EQ(scalar("SELECT name1 || '/' || tel FROM seq1 WHERE num=5"), "二/03-0000-0000");
    // The lines are copied in grid order under the new number 5.
    EXPECT_EQ(scalar("SELECT group_concat(hinmei, ',') FROM (SELECT hinmei FROM seq2 WHERE num=5 ORDER BY gyo)"), "二1,二2");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=4"), "PC1の伝票");
    EXPECT_EQ(scalar("SELECT group_concat(num, ',') FROM (SELECT num FROM seq1 ORDER BY num)"), "1,4,5");
    EXPECT_EQ(nextNumber(), 6);
    EXPECT_FALSE(lockFolderExists());
}

// A re-save or a delete writes only while the stored slip is still the one that was read.
TEST_F(SlipStoreTest, ASlipChangedByAnotherInstallationIsNeverOverwrittenOrDeleted) {
    // Each case changes the stored slip behind the reading window in one way; every change,
    // whether to a header, a line or the whole slip, must block both the save and the delete.
    struct Case {
        const char* what;
        const char* change;  // what the other installation did to the slip (its number bound)
        bool deleted;
    } cases[] = {
        {"header changed", "UPDATE seq1 SET tel='099' WHERE num=?", false},
        {"line changed", "UPDATE seq2 SET tanka='1' WHERE num=? AND gyo=2", false},
        {"line added", "INSERT INTO seq2 (id, num, gyo, del, hinmei) VALUES (900, ?, 3, '', '追加')", false},
        {"line marked deleted", "UPDATE seq2 SET del='true' WHERE num=? AND gyo=1", false},
        {"lines deleted", "DELETE FROM seq2 WHERE num=?", false},
        {"slip deleted", "DELETE FROM seq1 WHERE num=?", true},
    };
    // Joins every header and line row, sorted, into one string, so any write to either table
    // changes it and can be caught by comparing before and after.
    const QString everything = QStringLiteral(
        "SELECT group_concat(x, '|') FROM (SELECT * FROM (SELECT 'h' || num || name1 || tel AS x FROM seq1 UNION ALL "
        "SELECT 'l' || id || num || gyo || ifnull(hinmei,'') || ifnull(tanka,'') || ifnull(del,'') FROM seq2) ORDER BY x)");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh slip per case, so each case gets its own number and the earlier cases' slips
        // stay untouched.
        storeSlip(*win, QStringLiteral("元"), 2);
        const QString num = d().Bangou;
        auto b = other();
        // The second window reads the slip before the change, so what it holds is now stale.
        showSlip(*b, num.toLongLong());
        // The change's placeholder is bound to this case's slip number.
        run(QString::fromUtf8(k.change), {num.toLongLong()});
        const QString before = scalar(everything);
        ScriptedDialogs dlg;
        b->data.NAME1 = QStringLiteral("上書き");
        // The notice depends on whether the slip was deleted or changed; answering 7 declines the
        // conversion, so nothing may be written.
        dlg.expect(k.deleted ? kDeleted : kChanged).expect(kToNew, 7);
        EXPECT_FALSE(slip::SpeedButton5Click(b->ctx));
        // The delete question names what the window has on screen, including its unsaved name,
        // before the same notice refuses the delete.
        dlg.expect(QStringLiteral("請求№ [ ") + num + QStringLiteral(" ] 上書き\r\n\r\nの『 売上げ伝票 』を削除します。"))
            .expect(k.deleted ? kDeleted : kChanged);
        EXPECT_FALSE(slip::SpeedButton44Click(b->ctx));
        // Neither the refused save nor the refused delete left any trace in either table.
        EXPECT_EQ(scalar(everything), before);
        EXPECT_FALSE(b->db.inTransaction());
        EXPECT_FALSE(lockFolderExists());
    }
}

TEST_F(SlipStoreTest, ASlipSavedAgainUnchangedElsewhereCanStillBeSavedAndDeleted) {
    storeSlip(*win, QStringLiteral("元"), 2);
    storeSlip(*win, QStringLiteral("次"), 2);
    auto b = other();
    showSlip(*b, 1);
    ScriptedDialogs dlg;
    // The first window saves it again as it is: new line ids, the same slip.
    showSlip(*win, 1);
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(scalar("SELECT group_concat(id, ',') FROM (SELECT id FROM seq2 WHERE num=1 ORDER BY id)"), "5,6");
    b->data.NAME1 = QStringLiteral("変更");
    dlg.expect(kSaved);
    // The second window still succeeds: rewriting the same content under new line ids does not
    // count as a change.
    ASSERT_TRUE(slip::SpeedButton5Click(b->ctx));
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "変更");
    // Its own save is what it expects to find next time.
    b->data.NAME1 = QStringLiteral("再変更");
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(b->ctx));
    dlg.expect(QStringLiteral("請求№ [ 1 ] 再変更\r\n\r\nの『 売上げ伝票 』を削除します。")).expect(QStringLiteral("削除しました。"));
    ASSERT_TRUE(slip::SpeedButton44Click(b->ctx));
    EXPECT_EQ(count("seq1"), 1);
    // The first window still shows the slip as it saved it: gone now.
    dlg.expect(QStringLiteral("請求№ [ 1 ] 元\r\n\r\nの『 売上げ伝票 』を削除します。")).expect(kDeleted);
    // The first window still holds the slip it saved before, which has since been deleted, so the
    // deleted notice stops it.
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
}

TEST_F(SlipStoreTest, DeletingANewSlipsNumberLeavesASlipSavedThereMeanwhile) {
    auto b = other();
    ScriptedDialogs dlg;
    // The blank slip shows number 1, which the other window then uses for its own saved slip.
    slip::SpeedButton11Click(c(), false);
    storeSlip(*b, QStringLiteral("他"), 1);
    d().NAME1 = QStringLiteral("新");
    dlg.expect(QStringLiteral("請求№ [ 1 ] 新\r\n\r\nの『 売上げ伝票 』を削除します。")).expect(kChanged);
    // Deleting the unsaved slip's number must not remove the slip stored there meanwhile; the
    // changed notice stops it.
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "他");
}

// A number changed by a save is reserved for that slip: the next press saves under it even
// when other installations have saved new slips in between.
TEST_F(SlipStoreTest, ANumberChangedOnceIsKeptForTheSlip) {
    auto b = other();
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("遅い"), day(2011, 5, 1));
    storeSlip(*b, QStringLiteral("速い1"), 1);
    dlg.expect(kNumberError);
    // The other window took number 1, so this slip moves to 2.
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(d().Bangou, "2");
    storeSlip(*b, QStringLiteral("速い2"), 1);
    storeSlip(*b, QStringLiteral("速い3"), 1);
    dlg.expect(kSaved);
    // The two later saves in the other window took 3 and 4, and this press still saves under the
    // kept number 2.
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(scalar("SELECT group_concat(num || name1, ',') FROM (SELECT num, name1 FROM seq1 ORDER BY num)"),
              "1速い1,2遅い,3速い2,4速い3");
    // Four slips stored under 1 to 4 leave the counter at 5.
    EXPECT_EQ(nextNumber(), 5);
    // A number stays given out when its slip is cleared: the blank slip shows the next one.
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("取消"), day(2011, 5, 1));
    storeSlip(*b, QStringLiteral("速い4"), 1);
    dlg.expect(kNumberError);
    // Refused again and moved to 6; clearing the slip below does not hand 6 back.
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(d().Bangou, "6");
    slip::SpeedButton11Click(c(), false);
    EXPECT_EQ(d().Bangou, "7");
}

TEST_F(SlipStoreTest, ConversionModeTakesTheCountersNumberWithoutRefusal) {
    auto b = other();
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    // Conversion mode: the save below shows no message at all, neither the refusal nor the saved
    // notice.
    d().HENKAN_MODE = true;
    win->header(QStringLiteral("変換"), day(2011, 5, 1));
    storeSlip(*b, QStringLiteral("他"), 1);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));  // no message at all
    // The other window took 1, so this save takes the counter's 2 at once, with no refusal.
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=2"), "変換");
}

TEST_F(SlipStoreTest, APastedNulNeverReachesTheDatabase) {
    // A NUL character in the middle of pasted text.
    const QChar nul(u'\0');
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("nul") + nul + QStringLiteral("inside"), day(2011, 5, 1));
    win->line(1, QStringLiteral("品") + nul + QStringLiteral("名"), QStringLiteral("1"), QStringLiteral("10"));
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    // The stored name is the nine characters of the two parts joined, so the NUL is removed rather
    // than cutting the text short at it.
    EXPECT_EQ(scalar("SELECT length(name1) || ':' || name1 FROM seq1"), "9:nulinside");
    // The LIKE match shows that no hidden character sits at the end of the stored name.
    EXPECT_EQ(scalar("SELECT num FROM seq1 WHERE name1 LIKE '%inside'"), "1");
    // The NUL in the item name is removed too, leaving two characters.
    EXPECT_EQ(scalar("SELECT length(hinmei) || ':' || hinmei FROM seq2"), "2:品名");
}

// ---------------------------------------------------------------- period

TEST(SlipPeriod, PeriodStartFromTheClosingDay) {
    // Each case gives the fiscal start and the closing-day text; periodStart returns that day in
    // the month before the start, or the start itself for 31 or an empty text. A day past the end
    // of that month is cut to its last day: 30 gives Feb 28 in 2011 and 29 gives Feb 29 in 2012.
    // The texts 0, 32, 1.5 and x give no date.
    struct Case {
        qint64 kaisi;
        const char* simebi;
        std::optional<qint64> start;
    } cases[] = {
        {day(2011, 4, 1), "20", day(2011, 3, 20)},
        {day(2011, 4, 1), "31", day(2011, 4, 1)},
        {day(2011, 4, 1), "", day(2011, 4, 1)},
        {day(2011, 4, 1), "1", day(2011, 3, 1)},
        {day(2011, 1, 1), "25", day(2010, 12, 25)},
        {day(2011, 3, 1), "30", day(2011, 2, 28)},
        {day(2012, 3, 1), "29", day(2012, 2, 29)},
        {day(2011, 4, 1), "0", std::nullopt},
        {day(2011, 4, 1), "32", std::nullopt},
        {day(2011, 4, 1), "1.5", std::nullopt},
        {day(2011, 4, 1), "x", std::nullopt},
    };
    for (const Case& cs : cases) {
        // The closing-day text is streamed so a failing case can be told apart.
        EXPECT_EQ(slip::periodStart(cs.kaisi, QString::fromUtf8(cs.simebi)), cs.start) << cs.simebi;
    }
}

TEST_F(SlipStoreTest, PeriodCheckAdmitsTheClosingDayBeforeTheFiscalStart) {
    // With the fiscal start on Apr 1 and closing day 20, the period starts on Mar 20.
    setKaisi(day(2011, 4, 1));
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    // Mar 19 falls one day before the period start, so the save is refused.
    win->header(QStringLiteral("締め20日"), day(2011, 3, 19));
    d().SIMEBI = QStringLiteral("20");
    dlg.expect(QStringLiteral("今期より前のデータは登録できません。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // The refusal beeps once, writes nothing and leaves no lock folder.
    EXPECT_EQ(win->beeps, 1);
    EXPECT_EQ(count("seq1"), 0);
    EXPECT_FALSE(lockFolderExists());

    // Mar 20 is the first day admitted.
    d().DTP1 = day(2011, 3, 20);
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton5Click(c()));
    // The save read the fiscal start into KAISI_DATE.
    EXPECT_EQ(d().KAISI_DATE, day(2011, 4, 1));
}

TEST_F(SlipStoreTest, AWalkInCustomerIsCheckedAgainstTheFiscalStartItself) {
    setKaisi(day(2011, 4, 1));
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    d().NAME1 = QStringLiteral("通りがかり");
    // A typed name has no customer and so no closing day, and the check uses the fiscal start
    // itself: Mar 31 is refused and Apr 1 is admitted.
    d().DTP1 = day(2011, 3, 31);
    dlg.expect(QStringLiteral("今期より前のデータは登録できません。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // The sundry customer code is set even when the save is then refused.
    EXPECT_EQ(d().KCODE, "999");
    d().DTP1 = day(2011, 4, 1);
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(scalar("SELECT kcode FROM seq1"), "999");
    EXPECT_EQ(scalar("SELECT name1 FROM seq1"), "通りがかり");
}

TEST_F(SlipStoreTest, AClosingDayThatNamesNoDayStopsTheSave) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("A"), day(2011, 5, 1));
    // A closing day of 0 gives no date, so the save stops with a message that names the day.
    d().SIMEBI = QStringLiteral("0");
    dlg.expect(QStringLiteral("締め日 [ 0 ] が正しくありません。\r\n\r\n登録ができません。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(count("seq1"), 0);
}

TEST_F(SlipStoreTest, ConversionModeSkipsThePeriodCheckAndTheNotice) {
    setKaisi(day(2011, 4, 1));
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    // A date two years before the fiscal start is stored, because conversion mode skips the period
    // check.
    win->header(QStringLiteral("旧"), day(2009, 1, 1));
    d().HENKAN_MODE = true;
    // No dialog is queued, so the save notice is skipped too.
    EXPECT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(count("seq1"), 1);
}

// ---------------------------------------------------------------- refusals

TEST_F(SlipStoreTest, RefusalsComeInTheOrderOfTheChecks) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    // A blank slip with no customer name fails the first check.
    dlg.expect(QStringLiteral("顧客名が未入力です。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));

    win->header(QStringLiteral("A"), day(2011, 5, 1));
    d().KCODE.clear();
    dlg.expect(QStringLiteral("顧客コードがありません。"));
    // QTOUROKU is called directly so each later check can be reached in turn.
    EXPECT_FALSE(slip::QTOUROKU(c(), d().Bangou));

    d().KCODE = QStringLiteral("999");
    // A negative number is refused with no message at all.
    EXPECT_FALSE(slip::QTOUROKU(c(), QStringLiteral("-3")));  // silently

    dlg.expect(QStringLiteral("請求№ががありません。\r\n\r\n先に請求№の新規登録を行ってください。"));
    // An empty number asks for a new number to be made first.
    EXPECT_FALSE(slip::QTOUROKU(c(), QString()));

    // With no fiscal-year row both the fiscal-year message and the start-date message appear.
    run("DELETE FROM kaisi_date");
    dlg.expect(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n「設定」の会計年度設定を確認してください。"));
    dlg.expect(QStringLiteral("開始日付を取得できませんでした。\r\n\r\n登録ができません。"));
    EXPECT_FALSE(slip::QTOUROKU(c(), d().Bangou));
    setKaisi(0);

    // A lock another installation took a moment ago.
    testsupport::makeYoungLock(folder.file(QStringLiteral("__BUSY__")));
    dlg.expect(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // The lock belongs to someone else, so it stays, and BUSY_HELD shows that this window never
    // held it.
    EXPECT_TRUE(lockFolderExists());  // not ours: left alone
    EXPECT_FALSE(d().BUSY_HELD);
    EXPECT_EQ(count("seq1"), 0);
    // A timed-out save hands out no number: the counter still reads 1 and the slip is still new.
    EXPECT_EQ(nextNumber(), 1);
    EXPECT_TRUE(d().SINKI_FLG);
}

TEST_F(SlipStoreTest, TypedCustomerUnderLumpSumTaxationIsOfferedTheSundryCustomer) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    d().NAME1 = QStringLiteral("手入力");
    d().DTP1 = day(2011, 5, 1);
    // Lump-sum taxation with a typed customer: the sundry customer only takes taxation per slip.
    d().IKKATU = 1;
    const QString offer = QStringLiteral("『 諸口 』に登録しますか？\r\n\r\n『 諸口 』の場合『 課税方法 』は『 伝票毎課税 』です。"
                                         "\r\n\r\n変更して登録しますか？");
    // Answering 7 (no) stops the save and changes neither KCODE nor IKKATU.
    dlg.expect(offer, 7);
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(d().KCODE, "");
    EXPECT_EQ(d().IKKATU, 1);

    // Answering 6 (yes) switches to taxation per slip (IKKATU 0), so the header stores an empty
    // ikatu under code 999.
    dlg.expect(offer, 6);
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(d().IKKATU, 0);
    EXPECT_EQ(scalar("SELECT ikatu FROM seq1"), "");
    EXPECT_EQ(scalar("SELECT kcode FROM seq1"), "999");
}

TEST_F(SlipStoreTest, MissingSundryCustomerStopsTheSave) {
    // Without the sundry customer row a typed name has nowhere to go.
    run("DELETE FROM kokyaku WHERE kcode=999");
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    d().NAME1 = QStringLiteral("手入力");
    dlg.expect(QStringLiteral("『 諸口 』が見つかりませんでした。"));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // KCODE is set to 999 before the lookup fails, and nothing is stored.
    EXPECT_EQ(d().KCODE, "999");
    EXPECT_EQ(count("seq1"), 0);
}

// ---------------------------------------------------------------- failures inside the transaction

TEST_F(SlipStoreTest, AFailingLineInsertRollsBackEverything) {
    run("CREATE TRIGGER refuse_line BEFORE INSERT ON seq2 WHEN NEW.gyo = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("A"), day(2011, 5, 1));
    win->line(1, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    win->line(2, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"));
    d().EDIT_FLG = true;
    // The SQL error comes first, then the message naming the failed step (003), then kR202.
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("登録できませんでした。(003)"));
    dlg.expect(kR202);
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(count("seq1"), 0);
    EXPECT_EQ(count("seq2"), 0);
    // The number is not handed out, since the counter moves only with a committed save.
    EXPECT_EQ(nextNumber(), 1);
    EXPECT_TRUE(d().SINKI_FLG);
    // The edit mark stays set, so the unsaved screen is still flagged as changed.
    EXPECT_TRUE(d().EDIT_FLG);
    EXPECT_FALSE(d().BUSY_HELD);
    EXPECT_FALSE(lockFolderExists());
    EXPECT_FALSE(win->db.inTransaction());
}

TEST_F(SlipStoreTest, AFailedResaveLeavesTheStoredSlipAsItWas) {
    storeSlip(*win, QStringLiteral("元"), 2);
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), slip::ReadMode::ByNumber, QStringLiteral("1"), true));
    slip::SEQ2_TO_SG1(c(), 1);
    // The trigger is added after the read, so the re-save fails once the old lines have been
    // replaced.
    run("CREATE TRIGGER refuse_line BEFORE INSERT ON seq2 WHEN NEW.gyo = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    d().NAME1 = QStringLiteral("変更");
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("登録できませんでした。(003)"));
    dlg.expect(kR202);
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // The rollback restores the old header and both old lines.
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "元");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=1"), "2");
}

TEST_F(SlipStoreTest, AFailingHeaderInsertIsReportedWithItsStep) {
    // Every header insert aborts, so the step named is ER001 and no line step is reached.
    run("CREATE TRIGGER refuse_head BEFORE INSERT ON seq1 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("A"), day(2011, 5, 1));
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("登録できませんでした。(ER001)"));
    dlg.expect(kR202);
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_EQ(nextNumber(), 1);
}

TEST_F(SlipStoreTest, AFailedCommitIsNeverReportedAsSuccess) {
    // A deferred foreign key makes COMMIT itself fail.
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    run("CREATE TABLE child (pid integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    // Each header insert adds a child row that points at a parent id no row has.
    run("CREATE TRIGGER orphan AFTER INSERT ON seq1 BEGIN INSERT INTO child VALUES (42); END");
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("A"), day(2011, 5, 1));
    win->line(1, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(kR202);
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    EXPECT_FALSE(win->db.inTransaction());
    EXPECT_EQ(count("seq1"), 0);
    EXPECT_EQ(count("seq2"), 0);
    // The trigger's child row goes with the rollback as well.
    EXPECT_EQ(count("child"), 0);
    EXPECT_EQ(nextNumber(), 1);
    EXPECT_TRUE(d().SINKI_FLG);
    EXPECT_FALSE(lockFolderExists());
}

// Every message of a failed write comes after the rollback and the release of the save lock:
// a message box must never keep other installations from the database or the lock.

TEST_F(SlipStoreTest, AFailedCommitIsReportedOnlyAfterRollbackAndLockRelease) {
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    run("CREATE TABLE child (pid integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    run("CREATE TRIGGER orphan AFTER INSERT ON seq1 BEGIN INSERT INTO child VALUES (42); END");
    {
        // A script with nothing queued, so the blank slip may show no dialog.
        ScriptedDialogs none;
        slip::SpeedButton11Click(c(), false);
    }
    win->header(QStringLiteral("A"), day(2011, 5, 1));
    // Records every message shown together with the transaction and lock state at that moment.
    StateRecorder rec(win->db, folder.file(QStringLiteral("__BUSY__")));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // No step message here: the commit fails after every step has already succeeded.
    EXPECT_EQ(rec.messages(), QStringList({QStringLiteral("SQL Error(002)"), kR202}));
    // Checks the states recorded with the messages: none may have come while the transaction or
    // the lock was held.
    rec.expectAllFree();
    EXPECT_EQ(count("seq1"), 0);
}

TEST_F(SlipStoreTest, AFailedBeginIsReportedOnlyAfterTheLockIsReleased) {
    {
        ScriptedDialogs none;
        slip::SpeedButton11Click(c(), false);
    }
    win->header(QStringLiteral("A"), day(2011, 5, 1));
    // Another installation is writing; this connection waits for it only briefly.
    auto b = other();
    // The other connection holds the write lock, so this save cannot begin its transaction.
    ASSERT_TRUE(b->db.exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION")));
    // A zero busy timeout makes SQLite report busy at once; writeWaitMs then limits the save's own
    // waiting to 100 ms.
    sqlite3_busy_timeout(win->db.handle(), 0);
    c().writeWaitMs = 100;
    StateRecorder rec(win->db, folder.file(QStringLiteral("__BUSY__")));
    EXPECT_FALSE(slip::SpeedButton5Click(c()));
    // The cause that kept the save from beginning follows the save's own messages.
    EXPECT_EQ(rec.messages(), QStringList({QStringLiteral("SQL Error(002)\r\n") + kR202 +
                                           QStringLiteral("\r\n\r\n他のパソコンがデータベースに書き込み中のため、"
                                                          "処理できませんでした。\r\nしばらくしてから、もう一度行ってください。")}));
    rec.expectAllFree();
    EXPECT_FALSE(d().BUSY_HELD);
    EXPECT_TRUE(d().SINKI_FLG);
    // Releases the other connection's write lock so the count below can be read.
    ASSERT_TRUE(b->db.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(count("seq1"), 0);
}

TEST_F(SlipStoreTest, AFailedDeleteCommitIsReportedAfterTheRollback) {
    // Slip 1 is stored with one line before the trigger is added, so only the delete meets the
    // failing commit.
    storeSlip(*win, QStringLiteral("山田"), 1);
    run("PRAGMA foreign_keys=ON");
    run("CREATE TABLE parent (id integer PRIMARY KEY)");
    run("CREATE TABLE child (pid integer REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    run("CREATE TRIGGER orphan AFTER DELETE ON seq1 BEGIN INSERT INTO child VALUES (42); END");
    // Number and name are set by hand; the delete question uses exactly these two.
    d().Bangou = QStringLiteral("1");
    d().NAME1 = QStringLiteral("山田");
    StateRecorder rec(win->db, folder.file(QStringLiteral("__BUSY__")));
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
    EXPECT_EQ(rec.messages(), QStringList({QStringLiteral("請求№ [ 1 ] 山田\r\n\r\nの『 売上げ伝票 』を削除します。"),
                                           QStringLiteral("SQL Error(002)"), QStringLiteral("削除できませんでした。")}));
    // The question, then the two error messages; the two after the question must both come outside
    // any transaction.
    ASSERT_EQ(rec.seen.size(), 3);
    EXPECT_FALSE(rec.seen[1].inTransaction);
    EXPECT_FALSE(rec.seen[2].inTransaction);
    // The rollback keeps the header and its line.
    EXPECT_EQ(count("seq1"), 1);
    EXPECT_EQ(count("seq2"), 1);
}

// ---------------------------------------------------------------- loading

TEST_F(SlipStoreTest, LoaderModes) {
    storeSlip(*win, QStringLiteral("一"), 1);
    storeSlip(*win, QStringLiteral("二"), 2);
    storeSlip(*win, QStringLiteral("三"), 3);
    ScriptedDialogs dlg;
    struct Case {
        slip::ReadMode mode;
        const char* number;
        // The number expected in DataRec, where 0 means the read must fail.
        int num;  // 0: nothing read
        // Stepping past either end shows the no-more notice once.
        bool noMore;
    } cases[] = {
        {slip::ReadMode::First, "", 1, false},   {slip::ReadMode::Last, "", 3, false},
        {slip::ReadMode::ByNumber, "2", 2, false}, {slip::ReadMode::Prior, "2", 1, false},
        {slip::ReadMode::Next, "2", 3, false},   {slip::ReadMode::Next, "0", 1, false},
        {slip::ReadMode::Prior, "1", 0, true},   {slip::ReadMode::Next, "3", 0, true},
        {slip::ReadMode::ByNumber, "9", 0, false}, {slip::ReadMode::ByNumber, "1 OR 1=1", 0, false},
        {slip::ReadMode::ByNumber, "", 0, false},
    };
    for (const Case& cs : cases) {
        // Reset before each read, so a read that fails cannot pass on the previous case's record.
        d().DataRec.num = -1;
        if (cs.noMore) dlg.expect(QStringLiteral("これ以上有りません。"));
        const bool read = slip::GET_SEQ1_READ_Rec(c(), cs.mode, QString::fromUtf8(cs.number), false);
        EXPECT_EQ(read, cs.num != 0) << int(cs.mode) << " " << cs.number;
        if (cs.num) {
            EXPECT_EQ(d().DataRec.num, cs.num) << int(cs.mode) << " " << cs.number;
        }
    }
    // Text modes of the callers.
    EXPECT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QStringLiteral("LAST"), QString(), false));
    EXPECT_EQ(d().DataRec.num, 3);
    EXPECT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("2"), false));
    EXPECT_EQ(d().DataRec.num, 2);
    EXPECT_FALSE(slip::GET_SEQ1_READ_Rec(c(), QString(), QString(), false));
    EXPECT_FALSE(slip::GET_SEQ1_READ_Rec(c(), QStringLiteral("WHERE 1=1"), QStringLiteral("2"), false));
    // Slip 2's two lines give zeinuki 100 + 200 = 300.
    EXPECT_EQ(d().DataRec.zeinuki, Money::fromInt(300));
    EXPECT_EQ(d().DataRec.name1, "二");
}

TEST_F(SlipStoreTest, ShowingASlipFillsTheHeaderTheCustomerAndTheGrid) {
    // The sundry customer gets a closing day of 20, two balances and a start date, all of which
    // the loaded slip must show.
    run("UPDATE kokyaku SET sime=20, kzan=1500, szan=300, kaisi=? WHERE kcode=999", {day(2011, 3, 31)});
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("表示"), day(2011, 6, 1));
    d().IKKATU = 1;
    // Tax mode 2 comes back as HIKAZEI set and SOTOZEI clear.
    d().setZeisyori(2);
    d().ComboBox1 = 2;
    d().HASUU_MODE = 2;
    d().MAIL = QStringLiteral("a@b.jp");
    d().OLD_NUM = QStringLiteral("X1");
    // 2 x 0.5 = 1, the amount expected in column 9 of row 1.
    win->line(1, QStringLiteral("甲"), QStringLiteral("2"), QStringLiteral("0.5"));
    // 3 x 10 = 30, so the loaded total is 1 + 30 = 31.
    win->line(2, QStringLiteral("乙"), QStringLiteral("3"), QStringLiteral("10"));
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));

    // After the save the blank slip shows number 2; the read below replaces it with slip 1.
    slip::SpeedButton11Click(c(), false);
    EXPECT_EQ(d().Bangou, "2");
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("1"), true));
    slip::SEQ2_TO_SG1(c(), 1);
    EXPECT_EQ(d().Bangou, "1");
    EXPECT_EQ(d().DTP1, day(2011, 6, 1));
    EXPECT_EQ(d().NAME1, "表示");
    EXPECT_EQ(d().IKKATU, 1);
    EXPECT_TRUE(d().HIKAZEI);
    EXPECT_FALSE(d().SOTOZEI);
    EXPECT_EQ(d().ComboBox1, 2);
    EXPECT_EQ(d().HASUU_MODE, 2);
    EXPECT_EQ(d().MAIL, "a@b.jp");
    EXPECT_EQ(d().OLD_NUM, "X1");
    EXPECT_EQ(d().SIMEBI, "20");
    EXPECT_EQ(d().KZAN, "1500");
    EXPECT_EQ(d().SZAN, "300");
    EXPECT_EQ(d().KAISIBI, "2011/03/31");
    EXPECT_EQ(d().DTP5, day(2011, 3, 31));
    EXPECT_EQ(g().cell(2, 1), "甲");
    EXPECT_EQ(g().cell(7, 1), "0.5");
    EXPECT_EQ(g().cell(9, 1), "1");
    EXPECT_EQ(g().cell(2, 2), "乙");
    EXPECT_EQ(g().cell(0, 2), "2");
    // A loaded slip's grid has the blank slip's rows plus one per line, and the row numbers in
    // column 0 run up to 32.
    EXPECT_EQ(g().RowCount(), 33);  // the blank slip's 31 rows + one per line
    EXPECT_EQ(g().cell(0, 32), "32");
    EXPECT_EQ(g().Row(), 1);
    EXPECT_EQ(d().SUM_ZEINUKI, Money::fromInt(31));
    EXPECT_FALSE(d().SINKI_FLG);
    EXPECT_FALSE(d().EDIT_FLG);
}

TEST_F(SlipStoreTest, LineLoaderSkipsDeletedLinesAndEmptiesStoredZeros) {
    run("INSERT INTO seq1 (num, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, name1) "
        "VALUES (7, 40700, 0, 0, 0, 0, 0, 0, 0, 999, 'z')");
    // A line with del empty, whose stored zeros should come back as empty cells.
    run("INSERT INTO seq2 VALUES (1, 7, 1, '', 999, 40700, '', '甲', '', '', 0, '', 0, 0, 0, 0, '')");
    // A line marked deleted, which the loader skips.
    run("INSERT INTO seq2 VALUES (2, 7, 2, 'x', 999, 40700, '', '消', '', '', 1, '', 5, 0, 5, 0, '')");
    // A line with del NULL is shown, and it takes grid row 2 because the deleted line was skipped.
    run("INSERT INTO seq2 VALUES (3, 7, 3, NULL, 999, 40700, 'A', '乙', '1', 'M', 2, '個', 10, 0, 20, 0, '')");
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("7"), true));
    slip::SEQ2_TO_SG1(c(), 7);
    EXPECT_EQ(g().cell(2, 1), "甲");
    for (int col : {5, 7, 8, 9, 10}) EXPECT_EQ(g().cell(col, 1), "") << col;
    EXPECT_EQ(g().cell(0, 2), "2");
    EXPECT_EQ(g().cell(1, 2), "A");
    EXPECT_EQ(g().cell(2, 2), "乙");
    EXPECT_EQ(g().cell(3, 2), "1");
    EXPECT_EQ(g().cell(4, 2), "M");
    EXPECT_EQ(g().cell(5, 2), "2");
    EXPECT_EQ(g().cell(6, 2), "個");
    EXPECT_EQ(g().cell(7, 2), "10");
    // Only two lines are shown, so row 3 stays empty.
    EXPECT_EQ(g().cell(2, 3), "");
    EXPECT_EQ(g().RowCount(), 33);
}

TEST_F(SlipStoreTest, ASlipWhoseCustomerIsGoneStillLoads) {
    storeSlip(*win, QStringLiteral("客無し"), 1);
    run("DELETE FROM kokyaku WHERE kcode=999");
    ScriptedDialogs dlg;
    // With its customer gone, the slip shows both messages yet still loads, and the closing day
    // stays empty.
    dlg.expect(QStringLiteral("顧客データが取得できませんでした。"));
    dlg.expect(QStringLiteral("Read Error(102)"));
    EXPECT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("1"), true));
    EXPECT_EQ(d().NAME1, "客無し");
    EXPECT_EQ(d().SIMEBI, "");
}

TEST_F(SlipStoreTest, AnUnreadableCustomerIsReportedByTheReaderFirst) {
    storeSlip(*win, QStringLiteral("客"), 1);
    run("UPDATE kokyaku SET sime='x' WHERE kcode=999");
    ScriptedDialogs dlg;
    // A closing day that is not a number is reported by the customer reader first, followed by the
    // same two messages.
    dlg.expect(QStringLiteral("Read Error(178)"));
    dlg.expect(QStringLiteral("顧客データが取得できませんでした。"));
    dlg.expect(QStringLiteral("Read Error(102)"));
    EXPECT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("1"), true));
}

TEST_F(SlipStoreTest, AnUnreadableHeaderIsAReadError) {
    // A date that is not a number makes the header unreadable, so the read fails with error 102.
    run("INSERT INTO seq1 (num, date, hasuu, zeisyori, kcode) VALUES (3, 'abc', 0, 0, 999)");
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("Read Error(102)"));
    EXPECT_FALSE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("3"), true));
}

// ---------------------------------------------------------------- blank slip

TEST_F(SlipStoreTest, BlankSlipClearsTheHeaderAndShowsTheNextNumber) {
    storeSlip(*win, QStringLiteral("A"), 2);
    ScriptedDialogs dlg;
    // The hooks set the blank grid to 40 rows and count the scrolls to the top.
    win->ctx.hooks.blankRowCount = [] { return 40; };
    int scrolled = 0;
    win->ctx.hooks.scrollGridTop = [&] { ++scrolled; };
    d().MAIL = QStringLiteral("x@y");
    d().IKKATU = 1;
    d().setZeisyori(1);
    d().ComboBox1 = 2;
    d().HASUU_MODE = 2;
    d().SIMEBI = QStringLiteral("20");
    d().KEISYOU = QStringLiteral("御中");
    // Answering 7 (no) leaves the slip on screen.
    dlg.expect(QStringLiteral("白紙に戻します。"), 7);
    EXPECT_FALSE(slip::SpeedButton11Click(c(), true));
    EXPECT_EQ(d().NAME1, "A");

    // The header no longer matches the stored slip: the save is offered first.
    dlg.expect(QStringLiteral("白紙に戻します。"), 6);
    dlg.expect(QStringLiteral("変更を登録しますか？"), 7);
    EXPECT_TRUE(slip::SpeedButton11Click(c(), true));
    EXPECT_EQ(d().NAME1, "");
    EXPECT_EQ(d().KCODE, "");
    EXPECT_EQ(d().SIMEBI, "");
    // Every other header field goes back to its blank value, but the honorific keeps what was set.
    EXPECT_EQ(d().KEISYOU, "御中");  // the honorific stays
    EXPECT_EQ(d().MAIL, slip::kMailPlaceholder);
    EXPECT_EQ(d().IKKATU, 0);
    EXPECT_TRUE(d().SOTOZEI);
    EXPECT_EQ(d().ComboBox1, 0);
    EXPECT_EQ(d().HASUU_MODE, 0);
    EXPECT_EQ(d().DTP1, daynum::today());
    EXPECT_EQ(d().KAISIBI, daynum::format(daynum::today()));
    // The next number comes from the counter, which the one stored slip moved to 2.
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_TRUE(d().SINKI_FLG);
    EXPECT_FALSE(d().EDIT_FLG);
    EXPECT_EQ(g().RowCount(), 40);
    EXPECT_EQ(g().cell(2, 1), "");
    // The last of the 40 rows is numbered 39, as numbering starts at row 1.
    EXPECT_EQ(g().cell(0, 39), "39");
    EXPECT_EQ(g().Row(), 1);
    // The cursor lands on row 1, column 2, and the grid scrolls to the top once.
    EXPECT_EQ(g().Col(), 2);
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(d().SUM_GOUKEI, Money());
}

TEST_F(SlipStoreTest, BlankSlipWithoutANumberSaysSo) {
    // Without the counter table no number can be read.
    run("DROP TABLE seq_bangou");
    ScriptedDialogs dlg;
    d().EDIT_FLG = true;
    dlg.expect(QStringLiteral("新規伝票№が取得できませんでした。"));
    slip::SpeedButton11Click(c(), false);
    // The number box stays empty and the edit mark is left set.
    EXPECT_EQ(d().Bangou, "");
    EXPECT_TRUE(d().EDIT_FLG);
}

TEST_F(SlipStoreTest, BlankSlipOffersToSaveUnsavedChanges) {
    ScriptedDialogs dlg;
    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("未保存"), day(2011, 5, 1));
    d().EDIT_FLG = true;
    // The reset is accepted, then the save is accepted, so the slip is stored before the screen
    // clears.
    dlg.expect(QStringLiteral("白紙に戻します。"));
    dlg.expect(QStringLiteral("変更を登録しますか？"));
    dlg.expect(kSaved);
    EXPECT_TRUE(slip::SpeedButton11Click(c(), true));
    EXPECT_EQ(scalar("SELECT name1 FROM seq1 WHERE num=1"), "未保存");
    EXPECT_EQ(d().NAME1, "");

    // A save that is refused keeps the slip on screen.
    d().EDIT_FLG = true;
    d().KCODE = QStringLiteral("999");
    dlg.expect(QStringLiteral("白紙に戻します。"));
    dlg.expect(QStringLiteral("変更を登録しますか？"));
    dlg.expect(QStringLiteral("顧客名が未入力です。"));
    EXPECT_FALSE(slip::SpeedButton11Click(c(), true));
    EXPECT_EQ(d().KCODE, "999");
    EXPECT_TRUE(d().EDIT_FLG);
}

// ---------------------------------------------------------------- delete

TEST_F(SlipStoreTest, DeleteRemovesHeaderAndLinesAndShowsABlankSlip) {
    storeSlip(*win, QStringLiteral("山田"), 2);
    storeSlip(*win, QStringLiteral("鈴木"), 1);
    ScriptedDialogs dlg;
    ASSERT_TRUE(slip::GET_SEQ1_READ_Rec(c(), QString(), QStringLiteral("1"), true));
    slip::SEQ2_TO_SG1(c(), 1);
    int closed = 0;
    // Both hooks count into the same variable, so a delete that closes both windows adds 2.
    win->ctx.hooks.closeSalesList = [&] { ++closed; };
    win->ctx.hooks.closeHistoryWindow = [&] { ++closed; };
    const QString question = QStringLiteral("請求№ [ 1 ] 山田\r\n\r\nの『 売上げ伝票 』を削除します。");
    // Answering 7 (no) keeps both slips.
    dlg.expect(question, 7);
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
    EXPECT_EQ(count("seq1"), 2);

    dlg.expect(question, 6);
    dlg.expect(QStringLiteral("削除しました。"));
    EXPECT_TRUE(slip::SpeedButton44Click(c()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq1 WHERE num=1"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=1"), "0");
    // Slip 2's line is untouched.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM seq2 WHERE num=2"), "1");
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(d().NAME1, "");
    // The blank slip after the delete shows the counter's 3, not the freed 1.
    EXPECT_EQ(d().Bangou, "3");
    EXPECT_TRUE(d().SINKI_FLG);
    EXPECT_FALSE(win->db.inTransaction());

    // A number that was never stored deletes fine; no number does nothing.
    d().NAME1 = QStringLiteral("新");
    dlg.expect(QStringLiteral("請求№ [ 3 ] 新\r\n\r\nの『 売上げ伝票 』を削除します。"));
    dlg.expect(QStringLiteral("削除しました。"));
    EXPECT_TRUE(slip::SpeedButton44Click(c()));
    // An empty number or 0 returns false without any dialog.
    d().Bangou.clear();
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
    d().Bangou = QStringLiteral("0");
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
}

TEST_F(SlipStoreTest, AFailedDeleteLeavesTheSlip) {
    storeSlip(*win, QStringLiteral("山田"), 2);
    // Every delete of a line aborts, so the delete must roll back and keep the header too.
    run("CREATE TRIGGER keep_lines BEFORE DELETE ON seq2 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    ScriptedDialogs dlg;
    d().Bangou = QStringLiteral("1");
    d().NAME1 = QStringLiteral("山田");
    dlg.expect(QStringLiteral("請求№ [ 1 ] 山田\r\n\r\nの『 売上げ伝票 』を削除します。"));
    // The SQL error comes first, then the delete failure, with no transaction left open.
    dlg.expect(QStringLiteral("SQL Error(002)"));
    dlg.expect(QStringLiteral("削除できませんでした。"));
    EXPECT_FALSE(slip::SpeedButton44Click(c()));
    EXPECT_EQ(count("seq1"), 1);
    EXPECT_EQ(count("seq2"), 2);
    EXPECT_FALSE(win->db.inTransaction());
}

// ---------------------------------------------------------------- fiscal year

TEST_F(SlipStoreTest, FiscalYearReaders) {
    ScriptedDialogs dlg;
    setKaisi(day(2011, 4, 1));
    // The public readers return the fiscal start as a day number, and GET_KAISI_DATE stores it in
    // KAISI_DATE.
    EXPECT_EQ(slip::GET_KAISI_DATE_PUBLIC(win->gw), day(2011, 4, 1));
    EXPECT_EQ(slip::CALL_KAISI_DATE(win->gw), day(2011, 4, 1));
    EXPECT_TRUE(slip::GET_KAISI_DATE(c()));
    EXPECT_EQ(d().KAISI_DATE, day(2011, 4, 1));
    run("DELETE FROM kaisi_date");
    // With no fiscal-year row the public reader returns 0 without a message, while GET_KAISI_DATE
    // shows the message and returns false.
    EXPECT_EQ(slip::GET_KAISI_DATE_PUBLIC(win->gw), 0);
    dlg.expect(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n「設定」の会計年度設定を確認してください。"));
    EXPECT_FALSE(slip::GET_KAISI_DATE(c()));
}

TEST(SlipMarks, MarkAccessors) {
    slip::SlipData d;
    d.SINKI_FLG = false;
    // SET_SINKI_FLG sets the new mark and returns true; CALL_SINKI clears it.
    EXPECT_TRUE(slip::SET_SINKI_FLG(d));
    EXPECT_TRUE(d.SINKI_FLG);
    slip::CALL_SINKI(d);
    EXPECT_FALSE(d.SINKI_FLG);
    // CALL_EDIT reads the edit mark, and SET_EDIT sets it and returns true.
    EXPECT_FALSE(slip::CALL_EDIT(d));
    EXPECT_TRUE(slip::SET_EDIT(d));
    EXPECT_TRUE(slip::CALL_EDIT(d));
}
