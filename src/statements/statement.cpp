// The statement's entry, its period and the window actions that change what is computed.
#include "statements/statement.h"

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "slip/calc.h"

namespace statements {

namespace {
const QString kTag = QStringLiteral("SEQ");
}

Money lumpSumTax(const Money& taxable, std::uint8_t hasuu) {
    // Kirisute and Kiriage are kept as they are; any other value falls back to Sisyagonyu.
    const std::uint8_t mode = hasuu == hasuu::Kirisute || hasuu == hasuu::Kiriage ? hasuu : hasuu::Sisyagonyu;
    // The fraction of the taxable total is dropped first, so 1234.56 is taxed as 1234.
    return ZEIKIN2(Money::fromInt(taxable.wholePart()), mode);
}

StatementCore::StatementCore(store::Database* db, const QString& settingsFolder, StringGrid* grid)
    : gw(db, kTag), MYDOC_PATH(settingsFolder), SG0(grid) {}

QString StatementCore::printKey(const QString& key) const {
    return keyfile::INI_IN(MYDOC_PATH, QStringLiteral("PRINT.ixi"), key);
}

bool StatementCore::readFiscalYear() {
    bool ok = false;
    if (gw.SQL_EXE(QStringLiteral("SELECT MAX(date) AS date FROM kaisi_date")) == 1) {
        const std::optional<qint64> v = store::strictInt(gw.SQL_TABLE.FieldAsString(QStringLiteral("date")));
        // A start of 0 is the seed row of a database whose fiscal year was never set.
        if (v && *v > 0) {
            DTP_BEGIN = *v;
            ok = true;
        }
    }
    // Cleared on every path, so no rows stay behind in the gateway.
    gw.SQL_TABLE.clear();
    if (!ok) {
        dialogs::notice(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n"
                                       "『 設定 』→『 消費税・領収証他 』→『 会計年度設定登録 』を行ってください。"
                                       "\r\n\r\n戻ります。"),
                        kTag);
        return false;
    }
    // The end is the day before the same date twelve months on.
    DTP_END = addMonths(DTP_BEGIN, 12) - 1;
    BEGIN_TXT = daynum::format(DTP_BEGIN);
    END_TXT = daynum::format(DTP_END);
    return true;
}

std::optional<store::SqlTable> StatementCore::rowsOf(const QString& sql, const QVariantList& params, int* result) {
    const int r = gw.SQL_EXE(sql, params);
    // The raw result is reported so that callers can tell 0, no rows, apart from other codes.
    if (result) *result = r;
    std::optional<store::SqlTable> t;
    // Rows are taken only on result 1; the table is cleared afterwards in both cases.
    if (r == 1) t = std::move(gw.SQL_TABLE);
    gw.SQL_TABLE.clear();
    return t;
}

int StatementCore::monthPosition() const {
    // monthIndex counts from 0, so a fiscal year's first month gives 1.
    return monthIndex(DTP_BEGIN, SEL_MONTH) + 1;
}

void StatementCore::SEQ_CALL(const QString& code) {
    // Empty and "999" codes change nothing, not even the amounts.
    if (code.isEmpty() || code == QLatin1String("999")) return;
    if (!GET_KOKYAKU_READ_Rec(code, true)) {
        // Nothing may be computed for a customer that could not be read.
        clearAmounts();
        return;
    }
    KIKAN_MONTH();
    const qint64 c = kyaku.kcode;
    DATA_to_SG0(c);
    if (!KIKAN_KINGAKU(c)) return;
    if (carriedForward() && !QKEISAN(c, monthPosition())) return;
    complete = true;
}

void StatementCore::KIKAN_MONTH() {
    SG_CLEAR();
    MonthInput in;
    in.DTP_BEGIN = DTP_BEGIN;
    in.NENDO_OFFSET = NENDO_OFFSET;
    // With no month button down (0), the period is computed for month 1.
    in.SEL_MONTH = SEL_MONTH >= 1 && SEL_MONTH <= 12 ? SEL_MONTH : 1;
    in.SIME = SIME;
    in.CUSTOM_DATE = CUSTOM_DATE;
    in.DTP1 = DTP1;
    in.DTP2 = DTP2;
    const MonthPeriod p = statements::KIKAN_MONTH(in);
    KIKAN_BEGIN = p.kikan.first;
    KIKAN_END = p.kikan.last;
    // DATE1 and DATE2 change only when the period function reports new dates, so they otherwise
    // keep their text.
    if (p.datesChanged) {
        DATE1 = daynum::format(KIKAN_BEGIN);
        DATE2 = daynum::format(KIKAN_END);
    }
    DTP5 = p.DTP5;
}

void StatementCore::clearAmounts() {
    for (QString& k : KIN) k.clear();
    amounts = {};
    complete = false;
}

void StatementCore::withGridQuiet(const std::function<void()>& f) {
    if (!SG0) return;
    // Holding signals keeps each cell change from reaching the view; the earlier blocked state is
    // restored rather than simply unblocked.
    const bool was = SG0->blockSignals(true);
    f();
    SG0->blockSignals(was);
    // A single dataChanged covering the whole grid is emitted, but only when signals were not
    // already held and the grid has cells.
    if (!was && SG0->RowCount() > 0 && SG0->ColCount() > 0)
        emit SG0->dataChanged(SG0->index(0, 0), SG0->index(SG0->RowCount() - 1, SG0->ColCount() - 1), {Qt::DisplayRole});
}

void StatementCore::SG_CLEAR() {
    complete = false;
    withGridQuiet([this] {
        // Row 0 and column 0 are left untouched; only non-empty cells are written.
        for (int r = 1; r < SG0->RowCount(); ++r)
            for (int c = 1; c < SG0->ColCount(); ++c)
                if (!SG0->cell(c, r).isEmpty()) SG0->setCell(c, r, QString());
    });
}

void StatementCore::monthChosen(int month) {
    SEL_MONTH = month;
    clearAmounts();
    // The new month is computed only when a customer code is entered.
    if (!KCODE.isEmpty()) SEQ_CALL(KCODE);
}

void StatementCore::setKuriChk(bool on) {
    // Setting the same value returns early, so it clears neither the amounts nor the grid.
    if (KURI_CHK == on) return;
    KURI_CHK = on;
    clearAmounts();
    SG_CLEAR();
}

void StatementCore::customDateToggled(bool on) {
    CUSTOM_DATE = on;
    // The period and its dates are recomputed at once, which also clears the grid; the amounts
    // wait for the next computation.
    KIKAN_MONTH();
    clearAmounts();
}

}  // namespace statements
