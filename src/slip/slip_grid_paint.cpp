// Painting of the slip grid's cells, and the emptying of number cells that cannot be read.
#include <QPainter>

#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "slip/slip_grid.h"

using namespace slipgrid;

// Title-row and number-column cells take the fixed colours and keep their text as it is. Other
// cells choose a background in this order: current cell aqua, else lime when column 3 of the row
// holds "1", else the stripe colour on even rows, else white. So row 4 with "1" in column 3 is
// lime, not striped, unless it holds the current cell.
CellLook slipgrid::LookOf(const StringGrid& grid, int col, int row, bool current, const Colors& colors,
                          int maxDecimals) {
    CellLook look;
    const QString& text = grid.cell(col, row);
    if (row < grid.FixedRows() || col < grid.FixedCols()) {
        look.kind = CellLook::Fixed;
        look.background = WinColor(colors.fixed);
        look.textColor = WinColor(colors.fixedFont);
        look.text = text;
        return look;
    }
    if (grid.cell(3, row) == QLatin1String("1"))
        look.background = gridcolors::clLime;
    else if (row % 2 == 0)
        look.background = WinColor(colors.stripe);
    else
        look.background = gridcolors::clWhite;
    if (current) look.background = gridcolors::clAqua;
    // Columns outside 0..11 get colour value 0 instead of indexing past the array.
    look.textColor = WinColor(col >= 0 && col < kColCount ? colors.text[size_t(col)] : 0);

    // ok starts true and only STR_COMMA or CenterParText can clear it, so the text columns 1, 2,
    // 3, 4 and 6 are never marked unreadable.
    bool ok = true;
    if (IsNumberCol(col)) {
        look.kind = CellLook::Right;
        look.text = STR_COMMA(text, maxDecimals, &ok);
        look.textColor = MigiyoseColor(look.text, look.textColor);
    } else if (col == 11) {
        look.kind = CellLook::Percent;
        look.text = CenterParText(text, &ok);
    } else if (col == 1 || col == 6) {
        look.kind = CellLook::Center;
        look.text = text;
    } else {
        look.kind = CellLook::Left;
        look.text = text;
    }
    look.unreadable = !ok;
    return look;
}

int slipgrid::EmptyUnreadable(StringGrid& grid, int col, int row) {
    if (!IsNumberCol(col) && col != 11) return 0;
    const QString& text = grid.cell(col, row);
    // An empty cell returns 0 before any write, so it never counts as a change.
    if (text.isEmpty() || ReadNumber(text)) return 0;
    grid.setCell(col, row, QString());
    switch (col) {
        case 5:
            grid.setCell(9, row, QString());
            grid.setCell(10, row, QString());
            break;
        case 7: grid.setCell(9, row, QString()); break;
        case 8: grid.setCell(10, row, QString()); break;
        // The rate has no derived cells and returns 2 so that the caller skips recalculation.
        case 11: return 2;
        default: break;
    }
    // Columns 9 and 10 reach here after emptying only themselves, still returning 1.
    return 1;
}

void SlipGrid::SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    const bool fixed = state & GridView::csFixed;
    // Painting also cleans the cells: once a bad cell is emptied it paints as empty, so the next
    // pass returns 0 and markEdited runs only once for that text.
    if (!fixed) {
        // Text that is not a number (pasted or read from a file) goes, with what was derived
        // from it, and the slip is recalculated.
        const int emptied = EmptyUnreadable(*SG1, col, row);
        if (emptied) {
            markEdited();
            // An emptied rate (2) marks the slip changed but queues no recalculation.
            if (emptied == 1) queueRecalc();
        }
    }
    const bool current = col == SG1->Col() && row == SG1->Row();
    const CellLook look = LookOf(*SG1, col, row, current, colors_, PaintDecimals());
    p.setBrush(look.background);
    p.setPen(look.textColor);
    switch (look.kind) {
        case CellLook::Fixed:
        // Fixed cells share the centred drawing with columns 1 and 6 and with the rate.
        case CellLook::Center: CENTERYOSE(p, rect, look.text); break;
        case CellLook::Right: MIGIYOSE(p, rect, look.text); break;
        case CellLook::Percent: CENTERYOSE(p, rect, look.text); break;
        case CellLook::Left: LEFTYOSE(p, rect, look.text); break;
    }
}
