#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

#include "platform/cp932.h"

namespace files {

QString resolve(const QString& folder, const QString& name) {
    QDir dir(folder);
    QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact) || name.contains('/')) return exact;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return exact;
}

bool exists(const QString& folder, const QString& name) { return QFileInfo::exists(resolve(folder, name)); }

bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // A write that only fills Qt's buffer reports the full count, and commit() renames the
    // temporary file over the target even when its own flush failed: a full disk would leave
    // an empty file and a success. So the bytes are flushed and synced here, and any error
    // drops the temporary file with the old file untouched.
    const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0 &&
                         f.error() == QFileDevice::NoError;
    if (!written) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool writeLines(const QString& path, const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) {
        out += cp932::encode(l);
        out += "\r\n";
    }
    return writeWhole(path, out);
}

QStringList readLines(const QString& path, bool* ok) {
    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return lines;
    }
    const QByteArray all = f.readAll();
    if (ok) *ok = f.error() == QFileDevice::NoError;
    int start = 0;
    const int n = all.size();
    for (int i = 0; i < n; ++i) {
        char c = all[i];
        if (c == '\r' || c == '\n') {
            lines << cp932::decode(all.mid(start, i - start));
            if (c == '\r' && i + 1 < n && all[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines << cp932::decode(all.mid(start));
    return lines;
}

}  // namespace files
