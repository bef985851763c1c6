#include "print/slip36.h"

#include <cmath>

#include "platform/dialogs.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "print/slip_blocks.h"
#include "print/slip_numbers.h"

namespace {

constexpr int kRows = 36;
constexpr int kRowHeight = 80;
constexpr int kFirstRowTop = 970;
constexpr int kCaptionRowHeight = 120;
// Below 6 points a text takes two lines of 6 points, 35 units apart.
constexpr SlipBlocks::FitRule kFit{kRowHeight, 6, 7, 42};

const QString kMarginFile = QStringLiteral("36GYO_YOHAKU.ixi");
const QString kMarginKey = QStringLiteral("[36行伝票余白調整値]=");

long double truncL(long double v) { return std::trunc(v); }

class Slip36 {
public:
    Slip36(const SlipPrintData& d, const printunits::PageScale& scale)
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

        // Row lines: the bottom of the caption row in the frame width, the others dotted; for
        // the receipt the stamp area stays open below the caption row.
        for (int i = 0; i < kRows; ++i) {
            const int y = kFirstRowTop + kRowHeight * i;
            if (i == 0) {
                c.Pen.Width = W;
                c.Pen.Style = PenStyle::Solid;
            } else {
                c.Pen.Width = 1;
                c.Pen.Style = PenStyle::Dot;
            }
            b_.line(250, y, (kind == 3 && i > 0) ? 2000 : 2700, y);
        }

        b_.columnLines(shapeColumn(), sz_.shapeW);

        b_.columnCaptions(kCaptionRowHeight, shapeColumn(), sz_.shapeW);

        c.Pen.Width = W;
        totalsFrame(kind);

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


    void totalsFrame(int kind) {
        if (kind == 3) return;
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
        if (!shape.isEmpty() && d_.Sunpou) avail -= sz_.shapeW;
        b_.itemName(yr, d_.cell(2, r), avail, kFit);

        // Shape and size.
        if (shapeColumn() && d_.Sunpou) {
            c.Font.Size = sz_.textSize;
            const int limit = int(truncL(sz_.shapeDevW - 20 * fx));
            b_.fittedText(1600 - sz_.shapeW + 10, yr, shape, limit, limit, kFit);
        }

        b_.lineFigures(r, yr, kRowHeight, sz_.numSize, sz_.textSize, sums_);
    }

    const SlipPrintData& d_;
    const PrintSettings& s_;
    SlipBlocks b_;
    const SlipBodySizes sz_;
    SlipBlocks::PageSums sums_;
};

bool confirmed(const SlipPrintData& data) {
    return dialogs::DIALOG_CALL(QStringLiteral("確認"), Slip36Question(data), QStringLiteral("はい(Y)"),
                                QStringLiteral("いいえ(N)"), 0) == 6;
}

}  // namespace

void DrawSlip36(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target) {
    Slip36 layout(data, scale);
    layout.run(target);
}

QString Slip36Question(const SlipPrintData& data) {
    if (data.HIKAZEI) return QStringLiteral("非課税伝票(36行)を印刷します。");
    if (data.UTIZEI) return QStringLiteral("内税伝票(36行)を印刷します。");
    return QStringLiteral("伝票(36行)を印刷します。");
}

bool PRINT36(const SlipPrintData& data, bool* PRN_CANCEL) {
    if (!confirmed(data)) return false;
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = &choicefile::PRINT24;
        pre.landscape = false;
        pre.colourSwitch = true;
        pre.reportWriteFailure = true;
        if (!printjob::RunPreamble(P, data.settingsFolder, pre)) return false;
        if (PRN_CANCEL) *PRN_CANCEL = false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::PrintPages(P, [&](PageTarget& t) { DrawSlip36(data, scale, t); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e);
    }
}

bool PP_PRINT36(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL) {
    if (!confirmed(data)) return false;
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = &choicefile::PRINT24;
        pre.landscape = false;
        pre.colourSwitch = false;
        pre.reportWriteFailure = false;
        pre.busyCursorAfterOk = false;
        if (!printjob::RunPreamble(P, data.settingsFolder, pre)) return false;
        if (PRN_CANCEL) *PRN_CANCEL = false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::RecordPages(PP1, [&](PageTarget& t) { DrawSlip36(data, scale, t); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e, &PP1, PRN_CANCEL);
    }
}
