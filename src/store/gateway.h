#pragma once
// The statement gateway each window carries: SQL_EXE with its results and notices, the
// window's own result table SQL_TABLE, and the small helpers around it (TABLE_CHK,
// GET_ID_SQL, SQL_COUNT_2). Values that come from a user, a file or another window are
// always passed as bound parameters, never spliced into the statement text.
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "platform/dialogs.h"
#include "store/database.h"

namespace store {

class SqlGateway {
public:
    // `db` is the program's one connection (not owned); `callerTag` is the tag the window's
    // notices centre over (empty for the main window).
    explicit SqlGateway(Database* db = nullptr, QString callerTag = QString())
        : db_(db), tag_(std::move(callerTag)) {}

    void setDatabase(Database* db) { db_ = db; }
    Database* database() const { return db_; }
    const QString& callerTag() const { return tag_; }

    // Runs one statement. A statement whose first word (after trimming, up to the first
    // blank, upper-cased) begins with "SELECT" or "PRAGMA" is a query: 1 with rows kept in
    // SQL_TABLE, 0 without rows, 255 after the notice "SQL Error(001)". Any other
    // statement is executed: 1, or 255 after the notice "SQL Error(002)". A query replaces
    // SQL_TABLE (left empty unless the result is 1); an executed statement leaves it alone,
    // so a caller may write while it walks the rows of its last query.
    int SQL_EXE(const QString& sql);
    int SQL_EXE(const QString& sql, const QVariantList& params);

    // A query whose rows go one at a time to `row` (the texts of the `columns` named, as
    // SQL_TABLE reads them) instead of into SQL_TABLE, which it leaves alone: a long list is
    // then never held twice. `row` returns false to end the read there. Results and notices as
    // SQL_EXE gives them for a query; a notice asked for by `row` is shown once the statement
    // is released.
    int SQL_EXE_ROWS(const QString& sql, const QVariantList& params, const QStringList& columns,
                     const std::function<bool(const QStringList& cells)>& row);

    // Result of the last query that returned rows.
    SqlTable SQL_TABLE;

    // Whether the database holds a table of that name (compared in lower case); false on
    // any error.
    bool TABLE_CHK(const QString& name);
    // The same, telling a table that is really absent (the schema was read and holds no such
    // table) from a schema that could not be read (the file busy or locked by another
    // installation beyond the busy timeout, or unreadable). Silent.
    enum class TablePresence { Present, Missing, Unknown };
    TablePresence tablePresence(const QString& name);
    // Next number of a counter table; with `reserve` also reserves it. -2 on failure.
    qint64 GET_ID_SQL(const QString& table, bool reserve);
    // Number of rows of the query, -2 on failure (silent).
    qint64 SQL_COUNT_2(const QString& query, const QVariantList& params = {});

    // Whether a statement is run as a query (its first word begins SELECT or PRAGMA).
    static bool isQuery(const QString& sql);

private:
    Database* db_;
    QString tag_;
};

// A transaction on the gateway's connection. Begins at construction (the begin statement
// goes through SQL_EXE, so a failure shows "SQL Error(002)"); commit() runs "COMMIT" and
// checks it: on failure the transaction is rolled back, then "SQL Error(002)" is shown and
// false returned. The destructor rolls back whatever was not committed. Rollbacks are silent.
class Transaction {
public:
    enum class Kind { Immediate, Deferred };
    explicit Transaction(SqlGateway& gw, Kind kind = Kind::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the begin statement succeeded.
    bool active() const { return began_ && !done_; }
    bool commit();
    void rollback();

private:
    SqlGateway& gw_;
    bool began_ = false;
    bool done_ = false;
    // Notices asked for inside the transaction are shown once it has ended.
    std::optional<dialogs::HeldNotices> held_;
};

// The cause of a database failure in plain words when it lies outside the program: a full
// disk, a database folder that is gone (a share no longer connected) or one that cannot be
// written; empty for any other failure.
QString outsideCause(int extendedCode, int systemErrno);
// The same for a folder a lock or a file could not be made in: missing, read-only or full;
// empty when none of these.
QString folderCause(const QString& folder);
// "タイムアウトしました。\r\n\r\n再度、登録してください。" when the save lock could not be taken,
// with the cause after it when the database folder is missing or full; `notDone` (what the
// caller could not do: "登録できませんでした。" by default) with the cause when the folder is
// read-only.
int noticeLockTimeout(const QString& databaseFolder, const QString& callerTag = QString(),
                      const QString& notDone = QStringLiteral("登録できませんでした。"));
// The read-only cause when the database cannot be written at all: its file opened for reading
// only, or its folder read-only; empty otherwise.
QString databaseReadOnlyCause(const Database& db, const QString& databaseFolder);
// Why a statement failed, in plain words: another installation's write that held the database
// (any busy code, a table locked through a shared cache, and, when the statement `waited`
// through a whole wait, any locked code), or else the outside cause (outsideCause).
QString failureCauseOf(int extendedCode, int systemErrno, bool waited);
// For a dialogs::FaultScope around one operation: the cause (failureCauseOf) of the connection's
// failures from now on.
std::function<QString()> failureCause(const Database* db);

// The text made safe for a quoted SQL literal: every CR LF pair removed, then every TAB,
// CR, LF, VT and NUL, then single quotes doubled. Backslashes stay as they are.
QString SQL_TEXT_ESC(const QString& text);
// The same removals without doubling quotes.
QString TEXT_ONE_LINE(const QString& text);

// The customer table of a fiscal year as a quoted identifier: an empty prefix names the
// current "kokyaku", the prefix "yyyyMMdd_" an archive table. Anything else is refused.
std::optional<QString> kokyakuTable(const QString& prefix);
// A customer table name ("kokyaku" or "yyyyMMdd_kokyaku") checked and double-quoted;
// nullopt for any other name.
std::optional<QString> quoteKokyakuTableName(const QString& tableName);

// Whole-number conversion that accepts only an optional sign and decimal digits.
std::optional<qint64> strictInt(const QString& text);
// The same, nullopt outside the int range.
std::optional<int> strictInt32(const QString& text);

}  // namespace store
