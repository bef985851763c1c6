/*
 * Row-level edits on a slip grid's cells. Row 0 is never touched, and column 0 holds each data
 * row's index, which the mutating helpers rewrite from the affected row downward through
 * NumberRows. The unnamed helpers serve Numbering. trimLow and halfWidthMarks normalise the
 * category cell, and withoutNumber strips a short earlier "n．" prefix, so numbering run again over
 * the same rows replaces the old prefixes instead of stacking new ones. DropPart is built from
 * InsertRow, KARA_CHK2 and a copy of five part columns. Callers set the edit mark and recalculate
 * whenever one of these functions reports a change.
 */
#include "slip/slip_rows.h"

#include "platform/cp932.h"
#include "platform/string_grid.h"
#include "slip/row_line.h"

namespace {

// The indent unit that Indent adds and Unindent removes; trimLow keeps it because its code point
// is above 32.
const QString kZenSpace = QStringLiteral("\u3000");  // "　"
const QString kZenPeriod = QStringLiteral("\uFF0E");  // "．"
// The floor for DeleteRow. With 31 rows, a delete leaves 31 rows; with 40 rows, it leaves 39.
constexpr int kStartRows = 31;
constexpr int kMaxNameBytes = 200;

// Leading and trailing blanks and control characters go; full-width blanks stay.
QString trimLow(const QString& s) {
    // Characters with code points up to 32 (space and the C0 controls) are cut from both ends.
    // When nothing is cut, the original string is returned as it is.
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a].unicode() <= 32) ++a;
    while (b > a && s[b - 1].unicode() <= 32) --b;
    return (a == 0 && b == s.size()) ? s : s.mid(a, b - a);
}

// A category holding a full-width blank does not count as blank here, because trimLow keeps
// U+3000.
bool blankCategory(const StringGrid& g, int row) { return trimLow(g.cell(1, row)).isEmpty(); }

// Full-width category marks become the half-width ones the rest of the program looks for.
QString halfWidthMarks(QString rui) {
    // After this, IsMark and IsStopMark recognise marks that were typed in full width.
    rui.replace(QChar(0xFF20), QLatin1Char('@'));   // ＠
    rui.replace(QChar(0xFFE5), QLatin1Char('\\'));  // ￥
    rui.replace(QChar(0x00A5), QLatin1Char('\\'));  // ¥ as a Linux keyboard types it
    rui.replace(QChar(0xFF03), QLatin1Char('#'));   // ＃
    return rui;
}

// An earlier numbering: "．" starting within the first five bytes, with what precedes it.
QString withoutNumber(const QString& name) {
    // Only the first "．" is checked. Example: for "12．ボルト" the prefix is 2 bytes, so bytePos is 3,
    // which lies in 1..5, and the result is "ボルト". For "部品Ａ．x" the prefix is 6 bytes, so bytePos
    // is 7 and the name is kept.
    const qsizetype at = name.indexOf(kZenPeriod);
    if (at < 0) return name;
    const int bytePos = cp932::byteLength(name.left(at)) + 1;
    if (bytePos < 1 || bytePos > 5) return name;
    // The rest of the name after "．" is cut to 200 cp932 bytes.
    return cp932::leftBytes(name.mid(at + 1), kMaxNameBytes);
}

}  // namespace

