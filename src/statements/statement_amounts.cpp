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
    // One statement for the whole year: per period the sales (for a lump-sum customer the
    // total before tax and the taxable total) and the payments.
    QStringList cols;
    QVariantList params{code};
    for (int i = 0; i < 12; ++i) {
        const QString b = QStringLiteral("?") + QString::number(2 + 2 * i);
        const QString e = QStringLiteral("?") + QString::number(3 + 2 * i);
        const QString range = QStringLiteral(" AND date>=") + b + QStringLiteral(" AND date<=") + e;
        const QString n = QString::number(i + 1);
        if (kyaku.ikatu) {
            cols << QStringLiteral("(SELECT SUM(zeinuki) FROM seq1 WHERE kcode=?1") + range + QStringLiteral(") AS k") + n;
            cols << QStringLiteral("(SELECT SUM(kazei) FROM seq1 WHERE kcode=?1") + range + QStringLiteral(") AS t") + n;
        } else {
            cols << QStringLiteral("(SELECT SUM(zeikomi) FROM seq1 WHERE kcode=?1") + range + QStringLiteral(") AS k") + n;
        }
        cols << QStringLiteral("(SELECT SUM(nkin) FROM newkin WHERE nkcode=?1 AND ndate>=") + b +
                    QStringLiteral(" AND ndate<=") + e + QStringLiteral(") AS n") + n;
        params << KIKAN_TABLE[i].first << KIKAN_TABLE[i].last;
    }
    const std::optional<store::SqlTable> rows = rowsOf(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")), params);
    if (!rows) return false;
    const store::SqlTable& t = *rows;
    std::array<Money, 12> K{}, N{};
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i + 1);
        const std::optional<Money> k = sumOf(t, QStringLiteral("k") + n);
        const std::optional<Money> p = sumOf(t, QStringLiteral("n") + n);
        std::optional<Money> taxable = kyaku.ikatu ? sumOf(t, QStringLiteral("t") + n) : std::optional<Money>(Money());
        if (!k || !p || !taxable) {
            dialogs::notice(QStringLiteral("計算エラー(IK027)"), kTag);
            return false;
        }
        K[i] = kyaku.ikatu ? *k + lumpSumTax(*taxable, kyaku.hasuu) : *k;
        N[i] = *p;
    }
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
