#include "reports/line_rows.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/daynum.h"
#include "reports/row_stream.h"
#include "reports/sales_lists.h"
#include "platform/text_table.h"
#include "store/database.h"

namespace sales {

namespace {

// The top two bits of a value.
constexpr std::uint32_t kWhole = 0u << 30, kText = 1u << 30, kReal = 2u << 30, kWide = 3u << 30;
constexpr std::uint32_t kPayload = (1u << 30) - 1;
constexpr qint64 kSmallLimit = qint64(1) << 29;

// Where a grid column's value is kept: in the slip tuple, the item tuple or the line, at an
// index; None for the row number and the columns after the person.
enum class Place : std::uint8_t { None, Slip, Item, Line };
struct Where {
    Place place;
    std::uint8_t index;
};
constexpr Where kWhere[col::Count] = {
    {Place::None, 0}, {Place::Slip, 1}, {Place::Slip, 0}, {Place::Item, 0}, {Place::Item, 1},
    {Place::Line, 0}, {Place::Item, 2}, {Place::Item, 3}, {Place::Item, 4}, {Place::Line, 1},
    {Place::Line, 2}, {Place::Line, 3}, {Place::Item, 5}, {Place::Slip, 2}, {Place::Slip, 3},
    {Place::Slip, 4}, {Place::Slip, 5}, {Place::None, 0}, {Place::None, 0}};

QString dateText(qint64 day) { return daynum::toDate(day).toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

LineRows::Data::Data() { std::fill(std::begin(last), std::end(last), -1); }
LineRows::Data::~Data() = default;

LineRows::LineRows(int firstRow) : first_(firstRow) {}
LineRows::~LineRows() = default;

namespace {
// Result columns: 0 num, 1 date, 2 item, 3 shape, 4 quantity, 5 unit, 6 price, 7 cost price,
// 8 amount, 9 cost, 10 profit, 11 rate, 12 code, 13 name, 14 tax class, 15 person.
constexpr int kItemColumns[6] = {2, 3, 5, 6, 7, 11};
// The name, tax class and person are those of the line's own slip header.
constexpr int kFirstHeaderColumn = 13, kPersonColumn = 15;

std::uint64_t tupleHash(const std::array<std::uint32_t, 6>& t) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (std::uint32_t v : t) h = (h ^ v) * 0xC2B2AE3D27D4EB4FULL;
    return h ^ (h >> 31);
}
}  // namespace

std::uint32_t LineRows::Data::itemOf(const Tuple& t) {
    if (itemSlots.empty()) itemSlots.assign(1024, -1);
    std::size_t mask = itemSlots.size() - 1;
    std::size_t i = std::size_t(tupleHash(t)) & mask;
    for (; itemSlots[i] >= 0; i = (i + 1) & mask)
        if (items[std::size_t(itemSlots[i])] == t) return std::uint32_t(itemSlots[i]);
    const auto id = std::int32_t(items.size());
    items.push_back(t);
    itemSlots[i] = id;
    if (items.size() * 2 > itemSlots.size()) {
        std::vector<std::int32_t> grown(itemSlots.size() * 2, -1);
        mask = grown.size() - 1;
        for (std::size_t k = 0; k < items.size(); ++k) {
            std::size_t j = std::size_t(tupleHash(items[k])) & mask;
            while (grown[j] >= 0) j = (j + 1) & mask;
            grown[j] = std::int32_t(k);
        }
        itemSlots.swap(grown);
    }
    return std::uint32_t(id);
}

bool LineRows::add(const reports::StreamRow& s) {
    using Kind = reports::StreamRow::Kind;
    using Cell = reports::StreamRow::Cell;
    Data& d = *data_;
    if (!d.table) d.table = std::make_unique<TextTable>(d.texts);
    // Equal values get equal codes, so that tuples compare by their codes.
    auto whole = [&d](qint64 v) -> Value {
        if (v >= -kSmallLimit && v < kSmallLimit) return kWhole | (std::uint32_t(v) & kPayload);
        const auto [it, added] = d.wideIndex.try_emplace(v, std::uint32_t(d.wide.size()));
        if (added) d.wide.push_back(v);
        return kWide | it->second;
    };
    auto valueOf = [&](int i, const Cell& c) -> Value {
        switch (c.kind) {
        case Kind::Integer:
            return whole(c.integer);
        case Kind::Real: {
            std::uint64_t bits;
            std::memcpy(&bits, &c.real, sizeof bits);
            const auto [it, added] = d.realIndex.try_emplace(bits, std::uint32_t(d.reals.size()));
            if (added) d.reals.push_back(c.real);
            return kReal | it->second;
        }
        case Kind::Null:
            if (i == kPersonColumn) {
                if (d.nullText < 0) {
                    // Kept beside the interned texts: its index is the next one the table gives.
                    d.nullText = std::int32_t(d.texts.size());
                    d.texts.append(QString());
                }
                return kText | std::uint32_t(d.nullText);
            }
            [[fallthrough]];
        default: {
            std::int32_t& last = d.last[i];
            if (!d.table->holds(last, c.bytes)) last = d.table->intern(c.bytes);
            return kText | std::uint32_t(last);
        }
        }
    };
    const Cell day = s.cell(1);
    if (day.kind != Kind::Integer) return false;
    if (d.lines % kBlockLines == 0) d.blocks.emplace_back(new Line[std::size_t(kBlockLines)]);
    Line& line = d.line(d.lines++);

    // The slip: the tuple of the line before when number, date and code are the same; the
    // header's values of the line before when only the number is.
    const Cell num = s.cell(0);
    Tuple slip;
    slip[0] = valueOf(0, num);
    slip[1] = whole(day.integer);
    slip[2] = valueOf(12, s.cell(12));
    const bool sameHeader = num.kind == Kind::Integer && d.slipKnown && slip[0] == d.slips.back()[0];
    if (sameHeader && slip[1] == d.slips.back()[1] && slip[2] == d.slips.back()[2]) {
        line.slip = std::uint32_t(d.slips.size() - 1);
    } else {
        for (int k = 3; k < 6; ++k)
            slip[std::size_t(k)] = sameHeader ? d.slips.back()[std::size_t(k)]
                                              : valueOf(kFirstHeaderColumn + k - 3, s.cell(kFirstHeaderColumn + k - 3));
        d.slips.push_back(slip);
        line.slip = std::uint32_t(d.slips.size() - 1);
        d.slipKnown = num.kind == Kind::Integer;
    }
    // The item: its six columns as they are stored, side by side, name the tuple; only an item
    // not seen before has its values looked up one by one.
    Cell itemCells[6];
    std::string& key = d.itemKey;
    key.clear();
    for (int k = 0; k < 6; ++k) {
        const Cell& c = itemCells[k] = s.cell(kItemColumns[k]);
        key += char(c.kind);
        if (c.kind == Kind::Integer) {
            key.append(reinterpret_cast<const char*>(&c.integer), sizeof c.integer);
        } else if (c.kind == Kind::Real) {
            key.append(reinterpret_cast<const char*>(&c.real), sizeof c.real);
        } else if (c.kind != Kind::Null) {
            const auto n = std::uint32_t(c.bytes.size());
            key.append(reinterpret_cast<const char*>(&n), sizeof n).append(c.bytes);
        }
    }
    if (!d.itemKeys) d.itemKeys = std::make_unique<TextTable>();
    const std::int32_t keyId = d.itemKeys->intern(key);
    if (std::size_t(keyId) < d.itemOfKey.size()) {
        line.item = d.itemOfKey[std::size_t(keyId)];
    } else {
        Tuple item;
        for (int k = 0; k < 6; ++k) item[std::size_t(k)] = valueOf(kItemColumns[k], itemCells[k]);
        line.item = d.itemOf(item);
        d.itemOfKey.push_back(line.item);
    }
    line.qty = valueOf(4, s.cell(4));
    const Cell amount = s.cell(8), cost = s.cell(9);
    line.amount = valueOf(8, amount);
    line.cost = valueOf(9, cost);
    line.profit = valueOf(10, s.cell(10));
    // Totals take whole numbers as they are and other values as their texts read.
    d.amount += amount.kind == Kind::Integer ? Money::fromInt(amount.integer) : cellMoney(text(line.amount, col::Amount));
    d.cost += cost.kind == Kind::Integer ? Money::fromInt(cost.integer) : cellMoney(text(line.cost, col::Cost));
    return true;
}

void LineRows::done() {
    // The lookup by bytes is needed only while lines come in.
    Data& d = *data_;
    d.table.reset();
    for (std::int32_t& l : d.last) l = -1;
    d.realIndex = {};
    d.wideIndex = {};
    d.itemSlots = {};
    d.itemKeys.reset();
    d.itemOfKey = {};
    d.itemKey = {};
}

LineRows::Value LineRows::value(int line, int col) const {
    if (col < 0 || col >= col::Count || line < 0 || line >= size()) return kText;
    const Where w = kWhere[col];
    const Line& l = data_->line(this->line(line));
    switch (w.place) {
    case Place::Slip:
        return data_->slips[l.slip][w.index];
    case Place::Item:
        return data_->items[l.item][w.index];
    case Place::Line: {
        const Value own[4] = {l.qty, l.amount, l.cost, l.profit};
        return own[w.index];
    }
    default:
        return kText;
    }
}

QString LineRows::text(Value v, int col) const {
    const std::uint32_t p = v & kPayload;
    switch (v & ~kPayload) {
    case kWhole: {
        const qint64 n = qint64(std::int32_t(p << 2) >> 2);
        return col == col::Date ? dateText(n) : QString::number(n);
    }
    case kText:
        return data_->texts[qsizetype(p)];
    case kReal:
        return store::formatReal(data_->reals[p]);
    default:
        return col == col::Date ? dateText(data_->wide[p]) : QString::number(data_->wide[p]);
    }
}

Money LineRows::money(Value v, int col) const {
    switch (v & ~kPayload) {
    case kWhole:
        return Money::fromInt(qint64(std::int32_t((v & kPayload) << 2) >> 2));
    default:
        return cellMoney(text(v, col));
    }
}

bool LineRows::emptyLine(int line) const {
    // Only texts can be empty, and the empty text is the first of the table; a date is
    // always a whole number, empty only when it is no day a date can show.
    if (!text(value(line, col::Date), col::Date).isEmpty()) return false;
    for (int c = col::Num; c <= col::Person; ++c)
        if (value(line, c) != kText) return false;
    return true;
}

std::shared_ptr<LineRows> LineRows::reordered(const std::vector<int>& order) const {
    auto r = std::make_shared<LineRows>();
    r->data_ = data_;
    r->first_ = first_;
    r->ordered_ = true;
    r->order_.reserve(order.size());
    for (int i : order) r->order_.push_back(line(i));
    return r;
}

std::shared_ptr<LineRows> LineRows::byPerson(std::vector<PersonTotal>* persons) const {
    // The distinct persons in the database's order: no person (NULL) first, then the texts by
    // their bytes (numbers would come between, but the column holds text).
    const Data& d = *data_;
    std::vector<Value> distinct;
    std::unordered_map<Value, int> slotOfPerson;
    std::vector<int> personOfLine(static_cast<std::size_t>(size()));
    for (int i = 0; i < size(); ++i) {
        const Value v = value(i, col::Person);
        auto [it, added] = slotOfPerson.try_emplace(v, int(distinct.size()));
        if (added) distinct.push_back(v);
        personOfLine[std::size_t(i)] = it->second;
    }
    const bool hasNull = d.nullText >= 0;
    const Value nullValue = kText | std::uint32_t(std::max(d.nullText, 0));
    std::vector<QByteArray> keys;
    keys.reserve(distinct.size());
    for (Value v : distinct) keys.push_back(text(v, col::Person).toUtf8());
    std::vector<int> rankOrder(distinct.size());
    std::iota(rankOrder.begin(), rankOrder.end(), 0);
    std::sort(rankOrder.begin(), rankOrder.end(), [&](int a, int b) {
        const bool na = hasNull && distinct[std::size_t(a)] == nullValue;
        const bool nb = hasNull && distinct[std::size_t(b)] == nullValue;
        if (na != nb) return na;
        return keys[std::size_t(a)] < keys[std::size_t(b)];
    });
    std::vector<int> rank(distinct.size());
    for (std::size_t i = 0; i < rankOrder.size(); ++i) rank[std::size_t(rankOrder[i])] = int(i);

    // Lines bucketed by the rank of their person, keeping their order within a person.
    struct Sums {
        Money amount, cost;
        bool anyAmount = false, anyCost = false;
    };
    std::vector<Sums> sums(distinct.size());
    std::vector<int> start(distinct.size() + 1, 0);
    for (int p : personOfLine) ++start[std::size_t(rank[std::size_t(p)]) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<int> order(static_cast<std::size_t>(size()));
    for (int i = 0; i < size(); ++i) {
        const int r = rank[std::size_t(personOfLine[std::size_t(i)])];
        order[std::size_t(start[std::size_t(r)]++)] = i;
        Sums& s = sums[std::size_t(r)];
        // SUM leaves out what is NULL; an empty text stands for it here.
        const Value a = value(i, col::Amount), c = value(i, col::Cost);
        if (a != kText) {
            s.amount += money(a, col::Amount);
            s.anyAmount = true;
        }
        if (c != kText) {
            s.cost += money(c, col::Cost);
            s.anyCost = true;
        }
    }
    if (persons) {
        persons->clear();
        for (std::size_t r = 0; r < rankOrder.size(); ++r) {
            const Sums& s = sums[r];
            PersonTotal t;
            t.name = text(distinct[std::size_t(rankOrder[r])], col::Person);
            if (s.anyAmount) t.amount = s.amount.toString();
            if (s.anyCost) t.cost = s.cost.toString();
            if (s.anyAmount && s.anyCost) t.profit = (s.amount - s.cost).toString();
            persons->push_back(t);
        }
    }
    return reordered(order);
}

QString LineRows::sourceCell(int col, int row) const {
    const int line = row - first_;
    if (line < 0 || line >= size()) return QString();
    if (col == col::No) return QString::number(line + 1);
    if (col < 0 || col >= col::Count || kWhere[col].place == Place::None) return QString();
    return text(value(line, col), col);
}

}  // namespace sales
