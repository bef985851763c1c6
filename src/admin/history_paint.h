#pragma once
// The cell painter of the history and search grids: title cells centred on the title colour,
// data rows white with every even row striped, the current row framed, and per column
// centred, left or number text.
#include <QColor>
#include <QList>
#include <QRect>

class QPainter;
class StringGrid;

namespace sidewindow {

struct PaintStyle {
    QColor titleText;                 // text of the title cells
    QColor firstColumnText;           // text of column 0 in data rows
    QList<int> centred;               // centred columns
    QList<int> numbers;               // right-aligned with thousands separators
    int maxDecimals = 2;              // decimals of the number columns (the slip's setting)
};

inline const QColor kStripe(233, 243, 243);

// Paints one cell. A number cell whose text cannot be formatted is emptied in the grid.
// `selected`: the row is a selected row (drawn as the current row is).
void paintCell(QPainter& p, const QRect& rect, StringGrid& grid, int col, int row, bool fixed, bool selected,
               const PaintStyle& style);

}  // namespace sidewindow
