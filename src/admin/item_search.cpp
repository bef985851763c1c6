#include "admin/item_search.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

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

}  // namespace

namespace {

// Beyond this many written rows reading the texts afresh is quicker than reading the rows.
constexpr size_t kMaxPending = 4096;
// Told rowids kept at most; beyond, the texts are read afresh.
constexpr size_t kMaxTold = size_t(1) << 20;
// The index start-up builds on the item texts of the lines.
constexpr char kTextIndex[] = "seq2_hinmei_sunpou";
// Day numbers a date cell shows.
constexpr qint64 kMaxDay = 10000000;

bool prepare(sqlite3* h, const char* sql, Stmt& st) {
    return h && sqlite3_prepare_v2(h, sql, -1, &st.s, nullptr) == SQLITE_OK;
}

// The day a stored date shows, or `none` when it shows none.
qint32 dayNumber(sqlite3_stmt* st, int col, qint32 none) {
    const auto day = sidesql::dayOf(st, col);
    return day && std::llabs(*day) <= kMaxDay ? qint32(*day) : none;
}

// The columns a line is read with: id, sdate, tani, tanka, gentan and num as lineOf takes
// them, then hinmei and sunpou.
constexpr int kLineCols[6] = {0, 1, 2, 3, 4, 5};
#define LINE_COLUMNS "id, sdate, tani, tanka, gentan, num, hinmei, sunpou"

}  // namespace

struct Hits::Store {
    sidesql::ValuePool values;
    struct Text {
        qint32 hinmei, sunpou;  // stored values
        QString foldedName, foldedBoth;
        qint32 rank = 0;  // place of the item name in the order SQLite sorts it in
    };
    std::vector<Text> texts;
    std::unordered_map<quint64, qint32> byValues;  // (hinmei << 32 | sunpou) to its text
};

std::pair<int, int> Hits::widestTexts(const std::function<int(const QString&)>& width) const {
    std::pair<int, int> widest{0, 0};
    if (!store_) return widest;
    std::vector<bool> seen(store_->texts.size());
    for (int i = 0; i < shown_; ++i) {
        const size_t t = size_t(lines_[size_t(i)].text);
        if (seen[t]) continue;
        seen[t] = true;
        widest.first = std::max(widest.first, width(store_->values.text(store_->texts[t].hinmei)));
        widest.second = std::max(widest.second, width(store_->values.text(store_->texts[t].sunpou)));
    }
    return widest;
}

QString Hits::sourceCell(int col, int row) const {
    if (row < 1) return QString();
    if (col == colNo) return QString::number(row);
    if (row > shown_) return QString();
    const Line& l = lines_[size_t(row - 1)];
    const sidesql::ValuePool& v = store_->values;
    switch (col) {
    case colDate:
        return daynum::format(l.day);
    case colHinmei:
        return v.text(store_->texts[size_t(l.text)].hinmei);
    case colSunpou:
        return v.text(store_->texts[size_t(l.text)].sunpou);
    case colTani:
        return v.cellText(l.tani);
    case colTanka:
        return v.cellText(l.tanka);
    case colGentan:
        return v.cellText(l.gentan);
    case colNum:
        return l.num == kOddNum ? v.text(l.odd) : QString::number(l.num);
    default:
        return QString();
    }
}

QStringList Hits::cells(int i) const {
    QStringList out;
    for (int col = colDate; col <= colNum; ++col) out << sourceCell(col, i + 1);
    return out;
}

// Rows written through the connection since the last refresh, as the connection told them.
struct LineIndex::Pending {
    std::vector<qint64> ids;  // rowids of seq2 rows inserted, updated or deleted
    qint64 heard = 0;         // rows written to any table
    bool updated = false;     // a seq2 row was updated: its rowid may have moved
    bool lost = false;        // the connection was opened or closed, or too many rows to keep
};

LineIndex::LineIndex() : pending_(std::make_shared<Pending>()) {}
LineIndex::~LineIndex() = default;

