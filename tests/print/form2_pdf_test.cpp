// Form No. 2 through Qt's printing into a PDF file: two pages of one invoice with a subtotal,
// the texts in the file as text (the amount box's yen sign, the continuation header, the total
// lines).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

#include "platform/printer_access_qt.h"
#include "print/form2.h"
#include "print_support.h"
#include "temp_folder.h"

using testsupport::TempFolder;

// The test runs the external pdftotext program and is skipped, not failed, when it cannot be
// found; everything it writes goes into a temporary folder.
TEST(Form2Pdf, TwoPageInvoiceIsSearchableInThePdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder t;
    const QString pdf = t.file(QStringLiteral("form2.pdf"));

    // The printer scope sits in an optional so it can be ended before the PDF is inspected; its
    // dialog count is read first, because the object is gone after reset.
    std::optional<printtest::PdfPrinterScope> pdfPrinter(std::in_place, pdf);

    SlipPrintData d = printtest::emptySlip(t.path(), 40);
    d.SEIKYUU = true;
    d.settings = PrintSettings::fromLines({"[社名]=株式会社ゼファロ", "[振込先]=みずほ銀行 本店", "[名義]=カ）ゼファロ",
                                           "[口座番号]=普通 1234567"});
    // Twenty-four lines of 500 make the 12,000 set below; the 1,000 expected on page 1 is the
    // subtotal of the two lines given the first category, 2 × 500.
    for (int r = 1; r <= 24; ++r) d.SG1[r] = printtest::row(r, QStringLiteral("部品%1").arg(r), "1", QStringLiteral("個"), "500", "500");
    d.SG1[1][1] = QStringLiteral("工事");
    d.SG1[2][1] = QStringLiteral("工事");
    d.SG1[3][1] = QStringLiteral("材料");
    // The totals are set by hand: 12,000 plus 600 is the ¥12,600 looked for in page 1's amount box
    // and the 12,600 of page 2's total lines.
    d.SUM_GOUKEI = Money::fromInt(12000);
    d.SUM_ZEINUKI = Money::fromInt(12000);
    d.SUM_ZEI = Money::fromInt(600);
    ASSERT_TRUE(RUI_CHK(d.SG1));
    const GridRows sgd = SYOKEI_MAKE(d.SG1);
    // cancel starts true, so the later EXPECT_FALSE shows that PRINT_SEQ cleared it.
    bool cancel = true;
    const bool printed = PRINT_SEQ(d, sgd, &cancel);

    const int dialogs = pdfPrinter->dialogs;
    pdfPrinter.reset();

    ASSERT_TRUE(printed);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    // The settings file must hold exactly these three lines, each ended by CR LF.
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=-1\r\n[PAPER]=0\r\n"));

    const QString info = printtest::runProgram(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();

    const QString text = printtest::runProgram(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    // pdftotext puts a form feed between pages, so the first two parts are pages 1 and 2.
    const QStringList pages = text.split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    for (const char* s : {"請", "株式会社サンプル", "ご請求金額", "¥12,600", "(消費税込み)",
                          "この度はお買い上げ頂き誠にありがとうございます。", "下記の通り、ご請求申し上げます。", "部品1",
                          "-小計-", "1,000", "みずほ銀行 本店", "株式会社ゼファロ"}) {
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(s))) << s << "\n" << pages[0].toStdString();
    }
    // The total lines belong to the last page and the bank lines to the first, so each is also
    // checked to be absent from the other page.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("税込合計")));
    for (const char* s : {"株式会社サンプル 御中", "伝票№", "発行日", "2024年", "ページ", "2 / 2", "部品24", "-小計-",
                          "11,000", "税抜合計", "税込合計", "12,600"}) {
        EXPECT_TRUE(pages[1].contains(QString::fromUtf8(s))) << s << "\n" << pages[1].toStdString();
    }
    EXPECT_FALSE(pages[1].contains(QStringLiteral("みずほ銀行")));
}
