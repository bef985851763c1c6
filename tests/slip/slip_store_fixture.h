#pragma once
// A slip window without a window: a real database made by SYOKIKA in a fresh folder, the
// slip grid, the slip data and the context the storage commands work in.
#include <gtest/gtest.h>

#include <QDir>
#include <QVariantList>
#include <memory>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/slip_data.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"

namespace sliptest {

inline qint64 day(int y, int m, int d) { return daynum::fromDate(QDate(y, m, d)); }

// The context of one slip window on a database file.
struct Window {
    store::Database db;
    store::SqlGateway gw;
    StringGrid grid{12, 31};
    slip::SlipData data;
    slip::SlipContext ctx;
    int beeps = 0;
    int refreshes = 0;

    Window(const QString& dbPath, const QString& dbFolder, const QString& settingsFolder) {
        EXPECT_TRUE(db.open(dbPath, 5000));
        gw.setDatabase(&db);
        data.SG1 = &grid;
        ctx.gw = &gw;
        ctx.data = &data;
        ctx.databaseFolder = dbFolder;
        ctx.settingsFolder = settingsFolder;
        ctx.lockRetries = 2;
        ctx.lockPauseMs = 1;
        ctx.hooks.beep = [this] { ++beeps; };
        ctx.hooks.refresh = [this] { ++refreshes; };
    }

    // A slip of the sundry customer with the given lines (row -> name, quantity, price).
    void header(const QString& name, qint64 date) {
        data.KCODE = QStringLiteral("999");
        data.NAME1 = name;
        data.DTP1 = date;
    }
    void line(int row, const QString& name, const QString& qty, const QString& price,
              const QString& cost = QString()) {
        grid.setCell(2, row, name);
        grid.setCell(5, row, qty);
        grid.setCell(7, row, price);
        grid.setCell(8, row, cost);
    }
};

struct DialogState {
    QString message;
    bool inTransaction;
    bool lockHeld;
};
// Answers every dialog with 6 and records, for each, whether the connection was inside a
// transaction and whether the save lock folder existed while it was shown.
class StateRecorder {
public:
    StateRecorder(store::Database& db, QString lockPath) : db_(db), lock_(std::move(lockPath)) {
        previous_ = dialogs::setHandler([this](const dialogs::Request& r) {
            seen.append({r.message, db_.inTransaction(), QDir(lock_).exists()});
            return 6;
        });
    }
    ~StateRecorder() { dialogs::setHandler(previous_); }
    QStringList messages() const {
        QStringList m;
        for (const DialogState& s : seen) m << s.message;
        return m;
    }
    void expectAllFree() const {
        for (const DialogState& s : seen) {
            EXPECT_FALSE(s.inTransaction) << s.message.toStdString();
            EXPECT_FALSE(s.lockHeld) << s.message.toStdString();
        }
    }
    QList<DialogState> seen;

private:
    store::Database& db_;
    QString lock_;
    dialogs::Handler previous_;
};

class SlipStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file(QStringLiteral("selvo.qdb"));
        win = std::make_unique<Window>(path, folder.path(), folder.path());
        {
            testsupport::ScriptedDialogs none;
            ASSERT_TRUE(store::SYOKIKA(win->gw, path));
        }
    }

    // A second window (another installation) on the same database file.
    std::unique_ptr<Window> other(const QString& settingsFolder = QString()) {
        return std::make_unique<Window>(path, folder.path(), settingsFolder.isEmpty() ? folder.path() : settingsFolder);
    }

    slip::SlipContext& c() { return win->ctx; }
    slip::SlipData& d() { return win->data; }
    StringGrid& g() { return win->grid; }

    void run(const QString& sql, const QVariantList& params = {}) {
        ASSERT_TRUE(win->db.exec(sql, params)) << sql.toStdString() << ": " << win->db.lastError().toStdString();
    }
    QString scalar(const QString& sql, const QVariantList& params = {}) {
        store::SqlTable t;
        EXPECT_TRUE(win->db.query(sql, t, params)) << sql.toStdString();
        return t.text(0, 0);
    }
    qint64 count(const QString& table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    qint64 nextNumber() { return scalar(QStringLiteral("SELECT MAX(id) FROM seq_bangou")).toLongLong(); }
    bool lockFolderExists() const { return QDir(folder.file(QStringLiteral("__BUSY__"))).exists(); }
    void setKaisi(qint64 dayNumber) {
        run(QStringLiteral("DELETE FROM kaisi_date"));
        run(QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {dayNumber});
    }

    testsupport::TempFolder folder;
    QString path;
    std::unique_ptr<Window> win;
};

}  // namespace sliptest