qint64 LineIndex::textCount() const { return store_ ? qint64(store_->texts.size()) : 0; }
qint64 LineIndex::keptLines() const { return kept_ ? qint64(kept_->lines_.size()) : 0; }

LineIndex::Store& LineIndex::store() {
    if (!store_) store_ = std::make_shared<Store>();
    return *store_;
}

// The text of the row's item name and shape text, added when it is new.
qint32 LineIndex::textOf(sqlite3_stmt* st, int hinmei, int sunpou, bool* added) {
    Store& s = store();
    const qint32 h = s.values.intern(st, hinmei), u = s.values.intern(st, sunpou);
    const quint64 key = quint64(quint32(h)) << 32 | quint32(u);
    const auto it = s.byValues.find(key);
    if (it != s.byValues.end()) return it->second;
    Store::Text t{h, u, fold(s.values.text(h)), QString(), 0};
    t.foldedBoth = t.foldedName + fold(s.values.text(u));
    s.texts.push_back(std::move(t));
    const qint32 id = qint32(s.texts.size() - 1);
    s.byValues.emplace(key, id);
    *added = true;
    return id;
}

void LineIndex::rank() {
    Store& s = store();
    std::vector<qint32> order(s.texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = qint32(i);
    const auto name = [&](qint32 t) { return s.texts[size_t(t)].hinmei; };
    std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return s.values.compare(name(a), name(b)) < 0; });
    qint32 r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && s.values.compare(name(order[i - 1]), name(order[i])) != 0) ++r;
        s.texts[size_t(order[i])].rank = r;
    }
}

// Newest day first (a date that is no day number last), then by item name, then by rowid, so
// that the order does not depend on how the lines came in.
bool LineIndex::before(const Line& a, const Line& b) const {
    if (a.day != b.day) return a.day > b.day;
    const qint32 ra = store_->texts[size_t(a.text)].rank, rb = store_->texts[size_t(b.text)].rank;
    return ra != rb ? ra < rb : a.id < b.id;
}

// The line of the current row; `cols` gives the columns of id, sdate, tani, tanka, gentan and num.
bool LineIndex::lineOf(sqlite3_stmt* st, const int* cols, Line* out, qint32 text) {
    Store& s = store();
    Line& l = *out;
    l.id = sqlite3_column_int64(st, cols[0]);
    l.text = text;
    l.odd = 0;
    l.day = dayNumber(st, cols[1], Hits::kNoDay);
    if (l.day == Hits::kNoDay) l.odd = s.values.intern(st, cols[1]);
    l.tani = s.values.cell(st, cols[2]);
    l.tanka = s.values.cell(st, cols[3]);
    l.gentan = s.values.cell(st, cols[4]);
    const qint64 num = sqlite3_column_int64(st, cols[5]);
    if (sqlite3_column_type(st, cols[5]) == SQLITE_INTEGER && num > Hits::kOddNum &&
        num <= std::numeric_limits<qint32>::max()) {
        l.num = qint32(num);
    } else {
        l.num = Hits::kOddNum;
        if (l.day != Hits::kNoDay) l.odd = s.values.intern(st, cols[5]);
    }
    return true;
}

