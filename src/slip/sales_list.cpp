/*
 * Builds the sales slip list and keeps its window geometry. listQuery and scanQuery form the seq1
 * query, either for all slips or for one customer's by kcode. QDATA_ITIRAN loads the slips into a
 * shared SalesRows that the grid reads as its row source, then sizes the number columns. fitRows
 * and fittedGridWidth size the window around the grid, and callUpListedSlip hands a chosen slip to
 * the slip window. The geometry functions read and write six size values plus the old-number
 * switch, writing only when something differs.
 */
#include "slip/sales_list.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/geometry_file.h"
#include "platform/keyfile.h"
#include "platform/money.h"
#include "slip/sales_rows.h"
#include "slip/settings_files.h"
#include "slip/slip_nav.h"
#include "slip/slip_store.h"

namespace saleslist {

namespace {

const QString kSelect = QStringLiteral("SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1");
const QString kOrder = QStringLiteral(" ORDER BY date DESC, num DESC");

const QString kOldNum = QStringLiteral("[OLD_NUM]=");

// The window keys, kept inside the work area at the bottom as on the right, and both grid keys.
const geometryfile::Rules& geometryRules() {
    static const geometryfile::Rules r = [] {
        geometryfile::Rules r;
        // Stored values are trimmed and must parse strictly as integers.
        r.number = [](const QString& v) -> std::optional<qint64> { return slipfiles::strictInt(v.trimmed()); };
        r.keepBottomInside = true;
        r.sgWidth = geometryfile::GridWidth::AtMostArea;
        r.sgHeight = geometryfile::GridHeight::WithinArea;
        return r;
    }();
    return r;
}

geometryfile::Geometry sixValues(const Geometry& g) { return {g.top, g.left, g.width, g.height, g.sgWidth, g.sgHeight}; }

}  // namespace

QString addressTitle(bool name2) {
    return name2 ? QStringLiteral("顧　客　名　２") : QStringLiteral("住　　　　　所");
}

QStringList columnTitles(bool name2) {
    return {QStringLiteral("№"),       QStringLiteral("請求日"),   QStringLiteral("請求№"),
            QStringLiteral("顧　　　客　　　名"), addressTitle(name2), QStringLiteral("金　額"),
            QStringLiteral("旧№"),     QString()};
}

QList<int> creationWidths(bool oldNumHidden) {
    // Widths of -1 are left out by fittedGridWidth, so these columns add nothing to the fitted
    // width.
    return {0, 80, 0, kNameSpan, 300, 80, oldNumHidden ? -1 : kOldNumWidth, -1};
}

bool readName2Switch(const QString& settingsFolder) {
    return keyfile::INI_IN(settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[JUSYOTOKOKYAKU2]="))
               .trimmed() == QLatin1String("1");
}

std::optional<Query> listQuery(bool customerMode, const QString& customerCode) {
    if (!customerMode) return Query{kSelect + kOrder, {}};
    const auto code = store::strictInt(customerCode.trimmed());
    // A customer code that is not a strict integer gives no query, and the list stays empty
    // without an error notice.
    if (!code) return std::nullopt;
    return Query{kSelect + QStringLiteral(" WHERE kcode=?") + kOrder, {*code}};
}

QString dateCell(const QString& stored) {
    if (stored.isEmpty()) return QString();
    bool ok = false;
    // A non-numeric, infinite or too large value is shown unchanged. Otherwise floor drops the
    // time of day, so 45000.75 shows as day 45000.
    const double v = stored.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 2958465.0) return stored;  // beyond 9999-12-31
    return daynum::format(qint64(std::floor(v)));
}

QString amountCell(const QString& stored) {
    if (stored.isEmpty()) return QString();
    const auto m = Money::fromText(stored);
    if (!m) return stored;
    // Rounds to whole units with halves away from zero: 12.5 gives 13, and -12.5 gives -12 from
    // the division and then -13. A result of 0 shows as an empty cell.
    const std::int64_t raw = m->raw();
    std::int64_t whole = raw / Money::kScale;
    const std::int64_t rest = raw % Money::kScale;
    if (rest >= Money::kScale / 2) ++whole;
    if (rest <= -Money::kScale / 2) --whole;
    return whole == 0 ? QString() : QString::number(whole);
}

void numberRows(StringGrid& grid) {
    for (int r = 1; r < grid.RowCount(); ++r) grid.setCell(colNo, r, QString::number(r));
}

namespace {

void setNumberWidths(StringGrid& grid, int noWidth, int numWidth) {
    // The number column is at least kMinNumWidth, and the name column takes the rest, so the three
    // columns together span kNameSpan.
    const int w0 = noWidth + kWidthPadding;
    const int w2 = std::max(numWidth + kWidthPadding, kMinNumWidth);
    grid.setColWidth(colNo, w0);
    grid.setColWidth(colNum, w2);
    grid.setColWidth(colName, kNameSpan - w0 - w2);
}

}  // namespace

void fitNumberColumns(StringGrid& grid, const std::function<int(const QString&)>& textWidth) {
    int noWidth = 0;
    int numWidth = 0;
    // Digits need not be equally wide, so every text is measured; equal texts only once.
    QString lastNum;
    for (int r = 1; r < grid.RowCount(); ++r) {
        noWidth = std::max(noWidth, textWidth(grid.cell(colNo, r)));
        const QString& n = grid.cell(colNum, r);
        // Only a text equal to the one just measured is skipped, so a run of the same slip number
        // is measured once.
        if (!n.isEmpty() && n != lastNum) {
            numWidth = std::max(numWidth, textWidth(n));
            lastNum = n;
        }
    }
    setNumberWidths(grid, noWidth, numWidth);
}

std::optional<Query> scanQuery(bool customerMode, const QString& customerCode) {
    std::optional<Query> q = listQuery(customerMode, customerCode);
    // The scan is the list query with its trailing ORDER BY cut off. This works because kOrder is
    // always the last part of the query text.
    if (q) q->sql.chop(kOrder.size());
    return q;
}

LoadStatus QDATA_ITIRAN(store::SqlGateway& gw, StringGrid& grid, const LoadOptions& options,
                        const std::function<void()>& fit, const std::function<int(const QString&)>& textWidth) {
    auto failed = [&] {
        dialogs::notice(QStringLiteral("Error(301)"), kTag);
        return LoadStatus::Failed;
    };
    try {
        // Columns are only ever added here, never removed.
        if (grid.ColCount() < kColumns) grid.setColCount(kColumns);
        grid.setCell(colAddr, 0, addressTitle(options.name2));
        // Shrinking to the title first empties every row below it at once.
        grid.setRowCount(1);
        grid.setRowSource(nullptr);
        grid.setRowCount(kLoadRows);
        grid.setColWidth(colNo, 0);
        grid.setColWidth(colNum, 0);
        grid.setColWidth(colName, kNameSpan);

        // The slips are kept compactly and each cell is formatted when it is read: the grid
        // stores nothing for them.
        auto rows = std::make_shared<SalesRows>();
        // 0 means no query or no rows, 1 means rows were found, and 255 means the query failed.
        int result = 0;
        if (const auto q = scanQuery(options.customerMode, options.customerCode)) {
            if (rows->load(gw.database(), q->sql, q->params, options.name2)) {
                result = rows->size() > 0 ? 1 : 0;
            } else {
                dialogs::notice(QStringLiteral("SQL Error(001)"), gw.callerTag());
                result = 255;
            }
        }
        // With rows, the grid gets one row per slip plus the title. Otherwise it keeps its
        // kLoadRows rows and fit is called.
        if (result == 1)
            grid.setRowCount(rows->size() + 1);
        else if (fit)
            fit();
        // Every row below the title shows its number, the rows of the slips their slip.
        grid.setRowSource(rows);
        // The row-number width covers every row below the title, including the empty rows kept
        // when no slip was found.
        const int noWidth = rows->widestRowNumber(grid.RowCount() - 1, textWidth);
        const int numWidth = rows->widestSlipNumber(textWidth);
        setNumberWidths(grid, noWidth, numWidth);
        // The widths are set before the failure is reported, so a failed load still leaves a
        // sized, empty list. A failed query shows its SQL notice and then Error(301) as well.
        if (result == 255) return failed();
        return result == 1 ? LoadStatus::Rows : LoadStatus::Empty;
    } catch (const std::exception&) {
        return failed();
    }
}

RowFit fitRows(int clientHeight, int rowHeight, int rowCount) {
    RowFit f;
    const int pitch = std::max(1, rowHeight + 1);
    // The grid's border below the last row stays inside the window as well.
    f.rows = std::max(0, clientHeight - 2) / pitch;
    // Example: clientHeight 402 and rowHeight 19 give pitch 20, 20 rows and gridHeight 402.
    // addRows is then true when the grid has 22 rows or fewer.
    f.gridHeight = f.rows * pitch + 2;
    f.addRows = f.rows + 2 >= rowCount;
    return f;
}

int fittedGridWidth(const StringGrid& grid, int scrollBarWidth) {
    int w = 0;
    for (int c = 0; c < grid.ColCount(); ++c) {
        const int cw = grid.colWidth(c);
        // Each shown column adds its width plus a one-pixel line, and 2 more are added for the
        // border.
        if (cw >= 0) w += cw + 1;
    }
    return w + scrollBarWidth + 2;
}

std::optional<qint64> slipNumberAt(const StringGrid& grid, int row) {
    // Title rows, rows past the end, and empty or non-integer cells give no number.
    if (row < grid.FixedRows() || row >= grid.RowCount()) return std::nullopt;
    const QString& text = grid.cell(colNum, row);
    if (text.isEmpty()) return std::nullopt;
    return store::strictInt(text);
}

bool callUpListedSlip(slip::SlipContext& c, qint64 number) {
    // A slip deleted since the list was loaded: the slip window is left blank, as a call-up
    // that finds nothing clears it first; the shown slip still gets its offer to be saved.
    if (c.g().SQL_COUNT_2(QStringLiteral("SELECT num FROM seq1 WHERE num=?"), {number}) == 0) {
        // When the user stays on the shown slip, nothing is cleared.
        if (!slip::leaveSlip(c)) return false;
        slip::SpeedButton11Click(c, false);
        return false;
    }
    return slip::callUpSlip(c, number);
}

// ---- geometry -----------------------------------------------------------------------------

Geometry applyGeometryLines(const QStringList& lines, Geometry g, const QSize& workArea) {
    const geometryfile::Geometry six = geometryfile::apply(lines, sixValues(g), workArea, geometryRules());
    g.top = six.top;
    g.left = six.left;
    g.width = six.width;
    g.height = six.height;
    g.sgWidth = six.sgWidth;
    g.sgHeight = six.sgHeight;
    bool found = false;
    const QString old = keyfile::valueIn(lines, kOldNum, &found);
    // The old-number column can only be hidden here. A missing key or any value other than 1 keeps
    // g.oldNumHidden as it was passed in.
    if (found && old.trimmed() == QLatin1String("1")) g.oldNumHidden = true;
    return g;
}

Geometry readGeometry(const QString& settingsFolder, const Geometry& start, const QSize& workArea) {
    const QStringList lines = files::readLines(files::resolve(settingsFolder, kGeometryFile));
    return applyGeometryLines(lines, start, workArea);
}

QList<QPair<QString, QString>> geometryEntries(const Geometry& g) {
    QList<QPair<QString, QString>> e = geometryfile::entries(sixValues(g));
    // The key is written only when the column is hidden. geometryDiffers reads a missing key as
    // not hidden, so the two agree.
    if (g.oldNumHidden) e.append({kOldNum, QStringLiteral("1")});
    return e;
}

bool geometryDiffers(const QStringList& fileLines, const Geometry& g) {
    if (geometryfile::differs(fileLines, sixValues(g), geometryRules().number)) return true;
    bool found = false;
    const bool storedHidden = keyfile::valueIn(fileLines, kOldNum, &found).trimmed() == QLatin1String("1");
    return storedHidden != g.oldNumHidden;
}

bool URIAGE_INI_WRITE(const QString& settingsFolder, const Geometry& g, bool* ok) {
    const QString path = files::resolve(settingsFolder, kGeometryFile);
    // ok is true when nothing needed writing, and otherwise reports whether the write succeeded.
    if (ok) *ok = true;
    // Unchanged values return false without touching the file.
    if (!geometryDiffers(files::readLines(path), g)) return false;
    const bool written = keyfile::write(settingsFolder, kGeometryFile, geometryEntries(g));
    if (ok) *ok = written;
    return written;
}

}  // namespace saleslist
