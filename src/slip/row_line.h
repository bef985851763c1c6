#pragma once
// The row line: one grid row as one line of comma text, the form in which rows travel through
// the clipboard, the parts list files and older products' files. And the operations that find
// the last used row of a grid, which work on the cells' text alone.
#include <QString>
#include <QStringList>

class StringGrid;

// Cells joined by ","; a cell holding a character with a code of 32 or below, a double quote
// or a comma is enclosed in double quotes with inner quotes doubled. A list of one empty cell
// gives "\"\"" so that it reads back as one item.
QString JoinRowLine(const QStringList& cells);

// Splits comma text into all its items: blanks (codes 1 to 32) around items are skipped; a
// quoted item runs to its closing quote with "" standing for one quote; any other item runs
// to the next comma or blank, so a blank outside quotes separates items like a comma; a comma
// at the very end adds one empty item.
QStringList SplitRowLine(const QString& line);

// The row line of a grid row (all its cells, column 0 first).
QString RowLine(const StringGrid& grid, int row);
// Empties the row and fills it from column 0 with the line's items; items beyond the grid's
// columns are ignored and cells beyond the last item stay empty.
void SetRowLine(StringGrid& grid, int row, const QString& line);

// Last-used-row operations. Row 0 holds the titles and so counts as used; 0 is the answer
// for a grid without used lines.
// Last row with a non-empty cell in columns 1 to the last; 0 when none.
int SG_GYOKAZU(const StringGrid& grid);
int END_GYO(const StringGrid& grid);
// Last row whose row line holds no run of eleven commas; 0 when none.
int SG_KARA(const StringGrid& grid);
// True when columns 1 to the last of the row are all empty.
bool KARA_CHK2(const StringGrid& grid, int row);
// Whether a row counts as used by ENDHANTEI: its row line taken from the first comma on, cut
// to 20 characters, is not exactly 11 characters long.
bool RowLineUsed(const StringGrid& grid, int row);
// Sets lastGyo (the window's LAST_GYO) to the last used row, scanning from the bottom down to
// row 0, and returns whether it is above 0.
bool ENDHANTEI(const StringGrid& grid, int& lastGyo);
// As ENDHANTEI with the scan stopping at row 1: lastGyo is 0 when no line is used. Returns
// lastGyo.
int End_Hantei(const StringGrid& grid, int& lastGyo);
