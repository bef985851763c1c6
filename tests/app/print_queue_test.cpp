#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>
#include <QtEndian>

#include "../print/print_support.h"
#include "app/zepharo.h"
#include "platform/files.h"
#include "platform/printer_access.h"
#include "platform/printer_access_qt.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {
const QString kQueue = QStringLiteral("ZepharoTestPDF");

// 16-bit little-endian words, as every field of a metafile is written.
QByteArray words(const QList<int>& values) {
    QByteArray b;
    for (int v : values) {
        char c[2];
        qToLittleEndian<quint16>(quint16(v), c);
        b.append(c, 2);
    }
    return b;
}

// A placeable metafile as a drawing program saves a logo: a window of 240 × 120 units at 96 an
// inch, an orange ellipse without outline and the word "ZEPHARO" in dark blue below it, the
// background left transparent.
QByteArray logoWmf() {
    QByteArray records;
    int maxWords = 0;
    auto record = [&records, &maxWords](int function, const QByteArray& params) {
        const QByteArray even = params.size() % 2 ? params + '\0' : params;
        const int size = 3 + int(even.size()) / 2;
        records += words({size & 0xFFFF, size >> 16, function}) + even;
        maxWords = std::max(maxWords, size);
    };
    const QList<int> orange{0x80FF, 0x0000}, darkBlue{0x2010, 0x0060};  // COLORREF 0x00BBGGRR
    record(0x020B, words({0, 0}));                             // SETWINDOWORG
    record(0x020C, words({120, 240}));                         // SETWINDOWEXT
    record(0x0102, words({1}));                                // SETBKMODE: transparent
    record(0x02FA, words({5, 0, 0, 0, 0}));                    // CREATEPENINDIRECT: null pen
    record(0x012D, words({0}));                                // SELECTOBJECT
    record(0x02FC, words(QList<int>{0} + orange + QList<int>{0}));  // CREATEBRUSHINDIRECT: solid
    record(0x012D, words({1}));
    record(0x0418, words({80, 230, 10, 10}));                  // ELLIPSE (10, 10)-(230, 80)
    QByteArray face("Arial");
    face.append(QByteArray(32 - face.size(), '\0'));
    record(0x02FB, words({30, 0, 0, 0, 400}) + QByteArray(8, '\0') + face);  // CREATEFONTINDIRECT, ANSI
    record(0x012D, words({2}));
    record(0x0209, words(darkBlue));                           // SETTEXTCOLOR
    const QByteArray text("ZEPHARO");
    record(0x0521, words({int(text.size())}) + text + QByteArray(text.size() % 2, '\0') + words({85, 10}));  // TEXTOUT
    for (int i = 2; i >= 0; --i) record(0x01F0, words({i}));  // DELETEOBJECT
    record(0x0000, {});                                        // end of file

    QByteArray placeable = words({0xCDD7, 0x9AC6, 0, 0, 0, 240, 120, 96, 0, 0});
    int sum = 0;
    for (int i = 0; i < placeable.size(); i += 2) sum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    const int fileWords = 9 + int(records.size()) / 2;
    return placeable + words({sum}) +
           words({1, 9, 0x0300, fileWords & 0xFFFF, fileWords >> 16, 3, maxWords & 0xFFFF, maxWords >> 16, 0}) + records;
}
}  // namespace

