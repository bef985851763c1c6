#pragma once
// The database commands of the settings window: the fiscal-year start, the reset of the
// whole database and the restore of a backup. No widgets: the window passes its date and
// the few actions that reach the rest of the program.
#include <QDate>
#include <QString>
#include <functional>

#include "store/write_wait.h"

namespace store {
class Database;
class SqlGateway;
}  // namespace store

namespace dbadmin {

// The day before the same date twelve months later.
QDate fiscalEnd(const QDate& begin);

struct FiscalLinks {
    std::function<void(qint64 day)> registered;  // the slip window's KAISI_NG cleared, its start taken
    std::function<void(const QDate& begin)> moved;  // the begin date moved to the 1st
    // How long the registration waits for another installation's write to end (tests shorten it).
    int writeWaitMs = store::kWriteWaitMs;
};
// 会計年度設定登録: asks before replacing a stored start, moves the date to the 1st of its
// month and replaces the rows of kaisi_date with it in one transaction, which waits for another
// installation's write as a save does. True when stored.
bool SpeedButton20Click(store::SqlGateway& gw, const QDate& begin, const FiscalLinks& links);

// Whether another installation or process may be using the database file: a process of this
// machine holding it open, a connection holding a lock on it, or a save in progress.
bool othersUsing(store::Database& db, const QString& dbPath);
// The database file and its journal files removed; false when the file is still there.
bool removeDatabaseFiles(const QString& dbPath);

struct ProgramLinks {
    store::Database* db = nullptr;
    QString dbPath;          // CALL_DB_PATH
    QString settingsFolder;  // with trailing slash; holds BACKUP/
    std::function<bool()> closeDatabase;  // Q_DB_NIL
    std::function<void()> terminate;      // the program ends without its closing questions
    // The backup file to restore; empty when cancelled. Tests replace it.
    std::function<QString(const QString& startFolder)> chooseBackupFile;
};

// 初期化: two questions, a backup into BACKUP/, then the database with its journal files
// deleted and the program ended. Refused, with nothing changed, while others use the file.
void SpeedButton22Click(const ProgramLinks& p);
// リストア: a chosen backup checked, the current database backed up into BACKUP/, then the
// backup copied over the database and the program ended.
void restore(const ProgramLinks& p);

// The nine tables every database of the program holds.
const QStringList& businessTables();

}  // namespace dbadmin
