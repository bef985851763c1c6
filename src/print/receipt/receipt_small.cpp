// The small receipt: a narrow counterfoil on the left and the receipt proper in a filled
// frame on the right, at the top of an A4 sheet, with cut marks at its lower edge.
#include <QFileInfo>
#include <cmath>

#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "print/receipt/receipt.h"
#include "print/receipt/receipt_internal.h"
#include "print/slip_blocks.h"

namespace receipt {
namespace {

using detail::on;

// Face names chosen through font(); the company block and its address lines may replace the face
// with one named in the settings.
const QString kMincho = QStringLiteral("ＭＳ 明朝");
const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Lays out one small-receipt page from ReceiptPrintData and its settings. breakdown() relies on
// captionEnd_, which draw() sets just before calling it.
class SmallReceipt {
public:
    SmallReceipt(const ReceiptPrintData& d, const printunits::PageScale& scale, const DrawOptions& o)
        : d_(d), s_(d.slip.settings), a_(amountTexts(d.slip, d.IKKATU)), sc_(scale), o_(o) {
        // Offset from the settings in millimetres, converted once to device units; Y() and
        // company() add it to every y. It is 0 when the key is absent.
        oy_ = sc_.mmToDeviceY(s_.intValue(QStringLiteral("[s領収証y位置]="), 0));
    }

