#pragma once
// The cells of the parts grid SG2 without the window: the rate of a row, the row commands of
// the grid's menus (insert, delete, paste, sort, delete all, delete from a row), the column
// widths file, and a part copied into or taken from the slip grid. A list never grows past
// 301 rows: what would push a row beyond it is refused.
#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

class StringGrid;

namespace partsgrid {

constexpr int kCols = 12;
constexpr int kStartRows = 31;
// The columns a part carries into the slip and back: 品名, 形状・寸法, 単位, 単価, 原単価.
constexpr int kCarried[5] = {2, 4, 6, 7, 8};

// A number as the rate needs it: digits, one optional leading "-", at most one "."; at least
// one digit. A lone "-" or "." is not a number.
bool isNumber(const QString& text);
// 原単価 ÷ 単価 × 100 cut after one decimal, or "" whenever it cannot be computed (either is
// not a number, 単価 is 0, the rate lies below 0.09 or above 999.9).
QString rateOf(const QString& tanka, const QString& gentan);
// Column 11 of the row recomputed from columns 7 and 8.
void SG2_GENKARITU(StringGrid& g, int row);

// 金額 (column 9) = 数量 × 単価 and 原価計 (column 10) = 数量 × 原単価, each cut to a whole
// number, or empty when a factor is not a number; then the rate. A unit price of 0 only
// leaves the rate empty: the typed cells and the products stay.
void SG2_KEISAN(StringGrid& g, int row);

// Whether an empty row inserted at `row` keeps every used row within 301.
bool canInsert(const StringGrid& g, int row);

// 行挿入: an empty row at `row`, rows numbered again. False (nothing done) past 301 rows.
bool insertRow(StringGrid& g, int row);
// 行削除: the last row is emptied; any other row is removed, the grid keeping 31 rows at least.
void deleteRow(StringGrid& g, int row);
// 行貼り付け: the row takes the comma text, numbered and its rate recomputed. False past 301.
bool pasteRow(StringGrid& g, int row, const QString& line);
// 部品ソート: rows ordered by 品名 (case-insensitive, empty names first), rows without 品名 and
// 形状・寸法 removed, the row count kept, rows numbered again.
void sortByName(StringGrid& g);
// 全行一括削除 and 現在行以下を一括削除: rows emptied, numbers kept.
void emptyAll(StringGrid& g);
void emptyFrom(StringGrid& g, int row);

// The parts grid's column widths by file: SEL_WIDTH3.ixi in the settings folder.
bool saveWidths(const QString& settingsFolder, const StringGrid& g);
// The same with the widths by column, column 0 first.
bool saveWidths(const QString& settingsFolder, const QList<int>& widths);
// False when the file is missing; otherwise the widths it holds are set.
bool loadWidths(const QString& settingsFolder, StringGrid& g);
// The parts grid's default widths by 形状・寸法, 率 included; the slip window's reset sets
// columns 0 to 8 from them.
QList<int> defaultWidths(bool sunpou);

// A part copied into the slip grid (double click, Enter, Space): row 1 when it is the current
// row and empty in columns 2 to 8, else an empty row inserted at the current row. Returns
// the slip row that took the part.
int copyToSlip(StringGrid& slip, const QStringList& part, const std::function<void(int)>& insertRow);
// A slip line dropped on the parts grid at `row`: an empty row inserted there takes the
// carried columns and its rate. -1 (nothing done) for the title row or past 301 rows.
int dropSlipLine(StringGrid& g, int row, const QStringList& slipCells);

}  // namespace partsgrid
