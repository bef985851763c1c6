#pragma once
// Copies of the open database and the check that the database library can be used.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "store/database.h"

namespace store {

// Copies the open database into `targetPath` with SQLite's online backup, so that a
// consistent copy is made even while other connections use the file. The copy is written
// beside the target under a temporary name and moved into place when complete. An existing
// file is never replaced: when the name is taken the copy takes the first free numbered
// name (see numberedName); `written` receives the path used.
bool backupDatabase(Database& db, const QString& targetPath, QString* error = nullptr, QString* written = nullptr);

// The n-th candidate for a file name: the name itself for n <= 1, else the name with "_n"
// before its extension ("a.Qselvobak" -> "a_2.Qselvobak"; "a" -> "a_2").
QString numberedName(const QString& name, int n);

// Renames a file or folder unless `to` exists already (errno EEXIST then); atomic where the
// file system supports it. Nothing is ever replaced.
bool renameWithoutReplacing(const QString& from, const QString& to);

// Moves the file `from` into `folder` under `name`, or, when that name is taken, under the
// first free numbered name. Nothing is ever replaced, also when another process takes a name
// at the same moment. The path used; empty when the file could not be moved.
QString moveToFreeName(const QString& from, const QString& folder, const QString& name);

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
