// The receipt with its copy: the receipt half above a cut line and the copy half below it on
// one A4 sheet, or the two halves on two pages in A5 mode.
#include <QFileInfo>
#include <cmath>

#include "platform/dialogs.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "print/receipt/receipt.h"
#include "print/receipt/receipt_internal.h"
#include "print/slip_blocks.h"
#include "slip/calc.h"

namespace receipt {
namespace {

using detail::on;

const QString kMincho = QStringLiteral("ＭＳ 明朝");
const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Draws one receipt run on a PageTarget. The constructor turns the layout settings into device
// values, and run draws the receipt half, then the copy half either on page 2 or below the cut
// marks. Logical units map through fx/fy plus the device origin ox_, oy_, and each half sets oy_
// anew.
class Receipt {
public:
    // Only references to d and its settings are kept, so both must outlive the object; DrawReceipt
    // keeps it on the stack for a single run.
    Receipt(const ReceiptPrintData& d, const printunits::PageScale& scale)
        : d_(d), s_(d.slip.settings), a_(amountTexts(d.slip, d.IKKATU)), sc_(scale) {
        // The base offsets are read in millimetres and converted to device pixels once; a missing
        // key gives 0, meaning no shift.
        ox_ = sc_.mmToDeviceX(s_.intValue(QStringLiteral("[領収証xBase]="), 0));
        oy1_ = sc_.mmToDeviceY(s_.intValue(QStringLiteral("[領収証yBase1]="), 0));
        extra_ = sc_.mmToDeviceY(s_.intValue(QStringLiteral("[領収証yBase2]="), 0));
        cut_ = sc_.mmToDeviceY(static_cast<long double>(s_.floatValue(QStringLiteral("[切取位置]="), 0)));
        // The corner radius goes to RoundRect as it stands, in device pixels, not through the
        // scale.
        radius_ = s_.intValue(QStringLiteral("[角丸]="), 30);
        frame_ = s_.intValue(QStringLiteral("[枠太さ]="), 8);
    }

    void run(PageTarget& target) {
        // The canvas is fetched again after the receipt half, because the cut marks and the copy
        // use the current page's canvas.
        half(target.pageCanvas(), oy1_, false);
        Canvas* c = &target.pageCanvas();
        c->Pen.Width = 1;
        c->Pen.Style = PenStyle::Dot;
        int oyCopy = oy1_;
        // In A5 mode a new page follows, the copy keeps the receipt half's vertical origin, and no
        // cut marks are drawn.
        if (d_.A5) {
            target.nextPage();
            c = &target.pageCanvas();
        } else {
            c->Pen.Color = 0;
            // The cut sits at logical y 2033, half of 4066, moved by [切取位置]. Only its two ends, x
            // 0–200 and 2678–2878, are drawn, with the dotted pen set above.
            const int y = int(std::trunc(2033.0L * sc_.fy() + cut_));
            line(*c, 0, y, 200, y);
            line(*c, 2678, y, 2878, y);
            // The copy half's origin is logical 2010 plus [領収証yBase2], independent of the receipt
            // half's [領収証yBase1].
            oyCopy = int(std::trunc(2010.0L * sc_.fy() + extra_));
        }
        half(*c, oyCopy, true);
    }

private:
    // Logical to device: multiply by the scale, add the device origin, then truncate toward zero.
    int X(long double x) const { return int(std::trunc(x * sc_.fx() + ox_)); }
    int Y(long double y) const { return int(std::trunc(y * sc_.fy() + oy_)); }
    // Cut marks: logical x, device y.
    void line(Canvas& c, int x1, int y, int x2, int y2) {
        c.MoveTo(X(x1), y);
        c.LineTo(X(x2), y2);
    }
    void lineL(Canvas& c, int x1, int y1, int x2, int y2) {
        c.MoveTo(X(x1), Y(y1));
        c.LineTo(X(x2), Y(y2));
    }
    void text(Canvas& c, int x, int y, const QString& t) { c.TextOut(X(x), Y(y), t); }

