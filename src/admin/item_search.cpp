#include "admin/item_search.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "admin/history_sql.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/kana.h"
#include "slip/slip_store.h"
#include "store/gateway.h"

namespace itemsearch {

using sidesql::Stmt;

namespace {

// The folded form of each UTF-16 unit, made on first use: folding a stored text is then one
// table look-up per character.
const QString& foldedUnit(char16_t u) {
    static std::unique_ptr<std::array<QString, 0x10000>> table(new std::array<QString, 0x10000>);
    static std::unique_ptr<std::array<bool, 0x10000>> made(new std::array<bool, 0x10000>{});
    QString& f = (*table)[u];
    if (!(*made)[u]) {
        (*made)[u] = true;
        const QChar c(u);
        if (c.isSurrogate()) {
            f = QString(c);
        } else {
            f = ZEN_to_HANKAKU(QString(c));
            f.remove(QChar(u' '));
            f.remove(QChar(u'\u3000'));
            f = f.toUpper();
        }
    }
    return f;
}

}  // namespace

QStringList columnTitles(const QStringList& slipTitles) {
    return {QStringLiteral("№"),   QStringLiteral("日付"), slipTitles.value(2),      slipTitles.value(4),
            QStringLiteral("単位"), QStringLiteral("単価"), QStringLiteral("原単価"), QStringLiteral("請求№")};
}

QList<int> columnWidths(int slipHinmeiWidth, int slipSunpouWidth) {
    return {30, 80, slipHinmeiWidth, slipSunpouWidth, 35, 70, 70, 70};
}

QString fold(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) out += foldedUnit(c.unicode());
    return out;
}

namespace {

// The database's change marks: PRAGMA data_version moves with every commit of another
// connection, the schema version with every change of a table, and the total change count
// with every row this connection wrote.
bool changeMarks(sqlite3* db, qint64* version, qint64* changes) {
    qint64 v[2] = {0, 0};
    const char* const pragmas[2] = {"PRAGMA data_version", "PRAGMA schema_version"};
    for (int i = 0; i < 2; ++i) {
        Stmt st;
        if (sqlite3_prepare_v2(db, pragmas[i], -1, &st.s, nullptr) != SQLITE_OK || sqlite3_step(st.s) != SQLITE_ROW)
            return false;
        v[i] = sqlite3_column_int64(st.s, 0);
    }
    // Both versions stay far below 2^32 in practice; one number keeps the comparison simple.
    *version = (v[1] << 32) ^ v[0];
    *changes = sqlite3_total_changes64(db);
    return true;
}

// A stored value as the grid shows it.
QString valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return store::formatReal(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// A stored date as a day number: a whole number, a real cut to its whole part, or a text
// holding a whole number.
std::optional<qint64> dayOfValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (!std::isfinite(d) || std::fabs(d) > 1e7) return std::nullopt;
        return qint64(std::trunc(d));
    }
    default:
        return store::strictInt(valueText(v).trimmed());
    }
}

// A value with its type, as a key that tells 1 from "1"; numbers by their binary value, so
// that no text is made for them, texts by their length and bytes.
void appendKey(std::string& key, sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    key.push_back(char('0' + type));
    if (type == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(v);
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
    } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
    } else if (type != SQLITE_NULL) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const qint32 n = sqlite3_value_bytes(v);
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key.append(text, size_t(n));
    }
}

}  // namespace

// Rows written through the connection since the last refresh, as the connection told them.
struct LineIndex::Pending {
    std::vector<qint64> ids;  // rowids of seq2 rows inserted, updated or deleted
    qint64 heard = 0;         // rows written to any table
    bool updated = false;     // a seq2 row was updated: its rowid may have moved
    bool lost = false;        // the connection was opened or closed, or too many rows to keep
};

namespace {

// Beyond this many written rows a read of every line is as quick as reading them one by one.
constexpr size_t kMaxPending = size_t(1) << 20;

// The storage class of a value in the order SQLite sorts them: NULL, numbers, texts, blobs.
char storageOrder(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return '0';
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return '1';
    case SQLITE_TEXT:
        return '2';
    default:
        return '3';
    }
}

quint64 hashBytes(const char* p, size_t n) {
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

}  // namespace

