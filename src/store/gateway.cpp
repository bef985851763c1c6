#include "store/gateway.h"

#include <sqlite3.h>
#include <QFile>
#include <QRegularExpression>
#include <climits>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "store/write_wait.h"

namespace store {

namespace {

// The outside cause of the failure the connection has just had.
QString failureNow(const Database* db) {
    return db && db->failureCount() > 0 ? outsideCause(db->lastErrorCode(), db->lastSystemErrno()) : QString();
}

bool plainIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    return re.match(name).hasMatch();
}

}  // namespace

bool SqlGateway::isQuery(const QString& sql) {
    const QString t = sql.trimmed();
    qsizetype end = 0;
    while (end < t.size() && !t.at(end).isSpace()) ++end;
    const QString word = t.left(end).toUpper();
    return word.startsWith(QLatin1String("SELECT")) || word.startsWith(QLatin1String("PRAGMA"));
}

int SqlGateway::SQL_EXE(const QString& sql) { return SQL_EXE(sql, QVariantList()); }

int SqlGateway::SQL_EXE(const QString& sql, const QVariantList& params) {
    if (isQuery(sql)) {
        SQL_TABLE.clear();
        if (!db_ || !db_->query(sql, SQL_TABLE, params)) {
            SQL_TABLE.clear();
            dialogs::noticeWithCause(QStringLiteral("SQL Error(001)"), failureNow(db_), tag_);
            return 255;
        }
        if (SQL_TABLE.RowCount() == 0) {
            SQL_TABLE.clear();
            return 0;
        }
        return 1;
    }
    if (!db_ || !db_->exec(sql, params)) {
        dialogs::noticeWithCause(QStringLiteral("SQL Error(002)"), failureNow(db_), tag_);
        return 255;
    }
    return 1;
}

int SqlGateway::SQL_EXE_ROWS(const QString& sql, const QVariantList& params, const QStringList& columns,
                             const std::function<bool(const QStringList& cells)>& row) {
    qint64 rows = 0;
    dialogs::HeldNotices held;
    const bool ok = db_ && db_->queryColumnsWhile(
                               sql, columns,
                               [&](const QStringList& cells) {
                                   ++rows;
                                   return row(cells);
                               },
                               params);
    held.release();
    if (!ok) {
        dialogs::noticeWithCause(QStringLiteral("SQL Error(001)"), failureNow(db_), tag_);
        return 255;
    }
    return rows > 0 ? 1 : 0;
}

bool SqlGateway::TABLE_CHK(const QString& name) { return tablePresence(name) == TablePresence::Present; }

