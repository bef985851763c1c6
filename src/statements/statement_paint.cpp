/*
 * Works out how one body cell of the statement grid is drawn, from the grid's text alone. The
 * background comes from row parity, then the total-row marker, then selection. The text colour
 * comes from the per-column list, and total rows turn it blue. Each column chooses how its text is
 * formatted and aligned.
 */
#include "statements/statement_paint.h"

#include "controls/grid_painters.h"
#include "platform/string_grid.h"
#include "statements/statement.h"

namespace statements {

CellLook SG0CellLook(const StringGrid& g, int col, int row, bool selected, const QColor& base,
                     const QList<QColor>& textColours) {
    CellLook l;
    // Even rows take the fixed tint and odd rows the grid's own colour: row 2 is tinted, row 3
    // gets `base`.
    l.background = row % 2 == 0 ? kEvenRowColour : base;
    l.text = gridcolors::clBlack;
    const bool total = g.cell(seqcol::Marker, row) == kTotalRowMarker;
    if (total) l.background = kTotalRowColour;
    // Checked after the total marker, so a selected total row shows the selection colour, not the
    // total colour.
    if (selected) {
        l.background = kSelectedColour;
        l.frame = true;
    }
    // Column 5 takes `textColours[4]`. Column 0, columns past 11, and columns beyond a short list
    // all stay black.
    if (col >= 1 && col <= 11 && col - 1 < textColours.size()) l.text = textColours.at(col - 1);
    if (total) l.text = QColor(0, 0, 255);
    const QString& t = g.cell(col, row);
    switch (col) {
    case seqcol::Qty:
    case seqcol::Price:
    case seqcol::Cost:
    case seqcol::Amount:
    case seqcol::CostTotal: {
        bool ok = true;
        // The success flag is not read, so whatever STR_COMMA returns is what the cell shows.
        l.shown = STR_COMMA(t, 2, &ok);
        l.align = CellLook::Align::Right;
        break;
    }
    case seqcol::Date:
    case seqcol::Slip:
    case seqcol::Unit:
        l.shown = t;
        l.align = CellLook::Align::Centre;
        break;
    case seqcol::Rate: {
        bool ok = true;
        l.shown = CenterParText(t, &ok);
        l.align = CellLook::Align::Percent;
        break;
    }
    default:
        l.shown = t;
        l.align = CellLook::Align::Left;
        // Only the name cell of a tax-marked row is flagged to be drawn whole.
        l.whole = col == seqcol::Name && g.cell(seqcol::Marker, row) == kTaxRowMarker;
        break;
    }
    return l;
}

}  // namespace statements
