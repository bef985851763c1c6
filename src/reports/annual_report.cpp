/*
 * Prints a three-month window of the annual grid as landscape pages. run sets up the printer
 * through the preamble and builds a page scale from the printer page against A4 turned sideways.
 * It then has OutputPages call drawAnnualReport, which runs an AnnualReport over the grid.
 * AnnualReport walks the rows from the totals row on, skips rows with nothing to print in columns
 * F+3 to F+15, and puts 21 rows on each page under headings and ruling drawn first.
 */
#include "reports/annual_report.h"

#include <exception>

#include "platform/money.h"
#include "platform/numfmt.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/string_grid.h"
#include "print/slip_blocks.h"
#include "reports/report_canvas.h"

namespace annual {

namespace {

using reports::ReportCanvas;

constexpr int kTop = 260;
constexpr int kSlot = 120;

// Where each of the thirteen amounts ends and on which line it stands.
struct AmountCell {
    int offset;  // from F
    int right;
    bool secondLine;  // tax, in parentheses under the sales
};
// Offsets 3 to 15 from F: the balance before the window, then for each month sales, tax, payment
// and balance; a tax shares its sales' right edge but stands on the second line.
const AmountCell kAmounts[] = {{3, 1365, false},  {4, 1660, false},  {5, 1660, true},   {6, 1955, false},
                               {7, 2250, false},  {8, 2545, false},  {9, 2545, true},   {10, 2840, false},
                               {11, 3135, false}, {12, 3430, false}, {13, 3430, true},  {14, 3725, false},
                               {15, 4020, false}};

// Text Money cannot parse prints nothing; amounts show with thousands separators and no decimals.
QString amountText(const QString& cell) {
    const auto m = Money::fromText(cell);
    if (!m) return QString();
    return numfmt::formatFloat(QStringLiteral("###,##0"), *m);
}

class AnnualReport {
public:
    AnnualReport(const AnnualReportInput& in, const printunits::PageScale& scale) : in_(in), g_(*in.grid), s_(scale) {}

    void run(PageTarget& target) {
        // Starts at row 1, so the totals row is printed first whenever it has anything to print.
        int row = 1;
        auto skip = [&] {
            while (row < g_.RowCount() && !printable(g_, row, in_.F)) ++row;
        };
        skip();
        for (int page = 1;; ++page) {
            if (page > 1) target.nextPage();
            ReportCanvas rc(target.pageCanvas(), s_);
            furniture(rc, page);
            for (int slot = 0; slot < kAnnualRowsPerPage && row < g_.RowCount(); ++slot) {
                draw(rc, row, kTop + kSlot * slot);
                ++row;
                skip();
            }
            // Caps the report at 999 pages; a grid with nothing printable still yields one page of
            // headings and ruling.
            if (page >= 999 || row >= g_.RowCount()) break;
        }
    }

private:
    void furniture(ReportCanvas& rc, int page) {
        Canvas& c = rc.canvas();
        c.Font.Color = 0;
        c.Pen.Color = 0;
        rc.font(reports::kGothic, 16);
        rc.textAt(1800, s_.Y(50), QStringLiteral("売掛管理表 (") + in_.monthLabel + QStringLiteral("分)"));
        rc.font(reports::kGothic, 11);
        rc.textAt(3300, s_.Y(70), in_.today.toString(QStringLiteral("yyyy年 M月 d日")));
        rc.textAt(3800, s_.Y(70), QStringLiteral("Page.") + QString::number(page));
        rc.font(reports::kGothic, 8);
        rc.textAt(100, s_.Y(2790), QStringLiteral("※金額は税込み ()内は消費税"));
        rc.roundRect(80, 140, 4040, 2780, 15, 5);
        rc.font(reports::kGothic, 11);
        const int y = s_.Y(176);
        rc.textCentred(80, 217, y, QStringLiteral("code"));
        rc.textCentred(217, 286, y, QStringLiteral("ID"));
        rc.textCentred(286, 1070, y, QStringLiteral("顧     客     名"));
        // The heading offsets leave out the tax columns 5, 9 and 13, which print under their
        // sales; offset 3 takes the window's first title, either the carried balance or the
        // previous month's balance.
        const int heads[] = {3, 4, 6, 7, 8, 10, 11, 12, 14, 15};
        for (int i = 0; i < 10; ++i) {
            const int left = 1080 + 295 * i;
            rc.textCentred(left, left + 295, y, g_.cell(in_.F + heads[i], 0));
        }
        for (int j = 0; j <= 20; ++j) {
            // The top line is thick, and on the first page so is the line under the first slot,
            // which sets off the totals row.
            const bool solid = j == 0 || (page == 1 && j == 1);
            rc.hline(80, 4040, kTop + kSlot * j, solid ? 5 : 1, solid ? PenStyle::Solid : PenStyle::Dot);
        }
        for (int x : {217, 286, 1070}) rc.vline(x, 140, 2780, 1, PenStyle::Solid);
        // Thick lines separate the months and dotted lines separate a month's columns.
        for (int x : {1375, 2260, 3145}) rc.vline(x, 140, 2780, 3, PenStyle::Solid);
        for (int x : {1670, 1965, 2555, 2850, 3440, 3735}) rc.vline(x, 140, 2780, 1, PenStyle::Dot);
    }

