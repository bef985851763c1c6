/*
 * Draws on a canvas at logical page positions: each helper maps its x and y through the page scale
 * before calling the canvas, while the y of a text comes already in device units, as middleY or
 * pairY give it. Pen, brush and font settings stay on the canvas after each call; fitted is the
 * only helper that puts back the font size it changed.
 */
#include "reports/report_canvas.h"

namespace reports {

void ReportCanvas::textCentred(int left, int right, int devY, const QString& t) {
    const int l = s_.X(left), r = s_.X(right);
    // The space beside the text is split evenly on both sides: with l=100, r=300 and a text 80
    // wide, the text starts at 160.
    c_.TextOut(l + (r - l - textWidth(t)) / 2, devY, t);
}

void ReportCanvas::textRight(int right, int devY, const QString& t) { c_.TextOut(s_.X(right) - textWidth(t), devY, t); }

void ReportCanvas::hline(int x1, int x2, int y, int width, PenStyle style) {
    c_.Pen.Width = width;
    c_.Pen.Style = style;
    c_.MoveTo(s_.X(x1), s_.Y(y));
    c_.LineTo(s_.X(x2), s_.Y(y));
}

void ReportCanvas::vline(int x, int y1, int y2, int width, PenStyle style) {
    c_.Pen.Width = width;
    c_.Pen.Style = style;
    c_.MoveTo(s_.X(x), s_.Y(y1));
    c_.LineTo(s_.X(x), s_.Y(y2));
}

void ReportCanvas::roundRect(int x1, int y1, int x2, int y2, int corner, int width) {
    c_.Pen.Width = width;
    c_.Pen.Style = PenStyle::Solid;
    // A clear brush leaves the inside of the box unpainted.
    c_.Brush.Style = BrushStyle::Clear;
    c_.RoundRect(s_.X(x1), s_.Y(y1), s_.X(x2), s_.Y(y2), corner, corner);
}

void ReportCanvas::fitted(const QString& t, int limit, int left, int centreRight, int twoLineX, int slotTop,
                          int slotHeight) {
    const int size = c_.Font.Size;
    const int limitPx = s_.W(limit);
    auto oneLine = [&] {
        const int y = middleY(slotTop, slotHeight);
        if (centreRight > 0)
            textCentred(left, centreRight, y, t);
        else
            textAt(left, y, t);
    };
    if (textWidth(t) <= limitPx) {
        oneLine();
        return;
    }
    // Size 6 stays set for the second try and for the two-line layout. The saved size is put back
    // at the end.
    c_.Font.Size = 6;
    if (textWidth(t) <= limitPx) {
        oneLine();
    } else {
        int cut = 0;
        while (cut < t.size() && textWidth(t.left(cut + 1)) < limitPx) ++cut;
        const int y = pairY(slotTop, slotHeight);
        textAt(twoLineX, y, t.left(cut));
        textAt(twoLineX, y + textHeight(), t.mid(cut, 100));
    }
    c_.Font.Size = size;
}

}  // namespace reports
