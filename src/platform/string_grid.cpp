#include "platform/string_grid.h"

#include <algorithm>
#include <cstdint>

#include "platform/money.h"
#include "platform/text_table.h"

namespace {
const QString kEmpty;
}

// The cells of the packed rows: cols_ cells per slot, each a kind and a value.
struct StringGrid::Packed {
    enum Kind : std::uint8_t { Empty = 0, Number = 1, Text = 2 };
    std::vector<std::int64_t> values;
    std::vector<std::uint8_t> kinds;
    QStringList texts;
    TextTable table{texts};
    std::vector<int> freeSlots;
    int live = 0;
};

StringGrid::StringGrid(int cols, int rows, QObject* parent) : QAbstractTableModel(parent), cols_(0), rows_(0) {
    setColCount(cols);
    setRowCount(rows);
}

StringGrid::~StringGrid() = default;

namespace {
// Cached source cells: enough for every cell of a few hundred rows.
constexpr std::size_t kCacheSize = 4096;
}  // namespace

void StringGrid::setRowCount(int n) {
    if (n < 0) n = 0;
    if (n == rows_) return;
    beginResetModel();
    // New rows store nothing until a cell of theirs is written: the row block reaches only as
    // far as the last row written, so a list of hundreds of thousands of rows read from its
    // source keeps no block for them.
    if (n < rows_) {
        for (int r = n; r < rows_; ++r) dropPacked(r);
        if (cells_.size() > n) {
            cells_.resize(n);
            // A long list that goes gives its rows' block back.
            if (cells_.capacity() > 2 * qsizetype(n) + 1024) cells_.squeeze();
        }
    }
    if (compact_) {
        packedRow_.resize(n, -1);
        if (packedRow_.capacity() > 2 * qsizetype(n) + 1024) packedRow_.squeeze();
    }
    const bool shrinks = n < rows_;
    rows_ = n;
    if (shrinks) trimPacked();
    if (row_ >= rows_) row_ = rows_ > 0 ? rows_ - 1 : 0;
    endResetModel();
}

void StringGrid::setColCount(int n) {
    if (n < 0) n = 0;
    if (n == cols_) return;
    beginResetModel();
    // Packed rows are laid out by the column count: they are packed anew at the new one.
    QList<QStringList> packedRows;
    if (packed_) packedRows = takeAllRows();
    for (QStringList& r : cells_) {
        if (r.isEmpty()) continue;
        while (r.size() < n) r.append(QString());
        while (r.size() > n) r.removeLast();
    }
    for (CachedCell& c : cache_) c.row = -1;
    while (widths_.size() < n) widths_.append(defaultColWidth_);
    while (widths_.size() > n) widths_.removeLast();
    cols_ = n;
    if (col_ >= cols_) col_ = cols_ > 0 ? cols_ - 1 : 0;
    for (int r = 0; r < packedRows.size(); ++r) {
        QStringList& row = packedRows[r];
        if (row.isEmpty()) continue;
        row.resize(n);
        packRow(r, row);
    }
    endResetModel();
}

void StringGrid::setFixedRows(int n) { fixedRows_ = n; }
void StringGrid::setFixedCols(int n) { fixedCols_ = n; }

void StringGrid::setRow(int r) { setCurrent(col_, r); }
void StringGrid::setCol(int c) { setCurrent(c, row_); }

void StringGrid::setCurrent(int col, int row) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    if (col == col_ && row == row_) return;
    col_ = col;
    row_ = row;
    emit currentChanged(col, row);
}

const QString& StringGrid::cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return kEmpty;
    if (row < cells_.size()) {
        const QStringList& r = cells_[row];
        if (col < r.size()) return r[col];
    }
    if (compact_ && packedRow_[row] >= 0) return packedCell(col, row);
    if (!source_) return kEmpty;
    if (cache_.empty()) cache_.resize(kCacheSize);
    CachedCell& c = cache_[(std::size_t(row) * std::size_t(cols_) + std::size_t(col)) % kCacheSize];
    if (c.row != row || c.col != col) {
        c.text = source_->sourceCell(col, row);
        c.row = row;
        c.col = col;
    }
    return c.text;
}

QStringList& StringGrid::rowEntry(int row) {
    reach(row);
    return cells_[row];
}

void StringGrid::reach(int row) {
    if (row < cells_.size()) return;
    // Rows are written one after another when a grid is filled row by row: the block grows ahead.
    if (row >= cells_.capacity()) cells_.reserve(std::max<qsizetype>(row + 1, cells_.capacity() * 2));
    cells_.resize(row + 1);
}

