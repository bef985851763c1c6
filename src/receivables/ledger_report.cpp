/*
 * Prints ledger rows from a start row to an end row in a fixed page layout. On each page, run
 * draws the heading, frame and column grid with heads, then fills up to kLedgerSlots bands of 150
 * logical units with drawRow; every logical position goes through the PageScale to device pixels.
 * A row with a balance at a page foot is drawn again at the top of the next page as its carry
 * line. A range starting after row 1 opens with the carried-forward balance of the rows above it.
 * INSATU and INSATU_PV share one run that sets up the printer, optionally opens the set-up dialog
 * and hands DrawLedger to the page output.
 */
#include "receivables/ledger_report.h"

#include <functional>

#include "platform/keyfile.h"
#include "platform/numfmt.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "print/slip_blocks.h"
#include "receivables/ledger.h"
#include "receivables/payment_report.h"

namespace receivables {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kGothicP = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int kBlack = 0;
// Colours are 0x00BBGGRR, so red is 0x0000FF and blue is 0xFF0000.
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kFuchsia = 0xFF00FF;

class LedgerReport {
public:
    LedgerReport(const LedgerPrintInput& in, const printunits::PageScale& s) : in_(in), s_(s) {}

    // After a page's last slot, r stays on that row, so the test after nextPage can draw it again
    // as the carry line. A foot row without a balance, such as a month total, is not repeated and
    // r moves on. Drawing stops after the end row or past the last row.
    void run(PageTarget& target) {
        int r = in_.start;
        bool carry = false;
        for (;;) {
            Canvas& c = target.pageCanvas();
            heads(c);
            for (int slot = 1; slot <= kLedgerSlots; ++slot) {
                if (r >= int(in_.rows.size())) return;
                drawRow(c, slot, r, carry);
                if (r == in_.end) return;
                carry = false;
                if (slot < kLedgerSlots) ++r;
            }
            target.nextPage();
            // A row with a balance at the foot of a page opens the next one as its carry line.
            if (!cell(lcol::Balance, r).isEmpty())
                carry = true;
            else
                ++r;
        }
    }

private:
    // A row or column out of range reads as empty, so drawRow can look at r − 1 for any r.
    QString cell(int col, int row) const {
        if (row < 0 || row >= int(in_.rows.size())) return {};
        return in_.rows[row].value(col);
    }
    // PRINT.ixi in the settings folder is read on every call, so each page rereads its corner and
    // frame values.
    QString key(const char* k) const {
        return keyfile::INI_IN(in_.settingsFolder, QStringLiteral("PRINT.ixi"), QString::fromUtf8(k));
    }
    void font(Canvas& c, const QString& face, int size, int colour = kBlack) {
        c.Font.Name = face;
        c.Font.Size = size;
        c.Font.Bold = false;
        c.Font.Color = colour;
    }
    void textAt(Canvas& c, int x, int y, const QString& t) { c.TextOut(s_.X(x), s_.Y(y), t); }
    // Centred between the device x of a and b, using the text width in device pixels.
    void centred(Canvas& c, int a, int b, int y, const QString& t) {
        const int l = s_.X(a), r = s_.X(b);
        c.TextOut(l + (r - l - c.TextWidth(t)) / 2, s_.Y(y), t);
    }
    void rightAt(Canvas& c, int x, int y, const QString& t) { c.TextOut(s_.X(x) - c.TextWidth(t), s_.Y(y), t); }
    void line(Canvas& c, int x1, int y1, int x2, int y2) {
        c.MoveTo(s_.X(x1), s_.Y(y1));
        c.LineTo(s_.X(x2), s_.Y(y2));
    }
    // Converts a device width back to logical units, so text widths can be compared with the
    // layout's logical limits.
    int units(int px) const { return s_.toLogicalX(px); }

