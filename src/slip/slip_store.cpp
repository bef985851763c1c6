#include "slip/slip_store.h"

#include <QDate>
#include <exception>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/kana.h"
#include "platform/string_grid.h"
#include "slip/customer_store.h"
#include "slip/slip_nav.h"
#include "store/save_lock.h"
#include "store/schema.h"

namespace slip {

namespace {

void say(const QString& m) { dialogs::notice(m); }

const QString kNoMore = QStringLiteral("これ以上有りません。");
const QString kNoNewNumber = QStringLiteral("新規伝票№が取得できませんでした。");
const QString kSaveFailed = QStringLiteral("登録エラー(R202)");

// The steps inside the save's transaction run silently; what the gateway and the step would
// have said is shown only after the rollback and the release of the save lock, so that no
// message box keeps the database or the lock from other installations.
struct TxFailure {
    QString gatewayNotice;  // "SQL Error(001)" / "SQL Error(002)", or empty
    QString stepMessage;
    QString cause;  // why the begin or commit failed, said after the messages; or empty
};

class SilentSteps {
public:
    explicit SilentSteps(store::Database& db) : db_(db) {}
    bool exec(const QString& sql, const QVariantList& params, const QString& failure) {
        if (db_.exec(sql, params)) return true;
        fail_ = TxFailure{QStringLiteral("SQL Error(002)"), failure, QString()};
        return false;
    }
    bool query(const QString& sql, const QVariantList& params, store::SqlTable& out, const QString& failure) {
        if (db_.query(sql, out, params)) return true;
        fail_ = TxFailure{QStringLiteral("SQL Error(001)"), failure, QString()};
        return false;
    }
    void failWith(const QString& failure) { fail_ = TxFailure{QString(), failure, QString()}; }
    // BEGIN or COMMIT failed: the gateway's notice alone, and what kept the transaction from
    // beginning or ending (another installation's write that outlasted the wait, say).
    void failStatement(const QuietTransaction& tx) {
        fail_ = TxFailure{QStringLiteral("SQL Error(002)"), QString(), tx.failureCause()};
    }
    const TxFailure& failure() const { return fail_; }

private:
    store::Database& db_;
    TxFailure fail_;
};

// Text values keep the one-line form the stored slips always had.
QVariant textValue(const QString& s) { return store::TEXT_ONE_LINE(s); }
QVariant moneyValue(const Money& m) { return m.toString(); }

QVariantList headerValues(const SlipData& d, qint64 num, qint64 kcode) {
    return {num,
            QString(),
            d.DTP1,
            QString(),
            d.ComboBox1,
            d.zeisyori(),
            moneyValue(d.SUM_ZEINUKI),
            moneyValue(d.SUM_KAZEI),
            moneyValue(d.SUM_ZEI),
            moneyValue(d.SUM_ZEINUKI + d.SUM_ZEI),
            moneyValue(d.SUM_GENKA),
            kcode,
            textValue(d.NAME1),
            textValue(d.NAME2),
            textValue(d.YUBIN),
            textValue(d.ADD1),
            textValue(d.ADD2),
            textValue(d.KEISYOU),
            textValue(d.KTANTO),
            textValue(d.Tel),
            textValue(d.FAX),
            textValue(d.FURI),
            textValue(d.Tanto),
            d.ikkatu() ? QStringLiteral("true") : QString(),
            textValue(d.OLD_NUM),
            textValue(d.mailValue())};
}

QString placeholders(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

const QString kInsertSeq1 = QStringLiteral("INSERT INTO seq1 VALUES(") + placeholders(26) + QStringLiteral(")");
const QString kInsertSeq2 = QStringLiteral("INSERT INTO seq2 VALUES(") + placeholders(17) + QStringLiteral(")");

// The number texts the program fills in: whole numbers only.
std::optional<qint64> wholeNumber(const QString& text) { return store::strictInt(text.trimmed()); }

// Stored numbers that load as an empty cell when they are "0".
bool zeroLoadsEmpty(int col) { return col == 5 || col == 7 || col == 8 || col == 9 || col == 10; }

const char* const kLineColumns[12] = {nullptr, "rui",  "hinmei", "hikazei", "sunpou", "skazu",
                                      "tani",  "tanka", "gentan", "skin",    "genka",  "ritu"};

}  // namespace

// ---------------------------------------------------------------- numbering, fiscal year

qint64 nextSlipNumber(store::SqlGateway& gw) { return gw.GET_ID_SQL(QStringLiteral("seq_bangou"), false); }

namespace {
std::optional<qint64> readKaisiDate(store::SqlGateway& gw) {
    store::Database* db = gw.database();
    store::SqlTable t;
    if (!db || !db->query(QStringLiteral("SELECT MAX(date) AS date FROM kaisi_date"), t) || t.RowCount() == 0)
        return std::nullopt;
    return store::strictInt(t.text(0, QStringLiteral("date")));
}
}  // namespace

bool GET_KAISI_DATE(const SlipContext& c) {
    const auto v = readKaisiDate(c.g());
    if (!v) {
        say(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n「設定」の会計年度設定を確認してください。"));
        return false;
    }
    c.d().KAISI_DATE = *v;
    return true;
}

qint64 GET_KAISI_DATE_PUBLIC(store::SqlGateway& gw) { return readKaisiDate(gw).value_or(0); }

qint64 CALL_KAISI_DATE(store::SqlGateway& gw) {
    store::Counters counters;
    if (!store::SET_READ(gw, counters)) return 0;
    return counters.KAISI_DATE;
}

std::optional<qint64> periodStart(qint64 kaisiDate, const QString& simebi) {
    const QString s = simebi.trimmed();
    if (s.isEmpty() || s == QLatin1String("31")) return kaisiDate;
    const auto day = store::strictInt(s);
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    if (*day == 31) return kaisiDate;
    const QDate before = daynum::toDate(kaisiDate).addMonths(-1);
    const int d = int(std::min<qint64>(*day, before.daysInMonth()));
    return daynum::fromDate(QDate(before.year(), before.month(), d));
}

// ---------------------------------------------------------------- saving

bool SpeedButton5Click(SlipContext& c) {
    SlipData& d = c.d();
    if (d.NAME1.isEmpty()) {
        say(QStringLiteral("顧客名が未入力です。"));
        return false;
    }
    if (d.KCODE.isEmpty()) {
        if (d.ikkatu()) {
            if (!dialogs::ask(QStringLiteral("『 諸口 』に登録しますか？\r\n\r\n『 諸口 』の場合『 課税方法 』は『 伝票毎課税 』です。"
                                             "\r\n\r\n変更して登録しますか？")))
                return false;
            d.IKKATU = 0;
            runKeisan(c);
        }
        d.KCODE = kSundryCode;
        c.refresh();
        if (c.g().SQL_EXE(QStringLiteral("SELECT kcode FROM kokyaku WHERE kcode=?"), {qint64(999)}) != 1) {
            c.g().SQL_TABLE.clear();
            say(QStringLiteral("『 諸口 』が見つかりませんでした。"));
            return false;
        }
        c.g().SQL_TABLE.clear();
    }
    if (!QTOUROKU(c, d.Bangou)) return false;
    d.EDIT_FLG = false;
    if (c.hooks.closeSalesList) c.hooks.closeSalesList();
    c.refresh();
    return true;
}

namespace {

const QString kStoredHeader = QStringLiteral("SELECT * FROM seq1 WHERE num=?");
const QString kStoredLines = QStringLiteral("SELECT * FROM seq2 WHERE num=? ORDER BY gyo, id");
const QString kChangedElsewhere = QStringLiteral("この伝票は、他のユーザーにより変更されています。");
const QString kDeletedElsewhere = QStringLiteral("この伝票は削除されています。");
const QString kNumberChanged = QStringLiteral("伝票№エラー\r\n\r\n戻ります。");
const QString kToNewNumber = QStringLiteral("表示データを新規請求№に変換移行します。");

// Rows equal column by column; the line ids are left out, as every save numbers its lines anew
// (a slip saved again unchanged by someone else is still the slip that was read).
bool sameRows(const store::SqlTable& a, const store::SqlTable& b) {
    if (a.RowCount() != b.RowCount()) return false;
    if (a.RowCount() == 0) return true;  // a query without rows may keep no column names
    if (a.columns() != b.columns()) return false;
    const int id = a.columnIndex(QStringLiteral("id"));
    for (int r = 0; r < a.RowCount(); ++r) {
        for (int col = 0; col < a.ColCount(); ++col) {
            if (col == id) continue;
            const QVariant x = a.value(r, col);
            const QVariant y = b.value(r, col);
            if (x.isValid() != y.isValid() || (x.isValid() && x != y)) return false;
        }
    }
    return true;
}

enum class Stored { AsRead, Changed, Deleted, Unreadable };

// Reads the slip's rows as they are now (inside the caller's transaction) into `now` and
// compares them with what the window last read or wrote. A new slip expects nothing stored.
Stored storedState(SilentSteps& steps, const SlipData& d, qint64 num, StoredRows& now, const QString& failure) {
    now = StoredRows();
    now.num = num;
    now.linesRead = true;
    if (!steps.query(kStoredHeader, {num}, now.header, failure) || !steps.query(kStoredLines, {num}, now.lines, failure))
        return Stored::Unreadable;
    if (d.SINKI_FLG)
        return now.header.RowCount() == 0 && now.lines.RowCount() == 0 ? Stored::AsRead : Stored::Changed;
    if (now.header.RowCount() == 0) return Stored::Deleted;
    const StoredRows& then = d.STORED;
    // A slip on screen whose stored rows were never read cannot be vouched for.
    if (then.num != num || !then.linesRead) return Stored::Changed;
    return sameRows(then.header, now.header) && sameRows(then.lines, now.lines) ? Stored::AsRead : Stored::Changed;
}

// How a new slip takes its number.
enum class NumberRule {
    AsShown,  // the number on screen, or a refusal that shows the number it must take instead
    AnyNew,   // whatever number the counter gives (the user asked for a new number)
};

enum class SaveOutcome { Saved, Failed, NumberChanged, ChangedElsewhere, DeletedElsewhere, NotSaved };

SaveOutcome saveSlip(SlipContext& c, qint64 given, NumberRule rule);

}  // namespace

bool QTOUROKU(SlipContext& c, const QString& number) {
    SlipData& d = c.d();
    const auto kcode = wholeNumber(d.KCODE);
    if (d.KCODE.isEmpty() || !kcode) {
        say(QStringLiteral("顧客コードがありません。"));
        return false;
    }
    if (number.trimmed().startsWith(QLatin1Char('-'))) return false;
    const auto given = wholeNumber(number);
    if (!given || *given < 1) {
        say(QStringLiteral("請求№ががありません。\r\n\r\n先に請求№の新規登録を行ってください。"));
        return false;
    }
    if (!d.SG1) return false;
    // Nobody watches the numbers of a batch conversion: its slips take the counter's number.
    const SaveOutcome outcome = saveSlip(c, *given, d.HENKAN_MODE ? NumberRule::AnyNew : NumberRule::AsShown);
    if (outcome != SaveOutcome::ChangedElsewhere && outcome != SaveOutcome::DeletedElsewhere)
        return outcome == SaveOutcome::Saved;
    // Another installation changed or deleted the slip since it was read: nothing was written.
    // The slip on screen can still be kept, under a number of its own.
    say(outcome == SaveOutcome::DeletedElsewhere ? kDeletedElsewhere : kChangedElsewhere);
    if (!dialogs::ask(kToNewNumber)) return false;
    const qint64 next = nextSlipNumber(c.g());
    if (next < 0) {
        say(kNoNewNumber);
        return false;
    }
    d.Bangou = QString::number(next);
    d.OLD_NUM.clear();
    d.SINKI_FLG = true;
    c.refresh();
    return saveSlip(c, next, NumberRule::AnyNew) == SaveOutcome::Saved;
}

namespace {

SaveOutcome saveSlip(SlipContext& c, qint64 given, NumberRule rule) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    // A full disk or a lost share is said once, with the gateway's and the save's own notices.
    const dialogs::FaultScope faults(store::failureCause(gw.database()));
    const qint64 kcode = wholeNumber(d.KCODE).value_or(0);

    runKeisan(c);
    if (!GET_KAISI_DATE(c)) {
        say(QStringLiteral("開始日付を取得できませんでした。\r\n\r\n登録ができません。"));
        return SaveOutcome::NotSaved;
    }
    const auto start = periodStart(d.KAISI_DATE, d.SIMEBI);
    if (!start) {
        // A closing day that names no day leaves no limit to test against: nothing is saved.
        c.beep();
        say(QStringLiteral("締め日 [ ") + d.SIMEBI + QStringLiteral(" ] が正しくありません。\r\n\r\n登録ができません。"));
        return SaveOutcome::NotSaved;
    }
    if (!d.HENKAN_MODE && d.DTP1 < *start) {
        c.beep();
        say(QStringLiteral("今期より前のデータは登録できません。"));
        return SaveOutcome::NotSaved;
    }
    d.FURI = ZEN_to_HANKAKU(d.FURI);
    c.refresh();

    store::Database* db = gw.database();
    if (!db) {
        say(QStringLiteral("登録エラー(202)"));
        return SaveOutcome::Failed;
    }

    store::SaveLock lock(c.databaseFolder, c.lockRetries, c.lockPauseMs);
    if (c.hooks.busyCursor) lock.setWaitHook(c.hooks.busyCursor);
    if (c.hooks.beep) lock.setBeepHook(c.hooks.beep);
    auto releaseLock = [&]() {
        lock.release();
        d.BUSY_HELD = false;
    };

    try {
        if (lock.take() == store::SaveLock::TakeResult::TimedOut) {
            store::noticeLockTimeout(c.databaseFolder);
            return SaveOutcome::NotSaved;
        }
        d.BUSY_HELD = true;

        SaveOutcome outcome = SaveOutcome::Failed;
        SilentSteps steps(*db);
        qint64 num = given;
        StoredRows written;
        {
            QuietTransaction tx(*db, c.writeWaitMs);
            auto body = [&]() -> SaveOutcome {
                if (!tx.active()) {
                    steps.failStatement(tx);
                    return SaveOutcome::Failed;
                }
                store::SqlTable t;
                if (d.SINKI_FLG) {
                    // A new slip's number comes only from the counter, taken here under the
                    // database's write lock: a number once given out (kept, deleted or
                    // cleared) is never given again, and two saves never take the same one.
                    const QString noNumber = QStringLiteral("新規伝票№を取得できませんでした。(C500)");
                    bool reservedBefore = false;
                    if (d.RESERVED_NUM > 0 && d.RESERVED_NUM == given) {
                        if (!steps.query(QStringLiteral("SELECT num FROM seq1 WHERE num=?"), {given}, t, noNumber))
                            return SaveOutcome::Failed;
                        reservedBefore = t.RowCount() == 0;
                    }
                    if (!reservedBefore) {
                        if (!steps.query(QStringLiteral("SELECT (SELECT MAX(id) FROM seq_bangou) AS next, "
                                                        "(SELECT MAX(num) FROM seq1) AS high"),
                                         {}, t, noNumber))
                            return SaveOutcome::Failed;
                        const auto next = store::strictInt(t.text(0, QStringLiteral("next")));
                        if (!next) {
                            steps.failWith(QStringLiteral("登録できませんでした。(005)"));
                            return SaveOutcome::Failed;
                        }
                        // Slips stored past the counter (by an import, say) are stepped over.
                        const qint64 high = store::strictInt(t.text(0, QStringLiteral("high"))).value_or(0);
                        num = std::max(*next, high + 1);
                        if (!steps.exec(QStringLiteral("INSERT INTO seq_bangou VALUES(?, 'dummy')"), {num + 1},
                                        QStringLiteral("登録できませんでした。(005)")))
                            return SaveOutcome::Failed;
                        if (num != given && rule == NumberRule::AsShown) {
                            // The number on screen went to someone else: keep the one reserved
                            // for this slip and show it, so that the next press saves under it.
                            if (tx.commit()) return SaveOutcome::NumberChanged;
                            steps.failStatement(tx);
                            return SaveOutcome::Failed;
                        }
                    }
                } else {
                    StoredRows now;
                    switch (storedState(steps, d, num, now, QStringLiteral("「seq1」の登録が出来ませんでした。(E01)"))) {
                    case Stored::Unreadable:
                        return SaveOutcome::Failed;
                    case Stored::Deleted:
                        return SaveOutcome::DeletedElsewhere;
                    case Stored::Changed:
                        return SaveOutcome::ChangedElsewhere;
                    case Stored::AsRead:
                        break;
                    }
                    if (!steps.exec(QStringLiteral("DELETE FROM seq1 WHERE num=?"), {num},
                                    QStringLiteral("「seq1」の登録が出来ませんでした。(E01)")))
                        return SaveOutcome::Failed;
                    if (!steps.exec(QStringLiteral("DELETE FROM seq2 WHERE num=?"), {num},
                                    QStringLiteral("「seq2」の登録が出来ませんでした。(E02)")))
                        return SaveOutcome::Failed;
                }
                if (!steps.exec(kInsertSeq1, headerValues(d, num, kcode), QStringLiteral("登録できませんでした。(ER001)")))
                    return SaveOutcome::Failed;
                if (!steps.query(QStringLiteral("SELECT MAX(id) AS id FROM seq2"), {}, t,
                                 QStringLiteral("登録できませんでした。(ER002)")))
                    return SaveOutcome::Failed;
                qint64 id = store::strictInt(t.text(0, QStringLiteral("id"))).value_or(0);
                const StringGrid& g = *d.SG1;
                const int last = END_GYO(g);
                const QString lineFailed = QStringLiteral("登録できませんでした。(003)");
                for (int r = 1; r <= last; ++r) {
                    QVariantList v{++id, num, qint64(r), QString(), kcode, d.DTP1};
                    for (int col = 1; col <= 11; ++col) v << textValue(g.cell(col, r));
                    if (!steps.exec(kInsertSeq2, v, lineFailed)) return SaveOutcome::Failed;
                }
                // What this save stored, as the next re-save or delete will expect to find it.
                written.num = num;
                written.linesRead = true;
                if (!steps.query(kStoredHeader, {num}, written.header, QStringLiteral("登録できませんでした。(ER002)")) ||
                    !steps.query(kStoredLines, {num}, written.lines, QStringLiteral("登録できませんでした。(ER002)")))
                    return SaveOutcome::Failed;
                // A failed COMMIT is rolled back and reported as a failed save.
                if (tx.commit()) return SaveOutcome::Saved;
                steps.failStatement(tx);
                return SaveOutcome::Failed;
            };
            outcome = body();
        }  // the guard rolls back whatever was not committed
        releaseLock();

        switch (outcome) {
        case SaveOutcome::NumberChanged:
            d.RESERVED_NUM = num;
            d.Bangou = QString::number(num);
            c.refresh();
            say(kNumberChanged);
            return outcome;
        case SaveOutcome::Failed: {
            c.refresh();
            const TxFailure& f = steps.failure();
            dialogs::noticesWithCause({f.gatewayNotice, f.stepMessage, kSaveFailed}, f.cause);
            return outcome;
        }
        case SaveOutcome::Saved:
            break;
        default:
            c.refresh();
            return outcome;
        }
        d.Bangou = QString::number(num);
        d.RESERVED_NUM = 0;
        d.STORED = written;
        d.SINKI_FLG = false;
        c.refresh();
        if (!d.HENKAN_MODE) say(QStringLiteral("『 売上げ伝票 』 を登録しました。"));
        if (c.hooks.reloadSalesList) c.hooks.reloadSalesList();
        return SaveOutcome::Saved;
    } catch (const std::exception&) {
        if (lock.held()) releaseLock();
        say(QStringLiteral("登録エラー(202)"));
        return SaveOutcome::Failed;
    }
}

}  // namespace

// ---------------------------------------------------------------- loading

std::optional<ReadMode> readModeFromText(const QString& mode) {
    const QString m = mode.trimmed().toUpper();
    if (m.isEmpty()) return ReadMode::ByNumber;
    if (m == QLatin1String("FIRST")) return ReadMode::First;
    if (m == QLatin1String("LAST")) return ReadMode::Last;
    if (m == QLatin1String("PRIOR")) return ReadMode::Prior;
    if (m == QLatin1String("NEXT")) return ReadMode::Next;
    return std::nullopt;
}

bool GET_SEQ1_READ_Rec(SlipContext& c, const QString& mode, const QString& number, bool show) {
    if (mode.isEmpty() && number.isEmpty()) return false;
    const auto m = readModeFromText(mode);
    if (!m) return false;
    return GET_SEQ1_READ_Rec(c, *m, number, show);
}

bool GET_SEQ1_READ_Rec(SlipContext& c, ReadMode mode, const QString& number, bool show) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    QString sql;
    QVariantList params;
    const bool needsNumber = mode == ReadMode::ByNumber || mode == ReadMode::Prior || mode == ReadMode::Next;
    std::optional<qint64> n;
    if (needsNumber) {
        n = wholeNumber(number);
        if (!n) return false;
        params << *n;
    }
    switch (mode) {
    case ReadMode::ByNumber:
        sql = QStringLiteral("SELECT * FROM seq1 WHERE num=?");
        break;
    case ReadMode::First:
        sql = QStringLiteral("SELECT * FROM seq1 ORDER BY num LIMIT 1");
        break;
    case ReadMode::Last:
        sql = QStringLiteral("SELECT * FROM seq1 ORDER BY num DESC LIMIT 1");
        break;
    case ReadMode::Prior:
        sql = QStringLiteral("SELECT * FROM seq1 WHERE num<? ORDER BY num DESC LIMIT 1");
        break;
    case ReadMode::Next:
        sql = QStringLiteral("SELECT * FROM seq1 WHERE num>? ORDER BY num LIMIT 1");
        break;
    }
    const int r = gw.SQL_EXE(sql, params);
    if (r != 1) {
        gw.SQL_TABLE.clear();
        if (r == 0 && (mode == ReadMode::Prior || mode == ReadMode::Next)) say(kNoMore);
        return false;
    }
    const store::SqlTable row = gw.SQL_TABLE;
    gw.SQL_TABLE.clear();
    if (!store::readDataRec(row, d.DataRec)) {
        say(QStringLiteral("Read Error(102)"));
        return false;
    }
    if (!show) return true;

