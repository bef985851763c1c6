// A shared database folder that this PC may only read (a share given read-only): the program
// says so once at the start and stays open for reading; a save says it at once, and a statement
// or receipt number that cannot be written says it in the print run's notice. A delete, a
// customer registration and a payment's delete say their own notices and then the cause, in
// one dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

#include "../print/print_support.h"
#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "full_disk.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "print/receipt/receipt.h"
#include "payment_window_fixture.h"
#include "receivables/nyukin_window.h"
#include "scripted_dialogs.h"
#include "statements/seq_window.h"
#include "statements/statement.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kReadOnly = QStringLiteral("データベースのフォルダが読み取り専用のため、書き込めませんでした。");

void click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(top, control->rect().center()));
    QApplication::processEvents();
}

// The notices among the dialogs shown (a question has a second button).
QStringList notices(const ScriptedDialogs& d) {
    QStringList n;
    for (const dialogs::Request& r : d.shown())
        if (r.button2.isEmpty()) n << r.message;
    return n;
}

qint64 scalar(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// A settings folder whose database lies on a share of its own (a small file system), with one
// stored slip of the customer 1001 in a fiscal year that began on 1 April 2024; the share is
// then made read-only.
class ReadOnlyShare : public ::testing::Test {
protected:
    void SetUp() override {
        if (!share.mounted()) GTEST_SKIP() << share.reason().toStdString();
        ASSERT_TRUE(prepare());
        start();
    }

    testsupport::FullDisk share{8192};
    TempFolder settings;
    QString db() const { return share.file("selvo.qdb"); }

    bool prepare() {
        QFile f(db());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        keyfile::write(settings.path(), "NETWORK.ixi", {{"[NETWORK]=", db()}});
        {
            ScriptedDialogs d;
            d.allowAll(6);
            TZEPHARO w(settings.path());
            EXPECT_FALSE(w.END_FLG);
            for (const char* sql :
                 {"UPDATE kaisi_date SET date=45383",
                  "INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, fax, "
                  "hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) VALUES(1001, '', 'ｱｱｱ', '青木商店', "
                  "'', '', '', '', '様', '', '', '', 0, 0, 31, 0, 1200, 0, '', '', '')",
                  "INSERT INTO kokyaku_bangou VALUES(null, 'dummy')",
                  "INSERT INTO newkin VALUES(1, '', 1001, '青木商店', 45413, '5000', 0, '現　　金', 0, '')",
                  "INSERT INTO newkin_bangou VALUES(null, 'dummy')"})
                EXPECT_EQ(w.gateway().SQL_EXE(QString::fromUtf8(sql)), 1) << sql;
            w.openSettingsWindow = [] {};
            w.FormActivate();
            w.NAME1->setText(QStringLiteral("山田商店"));
            w.SG1->setCell(2, 1, QStringLiteral("ボルト"));
            w.SG1->setCell(5, 1, "1");
            w.SG1->setCell(7, 1, "100");
            w.EDIT_FLG = true;
            w.saveSlip();
            EXPECT_TRUE(d.messages().contains(QStringLiteral("『 売上げ伝票 』 を登録しました。")));
        }
        {
            // The read test of the stored slips, declined once, is not offered again.
            ScriptedDialogs d;
            d.expectAny(7).expect(QStringLiteral("テストは行わない。"), 6);
            TZEPHARO w(settings.path());
            w.openSettingsWindow = [] {};
            w.FormActivate();
        }
        EXPECT_TRUE(share.makeReadOnly());
        return !::testing::Test::HasFailure();
    }

    // The program started on it: the one notice of the start is the read-only one.
    void start() {
        ScriptedDialogs d;
        d.expect(kReadOnly);
        w = std::make_unique<TZEPHARO>(settings.path());
        w->openSettingsWindow = [] {};
        w->FormActivate();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_EQ(d.shown().size(), 1);
        EXPECT_FALSE(w->END_FLG);
        EXPECT_FALSE(w->KIDOU_FLG);
    }

    std::unique_ptr<TZEPHARO> w;
};

}  // namespace

