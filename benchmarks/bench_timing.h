#pragma once
// Timing helpers of the benchmarks: the best of several runs, and a raw SQLite query stepped
// to its end with every column read as text (the figure a routine is compared with).
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <functional>
#include <vector>

namespace benchtiming {

inline double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds of the fastest of `rounds` runs.
inline double best(const std::function<void()>& f, int rounds = 5) {
    double b = 1e99;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, t.nsecsElapsed() / 1e6);
    }
    return b;
}

// Rows of the query with the whole-number parameters bound in order; -1 when it cannot be
// prepared.
inline int rawRows(sqlite3* db, const char* sql, const QList<qint64>& params) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    for (int i = 0; i < params.size(); ++i) sqlite3_bind_int64(st, i + 1, params[i]);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

}  // namespace benchtiming
