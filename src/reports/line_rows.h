#pragma once
// The sales lines of the aggregation lists held compactly: values are 32-bit (whole numbers
// kept as numbers, texts as indexes into one table of distinct texts), what the lines of one
// slip or one item share is kept once, and a cell's text is made only when the cell is read
// (painted, printed, sorted on). A year of lines then costs about 25 bytes a line and is read
// in one pass.
//
// Nothing here includes a widget header.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "platform/money.h"
#include "platform/string_grid.h"

class TextTable;
namespace store {
class Database;
}
namespace reports {
class StreamRow;
}

namespace sales {

// One row of the per-person list: a person's name and the sums of the person's lines, as the
// grouped query gives them (a sum of no value at all is empty).
struct PersonTotal {
    QString name;
    QString amount, cost, profit;
};

class LineRows : public GridRowSource {
public:
    // Lines are read a part at a time: made with the grid row of the first line, then add()
    // for each row of the lines statement (sixteen columns in the order of the grid's columns
    // num, date, item, shape, quantity, unit, price, cost price, amount, cost, profit, rate,
    // code, name, tax and person; false when its date is no whole number: the line is not
    // kept), then done() once the result has ended.
    explicit LineRows(int firstRow = 0);
    ~LineRows() override;
    bool add(const reports::StreamRow& row);
    void done();

    // A value of a line: the top two bits say what the other 30 are.
    using Value = std::uint32_t;

    int size() const { return ordered_ ? int(order_.size()) : data_->lines; }
    int firstRow() const { return first_; }
    void setFirstRow(int row) { first_ = row; }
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
    // The per-person list made from these lines (read in date order): the lines in the order
    // of their person as the database orders it (no person first, then by the name's bytes),
    // in their present order within a person (shown from the same first row); `persons` gets
    // one total per person in that order. Lines without a slip header and lines whose header
    // has an empty person form two rows, as the database groups them.
    std::shared_ptr<LineRows> byPerson(std::vector<PersonTotal>* persons) const;

    // Grid row firstRow + i shows line i numbered i + 1; rows outside the lines are empty.
    QString sourceCell(int col, int row) const override;

private:
    static constexpr int kColumns = 16;
    // Lines go into blocks of a fixed size, so that a long read never moves what it has read.
    static constexpr int kBlockLines = 4096;
    // A line keeps only its quantity and money values; what it shares with other lines is
    // kept once: the values of its slip (number, date, customer code, name, tax class and
    // person, shared by the lines of one slip that follow each other) and those of its item
    // (item, shape, unit, price, cost price and rate, shared by every line of the same item
    // at the same prices).
    using Tuple = std::array<Value, 6>;
    struct Line {
        std::uint32_t slip, item;
        Value qty, amount, cost, profit;
    };
    struct Data {
        // A block is written before it is read, so it is not cleared first.
        std::vector<std::unique_ptr<Line[]>> blocks;
        int lines = 0;
        Line& line(int i) { return blocks[std::size_t(i / kBlockLines)][std::size_t(i % kBlockLines)]; }
        const Line& line(int i) const { return blocks[std::size_t(i / kBlockLines)][std::size_t(i % kBlockLines)]; }
        std::deque<Tuple> slips, items;
        QStringList texts;
        std::vector<double> reals;
        std::vector<qint64> wide;  // whole numbers beyond 30 bits
        Money amount, cost;
        // While lines are added: the texts by their bytes, and the text that stands for a
        // person that is NULL (no header), which groups apart from an empty name.
        std::unique_ptr<TextTable> table;
        std::int32_t nullText = -1;
        // While lines are added: the text index of each column in the line before (the lines
        // of one slip repeat texts, which then need no lookup), the index of each real and
        // wide value, and the items by their values (open addressing, -1 for a free slot).
        std::int32_t last[kColumns];
        std::unordered_map<std::uint64_t, std::uint32_t> realIndex;
        std::unordered_map<qint64, std::uint32_t> wideIndex;
        std::vector<std::int32_t> itemSlots;
        // While lines are added: the items by their columns' stored bytes (a line whose item
        // was seen before needs no lookup of its values), and the key being built.
        std::unique_ptr<TextTable> itemKeys;
        std::vector<std::uint32_t> itemOfKey;
        std::string itemKey;
        // Whether the last slip tuple belongs to a slip number read as a whole number.
        bool slipKnown = false;
        std::uint32_t itemOf(const Tuple& t);
        Data();
        ~Data();
    };
    std::shared_ptr<Data> data_ = std::make_shared<Data>();
    // Line shown at each position; empty while the lines show in the order read.
    std::vector<std::int32_t> order_;
    bool ordered_ = false;
    int first_ = 0;
    int line(int position) const { return ordered_ ? order_[std::size_t(position)] : position; }
};

}  // namespace sales
