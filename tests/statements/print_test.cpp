// The printed statement: page flow, numbers, the amounts block, the commands' guards and
// questions, the preview hand-off, and one statement printed into a PDF.
#include <QApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "../print/figure_fit.h"
#include "../print/print_support.h"
#include "print/receipt/receipt.h"
#include "print/preview.h"
#include "statements/seq_window.h"
#include "statements/statement_print.h"
#include "statements/statement_print_run.h"
#include "statements/statement_receipts.h"
#include "full_disk.h"
#include "statements_fixture.h"

using namespace seqtest;
using testsupport::ScriptedDialogs;

namespace {

class PrintTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        addCustomer(1001, 31, 0, false, 0, 5000, QStringLiteral("kokyaku"), QStringLiteral("株式会社サンプル"));
        run("UPDATE kokyaku SET zip='123-4567', add1='東京都千代田区一丁目', add2='二番三号', keisyou='御中'");
    }
    // A computed statement for April with `lines` lines of one slip.
    void compute(int lines) {
        QList<SlipLine> ls;
        for (int i = 1; i <= lines; ++i) ls << SlipLine{QStringLiteral("部品%1").arg(i), "100", "1", ""};
        if (lines > 0) addSlip(1, 1001, day(2024, 4, 10), QString::number(100 * lines), QString::number(5 * lines), 0, ls);
        core->SEL_MONTH = 4;
        core->KURI_CHK = true;  // details from row 1
        core->SEQ_CALL("1001");
        ASSERT_TRUE(core->complete);
    }
    // The statement number printed on page 1 (at 2430, 137 on the fake printer).
    static QString numberOn(const TMetafileEx& page) {
        for (const CanvasOp& op : page.texts())
            if (op.x1 == 2430 && op.y1 == 137) return op.text;
        return {};
    }
    qint64 counter() {
        store::SqlTable t;
        db.query("SELECT COUNT(*) FROM meisai_bangou", t);
        return t.text(0, 0).toLongLong();
    }
    // The used rows of the grid cut to `used` (the rest emptied), as the fill leaves them.
    void keepRows(int used) {
        for (int r = used + 1; r < SG0->RowCount(); ++r)
            for (int c = 1; c < SG0->ColCount(); ++c) SG0->setCell(c, r, QString());
    }
};

TEST_F(PrintTest, PageFlow) {
    struct Case {
        int used;
        int pages;
        QStringList pageTexts;  // "n/total" of each page
    } cases[] = {
        // Each case empties the rows past its last used row, so they run from long to short.
        {73, 6, {"1/3", "1/3", "2/3", "2/3", "3/3", "3/3"}},
        {72, 4, {"1/2", "1/2", "2/2", "2/2"}},
        {32, 4, {"1/2", "1/2", "2/2", "2/2"}},
        {31, 2, {"1/1", "1/1"}},
        {0, 1, {"1/1"}},
    };
    compute(80);
    printtest::FakePrinterScope fake;
    for (const Case& c : cases) {
        keepRows(c.used);
        EXPECT_EQ(statements::pageTotal(statements::lastUsedRow(statements::printDataOf(*core, true).rows)),
                  c.pageTexts.last().section('/', 1).toInt());
        TPrintPreview PP1;
        bool cancel = true;
        ASSERT_TRUE(statements::PP_PRINT36_MEISAI_2(*core, true, PP1, &cancel)) << c.used;
        EXPECT_FALSE(cancel);
        ASSERT_EQ(PP1.PageCount(), c.pages) << c.used;
        for (int p = 0; p < c.pages; ++p) {
            EXPECT_NE(PP1.GetPage(p).findText(c.pageTexts[p]), nullptr) << c.used << " page " << p;
            const bool copy = p % 2 == 1;
            if (p < 2) {
                EXPECT_NE(PP1.GetPage(p).findText(copy ? "合計請求明細書(控)" : "合計請求明細書"), nullptr);
            }
        }
        if (c.used == 32) {
            // Page 2 holds row 32 alone, under its heading, first row at y 610 (+42 lower part).
            const CanvasOp* row32 = PP1.GetPage(2).findText("部品32");
            ASSERT_NE(row32, nullptr);
            EXPECT_EQ(PP1.GetPage(2).findText("部品31"), nullptr);
            EXPECT_GE(row32->y1, 610 + 42);
            EXPECT_LT(row32->y1, 690 + 42);
            EXPECT_NE(PP1.GetPage(2).findText("1-2"), nullptr);  // statement number - page
            EXPECT_NE(PP1.GetPage(2).findText("株式会社サンプル  御中"), nullptr);
        }
    }
}

