#pragma once
// Copies of the open database and the check that the database library can be used.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "store/database.h"

namespace store {

// Copies the open database into `targetPath` with SQLite's online backup, so that a
// consistent copy is made even while other connections use the file. The copy is written
// beside the target under a temporary name and renamed over it when complete.
bool backupDatabase(Database& db, const QString& targetPath, QString* error = nullptr);

// Copies the backup file `sourcePath` over the open database with the same online backup,
// in one step, so that other holders of the connection see the restored data at once.
bool restoreDatabase(Database& db, const QString& sourcePath, QString* error = nullptr);

// Whether the file is a sound database holding every table named: opened read-only, its
// integrity check answers "ok" and each table exists.
bool checkBackupFile(const QString& path, const QStringList& tables, QString* error = nullptr);

// "Zepharo販売_yyyy年MM月dd日hh時nn分.Qselvobak" for the given moment.
QString backupFileName(const QDateTime& when);

// Whether the SQLite library answers and can open an in-memory database.
bool sqliteLibraryUsable();

}  // namespace store
