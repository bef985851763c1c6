#pragma once
// Addressed envelopes printed from the slip window: the standard envelope, drawn on a landscape
// logical page of 4066 × 2878 units (1/14 mm) stretched onto the printer's page, and the 長形3号
// envelope, drawn in tenths of a millimetre from the printer's resolution with its printer
// choice remembered in PRINTF.ixi. Both print the slip header's addressee (YUBIN, ADD1, ADD2,
// NAME1, NAME2, KEISYOU) and the sender block of PRINT.ixi (logo, company data, colour).
//
// A window envelope (the user said yes to "窓付き封筒ですか？" because name and address are
// empty) prints no addressee and moves the sender block to the left.
#include <QString>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_print_data.h"

class TPrintPreview;

namespace envelope {

// Logical page of the standard envelope.
constexpr int kLogicalWidth = 4066;
constexpr int kLogicalHeight = 2878;

// Asks the window-envelope question when NAME1 and ADD1 are both empty; true only for yes.
bool AskWindowEnvelope(const SlipPrintData& data);

// The standard envelope's page on the canvas. `scale` maps the logical landscape page
// (kLogicalWidth × kLogicalHeight) onto the printer's page; its origin is not used.
void DrawFuutou(const SlipPrintData& data, const printunits::PageScale& scale, bool windowEnvelope, Canvas& c);

// The 長形3号 envelope's page. rx, ry: device pixels per tenth of a millimetre (dpi / 254).
void DrawFuutou3(const SlipPrintData& data, double rx, double ry, bool windowEnvelope, Canvas& c);

// Draws `text` starting at device point (x, y) widened to `targetWidth` pixels by spreading the
// gaps between its characters evenly (a character outside the basic plane counts once). A text
// of one character, or one already as wide, is drawn whole.
void SpreadText(Canvas& c, int x, int y, const QString& text, int targetWidth);

}  // namespace envelope

// The standard envelope on the printer: colour switch, the window-envelope question, landscape,
// the printer set-up dialog (Cancel: nothing printed, *PRN_CANCEL kept), *PRN_CANCEL cleared,
// one page. A failure aborts the job, restores the cursor and is reported. true when the page
// was sent.
bool FUUTOU(const SlipPrintData& data, bool* PRN_CANCEL = nullptr);

// The preview twin: the same without the colour switch, the page recorded into PP1. On a
// failure PP1 stays usable and *PRN_CANCEL is set again, so no preview of a broken run opens.
bool FUUTOU_PP(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);

// The 長形3号 envelope on the printer: colour switch, the window-envelope question, the
// remembered choice of PRINTF.ixi (printer, paper, landscape only when "1"), the set-up dialog
// (Cancel: nothing printed or written), PRINTF.ixi rewritten, *PRN_CANCEL cleared, one page.
bool FUUTOU3(const SlipPrintData& data, bool* PRN_CANCEL = nullptr);

// The preview twin; it rewrites PRINTF.ixi as the printer routine does (a failed write is
// ignored here).
bool FUUTOU3_PP(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