// The distinct item texts. Through the index, one step from each to the next: a few thousand
// look-ups where the lines are millions; without it, one pass over the lines.
bool LineIndex::readTexts(sqlite3* h) {
    forget();
    Store& s = store();
    {
        Stmt st;
        if (!prepare(h, "SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND tbl_name = 'seq2' AND name = ?1",
                     st))
            return false;
        sqlite3_bind_text(st.s, 1, kTextIndex, -1, SQLITE_STATIC);
        indexed_ = sqlite3_step(st.s) == SQLITE_ROW;
    }
    {
        // Any whole index that leads with the date serves a read newest first.
        Stmt st;
        if (!prepare(h,
                     "SELECT 1 FROM pragma_index_list('seq2', 'main') AS l, pragma_index_info(l.name, 'main') AS i "
                     "WHERE l.partial = 0 AND i.seqno = 0 AND i.name = 'sdate'",
                     st))
            return false;
        walkable_ = sqlite3_step(st.s) == SQLITE_ROW;
    }
    bool added = false;
    int rc = SQLITE_DONE;
    if (!indexed_) {
        Stmt all;
        if (!prepare(h, "SELECT DISTINCT hinmei, sunpou FROM main.seq2", all)) return false;
        while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) textOf(all.s, 0, 1, &added);
    } else {
        Stmt first, sameName, sameNameNotNull, nextName, nextNameNotNull;
        if (!prepare(h, "SELECT hinmei, sunpou FROM main.seq2 ORDER BY hinmei, sunpou LIMIT 1", first) ||
            !prepare(h, "SELECT hinmei, sunpou FROM main.seq2 WHERE hinmei IS ?1 AND sunpou > ?2 ORDER BY sunpou LIMIT 1",
                     sameName) ||
            !prepare(h,
                     "SELECT hinmei, sunpou FROM main.seq2 WHERE hinmei IS ?1 AND sunpou IS NOT NULL "
                     "ORDER BY sunpou LIMIT 1",
                     sameNameNotNull) ||
            !prepare(h, "SELECT hinmei, sunpou FROM main.seq2 WHERE hinmei > ?1 ORDER BY hinmei, sunpou LIMIT 1",
                     nextName) ||
            !prepare(h,
                     "SELECT hinmei, sunpou FROM main.seq2 WHERE hinmei IS NOT NULL ORDER BY hinmei, sunpou LIMIT 1",
                     nextNameNotNull))
            return false;
        sqlite3_stmt* at = first.s;
        rc = sqlite3_step(at);
        while (rc == SQLITE_ROW) {
            const Store::Text& t = s.texts[size_t(textOf(at, 0, 1, &added))];
            const qint32 name = t.hinmei, shape = t.sunpou;
            // The next shape text of the same name, else the next name with its first shape text.
            at = shape == 0 ? sameNameNotNull.s : sameName.s;
            sqlite3_reset(at);
            s.values.bind(at, 1, name);
            if (shape != 0) s.values.bind(at, 2, shape);
            rc = sqlite3_step(at);
            if (rc != SQLITE_DONE) continue;
            at = name == 0 ? nextNameNotNull.s : nextName.s;
            sqlite3_reset(at);
            if (name != 0) s.values.bind(at, 1, name);
            rc = sqlite3_step(at);
        }
    }
    if (rc != SQLITE_DONE) return false;
    rank();
    return true;
}

// The lines of the given texts, added to `out`.
bool LineIndex::readLines(sqlite3* h, const std::vector<qint32>& texts, std::vector<Line>& out) {
    if (texts.empty()) return true;
    Store& s = store();
    Line l;
    int rc = SQLITE_DONE;
    if (indexed_) {
        Stmt st;
        if (!prepare(h,
                     "SELECT id, sdate, tani, tanka, gentan, num FROM main.seq2 WHERE hinmei IS ?1 AND sunpou IS ?2",
                     st))
            return false;
        for (size_t i = 0; i < texts.size() && rc == SQLITE_DONE; ++i) {
            const Store::Text& t = s.texts[size_t(texts[i])];
            sqlite3_reset(st.s);
            s.values.bind(st.s, 1, t.hinmei);
            s.values.bind(st.s, 2, t.sunpou);
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
                if (lineOf(st.s, kLineCols, &l, texts[i])) out.push_back(l);
        }
    } else {
        std::vector<char> wanted(s.texts.size());
        for (qint32 t : texts) wanted[size_t(t)] = 1;
        Stmt st;
        if (!prepare(h, "SELECT " LINE_COLUMNS " FROM main.seq2", st)) return false;
        bool added = false;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const qint32 t = textOf(st.s, 6, 7, &added);
            if (size_t(t) < wanted.size() && wanted[size_t(t)] && lineOf(st.s, kLineCols, &l, t)) out.push_back(l);
        }
        if (added) rank();
    }
    return rc == SQLITE_DONE;
}

