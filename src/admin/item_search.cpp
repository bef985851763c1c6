#include "admin/item_search.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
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
    const auto day = sidesql::dayOf(st, cols[1]);
    if (day && std::llabs(*day) <= kMaxDay) {
        l.day = qint32(*day);
    } else {
        l.day = Hits::kNoDay;
        l.odd = s.values.intern(st, cols[1]);
    }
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
    static constexpr int kCols[6] = {0, 1, 2, 3, 4, 5};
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
                if (lineOf(st.s, kCols, &l, texts[i])) out.push_back(l);
        }
    } else {
        std::vector<char> wanted(s.texts.size());
        for (qint32 t : texts) wanted[size_t(t)] = 1;
        Stmt st;
        if (!prepare(h, "SELECT id, sdate, tani, tanka, gentan, num, hinmei, sunpou FROM main.seq2", st)) return false;
        bool added = false;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const qint32 t = textOf(st.s, 6, 7, &added);
            if (size_t(t) < wanted.size() && wanted[size_t(t)] && lineOf(st.s, kCols, &l, t)) out.push_back(l);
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
    if (!prepare(h,
                 "SELECT id, sdate, tani, tanka, gentan, num, hinmei, sunpou FROM main.seq2 WHERE id BETWEEN ?1 AND ?2",
                 st))
        return false;
    static constexpr int kCols[6] = {0, 1, 2, 3, 4, 5};
    bool added = false;
    int rc = SQLITE_DONE;
    Line l;
    for (size_t i = 0; i < ranges.size() && rc == SQLITE_DONE; ++i) {
        sqlite3_reset(st.s);
        sqlite3_bind_int64(st.s, 1, ranges[i].first);
        sqlite3_bind_int64(st.s, 2, ranges[i].second);
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const qint32 t = textOf(st.s, 6, 7, &added);
            if (size_t(t) < keptText_.size() && keptText_[size_t(t)] && lineOf(st.s, kCols, &l, t)) lines.push_back(l);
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
    hits->lines_ = std::move(lines);
    kept_ = std::move(hits);
}

void LineIndex::forget() {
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
        if (untold) {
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

Result LineIndex::search(store::Database& db, const QString& key, bool withSunpou) {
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
        const bool ok = readLines(h, fresh, lines);
        if (lock) sqlite3_mutex_leave(lock);
        if (!ok) {
            dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
            r.failed = true;
            return r;
        }
        keptText_ = std::move(match);
        keep(std::move(lines));
    }
    r.hits = kept_;
    if (kept_->shown_ < int(kept_->lines_.size())) r.badDate = s.values.text(kept_->lines_[size_t(kept_->shown_)].odd);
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

int QHINMEI_KENSAKU(LineIndex& index, store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
                    int slipHinmeiWidth, int slipSunpouWidth) {
    // The rows below the title let go of what they showed before the next lines are read.
    grid.releaseRows(1, grid.RowCount() - 1);
    grid.setRowSource(std::make_shared<Hits>());
    Result r;
    if (index.refresh(db)) {
        r = index.search(db, text, withSunpou);
    } else {
        r.failed = true;
        r.hits = std::make_shared<Hits>();
    }
    const int n = r.hits->size();
    // Each row shows its number, the rows of the hits their line.
    grid.setRowSource(r.hits);
    if (n + 1 > grid.RowCount()) grid.setRowCount(n + 1);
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
