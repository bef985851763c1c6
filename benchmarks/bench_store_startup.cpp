// Start-up work on a large database: open, table probe, integrity check and counter read
// on 100,000 slips of about five lines each. Prints the milliseconds of each run.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"

namespace {

constexpr int kSlips = 100000;
constexpr int kCustomers = 5000;
constexpr int kPayments = 20000;

bool build(const QString& path) {
    store::Database db;
    if (!db.open(path)) return false;
    store::SqlGateway gw(&db);
    if (!store::SYOKIKA(gw, path)) return false;
    const QString seq = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<%1) ");
    const QStringList statements = {
        QStringLiteral("BEGIN IMMEDIATE TRANSACTION"),
        seq.arg(kCustomers) +
            QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, keisyou, hasuu, zeisyori, sime, kzan, szan, "
                           "kaisi) SELECT 1000 + x, '', 'ｶﾌﾞｼｷｶﾞｲｼｬ', '株式会社 顧客' || x, '御中', 0, 0, 31, 0, 0, "
                           "45000 FROM c"),
        seq.arg(kCustomers + 1) +
            QStringLiteral("INSERT INTO kokyaku_bangou SELECT 1000 + x, 'dummy' FROM c WHERE x > 1"),
        seq.arg(kSlips) +
            QStringLiteral("INSERT INTO seq1 (num, del, date, title, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, "
                           "genka, kcode, name1, keisyou, tanto) SELECT x, '', 45000 + x % 700, '', 0, 0, 5000, "
                           "5000, 500, 5500, 3000, 1001 + x % 5000, '株式会社 顧客', '御中', '担当' FROM c"),
        seq.arg(kSlips * 5) +
            QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, "
                           "tanka, gentan, skin, genka, ritu) SELECT (x + 4) / 5, (x - 1) % 5 + 1, '', "
                           "1001 + ((x + 4) / 5) % 5000, 45000, '', '品名 ' || x, '', '', 1, '個', 1000, 600, 1000, "
                           "600, '60.0' FROM c"),
        seq.arg(kSlips + 1) + QStringLiteral("INSERT INTO seq_bangou SELECT x, 'dummy' FROM c WHERE x > 1"),
        seq.arg(kPayments) +
            QStringLiteral("INSERT INTO newkin (num, del, nkcode, nkname, ndate, nkin, n_code, n_name, kijitu, biko) "
                           "SELECT x, '', 1001 + x % 5000, '顧客', 45000 + x % 700, 5500, 1, '振込', 0, '' FROM c"),
        seq.arg(kPayments + 1) + QStringLiteral("INSERT INTO newkin_bangou SELECT x, 'dummy' FROM c WHERE x > 1"),
        QStringLiteral("UPDATE kaisi_date SET date=45017"),
        QStringLiteral("COMMIT"),
    };
    for (const QString& s : statements) {
        if (!db.exec(s)) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(db.lastError()));
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    int dialogsShown = 0;
    dialogs::setHandler([&dialogsShown](const dialogs::Request& r) {
        ++dialogsShown;
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    QElapsedTimer timer;
    timer.start();
    if (!build(path)) return 1;
    std::printf("built %d slips, %d lines, %d customers, %d payments in %lld ms\n", kSlips, kSlips * 5, kCustomers,
                kPayments, static_cast<long long>(timer.elapsed()));

    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        store::Database db;
        if (!db.open(path)) return 1;
        store::SqlGateway gw(&db);
        const int probe = gw.SQL_EXE(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        store::Counters counters;
        const store::DataCheckResult check = store::DATA_CHK(gw, counters);
        const bool read = store::SET_READ(gw, counters);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        runs.push_back(ms);
        if (probe != 1 || !check.ok() || !read || counters.SET_NUM != kSlips + 1) {
            std::fprintf(stderr, "unexpected result: probe %d, check %d, read %d, SET_NUM %lld\n", probe,
                         int(check.outcome), int(read), static_cast<long long>(counters.SET_NUM));
            return 1;
        }
        std::printf("run %d: open + probe + DATA_CHK + SET_READ = %.1f ms\n", i + 1, ms);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("median %.1f ms (dialogs shown: %d)\n", runs[runs.size() / 2], dialogsShown);
    return 0;
}
