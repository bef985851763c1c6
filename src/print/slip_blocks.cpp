/*
 * Draws the parts of a full-page slip that surround its table and provides the helpers the table
 * bodies use. SlipBlocks reads the page origin, lower shift, frame, colour and window-envelope
 * settings once per run. beginPage then binds a canvas, kind and group and resets the origin.
 * drawHead (drawUpperBlocks then drawLead) finishes with the origin moved down by the lower shift,
 * so the lead, body, totals and bank block print that much lower. The canvas font is shared
 * running state: each face key only replaces the face when it is set. runKindPages drives the
 * pages, and the printfit helpers shrink text into its cell.
 */
#include "print/slip_blocks.h"

#include <QPair>
#include <cmath>

#include "platform/cp932.h"
#include "platform/keyfile.h"
#include "print/slip_numbers.h"

namespace {

// Face restored at every beginPage and before the company name and branch lines.
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Truncates toward zero, e.g. 2.7 → 2 and −2.7 → −2; every logical/pixel conversion here rounds
// this way.
long double truncL(long double v) { return std::trunc(v); }

// The longest beginning of the text whose width does not exceed the limit, and the rest; a
// surrogate pair is never cut in two.
QPair<QString, QString> splitAtWidth(const Canvas& c, const QString& t, int limitPx) {
    // Text that already fits comes back whole with an empty rest.
    if (c.TextWidth(t) <= limitPx) return {t, QString()};
    int n = 0;
    for (int i = 1; i <= t.size(); ++i) {
        // Skips cut points that would fall between a high and a low surrogate. If even the first
        // character is too wide, n stays 0, so the first part is empty and the rest is the whole
        // text.
        if (i < t.size() && t.at(i).isLowSurrogate()) continue;
        if (c.TextWidth(t.left(i)) > limitPx) break;
        n = i;
    }
    return {t.left(n), t.mid(n)};
}

}  // namespace

SlipBlocks::SlipBlocks(const SlipPrintData& data, const printunits::PageScale& scale, const QString& marginFile,
                       const QString& marginKey)
    : d_(data), s_(data.settings), sc_(scale) {
    using printunits::toIntDef;
    // Origin of the full-page slips: whole millimetres × 14, each on its own axis.
    sc_.setOriginMM(s_.intValue(QStringLiteral("[24/36xBase]="), 0), s_.intValue(QStringLiteral("[24/36yBase]="), 0));
    // The unshifted origin is kept so that beginPage can return to it; drawUpperBlocks moves the
    // live origin down.
    baseOx_ = sc_.originX();
    baseOy_ = sc_.originY();
    shift_ = lowerShift(d_.settingsFolder, marginFile, marginKey);
    frameWidth_ = s_.intValue(QStringLiteral("[枠太さ]="), 8);
    radius_ = s_.intValue(QStringLiteral("[角丸]="), 30);
    dataColor_ = s_.intValue(QStringLiteral("[データ文字色]="), 0);
    // Only the exact value "1" enables the window-envelope layout; otherwise frameX_, frameY_ and
    // addrY_ stay 0.
    mado_ = s_.value(QStringLiteral("[住所枠窓付き封筒用]=")) == QLatin1String("1");
    if (mado_) {
        frameX_ = s_.intValue(QStringLiteral("[住所枠x位置]="), 0) * 14;
        // The y offset is negated. A setting of 5 gives −70, which moves the address frame's top
        // edge 70 units up.
        frameY_ = s_.intValue(QStringLiteral("[住所枠y位置]="), 0) * -14;
        addrY_ = s_.intValue(QStringLiteral("[住所文字y位置]="), 0) * 14;
    }
}

int SlipBlocks::lowerShift(const QString& folder, const QString& marginFile, const QString& marginKey) {
    const QString v = keyfile::INI_IN(folder, marginFile, marginKey);
    // An unset key gives the default of 56 units. A value that is not a number gives 0 (no shift),
    // and "4" gives 56, the same as the default.
    if (v.isEmpty()) return 56;
    return printunits::toIntDef(v, 0) * 14;
}

