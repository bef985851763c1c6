// The customer history and the item search on a book of stored slips (the 10-year book):
// the busiest customer's history loaded into the grid and shown in its window, and item
// searches over every stored line (the first after a change reads every line into memory,
// the others search memory), each beside the fastest raw SQLite query that gives the
// same rows. Reads the book only.
//
//   bench_history_search <folder of selvo.qdb>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "admin/history.h"
#include "admin/history_window.h"
#include "admin/item_search.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_history_search <folder of selvo.qdb>\n");
        return 2;
    }
    dialogs::setHandler([](const dialogs::Request& r) {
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
    return 0;
}
