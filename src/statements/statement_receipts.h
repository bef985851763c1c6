#pragma once
// Receipts for the amount a statement bills: the receipt with its copy drawn by the receipt
// layout of the slip window with the statement's values, and the 領収 button's commands.
#include <QString>

#include "print/receipt/receipt.h"

class TPrintPreview;

namespace statements {

class StatementCore;

// The amount line's number: the value text with thousands separators in its whole part only
// ("1234567" → "1,234,567", "-123456" → "-123,456", "1234.5" → "1,234.5").
QString receiptAmount(const QString& valueText);
// A breakdown figure: the value text's whole part (toward zero) with separators; "" when the
// text is not a number.
QString breakdownFigure(const QString& valueText);

// The receipt's values from the statement: addressee, amount, breakdown, number (reserved in
// one immediate transaction by a print, read by a preview), date, proviso and the A5 box.
ReceiptPrintData statementReceiptData(StatementCore& c, bool preview, bool A5, const QString& TADASIGAKI);

}  // namespace statements