QString SlipBlocks::caption(const PrintSettings& s, const SlipPrintData& d, int kind) {
    static const char16_t* keys[] = {u"[納品書]=", u"[請求書]=", u"[受領書]=", u"[伝票控]=", u"[注文書]=", u"[見積依頼書]="};
    // Kinds outside 1..6 get an empty caption. A set caption key always wins over the defaults
    // below.
    if (kind < 1 || kind > 6) return {};
    const QString v = s.value(QString::fromUtf16(keys[kind - 1]));
    if (!v.isEmpty()) return v;
    switch (kind) {
    case 1: return QStringLiteral("納　品　書");
    case 2: return QStringLiteral("請　求　書");
    case 3: return QStringLiteral("受　領　書");
    case 4: return QStringLiteral("伝　票　控");
    // Kinds 5 and 6 take their default caption from the slip data rather than from a fixed text.
    case 5: return d.HATYUU_CAPTION;
    default: return d.IRAI_CAPTION;
    }
}

int SlipBlocks::colorOf(const PrintSettings& s, int kind) {
    static const char16_t* keys[] = {u"[納品書色]=", u"[請求書色]=", u"[受領書色]=",
                                     u"[伝票控色]=", u"[発注書色]=", u"[見積依頼書色]="};
    static const int defaults[] = {32768, 8388608, 4227327, 0, 8388608, 32768};
    // Out-of-range kinds get colour 0. Otherwise the kind's key is read with its own default.
    if (kind < 1 || kind > 6) return 0;
    return s.intValue(QString::fromUtf16(keys[kind - 1]), defaults[kind - 1]);
}

QString SlipBlocks::leadSentence(const SlipPrintData& d, int kind) {
    switch (kind) {
    case 1:
    // The slip copy (kind 4) shares the delivery note's sentence.
    case 4: return QStringLiteral("下記の通り納品申し上げます。");
    case 2: return QStringLiteral("下記の通り請求申し上げます。");
    case 3: return QStringLiteral("下記の通り納品致しました。");
    case 5: {
        const QString c = d.HATYUU_CAPTION;
        // Only these three spellings (ideographic spaces, none, half-width spaces) get a sentence;
        // any other caption gives "", and drawLead then prints nothing.
        if (c == QStringLiteral("発　注　書") || c == QStringLiteral("発注書") || c == QStringLiteral("発 注 書"))
            return QStringLiteral("下記の通り発注いたします。");
        if (c == QStringLiteral("注　文　書") || c == QStringLiteral("注文書") || c == QStringLiteral("注 文 書"))
            return QStringLiteral("下記の通り注文いたします。");
        return {};
    }
    case 6: {
        const QString c = d.IRAI_CAPTION;
        if (c == QStringLiteral("見積依頼書") || c == QStringLiteral("見積り依頼書") || c == QStringLiteral("見 積 依 頼 書"))
            return QStringLiteral("下記項目の見積をお願い致します。");
        return {};
    }
    default: return {};
    }
}

QString SlipBlocks::slipNumber(const SlipPrintData& d, const PrintSettings& s, int group) {
    // OLD_NUM, when set, replaces both the "[番号付加]=" prefix and Bangou. Example: prefix "A",
    // Bangou "123", group 3 → "A123-3"; group 1 carries no suffix.
    QString t = !d.OLD_NUM.isEmpty() ? d.OLD_NUM : s.value(QStringLiteral("[番号付加]=")) + d.Bangou;
    if (group >= 2) t += QLatin1Char('-') + QString::number(group);
    return t;
}

void SlipBlocks::faceFrom(const QString& key) {
    const QString v = s_.value(key);
    // An empty value leaves the face already in effect, which is how one block's face can carry
    // into the next.
    if (!v.isEmpty()) c_->Font.Name = v;
}

// Pixels from 5 units inside the column line to `right`. Example: columns 2000..2320, fx 0.5 →
// trunc(315 × 0.5) = 157 px.
int SlipBlocks::figureRoom(int columnLeft, int right) const { return int(truncL((right - columnLeft - 5) * sc_.fx())); }

int SlipBlocks::centredX(int left, int right, int widthPx) const {
    const long double fx = sc_.fx();
    // The spare width is halved in pixels and converted back to units. Example: 250..1490, fx 0.5,
    // text 200 px → (620 − 200)/2 = 210 px → 420 units → x 670. A text wider than the span gives a
    // negative gap and starts left of `left`.
    const long double inner = truncL(((right - left) * fx - widthPx) / 2);
    return left + int(truncL(inner / fx));
}

int SlipBlocks::middleY(int top, int rowHeight, int heightPx) const {
    const long double fy = sc_.fy();
    // Same halving as centredX on the vertical axis; a text taller than the row starts above
    // `top`.
    const long double inner = truncL((rowHeight * fy - heightPx) / 2);
    return top + int(truncL(inner / fy));
}

