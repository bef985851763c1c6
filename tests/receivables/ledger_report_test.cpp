// The ledger report on the fake printer (one logical unit = one device pixel, no offset) and
// once through Qt's printing into a PDF.
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "../print/print_support.h"
#include "platform/page_store.h"
#include "receivables/ledger.h"
#include "receivables/ledger_report.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace receivables;
using testsupport::TempFolder;

namespace {

QStringList lrow(const QString& date, const QString& text, const QString& debit = {}, const QString& credit = {},
                 const QString& balance = {}, const QString& qty = {}, const QString& price = {}) {
    QStringList r(lcol::Count, QString());
    r[lcol::Date] = date;
    r[lcol::Text] = text;
    r[lcol::Debit] = debit;
    r[lcol::Credit] = credit;
    r[lcol::Balance] = balance;
    r[lcol::Qty] = qty;
    r[lcol::Price] = price;
    return r;
}
QStringList total(int month, const QString& debit, const QString& credit) {
    QStringList r = lrow(QString(), QStringLiteral("【 %1月計 】\r").arg(month), debit, credit);
    r[lcol::Sort] = "kei";
    return r;
}

LedgerPrintInput sample(const QString& folder) {
    LedgerPrintInput in;
    in.settingsFolder = folder;
    in.code = "1001";
    in.name = QStringLiteral("山田商店");
    in.rows << ledgerTitles();
    in.rows << lrow("  04/01", QStringLiteral("  繰　越　残　高\r"), {}, {}, "10000");
    in.rows << lrow("  04/05\r    120", QStringLiteral("ボルト\rM6"), "1234.6", {}, "11234.6", "1.25", "987.6");
    in.rows << lrow("  04/05\r      5", QStringLiteral("現金\r手形"), {}, "12468.6", "-1234");
    in.rows << total(4, "1234.6", "12468.6");
    in.rows << lrow("  05/10\r    130", QStringLiteral("端数\r"), "100", {}, "-1134");
    in.rows << total(5, "100", "0");
    return in;
}

struct Recorded {
    printtest::FakePrinterScope printer;
    TPrintPreview PP1;
    bool cancel = true;
    bool run(const LedgerPrintInput& in) { return INSATU_PV(in, PP1, &cancel); }
};

// Texts of slot j (y from 550 + 150 (j-1) to the next rule).
QList<CanvasOp> slot(const TMetafileEx& page, int j) {
    QList<CanvasOp> out;
    const int top = 550 + 150 * (j - 1);
    for (const CanvasOp& op : page.texts())
        if (op.y1 >= top && op.y1 < top + 150) out << op;
    return out;
}
QStringList texts(const QList<CanvasOp>& ops) {
    QStringList t;
    for (const CanvasOp& op : ops) t << op.text;
    return t;
}
}  // namespace