// The print command goes through the system's print system to a real queue: a CUPS PDF
// printer made by scripts/setup-test-printer.sh.
TEST(PrintQueue, PrintButtonSendsSlipToPrinterQueue) {
    if (!QPrinterInfo::availablePrinterNames().contains(kQueue)) GTEST_SKIP() << "no print queue " << kQueue.toStdString();
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
    }
    auto real = std::make_unique<QtPrinterAccess>();
    QtPrinterAccess* access = real.get();
    auto saved = printer::setCurrent(std::move(real));
    auto savedDialog = printer::setSetupDialogHandler([](PrinterAccess&) { return true; });
    access->SetIndex(int(access->PrinterNames().indexOf(kQueue)));

    const QStringList before = printtest::queueOutputs();
    w->NAME1->setText(QStringLiteral("印刷キュー試験"));
    w->SG1->setCell(2, 1, QStringLiteral("ボルト"));
    w->SG1->setCell(5, 1, "10");
    w->SG1->setCell(7, 1, "100");
    w->setPRN_S_index(2);
    w->NOUHIN->setChecked(true);
    w->SEIKYUU->setChecked(true);
    {
        ScriptedDialogs d;
        w->speedButton("SpeedButton6")->click();
    }
    EXPECT_EQ(access->Resolution(), QPoint(600, 600));

    // The queue turns the job into a PDF file; wait for it. Other test programs may print through
    // the same queue meanwhile: a new file is taken as this job's only when it has this job's two
    // A4 pages.
    QStringList others;
    const QString produced = printtest::queueOutput(before, [&others](const QString& pdf) {
        const QString out = printtest::runProgram(QStringLiteral("pdfinfo"), {pdf});
        if (out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))) && out.contains(QStringLiteral("(A4)")))
            return true;
        others << QFileInfo(pdf).fileName() + QStringLiteral(": ") + out.simplified();
        return false;
    });
    printer::setSetupDialogHandler(savedDialog);
    printer::setCurrent(std::move(saved));
    ASSERT_FALSE(produced.isEmpty()) << "no job output of two A4 pages in " << printtest::queueOutputFolder().toStdString()
                                     << "; other files: " << others.join(QStringLiteral(" | ")).toStdString();
    QFile::remove(produced);
}

namespace {

// The slip of the window printed through the queue as three kinds (three A4 pages, which no other
// test prints); the PDF the queue made of it, empty when none came.
QString printThreeKinds(TZEPHARO& w) {
    const QStringList before = printtest::queueOutputs();
    w.NOUHIN->setChecked(true);
    w.SEIKYUU->setChecked(true);
    w.HIKAE->setChecked(true);
    {
        ScriptedDialogs d;
        w.speedButton("SpeedButton6")->click();
    }
    return printtest::queueOutput(before, [](const QString& pdf) {
        const QString out = printtest::runProgram(QStringLiteral("pdfinfo"), {pdf});
        return out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))) && out.contains(QStringLiteral("(A4)"));
    });
}