int SlipBlocks::rightX(int right, int widthPx) const { return right - sc_.toLogicalX(widthPx); }

void SlipBlocks::textCentred(int left, int right, int y, const QString& t) {
    text(centredX(left, right, c_->TextWidth(t)), y, t);
}

void SlipBlocks::textRight(int right, int y, const QString& t) { text(rightX(right, c_->TextWidth(t)), y, t); }

void SlipBlocks::line(int x1, int y1, int x2, int y2) {
    c_->MoveTo(X(x1), Y(y1));
    c_->LineTo(X(x2), Y(y2));
}

void SlipBlocks::roundRect(int x1, int y1, int x2, int y2) {
    // The corner radius is given in device pixels and is not scaled by the page.
    c_->RoundRect(X(x1), Y(y1), X(x2), Y(y2), radius_, radius_);
}

void SlipBlocks::beginPage(Canvas& c, int kind, int group) {
    c_ = &c;
    kind_ = kind;
    group_ = group;
    kindColor_ = colorOf(s_, kind);
    // Returns to the unshifted origin. Without this, the lower shift from the previous page's
    // drawUpperBlocks would stay in effect.
    sc_.setOrigin(baseOx_, baseOy_);
    c_->Font.Name = kGothic;
    c_->Font.Bold = false;
}

void SlipBlocks::drawUpperBlocks() {
    Canvas& c = *c_;
    const PrintSettings& s = s_;

    // 1. Caption of the kind.
    fixedFace();
    c.Font.Size = 18;
    c.Font.Color = kindColor_;
    const QString cap = caption(s, d_, kind_);
    // Normally centred over the address frame's span. For window envelopes it moves to the
    // right-hand area, ending at the number caption's x.
    if (!mado_)
        textCentred(250, 1490, 137, cap);
    else
        textCentred(1490 + frameX_, 2180, 110, cap);

    // 2. Pen of the frames.
    c.Pen.Color = kindColor_;
    c.Pen.Width = frameWidth_;
    c.Pen.Style = PenStyle::Solid;

    // 3. Address frame.
    if (s.value(QStringLiteral("[住所枠印刷]=")) != QStringLiteral("無し")) {
        // Only a non-zero y offset moves the frame, with its bottom edge kept at 760; with frameY_
        // 0 the frame stays at 250..1490 even when frameX_ is set.
        if (frameY_ != 0)
            roundRect(250 + frameX_, 274 + frameY_, 1490 + frameX_, 760);
        else
            roundRect(250, 274, 1490, 760);
    }

    // 4. Number and date captions (also on slips printed without date).
    const bool era = s.value(QStringLiteral("[年号印刷]=")) == QLatin1String("1");
    c.Font.Size = 10;
    c.Font.Color = kindColor_;
    text(2180, 137, QStringLiteral("伝票№"));
    // The era name needs "[年号印刷]=" "1"; the 年/月/日 captions print in either mode.
    if (era) text(2090, 220, slipnum::eraName(d_.DTP1));
    text(2300, 220, QStringLiteral("年"));
    text(2450, 220, QStringLiteral("月"));
    text(2600, 220, QStringLiteral("日"));

    // 5. Slip number.
    c.Font.Color = dataColor_;
    numberFace();
    c.Font.Size = s.intValue(QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]="), 11);
    text(2360, 137, slipNumber(d_, s, group_));

    // 6. Date digits.
    if (!d_.DATE_CHECK && d_.DTP1.isValid()) {
        if (era)
            text(2230, 220, QString::number(slipnum::eraYear(d_.DTP1)));
        else
            text(2180, 220, QStringLiteral("%1").arg(d_.DTP1.year(), 4, 10, QLatin1Char('0')));
        const int m = d_.DTP1.month();
        // Two-digit months and days start 20 units further left than one-digit ones.
        text(m >= 10 ? 2390 : 2410, 220, QString::number(m));
        const int day = d_.DTP1.day();
        text(day >= 10 ? 2540 : 2560, 220, QString::number(day));
    }

    // 7. Customer address.
    c.Font.Color = dataColor_;
    textFace();
    c.Font.Size = s.intValue(QStringLiteral("[顧客名SIZE]="), 10);
    const int ax = frameX_;
    const int ay = addrY_;
    if (!d_.YUBIN.isEmpty()) {
        // Texts over 8 CP932 bytes print as they are. A code like "123-4567" (8 bytes) gets the
        // "〒" mark, while one already carrying it ("〒" counts 2 bytes) is longer and is left
        // alone.
        const QString zip = cp932::byteLength(d_.YUBIN) > 8 ? d_.YUBIN : QStringLiteral("〒") + d_.YUBIN;
        text(300 + ax, 340 + ay, zip);
    }
    // With a second name line, four lines are printed 70 units apart and the honorific follows
    // NAME2. Otherwise three lines are printed 80 units apart and it follows NAME1.
    if (!d_.NAME2.isEmpty()) {
        text(300 + ax, 410 + ay, d_.ADD1);
        text(320 + ax, 480 + ay, d_.ADD2);
        text(320 + ax, 550 + ay, d_.NAME1);
        text(320 + ax, 620 + ay, d_.NAME2 + QStringLiteral("   ") + d_.KEISYOU);
    } else {
        text(300 + ax, 430 + ay, d_.ADD1);
        text(320 + ax, 510 + ay, d_.ADD2);
        text(320 + ax, 590 + ay, d_.NAME1 + QStringLiteral("   ") + d_.KEISYOU);
    }

    // 8. Logo at its own pixel size; no picture, no logo.
    if (!d_.LOGO_PIC.isNull())
        c.Draw(X(s.intValue(QStringLiteral("[ロゴLEFT]="), 0) * 14 + 1700),
               Y(s.intValue(QStringLiteral("[ロゴTOP]="), 0) * 14 + 200), d_.LOGO_PIC);

    // 9. Free texts; 10. company block.
    drawFreeTexts();
    drawCompany();

    // 11. Fixed face at 9 points; everything below moves down by the lower shift.
    fixedFace();
    c.Font.Size = 9;
    // The shift is added to the base origin rather than the current one, so calling this again
    // does not stack it.
    sc_.setOrigin(baseOx_, baseOy_ + sc_.H(shift_));
}

