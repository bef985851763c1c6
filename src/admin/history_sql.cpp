#include "admin/history_sql.h"

#include <cmath>

#include "store/database.h"
#include "store/gateway.h"

namespace sidesql {

QString columnText(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return store::formatReal(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }
}

std::optional<qint64> dayOf(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, i);
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, i);
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return std::nullopt;
        return qint64(std::trunc(v));
    }
    default:
        return store::strictInt(columnText(s, i).trimmed());
    }
}

QString TextPool::text(sqlite3_stmt* s, int i) {
    const int type = sqlite3_column_type(s, i);
    key_.resize(0);
    key_.append(char('0' + type));
    if (type == SQLITE_INTEGER) {
        const qint64 v = sqlite3_column_int64(s, i);
        key_.append(reinterpret_cast<const char*>(&v), sizeof v);
    } else if (type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(s, i);
        key_.append(reinterpret_cast<const char*>(&v), sizeof v);
    } else if (type != SQLITE_NULL) {
        key_.append(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }
    auto it = pool_.constFind(key_);
    if (it == pool_.constEnd()) it = pool_.insert(QByteArray(key_.constData(), key_.size()), columnText(s, i));
    return it.value();
}

}  // namespace sidesql
