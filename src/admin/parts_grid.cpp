/*
 * Keeps the parts grid's cell arithmetic and row commands apart from the window, working straight
 * on a StringGrid whose row 0 holds the titles and column 0 the row numbers. Numbers typed in
 * columns 5, 7 and 8 feed the products in columns 9 and 10 and the rate in column 11. Insert,
 * paste and drop check the 301-row limit, insert against ENDGYO, before they change anything, and
 * every command that moves rows numbers them again through sliprows::NumberRows. Six keys in
 * SEL_WIDTH3.ixi, each tied to one column, carry the widths to and from the file.
 */
#include "admin/parts_grid.h"

#include <QCollator>
#include <algorithm>
#include <cmath>

#include "admin/parts_files.h"
#include "platform/keyfile.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "slip/calc.h"
#include "slip/row_line.h"
#include "slip/slip_rows.h"

namespace partsgrid {

bool isNumber(const QString& t) {
    // The text must first pass MOJITOKAZU; only then is it parsed as a double and checked for at
    // most one '.' and at least one digit.
    if (!MOJITOKAZU(t)) return false;
    bool ok = false;
    t.toDouble(&ok);
    return ok && t.count(QLatin1Char('.')) <= 1 && std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

QString rateOf(const QString& tanka, const QString& gentan) {
    // WARIZAN is only reached with two numbers; an empty result for anything else keeps column 11
    // blank.
    if (!isNumber(tanka) || !isNumber(gentan)) return {};
    return WARIZAN(gentan, tanka);
}

void SG2_GENKARITU(StringGrid& g, int row) { g.setCell(11, row, rateOf(g.cell(7, row), g.cell(8, row))); }

void SG2_KEISAN(StringGrid& g, int row) {
    // The product is taken in long double. !(x < 1e15) also rejects NaN, and the cast to qint64
    // cuts toward zero: 2.5 × 3.3 = 8.25 gives "8", and -1.5 × 3 = -4.5 gives "-4".
    auto product = [&g, row](int a, int b) -> QString {
        if (!isNumber(g.cell(a, row)) || !isNumber(g.cell(b, row))) return {};
        const long double v = STR_TO_FLOAT_DEF(g.cell(a, row), 0) * STR_TO_FLOAT_DEF(g.cell(b, row), 0);
        if (!(std::fabs(double(v)) < 1e15)) return {};
        return QString::number(qint64(v));
    };
    g.setCell(9, row, product(5, 7));
    g.setCell(10, row, product(5, 8));
    SG2_GENKARITU(g, row);
}

bool canInsert(const StringGrid& g, int row) {
    // Inserting past the last used row only uses empty space, so it is always allowed. Otherwise
    // the used rows grow by one: with ENDGYO at 301, an insert at row 10 would need 302 rows and
    // is refused.
    const int last = parts::ENDGYO(g);
    return row > last || last + 1 <= parts::kMaxRows;
}

bool insertRow(StringGrid& g, int row) {
    if (row < 1 || !canInsert(g, row)) return false;
    sliprows::InsertRow(g, row);
    sliprows::NumberRows(g, 1);
    return true;
}

void deleteRow(StringGrid& g, int row) {
    if (row < 1) return;
    // The grid's last row cannot be removed, so only its columns 1 to 11 are emptied and its
    // number in column 0 stays.
    if (row == g.RowCount() - 1) {
        for (int c = 1; c < kCols; ++c) g.setCell(c, row, QString());
        return;
    }
    sliprows::DeleteRow(g, row);
    sliprows::NumberRows(g, 1);
}

bool pasteRow(StringGrid& g, int row, const QString& line) {
    // Unlike insertRow, this checks only the row index against 301, not how many rows are in use.
    if (row < 1 || row > parts::kMaxRows) return false;
    sliprows::PasteRowLine(g, row, line);
    SG2_GENKARITU(g, row);
    return true;
}

void sortByName(StringGrid& g) {
    QList<QStringList> rows;
    // Row 0, the titles, is left out. Whole rows are copied, numbers included, and are renumbered
    // at the end.
    for (int r = 1; r < g.RowCount(); ++r) rows << g.rowCells(r);
    QCollator col;
    col.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps rows with equal names in the order they had.
    std::stable_sort(rows.begin(), rows.end(), [&col](const QStringList& a, const QStringList& b) {
        return col.compare(a.value(2), b.value(2)) < 0;
    });
    // Rows without 品名 and 形状・寸法 are dropped; the grid keeps its row count.
    QList<QStringList> kept;
    for (const QStringList& r : rows)
        if (!r.value(2).isEmpty() || !r.value(4).isEmpty()) kept << r;
    // Rows beyond those kept are cleared, so the grid keeps its row count.
    for (int r = 1; r < g.RowCount(); ++r) {
        if (r - 1 < kept.size())
            g.setRowCells(r, kept[r - 1]);
        else
            g.clearRow(r);
    }
    sliprows::NumberRows(g, 1);
}

void emptyAll(StringGrid& g) { emptyFrom(g, 1); }

void emptyFrom(StringGrid& g, int row) {
    // A row below 1 is raised to 1, so the titles are never emptied. Column 0 is not touched, so
    // the numbers stay.
    for (int r = std::max(row, 1); r < g.RowCount(); ++r)
        for (int c = 1; c < kCols; ++c) g.setCell(c, r, QString());
}

namespace {
// One width setting: its key in SEL_WIDTH3.ixi, the grid column it sizes, and the width used when
// the stored value is not a number.
struct WidthKey {
    const char* key;
    int col;
    int def;
};
constexpr WidthKey kWidthKeys[6] = {{"[品名幅]=", 2, 225}, {"[寸法幅]=", 4, 180}, {"[単位幅]=", 6, 35},
                                    {"[単価幅]=", 7, 60},  {"[原単価幅]=", 8, 60}, {"[原価率幅]=", 11, 39}};
}  // namespace

bool saveWidths(const QString& folder, const QList<int>& widths) {
    QList<QPair<QString, QString>> entries;
    // Only these six columns are written. widths.value gives 0 for a column the list does not
    // reach.
    for (const WidthKey& k : kWidthKeys) entries.append({QString::fromUtf8(k.key), QString::number(widths.value(k.col))});
    return keyfile::write(folder, QStringLiteral("SEL_WIDTH3.ixi"), entries);
}

bool saveWidths(const QString& folder, const StringGrid& g) {
    QList<int> widths;
    for (int c = 0; c < g.ColCount(); ++c) widths << g.colWidth(c);
    return saveWidths(folder, widths);
}

bool loadWidths(const QString& folder, StringGrid& g) {
    if (!files::exists(folder, QStringLiteral("SEL_WIDTH3.ixi"))) return false;
    const QStringList lines = files::readLines(files::resolve(folder, QStringLiteral("SEL_WIDTH3.ixi")));
    for (const QString& line : lines) {
        for (const WidthKey& k : kWidthKeys) {
            if (!line.contains(QString::fromUtf8(k.key))) continue;
            // At most three characters after the first '=' are read, so "1234" would give 123. An
            // empty value leaves the column's width as it was.
            const QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1, 3);
            if (v.isEmpty()) continue;
            bool ok = false;
            const int w = v.trimmed().toInt(&ok);
            g.setColWidth(k.col, ok ? w : k.def);
        }
    }
    return true;
}

QList<int> defaultWidths(bool sunpou) {
    // A width of -1 marks a hidden column. Without 形状・寸法, column 4 is hidden and the name column
    // takes 466 pixels.
    return {25, -1, sunpou ? 225 : 466, -1, sunpou ? 180 : -1, -1, 35, 60, 60, -1, -1, 39};
}

int copyToSlip(StringGrid& slip, const QStringList& part, const std::function<void(int)>& insert) {
    int row = slip.Row();
    // The part lands on row 1 without an insert only when row 1 is the current row and its columns
    // 2 to 8 are empty.
    bool emptyFirst = row == 1;
    for (int c = 2; emptyFirst && c <= 8; ++c) emptyFirst = slip.cell(c, 1).isEmpty();
    if (!emptyFirst) insert(row);
    // The carried columns are written into the current row after the callback, whatever the
    // callback did.
    for (int c : kCarried) slip.setCell(c, row, part.value(c));
    return row;
}

int dropSlipLine(StringGrid& g, int row, const QStringList& slipCells) {
    // insertRow applies the 301-row check and renumbers the rows. 数量 is not carried, so only the
    // rate is computed here, not the products.
    if (row < 1 || !insertRow(g, row)) return -1;
    for (int c : kCarried) g.setCell(c, row, slipCells.value(c));
    SG2_GENKARITU(g, row);
    return row;
}

}  // namespace partsgrid