QStringList& StringGrid::storedRow(int row) {
    QStringList& r = rowEntry(row);
    if (r.size() < cols_) {
        QStringList full;
        full.reserve(cols_);
        for (int c = 0; c < cols_; ++c) full.append(source_ ? cell(c, row) : QString());
        r = full;
    }
    return r;
}

void StringGrid::setRowSource(std::shared_ptr<const GridRowSource> source) {
    beginResetModel();
    source_ = std::move(source);
    cache_.clear();
    endResetModel();
}

void StringGrid::releaseRows(int from, int count) {
    if (from < 0 || count <= 0) return;
    const int end = from + count;
    const int inside = std::min(end, rows_);
    for (int r = from; r < std::min<qsizetype>(inside, cells_.size()); ++r) cells_[r] = QStringList();
    for (int r = from; r < inside; ++r) dropPacked(r);
    for (CachedCell& c : cache_) c.row = -1;
    if (inside > from) emit dataChanged(index(from, 0), index(inside - 1, cols_ - 1), {Qt::DisplayRole});
    if (end <= rows_) return;
    // Rows added at the end are announced as such: a view whose rows on screen stay as they
    // were need not paint them again.
    beginInsertRows(QModelIndex(), rows_, end - 1);
    if (compact_) packedRow_.resize(end, -1);
    rows_ = end;
    endInsertRows();
}

void StringGrid::setCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    if (compact_ && (row >= cells_.size() || cells_[row].isEmpty())) {
        if (!setPackedCell(row, col, text)) return;
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i, {Qt::DisplayRole});
        return;
    }
    QString& c = storedRow(row)[col];
    if (c == text) return;
    c = text;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QStringList StringGrid::rowCells(int row) const {
    if (row < 0 || row >= rows_) return QStringList(QList<QString>(cols_));
    if (row < cells_.size() && cells_[row].size() == cols_) return cells_[row];
    QStringList r;
    r.reserve(cols_);
    for (int c = 0; c < cols_; ++c) r.append(cell(c, row));
    return r;
}

void StringGrid::setRowCells(int row, const QStringList& cells) {
    if (row < 0 || row >= rows_) return;
    QStringList r = cells;
    while (r.size() < cols_) r.append(QString());
    while (r.size() > cols_) r.removeLast();
    if (compact_) {
        if (row < cells_.size()) cells_[row] = QStringList();
        if (std::all_of(r.cbegin(), r.cend(), [](const QString& t) { return t.isEmpty(); }))
            dropPacked(row);
        else
            packRow(row, r);
    } else {
        rowEntry(row) = r;
    }
    emit dataChanged(index(row, 0), index(row, cols_ - 1), {Qt::DisplayRole});
}

void StringGrid::clearRow(int row) { setRowCells(row, {}); }