TEST(LedgerReport, YearReportRowsColoursAndHeads) {
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.start = 1;
    in.end = 6;
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    ASSERT_EQ(rec.PP1.PageCount(), 1);
    const TMetafileEx& page = rec.PP1.GetPage(0);
    const CanvasOp* who = page.findText(QStringLiteral("[ 1001 ]  山田商店"));
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(QPoint(who->x1, who->y1), QPoint(650, 215));
    EXPECT_EQ(who->font.Size, 12);
    EXPECT_EQ(who->font.Name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_NE(page.findText(QStringLiteral("補助簿")), nullptr);
    EXPECT_EQ(page.findText(QStringLiteral("Page-1")), nullptr);  // no page number, no date

    // Slot 1: the carried-forward row as an ordinary row.
    const auto s1 = slot(page, 1);
    EXPECT_TRUE(texts(s1).contains(QStringLiteral("  繰　越　残　高")));
    EXPECT_TRUE(texts(s1).contains(QStringLiteral("04/01")));
    const CanvasOp* bal = page.findText(QStringLiteral("10,000"));
    ASSERT_NE(bal, nullptr);
    EXPECT_EQ(bal->x1 + bal->w, 2830);
    EXPECT_EQ(bal->y1, 600);
    // Slot 2: number, two description lines, quantity 1.25, price, amount rounded to yen.
    const auto s2 = slot(page, 2);
    EXPECT_EQ(texts(s2), QStringList({"04/05", "120", QStringLiteral("ボルト"), "M6", "1.25", "987.6", "1,235", "11,235"}));
    const CanvasOp* num = page.findText("120");
    EXPECT_EQ(num->y1, 630 + 150);
    const CanvasOp* line2 = page.findText("M6");
    EXPECT_EQ(QPoint(line2->x1, line2->y1), QPoint(410, 635 + 150));
    // A negative balance in red with its minus sign.
    const CanvasOp* neg = page.findText("-1,234");
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(neg->font.Color, 0x0000FF);
    // The month total: blue text at the numbers' height, its payment fuchsia.
    const auto s4 = slot(page, 4);
    for (const CanvasOp& op : s4) {
        if (op.text == QStringLiteral("【 4月計 】")) {
            EXPECT_EQ(op.font.Color, 0xFF0000);
            EXPECT_EQ(op.y1, 600 + 450);
        }
        if (op.text == "1,235") {
            EXPECT_EQ(op.font.Color, 0xFF0000);
        }
        if (op.text == "12,469") {
            EXPECT_EQ(op.font.Color, 0xFF00FF);
        }
    }
    EXPECT_TRUE(texts(s4).contains("12,469"));
    EXPECT_EQ(texts(slot(page, 7)), QStringList());
}

// Figures too wide for their columns at 10 pt take the largest size at which they fit, ending
// where they did and 5 units clear of the column's left line; the others keep 10 pt.
TEST(LedgerReport, LargeFiguresStayInsideTheirColumns) {
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.rows << lrow("  05/20\r    131", QStringLiteral("大口"), "1234567890", "987654321", "-1234567890", "1234567.125",
                    "12345678.5");
    in.start = 1;
    in.end = 7;
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    const TMetafileEx& page = rec.PP1.GetPage(0);
    struct Case {
        const char* text;
        int left, right;  // the column's left line and where the figure ends
    };
    for (const Case& c : {Case{"1,234,567.125", 1328, 1500}, Case{"12,345,678.5", 1655, 1920},
                          Case{"1,234,567,890", 1935, 2210}, Case{"987,654,321", 2230, 2500},
                          Case{"-1,234,567,890", 2525, 2830}}) {
        const CanvasOp* op = page.findText(QString::fromUtf8(c.text));
        ASSERT_NE(op, nullptr) << c.text;
        const int room = c.right - c.left - 5;
        EXPECT_LT(op->font.Size, 10) << c.text;
        EXPECT_LE(op->w, room) << c.text;
        CanvasFont larger = op->font;
        larger.Size += 1;
        EXPECT_GT(canvas::textWidth(larger, op->text), room) << c.text;
        EXPECT_EQ(op->x1 + op->w, c.right) << c.text;
    }
    EXPECT_EQ(page.findText("11,235")->font.Size, 10);
}

TEST(LedgerReport, MonthReportStartsWithItsCarryLine) {
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.start = 4;  // April's total row: the row before May
    in.end = 6;
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    const TMetafileEx& page = rec.PP1.GetPage(0);
    const auto s1 = slot(page, 1);
    // "繰　越　残　高", the last date of April and April's closing balance; no totals.
    EXPECT_TRUE(texts(s1).contains(QStringLiteral("繰　越　残　高")));
    EXPECT_TRUE(texts(s1).contains("04/05"));
    EXPECT_TRUE(texts(s1).contains("-1,234"));
    EXPECT_FALSE(texts(s1).contains("1,235"));
    EXPECT_TRUE(texts(slot(page, 2)).contains(QStringLiteral("端数")));
    EXPECT_TRUE(texts(slot(page, 3)).contains(QStringLiteral("【 5月計 】")));
    EXPECT_TRUE(texts(slot(page, 4)).isEmpty());
}

TEST(LedgerReport, PageBreaksAndCarryOver) {
    struct Case {
        const char* what;
        int dataRows;
        bool totalAt23;
        int pages;
    };
    const Case cases[] = {
        {"23 rows fill one page", 22, false, 1},
        {"a 24th row starts page 2 with the carry line", 23, false, 2},
        {"a total row at the foot: page 2 starts with the next row", 23, true, 2},
    };
    for (const Case& c : cases) {
        TempFolder t;
        LedgerPrintInput in;
        in.settingsFolder = t.path();
        in.code = "1";
        in.name = "x";
        in.rows << ledgerTitles() << lrow("  04/01", QStringLiteral("  繰　越　残　高\r"), {}, {}, "0");
        for (int i = 1; i <= c.dataRows; ++i) {
            if (c.totalAt23 && i == 22)
                in.rows << total(4, "21", "0");
            else
                in.rows << lrow("  04/02\r      " + QString::number(i), "L" + QString::number(i), "1", {}, QString::number(i));
        }
        in.start = 1;
        in.end = int(in.rows.size()) - 1;
        Recorded rec;
        ASSERT_TRUE(rec.run(in)) << c.what;
        ASSERT_EQ(rec.PP1.PageCount(), c.pages) << c.what;
        if (c.pages == 2) {
            const auto first = slot(rec.PP1.GetPage(1), 1);
            if (c.totalAt23) {
                EXPECT_TRUE(texts(first).contains("L23")) << c.what;
            } else {
                EXPECT_TRUE(texts(first).contains(QStringLiteral("前　頁　繰　越"))) << c.what;
                EXPECT_TRUE(texts(first).contains("22")) << c.what;  // the balance of slot 23's row
                EXPECT_FALSE(texts(first).contains("04/02")) << c.what;
                EXPECT_TRUE(texts(slot(rec.PP1.GetPage(1), 2)).contains("L23")) << c.what;
            }
        }
    }
}

TEST(LedgerReport, LongNameAndDescription) {
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.name = QString(70, QChar(0x5C71));
    const QString longText = QString(60, QChar(0x9577));  // 長 × 60
    in.rows[2][lcol::Text] = longText + "\r";
    in.start = 1;
    in.end = 2;
    Recorded rec;
    ASSERT_TRUE(rec.run(in));
    const TMetafileEx& page = rec.PP1.GetPage(0);
    EXPECT_EQ(page.findText(QStringLiteral("[ 1001 ]  ") + in.name)->font.Size, 11);
    QList<CanvasOp> parts;
    for (const CanvasOp& op : slot(page, 2))
        if (op.x1 == 410) parts << op;
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].font.Size, 6);
    EXPECT_EQ(parts[0].text + parts[1].text, longText);
    EXPECT_LE(parts[0].w, 913);
    EXPECT_EQ(parts[1].y1, parts[0].y1 + canvas::textHeight(parts[0].font, parts[0].text));
}

