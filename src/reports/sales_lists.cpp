/*
 * Builds and fills the sales line grids. setUpGrid lays out the titles, widths and total row.
 * ListFill reads the query's lines into compact rows, either all at once through loadList or in
 * timed slices through step; it then writes the totals or, for the per-person list, puts person
 * rows above the lines. HIN_KEI folds the lines into one row per item, shape and tax class, and
 * sortLines reorders them by a padded key. The remaining functions read and write the settings
 * files: column widths, the period, the window geometry and the titles kept in the key file.
 */
#include "reports/sales_lists.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSignalBlocker>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/geometry_file.h"
#include "platform/keyfile.h"
#include "platform/numfmt.h"
#include "reports/line_rows.h"
#include "reports/row_stream.h"
#include "store/gateway.h"
#include "slip/calc.h"
#include "slip/settings_files.h"

namespace sales {

namespace {

const QString kPrintIxi = QStringLiteral("PRINT.ixi");

QString ini(const QString& folder, const char* key) {
    // Every key is read from PRINT.ixi in the given folder.
    return keyfile::INI_IN(folder, kPrintIxi, QString::fromUtf8(key));
}

// Tells the views once, after rows were written with the model's signals held back.
void announceRows(StringGrid& g, int from, int to) {
    // Nothing is announced for an empty range or for a grid without columns, where no valid index
    // exists.
    if (to < from || g.ColCount() == 0) return;
    emit g.dataChanged(g.index(from, 0), g.index(to, g.ColCount() - 1), {Qt::DisplayRole});
}

void ensureRows(StringGrid& g, int rows) {
    if (g.RowCount() < rows) g.setRowCount(rows);
}

// The lines of the range with the name, person and tax class of each line's own slip.
const char* const kLinesSql =
    "SELECT seq2.num, seq2.sdate, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, seq2.gentan, "
    "seq2.skin, seq2.genka, (seq2.skin - seq2.genka) AS arari, seq2.ritu, seq2.skcode, seq1.name1, "
    "CASE WHEN seq1.zeisyori='0' THEN '外税' WHEN seq1.zeisyori='1' THEN '内税' ELSE '非税' END AS zeisyori, "
    "seq1.tanto FROM seq2 LEFT JOIN seq1 ON seq1.num=seq2.num WHERE seq2.sdate>=? AND seq2.sdate<=?";

// The grid's lines when it reads them from compact rows covering every line row after the
// fixed rows (rows below them empty); null otherwise.
const LineRows* compactLines(const StringGrid& g) {
    const auto* lines = dynamic_cast<const LineRows*>(g.rowSource());
    // A stored row inside the range, or any filled row after it, means the grid holds more than
    // the lines, so callers fall back to reading its cells.
    if (!lines || lines->firstRow() != g.FixedRows()) return nullptr;
    const int end = lines->firstRow() + lines->size();
    if (end > g.RowCount()) return nullptr;
    for (int r = lines->firstRow(); r < end; ++r)
        if (g.rowStored(r)) return nullptr;
    for (int r = end; r < g.RowCount(); ++r)
        if (!emptyRow(g, r)) return nullptr;
    return lines;
}

}  // namespace

TitleSource TitleSource::read(const QString& folder, const QStringList& slipTitles) {
    TitleSource t;
    t.slipTitles = slipTitles;
    t.hinmei = ini(folder, "[品名の変更]=");
    t.keijo = ini(folder, "[形状]=");
    t.suryo = ini(folder, "[数量]=");
    t.tani = ini(folder, "[単位]=");
    t.tanka = ini(folder, "[単価]=");
    t.kingaku = ini(folder, "[金額]=");
    // Only the exact text 1 turns on rieki. Any other value, or a missing key, gives the cost-rate
    // title.
    t.rieki = ini(folder, "[利益率]=") == QLatin1String("1");
    return t;
}

QStringList columnTitles(const TitleSource& t, bool overrides) {
    QStringList s(col::Count);
    s[0] = QStringLiteral("№");
    s[1] = QStringLiteral("日付");
    s[2] = QStringLiteral("請求№");
    s[3] = t.hinmei.isEmpty() ? QStringLiteral("品名") : t.hinmei;
    s[4] = t.keijo.isEmpty() ? QStringLiteral("形状・寸法") : t.keijo;
    // Columns 5 to 10 take the slip's titles at the same index. A shorter list leaves those titles
    // empty.
    for (int c = 5; c <= 10; ++c) s[c] = t.slipTitles.value(c);
    s[11] = QStringLiteral("粗利");
    s[12] = t.rieki ? QStringLiteral("利益率") : QStringLiteral("原価率");
    s[13] = QStringLiteral("コード");
    s[14] = QStringLiteral("顧　　客　　名");
    s[15] = QStringLiteral("課税");
    s[16] = QStringLiteral("担当者");
    // Overrides replace only columns 5, 6, 7 and 9, and only with non-empty texts; columns 8 and
    // 10 keep the slip titles.
    if (overrides) {
        if (!t.suryo.isEmpty()) s[5] = t.suryo;
        if (!t.tani.isEmpty()) s[6] = t.tani;
        if (!t.tanka.isEmpty()) s[7] = t.tanka;
        if (!t.kingaku.isEmpty()) s[9] = t.kingaku;
    }
    return s;
}

QList<int> setUpWidths(bool sunpou) {
    // Without sunpou, column 3 takes the width of both columns and column 4 gets -1.
    return {40, 70, 50, sunpou ? 305 : 460, sunpou ? 155 : -1, 60, 40, 70, 70, 70, 70, 70, 60, 50, 250, 50, 120, -1, -1};
}

Mode modeOf(const QString& t) {
    // Any text other than the two words is treated as a customer code, which ListFill parses
    // later.
    if (t.isEmpty()) return Mode::All;
    if (t == QLatin1String("TANTOU")) return Mode::Person;
    if (t == QLatin1String("KIDOU")) return Mode::LayoutOnly;
    return Mode::Customer;
}

void setUpGrid(StringGrid& g, int visibleRows, const TitleSource& t, bool sunpou) {
    // The lines of an earlier list go; rows the grid grows by later are empty.
    if (g.rowSource()) g.setRowSource(nullptr);
    g.setColCount(col::Count);
    g.setFixedRows(2);
    g.setFixedCols(1);
    // The grid gets two fixed rows (titles and totals) plus at least one line row, so visibleRows
    // 0 gives 3 rows.
    g.setRowCount(std::max(visibleRows, 1) + 2);
    {
        // Signals are held while the cells change, and one dataChanged covers every row
        // afterwards.
        const QSignalBlocker hold(&g);
        g.clearAll(1);
        // Row 2 is numbered 1.
        for (int r = 2; r < g.RowCount(); ++r) g.setCell(col::No, r, QString::number(r - 1));
        const QStringList titles = columnTitles(t, true);
        g.setRowCells(0, titles);
        g.setCell(col::Item, 1, kTotalCaption);
    }
    announceRows(g, 0, g.RowCount() - 1);
    const QList<int> w = setUpWidths(sunpou);
    for (int c = 0; c < col::Count; ++c) g.setColWidth(c, w[c]);
}

LoadResult loadList(store::Database* db, StringGrid& g, const QString& modeText, const LoadRange& range, bool rieki) {
    // step(0) reads every line in one call, because a time of zero never ends the slice.
    ListFill fill(db, g, modeText, range, rieki);
    fill.step(0);
    return fill.result();
}

ListFill::ListFill(store::Database* db, StringGrid& g, const QString& modeText, const LoadRange& range, bool rieki,
                   std::shared_ptr<const LineRows> known)
    : g_(g), mode_(modeOf(modeText)), range_(range), rieki_(rieki) {
    // The layout-only mode lists nothing: the fill finishes at once without opening a query.
    if (mode_ == Mode::LayoutOnly) {
        finished_ = true;
        return;
    }
    try {
        QVariantList params{range.from, range.to};
        if (mode_ == Mode::Customer) {
            // A code that does not parse strictly as an integer ends the fill without a notice and
            // without marking the result as failed.
            const auto c = store::strictInt(modeText.trimmed());
            if (!c) {  // no customer has such a code: nothing to list
                finished_ = true;
                return;
            }
            params << *c;
        }
        // At least one line row must exist below the fixed rows.
        ensureRows(g_, res_.firstLineRow + 1);
        g_.setFixedRows(res_.firstLineRow);
        // A per-person list that is given lines already read shows them without another query, and
        // keeps the shared lines as all_.
        if (mode_ == Mode::Person && known) {
            showPersons(*known);
            all_ = std::move(known);
            finished_ = true;
            return;
        }
        // The per-person list reads the lines in date order too and orders them by person
        // once all are in: the grouped and person-ordered statements would read them twice.
        QString sql = QString::fromUtf8(kLinesSql);
        if (mode_ == Mode::Customer) sql += QStringLiteral(" AND seq2.skcode=?");
        sql += QStringLiteral(" ORDER BY seq2.sdate, seq2.num, seq2.gyo");
        // New lines start at the first line row. The person list moves them later, once its person
        // rows are known.
        lines_ = std::make_shared<LineRows>(res_.firstLineRow);
        cursor_ = std::make_unique<reports::RowCursor>();
        if (!cursor_->open(db, sql, params, kTag)) {
            res_.ok = false;
            finished_ = true;
            return;
        }
        // The sales lists show their lines as they are read.
        if (mode_ != Mode::Person) g_.setRowSource(lines_);
    } catch (const std::exception&) {
        dialogs::notice(QStringLiteral("Read Error(185)"), kTag);
        res_.ok = false;
        finished_ = true;
    }
}

ListFill::~ListFill() = default;

int ListFill::linesRead() const { return lines_ ? lines_->size() : 0; }

bool ListFill::step(int ms, int maxLines) {
    if (finished_) return true;
    try {
        QElapsedTimer t;
        t.start();
        bool unreadable = false;
        // Slices are bounded by maxLines when it is positive, and otherwise by ms. An unreadable
        // row stops reading at once with Stopped.
        const auto state = cursor_->read(
            [&](const reports::StreamRow& s) {
                if (lines_->add(s)) return true;
                unreadable = true;
                return false;
            },
            [&, read = 0]() mutable {
                ++read;
                if (maxLines > 0) return read < maxLines;
                // The clock is asked every few hundred lines only.
                return ms <= 0 || read % 256 != 0 || t.elapsed() < ms;
            });
        const int n = lines_->size();
        // Rows read in this slice are released to the grid at once, so the first screen appears
        // before the query ends.
        if (mode_ != Mode::Person && n > shown_) {
            g_.releaseRows(res_.firstLineRow + shown_, n - shown_);
            shown_ = n;
        }
        using State = reports::RowCursor::State;
        if (state == State::More) return false;
        // Every state except More ends the fill. The cursor has already finalized its statement,
        // and lines_->done runs before any totals are computed.
        finished_ = true;
        cursor_.reset();
        lines_->done();
        res_.lines = n;
        // complete runs only for Done, because the row callback stops only on an unreadable line.
        if (unreadable) {
            dialogs::notice(QStringLiteral("データの読込みができませんでした。"), kTag);
            res_.ok = false;
        } else if (state == State::Failed) {
            res_.ok = false;
        } else {
            complete();
        }
    } catch (const std::exception&) {
        cursor_.reset();
        finished_ = true;
        dialogs::notice(QStringLiteral("Read Error(185)"), kTag);
        res_.ok = false;
    }
    // true means no further step is needed, and any later call returns true at once.
    return true;
}

void ListFill::complete() {
    // The customer list keeps no all_ lines, so a later per-person list cannot reuse them.
    if (mode_ != Mode::Customer) all_ = lines_;
    if (lines_->size() == 0) return;
    if (mode_ == Mode::Person)
        showPersons(*lines_);
    else
        writeTotals(*lines_);
}

void ListFill::showPersons(const LineRows& lines) {
    res_.lines = lines.size();
    if (lines.size() == 0) return;
    std::vector<PersonTotal> persons;
    std::shared_ptr<LineRows> ordered = lines.byPerson(&persons);
    QList<QStringList> rows;
    rows.reserve(qsizetype(persons.size()));
    for (const PersonTotal& p : persons) {
        QStringList cells(col::Count);
        cells[col::Item] = p.name;
        cells[col::Amount] = p.amount;
        cells[col::Cost] = p.cost;
        cells[col::Profit] = p.profit;
        cells[col::Rate] = personRate(p.profit, p.amount);
        rows.append(cells);
    }
    // The person rows are fixed rows: the grid keeps at least one line row below them.
    const int n = int(rows.size());
    // With 3 persons, the person rows fill rows 2 to 4, the lines start at row 5, and the grid
    // gets at least 6 rows.
    ensureRows(g_, 2 + n + 1);
    g_.replaceRows(2, std::move(rows));
    res_.persons = n;
    res_.firstLineRow = 2 + n;
    g_.setFixedRows(res_.firstLineRow);
    // The person-ordered copy is renumbered to start below the person rows before it becomes the
    // row source.
    ordered->setFirstRow(res_.firstLineRow);
    g_.setRowSource(ordered);
    g_.releaseRows(res_.firstLineRow, ordered->size());
    // Totals come from the lines as they were read, because ordering does not change the sums.
    writeTotals(lines);
}

void ListFill::writeTotals(const LineRows& lines) {
    const Money& amount = lines.amountSum();
    const Money& cost = lines.costSum();
    g_.setCell(col::Amount, 1, amount.toString());
    g_.setCell(col::Cost, 1, cost.toString());
    // Profit is the amount less the cost, matching the query's arari column.
    g_.setCell(col::Profit, 1, (amount - cost).toString());
    g_.setCell(col::Rate, 1, sumRate(amount, cost, rieki_));
}

Money cellMoney(const QString& text) {
    if (text.isEmpty()) return Money();
    return Money::fromText(text).value_or(Money());
}

QString personRate(const QString& profit, const QString& amount) {
    // An empty or 0 profit, or a zero amount, gives an empty rate. Profit 300 on an amount of 1000
    // gives 30 before formatting.
    if (profit.isEmpty() || profit == QLatin1String("0")) return QString();
    const Money a = cellMoney(amount);
    if (a.isZero()) return QString();
    const long double r = cellMoney(profit).toLongDouble() / a.toLongDouble() * 100.0L;
    return numfmt::formatFloat(QStringLiteral("###.##"), r);
}

QString sumRate(const Money& amount, const Money& cost, bool rieki) {
    // Only whole parts are passed, as decimal text. rieki picks the profit instead of the cost as
    // the first value.
    const QString a = QString::number(amount.wholePart());
    return rieki ? WARIZAN(QString::number((amount - cost).wholePart()), a) : WARIZAN(QString::number(cost.wholePart()), a);
}

QString Trim2(const QString& text) {
    if (text.isEmpty()) return QString();
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QChar(0x3000)) ++b;
    while (e > b && text[e - 1] == QChar(0x3000)) --e;
    while (b < e && text[b].unicode() <= 32) ++b;
    while (e > b && text[e - 1].unicode() <= 32) --e;
    return text.mid(b, e - b);
}