    SpeedButton11Click(c, false);
    // The rows the slip is shown from, for the check of a later re-save or delete; the lines
    // are added by SEQ2_TO_SG1.
    d.STORED = StoredRows();
    d.STORED.num = d.DataRec.num;
    d.STORED.header = row;
    const store::DataRec& rec = d.DataRec;
    d.Bangou = QString::number(rec.num);
    d.DTP1 = qint64(rec.date);
    d.HASUU_MODE = rec.hasuu;
    d.ComboBox1 = rec.hasuu;
    d.setZeisyori(rec.zeisyori);
    d.KCODE = QString::number(rec.kcode);
    d.NAME1 = rec.name1;
    d.NAME2 = rec.name2;
    d.YUBIN = rec.zip;
    d.ADD1 = rec.add1;
    d.ADD2 = rec.add2;
    d.KEISYOU = rec.keisyou;
    d.KTANTO = rec.ktanto;
    d.Tel = rec.tel;
    d.FAX = rec.fax;
    d.FURI = rec.furi;
    d.Tanto = rec.tanto;
    d.IKKATU = rec.ikatu ? 1 : 0;
    d.OLD_NUM = rec.old_num;
    d.setMail(rec.mail);
    c.refresh();

    // The slip's customer fills the billing fields; a slip whose customer is gone still loads.
    const int k = gw.SQL_EXE(QStringLiteral("SELECT * FROM kokyaku WHERE kcode=?"), {qint64(rec.kcode)});
    gw.SQL_TABLE.clear();
    if (k != 1 || !GET_KOKYAKU_READ_Rec(c, d.KCODE, true)) {
        c.refresh();
        say(QStringLiteral("顧客データが取得できませんでした。"));
        say(QStringLiteral("Read Error(102)"));
    }
    c.refresh();
    return true;
}

void SEQ2_TO_SG1(SlipContext& c, qint64 number) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    if (!d.SG1) return;
    // Every line is read, the ones marked deleted too, so that what is kept for the check of a
    // later re-save is the whole stored slip; only the live lines are shown.
    const int r = gw.SQL_EXE(kStoredLines, {number});
    if (r == 255) return;
    const store::SqlTable all = r == 1 ? gw.SQL_TABLE : store::SqlTable();
    gw.SQL_TABLE.clear();
    if (d.STORED.num == number) {
        d.STORED.lines = all;
        d.STORED.linesRead = true;
    }
    std::vector<std::vector<QVariant>> live;
    const int delCol = all.columnIndex(QStringLiteral("del"));
    for (int k = 0; k < all.RowCount(); ++k) {
        if (!all.text(k, delCol).isEmpty()) continue;
        std::vector<QVariant> row;
        for (int col = 0; col < all.ColCount(); ++col) row.push_back(all.value(k, col));
        live.push_back(std::move(row));
    }
    const store::SqlTable lines(all.columns(), std::move(live));

