/*
 * Wraps one SQLite connection: it opens and closes the connection, prepares one statement with
 * bound parameters, and runs it in one of three ways. It can fetch every row into a SqlTable, pass
 * chosen columns as text to a callback row by row, or count the rows. A process-wide registry of
 * open Database objects, guarded by a mutex, lets the dialog layer find transactions and
 * unfinished statements; open installs the probe that does this. Failures are recorded as a
 * message, an extended code, an errno and a running count, taken from the engine or from the
 * wrapper's own checks. Row-write listeners live in a shared Watchers object that SQLite's update
 * hook reaches by raw pointer, and each RowWatch unregisters itself through a weak pointer.
 */
#include "store/database.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/dialogs.h"

namespace store {

// ---------------------------------------------------------------- open connections

namespace {

// Registry of open connections: open adds an entry and close and the destructor remove it, all
// under `lock`.
struct OpenConnections {
    std::mutex lock;
    std::vector<const Database*> list;
};
// A function-local static, so the registry is built on first use.
OpenConnections& openConnections() {
    static OpenConnections c;
    return c;
}

// Removes every entry equal to `db`; when there is none this does nothing, so close followed by
// the destructor is harmless.
void forget(const Database* db) {
    OpenConnections& c = openConnections();
    const std::lock_guard<std::mutex> g(c.lock);
    c.list.erase(std::remove(c.list.begin(), c.list.end(), db), c.list.end());
}

// What holds a lock on a database file now: a transaction, or a statement that has handed out
// rows and was neither read to its end nor reset.
QString openWorkOfAll() {
    // The registry stays locked for the whole walk, so forget in another thread waits until the
    // walk ends.
    OpenConnections& c = openConnections();
    const std::lock_guard<std::mutex> g(c.lock);
    QStringList out;
    for (const Database* db : c.list) {
        sqlite3* h = db->handle();
        if (!h) continue;
        // Autocommit off means a BEGIN has not yet been ended.
        if (sqlite3_get_autocommit(h) == 0) out << QStringLiteral("transaction open on ") + db->path();
        for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
            if (sqlite3_stmt_busy(s)) out << QStringLiteral("statement open: ") + QString::fromUtf8(sqlite3_sql(s));
    }
    // An empty string when no connection holds anything open.
    return out.join(QLatin1Char('\n'));
}

}  // namespace

// ---------------------------------------------------------------- SqlTable

SqlTable::SqlTable(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

// A linear scan where the first match wins, so a join yielding two "id" columns resolves to the
// left one.
int SqlTable::columnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Out of range gives an invalid QVariant, the same value that SQL NULL is stored as.
QVariant SqlTable::value(int row, int col) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return QVariant();
    return rows_[size_t(row)][size_t(col)];
}

// Also true for an unknown column (index -1) and for a cursor at Eof, because value() returns an
// invalid QVariant for both.
bool SqlTable::FieldIsNull(const QString& name) const {
    const QVariant v = value(row_, columnIndex(name));
    return !v.isValid();
}

// Blob bytes are decoded as UTF-8; any other type reads as an empty string.
QString SqlTable::text(int row, int col) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return QString();
    const QVariant& v = rows_[size_t(row)][size_t(col)];
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return formatReal(v.toDouble());
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return QString();
    }
}

// Resets the cursor as well, so a reused table starts at row 0.
void SqlTable::clear() {
    columns_.clear();
    rows_.clear();
    row_ = 0;
}

