/*
 * Registers the slip header's customer into the kokyaku table and fills the header back from it,
 * with the guards and notices of the customer-bound tax, rounding and closing-day settings.
 * SpeedButton50Click checks and normalises the header fields, asks its questions, then calls
 * QKOKYAKU_TOUROKU. That call writes one row in a transaction under the save lock, then rewrites
 * the KOKYAKU_NOTFY file through KOKYAKU_NOTIFY. GET_KOKYAKU_READ_Rec loads a row into KyakuRec,
 * and to_ZEPHARO copies that record into the header fields. Every handler works on the SlipData of
 * the SlipContext it is given, and most end by recomputing with runKeisan and refreshing the
 * window.
 */
#include "slip/customer_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <exception>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/kana.h"
#include "store/save_lock.h"

namespace slip {

namespace {

void say(const QString& m) { dialogs::notice(m); }

const QString kNotifyFile = QStringLiteral("KOKYAKU_NOTFY");
const QString kNotStored = QStringLiteral("登録できませんでした。");

QVariant textValue(const QString& s) { return store::TEXT_ONE_LINE(s); }

// A balance as the numeric box gives it: whole yen, thousands separators tolerated.
std::optional<qint64> balanceValue(const QString& text) {
    QString t = text.trimmed();
    // Commas are dropped before parsing, so "1,234" becomes 1234.
    t.remove(QLatin1Char(','));
    const auto m = Money::fromText(t);
    // A value with a fraction fails because its raw amount is not a multiple of kScale; text that
    // does not parse fails too, and either makes registration refuse with K057.
    if (!m || m->raw() % Money::kScale != 0) return std::nullopt;
    return m->wholePart();
}

QString balanceText(const Money& m) { return QString::number(m.wholePart()); }

// Fixed header of the sundry customer: name and reading set, address and contact fields emptied,
// closing day 31 and taxation 0; used by registration and by N96Click.
void fillSundry(SlipData& d) {
    d.NAME1 = QStringLiteral("諸口");
    d.FURI = QStringLiteral("ｼｮｸﾁ");
    for (QString* f : {&d.NAME2, &d.YUBIN, &d.ADD1, &d.ADD2, &d.Tel, &d.FAX, &d.KTANTO}) f->clear();
    d.SIMEBI = QStringLiteral("31");
    d.IKKATU = 0;
}

}  // namespace

// ---------------------------------------------------------------- closing day

QString normaliseSimebi(const QString& simebi) {
    // Examples: "" becomes "31", "30" becomes "31", "45" becomes "31"; "0", "15" or "abc" come
    // back unchanged and are left for storableSimebi to judge.
    if (simebi.isEmpty() || simebi == QLatin1String("29") || simebi == QLatin1String("30"))
        return QStringLiteral("31");
    const auto v = store::strictInt(simebi);
    if (v && *v > 31) return QStringLiteral("31");
    return simebi;
}

QString closingDayRefused(const QString& simebi) {
    return QStringLiteral("締め日 [ ") + simebi +
           QStringLiteral(" ] は正しくありません。\r\n\r\n締め日は 1 から 28 まで、末締めは 31 を入力してください。");
}

std::optional<int> storableSimebi(const QString& simebi) {
    // Examples: "15" gives 15, " 31 " gives 31, while "29", "0" and "abc" give no value.
    const auto v = store::strictInt(simebi.trimmed());
    if (!v || *v < 1 || (*v > 28 && *v != 31)) return std::nullopt;
    return int(*v);
}

// ---------------------------------------------------------------- registration

bool SpeedButton50Click(SlipContext& c) {
    SlipData& d = c.d();
    // An empty customer name ends the command at once, with no notice.
    if (d.NAME1.isEmpty()) return false;
    if (d.ikkatu() && !d.HIKAZEI) {
        say(QStringLiteral("一括消費税の場合は必ず [ 非課税 ] をチェックして下さい。"));
        return false;
    }
    // Normalising first lets an empty, 29 or 30 closing day pass the check below as 31.
    d.SIMEBI = normaliseSimebi(d.SIMEBI);
    // A closing day that names no day of the month is refused before anything is asked, with
    // what is allowed; the sundry customer's is reset to 31 below.
    if (d.KCODE != kSundryCode && !storableSimebi(d.SIMEBI)) {
        c.refresh();
        say(closingDayRefused(d.SIMEBI));
        return false;
    }
    // Empty balances become "0" so that balanceValue in QKOKYAKU_TOUROKU can parse them.
    if (d.KZAN.isEmpty()) d.KZAN = QStringLiteral("0");
    if (d.SZAN.isEmpty()) d.SZAN = QStringLiteral("0");
    // Without a start day, today is taken as both the date value DTP5 and its shown text KAISIBI.
    if (d.KAISIBI.isEmpty()) {
        d.DTP5 = daynum::today();
        d.KAISIBI = daynum::format(d.DTP5);
    }
    c.refresh();
    // Tax mode from the check boxes: UTIZEI gives 1, HIKAZEI gives 2, otherwise 0; a mode that
    // differs from the stored customer's zeisyori is asked about unless HENKAN_MODE is set.
    const int mode = d.UTIZEI ? 1 : (d.HIKAZEI ? 2 : 0);
    if (mode != d.KyakuRec.zeisyori && !d.HENKAN_MODE) {
        if (!dialogs::ask(QStringLiteral("今までの課税方法と違う 『 ") + zeisyoriText(mode) +
                          QStringLiteral(" 』 ですが、変更しましすか？")))
            return false;
    }
    // The sundry customer's name, address, closing day, taxation and mail are overwritten here,
    // after the tax question, so whatever was typed into them is not stored.
    if (d.KCODE == kSundryCode) {
        fillSundry(d);
        d.setMail(QString());
        c.refresh();
    }
    if (!d.HENKAN_MODE) {
        if (!dialogs::ask(QStringLiteral("顧客名 [ ") + d.NAME1 + QStringLiteral(" ] を登録します。") +
                          QStringLiteral("\r\n\r\n") + QStringLiteral("課税方法 [ ") + ikkatuText(d.IKKATU) +
                          QStringLiteral(" ]") + QStringLiteral("\r\n\r\n") + QStringLiteral("税 処 理 [ ") +
                          zeisyoriText(mode) + QStringLiteral(" ]") + QStringLiteral("\r\n\r\n") +
                          QStringLiteral("端数処理 [ ") + hasuuText(d.ComboBox1) + QStringLiteral(" ]") +
                          QStringLiteral("\r\n\r\n") + QStringLiteral("締め日 [ ") + d.SIMEBI +
                          QStringLiteral(" 日") + QStringLiteral(" ]")))
            return false;
    }
    // The reading is stored in half-width form.
    d.FURI = ZEN_to_HANKAKU(d.FURI);
    c.refresh();
    {
        // What the registration says of its failure, this command's own notice and the cause
        // (a read-only folder, another PC's write) come once, in one dialog; a notice of the
        // registration in the same words as this one's is not said twice.
        const dialogs::FaultScope faults(store::failureCause(c.g().database()));
        // QKOKYAKU_TOUROKU shows its own cause notices; kNotStored is added as this command's part
        // inside the same fault scope.
        if (!QKOKYAKU_TOUROKU(c, d.KCODE)) {
            say(kNotStored);
            return false;
        }
    }
    c.refresh();
    // The customer list reloads only when the window supplied that hook.
    if (c.hooks.reloadCustomerList) c.hooks.reloadCustomerList();
    // In HENKAN_MODE success is silent, as the questions were.
    if (!d.HENKAN_MODE) say(QStringLiteral("登録しました。"));
    return true;
}

bool QKOKYAKU_TOUROKU(SlipContext& c, const QString& code) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    store::Database* db = gw.database();
    // K005 is shown for a given code that is not a number or a failed delete of the old row; K057
    // for values that cannot be stored or a failed insert.
    const QString k005 = QStringLiteral("顧客登録エラー(K005)");
    const QString k057 = QStringLiteral("顧客登録できませんでした。(K057)");

