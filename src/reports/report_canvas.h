#pragma once
// Drawing helpers the list reports share: positions in logical units of a landscape page
// mapped through the run's page scale, texts centred or right-aligned in boxes, rules, and
// the fitting of a long text into its box (6 pt, then two lines).
#include <QString>

#include "platform/canvas.h"
#include "platform/print_units.h"

namespace reports {

// The faces the reports use.
inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");

class ReportCanvas {
public:
    ReportCanvas(Canvas& c, const printunits::PageScale& scale) : c_(c), s_(scale) {}

    Canvas& canvas() { return c_; }
    const printunits::PageScale& scale() const { return s_; }
    void font(const QString& face, int size) {
        c_.Font.Name = face;
        c_.Font.Size = size;
    }
    int textWidth(const QString& t) const { return c_.TextWidth(t); }
    int textHeight() const { return c_.TextHeight(QStringLiteral("0")); }

    // Device y of a text of the current font centred in a band of `height` units from `top`.
    int middleY(int top, int height) const { return s_.Y(top) + (s_.H(height) - textHeight()) / 2; }
    // Device y of the first of two lines centred in the band.
    int pairY(int top, int height) const { return s_.Y(top) + (s_.H(height) - 2 * textHeight()) / 2; }

    void textAt(int x, int devY, const QString& t) { c_.TextOut(s_.X(x), devY, t); }
    void textCentred(int left, int right, int devY, const QString& t);
    void textRight(int right, int devY, const QString& t);

    void hline(int x1, int x2, int y, int width, PenStyle style);
    void vline(int x, int y1, int y2, int width, PenStyle style);
    void roundRect(int x1, int y1, int x2, int y2, int corner, int width);

    // A text in a box of `limit` units: at the current size when it fits, else at 6 pt on one
    // line, else at 6 pt on two lines (the first the longest leading part narrower than the
    // limit, the second the rest, at most 100 characters) starting at `twoLineX`. One line is
    // drawn at `left` or, with `centreRight` > 0, centred between `left` and `centreRight`.
    // The size of the font is restored afterwards.
    void fitted(const QString& t, int limit, int left, int centreRight, int twoLineX, int slotTop, int slotHeight);

private:
    Canvas& c_;
    const printunits::PageScale& s_;
};

}  // namespace reports