// The rows of the told rowids read again: their texts join, and their lines replace the
// kept lines of those rowids when their texts' lines are kept.
bool LineIndex::readRows(sqlite3* h, std::vector<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) return true;
    std::vector<Line> lines;
    if (kept_) {
        lines.reserve(kept_->lines_.size());
        for (const Line& l : kept_->lines_)
            if (!std::binary_search(ids.begin(), ids.end(), l.id)) lines.push_back(l);
    }
    std::vector<std::pair<qint64, qint64>> ranges;
    for (qint64 id : ids) {
        if (!ranges.empty() && ranges.back().second + 1 == id)
            ranges.back().second = id;
        else
            ranges.emplace_back(id, id);
    }
    Stmt st;
    if (!prepare(h, "SELECT " LINE_COLUMNS " FROM main.seq2 WHERE id BETWEEN ?1 AND ?2", st)) return false;
    bool added = false;
    int rc = SQLITE_DONE;
    Line l;
    for (size_t i = 0; i < ranges.size() && rc == SQLITE_DONE; ++i) {
        sqlite3_reset(st.s);
        sqlite3_bind_int64(st.s, 1, ranges[i].first);
        sqlite3_bind_int64(st.s, 2, ranges[i].second);
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const qint32 t = textOf(st.s, 6, 7, &added);
            if (size_t(t) < keptText_.size() && keptText_[size_t(t)] && lineOf(st.s, kLineCols, &l, t))
                lines.push_back(l);
        }
    }
    if (rc != SQLITE_DONE) return false;
    if (added) rank();
    keep(std::move(lines));
    return true;
}

void LineIndex::keep(std::vector<Line> lines) {
    std::sort(lines.begin(), lines.end(), [this](const Line& a, const Line& b) { return before(a, b); });
    auto hits = std::make_shared<Hits>();
    hits->store_ = store_;
    hits->shown_ = int(std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.day == Hits::kNoDay; }) -
                       lines.begin());
    hits->lines_.assign(lines.begin(), lines.end());
    kept_ = std::move(hits);
}

void LineIndex::forget() {
    walk_.reset();
    store_.reset();
    kept_.reset();
    keptText_.clear();
}

