#pragma once
// A database in a fresh folder, with the gateway the tests talk through and a few silent
// helpers for looking at the file behind the gateway's back.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <ostream>

#include "platform/dialogs.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace storetest {

// Answers every dialog with `answer` and records each message together with whether the
// connection was inside a transaction (holding the database's write lock) while it was shown.
class LockWatch {
public:
    struct Seen {
        QString message;
        bool inTransaction;
    };
    explicit LockWatch(store::Database& db, int answer = 6) : db_(db) {
        previous_ = dialogs::setHandler([this, answer](const dialogs::Request& r) {
            seen.append({r.message, db_.inTransaction()});
            return answer;
        });
    }
    ~LockWatch() { dialogs::setHandler(previous_); }
    QStringList messages() const {
        QStringList m;
        for (const Seen& s : seen) m << s.message;
        return m;
    }
    // Every message was shown with no transaction open.
    void expectNoneInTransaction() const {
        for (const Seen& s : seen) EXPECT_FALSE(s.inTransaction) << s.message.toStdString();
    }
    QList<Seen> seen;

private:
    store::Database& db_;
    dialogs::Handler previous_;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("selvo.qdb");
        ASSERT_TRUE(db.open(path));
        gw.setDatabase(&db);
    }

    // Runs a statement silently; fails the test when it fails.
    void run(const QString& sql, const QVariantList& params = {}) {
        ASSERT_TRUE(db.exec(sql, params)) << sql.toStdString() << ": " << db.lastError().toStdString();
    }
    // The first column of the first row as text ("" when there is no row).
    QString scalar(const QString& sql, const QVariantList& params = {}) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t, params)) << sql.toStdString() << ": " << db.lastError().toStdString();
        return t.text(0, 0);
    }
    qint64 rows(const QString& table) { return scalar("SELECT COUNT(*) FROM " + table).toLongLong(); }

    // A database made by SYOKIKA.
    void makeSchema() { ASSERT_TRUE(store::SYOKIKA(gw, path)); }

    testsupport::TempFolder folder;
    QString path;
    store::Database db;
    store::SqlGateway gw;
};

}  // namespace storetest