// The distinct keys of stored values (appendKey), each with its index: probed in place,
// without a node per key.
class LineIndex::KeyTable {
public:
    static quint64 hash(const std::string& key) { return hashBytes(key.data(), key.size()); }
    // The index of `key`, or -1.
    qint32 find(const std::string& key, quint64 hash) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.index < 0) return -1;
            if (s.hash == hash && keys_[size_t(s.index)] == key) return s.index;
        }
    }
    // Adds `key` (not yet present) under the next index and returns that index.
    qint32 add(const std::string& key, quint64 hash) {
        if ((keys_.size() + 1) * 2 > slots_.size()) {
            std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2), Slot{0, -1});
            old.swap(slots_);
            for (const Slot& s : old)
                if (s.index >= 0) put(s);
        }
        keys_.push_back(key);
        const Slot s{hash, qint32(keys_.size() - 1)};
        put(s);
        return s.index;
    }

private:
    struct Slot {
        quint64 hash;
        qint32 index;  // -1: empty
    };
    void put(const Slot& s) {
        const size_t mask = slots_.size() - 1;
        size_t i = size_t(s.hash) & mask;
        while (slots_[i].index >= 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
    std::vector<Slot> slots_;
    std::vector<std::string> keys_;
};

// Each line is taken inside the query by an aggregate function of the connection: the values
// come straight from the record, without a library call per column and row.
struct LineIndex::Reader {
    LineIndex& ix;
    Rows& out;
    std::map<qint32, qint64>* perDay;  // lines per day, when wanted
    bool newTexts = false;
    bool failed = false;
    std::string key;
    qint32 lastDay = 0;
    qint64* lastCount = nullptr;

    Reader(LineIndex& index, Rows& lines, std::map<qint32, qint64>* linesPerDay)
        : ix(index), out(lines), perDay(linesPerDay) {}

    // The item name and shape text of v[2] and v[3], added when new.
    qint32 text(sqlite3_value** v) {
        std::string k;
        appendKey(k, v[2]);
        appendKey(k, v[3]);
        const quint64 hash = KeyTable::hash(k);
        if (const qint32 t = ix.textKeys_->find(k, hash); t >= 0) return t;
        Text x;
        x.hinmei = valueText(v[2]);
        x.sunpou = valueText(v[3]);
        x.foldedName = fold(x.hinmei);
        x.foldedBoth = fold(x.hinmei + x.sunpou);
        x.order.append(storageOrder(v[2]));
        x.order.append(reinterpret_cast<const char*>(sqlite3_value_text(v[2])), sqlite3_value_bytes(v[2]));
        ix.texts_.push_back(std::move(x));
        newTexts = true;
        return ix.textKeys_->add(k, hash);
    }
    // The unit and prices of v[4] to v[6], added when new.
    qint32 rest(sqlite3_value** v) {
        std::string k;
        for (int i = 4; i <= 6; ++i) appendKey(k, v[i]);
        const quint64 hash = KeyTable::hash(k);
        if (const qint32 r = ix.restKeys_->find(k, hash); r >= 0) return r;
        ix.rests_.push_back({valueText(v[4]), valueText(v[5]), valueText(v[6])});
        return ix.restKeys_->add(k, hash);
    }

    // v: id, sdate, hinmei, sunpou, tani, tanka, gentan, num
    void add(sqlite3_value** v) {
        Row row{sqlite3_value_int64(v[0]), kNoDay, 0, kOddNum};
        // Many lines show the same texts and prices: each distinct set is looked up once per
        // line, and converted (and its texts folded) only the first time.
        key.clear();
        for (int i = 2; i <= 6; ++i) appendKey(key, v[i]);
        const quint64 hash = KeyTable::hash(key);
        row.entry = ix.entryKeys_->find(key, hash);
        if (row.entry < 0) {
            row.entry = ix.entryKeys_->add(key, hash);
            ix.entries_.push_back({text(v), rest(v)});
        }
        if (const auto d = dayOfValue(v[1]); d && *d > kNoDay && *d <= INT32_MAX) row.day = qint32(*d);
        const qint64 num = sqlite3_value_int64(v[7]);
        if (sqlite3_value_type(v[7]) == SQLITE_INTEGER && num > kOddNum && num <= INT32_MAX) row.num = qint32(num);
        if (row.day == kNoDay || row.num == kOddNum)
            ix.odd_[row.id] = {row.day == kNoDay ? valueText(v[1]) : QString(), valueText(v[7])};
        out.push_back(row);
        if (perDay) {
            // Lines come in rowid order, those of one slip together: mostly the same day as the last.
            if (!lastCount || row.day != lastDay) {
                lastCount = &(*perDay)[row.day];
                lastDay = row.day;
            }
            ++*lastCount;
        }
    }
    static void step(sqlite3_context* c, int argc, sqlite3_value** v) {
        auto* reader = static_cast<Reader*>(sqlite3_user_data(c));
        if (reader->failed || argc != 8) return;
        try {
            reader->add(v);
        } catch (const std::bad_alloc&) {
            reader->failed = true;
        }
    }
    static void finish(sqlite3_context* c) {
        if (static_cast<Reader*>(sqlite3_user_data(c))->failed) sqlite3_result_error_nomem(c);
    }

    // Runs `sql` (with the function zeph_item_lines over the eight columns) once per pair of
    // bounds in `ranges`, or once without bounds. False when a statement failed.
    bool run(sqlite3* h, const char* sql, const std::vector<std::pair<qint64, qint64>>& ranges = {}) {
        static const char kFunction[] = "zeph_item_lines";
        if (!h || sqlite3_create_function_v2(h, kFunction, 8, SQLITE_UTF8, this, nullptr, &Reader::step,
                                             &Reader::finish, nullptr) != SQLITE_OK)
            return false;
        bool ok = false;
        {
            Stmt st;
            if (sqlite3_prepare_v2(h, sql, -1, &st.s, nullptr) == SQLITE_OK) {
                ok = true;
                const size_t runs = ranges.empty() ? 1 : ranges.size();
                for (size_t i = 0; ok && i < runs; ++i) {
                    if (!ranges.empty()) {
                        sqlite3_reset(st.s);
                        sqlite3_bind_int64(st.s, 1, ranges[i].first);
                        sqlite3_bind_int64(st.s, 2, ranges[i].second);
                    }
                    int rc = sqlite3_step(st.s);
                    if (rc == SQLITE_ROW) rc = sqlite3_step(st.s);
                    ok = rc == SQLITE_DONE && !failed;
                }
            }
        }
        // The function points at this reader: it goes with it.
        sqlite3_create_function_v2(h, kFunction, 8, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
        return ok;
    }
};

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

template <class T>
T* LineIndex::BigAllocator<T>::allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < 4 * kHugePage) return std::allocator<T>().allocate(n);
    void* p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!p) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(p);
}

