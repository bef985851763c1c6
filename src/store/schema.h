#pragma once
// The database's tables and seed rows, the counter values read at start, and the
// integrity check with its repairs that start-up runs on every launch.
#include <QString>
#include <QStringList>
#include <functional>

#include "store/gateway.h"

namespace store {

// Counter values of the main window's unit, filled by SET_READ.
struct Counters {
    qint64 SET_NUM = 0;     // next slip number
    qint64 SET_KCODE = 0;   // next customer code
    qint64 KAISI_DATE = 0;  // first day of the fiscal year (day number), 0 = none set
    qint64 SET_MEINUM = 0;  // next statement number
    qint64 SET_NKNNUM = 0;  // next payment number
};

// The nine tables in creation order.
const QStringList& tableNames();
// The "CREATE TABLE" statement of one of them (empty for an unknown name).
QString createStatement(const QString& table);

// Creates every missing table with its seed row in one transaction; existing tables are
// left as they are. Opens `dbPath` first when the gateway's connection is closed. On a
// failure shows that table's notice, rolls back and returns false.
bool SYOKIKA(SqlGateway& gw, const QString& dbPath);

// Reads the five counter values; on failure shows
// "「set_sequence」テーブルのデータを取得できませんでした。" and leaves `out` unchanged.
bool SET_READ(SqlGateway& gw, Counters& out);

struct DataCheckResult {
    enum class Outcome {
        Ok,        // the database may be used
        Failed,    // start-up ends with "データに不整合があります。..."
        Abandoned  // the sundry customer could not be restored: start-up ends silently
    };
    Outcome outcome = Outcome::Ok;
    // No usable fiscal-year start: the first activation opens the settings window.
    bool KAISI_NG = false;
    bool ok() const { return outcome == Outcome::Ok; }
};

// The integrity check: table presence, counter values, sundry customer, counter repairs,
// fiscal-year start, slip lines without a header. Updates `counters` as it repairs.
DataCheckResult DATA_CHK(SqlGateway& gw, Counters& counters);

// Adds the indexes that find a slip's lines by its number, a customer's slips, lines and
// payments by date, the lines of a date range and the lines of an item text. The tables
// themselves stay exactly as created; an index is invisible to every reader of the file, but
// without them loading a slip reads every line of every slip and a statement or ledger reads
// every line of the book. Safe to run on every start: only the missing ones are built, all in
// one transaction. `progress` is told how far the build has come in thousandths (0 first, 1000
// when committed) and is called from within the engine's work: it may pump the event loop but
// must not use the connection.
bool ensureLookupIndexes(SqlGateway& gw, const std::function<void(int permille)>& progress = {});
// How many of those indexes the file lacks; -1 when its schema cannot be read.
int missingLookupIndexes(SqlGateway& gw);

// Inserts the sundry customer 999 dated `kaisiDay`.
int insertSundryCustomer(SqlGateway& gw, qint64 kaisiDay);

}  // namespace store