    StringGrid& g = *d.SG1;
    const int count = lines.RowCount();
    // Each loaded line appends one numbered empty row while the row after it exists, so the
    // blank rows stay after the lines. Worked out first so that the grid grows once.
    int rows = g.RowCount();
    for (int k = 1; k <= count; ++k) {
        if (k + 1 < rows)
            ++rows;
        else if (k >= rows)
            rows = k + 1;
    }
    const int before = g.RowCount();
    g.setRowCount(rows);
    for (int row = std::max(before, 1); row < rows; ++row) g.setCell(0, row, QString::number(row));

    int cols[12];
    for (int col = 1; col <= 11; ++col) cols[col] = lines.columnIndex(QLatin1String(kLineColumns[col]));
    for (int k = 1; k <= count; ++k) {
        QStringList cells;
        cells << QString::number(k);
        for (int col = 1; col <= 11; ++col) {
            QString v = lines.text(k - 1, cols[col]);
            if (zeroLoadsEmpty(col) && v == QLatin1String("0")) v.clear();
            cells << v;
        }
        while (cells.size() < g.ColCount()) cells << QString();
        g.setRowCells(k, cells);
    }
    runKeisan(c);
    g.setCurrent(g.Col(), 1);
    c.focusName1();
    d.SINKI_FLG = false;
    c.refresh();
}

