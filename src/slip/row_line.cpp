/*
 * Converts grid rows to and from comma text and finds a grid's last used row. JoinRowLine and
 * SplitRowLine are the text codec, and RowLine and SetRowLine apply it to one row. The last-row
 * functions judge a row in one of two ways: by its cells (KARA_CHK2, SG_GYOKAZU) or by the text of
 * its row line (SG_KARA, RowLineUsed, ENDHANTEI, End_Hantei).
 */
#include "slip/row_line.h"

#include "platform/string_grid.h"

namespace {

bool needsQuotes(const QString& s) {
    for (QChar c : s)
        if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(',')) return true;
    return false;
}

// Blanks and control characters that separate items (the text ends at a NUL).
bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

}  // namespace

QString JoinRowLine(const QStringList& cells) {
    // Unquoted, a single empty cell would give an empty line, which splits into no items at all.
    if (cells.size() == 1 && cells.first().isEmpty()) return QStringLiteral("\"\"");
    QString out;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        const QString& s = cells[i];
        if (needsQuotes(s)) {
            QString q = s;
            // Example: the cell a"b is written as "a""b".
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out += s;
        }
    }
    return out;
}

QStringList SplitRowLine(const QString& line) {
    QStringList items;
    // The text ends at its first NUL, as a C string would.
    const qsizetype nul = line.indexOf(QChar());
    const QString text = nul >= 0 ? line.left(nul) : line;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isBlank(text[p])) ++p;
    while (p < n) {
        QString item;
        if (text[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > 32 && text[p] != QLatin1Char(',')) ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        while (p < n && isBlank(text[p])) ++p;
        if (p < n && text[p] == QLatin1Char(',')) {
            // Example: "a," gives a and one empty item, while "a,,b" gives a, an empty item and b,
            // because the empty unquoted item between the commas is read by the loop.
            if (p + 1 == n) items << QString();
            do {
                ++p;
            } while (p < n && isBlank(text[p]));
        }
    }
    return items;
}

QString RowLine(const StringGrid& grid, int row) { return JoinRowLine(grid.rowCells(row)); }

void SetRowLine(StringGrid& grid, int row, const QString& line) {
    QStringList items = SplitRowLine(line);
    while (items.size() > grid.ColCount()) items.removeLast();
    grid.setRowCells(row, items);
}

bool KARA_CHK2(const StringGrid& grid, int row) {
    // Column 0 is skipped, so a row with text only in column 0 counts as empty.
    for (int c = 1; c < grid.ColCount(); ++c)
        if (!grid.cell(c, row).isEmpty()) return false;
    return true;
}

int SG_GYOKAZU(const StringGrid& grid) {
    for (int r = grid.RowCount() - 1; r >= 1; --r)
        if (!KARA_CHK2(grid, r)) return r;
    return 0;
}

int END_GYO(const StringGrid& grid) { return SG_GYOKAZU(grid); }

int SG_KARA(const StringGrid& grid) {
    // With 12 columns an all-empty row joins to exactly eleven commas and is passed over; text
    // holding such a run is passed over as well.
    const QString run(11, QLatin1Char(','));
    for (int r = grid.RowCount() - 1; r >= 1; --r)
        if (!RowLine(grid, r).contains(run)) return r;
    return 0;
}

bool RowLineUsed(const StringGrid& grid, int row) {
    const QString line = RowLine(grid, row);
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    // Example: with 12 columns and only column 0 filled, the tail is eleven commas, length 11, so
    // the row is unused. Any text in a later cell makes the tail longer (cut at 20). A line
    // without a comma gives length 0 and counts as used.
    const QString tail = comma < 0 ? QString() : line.mid(comma).left(20);
    return tail.size() != 11;
}

bool ENDHANTEI(const StringGrid& grid, int& lastGyo) {
    lastGyo = 0;
    // This scan reaches row 0. When only the title row qualifies, lastGyo stays 0 and the result
    // is false.
    for (int r = grid.RowCount() - 1; r >= 0; --r) {
        if (RowLineUsed(grid, r)) {
            lastGyo = r;
            break;
        }
    }
    return lastGyo > 0;
}

int End_Hantei(const StringGrid& grid, int& lastGyo) {
    lastGyo = 0;
    for (int r = grid.RowCount() - 1; r >= 1; --r) {
        if (RowLineUsed(grid, r)) {
            lastGyo = r;
            break;
        }
    }
    return lastGyo;
}
