#pragma once
// Where text was painted in a grabbed cell: the first and last pixel columns holding ink,
// that is pixels whose red differs from the cell's background by more than a faint smoothing
// step. A text cut at the cell's edge has ink in the edge's column.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <cstdlib>

namespace testsupport {

struct Ink {
    int left = -1, right = -1;
    int width() const { return left < 0 ? 0 : right - left + 1; }
};

inline Ink inkWhere(const QImage& shot, const QRect& cell, const auto& inked) {
    Ink ink;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (inked(shot.pixelColor(x, y))) {
                if (ink.left < 0) ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

inline Ink inkIn(const QImage& shot, const QRect& cell, const QColor& back) {
    return inkWhere(shot, cell, [&](const QColor& c) { return std::abs(c.red() - back.red()) > 12; });
}

// The same for ink of any colour (a red figure on white): pixels that differ from the
// background by more than a faint smoothing step in any of their channels.
inline Ink anyInkIn(const QImage& shot, const QRect& cell, const QColor& back) {
    return inkWhere(shot, cell, [&](const QColor& c) {
        return std::abs(c.red() - back.red()) > 12 || std::abs(c.green() - back.green()) > 12 ||
               std::abs(c.blue() - back.blue()) > 12;
    });
}

// The font a cell painter draws `text` in where `room` pixels must hold it: the grid's, or the
// largest size below it by half points in which the text fits.
inline QFont fittedFont(QFont f, const QString& text, int room) {
    while (f.pointSizeF() > 4 && QFontMetrics(f).horizontalAdvance(text) > room) f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

}  // namespace testsupport
