#pragma once
// The rows of the sales slip list held compactly: one small record per slip, its texts as
// indexes into one table of distinct texts (a customer's name and address repeat on every one
// of its slips), formatted into cell texts only when a cell is read. A list of every slip of
// ten years then costs a few tens of megabytes instead of hundreds, and opens in a fraction of
// a second.
//
// Nothing here includes a widget header.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/string_grid.h"

namespace store {
class Database;
}

namespace saleslist {

// One listed slip.
struct SlipRow {
    qint64 num = 0;
    double date = 0;             // the stored date as a number
    qint64 amount = 0;           // the total rounded to whole yen; 0 shows an empty cell
    std::int32_t name = 0;       // name1
    std::int32_t addr = 0;       // add1, or name2 with the name-2 switch
    std::int32_t oldNum = 0;     // old_num
    std::int32_t dateText = -1;  // a stored date that is no day number: its stored text
    std::int32_t amountText = -1;  // a stored total that is no number: its text
    std::uint8_t dateType = 1;     // SQLite's order of types: 0 NULL, 1 number, 2 text, 3 blob
};

class SalesRows : public GridRowSource {
public:
    // Runs the list statement (the columns num, date, name1, name2, add1, zeikomi and old_num
    // of seq1, in any order, without ORDER BY) and keeps its rows in the order
    // "ORDER BY date DESC, num DESC" gives them. False when the statement failed; nothing is
    // kept then.
    bool load(store::Database* db, const QString& sql, const QVariantList& params, bool name2);

    int size() const { return int(rows_.size()); }
    const SlipRow& at(int i) const { return rows_[std::size_t(i)]; }
    const QString& text(std::int32_t id) const { return texts_[id]; }
    int distinctTexts() const { return int(texts_.size()); }

    // Grid row r (from 1) shows slip r − 1; rows below the last slip show only their number.
    QString sourceCell(int col, int row) const override;

    // Widths of the number columns as the list fits them: the widest of the row numbers
    // 1 … rowCount − 1 and the widest slip number, each measured by `textWidth`. Only the
    // texts with the most digits can be the widest; among them the digit widths pick the one
    // that is measured.
    int widestRowNumber(int lastRow, const std::function<int(const QString&)>& textWidth) const;
    int widestSlipNumber(const std::function<int(const QString&)>& textWidth) const;

private:
    std::vector<SlipRow> rows_;
    QStringList texts_;
};

}  // namespace saleslist