// ---------------------------------------------------------------- blank, new number, delete

bool SpeedButton11Click(SlipContext& c, bool asButton) {
    SlipData& d = c.d();
    if (asButton) {
        if (!dialogs::ask(QStringLiteral("白紙に戻します。"))) return false;
        if (!leaveSlip(c)) return false;
    }
    d.SINKI_FLG = true;
    if (d.SG1) {
        StringGrid& g = *d.SG1;
        const int rows = c.hooks.blankRowCount ? c.hooks.blankRowCount() : 31;
        g.clearAll(1);
        g.setRowCount(std::max(rows, 2));
        for (int r = 1; r < g.RowCount(); ++r) g.setCell(0, r, QString::number(r));
        g.setCurrent(2, 1);
        if (c.windowShown() && c.hooks.scrollGridTop) c.hooks.scrollGridTop();
    }
    for (QString* f : {&d.KCODE, &d.NAME1, &d.ADD1, &d.ADD2, &d.YUBIN, &d.Tel, &d.FAX, &d.NAME2, &d.FURI,
                       &d.TOTALKIN, &d.KTANTO, &d.Tanto, &d.Bangou, &d.OLD_NUM, &d.KZAN, &d.SZAN, &d.SIMEBI})
        f->clear();
    d.DTP1 = daynum::today();
    d.MAIL = kMailPlaceholder;
    d.IKKATU = 0;
    d.setZeisyori(0);
    d.ComboBox1 = 0;
    d.HASUU_MODE = 0;
    d.DTP5 = daynum::today();
    d.KAISIBI = daynum::format(d.DTP5);
    runKeisan(c);
    const qint64 n = nextSlipNumber(c.g());
    if (n < 0) {
        c.refresh();
        say(kNoNewNumber);
        return true;
    }
    d.Bangou = QString::number(n);
    d.EDIT_FLG = false;
    if (c.windowShown()) c.focusName1();
    c.refresh();
    return true;
}

