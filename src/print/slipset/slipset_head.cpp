/*
 * Draws the upper half of one slip on the canvas: the kind's title and address window frame, the
 * slip number and date, the addressee, the logo with two free texts, and the issuer's company
 * block. Every block reads positions, sizes and faces from the run's settings through run.ini and
 * run.iniInt, and places text with run.X and run.Y, which scale logical coordinates and add the
 * run's origin. Faces go through faceFrom, so an empty setting keeps whatever face the canvas
 * already holds; the blocks therefore depend on being called in the run's fixed order.
 * DrawTitleAndFrame and DrawLogoAndFreeTexts also store the kind colour back into the run.
 */
#include "print/slipset/slipset_head.h"

#include <exception>

#include "platform/cp932.h"
#include "platform/print_units.h"
#include "print/slip_numbers.h"

namespace slipset {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Only a non-empty setting replaces the face; an absent or empty key leaves the face set by the
// caller or by an earlier block.
void faceFrom(const SlipSetRun& run, Canvas& c, const QString& key) {
    const QString v = run.ini(key);
    if (!v.isEmpty()) c.Font.Name = v;
}

}  // namespace

// OLD_NUM wins over prefix plus Bangou; e.g. prefix "A", Bangou "123" and GROUP_NO 2 give
// "A123-2", while group 1 gives just "A123".
QString slipNumberText(const SlipSetRun& run) {
    const SlipPrintData& d = run.d();
    QString t = !d.OLD_NUM.isEmpty() ? d.OLD_NUM : run.NUMBER_PREFIX + d.Bangou;
    if (run.GROUP_NO >= 2) t += QLatin1Char('-') + QString::number(run.GROUP_NO);
    return t;
}

void DrawTitleAndFrame(SlipSetRun& run, Canvas& c) {
    const long double fx = run.X_FACTOR;
    const int kind = run.kind();

    c.Font.Name = kGothic;
    faceFrom(run, c, SlipSetRun::fixedFaceKey());
    c.Font.Size = 18;
    // The colour is kept in the run so later blocks can reuse it; it is read again below before
    // the pen takes it.
    run.KIND_COLOUR = run.kindColour(kind);
    c.Font.Color = run.KIND_COLOUR;

    const bool envelope = run.iniSwitch(QStringLiteral("[住所枠窓付き封筒用]="));
    const QString title = run.kindTitle(kind);
    const int w = c.TextWidth(title);
    int x, y;
    if (!envelope) {
        // Centres the title over a 1240-unit span starting at logical x 250: e.g. fx 1, a title
        // width of 200 and X_ORIGIN 0 give (1240 - 200) / 2 + 250 = 770.
        x = printunits::truncToInt((1240 * fx - w) / 2 + 250 * fx + run.X_ORIGIN);
        y = run.Y(137);
    } else {
        // With the window envelope the title is centred over the span from 1490 + WINDOW_DX to
        // logical 2180, so its width is 690 less WINDOW_DX, and it is set higher, at y 110.
        x = printunits::truncToInt((690 * fx - run.WINDOW_DX - w) / 2 + (1490 * fx + run.WINDOW_DX) + run.X_ORIGIN);
        y = run.Y(110);
    }
    c.TextOut(x, y, title);

    run.KIND_COLOUR = run.kindColour(kind);
    c.Pen.Color = run.KIND_COLOUR;
    c.Pen.Width = run.FRAME_WIDTH;
    c.Pen.Style = PenStyle::Solid;
    // The frame pen is set before this return, so DrawDetailTable finds it even when the address
    // frame is switched off.
    if (run.ini(QStringLiteral("[住所枠印刷]=")) == QStringLiteral("無し")) return;
    // A zero WINDOW_DY draws the frame at its plain place, so a non-zero WINDOW_DX alone does not
    // move it; otherwise left, top and right edges shift by the window offsets and the bottom
    // stays at logical 760.
    if (run.WINDOW_DY == 0)
        c.RoundRect(run.X(250), run.Y(274), run.X(1490), run.Y(760), run.CORNER, run.CORNER);
    else
        c.RoundRect(run.X(250, run.WINDOW_DX), run.Y(274, run.WINDOW_DY), run.X(1490, run.WINDOW_DX), run.Y(760),
                    run.CORNER, run.CORNER);
}

