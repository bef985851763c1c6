#pragma once
// The lower half of one slip of a slip set: the lead sentence, the detail table with its totals
// frame, the detail rows, the totals, the bank transfer block and (7-row slips) the order note.
//
// Each function draws one block of the slip being drawn (kind, row group, origin and scale
// from the run state) on the page canvas. The blocks rely on the canvas state the block before
// them left (face, size, colour, pen), so the run calls them in this order for every slip:
//
//   DrawLeadSentence   after the issuer's company block
//   DrawDetailTable    frame, rules, column captions, totals captions and boxes
//   DrawDetailRows     the rows of the group; sets SLIP_SUM, SLIP_SUM_KAZEI,
//                      SLIP_SUM_GENKA_KAZEI and END_ROW of the run
//   DrawTotals         the totals of the rows just drawn (reads the sums)
//   DrawBankBlock      bank accounts on invoices and slip copies
//   DrawOrderNote      7-row slips only (does nothing on 5-row slips); before the marks
#include "platform/canvas.h"
#include "print/slipset/slipset_state.h"

namespace slipset {

// Lead sentence of the kind at (300, 770); always leaves the fixed face at 9 points.
void DrawLeadSentence(const SlipSetRun& run, Canvas& c);

// Table frame, row and column rules, column captions, totals captions and boxes, and the
// stamp boxes of the 5-row slip. Expects the frame pen (solid, FRAME_WIDTH, KIND_COLOUR);
// leaves the data colour at 11 points.
void DrawDetailTable(const SlipSetRun& run, Canvas& c);

// The rows of the group from GROUP_ROW: item name, shape, quantity, unit, prices and amounts
// by kind. Clears and fills the three slip sums and sets END_ROW, which it also returns.
int DrawDetailRows(SlipSetRun& run, Canvas& c);

// Dotted box (5-row slips) and the totals of the slip sums by tax mode, sign and kind.
void DrawTotals(const SlipSetRun& run, Canvas& c);

// Bank transfer lines on kinds 2 and 4; on every kind it sets 9 points and the kind colour.
void DrawBankBlock(const SlipSetRun& run, Canvas& c);

// 7-row slips: the order note of HATTYU.ixi on purchase orders at (250, 1820).
void DrawOrderNote(const SlipSetRun& run, Canvas& c);

// --- pieces the blocks are made of, open for tests ---

// The three totals texts of a slip ("" where nothing prints) and whether any prints.
struct TotalsTexts {
    bool print = false;
    bool single = false;  // 非課税: only `third`, in the place of the one total
    QString first;
    QString second;
    QString third;
};
TotalsTexts totalsTexts(const SlipSetRun& run);

}  // namespace slipset