template <class T>
void LineIndex::BigAllocator<T>::deallocate(T* p, size_t n) {
    if (n * sizeof(T) < 4 * kHugePage)
        std::allocator<T>().deallocate(p, n);
    else
        std::free(p);
}

LineIndex::LineIndex()
    : entryKeys_(std::make_unique<KeyTable>()), textKeys_(std::make_unique<KeyTable>()),
      restKeys_(std::make_unique<KeyTable>()),
      pending_(std::make_shared<Pending>()) {}
LineIndex::~LineIndex() = default;

void LineIndex::rankTexts() {
    std::vector<qint32> order(texts_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = qint32(i);
    std::sort(order.begin(), order.end(),
              [&](qint32 a, qint32 b) { return texts_[size_t(a)].order < texts_[size_t(b)].order; });
    rank_.assign(texts_.size(), 0);
    ranks_ = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || texts_[size_t(order[i])].order != texts_[size_t(order[i - 1])].order) ++ranks_;
        rank_[size_t(order[i])] = ranks_ - 1;
    }
}

qint32 LineIndex::rankOf(const Row& r) const { return rank_[size_t(entries_[size_t(r.entry)].text)]; }

// Newest day first (a date that is no day number last), then by item name, then by rowid, so
// that the order does not depend on how the lines came in.
bool LineIndex::before(const Row& a, const Row& b) const {
    if (a.day != b.day) return a.day > b.day;
    const qint32 ra = rankOf(a), rb = rankOf(b);
    return ra != rb ? ra < rb : a.id < b.id;
}

