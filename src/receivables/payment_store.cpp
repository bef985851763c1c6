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
#include "slip/slip_data.h"
#include "store/gateway.h"
#include "store/save_lock.h"

namespace receivables {

namespace {

void say(const QString& m) { dialogs::notice(m, kNewkinTag); }
bool asked(const QString& m) { return dialogs::ask(m, kNewkinTag); }

const QString kSaveFailed = QStringLiteral("登録できませんでした。");

// "yyyy/MM/dd" as a day number.
std::optional<qint64> parseDate(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid()) return std::nullopt;
    return daynum::fromDate(d);
}

QString dateText(qint64 day) { return day > 0 ? daynum::toDate(day).toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

std::optional<qint64> paymentNumber(const StringGrid& g, int row) {
    const QString t = g.cell(ncol::Num, row).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return store::strictInt(t);
}

// Column positions of a newkin result, looked up once per result.
struct NewkinColumns {
    int num, nkcode, nkname, ndate, nkin, n_name, kijitu, biko;
    explicit NewkinColumns(const store::SqlTable& t)
        : num(t.columnIndex(QStringLiteral("num"))), nkcode(t.columnIndex(QStringLiteral("nkcode"))),
          nkname(t.columnIndex(QStringLiteral("nkname"))), ndate(t.columnIndex(QStringLiteral("ndate"))),
          nkin(t.columnIndex(QStringLiteral("nkin"))), n_name(t.columnIndex(QStringLiteral("n_name"))),
          kijitu(t.columnIndex(QStringLiteral("kijitu"))), biko(t.columnIndex(QStringLiteral("biko"))) {}
};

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
Stored storedState(store::Database& db, const PaymentContext& c, qint64 num) {
    store::SqlTable t;
    if (!db.query(QStringLiteral("SELECT * FROM newkin WHERE num=?"), t, {num})) return Stored::Unreadable;
    if (t.RowCount() == 0) return Stored::Missing;
    const auto before = c.loaded.constFind(num);
    if (before != c.loaded.constEnd() && storedFrom(t, NewkinColumns(t), 0) != *before) return Stored::Changed;
    return Stored::AsLoaded;
}

// The refusal of a re-save (`what` 登録) or a delete (削除) of a payment another PC changed.
QString changedElsewhere(qint64 num, const QString& what) {
    return QStringLiteral("入金№[ ") + QString::number(num) +
           QStringLiteral(" ]のデータは他のパソコンで変更されています。\r\n\r\n読込み直してから") + what +
           QStringLiteral("してください。");
}

}  // namespace

// ---------------------------------------------------------------- grid helpers

bool KARA_CHK(const StringGrid& g, int row) {
    for (int c = 1; c < g.ColCount(); ++c)
        if (!g.cell(c, row).isEmpty()) return false;
    return true;
}

int END_GYO(const StringGrid& g) {
    for (int r = g.RowCount() - 1; r >= 1; --r)
        if (!KARA_CHK(g, r)) return r;
    return 0;
}

void setTitles(StringGrid& g) {
    static const char* const titles[ncol::Count] = {"入金№",   "コード",     "顧　　客　　名", "入金日",  "金　額",
                                                    "コード", "入金分類名", "手形期日",       "備　　考"};
    QStringList cells;
    for (const char* t : titles) cells << QString::fromUtf8(t);
    g.setRowCells(0, cells);
}

void HAKUSI(StringGrid& g, int rows) {
    g.setRowCount(std::max(rows, 3));
    g.clearAll(1);
    g.setFixedRows(2);
    g.setCurrent(ncol::Code, 2);
}

void SG_INS(StringGrid& g, int row) {
    if (row < 1) return;
    g.insertRowAt(std::min(row, g.RowCount()));
}

Money cellMoney(const QString& text) { return Money::fromText(text).value_or(Money()); }

// ---------------------------------------------------------------- customers

std::optional<std::pair<QString, QString>> lookUpCustomer(store::SqlGateway& gw, const QString& code) {
    const auto n = store::strictInt(code.trimmed());
    if (!n) return std::nullopt;
    const int r = gw.SQL_EXE(QStringLiteral("SELECT kcode, kname1 FROM kokyaku WHERE kcode=?"), {*n});
    if (r != 1) {
        gw.SQL_TABLE.clear();
        return std::nullopt;
    }
    auto found = std::make_pair(gw.SQL_TABLE.text(0, QStringLiteral("kcode")), gw.SQL_TABLE.text(0, QStringLiteral("kname1")));
    gw.SQL_TABLE.clear();
    return found;
}

bool K_CHECK(PaymentContext& c, const QString& code) {
    StringGrid& g = *c.SG1;
    const int r = g.Row();
    const auto found = lookUpCustomer(*c.gw, code);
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
    for (const Required& q : required) {
        if (g.cell(q.col, row).isEmpty()) {
            say(QString::fromUtf8(q.message));
            g.setCol(q.col);
            return false;
        }
    }
    const QString numText = g.cell(ncol::Num, row).trimmed();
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
    const auto due = dueText.isEmpty() ? std::optional<qint64>(0) : parseDate(dueText);
    if (!code || !amount || !date || !due) {
        say(kSaveFailed);
        return false;
    }
    v.nkcode = *code;
    v.nkname = store::TEXT_ONE_LINE(g.cell(ncol::Name, row));
    v.ndate = *date;
    v.nkin = *amount;
    v.n_name = store::TEXT_ONE_LINE(g.cell(ncol::Class, row));
    v.kijitu = *due;
    v.biko = store::TEXT_ONE_LINE(g.cell(ncol::Note, row));

    store::Database* db = c.gw->database();
    if (!db) {
        say(kSaveFailed);
        return false;
    }
    // A full disk or a lost share is said once, with the save's own notice.
    const dialogs::FaultScope faults(store::failureCause(db), kNewkinTag);
    store::SaveLock lock(c.databaseFolder, c.lockRetries, c.lockPauseMs);
    if (c.busyCursor) lock.setWaitHook(c.busyCursor);
    if (c.beep) lock.setBeepHook(c.beep);

    enum class Outcome { Saved, Failed, NoNumber, ChangedElsewhere, DeletedElsewhere } outcome = Outcome::Failed;
    qint64 num = givenNum;
    try {
        if (lock.take() == store::SaveLock::TakeResult::TimedOut) {
            store::noticeLockTimeout(c.databaseFolder, kNewkinTag);
            return false;
        }
        c.lockHeld = true;
        {
            slip::QuietTransaction tx(*db);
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
                    if (!db->exec(QStringLiteral("DELETE FROM newkin WHERE num=?"), {num})) return Outcome::Failed;
                } else {
                    num = c.gw->GET_ID_SQL(QStringLiteral("newkin_bangou"), true);
                    if (num < 0) return Outcome::NoNumber;
                }
                if (!db->exec(QStringLiteral("INSERT INTO newkin VALUES(?,?,?,?,?,?,?,?,?,?)"),
                              {num, QString(), v.nkcode, v.nkname, v.ndate, v.nkin.toString(), qint64(0), v.n_name,
                               v.kijitu, v.biko}))
                    return Outcome::Failed;
                return tx.commit() ? Outcome::Saved : Outcome::Failed;
            };
            outcome = body();
        }  // rolled back here unless committed
    } catch (const std::exception&) {
        outcome = Outcome::Failed;
    }
    // The lock goes only after the rollback, so no other PC writes while this one still
    // holds an open write.
    lock.release();
    c.lockHeld = false;

    switch (outcome) {
    case Outcome::Saved:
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
    say(kSaveFailed);
    return false;
}

