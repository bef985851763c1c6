/*
 * Draws the printed billing statement page by page through a Job built from the print data and the
 * page scale. Positions are logical units that X and Y turn into device pixels with the scale
 * factors and the offsets `ox_` and `oy_`. `oy_` moves to the lower base once page 1's letterhead
 * is drawn. run alternates each statement page with its copy over the same rows. Each page draws
 * its frame, letterhead or customer line, period box, amounts (page 1 only), table and footer. The
 * free functions count used rows and pages, and format the amount and date texts.
 */
#include "statements/statement_print.h"

#include <QDate>
#include <QHash>
#include <cmath>

#include "platform/cp932.h"
#include "platform/daynum.h"
#include "platform/keyfile.h"
#include "platform/numfmt.h"
#include "platform/string_grid.h"
#include "print/slip_blocks.h"
#include "print/slip_numbers.h"
#include "statements/statement.h"

namespace statements {

namespace {

// Grid rows per table page. Page 1 has fewer because its letterhead and amounts block take the
// upper part. run advances the start row by these counts, and pageTotal counts pages with them.
constexpr int kFirstRows = 31;
constexpr int kLaterRows = 41;
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Both truncate toward zero, so -2.7 becomes -2, not -3.
long double trunc(long double v) { return std::trunc(v); }
int ti(long double v) { return int(std::trunc(v)); }

QString eraDate(const QDate& d, const QString& rest) {
    // The era year is written without padding, then `rest` follows.
    return slipnum::eraName(d) + QString::number(slipnum::eraYear(d)) + rest;
}

// One run of the statement: settings, scale and the page being drawn.
class Job {
public:
    // Offsets in the settings are in steps of 14 logical units, then scaled: an x setting of 2 at
    // fx 0.5 gives `ox_` 14.
    Job(const StatementPrintData& d, const printunits::PageScale& s) : d_(d), fx_(s.fx()), fy_(s.fy()) {
        ox_ = ti((long double)intKey("[明細xBase]=", 0) * 14 * fx_);
        yBase_ = ti((long double)intKey("[明細yBase]=", 0) * 14 * fy_);
        // The lower base sits 42 units below the top base. Later pages use it, and page 1 switches
        // to it after the letterhead.
        lower_ = yBase_ + ti(42 * (long double)fy_);
        radius_ = intKey("[角丸]=", 30);
        frameWidth_ = intKey("[枠太さ]=", 8);
        era_ = key("[年号印刷]=") == QLatin1String("1");
        dataColour_ = intKey("[データ文字色]=", 0);
        if (key("[住所枠窓付き封筒用]=") == QLatin1String("1")) {
            frameDx_ = ti((long double)intKey("[明細請求書住所枠x位置]=", 0) * 14 * fx_);
            // The sign is flipped, so a positive setting raises the frame's top edge. frame()
            // moves only that edge, not the bottom.
            frameDy_ = ti((long double)intKey("[住所枠y位置]=", 0) * -14 * fy_);
            textDy_ = ti((long double)intKey("[住所文字y位置]=", 0) * 14 * fy_);
            window_ = true;
        }
        const QString w2 = key("[形状幅2]=");
        long double shape = 0;
        // If the shape width cannot be parsed, `w_` and `wd_` stay 0, and the shape column and its
        // caption are not drawn.
        if (numfmt::tryParseFloat(w2.trimmed(), shape)) {
            w_ = ti(shape * 14);
            wd_ = ti(shape * (long double)fx_ * 14);
        }
        // Both are fixed for the whole run, so the page total printed on every page matches.
        last_ = lastUsedRow(d.rows);
        total_ = pageTotal(last_);
    }