// Lines in rowid order into rows_ in the order of `before`: placed by item name, then by
// day, each time keeping the order they had (two counting passes instead of a sort).
void LineIndex::sortLines(Rows& lines, const std::map<qint32, qint64>& perDay) {
    std::vector<size_t> at(size_t(ranks_) + 1, 0);
    for (const Row& r : lines) ++at[size_t(rankOf(r)) + 1];
    for (size_t i = 1; i < at.size(); ++i) at[i] += at[i - 1];
    rows_.resize(lines.size());
    for (const Row& r : lines) rows_[at[size_t(rankOf(r))]++] = r;
    // The days newest first, kNoDay (the lowest key) last; a day's place by its offset from
    // the newest, or by a binary search when the days lie too far apart.
    std::vector<qint32> days;
    std::vector<size_t> start;
    size_t total = 0;
    for (auto d = perDay.rbegin(); d != perDay.rend(); ++d) {
        days.push_back(d->first);
        start.push_back(total);
        total += size_t(d->second);
    }
    if (days.empty()) {
        lines.clear();
        return;
    }
    const qint32 newest = days.front();
    const qint32 oldest = days.back() == kNoDay && days.size() > 1 ? days[days.size() - 2] : days.back();
    std::vector<qint32> slotOfDay;
    if (qint64(newest) - oldest < (qint64(1) << 22)) {
        slotOfDay.assign(size_t(qint64(newest) - oldest + 1), -1);
        for (size_t i = 0; i < days.size(); ++i)
            if (days[i] != kNoDay) slotOfDay[size_t(qint64(newest) - days[i])] = qint32(i);
    }
    auto slot = [&](qint32 day) -> size_t {
        if (day == kNoDay) return days.size() - 1;
        if (!slotOfDay.empty()) return size_t(slotOfDay[size_t(qint64(newest) - day)]);
        return size_t(std::lower_bound(days.begin(), days.end(), day, std::greater<qint32>()) - days.begin());
    };
    lines.resize(rows_.size());
    for (const Row& r : rows_) lines[start[slot(r.day)]++] = r;
    rows_.swap(lines);
}

// A failed read may have left a text without its key or the other way round (out of memory):
// everything goes.
void LineIndex::forget() {
    rows_ = {};
    spare_ = {};
    odd_.clear();
    entries_ = {};
    texts_ = {};
    rests_ = {};
    rank_ = {};
    ranks_ = 0;
    entryKeys_ = std::make_unique<KeyTable>();
    textKeys_ = std::make_unique<KeyTable>();
    restKeys_ = std::make_unique<KeyTable>();
}

bool LineIndex::readAll(sqlite3* h) {
    odd_.clear();
    // The lines are read into the room the last read left spare, so that a read after another
    // connection's commit writes into memory already mapped.
    Rows lines;
    lines.swap(spare_);
    lines.clear();
    // Room for every line at once: the rowids' span is at least their number.
    qint64 room = qint64(rows_.size()) + qint64(rows_.size() / 8) + 1024;
    if (rows_.empty()) {
        Stmt st;
        if (h && sqlite3_prepare_v2(h, "SELECT (SELECT max(id) FROM main.seq2) - (SELECT min(id) FROM main.seq2) + 1", -1, &st.s, nullptr) == SQLITE_OK &&
            sqlite3_step(st.s) == SQLITE_ROW)
            room = std::clamp<qint64>(sqlite3_column_int64(st.s, 0), 0, qint64(1) << 25);
    }
    lines.reserve(size_t(room));
    std::map<qint32, qint64> perDay;
    Reader reader(*this, lines, &perDay);
    if (!reader.run(h, "SELECT zeph_item_lines(id, sdate, hinmei, sunpou, tani, tanka, gentan, num) FROM main.seq2")) {
        forget();
        return false;
    }
    if (reader.newTexts || rank_.size() != texts_.size()) rankTexts();
    sortLines(lines, perDay);
    lines.swap(spare_);
    return true;
}