    std::optional<qint64> givenCode;
    // An empty code asks for a new number; a non-empty one must be a whole number and means the
    // row under that code is replaced.
    if (!code.isEmpty()) {
        givenCode = store::strictInt(code.trimmed());
        if (!givenCode) {
            say(k005);
            return false;
        }
    }
    const auto sime = storableSimebi(d.SIMEBI);
    const auto kzan = balanceValue(d.KZAN);
    const auto szan = balanceValue(d.SZAN);
    // Every value is checked before the lock is taken, so a bad closing day or balance never waits
    // on the save lock.
    if (!sime || !kzan || !szan || !db) {
        say(k057);
        return false;
    }

    // A full disk or a lost share is said once, with the gateway's and the save's own notices.
    const dialogs::FaultScope faults(store::failureCause(db));
    // The lock waits with the context's retry count and pause; the optional hooks show a busy
    // cursor and beep while it waits.
    store::SaveLock lock(c.databaseFolder, c.lockRetries, c.lockPauseMs);
    if (c.hooks.busyCursor) lock.setWaitHook(c.hooks.busyCursor);
    if (c.hooks.beep) lock.setBeepHook(c.hooks.beep);
    try {
        if (lock.take() == store::SaveLock::TakeResult::TimedOut) {
            store::noticeLockTimeout(c.databaseFolder);
            return false;
        }
        // BUSY_HELD is true only while the lock is held; each exit after this point sets it back.
        d.BUSY_HELD = true;

        QString gatewayNotice, failure, cause;
        qint64 newCode = 0;
        bool stored = false;
        {
            // The transaction lives in this block so that it ends before the lock is released
            // below; its failure cause is read before the block closes.
            QuietTransaction tx(*db, c.writeWaitMs);
            const QString statementFailed = QStringLiteral("SQL Error(002)");
            // The lambda records a gateway notice and a failure text instead of showing them, so
            // all are shown together after the lock is let go.
            auto body = [&]() -> bool {
                if (!tx.active()) {
                    gatewayNotice = statementFailed;
                    return false;
                }
                // With a given code the old row is deleted first and the new one inserted under
                // the same number, in the same transaction.
                if (givenCode &&
                    !db->exec(QStringLiteral("DELETE FROM kokyaku WHERE kcode=?"), {*givenCode})) {
                    gatewayNotice = statementFailed;
                    failure = k005;
                    return false;
                }
                // GET_ID_SQL draws the next number from kokyaku_bangou; any result below 1 counts
                // as failure.
                newCode = givenCode ? *givenCode : gw.GET_ID_SQL(QStringLiteral("kokyaku_bangou"), true);
                if (newCode < 1) {
                    failure = QStringLiteral("新規顧客№を取得できませんでした。");
                    return false;
                }
                d.NEW_KCODE = QString::number(newCode);
                // Twenty-one values in the column order of kokyaku, matching the 21 placeholders;
                // the tax column is 0 for SOTOZEI, 1 for UTIZEI, otherwise 2, and the taxation
                // column is the text "true" or empty.
                const QVariantList v{newCode,
                                     QString(),
                                     textValue(d.FURI),
                                     textValue(d.NAME1),
                                     textValue(d.NAME2),
                                     textValue(d.YUBIN),
                                     textValue(d.ADD1),
                                     textValue(d.ADD2),
                                     textValue(d.KEISYOU),
                                     textValue(d.KTANTO),
                                     textValue(d.Tel),
                                     textValue(d.FAX),
                                     d.ComboBox1,
                                     d.SOTOZEI ? 0 : (d.UTIZEI ? 1 : 2),
                                     *sime,
                                     *kzan,
                                     *szan,
                                     d.DTP5,
                                     d.ikkatu() ? QStringLiteral("true") : QString(),
                                     QString(),
                                     textValue(d.mailValue())};
                if (!db->exec(QStringLiteral("INSERT INTO kokyaku VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), v)) {
                    gatewayNotice = statementFailed;
                    failure = k057;
                    return false;
                }
                // A failed commit is reported like a failed statement.
                if (tx.commit()) return true;
                gatewayNotice = statementFailed;
                return false;
            };
            stored = body();
            cause = tx.failureCause();
        }
        // Notices are shown only after the lock is released, so no dialog is open while the save
        // lock is held.
        lock.release();
        d.BUSY_HELD = false;
        if (!stored) {
            dialogs::noticesWithCause({gatewayNotice, failure}, cause);
            return false;
        }
        // Only a newly drawn code is written back to KCODE; a given code is already there.
        if (!givenCode) d.KCODE = QString::number(newCode);
        c.refresh();
        // The notice file is rewritten after each stored customer; its result does not change the
        // return value.
        KOKYAKU_NOTIFY(c);
        return true;
    } catch (const std::exception&) {
        // An exception from the lock, transaction or statements releases the lock if held and
        // reports false without a notice of its own.
        if (lock.held()) lock.release();
        d.BUSY_HELD = false;
        return false;
    }
}

bool KOKYAKU_NOTIFY(const SlipContext& c) {
    // With no database folder nothing is written and false is returned.
    if (c.databaseFolder.isEmpty()) return false;
    // The value is the current date-time as a daynum day number, written as one line of text.
    const double now = daynum::fromDateTime(QDateTime::currentDateTime());
    return files::writeLines(QDir(c.databaseFolder).filePath(kNotifyFile), {store::formatReal(now)});
}

std::optional<double> readKokyakuNotify(const QString& databaseFolder) {
    bool ok = false;
    const QStringList lines = files::readLines(QDir(databaseFolder).filePath(kNotifyFile), &ok);
    // Only the first line counts; a missing or empty file, or text that is not a number, gives no
    // value.
    if (!ok || lines.isEmpty()) return std::nullopt;
    bool isNumber = false;
    const double v = lines.first().trimmed().toDouble(&isNumber);
    if (!isNumber) return std::nullopt;
    return v;
}

// ---------------------------------------------------------------- reading and filling

bool GET_KOKYAKU_READ_Rec(SlipContext& c, const QString& code, bool show) {
    SlipData& d = c.d();
    // KyakuRec is reset first, so after a failure it holds no earlier customer.
    d.KyakuRec = store::KyakuRec();
    store::Database* db = c.g().database();
    const auto k = store::strictInt(code.trimmed());
    store::SqlTable t;
    // A missing database, a code that is not a whole number and a failed query all end in the
    // KE002 notice.
    if (!db || !k || !db->query(QStringLiteral("SELECT * FROM kokyaku WHERE kcode=?"), t, {*k})) {
        say(QStringLiteral("顧客データが取得できませんでした。(KE002)"));
        return false;
    }
    if (t.RowCount() == 0 || !store::readKyakuRec(t, d.KyakuRec)) {
        say(QStringLiteral("Read Error(178)"));
        return false;
    }
    if (show) {
        const store::KyakuRec& r = d.KyakuRec;
        d.SIMEBI = QString::number(r.sime);
        d.KZAN = balanceText(r.kzan);
        d.SZAN = balanceText(r.szan);
        // A zero start day sets DTP5 to today but leaves KAISIBI as it was.
        if (qint64(r.kaisi) != 0) {
            d.DTP5 = qint64(r.kaisi);
            d.KAISIBI = daynum::format(d.DTP5);
        } else {
            d.DTP5 = daynum::today();
        }
    }
    return true;
}

void KOKYAKU_CLEAR(SlipContext& c) {
    SlipData& d = c.d();
    // Focus goes to NAME1 before the fields are emptied; KEISYOU, the tax and rounding settings
    // and the mail are left as they are.
    c.focusName1();
    for (QString* f : {&d.KCODE, &d.NAME1, &d.NAME2, &d.ADD1, &d.ADD2, &d.YUBIN, &d.Tel, &d.FAX, &d.KTANTO, &d.FURI,
                       &d.SIMEBI, &d.KZAN, &d.SZAN, &d.KAISIBI})
        f->clear();
}

void to_ZEPHARO(SlipContext& c, const QString& code) {
    // An empty code leaves the header untouched.
    if (code.isEmpty()) return;
    SlipData& d = c.d();
    KOKYAKU_CLEAR(c);
    // The record is read without show because every field, closing day and balances included, is
    // copied below; on failure the header stays cleared and a notice names the code.
    if (!GET_KOKYAKU_READ_Rec(c, code, false)) {
        c.refresh();
        say(QStringLiteral("顧客コード [ ") + code + QStringLiteral(" ] の読込みができませんでした。"));
    } else {
        const store::KyakuRec& r = d.KyakuRec;
        d.KCODE = QString::number(r.kcode);
        d.NAME1 = r.kname1;
        d.NAME2 = r.kname2;
        d.ADD1 = r.add1;
        d.ADD2 = r.add2;
        d.YUBIN = r.zip;
        d.Tel = r.tel;
        d.FAX = r.fax;
        d.KTANTO = r.tantou;
        d.FURI = r.furi;
        d.KEISYOU = r.keisyou;
        d.ComboBox1 = r.hasuu;
        // HASUU_MODE follows the stored rounding, as ComboBox1CloseUp makes it follow the box.
        d.HASUU_MODE = r.hasuu;
        // Taxation first, so that the tax mode is judged against this customer's own taxation.
        d.IKKATU = r.ikatu ? 1 : 0;
        d.setZeisyori(r.zeisyori);
        d.SIMEBI = QString::number(r.sime);
        d.KZAN = balanceText(r.kzan);
        d.SZAN = balanceText(r.szan);
        // A zero start day leaves DTP5 and KAISIBI as they were.
        if (qint64(r.kaisi) != 0) {
            d.DTP5 = qint64(r.kaisi);
            d.KAISIBI = daynum::format(d.DTP5);
        }
        d.setMail(r.kmail);
    }
    // The totals are recomputed in both cases, with the loaded or the cleared settings.
    runKeisan(c);
    c.refresh();
}

// ---------------------------------------------------------------- tax settings

void HIKAZEIClick(SlipContext& c) {
    runKeisan(c);
    c.refresh();
}

namespace {
void taxModeClicked(SlipContext& c) {
    SlipData& d = c.d();
    // Under batch taxation the tax mode cannot change: it is put back to 2 and recomputed through
    // HIKAZEIClick.
    if (d.ikkatu()) {
        say(QStringLiteral("「一括課税」の場合は変更できません。"));
        d.setZeisyori(2);
        HIKAZEIClick(c);
        return;
    }
    runKeisan(c);
    c.refresh();
}
}  // namespace

void SOTOZEIClick(SlipContext& c) { taxModeClicked(c); }
void RadioButton1Click(SlipContext& c) { taxModeClicked(c); }

bool IKKATUEnter(SlipContext& c) {
    // The taxation box may be entered only before the customer has a code.
    if (c.d().KCODE.isEmpty()) return true;
    say(QStringLiteral("顧客登録後はこの項目は変更できません。\r\n\r\n新規に登録し直してください。\r\n\r\n"
                       "「顧客新規登録に変換する」にすると再入力が不要です。\r\n\r\n"
                       "「顧客コード」を右クリックするとサブメニューが表示されます。"));
    c.focusName1();
    return false;
}

void IKKATUCloseUp(SlipContext& c) {
    SlipData& d = c.d();
    c.beep();
    // Choosing batch taxation while HIKAZEI is unchecked is undone: IKKATU goes back to 0 without
    // a recompute.
    if (d.ikkatu() && !d.HIKAZEI) {
        say(QStringLiteral("「一括課税」に変更する場合は「非課税」をチェックして下さい。\r\n\r\n戻ります。"));
        d.IKKATU = 0;
        c.refresh();
        return;
    }
    if (d.ikkatu())
        say(QStringLiteral("一括課税を変更した場合は必ず「顧客登録」を実施して下さい。"));
    else
        say(QStringLiteral("一括課税を変更した場合は必ず「顧客登録」を実施して下さい。\r\n\r\n"
                           "また、「外税」「内税」「非課税」の確認をしてください。"));
    runKeisan(c);
    c.refresh();
}

void ComboBox1CloseUp(SlipContext& c) {
    SlipData& d = c.d();
    // The reminder to register appears only for a customer that already has a code; the rounding
    // applies to the slip at once.
    if (!d.KCODE.isEmpty()) say(QStringLiteral("端数処理を変更する場合は必ず「顧客登録」を実施して下さい。"));
    d.HASUU_MODE = d.ComboBox1;
    runKeisan(c);
    c.refresh();
}

bool SIMEBIKeyAllowed(QChar ch) {
    // QChar(8) is Backspace and QChar(13) Carriage Return, so editing and Enter still reach the
    // box.
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') || ch == QChar(8) ||
           ch == QChar(13);
}

// No digits: the start day is chosen through DTP5, whose close-up writes KAISIBI.
bool KAISIBIKeyAllowed(QChar ch) { return ch == QLatin1Char('.') || ch == QChar(8) || ch == QChar(13); }

void DTP5CloseUp(SlipContext& c) {
    c.d().KAISIBI = daynum::format(c.d().DTP5);
    c.refresh();
}

QString readingAppended(const QString& kcode, const QString& furi, const QString& reading) {
    // Example: furi "AB" and reading "C" give "ABC"; for kSundryCode furi comes back unchanged.
    return kcode == kSundryCode ? furi : furi + reading;
}

QString readingWithdrawn(const QString& kcode, const QString& furi, const QString& reading) {
    // Example: "ABC" with reading "C" gives "AB"; a furi that does not end in the reading, or the
    // sundry customer's, is returned as it is.
    return kcode == kSundryCode || !furi.endsWith(reading) ? furi : furi.chopped(reading.size());
}

void CompoString1CompositionStr(SlipContext& c, const QString& reading) {
    const QString furi = readingAppended(c.d().KCODE, c.d().FURI, reading);
    // No refresh when nothing changed, as for the sundry customer.
    if (furi == c.d().FURI) return;
    c.d().FURI = furi;
    c.refresh();
}

void N93Click(SlipContext& c) {
    SlipData& d = c.d();
    // Nothing to empty when KCODE is already blank.
    if (d.KCODE.isEmpty()) return;
    if (!dialogs::ask(QStringLiteral("顧客コードをブランクにします。\r\n\r\n顧客を登録するには顧客登録を行ってください。"))) return;
    d.KCODE.clear();
    c.refresh();
}

void N96Click(SlipContext& c) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    // The shared table is cleared right after the call so no row stays behind in the gateway; a
    // result of 255 returns without a notice, and 1 is reported as the row already existing.
    const int r = gw.SQL_EXE(QStringLiteral("SELECT kcode FROM kokyaku WHERE kcode=?"), {qint64(999)});
    gw.SQL_TABLE.clear();
    if (r == 255) return;
    if (r == 1) {
        say(QStringLiteral("「諸口」はすでに存在します。"));
        return;
    }
    if (!dialogs::ask(QStringLiteral("諸口」を作成します。税処理・課税方法などの設定を実施後『 顧客登録 』を実行してください。\r\nよろしいですか？")))
        return;
    // Only the header is filled; nothing is stored until registration runs through
    // SpeedButton50Click.
    d.KCODE = kSundryCode;
    fillSundry(d);
    d.KZAN = QStringLiteral("0");
    d.SZAN = QStringLiteral("0");
    d.setZeisyori(0);
    d.ComboBox1 = 0;
    c.refresh();
}

}  // namespace slip