TEST(LedgerReport, PrinterRoadAndPdf) {
    // Printing goes to the current printer without a dialog; from a preview with one.
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.start = 1;
    in.end = 6;
    {
        printtest::FakePrinterScope printer;
        EXPECT_TRUE(INSATU(in, false));
        EXPECT_EQ(printer->dialogsShown, 0);
        EXPECT_EQ(printer->jobsEnded, 1);
        printer->dialogAnswer = false;
        bool cancel = false;
        EXPECT_FALSE(INSATU(in, true, &cancel));
        EXPECT_TRUE(cancel);
        EXPECT_EQ(printer->jobsBegun, 1);
    }
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = t.file("ledger.pdf");
    {
        printtest::PdfPrinterScope scope(pdf);
        ASSERT_TRUE(INSATU(in, false));
    }
    const QString text = printtest::runProgram(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    for (const char* s : {"補助簿", "山田商店", "ボルト", "1,235", "-1,234", "12,469", "4月計"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

namespace {
const QColor kInkBlack(0, 0, 0), kInkRed(255, 0, 0), kInkBlue(0, 0, 255), kInkFuchsia(255, 0, 255);

// The colours of the sample's figures on paper: the debit and credit of a line in black, of a
// month total in blue and fuchsia, a negative balance in red.
void expectLedgerInks(const QString& pdf) {
    EXPECT_EQ(printtest::inksOf(pdf, 1, "1,235"), (QList<QColor>{kInkBlack, kInkBlue}));
    EXPECT_EQ(printtest::inksOf(pdf, 1, "12,469"), (QList<QColor>{kInkBlack, kInkFuchsia}));
    EXPECT_EQ(printtest::inksOf(pdf, 1, "-1,234"), QList<QColor>{kInkRed});
    EXPECT_EQ(printtest::inksOf(pdf, 1, "-1,134"), QList<QColor>{kInkRed});
}
}  // namespace

// The ledger switches no colour on itself: it prints in the printer's own colour mode, which
// for a PDF file and for a colour queue is colour.
TEST(LedgerReport, ColoursReachThePaper) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.start = 1;
    in.end = 6;
    const QString pdf = t.file("ledger.pdf");
    {
        printtest::PdfPrinterScope scope(pdf);
        ASSERT_TRUE(INSATU(in, false));
        EXPECT_EQ(scope.access->qprinter().colorMode(), QPrinter::Color);
    }
    expectLedgerInks(pdf);
}

// Through the print system: the queue's own default is colour, and the job the queue turns
// into a PDF shows the red, blue and fuchsia figures (the queue redraws the glyphs, so the
// figures are found by their colours, not by their text).
TEST(LedgerReport, ColoursReachThePaperThroughAColourQueue) {
    const QString queue = QStringLiteral("ZepharoTestPDF");  // scripts/setup-test-printer.sh
    if (!QPrinterInfo::availablePrinterNames().contains(queue)) GTEST_SKIP() << "no print queue ZepharoTestPDF";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    ASSERT_EQ(QPrinterInfo::printerInfo(queue).defaultColorMode(), QPrinter::Color);
    TempFolder t;
    LedgerPrintInput in = sample(t.path());
    in.start = 1;
    in.end = 6;
    auto real = std::make_unique<QtPrinterAccess>();
    QtPrinterAccess* access = real.get();
    auto saved = printer::setCurrent(std::move(real));
    access->SetIndex(int(access->PrinterNames().indexOf(queue)));
    const QStringList before = printtest::queueOutputs();
    const bool printed = INSATU(in, false);
    const QPrinter::ColorMode mode = access->qprinter().colorMode();
    printer::setCurrent(std::move(saved));
    ASSERT_TRUE(printed);
    EXPECT_EQ(mode, QPrinter::Color);
    // Pixels of exactly the figures' colours; a grey job has none of them.
    auto figures = [](const QString& pdf) {
        const QImage page = printtest::renderPage(pdf, 1);
        const QHash<QRgb, int> inks = printtest::inkCounts(page, page.rect());
        return QList<int>{inks.value(qRgb(255, 0, 0)), inks.value(qRgb(0, 0, 255)), inks.value(qRgb(255, 0, 255))};
    };
    QList<int> seen;
    const QString produced = printtest::queueOutput(before, [&](const QString& pdf) {
        seen = figures(pdf);
        return std::all_of(seen.begin(), seen.end(), [](int n) { return n >= 100; });
    });
    ASSERT_FALSE(produced.isEmpty()) << "no job with red, blue and fuchsia figures in "
                                     << printtest::queueOutputFolder().toStdString() << "; last seen "
                                     << QString::number(seen.value(0)).toStdString() << "/"
                                     << QString::number(seen.value(1)).toStdString() << "/"
                                     << QString::number(seen.value(2)).toStdString() << " pixels";
    QFile::remove(produced);
}
