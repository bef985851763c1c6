/*
 * Wraps SQLite statements for reading long results row by row. RowCursor prepares and binds a
 * query, then read steps it in slices and hands each row to a callback as a StreamRow, a thin view
 * over the same statement. StreamRow reads column values straight from the current row, as text,
 * typed numbers, raw bytes or one Cell. TextPool lets equal texts share one QString. A cursor must
 * be opened before read, and it closes itself once the result ends, the callback stops or stepping
 * fails; streamRows runs one cursor from open to end in a single call.
 */
#include "reports/row_stream.h"

#include <sqlite3.h>

#include "platform/dialogs.h"
#include "store/database.h"

namespace reports {

namespace {
sqlite3_stmt* st(void* p) { return static_cast<sqlite3_stmt*>(p); }

// Binds the list in order to placeholders 1, 2, and so on. Integers and booleans go in as 64-bit
// integers, doubles as reals, null values as NULL, and everything else as its UTF-8 text. The
// first failing bind makes the whole call false.
bool bind(sqlite3_stmt* s, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                   v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(s, i + 1, v.toDouble());
        } else {
            const QByteArray u = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed
            // at the end of this iteration.
            rc = sqlite3_bind_text(s, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}
}  // namespace

// The map's keys are views into keys_, and a deque keeps its elements in place as it grows at the
// back, so those views stay valid. A repeated text returns the QString made the first time.
QString TextPool::get(std::string_view utf8) {
    const auto it = map_.find(utf8);
    if (it != map_.end()) return it->second;
    keys_.emplace_back(utf8);
    const std::string& key = keys_.back();
    QString text = QString::fromUtf8(key.data(), qsizetype(key.size()));
    map_.emplace(std::string_view(key), text);
    return text;
}

QString StreamRow::text(int col, TextPool& pool) const {
    sqlite3_stmt* s = st(stmt_);
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_FLOAT:
        // Reals are pooled by their formatted text, so equal values give one string.
        return pool.get(store::formatReal(sqlite3_column_double(s, col)).toStdString());
    default: {
        // Integers come as their decimal digits, texts as stored.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        if (!p) return QString();
        return pool.get(std::string_view(p, size_t(sqlite3_column_bytes(s, col))));
    }
    }
}

int StreamRow::columns() const { return sqlite3_column_count(st(stmt_)); }

bool StreamRow::isNull(int col) const { return sqlite3_column_type(st(stmt_), col) == SQLITE_NULL; }

QString StreamRow::text(int col) const {
    sqlite3_stmt* s = st(stmt_);
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(s, col));
    case SQLITE_FLOAT:
        return store::formatReal(sqlite3_column_double(s, col));
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, col)) : QString();
    }
    }
}

// Only a value stored as an integer counts. A text such as "12" gives false, and out is left
// untouched.
bool StreamRow::integer(int col, qint64* out) const {
    sqlite3_stmt* s = st(stmt_);
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) return false;
    if (out) *out = sqlite3_column_int64(s, col);
    return true;
}

