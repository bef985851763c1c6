/*
 * Builds and parses the statement window's state files in the settings folder. SEQ.SET and
 * SEQ2.SET are written as "key=value" text lines assembled here, and read back through
 * readKeyedLines, which matches CP932-encoded keys against raw bytes. Window geometry goes through
 * the shared geometryfile reader with rules specific to this window. Column widths are a raw block
 * of 32-bit little-endian integers.
 */
#include "statements/state_files.h"

#include <QFile>
#include <QtEndian>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/geometry_file.h"
#include "store/gateway.h"

namespace statements {

namespace {
// The cap counts CP932 bytes of the value and is applied before decoding.
constexpr int kMaxValueBytes = 200;
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

// Built once; its positions match SeqKey, and seqSetLines indexes it by position.
const QStringList& seqSetKeys() {
    static const QStringList keys = {
        QStringLiteral("[code]="),     QStringLiteral("[選択月]="),   QStringLiteral("[任意日付]="),
        QStringLiteral("[任意日付_1]="), QStringLiteral("[任意日付_2]="), QStringLiteral("[繰越]="),
        QStringLiteral("[支払日]="),    QStringLiteral("[支払日_1]="),  QStringLiteral("[発行日]="),
        QStringLiteral("[発行日_1]="),  QStringLiteral("[年度]=")};
    return keys;
}

QStringList seqSetLines(const SeqSetValues& v) {
    const QStringList& k = seqSetKeys();
    // A month outside 1..12, such as 0 when no button is down, writes the key with an empty value;
    // dates are written as their integer numbers.
    return {k[0] + v.code,
            k[1] + (v.month >= 1 && v.month <= 12 ? QString::number(v.month) : QString()),
            k[2] + flag(v.custom),
            k[3] + QString::number(v.dtp1),
            k[4] + QString::number(v.dtp2),
            k[5] + flag(v.kuri),
            k[6] + flag(v.pay),
            k[7] + QString::number(v.dtp5),
            k[8] + flag(v.issue),
            k[9] + QString::number(v.dtp6),
            k[10] + v.year};
}

std::optional<QList<KeyedLine>> readKeyedLines(const QString& path, const QStringList& keys) {
    QFile f(path);
    if (!f.exists()) return std::nullopt;
    QList<KeyedLine> out;
    // A file that exists but cannot be opened gives an empty list rather than nullopt, so callers
    // can tell "no file" from "nothing read".
    if (!f.open(QIODevice::ReadOnly)) return out;
    QList<QByteArray> encoded;
    for (const QString& k : keys) encoded << cp932::encode(k);
    const QByteArray all = f.readAll();
    // CR LF, LF or CR ends a line.
    QByteArray text = all;
    // CR LF is replaced first so that it does not become two line ends.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    for (const QByteArray& line : text.split('\n')) {
        // Keys are tried in list order and the first hit ends the search; any text before the key
        // on the line is ignored.
        for (int i = 0; i < encoded.size(); ++i) {
            const qsizetype pos = line.indexOf(encoded[i]);
            if (pos < 0) continue;
            out.append({i, cp932::decode(cp932::leftBytes(line.mid(pos + encoded[i].size()), kMaxValueBytes))});
            break;
        }
    }
    return out;
}

QStringList seq2SetLines(bool kuri, bool pay) {
    return {QStringLiteral("[繰越]=") + flag(kuri), QStringLiteral("[支払日]=") + flag(pay)};
}

QStringList seqIniLines(const SeqGeometry& g) { return geometryfile::lines(g); }

AppliedGeometry applySeqIni(const QString& settingsFolder, const QRect& start, const QRect& workArea) {
    geometryfile::Rules rules;
    // A key that is present but holds no whole number counts as 0.
    rules.number = [](const QString& v) -> std::optional<qint64> {
        const std::optional<qint64> n = store::strictInt(v);
        // A key that is present but unparsable gives 0 here, not a missing value.
        return n ? int(*n) : 0;
    };
    rules.leftMayGoBelowZero = true;
    rules.missingHeightFillsArea = true;
    rules.sgHeight = geometryfile::GridHeight::AreaLessWindow;
    bool gridSet = false;
    // The start rectangle is passed as top, left, width, height.
    const SeqGeometry g = geometryfile::read(settingsFolder, kSeqIxi, {start.top(), start.left(), start.width(), start.height()},
                                             workArea.size(), rules, &gridSet);
    AppliedGeometry out;
    out.window = QRect(g.left, g.top, g.width, g.height);
    // gridHeight stays nullopt unless the file set it, so the caller then keeps the grid's own
    // height.
    if (gridSet) out.gridHeight = g.sgHeight;
    return out;
}

const QList<int>& defaultCellWidths() {
    // Fourteen entries; -1 marks columns 3 and 13.
    static const QList<int> w = {25, 70, 60, -1, 286, 118, 50, 40, 60, 60, 70, 70, 39, -1};
    return w;
}

std::optional<QList<int>> readCellWidths(const QString& settingsFolder) {
    QFile f(files::resolve(settingsFolder, kSeqCell));
    if (!f.exists()) return std::nullopt;
    QList<int> w = defaultCellWidths();
    // A file that exists but cannot be opened yields the defaults.
    if (!f.open(QIODevice::ReadOnly)) return w;
    const QByteArray b = f.read(4 * w.size());
    // Only whole 4-byte entries are read: a 10-byte file sets columns 0 and 1, and the rest keep
    // their defaults.
    for (int i = 0; i < w.size() && (i + 1) * 4 <= b.size(); ++i)
        w[i] = qFromLittleEndian<qint32>(b.constData() + 4 * i);
    // Column 13 stays hidden whatever the file holds.
    w[13] = -1;
    return w;
}

bool writeCellWidths(const QString& settingsFolder, const QList<int>& widths) {
    QByteArray b;
    // One 4-byte entry per list element, in order; the file length follows the list size.
    for (int w : widths) {
        char buf[4];
        qToLittleEndian<qint32>(w, buf);
        b.append(buf, 4);
    }
    return files::writeWhole(files::resolve(settingsFolder, kSeqCell), b);
}

}  // namespace statements