// Example 1234.5: "%.14e" gives "1.23450000000000e+03", which yields digits "123450000000000" and
// exponent 3. Stripping zeros leaves "12345", and point 4 gives "1234.5".
QString formatReal(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero also compares equal here, so it prints "0" and never "-0".
    if (v == 0) return QStringLiteral("0");
    // 15 significant digits in scientific form, then laid out as plain decimal.
    char buf[64];
    // One digit before the point and 14 after make 15 significant digits, and rounding happens
    // here.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const char* p = buf;
    const bool negative = (*p == '-');
    if (negative) ++p;
    QByteArray digits;
    // Gathers the mantissa digits, skipping the '.', and stops at 'e'.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits.append(*p);
    }
    // atoi reads a signed exponent such as "+03" as 3 or "-07" as -7.
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    // The decimal point stands after (exponent + 1) digits.
    const int point = exponent + 1;
    QByteArray out;
    // Example 1e-7: digits "1", exponent -7, point -6, giving "0." + "000000" + "1".
    if (point <= 0) {
        out = "0." + QByteArray(-point, '0') + digits;
    } else if (point >= digits.size()) {
        out = digits + QByteArray(point - digits.size(), '0');
    } else {
        out = digits.left(point) + '.' + digits.mid(point);
    }
    if (negative) out.prepend('-');
    return QString::fromLatin1(out);
}

// ---------------------------------------------------------------- Database

struct Database::Stmt {
    // Finalizing here releases the statement on every return path; a failed or empty prepare
    // leaves `s` null and skips this.
    sqlite3_stmt* s = nullptr;
    ~Stmt() {
        if (s) sqlite3_finalize(s);
    }
};

// Ids start at 1 and are never reused, so a RowWatch removes only its own entry.
struct Database::Watchers {
    std::vector<std::pair<int, RowWriteListener>> listeners;
    int next = 0;
};

// When the Watchers object is already gone, the lock yields null and nothing is erased.
Database::RowWatch::~RowWatch() {
    if (const auto w = watchers.lock()) std::erase_if(w->listeners, [this](const auto& l) { return l.first == id; });
}

// Watchers is created once and never replaced, so watches taken before open are served by the same
// object the update hook is later given.
std::shared_ptr<Database::RowWatch> Database::watchRowWrites(RowWriteListener listener) {
    if (!watchers_) watchers_ = std::make_shared<Watchers>();
    auto watch = std::make_shared<RowWatch>();
    watch->watchers = watchers_;
    watch->db = this;
    watch->id = ++watchers_->next;
    watchers_->listeners.emplace_back(watch->id, std::move(listener));
    return watch;
}

// Update-hook trampoline that runs synchronously inside sqlite3_step, on the `watchers` pointer
// registered in open.
void Database::rowWritten(void* watchers, int op, const char* schema, const char* table, qint64 rowid) {
    for (const auto& l : static_cast<Watchers*>(watchers)->listeners) l.second(op, schema, table, rowid);
}

// Op 0 with null schema and table tells every listener that anything may have changed.
void Database::tellReopened() {
    if (watchers_)
        for (const auto& l : watchers_->listeners) l.second(0, nullptr, nullptr, 0);
}

// Unregisters first, so the lock probe no longer reaches this object while it closes.
Database::~Database() {
    forget(this);
    if (db_) sqlite3_close_v2(db_);
}

// If the current connection refuses to close, the call fails and the old connection stays.
bool Database::open(const QString& path, std::optional<int> busyTimeoutMs, bool createWhenMissing) {
    if (!close()) return false;
    path_ = path;
    lastError_.clear();
    if (!QFile::exists(path)) {
        if (!createWhenMissing) {
            lastError_ = QStringLiteral("no such file");
            return false;
        }
        // SQLite creates the file only at the first write; a new database should exist on
        // disk at once, empty, as the first start expects.
        QFile f(path);
        // A failure to create the file is not checked here; sqlite3_open_v2 reports it.
        if (f.open(QIODevice::WriteOnly)) f.close();
    }
    sqlite3* db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    // One connection used by one thread: without the per-call connection mutex, reading a
    // long list costs about a sixth less.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (createWhenMissing ? SQLITE_OPEN_CREATE : 0);
    // On failure SQLite usually still returns a handle that holds the message and must be closed;
    // a null handle means allocation failed.
    int rc = sqlite3_open_v2(p.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        if (db) sqlite3_close(db);
        return false;
    }
    // Without a value no busy timeout is set, leaving SQLite's default.
    if (busyTimeoutMs) sqlite3_busy_timeout(db, *busyTimeoutMs);
    if (!watchers_) watchers_ = std::make_shared<Watchers>();
    // The raw pointer stays valid as long as this object lives, because watchers_ is never
    // reassigned.
    sqlite3_update_hook(db, &Database::rowWritten, watchers_.get());
    db_ = db;
    {
        OpenConnections& c = openConnections();
        const std::lock_guard<std::mutex> g(c.lock);
        c.list.push_back(this);
    }
    dialogs::setOpenWorkProbe(&openWorkOfAll);
    tellReopened();
    return true;
}

