/*
 * Keeps the payment grid and the newkin table in step: rows are checked, saved, deleted, loaded,
 * subtotalled, sorted and searched through the StringGrid that PaymentContext points at. A load
 * fills the grid a part at a time and records each numbered row's stored values in LoadedPayments,
 * a vector sorted by number whose texts are interned in one shared table. Saves and deletes check
 * that record through storedState inside a write transaction, so a row another PC altered since is
 * refused rather than overwritten. A save takes the SaveLock first, lets the transaction roll back
 * or commit, then releases the lock, and only then shows its messages.
 */
#include "receivables/payment_store.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <algorithm>
#include <exception>

#include "platform/cp932.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/kana.h"
#include "platform/string_grid.h"
#include "platform/text_table.h"
#include "slip/slip_data.h"
#include "store/gateway.h"
#include "store/save_lock.h"

namespace receivables {

namespace {

// Every notice and question in this file goes out under the payment window's tag.
void say(const QString& m) { dialogs::notice(m, kNewkinTag); }
bool asked(const QString& m) { return dialogs::ask(m, kNewkinTag); }

const QString kSaveFailed = QStringLiteral("登録できませんでした。");

// "yyyy/MM/dd" as a day number.
std::optional<qint64> parseDate(const QString& text) {
    // The text is trimmed and parsed in the one slash form; anything QDate rejects, an empty cell
    // included, gives no value.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid()) return std::nullopt;
    return daynum::fromDate(d);
}

// Day 0 and below print as an empty cell, which is how a due date that QTOUROKU stored as 0 is
// shown again.
QString dateText(qint64 day) { return day > 0 ? daynum::toDate(day).toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// An empty number cell means an unsaved row; text that strictInt rejects also gives nothing, so
// callers must look at the cell text to tell the two apart.
std::optional<qint64> paymentNumber(const StringGrid& g, int row) {
    const QString t = g.cell(ncol::Num, row).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return store::strictInt(t);
}

// Column positions of a newkin result, looked up once per result.
struct NewkinColumns {
    // Indexes resolved by column name, so the column order of SELECT * does not matter.
    int num, nkcode, nkname, ndate, nkin, n_name, kijitu, biko;
    explicit NewkinColumns(const store::SqlTable& t)
        : num(t.columnIndex(QStringLiteral("num"))), nkcode(t.columnIndex(QStringLiteral("nkcode"))),
          nkname(t.columnIndex(QStringLiteral("nkname"))), ndate(t.columnIndex(QStringLiteral("ndate"))),
          nkin(t.columnIndex(QStringLiteral("nkin"))), n_name(t.columnIndex(QStringLiteral("n_name"))),
          kijitu(t.columnIndex(QStringLiteral("kijitu"))), biko(t.columnIndex(QStringLiteral("biko"))) {}
};

// Fields that fail to parse become 0 or Money(), the same defaults QITIRAN uses, so a stored row
// and the record loaded from it compare equal even when a value is malformed.
StoredPayment storedFrom(const store::SqlTable& t, const NewkinColumns& c, int row) {
    StoredPayment p;
    p.nkcode = store::strictInt(t.text(row, c.nkcode)).value_or(0);
    p.nkname = t.text(row, c.nkname);
    p.ndate = store::strictInt(t.text(row, c.ndate)).value_or(0);
    p.nkin = Money::fromText(t.text(row, c.nkin)).value_or(Money());
    p.n_name = t.text(row, c.n_name);
    p.kijitu = store::strictInt(t.text(row, c.kijitu)).value_or(0);
    p.biko = t.text(row, c.biko);
    return p;
}

// A payment as stored now, against what this window loaded or saved of it (a row the window
// holds no state of counts as loaded). Read inside the caller's write transaction.
enum class Stored { AsLoaded, Changed, Missing, Unreadable };
// Unreadable when the query fails, Missing when no row has the number, Changed when a record
// exists and differs in any field (StoredPayment's defaulted ==), otherwise AsLoaded.
Stored storedState(store::Database& db, const PaymentContext& c, qint64 num) {
    store::SqlTable t;
    if (!db.query(QStringLiteral("SELECT * FROM newkin WHERE num=?"), t, {num})) return Stored::Unreadable;
    if (t.RowCount() == 0) return Stored::Missing;
    const auto before = c.loaded.find(num);
    // Only the first returned row is compared.
    if (before && storedFrom(t, NewkinColumns(t), 0) != *before) return Stored::Changed;
    return Stored::AsLoaded;
}

// The refusal of a re-save (`what` 登録) or a delete (削除) of a payment another PC changed.
QString changedElsewhere(qint64 num, const QString& what) {
    // `what` is spliced in before してください, so one text serves both the save and the delete refusal.
    return QStringLiteral("入金№[ ") + QString::number(num) +
           QStringLiteral(" ]のデータは他のパソコンで変更されています。\r\n\r\n読込み直してから") + what +
           QStringLiteral("してください。");
}

}  // namespace

// ---------------------------------------------------------------- loaded rows

struct LoadedPayments::Texts {
    // table interns into list, so an Entry's text index is a position in list; list is declared
    // first, so it is built before table takes it.
    QStringList list;
    TextTable table{list};
};

LoadedPayments::LoadedPayments() = default;
LoadedPayments::~LoadedPayments() = default;
LoadedPayments::LoadedPayments(LoadedPayments&&) noexcept = default;
LoadedPayments& LoadedPayments::operator=(LoadedPayments&&) noexcept = default;

void LoadedPayments::clear() {
    // Swapping with an empty vector also frees the capacity, which clear() would keep; dropping
    // texts_ frees the interned strings.
    std::vector<Entry>().swap(entries_);
    texts_.reset();
}

LoadedPayments::Entry LoadedPayments::entryOf(qint64 num, const StoredPayment& p) {
    // The text table is made on the first entry; find dereferences texts_ only after finding an
    // entry, and texts_ is reset only together with entries_, so it exists whenever an entry does.
    // remove leaves texts in the table until clear.
    if (!texts_) texts_ = std::make_unique<Texts>();
    Entry e;
    e.num = num;
    e.nkcode = p.nkcode;
    e.ndate = p.ndate;
    // Money is kept as its raw integer so an Entry holds no heap data; find turns it back with
    // fromRaw.
    e.nkin = p.nkin.raw();
    e.kijitu = p.kijitu;
    e.nkname = texts_->table.intern(p.nkname);
    e.n_name = texts_->table.intern(p.n_name);
    e.biko = texts_->table.intern(p.biko);
    return e;
}

namespace {
template <typename V>
auto byNumber(V& v, qint64 num) {
    // Binary search on num: the vector must be sorted by number, which insert keeps and finishLoad
    // restores after appends. The result is the matching entry or the place to insert one.
    return std::lower_bound(v.begin(), v.end(), num, [](const auto& e, qint64 n) { return e.num < n; });
}
}  // namespace

std::optional<StoredPayment> LoadedPayments::find(qint64 num) const {
    const auto it = byNumber(entries_, num);
    // E.g. with entries 3, 7, 9, looking up 8 lands on 9 and fails the equality test.
    if (it == entries_.end() || it->num != num) return std::nullopt;
    StoredPayment p;
    p.nkcode = it->nkcode;
    p.nkname = texts_->list[it->nkname];
    p.ndate = it->ndate;
    p.nkin = Money::fromRaw(it->nkin);
    p.n_name = texts_->list[it->n_name];
    p.kijitu = it->kijitu;
    p.biko = texts_->list[it->biko];
    return p;
}

void LoadedPayments::insert(qint64 num, const StoredPayment& p) {
    const Entry e = entryOf(num, p);
    const auto it = byNumber(entries_, num);
    // An existing number is overwritten in place, so a re-save replaces the old record; a new one
    // goes in at its sorted position.
    if (it != entries_.end() && it->num == num)
        *it = e;
    else
        entries_.insert(it, e);
}

void LoadedPayments::remove(qint64 num) {
    const auto it = byNumber(entries_, num);
    // An absent number is ignored.
    if (it != entries_.end() && it->num == num) entries_.erase(it);
}

// Unsorted and unchecked for duplicates until finishLoad; find, insert and remove rely on sorted
// order and must wait for it.
void LoadedPayments::append(qint64 num, const StoredPayment& p) { entries_.push_back(entryOf(num, p)); }

void LoadedPayments::finishLoad() {
    // stable_sort keeps rows of an equal number in append order, so the loop below keeps the later
    // one; e.g. appends 5a, 2, 5b sort to 2, 5a, 5b and collapse to 2, 5b.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.num < b.num; });
    // A number met twice keeps its last row, as an insert would.
    std::vector<Entry> unique;
    for (const Entry& e : entries_) {
        if (!unique.empty() && unique.back().num == e.num)
            unique.back() = e;
        else
            unique.push_back(e);
    }
    // The deduplicated copy is trimmed to size and swapped in, and the old buffer goes with
    // `unique`.
    unique.shrink_to_fit();
    entries_.swap(unique);
}

// ---------------------------------------------------------------- grid helpers

bool KARA_CHK(const StringGrid& g, int row) {
    // As column 0 is skipped, a row that keeps only its payment number counts as empty.
    for (int c = 1; c < g.ColCount(); ++c)
        if (!g.cell(c, row).isEmpty()) return false;
    return true;
}

int END_GYO(const StringGrid& g) {
    // Scans upward and stops at row 1, so the title row is never reported.
    for (int r = g.RowCount() - 1; r >= 1; --r)
        if (!KARA_CHK(g, r)) return r;
    return 0;
}

void setTitles(StringGrid& g) {
    // Nine titles in ncol order; more titles than ncol::Count would not compile.
    static const char* const titles[ncol::Count] = {"入金№",   "コード",     "顧　　客　　名", "入金日",  "金　額",
                                                    "コード", "入金分類名", "手形期日",       "備　　考"};
    QStringList cells;
    for (const char* t : titles) cells << QString::fromUtf8(t);
    g.setRowCells(0, cells);
}

void HAKUSI(StringGrid& g, int rows) {
    // At least three rows, so titles (0), the total row (1) and one data row (2) always exist.
    g.setRowCount(std::max(rows, 3));
    g.clearAll(1);
    g.setFixedRows(2);
    g.setCurrent(ncol::Code, 2);
}

void SG_INS(StringGrid& g, int row) {
    // Rows below 1 are ignored, so the title row never moves; a row past the end is clamped to
    // RowCount.
    if (row < 1) return;
    g.insertRowAt(std::min(row, g.RowCount()));
}

Money cellMoney(const QString& text) { return Money::fromText(text).value_or(Money()); }

// ---------------------------------------------------------------- customers

std::optional<std::pair<QString, QString>> lookUpCustomer(store::SqlGateway& gw, const QString& code) {
    // The code is trimmed and must be a whole number before any query runs; e.g. "12a" returns
    // nothing without touching the database.
    const auto n = store::strictInt(code.trimmed());
    if (!n) return std::nullopt;
    const int r = gw.SQL_EXE(QStringLiteral("SELECT kcode, kname1 FROM kokyaku WHERE kcode=?"), {*n});
    // Exactly one matching row is required: none, several or an error code all give nothing.
    // SQL_TABLE belongs to the gateway and is cleared on both paths, so a later caller does not
    // see this result.
    if (r != 1) {
        gw.SQL_TABLE.clear();
        return std::nullopt;
    }
    // Both texts are copied out before the table is cleared.
    auto found = std::make_pair(gw.SQL_TABLE.text(0, QStringLiteral("kcode")), gw.SQL_TABLE.text(0, QStringLiteral("kname1")));
    gw.SQL_TABLE.clear();
    return found;
}

bool K_CHECK(PaymentContext& c, const QString& code) {
    StringGrid& g = *c.SG1;
    const int r = g.Row();
    const auto found = lookUpCustomer(*c.gw, code);
    // The code cell keeps the text as typed, not kcode from the database; a miss empties both
    // cells, so an unknown code does not stay behind.
    g.setCell(ncol::Code, r, found ? code : QString());
    g.setCell(ncol::Name, r, found ? found->second : QString());
    return found.has_value();
}

// ---------------------------------------------------------------- saving

bool QTOUROKU(PaymentContext& c) {
    StringGrid& g = *c.SG1;
    const int row = g.Row();
    struct Required {
        int col;
        const char* message;
    };
    static const Required required[] = {
        {ncol::Code, "顧客コードがありません。"},
        {ncol::Name, "顧客名がありません。"},
        {ncol::Date, "入金日付がありません。\r\n\r\n戻ります。"},
        {ncol::Amount, "入金額がありません。\r\n\r\n戻ります。"},
        {ncol::Class, "入金分類名がありません。\r\n\r\n戻ります。"},
    };
    // Cells are checked in the order of `required`; the first empty one stops the save with its
    // message and moves the cursor to that column.
    for (const Required& q : required) {
        if (g.cell(q.col, row).isEmpty()) {
            say(QString::fromUtf8(q.message));
            g.setCol(q.col);
            return false;
        }
    }
    const QString numText = g.cell(ncol::Num, row).trimmed();
    // A filled number cell makes this a re-save of that number; a new row uses 0 until GET_ID_SQL
    // assigns one.
    const bool resave = !numText.isEmpty();
    const qint64 givenNum = resave ? store::strictInt(numText).value_or(-1) : 0;
    if (givenNum < 0) return false;  // the program writes only numbers there
    if (!asked(resave ? QStringLiteral("入金№[ ") + QString::number(givenNum) + QStringLiteral(" ]のデータを再登録します。")
                      : QStringLiteral("新規データを登録します。")))
        return false;

    // Every value is read before anything is written: a code, amount or date that is not
    // one stops the save here.
    StoredPayment v;
    const auto code = store::strictInt(g.cell(ncol::Code, row).trimmed());
    const auto amount = Money::fromText(g.cell(ncol::Amount, row));
    const auto date = parseDate(g.cell(ncol::Date, row));
    const QString dueText = g.cell(ncol::Due, row);
    // An empty due cell is stored as day 0; a filled one must parse like the payment date.
    const auto due = dueText.isEmpty() ? std::optional<qint64>(0) : parseDate(dueText);
    if (!code || !amount || !date || !due) {
        say(kSaveFailed);
        return false;
    }
    v.nkcode = *code;
    // The free texts are made one line before being stored and remembered, so the LoadedPayments
    // record matches what the INSERT writes.
    v.nkname = store::TEXT_ONE_LINE(g.cell(ncol::Name, row));
    v.ndate = *date;
    v.nkin = *amount;
    v.n_name = store::TEXT_ONE_LINE(g.cell(ncol::Class, row));
    v.kijitu = *due;
    v.biko = store::TEXT_ONE_LINE(g.cell(ncol::Note, row));

    store::Database* db = c.gw->database();
    // Without a database the save stops before any lock is taken.
    if (!db) {
        say(kSaveFailed);
        return false;
    }
    // A full disk or a lost share is said once, with the save's own notice.
    const dialogs::FaultScope faults(store::failureCause(db), kNewkinTag);
    // The lock is built from the window's database folder, retry count and pause; the hooks are
    // attached only when the window supplied them.
    store::SaveLock lock(c.databaseFolder, c.lockRetries, c.lockPauseMs);
    if (c.busyCursor) lock.setWaitHook(c.busyCursor);
    if (c.beep) lock.setBeepHook(c.beep);

    enum class Outcome { Saved, Failed, NoNumber, ChangedElsewhere, DeletedElsewhere } outcome = Outcome::Failed;
    qint64 num = givenNum;
    QString cause;
    try {
        // A timed-out lock returns before any transaction exists, with lockHeld still false, so
        // nothing needs rolling back.
        if (lock.take() == store::SaveLock::TakeResult::TimedOut) {
            store::noticeLockTimeout(c.databaseFolder, kNewkinTag);
            return false;
        }
        c.lockHeld = true;
        {
            // The transaction lives in this inner block so its destructor runs before the lock is
            // released below.
            slip::QuietTransaction tx(*db, c.writeWaitMs);
            // The body returns an Outcome instead of showing messages, so no dialog opens while
            // the transaction or the lock is held.
            auto body = [&]() -> Outcome {
                if (!tx.active()) return Outcome::Failed;
                if (resave) {
                    // The row as stored now must still be the row this window loaded or saved.
                    switch (storedState(*db, c, num)) {
                    case Stored::Unreadable: return Outcome::Failed;
                    case Stored::Missing: return Outcome::DeletedElsewhere;
                    case Stored::Changed: return Outcome::ChangedElsewhere;
                    case Stored::AsLoaded: break;
                    }
                    // A re-save replaces the row by delete and insert under the same number in one
                    // transaction, so a failed insert brings the old row back on rollback.
                    if (!db->exec(QStringLiteral("DELETE FROM newkin WHERE num=?"), {num})) return Outcome::Failed;
                } else {
                    // A number is drawn from newkin_bangou only for a new row; a negative answer
                    // means none was had.
                    num = c.gw->GET_ID_SQL(QStringLiteral("newkin_bangou"), true);
                    if (num < 0) return Outcome::NoNumber;
                }
                // Ten values in table order; the second column gets an empty text and the seventh
                // 0, and neither is kept in StoredPayment. The amount is written as Money's text.
                if (!db->exec(QStringLiteral("INSERT INTO newkin VALUES(?,?,?,?,?,?,?,?,?,?)"),
                              {num, QString(), v.nkcode, v.nkname, v.ndate, v.nkin.toString(), qint64(0), v.n_name,
                               v.kijitu, v.biko}))
                    return Outcome::Failed;
                // A failed commit counts as Failed, so the end of the block rolls back.
                return tx.commit() ? Outcome::Saved : Outcome::Failed;
            };
            outcome = body();
            // The cause is read before tx is destroyed, to go with the failure notice.
            cause = tx.failureCause();
        }  // rolled back here unless committed
    } catch (const std::exception&) {
        // An exception anywhere in the try block ends as Failed, and the lock is still released
        // below.
        outcome = Outcome::Failed;
    }
    // The lock goes only after the rollback, so no other PC writes while this one still
    // holds an open write.
    lock.release();
    c.lockHeld = false;

    switch (outcome) {
    case Outcome::Saved:
        // Only a successful save touches the grid and the record: a new row gets its number, and
        // the remembered state becomes the values just written, which the next re-save compares
        // against.
        if (!resave) g.setCell(ncol::Num, row, QString::number(num));
        c.loaded.insert(num, v);
        say(QStringLiteral("登録しました。"));
        return true;
    case Outcome::NoNumber:
        say(QStringLiteral("新規伝票№が取得できませんでした。"));
        return false;
    case Outcome::ChangedElsewhere:
        say(changedElsewhere(num, QStringLiteral("登録")));
        return false;
    case Outcome::DeletedElsewhere:
        say(QStringLiteral("入金№[ ") + QString::number(num) +
            QStringLiteral(" ]のデータは他のパソコンで削除されています。\r\n\r\n登録できませんでした。"));
        return false;
    case Outcome::Failed:
        break;
    }
    // Failed is the one case that falls through; the notice carries the transaction's cause, which
    // stays empty when no transaction finished.
    dialogs::noticesWithCause({kSaveFailed}, cause, kNewkinTag);
    return false;
}

// ---------------------------------------------------------------- deleting

bool deleteCurrentRow(PaymentContext& c) {
    StringGrid& g = *c.SG1;
    const int row = g.Row();
    const auto num = paymentNumber(g, row);
    if (!num) {
        // A number cell holding text that is not a number refuses the delete; only an empty one
        // lets the row be cleared without the database.
        if (!g.cell(ncol::Num, row).trimmed().isEmpty()) return false;
        g.clearRow(row);
        return true;
    }
    if (!asked(QStringLiteral("入金№[ ") + QString::number(*num) + QStringLiteral(" ]のデータを削除します。"))) return false;
    store::Database* db = c.gw->database();
    enum class Outcome { Deleted, Failed, ChangedElsewhere } outcome = Outcome::Failed;
    QString cause;
    // With no database the outcome stays Failed and the failure notice is shown.
    if (db) {
        slip::QuietTransaction tx(*db, c.writeWaitMs);
        auto body = [&]() -> Outcome {
            if (!tx.active()) return Outcome::Failed;
            // Only the payment as this window shows it is deleted: one another PC changed since
            // stays as that PC left it. One deleted there meanwhile is simply gone.
            const Stored state = storedState(*db, c, *num);
            // Missing is not tested: the DELETE then matches no row, the commit still reports
            // Deleted, and the row is cleared here too.
            if (state == Stored::Unreadable) return Outcome::Failed;
            if (state == Stored::Changed) return Outcome::ChangedElsewhere;
            if (!db->exec(QStringLiteral("DELETE FROM newkin WHERE num=?"), {*num})) return Outcome::Failed;
            return tx.commit() ? Outcome::Deleted : Outcome::Failed;
        };
        outcome = body();
        cause = tx.failureCause();
    }  // rolled back here unless committed; the messages come after
    if (outcome == Outcome::ChangedElsewhere) {
        say(changedElsewhere(*num, QStringLiteral("削除")));
        return false;
    }
    if (outcome != Outcome::Deleted) {
        dialogs::noticesWithCause({QStringLiteral("削除できませんでした。")}, cause, kNewkinTag);
        return false;
    }
    // The record and the row go only after a commit, so a failed delete leaves both as they were.
    c.loaded.remove(*num);
    g.clearRow(row);
    return true;
}

// ---------------------------------------------------------------- loading

void QITIRAN(PaymentContext& c, qint64 code, qint64 from, qint64 to, int rows) {
    StringGrid& g = *c.SG1;
    // Subtotal rows added by BUNRUI raise FixedRows above 2; a reload drops back to the title and
    // total rows.
    if (g.FixedRows() > 2) g.setFixedRows(2);
    g.setRowCount(std::max(rows, 3));
    g.clearAll(1);
    // The record is emptied first so that rows of the previous period do not survive into this
    // one.
    c.loaded.clear();

    QString sql = QStringLiteral("SELECT * FROM newkin WHERE ndate>=? AND ndate<=?");
    QVariantList params{from, to};
    // A negative code means all customers; e.g. code 120 adds the nkcode filter and a third
    // parameter.
    if (code >= 0) {
        sql += QStringLiteral(" AND nkcode=?");
        params << code;
    }
    // Rows arrive by date, then number, so the grid is in date order while LoadedPayments must be
    // re-sorted by finishLoad.
    sql += QStringLiteral(" ORDER BY ndate, num");
    Money total;
    // The rows go into the grid a part at a time as they are read: a year of payments is
    // never held whole beside the grid.
    enum { Num, Code, Name, Date, Amount, Class, Due, Note };
    static const QStringList columns{QStringLiteral("num"),    QStringLiteral("nkcode"), QStringLiteral("nkname"),
                                     QStringLiteral("ndate"),  QStringLiteral("nkin"),   QStringLiteral("n_name"),
                                     QStringLiteral("kijitu"), QStringLiteral("biko")};
    constexpr int kPart = 1024;
    QList<QStringList> part;
    // Data starts at row 2, below the titles and the total; e.g. 2500 rows go in as parts of 1024,
    // 1024 and 452 at rows 2, 1026 and 2050.
    int next = 2;
    auto flush = [&] {
        const int n = int(part.size());
        if (n > 0) g.replaceRows(next, std::move(part));
        next += n;
        // The moved-from list is replaced by a fresh one before the next rows are appended.
        part = QList<QStringList>();
    };
    const int r = c.gw->SQL_EXE_ROWS(sql, params, columns, [&](const QStringList& f) {
        StoredPayment sp;
        sp.nkcode = store::strictInt(f[Code]).value_or(0);
        sp.nkname = f[Name];
        sp.ndate = store::strictInt(f[Date]).value_or(0);
        sp.nkin = Money::fromText(f[Amount]).value_or(Money());
        sp.n_name = f[Class];
        sp.kijitu = store::strictInt(f[Due]).value_or(0);
        sp.biko = f[Note];
        // The grid shows dates as text and the hidden column empty, while the number, code and
        // amount keep the stored text as read.
        part.append({f[Num], f[Code], sp.nkname, dateText(sp.ndate), f[Amount], QString(), sp.n_name,
                     dateText(sp.kijitu), sp.biko});
        // Each non-empty amount is added; one that does not parse adds Money().
        if (!f[Amount].isEmpty()) total += cellMoney(f[Amount]);
        // Only rows whose number parses are remembered.
        if (const auto number = store::strictInt(f[Num])) c.loaded.append(*number, sp);
        if (part.size() == kPart) flush();
        return true;
    });
    // The last, short part is written, and the record is sorted by number once.
    flush();
    c.loaded.finishLoad();
    if (r == 255) {
        // A failed read leaves the grid empty with a total of 0.
        g.setRowCount(std::max(rows, 3));
        g.clearAll(1);
        c.loaded.clear();
        total = Money();
    }
    // The total row is row 1: caption in the class column, the sum in the amount column.
    g.setCell(ncol::Class, 1, kTotalCaption);
    g.setCell(ncol::Amount, 1, total.toString());
    g.setCurrent(ncol::Code, 2);
}

// ---------------------------------------------------------------- subtotals and sort

void BUNRUI(StringGrid& g) {
    // Classes are matched by exact text and kept in order of first appearance; a sum is held as
    // text and reparsed on each addition, e.g. 100 and 250 under one class give the Money text of
    // 350.
    QList<std::pair<QString, QString>> sums;  // class, sum text
    // Every row from 2 down with a class is summed; rows without one are skipped.
    for (int r = 2; r < g.RowCount(); ++r) {
        const QString cls = g.cell(ncol::Class, r);
        if (cls.isEmpty()) continue;
        const QString amount = g.cell(ncol::Amount, r);
        auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& p) { return p.first == cls; });
        if (it == sums.end())
            sums.append({cls, amount});
        else
            it->second = (cellMoney(it->second) + cellMoney(amount)).toString();
    }
    // Each subtotal is inserted from row 2 on, pushing the data down, and raises FixedRows by one
    // so subtotals stay fixed above the data; a class whose sum text is empty gets no row.
    int at = 2;
    for (const auto& [cls, sum] : sums) {
        if (cls.isEmpty() || sum.isEmpty()) continue;
        SG_INS(g, at);
        g.setCell(ncol::Class, at, cls);
        g.setCell(ncol::Amount, at, sum);
        g.setFixedRows(g.FixedRows() + 1);
        ++at;
    }
    // The cursor goes to the first data row below the subtotals.
    g.setCurrent(ncol::Code, g.FixedRows());
}

