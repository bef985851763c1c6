#pragma once
// The one database connection of the program and the in-memory result table that every
// query fills. Thin layer over SQLite's C API: text crosses it as UTF-8 (QString here).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace store {

// Result rows of one query, all fetched at once. A cell is a null QVariant (SQL NULL),
// qint64, double, QString or QByteArray (blob).
class SqlTable {
public:
    SqlTable() = default;
    SqlTable(QStringList columns, std::vector<std::vector<QVariant>> rows);

    int RowCount() const { return int(rows_.size()); }
    int ColCount() const { return int(columns_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const QStringList& columns() const { return columns_; }
    // Index of the column whose name equals `name` ignoring case; -1 when there is none.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    // Cursor over the rows: starts at row 0.
    int Row() const { return row_; }
    bool Eof() const { return row_ >= RowCount(); }
    void Next() {
        if (row_ < RowCount()) ++row_;
    }
    void First() { row_ = 0; }
    void MoveTo(int row) { row_ = row; }

    // The current row's column read as text: NULL -> "", integer -> decimal digits,
    // real -> plain decimal with up to 15 significant digits. An unknown column or a
    // cursor past the end reads as "".
    QString FieldAsString(const QString& name) const { return text(row_, name); }
    QString FieldAsString(int col) const { return text(row_, col); }
    bool FieldIsNull(const QString& name) const;

    // Direct access by row index.
    QString text(int row, const QString& name) const { return text(row, columnIndex(name)); }
    QString text(int row, int col) const;
    // The raw cell; a null QVariant for NULL or out of range.
    QVariant value(int row, int col) const;

    void clear();

private:
    QStringList columns_;
    std::vector<std::vector<QVariant>> rows_;
    int row_ = 0;
};

// Plain decimal text of a real value: up to 15 significant digits, never an exponent,
// no trailing zeros ("3", "0.1", "1234.5", "0.0000001").
QString formatReal(double v);

// A row this connection inserted, updated or deleted, as SQLite's update hook reports it: the
// operation (SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE), the schema ("main", "temp" or an
// attached name), the table and the rowid. Rows of transactions later rolled back are told as
// well. Not told: the rows a DELETE without WHERE empties at once, rows REPLACE removes, rows
// of WITHOUT ROWID tables, and the old rowid of an UPDATE that changes it. `op` is 0 (and
// `table` null) when the connection was opened or closed: anything may have changed then.
using RowWriteListener = std::function<void(int op, const char* schema, const char* table, qint64 rowid)>;

// Owns one SQLite connection. Windows keep a pointer to the program's one instance;
// closing it (Q_DB_NIL) makes every holder see a closed connection.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file, creating it empty when missing unless `createWhenMissing` is false (then
    // a missing file is a failed open); a busy timeout in milliseconds, or none. An open
    // connection is closed first. False when the file cannot be opened.
    bool open(const QString& path, std::optional<int> busyTimeoutMs = std::nullopt, bool createWhenMissing = true);
    // Closes and frees the connection; false only when SQLite refuses to close.
    bool close();
    bool Q_DB_NIL() { return close(); }
    bool isOpen() const { return db_ != nullptr; }
    // Path given to the last open (kept after close).
    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Silent primitives; the per-window gateway adds the notices. `params` are bound to
    // the statement's parameters in order (null, integer, real, text, blob). Only one
    // statement is run: trailing text holding a further statement is an error.
    bool exec(const QString& sql, const QVariantList& params = {});
    bool query(const QString& sql, SqlTable& out, const QVariantList& params = {});
    // The query's rows one at a time, without a result table: `row` gets the texts of the
    // `columns` named (matched ignoring case, read as SqlTable::text reads them; a column the
    // result lacks reads ""). For long lists that the caller keeps in a form of its own.
    bool queryColumns(const QString& sql, const QStringList& columns,
                      const std::function<void(const QStringList& cells)>& row, const QVariantList& params = {});
    // The same, `row` returning false to end the read there (the statement is released at
    // once); true then as well.
    bool queryColumnsWhile(const QString& sql, const QStringList& columns,
                           const std::function<bool(const QStringList& cells)>& row, const QVariantList& params = {});
    // Number of rows the query yields; -1 on error.
    qint64 countRows(const QString& sql, const QVariantList& params = {});
    // True while a transaction is open on the connection.
    bool inTransaction() const;
    // Message of the last failure (for diagnostics; never shown to the user).
    const QString& lastError() const { return lastError_; }
    // The engine's extended result code and the system's error number of the last failure, and
    // how many failures this connection has had: what a message needs to tell a full disk or a
    // vanished share from any other failure.
    int lastErrorCode() const { return lastCode_; }
    int lastSystemErrno() const { return lastErrno_; }
    quint64 failureCount() const { return failures_; }
    // Records the failure the connection's handle reports now (for callers that step their own
    // statements on handle()).
    void noteFailure();
    // The last failure was got past by trying again (a busy database waited for): its code and
    // error number no longer name a cause; the count stays.
    void noteRecovered();

    // Keeps `listener` told of this connection's row writes while the returned handle lives;
    // the handle may outlive the database.
    struct Watchers;
    struct RowWatch {
        std::weak_ptr<Watchers> watchers;
        const Database* db = nullptr;
        int id = 0;
        ~RowWatch();
        // True while it is told of the writes of `d`.
        bool watches(const Database& d) const { return db == &d && !watchers.expired(); }
    };
    [[nodiscard]] std::shared_ptr<RowWatch> watchRowWrites(RowWriteListener listener);

private:
    struct Stmt;
    static void rowWritten(void* watchers, int op, const char* schema, const char* table, qint64 rowid);
    void tellReopened();
    bool prepare(const QString& sql, const QVariantList& params, Stmt& st);
    sqlite3* db_ = nullptr;
    std::shared_ptr<Watchers> watchers_;
    QString path_;
    // A failure of this wrapper's own (no statement reached the engine).
    void noteOwnFailure(const QString& message);
    QString lastError_;
    int lastCode_ = 0;
    int lastErrno_ = 0;
    quint64 failures_ = 0;
};

}  // namespace store
