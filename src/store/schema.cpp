#include "store/schema.h"

#include <sqlite3.h>

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/daynum.h"
#include "platform/dialogs.h"

namespace store {

namespace {

struct TableDef {
    QString name;
    QString create;
    QString createFailed;  // notice when the creation fails
    QString seed;          // seed insert, empty for none
    QString seedFailed;    // notice when the seed insert fails
};

QString notCreated(const QString& shownName, const QString& code = QString()) {
    return QStringLiteral("「") + shownName + QStringLiteral("」テーブルが作成出来ませんでした。") + code +
           QStringLiteral("\r\n\r\n終了します。");
}

TableDef counterTable(const QString& name, int first) {
    return {name, QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (id integer PRIMARY KEY, id2 text)"),
            notCreated(name),
            QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES(") + QString::number(first) +
                QStringLiteral(", 'dummy')"),
            notCreated(name)};
}

const std::vector<TableDef>& tableDefs() {
    static const std::vector<TableDef> defs = {
        {QStringLiteral("seq1"),
         QStringLiteral("CREATE TABLE seq1 (num integer PRIMARY KEY, del text, date integer, title text, "
                        "hasuu integer, zeisyori integer, zeinuki numeric, kazei numeric, zei numeric, "
                        "zeikomi numeric, genka numeric, kcode integer, name1 text, name2 text, zip text, "
                        "add1 text, add2 text, keisyou text, ktanto text, tel text, fax text, furi text, "
                        "tanto text, ikatu text, old_num text, mail text)"),
         notCreated(QStringLiteral("data")), QString(), QString()},
        {QStringLiteral("seq2"),
         QStringLiteral("CREATE TABLE seq2 (id integer PRIMARY KEY, num integer, gyo integer, del text, "
                        "skcode integer, sdate integer, rui text, hinmei text, hikazei text, sunpou text, "
                        "skazu numeric, tani text, tanka numeric, gentan numeric, skin numeric, genka numeric, "
                        "ritu text)"),
         notCreated(QStringLiteral("seq2")), QString(), QString()},
        {QStringLiteral("kokyaku"),
         QStringLiteral("CREATE TABLE kokyaku (kcode integer PRIMARY KEY, del text, furi text, kname1 text, "
                        "kname2 text, zip text, add1 text, add2 text, keisyou text, tantou text, tel text, "
                        "fax text, hasuu integer, zeisyori integer, sime integer, kzan numeric, szan numeric, "
                        "kaisi numeric, ikatu text, mei_prn text, kmail text)"),
         notCreated(QStringLiteral("kokyaku"), QStringLiteral("(K001)")), QStringLiteral("sundry"),
         notCreated(QStringLiteral("kokyaku"), QStringLiteral("(K002)"))},
        {QStringLiteral("newkin"),
         QStringLiteral("CREATE TABLE newkin (num integer PRIMARY KEY, del text, nkcode integer, nkname text, "
                        "ndate integer, nkin numeric, n_code integer, n_name text, kijitu integer, biko text)"),
         notCreated(QStringLiteral("newkin")), QString(), QString()},
        counterTable(QStringLiteral("seq_bangou"), 1),
        counterTable(QStringLiteral("meisai_bangou"), 1),
        counterTable(QStringLiteral("kokyaku_bangou"), 1001),
        counterTable(QStringLiteral("newkin_bangou"), 1),
        {QStringLiteral("kaisi_date"), QStringLiteral("CREATE TABLE kaisi_date (date integer PRIMARY KEY)"),
         notCreated(QStringLiteral("kaisi_date")), QStringLiteral("INSERT INTO kaisi_date VALUES(0)"),
         notCreated(QStringLiteral("kaisi_date"))},
    };
    return defs;
}

void say(SqlGateway& gw, const QString& message) { dialogs::notice(message, gw.callerTag()); }

// The writes of the schema creation and of the repairs run in one transaction each, and no
// message is shown while it is open: on a shared database a message box would otherwise keep
// every other installation from writing for as long as it stays on the screen. A statement
// that fails rolls the transaction back first and then shows the gateway's own notice, so the
// user sees the same messages in the same order.
class QuietWrite {
public:
    explicit QuietWrite(SqlGateway& gw) : gw_(gw), tx_(gw), began_(tx_.active()) {}
    // Whether the transaction began and nothing has failed in it.
    bool active() const { return tx_.active(); }
    // Runs one statement inside the transaction. When the transaction could not begin at all
    // the statement runs on its own through the gateway (no lock is held across its notice).
    bool exec(const QString& sql, const QVariantList& params = {}) {
        if (failed_) return false;
        if (!began_) return gw_.SQL_EXE(sql, params) == 1;
        Database* db = gw_.database();
        if (tx_.active() && db && db->exec(sql, params)) return true;
        failed_ = true;
        tx_.rollback();
        say(gw_, QStringLiteral("SQL Error(002)"));
        return false;
    }
    // Commits (a failure is rolled back before its notice); true without a transaction.
    bool commit() {
        if (failed_) return false;
        if (!began_) return true;
        return tx_.commit();
    }
    void rollback() { tx_.rollback(); }

private:
    SqlGateway& gw_;
    Transaction tx_;
    const bool began_;
    bool failed_ = false;
};

const QString& sundryInsert() {
    static const QString sql = QStringLiteral(
        "INSERT INTO kokyaku (kcode, furi, kname1, keisyou, hasuu, zeisyori, sime, kzan, szan, kaisi) "
        "VALUES (999, ?, ?, ?, 0, 0, 31, 0, 0, ?)");
    return sql;
}

QVariantList sundryValues(qint64 kaisiDay) {
    return {QStringLiteral("ｼｮｸﾁ"), QStringLiteral("諸口"), QStringLiteral("御中"), kaisiDay};
}

// Raises a counter table so that its highest id, the next number handed out, becomes
// `next`. A counter holds one row per number already handed out, so the raise adds the
// row `next` rather than renumbering the existing rows.
bool raiseCounter(SqlGateway& gw, const QString& table, qint64 next) {
    QuietWrite w(gw);
    return w.active() && w.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES(?, 'dummy')"), {next}) &&
           w.commit();
}

struct CounterCheck {
    QString probe;       // "LIMIT 10" query telling whether the table has rows
    QString maxQuery;    // highest number in use
    QString column;      // column of maxQuery
    QString counter;     // counter table
    QString invalid;     // notice for a bad highest number
    QString updated;     // notice after a successful raise
    QString notUpdated;  // notice after a failed raise
};

enum class StepResult { NoRows, ProbeFailed, Passed, Failed };

// Steps 4 to 6 share this: the highest number in use must be positive, and the counter
// must stand above it.
StepResult checkCounter(SqlGateway& gw, const CounterCheck& c, qint64& nextNumber) {
    const qint64 rows = gw.SQL_COUNT_2(c.probe);
    if (rows == 0) return StepResult::NoRows;
    if (rows < 0) return StepResult::ProbeFailed;
    bool failed = false;
    qint64 highest = -1;
    const int r = gw.SQL_EXE(c.maxQuery);
    if (r == 1) highest = strictInt(gw.SQL_TABLE.FieldAsString(c.column)).value_or(-1);
    gw.SQL_TABLE.clear();
    if (r != 1 || highest <= 0) {
        say(gw, c.invalid);
        failed = true;
    } else if (highest >= nextNumber) {
        if (raiseCounter(gw, c.counter, highest + 1)) {
            nextNumber = highest + 1;
            say(gw, c.updated);
        } else {
            say(gw, c.notUpdated);
            failed = true;
        }
    }
    return failed ? StepResult::Failed : StepResult::Passed;
}

}  // namespace

const QStringList& tableNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const auto& d : tableDefs()) n << d.name;
        return n;
    }();
    return names;
}

