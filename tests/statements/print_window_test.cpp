// The statement window's 印刷 and ﾌﾟﾚﾋﾞｭｰ through mouse clicks, the preview window's print
// button, and a statement printed through Qt into a PDF file.
#include <QApplication>
#include <QCheckBox>
#include "controls/sa_num_edit.h"
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "../print/print_support.h"
#include "print/preview.h"
#include "statements/seq_window.h"
#include "statements/statement_print_run.h"
#include "statements_fixture.h"

using namespace seqtest;
using testsupport::ScriptedDialogs;

namespace {

// Clicks the centre of a control by sending the event to its top-level window's handle, with the
// centre mapped into that window's coordinates, then drains pending events so whatever the click
// started has run before the test checks anything.
void click(QWidget* control) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(top, control->rect().center()));
    QApplication::processEvents();
}

// The question asked before printing the April data; ScriptedDialogs matches it verbatim, so it
// must stay identical to the window's message.
const QString kOldQuestion = QStringLiteral("過去のデータ [ 2024年 04月 ] ですが印刷しますか？");

// Fixture with customer 1001, an szan of 5000, one April slip of 10000 plus 500 tax with a single
// ボルト line, and a 3000 payment, shown in a real TSEQ window. Previews run through whilePreviewOpen
// instead of a real modal loop.
class PrintWindowTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        addCustomer(1001, 31, 0, false, 0, 5000, QStringLiteral("kokyaku"), QStringLiteral("株式会社サンプル"));
        addSlip(1, 1001, day(2024, 4, 10), "10000", "500", 0, {{"ボルト", "10000", "100", "100"}});
        addPayment(1, 1001, day(2024, 4, 20), "3000");
        TSEQ::Links l;
        l.db = &db;
        l.settingsFolder = folder.slashed();
        l.workArea = QRect(0, 0, 1600, 1000);
        w = std::make_unique<TSEQ>(l);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The lambda reaches whilePreviewOpen through this, so a test may reassign that member at
        // any point before it clicks; the earlier runner is kept for TearDown.
        previousRunner = preview::setModalRunner([this](TPREV& p) { whilePreviewOpen(p); });
    }
    void TearDown() override {
        // The runner is restored before the window goes, so no later test calls a lambda that
        // captures this fixture.
        preview::setModalRunner(previousRunner);
        w.reset();
    }
    // Counts meisai_bangou rows. The fresh database already yields 1, a print adds one and a
    // preview adds none, so 1 means nothing was printed.
    qint64 counter() {
        store::SqlTable t;
        db.query("SELECT COUNT(*) FROM meisai_bangou", t);
        return t.text(0, 0).toLongLong();
    }
    // PREV_SENDER.ixi is the hand-off file: it reads "[]=SEQ" while a statement preview is open
    // and "[]=ROOT" after it closes.
    QByteArray senderFile() { return printtest::readAll(folder.file("PREV_SENDER.ixi")); }

    // The default does nothing, so a preview opened by a test that set no handler returns at once.
    std::function<void(TPREV&)> whilePreviewOpen = [](TPREV&) {};
    preview::ModalRunner previousRunner;
    std::unique_ptr<TSEQ> w;
};

TEST_F(PrintWindowTest, RefusedUntilAStatementIsComputed) {
    printtest::FakePrinterScope fake;
    int previews = 0;
    whilePreviewOpen = [&](TPREV&) { ++previews; };
    // For both 印刷 (SpeedButton6) and ﾌﾟﾚﾋﾞｭｰ (SpeedButton30) exactly one kNotComputed message must
    // appear. Afterwards there must be no new number, no printer dialog, no preview and no
    // hand-off file.
    auto refused = [&](const char* when) {
        for (QToolButton* b : {w->SpeedButton6, w->SpeedButton30}) {
            ScriptedDialogs d;
            d.expect(statements::kNotComputed);
            click(b);
            EXPECT_EQ(d.pending(), 0) << when;
        }
        EXPECT_EQ(counter(), 1) << when;
        EXPECT_EQ(fake->dialogsShown, 0) << when;
        EXPECT_EQ(previews, 0) << when;
        EXPECT_TRUE(senderFile().isEmpty()) << when;
    };
    refused("no customer");
    w->SEQ_CALL("1001");
    click(w->SP[4]);  // another month button: amounts emptied, then recomputed
    ASSERT_TRUE(w->core().complete);
    // Each refusal below follows a completed computation, so it is the change itself that
    // withdraws the computed state.
    click(w->KURI_CHK);
    refused("繰越OFF ticked");
    // Going back to SP[3] recomputes, so the custom-date case starts from a complete statement.
    click(w->SP[3]);
    ASSERT_TRUE(w->core().complete);
    click(w->CUSTOM_DATE);
    refused("own date range chosen");
}