    void draw(ReportCanvas& rc, int r, int top) {
        rc.font(reports::kGothic, 9);
        rc.textCentred(80, 217, rc.middleY(top, kSlot), g_.cell(1, r));
        rc.textCentred(217, 288, rc.middleY(top, kSlot), g_.cell(2, r));
        rc.font(reports::kPGothic, 9);
        const QString& name = g_.cell(3, r);
        if (r == 1)
            rc.textCentred(286, 1070, s_.Y(top + 30), name);
        else if (!name.isEmpty())
            rc.fitted(name, 739, 305, 0, 305, top, kSlot);
        rc.font(reports::kPGothic, 10);
        const int line1 = rc.pairY(top, kSlot);
        const int line2 = line1 + rc.textHeight();
        for (const AmountCell& a : kAmounts) {
            const QString& cell = g_.cell(in_.F + a.offset, r);
            if (cell.isEmpty()) continue;
            QString t = amountText(cell);
            if (t.isEmpty()) continue;
            if (a.secondLine) t = QStringLiteral("(") + t + QStringLiteral(")");
            // A large total keeps inside its 295 units: it takes the size at which it fits
            // between its end and 5 units from the column's left line.
            rc.font(reports::kPGothic, 10);
            printfit::shrinkToFit(rc.canvas(), t, s_.W(295 - 10 - 5));
            rc.textRight(a.right, a.secondLine ? line2 : line1, t);
        }
    }

    const AnnualReportInput& in_;
    const StringGrid& g_;
    const printunits::PageScale& s_;
};

bool run(const AnnualReportInput& in, TPrintPreview* PP1, bool* PRN_CANCEL) {
    // Without a grid nothing is drawn and PRN_CANCEL is left as it was.
    if (!in.grid) return false;
    PrinterAccess& P = printer::current();
    if (PRN_CANCEL) *PRN_CANCEL = false;
    try {
        printjob::Preamble pre;
        pre.choice = nullptr;
        pre.landscape = true;
        pre.colourSwitch = false;
        pre.reportWriteFailure = false;
        if (!printjob::RunPreamble(P, in.settingsFolder, pre)) {
            if (PRN_CANCEL) *PRN_CANCEL = true;
            return false;
        }
        if (in.beforeDraw) in.beforeDraw();
        // Landscape: the printer's width is scaled against the A4 height and its height against
        // the A4 width.
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight(), printunits::kA4Height, printunits::kA4Width);
        printjob::OutputPages(P, PP1, [&](PageTarget& t) { drawAnnualReport(in, scale, t); });
        return true;
    } catch (const std::exception& e) {
        // After an exception PRN_CANCEL is set only when previewing.
        if (PP1 && PRN_CANCEL) *PRN_CANCEL = true;
        printjob::ReportFailure(e);
        return false;
    }
}

}  // namespace

// Items 0 to 2 all print from column 1, so F+3 is the carried balance. From item 3 on, the window
// ends at the chosen month and F+3 is the balance of the month before the window. Example: k 5
// gives F 13, printing the balance in column 16 and months 4 to 6.
int SENTOU_COL(int k) { return k <= 2 ? 1 : 4 * k - 7; }

bool printable(const StringGrid& g, int row, int F) {
    // Any cell that is neither empty nor exactly "0" makes the row printable.
    for (int c = F + 3; c <= F + 15; ++c) {
        const QString& t = g.cell(c, row);
        if (!t.isEmpty() && t != QLatin1String("0")) return true;
    }
    return false;
}

void drawAnnualReport(const AnnualReportInput& in, const printunits::PageScale& scale, PageTarget& target) {
    AnnualReport(in, scale).run(target);
}

bool INSATU(const AnnualReportInput& in, bool* PRN_CANCEL) { return run(in, nullptr, PRN_CANCEL); }
bool INSATU_PV(const AnnualReportInput& in, TPrintPreview& PP1, bool* PRN_CANCEL) { return run(in, &PP1, PRN_CANCEL); }

}  // namespace annual
