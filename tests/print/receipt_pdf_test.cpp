// A receipt and an envelope through Qt's printing into PDF files, read back with the poppler
// tools: their texts are text in the file, a bold text is there once, and the cross-hatched
// frame is a vector pattern, not an image.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

#include "platform/printer_access_qt.h"
#include "print/receipt/envelope.h"
#include "print/receipt/receipt.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kCompany = QStringLiteral("ミレトバ物産株式会社");

SlipPrintData slip(const QString& folder) {
    SlipPrintData d = printtest::emptySlip(folder);
    d.DTP1 = QDate(2024, 3, 15);
    d.YUBIN = QStringLiteral("123-4567");
    d.ADD1 = QStringLiteral("東京都千代田区一丁目");
    d.NAME1 = QStringLiteral("山田商店");
    d.KEISYOU = QStringLiteral("様");
    d.Bangou = QStringLiteral("000123");
    d.SUM_GOUKEI = Money::fromInt(10000);
    d.SUM_KAZEI = Money::fromInt(10000);
    d.settings = PrintSettings::fromLines({QStringLiteral("[社名]=") + kCompany, QStringLiteral("[クロス模様]=1"),
                                           QStringLiteral("[模様色]=12632256")});
    return d;
}

// Text of the PDF without line breaks and blanks, so texts drawn a character at a time read
// as one.
QString pdfText(const QString& pdf) {
    QString t = printtest::runProgram(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

int textCalls(const TPrintPreview& pp, const QString& text) {
    int n = 0;
    for (int i = 0; i < pp.PageCount(); ++i) n += int(pp.GetPage(i).findTexts(text).size());
    return n;
}

}  // namespace

TEST(ReceiptPdf, ReceiptTextsOnceAndHatchAsVectors) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder t;
    const QString pdf = t.file(QStringLiteral("receipt.pdf"));
    ReceiptPrintData d;
    d.slip = slip(t.path());
    auto savedInput = receipt::setProvisoInput([](const QString&) { return QStringLiteral("品代として"); });
    int company = 0;
    {
        printtest::PdfPrinterScope printer(pdf);
        ScriptedDialogs dlg;
        dlg.allowAll(6);
        // The same receipt recorded for the same printer: how often the layout draws the name.
        TPrintPreview pp;
        ASSERT_TRUE(receipt::PP_PRINT_RYOSYUU(d, pp));
        company = textCalls(pp, kCompany);
        ASSERT_TRUE(receipt::PRINT_RYOSYUU(d));
    }
    receipt::setProvisoInput(savedInput);
    printer::RestoreCursor();
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QString text = pdfText(pdf);
    for (const QString& s : {QStringLiteral("山田商店"), QStringLiteral("10,500"), QStringLiteral("品代として"),
                             QStringLiteral("上記正に領収いたしました"), QStringLiteral("000123")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // The bold company name is in the text as often as the layout draws it: once a call.
    ASSERT_GE(company, 1);
    EXPECT_EQ(text.count(kCompany), company) << text.toStdString();

    // The hatch is a pattern: no image in the file, and the file stays small.
    const QString images = printtest::runProgram(QStandardPaths::findExecutable(QStringLiteral("pdfimages")),
                                                 {QStringLiteral("-list"), pdf});
    EXPECT_EQ(images.trimmed().split(QLatin1Char('\n')).size(), 2) << images.toStdString();  // the heading only
    EXPECT_LT(QFileInfo(pdf).size(), 400 * 1024);
}

TEST(ReceiptPdf, EnvelopeTextsOnce) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder t;
    const QString pdf = t.file(QStringLiteral("envelope.pdf"));
    const SlipPrintData d = slip(t.path());
    int company = 0;
    {
        printtest::PdfPrinterScope printer(pdf);
        ScriptedDialogs dlg;
        dlg.allowAll(7);
        TPrintPreview pp;
        bool cancel = true;
        ASSERT_TRUE(FUUTOU_PP(d, pp, &cancel));
        company = textCalls(pp, kCompany);
        ASSERT_TRUE(FUUTOU(d, &cancel));
    }
    printer::RestoreCursor();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf);
    for (const QString& s : {QStringLiteral("山田商店"), QStringLiteral("東京都千代田区一丁目"), QStringLiteral("様")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    ASSERT_GE(company, 1);
    EXPECT_EQ(text.count(kCompany), company) << text.toStdString();
}
