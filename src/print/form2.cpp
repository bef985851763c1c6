/*
 * Draws form No. 2 and sends it to the printer or to a preview. Form2 reads the slip data, the
 * grid rows and the print settings. Its constructor works out the last slip line, the count of
 * total lines, the page total and the string of ticked kinds, and run() uses them. run() goes
 * through the kinds in turn; for each page it draws the page head, the table frame and then one
 * line per row until the slip lines and total lines are used up. The page-total arithmetic and the
 * per-page line counts share the 23 and 29 constants. PRINT_SEQ and PP_PRINT_SEQ run the same
 * preamble, read the page scale and then pass DrawForm2 to a print job or a preview recorder; the
 * StringGrid overloads convert the grid to GridRows first.
 */
#include "print/form2.h"

#include <cmath>

#include "platform/numfmt.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/string_grid.h"
#include "print/slip_blocks.h"
#include "print/slip_numbers.h"

namespace {

// Form units per table row, caption row included: the first page's lines start at 1000 + 120 =
// 1120 and later pages' at 230 + 120 = 350.
constexpr int kRowHeight = 120;
// Must match the table frame: the first page spans 1000 to 3880, which is 2880 / 120 = 24 rows
// (one caption row plus 23 lines); later pages span 230 to 3830, which is 30 rows (one caption
// plus 29).
constexpr int kFirstPageLines = 23;
constexpr int kFurtherPageLines = 29;
// Colour of the "-小計-" label and of the amount on a subtotal line.
constexpr int kBlue = 16711680;
// Texts of the lines fit as on the 24-row slip: below 8 points, two lines of 8 points.
constexpr SlipBlocks::FitRule kFit{kRowHeight, 8, 15, 65};

const QString kMarginFile = QStringLiteral("24GYO_YOHAKU.ixi");
const QString kMarginKey = QStringLiteral("[24行伝票余白調整値]=");
// Default first greeting line for kinds 1 and 2 when neither the thanks switch nor a configured
// text replaces it.
const QString kThanks = QStringLiteral("この度はお買い上げ頂き誠にありがとうございます。");

// Truncates toward zero, so negative values also lose their fraction toward zero (−2.7 gives −2).
long double truncL(long double v) { return std::trunc(v); }

// Keeps row 0 (the titles) so that row indices match the grid's own rows.
GridRows rowsOf(const StringGrid& grid) {
    GridRows rows;
    rows.reserve(grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r) rows << grid.rowCells(r);
    return rows;
}

// One total line: its label and value, and whether the value is printed.
struct TotalLine {
    QString label;
    Money value;
    bool printed = true;
};

// Holds references to the slip data, grid rows and settings, so those must outlive run();
// DrawForm2 keeps all of them within one call.
class Form2 {
public:
    Form2(const SlipPrintData& d, const GridRows& grid, const printunits::PageScale& scale)
        : d_(d), g_(grid), s_(d.settings), b_(d, scale, kMarginFile, kMarginKey) {
        const double shapeMM = s_.floatValue(QStringLiteral("[形状幅]="), 0);
        // Width of the shape column in form units: 20 mm gives 280, so the column spans 1470 to
        // 1750.
        shapeW_ = int(truncL(static_cast<long double>(shapeMM) * 14));
        const int shapeDevW = int(truncL(static_cast<long double>(shapeMM) * static_cast<long double>(scale.fx()) * 14));
        shapeDevW_ = shapeDevW;
        // The shape column is drawn only when Sunpou is set and the scaled width is positive.
        shapeCol_ = d_.Sunpou && shapeDevW > 0;
        // W_ counts slip lines, S_ the total lines after them, P_ the "n / P" page total, and all_
        // the kind digits still to print.
        W_ = form2::lastLine(g_);
        S_ = form2::totalLines(d_);
        P_ = form2::pageTotal(d_, g_);
        all_ = form2::kinds(d_);
    }

