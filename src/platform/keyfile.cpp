/*
 * Finds "[KEY]=" values in CP932 key files, either reading the file from disk (`INI_IN`) or
 * searching lines already read (`valueIn`). `write` joins key and value per line and rewrites the
 * file whole through `files::writeLines`.
 */
#include "platform/keyfile.h"

#include <QFile>

#include "platform/cp932.h"
#include "platform/files.h"

namespace keyfile {

namespace {
constexpr int kMaxValueBytes = 200;
}

QString INI_IN(const QString& folder, const QString& file, const QString& key) {
    const QString path = files::resolve(folder, file);
    QFile f(path);
    // A missing or unreadable file gives the same empty result as a missing key.
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return {};
    // The search runs on CP932 bytes, so the key is encoded first.
    const QByteArray k = cp932::encode(key);
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r'))) line.chop(1);
        // A lone CR also ends a line.
        for (const QByteArray& part : line.split('\r')) {
            int pos = part.indexOf(k);
            // The value starts right after the key, wherever the key stands in the line.
            if (pos >= 0) return cp932::decode(cp932::leftBytes(part.mid(pos + k.size()), kMaxValueBytes));
        }
    }
    return {};
}

QString valueIn(const QStringList& lines, const QString& key, bool* found) {
    for (const QString& l : lines) {
        int pos = l.indexOf(key);
        if (pos >= 0) {
            if (found) *found = true;
            // The first line holding the key wins, as in `INI_IN`.
            return cp932::leftBytes(l.mid(pos + key.size()), kMaxValueBytes);
        }
    }
    if (found) *found = false;
    return {};
}

bool write(const QString& folder, const QString& file, const QList<QPair<QString, QString>>& entries) {
    QStringList lines;
    for (const auto& e : entries) lines << e.first + e.second;
    return files::writeLines(files::resolve(folder, file), lines);
}

}  // namespace keyfile