    // Draws one half with oy as its device origin; copy selects the copy's colour, title,
    // addressee, number and fill rules.
    void half(Canvas& c, int oy, bool copy) {
        oy_ = oy;
        const int col = copy ? s_.intValue(QStringLiteral("[領収証控色]="), 32768)
                             : s_.intValue(QStringLiteral("[領収証色]="), 16711680);
        const QString bmp = s_.value(QStringLiteral("[領収証BMP]="));
        const bool cross = on(s_, QStringLiteral("[クロス模様]="));
        const bool plainCopy = on(s_, QStringLiteral("[領収証控え模様なし]="));

        // Fill and frame.
        c.Pen.Color = col;
        c.Pen.Width = frame_;
        c.Pen.Style = PenStyle::Solid;
        detail::Fill fill = detail::Fill::White;
        // The receipt half needs the bitmap file to exist, while the copy half takes any non-empty
        // path and relies on fillFrame to fall back to white. The cross pattern wins over a
        // bitmap, and [領収証控え模様なし] keeps the copy white.
        if (!copy) {
            if (!bmp.isEmpty() && QFileInfo::exists(bmp) && !cross) fill = detail::Fill::Bitmap;
            else if (cross) fill = detail::Fill::Cross;
        } else if (!plainCopy) {
            if (!bmp.isEmpty() && !cross) fill = detail::Fill::Bitmap;
            else if (cross) fill = detail::Fill::Cross;
        }
        detail::fillFrame(c, X(250), Y(270), X(2700), Y(1790), radius_, fill, bmp,
                          s_.intValue(QStringLiteral("[模様色]="), 16777196));

        // Title.
        c.Font.Name = kMincho;
        c.Font.Size = 20;
        c.Font.Bold = false;
        c.Font.Color = col;
        // The copy's characters sit further left to leave room for (控).
        if (!copy) {
            text(c, 1135, 400, QStringLiteral("領"));
            text(c, 1425, 400, QStringLiteral("収"));
            text(c, 1715, 400, QStringLiteral("証"));
        } else {
            text(c, 1000, 400, QStringLiteral("領"));
            text(c, 1300, 400, QStringLiteral("収"));
            text(c, 1600, 400, QStringLiteral("証"));
            text(c, 1750, 400, QStringLiteral("(控)"));
        }

        // Addressee.
        c.Font.Name = kPMincho;
        c.Font.Size = 15;
        c.Font.Color = 0;
        const StatementReceiptValues* st = d_.statement ? &*d_.statement : nullptr;
        if (st) {
            const QString& who = copy ? st->copyAddressee : st->addressee;
            // An empty statement addressee leaves the line blank; a slip without NAME1 prints
            // neither the name nor the honorific.
            if (!who.isEmpty()) text(c, 400, 620, who);
        } else if (!d_.slip.NAME1.isEmpty()) {
            text(c, 400, 620, d_.slip.NAME1 + QStringLiteral("   ") + d_.slip.KEISYOU);
        }
        c.Pen.Width = 1;
        c.Pen.Style = PenStyle::Dot;
        // The dotted underline is drawn even without an addressee, so one can be written in by
        // hand.
        lineL(c, 400, 710, 1800, 710);

        // Amount.
        c.Font.Size = 20;
        const QString amount = st ? st->amount : a_.total;
        // An empty amount or "0" leaves the amount line out; a statement's amount text is printed
        // as it stands.
        if (!amount.isEmpty() && amount != QLatin1String("0"))
            text(c, 800, 800, QStringLiteral("￥") + amount + QStringLiteral(".-"));

        // Number.
        c.Font.Name = kMincho;
        c.Font.Size = 11;
        c.Font.Color = col;
        text(c, 2100, 370, QStringLiteral("№ "));
        c.Font.Color = 0;
        QString number = d_.slip.Bangou;
        if (st) {
            // A missing callback counts as -2, so a statement receipt without one ends the run.
            // The PrinterError leaves the drawing and reaches run's catch.
            const qint64 n = st->number ? st->number(copy) : -2;
            if (n == -2) throw PrinterError(QStringLiteral("明細請求№を取得できませんでした。"));
            // The callback runs once for each half, with copyHalf telling which half is asking.
            number = QString::number(n);
        }
        text(c, 2200, 370, number);
        lineL(c, 2100, 430, 2550, 430);

        // Proviso.
        c.Font.Color = col;
        text(c, 620, 970, QStringLiteral("但し"));
        c.Font.Color = 0;
        c.Font.Name = kPMincho;
        text(c, 800, 970, d_.TADASIGAKI);
        c.Font.Name = kMincho;
        c.Font.Color = col;
        c.Pen.Width = 3;
        c.Pen.Style = PenStyle::Solid;
        lineL(c, 600, 1040, 2000, 1040);

        // Date line; the captions stand also without a date, to be filled in by hand.
        const bool era = on(s_, QStringLiteral("[年号印刷]="));
        const QDate date = d_.slip.DTP1;
        c.Font.Size = 11;
        if (era) text(c, 600, 1080, detail::eraName(date));
        text(c, 800, 1080, QStringLiteral("年"));
        text(c, 950, 1080, QStringLiteral("月"));
        text(c, 1090, 1080, QStringLiteral("日"));
        text(c, 1200, 1080, QStringLiteral("上記正に領収いたしました"));
        // With DATE_CHECK set, only the era name and the captions are printed.
        if (!d_.slip.DATE_CHECK) {
            c.Font.Color = 0;
            // The Western year starts further left, at 680, than the era year.
            if (era) text(c, 730, 1080, detail::eraYear(date));
            else text(c, 680, 1080, date.toString(QStringLiteral("yyyy")));
            const QString m = QString::number(date.month());
            const QString dd = QString::number(date.day());
            // A two-digit value starts earlier so both forms end at about the same place: month 12
            // starts at 890, month 5 at 910.
            text(c, m.size() == 2 ? 890 : 910, 1080, m);
            text(c, dd.size() == 2 ? 1030 : 1060, 1080, dd);
        }

        // Breakdown.
        c.Font.Size = 10;
        c.Font.Color = col;
        text(c, 620, 1400, QStringLiteral("<内　訳>"));
        text(c, 620, 1460, QStringLiteral("税抜金額"));
        text(c, 620, 1520, QStringLiteral("消費税額"));
        // The caption is measured in the caption font, before the switch to kPMincho, so the room
        // matches the caption as printed.
        const int captionEnd = X(620) + c.TextWidth(QStringLiteral("税抜金額"));
        c.Font.Name = kPMincho;
        c.Font.Color = 0;
        // Numbers end at 1100; ".-" hangs beyond.
        auto right = [&](int y, const QString& widthOf, const QString& t) {
            const int end = int(std::trunc(1100.0L * sc_.fx())) + ox_;
            const printfit::FittedFigure fit(c, widthOf, detail::figureRoom(captionEnd, end, sc_.fx()));
            c.TextOut(int(std::trunc(1100.0L * sc_.fx() - c.TextWidth(widthOf))) + ox_, Y(y) + fit.drop(), t);
        };
        if (st) {
            using B = StatementReceiptValues::Breakdown;
            auto shown = [](const QString& t) { return !t.isEmpty() && t != QLatin1String("0"); };
            // Non-taxable: the total goes on the net line, and 非課税 starts where a single "0"
            // would, one digit's width before the column end.
            if (st->breakdown == B::NonTaxable) {
                right(1460, st->total, st->total + QStringLiteral(".-"));
                right(1520, QStringLiteral("0"), QStringLiteral("非課税"));
            } else if (st->breakdown == B::Taxed) {
                if (shown(st->net)) right(1460, st->net, st->net + QStringLiteral(".-"));
                if (shown(st->tax)) right(1520, st->tax, st->tax + QStringLiteral(".-"));
            }
        } else if (d_.slip.HIKAZEI && d_.IKKATU != 1) {
            right(1460, a_.net, a_.total + QStringLiteral(".-"));
            right(1520, a_.tax, QStringLiteral("非課税"));
        } else {
            if (!a_.net.isEmpty() && a_.net != QLatin1String("0")) right(1460, a_.net, a_.net + QStringLiteral(".-"));
            if (!a_.tax.isEmpty() && a_.tax != QLatin1String("0")) right(1520, a_.tax, a_.tax + QStringLiteral(".-"));
        }

        // The sender block gets the half's origin oy, so it moves with each half.
        company(c, oy, col, copy);
    }