    // The frame fill comes first so later text lands on top of it, and the captions are measured
    // before breakdown() places figures beside them.
    void draw(Canvas& c) {
        const int col = s_.intValue(QStringLiteral("[領収証色]="), 16711680);
        const int radius = s_.intValue(QStringLiteral("[角丸]="), 30);
        const QString bmp = s_.value(QStringLiteral("[領収証BMP]="));
        const bool cross = on(s_, QStringLiteral("[クロス模様]="));

        // Frame: outlined only around a bitmap; its lower edge allows for the unprintable top
        // margin so that it stays at or above the cut marks.
        c.Pen.Width = s_.intValue(QStringLiteral("[枠太さ]="), 8);
        c.Pen.Style = PenStyle::Solid;
        detail::Fill fill = detail::Fill::White;
        // The cross pattern wins over a bitmap. A bitmap is used only when its path is non-empty
        // and the file exists; otherwise the fill stays white.
        if (!bmp.isEmpty() && QFileInfo::exists(bmp) && !cross) fill = detail::Fill::Bitmap;
        else if (cross) fill = detail::Fill::Cross;
        c.Pen.Color = fill == detail::Fill::Bitmap ? col : 0xFFFFFF;
        // Example: a top offset of 40 gives a lower edge of 1315. A negative offset counts as 0,
        // leaving 1355, the y of the cut marks.
        const int bottom = 1355 - std::max(0, o_.topOffset);
        detail::fillFrame(c, X(820), Y(0), X(2878), Y(bottom), radius, fill, bmp,
                          s_.intValue(QStringLiteral("[模様色]="), 16777196));

        // A statement's receipt is drawn as the preview draws it.
        const StatementReceiptValues* st = d_.statement ? &*d_.statement : nullptr;
        // asPreview also moves the receipt amount from y 470 to 480 and narrows the counterfoil
        // proviso from 770 to 700 units.
        const bool asPreview = o_.preview || st;
        // The dotted separator at x 770, between the counterfoil and the frame starting at 820, is
        // drawn only on paper for a slip receipt.
        if (!asPreview) {
            c.Pen.Color = 0;
            c.Pen.Width = 1;
            c.Pen.Style = PenStyle::Dot;
            line(c, 770, 0, 770, 1350);
        }

        // Dotted pen in the receipt colour, used for the rules under the addressee and the number,
        // until the solid rule at 690.
        c.Pen.Color = col;
        c.Pen.Width = 1;
        c.Pen.Style = PenStyle::Dot;
        c.Font.Bold = false;
        // For a slip, the name and KEISYOU are joined by three spaces. The test below looks only
        // at NAME1, so a KEISYOU alone prints nothing.
        const QString addressee = st ? st->addressee : d_.slip.NAME1 + QStringLiteral("   ") + d_.slip.KEISYOU;
        const QString total = st ? st->total : a_.total;
        const QString amount = QStringLiteral("￥") + total + QStringLiteral(".-");

        font(c, kMincho, 12, col);
        // Counterfoil texts go through centred() into the first 800 units; the receipt part uses
        // text() at fixed logical x from 950 onward.
        centred(c, 130, QStringLiteral("領　収　証(控)"));
        font(c, kMincho, 20, col);
        text(c, 1485, 130, QStringLiteral("領"));
        text(c, 1775, 130, QStringLiteral("収"));
        text(c, 2065, 130, QStringLiteral("証"));
        if (st ? !st->addressee.isEmpty() : !d_.slip.NAME1.isEmpty()) {
            font(c, kPMincho, 9, 0);
            // Each copy is fitted separately after its own point size is set: to 800 units on the
            // counterfoil and to 1400 on the receipt.
            detail::shrinkToFit(c, addressee, sc_.W(800));
            centred(c, 320, addressee);
            font(c, kPMincho, 15, 0);
            detail::shrinkToFit(c, addressee, sc_.W(1400));
            text(c, 950, 320, addressee);
        }
        line(c, 950, 410, 2350, 410);
        // A slip always prints its amount, even when empty or zero; a statement prints it only
        // when the total is neither empty nor "0".
        if (!st || (!total.isEmpty() && total != QLatin1String("0"))) {
            font(c, kPMincho, 12, 0);
            centred(c, 470, amount);
            font(c, kPMincho, 20, 0);
            text(c, 1200, asPreview ? 480 : 470, amount);
        }
        QString number = d_.slip.Bangou;
        if (st) {
            // A statement without a number callback counts as -2. The throw stops the page here,
            // and run() turns it into a failed job.
            const qint64 n = st->number ? st->number(false) : -2;
            if (n == -2) throw PrinterError(QStringLiteral("明細請求№を取得できませんでした。"));
            number = QString::number(n);
        }
        font(c, kMincho, 9, 0);
        // The number is centred on the counterfoil and printed after a coloured "№" at the
        // receipt's top right, underlined at y 160.
        centred(c, 220, QStringLiteral("№ ") + number);
        font(c, kMincho, 11, col);
        text(c, 2300, 100, QStringLiteral("№ "));
        font(c, kMincho, 11, 0);
        text(c, 2400, 100, number);
        line(c, 2300, 160, 2750, 160);
        font(c, kMincho, 11, col);
        text(c, 970, 620, QStringLiteral("但し"));
        font(c, kPMincho, 7, 0);
        // The proviso is fitted twice: to 770 units (700 when drawn as a preview) for the
        // counterfoil, and to 1200 for the receipt.
        detail::shrinkToFit(c, d_.TADASIGAKI, sc_.W(asPreview ? 700 : 770));
        centred(c, 620, d_.TADASIGAKI);
        font(c, kPMincho, 11, 0);
        detail::shrinkToFit(c, d_.TADASIGAKI, sc_.W(1200));
        text(c, 1150, 620, d_.TADASIGAKI);
        c.Pen.Width = 2;
        c.Pen.Style = PenStyle::Solid;
        line(c, 950, 690, 2350, 690);

        // The coloured era name prints whenever the era setting is on; the year, month and day
        // figures print only when DATE_CHECK is false.
        const bool era = on(s_, QStringLiteral("[年号印刷]="));
        const QDate date = d_.slip.DTP1;
        font(c, kMincho, 11, col);
        if (era) text(c, 960, 710, detail::eraName(date));
        text(c, 1170, 710, QStringLiteral("年"));
        text(c, 1300, 710, QStringLiteral("月"));
        text(c, 1430, 710, QStringLiteral("日"));
        text(c, 1520, 710, QStringLiteral("上記正に領収いたしました"));
        if (!d_.slip.DATE_CHECK) {
            const QString md = QStringLiteral(" %1月 %2日").arg(date.month()).arg(date.day());
            font(c, kMincho, 9, 0);
            centred(c, 710, era ? detail::eraName(date) + QLatin1Char(' ') + detail::eraYear(date) + QStringLiteral("年") + md
                                : date.toString(QStringLiteral("yyyy")) + QStringLiteral("年") + md);
            font(c, kMincho, 11, 0);
            if (era) text(c, 1100, 710, detail::eraYear(date));
            else text(c, 1040, 710, date.toString(QStringLiteral("yyyy")));
            const QString m = QString::number(date.month());
            const QString dd = QString::number(date.day());
            // One-digit values move right to sit under the same caption: month 3 goes at 1260 but
            // 12 at 1240, day 5 at 1400 but 25 at 1370.
            text(c, m.size() == 2 ? 1240 : 1260, 710, m);
            text(c, dd.size() == 2 ? 1370 : 1400, 710, dd);
        }
        font(c, kMincho, 10, col);
        text(c, 970, 1000, QStringLiteral("<内　訳>"));
        text(c, 970, 1060, QStringLiteral("税抜金額"));
        text(c, 970, 1120, QStringLiteral("消費税額"));
        // Measured in the 10-point caption font just set; figureAt() reads it to keep the figures
        // clear of the captions.
        captionEnd_ = X(970) + c.TextWidth(QStringLiteral("税抜金額"));

        breakdown(c);

        // Cut marks.
        c.Font.Name = kMincho;
        c.Pen.Color = 0;
        c.Pen.Width = 1;
        c.Pen.Style = PenStyle::Dot;
        // Two dotted marks, each 200 units long, at y 1355, one at each side edge.
        line(c, 0, 1355, 200, 1355);
        line(c, 2678, 1355, 2878, 1355);

        company(c, col);
    }

private:
    // Example for Y: with fy 2.0 and oy_ 50, logical 100 gives device 250. X adds no offset.
    int X(long double x) const { return int(std::trunc(x * sc_.fx())); }
    int Y(long double y) const { return int(std::trunc(y * sc_.fy() + oy_)); }
    void text(Canvas& c, int x, int y, const QString& t) { c.TextOut(X(x), Y(y), t); }
    void line(Canvas& c, int x1, int y1, int x2, int y2) {
        c.MoveTo(X(x1), Y(y1));
        c.LineTo(X(x2), Y(y2));
    }
    static void font(Canvas& c, const QString& face, int size, int colour) {
        c.Font.Name = face;
        c.Font.Size = size;
        c.Font.Color = colour;
    }
    // Centred in the counterfoil's 800 units, in the current font.
    int centreX(const Canvas& c, const QString& t) const {
        // Works in device units from x 0 with no offset: with fx 2.0 and a text 600 wide, (1600 -
        // 600) / 2 gives 500.
        return int(std::trunc((800.0L * sc_.fx() - c.TextWidth(t)) / 2));
    }
    void centred(Canvas& c, int y, const QString& t) { c.TextOut(centreX(c, t), Y(y), t); }
    // Ends at logical x `right` by the width of `widthOf`; `drop` device pixels lower.
    void rightAt(Canvas& c, int right, int y, const QString& widthOf, const QString& t, int drop = 0) {
        // t starts where widthOf would start if it ended at `right`, so a longer t runs past
        // `right`. Example: with fx 1.0, right 300 and widthOf 80 wide, t starts at 220.
        c.TextOut(int(std::trunc(right * static_cast<long double>(sc_.fx()) - c.TextWidth(widthOf))), Y(y) + drop, t);
    }
    // The same for a breakdown figure of the receipt part, kept clear of its caption.
    void figureAt(Canvas& c, int y, const QString& widthOf, const QString& t) {
        const int end = int(std::trunc(1400 * static_cast<long double>(sc_.fx())));
        // The room runs from captionEnd_ to logical x 1400; the drop that FittedFigure reports for
        // that room lowers the text by that many pixels.
        const printfit::FittedFigure fit(c, widthOf, detail::figureRoom(captionEnd_, end, sc_.fx()));
        rightAt(c, 1400, y, widthOf, t, fit.drop());
    }