SqlGateway::TablePresence SqlGateway::tablePresence(const QString& name) {
    if (!db_) return TablePresence::Unknown;
    SqlTable t;
    if (!db_->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"), t))
        return TablePresence::Unknown;
    const QString wanted = name.toLower();
    for (int r = 0; r < t.RowCount(); ++r) {
        if (t.text(r, 0).toLower() == wanted) return TablePresence::Present;
    }
    return TablePresence::Missing;
}

qint64 SqlGateway::GET_ID_SQL(const QString& table, bool reserve) {
    // Counter tables are named by the program itself; anything else is refused.
    if (!db_ || !plainIdentifier(table)) return -2;
    SqlTable t;
    if (!db_->query(QStringLiteral("SELECT MAX(id) FROM ") + table, t)) return -2;
    if (t.RowCount() != 1) return -2;
    const std::optional<qint64> v = strictInt(t.FieldAsString(QStringLiteral("max(id)")));
    if (!v) return -2;
    if (*v == -2 || !reserve) return *v;
    if (!db_->exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (null, 'dummy')"))) return -2;
    return *v;
}

qint64 SqlGateway::SQL_COUNT_2(const QString& query, const QVariantList& params) {
    if (!db_) return -2;
    const qint64 n = db_->countRows(query, params);
    return n < 0 ? -2 : n;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(SqlGateway& gw, Kind kind) : gw_(gw) {
    const QString begin = kind == Kind::Immediate ? QStringLiteral("BEGIN IMMEDIATE TRANSACTION")
                                                  : QStringLiteral("BEGIN TRANSACTION");
    began_ = gw_.SQL_EXE(begin) == 1;
    if (began_) held_.emplace();
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
    if (!began_ || done_) return false;
    // The COMMIT runs silently and its notice comes after the rollback: a failed COMMIT leaves
    // the write lock held, and a message box on screen must never keep other installations
    // sharing the file from writing.
    Database* db = gw_.database();
    if (db && db->exec(QStringLiteral("COMMIT"))) {
        done_ = true;
        held_.reset();
        return true;
    }
    const QString cause = failureNow(db);
    rollback();
    dialogs::noticeWithCause(QStringLiteral("SQL Error(002)"), cause, gw_.callerTag());
    return false;
}

void Transaction::rollback() {
    if (!began_ || done_) return;
    done_ = true;
    Database* db = gw_.database();
    // SQLite may already have ended the transaction itself after some failures; a
    // ROLLBACK then has nothing to do and must not raise a notice.
    if (db && db->inTransaction()) db->exec(QStringLiteral("ROLLBACK"));
    held_.reset();
}

// ---------------------------------------------------------------- causes

namespace {
const QString& fullText() {
    static const QString t = QStringLiteral("ディスクの空き容量が足りないため、データベースに書き込めませんでした。");
    return t;
}
const QString& readOnlyText() {
    static const QString t = QStringLiteral("データベースのフォルダが読み取り専用のため、書き込めませんでした。");
    return t;
}
const QString& goneText() {
    static const QString t = QStringLiteral("データベースのフォルダが見つかりません。共有フォルダへの接続を確認してください。");
    return t;
}
}  // namespace

namespace {
QString databaseText(files::Fault fault) {
    switch (fault) {
    case files::Fault::Full:
        return fullText();
    case files::Fault::ReadOnly:
        return readOnlyText();
    case files::Fault::Gone:
        return goneText();
    case files::Fault::None:
        break;
    }
    return QString();
}
}  // namespace

QString outsideCause(int extendedCode, int systemErrno) {
    const int primary = extendedCode & 0xff;
    // The file was removed under the open connection: its folder is gone (a share disconnected).
    if (extendedCode == SQLITE_READONLY_DBMOVED) return goneText();
    const bool io = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
                    primary == SQLITE_READONLY || primary == SQLITE_PERM;
    const files::Fault fault = io ? files::faultOf(systemErrno) : files::Fault::None;
    if (primary == SQLITE_FULL || fault == files::Fault::Full) return fullText();
    if (primary == SQLITE_READONLY || fault == files::Fault::ReadOnly) return readOnlyText();
    if (primary == SQLITE_CANTOPEN || fault == files::Fault::Gone) return goneText();
    return QString();
}

QString folderCause(const QString& folder) { return databaseText(files::folderFault(folder)); }

int noticeLockTimeout(const QString& databaseFolder, const QString& callerTag, const QString& notDone) {
    const QString cause = folderCause(databaseFolder);
    // A read-only folder ends the lock at once: nothing timed out, and trying again is of no use.
    if (cause == readOnlyText()) return dialogs::noticeWithCause(notDone, cause, callerTag);
    return dialogs::noticeWithCause(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"), cause,
                                    callerTag);
}

QString databaseReadOnlyCause(const Database& db, const QString& databaseFolder) {
    // A file that cannot be opened for writing is opened for reading only; a writable file in a
    // folder that is not takes no journal, so it cannot be written either.
    if (db.isOpen() && sqlite3_db_readonly(db.handle(), "main") == 1) return readOnlyText();
    return folderCause(databaseFolder) == readOnlyText() ? readOnlyText() : QString();
}

namespace {
QString contentionCause(int extendedCode, bool waited) {
    const int primary = extendedCode & 0xff;
    // Every busy code (a lock, a snapshot gone stale, a recovery) is another connection's write.
    // A locked table is another connection's only when the cache is shared, or when the database
    // stayed locked through a whole wait; a conflict of a connection with itself is not.
    const bool other = primary == SQLITE_BUSY || extendedCode == SQLITE_LOCKED_SHAREDCACHE ||
                       (waited && primary == SQLITE_LOCKED);
    return other ? busyCause() : QString();
}
}  // namespace

QString failureCauseOf(int extendedCode, int systemErrno, bool waited) {
    const QString other = contentionCause(extendedCode, waited);
    return other.isEmpty() ? outsideCause(extendedCode, systemErrno) : other;
}

std::function<QString()> failureCause(const Database* db) {
    const quint64 before = db ? db->failureCount() : 0;
    return [db, before] {
        return db && db->failureCount() > before ? failureCauseOf(db->lastErrorCode(), db->lastSystemErrno(), false)
                                                 : QString();
    };
}

// ---------------------------------------------------------------- text helpers

QString TEXT_ONE_LINE(const QString& text) {
    QString s = text;
    s.remove(QStringLiteral("\r\n"));
    s.remove(QChar('\t'));
    s.remove(QChar('\r'));
    s.remove(QChar('\n'));
    s.remove(QChar('\v'));
    // A NUL pasted into a box would cut the stored text for length() and LIKE.
    s.remove(QChar(u'\0'));
    return s;
}

QString SQL_TEXT_ESC(const QString& text) {
    QString s = TEXT_ONE_LINE(text);
    s.replace(QChar('\''), QStringLiteral("''"));
    return s;
}

std::optional<QString> quoteKokyakuTableName(const QString& tableName) {
    static const QRegularExpression re(QStringLiteral("\\A(?:[0-9]{8}_)?kokyaku\\z"));
    if (!re.match(tableName).hasMatch()) return std::nullopt;
    return QChar('"') + tableName + QChar('"');
}

std::optional<QString> kokyakuTable(const QString& prefix) {
    return quoteKokyakuTableName(prefix + QStringLiteral("kokyaku"));
}

std::optional<qint64> strictInt(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    if (text.at(0) == QChar('-') || text.at(0) == QChar('+')) ++i;
    if (i == text.size()) return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        const QChar c = text.at(j);
        if (c < QChar('0') || c > QChar('9')) return std::nullopt;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<int> strictInt32(const QString& text) {
    const auto v = strictInt(text);
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return int(*v);
}

}  // namespace store