// ---------------------------------------------------------------- deleting

bool deleteCurrentRow(PaymentContext& c) {
    StringGrid& g = *c.SG1;
    const int row = g.Row();
    const auto num = paymentNumber(g, row);
    if (!num) {
        if (!g.cell(ncol::Num, row).trimmed().isEmpty()) return false;
        g.clearRow(row);
        return true;
    }
    if (!asked(QStringLiteral("入金№[ ") + QString::number(*num) + QStringLiteral(" ]のデータを削除します。"))) return false;
    store::Database* db = c.gw->database();
    enum class Outcome { Deleted, Failed, ChangedElsewhere } outcome = Outcome::Failed;
    if (db) {
        slip::QuietTransaction tx(*db);
        auto body = [&]() -> Outcome {
            if (!tx.active()) return Outcome::Failed;
            // Only the payment as this window shows it is deleted: one another PC changed since
            // stays as that PC left it. One deleted there meanwhile is simply gone.
            const Stored state = storedState(*db, c, *num);
            if (state == Stored::Unreadable) return Outcome::Failed;
            if (state == Stored::Changed) return Outcome::ChangedElsewhere;
            if (!db->exec(QStringLiteral("DELETE FROM newkin WHERE num=?"), {*num})) return Outcome::Failed;
            return tx.commit() ? Outcome::Deleted : Outcome::Failed;
        };
        outcome = body();
    }  // rolled back here unless committed; the messages come after
    if (outcome == Outcome::ChangedElsewhere) {
        say(changedElsewhere(*num, QStringLiteral("削除")));
        return false;
    }
    if (outcome != Outcome::Deleted) {
        say(QStringLiteral("削除できませんでした。"));
        return false;
    }
    c.loaded.remove(*num);
    g.clearRow(row);
    return true;
}

