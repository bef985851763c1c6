#pragma once
// 顧客履歴 without its window: the lines of one customer newest first, how they fill the
// grid SGR, the fitting of its number column and the line a copy hands to the slip.
// Nothing here includes a widget header.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "admin/history_sql.h"

#include "platform/string_grid.h"
#include "store/database.h"

namespace history {

inline const QString kTag = QStringLiteral("RIREKI");
inline const QString kCaption = QStringLiteral("顧客履歴");
inline const QString kGeometryFile = QStringLiteral("RIREKI.ixi");

// Columns of SGR.
enum Column {
    colNo = 0, colDate = 1, colNum = 2, colHinmei = 3, colSunpou = 4, colSuuryou = 5, colTani = 6,
    colTanka = 7, colGentan = 8, colKingaku = 9, colGenka = 10, colSpare = 11,
};
constexpr int kColumns = 12;
constexpr int kNumberWidth = 25;  // column 0 before a load fits it
constexpr int kRowHeight = 20;
constexpr int kGridWidth = 979;
constexpr int kGridHeight = 191;

// Titles: "№", "請求日", "請求№", then the slip grid's titles of columns 2, 4, 5 .. 10, and an
// empty one. `slipTitles` is the title row of SG1 (12 cells).
QStringList columnTitles(const QStringList& slipTitles);
QList<int> columnWidths();
// Title of column 4: "顧客名" for the sundry customer, else the slip grid's 形状・寸法 title.
QString sunpouTitle(const QString& code, const QString& slipSunpouTitle);

// The history query of a customer code with its bound value; nullopt for a code that is no
// whole number. The sundry customer's lines carry the customer name of their own slip.
struct Query {
    QString sql;
    QVariantList params;
};
std::optional<Query> historyQuery(const QString& code);

// The lines of one customer as the grid shows them, held compactly: each stored value once,
// a line as indexes to them, the cells made only when the grid reads them (when painted).
class HistoryRows : public GridRowSource {
public:
    // Reads the rows of `st` (the columns of historyQuery, in its order) until the end or the
    // first date that is no day number. Returns the last step's result: SQLITE_DONE when
    // every row was read, SQLITE_ROW when a date stopped it, an error code otherwise.
    int read(sqlite3_stmt* st, bool sundry);
    int size() const { return size_; }
    // Grid row r (from 1) shows line r − 1; rows below the last line are empty.
    QString sourceCell(int col, int row) const override;

private:
    struct Line {
        qint32 day;
        qint32 cells[9];  // 請求№, 品名, 形状・寸法 or 顧客名, 数量, 単位, 単価, 原単価, 金額, 原価計 (ValuePool::cell)
    };
    // The lines in blocks of a fixed size: a long history never moves what it has read.
    static constexpr int kBlockBits = 13;
    const Line& line(int i) const { return blocks_[size_t(i) >> kBlockBits][size_t(i) & ((1u << kBlockBits) - 1)]; }
    std::vector<std::unique_ptr<Line[]>> blocks_;
    int size_ = 0;
    sidesql::ValuePool values_;
};

// KOKYAKU_RIREKI: fills the grid with the customer's lines, read straight from the database
// into a HistoryRows the grid reads its cells from. An empty code: "顧客コードがありません。",
// false. A failed query leaves the grid empty (the gateway said "SQL Error(001)"), true. A
// row that cannot be shown: "Error(401)", false. `slipSunpouTitle` is SG1's column-4 title;
// `textWidth` measures text in the grid's font.
bool KOKYAKU_RIREKI(store::Database& db, StringGrid& grid, const QString& code, const QString& slipSunpouTitle,
                    const std::function<int(const QString&)>& textWidth);

// Column 0 back to 25 (column 3 gets back what column 0 had above that), then widened to the
// last row's number plus 6 when that is more, column 3 giving up the same amount.
void fitNumberColumn(StringGrid& grid, const std::function<int(const QString&)>& textWidth);

// The cells a copy puts into the slip row: 品名, 形状・寸法, 単位, 単価, 原単価.
struct SlipLine {
    QString hinmei, sunpou, tani, tanka, gentan;
    bool operator==(const SlipLine&) const = default;
};
// The line of a history row; nullopt for an empty row (column 1 empty) or the title.
std::optional<SlipLine> lineAt(const StringGrid& grid, int row);
// The slip number of a history row; nullopt when column 2 is empty or no number.
std::optional<qint64> slipNumberAt(const StringGrid& grid, int row, int column = colNum);

// Rows for the height: (height / (row height + 1)) + `extra`.
int rowsForHeight(int height, int rowHeight, int extra);

}  // namespace history
