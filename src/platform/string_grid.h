#pragma once
// A grid of text cells: the data behind every string grid of the program. Logic reads and
// writes cells here only; a view (controls/) shows it. Cells are addressed (col, row) as the
// windows' code does. Column widths are pixels, -1 for a hidden column.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Cells that a grid does not store but asks for when they are read: a list of hundreds of
// thousands of rows keeps them in a compact form of its own and formats only what is drawn.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    // The text of a cell of a row that holds no stored cells.
    virtual QString sourceCell(int col, int row) const = 0;
};

class StringGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringGrid(int cols = 5, int rows = 5, QObject* parent = nullptr);
    ~StringGrid() override;

    int RowCount() const { return rows_; }
    int ColCount() const { return cols_; }
    void setRowCount(int n);
    void setColCount(int n);

    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void setFixedRows(int n);
    void setFixedCols(int n);

    // Current cell.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void setRow(int r);
    void setCol(int c);
    void setCurrent(int col, int row);

    // Cells outside the grid read as "" and are not written.
    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    QStringList rowCells(int row) const;
    void setRowCells(int row, const QStringList& cells);
    void clearRow(int row);
    void clearAll(int fromRow = 0);
    // Puts whole rows in at `from` (moved, each cut or padded to the column count), growing
    // the grid when they reach past its end; the views are told once.
    void replaceRows(int from, QList<QStringList>&& rows);

    // Row operations keep the row count unless said otherwise.
    void insertRowAt(int row);      // adds one row, shifting later rows down
    void deleteRowAt(int row);      // removes the row and appends an empty one at the end
    void moveRowTo(int from, int to);

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int defaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int w) { defaultColWidth_ = w; }
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int h);

    // Rows that no cell was ever written to (those that setRowCount adds) read their cells
    // from the source; writing a cell of such a row stores the whole row first. Rows that
    // were written, cleared or inserted keep their own cells. Installing a source (or none)
    // forgets the texts formatted so far.
    void setRowSource(std::shared_ptr<const GridRowSource> source);
    const GridRowSource* rowSource() const { return source_.get(); }
    // Rows from `from` (`count` of them) forget their stored cells and read them from the
    // source again, the grid growing when they reach past its end; the views are told once.
    void releaseRows(int from, int count);
    // Whether a row holds cells of its own rather than reading them from the source.
    bool rowStored(int row) const {
        return row >= 0 && row < rows_ &&
               ((row < cells_.size() && !cells_[row].isEmpty()) || (compact_ && packedRow_[row] >= 0));
    }

    // A compact grid keeps its rows' cells in one block: a number that reads back as written
    // (plain decimal, as Money writes it) as its value, any other text as an index into one
    // table of distinct texts. Reading, writing and moving cells work as in any grid; a grid of
    // tens of thousands of rows of many columns then costs a few megabytes instead of tens.
    // Turning it on packs the rows held so far; a compact grid takes no row source.
    void setCompact(bool on);
    bool compact() const { return compact_; }
    // Row from + i takes the row that was at order[i]; `order` lists each of the rows from
    // `from` to from + order.size() − 1 once. Cells travel without being copied.
    void permuteRows(int from, const std::vector<int>& order);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void currentChanged(int col, int row);
    void columnWidthChanged(int col, int width);
    void rowHeightChanged(int height);

private:
    // Texts the source gave (or numbers formatted), by cell: a cell read again is not
    // formatted again, and the reference cell() returns stays valid while other cells nearby
    // are read.
    struct CachedCell {
        int col = -1;
        int row = -1;
        int slot = -1;  // a packed row's cells
        QString text;
    };
    int cols_;
    int rows_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int defaultColWidth_ = 64;
    int rowHeight_ = 24;
    // cells_[row][col]; an empty list is a row without stored cells, and so is every row past
    // the end of cells_ (a list of hundreds of thousands of rows read from a source stores
    // none of them).
    QList<QStringList> cells_;
    QStringList& rowEntry(int row);  // the row's entry, the list grown to it
    // Makes cells_ hold the rows up to `row` (the new ones without stored cells).
    void reach(int row);
    // Per row of a compact grid, the index of its cells in the packed block; -1 for none.
    QList<int> packedRow_;
    bool compact_ = false;
    struct Packed;
    std::unique_ptr<Packed> packed_;
    mutable std::vector<CachedCell> packedCache_;
    const QString& packedCell(int col, int row) const;
    void packRow(int row, const QStringList& cells);
    // False when the cell held that text already.
    bool setPackedCell(int row, int col, const QString& text);
    void dropPacked(int row);
    void trimPacked();
    void forgetPackedTexts();
    QList<QStringList> takeAllRows();
    QList<int> widths_;
    std::shared_ptr<const GridRowSource> source_;
    mutable std::vector<CachedCell> cache_;
    QStringList& storedRow(int row);
};