    void breakdown(Canvas& c) {
        const QString label = QStringLiteral("税抜金額  ");
        const StatementReceiptValues* st = d_.statement ? &*d_.statement : nullptr;
        using B = StatementReceiptValues::Breakdown;
        // A statement whose breakdown is None keeps the captions drawn by draw() but gets no
        // figures.
        if (st && st->breakdown == B::None) return;
        // A statement's own texts, formed without padding.
        const AmountTexts a = st ? AmountTexts{st->total, st->net, st->tax} : a_;
        // In this case the total stands on the net row and 非課税 on the tax row, placed by the
        // widths of the net and tax texts.
        if (st ? st->breakdown == B::NonTaxable : d_.slip.HIKAZEI && d_.IKKATU != 1) {
            font(c, kPMincho, 9, 0);
            rightAt(c, 300, 1060, a.net, label + a.total + QStringLiteral(".-"));
            rightAt(c, 300, 1120, a.tax, QStringLiteral("非課税"));
            font(c, kPMincho, 10, 0);
            figureAt(c, 1060, a.net, a.total + QStringLiteral(".-"));
            rightAt(c, 1400, 1120, a.tax, QStringLiteral("非課税"));
            return;
        }
        // A net or tax figure that is empty or "0" is left out on both parts.
        const bool net = !a.net.isEmpty() && a.net != QLatin1String("0");
        const bool tax = !a.tax.isEmpty() && a.tax != QLatin1String("0");
        font(c, kPMincho, 9, 0);
        // Both counterfoil lines start where the net line is centred, labels one under the other.
        const int x = centreX(c, label + a.net);
        if (net) c.TextOut(x, Y(1060), label + a.net + QStringLiteral(".-"));
        if (tax) c.TextOut(x, Y(1120), QStringLiteral("消費税額  ") + a.tax + QStringLiteral(".-"));
        font(c, kPMincho, 10, 0);
        if (net) figureAt(c, 1060, a.net, a.net + QStringLiteral(".-"));
        if (tax) figureAt(c, 1120, a.tax, a.tax + QStringLiteral(".-"));
    }