    void company(Canvas& c, int oy, int col, bool copy) {
        c.Font.Name = kMincho;
        // The sender block's origin lies 930 logical units below the half's origin and 140 units
        // to the left.
        const int top = oy + int(std::trunc(930.0L * sc_.fy()));
        const int shift = int(std::trunc(-140.0L * sc_.fx()));
        // Element at logical offsets (bx, by) moved by its LEFT/TOP keys in millimetres.
        auto cx = [&](int mm, int bx) {
            // A key value of 1 moves the element by 14 logical units. Example: [社名LEFT]=10 gives
            // (140 + 1700) × fx − 140 × fx + ox_.
            return int(std::trunc(static_cast<long double>(mm * 14 + bx) * sc_.fx() + shift + ox_));
        };
        auto cy = [&](int mm, int by) {
            return int(std::trunc(static_cast<long double>(mm * 14 + by) * sc_.fy() + top));
        };
        // A missing key reads as 0, leaving the element at its base offset.
        auto mm = [&](const char16_t* key) { return s_.intValue(QString::fromUtf16(key), 0); };

        // Logo, at its own pixel size; none loaded: left out.
        if (!d_.slip.LOGO_PIC.isNull())
            c.Draw(cx(mm(u"[ロゴLEFT]="), 1700), cy(mm(u"[ロゴTOP]="), 200), d_.slip.LOGO_PIC);

        // Free text lines, the narrower one spread to the wider's width.
        c.Font.Color = col;
        c.Font.Bold = false;
        c.Font.Size = s_.intValue(QStringLiteral("[TEXT1SIZE]="), 6);
        const QString face = s_.value(QStringLiteral("[TEXT1FONT]="));
        if (!face.isEmpty()) c.Font.Name = face;
        const QString t1 = s_.value(QStringLiteral("[TEXT1]="));
        const QString t2 = s_.value(QStringLiteral("[TEXT2]="));
        const QPoint p1(cx(mm(u"[TEXT1LEFT]="), 1700), cy(mm(u"[TEXT1TOP]="), 280));
        const QPoint p2(cx(mm(u"[TEXT2LEFT]="), 1700), cy(mm(u"[TEXT2TOP]="), 320));
        const int w1 = c.TextWidth(t1);
        const int w2 = c.TextWidth(t2);
        // A statement receipt spreads its receipt half's lines by pitch, as the copy half does.
        if (!copy && !d_.statement) {
            // When the widths are equal or either line is empty, both lines are drawn as they
            // stand.
            if (!t1.isEmpty() && !t2.isEmpty() && w1 != w2) {
                if (w2 < w1) {
                    c.TextOut(p1.x(), p1.y(), t1);
                    gapSpread(c, p2, t2, w1);
                } else {
                    c.TextOut(p2.x(), p2.y(), t2);
                    gapSpread(c, p1, t1, w2);
                }
            } else {
                c.TextOut(p1.x(), p1.y(), t1);
                c.TextOut(p2.x(), p2.y(), t2);
            }
        } else if (w1 == w2) {
            c.TextOut(p1.x(), p1.y(), t1);
            c.TextOut(p2.x(), p2.y(), t2);
        } else if (w2 < w1) {
            c.TextOut(p1.x(), p1.y(), t1);
            pitchSpread(c, p2, t2, w1);
        } else {
            c.TextOut(p2.x(), p2.y(), t2);
            pitchSpread(c, p1, t1, w2);
        }

        // Company name.
        c.Font.Name = kGothic;
        c.Font.Color = col;
        c.Font.Size = s_.intValue(QStringLiteral("[社名SIZE]="), 15);
        c.Font.Bold = true;
        const QString nameFace = s_.value(QStringLiteral("[社名FONT]="));
        if (!nameFace.isEmpty()) c.Font.Name = nameFace;
        c.TextOut(cx(mm(u"[社名LEFT]="), 1700), cy(mm(u"[社名TOP]="), 360), s_.value(QStringLiteral("[社名]=")));

        // Branch, own postcode, address lines, telephone and fax; a face key holds on.
        c.Font.Bold = false;
        c.Font.Name = kGothic;
        c.Font.Size = 11;
        // Each stem names five keys, for example [支店], [支店SIZE], [支店FONT], [支店LEFT] and [支店TOP];
        // by is the line's base logical y.
        struct Line {
            const char16_t* key;
            int by;
        };
        static const Line lines[] = {{u"支店", 440}, {u"〒", 500}, {u"住所", 560},
                                     {u"住所2", 620}, {u"tel", 680}, {u"fax", 740}};
        for (const Line& l : lines) {
            const QString k = QString::fromUtf16(l.key);
            c.Font.Size = s_.intValue(QLatin1Char('[') + k + QStringLiteral("SIZE]="), 11);
            const QString f = s_.value(QLatin1Char('[') + k + QStringLiteral("FONT]="));
            if (!f.isEmpty()) c.Font.Name = f;
            c.TextOut(cx(s_.intValue(QLatin1Char('[') + k + QStringLiteral("LEFT]="), 0), 1700),
                      cy(s_.intValue(QLatin1Char('[') + k + QStringLiteral("TOP]="), 0), l.by),
                      s_.value(QLatin1Char('[') + k + QStringLiteral("]=")));
        }
    }