TEST_F(PrintWindowTest, PreviewHandsOverAndPrintsAgain) {
    printtest::FakePrinterScope fake;
    click(w->SP[3]);
    w->SEQ_CALL("1001");
    // 12500 = 5000 szan − 3000 paid + 10000 slip + 500 tax.
    ASSERT_EQ(w->KIN[5]->Text(), "12500");
    int previews = 0;
    // Runs while the preview is modal. PP1 holds two pages, the statement and its 控 copy. The
    // preview's own 印刷 must end a fresh two-page job, not reuse the stored pages.
    whilePreviewOpen = [&](TPREV& p) {
        ++previews;
        EXPECT_EQ(senderFile(), QByteArray("[]=SEQ\r\n"));
        EXPECT_EQ(w->PP1.PageCount(), 2);
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        ScriptedDialogs d;
        click(p.SpeedButton6);  // 印刷 in the preview: the statement printed afresh
        EXPECT_EQ(fake->jobsEnded, 1);
        EXPECT_EQ(fake->job().PageCount(), 2);
        p.close();
    };
    // The preview draws no statement number, but printing from inside it draws one, so the counter
    // goes from 1 to 2.
    click(w->SpeedButton30);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(senderFile(), QByteArray("[]=ROOT\r\n"));
    EXPECT_EQ(counter(), 2);  // the print took one number, the preview none
    // A cancelled printer dialog: no preview, the hand-off file untouched.
    fake->dialogAnswer = false;
    // The file is removed first, so its absence proves the cancelled run wrote nothing.
    QFile::remove(folder.file("PREV_SENDER.ixi"));
    click(w->SpeedButton30);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(QFile::exists(folder.file("PREV_SENDER.ixi")));
    // 印刷 of old data asks first; "no" prints nothing.
    fake->dialogAnswer = true;
    {
        ScriptedDialogs d;
        // Answer 7 declines the old-data question. The 会計年度 prompt still follows, and the counter
        // stays at 2.
        d.expect(kOldQuestion, 7).expect("設定の 『 会計年度 』 を更新する必要はありませんか？");
        click(w->SpeedButton6);
    }
    EXPECT_EQ(counter(), 2);
    {
        ScriptedDialogs d;
        // Answer 6 accepts: the print takes the third number and ends the second fake job.
        d.expect(kOldQuestion, 6);
        click(w->SpeedButton6);
    }
    EXPECT_EQ(counter(), 3);
    EXPECT_EQ(fake->jobsEnded, 2);
}

