/*
 * Builds a benchmark book at `path`. It opens the database and runs store::SYOKIKA through a
 * gateway on it, then fills the tables with statements inside one transaction, each statement
 * generating its rows from a recursive count instead of a loop in C++. Customer codes run 1001 to
 * 6000 and dates cycle over 700 day numbers from 45000. Every slip and payment points at one of
 * the 5,000 customers. Returns false, printing the database's error, at the first statement that
 * fails.
 */
#pragma once
// A large database for the benchmarks: 100,000 slips of five lines each, 5,000 customers and
// 20,000 payments, built with a few set-based statements.
#include <QString>
#include <QStringList>
#include <cstdio>

#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"

namespace benchdata {

// A slip's customer is 1001 + num % 5000, which falls in 1001 to 6000, exactly the codes 1000 + x
// given to the customers.
constexpr int kSlips = 100000;
constexpr int kCustomers = 5000;
constexpr int kPayments = 20000;

inline bool build(const QString& path) {
    store::Database db;
    if (!db.open(path)) return false;
    store::SqlGateway gw(&db);
    if (!store::SYOKIKA(gw, path)) return false;
    // Prepended to a statement with its count filled in, `c` yields x = 1, 2, … up to that count.
    const QString seq = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<%1) ");
    // For the lines, x runs 1 to 500,000: slip (x + 4) / 5 and row (x - 1) % 5 + 1, so x = 6 gives
    // slip 2 row 1. Each counter table gets x = 2 to N, one row fewer than its bound: 100,000 rows
    // for the slips.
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
    // The statements run in order, and the first failure stops the build.
    for (const QString& s : statements) {
        if (!db.exec(s)) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(db.lastError()));
            return false;
        }
    }
    return true;
}


}  // namespace benchdata