    // The line's characters spread so that it ends about at width W: equal gaps between them.
    static void gapSpread(Canvas& c, const QPoint& at, const QString& t, int W) {
        const QStringList chars = canvas::characters(t);
        if (chars.size() < 2) {  // nothing to spread between
            c.TextOut(at.x(), at.y(), t);
            return;
        }
        // Example: W 300, text width 240, four characters give a gap of (300 − 240) / 3 = 20
        // pixels after each of the first three. A W below the text width gives a negative gap and
        // the characters move closer.
        const int gap = int(std::trunc(static_cast<long double>(W - c.TextWidth(t)) / (chars.size() - 1)));
        int offset = 0;
        for (const QString& ch : chars) {
            c.TextOut(at.x() + offset, at.y(), ch);
            // The offset grows by each character's own width, so proportional characters keep
            // their widths.
            offset = int(std::trunc(static_cast<long double>(offset) + c.TextWidth(ch) + gap));
        }
    }

    // The line's characters at a fixed pitch so that the last one starts a full-width
    // character before W.
    static void pitchSpread(Canvas& c, const QPoint& at, const QString& t, int W) {
        const QStringList chars = canvas::characters(t);
        if (chars.isEmpty()) return;
        // The width of a full-width character is both the smallest usable pitch and the room kept
        // for the last character.
        const int wide = c.TextWidth(QStringLiteral("御"));
        if (chars.size() < 2) {
            c.TextOut(at.x(), at.y(), t);
            return;
        }
        // Example: W 400, 御 40 pixels wide, five characters: pitch is Roundoff(360 / 4 = 90), so
        // the last character starts at 360.
        const auto pitch = Roundoff(static_cast<long double>(W - wide) / (chars.size() - 1));
        if (pitch <= wide) {
            // Too close for a full-width pitch (half-width characters): printed as it stands
            // rather than left out.
            c.TextOut(at.x(), at.y(), t);
            return;
        }
        for (int i = 0; i < chars.size(); ++i) c.TextOut(int(at.x() + i * pitch), at.y(), chars.at(i));
    }

