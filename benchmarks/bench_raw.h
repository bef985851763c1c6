#pragma once
// The raw side of a benchmark figure: a query stepped to its end with every column read as
// text, the fastest way SQLite gives the same rows.
#include <sqlite3.h>

#include <QElapsedTimer>

namespace benchraw {

// Milliseconds; the rows are added to *rows. Two parameters bind from and to when the
// statement has them.
inline double stepAll(sqlite3* db, const char* sql, qint64 from, qint64 to, qint64* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (sqlite3_bind_parameter_count(s) >= 2) {
        sqlite3_bind_int64(s, 1, from);
        sqlite3_bind_int64(s, 2, to);
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
        ++*rows;
    }
    sqlite3_finalize(s);
    return t.nsecsElapsed() / 1e6;
}

}  // namespace benchraw
