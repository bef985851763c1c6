#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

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

namespace {
// The file and the error number of the last writeWhole of this thread that failed, taken where it
// failed; cleared by the next write.
struct WriteFailure {
    QString path;
    int systemErrno = 0;
};
thread_local WriteFailure lastFailure;
}  // namespace

bool writeWhole(const QString& path, const QByteArray& bytes) {
    lastFailure = WriteFailure();
    const auto failed = [&path] {
        lastFailure = WriteFailure{path, errno};
        return false;
    };
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return failed();
    // A write that only fills Qt's buffer reports the full count, and commit() renames the
    // temporary file over the target even when its own flush failed: a full disk would leave
    // an empty file and a success. So the bytes are flushed and synced here, and any error
    // drops the temporary file with the old file untouched.
    const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0 &&
                         f.error() == QFileDevice::NoError;
    if (!written) {
        failed();
        f.cancelWriting();
        return false;
    }
    return f.commit() || failed();
}

void removeWriteLeftovers(const QString& path) {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    // QSaveFile's temporary name: the file's name, a dot and six random letters or digits.
    const QRegularExpression leftover(QStringLiteral("\\A") + QRegularExpression::escape(target.fileName()) +
                                      QStringLiteral("\\.[A-Za-z0-9]{6}\\z"));
    const QStringList found = dir.entryList({target.fileName() + QStringLiteral(".??????")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QString& name : found)
        if (leftover.match(name).hasMatch()) QFile::remove(dir.filePath(name));
}

Fault faultOf(int systemErrno) {
    switch (systemErrno) {
    case ENOSPC:
    case EDQUOT:
        return Fault::Full;
    case EROFS:
    case EACCES:
    case EPERM:
        return Fault::ReadOnly;
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENODEV:
    case ENXIO:
        return Fault::Gone;
    default:
        return Fault::None;
    }
}

Fault folderFault(const QString& folder) {
    const QByteArray f = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fault::Gone;
    struct statvfs fs {};
    const bool measured = ::statvfs(f.constData(), &fs) == 0;
    if ((measured && (fs.f_flag & ST_RDONLY)) || ::access(f.constData(), W_OK) != 0) return Fault::ReadOnly;
    if (measured && (fs.f_bfree == 0 || fs.f_ffree == 0)) return Fault::Full;
    return Fault::None;
}

QString writeFailureCause(const QString& path) {
    // The folder is looked at first: an error number may name a step of the write that is not
    // the cause the user can act on.
    Fault fault = folderFault(QFileInfo(path).absolutePath());
    if (fault == Fault::None && lastFailure.path == path) fault = faultOf(lastFailure.systemErrno);
    switch (fault) {
    case Fault::Full:
        return QStringLiteral("ディスクの空き容量が足りないため、ファイルに書き込めませんでした。");
    case Fault::ReadOnly:
        return QStringLiteral("フォルダが読み取り専用のため、ファイルに書き込めませんでした。");
    case Fault::Gone:
        return QStringLiteral("フォルダが見つかりません。共有フォルダへの接続を確認してください。");
    case Fault::None:
        break;
    }
    return QString();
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
