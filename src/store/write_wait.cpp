#include "store/write_wait.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "store/database.h"
#include "store/gateway.h"

namespace store {

namespace {

// Runs `sql` until it succeeds, fails for another reason than a busy or locked database, or
// `waitMs` have passed.
bool runWaiting(Database& db, const QString& sql, int waitMs) {
    QElapsedTimer waited;
    waited.start();
    for (bool waitedBefore = false;; waitedBefore = true) {
        if (db.exec(sql)) {
            // The busy answers before it are no failure of the write: a notice after it (its
            // success) names no other PC.
            if (waitedBefore) db.noteRecovered();
            return true;
        }
        const int code = db.handle() ? sqlite3_errcode(db.handle()) : SQLITE_MISUSE;
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited.elapsed() >= waitMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(SaveLock::kDefaultPauseMs));
    }
}

}  // namespace

bool beginImmediateWaiting(Database& db, int waitMs) {
    return runWaiting(db, QStringLiteral("BEGIN IMMEDIATE TRANSACTION"), waitMs);
}

bool commitWaiting(Database& db, int waitMs) {
    if (runWaiting(db, QStringLiteral("COMMIT"), waitMs)) return true;
    if (db.inTransaction()) db.exec(QStringLiteral("ROLLBACK"));
    return false;
}

QString busyCause() {
    return QStringLiteral("他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\n"
                          "しばらくしてから、もう一度行ってください。");
}

QString waitFailureCause(const Database& db) {
    if (db.failureCount() == 0) return QString();
    // The wait goes on through busy and locked codes alike: either one that outlasted it is the
    // other installation's write.
    return failureCauseOf(db.lastErrorCode(), db.lastSystemErrno(), true);
}

}  // namespace store
