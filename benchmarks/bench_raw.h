#pragma once
// The raw side of a benchmark figure: a query stepped to its end with every column read as
// text or in its stored type, the fastest way SQLite gives the same rows.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <vector>

namespace benchraw {

// The lines of a date range as the aggregation window's sales list reads them (from, to bound).
inline const char* const kSalesLines =
    "SELECT seq2.num, seq2.sdate, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, seq2.gentan, "
    "seq2.skin, seq2.genka, (seq2.skin - seq2.genka), seq2.ritu, seq2.skcode, seq1.name1, "
    "CASE WHEN seq1.zeisyori='0' THEN '外税' WHEN seq1.zeisyori='1' THEN '内税' ELSE '非税' END, seq1.tanto "
    "FROM seq2 LEFT JOIN seq1 ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=? ORDER BY seq2.sdate, "
    "seq2.num, seq2.gyo";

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

// Milliseconds of the statement with the whole-number parameters bound in order, stepped to its
// end with every column read in its stored type; the rows go to *rows.
inline double stepTyped(sqlite3* db, const char* sql, const std::vector<qint64>& params, qint64* rows = nullptr) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) sqlite3_bind_int64(st, int(i) + 1, params[i]);
    const int columns = sqlite3_column_count(st);
    qint64 n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sqlite3_column_double(st, c);
                break;
            case SQLITE_NULL:
                break;
            default:
                sqlite3_column_blob(st, c);
                sqlite3_column_bytes(st, c);
                break;
            }
        }
        ++n;
    }
    sqlite3_finalize(st);
    if (rows) *rows = n;
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace benchraw