void SlipBlocks::drawHead() {
    drawUpperBlocks();
    drawLead();
}

void SlipBlocks::drawLead() {
    Canvas& c = *c_;
    const PrintSettings& s = s_;
    // 12. Lead sentence.
    if (s.value(QStringLiteral("[下記]=")) != QLatin1String("1")) {
        const QString lead = leadSentence(d_, kind_);
        fixedFace();
        c.Font.Size = 9;
        c.Font.Color = kindColor_;
        if (!lead.isEmpty()) text(300, 780, lead);
    }
}

void SlipBlocks::spreadText(int x, int y, const QString& narrow, int wideWidth) {
    Canvas& c = *c_;
    // Position and widths here are device pixels, not logical units.
    const QStringList chars = canvas::characters(narrow);
    // Fewer than two characters (including empty text) leave no gap to spread.
    if (chars.size() < 2) {
        // A single character has nothing to spread between.
        c.TextOut(x, y, narrow);
        return;
    }
    // The spare width is shared equally between characters. Example: 3 characters totalling 90 px
    // spread to 120 → gap 15.
    const int gap = int(truncL(static_cast<long double>(wideWidth - c.TextWidth(narrow)) / (chars.size() - 1)));
    int pos = x;
    for (const QString& ch : chars) {
        c.TextOut(pos, y, ch);
        pos += c.TextWidth(ch) + gap;
    }
}

void SlipBlocks::drawFreeTexts() {
    Canvas& c = *c_;
    const PrintSettings& s = s_;
    // Both texts use TEXT1's face and size. TEXT2 has no keys of its own.
    c.Font.Color = kindColor_;
    c.Font.Name = kGothic;
    faceFrom(QStringLiteral("[TEXT1FONT]="));
    c.Font.Bold = false;
    c.Font.Size = s.intValue(QStringLiteral("[TEXT1SIZE]="), 6);
    const QString t1 = s.value(QStringLiteral("[TEXT1]="));
    const QString t2 = s.value(QStringLiteral("[TEXT2]="));
    const int x1 = X(s.intValue(QStringLiteral("[TEXT1LEFT]="), 0) * 14 + 1700);
    const int y1 = Y(s.intValue(QStringLiteral("[TEXT1TOP]="), 0) * 14 + 280);
    const int x2 = X(s.intValue(QStringLiteral("[TEXT2LEFT]="), 0) * 14 + 1700);
    const int y2 = Y(s.intValue(QStringLiteral("[TEXT2TOP]="), 0) * 14 + 320);
    // With one text missing, the other prints as it is and no spreading applies.
    if (t1.isEmpty() || t2.isEmpty()) {
        if (!t1.isEmpty()) c.TextOut(x1, y1, t1);
        if (!t2.isEmpty()) c.TextOut(x2, y2, t2);
        return;
    }
    const int w1 = c.TextWidth(t1);
    const int w2 = c.TextWidth(t2);
    if (w1 == w2) {
        c.TextOut(x1, y1, t1);
        c.TextOut(x2, y2, t2);
    } else if (w1 > w2) {
        c.TextOut(x1, y1, t1);
        spreadText(x2, y2, t2, w1);
    } else {
        spreadText(x1, y1, t1, w2);
        c.TextOut(x2, y2, t2);
    }
}