bool emptyRow(const StringGrid& g, int row) {
    // Column 0 holds the row number and is not checked.
    for (int c = 1; c < g.ColCount(); ++c)
        if (!g.cell(c, row).isEmpty()) return false;
    return true;
}

// Groups are keyed on the trimmed item, the trimmed shape and the tax text, joined by 0x1F so that
// "ab" plus "c" stays apart from "a" plus "bc". Each group keeps the cells of its first row, and
// groups appear in the order they were first seen.
int HIN_KEI(const StringGrid& SG1, StringGrid& SGH) {
    struct Group {
        QStringList cells;
        Money qty, amount, cost;
    };
    std::vector<Group> groups;
    QHash<QString, int> index;  // group by key text
    // Lines read from compact rows repeat their values: each distinct (item, shape, tax)
    // triple is trimmed and looked up once, then found by its values.
    const auto* lines = dynamic_cast<const LineRows*>(SG1.rowSource());
    struct Triple {
        LineRows::Value item, shape, tax;
        bool operator==(const Triple&) const = default;
    };
    struct TripleHash {
        std::size_t operator()(const Triple& t) const {
            return std::size_t((std::uint64_t(t.item) * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t(t.shape) << 21) ^
                               (std::uint64_t(t.tax) * 0xC2B2AE3D27D4EB4FULL));
        }
    };
    struct Known {
        QString key, item, shape;
        int group = -1;
    };
    std::unordered_map<Triple, int, TripleHash> tripleIndex;
    std::vector<Known> known;
    auto addTo = [](Group& grp, const Money& qty, const Money& amount, const Money& cost) {
        grp.qty += qty;
        grp.amount += amount;
        grp.cost += cost;
    };
    // A key's first row opens its group unless its quantity is empty or 0; the group's index
    // or -1.
    auto open = [&](int r, const QString& key, const QString& item, const QString& shape, const QString& qtyText,
                    const Money& qty, const Money& amount, const Money& cost) {
        if (qtyText.isEmpty() || qtyText == QLatin1String("0")) return -1;
        Group grp;
        grp.cells = SG1.rowCells(r);
        grp.cells[col::Item] = item;
        grp.cells[col::Shape] = shape;
        grp.qty = qty;
        grp.amount = amount;
        grp.cost = cost;
        const int at = int(groups.size());
        index.insert(key, at);
        groups.push_back(std::move(grp));
        return at;
    };

    for (int r = 2; r < SG1.RowCount(); ++r) {
        // Rows held in the grid itself are read as cells even when lines exist.
        const int line = lines && !SG1.rowStored(r) ? r - lines->firstRow() : -1;
        if (line >= 0 && line < lines->size()) {
            if (lines->emptyLine(line)) continue;
            const Triple t{lines->value(line, col::Item), lines->value(line, col::Shape), lines->value(line, col::Tax)};
            auto [it, added] = tripleIndex.try_emplace(t, int(known.size()));
            if (added) {
                Known k;
                k.item = Trim2(lines->text(t.item, col::Item));
                k.shape = Trim2(lines->text(t.shape, col::Shape));
                k.key = k.item + QChar(0x1F) + k.shape + QChar(0x1F) + lines->text(t.tax, col::Tax);
                known.push_back(std::move(k));
            }
            Known& k = known[std::size_t(it->second)];
            // Once a triple has a group it is not looked up again. Until then, each line retries
            // the text key, which the cell path may already have opened.
            if (k.group < 0) k.group = index.value(k.key, -1);
            const LineRows::Value qv = lines->value(line, col::Qty);
            const Money qty = lines->money(qv, col::Qty);
            const Money amount = lines->money(lines->value(line, col::Amount), col::Amount);
            const Money cost = lines->money(lines->value(line, col::Cost), col::Cost);
            if (k.group >= 0)
                addTo(groups[std::size_t(k.group)], qty, amount, cost);
            else
                k.group = open(r, k.key, k.item, k.shape, lines->text(qv, col::Qty), qty, amount, cost);
            continue;
        }
        if (emptyRow(SG1, r)) continue;
        const QString item = Trim2(SG1.cell(col::Item, r));
        const QString shape = Trim2(SG1.cell(col::Shape, r));
        const QString& tax = SG1.cell(col::Tax, r);
        const QString key = item + QChar(0x1F) + shape + QChar(0x1F) + tax;
        const QString qtyText = SG1.cell(col::Qty, r);
        const Money qty = cellMoney(qtyText);
        const Money amount = cellMoney(SG1.cell(col::Amount, r));
        const Money cost = cellMoney(SG1.cell(col::Cost, r));
        const auto it = index.constFind(key);
        if (it != index.constEnd())
            addTo(groups[std::size_t(*it)], qty, amount, cost);
        else
            open(r, key, item, shape, qtyText, qty, amount, cost);
    }
    QList<QStringList> rows;
    rows.reserve(qsizetype(groups.size()));
    for (Group& grp : groups) {
        grp.cells[col::Qty] = grp.qty.toString();
        grp.cells[col::Amount] = grp.amount.toString();
        grp.cells[col::Cost] = grp.cost.toString();
        rows.append(std::move(grp.cells));
    }
    // The group rows replace the rows from row 2 on, and then every row is renumbered from 1.
    SGH.replaceRows(2, std::move(rows));
    {
        const QSignalBlocker hold(&SGH);
        for (int r = 2; r < SGH.RowCount(); ++r) SGH.setCell(col::No, r, QString::number(r - 1));
    }
    announceRows(SGH, 2, SGH.RowCount() - 1);
    return int(groups.size());
}