void SpeedButton12Click(SlipContext& c) {
    SlipData& d = c.d();
    if (!dialogs::ask(QStringLiteral("表示データを新規請求№に変換移行します。"))) return;
    const qint64 n = nextSlipNumber(c.g());
    if (n < 0) {
        say(kNoNewNumber);
        return;
    }
    d.Bangou = QString::number(n);
    d.OLD_NUM.clear();
    d.SINKI_FLG = true;
    c.refresh();
}

bool SpeedButton44Click(SlipContext& c) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    const auto n = wholeNumber(d.Bangou);
    if (!n || *n == 0) return false;
    if (!dialogs::ask(QStringLiteral("請求№ [ ") + d.Bangou + QStringLiteral(" ] ") + d.NAME1 +
                      QStringLiteral("\r\n\r\n") + QStringLiteral("の『 売上げ伝票 』を削除します。")))
        return false;
    bool done = false;
    Stored state = Stored::Unreadable;
    QString notice = QStringLiteral("SQL Error(002)");
    QString cause;
    if (store::Database* db = gw.database()) {
        // Only the slip that was read is deleted: one changed or deleted meanwhile by another
        // installation stays as that one left it.
        QuietTransaction tx(*db, c.writeWaitMs);
        SilentSteps steps(*db);
        StoredRows now;
        if (tx.active()) state = storedState(steps, d, *n, now, QString());
        if (!steps.failure().gatewayNotice.isEmpty()) notice = steps.failure().gatewayNotice;
        done = state == Stored::AsRead && db->exec(QStringLiteral("DELETE FROM seq1 WHERE num=?"), {*n}) &&
               db->exec(QStringLiteral("DELETE FROM seq2 WHERE num=?"), {*n}) && tx.commit();
        cause = tx.failureCause();
    }  // rolled back unless committed; the messages come after
    if (state == Stored::Changed || state == Stored::Deleted) {
        say(state == Stored::Deleted ? kDeletedElsewhere : kChangedElsewhere);
        return false;
    }
    if (!done) {
        dialogs::noticesWithCause({notice, QStringLiteral("削除できませんでした。")}, cause);
        return false;
    }
    d.STORED = StoredRows();
    if (c.hooks.closeSalesList) c.hooks.closeSalesList();
    if (c.hooks.closeHistoryWindow) c.hooks.closeHistoryWindow();
    SpeedButton11Click(c, false);
    say(QStringLiteral("削除しました。"));
    return true;
}

}  // namespace slip
