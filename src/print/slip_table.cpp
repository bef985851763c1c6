/*
 * Draws the shared table-body slip page by page and runs the print job for it. runKindPages calls
 * SlipTable::page for each kind and row group. page draws the head, frame, rules, column lines and
 * captions, and the totals frame, then the group's lines, collecting sums_, which pageTotals
 * prints for kinds 1, 2, 4 and 5. PrintSlipTable runs the preamble, sizes the scale from the
 * printer and sends any exception to FailRun.
 */
#include "print/slip_table.h"

#include <cmath>

#include "platform/page_store.h"
#include "platform/printer_access.h"

namespace {

constexpr int kFirstRowTop = 970;

long double truncL(long double v) { return std::trunc(v); }

class SlipTable {
public:
    SlipTable(const SlipPrintData& d, const printunits::PageScale& scale, const SlipTableForm& form)
        : f_(form), d_(d), s_(d.settings), b_(d, scale, form.marginFile, form.marginKey),
          sz_(SlipBodySizes::read(s_, scale)) {}

    void run(PageTarget& target) {
        runKindPages(d_, target, f_.rows,
                     [this](Canvas& c, int kind, int group, int firstRow) { page(c, kind, group, firstRow); });
    }

private:
    bool shapeColumn() const { return sz_.shapeDevW != 0; }

    void page(Canvas& c, int kind, int group, int firstRow) {
        b_.beginPage(c, kind, group);
        b_.drawHead();
        const int kc = b_.kindColor();
        const int W = b_.frameWidth();

        // Body frame.
        c.Pen.Color = kc;
        c.Pen.Width = W;
        c.Pen.Style = PenStyle::Solid;
        b_.roundRect(250, 850, 2700, 3850);

        // Row lines: the bottom of the caption row in the frame width, the others thin; for the
        // receipt the stamp area stays open below the caption row.
        for (int i = 0; i < f_.rows; ++i) {
            // The top edge of row i: with rowHeight 120, row 2 sits at 970 + 240 = 1210.
            const int y = kFirstRowTop + f_.rowHeight * i;
            if (i == 0) {
                c.Pen.Width = W;
                c.Pen.Style = PenStyle::Solid;
            } else if (f_.dottedRows) {
                c.Pen.Width = 1;
                c.Pen.Style = PenStyle::Dot;
            } else {
                c.Pen.Width = 2;
            }
            // On the receipt (kind 3), rows after the caption row stop at 2000, which leaves the
            // stamp column open.
            b_.line(250, y, (kind == 3 && i > 0) ? 2000 : 2700, y);
        }

        b_.columnLines(shapeColumn(), sz_.shapeW);

        b_.columnCaptions(f_.captionRowHeight, shapeColumn(), sz_.shapeW);

        c.Pen.Width = W;
        totalsFrame(kind);

        // Lines of the group.
        c.Font.Color = b_.dataColor();
        // Reset on each page so the totals cover only the lines drawn on it.
        sums_ = SlipBlocks::PageSums();
        const int lastRow = d_.RowCount() - 1;
        for (int i = 0; i < f_.rows; ++i) {
            const int r = firstRow + i;
            // A last group shorter than f_.rows leaves its remaining rows blank.
            if (r > lastRow) break;
            line(c, r, kFirstRowTop + f_.rowHeight * i);
        }

        if (kind == 1 || kind == 2 || kind == 4 || kind == 5) b_.pageTotals(sums_);

        b_.drawBank();
        b_.drawPunch();
    }