void sortLines(StringGrid& g, SortKind kind) {
    const int first = g.FixedRows();
    // Item and code keys are padded with '0' to a fixed code page 932 byte length and followed by
    // the person, so rows with the same key sort by person. Dates sort by their text alone.
    const int keyCol = kind == SortKind::Item ? col::Item : kind == SortKind::Code ? col::Code : col::Date;
    auto padded = [](const QString& text, int bytes) {
        const int have = cp932::byteLength(text);
        // Code "12" is 2 bytes long and becomes "1200000". A text already at the length, or
        // longer, is left as it is.
        return have >= bytes ? text : text + QString(bytes - have, QLatin1Char('0'));
    };
    // Lines repeat their keys: each distinct key is compared once, the rows by its rank.
    QHash<QString, int> keyIndex;
    QStringList keys;
    auto keyOf = [&](const QString& a, const QString& b) {
        // Rows are looked up by their short texts; the padded key is built once per distinct one.
        const QString lookup = kind == SortKind::Date ? a : a + QChar(0x1F) + b;
        auto it = keyIndex.constFind(lookup);
        if (it == keyIndex.constEnd()) {
            QString key;
            switch (kind) {
            case SortKind::Item:
                key = padded(a, 200) + b;
                break;
            case SortKind::Code:
                key = padded(a, 7) + b;
                break;
            case SortKind::Date:
                key = a;
                break;
            }
            it = keyIndex.insert(lookup, int(keys.size()));
            keys << key;
        }
        return *it;
    };
    std::vector<std::pair<int, int>> order;  // (key index, row, or line of the compact rows)
    const LineRows* lines = compactLines(g);
    std::vector<int> emptyLines;
    if (lines) {
        // Compact lines are looked up by their values: texts are made once per distinct pair.
        std::unordered_map<std::uint64_t, int> byValues;
        order.reserve(std::size_t(lines->size()));
        for (int i = 0; i < lines->size(); ++i) {
            if (lines->emptyLine(i)) {
                emptyLines.push_back(i);
                continue;
            }
            const LineRows::Value a = lines->value(i, keyCol), b = lines->value(i, col::Person);
            // The key and person values, packed into one 64-bit number, find a pair already seen
            // without building its texts.
            auto [it, added] = byValues.try_emplace((std::uint64_t(a) << 32) | b, 0);
            if (added) it->second = keyOf(lines->text(a, keyCol), lines->text(b, col::Person));
            order.emplace_back(it->second, i);
        }
    } else {
        for (int r = first; r < g.RowCount(); ++r) {
            if (emptyRow(g, r)) continue;
            order.emplace_back(keyOf(g.cell(keyCol, r), g.cell(col::Person, r)), r);
        }
    }
    // Keys are compared in Japanese order, ignoring case, each distinct key once; the rows then
    // sort by the rank of their key.
    QCollator coll{QLocale(QLocale::Japanese)};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> byKey(keys.size());
    for (int i = 0; i < int(byKey.size()); ++i) byKey[i] = i;
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return coll.compare(keys[a], keys[b]) < 0; });
    std::vector<int> rank(keys.size());
    for (int i = 0; i < int(byKey.size()); ++i) rank[byKey[i]] = i;
    // stable_sort keeps rows with equal keys in their earlier order.
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return rank[a.first] < rank[b.first]; });
    if (lines) {
        // The sorted lines are a new order of the same compact rows, numbered by position;
        // lines without a cell (none come from the query) go last.
        std::vector<int> sorted;
        sorted.reserve(order.size() + emptyLines.size());
        for (const auto& o : order) sorted.push_back(o.second);
        sorted.insert(sorted.end(), emptyLines.begin(), emptyLines.end());
        // No cells are copied: the grid gets a reordered view of the same lines.
        g.setRowSource(lines->reordered(sorted));
        return;
    }
    QList<QStringList> rows;
    rows.reserve(qsizetype(order.size()));
    // Empty rows take no place in the order. The rows that remain are renumbered from 1 by their
    // new position.
    for (int i = 0; i < int(order.size()); ++i) {
        QStringList cells = g.rowCells(order[i].second);
        cells[col::No] = QString::number(i + 1);
        rows.append(std::move(cells));
    }
    g.replaceRows(first, std::move(rows));
}

