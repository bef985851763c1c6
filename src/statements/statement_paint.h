#pragma once
// How a body cell of the statement grid looks: background, text colour and the text drawn.
// Painting only reads the grid: a number cell that cannot be formatted is drawn empty and
// keeps its text, so what the statement prints never depends on what was scrolled into view.
#include <QColor>
#include <QList>
#include <QString>

class StringGrid;

namespace statements {

struct CellLook {
    enum class Align { Left, Centre, Right, Percent };
    QColor background;
    QColor text;
    QString shown;  // already formatted (separators, "%")
    Align align = Align::Left;
    bool frame = false;  // selected: yellow with a white frame 4 pixels inside
    // A text that holds a figure (the tax row's included tax): drawn whole, smaller where its
    // cell is too narrow, never cut at the cell's edge.
    bool whole = false;
};

inline const QColor kEvenRowColour{223, 223, 255};
inline const QColor kTotalRowColour{255, 238, 221};
inline const QColor kSelectedColour{255, 255, 0};

// `textColours`: the grid text colours 1 to 11 (columns 1 to 11); `base` the grid's own
// background for odd rows.
CellLook SG0CellLook(const StringGrid& g, int col, int row, bool selected, const QColor& base,
                     const QList<QColor>& textColours);

}  // namespace statements
