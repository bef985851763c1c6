#pragma once
// The slip-set print run: for every ticked document kind one slip of 5 rows (PRINTA4) or 7 rows
// (PRINT7), two slips to an A4 page parted by cut marks, or one slip to a page in A5 mode
// ("[A5縦]=" or "[A5横]=" is "1") or while the "Ａ5用紙" box is ticked. A slip with more rows
// than one slip holds continues on further slips group by group. The PP_ twins record the same
// pages into the main window's page store.
#include "platform/canvas.h"
#include "print/slipset/slipset_state.h"

class TPrintPreview;

namespace slipset {

// The run's geometry and read-once values for a printable page of width × height pixels
// (A5 mode: the page holds one slip of 2033 logical rows). rows: 5 or 7.
SlipSetRun prepareRun(const SlipSetInput& in, int rows, bool a5Mode, int width, int height);

// Draws every page of the run on the target (nextPage() between pages). `run` is the state
// prepareRun made; it is used up.
void drawRun(SlipSetRun& run, PageTarget& target);

// One slip of the run at the current Y_ORIGIN: the blocks, then the marks of the slip.
void drawSlip(SlipSetRun& run, Canvas& c);
// Punch mark and (upper slip outside the A5 box) cut marks.
void drawMarks(const SlipSetRun& run, Canvas& c);
// Kind advance and stop test after a slip; true when the run stops.
bool advanceKind(SlipSetRun& run);

// "[A5縦]=" or "[A5横]=" is "1".
bool isA5Mode(const PrintSettings& s);

}  // namespace slipset

// The printer routines: colour switched on where the printer can, the orientation preset, the
// remembered choice of the mode (PRINT24.ixi, A5 mode PRINT7.ixi), the printer set-up dialog
// (Cancel: nothing printed, nothing written, *PRN_CANCEL unchanged), the choice file rewritten,
// *PRN_CANCEL cleared, the pages printed. The hourglass stays for the caller to take away. A
// failure aborts the job, restores the cursor and is reported. true when the pages were sent.
bool PRINTA4(const SlipSetInput& in, bool* PRN_CANCEL = nullptr);
bool PRINT7(const SlipSetInput& in, bool* PRN_CANCEL = nullptr);

// The preview twins: the same without the colour switch; the pages are recorded into PP1
// (a Cancel or a failure leaves the earlier pages, or an ended store, ready for the next run).
bool PP_PRINTA4(const SlipSetInput& in, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
bool PP_PRINT7(const SlipSetInput& in, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