void StringGrid::clearAll(int fromRow) {
    if (fromRow < 0) fromRow = 0;
    if (fromRow >= rows_) return;
    if (compact_) {
        for (int r = fromRow; r < rows_; ++r) dropPacked(r);
        if (cells_.size() > fromRow) cells_.resize(fromRow);
    } else {
        reach(rows_ - 1);
        for (int r = fromRow; r < rows_; ++r) cells_[r] = QStringList(QList<QString>(cols_));
    }
    trimPacked();
    emit dataChanged(index(fromRow, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
}

void StringGrid::replaceRows(int from, QList<QStringList>&& rows) {
    if (from < 0 || rows.isEmpty()) return;
    const int end = from + int(rows.size());
    const bool grows = end > rows_;
    if (grows) beginResetModel();
    // Rows between the old end and `from` are stored empty (a compact grid stores nothing for
    // them); rows before the old end keep what they held.
    if (compact_) {
        if (end > packedRow_.size()) packedRow_.resize(end, -1);
    } else {
        reach(end - 1);
        for (int r = rows_; r < from; ++r) cells_[r] = QStringList(QList<QString>(cols_));
    }
    for (int i = 0; i < rows.size(); ++i) {
        QStringList& r = rows[i];
        if (r.size() != cols_) r.resize(cols_);
        if (compact_) {
            if (from + i < cells_.size()) cells_[from + i] = QStringList();
            packRow(from + i, r);
        } else {
            cells_[from + i] = std::move(r);
        }
    }
    rows.clear();
    if (grows) {
        rows_ = end;
        endResetModel();
    } else {
        emit dataChanged(index(from, 0), index(end - 1, cols_ - 1), {Qt::DisplayRole});
    }
}

void StringGrid::insertRowAt(int row) {
    if (row < 0) row = 0;
    if (row > rows_) row = rows_;
    beginInsertRows(QModelIndex(), row, row);
    if (compact_) {
        if (row < cells_.size()) cells_.insert(row, QStringList());
        packedRow_.insert(row, -1);
    } else {
        if (row > 0) reach(row - 1);
        cells_.insert(row, QStringList(QList<QString>(cols_)));
    }
    forgetPackedTexts();
    ++rows_;
    endInsertRows();
}

void StringGrid::deleteRowAt(int row) {
    if (row < 0 || row >= rows_) return;
    beginResetModel();
    dropPacked(row);
    if (row < cells_.size()) cells_.removeAt(row);
    if (compact_) {
        packedRow_.removeAt(row);
        packedRow_.append(-1);
    } else {
        // The last row comes in empty.
        reach(rows_ - 2);
        cells_.append(QStringList(QList<QString>(cols_)));
    }
    forgetPackedTexts();
    endResetModel();
}

void StringGrid::moveRowTo(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    beginResetModel();
    reach(std::max(from, to));
    cells_.move(from, to);
    if (compact_) packedRow_.move(from, to);
    forgetPackedTexts();
    endResetModel();
}

int StringGrid::colWidth(int col) const { return (col >= 0 && col < cols_) ? widths_[col] : 0; }

void StringGrid::setColWidth(int col, int width) {
    if (col < 0 || col >= cols_ || widths_[col] == width) return;
    widths_[col] = width;
    emit columnWidthChanged(col, width);
}

void StringGrid::setRowHeight(int h) {
    if (h == rowHeight_) return;
    rowHeight_ = h;
    emit rowHeightChanged(h);
}

int StringGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int StringGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant StringGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return cell(index.column(), index.row());
}

// ---------------------------------------------------------------- compact rows

void StringGrid::setCompact(bool on) {
    if (on == compact_) return;
    beginResetModel();
    // Only a compact grid keeps a packed index per row: a long list of another kind pays nothing.
    if (on) packedRow_ = QList<int>(rows_, -1);
    QList<QStringList> rows = takeAllRows();
    compact_ = on;
    if (!on) packedRow_ = QList<int>();
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].isEmpty()) continue;
        if (compact_)
            packRow(r, rows[r]);
        else
            rowEntry(r) = std::move(rows[r]);
    }
    endResetModel();
}

// Every row's cells as text (an empty list for a row that holds none), the packed block gone.
QList<QStringList> StringGrid::takeAllRows() {
    QList<QStringList> rows(rows_);
    for (int r = 0; r < rows_; ++r) {
        if (r < packedRow_.size() && packedRow_[r] >= 0) {
            QStringList t;
            t.reserve(cols_);
            for (int c = 0; c < cols_; ++c) t.append(packedCell(c, r));
            rows[r] = t;
            packedRow_[r] = -1;
        } else if (r < cells_.size() && !cells_[r].isEmpty()) {
            rows[r] = std::move(cells_[r]);
        }
    }
    cells_ = QList<QStringList>();
    packed_.reset();
    packedCache_.clear();
    return rows;
}

// Formatted numbers are cached by grid cell, as the source's texts are: two cells of rows near
// each other never share an entry, so code that holds the texts of both sees each.
const QString& StringGrid::packedCell(int col, int row) const {
    const int slot = packedRow_[row];
    const std::size_t at = std::size_t(slot) * std::size_t(cols_) + std::size_t(col);
    switch (packed_->kinds[at]) {
    case Packed::Number: break;
    case Packed::Text: return packed_->texts[qsizetype(packed_->values[at])];
    default: return kEmpty;
    }
    if (packedCache_.empty()) packedCache_.resize(kCacheSize);
    CachedCell& c = packedCache_[(std::size_t(row) * std::size_t(cols_) + std::size_t(col)) % kCacheSize];
    if (c.row != row || c.col != col || c.slot != slot) {
        c.text = Money::fromRaw(packed_->values[at]).toString();
        c.row = row;
        c.col = col;
        c.slot = slot;
    }
    return c.text;
}