// sqlite3_close returns SQLITE_BUSY while statements are unfinalized; the connection then stays
// open and registered.
bool Database::close() {
    if (!db_) return true;
    if (sqlite3_close(db_) != SQLITE_OK) {
        noteFailure();
        return false;
    }
    db_ = nullptr;
    forget(this);
    tellReopened();
    return true;
}

void Database::noteFailure() {
    ++failures_;
    // SQLITE_MISUSE stands in when there is no handle to ask.
    lastCode_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
    lastErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
    lastError_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("database is not open");
}

// Only the cause is cleared; lastError_ and failures_ are kept.
void Database::noteRecovered() {
    lastCode_ = SQLITE_OK;
    lastErrno_ = 0;
}

void Database::noteOwnFailure(const QString& message) {
    ++failures_;
    lastCode_ = SQLITE_MISUSE;
    lastErrno_ = 0;
    lastError_ = message;
}

bool Database::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

// On any false return `st` may still hold a statement, and the caller's Stmt finalizes it.
bool Database::prepare(const QString& sql, const QVariantList& params, Stmt& st) {
    if (!db_) {
        noteOwnFailure(QStringLiteral("database is not open"));
        return false;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st.s, &tail) != SQLITE_OK) {
        noteFailure();
        return false;
    }
    // OK with a null statement means the text held only whitespace or comments.
    if (!st.s) {
        noteOwnFailure(QStringLiteral("empty statement"));
        return false;
    }
    // One statement per call: a second one in the text is refused rather than ignored.
    if (tail && *tail) {
        Stmt rest;
        const int restLen = int(text.constData() + text.size() - tail);
        // A tail of whitespace or comments prepares to null and passes; "SELECT 1; SELECT 2" is
        // refused, and so is a tail that fails to compile.
        if (sqlite3_prepare_v2(db_, tail, restLen, &rest.s, nullptr) != SQLITE_OK || rest.s) {
            noteOwnFailure(QStringLiteral("more than one statement"));
            return false;
        }
    }
    const int count = sqlite3_bind_parameter_count(st.s);
    // SQLite counts the highest parameter index, so "a=?1 OR b=?1" takes one parameter.
    if (count != params.size()) {
        noteOwnFailure(QStringLiteral("statement takes %1 parameters, %2 given").arg(count).arg(params.size()));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QVariant& v = params[i];
        // SQLite parameter indices are 1-based.
        const int idx = i + 1;
        int rc = SQLITE_OK;
        // Both an invalid and a null QVariant bind SQL NULL.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st.s, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(st.s, idx, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st.s, idx, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because `b` dies at the end of
                // this case.
                rc = sqlite3_bind_blob(st.s, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // Any other type, such as QString or QDate, binds as its toString() text in UTF-8.
            default: {
                const QByteArray u = v.toString().toUtf8();
                rc = sqlite3_bind_text(st.s, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            noteFailure();
            return false;
        }
    }
    return true;
}

// Rows produced by the statement are stepped through and discarded.
bool Database::exec(const QString& sql, const QVariantList& params) {
    Stmt st;
    if (!prepare(sql, params, st)) return false;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        noteFailure();
        return false;
    }
    return true;
}

