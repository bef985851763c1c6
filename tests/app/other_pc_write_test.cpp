// Writes from the real windows while another PC holds the database's write lock beyond the
// write's wait: each says its own notices in their order and then the other PC's write, once,
// in one dialog, shown after its rollback; nothing in the book changes.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "receivables/nyukin_window.h"
#include "receivables/payment_store.h"
#include "scripted_dialogs.h"
#include "payment_window_fixture.h"
#include "slip_window_fixture.h"
#include "write_holder.h"

using apptest::click;
using testsupport::HeldLock;
using testsupport::ScriptedDialogs;

namespace {

const QString kBusy = QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                                     "しばらくしてから、もう一度行ってください。");
const QString kHeldChild = QStringLiteral("OtherPcWriteChild.HoldUntilReleased");
constexpr int kShortWaitMs = 300;

QString scalar(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(h, 5000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    QString v = QStringLiteral("<none>");
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// What the book holds of slips, customers, payments and their numbers.
QString book(const QString& db) {
    return scalar(db,
                  "SELECT (SELECT COUNT(*) FROM seq1) || '/' || (SELECT COUNT(*) FROM seq2) || '/' || "
                  "(SELECT group_concat(kcode) FROM kokyaku) || '/' || (SELECT COUNT(*) FROM newkin) || '/' || "
                  "(SELECT MAX(id) FROM seq_bangou) || '/' || (SELECT MAX(id) FROM kokyaku_bangou) || '/' || "
                  "(SELECT MAX(id) FROM newkin_bangou)");
}

// The slip window with a fiscal year from April 2024, one slip of 山田商店 and one payment of
// the sundry customer stored, its writes waiting a short time.
struct Book {
    apptest::SlipWindow f;
    QString db = f.w->CALL_DB_PATH();
    Book() {
        TZEPHARO& w = *f.w;
        EXPECT_EQ(w.gateway().SQL_EXE(QStringLiteral("UPDATE kaisi_date SET date=?"), {daynum::fromDate(QDate(2024, 4, 1))}), 1);
        EXPECT_EQ(w.gateway().SQL_EXE(QStringLiteral("INSERT INTO newkin VALUES(?,?,?,?,?,?,?,?,?,?)"),
                                      {1, QString(), 999, QStringLiteral("諸口"), daynum::fromDate(QDate(2024, 5, 7)),
                                       QStringLiteral("5000"), 0, QStringLiteral("現　　金"), 0, QString()}),
                  1);
        EXPECT_EQ(w.gateway().SQL_EXE(QStringLiteral("INSERT INTO newkin_bangou VALUES(null, 'dummy')")), 1);
        w.NAME1->setText(QStringLiteral("山田商店"));
        w.SG1->setCell(2, 1, QStringLiteral("ボルト"));
        w.SG1->setCell(5, 1, "1");
        w.SG1->setCell(7, 1, "100");
        w.EDIT_FLG = true;
        ScriptedDialogs d;
        d.expect(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
        w.saveSlip();
        w.slipCtx.writeWaitMs = kShortWaitMs;
    }
};

// The notices among the dialogs shown (a question has a second button).
QStringList notices(const ScriptedDialogs& d) {
    QStringList n;
    for (const dialogs::Request& r : d.shown())
        if (r.button2.isEmpty()) n << r.message;
    return n;
}

}  // namespace

// Runs only inside a child process started by the tests below: the other PC.
TEST(OtherPcWriteChild, HoldUntilReleased) {
    if (!testsupport::holdUntilReleased(1000)) GTEST_SKIP() << "started by the OtherPcWrite tests";
}

TEST(OtherPcWrite, ASlipDeleteAndACustomerRegistrationNameTheOtherPcOnceAfterTheirNotices) {
    Book b;
    TZEPHARO& w = *b.f.w;
    ASSERT_EQ(w.Bangou->text(), "1");
    const QString before = book(b.db);
    HeldLock other(kHeldChild, b.db, HeldLock::Write);
    ASSERT_TRUE(other.held());
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("請求№ [ 1 ] 山田商店\r\n\r\nの『 売上げ伝票 』を削除します。"), 6)
            .expect(QStringLiteral("SQL Error(002)\r\n削除できませんでした。\r\n\r\n") + kBusy);
        click(w.speedButton(QStringLiteral("SpeedButton44")));  // 削除
        EXPECT_EQ(d.shown().size(), 2);
    }
    // 顧客登録 of a new customer: the registration's notice, the command's and the cause.
    w.KCODE->clear();
    w.NAME1->setText(QStringLiteral("新しい顧客"));
    {
        ScriptedDialogs d;
        d.allowAll(6);
        click(w.speedButton(QStringLiteral("SpeedButton50")));
        EXPECT_EQ(notices(d), QStringList{QStringLiteral("SQL Error(002)\r\n登録できませんでした。\r\n\r\n") + kBusy});
    }
    other.release();
    EXPECT_EQ(book(b.db), before);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(b.db).absolutePath() + QStringLiteral("/__BUSY__")));
    w.EDIT_FLG = false;
}

TEST(OtherPcWrite, APaymentsSaveAndDeleteNameTheOtherPcOnceAfterTheirNotices) {
    Book b;
    TZEPHARO& w = *b.f.w;
    TNYUKIN* pay = apptest::openPayments(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(pay);
    pay->ctx.writeWaitMs = kShortWaitMs;
    ASSERT_EQ(pay->SG1->cell(receivables::ncol::Num, 2), "1");
    const QString before = book(b.db);
    HeldLock other(kHeldChild, b.db, HeldLock::Write);
    ASSERT_TRUE(other.held());
    pay->SG1->setCurrent(2, 2);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 1 ]のデータを削除します。"), 6)
            .expect(QStringLiteral("削除できませんでした。\r\n\r\n") + kBusy);
        QTest::keyClick(pay->windowHandle(), Qt::Key_F9);  // 行削除
        EXPECT_EQ(d.shown().size(), 2);
    }
    EXPECT_EQ(pay->SG1->cell(receivables::ncol::Num, 2), "1");
    // A new payment in the next row.
    StringGrid& g = *pay->SG1;
    g.setCell(receivables::ncol::Code, 3, QStringLiteral("999"));
    g.setCell(receivables::ncol::Name, 3, QStringLiteral("諸口"));
    g.setCell(receivables::ncol::Date, 3, QStringLiteral("2024/05/08"));
    g.setCell(receivables::ncol::Amount, 3, QStringLiteral("700"));
    g.setCell(receivables::ncol::Class, 3, QStringLiteral("現　　金"));
    g.setCurrent(2, 3);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("新規データを登録します。"), 6)
            .expect(QStringLiteral("登録できませんでした。\r\n\r\n") + kBusy);
        QTest::keyClick(pay->windowHandle(), Qt::Key_F12);  // 登録
        EXPECT_EQ(d.shown().size(), 2);
    }
    EXPECT_TRUE(g.cell(receivables::ncol::Num, 3).isEmpty());
    other.release();
    EXPECT_EQ(book(b.db), before);
    pay->close();
}
