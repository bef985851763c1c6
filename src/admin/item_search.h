#pragma once
// 品名検索 without its window: the search key, the folding of stored item names, the search
// over every stored slip line and how the results fill the grid SGS, and the call-up of a
// found line's slip. The search text never reaches SQL: every stored line is read once per
// search and compared in memory with the folded key. Nothing here includes a widget header.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/string_grid.h"
#include "slip/slip_data.h"
#include "store/database.h"

namespace itemsearch {

inline const QString kTag = QStringLiteral("KENSAKU");
inline const QString kCaption = QStringLiteral("品名検索");
inline const QString kGeometryFile = QStringLiteral("KENSAKU.ixi");
inline const QString kHint = QStringLiteral("右クリックでサブメニュー表示");

enum Column { colNo = 0, colDate = 1, colHinmei = 2, colSunpou = 3, colTani = 4, colTanka = 5, colGentan = 6, colNum = 7 };
constexpr int kColumns = 8;
constexpr int kGridWidth = 862;
constexpr int kGridHeight = 191;
constexpr int kWidthPadding = 27;

// "№", "日付", the slip grid's titles of columns 2 and 4, "単位", "単価", "原単価", "請求№".
QStringList columnTitles(const QStringList& slipTitles);
// 30, 80, the slip grid's widths of columns 2 and 4, 35, 70, 70, 70.
QList<int> columnWidths(int slipHinmeiWidth, int slipSunpouWidth);

// The folded form both sides of the comparison take: hiragana to katakana, full-width to
// half-width (ZEN_to_HANKAKU, character by character, so without its 255-byte cut), every
// half-width and full-width blank removed, upper case.
QString fold(const QString& text);
// The search key of the editor's text (its selection when something is selected).
inline QString searchKey(const QString& text) { return fold(text); }

// One found line, with the cells of columns 1 to 7 as the grid shows them.
struct Hit {
    qint64 sdate = 0;
    QByteArray hinmeiKey;  // the stored item name, the second sort key (byte order, as SQLite sorts)
    QStringList cells;     // 日付, 品名, 形状・寸法, 単位, 単価, 原単価, 請求№
};

struct Result {
    bool failed = false;   // the query failed ("SQL Error(001)" was shown)
    QString badDate;       // a stored date that is no day number stopped the search
    std::vector<Hit> hits;  // newest date first, then by item name
    qint64 scanned = 0;    // lines read
};

// Every stored line whose folded item name (followed by its shape text when `withSunpou`)
// contains the folded key. An empty key finds nothing. Each distinct stored text is folded
// once per search.
Result search(store::Database& db, const QString& key, bool withSunpou);

// QHINMEI_KENSAKU after the key was read: empties every data row and renumbers them, runs the
// search, writes the hits from row 1 (the grid grows as needed), sets the widths of columns
// 2 and 3 and makes row 1 current. Returns the number of hits, -1 when the query failed.
// A stored date that is no day number shows "日付を読み取れませんでした。(" + the text + ")"
// and the lines found before it are shown.
int QHINMEI_KENSAKU(store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
                    int slipHinmeiWidth, int slipSunpouWidth);
// The grid's width after a search: its eight columns together plus 27.
int resultGridWidth(const StringGrid& grid);

// 請求№呼び出し: "現在のデータはクリアされます。\r\r読込みますか？"; after はい(Y) the slip is blanked
// without a question and the slip of that number loaded with its lines, or
// "請求№ [ n ] は見つかりませんでした。" leaves the blank slip. No offer to save the slip on
// screen: the question says that it is cleared. True when the slip is shown.
bool MenuItem8Click(slip::SlipContext& c, qint64 number);

}  // namespace itemsearch