void LineIndex::release() {
    forget();
    built_ = false;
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
                if (p->ids.size() < kMaxTold) {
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
    walk_.reset();
    sqlite3* h = db.handle();
    Pending& p = *pending_;
    qint64 version = 0, changes = 0;
    const bool marked = h && changeMarks(h, &version, &changes);
    // Another connection's commit, a change of the schema or a new connection: the texts are
    // read afresh. Rows written through this connection: only those rowids are read again.
    bool whole = !marked || !built_ || p.lost || version != version_;
    if (!whole) {
        // Rows written without being told (a table emptied at once, a moved rowid): the kept
        // lines may hold what is gone, so none is kept; every new text was told.
        const bool untold = changes - changes_ != p.heard - heard_ || p.updated;
        // Many kept lines are not sorted again around a few written rows: the next search of
        // those texts reads them newest first, as the first one did.
        if (untold || (kept_ && qint64(kept_->lines_.size()) > streamAbove_)) {
            kept_.reset();
            keptText_.clear();
        }
        if (p.ids.size() > kMaxPending) {
            whole = true;
        } else if (!p.ids.empty()) {
            ++updates_;
            whole = !readRows(h, std::move(p.ids));
        }
    }
    if (whole) {
        ++reads_;
        if (!readTexts(h)) {
            forget();
            built_ = false;
            dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
            return false;
        }
    }
    p.ids.clear();
    p.updated = false;
    p.lost = false;
    heard_ = p.heard;
    // Read inside a transaction of this connection, the texts may yet be rolled back: the
    // next refresh reads them afresh.
    built_ = changeMarks(h, &version_, &changes_) && !db.inTransaction();
    return true;
}

// A search whose lines are read newest first through the index on the dates, a part at a
// time. The numbers among the stored dates are read in slices, each continuing below the last
// date of the one before, so that no statement stays open while the window waits. Lines of a
// day are held until the day is complete and then added in the order of `before`: a later
// slice never adds a line above one shown.
struct LineIndex::Walk {
    std::shared_ptr<Hits> hits;  // filled; hits->shown_ counts the lines of complete days
    std::vector<char> match;     // by text: whether its lines are found
    QString key;                 // folded
    bool withSunpou = true;
    qint64 version = 0, changes = 0;  // the database's change marks when the search began
    // Stored dates that are text, blob or NULL, read first: those that hold a day number go
    // in among the days as they come, in the order of `before`; the others are left out.
    bool straysRead = false;
    std::vector<Line> strays;
    size_t strayAt = 0;
    std::vector<Line> odd;
    std::vector<Line> day;            // found lines of the day being read
    qint32 dayNo = Hits::kNoDay;      // that day
    bool started = false;             // a slice was read: the next reads below `below`
    bool belowInteger = true;
    qint64 belowInt = 0;
    double belowReal = 0;
};

// Whether the texts hold more than `limit` lines together: the index counts them without
// reading a line, and stops counting past the limit.
std::optional<bool> LineIndex::moreLinesThan(sqlite3* h, const std::vector<qint32>& texts, qint64 limit) {
    if (limit < 0) return true;
    Stmt st;
    if (!prepare(h,
                 "SELECT count(*) FROM (SELECT 1 FROM main.seq2 WHERE hinmei IS ?1 AND sunpou IS ?2 LIMIT ?3)",
                 st))
        return std::nullopt;
    const Store& s = *store_;
    qint64 total = 0;
    for (qint32 t : texts) {
        sqlite3_reset(st.s);
        s.values.bind(st.s, 1, s.texts[size_t(t)].hinmei);
        s.values.bind(st.s, 2, s.texts[size_t(t)].sunpou);
        // One line past what is left tells "more"; no limit past the largest number.
        const qint64 left = limit - total;
        sqlite3_bind_int64(st.s, 3, left < std::numeric_limits<qint64>::max() ? left + 1 : -1);
        if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
        total += sqlite3_column_int64(st.s, 0);
        if (total > limit) return true;
    }
    return false;
}

Result LineIndex::startWalk(std::vector<char> match, bool withSunpou, const QString& key, sqlite3* h) {
    kept_.reset();
    keptText_.clear();
    auto w = std::make_unique<Walk>();
    w->hits = std::make_shared<Hits>();
    w->hits->store_ = store_;
    w->match = std::move(match);
    w->key = key;
    w->withSunpou = withSunpou;
    Result r;
    if (!changeMarks(h, &w->version, &w->changes)) {
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        r.failed = true;
        r.hits = std::make_shared<Hits>();
        return r;
    }
    r.hits = w->hits;
    r.filling = true;
    walk_ = std::move(w);
    return r;
}

// Whether the lines of a new text are found, for texts written while the lines were read.
void LineIndex::matchNewTexts() {
    Walk& w = *walk_;
    const Store& s = *store_;
    for (size_t i = w.match.size(); i < s.texts.size(); ++i)
        w.match.push_back((w.withSunpou ? s.texts[i].foldedBoth : s.texts[i].foldedName).contains(w.key));
}

bool LineIndex::walkStrays(sqlite3* h) {
    Walk& w = *walk_;
    for (const char* sql : {"SELECT " LINE_COLUMNS " FROM main.seq2 WHERE sdate >= ''",
                            "SELECT " LINE_COLUMNS " FROM main.seq2 WHERE sdate IS NULL"}) {
        Stmt st;
        if (!prepare(h, sql, st)) return false;
        int rc;
        Line l;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            bool added = false;
            const qint32 t = textOf(st.s, 6, 7, &added);
            if (added) {
                rank();
                matchNewTexts();
            }
            if (!w.match[size_t(t)] || !lineOf(st.s, kLineCols, &l, t)) continue;
            (l.day == Hits::kNoDay ? w.odd : w.strays).push_back(l);
        }
        if (rc != SQLITE_DONE) return false;
    }
    std::sort(w.strays.begin(), w.strays.end(), [this](const Line& a, const Line& b) { return before(a, b); });
    w.straysRead = true;
    return true;
}