// ---- files -----------------------------------------------------------------------------

std::optional<QList<int>> readWidthFile(const QString& folder, const QString& name) {
    if (!files::exists(folder, name)) return std::nullopt;
    QFile f(files::resolve(folder, name));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray b = f.readAll();
    QList<int> w;
    // Widths are read as little-endian 32-bit values. Trailing bytes short of 4 are ignored, so 10
    // bytes give two widths.
    for (qsizetype i = 0; i + 4 <= b.size(); i += 4) w.append(qFromLittleEndian<qint32>(b.constData() + i));
    return w;
}

QList<int> itemWidthsFromFile(const QList<int>& stored, const QList<int>& current, int gridWidth) {
    QList<int> w = current;
    for (int i = 0; i < stored.size() && i < w.size(); ++i) {
        const int s = stored[i];
        // These columns are always hidden, and column 0 is always 35 wide, whatever the file
        // holds.
        if (i == 1 || i == 2 || i == 7 || i == 8 || i == 11 || i == 13 || i == 14 || i > 15)
            w[i] = -1;
        else if (i == 0)
            w[i] = 35;
        else if (s < 0)
            w[i] = -1;  // a column the file keeps hidden stays hidden
        else if (s < 30)
            w[i] = 100;
        else if (s <= gridWidth / 2)
            w[i] = s;
    }
    return w;
}

