#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QRandomGenerator>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp932.h"
#include "platform/write_all.h"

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

namespace {
// The mark in the name of a rewrite's temporary file, between the file's own name and six
// random letters or digits: no user names a copy of a file like this, so a clean-up that takes
// only such names never takes a user's copy ("PRINT.ixi.backup", "PRINT.ixi.250612").
const QString kTemporaryMark = QStringLiteral(".~zepharo-write-");
constexpr int kRandomLength = 6;

QString randomLetters() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return s;
}

std::function<void(const QString&)>& replaceHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// The file a rewrite of `path` replaces: the end of a chain of links, so that a link stays one.
QString finalTarget(const QString& path) {
    QFileInfo f(path);
    for (int depth = 0; depth < 128 && f.isSymLink(); ++depth) f.setFile(f.symLinkTarget());
    return f.isSymLink() ? path : f.filePath();
}

}  // namespace

void setReplaceHook(std::function<void(const QString& temporaryPath)> hook) { replaceHook() = std::move(hook); }

bool writeWhole(const QString& path, const QByteArray& bytes) {
    lastFailure = WriteFailure();
    const auto failed = [&path] {
        lastFailure = WriteFailure{path, errno};
        return false;
    };
    const QString target = finalTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;
    // A file that may not be written keeps its bytes, though its folder would let it be replaced.
    if (existed && ::access(targetName.constData(), W_OK) != 0) return failed();
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(target + kTemporaryMark + randomLetters());
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failed();
    }
    if (fd < 0) return failed();
    // The new file is read and written by whoever could the old one.
    if (existed) ::fchmod(fd, old.st_mode & 07777);
    // Every byte is on the disk before the rename: a full disk fails here, with the old file as
    // it was, never as an empty or cut file that took its place.
    bool written = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    int e = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        e = errno;
    }
    if (written) {
        if (replaceHook()) replaceHook()(QFile::decodeName(tempName));
        if (::rename(tempName.constData(), targetName.constData()) == 0) return true;
        e = errno;
    }
    ::unlink(tempName.constData());
    errno = e;
    return failed();
}

void removeWriteLeftovers(const QString& path) { removeWriteLeftovers(QStringList{path}); }

void removeWriteLeftovers(const QStringList& paths) {
    // One look at each folder, however many of its files are named.
    QMap<QString, QSet<QString>> namesByFolder;
    for (const QString& path : paths) {
        const QFileInfo target(finalTarget(path));
        namesByFolder[target.absolutePath()].insert(target.fileName());
    }
    static const QRegularExpression leftover(QStringLiteral("\\A(.+)") + QRegularExpression::escape(kTemporaryMark) +
                                             QStringLiteral("[A-Za-z0-9]{%1}\\z").arg(kRandomLength));
    for (auto it = namesByFolder.cbegin(); it != namesByFolder.cend(); ++it) {
        const QDir dir(it.key());
        const QStringList found =
            dir.entryList({QLatin1Char('*') + kTemporaryMark + QString(kRandomLength, QLatin1Char('?'))},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
        for (const QString& name : found) {
            const QRegularExpressionMatch m = leftover.match(name);
            if (m.hasMatch() && it.value().contains(m.captured(1))) QFile::remove(dir.filePath(name));
        }
    }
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