// The day being read is complete: its lines, with those of stray dates of later days and of
// the same day, are shown.
void LineIndex::flushDay() {
    Walk& w = *walk_;
    if (w.dayNo == Hits::kNoDay) return;
    std::deque<Line>& out = w.hits->lines_;
    while (w.strayAt < w.strays.size() && w.strays[w.strayAt].day > w.dayNo) out.push_back(w.strays[w.strayAt++]);
    while (w.strayAt < w.strays.size() && w.strays[w.strayAt].day == w.dayNo) w.day.push_back(w.strays[w.strayAt++]);
    std::sort(w.day.begin(), w.day.end(), [this](const Line& a, const Line& b) { return before(a, b); });
    out.insert(out.end(), w.day.begin(), w.day.end());
    w.day.clear();
    w.hits->shown_ = int(out.size());
}

void LineIndex::endWalk() {
    Walk& w = *walk_;
    flushDay();
    std::deque<Line>& out = w.hits->lines_;
    out.insert(out.end(), w.strays.begin() + std::ptrdiff_t(w.strayAt), w.strays.end());
    w.hits->shown_ = int(out.size());
    std::sort(w.odd.begin(), w.odd.end(), [this](const Line& a, const Line& b) { return before(a, b); });
    out.insert(out.end(), w.odd.begin(), w.odd.end());
    kept_ = w.hits;
    keptText_ = std::move(w.match);
    walk_.reset();
}

LineIndex::ReadState LineIndex::walkOn(sqlite3* h, int shown, int ms, int rows) {
    Walk& w = *walk_;
    if (!w.straysRead && !walkStrays(h)) return ReadState::Failed;
    Stmt st;
    if (!prepare(h, "SELECT " LINE_COLUMNS " FROM main.seq2 WHERE sdate < ?1 ORDER BY sdate DESC", st))
        return ReadState::Failed;
    // Texts, blobs and NULL sort above every number or not at all: "below" the infinite
    // real, only the numbers are read.
    if (!w.started)
        sqlite3_bind_double(st.s, 1, std::numeric_limits<double>::infinity());
    else if (w.belowInteger)
        sqlite3_bind_int64(st.s, 1, w.belowInt);
    else
        sqlite3_bind_double(st.s, 1, w.belowReal);
    QElapsedTimer clock;
    clock.start();
    int read = 0;
    bool enough = false;  // a limit was reached: the slice ends before the next stored date
    bool any = false;
    bool lastInteger = true;
    qint64 lastInt = 0;
    double lastReal = 0;
    Line l;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        const bool integer = sqlite3_column_type(st.s, 1) == SQLITE_INTEGER;
        const qint64 vi = integer ? sqlite3_column_int64(st.s, 1) : 0;
        const double vr = integer ? 0 : sqlite3_column_double(st.s, 1);
        // An integer and a real of the same value are one date to "<": neither is left
        // behind between slices.
        const auto value = [](bool isInt, qint64 i, double r) { return isInt ? (long double)i : (long double)r; };
        const bool sameDate = any && (integer && lastInteger ? vi == lastInt
                                                             : value(integer, vi, vr) == value(lastInteger, lastInt, lastReal));
        if (!sameDate) {
            const qint32 d = dayNumber(st.s, 1, Hits::kNoDay);
            if (d != Hits::kNoDay && d != w.dayNo) {
                flushDay();
                w.dayNo = d;
            }
            if (enough) {
                w.started = true;
                w.belowInteger = lastInteger;
                w.belowInt = lastInt;
                w.belowReal = lastReal;
                return ReadState::More;
            }
            any = true;
            lastInteger = integer;
            lastInt = vi;
            lastReal = vr;
        }
        ++read;
        bool added = false;
        const qint32 t = textOf(st.s, 6, 7, &added);
        if (added) {
            rank();
            matchNewTexts();
        }
        if (w.match[size_t(t)] && lineOf(st.s, kLineCols, &l, t)) (l.day == Hits::kNoDay ? w.odd : w.day).push_back(l);
        if (!enough)
            enough = (shown > 0 && w.hits->shown_ >= shown) || (rows > 0 && read >= rows) ||
                     (ms > 0 && read % 256 == 0 && clock.elapsed() >= ms);
    }
    if (rc != SQLITE_DONE) return ReadState::Failed;
    endWalk();
    return ReadState::Done;
}