void SlipBlocks::drawCompany() {
    Canvas& c = *c_;
    const PrintSettings& s = s_;
    struct Line {
        const char16_t* key;
        const char16_t* name;  // prefix of the SIZE/FONT/TOP/LEFT keys
        int base;
        int defSize;
    };
    static const Line lines[] = {
        {u"[社名]=", u"社名", 360, 15}, {u"[支店]=", u"支店", 440, 11}, {u"[〒]=", u"〒", 500, 11},
        {u"[住所]=", u"住所", 560, 11}, {u"[住所2]=", u"住所2", 620, 11}, {u"[tel]=", u"tel", 680, 11},
        {u"[fax]=", u"fax", 740, 11},
    };
    c.Font.Color = kindColor_;
    // The font is set even for an empty line, so a face set on an unused line still carries into
    // later ones. k("SIZE") builds e.g. "[社名SIZE]=".
    for (int i = 0; i < 7; ++i) {
        const Line& l = lines[i];
        const QString n = QString::fromUtf16(l.name);
        auto k = [&n](const char* suffix) { return QLatin1Char('[') + n + QLatin1String(suffix) + QLatin1String("]="); };
        // The company name and the branch start from the gothic face; later lines keep the
        // face of the line before unless their own face key is set.
        if (i < 2) c.Font.Name = kGothic;
        faceFrom(k("FONT"));
        // Only the company name is bold.
        c.Font.Bold = (i == 0);
        c.Font.Size = s.intValue(k("SIZE"), l.defSize);
        const int x = s.intValue(k("LEFT"), 0) * 14 + 1700;
        const int y = s.intValue(k("TOP"), 0) * 14 + l.base;
        const QString t = s.value(QString::fromUtf16(l.key));
        if (!t.isEmpty()) text(x, y, t);
    }
    // Reset so that later blocks do not inherit the company name's bold.
    c.Font.Bold = false;
}

void SlipBlocks::drawBank() {
    if (kind_ != 2 && kind_ != 4) return;
    Canvas& c = *c_;
    const PrintSettings& s = s_;
    c.Font.Color = kindColor_;
    faceFrom(QStringLiteral("[振込先FONT]="));
    c.Font.Size = 9;
    const QString line1 = s.value(QStringLiteral("[振込先]=")) + QStringLiteral("　") + s.value(QStringLiteral("[口座番号]="));
    const QString holder = s.value(QStringLiteral("[名義]="));
    const QString bank2 = s.value(QStringLiteral("[振込先2]="));
    const QString holder2 = s.value(QStringLiteral("[名義2]="));
    const QString line2 = bank2 + QStringLiteral("　") + s.value(QStringLiteral("[口座番号2]="));
    const int bytes = cp932::byteLength(line1);
    // Long first lines start smaller. Over 70 CP932 bytes uses 7 points, 61..70 uses 8, otherwise
    // 9.
    if (bytes > 70)
        c.Font.Size = 7;
    else if (bytes > 59)
        c.Font.Size = 8;
    // At most one more point comes off, if any of the four texts (even an unprinted holder2) is
    // wider than 1080 units at the current size.
    for (const QString& t : {line1, holder, line2, holder2}) {
        if (sc_.toLogicalX(c.TextWidth(t)) > 1080) {
            c.Font.Size = c.Font.Size - 1;
            break;
        }
    }
    // A second account with its holder forces 6 points, overriding the sizes above.
    if (!holder2.isEmpty() && !bank2.isEmpty()) c.Font.Size = 6;
    QStringList out;
    // Order by what is set: both holders → line1, holder, line2, holder2; only a second bank →
    // line1, line2, holder; else line1, holder.
    if (!holder2.isEmpty())
        out = {line1, holder, line2, holder2};
    else if (!bank2.isEmpty())
        out = {line1, line2, holder};
    else
        out = {line1, holder};
    // Spacing is one character's height at the final size. Empty entries still advance y, leaving
    // a blank line.
    const int step = c.TextHeight(QStringLiteral("振"));
    // 3860 is relative to the origin in effect, so the lower shift applies.
    int y = Y(3860);
    for (const QString& t : out) {
        if (!t.isEmpty()) c.TextOut(X(250), y, t);
        y += step;
    }
}