    void run(PageTarget& t) {
        // Each character is one page kind, '1' the statement and '2' the copy. The string is
        // consumed one character per page and refilled when empty.
        QString kinds = QStringLiteral("12");
        int row = 1, page = 0;
        const int rowCount = int(d_.rows.size());
        // Row 0 holds captions, so a grid with only captions draws nothing.
        while (rowCount - 1 >= row) {
            c_ = &t.pageCanvas();
            c_->Font.Name = face("[固定文字ﾌｫﾝﾄFONT]=", kGothic);
            c_->Font.Size = 17;
            c_->Font.Bold = false;
            copy_ = kinds.at(0) == QLatin1Char('2');
            // The page number advances only on statement pages, so a copy repeats its statement's
            // page number and rows.
            if (!copy_) ++page;
            kind_ = copy_ ? intKey("[請求明細控色]=", 0) : intKey("[請求明細書色]=", 8388608);
            c_->Font.Color = kind_;
            // Reset on every page because letterhead() leaves `oy_` at the lower base.
            oy_ = page == 1 ? yBase_ : lower_;
            framePen();
            if (page == 1) letterhead();
            else customerLine();
            periodBox(page);
            if (page == 1) amountsBlock();
            table(page, row);
            footer(page);
            kinds.remove(0, 1);
            if (kinds.isEmpty()) kinds = QStringLiteral("12");
            // The string only reads "12" again after a copy page. So rows advance by a full page
            // after each statement-and-copy pair: 1, then 32, then 73.
            if (kinds == QLatin1String("12")) {
                row += page == 1 ? kFirstRows : kLaterRows;
                if (row > rowCount - 1 || row > last_) return;
            }
            // With no used row (`last_` 0) this returns after the first statement page, before its
            // copy.
            if (row > last_) return;
            t.nextPage();
        }
    }

private:
    // The job reads PRINT.ixi once per key: a statement of many pages would otherwise open the
    // file for every row.
    QString key(const char* k) const {
        // Empty values are cached too, so a missing key is read from the file only once.
        const auto it = keys_.constFind(k);
        if (it != keys_.constEnd()) return *it;
        const QString v = keyfile::INI_IN(d_.settingsFolder, QStringLiteral("PRINT.ixi"), QString::fromUtf8(k));
        keys_.insert(k, v);
        return v;
    }
    // A value toIntDef cannot use yields `def`.
    int intKey(const char* k, int def) const { return printunits::toIntDef(key(k), def); }
    // A face key: its value when not empty, else `current`.
    QString face(const char* k, const QString& current) const {
        const QString v = key(k);
        return v.isEmpty() ? current : v;
    }
    // An empty key keeps the face already set.
    void setFace(const char* k) { c_->Font.Name = face(k, c_->Font.Name); }

    // Logical to device, truncated: x 180 at fx 0.5 with `ox_` 7 gives 97.
    int X(long double x) const { return ti(x * fx_ + ox_); }
    int Y(long double y) const { return ti(y * fy_ + oy_); }
    void framePen() {
        c_->Pen.Color = kind_;
        c_->Pen.Width = frameWidth_;
        c_->Pen.Style = PenStyle::Solid;
    }
    // `dx` shifts both vertical edges. `dyTop` moves only the top edge, so the frame grows or
    // shrinks.
    void frame(int x1, int y1, int x2, int y2, int dx = 0, int dyTop = 0) {
        c_->Brush.Style = BrushStyle::Clear;
        c_->RoundRect(X(x1) + dx, Y(y1) + dyTop, X(x2) + dx, Y(y2), radius_, radius_);
    }
    void line(int x1, int y1, int x2, int y2) {
        c_->MoveTo(X(x1), Y(y1));
        c_->LineTo(X(x2), Y(y2));
    }
    void text(int x, int y, const QString& s) { c_->TextOut(X(x), Y(y), s); }
    int centredX(const QString& s, int left, int width) const {
        // Example: width 1310 at fx 0.5 is 655 device pixels; a text 255 wide starts (655 - 255) /
        // 2 = 200 past the left edge, 180 × 0.5 = 90, plus `ox_`.
        return ti(((long double)width * fx_ - c_->TextWidth(s)) / 2 + (long double)left * fx_ + ox_);
    }
    int rightX(const QString& s, int r) const { return ti((long double)r * fx_ - c_->TextWidth(s) + ox_); }
    // Device width a figure ending at `right` may take in the cell whose left line is at
    // `columnLeft`: 5 units clear of that line.
    int figureRoom(int columnLeft, int right) const { return ti((long double)(right - columnLeft - 5) * fx_); }
    // The period box's and amounts block's rows: 90 units, the text centred on the height of "票".
    int rowY(int top, int height = 90) const {
        const int h = c_->TextHeight(QStringLiteral("票"));
        // Example: height 90 at fy 1 with a font 40 high gives 25 + top + `oy_`.
        return ti(trunc(((long double)height * fy_ - h) / 2) + trunc((long double)top * fy_) + oy_);
    }
    void fit(const QString& s, int start, int limit) { fitDevice(s, start, ti((long double)limit * fx_)); }
    void fitDevice(const QString& s, int start, int limit) {
        // The size is set to `start` first, so any earlier shrinking does not carry over.
        c_->Font.Size = start;
        printfit::shrinkToFit(*c_, s, limit);
    }

    void letterhead();
    void customerLine();
    void periodBox(int page);
    void amountsBlock();
    void table(int page, int firstRow);
    void tableRow(int top, const QStringList& cells);
    void nameCell(const QString& name, int x, int limit, int top);
    void footer(int page);
    void freeTexts();

