/*
 * Copies SQLite databases into and out of the open connection with the online backup API, checks
 * backup files and names them. backupDatabase writes a per-process temporary file through
 * copyPages. It then passes that file to moveToFreeName, which tries numberedName candidates with
 * renameWithoutReplacing so that no existing file is overwritten. restoreDatabase runs copyPages
 * the other way, from a read-only source into the live handle. checkBackupFile and
 * sqliteLibraryUsable open their own connections and close them before returning.
 */
#include "store/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace store {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Runs one online backup from `src` into `dest` to its end. Another installation writing the
// file can hold it for a moment; the copy waits a little for it.
bool copyPages(sqlite3* dest, sqlite3* src) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
    if (!b) return false;
    int rc;
    int waits = 0;
    // Step -1 copies all pages at once. A busy or locked answer is retried every 50 ms up to 100
    // times, about five seconds; after that the last busy code makes the result false.
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits > 100) break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    // Success needs the step to end with SQLITE_DONE and the destination to report SQLITE_OK after
    // finish, which carries any error the backup left on it.
    return rc == SQLITE_DONE && sqlite3_errcode(dest) == SQLITE_OK;
}

}  // namespace

bool renameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    // Only a system lacking RENAME_NOREPLACE falls through to the fallback; any other failure,
    // EEXIST included, returns with the errno set by renameat2.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on a taken name just the same; a
    // folder is renamed after a look, which leaves only a narrow race.
    if (QFileInfo(from).isDir()) {
        if (QFileInfo::exists(to)) {
            errno = EEXIST;
            return false;
        }
        return ::rename(source.constData(), target.constData()) == 0;
    }
    // link fails with EEXIST on a taken name, which keeps the no-replace rule; once the link
    // exists, the source name is removed.
    if (::link(source.constData(), target.constData()) != 0) return false;
    ::unlink(source.constData());
    return true;
}

QString numberedName(const QString& name, int n) {
    if (n <= 1) return name;
    // The last dot splits off the extension, and a dot at index 0 counts as none, so ".bak"
    // becomes ".bak_2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("_") + QString::number(n);
    if (dot <= 0) return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

QString moveToFreeName(const QString& from, const QString& folder, const QString& name) {
    const QDir dir(folder);
    // Candidates run from n = 1, the plain name, up to 9999. Only EEXIST moves on to the next
    // number; any other error gives up at once.
    for (int n = 1; n < 10000; ++n) {
        const QString target = dir.filePath(numberedName(name, n));
        if (renameWithoutReplacing(from, target)) return target;
        if (errno != EEXIST) return QString();
    }
    return QString();
}

bool backupDatabase(Database& db, const QString& targetPath, QString* error, QString* written) {
    if (!db.isOpen()) {
        setError(error, QStringLiteral("database is not open"));
        return false;
    }
    // Two programs backing up into one folder at once each write their own temporary file.
    const QString tmpPath =
        targetPath + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".part");
    // A leftover from an earlier run with the same process id is removed, so sqlite3_open_v2
    // creates the file afresh.
    QFile::remove(tmpPath);
    sqlite3* dest = nullptr;
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    if (sqlite3_open_v2(tmpName.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A null handle means SQLite could not allocate one; otherwise the handle's message is
        // kept and the handle is still closed.
        setError(error, dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory"));
        if (dest) sqlite3_close(dest);
        QFile::remove(tmpPath);
        return false;
    }
    const bool ok = copyPages(dest, db.handle());
    // The message is read before sqlite3_close, while the destination handle still holds it.
    if (!ok) setError(error, QString::fromUtf8(sqlite3_errmsg(dest)));
    sqlite3_close(dest);
    if (!ok) {
        QFile::remove(tmpPath);
        return false;
    }
    const QFileInfo target(targetPath);
    // The move stays inside the target's own folder. If "a.Qselvobak" is taken, the copy becomes
    // "a_2.Qselvobak".
    const QString used = moveToFreeName(tmpPath, target.absolutePath(), target.fileName());
    if (used.isEmpty()) {
        setError(error, QStringLiteral("cannot move the copy to %1").arg(targetPath));
        QFile::remove(tmpPath);
        return false;
    }
    if (written) *written = used;
    return true;
}

bool restoreDatabase(Database& db, const QString& sourcePath, QString* error) {
    if (!db.isOpen()) {
        setError(error, QStringLiteral("database is not open"));
        return false;
    }
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        setError(error, src ? QString::fromUtf8(sqlite3_errmsg(src)) : QStringLiteral("out of memory"));
        if (src) sqlite3_close(src);
        return false;
    }
    const bool ok = copyPages(db.handle(), src);
    // The live database is the destination here, so its handle holds the error.
    if (!ok) setError(error, QString::fromUtf8(sqlite3_errmsg(db.handle())));
    sqlite3_close(src);
    return ok;
}

bool checkBackupFile(const QString& path, const QStringList& tables, QString* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        setError(error, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
        if (db) sqlite3_close(db);
        return false;
    }
    auto firstText = [db](const char* sql, const QString& bind, bool* ok) {
        sqlite3_stmt* st = nullptr;
        QString out;
        *ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
        // A null QString means no parameter: the integrity query runs unbound, and the table query
        // binds the name.
        if (*ok && !bind.isNull()) {
            const QByteArray b = bind.toUtf8();
            sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        if (*ok) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            else if (rc != SQLITE_DONE)
                *ok = false;
        }
        sqlite3_finalize(st);
        return out;
    };
    bool ok = false;
    const QString integrity = firstText("PRAGMA integrity_check", QString(), &ok);
    // The integrity check answers exactly "ok" when it finds no problem; otherwise its first
    // answer line becomes the error text.
    bool good = ok && integrity == QLatin1String("ok");
    if (!good) setError(error, ok ? integrity : QString::fromUtf8(sqlite3_errmsg(db)));
    // Table names are compared without regard to case. The first missing table stops the check and
    // becomes the error.
    for (const QString& t : tables) {
        if (!good) break;
        const QString found =
            firstText("SELECT name FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)", t, &ok);
        if (!ok || found.isEmpty()) {
            good = false;
            setError(error, QStringLiteral("table %1 is missing").arg(t));
        }
    }
    sqlite3_close(db);
    return good;
}

// The name uses "mm" minutes, so it changes once a minute. Two backups within the same minute fall
// back to moveToFreeName's numbered names.
QString backupFileName(const QDateTime& when) {
    return QStringLiteral("Zepharo販売_") + when.toString(QStringLiteral("yyyy年MM月dd日hh時mm分")) +
           QStringLiteral(".Qselvobak");
}

bool sqliteLibraryUsable() {
    // A non-positive version number, or a failed open or query of an in-memory database, means the
    // library cannot be used.
    if (sqlite3_libversion_number() <= 0) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (db) sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace store