QString widthsText(const StringGrid& g) {
    QString t;
    // Each width is followed by a tab, including the last one.
    for (int c = 0; c < g.ColCount(); ++c) t += QString::number(g.colWidth(c)) + QLatin1Char('\t');
    return t;
}

void applyWidthsText(StringGrid& g, const QString& text) {
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (int c = 0; c < parts.size() && c < g.ColCount(); ++c) {
        // "40\t70\t" splits into 40, 70 and an empty part, and the empty part is skipped. Any
        // other unreadable part gives -1.
        if (c == parts.size() - 1 && parts[c].isEmpty()) break;  // after the last tab
        bool ok = false;
        const int v = parts[c].toInt(&ok);
        g.setColWidth(c, ok ? v : -1);
    }
}

std::optional<std::pair<QDate, QDate>> readPeriod(const QString& folder) {
    const QString name = QStringLiteral("DATE2.ixi");
    if (!files::exists(folder, name)) return std::nullopt;
    QFile f(files::resolve(folder, name));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray b = f.readAll();
    std::optional<std::pair<QDate, QDate>> last;
    // Each date is a little-endian double day number, floored. Non-finite values, or values beyond
    // the bound, give an invalid date.
    auto dateAt = [&](qsizetype at) {
        const quint64 bits = qFromLittleEndian<quint64>(b.constData() + at);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || std::fabs(v) > 3e6) return QDate();
        return daynum::toDate(qint64(std::floor(v)));
    };
    // Records are 16 bytes, the from date then the to date. The last record with both dates valid
    // wins, and no valid record gives nullopt.
    for (qsizetype i = 0; i + 16 <= b.size(); i += 16) {
        const QDate from = dateAt(i), to = dateAt(i + 8);
        if (from.isValid() && to.isValid()) last = std::make_pair(from, to);
    }
    return last;
}

