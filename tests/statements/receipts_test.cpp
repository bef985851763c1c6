// Receipts for a statement: amount and breakdown texts, the addressee of each half, numbers
// from the statement counter, the commands of the 領収 button and the preview's print button.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>

#include "../print/print_support.h"
#include "print/preview.h"
#include "print/receipt/receipt.h"
#include "statements/seq_window.h"
#include "statements/statement_print_run.h"
#include "statements/statement_receipts.h"
#include "statements_fixture.h"

using namespace seqtest;
using testsupport::ScriptedDialogs;

namespace {

// receiptAmount adds thousands separators to the whole part and keeps any fraction.
// breakdownFigure also groups but drops the fraction: "1234.5" gives "1,234.5" and "1,234", and
// "812.5" gives "812.5" and "812". A minus sign is kept and an empty text stays empty.
TEST(StatementReceiptTexts, AmountGroupsTheWholePartOnly) {
    struct Case {
        const char* value;
        const char* amount;
        const char* figure;
    } cases[] = {
        {"1234567", "1,234,567", "1,234,567"}, {"-123456", "-123,456", "-123,456"}, {"1234.5", "1,234.5", "1,234"},
        {"0", "0", "0"},                       {"999", "999", "999"},              {"", "", ""},
        {"812.5", "812.5", "812"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statements::receiptAmount(c.value), QString::fromUtf8(c.amount)) << c.value;
        EXPECT_EQ(statements::breakdownFigure(c.value), QString::fromUtf8(c.figure)) << c.value;
    }
}

// Takes a mouse button, so right clicks reach the 領収 button's preview command.
void click(QWidget* control, Qt::MouseButton b = Qt::LeftButton) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), b, Qt::NoModifier, control->mapTo(top, control->rect().center()));
    QApplication::processEvents();
}

class ReceiptsTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        // Replaces the proviso prompt: each default it is offered goes into offered, and the
        // answer is always 工事代として.
        savedProviso = receipt::setProvisoInput([this](const QString& def) {
            offered << def;
            return QStringLiteral("工事代として");
        });
    }
    void TearDown() override {
        receipt::setProvisoInput(savedProviso);
        // The window is destroyed before the preview runner is restored, mirroring the order in
        // which they were set up.
        if (w) w.reset();
        preview::setModalRunner(previousRunner);
    }
    // Builds a TSEQ whose A5 and RYOSYUU_PREV settings read and write this fixture's fields, so
    // tests can see the window change them.
    std::unique_ptr<TSEQ> window() {
        TSEQ::Links l;
        l.db = &db;
        l.settingsFolder = folder.slashed();
        l.workArea = QRect(0, 0, 1600, 1000);
        l.A5 = [this] { return A5; };
        l.setA5 = [this](bool v) { A5 = v; };
        l.RYOSYUU_PREV = [this] { return RYOSYUU_PREV; };
        l.setRYOSYUU_PREV = [this](bool v) { RYOSYUU_PREV = v; };
        auto win = std::make_unique<TSEQ>(l);
        win->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        return win;
    }
    // Customer 1001 billed 20000 + `tax` in April, dialogs answered yes.
    void billed(const QString& tax, const QString& name = QStringLiteral("山田商店")) {
        addCustomer(1001, 31, 0, false, 0, 0, QStringLiteral("kokyaku"), name);
        addSlip(1, 1001, day(2024, 4, 3), "20000", tax);
        computeApril("1001");
    }
    void computeApril(const QString& code) {
        // Selects April before computing. ASSERT inside this helper returns from the helper only,
        // but the failure is still recorded.
        core->SEL_MONTH = 4;
        core->SEQ_CALL(code);
        ASSERT_TRUE(core->complete);
    }
    qint64 counter() {
        store::SqlTable t;
        db.query("SELECT COUNT(*) FROM meisai_bangou", t);
        return t.text(0, 0).toLongLong();
    }
    // Texts of a page drawn left of x 1200 at the breakdown's rows (y 1460, 1520 on A4 half 1).
    static QStringList textsAt(const TMetafileEx& p, int y) {
        QStringList r;
        for (const CanvasOp& op : p.texts())
            if (op.y1 == y) r << op.text;
        return r;
    }
    QStringList offered;
    receipt::ProvisoInput savedProviso;
    // Constructing the fixture installs a no-op runner, so previews in these tests return at once
    // unless a test sets its own; TearDown puts the saved runner back.
    preview::ModalRunner previousRunner = preview::setModalRunner([](TPREV&) {});
    bool A5 = false, RYOSYUU_PREV = false;
    std::unique_ptr<TSEQ> w;
};

