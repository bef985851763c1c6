#pragma once
// The aggregation window's lists without the window: the sales lines of a date range (all
// customers or one), the per-person list with its person rows, the totals row and its rate,
// the item totals, the sorts of the lines, and the window's files (geometry SYUUKEI.ixi,
// period DATE2.ixi, the column-width files). No widget header is included here.
//
// Cells hold the database's text; numbers are formatted only when painted or printed.
#include <QDate>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/geometry_file.h"
#include "platform/money.h"
#include "platform/string_grid.h"

namespace store {
class Database;
}
namespace reports {
class RowCursor;
}

namespace sales {

class LineRows;

// Tag of the window's messages and of its previews.
inline const QString kTag = QStringLiteral("SYUUKEI2");
inline const QString kTotalCaption = QStringLiteral("【　総　合　計　】");

// Columns of SG1 and SGH.
namespace col {
constexpr int No = 0, Date = 1, Num = 2, Item = 3, Shape = 4, Qty = 5, Unit = 6, Price = 7, CostPrice = 8,
              Amount = 9, Cost = 10, Profit = 11, Rate = 12, Code = 13, Name = 14, Tax = 15, Person = 16;
constexpr int Count = 19;
}  // namespace col

// What the titles of the lists take from elsewhere.
struct TitleSource {
    // Titles of the slip grid's columns 0 to 11 (the main window's SG1 row 0).
    QStringList slipTitles;
    // PRINT.ixi values (empty when unset).
    QString hinmei;   // "[品名の変更]="
    QString keijo;    // "[形状]="
    QString suryo;    // "[数量]="
    QString tani;     // "[単位]="
    QString tanka;    // "[単価]="
    QString kingaku;  // "[金額]="
    bool rieki = false;  // "[利益率]=" is exactly "1"
    // Reads the PRINT.ixi values from the settings folder.
    static TitleSource read(const QString& settingsFolder, const QStringList& slipTitles);
};

// Row 0 of SG1: with `overrides` the four "[数量]=" to "[金額]=" values replace the titles of
// columns 5, 6, 7 and 9 (the set-up of a list); without them, the titles of the creation.
QStringList columnTitles(const TitleSource& t, bool overrides);
// Widths of the set-up: the shape column shown or hidden by the slip window's 形状・寸法 box.
QList<int> setUpWidths(bool sunpou);

// The list mode a text names.
enum class Mode { All, Person, Customer, LayoutOnly };
Mode modeOf(const QString& modeText);

// Set-up of SG1 for a list (the first part of URI_ITIRAN): 19 columns, fixed rows 2, the row
// count `visibleRows` + 2, rows 1 to the last cleared and numbered from row 2, the titles,
// the totals caption and the widths.
void setUpGrid(StringGrid& g, int visibleRows, const TitleSource& t, bool sunpou);

struct LoadRange {
    qint64 from = 0;  // day numbers, both included
    qint64 to = 0;
};

// How a load ended.
struct LoadResult {
    int firstLineRow = 2;  // fixed rows of the grid after the load
    int lines = 0;         // line rows written
    int persons = 0;       // person rows written
    bool ok = true;        // false after a message
};

// The load of URI_ITIRAN after the set-up: person rows (per-person list), the fixed rows,
// the lines and the totals row. Messages: "SQL Error(001)", "データの読込みができませんでした。",
// "Read Error(185)" (tag SYUUKEI2). Values are bound; a customer code that is no whole
// number lists nothing.
LoadResult loadList(store::Database* db, StringGrid& g, const QString& modeText, const LoadRange& range, bool rieki);

// The same load a part at a time, so that the window shows the first screen at once and
// answers input while the rest is read. The sales lists show their lines as they come; the
// per-person list shows once all lines are read, its person rows summed from them. The totals
// row is written when the last line is in. Dropping the fill before it has finished stops it
// (the statement is released) and leaves the lines read so far without totals.
class ListFill {
public:
    // Begins the load after the set-up of the grid. `known`: the complete lines of all
    // customers over the same range, read before in date order; a per-person list is then
    // made from them without reading again.
    ListFill(store::Database* db, StringGrid& g, const QString& modeText, const LoadRange& range, bool rieki,
             std::shared_ptr<const LineRows> known = nullptr);
    ~ListFill();
    ListFill(const ListFill&) = delete;
    ListFill& operator=(const ListFill&) = delete;