TEST_F(PrintTest, NumbersAreTakenByPrintsOnly) {
    compute(3);
    printtest::FakePrinterScope fake;
    EXPECT_EQ(counter(), 1);
    TPrintPreview PP1;
    bool cancel = true;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(statements::PP_PRINT36_MEISAI_2(*core, true, PP1, &cancel));
        EXPECT_EQ(numberOn(PP1.GetPage(0)), "1");
    }
    EXPECT_EQ(counter(), 1);
    // A cancelled print still uses its number.
    fake->dialogAnswer = false;
    cancel = true;
    EXPECT_FALSE(statements::PRINT36_MEISAI_2(*core, true, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(fake->jobsBegun, 0);
    fake->dialogAnswer = true;
    ASSERT_TRUE(statements::PRINT36_MEISAI_2(*core, true, &cancel));
    EXPECT_EQ(counter(), 3);
    EXPECT_EQ(numberOn(fake->job().GetPage(0)), "2");
    ASSERT_TRUE(statements::PP_PRINT36_MEISAI_2(*core, true, PP1, &cancel));
    EXPECT_EQ(numberOn(PP1.GetPage(0)), "3");
    // No number: the notice, no dialog, nothing recorded.
    run("DROP TABLE meisai_bangou");
    ScriptedDialogs d;
    d.expect("明細請求№を取得できませんでした。");
    const int dialogsBefore = fake->dialogsShown;
    EXPECT_FALSE(statements::PP_PRINT36_MEISAI_2(*core, true, PP1, &cancel));
    EXPECT_EQ(fake->dialogsShown, dialogsBefore);
}

// Two PCs on one database: the number is read and taken inside one immediate transaction, so
// while another connection writes, no number is handed out twice.
TEST_F(PrintTest, NumberTakenUnderTheWriteLock) {
    store::Database other;
    ASSERT_TRUE(other.open(path));
    store::SqlGateway otherGw(&other);
    EXPECT_EQ(statements::takeStatementNumber(otherGw, true), 1);
    EXPECT_EQ(statements::takeStatementNumber(core->gw, true), 2);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE TRANSACTION"));
    {
        ScriptedDialogs d;
        d.allowOpenWork();  // `other` stands for another installation holding the write lock
        // The begin refused for as long as the number waits, and why.
        d.expect(QStringLiteral("SQL Error(002)\r\n\r\n他のパソコンがデータベースに書き込み中のため、処理できませんでした。"
                                "\r\nしばらくしてから、もう一度行ってください。"));
        EXPECT_EQ(statements::takeStatementNumber(core->gw, true, 100), -2);
    }
    ASSERT_TRUE(other.exec("ROLLBACK"));
    EXPECT_EQ(statements::takeStatementNumber(core->gw, true), 3);
    EXPECT_EQ(counter(), 4);
    EXPECT_FALSE(db.inTransaction());
}

// A print on a full disk: the number cannot be written, and the one notice says why.
TEST_F(PrintTest, ANumberOnAFullDiskSaysWhyInOneNotice) {
    testsupport::FullDisk disk{1024};
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    compute(3);
    ASSERT_TRUE(db.close());
    const QString full = disk.file("selvo.qdb");
    ASSERT_TRUE(QFile::copy(path, full));
    ASSERT_TRUE(db.open(full));
    disk.fill();
    printtest::FakePrinterScope fake;
    bool cancel = true;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("明細請求№を取得できませんでした。\r\n\r\n"
                                "ディスクの空き容量が足りないため、データベースに書き込めませんでした。"));
        EXPECT_FALSE(statements::PRINT36_MEISAI_2(*core, true, &cancel));
        EXPECT_EQ(d.shown().size(), 1);
    }
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_FALSE(db.inTransaction());
    disk.unfill();
    EXPECT_EQ(counter(), 1);
    ASSERT_TRUE(db.close());
    disk.unmount();
}