QString createStatement(const QString& table) {
    for (const auto& d : tableDefs()) {
        if (d.name == table) return d.create;
    }
    return QString();
}

int insertSundryCustomer(SqlGateway& gw, qint64 kaisiDay) {
    return gw.SQL_EXE(sundryInsert(), sundryValues(kaisiDay));
}

bool SYOKIKA(SqlGateway& gw, const QString& dbPath) {
    Database* db = gw.database();
    if (db && !db->isOpen()) db->open(dbPath);
    // The begin's own failure is not fatal here: the creations below tell. A table's notice
    // comes after the rollback (see QuietWrite).
    QuietWrite w(gw);
    for (const auto& d : tableDefs()) {
        if (gw.TABLE_CHK(d.name)) continue;
        if (!w.exec(d.create)) {
            w.rollback();
            say(gw, d.createFailed);
            return false;
        }
        if (!d.seed.isEmpty()) {
            const bool seeded = d.seed == QLatin1String("sundry") ? w.exec(sundryInsert(), sundryValues(daynum::today()))
                                                                  : w.exec(d.seed);
            if (!seeded) {
                w.rollback();
                say(gw, d.seedFailed);
                return false;
            }
        }
    }
    // A commit that fails leaves nothing created: that is a failure, not a success.
    return w.commit();
}

