// 売掛管理表 drawn from the annual grid on the fake printer, and once through a PDF.
#include <gtest/gtest.h>

#include "../print/print_support.h"
#include "platform/page_store.h"
#include "reports/annual.h"
#include "reports/annual_report.h"
#include "reports_fixture.h"
#include "temp_folder.h"

using namespace annual;

namespace {

// Lays out a year starting 1 April 2024 in 40 rows: row 1 holds the totals and rows 2 to 4 hold
// three customers. Column 4 is the opening balance, and each month takes four columns from 5
// (sales, tax, payment, balance). So 1001 has April sales of 10500 with tax 500, a payment of
// −1234 and a balance of 10266.
class AnnualReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpGrid(g, QDate(2024, 4, 1), false, 40);
        g.setCell(4, 1, "1500");
        g.setCell(5, 1, "10500");
        row(2, "1001", "ｱｲ", "株式会社アイ", {{4, "1000"}, {5, "10500"}, {6, "500"}, {7, "-1234"}, {8, "10266"}});
        row(3, "1002", "ｶｷ", "カキ商店", {{4, "0"}, {8, "0"}});  // nothing to print in months 1-3
        row(4, "1003", "", "残高だけ", {{4, "500"}});
    }
    void row(int r, const QString& code, const QString& id, const QString& name, const QList<QPair<int, QString>>& cells) {
        g.setCell(1, r, code);
        g.setCell(2, r, id);
        g.setCell(3, r, name);
        for (const auto& c : cells) g.setCell(c.first, r, c.second);
    }
    AnnualReportInput input(int k) {
        AnnualReportInput in;
        in.grid = &g;
        // k counts months from the start. k = 0 gives the label (3 + 0) % 12 + 1 = 4月, and k = 11
        // gives 14 % 12 + 1 = 3月; the first printed column comes from SENTOU_COL.
        in.F = SENTOU_COL(k);
        in.monthLabel = QString::number((3 + k) % 12 + 1) + QStringLiteral("月");
        in.today = QDate(2012, 6, 5);
        in.settingsFolder = dir.slashed();
        return in;
    }
    const CanvasOp& text(int page, const QString& t) {
        const CanvasOp* op = PP1.GetPage(page).findText(t);
        // A missing text fails the EXPECT and returns this blank op, so the test goes on instead
        // of reading through a null pointer.
        static CanvasOp none;
        EXPECT_NE(op, nullptr) << t.toStdString();
        return op ? *op : none;
    }
    printtest::FakePrinterScope fake;
    testsupport::TempFolder dir;
    StringGrid g{kColumns, 5};
    TPrintPreview PP1;
};

TEST(AnnualReportColumns, FirstPrintedColumn) {
    // The first three months share column 1; from k = 3 the start moves four columns, one month,
    // at a time.
    const int expected[] = {1, 1, 1, 5, 9, 13, 17, 21, 25, 29, 33, 37};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(SENTOU_COL(k), expected[k]) << k;
}

