#include "reports/line_rows.h"

#include <QByteArray>
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "platform/daynum.h"
#include "reports/row_stream.h"
#include "reports/sales_lists.h"
#include "slip/text_table.h"
#include "store/database.h"

namespace sales {

namespace {

// The top two bits of a value.
constexpr std::uint32_t kWhole = 0u << 30, kText = 1u << 30, kReal = 2u << 30, kWide = 3u << 30;
constexpr std::uint32_t kPayload = (1u << 30) - 1;
constexpr qint64 kSmallLimit = qint64(1) << 29;

// Values are kept in grid column order from the date column on: slot c − 1 holds column c.
int slotOf(int col) { return col >= col::Date && col <= col::Person ? col - 1 : -1; }

QString dateText(qint64 day) { return daynum::toDate(day).toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

LineRows::Data::Data() { std::fill(std::begin(last), std::end(last), -1); }
LineRows::Data::~Data() = default;

LineRows::LineRows(int firstRow) : first_(firstRow) {}
LineRows::~LineRows() = default;

namespace {
// Grid column of each result column.
constexpr int kTarget[16] = {col::Num,   col::Date,      col::Item,   col::Shape, col::Qty,    col::Unit,
                             col::Price, col::CostPrice, col::Amount, col::Cost,  col::Profit, col::Rate,
                             col::Code,  col::Name,      col::Tax,    col::Person};
// Result columns of the line's slip header (name, tax class, person), and of the amount and cost.
constexpr int kFirstSlipColumn = 13, kPersonColumn = 15;
constexpr int kAmountColumn = 8, kCostColumn = 9;
}  // namespace

bool LineRows::add(const reports::StreamRow& s) {
    using Kind = reports::StreamRow::Kind;
    Data& d = *data_;
    if (!d.table) d.table = std::make_unique<TextTable>(d.texts);
    auto whole = [&d](qint64 v) -> Value {
        if (v >= -kSmallLimit && v < kSmallLimit) return kWhole | (std::uint32_t(v) & kPayload);
        d.wide.push_back(v);
        return kWide | std::uint32_t(d.wide.size() - 1);
    };
    const reports::StreamRow::Cell day = s.cell(1);
    if (day.kind != Kind::Integer) return false;
    if (d.lines % kBlockLines == 0) d.blocks.emplace_back(new Value[std::size_t(kBlockLines) * kColumns]);
    Value* line = d.line(d.lines++);
    line[slotOf(col::Date)] = whole(day.integer);
    // The name, tax class and person are those of the line's own slip: the lines of one slip
    // follow each other and take them from the line before.
    const reports::StreamRow::Cell num = s.cell(0);
    const bool sameSlip = num.kind == Kind::Integer && d.slipKnown && num.integer == d.slip;
    Money amount, cost;
    for (int i = 0; i < kColumns; ++i) {
        if (i == 1) continue;
        Value& v = line[slotOf(kTarget[i])];
        if (sameSlip && i >= kFirstSlipColumn) {
            v = d.slipValues[i - kFirstSlipColumn];
            continue;
        }
        const reports::StreamRow::Cell c = i == 0 ? num : s.cell(i);
        switch (c.kind) {
        case Kind::Integer:
            v = whole(c.integer);
            break;
        case Kind::Real:
            d.reals.push_back(c.real);
            v = kReal | std::uint32_t(d.reals.size() - 1);
            break;
        case Kind::Null:
            if (i == kPersonColumn) {
                if (d.nullText < 0) {
                    // Kept beside the interned texts: its index is the next one the table gives.
                    d.nullText = std::int32_t(d.texts.size());
                    d.texts.append(QString());
                }
                v = kText | std::uint32_t(d.nullText);
                break;
            }
            [[fallthrough]];
        default: {
            std::int32_t& last = d.last[i];
            if (!d.table->holds(last, c.bytes)) last = d.table->intern(c.bytes);
            v = kText | std::uint32_t(last);
            break;
        }
        }
        // Totals take whole numbers as they are and other values as their texts read.
        if (i == kAmountColumn) amount = c.kind == Kind::Integer ? Money::fromInt(c.integer) : cellMoney(text(v, col::Amount));
        if (i == kCostColumn) cost = c.kind == Kind::Integer ? Money::fromInt(c.integer) : cellMoney(text(v, col::Cost));
    }
    d.amount += amount;
    d.cost += cost;
    d.slipKnown = num.kind == Kind::Integer;
    d.slip = num.integer;
    for (int i = kFirstSlipColumn; i < kColumns; ++i) d.slipValues[i - kFirstSlipColumn] = line[slotOf(kTarget[i])];
    return true;
}

void LineRows::done() {
    // The lookup by bytes is needed only while lines come in.
    data_->table.reset();
    for (std::int32_t& l : data_->last) l = -1;
    data_->slipKnown = false;
}

LineRows::Value LineRows::value(int line, int col) const {
    const int slot = slotOf(col);
    if (slot < 0 || line < 0 || line >= size()) return kText;
    return data_->line(this->line(line))[slot];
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
    if (slotOf(col) < 0) return QString();
    return text(value(line, col), col);
}

}  // namespace sales