    // Held by reference, so the data must outlive the Job. DrawStatement keeps it alive for the
    // whole run.
    const StatementPrintData& d_;
    float fx_, fy_;
    int ox_ = 0, oy_ = 0, yBase_ = 0, lower_ = 0;
    int radius_ = 30, frameWidth_ = 8;
    bool era_ = false, window_ = false, copy_ = false;
    int frameDx_ = 0, frameDy_ = 0, textDy_ = 0;
    int w_ = 0, wd_ = 0;
    int kind_ = 0, dataColour_ = 0;
    int last_ = 0, total_ = 1;
    // Set by run for each page. Every drawing helper writes through it.
    Canvas* c_ = nullptr;
    // Mutable so that the const readers can fill the cache.
    mutable QHash<const char*, QString> keys_;
};

void Job::letterhead() {
    // Title.
    c_->Font.Bold = true;
    // A title set in the settings replaces the built-in one for the statement or the copy.
    const QString own = key(copy_ ? "[合計明細請求書控え]=" : "[合計明細請求書]=");
    const QString title = !own.isEmpty() ? own : copy_ ? QStringLiteral("合計請求明細書(控)") : QStringLiteral("合計請求明細書");
    if (!window_) {
        c_->Font.Size = 17;
        // Not for window envelopes: centred over 180 to 1490 at 17 points.
        c_->TextOut(centredX(title, 180, 1310), Y(157), title);
    } else {
        c_->Font.Size = 14;
        if (!own.isEmpty())
            c_->TextOut(ti((760 * (long double)fx_ - frameDx_ - c_->TextWidth(title)) / 2 + 1490 * (long double)fx_ +
                           frameDx_ + ox_),
                        Y(125), title);
        else
            text(1630, 125, title);
    }
    c_->Font.Bold = false;
    // Address frame.
    if (key("[住所枠印刷]=") != QStringLiteral("無し")) {
        framePen();
        if (frameDy_ == 0) frame(250, 274, 1490, 760, frameDx_, 0);
        else frame(250, 274, 1490, 760, frameDx_, frameDy_);
    }
    // Number and issue date.
    setFace("[固定文字ﾌｫﾝﾄFONT]=");
    c_->Font.Size = 10;
    text(2250, 137, QStringLiteral("請求№"));
    // The issue date is a day number converted by daynum.
    const QDate issue = daynum::toDate(d_.DTP6);
    if (era_) text(2160, 220, slipnum::eraName(issue));
    text(2370, 220, QStringLiteral("年"));
    text(2520, 220, QStringLiteral("月"));
    text(2670, 220, QStringLiteral("日"));
    // From here the data colour is used for the filled-in values, while the captions above stay in
    // the frame colour.
    c_->Font.Color = dataColour_;
    setFace("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_->Font.Size = intKey("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 11);
    text(2430, 137, d_.number);
    // With DATE_CHECK set, the 年月日 captions still print but the figures are left blank.
    if (!d_.DATE_CHECK) {
        if (era_) text(2300, 220, QString::number(slipnum::eraYear(issue)));
        else text(2250, 220, QString::number(issue.year()));
        // Single-digit figures move 20 units right to stay next to their caption: month 3 starts
        // at 2480, month 11 at 2460.
        text(issue.month() >= 10 ? 2460 : 2480, 220, QString::number(issue.month()));
        text(issue.day() >= 10 ? 2610 : 2630, 220, QString::number(issue.day()));
    }
    // Customer address.
    setFace("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
    c_->Font.Size = intKey("[顧客名SIZE]=", 10);
    const store::KyakuRec& k = d_.kyaku;
    // The window-envelope shifts are 0 unless that layout is chosen.
    auto at = [&](int x, int y, const QString& s) { c_->TextOut(X(x) + frameDx_, Y(y) + textDy_, s); };
    // Example: "123-4567" is 8 CP932 bytes, so it gets the 〒 prefix. A longer text prints as it
    // is.
    if (!k.zip.isEmpty()) at(300, 340, cp932::byteLength(k.zip) > 8 ? k.zip : QStringLiteral("〒") + k.zip);
    const QString gap = QStringLiteral("   ");
    // A second name line gives four lines from 410, 70 apart. Otherwise three lines from 430, 80
    // apart.
    if (!k.kname2.isEmpty()) {
        at(300, 410, k.add1);
        at(320, 480, k.add2);
        at(320, 550, k.kname1);
        at(320, 620, k.kname2 + gap + k.keisyou);
    } else {
        at(300, 430, k.add1);
        at(320, 510, k.add2);
        at(320, 590, k.kname1 + gap + k.keisyou);
    }
    c_->Font.Color = kind_;
    freeTexts();
    // Company block.
    struct Line {
        const char* text;
        const char* size;
        const char* face;
        const char* left;
        const char* top;
        int baseY, defSize;
        bool bold;
    } lines[] = {
        {"[社名]=", "[社名SIZE]=", "[社名FONT]=", "[社名LEFT]=", "[社名TOP]=", 360, 15, true},
        {"[支店]=", "[支店SIZE]=", "[支店FONT]=", "[支店LEFT]=", "[支店TOP]=", 440, 11, false},
        {"[〒]=", "[〒SIZE]=", "[〒FONT]=", "[〒LEFT]=", "[〒TOP]=", 500, 11, false},
        {"[住所]=", "[住所SIZE]=", "[住所FONT]=", "[住所LEFT]=", "[住所TOP]=", 560, 11, false},
        {"[住所2]=", "[住所2SIZE]=", "[住所2FONT]=", "[住所2LEFT]=", "[住所2TOP]=", 620, 11, false},
        {"[tel]=", "[telSIZE]=", "[telFONT]=", "[telLEFT]=", "[telTOP]=", 680, 11, false},
        {"[fax]=", "[faxSIZE]=", "[faxFONT]=", "[faxLEFT]=", "[faxTOP]=", 740, 11, false},
    };
    for (int i = 0; i < 7; ++i) {
        const Line& l = lines[i];
        // The company name and branch start from Gothic. The later lines keep the previous face
        // unless their own face key is set.
        if (i <= 1) c_->Font.Name = kGothic;
        setFace(l.face);
        c_->Font.Bold = l.bold;
        c_->Font.Size = intKey(l.size, l.defSize);
        // Example: [社名LEFT]=2 places the company name at 1720 + 28 = 1748.
        text(intKey(l.left, 0) * 14 + 1720, intKey(l.top, 0) * 14 + l.baseY, key(l.text));
    }
    c_->Font.Bold = false;
    // Greeting; everything below the letterhead sits 3 mm lower.
    setFace("[固定文字ﾌｫﾝﾄFONT]=");
    c_->Font.Size = 9;
    // The period box, amounts block and table of page 1 are drawn from this lower base.
    oy_ = lower_;
    // The greeting is left out when either key is "1".
    if (key("[下記]=") != QLatin1String("1") && key("[下記明細]=") != QLatin1String("1"))
        text(180, 780, QStringLiteral("毎度ありがとうございます。下記の通りご請求申し上げます。"));
}

// Draws the two free texts. When both are present and differ in width, the wider is drawn as it is
// and the narrower is spread letter by letter to the same width.
void Job::freeTexts() {
    c_->Font.Name = face("[TEXT1FONT]=", kGothic);
    c_->Font.Bold = false;
    c_->Font.Size = intKey("[TEXT1SIZE]=", 6);
    const QString t1 = key("[TEXT1]="), t2 = key("[TEXT2]=");
    const int x1 = intKey("[TEXT1LEFT]=", 0) * 14 + 1700, y1 = intKey("[TEXT1TOP]=", 0) * 14 + 280;
    const int x2 = intKey("[TEXT2LEFT]=", 0) * 14 + 1700, y2 = intKey("[TEXT2TOP]=", 0) * 14 + 320;
    const int w1 = c_->TextWidth(t1), w2 = c_->TextWidth(t2);
    if (t1.isEmpty() || t2.isEmpty() || w1 == w2) {
        if (!t1.isEmpty()) text(x1, y1, t1);
        if (!t2.isEmpty()) text(x2, y2, t2);
        return;
    }
    const bool firstWider = w1 > w2;
    const QString& narrow = firstWider ? t2 : t1;
    text(firstWider ? x1 : x2, firstWider ? y1 : y2, firstWider ? t1 : t2);
    const int nx = firstWider ? x2 : x1, ny = firstWider ? y2 : y1;
    const QList<uint> units = narrow.toUcs4();
    // A single character has no gap to spread over: it stands at its base position.
    const int gap = units.size() > 1 ? ti((long double)(std::abs(w1 - w2)) / (units.size() - 1)) : 0;
    long double r = 0;
    for (uint u : units) {
        // One code point at a time, so a character outside the BMP stays whole.
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
        c_->TextOut(ti(nx * (long double)fx_ + ox_ + r), Y(ny), ch);
        r = trunc(c_->TextWidth(ch) + r + gap);
    }
}

void Job::customerLine() {
    // Later pages carry the customer's name on one line in place of the letterhead.
    c_->Font.Name = face("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=", QStringLiteral("ＭＳ Ｐゴシック"));
    c_->Font.Size = 14;
    c_->Font.Color = kind_;
    text(200, 160, d_.kyaku.kname1 + QStringLiteral(" ") + d_.kyaku.kname2 + QStringLiteral(" ") + d_.kyaku.keisyou);
}

void Job::periodBox(int page) {
    setFace("[固定文字ﾌｫﾝﾄFONT]=");
    c_->Font.Size = 10;
    c_->Font.Color = kind_;
    framePen();
    const bool first = page == 1;
    // On page 1 the box sits under the letterhead and ends at 1670. On later pages it starts at
    // 250 and spans the width, adding the number and date columns.
    const int top = first ? 850 : 250, mid = top + 90, bottom = top + 180, right = first ? 1670 : 2770;
    frame(180, top, right, bottom);
    line(180, mid, right, mid);
    QList<int> cols = {970, 1170};
    if (!first) cols << 1670 << 2170;
    for (int x : cols) line(x, top, x, bottom);
    auto centred = [&](const QString& s, int left, int width, int rowTop) {
        c_->TextOut(centredX(s, left, width), rowY(rowTop), s);
    };
    centred(QStringLiteral("ご 請 求 対 象 期 間"), 180, 790, top);
    centred(QStringLiteral("ページ"), 970, 200, top);
    centred(QStringLiteral("お支払日"), 1170, 500, top);
    if (!first) {
        centred(QStringLiteral("請 求 №"), 1670, 500, top);
        centred(QStringLiteral("請求日付"), 2170, 600, top);
    }
    c_->Font.Color = dataColour_;
    const int size = intKey("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12);
    if (!first) {
        // Example: statement 1234 on page 3 reads "1234-3".
        const QString no = d_.number + QStringLiteral("-") + QString::number(page);
        fit(no, size, 500);
        centred(no, 1670, 500, mid);
        const QDate issue = daynum::toDate(d_.DTP6);
        const QString wide = eraDate(issue, issue.toString(QStringLiteral("年MM月dd日")));
        // The size is fitted to the era form with a two-digit year even when `era_` is off. The
        // era branch also centres on that padded text while drawing the unpadded one.
        fit(slipnum::eraName(issue) + QStringLiteral("%1").arg(slipnum::eraYear(issue), 2, 10, QLatin1Char('0')) +
                issue.toString(QStringLiteral("年MM月dd日")),
            size, 580);
        if (era_) {
            const int x = ti((600 * (long double)fx_ - c_->TextWidth(slipnum::eraName(issue) +
                                                                        QStringLiteral("%1").arg(slipnum::eraYear(issue), 2, 10, QLatin1Char('0')) +
                                                                        issue.toString(QStringLiteral("年MM月dd日")))) /
                                 2 +
                             2170 * (long double)fx_ + ox_);
            c_->TextOut(x, rowY(mid), wide);
        } else {
            centred(issue.toString(QStringLiteral("yyyy年MM月dd日")), 2170, 600, mid);
        }
    }
    const QString period = periodText(d_.KIKAN_BEGIN, d_.KIKAN_END, era_);
    // Fitted to 770 units, 20 less than the column, so it clears the lines.
    fit(period, size, 770);
    centred(period, 180, 790, mid);
    // For example "2/5": this page over the page total from construction.
    const QString pages = QString::number(page) + QStringLiteral("/") + QString::number(total_);
    fit(pages, size, 190);
    centred(pages, 970, 200, mid);
    // CheckBox1 leaves the payment-date cell empty.
    if (!d_.CheckBox1) {
        const QString pay = dateText(d_.DTP5, era_);
        fit(pay, size, 480);
        centred(pay, 1170, 500, mid);
    }
}

void Job::amountsBlock() {
    framePen();
    // Three boxes: two inner lines split this frame.
    frame(1894, 820, 2575, 1040);
    line(2121, 820, 2121, 1040);
    line(2348, 820, 2348, 1040);
    frame(180, 1090, 2770, 1270);
    line(180, 1180, 2770, 1180);
    for (int x : {610, 1040, 1470, 1900, 2330}) line(x, 1090, x, 1270);
    setFace("[固定文字ﾌｫﾝﾄFONT]=");
    c_->Font.Size = 10;
    c_->Font.Color = kind_;
    const bool inner = d_.ZEISYORI == QStringLiteral("内税処理");
    const QString captions[] = {QStringLiteral("前回ご請求額"),
                                QStringLiteral("ご入金額"),
                                QStringLiteral("繰 越 額"),
                                inner ? QStringLiteral("税込合計") : QStringLiteral("税抜き合計"),
                                inner ? QStringLiteral("内税額") : QStringLiteral("消費税額"),
                                QStringLiteral("今回ご請求額")};
    // Six captions in columns 430 wide from 180: caption 3 is centred on 1470 to 1900.
    for (int i = 0; i < 6; ++i) c_->TextOut(centredX(captions[i], 180 + 430 * i, 430), rowY(1090), captions[i]);
    c_->Font.Color = dataColour_;
    setFace("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_->Font.Size = intKey("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12);
    // The first three amounts (previous bill, payment, carried) are drawn only when neither
    // CUSTOM_DATE nor KURI_CHK is set.
    const bool carried = !d_.CUSTOM_DATE && !d_.KURI_CHK;
    const int rights[] = {590, 1020, 1450, 1880, 2310, 2750};
    for (int i = 0; i < 6; ++i) {
        if (i < 3 && !carried) continue;
        QString s;
        // For a 内税 statement the tax-included total is the sum of `KIN[3]` and `KIN[4]`.
        if (i == 3 && inner) s = amountText(d_.KIN[3] + d_.KIN[4]);  // 税込合計
        else if (i == 4 && inner) s = innerTaxText(d_.KIN[4]);
        else if (i == 5) s = totalText(d_.KIN[5]);
        else s = amountText(d_.KIN[i]);
        // Kept alive for the TextOut below. Column 0 gives room (590 - 180 - 5) × fx.
        const printfit::FittedFigure fit(*c_, s, figureRoom(180 + 430 * i, rights[i]));
        c_->TextOut(rightX(s, rights[i]), rowY(1180), s);
    }
}

void Job::table(int page, int firstRow) {
    const bool first = page == 1;
    // The table always ends at 3890: page 1 has 1410 + 31 × 80, later pages 610 + 41 × 80.
    const int top = first ? 1310 : 510, rowsTop = top + 100, rows = first ? kFirstRows : kLaterRows;
    framePen();
    frame(180, top, 2770, 3890);
    line(180, rowsTop, 2770, rowsTop);
    c_->Pen.Width = 1;
    c_->Pen.Style = PenStyle::Dot;
    for (int k = 1; k < rows; ++k) line(180, rowsTop + 80 * k, 2770, rowsTop + 80 * k);
    // The shape column's line stands `wd_` device pixels left of the quantity column.
    if (wd_ != 0 && d_.Sunpou) {
        const int x = ti(1720 * (long double)fx_ + ox_ - wd_);
        c_->MoveTo(x, Y(top));
        c_->LineTo(x, Y(3890));
    }
    framePen();
    c_->Pen.Width = 2;
    for (int x : {330, 560, 1720, 1954, 2110, 2440}) line(x, top, x, 3890);
    framePen();
    // Captions.
    setFace("[固定文字ﾌｫﾝﾄFONT]=");
    c_->Font.Size = 10;
    c_->Font.Color = kind_;
    const int cy = rowY(top, 100);
    auto centred = [&](const QString& s, int left, int width) { c_->TextOut(centredX(s, left, width), cy, s); };
    auto caption = [&](const char* k, const QString& def) {
        const QString v = key(k);
        return v.isEmpty() ? def : v;
    };
    centred(QStringLiteral("日付"), 180, 150);
    centred(QStringLiteral("伝票№"), 330, 220);
    if (wd_ != 0) {
        const QString name = caption("[品名の変更]=", QStringLiteral("品　　 　　　名"));
        // The name caption is centred in the name column less the shape column's width.
        c_->TextOut(ti((1090 * (long double)fx_ - wd_ - c_->TextWidth(name)) / 2 + 630 * (long double)fx_ + ox_), cy, name);
        const QString shape = caption("[形状]=", QStringLiteral("形状・寸法"));
        c_->TextOut(ti(((long double)wd_ - c_->TextWidth(shape)) / 2 + 1720 * (long double)fx_ - wd_ + ox_), cy, shape);
    } else {
        centred(caption("[品名の変更]=", QStringLiteral("品　　  　　　　　名")), 630, 1090);
    }
    centred(caption("[数量]=", QStringLiteral("数 量")), 1720, 234);
    centred(caption("[単位]=", QStringLiteral("単位")), 1954, 156);
    centred(caption("[単価]=", QStringLiteral("単　価")), 2110, 330);
    centred(caption("[金額]=", QStringLiteral("金　額")), 2440, 330);
    // Rows.
    c_->Font.Color = dataColour_;
    c_->Font.Name = QStringLiteral("ＭＳＰ ゴシック");
    for (int k = 0; k < rows; ++k) {
        const int r = firstRow + k;
        // Stops at the end of the data, so the last page may leave rows blank.
        if (r >= d_.rows.size()) break;
        tableRow(rowsTop + 80 * k, d_.rows.at(r));
    }
}

void Job::tableRow(int t, const QStringList& cells) {
    // Missing columns read as empty, so short rows draw what they have.
    auto cell = [&](int c) { return c < cells.size() ? cells.at(c) : QString(); };
    auto vy = [&](int top) {
        const int h = c_->TextHeight(QStringLiteral("票"));
        // The half-gap is truncated in device pixels and turned back into logical units before Y
        // is applied.
        return ti(((long double)top + trunc(trunc(((long double)80 * fy_ - h) / 2) / fy_)) * fy_ + oy_);
    };
    const bool total = cell(seqcol::Marker) == kTotalRowMarker;
    const int numSize = intKey("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12), textSize = intKey("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=", 10);
    // Date and slip number.
    setFace("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    // A date that is empty or not in yyyy/MM/dd form is skipped.
    const QDate date = QDate::fromString(cell(seqcol::Date), QStringLiteral("yyyy/MM/dd"));
    if (!cell(seqcol::Date).isEmpty() && date.isValid()) {
        const QString s = date.toString(QStringLiteral("MM/dd"));
        // Fitted to the 140 units it is centred in, so that it stays clear of the column's lines.
        fit(s, numSize, 140);
        c_->TextOut(centredX(s, 185, 140), vy(t), s);
    }
    if (!cell(seqcol::Slip).isEmpty()) {
        fit(cell(seqcol::Slip), numSize, 210);
        c_->TextOut(centredX(cell(seqcol::Slip), 335, 210), vy(t), cell(seqcol::Slip));
    }
    // Item name and shape.
    const QString textFont = key("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
    if (!textFont.isEmpty()) c_->Font.Name = textFont;
    // In the preview a total row shows no name.
    if (!(d_.preview && total)) {
        // The name's right limit is 1720 - `w_` - 560 when a size is shown and Sunpou is set, else
        // 1160. With `w_` 280 that is 880, leaving (880 - 20) × fx minus the indent.
        const int p = !cell(seqcol::Size).isEmpty() && d_.Sunpou ? 1720 - w_ - 560 : 1160;
        QString name = cell(seqcol::Name);
        int indent = 0;
        // Leading ideographic spaces become an indent measured at the text size. The name after
        // them is cut to 256 characters.
        if (name.startsWith(QStringLiteral("　"))) {
            int n = 0;
            while (n < name.size() && name.at(n) == QChar(0x3000)) ++n;
            c_->Font.Size = textSize;
            indent = c_->TextWidth(name.left(n));
            name = name.mid(n).left(256);
        }
        c_->Font.Size = textSize;
        nameCell(name, ti(570 * (long double)fx_ + indent + ox_), ti((p - 20) * (long double)fx_ - indent), t);
    }
    if (wd_ > 0 && d_.Sunpou && !cell(seqcol::Size).isEmpty()) {
        c_->Font.Size = textSize;
        nameCell(cell(seqcol::Size), ti(1730 * (long double)fx_ + ox_ - wd_), ti(wd_ - 20 * (long double)fx_), t);
    }
    // Quantity.
    setFace("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_->Font.Size = numSize;
    const QString qty = cell(seqcol::Qty);
    if (!qty.isEmpty()) {
        const QString s = slipnum::quantityText(qty);
        c_->TextOut(rightX(s, qty.startsWith(QLatin1Char('-')) ? 1954 : 1940), vy(t), s);
    }
    // Unit, or the slip-total label.
    int totalColour = 16711680;
    if (total) {
        const QString v = key("[伝票小計色]=");
        // The total-row colour comes from the setting when that is not empty.
        if (!v.isEmpty()) totalColour = printunits::toIntDef(v, 16711680);
        c_->Font.Color = totalColour;
    }
    if (!textFont.isEmpty()) c_->Font.Name = textFont;
    if (total) {
        const QString s = QStringLiteral("伝票小計");
        fit(s, textSize, 140);
        // The label is centred over 2100 to 2450, past the unit column.
        c_->TextOut(centredX(s, 2100, 350), vy(t), s);
    } else if (!cell(seqcol::Unit).isEmpty()) {
        fit(cell(seqcol::Unit), textSize, 140);
        c_->TextOut(centredX(cell(seqcol::Unit), 1954, 146), vy(t), cell(seqcol::Unit));
    }
    c_->Font.Color = dataColour_;
    // Unit price and amount.
    setFace("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_->Font.Size = numSize;
    if (!cell(seqcol::Price).isEmpty()) {
        const QString s = slipnum::priceText(cell(seqcol::Price));
        const printfit::FittedFigure fit(*c_, s, figureRoom(2110, 2420));
        c_->TextOut(rightX(s, 2420), vy(t), s);
    }
    if (!cell(seqcol::Amount).isEmpty()) {
        // Only the total row's amount takes the total colour; the colour is restored after it.
        if (total) c_->Font.Color = totalColour;
        const QString s = slipnum::lineAmount(slipnum::cellMoney(cell(seqcol::Amount)));
        const printfit::FittedFigure fit(*c_, s, figureRoom(2440, 2750));
        c_->TextOut(rightX(s, 2750), vy(t), s);
        c_->Font.Color = dataColour_;
    }
}

// A text in a cell of `limit` device pixels: shrunk down to 6 points on one line, else split in
// two lines at 6 points (the second cut after 100 characters).
void Job::nameCell(const QString& s, int x, int limit, int top) {
    // Starts from the size the caller set.
    const int start = c_->Font.Size;
    fitDevice(s, start, limit);
    const int h = c_->TextHeight(QStringLiteral("票"));
    const int oneLine = ti(((long double)top + trunc(trunc(((long double)80 * fy_ - h) / 2) / fy_)) * fy_ + oy_);
    // If shrinking stopped at 6 points or more, the text fits on one line.
    if (c_->Font.Size >= 6) {
        c_->TextOut(x, oneLine, s);
        return;
    }
    c_->Font.Size = 6;
    if (c_->TextWidth(s) <= limit) {
        const int h6 = c_->TextHeight(QStringLiteral("票"));
        c_->TextOut(x, ti(((long double)top + trunc(trunc(((long double)80 * fy_ - h6) / 2) / fy_)) * fy_ + oy_), s);
        return;
    }
    // Split: the first line takes as many code points as fit the limit. The rest, up to 100 code
    // points, goes on a second line without a width check.
    const QList<uint> units = s.toUcs4();
    int n = 0;
    QString firstLine;
    for (; n < units.size(); ++n) {
        const QString next = firstLine + QString::fromUcs4(reinterpret_cast<const char32_t*>(&units[n]), 1);
        if (c_->TextWidth(next) > limit) break;
        firstLine = next;
    }
    QString rest;
    for (int i = n; i < units.size() && i - n < 100; ++i)
        rest += QString::fromUcs4(reinterpret_cast<const char32_t*>(&units[i]), 1);
    c_->TextOut(x, Y(top + 7), firstLine);
    c_->TextOut(x, Y(top + 42), rest);
}

void Job::footer(int page) {
    setFace("[固定文字ﾌｫﾝﾄFONT]=");
    c_->Font.Color = kind_;
    if (page == 1) {
        const QString bank2 = key("[振込先2]="), account2 = key("[口座番号2]="), holder2 = key("[名義2]=");
        // A second bank line drops both lines to 8 points.
        c_->Font.Size = bank2.isEmpty() ? 9 : 8;
        text(180, 3900, key("[振込先]=") + QStringLiteral("　") + key("[口座番号]=") + QStringLiteral("　　　") + key("[名義]="));
        // The second line sits one text height below the first. It is drawn if any of its three
        // parts is set.
        if (!bank2.isEmpty() || !account2.isEmpty() || !holder2.isEmpty())
            c_->TextOut(X(180), ti(3900 * (long double)fy_) + oy_ + c_->TextHeight(QStringLiteral("票")),
                        bank2 + QStringLiteral("　") + account2 + QStringLiteral("　　　") + holder2);
    } else {
        c_->Font.Size = 12;
        const QString company = key("[社名]=");
        // Later pages end with the company name centred over 200 to 2790.
        if (!company.isEmpty()) c_->TextOut(centredX(company, 200, 2590), Y(3900), company);
    }
}

}  // namespace

int lastUsedRow(const QList<QStringList>& rows) {
    // Scans from the bottom, skipping row 0 and column 0. It returns the first row found with a
    // non-empty cell, or 0 when there is none.
    for (int r = int(rows.size()) - 1; r >= 1; --r)
        for (int c = 1; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty()) return r;
    return 0;
}

int pageTotal(int lastUsed) {
    if (lastUsed <= kFirstRows) return 1;
    // Example: 31 rows give 1 page, 32 give 1 + 41 / 41 = 2, and 73 give 1 + 82 / 41 = 3.
    return 1 + (lastUsed - kFirstRows + kLaterRows - 1) / kLaterRows;
}

QString dateText(qint64 day, bool era) {
    const QDate d = daynum::toDate(day);
    // Month and day are not padded, so 3 March reads 3月3日.
    return era ? eraDate(d, d.toString(QStringLiteral("年M月d日"))) : d.toString(QStringLiteral("yyyy年M月d日"));
}

QString periodText(qint64 first, qint64 last, bool era) {
    return dateText(first, era) + QStringLiteral("～") + dateText(last, era);
}

QString amountText(const Money& v) { return v.isNegative() ? slipnum::negative(v) : slipnum::padded(v); }

QString innerTaxText(const Money& v) {
    return v.isNegative() ? QStringLiteral("(") + slipnum::negative(v) + QStringLiteral(")")
                          : QStringLiteral("(") + slipnum::padded(v) + QStringLiteral(")");
}

QString totalText(const Money& v) {
    // A positive total uses slipnum::amount rather than the padded form used for the other cells.
    return QStringLiteral("\\") + (v.isNegative() ? slipnum::negative(v) : slipnum::amount(v));
}

StatementPrintData printDataOf(const StatementCore& c, bool Sunpou) {
    StatementPrintData d;
    d.settingsFolder = c.MYDOC_PATH;
    if (c.SG0)
        for (int r = 0; r < c.SG0->RowCount(); ++r) d.rows << c.SG0->rowCells(r);
    // An amount text that Money cannot read becomes a default Money.
    for (int i = 0; i < 6; ++i) d.KIN[i] = Money::fromText(c.KIN[i]).value_or(Money());
    d.ZEISYORI = c.ZEISYORI;
    d.CUSTOM_DATE = c.CUSTOM_DATE;
    d.KURI_CHK = c.KURI_CHK;
    d.CheckBox1 = c.CheckBox1;
    d.DATE_CHECK = c.DATE_CHECK;
    d.KIKAN_BEGIN = c.KIKAN_BEGIN;
    d.KIKAN_END = c.KIKAN_END;
    d.DTP5 = c.DTP5;
    d.DTP6 = c.DTP6;
    d.kyaku = c.kyaku;
    // The statement number and the preview flag stay at their defaults here.
    d.Sunpou = Sunpou;
    return d;
}

void DrawStatement(const StatementPrintData& d, const printunits::PageScale& scale, PageTarget& target) {
    // A temporary Job holds the per-run state and the key cache for this one drawing.
    Job(d, scale).run(target);
}

}  // namespace statements
