/*
 * Sets up each report test with an empty database file in its own temporary folder, holding every
 * table the store names, and a gateway pointed at that database. SetUp opens the file, attaches
 * the gateway and creates the tables, so tests add rows only after it. The insert helpers fill
 * each table's fixed columns with empty texts or zeros and all go through run, which fails the
 * test with the statement and the database's error when one is rejected. scalar and cells read
 * results back as text.
 */
#pragma once
// A database of the program's tables in a fresh settings folder, with helpers that write
// slips, lines, customers and payments the way the program stores them.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <ostream>

#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"

// Lets gtest print a QString in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace reportstest {

// Gives the day number the tables store for a calendar date, through daynum::fromDate.
inline qint64 day(int y, int m, int d) { return daynum::fromDate(QDate(y, m, d)); }

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check here ends SetUp, so no table is created on a database that did not open.
        ASSERT_TRUE(db.open(folder.file("selvo.qdb")));
        gw.setDatabase(&db);
        for (const QString& t : store::tableNames()) run(store::createStatement(t));
    }

    void run(const QString& sql, const QVariantList& params = {}) {
        // Being fatal inside a helper, a failure returns from run only, and the calling test goes
        // on after it.
        ASSERT_TRUE(db.exec(sql, params)) << sql.toStdString() << ": " << db.lastError().toStdString();
    }
    QString scalar(const QString& sql, const QVariantList& params = {}) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t, params)) << sql.toStdString();
        // Only the first cell of the first row is returned, as text.
        return t.text(0, 0);
    }

    // A slip header: kazei and zeikomi as given (zeikomi defaults to kazei + zei).
    void slip(qint64 num, qint64 date, qint64 kcode, const QString& name1, const QVariant& tanto, int zeisyori,
              const QVariant& zeikomi = 0, const QVariant& zei = 0, const QVariant& kazei = 0) {
        // The del column is always written as an empty text.
        run("INSERT INTO seq1 (num, del, date, kcode, name1, tanto, zeisyori, zeikomi, zei, kazei) "
            "VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?)",
            {num, date, kcode, name1, tanto, zeisyori, zeikomi, zei, kazei});
    }
    // A slip line; numbers pass as text so that they are stored with numeric affinity.
    void line(qint64 num, int gyo, qint64 skcode, qint64 sdate, const QString& hinmei, const QString& sunpou,
              const QString& skazu, const QString& tani, const QString& tanka, const QString& gentan,
              const QString& skin, const QString& genka, const QString& ritu) {
        run("INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, sunpou, skazu, tani, tanka, gentan, skin, genka, "
            "ritu) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {num, gyo, skcode, sdate, hinmei, sunpou, skazu, tani, tanka, gentan, skin, genka, ritu});
    }
    void customer(qint64 kcode, const QString& furi, const QString& name, int hasuu, int sime, const QString& kzan,
                  const QString& szan, bool ikatu, int zeisyori = 0) {
        // ikatu is stored as the text true or as an empty text, and keisyou is always 様.
        run("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, fax, hasuu, "
            "zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) VALUES (?, '', ?, ?, '', '', '', '', '様', '', "
            "'', '', ?, ?, ?, ?, ?, 0, ?, '', '')",
            {kcode, furi, name, hasuu, zeisyori, sime, kzan, szan, ikatu ? "true" : ""});
    }
    void payment(qint64 num, qint64 nkcode, qint64 ndate, const QString& nkin) {
        run("INSERT INTO newkin (num, del, nkcode, nkname, ndate, nkin, n_code, n_name, kijitu, biko) "
            "VALUES (?, '', ?, '', ?, ?, 0, '', 0, '')",
            {num, nkcode, ndate, nkin});
    }

    // The cells of a grid row.
    static QStringList cells(const StringGrid& g, int row, int from = 0, int to = -1) {
        QStringList out;
        // A negative end means up to the last column.
        if (to < 0) to = g.ColCount() - 1;
        for (int c = from; c <= to; ++c) out << g.cell(c, row);
        return out;
    }

    // Declared before db, so the folder is destroyed after the database that uses its file.
    testsupport::TempFolder folder;
    store::Database db;
    store::SqlGateway gw;
};

}  // namespace reportstest
