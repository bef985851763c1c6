#include "print/slipset/slipset_body.h"

#include <cmath>

#include "platform/cp932.h"
#include "platform/keyfile.h"
#include "print/slip_blocks.h"
#include "print/slip_numbers.h"
#include "slip/calc.h"

namespace slipset {

namespace {

const QString kPGothic = QStringLiteral("ＭＳＰ ゴシック");
const QString kIdeographicSpace = QStringLiteral("　");
const QString kYen = QStringLiteral("\\");

int truncI(long double v) { return int(std::trunc(v)); }

long double fx(const SlipSetRun& run) { return static_cast<long double>(run.X_FACTOR); }
long double fy(const SlipSetRun& run) { return static_cast<long double>(run.Y_FACTOR); }

void faceFrom(const SlipSetRun& run, Canvas& c, const QString& key) {
    const QString v = run.ini(key);
    if (!v.isEmpty()) c.Font.Name = v;
}

bool isTaxFree(const SlipSetRun& run) { return run.d().HIKAZEI; }
bool isTaxIncluded(const SlipSetRun& run) { return !run.d().HIKAZEI && run.d().UTIZEI; }
// 非課税 shortens the totals to one only on the kinds that print prices.
bool shortTotals(const SlipSetRun& run, int kind) { return isTaxFree(run) && kind >= 1 && kind <= 5; }

void line(const SlipSetRun& run, Canvas& c, int x1, int y1, int x2, int y2) {
    c.MoveTo(run.X(x1), run.Y(y1));
    c.LineTo(run.X(x2), run.Y(y2));
}

void box(const SlipSetRun& run, Canvas& c, int x1, int y1, int x2, int y2) {
    c.RoundRect(run.X(x1), run.Y(y1), run.X(x2), run.Y(y2), run.CORNER, run.CORNER);
}

// Device x of a text right-aligned on logical x `right`.
int rightX(const SlipSetRun& run, Canvas& c, int right, const QString& t) {
    return truncI(fx(run) * right - c.TextWidth(t) + run.X_ORIGIN);
}

// Device width a figure ending at logical x `right` may take in the column or box whose left
// line is at `columnLeft`: 5 units clear of that line.
int figureRoom(const SlipSetRun& run, int columnLeft, int right) { return truncI((right - columnLeft - 5) * fx(run)); }

// Logical offset that centres a text `heightPx` high in a band of `band` units.
int centreOffset(const SlipSetRun& run, int band, int heightPx) {
    const long double inner = std::trunc((band * fy(run) - heightPx) / 2);
    return truncI(inner / fy(run));
}

// Device y of a one-line text of the current font centred in the row at `rowTop`; the
// height of a one-line text depends on the font alone, `measured` is what the row measures.
int rowY(const SlipSetRun& run, Canvas& c, int rowTop, const QString& measured) {
    return run.Y(rowTop + centreOffset(run, 120, c.TextHeight(measured)));
}

// Lowers the size one point at a time while the text is wider than the limit; never below 2.
void shrinkToFit(Canvas& c, const QString& t, long double limitPx) {
    while (c.TextWidth(t) > limitPx && c.Font.Size > 2) c.Font.Size = c.Font.Size - 1;
}

// Number of UTF-16 units of the character that starts at i.
int charUnits(const QString& t, int i) {
    return t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// A text cell of a row, shrunk to the one-line limit; below 8 points it is set at 8 points
// and split into two lines where the first character passes the two-line limit.
void fittedCell(const SlipSetRun& run, Canvas& c, int xDev, int rowTop, const QString& t, long double oneLineLimit,
                long double twoLineLimit) {
    shrinkToFit(c, t, oneLineLimit);
    if (c.Font.Size >= 8) {
        c.TextOut(xDev, rowY(run, c, rowTop, t), t);
        return;
    }
    c.Font.Size = 8;
    QString first;
    for (int i = 0; i < t.size(); i += charUnits(t, i)) {
        const QString grown = t.left(i + charUnits(t, i));
        if (c.TextWidth(grown) > twoLineLimit) {
            c.TextOut(xDev, run.Y(rowTop + 15), t.left(i));
            c.TextOut(xDev, run.Y(rowTop + 65), canvas::firstChars(t.mid(i), 100));
            return;
        }
    }
    // Nothing passes the two-line limit at 8 points: the text keeps one line, centred.
    c.TextOut(xDev, rowY(run, c, rowTop, t), t);
}

// A number cell printed by its format; a cell that is not a number prints as it stands.
QString numberText(const QString& cell, QString (*format)(const QString&)) {
    try {
        return format(cell);
    } catch (const slipnum::NotANumber&) {
        return cell;
    }
}

// Caption centred in a column given by its device left edge and device width.
void centredCaption(const SlipSetRun& run, Canvas& c, long double leftDev, long double widthDev, int yDev,
                    const QString& t) {
    c.TextOut(truncI((widthDev - c.TextWidth(t)) / 2 + leftDev + run.X_ORIGIN), yDev, t);
}

QString captionOf(const SlipSetRun& run, const QString& key, const QString& def) {
    const QString v = run.ini(key);
    return v.isEmpty() ? def : v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lead sentence and order note

void DrawLeadSentence(const SlipSetRun& run, Canvas& c) {
    c.Font.Size = 9;
    faceFrom(run, c, SlipSetRun::fixedFaceKey());
    c.Font.Size = 9;
    if (run.iniSwitch(QStringLiteral("[下記]="))) return;
    const QString lead = SlipBlocks::leadSentence(run.d(), run.kind());
    if (!lead.isEmpty()) c.TextOut(run.X(300), run.Y(770), lead);
}

void DrawOrderNote(const SlipSetRun& run, Canvas& c) {
    if (!run.sevenRows()) return;
    c.Font.Size = 11;
    c.Font.Color = run.iniInt(QStringLiteral("[発注書色]="), 0x800000);
    faceFrom(run, c, SlipSetRun::fixedFaceKey());
    if (run.kind() != 5) return;
    const QString note = keyfile::INI_IN(run.d().settingsFolder, QStringLiteral("HATTYU.ixi"), QStringLiteral("[発注書]="));
    c.TextOut(run.X(250), run.Y(1820), note);
}

// ---------------------------------------------------------------------------------------------
// Bank transfer block

void DrawBankBlock(const SlipSetRun& run, Canvas& c) {
    const int kind = run.kind();
    c.Font.Size = 9;
    c.Font.Color = run.kindColour(kind);
    if (kind != 2 && kind != 4) return;
    faceFrom(run, c, QStringLiteral("[振込先FONT]="));

    const QString& line1 = run.BANK_LINE1;
    const QString& holder1 = run.BANK_HOLDER;
    const QString bank2 = run.ini(QStringLiteral("[振込先2]="));
    const QString line2 = bank2 + kIdeographicSpace + run.ini(QStringLiteral("[口座番号2]="));
    const QString holder2 = run.ini(QStringLiteral("[名義2]="));

    const int bytes = cp932::byteLength(line1);
    if (bytes >= 60) c.Font.Size = 8;
    if (bytes > 70) c.Font.Size = 7;
    // One point smaller at most, for the first text that does not fit 1080 units.
    const long double limit = fx(run) * 1080;
    for (const QString& t : {line1, holder1, line2, holder2}) {
        if (c.TextWidth(t) > limit) {
            c.Font.Size = c.Font.Size - 1;
            break;
        }
    }
    if (!holder2.isEmpty() && !bank2.isEmpty()) c.Font.Size = 6;

    const int pitch = c.TextHeight(QStringLiteral("振"));
    int x = 250;
    int y0 = 1795;
    if (!run.sevenRows()) {
        x = 260;
        y0 = run.upper() && run.A5 ? 1805 : 1920;
    }
    QStringList lines;
    if (!holder2.isEmpty())
        lines = {line1, holder1, line2, holder2};
    else if (!bank2.isEmpty())
        lines = {line1, line2, holder1};
    else
        lines = {line1, holder1};
    for (int n = 0; n < lines.size(); ++n)
        c.TextOut(run.X(x), truncI(fy(run) * y0 + static_cast<long double>(n) * pitch + run.Y_ORIGIN), lines.at(n));
}

// ---------------------------------------------------------------------------------------------
// Detail table and totals frame

void DrawDetailTable(const SlipSetRun& run, Canvas& c) {
    const int kind = run.kind();
    const int N = run.ROWS;
    const int B = 950 + 120 * N;
    const int SW = run.SHAPE_WIDTH;
    const bool receipt = kind == 3;
    const int kindColour = run.KIND_COLOUR;
    const int dataColour = run.iniInt(QStringLiteral("[データ文字色]="), 0);

    // 1. Frame and rules.
    box(run, c, 250, 830, 2700, B);
    for (int k = 0; k < N; ++k) {
        const int y = 950 + 120 * k;
        c.Pen.Width = k == 0 ? run.FRAME_WIDTH : 2;
        if (!receipt || k == 0) line(run, c, 250, y, 2700, y);
        // The stamp cell of the receipt stays open below its caption.
        if (receipt) line(run, c, 250, y, 2000, y);
    }
    if (SW != 0) {
        c.Pen.Style = PenStyle::Dot;
        c.Pen.Width = 1;
        const int x = truncI(1600 * fx(run) + run.X_ORIGIN - SW);
        c.MoveTo(x, run.Y(830));
        c.LineTo(x, run.Y(B));
        c.Pen.Style = PenStyle::Solid;
        c.Pen.Width = run.FRAME_WIDTH;
    }
    for (int x : {1600, 1854, 2000, 2340}) {
        if (x == 2340 && receipt) continue;
        line(run, c, x, 830, x, B);
    }

    // 2. Column captions, centred in their columns.
    c.Font.Color = kindColour;
    c.Font.Size = 11;
    const int capY = run.Y(830 + centreOffset(run, 120, c.TextHeight(QStringLiteral("請求書"))));
    const long double f = fx(run);
    if (SW != 0) {
        centredCaption(run, c, 250 * f, 1350 * f - SW, capY,
                       captionOf(run, QStringLiteral("[品名の変更]="), QStringLiteral("品　　 　　　名")));
        centredCaption(run, c, 250 * f + 1350 * f - SW, SW, capY,
                       captionOf(run, QStringLiteral("[形状]="), QStringLiteral("形状・寸法")));
    } else {
        centredCaption(run, c, 250 * f, 1350 * f, capY,
                       captionOf(run, QStringLiteral("[品名の変更]="), QStringLiteral("品　　  　　　　　名")));
    }
    centredCaption(run, c, 1600 * f, 254 * f, capY, captionOf(run, QStringLiteral("[数量]="), QStringLiteral("数 量")));
    centredCaption(run, c, 1854 * f, 146 * f, capY, captionOf(run, QStringLiteral("[単位]="), QStringLiteral("単位")));
    if (!receipt) {
        centredCaption(run, c, 2000 * f, 340 * f, capY, captionOf(run, QStringLiteral("[単価]="), QStringLiteral("単　価")));
        centredCaption(run, c, 2340 * f, 360 * f, capY, captionOf(run, QStringLiteral("[金額]="), QStringLiteral("金　額")));
    } else {
        centredCaption(run, c, 2000 * f, 700 * f, capY, QStringLiteral("受　領　印"));
    }

    const bool shortForm = shortTotals(run, kind);
    const bool innerCaption = run.d().UTIZEI && run.iniSwitch(QStringLiteral("[内税表示]="));

    if (!run.sevenRows()) {
        // 3. Totals column of the 5-row slip: captions right-aligned at 2320, then the boxes.
        auto caption = [&](int y, const QString& t) { c.TextOut(rightX(run, c, 2320, t), run.Y(y), t); };
        if (!receipt) {
            if (shortForm) {
                caption(1590, QStringLiteral("合計金額"));
            } else {
                caption(1590, QStringLiteral("税抜合計"));
                caption(1710, innerCaption ? QStringLiteral("内税額") : QStringLiteral("消費税額"));
                caption(1830, QStringLiteral("税込合計"));
            }
        }
        c.Font.Color = dataColour;
        c.Pen.Width = run.FRAME_WIDTH;
        if (!receipt) {
            box(run, c, 2340, 1550, 2700, 1670);
            if (!shortForm) {
                box(run, c, 2340, 1670, 2700, 1790);
                box(run, c, 2340, 1790, 2700, 1910);
            }
        }
        // 5. Stamp boxes; raised on an A5 invoice or copy to make room for the bank lines.
        c.Pen.Width = 2;
        const bool bank = !run.ini(QStringLiteral("[振込先]=")).isEmpty() || !run.ini(QStringLiteral("[名義]=")).isEmpty();
        const int s = run.A5 && (kind == 2 || kind == 4) && bank ? 120 : 0;
        box(run, c, 1380, 1710 - s, 1580, 1910 - s);
        box(run, c, 1620, 1710 - s, 1820, 1910 - s);
        c.Font.Size = 11;
        return;
    }

    // 4. Totals strip of the 7-row slip.
    c.Pen.Width = run.FRAME_WIDTH;
    if (!receipt) {
        if (!shortForm) {
            box(run, c, 1340, 1790, 1440, 1910);
            box(run, c, 1440, 1790, 1790, 1910);
            box(run, c, 1790, 1790, 1890, 1910);
            box(run, c, 1890, 1790, 2240, 1910);
        }
        box(run, c, 2240, 1790, 2340, 1910);
        box(run, c, 2340, 1790, 2700, 1910);
        auto pair = [&](int x, const QString& upper, const QString& lower) {
            c.TextOut(run.X(x), run.Y(1798), upper);
            c.TextOut(run.X(x), run.Y(1848), lower);
        };
        if (shortForm) {
            pair(2260, QStringLiteral("合"), QStringLiteral("計"));
        } else {
            pair(1360, QStringLiteral("税"), QStringLiteral("抜"));
            if (innerCaption)
                pair(1810, QStringLiteral("内"), QStringLiteral("税"));
            else
                pair(1810, QStringLiteral("税"), QStringLiteral("額"));
            if (run.iniSwitch(QStringLiteral("[合計印刷]=")))
                pair(2260, QStringLiteral("合"), QStringLiteral("計"));
            else
                pair(2260, QStringLiteral("税"), QStringLiteral("込"));
        }
    }
    c.Font.Color = dataColour;
    c.Font.Size = 11;
}

// ---------------------------------------------------------------------------------------------
// Detail rows

namespace {

void drawRow(SlipSetRun& run, Canvas& c, int r, int y) {
    const SlipPrintData& d = run.d();
    const int kind = run.kind();
    const long double f = fx(run);
    const QString textFaceKey = QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
    const QString textSizeKey = QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=");
    const QString numFaceKey = QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    const QString numSizeKey = QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=");
    const QString shape = d.cell(4, r);

    // Item name: leading ideographic spaces become an indent taken off the width.
    c.Font.Name = kPGothic;
    faceFrom(run, c, textFaceKey);
    c.Font.Size = run.iniInt(textSizeKey, 10);
    int W = !shape.isEmpty() && d.Sunpou ? run.NAME_RIGHT - 250 : 1600 - 250;
    int indent = 0;
    QString name = d.cell(2, r);
    if (name.startsWith(kIdeographicSpace)) {
        int i = 0;
        while (i < name.size() && name.at(i) == kIdeographicSpace.at(0)) {
            const int w = truncI(c.TextWidth(kIdeographicSpace) / f);
            W -= w;
            indent += w;
            ++i;
        }
        if (i < name.size()) name = canvas::firstChars(name.mid(i), 256);
    }
    fittedCell(run, c, truncI((260 + indent) * f + run.X_ORIGIN), y, name, std::trunc((W - 30) * f),
               std::trunc((W - 20) * f));

    // Shape and size.
    if (run.SHAPE_WIDTH > 0 && d.Sunpou) {
        c.Font.Size = run.iniInt(textSizeKey, 10);
        const long double limit = std::trunc(run.SHAPE_WIDTH - 20 * f);
        fittedCell(run, c, truncI(1610 * f + run.X_ORIGIN - run.SHAPE_WIDTH), y, shape, limit, limit);
    }

    // Quantity.
    c.Font.Size = run.iniInt(numSizeKey, 12);
    faceFrom(run, c, numFaceKey);
    const QString qtyCell = d.cell(5, r);
    if (!qtyCell.isEmpty()) {
        const QString t = numberText(qtyCell, slipnum::quantityText);
        c.TextOut(rightX(run, c, 1834, t), rowY(run, c, y, qtyCell), t);
    }

    // Unit: shrinks, never splits.
    faceFrom(run, c, textFaceKey);
    c.Font.Size = run.iniInt(textSizeKey, 10);
    const QString unit = d.cell(6, r);
    shrinkToFit(c, unit, std::trunc(140 * f));
    c.TextOut(truncI((146 * f - c.TextWidth(unit)) / 2 + 1854 * f + run.X_ORIGIN), rowY(run, c, y, unit), unit);

    if (kind == 3) return;
    faceFrom(run, c, numFaceKey);
    c.Font.Size = run.iniInt(numSizeKey, 12);
    if (kind != 1 && kind != 2 && kind != 4 && kind != 5) return;
    const bool cost = kind == 5;

    const QString priceCell = d.cell(cost ? 8 : 7, r);
    if (!priceCell.isEmpty()) {
        const QString t = numberText(priceCell, slipnum::priceText);
        const printfit::FittedFigure fit(c, t, figureRoom(run, 2000, 2320));
        c.TextOut(rightX(run, c, 2320, t), rowY(run, c, y, priceCell), t);
    }

    const QString amountCell = d.cell(cost ? 10 : 9, r);
    if (amountCell.isEmpty()) return;
    const std::optional<Money> A = Money::fromText(amountCell);
    // An amount that is not a number prints as it stands and adds nothing.
    const QString t = A ? slipnum::lineAmount(*A) : amountCell;
    if (A) {
        run.SLIP_SUM += *A;
        if (d.cell(3, r) != QLatin1String("1")) (cost ? run.SLIP_SUM_GENKA_KAZEI : run.SLIP_SUM_KAZEI) += *A;
    }
    const printfit::FittedFigure fit(c, t, figureRoom(run, 2340, 2670));
    c.TextOut(rightX(run, c, 2670, t), rowY(run, c, y, amountCell), t);
}

}  // namespace

int DrawDetailRows(SlipSetRun& run, Canvas& c) {
    run.SLIP_SUM = Money();
    run.SLIP_SUM_KAZEI = Money();
    run.SLIP_SUM_GENKA_KAZEI = Money();
    const int lastRow = run.d().RowCount() - 1;
    int y = 950;
    int row = run.GROUP_ROW;
    int remaining = run.ROWS;
    for (;;) {
        // A group that starts past the grid's end (the lower slip after the last group)
        // keeps its rows empty.
        if (row <= lastRow) drawRow(run, c, row, y);
        y += 120;
        if (row == lastRow) {
            run.END_ROW = row;
            break;
        }
        ++row;
        if (--remaining == 0) {
            run.END_ROW = run.GROUP_ROW + run.ROWS;
            break;
        }
    }
    return run.END_ROW;
}

// ---------------------------------------------------------------------------------------------
// Totals

TotalsTexts totalsTexts(const SlipSetRun& run) {
    TotalsTexts r;
    const int kind = run.kind();
    if (kind < 1 || kind == 3 || kind >= 6) return r;
    const SlipPrintData& d = run.d();
    const Money S = run.SLIP_SUM;
    const Money K = kind == 5 ? run.SLIP_SUM_GENKA_KAZEI : run.SLIP_SUM_KAZEI;
    if (S.isZero() && !d.ZERO_PRINT) return r;
    r.print = true;
    const bool kakko = kind != 5 && run.iniSwitch(QStringLiteral("[かっこ]="));

    if (isTaxFree(run)) {
        r.single = true;
        r.third = kYen + slipnum::signedAmount(S);
        return r;
    }
    if (!S.isNegative()) {
        if (isTaxIncluded(run)) {
            const Money I = slipnum::innerTax(K);
            r.first = slipnum::padded(S - I);
            r.second = kakko ? QStringLiteral("(") + slipnum::padded(I) + QStringLiteral(" )") : slipnum::padded(I);
            r.third = kYen + slipnum::amount(S);
        } else {
            r.first = slipnum::padded(S);
            r.second = ZEIKIN(K, d.HASUU_MODE);
            r.third = kYen + KOMI(S, K, d.HASUU_MODE);
        }
        return r;
    }
    // A negative slip: a value is a deduction ("▲") only when it is itself negative; a
    // positive tax beside non-taxable returns keeps its own sign.
    if (isTaxIncluded(run)) {
        const Money I = slipnum::innerTax(K);
        const QString tax = slipnum::signedAmount(I);
        r.first = slipnum::signedAmount(S - I);
        r.second = kakko ? QStringLiteral("(") + tax + QStringLiteral(")") : tax;
        r.third = kYen + slipnum::signedAmount(S);
    } else {
        const Money tax = ZEIKIN2(K, d.HASUU_MODE);
        r.first = slipnum::signedAmount(S);
        r.second = slipnum::signedAmount(tax);
        r.third = kYen + slipnum::signedAmount(S + tax);
    }
    return r;
}

void DrawTotals(const SlipSetRun& run, Canvas& c) {
    const int kind = run.kind();
    if (!run.sevenRows()) {
        c.Pen.Width = 1;
        c.Pen.Style = PenStyle::Dot;
        int raise = 0;
        if (run.upper()) {
            bool bank = !run.ini(QStringLiteral("[振込先]=")).isEmpty();
            if (!bank) bank = !run.ini(QStringLiteral("[名義]=")).isEmpty();
            if (bank && run.A5 && (kind == 2 || kind == 4)) raise = 120;
        }
        box(run, c, 250, 1580, 1300, 1910 - raise);
    } else if (run.upper()) {
        c.Pen.Width = 1;
        c.Pen.Style = PenStyle::Dot;
    }

    const TotalsTexts t = totalsTexts(run);
    if (!t.print) return;
    // Each figure stays inside its box (1440, 1890 or 2340 to the right).
    auto put = [&](int boxLeft, int right, int y, const QString& text) {
        const printfit::FittedFigure fit(c, text, figureRoom(run, boxLeft, right));
        c.TextOut(rightX(run, c, right, text), run.Y(y) + fit.drop(), text);
    };
    if (t.single) {
        put(2340, 2670, run.sevenRows() ? 1820 : 1580, t.third);
        return;
    }
    if (run.sevenRows()) {
        put(1440, 1760, 1820, t.first);
        put(1890, 2210, 1820, t.second);
        put(2340, 2670, 1820, t.third);
    } else {
        put(2340, 2670, 1580, t.first);
        put(2340, 2670, 1700, t.second);
        put(2340, 2670, 1820, t.third);
    }
}

}  // namespace slipset