bool SET_READ(SqlGateway& gw, Counters& out) {
    const QString sql = QStringLiteral(
        "SELECT MAX(id) AS num, (SELECT MAX(id) FROM kokyaku_bangou) AS setkcode, (SELECT MAX(date) FROM "
        "kaisi_date) AS kaidate,  (SELECT MAX(id) FROM meisai_bangou) AS meinum, (SELECT MAX(id) FROM "
        "newkin_bangou) AS nknnum FROM seq_bangou");
    if (gw.SQL_EXE(sql) == 1) {
        const SqlTable& t = gw.SQL_TABLE;
        const auto num = strictInt(t.FieldAsString(QStringLiteral("num")));
        const auto kcode = strictInt(t.FieldAsString(QStringLiteral("setkcode")));
        const auto kaidate = strictInt(t.FieldAsString(QStringLiteral("kaidate")));
        const auto meinum = strictInt(t.FieldAsString(QStringLiteral("meinum")));
        const auto nknnum = strictInt(t.FieldAsString(QStringLiteral("nknnum")));
        gw.SQL_TABLE.clear();
        if (num && kcode && kaidate && meinum && nknnum) {
            out.SET_NUM = *num;
            out.SET_KCODE = *kcode;
            out.KAISI_DATE = *kaidate;
            out.SET_MEINUM = *meinum;
            out.SET_NKNNUM = *nknnum;
            return true;
        }
    }
    say(gw, QStringLiteral("「set_sequence」テーブルのデータを取得できませんでした。"));
    return false;
}