void SlipBlocks::drawPunch() {
    if (s_.value(QStringLiteral("[パンチ穴線]=")) != QLatin1String("1")) return;
    Canvas& c = *c_;
    c.Pen.Width = 1;
    c.Pen.Style = PenStyle::Dot;
    c.Pen.Color = 0;
    // Computed in device pixels from the page height, independent of the origin and the lower
    // shift.
    const int y = sc_.pageHeight() / 2 + sc_.mmToDeviceY(s_.floatValue(QStringLiteral("[パンチ穴位置3]="), 0));
    c.MoveTo(0, y);
    c.LineTo(sc_.W(110), y);
}

void printfit::shrinkToFit(Canvas& c, const QString& t, int limitPx) {
    while (c.TextWidth(t) > limitPx && c.Font.Size > 2) c.Font.Size = c.Font.Size - 1;
}

// The size is saved before any shrinking so the destructor can restore it.
printfit::FittedFigure::FittedFigure(Canvas& c, const QString& figure, int limitPx) : c_(c), size_(c.Font.Size) {
    // Padding spaces are trimmed off before measuring, so only printed characters count toward the
    // limit.
    const QString ink = figure.trimmed();
    if (c.TextWidth(ink) <= limitPx) return;
    const int height = c.TextHeight(ink);
    shrinkToFit(c, ink, limitPx);
    // Half the lost height keeps the middle in place. Example: 40 px tall before, 30 after → drop
    // 5.
    drop_ = (height - c.TextHeight(ink)) / 2;
}

void SlipBlocks::shrinkToFit(const QString& t, int limitPx) { printfit::shrinkToFit(*c_, t, limitPx); }

void SlipBlocks::fittedText(int x, int rowTop, const QString& t, int limitPx, int splitLimitPx, const FitRule& rule) {
    Canvas& c = *c_;
    shrinkToFit(t, limitPx);
    // On both paths the font is left at its shrunk size or minSize after return. Later text drawn
    // by the caller inherits that size.
    if (c.Font.Size >= rule.minSize) {
        text(x, middleY(rowTop, rule.rowHeight, c.TextHeight(t)), t);
        return;
    }
    // This can enlarge the font again if shrinking went below minSize.
    c.Font.Size = rule.minSize;
    const auto parts = splitAtWidth(c, t, splitLimitPx);
    text(x, rowTop + rule.firstTop, parts.first);
    // The second line is cut to 100 characters and is not shrunk, so it may still overrun its
    // cell.
    if (!parts.second.isEmpty()) text(x, rowTop + rule.secondTop, canvas::firstChars(parts.second, 100));
}

void SlipBlocks::itemName(int rowTop, QString name, int available, const FitRule& rule) {
    Canvas& c = *c_;
    const long double fx = sc_.fx();
    const QString space = QStringLiteral("　");
    int indent = 0;
    // Each leading ideographic space moves the name right by its own logical width and reduces the
    // room by the same amount. Example: fx 0.5, space 40 px → 80 units each.
    while (name.startsWith(space)) {
        name.remove(0, 1);
        const int w = sc_.toLogicalX(c.TextWidth(space));
        available -= w;
        indent += w;
    }
    fittedText(260 + indent, rowTop, name, int(truncL((available - 30) * fx)), int(truncL((available - 20) * fx)), rule);
}