bool LineIndex::readRows(sqlite3* h, std::vector<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) return true;
    // Out with the lines of those rowids, whatever became of them.
    const qint64 lo = ids.front(), hi = ids.back();
    std::vector<bool> bits;
    if (hi - lo < (qint64(1) << 26)) {
        bits.assign(size_t(hi - lo + 1), false);
        for (qint64 id : ids) bits[size_t(id - lo)] = true;
    }
    std::erase_if(rows_, [&](const Row& r) {
        if (r.id < lo || r.id > hi) return false;
        return bits.empty() ? std::binary_search(ids.begin(), ids.end(), r.id) : bool(bits[size_t(r.id - lo)]);
    });
    if (!odd_.empty())
        for (qint64 id : ids) odd_.erase(id);
    // In with what those rowids hold now, read by runs of consecutive rowids.
    std::vector<std::pair<qint64, qint64>> ranges;
    for (qint64 id : ids) {
        if (!ranges.empty() && ranges.back().second + 1 == id)
            ranges.back().second = id;
        else
            ranges.emplace_back(id, id);
    }
    Rows fresh;
    Reader reader(*this, fresh, nullptr);
    if (!reader.run(h,
                    "SELECT zeph_item_lines(id, sdate, hinmei, sunpou, tani, tanka, gentan, num) FROM main.seq2 "
                    "WHERE id BETWEEN ?1 AND ?2",
                    ranges))
        return false;
    // New names take their places among the others without moving them.
    if (reader.newTexts || rank_.size() != texts_.size()) rankTexts();
    const auto less = [this](const Row& a, const Row& b) { return before(a, b); };
    std::sort(fresh.begin(), fresh.end(), less);
    // Merged from the back, each line moved at most once.
    size_t i = rows_.size(), j = fresh.size();
    rows_.resize(i + j);
    for (size_t k = rows_.size(); j > 0;) {
        if (i > 0 && before(fresh[j - 1], rows_[i - 1]))
            rows_[--k] = rows_[--i];
        else
            rows_[--k] = fresh[--j];
    }
    return true;
}

bool LineIndex::sameCount(sqlite3* h) const {
    Stmt st;
    return sqlite3_prepare_v2(h, "SELECT count(*) FROM main.seq2", -1, &st.s, nullptr) == SQLITE_OK &&
           sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_int64(st.s, 0) == qint64(rows_.size());
}

bool LineIndex::refresh(store::Database& db) {
    if (!watch_ || !watch_->watches(db)) {
        pending_ = std::make_shared<Pending>();
        watch_ = db.watchRowWrites([p = pending_](int op, const char* schema, const char* table, qint64 rowid) {
            if (op == 0) {
                p->lost = true;
                return;
            }
            ++p->heard;
            if (!table || !schema || sqlite3_stricmp(table, "seq2") != 0 || std::strcmp(schema, "main") != 0) return;
            if (op == SQLITE_UPDATE) p->updated = true;
            if (p->lost) return;
            // Told from inside SQLite: nothing may be thrown back through it.
            try {
                if (p->ids.size() < kMaxPending) {
                    p->ids.push_back(rowid);
                    return;
                }
            } catch (const std::bad_alloc&) {
            }
            p->lost = true;
            p->ids = {};
        });
        built_ = false;
    }
    sqlite3* h = db.handle();
    Pending& p = *pending_;
    qint64 version = 0, changes = 0;
    const bool marked = h && changeMarks(h, &version, &changes);
    // Another connection's commit, a change of the schema or a new connection: every line is
    // read again. Rows written through this connection: only those rowids are read again.
    bool whole = !marked || !built_ || p.lost || version != version_;
    if (!whole) {
        // Rows written without being told (a table emptied at once, a moved rowid) show in the
        // number of lines; it is counted only when such a write may have happened.
        const bool untold = changes - changes_ != p.heard - heard_ || p.updated;
        if (p.ids.empty() && !untold) {
            changes_ = changes;
            heard_ = p.heard;
            return true;
        }
        if (p.ids.size() > rows_.size() / 4 + 1024) {
            whole = true;
        } else {
            ++updates_;
            if (!readRows(h, std::move(p.ids))) {
                forget();
                whole = true;
            } else {
                whole = untold && !sameCount(h);
            }
        }
    }
    if (whole) {
        ++reads_;
        if (!readAll(h)) {
            built_ = false;
            dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
            return false;
        }
    }
    p.ids.clear();
    p.updated = false;
    p.lost = false;
    heard_ = p.heard;
    // Read inside a transaction of this connection, the lines may yet be rolled back: the
    // next refresh reads them all again.
    built_ = changeMarks(h, &version_, &changes_) && !db.inTransaction();
    return true;
}

