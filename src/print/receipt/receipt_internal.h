#pragma once
// Pieces shared by the two receipt layouts and their routines.
#include <QDate>
#include <QImage>
#include <QString>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/receipt/receipt.h"

namespace receipt::detail {

// "1" test of a setting.
bool on(const PrintSettings& s, const QString& key);

// The three fills of a receipt frame.
enum class Fill { White, Bitmap, Cross };

// Draws the rounded frame from device (x1, y1) to (x2, y2) with the canvas pen, filled with the
// bitmap tiled (white when it cannot be loaded), a diagonal cross hatch in `hatchColor` with the
// paper showing through, or white. Afterwards the brush is white: solid, except after the cross
// hatch, where texts are then drawn without background.
void fillFrame(Canvas& c, int x1, int y1, int x2, int y2, int radius, Fill fill, const QString& bitmapPath,
               int hatchColor);

// Lowers the font one point at a time while the text is wider than limitPx (down to 2 points).
void shrinkToFit(Canvas& c, const QString& t, int limitPx);

// Device width a breakdown figure ending at device x rightPx may take beside its caption, which
// ends at device x captionEndPx: up to 20 units from the caption, so that a figure of many
// digits never covers it.
int figureRoom(int captionEndPx, int rightPx, long double fx);

// The confirmation before a receipt; false unless answered with the first button.
bool confirm(const QString& title, const ReceiptPrintData& d, bool preview);

// Asks for the proviso and keeps the answer in d.TADASIGAKI; repaints the grid.
void takeProviso(ReceiptPrintData& d);

// Date texts: "gg" (era name), "e" (year of the era).
QString eraName(const QDate& d);
QString eraYear(const QDate& d);

}  // namespace receipt::detail
