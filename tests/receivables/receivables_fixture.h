/*
 * Sets up payment tests on a real database file. Payments opens a store::Database, points an
 * SqlGateway at it, prepares a compact StringGrid with the receivables titles and HAKUSI applied,
 * and hands the gateway, grid and folder to a PaymentContext. DbTest makes one Payments in a
 * temporary folder, then runs store::SYOKIKA through its gateway on the same path. Its helpers
 * insert kokyaku and newkin rows with plain SQL and read back single values. other() opens a
 * second Payments on the same file to act as another installation.
 */
#pragma once
// A payment window without a window: a real database made by SYOKIKA in a fresh folder, the
// payment grid and the context the payment commands work in.
#include <gtest/gtest.h>

#include <QDir>
#include <QVariantList>
#include <memory>

#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "receivables/payment_store.h"
#include "scripted_dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"

namespace rtest {

// Turns a calendar date into the daynum number that the tests pass as a newkin date.
inline qint64 day(int y, int m, int d) { return daynum::fromDate(QDate(y, m, d)); }

// One installation's payment window state on a database file.
struct Payments {
    store::Database db;
    // The gateway is made before db is opened, so it starts without a database; the constructor
    // points it at db.
    store::SqlGateway gw{nullptr, receivables::kNewkinTag};
    StringGrid grid{receivables::ncol::Count, 30};
    receivables::PaymentContext ctx;

    Payments(const QString& dbPath, const QString& dbFolder, int busyMs = 5000) {
        // EXPECT rather than ASSERT, because gtest allows fatal assertions only in functions that
        // return void, and a constructor is not one.
        EXPECT_TRUE(db.open(dbPath, busyMs));
        gw.setDatabase(&db);
        grid.setCompact(true);  // as the payment window's grid
        receivables::setTitles(grid);
        receivables::HAKUSI(grid, 30);
        ctx.gw = &gw;
        ctx.SG1 = &grid;
        ctx.databaseFolder = dbFolder;
        ctx.lockRetries = 2;
        ctx.lockPauseMs = 1;
    }
    // Fills the current row (cells 1 to 8).
    void row(const QString& code, const QString& name, const QString& date, const QString& amount,
             const QString& cls, const QString& due = QString(), const QString& note = QString()) {
        const int r = grid.Row();
        // Cell 0 keeps what the grid already holds and cell 5 is left empty. So the code lands in
        // 1, the amount in 4, the class in 6, the due date in 7 and the note in 8.
        grid.setRowCells(r, {grid.cell(0, r), code, name, date, amount, QString(), cls, due, note});
    }
};

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file(QStringLiteral("selvo.qdb"));
        p = std::make_unique<Payments>(path, folder.path());
        testsupport::ScriptedDialogs none;
        ASSERT_TRUE(store::SYOKIKA(p->gw, path));
    }
    // A second Payments on the same file, with its own busy timeout, standing for another
    // installation.
    std::unique_ptr<Payments> other(int busyMs = 5000) { return std::make_unique<Payments>(path, folder.path(), busyMs); }

    void run(const QString& sql, const QVariantList& params = {}) {
        ASSERT_TRUE(p->db.exec(sql, params)) << sql.toStdString() << ": " << p->db.lastError().toStdString();
    }
    QString scalar(const QString& sql, const QVariantList& params = {}) {
        store::SqlTable t;
        EXPECT_TRUE(p->db.query(sql, t, params)) << sql.toStdString();
        return t.text(0, 0);
    }
    void customer(qint64 code, const QString& name) {
        run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu) "
                           "VALUES (?, '', 'ｶﾅ', ?, 0, 0, 31, 0, 0, 0, '')"),
            {code, name});
    }
    void payment(qint64 num, qint64 code, const QString& name, qint64 date, const QString& amount, const QString& cls,
                 qint64 due = 0, const QString& note = QString()) {
        run(QStringLiteral("INSERT INTO newkin VALUES(?,?,?,?,?,?,?,?,?,?)"),
            {num, QString(), code, name, date, amount, 0, cls, due, note});
    }
    bool lockFolderExists() const { return QDir(folder.file(QStringLiteral("__BUSY__"))).exists(); }

    testsupport::TempFolder folder;
    QString path;
    std::unique_ptr<Payments> p;
};

}  // namespace rtest
