#include "store/backup.h"

#include <sqlite3.h>

#include <QFile>
#include <cstdio>

namespace store {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

bool backupDatabase(Database& db, const QString& targetPath, QString* error) {
    if (!db.isOpen()) {
        setError(error, QStringLiteral("database is not open"));
        return false;
    }
    const QString tmpPath = targetPath + QStringLiteral(".part");
    QFile::remove(tmpPath);
    sqlite3* dest = nullptr;
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    if (sqlite3_open_v2(tmpName.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        setError(error, dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory"));
        if (dest) sqlite3_close(dest);
        QFile::remove(tmpPath);
        return false;
    }
    bool ok = false;
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db.handle(), "main");
    if (b) {
        int rc;
        int waits = 0;
        // Another installation writing the file can hold it for a moment; wait a little.
        while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 100) break;
            sqlite3_sleep(50);
        }
        sqlite3_backup_finish(b);
        ok = (rc == SQLITE_DONE) && sqlite3_errcode(dest) == SQLITE_OK;
    }
    if (!ok) setError(error, QString::fromUtf8(sqlite3_errmsg(dest)));
    sqlite3_close(dest);
    if (!ok) {
        QFile::remove(tmpPath);
        return false;
    }
    if (::rename(tmpName.constData(), QFile::encodeName(targetPath).constData()) != 0) {
        setError(error, QStringLiteral("cannot rename the copy to %1").arg(targetPath));
        QFile::remove(tmpPath);
        return false;
    }
    return true;
}

QString backupFileName(const QDateTime& when) {
    return QStringLiteral("Zepharo販売_") + when.toString(QStringLiteral("yyyy年MM月dd日hh時mm分")) +
           QStringLiteral(".Qselvobak");
}

bool sqliteLibraryUsable() {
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