    void heads(Canvas& c) {
        const int corner = printunits::toIntDef(key("[角丸]="), 30);
        const int frame = printunits::toIntDef(key("[枠太さ]="), 8);
        c.Brush.Style = BrushStyle::Clear;
        font(c, kGothic, 12);
        textAt(c, 300, 180, QStringLiteral("売　掛"));
        textAt(c, 300, 250, QStringLiteral("補助簿"));
        const QString who = QStringLiteral("[ ") + in_.code + QStringLiteral(" ]  ") + in_.name;
        // A name caption wider than 1900 logical units drops to 11 pt.
        if (units(c.TextWidth(who)) > 1900) c.Font.Size = 11;
        textAt(c, 650, 215, who);
        c.Pen.Color = kBlack;
        c.Pen.Width = 2;
        c.Pen.Style = PenStyle::Dot;
        line(c, 650, 294, 2400, 294);
        c.Pen.Width = frame;
        c.Pen.Style = PenStyle::Solid;
        // The corner radius and frame width from PRINT.ixi are in device pixels; the frame spans
        // logical 200 to 2850 across and 400 to 4000 down.
        c.RoundRect(s_.X(200), s_.Y(400), s_.X(2850), s_.Y(4000), corner, corner);
        font(c, kGothic, 9);
        textAt(c, 235, 430, QStringLiteral("日　付"));
        textAt(c, 235, 480, QStringLiteral("伝票№"));
        c.Font.Size = 11;
        textAt(c, 635, 450, QStringLiteral("摘             要"));
        textAt(c, 1380, 450, QStringLiteral("数量"));
        textAt(c, 1537, 450, QStringLiteral("単位"));
        textAt(c, 1730, 450, QStringLiteral("単価"));
        centred(c, 1935, 2230, 430, QStringLiteral("金　額"));
        c.Font.Size = 8;
        centred(c, 1935, 2230, 490, QStringLiteral("(借方)"));
        c.Font.Size = 9;
        centred(c, 2230, 2525, 430, QStringLiteral("入 金"));
        c.Font.Size = 8;
        centred(c, 2230, 2525, 490, QStringLiteral("(貸方)"));
        c.Font.Size = 9;
        textAt(c, 2630, 450, QStringLiteral("残 高"));
        // Row lines are drawn every 150 units from 550 to 3850, the first one (under the titles) 5
        // wide; drawRow's slots use the same 150-unit pitch.
        for (int y = 550; y <= 3850; y += 150) {
            c.Pen.Width = y == 550 ? 5 : 1;
            line(c, 200, y, 2850, y);
        }
        c.Pen.Width = 1;
        // These are the column lines that number() and centred() in drawRow take as column edges.
        for (int x : {400, 1328, 1513, 1655, 1935, 2230, 2525}) line(c, x, 400, x, 4000);
    }

    // A description line at x 410: 9 pt, 6 pt when wider than 928 units, broken before the
    // character that passes 913 units.
    void description(Canvas& c, int y, const QString& text) {
        c.Font.Size = 9;
        if (units(c.TextWidth(text)) > 928) c.Font.Size = 6;
        const auto [first, second] = splitAtLimit(text, [this](int px) { return units(px) > 913; },
                                                  [&c](const QString& t) { return c.TextWidth(t); });
        textAt(c, 410, y, first);
        // The second line sits one text height below the first, at the size chosen above.
        if (!second.isEmpty()) c.TextOut(s_.X(410), s_.Y(y) + c.TextHeight(first), second);
    }

    // A figure ending at x in the column whose left line is at columnLeft; a large one takes
    // the size at which it fits, 5 units clear of that line.
    void number(Canvas& c, int columnLeft, int x, int y, const QString& text, const char* mask, int colour) {
        // An empty cell, or one that is not a number, draws nothing.
        if (text.isEmpty()) return;
        long double v = 0;
        if (!numfmt::tryParseFloat(text, v)) return;
        c.Font.Name = kGothicP;
        c.Font.Size = 10;
        // A negative figure is always red, whatever colour was asked for.
        c.Font.Color = text.startsWith(QLatin1Char('-')) ? kRed : colour;
        const QString t = numfmt::formatFloat(QString::fromLatin1(mask), v);
        // The room is the column width less 5 units: the debit column, from 1935 to 2210, leaves
        // 270 units.
        printfit::shrinkToFit(c, t, s_.W(x - columnLeft - 5));
        rightAt(c, x, y, t);
    }

