// A real slip through Qt's printing into a PDF file: the texts must be in the file as text
// (searchable, the IPA fonts embedded), the bold company name and the yen sign included.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

#include "platform/printer_access_qt.h"
#include "print/slip24.h"
#include "print_support.h"
#include "temp_folder.h"

using testsupport::TempFolder;

// Skipped when pdftotext is missing, since the text of the PDF can only be checked through it.
TEST(Slip24Pdf, PrintedSlipIsSearchableInThePdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder t;
    const QString pdf = t.file(QStringLiteral("slip.pdf"));

    // Kept in an optional so the scope can end before the file is inspected; dialogs is read
    // first, because the object is gone after reset.
    std::optional<printtest::PdfPrinterScope> pdfPrinter(std::in_place, pdf);

    SlipPrintData d = printtest::emptySlip(t.path());
    // NOUHIN and SEIKYUU both set give two pages: page 0 with the 納品 lead sentence, page 1 with
    // the 請求 one.
    d.NOUHIN = true;
    d.SEIKYUU = true;
    // The transfer account settings appear only on the invoice page, page 1, as the checks below
    // show.
    d.settings = PrintSettings::fromLines({"[社名]=株式会社ゼファロ", "[振込先]=みずほ銀行 本店", "[口座番号]=普通 1234567"});
    d.SG1[1] = printtest::row(1, QStringLiteral("ボールペン"), "10", QStringLiteral("本"), "120", "1200");
    // The discount row of -200 is printed as ▲200; the rows sum to 1000, and the document shows
    // ¥1,050.
    d.SG1[2] = printtest::row(2, QStringLiteral("値引"), "1", QStringLiteral("式"), "-200", "-200");
    d.LAST_GYO = 2;
    const bool printed = PRINT24(d);

    const int dialogs = pdfPrinter->dialogs;
    pdfPrinter.reset();

    ASSERT_TRUE(printed);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    // The PDF printer takes the remembered choice like any other.
    EXPECT_EQ(printtest::readAll(t.file("PRINT24.ixi")), QByteArray("[ORIENT]=0\r\n[PRINTER]=-1\r\n[PAPER]=0\r\n"));

    const QString info = printtest::runProgram(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();

    const QString text = printtest::runProgram(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    // pdftotext separates pages with form feeds, so index 0 and 1 are the two printed pages.
    const QStringList pages = text.split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    for (const char* s : {"株式会社サンプル", "ボールペン", "下記の通り納品申し上げます。", "株式会社ゼファロ", "1,200",
                          "▲200", "¥1,050", "伝票№"}) {
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(s))) << s << "\n" << pages[0].toStdString();
    }
    EXPECT_FALSE(pages[0].contains(QStringLiteral("みずほ銀行")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("下記の通り請求申し上げます。")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("みずほ銀行")));

    // pdffonts lists the fonts in the file; both gothic families must be there for the texts to
    // stay searchable.
    const QString fonts = printtest::runProgram(QStandardPaths::findExecutable("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("IPAGothic"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("IPAPGothic"))) << fonts.toStdString();
}