TEST_F(PrintTest, AmountTexts) {
    struct Case {
        qint64 v;
        const char* plain;
        const char* inner;
        const char* total;
    } cases[] = {
        {0, "         0", "(         0)", "\\0"},
        {-12345, "▲12,345", "(▲12,345)", "\\▲12,345"},
        {1234567, " 1,234,567", "( 1,234,567)", "\\1,234,567"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statements::amountText(Money::fromInt(c.v)), QString::fromUtf8(c.plain));
        EXPECT_EQ(statements::innerTaxText(Money::fromInt(c.v)), QString::fromUtf8(c.inner));
        EXPECT_EQ(statements::totalText(Money::fromInt(c.v)), QString::fromUtf8(c.total));
    }
}

// A 内税 customer: the 税込合計 cell prints 今回税抜額 + 消費税額, so the three cells agree.
TEST_F(PrintTest, InnerTaxAmountsBlock) {
    run("UPDATE kokyaku SET zeisyori=1");
    addSlip(1, 1001, day(2024, 4, 10), "9524", "476", 1);
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    printtest::FakePrinterScope fake;
    TPrintPreview PP1;
    bool cancel = true;
    ASSERT_TRUE(statements::PP_PRINT36_MEISAI_2(*core, true, PP1, &cancel));
    const TMetafileEx& p = PP1.GetPage(0);
    for (const char* s : {"税込合計", "内税額", "    10,000", "(       476)", "\\15,000", "     5,000"})
        EXPECT_NE(p.findText(QString::fromUtf8(s)), nullptr) << s;
    EXPECT_EQ(p.findText("税抜き合計"), nullptr);
    // Right-aligned at 1880 (lower part: +42).
    const QList<CanvasOp> tens = p.findTexts("    10,000");
    ASSERT_EQ(tens.size(), 2);  // the amounts block and the slip-total row
    EXPECT_EQ(tens[0].x1 + tens[0].w, 1880);
    EXPECT_EQ(tens[1].x1 + tens[1].w, 2750);
}

TEST_F(PrintTest, OldDataQuestion) {
    const qint64 today = day(2007, 6, 15);
    ScriptedDialogs none;
    EXPECT_TRUE(statements::confirmOldData(day(2007, 2, 16), today));
    {
        ScriptedDialogs d;
        d.expect("過去のデータ [ 2007年 02月 ] ですが印刷しますか？", 6);
        EXPECT_TRUE(statements::confirmOldData(day(2007, 2, 15), today));
    }
    for (int answer : {7, 0}) {
        ScriptedDialogs d;
        d.expect("過去のデータ [ 2007年 01月 ] ですが印刷しますか？", answer)
            .expect("設定の 『 会計年度 』 を更新する必要はありませんか？");
        EXPECT_FALSE(statements::confirmOldData(day(2007, 1, 1), today));
    }
}

}  // namespace

// The table's date stands inside its column: between the frame (x 180, 8 pixels wide) and the
// 伝票№ line (x 330, 2 pixels wide), at the largest size from 12 points down at which it is at
// most 140 units wide, centred in 185..325.
TEST_F(PrintTest, TheTablesDateKeepsInsideItsColumn) {
    compute(1);
    printtest::FakePrinterScope fake;
    TPrintPreview PP1;
    bool cancel = true;
    ASSERT_TRUE(statements::PP_PRINT36_MEISAI_2(*core, true, PP1, &cancel));
    const QList<CanvasOp> dates = PP1.GetPage(0).findTexts("04/10");
    ASSERT_EQ(dates.size(), 2);  // the line and its tax row
    for (const CanvasOp& op : dates) {
        EXPECT_LT(op.font.Size, 12);
        EXPECT_LE(op.w, 140);
        CanvasFont larger = op.font;
        larger.Size += 1;
        EXPECT_GT(canvas::textWidth(larger, op.text), 140);
        EXPECT_EQ(op.x1, 185 + (140 - op.w) / 2);
        EXPECT_GT(op.x1, 180 + 4);
        EXPECT_LT(op.x1 + op.w, 330 - 1);
    }
}

