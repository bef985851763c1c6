/*
 * Reads and writes the payment window's small side files: its geometry through geometryfile, and
 * the column widths, the last period and the last customer as little-endian binary records. Each
 * reader gives nothing when a file cannot be opened, is too short or fails a range check, so the
 * caller can keep its defaults; each writer builds the whole byte image first and writes it with
 * one files::writeWhole call.
 */
#include "receivables/window_files.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/geometry_file.h"
#include "store/gateway.h"

namespace receivables {

namespace {

QByteArray readFile(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    // An empty file and an unopened one both give empty bytes; only ok tells them apart.
    return *ok ? f.readAll() : QByteArray();
}

}  // namespace

WindowGeometry readGeometry(const QString& folder, const QString& file, const WindowGeometry& start,
                            const QSize& workArea) {
    geometryfile::Rules rules;
    // File values are read with strictInt after trimming; the other rules go to geometryfile::read
    // as they stand.
    rules.number = [](const QString& v) { return store::strictInt(v.trimmed()); };
    rules.emptyIsMissing = true;
    rules.missingHeightFillsArea = true;
    rules.sgHeight = geometryfile::GridHeight::AreaLessWindow;
    const QRect& s = start.window;
    const geometryfile::Geometry g = geometryfile::read(
        folder, file, {s.top(), s.left(), s.width(), s.height(), start.gridWidth, start.gridHeight}, workArea, rules);
    WindowGeometry out = start;
    // Width and height are capped at the work area, the position is not; e.g. a stored width of
    // 2000 on a 1920-wide area becomes 1920.
    out.window = QRect(g.left, g.top, std::min(g.width, workArea.width()), std::min(g.height, workArea.height()));
    out.gridHeight = g.sgHeight;
    return out;
}

bool writeGeometry(const QString& folder, const QString& file, const WindowGeometry& g) {
    const QRect& w = g.window;
    return geometryfile::write(folder, file, {w.top(), w.left(), w.width(), w.height(), g.gridWidth, g.gridHeight});
}

std::optional<QList<int>> readColumnWidths(const QString& path, int count) {
    bool ok = false;
    const QByteArray b = readFile(path, &ok);
    // Needs four bytes per column and ignores any more; e.g. nine columns need 36 bytes.
    if (!ok || b.size() < 4 * count) return std::nullopt;
    QList<int> w;
    for (int i = 0; i < count; ++i) w << qFromLittleEndian<qint32>(b.constData() + 4 * i);
    return w;
}

bool writeColumnWidths(const QString& path, const QList<int>& widths) {
    QByteArray b(4 * widths.size(), '\0');
    for (int i = 0; i < widths.size(); ++i) qToLittleEndian<qint32>(widths[i], b.data() + 4 * i);
    return files::writeWhole(path, b);
}

std::optional<std::pair<qint64, qint64>> readPeriod(const QString& path) {
    bool ok = false;
    const QByteArray b = readFile(path, &ok);
    if (!ok || b.size() < 16) return std::nullopt;
    // The last whole 16-byte record is read; e.g. a 40-byte file holds two, the one at offset 16
    // is used and the 8 trailing bytes are ignored.
    const int at = (b.size() / 16 - 1) * 16;
    auto value = [&](int off) {
        // Each value is a little-endian double, copied bit for bit into a double.
        const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    const double from = value(at), to = value(at + 8);
    // A non-finite value or a magnitude above 3e6 rejects the file; the rest are floored, e.g.
    // -0.5 becomes -1.
    if (!std::isfinite(from) || !std::isfinite(to) || std::fabs(from) > 3e6 || std::fabs(to) > 3e6) return std::nullopt;
    return std::make_pair(qint64(std::floor(from)), qint64(std::floor(to)));
}

bool writePeriod(const QString& path, qint64 from, qint64 to) {
    QByteArray b(16, '\0');
    for (int i = 0; i < 2; ++i) {
        // Day numbers are written as doubles, the form readPeriod expects.
        const double d = double(i == 0 ? from : to);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof d);
        qToLittleEndian<quint64>(bits, b.data() + 8 * i);
    }
    return files::writeWhole(path, b);
}

std::optional<std::pair<qint32, QString>> readLastCustomer(const QString& path) {
    bool ok = false;
    const QByteArray b = readFile(path, &ok);
    if (!ok || b.size() < 8) return std::nullopt;
    const qint32 code = qFromLittleEndian<qint32>(b.constData());
    const qint32 n = qFromLittleEndian<qint32>(b.constData() + 4);
    // A length that the file cannot hold marks a damaged file.
    if (n < 0 || qint64(n) > qint64(b.size()) - 8) return std::nullopt;
    // The text is decoded from CP932; bytes past the stated length are ignored.
    return std::make_pair(code, cp932::decode(b.mid(8, n)));
}

bool writeLastCustomer(const QString& path, qint32 code, const QString& yearText) {
    const QByteArray text = cp932::encode(yearText);
    QByteArray b(8, '\0');
    qToLittleEndian<qint32>(code, b.data());
    // The length prefix counts the encoded bytes, not characters.
    qToLittleEndian<qint32>(qint32(text.size()), b.data() + 4);
    return files::writeWhole(path, b + text);
}

}  // namespace receivables
