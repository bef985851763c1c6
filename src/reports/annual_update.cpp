#include "reports/annual_update.h"

#include <sqlite3.h>

#include <QHash>
#include <QStringList>
#include <vector>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "reports/annual.h"
#include "slip/slip_data.h"
#include "store/gateway.h"
#include "store/save_lock.h"
#include "store/schema.h"

namespace annual {

namespace {

const QString kFailed = QStringLiteral("更新できませんでした。");

void notice(const QString& m) { dialogs::notice(m, kTag); }
bool ask(const QString& m) { return dialogs::ask(m, kTag); }

// One prepared statement run many times with bound values.
class Prepared {
public:
    Prepared(sqlite3* db, const QString& sql) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    ~Prepared() {
        if (st_) sqlite3_finalize(st_);
    }
    bool ok() const { return st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    bool run() {
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

// The columns of the customer table and whether each is a text column.
struct Column {
    const char* name;
    bool text;
};
const Column kKokyakuColumns[] = {{"kcode", false}, {"del", true},     {"furi", true},    {"kname1", true},
                                  {"kname2", true}, {"zip", true},     {"add1", true},    {"add2", true},
                                  {"keisyou", true}, {"tantou", true}, {"tel", true},     {"fax", true},
                                  {"hasuu", false}, {"zeisyori", false}, {"sime", false}, {"kzan", false},
                                  {"szan", false},  {"kaisi", false},  {"ikatu", true},   {"mei_prn", true},
                                  {"kmail", true}};

bool exec(store::Database* db, const QString& sql, const QVariantList& params = {}) {
    if (db->exec(sql, params)) return true;
    notice(QStringLiteral("SQL Error(002)"));
    return false;
}

}  // namespace

qint64 wholeYen(const Money& m) {
    const qint64 raw = m.raw();
    const qint64 half = Money::kScale / 2;
    return raw >= 0 ? (raw + half) / Money::kScale : -((-raw + half) / Money::kScale);
}

std::optional<QString> archiveName(const QDate& yearStart) {
    if (!yearStart.isValid()) return std::nullopt;
    const QString name = yearStart.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_kokyaku");
    if (!store::quoteKokyakuTableName(name)) return std::nullopt;
    return name;
}

bool copyCustomers(store::Database* db, const QString& archive) {
    const auto quoted = store::quoteKokyakuTableName(archive);
    if (!quoted || archive == QLatin1String("kokyaku")) return false;
    QStringList names;
    for (const Column& c : kKokyakuColumns) names << QString::fromLatin1(c.name);
    // The archive has exactly the columns, types and key of the customer table.
    QString create = store::createStatement(QStringLiteral("kokyaku"));
    create.replace(QStringLiteral("CREATE TABLE kokyaku "), QStringLiteral("CREATE TABLE ") + *quoted + QLatin1Char(' '));
    if (!exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + *quoted) || !exec(db, create)) return false;

    Prepared read(db->handle(), QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM kokyaku"));
    Prepared write(db->handle(), QStringLiteral("INSERT INTO ") + *quoted + QStringLiteral(" (") +
                                     names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                     QStringLiteral(")"));
    if (!read.ok() || !write.ok()) {
        notice(QStringLiteral("データコピーエラー(C002)"));
        return false;
    }
    sqlite3_stmt* r = read.get();
    sqlite3_stmt* w = write.get();
    int rc;
    while ((rc = sqlite3_step(r)) == SQLITE_ROW) {
        for (int i = 0; i < int(std::size(kKokyakuColumns)); ++i) {
            const int type = sqlite3_column_type(r, i);
            if (kKokyakuColumns[i].text) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(r, i));
                const QString t = store::TEXT_ONE_LINE(p ? QString::fromUtf8(p, sqlite3_column_bytes(r, i)) : QString());
                const QByteArray u = t.toUtf8();
                sqlite3_bind_text(w, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            } else if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_column_bytes(r, i) == 0)) {
                sqlite3_bind_null(w, i + 1);
            } else {
                sqlite3_bind_value(w, i + 1, sqlite3_column_value(r, i));
            }
        }
        if (!write.run()) {
            db->noteFailure();
            notice(QStringLiteral("[ kokyaku ] テーブルのコピーができませんでした。"));
            return false;
        }
    }
    if (rc != SQLITE_DONE) {
        notice(QStringLiteral("データコピーエラー(C002)"));
        return false;
    }
    return true;
}

namespace {

// The new balances of every customer, computed inside the transaction. False when a customer
// could not be computed.
bool carryForward(store::Database* db, const QDate& start) {
    int skipped = 0;
    const auto customers = readCustomers(db, QString(), &skipped);
    if (!customers || skipped > 0) return false;
    // kzan: the year-end balance over the calendar months, from the year's opening balance.
    // Each set of sums goes once its balances are taken: a set is some hundred bytes for every
    // customer.
    std::vector<qint64> kzan, szan;
    kzan.reserve(std::size_t(customers->size()));
    szan.reserve(std::size_t(customers->size()));
    {
        const Periods months = KIKAN(start, 0);
        const auto monthSums = sumPeriods(
            db, *customers, [&](const Customer&) -> const Periods& { return months; }, months[0].first,
            months[11].last);
        if (!monthSums) return false;
        for (const Customer& c : *customers) kzan.push_back(wholeYen(yearEnd(c, monthSums->value(c.kcode), c.kzan)));
    }
    // szan: the statement balance at the year's last closing day, over the statement periods,
    // from the balance at the previous year's last closing day.
    {
        const Periods months = KIKAN(start, 0);
        QHash<int, Periods> byClosingDay;
        for (const Customer& c : *customers)
            if (!byClosingDay.contains(c.sime)) byClosingDay.insert(c.sime, statementPeriods(start, c.sime));
        qint64 from = months[0].first, to = months[11].last;
        for (const Periods& p : byClosingDay) {
            from = std::min(from, p[0].first);
            to = std::max(to, p[11].last);
        }
        const auto statementSums = sumPeriods(
            db, *customers, [&](const Customer& c) -> const Periods& { return byClosingDay[c.sime]; }, from, to);
        if (!statementSums) return false;
        for (const Customer& c : *customers)
            szan.push_back(wholeYen(yearEnd(c, statementSums->value(c.kcode), c.szan)));
    }

    Prepared update(db->handle(), QStringLiteral("UPDATE kokyaku SET kzan=?, szan=? WHERE kcode=?"));
    if (!update.ok()) return false;
    for (qsizetype i = 0; i < customers->size(); ++i) {
        sqlite3_bind_int64(update.get(), 1, kzan[std::size_t(i)]);
        sqlite3_bind_int64(update.get(), 2, szan[std::size_t(i)]);
        sqlite3_bind_int64(update.get(), 3, (*customers)[i].kcode);
        if (!update.run()) {
            db->noteFailure();
            notice(QString());
            return false;
        }
    }
    return true;
}

}  // namespace

UpdateResult KOSIN(const UpdateInput& in, QDate* newStart) {
    if (in.offset != 0) {
        notice(QStringLiteral("今年度に戻してから更新して下さい。"));
        return UpdateResult::Refused;
    }
    const auto archive = archiveName(in.start);
    if (!archive || !in.db) {
        notice(QStringLiteral("会計年度の取得ができませんでした。Error(228)"));
        return UpdateResult::Refused;
    }
    if (in.aggregate) in.aggregate();
    const QDate lastDay = in.start.addMonths(12).addDays(-1);
    if (in.today < lastDay && !ask(QStringLiteral("期中ですが年度更新をしますか？\r\rよろしいですか？")))
        return UpdateResult::Declined;
    if (!ask(QStringLiteral("年度更新をします。\r\r本当によろしいですか？")) ||
        !ask(QStringLiteral("年度更新を開始します。\r\r更新すると元に戻れませんがよろしいですか？")))
        return UpdateResult::Declined;
    store::SqlGateway gw(in.db, kTag);
    if (gw.TABLE_CHK(*archive) && !ask(QStringLiteral("既に更新データが存在しますが、実行しますか。"))) {
        notice(kFailed);
        return UpdateResult::Failed;
    }

    // No question from here on: other installations wait while the lock is held. A full disk, a
    // read-only folder or another PC's write is said once, with the update's own notices.
    const dialogs::FaultScope faults(store::failureCause(in.db), kTag);
    const QDate next = in.start.addMonths(12);
    bool ok = false;
    {
        // Nor is anything said while the save lock or the write is held: the notices of the
        // steps wait for the rollback and the lock's release.
        const dialogs::HeldNotices held;
        store::SaveLock lock(in.databaseFolder);
        if (lock.take() == store::SaveLock::TakeResult::TimedOut) {
            store::noticeLockTimeout(in.databaseFolder, kTag, kFailed);
            return UpdateResult::Failed;
        }
        // Another PC may hold the database's write lock for longer than the busy timeout (its
        // own update, a long save): the update waits for it as a save does.
        slip::QuietTransaction tx(*in.db, in.writeWaitMs);
        const bool began = tx.active();
        const bool stepsDone = began && copyCustomers(in.db, *archive) && carryForward(in.db, in.start) &&
                               exec(in.db, QStringLiteral("DELETE FROM kaisi_date")) &&
                               exec(in.db, QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {daynum::fromDate(next)});
        ok = stepsDone && tx.commit();
        // A begin or commit that gave up is said as a failed statement is.
        if (!began || (stepsDone && !ok))
            dialogs::noticeWithCause(QStringLiteral("SQL Error(002)"), tx.failureCause(), kTag);
        // Anything not committed is rolled back here, then the lock goes, then the notices come.
    }
    if (!ok) {
        notice(kFailed);
        return UpdateResult::Failed;
    }
    if (newStart) *newStart = next;
    notice(QStringLiteral("更新しました。"));
    return UpdateResult::Updated;
}

}  // namespace annual
