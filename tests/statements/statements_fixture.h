/*
 * Gives every statement test its own database file in a temporary folder, built by SYOKIKA, with a
 * fiscal year starting on 1 April 2024. It also sets up a 23-row grid numbered 1 to 22 in column 0
 * and a StatementCore over the database, folder and grid, covering that year. Helpers insert
 * customers, slips and payments by SQL through run, which fails the test on any SQL error. Tests
 * then set SEL_MONTH, call SEQ_CALL and read the grid through row or the amounts through kin.
 */
#pragma once
// A statement database in a fresh settings folder: the schema, a fiscal year, and helpers
// that add customers, slips (header and lines) and payments by calendar dates.
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <ostream>

#include "platform/daynum.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "statements/statement.h"
#include "store/database.h"
#include "store/schema.h"
#include "temp_folder.h"

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace seqtest {

// Turns a calendar date into the day number stored in the date columns.
inline qint64 day(int y, int m, int d) { return daynum::fromDate(QDate(y, m, d)); }

// An empty tanka is stored as skin, and skazu defaults to "1".
struct SlipLine {
    QString hinmei;
    QString skin;  // amount text
    QString skazu = QStringLiteral("1");
    QString tanka;  // defaults to skin
};

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("selvo.qdb");
        ASSERT_TRUE(db.open(path));
        store::SqlGateway gw(&db);
        // SYOKIKA creates the schema in the freshly opened database before any helper inserts
        // rows.
        ASSERT_TRUE(store::SYOKIKA(gw, path));
        setYearStart(day(2024, 4, 1));
        SG0 = std::make_unique<StringGrid>(statements::seqcol::Count, 23);
        for (int r = 1; r < 23; ++r) SG0->setCell(0, r, QString::number(r));
        core = std::make_unique<statements::StatementCore>(&db, folder.slashed(), SG0.get());
        core->DTP_BEGIN = day(2024, 4, 1);
        core->DTP_END = day(2025, 3, 31);
        core->BEGIN_TXT = QStringLiteral("2024/04/01");
        core->END_TXT = QStringLiteral("2025/03/31");
    }

    void run(const QString& sql, const QVariantList& params = {}) {
        // ASSERT inside a void helper leaves only the helper; the calling test keeps running, but
        // the failure and the SQL error are reported.
        ASSERT_TRUE(db.exec(sql, params)) << sql.toStdString() << ": " << db.lastError().toStdString();
    }
    // The comma operator runs the delete and then the insert, so exactly one start date remains.
    void setYearStart(qint64 d) { run(QStringLiteral("DELETE FROM kaisi_date")), run("INSERT INTO kaisi_date VALUES(?)", {d}); }

    void addCustomer(qint64 code, int sime = 31, int zeisyori = 0, bool ikatu = false, int hasuu = 0,
                     qint64 szan = 0, const QString& table = QStringLiteral("kokyaku"),
                     const QString& name = QStringLiteral("山田商店")) {
        // The table is quoted into the SQL so archive tables can receive customers too. ikatu is
        // stored as "true" or an empty text.
        run(QStringLiteral("INSERT INTO \"") + table +
                QStringLiteral("\" (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, fax, "
                               "hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) "
                               "VALUES(?, '', 'ﾔﾏﾀﾞ', ?, '', '', '', '', '様', '', '', '', ?, ?, ?, 0, ?, 0, ?, '', '')"),
            {code, name, hasuu, zeisyori, sime, szan, ikatu ? QStringLiteral("true") : QString()});
    }
    // An archive table of a closed year, made as the fiscal-year update makes it.
    void archive(const QString& table) {
        // Copies kokyaku's current columns and rows into the named table.
        run(QStringLiteral("CREATE TABLE \"") + table + QStringLiteral("\" AS SELECT * FROM kokyaku"));
    }

    // A slip with its header figures and its lines.
    void addSlip(qint64 num, qint64 kcode, qint64 date, const QString& zeinuki, const QString& zei,
                 int zeisyori = 0, const QList<SlipLine>& lines = {}, const QString& kazei = QString()) {
        // zeikomi is computed as a double and written with 15 significant digits, so "3000" and
        // "150" give "3150".
        const QString komi = QString::number(zeinuki.toDouble() + zei.toDouble(), 'g', 15);
        // kazei falls back to zeinuki when not given.
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, "
                           "kcode, ikatu) VALUES(?, '', ?, 0, ?, ?, ?, ?, ?, 0, ?, '')"),
            {num, date, zeisyori, zeinuki, kazei.isEmpty() ? zeinuki : kazei, zei, komi, kcode});
        QList<SlipLine> ls = lines;
        // Without lines, the slip gets one 品物 line for the whole zeinuki amount.
        if (ls.isEmpty()) ls << SlipLine{QStringLiteral("品物"), zeinuki, QStringLiteral("1"), QString()};
        // Line numbers restart at 1 for each slip.
        int gyo = 1;
        for (const SlipLine& l : ls) {
            run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, "
                               "tani, tanka, gentan, skin, genka, ritu) VALUES(?, ?, '', ?, ?, '', ?, '', '', ?, '個', ?, "
                               "0, ?, 0, '')"),
                {num, gyo++, kcode, date, l.hinmei, l.skazu, l.tanka.isEmpty() ? l.skin : l.tanka, l.skin});
        }
    }
    void addPayment(qint64 num, qint64 kcode, qint64 date, const QString& amount) {
        run(QStringLiteral("INSERT INTO newkin (num, del, nkcode, nkname, ndate, nkin, n_code, n_name, kijitu, biko) "
                           "VALUES(?, '', ?, '', ?, ?, 1, '', 0, '')"),
            {num, kcode, date, amount});
    }
    // Replaces the whole PRINT.ixi, so keys from an earlier call do not survive.
    void writePrint(const QStringList& lines) { ASSERT_TRUE(files::writeLines(folder.file("PRINT.ixi"), lines)); }

    // Copies core->KIN into a QStringList for direct comparison in tests.
    QStringList kin() const {
        QStringList k;
        for (const QString& s : core->KIN) k << s;
        return k;
    }
    QStringList row(int r) const { return SG0->rowCells(r); }

    testsupport::TempFolder folder;
    QString path;
    store::Database db;
    std::unique_ptr<StringGrid> SG0;
    std::unique_ptr<statements::StatementCore> core;
};

}  // namespace seqtest