    // Reads on for about `ms` milliseconds (0 or less: to the end), or `maxLines` lines when
    // that is above 0. True once the load has ended; result() then tells how.
    bool step(int ms, int maxLines = 0);
    bool finished() const { return finished_; }
    const LoadResult& result() const { return res_; }
    Mode mode() const { return mode_; }
    const LoadRange& range() const { return range_; }
    // Lines read so far.
    int linesRead() const;
    // Once finished: the complete lines of all customers over the range in date order (the
    // sales list of all customers or the per-person list), else null.
    std::shared_ptr<const LineRows> allLines() const { return all_; }

private:
    void complete();
    void showPersons(const LineRows& lines);
    void writeTotals(const LineRows& lines);

    StringGrid& g_;
    Mode mode_;
    LoadRange range_;
    bool rieki_;
    LoadResult res_;
    bool finished_ = false;
    int shown_ = 0;  // lines the grid has been told of
    std::shared_ptr<LineRows> lines_;
    std::shared_ptr<const LineRows> all_;
    std::unique_ptr<reports::RowCursor> cursor_;
};

// The person rate: profit ÷ amount × 100 as "###.##"; empty when the profit is empty or "0"
// and when the amount is 0.
QString personRate(const QString& profit, const QString& amount);
// The rate of a pair of sums: WARIZAN of the whole parts of (amount − cost) and amount under
// 利益率, of cost and amount otherwise.
QString sumRate(const Money& amount, const Money& cost, bool rieki);
// A cell read as a money value; a text that is not a number counts 0.
Money cellMoney(const QString& text);

// Trim2: full-width spaces off both ends, then characters up to code 32 off both ends.
QString Trim2(const QString& text);

// HIN_KEI: the item groups of SG1's rows from row 2 into SGH from row 2 (SGH's rows 0 and 1
// are the caller's). A group is keyed by trimmed item, trimmed shape and the tax text; its row
// is its first line's row with the quantity, amount and cost replaced by the sums of its
// lines, so its profit and rate cells are those of the first line. Returns the number of
// groups; SGH is numbered from row 2 to its last row.
int HIN_KEI(const StringGrid& SG1, StringGrid& SGH);

// Whether columns 1 to the last of a row are all empty.
bool emptyRow(const StringGrid& g, int row);

// The sorts of the popup menu, on the line rows (fixed rows stay). Column 0 is renumbered.
enum class SortKind { Item, Code, Date };
void sortLines(StringGrid& g, SortKind kind);

// ---- files -----------------------------------------------------------------------------

// A column-width file: one little-endian 32-bit width per column, column 0 first. nullopt
// when the file is missing or unreadable.
std::optional<QList<int>> readWidthFile(const QString& folder, const QString& name);
// The widths of the item totals from their file: columns 1, 2, 7, 8, 11, 13, 14 and above 15
// hidden, column 0 35, a width below 30 gives 100, a width from 30 up only when it is at most
// half of `gridWidth` (else the column keeps `current`).
QList<int> itemWidthsFromFile(const QList<int>& stored, const QList<int>& current, int gridWidth);
// Remembered widths as text: each width followed by a tab.
QString widthsText(const StringGrid& g);
void applyWidthsText(StringGrid& g, const QString& text);

// DATE2.ixi: pairs of 8-byte date values (From, To); the last complete pair counts.
std::optional<std::pair<QDate, QDate>> readPeriod(const QString& folder);
bool writePeriod(const QString& folder, const QDate& from, const QDate& to);

using Geometry = geometryfile::Geometry;
// The window's place after SYUUKEI.ixi (its order and limits); without the file the
// whole work area. `frameExtra` is caption height + 2 × frame, which SG_HEIGHT must leave.
Geometry readGeometry(const QString& folder, const Geometry& start, const QSize& workArea, int frameExtra);
bool writeGeometry(const QString& folder, const Geometry& g);

}  // namespace sales
