/*
 * Draws the payment list onto a page target and sends it to the printer or the preview's store.
 * PaymentList reads its frame and text settings from PRINT.ixi, then run draws one page per
 * kListRowsPerPage rows, calling nextPage only while a later row has text. Each page draws its
 * heading, frame, ruled lines, column lines and titles before its rows. drawRow places each cell
 * and fits long texts through fitted and splitAtLimit. The printer is prepared through the set-up
 * dialog first, and an exception is handed to FailRun.
 */
#include "receivables/payment_report.h"

#include <cmath>
#include <functional>

#include "platform/daynum.h"
#include "platform/keyfile.h"
#include "platform/numfmt.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "print/slip_blocks.h"
#include "receivables/payment_store.h"

namespace receivables {

namespace {

const QString kGothicP = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int kRowTop = 570;
constexpr int kRowHeight = 80;

QString longDate(qint64 day) { return daynum::toDate(day).toString(QStringLiteral("yyyy年 MM月 dd日")); }

class PaymentList {
public:
    // The values 30, 8 and 0 are the defaults given to toIntDef. The origin is shifted by -28
    // units times the horizontal scale, truncated.
    PaymentList(const PaymentListInput& in, const printunits::PageScale& s) : in_(in), s_(s) {
        auto key = [&](const char* k) { return keyfile::INI_IN(in.settingsFolder, QStringLiteral("PRINT.ixi"), QString::fromUtf8(k)); };
        corner_ = printunits::toIntDef(key("[角丸]="), 30);
        frame_ = printunits::toIntDef(key("[枠太さ]="), 8);
        textColour_ = printunits::toIntDef(key("[データ文字色]="), 0);
        numberFace_ = key("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
        s_.setOrigin(int(std::trunc(-28.0L * s.fx())), 0);
    }

    // Pages start at rows 1, 44, 87 and so on. The first page is drawn even when no row has text,
    // and the loop ends once no row from the next start holds text. For example, text up to row 45
    // gives two pages.
    void run(PageTarget& target) {
        int start = 1;
        for (int page = 1;; ++page) {
            Canvas& c = target.pageCanvas();
            drawPage(c, page, start);
            const int next = start + kListRowsPerPage;
            if (!anyRowFrom(next)) break;
            target.nextPage();
            start = next;
        }
    }

private:
    int rowCount() const { return int(in_.rows.size()); }
    QString cell(int col, int row) const {
        // Rows out of range read as empty, and value() yields an empty string for a missing
        // column.
        if (row < 0 || row >= rowCount()) return {};
        return in_.rows[row].value(col);
    }
    // The list goes on while a row with anything in it remains.
    bool anyRowFrom(int row) const {
        // Column 0 is not looked at.
        for (int r = row; r < rowCount(); ++r)
            for (int col = 1; col < ncol::Count; ++col)
                if (!cell(col, r).isEmpty()) return true;
        return false;
    }

    // Converts device pixels back to logical units so text widths can be compared with the unit
    // limits.
    int unitsOf(int px) const { return s_.toLogicalX(px); }

    void font(Canvas& c, int size, int colour = 0, const QString& face = QString()) {
        c.Font.Name = face.isEmpty() ? kGothicP : face;
        c.Font.Size = size;
        c.Font.Bold = false;
        c.Font.Color = colour;
    }
    void textAt(Canvas& c, int x, int y, const QString& t) { c.TextOut(s_.X(x), s_.Y(y), t); }
    void centred(Canvas& c, int a, int b, int y, const QString& t) {
        const int l = s_.X(a), r = s_.X(b);
        c.TextOut(l + (r - l - c.TextWidth(t)) / 2, s_.Y(y), t);
    }
    void centredAt(Canvas& c, int a, int b, int deviceY, const QString& t) {
        const int l = s_.X(a), r = s_.X(b);
        c.TextOut(l + (r - l - c.TextWidth(t)) / 2, deviceY, t);
    }
    // Device y of a text of `heightPx` centred in the 80-unit row whose top is `top` units.
    int rowY(int top, int heightPx) const {
        const long double sy = s_.fy();
        // Centring is done in device pixels, and the offset is truncated back to units. For
        // example, with sy 1.5 and a 30 px text, (120 - 30) / 2 = 45 px, which is 30 units, so y
        // is top + 30.
        const long double inner = std::trunc((kRowHeight * sy - heightPx) / 2);
        return s_.Y(top + std::trunc(inner / sy));
    }
    void line(Canvas& c, int x1, int y1, int x2, int y2) {
        c.MoveTo(s_.X(x1), s_.Y(y1));
        c.LineTo(s_.X(x2), s_.Y(y2));
    }

    void drawPage(Canvas& c, int page, int start) {
        c.Pen.Color = 0;
        c.Brush.Style = BrushStyle::Clear;
        font(c, 18);
        centred(c, 100, 2850, 180, QStringLiteral("入 金 一 覧 表"));
        font(c, 10);
        centred(c, 100, 2850, 270, QStringLiteral("━━━━━━━━━━━━━"));
        textAt(c, 120, 380, QStringLiteral("対象期間　") + longDate(in_.from) + QStringLiteral(" ～ ") + longDate(in_.to));
        textAt(c, 2250, 137, QStringLiteral("Page-") + QString::number(page));
        textAt(c, 2180, 220, longDate(in_.today));

        c.Pen.Width = frame_;
        c.Pen.Style = PenStyle::Solid;
        c.RoundRect(s_.X(100), s_.Y(450), s_.X(2850), s_.Y(4010), corner_, corner_);
        for (int i = 0; i < kListRowsPerPage; ++i) {
            // On page 1 the line at index fixedRows - 1 is solid too. It closes off rows 1 to
            // fixedRows - 1, which head the first page; with fixedRows 2 that is the line at 650
            // under row 1.
            const bool solid = i == 0 || (page == 1 && i == in_.fixedRows - 1);
            c.Pen.Width = solid ? frame_ : 1;
            c.Pen.Style = solid ? PenStyle::Solid : PenStyle::Dot;
            line(c, 100, kRowTop + kRowHeight * i, 2850, kRowTop + kRowHeight * i);
        }
        c.Pen.Width = 2;
        c.Pen.Style = PenStyle::Solid;
        for (int x : {250, 430, 610, 1500, 1800, 2100, 2340, 2540}) line(c, x, 450, x, 4010);

        font(c, 10);
        centred(c, 100, 250, 485, QStringLiteral("№"));
        centred(c, 250, 430, 485, QStringLiteral("入金日"));
        centred(c, 430, 610, 485, QStringLiteral("ｺｰﾄﾞ"));
        const QString nameHead = QStringLiteral("顧　　　客  　名");
        // The name title is placed by hand: half of what is left of 840 units after its measured
        // width in logical units.
        const int headWidth = unitsOf(c.TextWidth(QStringLiteral("顧　　　客　 　名")));
        textAt(c, 610 + (840 - headWidth) / 2, 485, nameHead);
        centred(c, 1500, 1800, 485, QStringLiteral("入金分類"));
        centred(c, 1800, 2100, 485, QStringLiteral("金　　額"));
        centred(c, 2100, 2340, 485, QStringLiteral("手形期日"));
        centred(c, 2340, 2540, 485, QStringLiteral("入金№"));
        centred(c, 2540, 2850, 485, QStringLiteral("備考"));

        // Row k of the page sits at kRowTop + 80k. On the last page drawing stops at the grid's
        // end, so the remaining ruled rows stay blank.
        for (int k = 0; k < kListRowsPerPage; ++k) {
            const int r = start + k;
            if (r >= rowCount()) break;
            drawRow(c, r, kRowTop + kRowHeight * k);
        }
    }

    // A text in one line at `size`, or at 6 pt in one or two lines.
    void fitted(Canvas& c, int size, int wideAt, const std::function<bool(int)>& reaches, int top, int x,
                int centreA, int centreB, QString text, bool cutAtCr) {
        // With cutAtCr, only the text after the first carriage return is kept, at most 300
        // characters. A text without one stays whole.
        if (cutAtCr) {
            const int cr = text.indexOf(QLatin1Char('\r'));
            if (cr >= 0) text = text.mid(cr + 1).left(300);
        }
        c.Font.Size = size;
        // At the given size, a width of up to wideAt units is drawn in one line. It is centred
        // between centreA and centreB when centreA is not negative, otherwise it starts at x.
        if (unitsOf(c.TextWidth(text)) <= wideAt) {
            const int y = rowY(top, c.TextHeight(text));
            if (centreA >= 0)
                centredAt(c, centreA, centreB, y, text);
            else
                c.TextOut(s_.X(x), y, text);
            return;
        }
        // Otherwise the text is drawn at 6 pt and split where reaches first holds. One part gives
        // one line; two parts give two left-aligned lines at x, centred as a pair using the whole
        // text's height h.
        c.Font.Size = 6;
        const auto [first, second] =
            splitAtLimit(text, [&](int px) { return reaches(unitsOf(px)); }, [&](const QString& t) { return c.TextWidth(t); });
        const int h = c.TextHeight(text);
        if (second.isEmpty()) {
            const int y = rowY(top, h);
            if (centreA >= 0)
                centredAt(c, centreA, centreB, y, first);
            else
                c.TextOut(s_.X(x), y, first);
            return;
        }
        const int y = rowY(top, 2 * h);
        const int left = s_.X(x);
        c.TextOut(left, y, first);
        c.TextOut(left, y + h, second);
    }

    void drawRow(Canvas& c, int r, int top) {
        const int colour = textColour_;
        font(c, 9, colour);
        const int zeroHeight = c.TextHeight(QStringLiteral("0"));
        const int smallY = rowY(top, zeroHeight);
        // Numbering counts only rows after the fixed rows: with fixedRows 2, row 2 shows 1. Fixed
        // rows get no number.
        if (r >= in_.fixedRows) centredAt(c, 100, 250, smallY, QString::number(r - in_.fixedRows + 1));
        centredAt(c, 250, 430, smallY, cell(ncol::Date, r).mid(5, 5));
        centredAt(c, 430, 610, smallY, cell(ncol::Code, r));

        // The name is split at the first character where the width reaches 875. Class and note
        // split when the width goes over 290 and 300, below their one-line limits of 300 and 309.
        fitted(c, 9, 875, [](int w) { return w >= 875; }, top, 620, -1, -1, cell(ncol::Name, r), false);
        font(c, 8, colour);
        fitted(c, 8, 300, [](int w) { return w > 290; }, top, 1510, 1500, 1800, cell(ncol::Class, r), true);

        font(c, 10, colour, numberFace_);
        const QString amount = cell(ncol::Amount, r);
        if (!amount.isEmpty()) {
            // A negative amount prints as ▲ followed by its negated value, with thousands
            // separators and up to three decimals.
            const Money m = cellMoney(amount);
            const QString t = m.isNegative() ? QStringLiteral("▲") + numfmt::formatFloat(QStringLiteral("###,##0.###"), -m)
                                             : numfmt::formatFloat(QStringLiteral("###,##0.###"), m);
            // A large total keeps inside its column: it takes the size at which it fits between
            // its end and 5 units from the column's left line.
            printfit::shrinkToFit(c, t, s_.W(2080 - 1800 - 5));
            // The amount is right-aligned to 2080 units and centred vertically at its possibly
            // shrunken size.
            c.TextOut(s_.X(2080) - c.TextWidth(t), rowY(top, c.TextHeight(t)), t);
        }
        c.Font.Size = 8;
        const QString due = cell(ncol::Due, r);
        centredAt(c, 2100, 2340, rowY(top, c.TextHeight(due)), due);
        c.Font.Size = 9;
        const QString num = cell(ncol::Num, r);
        centredAt(c, 2350, 2550, rowY(top, c.TextHeight(num)), num);
        c.Font.Size = 8;
        fitted(c, 8, 309, [](int w) { return w > 300; }, top, 2550, -1, -1, cell(ncol::Note, r), true);
    }

    const PaymentListInput& in_;
    printunits::PageScale s_;
    int corner_ = 30;
    int frame_ = 8;
    int textColour_ = 0;
    QString numberFace_;
};

PrinterAccess* prepare(bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    // Portrait is applied before the dialog. Cancel sets *PRN_CANCEL when given and returns null.
    // Once confirmed, colour is switched on if the printer supports it, and the settings are
    // applied again.
    P.SetOrientation(false);
    P.ApplySettings();
    if (!printer::ExecuteSetupDialog(P)) {
        if (PRN_CANCEL) *PRN_CANCEL = true;
        return nullptr;
    }
    if (PRN_CANCEL) *PRN_CANCEL = false;
    if (P.SupportedSettings() & PrinterAccess::kSupportsColor) P.SetColor(true);
    P.ApplySettings();
    return &P;
}

}  // namespace

std::pair<QString, QString> splitAtLimit(const QString& text, const std::function<bool(int)>& atLimit,
                                         const std::function<int(const QString&)>& width) {
    // Splits on the units that canvas::characters returns rather than on single QChars.
    const QStringList chars = canvas::characters(text);
    QString first;
    for (int i = 0; i < chars.size(); ++i) {
        // For example, with a limit reached at 100 and units 30 wide, "abcd" measures "abcd" at
        // 120 and returns ("abc", "d"). If the first unit alone reaches the limit, the first part
        // is empty.
        if (atLimit(width(first + chars[i]))) return {first, chars.mid(i, 100).join(QString())};
        first += chars[i];
    }
    return {first, QString()};
}

void DrawPaymentList(const PaymentListInput& in, const printunits::PageScale& scale, PageTarget& target) {
    PaymentList(in, scale).run(target);
}

namespace {

// The printer (PP1 null) or the preview's store.
bool run(const PaymentListInput& in, TPrintPreview* PP1, bool* PRN_CANCEL) {
    // Any std::exception from preparation or drawing goes to FailRun, and its result is returned.
    try {
        PrinterAccess* P = prepare(PRN_CANCEL);
        if (!P) return false;
        // The scale maps the logical page onto the chosen printer's page width and height, which
        // are read after the dialog.
        const printunits::PageScale scale(P->PageWidth(), P->PageHeight());
        // OutputPages drives the drawing either to the printer or into PP1 when it is given.
        printjob::OutputPages(*P, PP1, [&](PageTarget& t) { DrawPaymentList(in, scale, t); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e, PP1, PRN_CANCEL);
    }
}

}  // namespace

bool INSATU(const PaymentListInput& in, bool* PRN_CANCEL) { return run(in, nullptr, PRN_CANCEL); }

bool NEWKIN_INSATU_PRV(const PaymentListInput& in, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return run(in, &PP1, PRN_CANCEL);
}

}  // namespace receivables