// The smallest rectangle holding every pixel where two images differ; empty when they are equal.
QRect differing(const QImage& a, const QImage& b) {
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

// A metafile logo has smoothed edges; sent on with a soft mask, the queue's PostScript filter
// could print it only by turning each page into one bitmap. The slip printed with the logo must
// keep every text and line as the same slip prints without it, and show the logo at its place.
// (The queue redraws the glyphs under names of its own, so its text is compared with the other
// print's, and the slip's own words are read from the job the program hands to the queue.)
TEST(PrintQueue, SlipWithMetafileLogoPrintsItsTextAsWithoutOne) {
    if (!QPrinterInfo::availablePrinterNames().contains(kQueue)) GTEST_SKIP() << "no print queue " << kQueue.toStdString();
    for (const char* tool : {"pdftotext", "pdfimages", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    TempFolder t;
    {
        QFile f(t.file(QStringLiteral("logo.wmf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(logoWmf());
    }
    ASSERT_TRUE(files::writeLines(t.file(QStringLiteral("PRINT.ixi")),
                                  {QStringLiteral("[ロゴ]=") + t.file(QStringLiteral("logo.wmf")),
                                   QStringLiteral("[社名]=株式会社ゼファロ試験")}));
    std::unique_ptr<TZEPHARO> w;
    {
        ScriptedDialogs d;
        d.allowAll();
        w = std::make_unique<TZEPHARO>(t.path());
    }
    // Read beside the start; taken here as the first print would take it.
    const Picture logo = w->logo();
    ASSERT_TRUE(logo.isMetafile());
    ASSERT_EQ(logo.size(), QSize(240, 120));
    w->NAME1->setText(QStringLiteral("印刷キュー試験"));
    w->SG1->setCell(2, 1, QStringLiteral("ボルト"));
    w->SG1->setCell(5, 1, "10");
    w->SG1->setCell(7, 1, "4321");
    w->setPRN_S_index(2);

    // The job as the program hands it to the print system, written into a file instead.
    const QString job = t.file(QStringLiteral("job.pdf"));
    {
        printtest::PdfPrinterScope scope(job);
        w->NOUHIN->setChecked(true);
        ScriptedDialogs d;
        w->speedButton("SpeedButton6")->click();
    }
    const QString jobText = printtest::runProgram(QStringLiteral("pdftotext"), {job, QStringLiteral("-")});
    for (const QString& s : {QStringLiteral("株式会社ゼファロ試験"), QStringLiteral("4,321"), QStringLiteral("43,210"),
                             QStringLiteral("印刷キュー試験")})
        EXPECT_TRUE(jobText.contains(s)) << s.toStdString() << "\n" << jobText.toStdString();
    const QList<printtest::PdfImage> jobImages = printtest::pdfImages(job);
    ASSERT_EQ(jobImages.size(), 2);
    EXPECT_EQ(jobImages[0], (printtest::PdfImage{1, QStringLiteral("image"), 240, 120, jobImages[0].object}));
    EXPECT_EQ(jobImages[1], (printtest::PdfImage{1, QStringLiteral("mask"), 240, 120, jobImages[0].object}));

    auto real = std::make_unique<QtPrinterAccess>();
    QtPrinterAccess* access = real.get();
    auto saved = printer::setCurrent(std::move(real));
    auto savedDialog = printer::setSetupDialogHandler([](PrinterAccess&) { return true; });
    access->SetIndex(int(access->PrinterNames().indexOf(kQueue)));
    const QString withLogo = printThreeKinds(*w);
    w->readLogo(QString());
    const QString without = printThreeKinds(*w);
    printer::setSetupDialogHandler(savedDialog);
    printer::setCurrent(std::move(saved));
    ASSERT_FALSE(withLogo.isEmpty()) << "no job of three A4 pages in " << printtest::queueOutputFolder().toStdString();
    ASSERT_FALSE(without.isEmpty()) << "no second job of three A4 pages in " << printtest::queueOutputFolder().toStdString();

    // The same glyphs in the same order, and nothing else: no page turned into a picture.
    const QString text = printtest::runProgram(QStringLiteral("pdftotext"), {withLogo, QStringLiteral("-")});
    EXPECT_GT(text.simplified().size(), 100);
    EXPECT_EQ(text.toStdString(),
              printtest::runProgram(QStringLiteral("pdftotext"), {without, QStringLiteral("-")}).toStdString());
    EXPECT_TRUE(printtest::pdfImages(without).isEmpty());
    const QList<printtest::PdfImage> images = printtest::pdfImages(withLogo);
    ASSERT_EQ(images.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const printtest::PdfImage& image = images[page - 1];
        EXPECT_EQ(image.page, page);
        EXPECT_EQ(image.type, QStringLiteral("image"));
        // The logo, at most at its own size (the queue resamples it to its resolution).
        EXPECT_LE(image.width, 240);
        EXPECT_LE(image.height, 120);

        // Rendered at 144 dpi, the pages differ only where the logo is: 240 × 120 device pixels
        // at 600 dpi are 57.6 × 28.8 pixels there. There the page without it is blank, and the
        // logo shows its ellipse in the grey of its orange (a grey job).
        const QImage a = printtest::renderPage(withLogo, page), b = printtest::renderPage(without, page);
        ASSERT_EQ(a.size(), b.size());
        const QRect logoPlace = differing(a, b);
        EXPECT_LE(logoPlace.width(), 59);
        EXPECT_LE(logoPlace.height(), 30);
        EXPECT_EQ(printtest::inkCounts(b, logoPlace).size(), 0);
        const QHash<QRgb, int> inks = printtest::inkCounts(a, logoPlace);
        int ellipse = 0;
        for (auto it = inks.begin(); it != inks.end(); ++it)
            if (std::abs(qGray(it.key()) - qGray(255, 128, 0)) <= 6) ellipse += it.value();
        // The ellipse covers 220 × 70 of the 240 × 120 units: about 700 pixels at 144 dpi.
        EXPECT_GE(ellipse, 600);
        EXPECT_LE(ellipse, 760);
    }
    QFile::remove(withLogo);
    QFile::remove(without);
}