// The statement and its receipt with nine- and ten-digit amounts: every figure of the amounts
// block and of the table stands between its column lines and clear of every other text (the
// slip-total caption, the price beside an amount), at the size of ordinary amounts where it
// fits and at the largest size that fits where it does not.
TEST_F(PrintTest, LargeFiguresStayInsideTheirColumns) {
    struct Amounts {
        const char *price, *first, *second, *net, *tax, *opening, *paid;
    };
    const Amounts ordinary{"12345", "12345", "24690", "37035", "1851", "-5000", "30000"};
    const Amounts large{"999999900", "999999900", "1999999800", "2999999700", "149999985", "-50000", "3000000000"};
    struct Printed {
        TPrintPreview statement, receipt;
    };
    // Pages of the statement (with a payment, so that the amounts block and the table carry a
    // deduction) and of the receipt (without, so that it carries the breakdown).
    auto print = [this](const Amounts& a, Printed& out) {
        for (bool paid : {true, false}) {
            run("DELETE FROM seq1"), run("DELETE FROM seq2"), run("DELETE FROM newkin");
            run("UPDATE kokyaku SET szan=?", {paid ? QString::fromUtf8(a.opening) : QStringLiteral("0")});
            addSlip(1, 1001, day(2024, 4, 10), a.net, a.tax, 0,
                    {SlipLine{QStringLiteral("部品A"), a.first, "1", a.price}, SlipLine{QStringLiteral("部品B"), a.second, "2", a.price}});
            if (paid) addPayment(1, 1001, day(2024, 4, 20), a.paid);
            core->SEL_MONTH = 4;
            core->KURI_CHK = false;
            core->SEQ_CALL("1001");
            ASSERT_TRUE(core->complete);
            bool cancel = true;
            if (paid) {
                ASSERT_TRUE(statements::PP_PRINT36_MEISAI_2(*core, true, out.statement, &cancel));
            } else {
                const receipt::ProvisoInput previous = receipt::setProvisoInput([](const QString& def) { return def; });
                ScriptedDialogs dialogs;
                dialogs.expectAny(6);
                ReceiptPrintData r = statements::statementReceiptData(*core, true, false, QString());
                EXPECT_TRUE(receipt::PP_PRINT_RYOSYUU(r, out.receipt, &cancel));
                receipt::setProvisoInput(previous);
            }
        }
    };
    printtest::FakePrinterScope fake;
    Printed small, big;
    print(ordinary, small);
    print(large, big);
    // The sizes of ordinary figures as the layouts set them: the statement's six amounts and its
    // rows at the number size, the receipts' amount and breakdown of each half at 20 and 10.
    const struct {
        TPrintPreview Printed::*pages;
        const char* name;
        QList<int> sizes;
    } layouts[] = {{&Printed::statement, "statement", QList<int>(13, 12)},
                   {&Printed::receipt, "statement receipt", {20, 10, 10, 20, 10, 10}}};
    for (const auto& layout : layouts) {
        const TMetafileEx& o = (small.*layout.pages).GetPage(0);
        const TMetafileEx& l = (big.*layout.pages).GetPage(0);
        printtest::expectFiguresClear(o, layout.name + std::string(" (ordinary)"));
        printtest::expectFiguresClear(l, layout.name);
        const QList<CanvasOp> of = printtest::figuresOf(o), lf = printtest::figuresOf(l);
        QList<int> sizes;
        for (const CanvasOp& f : of) sizes << f.font.Size;
        EXPECT_EQ(sizes, layout.sizes) << layout.name;
        ASSERT_EQ(of.size(), lf.size()) << layout.name;
        for (int i = 0; i < lf.size(); ++i) printtest::expectLargestFit(l, lf.at(i), of.at(i).font.Size);
    }
}
