#pragma once
// Rows of a long query read one at a time from the connection, without the in-memory result
// table of the gateway: a year of sales lines is hundreds of thousands of rows, and holding
// them twice (result table and grid) would double the memory and the time of a load.
// Values are bound; a failing query shows "SQL Error(001)" as the gateway does.
#include <QString>
#include <QVariantList>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace store {
class Database;
}

namespace reports {

// Texts read from many rows kept once: equal texts share one string, so a long list costs one
// allocation per distinct text instead of one per cell.
class TextPool {
public:
    QString get(std::string_view utf8);

private:
    std::deque<std::string> keys_;
    std::unordered_map<std::string_view, QString> map_;
};

// One result row: the columns as text, read the way the gateway reads them (NULL as "",
// integers in decimal, reals as plain decimal of 15 significant digits).
class StreamRow {
public:
    explicit StreamRow(void* stmt) : stmt_(stmt) {}
    int columns() const;
    QString text(int col) const;
    // The same text taken from the pool.
    QString text(int col, TextPool& pool) const;
    bool isNull(int col) const;
    // What the column holds in this row.
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind(int col) const;
    // The column as a whole number; false when it is not an integer value.
    bool integer(int col, qint64* out) const;
    // The column as a real; false when it is not a real value.
    bool real(int col, double* out) const;
    // The bytes of a text or blob column (no bytes for NULL), read without asking the type.
    std::string_view bytes(int col) const;
    // A column as it is stored, read with one call into the engine: a row of many columns read
    // type by type would ask the engine two or three times per column.
    struct Cell {
        Kind kind = Kind::Null;
        qint64 integer = 0;      // Integer
        double real = 0;         // Real
        std::string_view bytes;  // Text and Blob
    };
    Cell cell(int col) const;

private:
    void* stmt_;
};

enum class StreamResult { Rows, Empty, Failed };

// A query read a part at a time: the window reads a long list in slices from its message loop
// and shows the first screen before the rest is read. The statement stays open (and the
// database file read-locked) until the last row was read, the cursor is closed or destroyed.
class RowCursor {
public:
    RowCursor() = default;
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    // Prepares the query and binds the values; false after the notice "SQL Error(001)"
    // (caller tag `tag`).
    bool open(store::Database* db, const QString& sql, const QVariantList& params, const QString& tag);
    enum class State { More, Done, Stopped, Failed };
    // Calls `row` for the next rows until the result ends (Done), `row` returns false
    // (Stopped) or `goOn`, asked after each row, returns false (More). Failed after the
    // notice "SQL Error(001)". The statement is released when the state is not More.
    State read(const std::function<bool(const StreamRow&)>& row, const std::function<bool()>& goOn = {});
    // Whether a row was read.
    bool any() const { return any_; }
    bool isOpen() const { return stmt_ != nullptr; }
    void close();

private:
    void* stmt_ = nullptr;
    store::Database* db_ = nullptr;
    QString tag_;
    bool any_ = false;
};

// Runs the query and calls `row` for every result row in order; `row` returns false to stop.
// Failed after the notice "SQL Error(001)" (caller tag `tag`) when the query cannot run.
StreamResult streamRows(store::Database* db, const QString& sql, const QVariantList& params,
                        const std::function<bool(const StreamRow&)>& row, const QString& tag);

}  // namespace reports
