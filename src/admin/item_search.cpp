#include "admin/item_search.h"

#include <sqlite3.h>

#include <QHash>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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
// that no text is made for them.
void appendKey(QByteArray& key, sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    key.append(char('0' + type));
    if (type == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(v);
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
    } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
    } else if (type != SQLITE_NULL) {
        key.append(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        key.append('\0');
    }
}

}  // namespace

bool LineIndex::refresh(store::Database& db) {
    sqlite3* h = db.handle();
    qint64 version = 0, changes = 0;
    if (h && changeMarks(h, &version, &changes) && built_ && version == version_ && changes == changes_) return true;
    rows_.clear();
    texts_.clear();
    rests_.clear();
    odd_.clear();
    built_ = false;
    ++reads_;
    // Each line is taken inside the query by an aggregate function of this connection:
    // the values come straight from the record, without a library call per column and row.
    struct Reader {
        LineIndex* self;
        // Many lines share their texts: each distinct text is converted and folded once.
        QHash<QByteArray, qint32> textIndex, restIndex;
        std::vector<QByteArray> hinmeiBytes;
        QByteArray key;
        bool failed = false;

        void add(sqlite3_value** v) {
            // v: sdate, hinmei, sunpou, tani, tanka, gentan, num
            Row row{0, 0, 0, 0, -1};
            key.resize(0);
            appendKey(key, v[1]);
            appendKey(key, v[2]);
            auto t = textIndex.constFind(key);
            if (t == textIndex.constEnd()) {
                Text x;
                x.hinmei = valueText(v[1]);
                x.sunpou = valueText(v[2]);
                x.foldedName = fold(x.hinmei);
                x.foldedBoth = fold(x.hinmei + x.sunpou);
                self->texts_.push_back(std::move(x));
                hinmeiBytes.emplace_back(reinterpret_cast<const char*>(sqlite3_value_text(v[1])), sqlite3_value_bytes(v[1]));
                t = textIndex.insert(QByteArray(key.constData(), key.size()), qint32(self->texts_.size() - 1));
            }
            row.text = t.value();
            key.resize(0);
            for (int i = 3; i <= 5; ++i) appendKey(key, v[i]);
            auto r = restIndex.constFind(key);
            if (r == restIndex.constEnd()) {
                self->rests_.push_back({valueText(v[3]), valueText(v[4]), valueText(v[5])});
                r = restIndex.insert(QByteArray(key.constData(), key.size()), qint32(self->rests_.size() - 1));
            }
            row.rest = r.value();
            Odd odd;
            const auto day = dayOfValue(v[0]);
            if (day && *day > INT32_MIN && *day <= INT32_MAX) {
                row.sdate = qint32(*day);
            } else {
                row.sdate = INT32_MIN;
                odd.date = valueText(v[0]);
            }
            const qint64 num = sqlite3_value_int64(v[6]);
            if (sqlite3_value_type(v[6]) == SQLITE_INTEGER && num >= INT32_MIN && num <= INT32_MAX) {
                row.num = qint32(num);
            } else {
                odd.num = valueText(v[6]);
            }
            if (!odd.date.isNull() || !odd.num.isNull()) {
                if (odd.num.isNull()) odd.num = QString::number(num);
                self->odd_.push_back(std::move(odd));
                row.odd = qint32(self->odd_.size() - 1);
            }
            self->rows_.push_back(row);
        }
        static void step(sqlite3_context* c, int argc, sqlite3_value** v) {
            auto* reader = static_cast<Reader*>(sqlite3_user_data(c));
            if (reader->failed || argc != 7) return;
            try {
                reader->add(v);
            } catch (const std::bad_alloc&) {
                reader->failed = true;
            }
        }
        static void finish(sqlite3_context* c) {
            if (static_cast<Reader*>(sqlite3_user_data(c))->failed) sqlite3_result_error_nomem(c);
        }
    };
    static const char kFunction[] = "zeph_item_search_lines";
    Reader reader{this, {}, {}, {}, {}, false};
    int rc = SQLITE_ERROR;
    if (h && sqlite3_create_function_v2(h, kFunction, 7, SQLITE_UTF8, &reader, nullptr, &Reader::step, &Reader::finish,
                                        nullptr) == SQLITE_OK) {
        {
            Stmt st;
            if (sqlite3_prepare_v2(h, "SELECT zeph_item_search_lines(sdate, hinmei, sunpou, tani, tanka, gentan, num) FROM seq2",
                                   -1, &st.s, nullptr) == SQLITE_OK) {
                rc = sqlite3_step(st.s);
                if (rc == SQLITE_ROW) rc = sqlite3_step(st.s);
            }
        }
        // The function points at this frame: it goes with it.
        sqlite3_create_function_v2(h, kFunction, 7, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_DONE || reader.failed) {
        rows_.clear();
        texts_.clear();
        rests_.clear();
        odd_.clear();
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        return false;
    }
    std::vector<QByteArray>& hinmeiBytes = reader.hinmeiBytes;
    // Newest date first, then by item name in byte order, as "ORDER BY sdate DESC, hinmei".
    std::vector<qint32> order(texts_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = qint32(i);
    std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return hinmeiBytes[size_t(a)] < hinmeiBytes[size_t(b)]; });
    std::vector<qint32> rank(texts_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const bool same = i > 0 && hinmeiBytes[size_t(order[i])] == hinmeiBytes[size_t(order[i - 1])];
        rank[size_t(order[i])] = same ? rank[size_t(order[i - 1])] : qint32(i);
    }
    // One 64-bit key per line (later dates first, then the name's rank), the line's position
    // breaking ties so that the order does not depend on the sort.
    std::vector<std::pair<quint64, quint32>> keys(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const quint64 date = quint64(qint64(INT32_MAX) - rows_[i].sdate);  // INT32_MIN (no date) last
        keys[i] = {(date << 31) | quint64(rank[size_t(rows_[i].text)]), quint32(i)};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (const auto& k : keys) sorted.push_back(rows_[k.second]);
    rows_.swap(sorted);
    rows_.shrink_to_fit();
    // Read the marks again: the read itself changes neither.
    if (changeMarks(h, &version, &changes)) {
        version_ = version;
        changes_ = changes;
        built_ = true;
    }
    return true;
}

Result LineIndex::search(const QString& key, bool withSunpou) const {
    Result r;
    const QString folded = fold(key);
    if (folded.isEmpty()) return r;
    std::vector<char> match(texts_.size());
    for (size_t i = 0; i < texts_.size(); ++i)
        match[i] = (withSunpou ? texts_[i].foldedBoth : texts_[i].foldedName).contains(folded);
    // Lines come by date: each date is formatted once.
    qint32 lastDay = INT32_MIN;
    QString lastDate;
    for (const Row& row : rows_) {
        if (!match[size_t(row.text)]) continue;
        const Odd* odd = row.odd >= 0 ? &odd_[size_t(row.odd)] : nullptr;
        if (row.sdate == INT32_MIN) {
            if (r.badDate.isNull()) r.badDate = odd->date;
            continue;
        }
        const Text& t = texts_[size_t(row.text)];
        const auto& rest = rests_[size_t(row.rest)];
        if (row.sdate != lastDay) {
            lastDay = row.sdate;
            lastDate = daynum::format(row.sdate);
        }
        r.hits.push_back({{lastDate, t.hinmei, t.sunpou, rest[0], rest[1], rest[2],
                           odd ? odd->num : QString::number(row.num)}});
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