// Amount line, addressee of each half and breakdown by the statement's amounts.
TEST_F(ReceiptsTest, HalvesAndBreakdown) {
    struct Case {
        const char* name;
        int zeisyori;
        bool ikatu;
        qint64 szan;
        QStringList at1460, at1520;  // receipt half
    } cases[] = {
        {"taxed, nothing carried", 0, false, 0, {"20,000.-"}, {"1,000.-"}},
        {"non-taxable", 2, false, 0, {"21,000.-"}, {"非課税"}},
        {"non-taxable, lump sum", 2, true, 0, {"20,000.-"}, {"1,000.-"}},
        {"balance carried", 0, false, 5000, {}, {}},
    };
    // n gives each case its own customer code, 1001 upwards, and its own slip number, so earlier
    // cases' rows never mix in.
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        const qint64 code = 1000 + n;
        addCustomer(code, 31, c.zeisyori, c.ikatu, 0, c.szan, QStringLiteral("kokyaku"), QStringLiteral("青木商店"));
        run("UPDATE kokyaku SET keisyou='御中' WHERE kcode=?", {code});
        addSlip(n, code, day(2024, 4, 3), "20000", c.ikatu ? "0" : "1000");
        computeApril(QString::number(code));
        printtest::FakePrinterScope fake;
        TPrintPreview PP1;
        bool cancel = true;
        ReceiptPrintData d = statements::statementReceiptData(*core, true, false, QString());
        ScriptedDialogs dlg;
        // Answers any confirmation with 6 so the job goes ahead.
        dlg.expectAny(6);
        ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, PP1, &cancel)) << c.name;
        EXPECT_FALSE(cancel);
        const TMetafileEx& p = PP1.GetPage(0);
        // 20000 + 1000 tax gives 21,000. With an szan of 5000 the total becomes 26,000, and that
        // case shows no breakdown rows.
        const QString total = c.szan ? QStringLiteral("￥26,000.-") : QStringLiteral("￥21,000.-");
        EXPECT_EQ(p.findTexts(total).size(), 2) << c.name;
        // The addressee is looked for with two and with three spaces before 御中, once per receipt
        // half.
        EXPECT_NE(p.findText("青木商店  御中"), nullptr) << c.name;
        EXPECT_NE(p.findText("青木商店   御中"), nullptr) << c.name;
        EXPECT_EQ(textsAt(p, 1460).filter(".-") + textsAt(p, 1460).filter("非課税"), c.at1460) << c.name;
        EXPECT_EQ(textsAt(p, 1520).filter(".-") + textsAt(p, 1520).filter("非課税"), c.at1520) << c.name;
    }
}