TEST_F(ReadOnlyShare, TheStartSaysItOnceReadingWorksAndASaveSaysItAtOnce) {
    // Stored slips are read as always.
    {
        ScriptedDialogs none;
        click(w->speedButton(QStringLiteral("SpeedButton40")));  // 先頭
    }
    EXPECT_EQ(w->Bangou->text(), "1");
    EXPECT_EQ(w->NAME1->text(), QStringLiteral("山田商店"));

    // A save: the save lock cannot be made in the folder, and that is said without waiting for it.
    w->SG1->setCell(2, 2, QStringLiteral("ナット"));
    w->SG1->setCell(5, 2, "2");
    w->SG1->setCell(7, 2, "30");
    w->EDIT_FLG = true;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("登録できませんでした。\r\n\r\n") + kReadOnly);
        click(w->speedButton(QStringLiteral("SpeedButton5")));
        EXPECT_EQ(d.shown().size(), 1);
    }
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM seq2"), 1);
    EXPECT_EQ(scalar(db(), "SELECT MAX(id) FROM seq_bangou"), 2);
    EXPECT_TRUE(w->EDIT_FLG);
    w->EDIT_FLG = false;
}

TEST_F(ReadOnlyShare, AStatementOrReceiptNumberSaysItInThePrintRun) {    {
        ScriptedDialogs none;
        click(w->speedButton(QStringLiteral("SpeedButton111")));  // 請求
    }
    ASSERT_FALSE(w->SEQ.isNull());
    TSEQ* seq = w->SEQ;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seq));
    seq->core().SEL_MONTH = 4;
    seq->core().SEQ_CALL("1001");
    ASSERT_TRUE(seq->core().complete);

    const QString noNumber = QStringLiteral("明細請求№を取得できませんでした。\r\n\r\n") + kReadOnly;
    printtest::FakePrinterScope fake;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("過去のデータ [ 2024年 04月 ] ですが印刷しますか？"), 6).expect(noNumber);
        click(seq->SpeedButton6);  // 印刷
        EXPECT_EQ(d.shown().size(), 2);
    }
    EXPECT_EQ(fake->jobsBegun, 0);
    {
        const auto savedInput = receipt::setProvisoInput([](const QString&) { return QStringLiteral("品代として"); });
        ScriptedDialogs d;
        d.expectAny(6).expect(noNumber);  // the receipt's own question, then the number
        click(seq->SpeedButton11);  // 領収
        EXPECT_EQ(d.shown().size(), 2);
        receipt::setProvisoInput(savedInput);
    }
    EXPECT_EQ(fake->jobsEnded, 0);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM meisai_bangou"), 1);
    seq->close();
}

TEST_F(ReadOnlyShare, ADeleteOrACustomerRegistrationSaysItsNoticesAndTheCauseInOneDialog) {
    {
        ScriptedDialogs none;
        click(w->speedButton(QStringLiteral("SpeedButton40")));  // 先頭
    }
    ASSERT_EQ(w->Bangou->text(), "1");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("請求№ [ 1 ] 山田商店\r\n\r\nの『 売上げ伝票 』を削除します。"), 6)
            .expect(QStringLiteral("SQL Error(002)\r\n削除できませんでした。\r\n\r\n") + kReadOnly);
        click(w->speedButton(QStringLiteral("SpeedButton44")));  // 削除
        EXPECT_EQ(d.shown().size(), 2);
    }
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM seq1"), 1);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM seq2"), 1);
    EXPECT_EQ(w->Bangou->text(), "1");

    // 顧客登録 of a new customer: the save lock cannot be made; the registration's notice and
    // the command's, in the same words, are said once, with the cause.
    w->KCODE->clear();
    w->NAME1->setText(QStringLiteral("新しい顧客"));
    const qint64 numbers = scalar(db(), "SELECT MAX(id) FROM kokyaku_bangou");
    {
        ScriptedDialogs d;
        d.allowAll(6);
        click(w->speedButton(QStringLiteral("SpeedButton50")));
        EXPECT_EQ(notices(d), QStringList{QStringLiteral("登録できませんでした。\r\n\r\n") + kReadOnly});
    }
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM kokyaku WHERE kname1 = '新しい顧客'"), 0);
    EXPECT_EQ(scalar(db(), "SELECT MAX(id) FROM kokyaku_bangou"), numbers);
    w->EDIT_FLG = false;
}

TEST_F(ReadOnlyShare, APaymentsDeleteSaysItsNoticeAndTheCauseInOneDialog) {
    TNYUKIN* pay = apptest::openPayments(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(pay);
    ASSERT_EQ(pay->SG1->cell(0, 2), "1");
    pay->SG1->setCurrent(2, 2);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 1 ]のデータを削除します。"), 6)
            .expect(QStringLiteral("削除できませんでした。\r\n\r\n") + kReadOnly);
        QTest::keyClick(pay->windowHandle(), Qt::Key_F9);  // 行削除
        EXPECT_EQ(d.shown().size(), 2);
    }
    EXPECT_EQ(pay->SG1->cell(0, 2), "1");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM newkin WHERE num = 1 AND nkin = '5000'"), 1);
    pay->close();
}
