#pragma once
#include <functional>
// The blocks around the table of a full-page slip (A4 portrait): the caption of the document
// kind, the address with its frame, number and date, logo, free texts, company block, lead
// sentence, transfer-account block and punch mark. The 24-row, 36-row and form No. 2 layouts
// draw their bodies between drawHead() and drawBank().
//
// Positions are logical units (2878 × 4066 per page) before the page origin. The canvas font is
// a running state: a face key left empty keeps the face in effect.
#include <QString>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_print_data.h"

namespace printfit {
// How a printed field keeps its text inside its cell: the canvas font shrinks one point at a
// time while the text is wider than limitPx device pixels and the size is above 2 points.
void shrinkToFit(Canvas& c, const QString& t, int limitPx);

// A figure kept inside its column (an amount of many digits would otherwise print over the
// column line and its neighbour's figures): while the object lives the canvas font has the size
// at which the figure's printed characters, padding left out, are at most limitPx device pixels
// wide (the size in effect when they already are); the size is given back afterwards, so the
// font the blocks hand on is unchanged.
class FittedFigure {
public:
    FittedFigure(Canvas& c, const QString& figure, int limitPx);
    ~FittedFigure() { c_.Font.Size = size_; }
    // Device pixels by which a figure placed by its top moves down so that, drawn smaller, it
    // keeps the middle it had at the size in effect (0 when it kept that size).
    int drop() const { return drop_; }
    FittedFigure(const FittedFigure&) = delete;
    FittedFigure& operator=(const FittedFigure&) = delete;

private:
    Canvas& c_;
    int size_;
    int drop_ = 0;
};
}  // namespace printfit

// The sizes a full-page slip's body takes from the print settings.
struct SlipBodySizes {
    int shapeW = 0;     // "[形状幅]=" in logical units (mm × 14)
    int shapeDevW = 0;  // the same in device pixels
    int textSize = 10;  // "[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]="
    int numSize = 12;   // "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]="
    static SlipBodySizes read(const PrintSettings& s, const printunits::PageScale& scale);
};

// The page loop of the full-page slips: one page per ticked kind for each group of
// `rowsPerPage` lines, up to the last used line. `page` draws one page.
void runKindPages(const SlipPrintData& d, PageTarget& target, int rowsPerPage,
                  const std::function<void(Canvas&, int kind, int group, int firstRow)>& page);

class SlipBlocks {
public:
    // scale: the run's page scale (origin is set here per page). marginFile/marginKey: the
    // layout's margin file ("24GYO_YOHAKU.ixi", "[24行伝票余白調整値]=").
    SlipBlocks(const SlipPrintData& data, const printunits::PageScale& scale, const QString& marginFile,
               const QString& marginKey);

    // Starts a page of the given kind (1..6) for line group n (1 = the first 24 lines).
    void beginPage(Canvas& c, int kind, int group);
    // Blocks 1 to 12: caption, pen, address frame, number and date captions, number, date,
    // address, logo, free texts, company block, fixed font and the lower shift, lead sentence.
    void drawHead();
    // Blocks 1 to 11 alone (drawHead without the lead sentence).
    void drawUpperBlocks();
    // Block 12: the lead sentence of the kind, unless "[下記]=" is "1".
    void drawLead();
    // Transfer-account block (kinds 2 and 4 only).
    void drawBank();
    // Punch mark when "[パンチ穴線]=" is "1".
    void drawPunch();

    // --- for the bodies ---
    Canvas& canvas() { return *c_; }
    const printunits::PageScale& scale() const { return sc_; }
    const PrintSettings& settings() const { return s_; }
    const SlipPrintData& data() const { return d_; }
    int kind() const { return kind_; }
    int kindColor() const { return kindColor_; }
    int dataColor() const { return dataColor_; }
    int frameWidth() const { return frameWidth_; }  // "[枠太さ]=", pixels
    int radius() const { return radius_; }          // "[角丸]=", pixels

    // Moves the y origin to the page's unshifted origin plus a logical distance (trunc(units ×
    // y factor) pixels); 0 puts it back.
    void moveOriginDown(int units) { sc_.setOrigin(baseOx_, baseOy_ + sc_.H(units)); }