void DrawNumberAndDate(const SlipSetRun& run, Canvas& c) {
    const SlipPrintData& d = run.d();
    // Captions are 11 points in the current face only on the upper 5-row slip; every other slip
    // uses 10 points in the fixed face.
    const bool bigCaptions = !run.sevenRows() && run.upper();
    c.Font.Size = bigCaptions ? 11 : 10;
    if (!bigCaptions) faceFrom(run, c, SlipSetRun::fixedFaceKey());

    auto text = [&](int x, int y, const QString& t) { c.TextOut(run.X(x), run.Y(y), t); };
    text(2180, 137, QStringLiteral("伝票№"));
    const QString eraKey = QStringLiteral("[年号印刷]=");
    // The era name needs both the era switch and a valid date; the year, month and day captions
    // print either way.
    if (run.iniSwitch(eraKey) && d.DTP1.isValid()) text(2090, 220, slipnum::eraName(d.DTP1));
    text(2300, 220, QStringLiteral("年"));
    text(2450, 220, QStringLiteral("月"));
    text(2600, 220, QStringLiteral("日"));

    // From here the data colour, face and size apply to the slip number and the date digits.
    c.Font.Color = run.iniInt(QStringLiteral("[データ文字色]="), 0);
    faceFrom(run, c, QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]="));
    c.Font.Size = run.iniInt(QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]="), 11);
    text(2360, 137, slipNumberText(run));

    // A slip without a valid date has no digits to print.
    if (d.DATE_CHECK || !d.DTP1.isValid()) return;
    // With the era switch the era year prints at 2230; without it the year is zero-padded to four
    // digits and starts further left, at 2180.
    if (run.iniSwitch(eraKey))
        text(2230, 220, QString::number(slipnum::eraYear(d.DTP1)));
    else
        text(2180, 220, QStringLiteral("%1").arg(d.DTP1.year(), 4, 10, QLatin1Char('0')));
    const QString m = QString::number(d.DTP1.month());
    // Two-digit values start 20 units further left than one-digit ones: month 12 at 2390, month 3
    // at 2410; the day uses 2540 and 2560 the same way.
    text(m.size() == 2 ? 2390 : 2410, 220, m);
    const QString dd = QString::number(d.DTP1.day());
    text(dd.size() == 2 ? 2540 : 2560, 220, dd);
}

void DrawAddressee(const SlipSetRun& run, Canvas& c) {
    const SlipPrintData& d = run.d();
    faceFrom(run, c, QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]="));
    c.Font.Size = run.iniInt(QStringLiteral("[顧客名SIZE]="), 10);
    // Only 7-row slips set the data colour here; 5-row slips keep the colour the number block
    // left, which is also the data colour.
    if (run.sevenRows()) c.Font.Color = run.iniInt(QStringLiteral("[データ文字色]="), 0);

    auto text = [&](int x, int y, const QString& t) {
        // Addressee text moves with WINDOW_DX horizontally and WINDOW_TEXT_DY vertically, which
        // prepareRun reads only for the window envelope.
        c.TextOut(run.X(x, run.WINDOW_DX), run.Y(y, run.WINDOW_TEXT_DY), t);
    };
    if (!d.YUBIN.isEmpty())
        text(300, 340, cp932::byteLength(d.YUBIN) > 8 ? d.YUBIN : QStringLiteral("〒") + d.YUBIN);
    const QString blanks = QStringLiteral("   ");
    if (!d.NAME2.isEmpty()) {
        text(300, 410, d.ADD1);
        text(320, 480, d.ADD2);
        text(320, 550, d.NAME1);
        text(320, 620, d.NAME2 + blanks + d.KEISYOU);
    } else {
        text(300, 430, d.ADD1);
        text(320, 510, d.ADD2);
        text(320, 590, d.NAME1 + blanks + d.KEISYOU);
    }
}

