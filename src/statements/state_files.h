#pragma once
// The statement window's files in the settings folder: SEQ.SET (the last statement, restored by
// 前回データ), SEQ2.SET (two options restored at the first activation), SEQ.ixi (geometry) and
// seq_cell.ixi (column widths). Text files are CP932 with CR LF; their readers find a value at
// the key's CP932 byte position plus the key's CP932 byte length, as existing files need.
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/geometry_file.h"

namespace statements {

inline const QString kSeqSet = QStringLiteral("SEQ.SET");
inline const QString kSeq2Set = QStringLiteral("SEQ2.SET");
inline const QString kSeqIxi = QStringLiteral("SEQ.ixi");
inline const QString kSeqCell = QStringLiteral("seq_cell.ixi");

// The keys of SEQ.SET in the order a line is matched against them (also the line order).
enum class SeqKey { Code, Month, Custom, Custom1, Custom2, Kuri, Pay, Pay1, Issue, Issue1, Year };
const QStringList& seqSetKeys();

struct SeqSetValues {
    QString code;
    int month = 0;  // 0: no month button down
    bool custom = false;
    qint64 dtp1 = 0, dtp2 = 0;
    bool kuri = false, pay = false;
    qint64 dtp5 = 0;
    bool issue = false;
    qint64 dtp6 = 0;
    QString year;  // BEGIN_TXT
};
QStringList seqSetLines(const SeqSetValues& v);

// The lines of a CP932 key file with, for each line that holds one of `keys`, the first key it
// holds (by the order of `keys`) and the value: at most 200 bytes after the key, untrimmed.
// nullopt when the file does not exist.
struct KeyedLine {
    int key = -1;
    QString value;
};
std::optional<QList<KeyedLine>> readKeyedLines(const QString& path, const QStringList& keys);

// SEQ2.SET: "[繰越]=" and "[支払日]=" lines.
QStringList seq2SetLines(bool kuri, bool pay);

// SEQ.ixi.
using SeqGeometry = geometryfile::Geometry;
QStringList seqIniLines(const SeqGeometry& g);
struct AppliedGeometry {
    QRect window;
    std::optional<int> gridHeight;
};
// The window and grid as SEQ.ixi places them, from the window's created geometry.
AppliedGeometry applySeqIni(const QString& settingsFolder, const QRect& start, const QRect& workArea);

// seq_cell.ixi: fourteen signed 32-bit little-endian widths.
const QList<int>& defaultCellWidths();
// The widths of the file (defaults past a short file's end; column 13 hidden); nullopt when
// the file does not exist.
std::optional<QList<int>> readCellWidths(const QString& settingsFolder);
bool writeCellWidths(const QString& settingsFolder, const QList<int>& widths);

}  // namespace statements
