// The grid side of form No. 2: which rows count as lines, whether the slip uses categories,
// and the copy of the slip with a subtotal line after every category group.
#include <algorithm>

#include "platform/money.h"
#include "platform/string_grid.h"
#include "print/form2.h"
#include "slip/calc.h"
#include "slip/row_line.h"

namespace {

const QString kSubtotal = QStringLiteral("計");

int columnCount(const GridRows& rows) {
    qsizetype n = 0;
    for (const QStringList& r : rows) n = std::max(n, r.size());
    return int(n);
}

QString cellOf(const GridRows& rows, int col, int row) {
    if (row < 0 || row >= rows.size()) return {};
    const QStringList& r = rows.at(row);
    return col >= 0 && col < r.size() ? r.at(col) : QString();
}

// The value a line adds to its group: column 9 read tolerantly, rounded to four decimals.
Money lineValue(const GridRows& rows, int row) {
    const long double v = STR_TO_FLOAT_DEF(cellOf(rows, 9, row), 0);
    return Money::fromDouble(v).value_or(Money());
}

bool endsGrouping(const QString& c) { return c == QLatin1String("\\") || c == QLatin1String("#"); }

// Inserts a subtotal line at `at` (the rows from there move down one).
void insertSubtotal(GridRows& rows, int cols, int at, const Money& sum) {
    QStringList line(QList<QString>(std::max(cols, 10)));
    line[1] = kSubtotal;
    line[9] = sum.toString();
    rows.insert(std::clamp<qsizetype>(at, 0, rows.size()), line);
}

}  // namespace

namespace form2 {

int lastLine(const GridRows& rows) {
    const int cols = columnCount(rows);
    const QString run(11, QLatin1Char(','));
    for (int r = int(rows.size()) - 1; r >= 1; --r) {
        QStringList cells = rows.at(r);
        while (cells.size() < cols) cells << QString();
        if (!JoinRowLine(cells).contains(run)) return r;
    }
    return 0;
}

int lastFilledRow(const GridRows& rows) {
    for (int r = int(rows.size()) - 1; r >= 1; --r) {
        const QStringList& cells = rows.at(r);
        for (int c = 1; c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) return r;
    }
    return 0;
}

}  // namespace form2

bool RUI_CHK(const GridRows& SG1) {
    for (int r = 1; r < SG1.size(); ++r) {
        const QString c = cellOf(SG1, 1, r);
        if (!c.isEmpty() && c != QLatin1String("@") && !endsGrouping(c)) return true;
    }
    return false;
}

bool RUI_CHK(const StringGrid& SG1) {
    for (int r = 1; r < SG1.RowCount(); ++r) {
        const QString& c = SG1.cell(1, r);
        if (!c.isEmpty() && c != QLatin1String("@") && !endsGrouping(c)) return true;
    }
    return false;
}

GridRows SYOKEI_MAKE(const GridRows& SG1) {
    GridRows rows = SG1;
    const int cols = columnCount(rows);
    int last = form2::lastLine(rows);
    QString current;
    Money sum;
    int r = 1;
    while (r <= last) {
        const QString c = cellOf(rows, 1, r);
        if (endsGrouping(c)) break;
        if (c.isEmpty() || c == QLatin1String("@") || c == current) {
            sum += lineValue(rows, r);
            ++r;
        } else if (current.isEmpty()) {
            // The first category: the lines without category above it belong to no group.
            current = c;
            sum = lineValue(rows, r);
            ++r;
        } else {
            insertSubtotal(rows, cols, r, sum);
            ++last;
            current = c;
            sum = lineValue(rows, r + 1);
            r += 2;
        }
    }
    // Every group gets its subtotal, the last one too, before a "\" or "#" line.
    insertSubtotal(rows, cols, r, sum);
    return rows;
}

bool SYOKEI_MAKE(const StringGrid& SG1, StringGrid& SGD) {
    GridRows rows;
    rows.reserve(SG1.RowCount());
    for (int r = 0; r < SG1.RowCount(); ++r) rows << SG1.rowCells(r);
    const GridRows out = SYOKEI_MAKE(rows);
    SGD.clearAll();
    SGD.setColCount(SG1.ColCount());
    SGD.setRowCount(int(out.size()));
    for (int r = 0; r < out.size(); ++r) SGD.setRowCells(r, out.at(r));
    return true;
}
