#pragma once
// Reading rows straight from SQLite for the long lists of the history and search windows,
// without an in-memory result table in between.
#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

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

// Column texts of a long read, each distinct value made once and then shared, so that a list
// of many lines repeating the same names and prices costs few allocations.
class TextPool {
public:
    QString text(sqlite3_stmt* s, int i);

private:
    QHash<QByteArray, QString> pool_;
    QByteArray key_;
};

}  // namespace sidesql
