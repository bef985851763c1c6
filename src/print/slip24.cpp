#include "print/slip24.h"

#include <cmath>

#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "print/slip_blocks.h"
#include "print/slip_numbers.h"

namespace {

constexpr int kRows = 24;
constexpr int kRowHeight = 120;
constexpr int kFirstRowTop = 970;

const QString kMarginFile = QStringLiteral("24GYO_YOHAKU.ixi");
const QString kMarginKey = QStringLiteral("[24行伝票余白調整値]=");
const QString kIdeographicSpace = QStringLiteral("　");

long double truncL(long double v) { return std::trunc(v); }

// The longest beginning of the text whose width does not exceed the limit, and the rest.
QPair<QString, QString> splitAt(const Canvas& c, const QString& t, int limitPx) {
    if (c.TextWidth(t) <= limitPx) return {t, QString()};
    int n = 0;
    for (int i = 1; i <= t.size(); ++i) {
        // Never cut a surrogate pair in two.
        if (i < t.size() && t.at(i).isLowSurrogate()) continue;
        if (c.TextWidth(t.left(i)) > limitPx) break;
        n = i;
    }
    return {t.left(n), t.mid(n)};
}

// The first n characters; a character outside the basic plane (a surrogate pair) counts once
// and is never cut in two.
QString firstChars(const QString& t, int n) {
    int units = 0;
    for (int chars = 0; chars < n && units < t.size(); ++chars) {
        const bool pair = t.at(units).isHighSurrogate() && units + 1 < t.size() && t.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return t.left(units);
}

class Slip24 {
public:
    Slip24(const SlipPrintData& d, const printunits::PageScale& scale)
        : d_(d), s_(d.settings), b_(d, scale, kMarginFile, kMarginKey), sz_(SlipBodySizes::read(s_, scale)) {}

    void run(PageTarget& target) {
        runKindPages(d_, target, kRows,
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

        // Row lines; for the receipt the stamp area stays open below the caption row.
        for (int i = 0; i < kRows; ++i) {
            const int y = kFirstRowTop + kRowHeight * i;
            c.Pen.Width = i == 0 ? W : 2;
            b_.line(250, y, (kind == 3 && i > 0) ? 2000 : 2700, y);
        }

        b_.columnLines(shapeColumn(), sz_.shapeW);

        b_.columnCaptions(kRowHeight, shapeColumn(), sz_.shapeW);

        c.Pen.Width = W;
        totalsFrame(c, kind);

        // Lines of the group.
        c.Font.Color = b_.dataColor();
        sums_ = SlipBlocks::PageSums();
        const int lastRow = d_.RowCount() - 1;
        for (int i = 0; i < kRows; ++i) {
            const int r = firstRow + i;
            if (r > lastRow) break;
            line(c, r, kFirstRowTop + kRowHeight * i);
        }

        if (kind == 1 || kind == 2 || kind == 4 || kind == 5) b_.pageTotals(sums_);

        b_.drawBank();
        b_.drawPunch();
    }


    void totalsFrame(Canvas& c, int kind) {
        if (kind == 3) return;
        const bool onlyTotal = d_.HIKAZEI && kind >= 1 && kind <= 5;
        static const int xs[][2] = {{1340, 1440}, {1440, 1790}, {1790, 1890}, {1890, 2240}, {2240, 2340}, {2340, 2700}};
        for (int i = onlyTotal ? 4 : 0; i < 6; ++i) b_.roundRect(xs[i][0], 3850, xs[i][1], 3970);

        // Labels, two characters one above the other, in the caption font.
        auto label = [this](int x, const QString& top, const QString& bottom) {
            b_.text(x, 3858, top);
            b_.text(x, 3908, bottom);
        };
        (void)c;
        if (onlyTotal) {
            label(2260, QStringLiteral("合"), QStringLiteral("計"));
            return;
        }
        label(1360, QStringLiteral("税"), QStringLiteral("抜"));
        if (d_.UTIZEI && s_.value(QStringLiteral("[内税表示]=")) == QLatin1String("1"))
            label(1810, QStringLiteral("内"), QStringLiteral("税"));
        else
            label(1810, QStringLiteral("税"), QStringLiteral("額"));
        if (s_.value(QStringLiteral("[合計印刷]=")) == QLatin1String("1"))
            label(2260, QStringLiteral("合"), QStringLiteral("計"));
        else
            label(2260, QStringLiteral("税"), QStringLiteral("込"));
    }

    // Shrinks the font one point at a time while the text is wider than the limit (down to
    // 2 points); at 8 points or more it is printed on one line centred in the row, else at 8
    // points on two lines, the second not fitted.
    void fitted(Canvas& c, int x, int rowTop, const QString& t, int limitPx, int splitLimitPx) {
        while (c.TextWidth(t) > limitPx && c.Font.Size > 2) c.Font.Size = c.Font.Size - 1;
        if (c.Font.Size >= 8) {
            b_.text(x, b_.middleY(rowTop, kRowHeight, c.TextHeight(t)), t);
            return;
        }
        c.Font.Size = 8;
        const auto parts = splitAt(c, t, splitLimitPx);
        b_.text(x, rowTop + 15, parts.first);
        if (!parts.second.isEmpty()) b_.text(x, rowTop + 65, firstChars(parts.second, 100));
    }

    void line(Canvas& c, int r, int yr) {
        const long double fx = b_.scale().fx();

        // Item name.
        c.Font.Name = QStringLiteral("ＭＳＰ ゴシック");
        b_.textFace();
        c.Font.Size = sz_.textSize;
        QString name = d_.cell(2, r);
        const QString shape = d_.cell(4, r);
        int avail = 1350;
        if (!shape.isEmpty() && d_.Sunpou) avail -= sz_.shapeW;
        int indent = 0;
        while (name.startsWith(kIdeographicSpace)) {
            name.remove(0, 1);
            const int w = b_.scale().toLogicalX(c.TextWidth(kIdeographicSpace));
            avail -= w;
            indent += w;
        }
        fitted(c, 260 + indent, yr, name, int(truncL((avail - 30) * fx)), int(truncL((avail - 20) * fx)));

        // Shape and size.
        if (shapeColumn() && d_.Sunpou) {
            c.Font.Size = sz_.textSize;
            const int limit = int(truncL(sz_.shapeDevW - 20 * fx));
            fitted(c, 1600 - sz_.shapeW + 10, yr, shape, limit, limit);
        }

        b_.lineFigures(r, yr, kRowHeight, sz_.numSize, sz_.textSize, sums_);
    }

    const SlipPrintData& d_;
    const PrintSettings& s_;
    SlipBlocks b_;
    const SlipBodySizes sz_;
    SlipBlocks::PageSums sums_;
};

}  // namespace

void DrawSlip24(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target) {
    Slip24 layout(data, scale);
    layout.run(target);
}

bool PRINT24(const SlipPrintData& data) {
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = &choicefile::PRINT24;
        pre.landscape = false;
        pre.colourSwitch = true;
        pre.reportWriteFailure = true;
        if (!printjob::RunPreamble(P, data.settingsFolder, pre)) return false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::PrintPages(P, [&](PageTarget& t) { DrawSlip24(data, scale, t); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e);
    }
}

bool PP_PRINT24(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = &choicefile::PRINT24;
        pre.landscape = false;
        pre.colourSwitch = false;
        pre.reportWriteFailure = false;
        pre.busyCursorAfterOk = true;
        if (!printjob::RunPreamble(P, data.settingsFolder, pre)) return false;
        if (PRN_CANCEL) *PRN_CANCEL = false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::RecordPages(PP1, [&](PageTarget& t) { DrawSlip24(data, scale, t); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e, &PP1, PRN_CANCEL);
    }
}
