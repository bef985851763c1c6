#pragma once
// Whole-row work on a slip grid's cells: inserting and deleting rows, pasting a row line, the
// non-taxable mark, indenting item names, numbering them, and copying a dropped part into
// the slip. Only cells are touched here (no widgets); the slip grid widget wraps these with
// its editors, the edit mark and the recalculation.
#include <QString>
#include <QStringList>

class StringGrid;

namespace sliprows {

// The drag formats: a part dragged from the parts grid, and a slip row dragged out of the
// slip grid. Both carry one row line (UTF-8).
inline constexpr const char* kPartRowMime = "application/x-zepharo-part-row";
inline constexpr const char* kSlipRowMime = "application/x-zepharo-slip-row";

// The category marks that mean "no category".
bool IsMark(const QString& rui);       // "@", "\" or "#"
bool IsStopMark(const QString& rui);   // "@" or "\": numbering stops after this row

// Column 0 of rows `from` to the last := the row index.
void NumberRows(StringGrid& grid, int from);

// An empty row inserted at `row`: later rows move down one and every row from `row` on is
// numbered with its index. The current cell keeps its index, so it lands on the new row.
void InsertRow(StringGrid& grid, int row);

// The row removed: rows below move up one; a grid of fewer than 32 rows keeps (or regains)
// 31 rows, a longer one loses one row; every row from `row` on is numbered with its index.
void DeleteRow(StringGrid& grid, int row);

// Empties the row and fills it from column 0 with the items of the row line (items beyond
// the twelfth ignored, missing ones left empty); column 0 := the row index.
void PasteRowLine(StringGrid& grid, int row, const QString& line);

// The non-taxable mark of column 3: removed when set; set to "1" when the row has an amount
// (column 9); otherwise left empty. Returns whether the cell changed.
bool ToggleHikazei(StringGrid& grid, int row);

// One full-width blank put in front of 品名 (column 2) of every row from `lastRow` up to row 1
// whose category (column 1) is empty or blanks only, empty rows included. Returns whether
// anything changed.
bool Indent(StringGrid& grid, int lastRow);
// One leading full-width blank removed from those rows' 品名, keeping at most the next 200
// bytes. Returns whether anything changed.
bool Unindent(StringGrid& grid, int lastRow);

// Automatic numbering of the item names (番号付け). Categories and names are trimmed, an
// earlier number of up to four bytes before "．" is removed, full-width marks become
// half-width; then each named row gets its category, or a running number when the slip has no
// categories, and "．" in front of its name. "#" rows are passed over; the walk ends after
// the first "@" or "\" row. Returns whether anything changed.
bool Numbering(StringGrid& grid);

// A dropped part copied into the slip at drop row `row`: with `insMode` an empty row is
// inserted at `row` and filled; otherwise the row after it is filled, after adding a row at
// the end (drop on the last row) or inserting an empty one (when that row is not empty).
// Columns 2, 4, 6, 7 and 8 come from the part's cells; the target's other cells stay.
// Returns the target row, or -1 when `row` is not a data row.
int DropPart(StringGrid& grid, const QStringList& partCells, int row, bool insMode);

}  // namespace sliprows

// An empty row inserted into any grid at `index` (form No. 2's subtotal rows): later rows move
// down one as they are, row numbers untouched.
void SG_INS(StringGrid& grid, int index);