// Previews show the next number without taking it; a print takes one for both halves.
TEST_F(ReceiptsTest, NumbersFromTheStatementCounter) {
    billed("1000");
    printtest::FakePrinterScope fake;
    ScriptedDialogs dlg;
    dlg.allowAll(6);
    TPrintPreview PP1;
    bool cancel = true;
    // Two previews both show number 1 on both halves, yet neither consumes it: the counter stays
    // at 1.
    for (int i = 0; i < 2; ++i) {
        ReceiptPrintData d = statements::statementReceiptData(*core, true, false, QString());
        ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, PP1, &cancel));
        EXPECT_EQ(PP1.GetPage(0).findTexts("1").size(), 2);
    }
    EXPECT_EQ(counter(), 1);
    // The real print then takes that number, raising the counter to 2, and still shows 1 on both
    // halves.
    ReceiptPrintData d = statements::statementReceiptData(*core, false, false, QString());
    ASSERT_TRUE(receipt::PRINT_RYOSYUU(d));
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(fake->job().GetPage(0).findTexts("1").size(), 2);
    // No number: the job ends with the notice and nothing stays recorded.
    run("DROP TABLE meisai_bangou");
    ScriptedDialogs strict;
    strict.expectAny(6).expect("明細請求№を取得できませんでした。");
    ReceiptPrintData e = statements::statementReceiptData(*core, true, false, QString());
    EXPECT_FALSE(receipt::PP_PRINT_RYOSYUU(e, PP1, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(PP1.Printing());
}

// 領収 with the mouse: refused before a computation; left click prints, right click previews
// with RYOSYUU_PREV held, and the preview's print button prints the receipt again.
TEST_F(ReceiptsTest, ButtonCommands) {
    addCustomer(1001, 31);
    addSlip(1, 1001, day(2024, 4, 3), "20000", "1000");
    printtest::FakePrinterScope fake;
    w = window();
    {
        ScriptedDialogs d;
        // Before a computation, the left and right clicks each show kNotComputed once and open no
        // printer dialog.
        d.expect(statements::kNotComputed).expect(statements::kNotComputed);
        click(w->SpeedButton11);
        click(w->SpeedButton11, Qt::RightButton);
    }
    EXPECT_EQ(fake->dialogsShown, 0);
    click(w->SP[3]);
    w->SEQ_CALL("1001");
    // DTP6 sets the receipt date quoted in the confirmation text.
    w->DTP6->setDate(QDate(2024, 4, 30));
    const QString confirm = QStringLiteral("領収証を印刷します。\r\n2024/04/30日付け\r\n\r\n模様は実際の印刷と違う場合があります。");
    {
        ScriptedDialogs d;
        d.expect(confirm, 6);
        click(w->SpeedButton11);
    }
    EXPECT_EQ(fake->jobsEnded, 1);
    EXPECT_EQ(counter(), 2);
    // The proviso answer is kept in TADASIGAKI and offered as the default next time. That is why
    // offered reads "", then 工事代として twice.
    EXPECT_EQ(w->TADASIGAKI, "工事代として");
    bool flagDuringPreview = false;
    // While the right-click preview is open, RYOSYUU_PREV must be set and the hand-off file must
    // name SEQ.
    preview::setModalRunner([&](TPREV& p) {
        flagDuringPreview = RYOSYUU_PREV;
        EXPECT_EQ(printtest::readAll(folder.file("PREV_SENDER.ixi")), QByteArray("[]=SEQ\r\n"));
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        ScriptedDialogs d;
        d.expect(confirm, 6);
        click(p.SpeedButton6);  // prints the receipt, not the statement
        EXPECT_EQ(fake->jobsEnded, 2);
        EXPECT_NE(fake->job().GetPage(0).findText("領"), nullptr);
        p.close();
    });
    {
        ScriptedDialogs d;
        d.expect(confirm, 6);
        click(w->SpeedButton11, Qt::RightButton);
    }
    EXPECT_TRUE(flagDuringPreview);
    // After the preview returns, the flag is cleared again and the hand-off file is back to ROOT.
    EXPECT_FALSE(RYOSYUU_PREV);
    EXPECT_EQ(printtest::readAll(folder.file("PREV_SENDER.ixi")), QByteArray("[]=ROOT\r\n"));
    EXPECT_EQ(offered, QStringList({"", "工事代として", "工事代として"}));
}

// The small receipt by "[領収証小]=1": PRINT24.ixi rewritten, the number in both parts.
TEST_F(ReceiptsTest, SmallReceipt) {
    printtest::writeKeyFile(folder.file("PRINT.ixi"), {"[領収証小]=1"});
    // 20000 + 1600 tax gives the ￥21,600 shown on both parts.
    billed("1600", QStringLiteral("青木商店"));
    printtest::FakePrinterScope fake;
    ScriptedDialogs dlg;
    dlg.allowAll(6);
    TPrintPreview PP1;
    bool cancel = true;
    ReceiptPrintData d = statements::statementReceiptData(*core, true, false, QString());
    ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU_S(d, PP1, &cancel));
    const TMetafileEx& p = PP1.GetPage(0);
    EXPECT_EQ(p.findTexts("￥21,600.-").size(), 2);
    EXPECT_EQ(p.findTexts("青木商店  様").size(), 2);
    EXPECT_NE(p.findText("№ 1"), nullptr);
    EXPECT_NE(p.findText("税抜金額  20,000.-"), nullptr);
    EXPECT_NE(p.findText("消費税額  1,600.-"), nullptr);
    // PRINT24.ixi is rewritten with zeros for orientation, printer and paper, even though the file
    // did not exist before.
    EXPECT_EQ(printtest::readAll(folder.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=0\r\n[PAPER]=0\r\n"));
}

// A5 mode: PRINT7.ixi read (never written), two pages, the slip window's A5 box ticked.
TEST_F(ReceiptsTest, A5ReceiptTicksTheSlipWindowsBox) {
    printtest::writeKeyFile(folder.file("PRINT.ixi"), {"[A5横]=1"});
    // PRINT7.ixi is compared byte for byte afterwards, proving the A5 run reads it without
    // rewriting it.
    printtest::writeKeyFile(folder.file("PRINT7.ixi"), {"[ORIENT]=1", "[PRINTER]=1", "[PAPER]=1"});
    billed("1000");
    printtest::FakePrinterScope fake;
    w = window();
    click(w->SP[3]);
    w->SEQ_CALL("1001");
    ScriptedDialogs d;
    d.allowAll(6);
    click(w->SpeedButton11);
    // The A5 flag is written back through setA5. The job has two pages, and the fake printer
    // reports index 1.
    EXPECT_TRUE(A5);
    EXPECT_EQ(fake->job().PageCount(), 2);
    EXPECT_EQ(fake->GetIndex(), 1);
    EXPECT_EQ(printtest::readAll(folder.file("PRINT7.ixi")), QByteArray("[ORIENT]=1\r\n[PRINTER]=1\r\n[PAPER]=1\r\n"));
    EXPECT_FALSE(QFile::exists(folder.file("PRINT24.ixi")));
}

}  // namespace