void DrawLogoAndFreeTexts(SlipSetRun& run, Canvas& c) {
    const SlipPrintData& d = run.d();
    run.KIND_COLOUR = run.kindColour(run.kind());
    c.Font.Color = run.KIND_COLOUR;

    // Logo: a failure to place or draw it never stops the slip.
    const int logoTop = run.iniInt(QStringLiteral("[ロゴTOP]="), 0) * 14;
    const int logoLeft = run.iniInt(QStringLiteral("[ロゴLEFT]="), 0) * 14;
    // Any std::exception from placing or drawing the logo is swallowed, so the free texts and the
    // rest of the slip still print.
    try {
        if (!d.LOGO_PIC.isNull()) c.Draw(run.X(1700 + logoLeft), run.Y(200 + logoTop), d.LOGO_PIC);
    } catch (const std::exception&) {
    }

    c.Font.Name = kGothic;
    c.Font.Bold = false;
    c.Font.Size = run.iniInt(QStringLiteral("[TEXT1SIZE]="), 6);
    faceFrom(run, c, QStringLiteral("[TEXT1FONT]="));

    const QString t1 = run.ini(QStringLiteral("[TEXT1]="));
    const QString t2 = run.ini(QStringLiteral("[TEXT2]="));
    const int top1 = run.iniInt(QStringLiteral("[TEXT1TOP]="), 0) * 14;
    const int left1 = run.iniInt(QStringLiteral("[TEXT1LEFT]="), 0) * 14;
    const int top2 = run.iniInt(QStringLiteral("[TEXT2TOP]="), 0) * 14;
    const int left2 = run.iniInt(QStringLiteral("[TEXT2LEFT]="), 0) * 14;
    const int x1 = run.X(1700 + left1);
    const int x2 = run.X(1700 + left2);
    // Two ways of truncating, one unit apart at most.
    const int y1a = run.Y(280 + top1), y2a = run.Y(320 + top2);
    // The a pair scales base and offset together and truncates once; the b pair truncates the
    // scaled offset on its own and adds it in device units.
    const int y1b = run.Y(280, run.H(top1)), y2b = run.Y(320, run.H(top2));

    // Draws the text character by character with an even gap so it spans wideWidth: e.g. four
    // characters, a natural width of 100 and a target of 160 give a gap of (160 - 100) / 3 = 20
    // after each character. Fewer than two characters leave nothing to spread, so the text is
    // drawn as it is.
    auto spread = [&](int left, int y, const QString& narrow, int wideWidth) {
        const QStringList chars = canvas::characters(narrow);
        const int n = int(chars.size());
        if (n < 2) {
            c.TextOut(run.X(1700 + left), y, narrow);
            return;
        }
        const int gap = (wideWidth - c.TextWidth(narrow)) / (n - 1);
        long double offset = 0;
        for (const QString& ch : chars) {
            c.TextOut(run.X(1700 + left, offset), y, ch);
            offset += c.TextWidth(ch) + gap;
        }
    };

    // With a single text it prints at its own place using the separately truncated y.
    if (t1.isEmpty() && t2.isEmpty()) return;
    if (t2.isEmpty()) {
        c.TextOut(x1, y1b, t1);
        return;
    }
    if (t1.isEmpty()) {
        c.TextOut(x2, y2b, t2);
        return;
    }
    // With both texts the wider prints as it is and the narrower is spread to its width; only the
    // case of a wider first text uses the jointly scaled y positions, and equal widths print both
    // unchanged.
    const int w1 = c.TextWidth(t1);
    const int w2 = c.TextWidth(t2);
    if (w1 > w2) {
        c.TextOut(x1, y1a, t1);
        spread(left2, y2a, t2, w1);
    } else if (w1 < w2) {
        c.TextOut(x2, y2b, t2);
        spread(left1, y1b, t1, w2);
    } else {
        c.TextOut(x1, y1b, t1);
        c.TextOut(x2, y2b, t2);
    }
}

void DrawCompanyBlock(const SlipSetRun& run, Canvas& c) {
    // Each item's TOP and LEFT settings shift its base position, which sits at logical x 1700.
    auto at = [&](const QString& item, int baseY, const QString& text) {
        const int top = run.iniInt(QStringLiteral("[%1TOP]=").arg(item), 0) * 14;
        const int left = run.iniInt(QStringLiteral("[%1LEFT]=").arg(item), 0) * 14;
        c.TextOut(run.X(1700 + left), run.Y(baseY + top), text);
    };

    c.Font.Name = kGothic;
    c.Font.Size = run.COMPANY_NAME_SIZE;
    // The company name alone is bold, in its own size; bold is cleared again before the other
    // items.
    c.Font.Bold = true;
    faceFrom(run, c, QStringLiteral("[社名FONT]="));
    at(QStringLiteral("社名"), 360, run.COMPANY_NAME);

    c.Font.Bold = false;
    c.Font.Name = kGothic;
    c.Font.Size = 11;

    struct Item {
        const char16_t* name;
        int baseY;
        QString text;
    };
    const Item items[] = {
        {u"支店", 440, run.BRANCH},   {u"〒", 500, run.POSTAL},  {u"住所", 560, run.ADDRESS},
        {u"住所2", 620, run.ADDRESS2}, {u"tel", 680, run.TEL},     {u"fax", 740, QString()},
    };
    // Each item reads its own size (default 11) and face; fax is recognised by its base y 740 and
    // takes its text from the settings instead of the run.
    for (const Item& it : items) {
        const QString name = QString::fromUtf16(it.name);
        c.Font.Size = run.iniInt(QStringLiteral("[%1SIZE]=").arg(name), 11);
        faceFrom(run, c, QStringLiteral("[%1FONT]=").arg(name));
        const QString text = it.baseY == 740 ? run.ini(QStringLiteral("[fax]=")) : it.text;
        at(name, it.baseY, text);
    }
}

}  // namespace slipset
