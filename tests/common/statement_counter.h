#pragma once
// Counts the statements SQLite runs on a connection while it lives: the work of a load, measured
// in queries rather than in time.
#include <sqlite3.h>

namespace testsupport {

class StatementCounter {
public:
    explicit StatementCounter(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementCounter::trace, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;
    int count = 0;

private:
    static int trace(unsigned, void* self, void*, void*) {
        ++static_cast<StatementCounter*>(self)->count;
        return 0;
    }
    sqlite3* db_;
};

}  // namespace testsupport