// ---------------------------------------------------------------- loading

void QITIRAN(PaymentContext& c, qint64 code, qint64 from, qint64 to, int rows) {
    StringGrid& g = *c.SG1;
    if (g.FixedRows() > 2) g.setFixedRows(2);
    g.setRowCount(std::max(rows, 3));
    g.clearAll(1);
    c.loaded.clear();

    QString sql = QStringLiteral("SELECT * FROM newkin WHERE ndate>=? AND ndate<=?");
    QVariantList params{from, to};
    if (code >= 0) {
        sql += QStringLiteral(" AND nkcode=?");
        params << code;
    }
    sql += QStringLiteral(" ORDER BY ndate, num");
    Money total;
    if (c.gw->SQL_EXE(sql, params) == 1) {
        const store::SqlTable t = std::move(c.gw->SQL_TABLE);
        c.gw->SQL_TABLE.clear();
        const int n = t.RowCount();
        if (2 + n > g.RowCount()) g.setRowCount(2 + n);
        const NewkinColumns col(t);
        for (int i = 0; i < n; ++i) {
            const StoredPayment sp = storedFrom(t, col, i);
            const QString num = t.text(i, col.num);
            const QString kin = t.text(i, col.nkin);
            g.setRowCells(2 + i, {num, t.text(i, col.nkcode), sp.nkname, dateText(sp.ndate), kin, QString(), sp.n_name,
                                  dateText(sp.kijitu), sp.biko});
            if (!kin.isEmpty()) total += cellMoney(kin);
            if (const auto number = store::strictInt(num)) c.loaded.insert(*number, sp);
        }
    } else {
        c.gw->SQL_TABLE.clear();
    }
    g.setCell(ncol::Class, 1, kTotalCaption);
    g.setCell(ncol::Amount, 1, total.toString());
    g.setCurrent(ncol::Code, 2);
}

// ---------------------------------------------------------------- subtotals and sort

void BUNRUI(StringGrid& g) {
    QList<std::pair<QString, QString>> sums;  // class, sum text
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
    int at = 2;
    for (const auto& [cls, sum] : sums) {
        if (cls.isEmpty() || sum.isEmpty()) continue;
        SG_INS(g, at);
        g.setCell(ncol::Class, at, cls);
        g.setCell(ncol::Amount, at, sum);
        g.setFixedRows(g.FixedRows() + 1);
        ++at;
    }
    g.setCurrent(ncol::Code, g.FixedRows());
}

void SortBUNRI(int col, StringGrid& g) {
    auto pad = [](const QString& s, int width, bool bytes) {
        const int len = bytes ? cp932::byteLength(s) : int(s.size());
        return QString(std::max(0, width - len), QLatin1Char('0')) + s;
    };
    struct Entry {
        QString key;
        QStringList cells;
    };
    QList<Entry> entries;
    const int first = g.FixedRows();
    for (int r = first; r < g.RowCount(); ++r) {
        if (KARA_CHK(g, r)) {
            // Emptied rows between data rows go after the sorted ones.
            continue;
        }
        const QString key = pad(g.cell(ncol::Class, r), 50, true) + g.cell(col, r) + pad(g.cell(ncol::Date, r), 7, false) +
                            pad(g.cell(ncol::Num, r), 7, false);
        entries.append({key, g.rowCells(r)});
    }
    QCollator coll{QLocale(QLocale::Japanese, QLocale::Japan)};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return coll.compare(a.key, b.key) < 0; });
    int r = first;
    for (const Entry& e : entries) g.setRowCells(r++, e.cells);
    for (; r < g.RowCount(); ++r) g.clearRow(r);
}

// ---------------------------------------------------------------- search and copy

QString searchFold(const QString& text) { return ZEN_to_HANKAKU(text).remove(QLatin1Char(' ')); }

std::optional<QPoint> findInGrid(const StringGrid& g, const QString& text, int fromRow, int fromCol) {
    const QString needle = searchFold(text);
    if (text.isEmpty() || needle.isEmpty()) return std::nullopt;
    for (int r = std::max(fromRow, 1); r < g.RowCount(); ++r) {
        for (int col = (r == fromRow ? std::max(fromCol, 1) : 1); col < ncol::Count; ++col) {
            const QString& cell = g.cell(col, r);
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
    if (!g.cell(col, row).isEmpty() && !asked(QStringLiteral("現在の項目を上書きしますか？"))) return false;
    if (col == ncol::Code || col == ncol::Name) {
        g.setCell(ncol::Code, row, g.cell(ncol::Code, row - 1));
        g.setCell(ncol::Name, row, g.cell(ncol::Name, row - 1));
    } else {
        g.setCell(col, row, g.cell(col, row - 1));
    }
    return true;
}

}  // namespace receivables
