#include "admin/history_paint.h"

#include <QPainter>

#include "controls/grid_painters.h"
#include "platform/string_grid.h"

namespace sidewindow {

void paintCell(QPainter& p, const QRect& rect, StringGrid& grid, int col, int row, bool fixed, bool selected,
               const PaintStyle& style) {
    const QString text = grid.cell(col, row);
    if (fixed && row == 0) {
        p.setPen(style.titleText);
        CENTERYOSE(p, rect, text);
        return;
    }
    p.fillRect(rect, row % 2 == 0 ? kStripe : gridcolors::clWhite);
    if (selected) SelectedRowBox(p, rect);
    p.setPen(col == 0 ? style.firstColumnText : gridcolors::clBlack);
    if (style.numbers.contains(col)) {
        bool ok = true;
        const QString shown = STR_COMMA(text, style.maxDecimals, &ok);
        if (!ok) {
            // Text that is no number is not kept.
            grid.setCell(col, row, QString());
            return;
        }
        // A figure wider than its column is drawn smaller, never cut at its start (where its
        // sign and leading digits are).
        MigiyoseText(p, rect, shown);
    } else if (col == 0 || style.centred.contains(col)) {
        CenterYoseText(p, rect, text);
    } else {
        DrawTextAt(p, rect, QPoint(rect.x() + 2, rect.y() + 4), text);
    }
}

}  // namespace sidewindow