bool writePeriod(const QString& folder, const QDate& from, const QDate& to) {
    // Writes a single record, replacing the whole file.
    QByteArray b(16, '\0');
    auto put = [&](int at, const QDate& d) {
        const double v = double(daynum::fromDate(d));
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian<quint64>(bits, b.data() + at);
    };
    put(0, from);
    put(8, to);
    return files::writeWhole(files::resolve(folder, QStringLiteral("DATE2.ixi")), b);
}

Geometry readGeometry(const QString& folder, const Geometry& start, const QSize& wa, int frameExtra) {
    const QString file = QStringLiteral("SYUUKEI.ixi");
    Geometry g = start;
    // Without the file, the window fills the work area from its top-left corner.
    if (!files::exists(folder, file)) {
        g.top = g.left = 0;
        g.width = wa.width();
        g.height = wa.height();
        return g;
    }
    geometryfile::Rules rules;
    // Numbers in the file must parse strictly after trimming.
    rules.number = [](const QString& v) -> std::optional<qint64> { return slipfiles::strictInt(v.trimmed()); };
    rules.sgWidth = geometryfile::GridWidth::AtMostArea;
    rules.sgHeight = geometryfile::GridHeight::WindowLessFrame;
    rules.frameExtra = frameExtra;
    return geometryfile::read(folder, file, g, wa, rules);
}

bool writeGeometry(const QString& folder, const Geometry& g) {
    return geometryfile::write(folder, QStringLiteral("SYUUKEI.ixi"), g);
}

}  // namespace sales
