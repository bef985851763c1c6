#include "reports/line_rows.h"

#include <numeric>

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

LineRows::Load LineRows::load(store::Database* db, const QString& sql, const QVariantList& params, int firstRow) {
    first_ = firstRow;
    data_ = std::make_shared<Data>();
    order_.clear();
    Data& d = *data_;
    TextTable table(d.texts);
    // Grid column of each result column.
    static const int target[kColumns] = {col::Num,   col::Date,      col::Item,   col::Shape, col::Qty,    col::Unit,
                                         col::Price, col::CostPrice, col::Amount, col::Cost,  col::Profit, col::Rate,
                                         col::Code,  col::Name,      col::Tax,    col::Person};
    auto whole = [&d](qint64 v) -> Value {
        if (v >= -kSmallLimit && v < kSmallLimit) return kWhole | (std::uint32_t(v) & kPayload);
        d.wide.push_back(v);
        return kWide | std::uint32_t(d.wide.size() - 1);
    };
    bool unreadable = false;
    const auto r = reports::streamRows(
        db, sql, params,
        [&](const reports::StreamRow& s) {
            qint64 day = 0;
            if (!s.integer(1, &day)) {
                unreadable = true;
                return false;
            }
            if (d.lines % kBlockLines == 0) d.blocks.emplace_back(std::size_t(kBlockLines) * kColumns);
            Value* line = d.line(d.lines++);
            line[slotOf(col::Date)] = whole(day);
            for (int i = 0; i < kColumns; ++i) {
                if (i == 1) continue;
                Value v;
                qint64 n = 0;
                double x = 0;
                switch (s.kind(i)) {
                case reports::StreamRow::Kind::Integer:
                    s.integer(i, &n);
                    v = whole(n);
                    break;
                case reports::StreamRow::Kind::Real:
                    s.real(i, &x);
                    d.reals.push_back(x);
                    v = kReal | std::uint32_t(d.reals.size() - 1);
                    break;
                default:
                    v = kText | std::uint32_t(table.intern(s.bytes(i)));
                    break;
                }
                line[slotOf(target[i])] = v;
            }
            // Totals take whole numbers as they are and other values as their texts read.
            qint64 n = 0;
            d.amount += s.integer(8, &n) ? Money::fromInt(n) : cellMoney(text(line[slotOf(col::Amount)], col::Amount));
            d.cost += s.integer(9, &n) ? Money::fromInt(n) : cellMoney(text(line[slotOf(col::Cost)], col::Cost));
            return true;
        },
        kTag);
    order_.resize(std::size_t(d.lines));
    std::iota(order_.begin(), order_.end(), 0);
    if (unreadable) return Load::Unreadable;
    switch (r) {
    case reports::StreamResult::Rows:
        return Load::Rows;
    case reports::StreamResult::Empty:
        return Load::Empty;
    default:
        return Load::Failed;
    }
}

LineRows::Value LineRows::value(int line, int col) const {
    const int slot = slotOf(col);
    if (slot < 0 || line < 0 || line >= size()) return kText;
    return data_->line(order_[std::size_t(line)])[slot];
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
    r->order_.reserve(order.size());
    for (int i : order) r->order_.push_back(order_[std::size_t(i)]);
    return r;
}

QString LineRows::sourceCell(int col, int row) const {
    const int line = row - first_;
    if (line < 0 || line >= size()) return QString();
    if (col == col::No) return QString::number(line + 1);
    if (slotOf(col) < 0) return QString();
    return text(value(line, col), col);
}

}  // namespace sales