DataCheckResult DATA_CHK(SqlGateway& gw, Counters& counters) {
    using Outcome = DataCheckResult::Outcome;
    DataCheckResult result;
    auto fail = [&result]() {
        result.outcome = Outcome::Failed;
        return result;
    };

    // 1. Presence of every table.
    static const QStringList presence = {
        QStringLiteral("seq1"),           QStringLiteral("seq2"),          QStringLiteral("kokyaku"),
        QStringLiteral("newkin"),         QStringLiteral("seq_bangou"),    QStringLiteral("kokyaku_bangou"),
        QStringLiteral("newkin_bangou"),  QStringLiteral("meisai_bangou"), QStringLiteral("kaisi_date")};
    bool missing = false;
    for (const QString& name : presence) {
        const SqlGateway::TablePresence p = gw.tablePresence(name);
        if (p == SqlGateway::TablePresence::Unknown) {
            // The file is busy or locked by another installation: no table is known missing.
            say(gw, QStringLiteral("SQL Error(001)"));
            return fail();
        }
        if (p == SqlGateway::TablePresence::Missing) {
            say(gw, QStringLiteral("「") + name + QStringLiteral("」テーブルが見つかりませんでした。"));
            missing = true;
        }
    }
    if (missing) return fail();

    // 2. Counter values.
    if (!SET_READ(gw, counters)) return fail();

    // 3. The sundry customer.
    const int sundry = gw.SQL_EXE(QStringLiteral("SELECT kcode FROM kokyaku WHERE kcode=999"));
    gw.SQL_TABLE.clear();
    if (sundry != 1) {
        if (insertSundryCustomer(gw, daynum::today()) != 1) {
            say(gw, QStringLiteral("『 諸口 』が作成出来ませんでした。(KS001)\r\n\r\n終了します。"));
            result.outcome = Outcome::Abandoned;
            return result;
        }
    }

    // 4. Customer counter.
    if (checkCounter(gw,
                     {QStringLiteral("SELECT kcode FROM kokyaku LIMIT 10"),
                      QStringLiteral("SELECT MAX(kcode) AS kcode FROM kokyaku"), QStringLiteral("kcode"),
                      QStringLiteral("kokyaku_bangou"), QStringLiteral("「kokyaku」テーブルの顧客№が不正です。"),
                      QStringLiteral("「kokyaku_bangou」テーブルの顧客コードを更新しました。"),
                      QStringLiteral("「kokyaku_bangou」テーブルの顧客コードを更新できませんでした。")},
                     counters.SET_KCODE) == StepResult::Failed)
        return fail();

    // 5. Slip counter.
    if (checkCounter(gw,
                     {QStringLiteral("SELECT num FROM seq1 LIMIT 10"), QStringLiteral("SELECT MAX(num) AS num FROM seq1"),
                      QStringLiteral("num"), QStringLiteral("seq_bangou"),
                      QStringLiteral("「seq1」テーブルの請求伝票№が不正です。"),
                      QStringLiteral("「seq_bangou」テーブルの請求伝票№を更新しました。"),
                      QStringLiteral("「seq_bangou」テーブルの請求伝票№を更新できませんでした。")},
                     counters.SET_NUM) == StepResult::Failed)
        return fail();

    // 6. Payment counter. It is only ever raised: with every payment deleted it keeps its number,
    // so that no number printed on an earlier list is given again.
    if (checkCounter(gw,
                     {QStringLiteral("SELECT num FROM newkin LIMIT 10"),
                      QStringLiteral("SELECT MAX(num) AS num FROM newkin"), QStringLiteral("num"),
                      QStringLiteral("newkin_bangou"), QStringLiteral("「newkin」テーブルの入金伝票№が不正です。"),
                      QStringLiteral("「newkin_bangou」テーブルの入金伝票№を更新しました。"),
                      QStringLiteral("「newkin_bangou」テーブルの入金伝票№を更新できませんでした。")},
                     counters.SET_NKNNUM) == StepResult::Failed)
        return fail();

    // 7. Fiscal-year start: must be set and fall on the 1st of a month.
    result.KAISI_NG = false;
    if (gw.SQL_EXE(QStringLiteral("SELECT MAX(date) AS date FROM kaisi_date")) == 1) {
        bool ok = false;
        const double v = gw.SQL_TABLE.FieldAsString(QStringLiteral("date")).toDouble(&ok);
        gw.SQL_TABLE.clear();
        const qint64 day = ok ? qint64(std::trunc(v)) : 0;
        if (day == 0) {
            result.KAISI_NG = true;
        } else {
            const QDate d = daynum::toDate(day);
            if (d.day() != 1) {
                const qint64 first = daynum::fromDate(QDate(d.year(), d.month(), 1));
                counters.KAISI_DATE = first;
                QuietWrite w(gw);
                const bool moved = w.active() && w.exec(QStringLiteral("UPDATE kaisi_date SET date=?"), {first}) &&
                                   w.commit();
                if (!moved) result.KAISI_NG = true;
            }
        }
    }

    // 8. Slip lines whose header is gone. The distinct numbers come from the line index, and
    // only they are looked up among the headers (one lookup per slip, not one per line). The
    // question names a real number when there is one: a line without any number sorts last.
    if (gw.SQL_EXE(QStringLiteral("SELECT lines.num AS num FROM (SELECT DISTINCT num FROM seq2) AS lines "
                                  "LEFT JOIN seq1 ON seq1.num = lines.num WHERE seq1.num IS NULL "
                                  "ORDER BY lines.num IS NULL, lines.num")) != 1)
        return result;
    const SqlTable orphans = gw.SQL_TABLE;
    gw.SQL_TABLE.clear();
    const QString first = orphans.text(0, 0);
    if (!dialogs::ask(QStringLiteral("伝票№[ ") + first + QStringLiteral(" ]が不正です。") + QStringLiteral("\r\n\r\n") +
                          QStringLiteral("このデータを削除しますか？"),
                      gw.callerTag()))
        return fail();
    auto notDeleted = [&](const QString& number) {
        say(gw, QStringLiteral("伝票№[ ") + number + QStringLiteral(" ]が削除できませんでした。"));
    };
    QuietWrite w(gw);
    if (!w.active()) {
        notDeleted(first);
        return fail();
    }
    for (int r = 0; r < orphans.RowCount(); ++r) {
        // IS rather than = so that a line without any number is removed as well.
        if (!w.exec(QStringLiteral("DELETE FROM seq2 WHERE num IS ?"), {orphans.value(r, 0)})) {
            notDeleted(orphans.text(r, 0));
            return fail();
        }
    }
    if (!w.commit()) {
        notDeleted(first);
        return fail();
    }
    return result;
}