    const ReceiptPrintData& d_;
    const PrintSettings& s_;
    // Computed once in the constructor and shared by both halves.
    const AmountTexts a_;
    printunits::PageScale sc_;
    int ox_ = 0;
    int oy_ = 0;
    int oy1_ = 0;
    int extra_ = 0;
    int cut_ = 0;
    int radius_ = 30;
    int frame_ = 8;
};

// Shared body of the printer routine and its preview twin; a null PP1 means the printer.
// Confirmation and proviso come before the printer is touched. The choice file is written and
// PRN_CANCEL cleared only after the set-up dialog is confirmed, so a cancelled dialog writes
// nothing and leaves the flag as it was.
bool run(ReceiptPrintData& d, TPrintPreview* PP1, bool* PRN_CANCEL) {
    const bool preview = PP1 != nullptr;
    if (!detail::confirm(QStringLiteral("領収証"), d, preview)) return false;
    detail::takeProviso(d);
    PrinterAccess& P = printer::current();
    try {
        const PrintSettings& s = d.slip.settings;
        const QString& folder = d.slip.settingsFolder;
        // A5 mode when either A5 key is "1"; the value of [A5縦] alone goes to SetOrientation.
        const bool a5 = on(s, QStringLiteral("[A5縦]=")) || on(s, QStringLiteral("[A5横]="));
        // A statement receipt prints as the preview draws it.
        const bool asPreview = preview || d.statement;
        if (!asPreview) {
            if (P.SupportedSettings() & PrinterAccess::kSupportsColor) P.SetColor(true);
            P.ApplySettings();
        }
        P.SetOrientation(on(s, QStringLiteral("[A5縦]=")));
        if (a5) {
            // The remembered A5 choice is applied before the dialog, so the dialog opens with it.
            choicefile::Apply(P, folder, choicefile::PRINT7);
            P.ApplySettings();
        }
        if (!printer::ExecuteSetupDialog(P)) return false;
        if (d.repaint) d.repaint();
        // d.A5 is set only after the dialog was confirmed and is never cleared here; a box ticked
        // on entry still puts the copy on page 2.
        if (a5) d.A5 = true;
        if (!asPreview) {
            // Printer runs remember the choice in PRINT7 in A5 mode and PRINT24 otherwise; a
            // failed write throws after the dialog and fails the run.
            const ChoiceFile& f = a5 ? choicefile::PRINT7 : choicefile::PRINT24;
            if (!choicefile::Write(P, folder, f))
                throw PrinterError(QStringLiteral("%1 に書き込めませんでした。").arg(f.file));
        }
        if (PRN_CANCEL) *PRN_CANCEL = false;
        // In A5 mode the logical height is the A5 height, so each half fills its own page.
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight(), printunits::kA4Width,
                                          a5 ? printunits::kA5Height : printunits::kA4Height);
        // Drawing goes either to the printer or into PP1; an exception thrown while drawing lands
        // in the catch below.
        printjob::OutputPages(P, PP1, [&](PageTarget& t) { DrawReceipt(d, scale, t); });
        return true;
    } catch (const std::exception& e) {
        // Any step's error, the missing statement number included, goes through FailRun, whose
        // result is returned.
        return printjob::FailRun(e, PP1, PRN_CANCEL);
    }
}

}  // namespace

// One Receipt per call, so origins and amount texts are worked out afresh for each run.
void DrawReceipt(const ReceiptPrintData& d, const printunits::PageScale& scale, PageTarget& target) {
    Receipt layout(d, scale);
    layout.run(target);
}

bool PRINT_RYOSYUU(ReceiptPrintData& d) { return run(d, nullptr, nullptr); }

bool PP_PRINT_RYOSYUU(ReceiptPrintData& d, TPrintPreview& PP1, bool* PRN_CANCEL) { return run(d, &PP1, PRN_CANCEL); }

}  // namespace receipt
