// The six amounts: the period's own sums and the carried-forward balance of the year.
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "statements/statement.h"

namespace statements {

namespace {
const QString kTag = QStringLiteral("SEQ");

// A sum column as a money value: empty (no rows) is 0; anything else must be a number.
std::optional<Money> sumOf(const store::SqlTable& t, const QString& col) {
    const QString s = t.FieldAsString(col);
    if (s.isEmpty()) return Money();
    return Money::fromText(s);
}
}  // namespace

bool StatementCore::KIKAN_KINGAKU(qint64 code) {
    clearAmounts();
    // The column "zei" carries the taxable total for a lump-sum customer, whose tax is
    // computed once for the whole period.
    const QString tax = kyaku.ikatu ? QStringLiteral("kazei") : QStringLiteral("zei");
    const QString range = QStringLiteral(" FROM seq1 WHERE kcode=?1 AND date>=?2 AND date<=?3)");
    const std::optional<store::SqlTable> rows = rowsOf(QStringLiteral("SELECT (SELECT SUM(") + tax + QStringLiteral(")") + range +
                                 QStringLiteral(" AS zei, (SELECT SUM(zeinuki)") + range +
                                 QStringLiteral(" AS zeinuki, (SELECT SUM(nkin) FROM newkin WHERE nkcode=?1 AND "
                                                "ndate>=?2 AND ndate<=?3) AS nkin"),
                             {code, KIKAN_BEGIN, KIKAN_END});
    if (!rows) return false;
    const store::SqlTable& t = *rows;
    const std::optional<Money> pre = sumOf(t, QStringLiteral("zeinuki"));
    std::optional<Money> zei = sumOf(t, QStringLiteral("zei"));
    const std::optional<Money> nkin = sumOf(t, QStringLiteral("nkin"));
    if (!pre || !zei || !nkin) {
        dialogs::notice(QStringLiteral("計算エラー(IK027)"), kTag);
        return false;
    }
    if (kyaku.ikatu) zei = lumpSumTax(*zei, kyaku.hasuu);
    amounts[3] = *pre;
    amounts[4] = *zei;
    KIN[3] = pre->toString();
    KIN[4] = zei->toString();
    if (carriedForward()) {
        amounts[1] = *nkin;
        KIN[1] = t.FieldAsString(QStringLiteral("nkin")).isEmpty() ? QString() : nkin->toString();
    } else {
        amounts[5] = amounts[3] + amounts[4];
        KIN[5] = amounts[5].toString();
    }
    return true;
}

bool StatementCore::QKEISAN(qint64 code, int j) {
    KIKAN_TABLE = SEQ_KIKAN(DTP_BEGIN, NENDO_OFFSET, SIME);
    // One grouped statement over the year: the customer's sales (for a lump-sum customer also
    // the totals before tax and the taxable totals) and payments per day, summed into the
    // twelve periods here. The periods follow each other without gap, so a day's period is
    // found by its position.
    int result = 0;
    const std::optional<store::SqlTable> rows = rowsOf(
        QStringLiteral("SELECT 0 AS kind, date AS day, SUM(zeikomi) AS k, SUM(zeinuki) AS z, SUM(kazei) AS t FROM seq1 "
                       "WHERE kcode=?1 AND date>=?2 AND date<=?3 GROUP BY date UNION ALL "
                       "SELECT 1, ndate, SUM(nkin), NULL, NULL FROM newkin WHERE nkcode=?1 AND ndate>=?2 AND ndate<=?3 "
                       "GROUP BY ndate ORDER BY kind, day"),
        {code, KIKAN_TABLE[0].first, KIKAN_TABLE[11].last}, &result);
    if (result != 0 && result != 1) return false;  // the gateway has shown its message
    std::array<Money, 12> K{}, N{}, pre{}, taxable{};
    if (rows) {
        const store::SqlTable& t = *rows;
        const int cKind = t.columnIndex(QStringLiteral("kind")), cDay = t.columnIndex(QStringLiteral("day"));
        const int cK = t.columnIndex(QStringLiteral("k")), cZ = t.columnIndex(QStringLiteral("z"));
        const int cT = t.columnIndex(QStringLiteral("t"));
        int p = 0;
        for (int r = 0; r < t.RowCount(); ++r) {
            const std::optional<qint64> d = store::strictInt(t.text(r, cDay));
            auto money = [&](int col) -> std::optional<Money> {
                const QString v = t.text(r, col);
                return v.isEmpty() ? std::optional<Money>(Money()) : Money::fromText(v);
            };
            const std::optional<Money> k = money(cK), z = money(cZ), tx = money(cT);
            if (!d || !k || !z || !tx) {
                dialogs::notice(QStringLiteral("計算エラー(IK027)"), kTag);
                return false;
            }
            if (r == 0 || t.text(r, cKind) != t.text(r - 1, cKind)) p = 0;
            while (p < 11 && *d > KIKAN_TABLE[p].last) ++p;
            if (t.text(r, cKind) == QLatin1String("0")) {
                K[p] += *k;
                pre[p] += *z;
                taxable[p] += *tx;
            } else {
                N[p] += *k;
            }
        }
    }
    if (kyaku.ikatu)
        for (int i = 0; i < 12; ++i) K[i] = pre[i] + lumpSumTax(taxable[i], kyaku.hasuu);
    Money kin1 = Money::fromInt(kyaku.szan.wholePart());
    for (int i = 0; i < j - 1 && i < 12; ++i) kin1 = kin1 + K[i] - N[i];
    const Money kin2 = j >= 1 && j <= 12 ? N[j - 1] : Money();
    const Money kin3 = kin1 - kin2;
    amounts[0] = kin1;
    amounts[1] = kin2;
    amounts[2] = kin3;
    amounts[5] = kin3 + amounts[3] + amounts[4];
    for (int i : {0, 1, 2, 5}) KIN[i] = amounts[i].toString();
    SG0->setCell(seqcol::Name, 1, kCarriedRowText);
    SG0->setCell(seqcol::Amount, 1, KIN[2]);
    return true;
}

}  // namespace statements
