#pragma once
// The sales lines of the aggregation lists held compactly: each line is sixteen 32-bit values
// (whole numbers kept as numbers, texts as indexes into one table of distinct texts), and a
// cell's text is made only when the cell is read (painted, printed, sorted on). A year of
// lines then costs tens of megabytes instead of hundreds and is read in one pass.
//
// Nothing here includes a widget header.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/money.h"
#include "platform/string_grid.h"

namespace store {
class Database;
}

namespace sales {

class LineRows : public GridRowSource {
public:
    // How a read ended.
    enum class Load {
        Rows,        // lines were read
        Empty,       // the query gave no line
        Failed,      // the query could not run ("SQL Error(001)" was shown); lines read before stay
        Unreadable,  // a line's date is no whole number; the lines before it stay
    };
    // Runs the lines statement: sixteen columns in the order of the grid's columns num, date,
    // item, shape, quantity, unit, price, cost price, amount, cost, profit, rate, code, name,
    // tax and person. The first line shows in grid row `firstRow`.
    Load load(store::Database* db, const QString& sql, const QVariantList& params, int firstRow);

    // A value of a line: the top two bits say what the other 30 are.
    using Value = std::uint32_t;

    int size() const { return int(order_.size()); }
    int firstRow() const { return first_; }
    // Sums of the amount and cost columns over all lines, as the totals row shows them.
    const Money& amountSum() const { return data_->amount; }
    const Money& costSum() const { return data_->cost; }

    // The value in grid column `col` of line `line` (0 the first shown); the row number
    // column and the columns after the person have none (0, an empty text).
    Value value(int line, int col) const;
    // The cell text of a value in column `col` (the date column shows its day number as a date).
    QString text(Value v, int col) const;
    // A value as money, as its cell text reads (a text that is no number counts 0).
    Money money(Value v, int col) const;
    // Whether every cell of the line but the row number is empty.
    bool emptyLine(int line) const;
    // The same lines in another order: `order` lists the lines (as numbered now) top to bottom.
    std::shared_ptr<LineRows> reordered(const std::vector<int>& order) const;

    // Grid row firstRow + i shows line i numbered i + 1; rows outside the lines are empty.
    QString sourceCell(int col, int row) const override;

private:
    static constexpr int kColumns = 16;
    // Lines go into blocks of a fixed size, so that a long read never moves what it has read.
    static constexpr int kBlockLines = 4096;
    struct Data {
        std::vector<std::vector<Value>> blocks;  // kColumns per line, in the order read
        int lines = 0;
        Value* line(int i) { return blocks[std::size_t(i / kBlockLines)].data() + std::size_t(i % kBlockLines) * kColumns; }
        const Value* line(int i) const {
            return blocks[std::size_t(i / kBlockLines)].data() + std::size_t(i % kBlockLines) * kColumns;
        }
        QStringList texts;
        std::vector<double> reals;
        std::vector<qint64> wide;  // whole numbers beyond 30 bits
        Money amount, cost;
    };
    std::shared_ptr<Data> data_ = std::make_shared<Data>();
    std::vector<std::int32_t> order_;  // line shown at each position
    int first_ = 0;
};

}  // namespace sales