void SortBUNRI(int col, StringGrid& g) {
    // pad left-fills with '0' to a width; the class is measured in CP932 bytes, so full- and
    // half-width texts pad alike, the date and number in characters.
    auto pad = [](const QString& s, int width, bool bytes) {
        const int len = bytes ? cp932::byteLength(s) : int(s.size());
        return QString(std::max(0, width - len), QLatin1Char('0')) + s;
    };
    struct Entry {
        QString key;
        int row;
    };
    QList<Entry> entries;
    std::vector<int> emptied;
    const int first = g.FixedRows();
    for (int r = first; r < g.RowCount(); ++r) {
        if (KARA_CHK(g, r)) {
            // Emptied rows between data rows go after the sorted ones.
            emptied.push_back(r);
            continue;
        }
        // Key order: class, the chosen column unpadded, date, number; e.g. number 12 becomes
        // "0000012" and sorts before "0000103".
        const QString key = pad(g.cell(ncol::Class, r), 50, true) + g.cell(col, r) + pad(g.cell(ncol::Date, r), 7, false) +
                            pad(g.cell(ncol::Num, r), 7, false);
        entries.append({key, r});
    }
    // Keys are compared with a Japanese collator that ignores case; stable_sort keeps rows with
    // equal keys in their current order.
    QCollator coll{QLocale(QLocale::Japanese, QLocale::Japan)};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return coll.compare(a.key, b.key) < 0; });
    // The rows move as they are; none is copied.
    std::vector<int> order;
    // order names the source row for each position from `first` on: sorted rows, then the emptied
    // ones.
    order.reserve(std::size_t(g.RowCount() - first));
    for (const Entry& e : entries) order.push_back(e.row);
    order.insert(order.end(), emptied.begin(), emptied.end());
    g.permuteRows(first, order);
    // Rows past the sorted ones are cleared, which also wipes a number left in a row KARA_CHK
    // counted as empty.
    for (int r = first + int(entries.size()); r < g.RowCount(); ++r) g.clearRow(r);
}

