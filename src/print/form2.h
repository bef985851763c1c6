#pragma once
// Form No. 2 (様式２号): the slip as one continuous table over as many A4 portrait pages as it
// needs, 23 lines on the first page of a document kind and 29 on every further page, closed
// by one to three total lines of the whole slip; the whole run once for each ticked kind among
// 納品書, 請求書, 受領書 and 伝票控. Lines may be grouped by their category (column 1), each
// group closed by a subtotal line ("計").
//
// The lines come from the grid passed in (the slip grid, or its copy with subtotal lines);
// everything else (header fields, kinds, tax mode, totals of the last recalculation) from the
// SlipPrintData of the main window. The grid's own rows in SlipPrintData::SG1 are not read.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_print_data.h"

class StringGrid;
class TPrintPreview;

// Grid rows as the layouts read them: rows[r] holds the cells of grid row r (row 0 the titles).
using GridRows = QList<QStringList>;

namespace form2 {

// The last used row by the row-line rule: the last row whose row line holds no run of eleven
// commas; 0 when none (the grid operation SG_KARA on rows).
int lastLine(const GridRows& rows);
// The last row with any filled cell in columns 1 and up; 0 when none (END_GYO on rows).
int lastFilledRow(const GridRows& rows);
// Number of total lines: 1 for a 非課税 slip, else 3.
int totalLines(const SlipPrintData& data);
// Page total of one kind: 1 when lastFilledRow + total lines ≤ 23, else 1 + the pages of 29
// lines the rest needs.
int pageTotal(const SlipPrintData& data, const GridRows& rows);
// Digits of the ticked kinds form No. 2 prints ("1234" at most; kinds 5 and 6 never).
QString kinds(const SlipPrintData& data);

}  // namespace form2

// RUI_CHK: true when some line (row 1 on) carries a category in column 1: a text that is not
// empty and none of "@", "\" and "#" (blanks are not trimmed).
bool RUI_CHK(const GridRows& SG1);
bool RUI_CHK(const StringGrid& SG1);

// SYOKEI_MAKE: the slip grid's rows with a subtotal line after every category group. A
// subtotal line holds "計" in column 1 and the group's sum of column 9 (a number that is not a
// number counts as 0) as plain decimal text in column 9, nothing else. Lines without category
// ("" or "@") belong to the group in progress; the first "\" or "#" line ends the grouped part
// and the lines from there on follow the last subtotal line unchanged.
GridRows SYOKEI_MAKE(const GridRows& SG1);
// Rebuilds SGD from SG1 (column count and rows) with the subtotal lines; always true.
bool SYOKEI_MAKE(const StringGrid& SG1, StringGrid& SGD);

// Draws every page of form No. 2 for the grid on the target (nextPage() between pages).
// Throws on a quantity, price or amount cell that is not a number.
void DrawForm2(const SlipPrintData& data, const GridRows& grid, const printunits::PageScale& scale,
               PageTarget& target);

// PRINT_SEQ: prints form No. 2 on the printer. Portrait, the remembered choice of
// PRINT24.ixi, *PRN_CANCEL := 0, the printer set-up dialog (Cancel: *PRN_CANCEL := 1, nothing
// printed, nothing written), colour switched on where supported, PRINT24.ixi rewritten (a
// failed write is ignored), then one print job. A failure aborts the job, restores the cursor
// and is reported. true when the pages were sent.
bool PRINT_SEQ(const SlipPrintData& data, const GridRows& grid, bool* PRN_CANCEL = nullptr);
bool PRINT_SEQ(const SlipPrintData& data, const StringGrid& grid, bool* PRN_CANCEL = nullptr);

// With none of 納品書, 請求書, 受領書 and 伝票控 ticked both routines return false at once
// (no dialog, nothing written, *PRN_CANCEL kept).
//
// PP_PRINT_SEQ: the same pages recorded into PP1 after the same preamble. A failure also sets
// *PRN_CANCEL, so no preview of a broken run is shown; PP1 stays usable.
bool PP_PRINT_SEQ(const SlipPrintData& data, const GridRows& grid, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
bool PP_PRINT_SEQ(const SlipPrintData& data, const StringGrid& grid, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);