void SlipBlocks::lineFigures(int r, int rowTop, int rowHeight, int numSize, int textSize, PageSums& sums) {
    Canvas& c = *c_;
    const long double fx = sc_.fx();
    numberFace();
    c.Font.Size = numSize;
    const QString qty = slipnum::quantityText(d_.cell(5, r));
    // Quantity ends at 1834, next to the 1854 column line.
    if (!qty.isEmpty()) textRight(1834, middleY(rowTop, rowHeight, c.TextHeight(qty)), qty);

    // The unit shrinks, never breaks.
    textFace();
    c.Font.Size = textSize;
    const QString unit = d_.cell(6, r);
    // The unit is shrunk to 140 units and not split. numberFace below resets the size to numSize
    // for the figures.
    shrinkToFit(unit, int(truncL(140 * fx)));
    if (!unit.isEmpty()) textCentred(1854, 2000, middleY(rowTop, rowHeight, c.TextHeight(unit)), unit);

    // Receipts (kind 3) stop after the unit and print no price or amount; nothing is added to the
    // sums.
    if (kind_ == 3) return;
    numberFace();
    c.Font.Size = numSize;
    // Kind 6 stops here too, after switching to the number face, so its rows add nothing to the
    // sums.
    if (kind_ == 6) return;
    // Kind 5 reads price and amount from columns 8 and 10; the other kinds read them from 7 and 9.
    const int priceCol = kind_ == 5 ? 8 : 7;
    const int amountCol = kind_ == 5 ? 10 : 9;
    const QString price = slipnum::priceText(d_.cell(priceCol, r));
    if (!price.isEmpty()) {
        const printfit::FittedFigure fit(c, price, figureRoom(2000, 2320));
        // Centring uses the height at the shrunk size while `fit` is alive, so no drop is needed.
        textRight(2320, middleY(rowTop, rowHeight, c.TextHeight(price)), price);
    }
    const QString amountCell = d_.cell(amountCol, r);
    // Only non-empty amount cells are summed. A row whose column 3 is "1" counts in the total but
    // not in the taxable amount.
    if (!amountCell.isEmpty()) {
        const Money v = slipnum::cellMoney(amountCell);
        sums.all += v;
        if (d_.cell(3, r) != QLatin1String("1")) sums.taxable += v;
        const QString t = slipnum::lineAmount(v);
        const printfit::FittedFigure fit(c, t, figureRoom(2340, 2670));
        textRight(2670, middleY(rowTop, rowHeight, c.TextHeight(t)), t);
    }
}

void SlipBlocks::pageTotals(const PageSums& sums) {
    Canvas& c = *c_;
    const Money A = sums.all;
    const Money T = sums.taxable;
    // Parentheses around the tax are never used on kind 5.
    const bool kakko = kind_ != 5 && s_.value(QStringLiteral("[かっこ]=")) == QLatin1String("1");
    const QString yen = QStringLiteral("\\");
    c.Font.Color = dataColor();
    // Each figure stays inside its box of the totals strip (1440, 1890 and 2340 to 2700).
    auto put = [this, &c](int boxLeft, int right, const QString& t) {
        const printfit::FittedFigure fit(c, t, figureRoom(boxLeft, right));
        c.TextOut(X(rightX(right, c.TextWidth(t))), Y(3880) + fit.drop(), t);
    };
    if (!A.isNegative()) {
        // A zero page total prints nothing at all unless ZERO_PRINT is set.
        if (A.isZero() && !d_.ZERO_PRINT) return;
        if (d_.HIKAZEI) {
            put(2340, 2670, yen + slipnum::amount(A));
        } else if (d_.UTIZEI) {
            // Inner tax is taken from the taxable amount only. The first box shows the total less
            // that tax; the total box shows A unchanged.
            const Money I = slipnum::innerTax(T);
            put(1440, 1760, slipnum::padded(A - I));
            put(1890, 2210, kakko ? QStringLiteral("(") + slipnum::padded(I) + QStringLiteral(" )") : slipnum::padded(I));
            put(2340, 2670, yen + slipnum::amount(A));
        } else {
            const Money tax = slipnum::tax(T, d_.HASUU_MODE);
            put(1440, 1760, slipnum::padded(A));
            put(1890, 2210, slipnum::amount(tax));
            // With HASUU_MODE above 2, the total box prints "0" while the net and tax boxes still
            // show their figures.
            put(2340, 2670, yen + (d_.HASUU_MODE > 2 ? QStringLiteral("0") : slipnum::amount(A + tax)));
        }
        return;
    }
    // A negative page total: a value is a deduction ("▲") only when it is itself negative; a
    // positive tax beside non-taxable returns keeps its own sign.
    if (d_.HIKAZEI) {
        put(2340, 2670, yen + slipnum::signedAmount(A));
    } else if (d_.UTIZEI) {
        const Money I = slipnum::innerTax(T);
        const QString tax = slipnum::signedAmount(I);
        put(1440, 1760, slipnum::signedAmount(A - I));
        put(1890, 2210, kakko ? QStringLiteral("(") + tax + QStringLiteral(")") : tax);
        put(2340, 2670, yen + slipnum::signedAmount(A));
    } else {
        const Money tax = slipnum::tax(T, d_.HASUU_MODE);
        put(1440, 1760, slipnum::signedAmount(A));
        put(1890, 2210, slipnum::signedAmount(tax));
        put(2340, 2670, yen + slipnum::signedAmount(A + tax));
    }
}

