#pragma once
// Reading rows straight from SQLite for the long lists of the history and search windows,
// without an in-memory result table in between.
#include <sqlite3.h>

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sidesql {

// A prepared statement finalized when it goes out of scope.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() {
        if (s) sqlite3_finalize(s);
    }
};

// A column as the gateway's result table reads it: NULL "", an integer in decimal, a real as
// plain decimal of up to 15 significant digits, text as stored.
QString columnText(sqlite3_stmt* s, int i);
// A column read as a day number: an integer, a real cut to its whole part, or text holding a
// whole number; nullopt otherwise.
std::optional<qint64> dayOf(sqlite3_stmt* s, int i);

// The stored values of a long read, each distinct one kept once (by its type and bytes, so
// that 1 and "1" stay apart) with the text the gateway reads for it: a row of a list refers
// to its values by index, and a list of many lines repeating the same names and prices holds
// each of them once. Index 0 is NULL.
class ValuePool {
public:
    ValuePool();
    qint32 intern(sqlite3_stmt* s, int i);
    const QString& text(qint32 id) const { return texts_[size_t(id)]; }
    // A column as a cell of a list: a whole number from 0 to 2^31 − 1 is kept in the cell
    // itself (as −1 − the number), any other value in the pool. Most amounts and numbers of a
    // list are such numbers, which then cost no look-up.
    qint32 cell(sqlite3_stmt* s, int i) {
        if (sqlite3_column_type(s, i) == SQLITE_INTEGER) {
            const qint64 v = sqlite3_column_int64(s, i);
            if (v >= 0 && v <= 0x7FFFFFFF) return qint32(-1 - v);
        }
        return intern(s, i);
    }
    QString cellText(qint32 c) const { return c < 0 ? QString::number(-1 - qint64(c)) : text(c); }
    qint32 size() const { return qint32(texts_.size()); }
    // Binds the stored value again, in its own type.
    int bind(sqlite3_stmt* s, int param, qint32 id) const;
    // The order SQLite sorts stored values in (NULL, numbers by value, texts and blobs by their
    // bytes): negative, 0 or positive.
    int compare(qint32 a, qint32 b) const;

private:
    struct Slot {
        quint64 hash = 0;
        qint32 id = -1;
    };
    std::string_view key(qint32 id) const;
    qint32 add(std::string_view key, quint64 hash, QString text);

    std::vector<Slot> slots_;
    std::vector<QString> texts_;
    std::string keys_;             // every key: a type character, then the value's bytes
    std::vector<size_t> offsets_;  // where each key starts in keys_, and where the last ends
    std::string probe_;
};

}  // namespace sidesql
