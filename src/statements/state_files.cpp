#include "statements/state_files.h"

#include <QFile>
#include <QtEndian>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "store/gateway.h"

namespace statements {

namespace {
constexpr int kMaxValueBytes = 200;
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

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
    if (!f.open(QIODevice::ReadOnly)) return out;
    QList<QByteArray> encoded;
    for (const QString& k : keys) encoded << cp932::encode(k);
    const QByteArray all = f.readAll();
    // CR LF, LF or CR ends a line.
    QByteArray text = all;
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    for (const QByteArray& line : text.split('\n')) {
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

QStringList seqIniLines(const SeqGeometry& g) {
    return {QStringLiteral("[TOP]=") + QString::number(g.top),         QStringLiteral("[LEFT]=") + QString::number(g.left),
            QStringLiteral("[WIDTH]=") + QString::number(g.width),     QStringLiteral("[HEIGHT]=") + QString::number(g.height),
            QStringLiteral("[SG_WIDTH]=") + QString::number(g.sgWidth), QStringLiteral("[SG_HEIGHT]=") + QString::number(g.sgHeight)};
}

AppliedGeometry applySeqIni(const QString& settingsFolder, const QRect& start, const QRect& workArea) {
    // A key that is present but holds no whole number counts as 0.
    auto value = [&](const QString& key) -> std::optional<int> {
        bool found = false;
        const QStringList lines = files::readLines(files::resolve(settingsFolder, kSeqIxi));
        const QString v = keyfile::valueIn(lines, key, &found);
        if (!found) return std::nullopt;
        const std::optional<qint64> n = store::strictInt(v);
        return n ? int(*n) : 0;
    };
    int top = start.top(), left = start.left(), width = start.width(), height = start.height();
    AppliedGeometry out;
    if (const auto v = value(QStringLiteral("[TOP]="))) top = std::max(0, *v);
    if (const auto v = value(QStringLiteral("[WIDTH]=")); v && *v > 50) width = std::min(*v, workArea.width());
    if (const auto v = value(QStringLiteral("[LEFT]="))) {
        left = std::max(0, *v);
        if (left + width > workArea.width()) left = workArea.width() - width;
    }
    const auto h = value(QStringLiteral("[HEIGHT]="));
    if (!h) {
        height = workArea.height();
    } else if (*h > 50) {
        if (*h > workArea.height()) {
            height = workArea.height();
            top = 0;
        } else {
            height = *h;
        }
    }
    if (const auto v = value(QStringLiteral("[SG_HEIGHT]=")); v && *v > 50)
        out.gridHeight = *v > workArea.height() ? workArea.height() - height : *v;
    out.window = QRect(left, top, width, height);
    return out;
}

const QList<int>& defaultCellWidths() {
    static const QList<int> w = {25, 70, 60, -1, 286, 118, 50, 40, 60, 60, 70, 70, 39, -1};
    return w;
}

std::optional<QList<int>> readCellWidths(const QString& settingsFolder) {
    QFile f(files::resolve(settingsFolder, kSeqCell));
    if (!f.exists()) return std::nullopt;
    QList<int> w = defaultCellWidths();
    if (!f.open(QIODevice::ReadOnly)) return w;
    const QByteArray b = f.read(4 * w.size());
    for (int i = 0; i < w.size() && (i + 1) * 4 <= b.size(); ++i)
        w[i] = qFromLittleEndian<qint32>(b.constData() + 4 * i);
    w[13] = -1;
    return w;
}

bool writeCellWidths(const QString& settingsFolder, const QList<int>& widths) {
    QByteArray b;
    for (int w : widths) {
        char buf[4];
        qToLittleEndian<qint32>(w, buf);
        b.append(buf, 4);
    }
    return files::writeWhole(files::resolve(settingsFolder, kSeqCell), b);
}

}  // namespace statements