SlipBodySizes SlipBodySizes::read(const PrintSettings& s, const printunits::PageScale& scale) {
    SlipBodySizes b;
    const double shapeMM = s.floatValue(QStringLiteral("[形状幅]="), 0);
    // Settings are in millimetres. Example: 12.5 mm → 175 units; with fx 0.4, trunc(12.5 × 0.4 ×
    // 14) = 70 px.
    b.shapeW = int(truncL(static_cast<long double>(shapeMM) * 14));
    b.shapeDevW = int(truncL(static_cast<long double>(shapeMM) * static_cast<long double>(scale.fx()) * 14));
    b.textSize = s.intValue(QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]="), 10);
    b.numSize = s.intValue(QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]="), 12);
    return b;
}

void runKindPages(const SlipPrintData& d, PageTarget& target, int rowsPerPage,
                  const std::function<void(Canvas&, int kind, int group, int firstRow)>& page) {
    // Each character of kinds() is one digit naming a kind. An empty string gives no page at all.
    const QString all = d.kinds();
    if (all.isEmpty()) return;
    const int lastRow = d.RowCount() - 1;
    QString kinds = all;
    int n = 1;
    int f = 1;
    // The first group prints whenever the grid has a row past 0, whatever LAST_GYO is.
    while (f <= lastRow) {
        page(target.pageCanvas(), kinds.at(0).digitValue(), n, f);
        kinds.remove(0, 1);
        // Once every kind has had its page, the next group starts rowsPerPage lines further on.
        // Example: kinds "13", 36 rows, LAST_GYO 40, 101 rows → pages (1,1,1), (3,1,1), (1,2,37),
        // (3,2,37); then f = 73 > 40 ends the run.
        if (kinds.isEmpty()) {
            kinds = all;
            ++n;
            f += rowsPerPage;
            if (f > d.LAST_GYO || f > lastRow) break;
        }
        // Reached only when another page follows, so no blank page is added after the last one.
        target.nextPage();
    }
}

void SlipBlocks::columnCaptions(int rowHeight, bool shapeColumn, int shapeW) {
    Canvas& c = *c_;
    fixedFace();
    c.Font.Size = 11;
    c.Font.Color = kindColor();
    // All captions share one y, centred on a sample text's height in the row at 850.
    const int y = middleY(850, rowHeight, c.TextHeight(QStringLiteral("請求書")));
    auto keyOr = [this](const char16_t* key, const QString& def) {
        const QString v = s_.value(QString::fromUtf16(key));
        return v.isEmpty() ? def : v;
    };
    // A shape column takes its width from the right end of the item-name span.
    if (shapeColumn) {
        textCentred(250, 1600 - shapeW, y, keyOr(u"[品名の変更]=", QStringLiteral("品　　 　　　名")));
        textCentred(1600 - shapeW, 1600, y, keyOr(u"[形状]=", QStringLiteral("形状・寸法")));
    } else {
        textCentred(250, 1600, y, keyOr(u"[品名の変更]=", QStringLiteral("品　　  　　　　　名")));
    }
    textCentred(1600, 1854, y, keyOr(u"[数量]=", QStringLiteral("数 量")));
    textCentred(1854, 2000, y, keyOr(u"[単位]=", QStringLiteral("単位")));
    if (kind_ != 3) {
        textCentred(2000, 2340, y, keyOr(u"[単価]=", QStringLiteral("単　価")));
        textCentred(2340, 2700, y, keyOr(u"[金額]=", QStringLiteral("金　額")));
    } else {
        textCentred(2000, 2700, y, QStringLiteral("受　領　印"));
    }
}

void SlipBlocks::columnLines(bool shapeColumn, int shapeW) {
    Canvas& c = *c_;
    if (shapeColumn) {
        // The pen colour is not set here; the colour already in effect is used.
        c.Pen.Width = 1;
        c.Pen.Style = PenStyle::Dot;
        line(1600 - shapeW, 850, 1600 - shapeW, 3850);
    }
    // The pen is left solid, 2 px wide, for whatever is drawn next.
    c.Pen.Width = 2;
    c.Pen.Style = PenStyle::Solid;
    for (int x : {1600, 1854, 2000}) line(x, 850, x, 3850);
    // Receipts omit the 2340 rule, matching their merged stamp caption.
    if (kind_ != 3) line(2340, 850, 2340, 3850);
}
