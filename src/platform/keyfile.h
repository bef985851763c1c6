#pragma once
// Key files: CP932 text, one "[KEY]=value" per line, no sections, no quoting.
#include <QString>
#include <QStringList>

namespace keyfile {

// The value after the key on the first line that contains the key anywhere (plain,
// case-sensitive byte search), at most 200 CP932 bytes, untrimmed; "" when the file or the
// key is missing. `folder` is the folder the file lies in.
QString INI_IN(const QString& folder, const QString& file, const QString& key);

// Same search over lines already read (for callers that read a file once for many keys).
QString valueIn(const QStringList& lines, const QString& key, bool* found = nullptr);

// Rewrites the file whole as "key + value" lines in the given order (CP932, CR LF).
bool write(const QString& folder, const QString& file, const QList<QPair<QString, QString>>& entries);

}  // namespace keyfile
