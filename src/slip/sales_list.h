#pragma once
// The sales slip list (売上一覧) without its window: the list query and how its rows fill the
// grid SGG, the fitting of rows to the window, the geometry file URIAGE.ixi, the name-2
// switch of PRINT.ixi and the call-up of a listed slip into the slip window.
//
// Nothing here includes a widget header; the window (sales_list_window.h) holds the
// controls, measures text and calls these functions.
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "platform/string_grid.h"
#include "slip/slip_data.h"
#include "store/gateway.h"

namespace saleslist {

// Tag of the window's messages and file of its geometry.
inline const QString kTag = QStringLiteral("URIAGE");
inline const QString kGeometryFile = QStringLiteral("URIAGE.ixi");

// Columns of SGG.
enum Column {
    colNo = 0,      // "№": row number
    colDate = 1,    // "請求日"
    colNum = 2,     // "請求№"
    colName = 3,    // "顧　　　客　　　名"
    colAddr = 4,    // "住　　　　　所" or "顧　客　名　２"
    colAmount = 5,  // "金　額"
    colOldNum = 6,  // "旧№"
    colSpare = 7,   // hidden, holds nothing
};
constexpr int kColumns = 8;
constexpr int kCreateRows = 11;      // rows at creation: the title and 10 numbered rows
constexpr int kLoadRows = 28;        // rows a load starts from
constexpr int kAddRows = 10;         // rows a fit adds when the grid is short
constexpr int kNameSpan = 413;       // columns 0, 2 and 3 share this width
constexpr int kMinNumWidth = 48;     // "請求№" is never narrower
constexpr int kOldNumWidth = 80;     // "旧№" when shown
constexpr int kWidthPadding = 12;    // added to the widest text of columns 0 and 2

// Column titles; column 4 shows the second name when `name2` is on.
QString addressTitle(bool name2);
QStringList columnTitles(bool name2);
// Widths at creation (columns 0 and 2 are 0 until the first load).
QList<int> creationWidths(bool oldNumHidden);

// "[JUSYOTOKOKYAKU2]=" of PRINT.ixi in the settings folder: "1" lists the second name in
// place of the address.
bool readName2Switch(const QString& settingsFolder);

// The list query with its bound values. In customer mode only the slips of that customer
// code are listed; a code that is no whole number lists nothing (nullopt: no query at all).
struct Query {
    QString sql;
    QVariantList params;
};
std::optional<Query> listQuery(bool customerMode, const QString& customerCode);
// The same statement without its ORDER BY: the list sorts its compact rows itself, in the
// order the ORDER BY gives.
std::optional<Query> scanQuery(bool customerMode, const QString& customerCode);

// Cell texts: the stored day number as "yyyy/mm/dd"; the stored total rounded to a whole
// number (half away from zero), empty for 0. A text that is no number stays as stored.
QString dateCell(const QString& stored);
QString amountCell(const QString& stored);

// How a load went.
enum class LoadStatus {
    Rows,    // slips listed
    Empty,   // nothing to list
    Failed,  // the query failed or something went wrong: "Error(301)" was shown
};

struct LoadOptions {
    bool name2 = false;         // column 4 from name2
    bool customerMode = false;  // only the slips of `customerCode`
    QString customerCode;       // the slip window's code box as it is now
};

// QDATA_ITIRAN on the grid: title of column 4, the grid emptied to 28 rows, the query, one
// row per slip in query order (newest date first, the higher number first within a day),
// `fit` run when nothing was listed, every row below the title numbered, and the widths of
// columns 0, 2 and 3 taken from `textWidth` (the grid's text measure). A failed query shows
// the gateway's "SQL Error(001)" and then "Error(301)"; the grid keeps what was filled.
// The slips' rows are the grid's row source (sales_rows.h): compact rows read once, each
// cell formatted when it is read; only the longest numbers are measured for the widths.
LoadStatus QDATA_ITIRAN(store::SqlGateway& gw, StringGrid& grid, const LoadOptions& options,
                        const std::function<void()>& fit, const std::function<int(const QString&)>& textWidth);

// Numbers every row below the title in column 0.
void numberRows(StringGrid& grid);
// Widths of columns 0 and 2 fitted to their widest text (+12, column 2 at least 48) and
// column 3 given what is left of 413.
void fitNumberColumns(StringGrid& grid, const std::function<int(const QString&)>& textWidth);

// FRESIZE arithmetic: whole rows of (row height + 1) with the grid's border of 2 in the client
// height, the grid height that shows exactly them, and whether the grid is short (10 rows are
// then added).
struct RowFit {
    int rows = 0;
    int gridHeight = 2;
    bool addRows = false;
};
RowFit fitRows(int clientHeight, int rowHeight, int rowCount);

// The width the grid needs to show every shown column: each width + 1, the vertical scroll
// bar and 2 for the border.
int fittedGridWidth(const StringGrid& grid, int scrollBarWidth);

// The slip number in column 2 of `row`; nullopt for an empty row or the title.
std::optional<qint64> slipNumberAt(const StringGrid& grid, int row);

// Call-up of a listed slip into the slip window: the offer to save the shown slip first
// (slip::callUpSlip), then the slip with its lines. A slip deleted since the list was loaded
// leaves a blank slip and no message. True when the slip is shown.
bool callUpListedSlip(slip::SlipContext& c, qint64 number);

// ---- geometry file --------------------------------------------------------------------

struct Geometry {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int sgWidth = 979;
    int sgHeight = 191;
    bool oldNumHidden = false;
    bool operator==(const Geometry&) const = default;
};

// The creation geometry: `g` as the window starts, then the lines of URIAGE.ixi applied in
// the order TOP, WIDTH, LEFT, HEIGHT, SG_WIDTH, OLD_NUM, SG_HEIGHT, keeping the window and
// the grid inside the work area (only its size counts).
Geometry applyGeometryLines(const QStringList& lines, Geometry g, const QSize& workArea);
Geometry readGeometry(const QString& settingsFolder, const Geometry& start, const QSize& workArea);

// The lines URIAGE.ixi holds for `g`: the six values, then "[OLD_NUM]=1" only while the
// old-number column is hidden.
QList<QPair<QString, QString>> geometryEntries(const Geometry& g);
// Whether the file's lines hold other values than `g` (a missing key differs).
bool geometryDiffers(const QStringList& fileLines, const Geometry& g);
// URIAGE_INI_WRITE: rewrites the file whole when it differs from `g`. Written: true when the
// file was rewritten; false when it already held these values or could not be written
// (`ok` tells which).
bool URIAGE_INI_WRITE(const QString& settingsFolder, const Geometry& g, bool* ok = nullptr);

}  // namespace saleslist