    void drawRow(Canvas& c, int slot, int r, bool carry) {
        // Slot 1 draws at offset 0 and slot 3 at offset 300.
        const int t = 150 * (slot - 1);
        const bool total = cell(lcol::Text, r).contains(QStringLiteral("月計 】"));
        const int colour = total ? kBlue : kBlack;
        // The first row of a range that does not start at row 1 is drawn as its carry line, unless
        // it is already a page carry.
        const bool startRow = r == in_.start && in_.start != 1 && !carry;
        const QString c0 = cell(lcol::Date, r);
        const QString c1 = cell(lcol::Text, r);
        const int cr = c1.indexOf(kCR);
        QString line1 = cr >= 0 ? c1.left(cr) : c1;
        // The second description line is cut to 300 characters.
        QString line2 = cr >= 0 ? c1.mid(cr + 1).left(300) : QString();
        // Quantity, unit, price, debit, credit and the slip number are drawn only for ordinary
        // rows, so a carry line shows only its text and balance.
        const bool figures = !startRow && !carry;

        font(c, kGothicP, 9, colour);
        if (!carry) {
            centred(c, 200, 400, 570 + t, c0.mid(2, 5));
            if (figures) {
                const int crd = c0.indexOf(kCR);
                // The slip or payment number after the CR, with the blank padding removed.
                QString num = crd >= 0 ? c0.mid(crd + 1) : QString();
                num.remove(QLatin1Char(' '));
                centred(c, 200, 400, 630 + t, num.left(30));
            }
        }
        if (startRow) {
            line1 = QStringLiteral("繰　越　残　高");
            line2.clear();
        } else if (carry) {
            line1 = QStringLiteral("前　頁　繰　越");
        }
        // A month total's single line is drawn 30 units lower, level with the figures.
        description(c, (total && figures ? 600 : 570) + t, line1);
        if (!line2.isEmpty()) description(c, 635 + t, line2);

        if (figures) {
            number(c, 1328, 1500, 600 + t, cell(lcol::Qty, r), "###,##0.###", kBlack);
            font(c, kGothicP, 9, colour);
            centred(c, 1513, 1655, 600 + t, cell(lcol::Unit, r));
            number(c, 1655, 1920, 600 + t, cell(lcol::Price, r), "###,##0.###", kBlack);
            number(c, 1935, 2210, 600 + t, cell(lcol::Debit, r), "###,##0", total ? kBlue : kBlack);
            number(c, 2230, 2500, 600 + t, cell(lcol::Credit, r), "###,##0", total ? kFuchsia : kBlack);
        }
        number(c, 2525, 2830, 600 + t, cell(lcol::Balance, r), "###,##0", kBlack);
        // A month total row has neither date nor balance of its own, so when the range starts on
        // one, the row above supplies both.
        if (startRow) {
            // The carry line of a range: the date and balance of the row before it.
            font(c, kGothicP, 9, kBlack);
            centred(c, 200, 400, 570 + t, cell(lcol::Date, r - 1).mid(2, 5));
            number(c, 2525, 2830, 600 + t, cell(lcol::Balance, r - 1), "###,##0", kBlack);
        }
    }

    const LedgerPrintInput& in_;
    printunits::PageScale s_;
};

}  // namespace

void DrawLedger(const LedgerPrintInput& in, const printunits::PageScale& scale, PageTarget& target) {
    LedgerReport(in, scale).run(target);
}

namespace {

// The printer (PP1 null) or the preview's store: portrait, the set-up dialog when asked for
// (Cancel raises the cancel flag), then the pages.
bool run(const LedgerPrintInput& in, TPrintPreview* PP1, bool askSetup, bool* PRN_CANCEL) {
    try {
        PrinterAccess& P = printer::current();
        P.SetOrientation(false);
        P.ApplySettings();
        if (askSetup && !printer::ExecuteSetupDialog(P)) {
            if (PRN_CANCEL) *PRN_CANCEL = true;
            return false;
        }
        // A preview clears the cancel flag once the dialog has passed.
        if (PP1 && PRN_CANCEL) *PRN_CANCEL = false;
        // Settings are applied again after the dialog so its choices hold before the page size is
        // read.
        P.ApplySettings();
        // The scale takes the page size after the last ApplySettings.
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::OutputPages(P, PP1, [&](PageTarget& t) { DrawLedger(in, scale, t); });
        return true;
    } catch (const std::exception& e) {
        // Errors go to FailRun, whose result is returned.
        return printjob::FailRun(e, PP1, PRN_CANCEL);
    }
}

}  // namespace

// previewMode only decides whether the set-up dialog opens; the pages go to the printer.
bool INSATU(const LedgerPrintInput& in, bool previewMode, bool* PRN_CANCEL) {
    return run(in, nullptr, previewMode, PRN_CANCEL);
}

// The preview always opens the set-up dialog first.
bool INSATU_PV(const LedgerPrintInput& in, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return run(in, &PP1, true, PRN_CANCEL);
}

}  // namespace receivables
