#pragma once
// How a cell of the payment grid is painted, decided without pixels: background, text colour,
// alignment and the text as drawn.
#include <QColor>
#include <QString>

class StringGrid;

namespace receivables {

struct PaymentCellLook {
    enum Kind { Center, Right, Left };
    Kind kind = Center;
    QColor background;
    QColor textColor;
    QString text;
    bool unreadable = false;  // an amount cell whose text is not a number: it is emptied
};

// Fixed colour of the title row and the number column.
inline const QColor kPaymentFixedColour{128, 128, 255};

PaymentCellLook paymentCellLook(const StringGrid& g, int col, int row, bool current);

}  // namespace receivables
