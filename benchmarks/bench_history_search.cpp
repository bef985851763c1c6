// The customer history and the item search on a book of stored slips (the 10-year book):
// the busiest customer's history loaded into the grid and shown in its window, and item
// searches over every stored line (the first reads every line into memory, the others search
// memory), each beside the fastest raw SQLite query that gives the same rows. Then, on a copy
// of the book, the first search after a slip of 100 lines was saved through the slip window's
// save (only the rows written are read again), after that slip was saved again under the same
// rowids, and after a change made through a second connection (every line is read again).
//
//   bench_history_search <folder of selvo.qdb>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "admin/history.h"
#include "admin/history_window.h"
#include "admin/item_search.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/slip_session.h"
#include "slip/slip_store.h"
#include "store/database.h"
#include "store/gateway.h"

namespace {

constexpr int kRuns = 5;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of `runs` runs of f.
double timeIt(const std::function<void()>& f, int runs = kRuns) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// Runs a raw query reading every column of every row as text; returns the row count.
qint64 raw(sqlite3* db, const char* sql, const QByteArray& text = {}, qint64 number = -1) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    if (!text.isNull()) sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    if (number >= 0) sqlite3_bind_int64(st, 1, number);
    qint64 rows = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) sqlite3_column_text(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void line(const char* what, double ms, double rawMs, qint64 rows) {
    std::printf("  %-52s %8.1f ms   raw %8.1f ms   ratio %5.2f   (%lld rows)\n", what, ms, rawMs, ms / rawMs,
                static_cast<long long>(rows));
}

// The first search after each kind of change, on a copy of the book.
int changes(const QString& book, const QString& key, const char* rawSql, const QByteArray& rawKey) {
    std::printf("item search after a change (copy of the book), key %s\n", qPrintable(key));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::copy(book, path)) {
        std::printf("cannot copy the book\n");
        return 1;
    }
    store::Database db;
    sqlite3* peer = nullptr;
    if (!db.open(path, 5000) ||
        sqlite3_open_v2(QFile::encodeName(path).constData(), &peer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("cannot open the copy\n");
        return 1;
    }
    sqlite3_busy_timeout(peer, 5000);
    store::SqlGateway gw(&db);
    slip::SlipSession session(&gw, dir.path(), dir.path());
    StringGrid& grid = session.grid;
    slip::SlipData& data = session.data;
    slip::SlipContext& c = session.c;
    store::SqlTable t;
    db.query(QStringLiteral("SELECT MAX(sdate) FROM seq2"), t);
    const qint64 newest = t.text(0, 0).toLongLong();

    itemsearch::LineIndex index;
    itemsearch::Result r;
    auto firstSearch = [&] {
        QElapsedTimer timer;
        timer.start();
        if (!index.refresh(db)) std::printf("  refresh failed\n");
        r = index.search(key, true);
        return timer.nsecsElapsed() / 1e6;
    };
    qint64 rawRows = 0;
    const double rawMs = timeIt([&] { rawRows = raw(db.handle(), rawSql, rawKey); }, 3);
    const double openingMs = firstSearch();
    line("first search on opening (every line read)", openingMs, rawMs, qint64(r.hits.size()));

    constexpr int kRounds = 3;
    constexpr int kLines = 100;
    std::vector<double> saved, again, elsewhere;
    for (int round = 0; round < kRounds; ++round) {
        // A new slip of 100 lines saved through the slip window's save, some lines of the key.
        slip::SpeedButton11Click(c, false);
        data.KCODE = QStringLiteral("999");
        data.NAME1 = QStringLiteral("ベンチ");
        data.DTP1 = newest + round;
        if (grid.RowCount() <= kLines) grid.setRowCount(kLines + 1);
        for (int row = 1; row <= kLines; ++row) {
            grid.setCell(2, row, row % 10 == 0 ? key + QStringLiteral(" %1型").arg(row) : QStringLiteral("部品%1").arg(row));
            grid.setCell(5, row, QStringLiteral("3"));
            grid.setCell(7, row, QStringLiteral("1250"));
            grid.setCell(8, row, QStringLiteral("800"));
        }
        if (!slip::SpeedButton5Click(c)) std::printf("  save failed\n");
        const int readsBefore = index.reads();
        saved.push_back(firstSearch());
        // The same slip saved again: the newest slip's lines take the same rowids.
        grid.setCell(2, 1, key + QStringLiteral(" 変更%1").arg(round));
        data.EDIT_FLG = true;
        if (!slip::SpeedButton5Click(c)) std::printf("  second save failed\n");
        again.push_back(firstSearch());
        if (index.reads() != readsBefore) std::printf("  every line was read after a save of this program\n");
        // A line changed in place through a second connection.
        const QByteArray sql = "UPDATE seq2 SET hinmei = hinmei || ' 他' WHERE id = (SELECT MAX(id) FROM seq2)";
        if (sqlite3_exec(peer, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) std::printf("  peer write failed\n");
        elsewhere.push_back(firstSearch());
    }
    const double rawAfter = timeIt([&] { rawRows = raw(db.handle(), rawSql, rawKey); }, 3);
    line("first search after a 100-line slip was saved here", median(saved), rawAfter, qint64(r.hits.size()));
    line("first search after that slip was saved again", median(again), rawAfter, qint64(r.hits.size()));
    line("first search after a change by another connection", median(elsewhere), rawAfter, qint64(r.hits.size()));
    if (rawRows != qint64(r.hits.size())) std::printf("    raw query gave %lld rows\n", static_cast<long long>(rawRows));
    std::printf("  (%d rounds, median; the index read every line %d times, only the written rows %d times)\n", kRounds,
                index.reads(), index.updates());
    sqlite3_close(peer);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_history_search <folder of selvo.qdb>\n");
        return 2;
    }
    dialogs::setHandler([](const dialogs::Request& r) {
        if (r.message != QStringLiteral("『 売上げ伝票 』 を登録しました。"))
            std::printf("  dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/selvo.qdb");
    store::Database db;
    if (!db.open(path, 1000)) {
        std::printf("cannot open %s\n", qPrintable(path));
        return 1;
    }
    sqlite3* h = db.handle();
    sqlite3_exec(h, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);

    // The busiest customer.
    store::SqlTable t;
    db.query(QStringLiteral("SELECT skcode, COUNT(*) FROM seq2 GROUP BY skcode ORDER BY 2 DESC LIMIT 1"), t);
    const QString code = t.text(0, 0);
    std::printf("book %s: %s lines; busiest customer %s with %s lines\n", qPrintable(path),
                qPrintable(QString::number(db.countRows(QStringLiteral("SELECT id FROM seq2")))), qPrintable(code),
                qPrintable(t.text(0, 1)));

    std::printf("customer history\n");
    const auto q = history::historyQuery(code);
    const QByteArray rawSql = q->sql.toUtf8();
    qint64 rows = 0;
    const double rawHistory = timeIt([&] { rows = raw(h, rawSql.constData(), {}, code.toLongLong()); });
    StringGrid grid(history::kColumns, 11);
    const double load = timeIt([&] {
        grid.setRowCount(11);
        history::KOKYAKU_RIREKI(db, grid, code, QStringLiteral("形状・寸法"), [](const QString& s) { return 7 * int(s.size()); });
    });
    line("KOKYAKU_RIREKI into the grid", load, rawHistory, grid.RowCount() - 1);
    {
        TFRIREKI::Setup s;
        s.db = &db;
        s.settingsFolder = QDir::tempPath();
        s.links.customerCode = [code] { return code; };
        s.workArea = QRect(0, 0, 1280, 800);
        TFRIREKI w(s);
        const double shown = timeIt([&] {
            w.show();
            QApplication::processEvents();
            w.hide();
        });
        line("history window shown (load, fit, first paint)", shown, rawHistory, w.SGR->RowCount() - 1);
    }

    std::printf("item search over every stored line\n");
    struct Key {
        const char* what;
        QString key;
        const char* rawSql;  // the same rows in the same order, by plain text comparison
        QByteArray rawKey;
    };
    const Key keys[] = {
        {"key 換気扇 (item name and shape)", QStringLiteral("換気扇"),
         "SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 WHERE instr(hinmei || ifnull(sunpou, ''), ?) > 0 "
         "ORDER BY sdate DESC, hinmei",
         QByteArray("換気扇")},
        {"key ｾﾒﾝﾄ 25 (folded: セメント 25kg)", QStringLiteral("ｾﾒﾝﾄ 25"),
         "SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 WHERE instr(hinmei || ifnull(sunpou, ''), ?) > 0 "
         "ORDER BY sdate DESC, hinmei",
         QByteArray("セメント 25")},
        {"key matching nothing", QStringLiteral("該当なし品"),
         "SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 WHERE instr(hinmei || ifnull(sunpou, ''), ?) > 0 "
         "ORDER BY sdate DESC, hinmei",
         QByteArray("該当なし品")},
    };
    itemsearch::LineIndex index;
    QElapsedTimer first;
    first.start();
    index.refresh(db);
    const double readMs = first.nsecsElapsed() / 1e6;
    std::printf("  %-52s %8.1f ms   (%lld lines, once per change of the database)\n", "lines read and folded into memory",
                readMs, static_cast<long long>(index.lineCount()));
    for (const Key& k : keys) {
        qint64 rawRows = 0;
        const double rawMs = timeIt([&] { rawRows = raw(h, k.rawSql, k.rawKey); }, 3);
        itemsearch::Result r;
        const double searchMs = timeIt([&] {
            index.refresh(db);
            r = index.search(k.key, true);
        });
        line((QByteArray("search, ") + k.what).constData(), searchMs, rawMs, qint64(r.hits.size()));
        if (rawRows != qint64(r.hits.size()))
            std::printf("    raw query gave %lld rows\n", static_cast<long long>(rawRows));
        StringGrid sgs(itemsearch::kColumns, 11);
        const double fillMs = timeIt([&] { itemsearch::QHINMEI_KENSAKU(index, db, sgs, k.key, true, 326, 210); });
        line((QByteArray("search and grid, ") + k.what).constData(), fillMs, rawMs, qint64(r.hits.size()));
        const double cold = timeIt([&] { itemsearch::search(db, k.key, true); }, 1);
        line((QByteArray("first search, ") + k.what).constData(), cold, rawMs, qint64(r.hits.size()));
    }
    db.close();
    return changes(path, keys[0].key, keys[0].rawSql, keys[0].rawKey);
}