namespace sliprows {

bool IsMark(const QString& rui) {
    return rui == QLatin1String("@") || rui == QLatin1String("\\") || rui == QLatin1String("#");
}

bool IsStopMark(const QString& rui) { return rui == QLatin1String("@") || rui == QLatin1String("\\"); }

void NumberRows(StringGrid& grid, int from) {
    // Row 0 is never renumbered, even when `from` is 0 or negative.
    for (int r = qMax(from, 1); r < grid.RowCount(); ++r) grid.setCell(0, r, QString::number(r));
}

void InsertRow(StringGrid& grid, int row) {
    // `row` is clamped to 1..RowCount; a value equal to RowCount appends the empty row at the end.
    if (row < 1) row = 1;
    if (row > grid.RowCount()) row = grid.RowCount();
    grid.insertRowAt(row);
    NumberRows(grid, row);
}

void DeleteRow(StringGrid& grid, int row) {
    if (row < 1 || row >= grid.RowCount()) return;
    grid.deleteRowAt(row);  // rows below move up, an empty row comes in at the end
    const int n = grid.RowCount();
    // `n` is counted after deleteRowAt, which keeps the row count the same, so the grid only
    // shrinks here.
    if (n < kStartRows + 1)
        grid.setRowCount(kStartRows);
    else
        grid.setRowCount(n - 1);
    NumberRows(grid, row);
}

void PasteRowLine(StringGrid& grid, int row, const QString& line) {
    if (row < 1 || row >= grid.RowCount()) return;
    SetRowLine(grid, row, line);
    // Column 0 is written again because the row line's first item has just overwritten the row
    // number.
    grid.setCell(0, row, QString::number(row));
}

bool ToggleHikazei(StringGrid& grid, int row) {
    if (row < 1 || row >= grid.RowCount()) return false;
    // A mark that is set is always cleared. A mark can only be set on a row whose column 9 holds
    // something.
    if (!grid.cell(3, row).isEmpty()) {
        grid.setCell(3, row, QString());
        return true;
    }
    if (grid.cell(9, row).isEmpty()) return false;
    grid.setCell(3, row, QStringLiteral("1"));
    return true;
}

bool Indent(StringGrid& grid, int lastRow) {
    bool changed = false;
    // The walk starts at `lastRow`, clamped to the grid's last row, and goes up to row 1. Rows
    // that have a category are left alone.
    for (int r = qMin(lastRow, grid.RowCount() - 1); r >= 1; --r) {
        if (!blankCategory(grid, r)) continue;
        grid.setCell(2, r, kZenSpace + grid.cell(2, r));
        changed = true;
    }
    return changed;
}

bool Unindent(StringGrid& grid, int lastRow) {
    bool changed = false;
    for (int r = qMin(lastRow, grid.RowCount() - 1); r >= 1; --r) {
        if (!blankCategory(grid, r)) continue;
        const QString& name = grid.cell(2, r);
        // Exactly one leading full-width blank is removed per call; rows without one are skipped
        // and do not count as a change.
        if (!name.startsWith(kZenSpace)) continue;
        grid.setCell(2, r, cp932::leftBytes(name.mid(1), kMaxNameBytes));
        changed = true;
    }
    return changed;
}

bool Numbering(StringGrid& grid) {
    // Rows past the last used one hold nothing that numbering could change.
    const int last = SG_GYOKAZU(grid);
    // The categories and names of the used rows are saved in pairs at 2*(r-1) and 2*(r-1)+1 for
    // the comparison at the end.
    QStringList before;
    before.reserve(2 * last);
    for (int r = 1; r <= last; ++r) before << grid.cell(1, r) << grid.cell(2, r);

    // Mode choice: if any used row has a real category (neither empty nor a mark), categories
    // become the prefixes; otherwise a running number does.
    bool categories = false;
    for (int r = 1; r <= last; ++r) {
        // Normalisation covers every used row, including the rows after a stop mark that the
        // numbering pass never reaches.
        const QString rui = halfWidthMarks(trimLow(grid.cell(1, r)));
        grid.setCell(1, r, rui);
        grid.setCell(2, r, withoutNumber(trimLow(grid.cell(2, r))));
        if (!rui.isEmpty() && !IsMark(rui)) categories = true;
    }

    // Example without categories: unmarked named rows "ボルト" and "ナット" become "1．ボルト" and "2．ナット".
    // Rows with no name neither take a number nor advance the counter.
    int counter = 1;
    for (int r = 1; r <= last; ++r) {
        const QString rui = grid.cell(1, r);
        // The stop row itself gets no prefix, and no row below it does either.
        if (IsStopMark(rui)) break;
        if (rui == QLatin1String("#")) continue;
        const QString name = grid.cell(2, r);
        if (name.isEmpty()) continue;
        if (categories) {
            // Example with categories: category "A" and name "ボルト" become "A．ボルト". A row with no
            // category keeps its bare name.
            if (!rui.isEmpty()) grid.setCell(2, r, rui + kZenPeriod + name);
        } else if (rui.isEmpty()) {
            grid.setCell(2, r, QString::number(counter) + kZenPeriod + name);
            ++counter;
        }
    }

    // Trimming or mark conversion alone also counts as a change, because the comparison is made
    // against the raw snapshot.
    for (int r = 1; r <= last; ++r)
        if (grid.cell(1, r) != before[2 * (r - 1)] || grid.cell(2, r) != before[2 * (r - 1) + 1]) return true;
    return false;
}

int DropPart(StringGrid& grid, const QStringList& partCells, int row, bool insMode) {
    if (row < 1 || row >= grid.RowCount()) return -1;
    int target = row;
    if (insMode) {
        InsertRow(grid, row);
    } else {
        target = row + 1;
        // A drop on the last row grows the grid by one row (row + 2 equals the old RowCount + 1).
        // Only that new row is numbered.
        if (row == grid.RowCount() - 1) {
            grid.setRowCount(row + 2);
            grid.setCell(0, target, QString::number(target));
        } else if (!KARA_CHK2(grid, target)) {
            InsertRow(grid, target);
        }
    }
    // QStringList::value gives an empty string for a missing index, so a short part row empties
    // those target cells.
    for (int c : {2, 4, 6, 7, 8}) grid.setCell(c, target, partCells.value(c));
    return target;
}

}  // namespace sliprows

// The index is clamped to 0..RowCount. Column 0 is not renumbered here.
void SG_INS(StringGrid& grid, int index) {
    // Moving the rows down as they are equals copying each through its row line, which keeps
    // every cell whole.
    grid.insertRowAt(qBound(0, index, grid.RowCount()));
}