    void company(Canvas& c, int col) {
        // The block starts at logical y 930 below oy_. cx maps a LEFT value L to L*14 + 1900
        // units, then shifts it 140 units left: with fx 1.0 and L 10, 2040 - 140 gives 1900.
        const int top = oy_ + int(std::trunc(930.0L * sc_.fy()));
        const int shift = int(std::trunc(-140.0L * sc_.fx()));
        auto cy = [&](int y) { return int(std::trunc(static_cast<long double>(y) * sc_.fy() + top)); };
        auto cx = [&](int leftMM) {
            return int(std::trunc(static_cast<long double>(leftMM * 14 + 1900) * sc_.fx())) + shift;
        };

        c.Font.Color = col;
        c.Font.Bold = true;
        const QString face = s_.value(QStringLiteral("[社名FONT]="));
        if (!face.isEmpty()) c.Font.Name = face;
        const QString name = s_.value(QStringLiteral("[社名]="));
        const int T = s_.intValue(QStringLiteral("[社名TOP]="), 0);
        const int L = s_.intValue(QStringLiteral("[社名LEFT]="), 0);
        c.Font.Size = 10;
        detail::shrinkToFit(c, name, sc_.W(800));
        // The name is drawn twice at y T*14 - 90: centred at 10 points fitted to the counterfoil,
        // then at the SIZE setting (15 by default) on the receipt.
        c.TextOut(centreX(c, name), cy(T * 14 - 90), name);
        c.Font.Size = s_.intValue(QStringLiteral("[社名SIZE]="), 15);
        c.TextOut(cx(L), cy(T * 14 - 90), name);

        c.Font.Bold = false;
        c.Font.Name = kGothic;
        struct Line {
            const char16_t* key;
            int k;
        };
        // Each entry gives a key stem and a y offset added to TOP*14. The text comes from
        // "[stem]=", and layout from "[stemSIZE]=", "[stemFONT]=", "[stemLEFT]=" and "[stemTOP]=".
        static const Line lines[] = {{u"支店", -10}, {u"〒", 50}, {u"住所", 110}, {u"住所2", 170}, {u"tel", 230}};
        for (const Line& l : lines) {
            const QString k = QString::fromUtf16(l.key);
            c.Font.Size = 11;
            c.Font.Size = s_.intValue(QLatin1Char('[') + k + QStringLiteral("SIZE]="), 11);
            const QString f = s_.value(QLatin1Char('[') + k + QStringLiteral("FONT]="));
            // The face is not reset inside the loop, so a FONT set for one line stays for later
            // lines that name none.
            if (!f.isEmpty()) c.Font.Name = f;
            c.Font.Color = col;
            c.TextOut(cx(s_.intValue(QLatin1Char('[') + k + QStringLiteral("LEFT]="), 0)),
                      cy(s_.intValue(QLatin1Char('[') + k + QStringLiteral("TOP]="), 0) * 14 + l.k),
                      s_.value(QLatin1Char('[') + k + QStringLiteral("]=")));
        }
    }