// ---------------------------------------------------------------- search and copy

QString searchFold(const QString& text) { return ZEN_to_HANKAKU(text).remove(QLatin1Char(' ')); }

std::optional<QPoint> findInGrid(const StringGrid& g, const QString& text, int fromRow, int fromCol) {
    const QString needle = searchFold(text);
    // Both the raw text and its folded form must be non-empty; e.g. a search for blanks alone
    // folds to nothing and finds nothing.
    if (text.isEmpty() || needle.isEmpty()) return std::nullopt;
    for (int r = std::max(fromRow, 1); r < g.RowCount(); ++r) {
        // Column 0 and row 0 are never searched.
        for (int col = (r == fromRow ? std::max(fromCol, 1) : 1); col < ncol::Count; ++col) {
            const QString& cell = g.cell(col, r);
            // Each cell is folded the same way as the needle before the substring test.
            if (!cell.isEmpty() && searchFold(cell).contains(needle)) return QPoint(col, r);
        }
    }
    return std::nullopt;
}

bool copyFromAbove(StringGrid& g) {
    const int row = g.Row();
    const int col = g.Col();
    // Refused on the first data row also below subtotal rows: a subtotal is no payment.
    if (row <= std::max(2, g.FixedRows()) || g.cell(col, row - 1).isEmpty()) return false;
    // Overwriting a filled cell needs a yes; an empty cell is filled at once.
    if (!g.cell(col, row).isEmpty() && !asked(QStringLiteral("現在の項目を上書きしますか？"))) return false;
    // Code and name move as a pair, so a row never gets one customer's code with another's name.
    if (col == ncol::Code || col == ncol::Name) {
        g.setCell(ncol::Code, row, g.cell(ncol::Code, row - 1));
        g.setCell(ncol::Name, row, g.cell(ncol::Name, row - 1));
    } else {
        g.setCell(col, row, g.cell(col, row - 1));
    }
    return true;
}

}  // namespace receivables