TEST_F(PrintWindowTest, StatementInAPdf) {
    // The test reads the PDF back with poppler tools and is skipped when pdftotext is absent.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // PRINT.ixi supplies the sender name and bank lines that page one must show.
    printtest::writeKeyFile(folder.file("PRINT.ixi"), {"[社名]=株式会社ゼファロ", "[振込先]=みずほ銀行 本店",
                                                       "[口座番号]=普通 1234567", "[名義]=カ）ゼファロ"});
    click(w->SP[3]);
    w->SEQ_CALL("1001");
    const QString pdf = folder.file("statement.pdf");
    // The printer is held in an optional so reset() can end the scope before pdfinfo and pdftotext
    // read the file.
    std::optional<printtest::PdfPrinterScope> printer(std::in_place, pdf);
    // cancel starts true, so EXPECT_FALSE shows the call cleared it.
    bool cancel = true;
    const bool printed = statements::PRINT36_MEISAI_2(w->core(), true, &cancel);
    printer.reset();
    ASSERT_TRUE(printed);
    EXPECT_FALSE(cancel);
    const QString info = printtest::runProgram(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
    const QString text = printtest::runProgram(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    // pdftotext separates pages with form feeds, so pages[0] is the statement and pages[1] its
    // copy.
    const QStringList pages = text.split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    // The figures are 5,000 szan, 3,000 paid, 2,000 remaining, the 10,000 slip and 500 tax, and
    // the ¥12,500 total.
    for (const char* s : {"合計請求明細書", "株式会社サンプル", "2024年4月1日", "2024年4月30日", "2024年5月31日", "1/1", "5,000", "3,000",
                          "2,000", "10,000", "500", "¥12,500", "ボルト", "みずほ銀行 本店", "株式会社ゼファロ"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(s))) << s << "\n" << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("合計請求明細書(控)"))) << pages[1].toStdString();
}

TEST_F(PrintWindowTest, EraDatesAndWindowEnvelopeInAPdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // These keys turn on era dates and the window-envelope address layout, and rename the title to
    // 御請求書.
    printtest::writeKeyFile(folder.file("PRINT.ixi"), {"[年号印刷]=1", "[住所枠窓付き封筒用]=1", "[住所文字y位置]=5",
                                                       "[合計明細請求書]=御請求書"});
    // The zip is stored as a bare ten-digit text.
    run("UPDATE kokyaku SET zip='1234567890', add1='大阪市北区梅田', keisyou='様'");
    click(w->SP[3]);
    w->SEQ_CALL("1001");
    const QString pdf = folder.file("era.pdf");
    std::optional<printtest::PdfPrinterScope> printer(std::in_place, pdf);
    bool cancel = true;
    ASSERT_TRUE(statements::PRINT36_MEISAI_2(w->core(), true, &cancel));
    printer.reset();
    const QString text = printtest::runProgram(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    const QString page1 = text.split(QChar('\f')).value(0);
    // Every date appears in its 令和 era form rather than the Western year.
    for (const char* s : {"御請求書", "令和6年4月1日", "令和6年4月30日", "令和6年5月31日", "1234567890", "大阪市北区梅田",
                          "株式会社サンプル"})
        EXPECT_TRUE(page1.contains(QString::fromUtf8(s))) << s << "\n" << page1.toStdString();
    // The zip appears, but not with the 〒 mark directly before it.
    EXPECT_FALSE(page1.contains(QStringLiteral("〒1234567890")));
}

// The statement's own colours reach the paper: the statement page's captions and frames in
// its kind colour (navy by default), its copy page's in black, the slip totals in blue, the
// data in the data colour.
TEST_F(PrintWindowTest, ColoursReachThePaper) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    click(w->SP[3]);
    w->SEQ_CALL("1001");
    const QString pdf = folder.file("colour.pdf");
    std::optional<printtest::PdfPrinterScope> printer(std::in_place, pdf);
    bool cancel = true;
    const bool printed = statements::PRINT36_MEISAI_2(w->core(), true, &cancel);
    // The colour mode is read before reset(), while the PDF printer still exists.
    const QPrinter::ColorMode mode = printer->access->qprinter().colorMode();
    printer.reset();
    ASSERT_TRUE(printed);
    EXPECT_EQ(mode, QPrinter::Color);
    const QColor navy(0, 0, 128), black(0, 0, 0), blue(0, 0, 255);
    // inksOf looks up a text on a given page and returns the colours it was drawn in.
    EXPECT_EQ(printtest::inksOf(pdf, 1, "合計請求明細書"), QList<QColor>{navy});
    EXPECT_EQ(printtest::inksOf(pdf, 1, "ボルト"), QList<QColor>{black});
    EXPECT_EQ(printtest::inksOf(pdf, 1, "伝票小計"), QList<QColor>{blue});
    EXPECT_EQ(printtest::inksOf(pdf, 2, "合計請求明細書(控)"), QList<QColor>{black});
}

}  // namespace
