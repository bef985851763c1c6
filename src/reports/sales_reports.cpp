/*
 * Prints the aggregation window's two landscape reports straight from one grid's cells. runReport
 * runs the printer preamble, calls the input's beforeDraw, builds a landscape page scale and hands
 * each page target to drawReport; any std::exception thrown on the way goes to printjob::FailRun.
 * drawReport makes one SalesReport per call. It reads the corner radius, frame thickness and data
 * colour from PRINT.ixi and finds the last non-empty grid row. It then draws page after page:
 * title, period, page number, frame, rules and column heads first, then up to 31 grid rows, one
 * per 80-unit slot.
 */
#include "reports/sales_reports.h"

#include <exception>

#include "platform/keyfile.h"
#include "platform/numfmt.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/string_grid.h"
#include "print/slip_blocks.h"
#include "reports/report_canvas.h"
#include "reports/sales_lists.h"

namespace sales {

namespace {

using reports::ReportCanvas;

// Logical y of the first row slot's top; the heads fill the band from the frame top at 250 down to
// here. With 31 slots of kSlot the last one ends at 330 + 31 × 80 = 2810, the frame's bottom edge.
constexpr int kRuleTop = 330;
// Height of one row slot in logical units; every cell text is centred vertically in its slot
// through middleY.
constexpr int kSlot = 80;

// Horizontal geometry of one report kind in logical units; each x in verticals is a full-height
// column line from 250 to 2810, and must agree with the box edges used in heads() and row().
struct Layout {
    int right;   // right edge of the frame and the rules
    int shift;   // logical x shift of the whole page
    int titleRight;
    QList<int> verticals;
};

const Layout kSalesLayout{4110, -70, 4110,
                          {225, 455, 610, 1450, 1630, 1750, 2000, 2250, 2500, 2750, 3000, 3150, 3330, 3860, 3910}};
// The item report keeps a grid of column lines but heads and fills only the columns SGH shows, so
// some boxes print empty.
const Layout kItemsLayout{4010, -28, 4010, {225, 455, 610, 1700, 1880, 2000, 2250, 2500, 2750, 3000, 3150, 3330, 3960}};

// Reads an integer from PRINT.ixi in the settings folder; a missing or non-numeric value gives
// def.
int intSetting(const QString& folder, const char* key, int def) {
    return printunits::toIntDef(keyfile::INI_IN(folder, QStringLiteral("PRINT.ixi"), QString::fromUtf8(key)), def);
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy年 MM月 dd日")); }

// A number cell as printed: "▲" and the absolute value for a negative one, "###,##0.###".
QString numberText(const QString& cell) {
    // Example: "-1234.5" reads as a negative Money, the body is formatted from 1234.5 as
    // "1,234.5", and the cell's leading '-' adds the mark: "▲1,234.5". A cell Money cannot read
    // prints nothing.
    const auto m = Money::fromText(cell);
    if (!m) return QString();
    const QString body = numfmt::formatFloat(QStringLiteral("###,##0.###"), m->isNegative() ? -*m : *m);
    return cell.startsWith(QLatin1Char('-')) ? QStringLiteral("▲") + body : body;
}

class SalesReport {
public:
    SalesReport(ReportKind kind, const ReportInput& in, const printunits::PageScale& scale)
        : kind_(kind), in_(in), g_(*in.grid), scale_(scale), L_(kind == ReportKind::Sales ? kSalesLayout : kItemsLayout) {
        // The page shift is scaled to device units through fx and set as the origin, so every
        // logical x drawn later, rules and text alike, moves by shift units.
        scale_.setOrigin(int(static_cast<long double>(L_.shift) * scale_.fx()), 0);
        corner_ = intSetting(in.settingsFolder, "[角丸]=", 30);
        frame_ = intSetting(in.settingsFolder, "[枠太さ]=", 8);
        dataColour_ = intSetting(in.settingsFolder, "[データ文字色]=", 0);
        // The data ends with the last row that holds anything: every such row is printed.
        last_ = -1;
        // Scans up from the last row and stops at row 1; when every row is empty last_ stays -1,
        // and run() still prints one page with the title, frame and heads.
        for (int r = g_.RowCount() - 1; r >= 1; --r)
            if (!emptyRow(g_, r)) {
                last_ = r;
                break;
            }
    }

    void run(PageTarget& target) {
        // Row 0 holds the titles and is drawn as heads, so paper rows start at grid row 1, the
        // totals row, which takes the top slot of page 1.
        int first = 1;
        for (int page = 1;; ++page) {
            if (page > 1) target.nextPage();
            ReportCanvas rc(target.pageCanvas(), scale_);
            furniture(rc, page);
            rc.canvas().Font.Color = dataColour_;
            // A page takes rows first to first + 30, bounded by the row count. Example: last_ = 40
            // gives page 1 with rows 1 to 31 and page 2 with rows 32 to 62 where the grid has
            // them; then first is 63, past 40, and the loop ends.
            for (int s = 0; s < kRowsPerPage && first + s < g_.RowCount(); ++s) row(rc, first + s, kRuleTop + kSlot * s);
            first += kRowsPerPage;
            if (first > last_) break;
        }
    }

private:
    void furniture(ReportCanvas& rc, int page) {
        Canvas& c = rc.canvas();
        c.Font.Color = 0;
        c.Font.Bold = false;
        c.Pen.Color = 0;
        rc.font(reports::kPGothic, 16);
        rc.textCentred(100, L_.titleRight, scale_.Y(130),
                       kind_ == ReportKind::Sales ? QStringLiteral("売 上 一 覧 表") : QStringLiteral("商品別売上集計表"));
        rc.font(reports::kPGothic, 10);
        rc.textAt(120, scale_.Y(180), QStringLiteral("対象期間　") + dateText(in_.from) + QStringLiteral(" ～ ") + dateText(in_.to));
        rc.textAt(3600, scale_.Y(120), QStringLiteral("Page-") + QString::number(page));
        rc.textAt(3600, scale_.Y(180), dateText(in_.today));
        rc.roundRect(100, 250, L_.right, 2810, corner_, frame_);
        rc.font(reports::kPGothic, 6);
        rc.textAt(120, scale_.Y(2825),
                  QStringLiteral("※明細金額は[ 税抜金額 ]但し[ 内税 ]の場合は[ 税込金額 ]です。総合計の金額は[ 税抜金額 ]　　"
                                 "[ 税区分 ]： 外：外税　内：内税　一：一括課税　非：非課税"));
        // On page 1 the rule at the top of the first line row is solid and frame-thick, setting
        // the totals and any other fixed rows apart from the lines; -1 matches no slot, so later
        // pages have only the top rule solid.
        const int thick = page == 1 ? g_.FixedRows() - 1 : -1;
        for (int i = 0; i < kRowsPerPage; ++i) {
            const bool solid = i == 0 || i == thick;
            rc.hline(100, L_.right, kRuleTop + kSlot * i, solid ? frame_ : 1, solid ? PenStyle::Solid : PenStyle::Dot);
        }
        for (int x : L_.verticals) rc.vline(x, 250, 2810, 2, PenStyle::Solid);
        heads(rc);
    }

    QString itemTitle() const {
        // QList::value gives an empty text when the slip grid sent fewer titles, so a short list
        // prints a blank head instead of failing.
        QString t = in_.slipTitles.value(2);
        if (in_.shapeShown) t += QStringLiteral(" / ") + in_.slipTitles.value(4);
        return t;
    }

    void head(ReportCanvas& rc, int left, int right, const QString& t, int size = 9) {
        rc.font(reports::kPGothic, size);
        rc.textCentred(left, right, rc.middleY(250, 80), t);
    }

    void heads(ReportCanvas& rc) {
        // The rate head comes from the grid's own title row rather than from the slip titles.
        const QString rate = g_.cell(col::Rate, 0);
        if (kind_ == ReportKind::Sales) {
            head(rc, 100, 225, QStringLiteral("№"));
            head(rc, 225, 455, QStringLiteral("日付"));
            head(rc, 455, 610, QStringLiteral("請求№"));
            head(rc, 610, 1450, itemTitle());
            head(rc, 1450, 1630, in_.slipTitles.value(5));
            head(rc, 1630, 1750, in_.slipTitles.value(6));
            head(rc, 1750, 2000, in_.slipTitles.value(7));
            head(rc, 2000, 2250, in_.slipTitles.value(8));
            head(rc, 2250, 2500, in_.slipTitles.value(9));
            head(rc, 2500, 2750, in_.slipTitles.value(10));
            head(rc, 2750, 3000, QStringLiteral("粗　利"));
            head(rc, 3000, 3150, rate);
            head(rc, 3150, 3330, QStringLiteral("code"));
            head(rc, 3330, 3860, QStringLiteral("顧　客　名"));
            head(rc, 3860, 3910, QStringLiteral("税"), 7);
            head(rc, 3910, 4110, QStringLiteral("担当者"));
        } else {
            head(rc, 100, 225, QStringLiteral("№"));
            head(rc, 610, 1700, itemTitle());
            head(rc, 1700, 1880, in_.slipTitles.value(5));
            head(rc, 1880, 2000, in_.slipTitles.value(6));
            head(rc, 2500, 2750, in_.slipTitles.value(9));
            head(rc, 2750, 3000, in_.slipTitles.value(10));
            head(rc, 3000, 3150, rate);
            head(rc, 3960, 4010, QStringLiteral("税"), 7);
        }
    }

    // Every text stays inside its column: one wider than `room` units (the column less 5 units
    // by each line) takes the largest size at which it fits.
    void sized(ReportCanvas& rc, const QString& t, int size, int room) {
        rc.font(reports::kPGothic, size);
        printfit::shrinkToFit(rc.canvas(), t, scale_.W(room));
    }

    // A cell centred between `left` and `right` in the column from `columnLeft` to `columnRight`
    // (by default the same box).
    void centred(ReportCanvas& rc, int r, int c, int left, int right, int top, int columnLeft = -1,
                 int columnRight = -1) {
        const QString& t = g_.cell(c, r);
        if (t.isEmpty()) return;
        if (columnLeft < 0) columnLeft = left, columnRight = right;
        // Room is the column width less 10. Example: the date is centred between 250 and 430 but
        // may use up to 455 − 225 − 10 = 220 units before it shrinks.
        sized(rc, t, 8, columnRight - columnLeft - 10);
        rc.textCentred(left, right, rc.middleY(top, kSlot), t);
    }

    // A number ending at `right` in the column whose left line is at `columnLeft`.
    void number(ReportCanvas& rc, int r, int c, int columnLeft, int right, int top, int size = 8) {
        const QString& t = g_.cell(c, r);
        if (t.isEmpty()) return;
        // A cell that is not a number prints nothing. Example for the price column: room is 1990 −
        // 1750 − 5 = 235 units, and the text ends 10 units inside the line at 2000.
        const QString s = numberText(t);
        if (s.isEmpty()) return;
        sized(rc, s, size, right - columnLeft - 5);
        rc.textRight(right, rc.middleY(top, kSlot), s);
    }

    void fitted(ReportCanvas& rc, const QString& t, int limit, int left, int centreRight, int twoLineX, int top) {
        if (t.isEmpty()) return;
        rc.font(reports::kPGothic, 8);
        rc.fitted(t, limit, left, centreRight, twoLineX, top, kSlot);
    }

    void item(ReportCanvas& rc, int r, int limit, int totalsRight, int top) {
        QString t = g_.cell(col::Item, r);
        // The shape is joined only when its cell has text, so an item without a shape prints no
        // trailing " / ".
        if (!g_.cell(col::Shape, r).isEmpty()) t += QStringLiteral(" / ") + g_.cell(col::Shape, r);
        if (t.isEmpty()) return;
        rc.font(reports::kPGothic, 8);
        // The totals caption stands centred in the item box.
        if (r == 1 && rc.textWidth(t) <= scale_.W(limit)) {
            rc.textCentred(620, totalsRight, rc.middleY(top, kSlot), t);
            return;
        }
        rc.fitted(t, limit, 620, 0, 620, top, kSlot);
    }

    void rate(ReportCanvas& rc, int r, int top) {
        const QString& t = g_.cell(col::Rate, r);
        if (t.isEmpty()) return;
        // The '%' exists on paper only; the text with it must fit 3150 − 3000 − 10 = 140 units.
        const QString s = t + QStringLiteral("%");
        sized(rc, s, 8, 3150 - 3000 - 10);
        rc.textCentred(3000, 3150, rc.middleY(top, kSlot), s);
    }

    void tax(ReportCanvas& rc, int r, int left, int right, int top) {
        const QString& t = g_.cell(col::Tax, r);
        if (t.isEmpty()) return;
        rc.font(reports::kPGothic, 6);
        // Only the first character prints, at size 6, matching the legend at the foot of the page:
        // "内税" prints as "内".
        rc.textCentred(left, right, rc.middleY(top, kSlot), t.left(1));
    }

    // Box edges here follow the layout's verticals: numbers end 10 units before their column's
    // right line, and left-placed texts start 10 units after the left line (1640 after 1630, 3340
    // after 3330).
    void row(ReportCanvas& rc, int r, int top) {
        if (kind_ == ReportKind::Sales) {
            centred(rc, r, col::No, 100, 225, top);
            centred(rc, r, col::Date, 250, 430, top, 225, 455);
            centred(rc, r, col::Num, 455, 610, top);
            item(rc, r, 825, 1460, top);
            number(rc, r, col::Qty, 1450, 1620, top, 9);
            fitted(rc, g_.cell(col::Unit, r), 105, 1630, 1750, 1640, top);
            number(rc, r, col::Price, 1750, 1990, top);
            number(rc, r, col::CostPrice, 2000, 2240, top);
            number(rc, r, col::Amount, 2250, 2490, top);
            number(rc, r, col::Cost, 2500, 2740, top);
            number(rc, r, col::Profit, 2750, 2990, top);
            rate(rc, r, top);
            centred(rc, r, col::Code, 3150, 3330, top);
            fitted(rc, g_.cell(col::Name, r), 515, 3340, 0, 3340, top);
            tax(rc, r, 3860, 3910, top);
            fitted(rc, g_.cell(col::Person, r), 185, 3920, 0, 3920, top);
        } else {
            centred(rc, r, col::No, 100, 225, top);
            item(rc, r, 1075, 1710, top);
            number(rc, r, col::Qty, 1700, 1870, top, 9);
            fitted(rc, g_.cell(col::Unit, r), 105, 1880, 2000, 1890, top);
            number(rc, r, col::Amount, 2500, 2740, top);
            number(rc, r, col::Cost, 2750, 2990, top);
            rate(rc, r, top);
            tax(rc, r, 3960, 4010, top);
        }
    }

    ReportKind kind_;
    const ReportInput& in_;
    const StringGrid& g_;
    printunits::PageScale scale_;
    Layout L_;
    int corner_ = 30, frame_ = 8, dataColour_ = 0;
    int last_ = -1;
};

bool runReport(ReportKind kind, const ReportInput& in, TPrintPreview* PP1, bool* PRN_CANCEL) {
    if (!in.grid) return false;
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = nullptr;
        pre.landscape = true;
        pre.colourSwitch = true;
        pre.reportWriteFailure = false;
        // A cancelled printer set-up ends here with nothing drawn; the caller learns of it through
        // PRN_CANCEL, which may be null.
        if (!printjob::RunPreamble(P, in.settingsFolder, pre)) {
            if (PRN_CANCEL) *PRN_CANCEL = true;
            return false;
        }
        // beforeDraw runs after the dialog has closed and before any page, so the window can
        // repaint the grid the dialog covered.
        if (in.beforeDraw) in.beforeDraw();
        // Landscape: the logical page is the A4 height wide and the A4 width high, mapped onto the
        // printer's page size.
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight(), printunits::kA4Height, printunits::kA4Width);
        // printReport passes a null PP1 and previewReport the preview, so one drawing routine
        // serves both outputs.
        printjob::OutputPages(P, PP1, [&](PageTarget& t) { drawReport(kind, in, scale, t); });
        return true;
    } catch (const std::exception& e) {
        // FailRun decides the return value and may set PRN_CANCEL.
        return printjob::FailRun(e, PP1, PRN_CANCEL);
    }
}

}  // namespace

// A new SalesReport for each drawing, so PRINT.ixi settings are read again on every print or
// preview.
void drawReport(ReportKind kind, const ReportInput& in, const printunits::PageScale& scale, PageTarget& target) {
    SalesReport(kind, in, scale).run(target);
}

bool printReport(ReportKind kind, const ReportInput& in, bool* PRN_CANCEL) { return runReport(kind, in, nullptr, PRN_CANCEL); }

bool previewReport(ReportKind kind, const ReportInput& in, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return runReport(kind, in, &PP1, PRN_CANCEL);
}

}  // namespace sales