Result LineIndex::search(const QString& key, bool withSunpou) const {
    Result r;
    const QString folded = fold(key);
    if (folded.isEmpty()) return r;
    std::vector<char> matchText(texts_.size()), match(entries_.size());
    for (size_t i = 0; i < texts_.size(); ++i)
        matchText[i] = (withSunpou ? texts_[i].foldedBoth : texts_[i].foldedName).contains(folded);
    for (size_t i = 0; i < entries_.size(); ++i) match[i] = matchText[size_t(entries_[i].text)];
    // Lines come by day: each date is formatted once.
    qint32 lastDay = kNoDay;
    QString date;
    for (const Row& row : rows_) {
        if (!match[size_t(row.entry)]) continue;
        if (row.day == kNoDay) {
            if (r.badDate.isNull()) r.badDate = odd_.at(row.id).date;
            continue;
        }
        if (row.day != lastDay) {
            lastDay = row.day;
            date = daynum::format(row.day);
        }
        const Entry& e = entries_[size_t(row.entry)];
        const Text& t = texts_[size_t(e.text)];
        const auto& rest = rests_[size_t(e.rest)];
        r.hits.push_back({{date, t.hinmei, t.sunpou, rest[0], rest[1], rest[2],
                           row.num == kOddNum ? odd_.at(row.id).num : QString::number(row.num)}});
    }
    return r;
}

Result search(store::Database& db, const QString& key, bool withSunpou) {
    LineIndex index;
    if (!index.refresh(db)) {
        Result r;
        r.failed = true;
        return r;
    }
    return index.search(key, withSunpou);
}

int QHINMEI_KENSAKU(LineIndex& index, store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
                    int slipHinmeiWidth, int slipSunpouWidth) {
    grid.clearAll(1);
    for (int row = 1; row < grid.RowCount(); ++row) grid.setCell(colNo, row, QString::number(row));
    Result r;
    if (index.refresh(db))
        r = index.search(text, withSunpou);
    else
        r.failed = true;
    const int n = int(r.hits.size());
    if (n + 1 > grid.RowCount()) grid.setRowCount(n + 1);
    {
        // One repaint after the search, not one per row.
        const QSignalBlocker quiet(&grid);
        for (int i = 0; i < n; ++i) {
            QStringList cells;
            cells.reserve(kColumns);
            cells << QString::number(i + 1);
            cells << r.hits[size_t(i)].cells;
            grid.setRowCells(i + 1, cells);
        }
        for (int row = n + 1; row < grid.RowCount(); ++row) grid.setCell(colNo, row, QString::number(row));
    }
    grid.setColWidth(colHinmei, slipHinmeiWidth);
    grid.setColWidth(colSunpou, slipSunpouWidth);
    if (grid.RowCount() > 1) grid.setRow(1);
    if (!r.badDate.isNull())
        dialogs::notice(QStringLiteral("日付を読み取れませんでした。(") + r.badDate + QStringLiteral(")"), kTag);
    return r.failed ? -1 : n;
}

int resultGridWidth(const StringGrid& grid) {
    int w = 0;
    for (int c = 0; c < grid.ColCount(); ++c) w += std::max(0, grid.colWidth(c));
    return w + kWidthPadding;
}

bool MenuItem8Click(slip::SlipContext& c, qint64 number) {
    if (!dialogs::ask(QStringLiteral("現在のデータはクリアされます。\r\r読込みますか？"), kTag)) return false;
    slip::SpeedButton11Click(c, false);
    const QString n = QString::number(number);
    if (!slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, n, true)) {
        c.refresh();
        dialogs::notice(QStringLiteral("請求№ [ ") + n + QStringLiteral(" ] は見つかりませんでした。"), kTag);
        return false;
    }
    slip::SEQ2_TO_SG1(c, number);
    c.d().SINKI_FLG = false;
    c.d().EDIT_FLG = false;
    c.refresh();
    c.focusName1();
    return true;
}

}  // namespace itemsearch
