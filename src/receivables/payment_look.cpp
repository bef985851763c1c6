/*
 * Decides how a payment grid cell is painted. Fixed cells get the title colours or a light cyan,
 * and data cells alternate by row or turn aqua when current. Amount cells below the title row are
 * comma-formatted, right-aligned and recoloured.
 */
#include "receivables/payment_look.h"

#include "controls/grid_painters.h"
#include "platform/string_grid.h"
#include "receivables/payment_store.h"

namespace receivables {

PaymentCellLook paymentCellLook(const StringGrid& g, int col, int row, bool current) {
    PaymentCellLook look;
    const QString& text = g.cell(col, row);
    const bool fixed = row < g.FixedRows() || col < g.FixedCols();
    look.text = text;
    if (fixed) {
        // Row 0 and column 0 take kPaymentFixedColour with white text. Other fixed cells take
        // light cyan with black text.
        const bool titleOrNumber = row == 0 || col == 0;
        look.background = titleOrNumber ? kPaymentFixedColour : QColor(210, 255, 255);
        look.textColor = titleOrNumber ? gridcolors::clWhite : gridcolors::clBlack;
    } else {
        look.background = current ? gridcolors::clAqua : (row % 2 == 0 ? QColor(240, 240, 255) : gridcolors::clWhite);
        look.textColor = gridcolors::clBlack;
        look.kind = (col == ncol::Name || col == ncol::Note) ? PaymentCellLook::Left : PaymentCellLook::Center;
    }
    // This also covers fixed rows below the title row. STR_COMMA's failure flag marks the cell
    // unreadable.
    if (col == ncol::Amount && row > 0) {
        bool ok = true;
        look.text = STR_COMMA(text, 3, &ok);
        look.unreadable = !ok;
        look.kind = PaymentCellLook::Right;
        look.textColor = MigiyoseColor(look.text, look.textColor);
    }
    return look;
}

}  // namespace receivables
