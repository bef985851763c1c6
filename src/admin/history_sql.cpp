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

}  // namespace sidesql
