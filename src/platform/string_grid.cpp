#include "platform/string_grid.h"

#include <algorithm>

namespace {
const QString kEmpty;
}

StringGrid::StringGrid(int cols, int rows, QObject* parent) : QAbstractTableModel(parent), cols_(0), rows_(0) {
    setColCount(cols);
    setRowCount(rows);
}

namespace {
// Cached source cells: enough for every cell of a few hundred rows.
constexpr std::size_t kCacheSize = 4096;
}  // namespace

void StringGrid::setRowCount(int n) {
    if (n < 0) n = 0;
    if (n == rows_) return;
    beginResetModel();
    // New rows store nothing until a cell of theirs is written: they are not even in the
    // rows' block, which holds the rows up to the last one written.
    if (cells_.size() > n) {
        cells_.resize(n);
        // A long list that goes gives its rows' block back.
        if (cells_.capacity() > 2 * qsizetype(n) + 1024) cells_.squeeze();
    }
    rows_ = n;
    if (row_ >= rows_) row_ = rows_ > 0 ? rows_ - 1 : 0;
    endResetModel();
}

void StringGrid::setColCount(int n) {
    if (n < 0) n = 0;
    if (n == cols_) return;
    beginResetModel();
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

QStringList& StringGrid::storedRow(int row) {
    reach(row);
    QStringList& r = cells_[row];
    if (r.size() < cols_) {
        QStringList full;
        full.reserve(cols_);
        for (int c = 0; c < cols_; ++c) full.append(source_ ? cell(c, row) : QString());
        r = full;
    }
    return r;
}

void StringGrid::reach(int row) {
    if (row < cells_.size()) return;
    // Rows are written one after another when a grid is filled row by row: the block grows ahead.
    if (row >= cells_.capacity()) cells_.reserve(std::max<qsizetype>(row + 1, cells_.capacity() * 2));
    cells_.resize(row + 1);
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
    for (CachedCell& c : cache_) c.row = -1;
    if (inside > from) emit dataChanged(index(from, 0), index(inside - 1, cols_ - 1), {Qt::DisplayRole});
    if (end <= rows_) return;
    // Rows added at the end are announced as such: a view whose rows on screen stay as they
    // were need not paint them again.
    beginInsertRows(QModelIndex(), rows_, end - 1);
    rows_ = end;
    endInsertRows();
}

void StringGrid::setCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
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
    reach(row);
    cells_[row] = r;
    emit dataChanged(index(row, 0), index(row, cols_ - 1), {Qt::DisplayRole});
}

void StringGrid::clearRow(int row) { setRowCells(row, {}); }

void StringGrid::clearAll(int fromRow) {
    if (fromRow < 0) fromRow = 0;
    if (fromRow >= rows_) return;
    reach(rows_ - 1);
    for (int r = fromRow; r < rows_; ++r) cells_[r] = QStringList(QList<QString>(cols_));
    emit dataChanged(index(fromRow, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
}

void StringGrid::replaceRows(int from, QList<QStringList>&& rows) {
    if (from < 0 || rows.isEmpty()) return;
    const int end = from + int(rows.size());
    const bool grows = end > rows_;
    if (grows) beginResetModel();
    // Rows between the old end and `from` stay empty.
    if (from > 0) reach(std::min(from, rows_) - 1);
    while (cells_.size() < from) cells_.append(QStringList(QList<QString>(cols_)));
    for (int i = 0; i < rows.size(); ++i) {
        QStringList& r = rows[i];
        if (r.size() != cols_) r.resize(cols_);
        if (from + i < cells_.size())
            cells_[from + i] = std::move(r);
        else
            cells_.append(std::move(r));
    }
    rows.clear();
    if (grows) {
        rows_ = int(cells_.size());
        endResetModel();
    } else {
        emit dataChanged(index(from, 0), index(end - 1, cols_ - 1), {Qt::DisplayRole});
    }
}

void StringGrid::insertRowAt(int row) {
    if (row < 0) row = 0;
    if (row > rows_) row = rows_;
    beginInsertRows(QModelIndex(), row, row);
    if (row > 0) reach(row - 1);
    cells_.insert(row, QStringList(QList<QString>(cols_)));
    ++rows_;
    endInsertRows();
}

void StringGrid::deleteRowAt(int row) {
    if (row < 0 || row >= rows_) return;
    beginResetModel();
    reach(rows_ - 1);
    cells_.removeAt(row);
    cells_.append(QStringList(QList<QString>(cols_)));
    endResetModel();
}

void StringGrid::moveRowTo(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    beginResetModel();
    reach(rows_ - 1);
    cells_.move(from, to);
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
