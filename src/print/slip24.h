#pragma once
// The 24-row slip: for every group of 24 lines of the slip grid one A4 portrait page per ticked
// document kind, with the blocks of SlipBlocks around a table of 24 rows and the page's own
// totals in the slip's tax mode.
#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_print_data.h"

class TPrintPreview;

// Draws every page of the slip on the target (nextPage() between pages). `scale` maps the
// logical A4 page onto the target's printable area. Throws on a grid cell that is not a number.
void DrawSlip24(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target);

// Prints the slip on the printer: colour switch, portrait, the remembered choice of
// PRINT24.ixi, the printer set-up dialog (Cancel: nothing printed, nothing written), the choice
// file rewritten, then the pages. A failure aborts the job, restores the cursor and is
// reported. true when the pages were sent.
bool PRINT24(const SlipPrintData& data);

// The preview twin: the same preamble without the colour switch (a failed write of the choice
// file is ignored), the hourglass once the dialog is confirmed, and the pages recorded into
// PP1. *PRN_CANCEL is cleared as soon as the dialog is confirmed. true when the pages were
// recorded; false on Cancel or failure (PP1 stays usable).
bool PP_PRINT24(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