LineIndex::ReadState LineIndex::readOn(store::Database& db, int shown, int ms, int rows) {
    if (!walk_) return ReadState::Done;
    sqlite3* h = db.handle();
    qint64 version = 0, changes = 0;
    if (!h || !changeMarks(h, &version, &changes)) {
        walk_.reset();
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        return ReadState::Failed;
    }
    if (version != walk_->version || changes != walk_->changes) {
        walk_.reset();
        return ReadState::Changed;
    }
    sqlite3_mutex* lock = sqlite3_db_mutex(h);
    sqlite3_mutex_enter(lock);
    const ReadState state = walkOn(h, shown, ms, rows);
    sqlite3_mutex_leave(lock);
    if (state == ReadState::Failed) {
        walk_.reset();
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
    }
    return state;
}

QString LineIndex::badDate() const {
    if (!kept_ || kept_->shown_ >= int(kept_->lines_.size())) return QString();
    return store_->values.text(kept_->lines_[size_t(kept_->shown_)].odd);
}

Result LineIndex::begin(store::Database& db, const QString& key, bool withSunpou) {
    walk_.reset();
    Result r;
    auto none = std::make_shared<Hits>();
    none->store_ = store_;
    r.hits = none;
    const QString folded = fold(key);
    if (folded.isEmpty() || !store_) return r;
    const Store& s = *store_;
    std::vector<char> match(s.texts.size());
    std::vector<qint32> fresh;
    keptText_.resize(s.texts.size());
    bool same = kept_ != nullptr;
    for (size_t i = 0; i < s.texts.size(); ++i) {
        match[i] = (withSunpou ? s.texts[i].foldedBoth : s.texts[i].foldedName).contains(folded);
        if (match[i] && !keptText_[i]) fresh.push_back(qint32(i));
        same = same && match[i] == keptText_[i];
    }
    if (!same) {
        // The kept lines of texts matched again, and the lines of the texts matched anew.
        std::vector<Line> lines;
        if (kept_)
            for (const Line& l : kept_->lines_)
                if (match[size_t(l.text)]) lines.push_back(l);
        kept_.reset();
        keptText_.assign(s.texts.size(), 0);
        sqlite3* h = db.handle();
        sqlite3_mutex* lock = h ? sqlite3_db_mutex(h) : nullptr;
        // Every call into SQLite takes the connection's lock: held once for the whole read,
        // each of them is a re-entry that costs next to nothing (the program has one thread).
        if (lock) sqlite3_mutex_enter(lock);
        std::optional<bool> many = false;
        if (indexed_ && walkable_) many = moreLinesThan(h, fresh, streamAbove_ - qint64(lines.size()));
        const bool ok = many && (*many || readLines(h, fresh, lines));
        if (lock) sqlite3_mutex_leave(lock);
        if (!ok) {
            dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
            r.failed = true;
            return r;
        }
        if (*many) return startWalk(std::move(match), withSunpou, folded, h);
        keptText_ = std::move(match);
        keep(std::move(lines));
    }
    r.hits = kept_;
    r.badDate = badDate();
    return r;
}

