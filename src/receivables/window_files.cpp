#include "receivables/window_files.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "store/gateway.h"

namespace receivables {

namespace {

std::optional<qint64> intKey(const QString& folder, const QString& file, const char* key) {
    const QString v = keyfile::INI_IN(folder, file, QString::fromLatin1(key));
    if (v.isEmpty()) return std::nullopt;
    return store::strictInt(v.trimmed());
}

QByteArray readFile(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

}  // namespace

WindowGeometry readGeometry(const QString& folder, const QString& file, const WindowGeometry& start,
                            const QSize& workArea) {
    WindowGeometry g = start;
    QRect& w = g.window;
    if (const auto top = intKey(folder, file, "[TOP]=")) w.moveTop(int(std::max<qint64>(0, *top)));
    if (const auto width = intKey(folder, file, "[WIDTH]="); width && *width > 50)
        w.setWidth(int(std::min<qint64>(*width, workArea.width())));
    if (const auto left = intKey(folder, file, "[LEFT]=")) {
        qint64 l = std::max<qint64>(0, *left);
        if (l + w.width() > workArea.width()) l = std::max(0, workArea.width() - w.width());
        w.moveLeft(int(l));
    }
    const QString heightText = keyfile::INI_IN(folder, file, QStringLiteral("[HEIGHT]="));
    if (heightText.isEmpty()) {
        w.setHeight(workArea.height());
    } else if (const auto h = store::strictInt(heightText.trimmed()); h && *h > 50) {
        if (*h > workArea.height()) {
            w.setHeight(workArea.height());
            w.moveTop(0);
        } else {
            w.setHeight(int(*h));
        }
    }
    if (const auto sg = intKey(folder, file, "[SG_HEIGHT]="); sg && *sg > 50)
        g.gridHeight = *sg > workArea.height() ? workArea.height() - w.height() : int(*sg);
    if (w.height() > workArea.height()) w.setHeight(workArea.height());
    if (w.width() > workArea.width()) w.setWidth(workArea.width());
    return g;
}

bool writeGeometry(const QString& folder, const QString& file, const WindowGeometry& g) {
    return keyfile::write(folder, file,
                          {{QStringLiteral("[TOP]="), QString::number(g.window.top())},
                           {QStringLiteral("[LEFT]="), QString::number(g.window.left())},
                           {QStringLiteral("[WIDTH]="), QString::number(g.window.width())},
                           {QStringLiteral("[HEIGHT]="), QString::number(g.window.height())},
                           {QStringLiteral("[SG_WIDTH]="), QString::number(g.gridWidth)},
                           {QStringLiteral("[SG_HEIGHT]="), QString::number(g.gridHeight)}});
}

std::optional<QList<int>> readColumnWidths(const QString& path, int count) {
    bool ok = false;
    const QByteArray b = readFile(path, &ok);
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
    const int at = (b.size() / 16 - 1) * 16;
    auto value = [&](int off) {
        const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    const double from = value(at), to = value(at + 8);
    if (!std::isfinite(from) || !std::isfinite(to) || std::fabs(from) > 3e6 || std::fabs(to) > 3e6) return std::nullopt;
    return std::make_pair(qint64(std::floor(from)), qint64(std::floor(to)));
}

bool writePeriod(const QString& path, qint64 from, qint64 to) {
    QByteArray b(16, '\0');
    for (int i = 0; i < 2; ++i) {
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
    return std::make_pair(code, cp932::decode(b.mid(8, n)));
}

bool writeLastCustomer(const QString& path, qint32 code, const QString& yearText) {
    const QByteArray text = cp932::encode(yearText);
    QByteArray b(8, '\0');
    qToLittleEndian<qint32>(code, b.data());
    qToLittleEndian<qint32>(qint32(text.size()), b.data() + 4);
    return files::writeWhole(path, b + text);
}

}  // namespace receivables
