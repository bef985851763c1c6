#include "admin/history.h"

#include <cmath>
#include <cstdlib>

#include "admin/history_sql.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "store/gateway.h"

namespace history {

namespace {

const QString kSundry = QStringLiteral("999");
const QString kColumnsSql =
    QStringLiteral("sdate, num, hinmei, sunpou, skazu, tani, tanka, gentan, skin, genka");
const QString kOrder = QStringLiteral(" ORDER BY sdate DESC, num DESC, gyo");

}  // namespace

QStringList columnTitles(const QStringList& slipTitles) {
    auto slip = [&](int c) { return c < slipTitles.size() ? slipTitles[c] : QString(); };
    return {QStringLiteral("№"), QStringLiteral("請求日"), QStringLiteral("請求№"), slip(2), slip(4), slip(5),
            slip(6),             slip(7),                  slip(8),                  slip(9), slip(10), QString()};
}

QList<int> columnWidths() { return {kNumberWidth, 70, 50, 280, 174, 50, 40, 60, 60, 70, 70, -1}; }

QString sunpouTitle(const QString& code, const QString& slipSunpouTitle) {
    return code == kSundry ? QStringLiteral("顧客名") : slipSunpouTitle;
}

std::optional<Query> historyQuery(const QString& code) {
    const auto n = store::strictInt(code);
    if (!n) return std::nullopt;
    Query q;
    if (code == kSundry) {
        // Each line of the sundry customer shows the name written on its own slip.
        q.sql = QStringLiteral("SELECT ") + kColumnsSql +
                QStringLiteral(", (SELECT name1 FROM seq1 WHERE seq1.num = seq2.num) AS name1 FROM seq2 WHERE skcode=?") +
                kOrder;
    } else {
        q.sql = QStringLiteral("SELECT ") + kColumnsSql + QStringLiteral(" FROM seq2 WHERE skcode=?") + kOrder;
    }
    q.params = {*n};
    return q;
}

int HistoryRows::read(sqlite3_stmt* st, bool sundry) {
    // Every call into SQLite takes the connection's lock: held once for the whole read, each
    // of them is a re-entry that costs next to nothing (the program has one thread).
    sqlite3_mutex* lock = sqlite3_db_mutex(sqlite3_db_handle(st));
    sqlite3_mutex_enter(lock);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto day = sidesql::dayOf(st, 0);
        if (!day || std::llabs(*day) > 10000000) break;
        if ((size_t(size_) >> kBlockBits) == blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<Line[]>(size_t(1) << kBlockBits));
        Line& l = blocks_.back()[size_t(size_) & ((1u << kBlockBits) - 1)];
        l.day = qint32(*day);
        for (int i = 1; i <= 9; ++i) l.cells[i - 1] = values_.cell(st, i == 3 && sundry ? 10 : i);
        ++size_;
    }
    sqlite3_mutex_leave(lock);
    return rc;
}

QString HistoryRows::sourceCell(int col, int row) const {
    if (row < 1 || row > size()) return QString();
    const Line& l = line(row - 1);
    if (col == colNo) return QString::number(row);
    if (col == colDate) return daynum::format(l.day);
    if (col >= colNum && col <= colGenka) return values_.cellText(l.cells[col - colNum]);
    return QString();
}

bool KOKYAKU_RIREKI(store::Database& db, StringGrid& grid, const QString& code, const QString& slipSunpouTitle,
                    const std::function<int(const QString&)>& textWidth) {
    if (code.isEmpty()) {
        dialogs::notice(QStringLiteral("顧客コードがありません。"), kTag);
        return false;
    }
    // The rows below the title empty, the lines shown before let go before others are read.
    grid.releaseRows(1, grid.RowCount() - 1);
    grid.setRowSource(nullptr);
    grid.setCell(colSunpou, 0, sunpouTitle(code, slipSunpouTitle));
    const auto query = historyQuery(code);
    if (!query) {
        dialogs::notice(QStringLiteral("Error(401)"), kTag);
        return false;
    }
    sidesql::Stmt st;
    const QByteArray sql = query->sql.toUtf8();
    if (!db.handle() || sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st.s, nullptr) != SQLITE_OK) {
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        fitNumberColumn(grid, textWidth);
        return true;
    }
    sqlite3_bind_int64(st.s, 1, query->params.value(0).toLongLong());
    auto read = std::make_shared<HistoryRows>();
    const int rc = read->read(st.s, code == kSundry);
    // A read that stopped at a line it cannot show leaves the statement open, and with it the
    // database read-locked: it ends before anything is said.
    sqlite3_reset(st.s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The gateway's notice of a failed query; the grid stays empty.
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        fitNumberColumn(grid, textWidth);
        return true;
    }
    if (read->size() > 0) {
        // The rows below the title read their cells from the lines.
        grid.setRowSource(read);
        grid.setRowCount(read->size() + 1);
    }
    if (rc == SQLITE_ROW) {
        dialogs::notice(QStringLiteral("Error(401)"), kTag);
        return false;
    }
    fitNumberColumn(grid, textWidth);
    if (grid.RowCount() > 1) grid.setRow(1);
    return true;
}

void fitNumberColumn(StringGrid& grid, const std::function<int(const QString&)>& textWidth) {
    // Column 3 takes back what column 0 had above its base width, so that reloads keep the
    // total width.
    const int extra = grid.colWidth(colNo) - kNumberWidth;
    if (extra > 0) grid.setColWidth(colHinmei, grid.colWidth(colHinmei) + extra);
    grid.setColWidth(colNo, kNumberWidth);
    const int last = grid.RowCount() - 1;
    if (last < 1) return;
    const int tw = textWidth(grid.cell(colNo, last));
    if (tw + 6 > kNumberWidth) {
        grid.setColWidth(colNo, tw + 6);
        grid.setColWidth(colHinmei, grid.colWidth(colHinmei) - tw + 19);
    }
}

std::optional<SlipLine> lineAt(const StringGrid& grid, int row) {
    if (row < 1 || row >= grid.RowCount() || grid.cell(colDate, row).isEmpty()) return std::nullopt;
    return SlipLine{grid.cell(colHinmei, row), grid.cell(colSunpou, row), grid.cell(colTani, row),
                    grid.cell(colTanka, row), grid.cell(colGentan, row)};
}

std::optional<qint64> slipNumberAt(const StringGrid& grid, int row, int column) {
    if (row < 1 || row >= grid.RowCount()) return std::nullopt;
    const QString& text = grid.cell(column, row);
    if (text.isEmpty()) return std::nullopt;
    return store::strictInt(text.trimmed());
}

int rowsForHeight(int height, int rowHeight, int extra) { return height / (rowHeight + 1) + extra; }

}  // namespace history