    void run(PageTarget& target) {
        QString kinds = all_;
        // No kind ticked means no page is started.
        if (kinds.isEmpty()) return;
        int L = 1;
        int n = 1;
        for (;;) {
            // The kind currently printed is always the first remaining digit.
            const int kind = kinds.at(0).digitValue();
            Canvas& c = target.pageCanvas();
            // A grid without lines: the header of the first page is all there is.
            if (!pageHead(c, kind, n)) return;
            table(c, kind, n);
            int onPage = 0;
            for (;;) {
                // Example: the third line on page 1 has its row top at 1120 + 240 = 1360.
                const int top = (n == 1 ? 1120 : 350) + kRowHeight * onPage;
                const bool receiptDone = line(c, kind, L, top);
                ++L;
                ++onPage;
                // Example with W_ = 30 and S_ = 3: page 1 holds L 1–23, page 2 holds L 24–33, and
                // L reaches 34 > 33, so the kind ends. A receipt ends earlier, at its first total
                // line.
                if (L > W_ + S_ || receiptDone) {
                    kinds.remove(0, 1);
                    if (kinds.isEmpty()) return;
                    // A new page is started only when another kind follows, so the last kind
                    // leaves no empty page.
                    target.nextPage();
                    L = 1;
                    n = 1;
                    break;
                }
                // onPage has just been incremented, so the break comes after the 23rd (or 29th)
                // line is drawn.
                if ((n == 1 && onPage >= kFirstPageLines) || (n >= 2 && onPage >= kFurtherPageLines)) {
                    target.nextPage();
                    ++n;
                    break;
                }
            }
        }
    }

private:
    // A row or column outside the grid reads as an empty string, so short rows count as blank
    // cells.
    QString cell(int col, int row) const {
        if (row < 0 || row >= g_.size()) return {};
        const QStringList& r = g_.at(row);
        return col >= 0 && col < r.size() ? r.at(col) : QString();
    }
    // An empty setting counts as unset and gives the default.
    QString keyOr(const char16_t* key, const QString& def) const {
        const QString v = s_.value(QString::fromUtf16(key));
        return v.isEmpty() ? def : v;
    }
    int lineColor() const { return s_.intValue(QStringLiteral("[DATA色]="), 0); }
    int textSize() const { return s_.intValue(QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]="), 10); }
    int numSize() const { return s_.intValue(QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]="), 12); }
    // Tax-included total, used by the amount box and by the total lines.
    Money taxIncluded() const { return d_.SUM_ZEINUKI + d_.SUM_ZEI; }
    QString slipNumber() const { return SlipBlocks::slipNumber(d_, s_, 1); }

    // Steps of a page up to the table; false when the grid has no line (the run ends).
    bool pageHead(Canvas& c, int kind, int n) {
        // The upper blocks go on page 1 only; later pages get the compact continuation header.
        b_.beginPage(c, kind, 1);
        if (n == 1) b_.drawUpperBlocks();
        b_.drawPunch();
        setFramePen(c);
        if (n == 1) {
            c.Font.Size = 12;
            amountBox(c, kind);
            greetings(c, kind);
        } else {
            continuationHeader(c, n);
        }
        c.Font.Name = QStringLiteral("ＭＳ 明朝");
        c.Font.Size = 11;
        // W_ never changes during a run, so this can end the run only on the first page of the
        // first kind.
        return W_ != 0;
    }

    void setFramePen(Canvas& c) {
        c.Pen.Color = b_.kindColor();
        c.Pen.Width = b_.frameWidth();
        c.Pen.Style = PenStyle::Solid;
    }

    void amountBox(Canvas& c, int kind) {
        // No box when delivery notes alone are ticked or the pre-tax sum is zero; kind 3 still
        // gets the rule at 795 but no box.
        if (all_ == QLatin1String("1") || d_.SUM_ZEINUKI.isZero()) return;
        setFramePen(c);
        b_.line(250, 795, 2700, 795);
        if (kind == 3) return;

        b_.roundRect(250, 830, 1500, 970);
        b_.line(700, 830, 700, 970);

        // Label.
        b_.fixedFace();
        c.Font.Size = 12;
        c.Font.Color = b_.kindColor();
        QString label = QStringLiteral("合計金額");
        if (kind == 2) {
            const QString cap = s_.value(QStringLiteral("[請求書]="));
            // For kind 2 the label reads ご請求金額 when [請求書] is empty or contains 請.
            if (cap.isEmpty() || cap.contains(QStringLiteral("請"))) label = QStringLiteral("ご請求金額");
        }
        b_.textCentred(250, 700, b_.middleY(830, 140, c.TextHeight(QStringLiteral("発行日"))), label);

        // The amount, in black, in the face in effect; with the note after it, inside the box.
        const Money total = taxIncluded();
        // The note shrinks from 7 to 5 points once the total reaches 100,000,000, so the longer
        // figure and the note both fit.
        const int noteSize = total >= Money::fromInt(100000000) ? 5 : 7;
        const QString incl = QStringLiteral("(消費税込み)");
        int noteWidth = 0;
        if (!d_.HIKAZEI) {
            // The note is measured in its own size and face, then the font is restored, so the
            // amount's room leaves exactly the note's width.
            const CanvasFont face = c.Font;
            c.Font.Size = noteSize;
            b_.fixedFace();
            noteWidth = c.TextWidth(incl);
            c.Font = face;
        }
        c.Font.Size = 14;
        c.Font.Color = 0;
        const QString amount = QStringLiteral("\\") + numfmt::formatFloat(QStringLiteral("###,##0.###"), total) +
                               QStringLiteral("-");
        int amountWidth = 0;
        {
            // For a tax-free slip the figure's room starts at 800 with no note; otherwise it
            // starts at 860 minus the note's width. The block ends the fitted figure before the
            // note font is set.
            const printfit::FittedFigure fit(
                c, amount, d_.HIKAZEI ? b_.figureRoom(800, 1500) : b_.figureRoom(860, 1500) - noteWidth);
            b_.text(800, b_.middleY(830, 140, c.TextHeight(QStringLiteral("\\"))), amount);
            // Measured while the figure is still fitted, so the note starts right after the amount
            // as it was drawn.
            amountWidth = c.TextWidth(amount);
        }

        c.Font.Size = noteSize;
        c.Font.Color = b_.kindColor();
        b_.fixedFace();
        if (d_.HIKAZEI) return;
        c.TextOut(b_.X(860) + amountWidth, b_.Y(b_.middleY(830, 140, c.TextHeight(incl))), incl);

        c.Font.Color = 0;
        const QString mask = QStringLiteral("###,##0.###");
        // Pre-tax sum and tax under the box; a tax-free slip has already returned.
        b_.text(1600, 930,
                QStringLiteral("( 税抜き金額 \\") + numfmt::formatFloat(mask, d_.SUM_ZEINUKI) +
                    QStringLiteral("-　　消費税額 \\") + numfmt::formatFloat(mask, d_.SUM_ZEI) + QStringLiteral("- )"));
    }

    void greetings(Canvas& c, int kind) {
        QString line1;
        QString line2;
        const bool thanksOff = s_.value(QStringLiteral("[お買い上げ]=")) == QLatin1String("1");
        // Kinds 1 and 2 can be switched off by their print flags. Kind 3 gets only the second
        // line, and kind 4 gets no greeting.
        switch (kind) {
        case 1:
            if (s_.value(QStringLiteral("[納品書2文言印刷]=")) == QLatin1String("1")) return;
            // With [お買い上げ] set to "1" a fixed phrase replaces the configured first line.
            line1 = thanksOff ? QStringLiteral("毎度、ありがとうございます。") : keyOr(u"[納品書2文言1]=", kThanks);
            line2 = keyOr(u"[納品書2文言2]=", QStringLiteral("下記の通り、納品申し上げます。"));
            break;
        case 2:
            if (s_.value(QStringLiteral("[請求書2文言印刷]=")) == QLatin1String("1")) return;
            line1 = thanksOff ? QStringLiteral("毎度、ありがとうございます。") : keyOr(u"[請求書2文言1]=", kThanks);
            line2 = keyOr(u"[請求書2文言2]=", QStringLiteral("下記の通り、ご請求申し上げます。"));
            break;
        case 3: line2 = QStringLiteral("※下記受領いたしました。"); break;
        default: return;
        }
        c.Font.Color = b_.kindColor();
        b_.fixedFace();
        c.Font.Size = 9;
        // The text sits lower on a tax-free slip.
        const int y = d_.HIKAZEI ? 855 : 820;
        b_.text(1600, y, line1);
        b_.text(1600, y + 50, line2);
    }

    void continuationHeader(Canvas& c, int n) {
        // Only page 2 moves the origin down.
        if (n == 2) b_.moveOriginDown(160);

        // Customer line.
        c.Font.Color = b_.dataColor();
        b_.textFace();
        c.Font.Size = 10;
        // NAME2 and its space appear only when NAME2 is not empty.
        const QString customer = !d_.NAME2.isEmpty()
                                     ? d_.NAME1 + QLatin1Char(' ') + d_.NAME2 + QLatin1Char(' ') + d_.KEISYOU
                                     : d_.NAME1 + QLatin1Char(' ') + d_.KEISYOU;
        b_.text(250, 0, customer);

        setFramePen(c);
        b_.roundRect(250, 70, 2700, 210);
        for (int x : {580, 980, 1310, 1930, 2260}) b_.line(x, 70, x, 210);

        b_.fixedFace();
        c.Font.Size = 10;
        const int y = b_.middleY(70, 140, c.TextHeight(QStringLiteral("発行日")));
        auto caption = [&](int left, int right, const QString& t) {
            c.Font.Color = b_.kindColor();
            b_.textCentred(left, right, y, t);
        };
        auto value = [&](int left, int right, const QString& t) {
            c.Font.Color = 0;
            b_.textCentred(left, right, y, t);
        };
        caption(250, 580, QStringLiteral("伝票№"));
        value(580, 980, slipNumber());
        caption(980, 1310, QStringLiteral("発行日"));
        dateCell(c, y);
        caption(1930, 2260, QStringLiteral("ページ"));
        // For example, "2 / 3" on page 2 of a three-page kind.
        value(2260, 2700, QString::number(n) + QStringLiteral(" / ") + QString::number(P_));
    }

    void dateCell(Canvas& c, int y) {
        const bool era = s_.value(QStringLiteral("[年号印刷]=")) == QLatin1String("1");
        const QDate date = d_.DTP1;
        // A hand-filled date is used when DATE_CHECK is set or the slip date is invalid; the era
        // then comes from today's date if the slip date is invalid.
        if (d_.DATE_CHECK || !date.isValid()) {
            // A blank date to be filled in by hand; with era printing it carries the era of the
            // slip date.
            QString t = QStringLiteral("     年   月   日");
            if (era) {
                const QString name = slipnum::eraName(date.isValid() ? date : QDate::currentDate());
                t = name + QStringLiteral("   年   月   日");
            }
            c.Font.Color = b_.kindColor();
            b_.textCentred(1310, 1930, y, t);
            return;
        }
        struct Piece {
            QString text;
            bool caption;
        };
        QList<Piece> pieces;
        if (era) {
            pieces << Piece{slipnum::eraName(date), true} << Piece{QLatin1Char(' ') + QString::number(slipnum::eraYear(date)), false};
        } else {
            // Without era printing the year is zero-padded to four digits.
            pieces << Piece{QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')), false};
        }
        pieces << Piece{QStringLiteral("年"), true} << Piece{QLatin1Char(' ') + QString::number(date.month()), false}
               << Piece{QStringLiteral("月"), true} << Piece{QLatin1Char(' ') + QString::number(date.day()), false}
               << Piece{QStringLiteral("日"), true};
        QString whole;
        for (const Piece& p : pieces) whole += p.text;
        // The whole text is measured once to centre it; then each piece is drawn and x advances by
        // that piece's width, with captions in the kind colour and figures in black.
        int x = b_.X(b_.centredX(1310, 1930, c.TextWidth(whole)));
        const int dy = b_.Y(y);
        for (const Piece& p : pieces) {
            c.Font.Color = p.caption ? b_.kindColor() : 0;
            c.TextOut(x, dy, p.text);
            x += c.TextWidth(p.text);
        }
    }

    void table(Canvas& c, int kind, int n) {
        const bool first = n == 1;
        const int top = first ? 1000 : 230;
        const int bottom = first ? 3880 : 3830;
        const int lines = first ? kFirstPageLines : kFurtherPageLines;
        const int W = b_.frameWidth();

        setFramePen(c);
        b_.roundRect(250, top, 2700, bottom);

        // Row lines at the tops of the line rows; the first closes the caption row.
        for (int k = 0; k < lines; ++k) {
            const int y = top + kRowHeight * (k + 1);
            // Only the rule under the caption row takes the frame width.
            c.Pen.Width = k == 0 ? W : 1;
            // On a receipt the line rules stop at 2100, which leaves the stamp column (2100–2700)
            // open below the caption.
            b_.line(250, y, (kind == 3 && k > 0) ? 2100 : 2700, y);
        }

        // Column lines.
        c.Pen.Width = 1;
        if (shapeCol_) {
            c.Pen.Style = PenStyle::Dot;
            // The dotted line splits the item column at the shape column's left edge.
            b_.line(1750 - shapeW_, top, 1750 - shapeW_, bottom);
            c.Pen.Style = PenStyle::Solid;
        }
        for (int x : {1750, 1960, 2100}) b_.line(x, top, x, bottom);
        if (kind != 3) b_.line(2400, top, 2400, bottom);

        // Bank details are printed below the frame on the first page of 請求書 and 伝票控.
        if (first && (kind == 2 || kind == 4)) bank(c);

        // Column captions.
        c.Font.Name = QStringLiteral("ＭＳ Ｐ明朝");
        b_.fixedFace();
        c.Font.Color = b_.kindColor();
        c.Font.Size = 11;
        const int y = b_.middleY(top, kRowHeight, c.TextHeight(QStringLiteral("請求書")));
        if (shapeCol_) {
            b_.textCentred(250, 1750 - shapeW_, y, keyOr(u"[品名の変更]=", QStringLiteral("品　　 　　　名")));
            b_.textCentred(1750 - shapeW_, 1750, y, keyOr(u"[形状]=", QStringLiteral("形状・寸法")));
        } else {
            b_.textCentred(250, 1750, y, keyOr(u"[品名の変更]=", QStringLiteral("品　　  　　　　　名")));
        }
        b_.textCentred(1750, 1960, y, keyOr(u"[数量]=", QStringLiteral("数 量")));
        b_.textCentred(1960, 2100, y, keyOr(u"[単位]=", QStringLiteral("単位")));
        if (kind != 3) {
            b_.textCentred(2100, 2400, y, keyOr(u"[単価]=", QStringLiteral("単　価")));
            b_.textCentred(2400, 2700, y, keyOr(u"[金額]=", QStringLiteral("金　額")));
        } else {
            b_.textCentred(2100, 2700, y, QStringLiteral("受　領　印"));
        }
    }

    void bank(Canvas& c) {
        b_.faceFrom(QStringLiteral("[振込先FONT]="));
        c.Font.Size = 9;
        c.Font.Color = b_.kindColor();
        b_.fixedFace();
        const QString sp = QStringLiteral("　");
        const QString holder = s_.value(QStringLiteral("[名義]="));
        b_.text(250, 3895, s_.value(QStringLiteral("[振込先]=")) + sp + holder + sp + s_.value(QStringLiteral("[口座番号]=")));
        const QString bank2 = s_.value(QStringLiteral("[振込先2]="));
        if (bank2.isEmpty()) return;
        QString holder2 = s_.value(QStringLiteral("[名義2]="));
        // The second account falls back to the first holder's name and goes one text height below
        // the first line.
        if (holder2.isEmpty()) holder2 = holder;
        c.TextOut(b_.X(250), b_.Y(3895) + c.TextHeight(QStringLiteral("振")),
                  bank2 + sp + holder2 + sp + s_.value(QStringLiteral("[口座番号2]=")));
    }

    TotalLine total(int t) const {
        // A tax-free slip has one line, whose amount is left blank when the grand total is zero.
        if (d_.HIKAZEI) {
            TotalLine l{QStringLiteral("合計金額"), d_.SUM_GOUKEI};
            l.printed = !d_.SUM_GOUKEI.isZero();
            return l;
        }
        // t runs from 1 to S_. Outside tax lists pre-tax, tax and included amounts; otherwise the
        // included total comes first.
        if (d_.SOTOZEI) {
            switch (t) {
            case 1: return {QStringLiteral("税抜合計"), d_.SUM_ZEINUKI};
            case 2: return {QStringLiteral("消 費 税"), d_.SUM_ZEI};
            default: return {QStringLiteral("税込合計"), taxIncluded()};
            }
        }
        switch (t) {
        case 1: return {QStringLiteral("合計金額"), taxIncluded()};
        case 2: return {QStringLiteral("税抜合計"), d_.SUM_ZEINUKI};
        default: return {QStringLiteral("消 費 税"), d_.SUM_ZEI};
        }
    }

    // One line of the table at row top yr: slip line L, or total line L − W. true when a
    // receipt has run out of slip lines (the kind is finished).
    bool line(Canvas& c, int kind, int L, int yr) {
        const long double fx = b_.scale().fx();
        const bool slipLine = L <= W_;
        const int color = lineColor();
        c.Font.Name = QStringLiteral("ＭＳＰ ゴシック");
        b_.textFace();
        c.Font.Color = color;
        c.Font.Size = textSize();

        // A receipt prints no totals; its first total line ends the kind.
        if (kind == 3 && !slipLine) return true;

        TotalLine tl;
        if (slipLine) {
            int avail = 1500;
            // The item name loses the shape width only when column 4 holds text and Sunpou is set.
            if (!cell(4, L).isEmpty() && d_.Sunpou) avail -= shapeW_;
            b_.itemName(yr, cell(2, L), avail, kFit);
        } else {
            tl = total(L - W_);
            b_.shrinkToFit(tl.label, int(truncL((1500 - 30) * fx)));
            b_.textCentred(2100, 2400, b_.middleY(yr, kRowHeight, c.TextHeight(tl.label)), tl.label);
        }

        if (slipLine && shapeCol_) {
            c.Font.Size = textSize();
            // The shape text gets the scaled column width less 20 scaled units.
            const int limit = int(truncL(shapeDevW_ - 20 * fx));
            b_.fittedText(1750 - shapeW_ + 10, yr, cell(4, L), limit, limit, kFit);
        }

        if (slipLine) {
            b_.numberFace();
            c.Font.Size = numSize();
            const QString qty = slipnum::quantityText(cell(5, L));
            if (!qty.isEmpty()) b_.textRight(1940, b_.middleY(yr, kRowHeight, c.TextHeight(qty)), qty);
        }

        // Unit: shrinks, never breaks.
        b_.textFace();
        c.Font.Size = textSize();
        const QString unit = cell(6, L);
        // The unit is shrunk to fit its 140-unit column (1960–2100).
        b_.shrinkToFit(unit, int(truncL(140 * fx)));
        if (!unit.isEmpty()) b_.textCentred(1960, 2100, b_.middleY(yr, kRowHeight, c.TextHeight(unit)), unit);

        // Receipts have no price or amount columns.
        if (kind == 3) return false;

        if (slipLine && !cell(7, L).isEmpty()) {
            b_.numberFace();
            c.Font.Size = numSize();
            const QString price = slipnum::priceText(cell(7, L));
            const printfit::FittedFigure fit(c, price, b_.figureRoom(2100, 2390));
            b_.textRight(2390, b_.middleY(yr, kRowHeight, c.TextHeight(price)), price);
        }

        // Lines with "計" in column 1 get the label and amount in blue; the colour is reset
        // afterwards for the next parts.
        const bool subtotal = cell(1, L) == QStringLiteral("計");
        if (subtotal) {
            c.Font.Color = kBlue;
            b_.textFace();
            c.Font.Size = textSize();
            const QString t = QStringLiteral("-小計-");
            b_.textCentred(2100, 2400, b_.middleY(yr, kRowHeight, c.TextHeight(t)), t);
            c.Font.Color = color;
        }

        // Amount.
        b_.numberFace();
        c.Font.Size = numSize();
        if (subtotal) c.Font.Color = kBlue;
        QString amount;
        if (slipLine) {
            const QString a = cell(9, L);
            if (!a.isEmpty()) amount = slipnum::lineAmount(slipnum::cellMoney(a));
        } else if (tl.printed) {
            amount = slipnum::lineAmount(tl.value);
        }
        if (!amount.isEmpty()) {
            const printfit::FittedFigure fit(c, amount, b_.figureRoom(2400, 2690));
            b_.textRight(2690, b_.middleY(yr, kRowHeight, c.TextHeight(amount)), amount);
        }
        return false;
    }

    // References only; see the class comment.
    const SlipPrintData& d_;
    const GridRows& g_;
    const PrintSettings& s_;
    SlipBlocks b_;
    int shapeW_ = 0;
    int shapeDevW_ = 0;
    bool shapeCol_ = false;
    int W_ = 0;
    // Replaced in the constructor by 1 or 3.
    int S_ = 3;
    int P_ = 1;
    QString all_;
};

// Portrait, the remembered choice of PRINT24.ixi, the set-up dialog, the colour switch and the
// choice file: the same for the printer routine and its twin. false on Cancel.
bool preamble(PrinterAccess& P, const QString& folder, bool* PRN_CANCEL) {
    // The remembered choice is applied before the dialog, so the dialog opens with it.
    P.SetOrientation(false);
    choicefile::Apply(P, folder, choicefile::PRINT24);
    P.ApplySettings();
    // The cancel flag is reset before the dialog and is set only when the dialog is cancelled.
    if (PRN_CANCEL) *PRN_CANCEL = false;
    if (!printer::ExecuteSetupDialog(P)) {
        if (PRN_CANCEL) *PRN_CANCEL = true;
        return false;
    }
    if (P.SupportedSettings() & PrinterAccess::kSupportsColor) P.SetColor(true);
    // Applied again so the dialog's choices and the colour switch take effect before the choice is
    // written.
    P.ApplySettings();
    // The remembered choice is a convenience; a file that cannot be written stops nothing.
    choicefile::Write(P, folder, choicefile::PRINT24);
    return true;
}

}  // namespace

namespace form2 {

int totalLines(const SlipPrintData& data) { return data.HIKAZEI ? 1 : 3; }

int pageTotal(const SlipPrintData& data, const GridRows& rows) {
    // Uses the last filled row, while run() stops at lastLine.
    const int lines = lastFilledRow(rows) + totalLines(data);
    if (lines <= kFirstPageLines) return 1;
    // Ceiling division: 24 lines give 1 + 29/29 = 2 pages, 52 lines give 1 + 57/29 = 2, and 53
    // lines give 3.
    return 1 + (lines - kFirstPageLines + kFurtherPageLines - 1) / kFurtherPageLines;
}

QString kinds(const SlipPrintData& data) {
    QString k;
    // The digits are in kind order, which is the order run() prints them in.
    if (data.NOUHIN) k += QLatin1Char('1');
    if (data.SEIKYUU) k += QLatin1Char('2');
    if (data.JURYOU) k += QLatin1Char('3');
    if (data.HIKAE) k += QLatin1Char('4');
    return k;
}

}  // namespace form2

void DrawForm2(const SlipPrintData& data, const GridRows& grid, const printunits::PageScale& scale,
               PageTarget& target) {
    Form2 layout(data, grid, scale);
    layout.run(target);
}

bool PRINT_SEQ(const SlipPrintData& data, const GridRows& grid, bool* PRN_CANCEL) {
    // Without one of its four kinds there is nothing to print: no dialog, no empty page.
    if (form2::kinds(data).isEmpty()) return false;
    PrinterAccess& P = printer::current();
    try {
        if (!preamble(P, data.settingsFolder, PRN_CANCEL)) return false;
        // The scale is read after the dialog, so it reflects the chosen paper.
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::PrintPages(P, [&](PageTarget& t) { DrawForm2(data, grid, scale, t); });
        return true;
    } catch (const std::exception& e) {
        // A failure returns whatever FailRun reports.
        return printjob::FailRun(e);
    }
}

bool PRINT_SEQ(const SlipPrintData& data, const StringGrid& grid, bool* PRN_CANCEL) {
    // The row copy lives until the print routine returns.
    return PRINT_SEQ(data, rowsOf(grid), PRN_CANCEL);
}

bool PP_PRINT_SEQ(const SlipPrintData& data, const GridRows& grid, TPrintPreview& PP1, bool* PRN_CANCEL) {
    if (form2::kinds(data).isEmpty()) return false;
    PrinterAccess& P = printer::current();
    try {
        if (!preamble(P, data.settingsFolder, PRN_CANCEL)) return false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        // The same drawing as on paper, recorded into the preview instead of printed.
        printjob::RecordPages(PP1, [&](PageTarget& t) { DrawForm2(data, grid, scale, t); });
        return true;
    } catch (const std::exception& e) {
        // Unlike the printer variant, the preview and the cancel flag go to FailRun.
        return printjob::FailRun(e, &PP1, PRN_CANCEL);
    }
}

bool PP_PRINT_SEQ(const SlipPrintData& data, const StringGrid& grid, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return PP_PRINT_SEQ(data, rowsOf(grid), PP1, PRN_CANCEL);
}
