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
        : d_(d), s_(d.settings), b_(d, scale, kMarginFile, kMarginKey) {
        const SlipBodySizes sizes = SlipBodySizes::read(s_, scale);
        shapeW_ = sizes.shapeW;
        shapeDevW_ = sizes.shapeDevW;
        textSize_ = sizes.textSize;
        numSize_ = sizes.numSize;
    }

    void run(PageTarget& target) {
        runKindPages(d_, target, kRows,
                     [this](Canvas& c, int kind, int group, int firstRow) { page(c, kind, group, firstRow); });
    }

private:
    bool shapeColumn() const { return shapeDevW_ != 0; }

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

        if (shapeColumn()) {
            c.Pen.Width = 1;
            c.Pen.Style = PenStyle::Dot;
            b_.line(1600 - shapeW_, 850, 1600 - shapeW_, 3850);
        }

        c.Pen.Width = 2;
        c.Pen.Style = PenStyle::Solid;
        for (int x : {1600, 1854, 2000}) b_.line(x, 850, x, 3850);
        if (kind != 3) b_.line(2340, 850, 2340, 3850);

        b_.columnCaptions(kCaptionRowHeight, shapeColumn(), shapeW_);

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
        c.Font.Size = textSize_;
        const QString shape = d_.cell(4, r);
        int avail = 1350;
        if (!shape.isEmpty() && d_.Sunpou) avail -= shapeW_;
        b_.itemName(yr, d_.cell(2, r), avail, kFit);

        // Shape and size.
        if (shapeColumn() && d_.Sunpou) {
            c.Font.Size = textSize_;
            const int limit = int(truncL(shapeDevW_ - 20 * fx));
            b_.fittedText(1600 - shapeW_ + 10, yr, shape, limit, limit, kFit);
        }

        b_.lineFigures(r, yr, kRowHeight, numSize_, textSize_, sums_);
    }

    const SlipPrintData& d_;
    const PrintSettings& s_;
    SlipBlocks b_;
    int shapeW_ = 0;
    int shapeDevW_ = 0;
    int textSize_ = 10;
    int numSize_ = 12;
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
        printjob::ReportFailure(e);
        return false;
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
        // Whatever happened, the store can take the next run; no preview of a broken run.
        PP1.Abort();
        if (PRN_CANCEL) *PRN_CANCEL = true;
        printjob::ReportFailure(e);
        return false;
    }
}
