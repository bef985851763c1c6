/*
 * Turns SQLite columns into the texts and day numbers the lists show, and interns stored values in
 * ValuePool so that a list refers to each distinct value by a small id. ValuePool keeps each
 * value's key (a type digit, then the raw bytes) end to end in keys_, with offsets_ marking the
 * bounds and texts_ holding the shown text at the same id. An open-addressing table of (hash, id)
 * slots with linear probing finds a key again. intern adds a key on a miss, and bind and compare
 * read keys back to rebind a value or order it as SQLite would.
 */
#include "admin/history_sql.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
        // Reals that are not finite or lie outside ±1e7 give no day. trunc cuts toward zero, so
        // 12.9 gives 12 and -3.5 gives -3.
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return std::nullopt;
        return qint64(std::trunc(v));
    }
    default:
        return store::strictInt(columnText(s, i).trimmed());
    }
}

namespace {

quint64 hashBytes(std::string_view v) {
    const char* p = v.data();
    size_t n = v.size();
    // Mixes the key eight bytes at a time, then the zero-padded tail. The length seeds the hash,
    // so a key and the same key with extra zero bytes still hash apart.
    quint64 h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (n > 0) {
        quint64 w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
    return h ^ (h >> 29);
}

// The class SQLite sorts a type in: NULL, numbers, texts, blobs.
int sortClass(char type) {
    switch (type - '0') {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1;
    case SQLITE_TEXT:
        return 2;
    default:
        return 3;
    }
}

template <class T>
T numberOf(std::string_view key) {
    T v;
    // Reads the number stored after the type character; integer and real keys from intern always
    // carry those 8 bytes.
    std::memcpy(&v, key.data() + 1, sizeof v);
    return v;
}

}  // namespace

ValuePool::ValuePool() {
    // Id 0 is NULL, so intern returns 0 for NULL without a look-up. offsets_ starts at 0, so
    // key(id) can always read offsets_[id + 1].
    offsets_.push_back(0);
    const std::string null(1, char('0' + SQLITE_NULL));
    add(null, hashBytes(null), QString());
}

std::string_view ValuePool::key(qint32 id) const {
    return std::string_view(keys_).substr(offsets_[size_t(id)], offsets_[size_t(id) + 1] - offsets_[size_t(id)]);
}

qint32 ValuePool::add(std::string_view key, quint64 hash, QString text) {
    // The table doubles (to 64 at least) before it would be over half full, so a probe always
    // meets an empty slot and `& mask` wraps. With 64 slots, adding a value when 32 are held (33×2
    // > 64) rehashes into 128.
    if ((texts_.size() + 1) * 2 > slots_.size()) {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.id < 0) continue;
            size_t i = size_t(s.hash) & mask;
            while (slots_[i].id >= 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    const qint32 id = qint32(texts_.size());
    texts_.push_back(std::move(text));
    keys_.append(key);
    offsets_.push_back(keys_.size());
    const size_t mask = slots_.size() - 1;
    size_t i = size_t(hash) & mask;
    while (slots_[i].id >= 0) i = (i + 1) & mask;
    slots_[i] = {hash, id};
    return id;
}

qint32 ValuePool::intern(sqlite3_stmt* s, int i) {
    const int type = sqlite3_column_type(s, i);
    if (type == SQLITE_NULL) return 0;
    // The key is the type digit plus the value's bytes, 8 for an integer or real, so 1, 1.0 and
    // "1" become three different keys.
    probe_.assign(1, char('0' + type));
    if (type == SQLITE_INTEGER) {
        const qint64 v = sqlite3_column_int64(s, i);
        probe_.append(reinterpret_cast<const char*>(&v), sizeof v);
    } else if (type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(s, i);
        probe_.append(reinterpret_cast<const char*>(&v), sizeof v);
    } else {
        const char* p = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(s, i))
                                            : static_cast<const char*>(sqlite3_column_blob(s, i));
        probe_.append(p ? p : "", size_t(sqlite3_column_bytes(s, i)));
    }
    const quint64 hash = hashBytes(probe_);
    const size_t mask = slots_.size() - 1;
    // By now the constructor has sized the table, so mask is valid. Probing stops at the first
    // empty slot, and a match needs both the hash and the key bytes.
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.id < 0) break;
        if (slot.hash == hash && key(slot.id) == probe_) return slot.id;
    }
    QString text;
    if (type == SQLITE_TEXT || type == SQLITE_BLOB)
        text = QString::fromUtf8(probe_.data() + 1, qsizetype(probe_.size() - 1));
    else
        text = columnText(s, i);
    return add(probe_, hash, std::move(text));
}

int ValuePool::bind(sqlite3_stmt* s, int param, qint32 id) const {
    const std::string_view k = key(id);
    switch (k[0] - '0') {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(s, param, numberOf<qint64>(k));
    case SQLITE_FLOAT:
        return sqlite3_bind_double(s, param, numberOf<double>(k));
    case SQLITE_TEXT:
        // SQLITE_TRANSIENT has SQLite copy the bytes; keys_ may move when a later add grows it.
        return sqlite3_bind_text(s, param, k.data() + 1, int(k.size() - 1), SQLITE_TRANSIENT);
    case SQLITE_BLOB:
        return sqlite3_bind_blob(s, param, k.data() + 1, int(k.size() - 1), SQLITE_TRANSIENT);
    default:
        return sqlite3_bind_null(s, param);
    }
}

int ValuePool::compare(qint32 a, qint32 b) const {
    const std::string_view ka = key(a), kb = key(b);
    const int ca = sortClass(ka[0]), cb = sortClass(kb[0]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    if (ca == 1) {
        // Two integers compare exactly. A mix with a real goes through double, so integers past
        // 2^53 can compare equal to a nearby real.
        if (ka[0] == kb[0] && ka[0] - '0' == SQLITE_INTEGER) {
            const qint64 x = numberOf<qint64>(ka), y = numberOf<qint64>(kb);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        auto asDouble = [](std::string_view k) {
            return k[0] - '0' == SQLITE_INTEGER ? double(numberOf<qint64>(k)) : numberOf<double>(k);
        };
        const double x = asDouble(ka), y = asDouble(kb);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Texts under the binary collation and blobs: their bytes, the shorter first on a tie.
    const int c = ka.substr(1).compare(kb.substr(1));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace sidesql
