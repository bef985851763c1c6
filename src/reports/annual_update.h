#pragma once
// The fiscal-year update (年度更新): the customer table kept as the closed year's archive,
// every customer's year-end balances carried forward as the new kzan and szan, and the
// fiscal-year start moved on by twelve months. Every question is asked before the save lock
// and the transaction are taken; everything is written in one immediate transaction under
// the save lock, or nothing is.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "platform/money.h"
#include "store/write_wait.h"

namespace store {
class Database;
}

namespace annual {

// Whole yen, half away from zero: how the customer records keep their balances.
qint64 wholeYen(const Money& m);

// The archive name of a fiscal year: "yyyyMMdd_kokyaku" of its first day; nullopt for an
// invalid date.
std::optional<QString> archiveName(const QDate& yearStart);

// Copies `kokyaku` into the archive table (created from the known column list, dropped
// first when it exists): text columns with CR, LF and TAB dropped and NULL as "", other
// columns as stored with an empty value as NULL. Runs inside the caller's transaction;
// false after its notice.
bool copyCustomers(store::Database* db, const QString& archive);

struct UpdateInput {
    store::Database* db = nullptr;
    QString databaseFolder;  // where the save lock lives
    QDate start;             // first day of the current fiscal year (invalid: none set)
    int offset = 0;          // the year shown (0 = current)
    QDate today;
    // The display run of the annual table for the current year.
    std::function<void()> aggregate;
    // How long the update waits for another installation's write to end.
    int writeWaitMs = store::kWriteWaitMs;
};

enum class UpdateResult { Updated, Declined, Refused, Failed };

// KOSIN. On success `newStart` holds the new fiscal-year start.
UpdateResult KOSIN(const UpdateInput& in, QDate* newStart = nullptr);

}  // namespace annual