    // These references require the data and settings to outlive the object; DrawSmallReceipt keeps
    // it to one call.
    const ReceiptPrintData& d_;
    const PrintSettings& s_;
    // Amount texts are formed once in the constructor from the slip and IKKATU.
    const AmountTexts a_;
    printunits::PageScale sc_;
    DrawOptions o_;
    int oy_ = 0;
    int captionEnd_ = 0;  // device x where the breakdown captions end
};

// Asks for confirmation first, then takeProviso() updates d before the preamble. It returns false
// on a refusal, a failed preamble or a caught failure.
bool run(ReceiptPrintData& d, TPrintPreview* PP1, bool* PRN_CANCEL) {
    const bool preview = PP1 != nullptr;
    if (!detail::confirm(QStringLiteral("領収証(スモール)"), d, preview)) return false;
    detail::takeProviso(d);
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = &choicefile::PRINT24;
        pre.landscape = false;
        // A statement's receipt switches no colour and rewrites its choice in both routines.
        pre.colourSwitch = !preview && !d.statement;
        // Failed writes of the choice file are reported except when a slip receipt is previewed.
        pre.reportWriteFailure = !preview || d.statement;
        if (!printjob::RunPreamble(P, d.slip.settingsFolder, pre)) return false;
        if (d.repaint) d.repaint();
        // Cleared only after the preamble succeeds, so a Cancel leaves the caller's flag as it
        // was.
        if (PRN_CANCEL) *PRN_CANCEL = false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        DrawOptions o;
        o.preview = preview;
        // The printer's top physical offset, which draw() uses to raise the frame's lower edge.
        o.topOffset = P.Metrics().PhysicalOffsetY;
        // Each page target goes to DrawSmallReceipt, which builds a fresh SmallReceipt for that
        // call.
        printjob::OutputPages(P, PP1, [&](PageTarget& t) { DrawSmallReceipt(d, scale, t, o); });
        return true;
    } catch (const std::exception& e) {
        // Any std::exception, including one thrown while drawing, is passed to FailRun, and its
        // result is returned.
        return printjob::FailRun(e, PP1, PRN_CANCEL);
    }
}

}  // namespace

// Draws the single receipt page on the target's canvas, converting every logical position through
// `scale`.
void DrawSmallReceipt(const ReceiptPrintData& d, const printunits::PageScale& scale, PageTarget& target,
                      const DrawOptions& o) {
    SmallReceipt layout(d, scale, o);
    layout.draw(target.pageCanvas());
}

// Printer route, with no preview and no cancel flag.
bool PRINT_RYOSYUU_S(ReceiptPrintData& d) { return run(d, nullptr, nullptr); }

bool PP_PRINT_RYOSYUU_S(ReceiptPrintData& d, TPrintPreview& PP1, bool* PRN_CANCEL) { return run(d, &PP1, PRN_CANCEL); }

}  // namespace receipt