Result LineIndex::search(store::Database& db, const QString& key, bool withSunpou) {
    Result r = begin(db, key, withSunpou);
    if (!r.filling) return r;
    // Read whole at once, the database cannot change in between.
    r.filling = false;
    if (readOn(db, 0, 0) != ReadState::Done) {
        r.failed = true;
        r.hits = std::make_shared<Hits>();
        return r;
    }
    r.hits = kept_;
    r.badDate = badDate();
    return r;
}

Result search(store::Database& db, const QString& key, bool withSunpou) {
    LineIndex index;
    if (!index.refresh(db)) {
        Result r;
        r.failed = true;
        r.hits = std::make_shared<Hits>();
        return r;
    }
    return index.search(db, key, withSunpou);
}

// A search that begins again after writes while it reads this often shows the rest at once.
constexpr int kStreamedRestarts = 2;

SearchFill::SearchFill(LineIndex& index, store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
                       int slipHinmeiWidth, int slipSunpouWidth)
    : index_(index), db_(db), grid_(grid), text_(text), withSunpou_(withSunpou) {
    // The rows below the title let go of what they showed before the next lines are read.
    grid_.releaseRows(1, grid_.RowCount() - 1);
    grid_.setRowSource(std::make_shared<Hits>());
    start();
    grid_.setColWidth(colHinmei, slipHinmeiWidth);
    grid_.setColWidth(colSunpou, slipSunpouWidth);
    if (grid_.RowCount() > 1) grid_.setRow(1);
}

int SearchFill::shown() const { return hits_ ? hits_->size() : 0; }

void SearchFill::start() {
    Result r;
    if (index_.refresh(db_)) {
        r = index_.begin(db_, text_, withSunpou_);
    } else {
        r.failed = true;
        r.hits = std::make_shared<Hits>();
    }
    hits_ = r.hits;
    announced_ = 0;
    // Each row shows its number, the rows of the hits their line.
    grid_.setRowSource(hits_);
    showRows();
    if (!r.filling) end(r);
}

void SearchFill::showRows() {
    const int n = hits_->size();
    if (n > announced_) grid_.releaseRows(1 + announced_, n - announced_);
    announced_ = std::max(announced_, n);
}

void SearchFill::end(const Result& r) {
    finished_ = true;
    if (r.failed) {
        grid_.setRowSource(std::make_shared<Hits>());
        result_ = -1;
        return;
    }
    showRows();
    result_ = hits_->size();
    if (!r.badDate.isNull())
        dialogs::notice(QStringLiteral("日付を読み取れませんでした。(") + r.badDate + QStringLiteral(")"), kTag);
}

bool SearchFill::step(int shown, int ms, int rows) {
    if (finished_) return true;
    Result r;
    r.hits = hits_;
    switch (index_.readOn(db_, shown, ms, rows)) {
    case LineIndex::ReadState::More:
        showRows();
        return false;
    case LineIndex::ReadState::Done:
        r.badDate = index_.badDate();
        end(r);
        return true;
    case LineIndex::ReadState::Failed:
        r.failed = true;
        end(r);
        return true;
    case LineIndex::ReadState::Changed:
        // What was shown came partly from before the write: the search begins again, and
        // after a few writes reads the rest at once.
        ++restarts_;
        start();
        if (finished_) return true;
        return restarts_ >= kStreamedRestarts ? step(0, 0) : step(shown, ms, rows);
    }
    return finished_;
}

int QHINMEI_KENSAKU(LineIndex& index, store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
                    int slipHinmeiWidth, int slipSunpouWidth) {
    SearchFill fill(index, db, grid, text, withSunpou, slipHinmeiWidth, slipSunpouWidth);
    fill.step(0, 0);
    return fill.result();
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