    // How a slip body fits a long text into its row: the size shrinks one point at a time
    // while the text is too wide (down to 2 points); at `minSize` points or more the text
    // stands on one line centred in the row, else it takes two lines at `minSize` points at
    // rowTop + firstTop and rowTop + secondTop.
    struct FitRule {
        int rowHeight;
        int minSize;
        int firstTop;
        int secondTop;
    };
    // Draws the text fitted: limitPx is the width it shrinks against, splitLimitPx the width of
    // the first of two lines; the second line holds the rest, at most 100 characters, unfitted.
    void fittedText(int x, int rowTop, const QString& t, int limitPx, int splitLimitPx, const FitRule& rule);
    // An item name in the current font: leading ideographic spaces become an indent taken off
    // the available width; fitted against (available − 30) units, split at (available − 20).
    void itemName(int rowTop, QString name, int available, const FitRule& rule);
    // Shrinks the current font one point at a time while the text is wider than limitPx
    // pixels and the size is above 2.
    void shrinkToFit(const QString& t, int limitPx);

    // The vertical lines of a full-page slip's table (850 to 3850): the dotted shape column when
    // it has a width, then the solid column rules; the receipt has no price column rule.
    void columnLines(bool shapeColumn, int shapeW);

    // The column captions of a full-page slip's table, centred in its caption row (top 850,
    // `rowHeight` units high); the shape column when it has a width.
    void columnCaptions(int rowHeight, bool shapeColumn, int shapeW);

    // Amounts printed on one page of a list-style slip.
    struct PageSums {
        Money all;      // every printed amount
        Money taxable;  // the amounts of taxable lines
    };
    // Quantity, unit, price and amount of grid row `r` in the row at `rowTop` (`rowHeight`
    // units high) as the full-page slips print them for the page's kind; the amount is added
    // to `sums`.
    void lineFigures(int r, int rowTop, int rowHeight, int numSize, int textSize, PageSums& sums);
    // The page's total line at y 3880, by tax mode and sign.
    void pageTotals(const PageSums& sums);

    int X(long double x) const { return sc_.X(x); }
    int Y(long double y) const { return sc_.Y(y); }
    // Sets the face from a key when its value is not empty.
    void faceFrom(const QString& key);
    // Fixed face: "[固定文字ﾌｫﾝﾄFONT]=" when set, else the face in effect.
    void fixedFace() { faceFrom(QStringLiteral("[固定文字ﾌｫﾝﾄFONT]=")); }
    void numberFace() { faceFrom(QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=")); }
    void textFace() { faceFrom(QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=")); }

    // Device width a figure ending at `right` may take in the column whose left line is at
    // `columnLeft`: 5 units clear of that line.
    int figureRoom(int columnLeft, int right) const;
    // Logical x at which a text of widthPx pixels is centred in left..right.
    int centredX(int left, int right, int widthPx) const;
    // Logical y at which a text of heightPx pixels is centred in a row of rowHeight from top.
    int middleY(int top, int rowHeight, int heightPx) const;
    // Logical x at which a text of widthPx pixels ends at `right`.
    int rightX(int right, int widthPx) const;
    // Text drawn at a logical point.
    void text(int x, int y, const QString& t) { c_->TextOut(X(x), Y(y), t); }
    void textCentred(int left, int right, int y, const QString& t);
    void textRight(int right, int y, const QString& t);
    void line(int x1, int y1, int x2, int y2);
    void roundRect(int x1, int y1, int x2, int y2);

    // Caption printed for a kind: its caption key when set, else the default caption.
    static QString caption(const PrintSettings& s, const SlipPrintData& d, int kind);
    // Colour of a kind: its colour key, else the default.
    static int colorOf(const PrintSettings& s, int kind);
    // Lead sentence of a kind ("" when none).
    static QString leadSentence(const SlipPrintData& d, int kind);
    // Printed slip number of a group.
    static QString slipNumber(const SlipPrintData& d, const PrintSettings& s, int group);
    // Lower shift in logical units: 56, or the margin file's value × 14.
    static int lowerShift(const QString& folder, const QString& marginFile, const QString& marginKey);

private:
    void drawFreeTexts();
    void drawCompany();
    // Draws `narrow` spread to `wideWidth` pixels starting at device point (x, y).
    void spreadText(int x, int y, const QString& narrow, int wideWidth);

    const SlipPrintData& d_;
    const PrintSettings& s_;
    printunits::PageScale sc_;
    int baseOx_ = 0;
    int baseOy_ = 0;
    int shift_ = 56;

    Canvas* c_ = nullptr;
    int kind_ = 1;
    int group_ = 1;
    int kindColor_ = 0;
    int dataColor_ = 0;
    int frameWidth_ = 8;
    int radius_ = 30;
    bool mado_ = false;
    int frameX_ = 0;
    int frameY_ = 0;
    int addrY_ = 0;
};