TEST_F(AnnualReportTest, PageOfTheFirstMonths) {
    // Starts true, so the check below shows that INSATU_PV clears it.
    bool cancel = true;
    ASSERT_TRUE(INSATU_PV(input(0), PP1, &cancel));
    EXPECT_FALSE(cancel);
    ASSERT_EQ(PP1.PageCount(), 1);
    const CanvasOp& title = text(0, "売掛管理表 (4月分)");
    EXPECT_EQ(QPoint(title.x1, title.y1), QPoint(1800, 50));
    EXPECT_EQ(title.font.Size, 16);
    EXPECT_EQ(title.font.Name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(QPoint(text(0, "2012年 6月 5日").x1, text(0, "2012年 6月 5日").y1), QPoint(3300, 70));
    EXPECT_EQ(QPoint(text(0, "Page.1").x1, text(0, "Page.1").y1), QPoint(3800, 70));
    EXPECT_EQ(QPoint(text(0, "※金額は税込み ()内は消費税").x1, text(0, "※金額は税込み ()内は消費税").y1), QPoint(100, 2790));
    // Heads: the opening balance, then months 4 to 6 without their tax columns.
    for (const char* h : {"繰越", "4月売上", "4月入金", "4月残高", "5月売上", "6月残高", "顧     客     名"})
        EXPECT_NE(PP1.GetPage(0).findText(QString::fromUtf8(h)), nullptr) << h;
    EXPECT_EQ(PP1.GetPage(0).findText("(4月税)"), nullptr);
    const CanvasOp& head = text(0, "4月売上");
    // The head is centred in the 295-wide column that starts at 1375.
    EXPECT_EQ(head.x1, 1375 + (295 - head.w) / 2);
    // Rows: totals first, the customer with nothing in the window left out.
    const CanvasOp& totals = text(0, "【　総　合　計　】");
    EXPECT_EQ(totals.y1, 260 + 30);
    EXPECT_EQ(text(0, "株式会社アイ").x1, 305);
    // カキ商店 has only zeros in the window and is dropped. 残高だけ has an opening balance of 500 and
    // stays.
    EXPECT_EQ(PP1.GetPage(0).findText("カキ商店"), nullptr);
    EXPECT_NE(PP1.GetPage(0).findText("残高だけ"), nullptr);
    // The second 10,500 found is the customer's, not the totals': its column ends 10 units before
    // the line at 1670. Sales and tax are centred as two lines in the 120-unit row under the rule
    // at 380.
    const CanvasOp& sales = PP1.GetPage(0).findTexts("10,500")[1];
    EXPECT_EQ(sales.x1 + sales.w, 1660);
    EXPECT_EQ(sales.y1, 380 + (120 - 2 * sales.h) / 2);
    const CanvasOp& tax = text(0, "(500)");
    EXPECT_EQ(tax.x1 + tax.w, 1660);
    EXPECT_EQ(tax.y1, sales.y1 + sales.h);
    const CanvasOp& neg = text(0, "-1,234");
    // The payment column runs from 1670 to 1965, so its right edge is again 10 units inside.
    EXPECT_EQ(neg.x1 + neg.w, 1955);
    EXPECT_EQ(text(0, "1001").font.Name, QStringLiteral("ＭＳ ゴシック"));
    // Thick rules under the heads and the totals row on page 1.
    QList<int> thick;
    for (const CanvasOp& op : PP1.GetPage(0).ofKind(CanvasOp::Kind::LineTo))
        if (op.y1 == op.y2 && op.pen.Width == 5) thick << op.y1;
    EXPECT_EQ(thick, (QList<int>{260, 380}));
}

TEST_F(AnnualReportTest, LaterWindowAndPages) {
    // The twelfth month: months 10 to 12 with the balance of month 9 brought in.
    bool cancel = false;
    ASSERT_TRUE(INSATU_PV(input(11), PP1, &cancel));
    EXPECT_NE(PP1.GetPage(0).findText("売掛管理表 (3月分)"), nullptr);
    EXPECT_NE(PP1.GetPage(0).findText("12月残高"), nullptr);
    EXPECT_NE(PP1.GetPage(0).findText("1月売上"), nullptr);
    // The opening-balance head belongs to the first window only.
    EXPECT_EQ(PP1.GetPage(0).findText("繰越"), nullptr);
    struct Case {
        int customers;
        int pages;
    };
    // Page 1 holds the totals and 20 customers, and each later page holds 21. So 21 customers need
    // a second page and 42 need a third.
    for (const Case& c : {Case{20, 1}, Case{21, 2}, Case{41, 2}, Case{42, 3}}) {
        setUpGrid(g, QDate(2024, 4, 1), false, 60);
        g.setCell(4, 1, "1");
        // Every customer has an opening balance of 100, so none is left out.
        for (int i = 0; i < c.customers; ++i) row(2 + i, QString::number(1000 + i), "", "顧客", {{4, "100"}});
        ASSERT_TRUE(INSATU_PV(input(0), PP1, &cancel));
        EXPECT_EQ(PP1.PageCount(), c.pages) << c.customers;
        if (c.pages > 1) {
            int thick = 0;
            for (const CanvasOp& op : PP1.GetPage(1).ofKind(CanvasOp::Kind::LineTo))
                if (op.y1 == op.y2 && op.pen.Width == 5) ++thick;
            // Later pages have no totals row, so only the rule under the heads is thick.
            EXPECT_EQ(thick, 1);
        }
    }
}

TEST_F(AnnualReportTest, LongNamesAndCancel) {
    g.setCell(3, 2, QString(30, QChar(0x3042)));  // wider than 739 at 9 pt
    bool cancel = false;
    ASSERT_TRUE(INSATU_PV(input(0), PP1, &cancel));
    int small = 0;
    for (const CanvasOp& op : PP1.GetPage(0).texts())
        if (op.text.startsWith(QChar(0x3042))) {
            // A name too wide for its column drops to 6 pt and keeps its left edge at 305.
            EXPECT_EQ(op.font.Size, 6);
            EXPECT_EQ(op.x1, 305);
            ++small;
        }
    EXPECT_GE(small, 1);
    // The fake printer's dialog answers cancel: INSATU returns false, sets cancel and begins no
    // print job.
    fake->dialogAnswer = false;
    EXPECT_FALSE(INSATU(input(0), &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(fake->jobsBegun, 0);
}

// The monthly totals of a large book are wider than their 295-unit columns at 10 pt: each
// amount takes the largest size at which it fits and stays between its column's lines.
TEST_F(AnnualReportTest, LargeTotalsStayInsideTheirColumns) {
    g.setCell(4, 1, "2345678901");
    g.setCell(5, 1, "12345678901");
    g.setCell(6, 1, "587283945");
    g.setCell(7, 1, "-12345678901");
    bool cancel = true;
    ASSERT_TRUE(INSATU_PV(input(0), PP1, &cancel));
    struct Case {
        const char* text;
        int left, right;  // the column's lines
    };
    // These are the lines of the opening-balance, sales and payment columns; the tax is drawn in
    // the sales column.
    for (const Case& c : {Case{"2,345,678,901", 1070, 1375}, Case{"12,345,678,901", 1375, 1670},
                          Case{"(587,283,945)", 1375, 1670}, Case{"-12,345,678,901", 1670, 1965}}) {
        const CanvasOp& op = text(0, QString::fromUtf8(c.text));
        EXPECT_LT(op.font.Size, 10) << c.text;
        // Each amount is at most 280 wide, and one point more would make it wider than 280, so its
        // size is the largest that fits. Its right edge sits 10 units inside the column's right
        // line.
        EXPECT_LE(op.w, 280) << c.text;
        CanvasFont larger = op.font;
        larger.Size += 1;
        EXPECT_GT(canvas::textWidth(larger, op.text), 280) << c.text;
        EXPECT_EQ(op.x1 + op.w, c.right - 10) << c.text;
        EXPECT_GT(op.x1, c.left + 1) << c.text;
    }
    // The tax stays on the second line, one 10-point line below the sales.
    const CanvasOp& sales = text(0, "12,345,678,901");
    const CanvasOp& tax = text(0, "(587,283,945)");
    CanvasFont ten = sales.font;
    ten.Size = 10;
    EXPECT_EQ(tax.y1 - sales.y1, canvas::textHeight(ten, QStringLiteral("0")));
    // An amount that fits keeps its 10 points.
    EXPECT_EQ(text(0, "10,266").font.Size, 10);
}

TEST_F(AnnualReportTest, PrintedThroughPdf) {
    const QString pdf = dir.file("annual.pdf");
    {
        printtest::PdfPrinterScope scope(pdf);
        bool cancel = false;
        ASSERT_TRUE(INSATU(input(2), &cancel));
    }
    // pdftotext with -layout turns the PDF back into text; for k = 2 the title reads 6月分.
    const QString out = printtest::runProgram("pdftotext", {"-layout", pdf, "-"});
    for (const char* t : {"売掛管理表 (6月分)", "Page.1", "株式会社アイ", "10,500", "(500)", "-1,234", "4月残高"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(t))) << t << "\n" << out.toStdString();
}

// The table is black on paper; it prints in the printer's own colour mode, which for a file
// is colour.
TEST_F(AnnualReportTest, PrintsInThePrintersColourMode) {
    const QString pdf = dir.file("colour.pdf");
    {
        printtest::PdfPrinterScope scope(pdf);
        bool cancel = false;
        ASSERT_TRUE(INSATU(input(2), &cancel));
        // Checked inside the scope, while the printer access it holds is still alive.
        EXPECT_EQ(scope.access->qprinter().colorMode(), QPrinter::Color);
    }
    EXPECT_EQ(printtest::inksOf(pdf, 1, "株式会社アイ"), QList<QColor>{QColor(0, 0, 0)});
    EXPECT_EQ(printtest::inksOf(pdf, 1, "-1,234"), QList<QColor>{QColor(0, 0, 0)});
}

}  // namespace
