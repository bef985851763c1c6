#pragma once
// A write that waits for another installation's write to end. The busy timeout of a shared
// connection is one second, but another PC may hold the database's write lock for longer (a
// fiscal-year update, a long save): a short write such as taking a number begins and commits
// again while the database is busy, for about as long as a save waits for the save lock.
#include <QString>

#include "store/save_lock.h"

namespace store {

class Database;

constexpr int kWriteWaitMs = SaveLock::kDefaultRetries * SaveLock::kDefaultPauseMs;

// "BEGIN IMMEDIATE TRANSACTION", run again while the database is busy or locked, a pause apart,
// until `waitMs` have passed. Silent; false when it did not begin.
bool beginImmediateWaiting(Database& db, int waitMs = kWriteWaitMs);
// "COMMIT" likewise; a commit that still fails rolls the transaction back. Silent.
bool commitWaiting(Database& db, int waitMs = kWriteWaitMs);

// The cause of a wait that another installation's write outlasted, in plain words.
QString busyCause();

// Why a waiting begin or commit failed, in plain words: the cause outside the program
// (outsideCause), or another installation that held the write lock beyond the wait; empty for
// any other failure.
QString waitFailureCause(const Database& db);

}  // namespace store
