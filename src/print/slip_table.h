#pragma once
// The table body the 24-row and 36-row slips share: for every group of rows of the slip grid one
// A4 portrait page per ticked document kind, the blocks of SlipBlocks around a table of rows,
// the totals frame under it and the page's own totals in the slip's tax mode. The forms differ
// in their row count and height, their row rules and how a long text is fitted.
#include <QString>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_blocks.h"
#include "print/slip_print_data.h"

class TPrintPreview;

struct SlipTableForm {
    int rows = 24;
    int rowHeight = 120;         // logical units
    int captionRowHeight = 120;  // the column captions' row
    QString marginFile;          // e.g. "24GYO_YOHAKU.ixi"
    QString marginKey;           // e.g. "[24行伝票余白調整値]="
    SlipBlocks::FitRule fit;
    bool dottedRows = false;     // rules between rows: dotted 1 pixel, else solid 2 pixels
    bool previewHourglass = false;  // the preview shows the hourglass once the dialog is confirmed
};

// Draws every page of the slip on the target (nextPage() between pages). Throws on a grid cell
// that is not a number.
void DrawSlipTable(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target,
                   const SlipTableForm& form);

// Prints the form on the printer (`preview` null) or records its pages into the preview's store.
// The printer: colour switch, portrait, the remembered choice of PRINT24.ixi, the set-up dialog
// (Cancel: nothing printed, nothing written), the choice file rewritten (a failed write is
// reported). The preview: the same without the colour switch, a failed write ignored.
// *PRN_CANCEL is cleared once the dialog is confirmed. A failure ends as printjob::FailRun ends
// it. true when the pages were sent or recorded.
bool PrintSlipTable(const SlipPrintData& data, const SlipTableForm& form, TPrintPreview* preview, bool* PRN_CANCEL);
