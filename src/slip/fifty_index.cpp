/*
 * Holds the window-free logic of the 50-sound index panel: the kana button table and its search
 * key, the slip lookups in seq1 by customer name, number and old number, and the panel's first
 * placement. Every lookup goes through firstNum, which runs one query on the gateway, reads the
 * num column of the result and clears the gateway's shared table.
 */
#include "slip/fifty_index.h"

#include <algorithm>

#include "platform/kana.h"

namespace slip {

const QList<QStringList>& kanaTable() {
    // Built once on first call; the ya and wa rows have empty cells where no button goes.
    static const QList<QStringList> rows = {
        {QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"), QStringLiteral("エ"), QStringLiteral("オ")},
        {QStringLiteral("カ"), QStringLiteral("キ"), QStringLiteral("ク"), QStringLiteral("ケ"), QStringLiteral("コ")},
        {QStringLiteral("サ"), QStringLiteral("シ"), QStringLiteral("ス"), QStringLiteral("セ"), QStringLiteral("ソ")},
        {QStringLiteral("タ"), QStringLiteral("チ"), QStringLiteral("ツ"), QStringLiteral("テ"), QStringLiteral("ト")},
        {QStringLiteral("ナ"), QStringLiteral("ニ"), QStringLiteral("ヌ"), QStringLiteral("ネ"), QStringLiteral("ノ")},
        {QStringLiteral("ハ"), QStringLiteral("ヒ"), QStringLiteral("フ"), QStringLiteral("ヘ"), QStringLiteral("ホ")},
        {QStringLiteral("マ"), QStringLiteral("ミ"), QStringLiteral("ム"), QStringLiteral("メ"), QStringLiteral("モ")},
        {QStringLiteral("ヤ"), QString(), QStringLiteral("ユ"), QString(), QStringLiteral("ヨ")},
        {QStringLiteral("ラ"), QStringLiteral("リ"), QStringLiteral("ル"), QStringLiteral("レ"), QStringLiteral("ロ")},
        {QStringLiteral("ワ"), QString(), QString(), QString(), QString()},
    };
    return rows;
}

QString kanaButtonKey(const QString& caption) { return ZEN_to_HANKAKU(caption); }

std::optional<qint64> shownSlipNumber(const QString& bangouText) {
    const auto v = store::strictInt(bangouText.trimmed());
    // Zero, negative or non-numeric text means no slip is shown.
    if (!v || *v < 1) return std::nullopt;
    return v;
}

namespace {

std::optional<qint64> firstNum(store::SqlGateway& gw, const QString& sql, const QVariantList& params) {
    // Only a result of 1 is read as a found row; any other result gives no value, and the table is
    // cleared either way so the next query starts empty.
    const int r = gw.SQL_EXE(sql, params);
    std::optional<qint64> out;
    if (r == 1) out = store::strictInt(gw.SQL_TABLE.text(0, QStringLiteral("num")));
    gw.SQL_TABLE.clear();
    return out;
}

}  // namespace

std::optional<qint64> findSlipByName(store::SqlGateway& gw, const QString& text, SlipNameSearch how, qint64 shown) {
    // What the user typed is matched as it stands: "%" and "_" are letters of a name here, and
    // the escape character itself (a yen sign in Shift-JIS names) is escaped too.
    QString typed = store::TEXT_ONE_LINE(text);
    // The backslash is doubled first, before the other escapes add backslashes of their own.
    // Example: "50%_x" becomes "50\%\_x" and the pattern "%50\%\_x%".
    typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    typed.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    typed.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    const QString pattern = QStringLiteral("%") + typed + QStringLiteral("%");
    switch (how) {
    case SlipNameSearch::Newest:
        return firstNum(gw,
                        QStringLiteral("SELECT num FROM seq1 WHERE name1 LIKE ? ESCAPE '\\' ORDER BY num DESC LIMIT 1"),
                        {pattern});
    case SlipNameSearch::Older:
        // num<? with descending order takes the nearest older slip; Newer uses num>? in ascending
        // order for the nearest newer one.
        return firstNum(
            gw, QStringLiteral("SELECT num FROM seq1 WHERE num<? AND name1 LIKE ? ESCAPE '\\' ORDER BY num DESC LIMIT 1"),
            {shown, pattern});
    case SlipNameSearch::Newer:
        return firstNum(
            gw, QStringLiteral("SELECT num FROM seq1 WHERE num>? AND name1 LIKE ? ESCAPE '\\' ORDER BY num LIMIT 1"),
            {shown, pattern});
    }
    return std::nullopt;
}

std::optional<qint64> findSlipByNumber(store::SqlGateway& gw, const QString& typed) {
    // Digits typed in full width are the same number.
    const QString t = ZEN_to_HANKAKU(typed).trimmed();
    // Text that is not a whole number is refused without a query.
    const auto n = store::strictInt(t);
    if (!n) return std::nullopt;
    return firstNum(gw, QStringLiteral("SELECT num FROM seq1 WHERE num=?"), {*n});
}

std::optional<qint64> findSlipByOldNumber(store::SqlGateway& gw, const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The old number is bound as text, trimmed but otherwise as typed.
    return firstNum(gw, QStringLiteral("SELECT num FROM seq1 WHERE old_num=? ORDER BY num LIMIT 1"), {t});
}

QRect fiftyIndexFirstPlace(const QRect& panel, const QRect& slipWindow, const QRect& workArea, int scrollBarWidth) {
    QRect r = panel;
    const int rightEdge = workArea.x() + workArea.width();
    // Example: work area x 0 width 1024, slip window x 100 width 800, panel 200 wide: left is 900,
    // 900 + 200 passes 1024, so left becomes 824; std::max keeps a panel wider than the area at
    // its left edge.
    int left = slipWindow.x() + slipWindow.width();
    if (left + r.width() > rightEdge) left = rightEdge - r.width();
    r.moveLeft(std::max(left, workArea.x()));
    // A panel too tall for the work area is fitted to its height and widened for the vertical
    // scroll bar it will then show.
    if (r.height() >= workArea.height()) {
        r.setTop(workArea.top());
        r.setHeight(workArea.height());
        r.setWidth(r.width() + scrollBarWidth);
        r.moveLeft(rightEdge - r.width());
    }
    return r;
}

}  // namespace slip
