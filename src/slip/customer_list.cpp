/*
 * Holds the logic of the customer list window: it loads the customer table into the grid SG_K
 * ordered by reading, deletes a customer only after checks against the fiscal-year start, the
 * closing day, sales and payments, and searches, sorts and marks rows of that grid. It also
 * decides where a picked customer goes, reads and writes the window's geometry file, and exports
 * the list as tab-separated lines. Queries run through the gateway `gw`; each reader copies what
 * it needs from `gw.SQL_TABLE` and clears it at once, so the next query starts from an empty
 * table. A successful load also sets `loadTime` and `shownPrefix`. deleteCustomer calls
 * GET_KAISI_DATE and then GET_SIMEBI before any check on the slips.
 */
#include "slip/customer_list.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/cp932.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/geometry_file.h"
#include "platform/kana.h"
#include "platform/numfmt.h"
#include "slip/customer_store.h"

namespace slip {

namespace {

// Both helpers tag their dialogs with kKokyakuTag, so every message of this file is shown as
// coming from the customer list.
void say(const QString& message) { dialogs::notice(message, kKokyakuTag); }
bool asked(const QString& message) { return dialogs::ask(message, kKokyakuTag); }

// A customer code as the statements bind it: the number when it is one, else the text, which
// then matches nothing in an integer column.
QVariant codeValue(const QString& code) {
    const QString t = code.trimmed();
    // For example " 12 " binds as the integer 12, while "A1" binds as the text "A1".
    if (const auto v = store::strictInt(t)) return *v;
    return t;
}

// Produces 顧客名[ (code)name ]は使用中です。, a blank line, the given sentence, a blank line and 中止します。
QString inUseMessage(const QString& code, const QString& name, const QString& sentence) {
    return QStringLiteral("顧客名[ (") + code + QStringLiteral(")") + name + QStringLiteral(" ]は使用中です。") +
           QStringLiteral("\r\n\r\n") + sentence + QStringLiteral("\r\n\r\n") + QStringLiteral("中止します。");
}

const QString kNotFound = QStringLiteral("見つかりませんでした。");

}  // namespace

// ---------------------------------------------------------------- grid layout

void setUpKokyakuGrid(StringGrid& g) {
    g.setColCount(kcol::Count);
    g.setRowCount(kKokyakuStartRows);
    g.setFixedRows(1);
    g.setFixedCols(1);
    // The last two columns have no title and a width of -1, and the load leaves them empty.
    static const char* const titles[kcol::Count] = {"code", "IDX", "顧客名", "顧客名２", "〒", "住所", "住所２", "tel", "", ""};
    static const int widths[kcol::Count] = {30, 27, 245, 120, 60, 260, 125, 85, -1, -1};
    for (int c = 0; c < kcol::Count; ++c) {
        g.setCell(c, 0, QString::fromUtf8(titles[c]));
        g.setColWidth(c, widths[c]);
    }
    g.setCurrent(kcol::Kana, 1);
}

// The key is cut by two bytes of the CP932 encoding, not by two characters.
QString kanaKey(const QString& furi) { return cp932::leftBytes(furi, 2); }

QString kokyakuCountText(int count) { return numfmt::formatFloat(QStringLiteral("###,###"), (long double)count); }

QString kokyakuNameTitle(int count) {
    return QStringLiteral("顧客名　　　[ ") + kokyakuCountText(count) + QStringLiteral(" 件 ]");
}

// ---------------------------------------------------------------- the list's state

CustomerList::CustomerList(store::Database* db, QString settings, QString dbFolder)
    : gw(db, kKokyakuTag), settingsFolder(std::move(settings)), databaseFolder(std::move(dbFolder)) {
    setUpKokyakuGrid(SG_K);
}

int CustomerList::QKYAKU_ITIRAN(const QString& prefix) {
    // The current row is kept so that after a reload the cursor stays near where it was.
    const int remembered = SG_K.Row();
    SG_K.clearAll(1);
    int count = 0;
    try {
        // Only names of the checked form ever reach the statement; anything else is an error
        // of the caller, reported like any other failure of the load.
        const std::optional<QString> table = store::kokyakuTable(prefix);
        if (!table) throw std::invalid_argument("customer table");
        // One query for the whole list, however long it is, read straight into the rows: no
        // result table of every column beside them.
        store::Database* db = gw.database();
        QList<QStringList> rows;
        // Readings share their first characters: each distinct start is cut to its kana key once.
        QHash<QString, QString> keys;
        auto row = [&](const QStringList& c) {
            // Two bytes never reach past the second character, so the first four characters decide
            // the key, and equal starts share one cached key.
            const QString start = c[1].left(4);
            auto key = keys.constFind(start);
            if (key == keys.constEnd()) key = keys.insert(start, kanaKey(start));
            // Grid columns follow the order of the queried column list, with the kana key in place
            // of the full reading.
            rows.append({c[0], *key, c[2], c[3], c[4], c[5], c[6], c[7], QString(), QString()});
        };
        // When there is no database or the query fails, the rows read so far are dropped and the
        // list counts as 0 customers.
        if (!db || !db->queryColumns(QStringLiteral("SELECT * FROM ") + *table + QStringLiteral(" ORDER BY furi"),
                                     {QStringLiteral("kcode"), QStringLiteral("furi"), QStringLiteral("kname1"),
                                      QStringLiteral("kname2"), QStringLiteral("zip"), QStringLiteral("add1"),
                                      QStringLiteral("add2"), QStringLiteral("tel")},
                                     row)) {
            dialogs::notice(QStringLiteral("SQL Error(001)"), gw.callerTag());
            rows.clear();
        }
        count = int(rows.size());
        if (count > 0) {
            // One more row than the customers, for the title row.
            SG_K.setRowCount(count + 1);
            SG_K.replaceRows(1, std::move(rows));
        }
    } catch (const std::exception&) {
        // On an exception the title, `loadTime` and `shownPrefix` keep their old values and the
        // caller gets -1.
        gw.SQL_TABLE.clear();
        say(QStringLiteral("読み込みができませんでした。(Error=67)"));
        return -1;
    }
    SG_K.setCell(kcol::Name, 0, kokyakuNameTitle(count));
    const int last = SG_K.RowCount() - 1;
    // Example: remembered row 50 with 20 customers loaded gives row 20, and remembered row 0 gives
    // row 1 as soon as any customer exists.
    int row = remembered > last ? last : remembered;
    if (row < SG_K.FixedRows() && last >= SG_K.FixedRows()) row = SG_K.FixedRows();
    SG_K.setRow(row);
    loadTime = daynum::fromDateTime(QDateTime::currentDateTime());
    shownPrefix = prefix;
    return count;
}

bool CustomerList::KOKYAKU_NTTFY_TIME(double since) const {
    const std::optional<double> v = readKokyakuNotify(databaseFolder);
    // Returns false when the notify value cannot be read, is 0 or less, or is not later than
    // `since`.
    return v && *v > 0 && *v > since;
}

qint64 CustomerList::GET_KAISI_DATE() {
    if (gw.SQL_EXE(QStringLiteral("SELECT MAX(date) AS date FROM kaisi_date")) == 1) {
        const QString text = gw.SQL_TABLE.text(0, QStringLiteral("date")).trimmed();
        gw.SQL_TABLE.clear();
        // An empty table has no start: 0, which the caller refuses with its own message.
        if (text.isEmpty()) return 0;
        // An integer text is used as it is; otherwise a decimal text is cut toward zero, so
        // "45000.0" gives 45000.
        if (const auto v = store::strictInt(text)) return *v;
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok) return qint64(d);
    }
    // Reached when the query does not return 1 or the text is not a number.
    say(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n「設定」の会計年度設定を確認してください。"));
    return 0;
}

std::optional<int> CustomerList::GET_SIMEBI(const QString& code) {
    // Gives no message of its own; a closing day that is not a 32-bit integer also yields nullopt.
    if (gw.SQL_EXE(QStringLiteral("SELECT sime FROM kokyaku WHERE kcode=?"), {codeValue(code)}) != 1) return std::nullopt;
    const QString text = gw.SQL_TABLE.text(0, QStringLiteral("sime")).trimmed();
    gw.SQL_TABLE.clear();
    return store::strictInt32(text);
}

bool CustomerList::deleteCustomer(const QString& code, const QString& name) {
    // An empty code returns false without any message.
    if (code.isEmpty()) return false;
    if (code == kSundryCode) {
        say(QStringLiteral("『 諸口 』は削除できません。"));
        return false;
    }
    if (!asked(QStringLiteral("顧客名[ (") + code + QStringLiteral(")") + name + QStringLiteral(" ]を削除します。")))
        return false;
    const qint64 kaisi = GET_KAISI_DATE();
    if (kaisi < 1) {
        say(QStringLiteral("会計年度設定が行われていません。\r\n\r\n「設定」-->「消費税・領収証他」で会計年度の設定を実施してください。"));
        return false;
    }
    QDate start = daynum::toDate(kaisi);
    // Example: a fiscal year starting on 21 April gives 1 April as the lower bound of the checks.
    start = QDate(start.year(), start.month(), 1);
    const std::optional<int> sime = GET_SIMEBI(code);
    // The closing day is only checked for being positive; the queries below do not use it.
    if (!sime || *sime <= 0) {
        say(QStringLiteral("締め日を取得できませんでした。"));
        return false;
    }
    // Every slip and payment from the fiscal-year start on keeps the customer, however late:
    // slips after the year's end (the year-end update still to come) and those of the start
    // month before the first closing day would otherwise keep a code that no longer exists.
    const QVariantList params = {codeValue(code), daynum::fromDate(start)};

    const int sales = gw.SQL_EXE(
        QStringLiteral("SELECT kcode FROM seq1 WHERE kcode=? AND date>=? LIMIT 1"), params);
    gw.SQL_TABLE.clear();
    // A check that could not run (the gateway has said so) must not let the delete through.
    if (sales == 255) return false;
    if (sales == 1) {
        say(inUseMessage(code, name, QStringLiteral("売上げデータを全て削除しないと、顧客データは削除できません。")));
        return false;
    }
    const int payments = gw.SQL_EXE(
        QStringLiteral("SELECT nkcode FROM newkin WHERE nkcode=? AND ndate>=? LIMIT 1"), params);
    gw.SQL_TABLE.clear();
    if (payments == 255) return false;
    if (payments == 1) {
        say(inUseMessage(code, name, QStringLiteral("入金データを全て削除しないと、顧客データは削除できません。")));
        return false;
    }
    // A read-only folder or another PC's write is said once, after the statement's notice and
    // the delete's own.
    const dialogs::FaultScope faults(store::failureCause(gw.database()), kKokyakuTag);
    // The delete needs the result 1; any other result is reported and returns false.
    if (gw.SQL_EXE(QStringLiteral("DELETE FROM kokyaku WHERE kcode=?"), {codeValue(code)}) != 1) {
        say(QStringLiteral("削除できませんでした。"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- searches

int findForward(const StringGrid& g, int col, const QString& text, int fromRow) {
    // A negative `fromRow` starts at row 0, so the title row can match here, while findBackward
    // stops at row 1. The test is a case-sensitive substring match.
    for (int r = std::max(fromRow, 0); r < g.RowCount(); ++r)
        if (g.cell(col, r).contains(text, Qt::CaseSensitive)) return r;
    return -1;
}

int findBackward(const StringGrid& g, int col, const QString& text, int fromRow) {
    for (int r = std::min(fromRow, g.RowCount() - 1); r >= 1; --r)
        if (g.cell(col, r).contains(text, Qt::CaseSensitive)) return r;
    return -1;
}

int findKana(const StringGrid& g, const QString& halfWidthKey) {
    for (int r = 1; r < g.RowCount(); ++r) {
        // The reading is turned to half-width before the prefix test; since the list is ordered by
        // reading, the first hit is the earliest matching reading.
        if (ZEN_to_HANKAKU(g.cell(kcol::Kana, r)).startsWith(halfWidthKey)) return r;
    }
    return -1;
}

QString listSearchText(const QString& typed) { return store::TEXT_ONE_LINE(typed); }

int lookAheadRow(const StringGrid& g, int hit, int ahead) {
    // Example: with 100 rows (last index 99), hit 90 and ahead 5 give 95, while hit 96 gives 96
    // because 101 is past the end.
    return hit + ahead < g.RowCount() - 1 ? hit + ahead : hit;
}

// ---------------------------------------------------------------- sort and marks

bool SORT_NUMERIC(StringGrid& g, int col) {
    struct Keyed {
        qint64 value;
        QStringList cells;
    };
    QList<Keyed> kept;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        // Only positive integers keep a row; rows with empty, zero, negative or non-numeric values
        // drop out and their places end up cleared at the bottom.
        const qint64 v = store::strictInt(g.cell(col, r).trimmed()).value_or(0);
        if (v > 0) kept.append({v, g.rowCells(r)});
    }
    // With no row kept the grid is left unchanged.
    if (kept.isEmpty()) {
        say(QStringLiteral("エラーが発生しました。\r\n処理を中止します。"));
        return false;
    }
    // A stable sort keeps rows with equal values in their earlier order.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) { return a.value < b.value; });
    int r = g.FixedRows();
    for (const Keyed& k : std::as_const(kept)) g.setRowCells(r++, k.cells);
    for (; r < g.RowCount(); ++r) g.clearRow(r);
    return true;
}

void setAllMarks(StringGrid& g, bool marked) {
    // Row 0 is skipped, so the title cell of the mark column stays as it is.
    const QString v = marked ? QStringLiteral("1") : QString();
    for (int r = 1; r < g.RowCount(); ++r) g.setCell(kcol::Mark, r, v);
}

void toggleMarkAndAdvance(StringGrid& g) {
    const int r = g.Row();
    if (r < g.FixedRows()) return;
    g.setCell(kcol::Mark, r, g.cell(kcol::Mark, r) == QStringLiteral("1") ? QString() : QStringLiteral("1"));
    // On the last row the mark still toggles but the cursor stays put.
    if (r < g.RowCount() - 1) g.setRow(r + 1);
}

int markedCount(const StringGrid& g) {
    int n = 0;
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.cell(kcol::Mark, r) == QStringLiteral("1")) ++n;
    return n;
}

// ---------------------------------------------------------------- the window's decisions

KokyakuMenu chooseKokyakuMenu(bool slipWindowVisible, bool ledgerExists, bool statementExists,
                              bool aggregationExists, KokyakuMenu current) {
    // Precedence runs slip window, ledger, statement (which keeps the current menu), aggregation,
    // and otherwise no menu.
    if (slipWindowVisible) return KokyakuMenu::Slip;
    if (ledgerExists) return KokyakuMenu::Ledger;
    if (statementExists) return current;
    if (aggregationExists) return KokyakuMenu::Aggregation;
    return KokyakuMenu::None;
}

int pickCustomer(const QList<KokyakuPickTarget>& targets, const QString& code, const QString& name) {
    for (int i = 0; i < targets.size(); ++i) {
        const KokyakuPickTarget& t = targets.at(i);
        // Only the first visible target is tried. If it needs a code and none was given, the
        // result is -1 without looking at later targets.
        if (!t.visible || !t.visible()) continue;
        if (code.isEmpty() && !t.withoutCode) return -1;
        if (t.take) t.take(code, name);
        return i;
    }
    return -1;
}

bool pickIntoSlip(SlipContext& c, const QString& code) {
    // Asks only when the slip already holds a customer name; an empty slip is overwritten without
    // a question.
    if (!c.d().NAME1.isEmpty() &&
        !asked(QStringLiteral("顧客データを読み込みます。\r\n\r\n既存のデータは上書きされます。")))
        return false;
    to_ZEPHARO(c, code);
    return true;
}

void forgetDeletedCustomer(SlipData& d, const QString& code) {
    // An empty code never clears a slip that has no customer code.
    if (!code.isEmpty() && d.KCODE == code) d.KCODE.clear();
}

void pickIntoPaymentGrid(StringGrid& sg1, const QString& code, const QString& name) {
    const int r = sg1.Row();
    sg1.setCell(1, r, code);
    sg1.setCell(2, r, name);
    // For the sundry code the cursor stays on the code column; any other customer moves it to
    // column 3.
    sg1.setCol(code == kSundryCode ? 1 : 3);
}

bool pickIntoAnnualGrid(StringGrid& sg1, const QString& code) {
    // Rows 0 and 1 are not searched.
    for (int r = 2; r < sg1.RowCount(); ++r) {
        if (sg1.cell(1, r) == code) {
            sg1.setRow(r);
            return true;
        }
    }
    say(kNotFound);
    return false;
}

// ---------------------------------------------------------------- geometry file

namespace {
// The window keys only; the grid's are written, never read.
const geometryfile::Rules& kokyakuRules() {
    // Built once; window numbers must be 32-bit integers after trimming, and anything else is
    // refused by the geometry reader.
    static const geometryfile::Rules r = [] {
        geometryfile::Rules r;
        r.number = [](const QString& v) -> std::optional<qint64> { return store::strictInt32(v.trimmed()); };
        return r;
    }();
    return r;
}
}  // namespace

QRect applyKokyakuIni(const QString& settingsFolder, const QRect& start, const QRect& workArea) {
    // Copied on each call so that the origin of the current work area does not change the shared
    // rules.
    geometryfile::Rules r = kokyakuRules();
    r.origin = workArea.topLeft();
    const KokyakuGeometry g = geometryfile::read(
        settingsFolder, kKokyakuIni, {start.top(), start.left(), start.width(), start.height()}, workArea.size(), r);
    return QRect(g.left, g.top, g.width, g.height);
}

QStringList kokyakuIniLines(const KokyakuGeometry& g) { return geometryfile::lines(g); }

bool writeKokyakuIni(const QString& settingsFolder, const KokyakuGeometry& g) {
    bool ok = true;
    // The same number test is passed to the writer, and `ok` reports whether the write succeeded.
    geometryfile::writeIfChanged(settingsFolder, kKokyakuIni, g, &ok, kokyakuRules().number);
    return ok;
}

// ---------------------------------------------------------------- export

QStringList exportLines(const StringGrid& g) {
    // Tabs and line breaks inside a cell become spaces, so each customer stays one line of
    // tab-separated fields.
    auto field = [](QString s) {
        s.replace(QChar('\t'), QChar(' '));
        s.replace(QChar('\r'), QChar(' '));
        s.replace(QChar('\n'), QChar(' '));
        return s;
    };
    QStringList lines;
    lines << QStringLiteral("コード\t顧客名\t顧客名２\t〒\t住所\t住所２\tTEL");
    for (int r = 1; r < g.RowCount(); ++r) {
        // Rows without a code are left out; the reading key and the last two columns are not
        // exported.
        if (g.cell(kcol::Code, r).isEmpty()) continue;
        QStringList f;
        for (int c : {kcol::Code, kcol::Name, kcol::Name2, kcol::Zip, kcol::Add1, kcol::Add2, kcol::Tel})
            f << field(g.cell(c, r));
        lines << f.join(QChar('\t'));
    }
    return lines;
}

bool writeExport(const QString& path, const StringGrid& g) { return files::writeLines(path, exportLines(g)); }

}  // namespace slip