bool StringGrid::setPackedCell(int row, int col, const QString& text) {
    // The new value is taken from `text` before anything else is read: it may be the cached
    // text of another cell.
    std::uint8_t kind = Packed::Empty;
    std::int64_t value = 0;
    if (!text.isEmpty()) {
        // Only a number that reads back exactly as it was written is held as its value.
        const QChar first = text.at(0);
        std::optional<Money> m;
        if (first.isDigit() || first == QLatin1Char('-')) m = Money::fromText(text);
        if (m && m->toString() == text) {
            kind = Packed::Number;
            value = m->raw();
        } else {
            if (!packed_) packed_ = std::make_unique<Packed>();
            kind = Packed::Text;
            value = packed_->table.intern(text);
        }
    }
    if (packedRow_[row] < 0) {
        if (kind == Packed::Empty) return false;
        packRow(row, QStringList());
    }
    const int slot = packedRow_[row];
    const std::size_t at = std::size_t(slot) * std::size_t(cols_) + std::size_t(col);
    if (packed_->kinds[at] == kind && packed_->values[at] == value) return false;
    if (!packedCache_.empty()) {
        CachedCell& cached = packedCache_[(std::size_t(row) * std::size_t(cols_) + std::size_t(col)) % kCacheSize];
        if (cached.row == row && cached.col == col) cached.row = -1;
    }
    packed_->kinds[at] = kind;
    packed_->values[at] = value;
    return true;
}

void StringGrid::packRow(int row, const QStringList& cells) {
    if (!packed_) packed_ = std::make_unique<Packed>();
    Packed& p = *packed_;
    int slot = packedRow_[row];
    if (slot < 0) {
        if (!p.freeSlots.empty()) {
            slot = p.freeSlots.back();
            p.freeSlots.pop_back();
        } else {
            slot = int(p.kinds.size() / std::size_t(std::max(cols_, 1)));
            p.kinds.resize(p.kinds.size() + std::size_t(cols_));
            p.values.resize(p.values.size() + std::size_t(cols_));
        }
        packedRow_[row] = slot;
        ++p.live;
    }
    for (int c = 0; c < cols_; ++c) setPackedCell(row, c, c < cells.size() ? cells[c] : QString());
}

void StringGrid::dropPacked(int row) {
    if (!compact_) return;
    const int slot = packedRow_[row];
    if (slot < 0) return;
    packedRow_[row] = -1;
    Packed& p = *packed_;
    // The last packed row gone, the block and its texts go with it.
    if (--p.live == 0) {
        packed_.reset();
        packedCache_.clear();
        return;
    }
    p.freeSlots.push_back(slot);
}

void StringGrid::trimPacked() {
    if (!packed_) return;
    const Packed& old = *packed_;
    // Rows given up leave their cells in the block until most of it is unused: then the rows
    // still held are packed into a block of their own, and the texts only they use go.
    if (old.freeSlots.size() < 256 || old.freeSlots.size() < std::size_t(old.live)) return;
    auto fresh = std::make_unique<Packed>();
    const std::size_t cols = std::size_t(cols_);
    fresh->kinds.reserve(std::size_t(old.live) * cols);
    fresh->values.reserve(std::size_t(old.live) * cols);
    for (int r = 0; r < packedRow_.size(); ++r) {
        const int slot = packedRow_[r];
        if (slot < 0) continue;
        const std::size_t at = std::size_t(slot) * cols;
        for (std::size_t c = 0; c < cols; ++c) {
            const std::uint8_t kind = old.kinds[at + c];
            fresh->kinds.push_back(kind);
            fresh->values.push_back(kind == Packed::Text ? fresh->table.intern(old.texts[qsizetype(old.values[at + c])])
                                                         : old.values[at + c]);
        }
        packedRow_[r] = fresh->live++;
    }
    packed_ = std::move(fresh);
    packedCache_.clear();
}

void StringGrid::permuteRows(int from, const std::vector<int>& order) {
    if (from < 0 || order.empty() || from + int(order.size()) > rows_) return;
    beginResetModel();
    reach(from + int(order.size()) - 1);
    QList<QStringList> cells;
    QList<int> packed;
    cells.reserve(qsizetype(order.size()));
    packed.reserve(qsizetype(order.size()));
    for (int r : order) {
        cells.append(std::move(cells_[r]));
        if (compact_) packed.append(packedRow_[r]);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        cells_[from + int(i)] = std::move(cells[qsizetype(i)]);
        if (compact_) packedRow_[from + int(i)] = packed[qsizetype(i)];
    }
    for (CachedCell& c : cache_) c.row = -1;
    forgetPackedTexts();
    endResetModel();
}

// Rows moved: the numbers formatted so far are cached under the rows they were read at.
void StringGrid::forgetPackedTexts() {
    for (CachedCell& c : packedCache_) c.row = -1;
}