StreamRow::Kind StreamRow::kind(int col) const {
    switch (sqlite3_column_type(st(stmt_), col)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

// As with integer, no conversion is tried: an integer column gives false.
bool StreamRow::real(int col, double* out) const {
    sqlite3_stmt* s = st(stmt_);
    if (sqlite3_column_type(s, col) != SQLITE_FLOAT) return false;
    if (out) *out = sqlite3_column_double(s, col);
    return true;
}

// sqlite3_column_blob also returns the bytes of a text value. The view points into the statement's
// current row and is valid only until the next step or until the statement is finalized.
std::string_view StreamRow::bytes(int col) const {
    sqlite3_stmt* s = st(stmt_);
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
    const int n = sqlite3_column_bytes(s, col);
    return p ? std::string_view(p, std::size_t(n)) : std::string_view();
}

StreamRow::Cell StreamRow::cell(int col) const {
    // Rows are read while RowCursor::read holds the connection's lock, which is what makes
    // the column's value safe to read as the column calls themselves read it.
    sqlite3_value* v = sqlite3_column_value(st(stmt_), col);
    // A NULL column keeps the defaults: kind Null, zeros and empty bytes.
    Cell c;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        c.kind = Kind::Integer;
        c.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        c.kind = Kind::Real;
        c.real = sqlite3_value_double(v);
        break;
    case SQLITE_NULL:
        break;
    default: {
        c.kind = sqlite3_value_type(v) == SQLITE_TEXT ? Kind::Text : Kind::Blob;
        // Text is read through the blob call too, so the view has no terminating zero. Like bytes,
        // it lasts only until the next step.
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        if (p) c.bytes = std::string_view(p, std::size_t(n));
        break;
    }
    }
    return c;
}

RowCursor::~RowCursor() { close(); }

// Calling it twice finalizes only once, because the pointer is cleared; the destructor after an
// explicit close therefore finalizes nothing.
void RowCursor::close() {
    if (stmt_) sqlite3_finalize(st(stmt_));
    stmt_ = nullptr;
}

// Any earlier statement is released and any_ is reset first, so one cursor can be reused for a new
// query.
bool RowCursor::open(store::Database* db, const QString& sql, const QVariantList& params, const QString& tag) {
    close();
    db_ = db;
    tag_ = tag;
    any_ = false;
    auto fail = [&] {
        dialogs::notice(QStringLiteral("SQL Error(001)"), tag);
        return false;
    };
    if (!db || !db->isOpen()) return fail();
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    // An empty or comment-only query prepares with SQLITE_OK but gives no statement, and that
    // counts as a failure too.
    if (sqlite3_prepare_v2(db->handle(), u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK || !s) {
        if (s) sqlite3_finalize(s);
        return fail();
    }
    if (!bind(s, params)) {
        sqlite3_finalize(s);
        return fail();
    }
    stmt_ = s;
    return true;
}

RowCursor::State RowCursor::read(const std::function<bool(const StreamRow&)>& row, const std::function<bool()>& goOn) {
    // A cursor that never opened, or has already closed, reports Done without calling row.
    if (!stmt_) return State::Done;
    sqlite3_stmt* s = st(stmt_);
    const StreamRow r(s);
    State state = State::More;
    // Every call into SQLite takes the connection's lock, and a long result makes millions of
    // them: holding the (recursive) lock for the whole slice makes each a cheap re-entry. The
    // program has one thread, so nobody waits.
    sqlite3_mutex* lock = sqlite3_db_mutex(db_->handle());
    sqlite3_mutex_enter(lock);
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) {
            state = State::Done;
            break;
        }
        if (rc != SQLITE_ROW) {
            state = State::Failed;
            break;
        }
        any_ = true;
        if (!row(r)) {
            state = State::Stopped;
            break;
        }
        // When goOn returns false the state stays More and the statement is kept, so the next read
        // continues with the following row.
        if (goOn && !goOn()) break;
    }
    sqlite3_mutex_leave(lock);
    // The notice is shown only after the lock is released and the statement is finalized.
    if (state != State::More) close();
    if (state == State::Failed) dialogs::notice(QStringLiteral("SQL Error(001)"), tag_);
    return state;
}

StreamResult streamRows(store::Database* db, const QString& sql, const QVariantList& params,
                        const std::function<bool(const StreamRow&)>& row, const QString& tag) {
    RowCursor c;
    if (!c.open(db, sql, params, tag)) return StreamResult::Failed;
    // One read without goOn runs until Done, Stopped or Failed. A stop by row still counts as Rows
    // once a row was seen.
    if (c.read(row) == RowCursor::State::Failed) return StreamResult::Failed;
    return c.any() ? StreamResult::Rows : StreamResult::Empty;
}

}  // namespace reports