    void totalsFrame(int kind) {
        if (kind == 3) return;
        // Kind 3 has already returned, so the short form applies to kinds 1, 2, 4 and 5 of a
        // non-taxable slip. It keeps only the last two boxes, from 2240 to 2700.
        const bool onlyTotal = d_.HIKAZEI && kind >= 1 && kind <= 5;
        static const int xs[][2] = {{1340, 1440}, {1440, 1790}, {1790, 1890}, {1890, 2240}, {2240, 2340}, {2340, 2700}};
        for (int i = onlyTotal ? 4 : 0; i < 6; ++i) b_.roundRect(xs[i][0], 3850, xs[i][1], 3970);

        // Labels, two characters one above the other, in the caption font.
        auto label = [this](int x, const QString& top, const QString& bottom) {
            b_.text(x, 3858, top);
            b_.text(x, 3908, bottom);
        };
        if (onlyTotal) {
            label(2260, QStringLiteral("合"), QStringLiteral("計"));
            return;
        }
        label(1360, QStringLiteral("税"), QStringLiteral("抜"));
        // Only an exact "1" switches the caption; any other value, including a missing one, keeps
        // the default.
        if (d_.UTIZEI && s_.value(QStringLiteral("[内税表示]=")) == QLatin1String("1"))
            label(1810, QStringLiteral("内"), QStringLiteral("税"));
        else
            label(1810, QStringLiteral("税"), QStringLiteral("額"));
        if (s_.value(QStringLiteral("[合計印刷]=")) == QLatin1String("1"))
            label(2260, QStringLiteral("合"), QStringLiteral("計"));
        else
            label(2260, QStringLiteral("税"), QStringLiteral("込"));
    }

    void line(Canvas& c, int r, int yr) {
        const long double fx = b_.scale().fx();

        // Item name.
        c.Font.Name = QStringLiteral("ＭＳＰ ゴシック");
        b_.textFace();
        c.Font.Size = sz_.textSize;
        const QString shape = d_.cell(4, r);
        int avail = 1350;
        // The name's width shrinks by the shape width whenever the row has a shape text and Sunpou
        // is set, even when the form has no shape column.
        if (!shape.isEmpty() && d_.Sunpou) avail -= sz_.shapeW;
        b_.itemName(yr, d_.cell(2, r), avail, f_.fit);

        // Shape and size.
        if (shapeColumn() && d_.Sunpou) {
            c.Font.Size = sz_.textSize;
            // The shape column's device width less 20 logical units; for example, shapeDevW 300 at
            // fx 2 gives 260 pixels.
            const int limit = int(truncL(sz_.shapeDevW - 20 * fx));
            b_.fittedText(1600 - sz_.shapeW + 10, yr, shape, limit, limit, f_.fit);
        }

        // sums_ was reset in page() before the first line and goes to pageTotals after the last
        // one.
        b_.lineFigures(r, yr, f_.rowHeight, sz_.numSize, sz_.textSize, sums_);
    }

    // These are references, so the layout must not outlive the data and form it was built from; s_
    // refers into d_.settings.
    const SlipTableForm& f_;
    const SlipPrintData& d_;
    const PrintSettings& s_;
    SlipBlocks b_;
    const SlipBodySizes sz_;
    SlipBlocks::PageSums sums_;
};

}  // namespace

void DrawSlipTable(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target,
                   const SlipTableForm& form) {
    SlipTable layout(data, scale, form);
    layout.run(target);
}

bool PrintSlipTable(const SlipPrintData& data, const SlipTableForm& form, TPrintPreview* preview, bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = &choicefile::PRINT24;
        pre.landscape = false;
        pre.colourSwitch = !preview;
        pre.reportWriteFailure = !preview;
        pre.busyCursorAfterOk = preview && form.previewHourglass;
        // A false preamble returns before PRN_CANCEL is touched, so the caller's value stands.
        if (!printjob::RunPreamble(P, data.settingsFolder, pre)) return false;
        if (PRN_CANCEL) *PRN_CANCEL = false;
        // The scale is taken from the printer's page size once the preamble has run.
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::OutputPages(P, preview, [&](PageTarget& t) { DrawSlipTable(data, scale, t, form); });
        return true;
    } catch (const std::exception& e) {
        // NotANumber from a grid cell ends here too, as does any other std::exception.
        return printjob::FailRun(e, preview, PRN_CANCEL);
    }
}