bool Database::query(const QString& sql, SqlTable& out, const QVariantList& params) {
    // Cleared first, so a failed query leaves `out` empty.
    out.clear();
    Stmt st;
    if (!prepare(sql, params, st)) return false;
    const int cols = sqlite3_column_count(st.s);
    QStringList names;
    for (int c = 0; c < cols; ++c) names << QString::fromUtf8(sqlite3_column_name(st.s, c));
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(size_t(cols));
        for (int c = 0; c < cols; ++c) {
            // The type is read per cell, because SQLite columns are dynamically typed.
            switch (sqlite3_column_type(st.s, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(qint64(sqlite3_column_int64(st.s, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(st.s, c));
                break;
            case SQLITE_TEXT: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, c));
                // Bytes are read after the text so that the length matches the UTF-8 form.
                row.emplace_back(QString::fromUtf8(t, sqlite3_column_bytes(st.s, c)));
                break;
            }
            case SQLITE_BLOB: {
                const char* b = static_cast<const char*>(sqlite3_column_blob(st.s, c));
                row.emplace_back(QByteArray(b, sqlite3_column_bytes(st.s, c)));
                break;
            }
            default:
                row.emplace_back();
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        noteFailure();
        return false;
    }
    // `out` is filled only when every row was read; its cursor starts at row 0.
    out = SqlTable(std::move(names), std::move(rows));
    return true;
}

bool Database::queryColumns(const QString& sql, const QStringList& columns,
                            const std::function<void(const QStringList& cells)>& row, const QVariantList& params) {
    // Adapts the void callback by always continuing.
    return queryColumnsWhile(
        sql, columns,
        [&](const QStringList& cells) {
            row(cells);
            return true;
        },
        params);
}

bool Database::queryColumnsWhile(const QString& sql, const QStringList& columns,
                                 const std::function<bool(const QStringList& cells)>& row, const QVariantList& params) {
    Stmt st;
    if (!prepare(sql, params, st)) return false;
    // Column positions are resolved once before stepping, with -1 for names the result lacks.
    std::vector<int> index;
    for (const QString& name : columns) {
        int found = -1;
        for (int c = 0; c < sqlite3_column_count(st.s) && found < 0; ++c)
            if (name.compare(QString::fromUtf8(sqlite3_column_name(st.s, c)), Qt::CaseInsensitive) == 0) found = c;
        index.push_back(found);
    }
    // One list is reused for every row, so a callback that keeps cells must copy them.
    QStringList cells(columns.size());
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const int c = index[std::size_t(i)];
            // A missing column reads like NULL, as "".
            switch (c < 0 ? SQLITE_NULL : sqlite3_column_type(st.s, c)) {
            case SQLITE_NULL:
                cells[i] = QString();
                break;
            case SQLITE_INTEGER:
                cells[i] = QString::number(sqlite3_column_int64(st.s, c));
                break;
            case SQLITE_FLOAT:
                cells[i] = formatReal(sqlite3_column_double(st.s, c));
                break;
            // Text and blob alike are taken as raw bytes and decoded as UTF-8.
            default:
                cells[i] = QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(st.s, c)),
                                             sqlite3_column_bytes(st.s, c));
                break;
            }
        }
        // Stopping early still returns true, and the Stmt is finalized on return, so no read lock
        // lingers.
        if (!row(cells)) return true;
    }
    if (rc != SQLITE_DONE) {
        noteFailure();
        return false;
    }
    return true;
}

// Counts by stepping every row, so the cost grows with the result; three rows give 3.
qint64 Database::countRows(const QString& sql, const QVariantList& params) {
    Stmt st;
    if (!prepare(sql, params, st)) return -1;
    qint64 n = 0;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) ++n;
    // A failure after some rows gives -1, not a partial count.
    if (rc != SQLITE_DONE) {
        noteFailure();
        return -1;
    }
    return n;
}

}  // namespace store
