#pragma once
// The 36-row slip: the 24-row slip with a denser body, 36 lines of 80 units on each A4
// portrait page in the same body frame; for every group of 36 lines one page per ticked
// document kind. Both routines first ask the user to confirm the slip's tax mode.
#include <QString>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_print_data.h"

class TPrintPreview;

// Draws every page of the slip on the target (nextPage() between pages). `scale` maps the
// logical A4 page onto the target's printable area. Throws on a grid cell that is not a number.
void DrawSlip36(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target);

// The question asked before printing, by the slip's tax mode:
// "非課税伝票(36行)を印刷します。", "内税伝票(36行)を印刷します。" or "伝票(36行)を印刷します。".
QString Slip36Question(const SlipPrintData& data);

// Prints the slip on the printer. The question first: any answer but yes ends the routine
// silently (printer untouched, no file written, *PRN_CANCEL kept). Then colour switch,
// portrait, the remembered choice of PRINT24.ixi, the printer set-up dialog (Cancel: nothing
// printed, nothing written), the choice file rewritten (a failed write is reported),
// *PRN_CANCEL cleared, the pages. A failure aborts the job, restores the cursor and is
// reported. true when the pages were sent.
bool PRINT36(const SlipPrintData& data, bool* PRN_CANCEL = nullptr);

// The preview twin: the same question and preamble without the colour switch and without the
// hourglass (a failed write of the choice file is ignored); the pages recorded into PP1.
// *PRN_CANCEL is cleared as soon as the dialog is confirmed and set again when the run fails.
// true when the pages were recorded; false on No, Cancel or failure (PP1 stays usable).
bool PP_PRINT36(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