namespace {

struct LookupIndex {
    const char* name;
    const char* table;
    const char* columns;
    int columnCount;
};

// A slip's lines by its number (every load and save, and the start-up check of lines without
// a header); a customer's slips, lines and payments by date (statements, ledger, history);
// every line of a date range in date order (the aggregation lists, which then show their first
// lines before the rest is read); the lines by their item texts (the item search steps through
// the distinct texts and reads the lines of those that match).
constexpr LookupIndex kLookupIndexes[] = {
    {"seq2_num", "seq2", "num, gyo", 2},
    {"seq1_kcode_date", "seq1", "kcode, date", 2},
    {"seq2_skcode_sdate", "seq2", "skcode, sdate", 2},
    {"seq2_hinmei_sunpou", "seq2", "hinmei, sunpou", 2},
    {"newkin_nkcode_ndate", "newkin", "nkcode, ndate", 2},
    {"seq2_sdate", "seq2", "sdate, num, gyo", 3},
};

// The lookup indexes the file lacks; nullopt when the schema cannot be read.
std::optional<std::vector<const LookupIndex*>> absentIndexes(Database& db) {
    SqlTable t;
    if (!db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"), t)) return std::nullopt;
    QSet<QString> present;
    for (int r = 0; r < t.RowCount(); ++r) present.insert(t.text(r, 0));
    std::vector<const LookupIndex*> absent;
    for (const LookupIndex& i : kLookupIndexes)
        if (!present.contains(QLatin1String(i.name))) absent.push_back(&i);
    return absent;
}

// Building an index takes about (columns + 8) engine steps per row, the rows being read, sorted
// and written: enough to tell how far the build has come without counting anything twice.
constexpr int kStepsPerCall = 1000;

struct BuildProgress {
    const std::function<void(int)>* report = nullptr;
    double total = 0;     // estimated steps of the whole build
    double before = 0;    // steps of the indexes already built
    double expected = 0;  // estimated steps of the index being built
    double steps = 0;     // steps counted in the index being built
    int shown = -1;
    void tell(int permille) {
        if (permille == shown) return;
        shown = permille;
        (*report)(permille);
    }
    static int step(void* p) {
        auto* b = static_cast<BuildProgress*>(p);
        b->steps += kStepsPerCall;
        // A build that takes more steps than estimated waits at its index's share.
        const double done = b->before + std::min(b->steps, b->expected);
        b->tell(b->total > 0 ? std::min(999, int(done * 1000 / b->total)) : 0);
        return 0;
    }
};

}  // namespace

int missingLookupIndexes(SqlGateway& gw) {
    Database* db = gw.database();
    if (!db || !db->isOpen()) return -1;
    const auto absent = absentIndexes(*db);
    return absent ? int(absent->size()) : -1;
}

bool ensureLookupIndexes(SqlGateway& gw, const std::function<void(int permille)>& progress) {
    Database* db = gw.database();
    if (!db || !db->isOpen()) return false;
    const auto seen = absentIndexes(*db);
    if (seen && seen->empty()) return true;
    // Every index in one transaction: another installation starting meanwhile finds either
    // none or all of them, and a build cut short leaves the file as it was.
    if (!db->exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"))) return false;
    // Another installation may have built them while this one waited for the file.
    const auto absent = absentIndexes(*db);
    if (!absent) {
        db->exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    const std::function<void(int)> ignore = [](int) {};
    BuildProgress b;
    b.report = progress ? &progress : &ignore;
    std::vector<double> expected;
    for (const LookupIndex* i : *absent) {
        SqlTable t;
        const qint64 rows = db->query(QStringLiteral("SELECT MAX(rowid) FROM ") + QLatin1String(i->table), t)
                                ? t.text(0, 0).toLongLong()
                                : 0;
        expected.push_back(double(std::max<qint64>(rows, 0)) * (i->columnCount + 8));
        b.total += expected.back();
    }
    b.tell(0);
    sqlite3* h = db->handle();
    sqlite3_progress_handler(h, kStepsPerCall, &BuildProgress::step, &b);
    bool ok = true;
    for (size_t n = 0; n < absent->size() && ok; ++n) {
        const LookupIndex& i = *(*absent)[n];
        b.expected = expected[n];
        b.steps = 0;
        ok = db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                          .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns)));
        b.before += expected[n];
    }
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    if (ok) ok = db->exec(QStringLiteral("COMMIT"));
    if (!ok) {
        if (db->inTransaction()) db->exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    b.tell(1000);
    return true;
}

}  // namespace store
