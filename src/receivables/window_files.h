#pragma once
// The small files the payment and ledger windows keep in the settings folder: the geometry
// key file ("[TOP]=" … "[SG_HEIGHT]="), the binary column-width file (one little-endian 32-bit
// width per column, -1 hidden) and the binary period file (pairs of little-endian 8-byte date
// values, From then To). Every file is rewritten whole through a temporary file.
#include <QList>
#include <QRect>
#include <QString>
#include <optional>
#include <utility>

namespace receivables {

// Window and grid geometry as the geometry key file holds it.
struct WindowGeometry {
    QRect window;       // outer geometry
    int gridHeight = 0;
    int gridWidth = 0;  // written, never read
};

// `start` with the keys of the file applied, each only when present: "[TOP]=" (negative 0);
// "[WIDTH]=" above 50, at most the work-area width; "[LEFT]=" (negative 0, moved left so that
// the window ends inside the work area); "[HEIGHT]=": missing gives the work-area height,
// above 50 the value, above the work-area height that height with top 0; "[SG_HEIGHT]=" above
// 50 the grid's height, above the work-area height the work-area height less the window's.
// Finally the window is kept within the work area's size.
WindowGeometry readGeometry(const QString& folder, const QString& file, const WindowGeometry& start,
                            const QSize& workArea);
// The six keys in their order.
bool writeGeometry(const QString& folder, const QString& file, const WindowGeometry& g);

// The widths of a column-width file; nothing when the file is missing, unreadable or holds
// fewer than `count` widths.
std::optional<QList<int>> readColumnWidths(const QString& path, int count);
bool writeColumnWidths(const QString& path, const QList<int>& widths);

// The last complete pair of a period file as day numbers (whole days of the stored values);
// nothing when the file is missing or holds no complete pair.
std::optional<std::pair<qint64, qint64>> readPeriod(const QString& path);
bool writePeriod(const QString& path, qint64 from, qint64 to);

// MOTO.SET: the ledger's last customer and the first day of the year it showed (the text
// "yyyy年MM月dd日"): a little-endian 32-bit code, a 32-bit byte length and that many CP932
// bytes. Nothing when the file is missing or its length does not fit the file.
std::optional<std::pair<qint32, QString>> readLastCustomer(const QString& path);
bool writeLastCustomer(const QString& path, qint32 code, const QString& yearText);

}  // namespace receivables
