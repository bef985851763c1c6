// The customer read and the detail rows of the statement grid.
#include <QDate>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/string_grid.h"
#include "statements/statement.h"

namespace statements {

namespace {
const QString kTag = QStringLiteral("SEQ");

// One line of the period with its slip's figures.
struct Line {
    // The field order matches the query's fourteen selected columns, which DATA_to_SG0 copies into
    // these fields by position.
    QString sdate, num, hinmei, sunpou, skazu, tani, tanka, gentan, skin, genka, ritu;
    QString zeisyori, zei, denkei;
};

// Only the exact text "0" becomes empty; texts such as "0.0" or "00" pass unchanged.
QString unlessZero(const QString& s) { return s == QLatin1String("0") ? QString() : s; }

// The stored day as "yyyy/mm/dd"; empty when it is not a whole number.
bool dayText(const QString& stored, QString& out) {
    const std::optional<qint64> d = store::strictInt(stored);
    if (!d) return false;
    out = daynum::format(*d);
    return true;
}
}  // namespace

// Slip mode "0" labels the tax row, and closeSlip puts the tax in the amount column. Mode "1"
// shows the included tax in the label, using 0 when zei is not a whole number. Any other mode is
// blank for a customer with zeisyori 2 and labelled non-taxable otherwise.
QString taxRowText(const QString& slipZeisyori, const QString& zei, std::uint8_t customerZeisyori) {
    if (slipZeisyori == QLatin1String("0")) return QStringLiteral("消　費　税");
    if (slipZeisyori == QLatin1String("1")) {
        const std::optional<qint64> tax = store::strictInt(zei);
        // "\" is the yen sign of the printed and shown text.
        return QStringLiteral("消　費　税　( 内税　") +
               numfmt::formatFloat(QStringLiteral("\\###,###"), (long double)(tax.value_or(0))) + QStringLiteral(" )");
    }
    return customerZeisyori == 2 ? QString() : QStringLiteral("非　課　税");
}

bool StatementCore::GET_KOKYAKU_READ_Rec(const QString& code, bool show) {
    // The record is cleared first, so a failed read leaves an empty customer rather than the
    // previous one.
    kyaku = store::KyakuRec();
    const std::optional<qint64> c = store::strictInt(code);
    // The archive table's name is checked and quoted; the code is bound.
    const std::optional<QString> table = store::kokyakuTable(NENDO_PREFIX);
    store::SqlTable t;
    if (!c || !table || !gw.database() ||
        !gw.database()->query(QStringLiteral("SELECT * FROM ") + *table + QStringLiteral(" WHERE kcode=?"), t, {*c})) {
        dialogs::notice(QStringLiteral("顧客データが取得できませんでした。(KE002)"), kTag);
        return false;
    }
    store::KyakuRec rec;
    // A missing row and an unreadable one give the same Read Error notice, which differs from the
    // query-failure notice above.
    if (t.isEmpty() || !store::readKyakuRec(t, rec)) {
        dialogs::notice(QStringLiteral("Read Error(178)"), kTag);
        return false;
    }
    kyaku = rec;
    // With show false only kyaku changes; KCODE, KNAME, SIME, SZAN, ZEISYORI and CenterEdit2 keep
    // their earlier values.
    if (show) {
        KCODE = QString::number(kyaku.kcode);
        KNAME = kyaku.kname1;
        SIME = QString::number(kyaku.sime);
        SZAN = kyaku.szan.toString();
        // Any zeisyori other than 0 or 1 shows as non-taxable handling.
        ZEISYORI = kyaku.zeisyori == 0   ? QStringLiteral("外税処理")
                   : kyaku.zeisyori == 1 ? QStringLiteral("内税処理")
                                         : QStringLiteral("非課税処理");
        CenterEdit2 = kyaku.ikatu ? QStringLiteral("一括課税") : QStringLiteral("伝票毎課税");
    }
    return true;
}

bool StatementCore::DATA_to_SG0(qint64 code) {
    // One query: the lines of the period, each with its slip's tax mode, tax and total.
    const std::optional<store::SqlTable> rows = rowsOf(
        QStringLiteral("SELECT seq2.sdate, seq2.num, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, "
                       "seq2.gentan, seq2.skin, seq2.genka, seq2.ritu, seq1.zeisyori AS zeisyori, seq1.zei AS zei, "
                       "seq1.zeikomi AS denkei FROM seq2 LEFT JOIN seq1 ON seq1.num=seq2.num "
                       "WHERE seq2.skcode=? AND seq2.sdate>=? AND seq2.sdate<=? ORDER BY seq2.sdate, seq2.num, seq2.gyo"),
        {code, KIKAN_BEGIN, KIKAN_END});
    if (!rows) return false;
    const store::SqlTable& t = *rows;
    // Two print settings decide whether the slip total rows are left out and whether a blank row
    // separates slips.
    const bool noTotals = printKey(QStringLiteral("[NOT_DENPYOU_KEI]=")) == QLatin1String("1");
    const bool spacer = printKey(QStringLiteral("[DENPYOU_KEI_GYO_PLUS]=")) == QLatin1String("1");
    const bool lump = kyaku.ikatu;
    StringGrid& g = *SG0;

    // The rows are built first and written in one pass, so that the grid grows once and its
    // view repaints once, however many lines the period has.
    const int firstRow = KURI_CHK ? 1 : 2;
    QList<QStringList> out;
    auto cells = [](std::initializer_list<std::pair<int, QString>> list) {
        QStringList c;
        for (int i = 0; i < seqcol::Count; ++i) c << QString();
        for (const auto& [col, text] : list) c[col] = text;
        return c;
    };
    // Each slip closes with a tax row and then, unless totals are off, a total row holding the
    // slip's zeikomi. The spacer row goes only between slips, never after the last one.
    auto closeSlip = [&](const Line& l, const QString& date, bool last) {
        out << cells({{seqcol::Date, date},
                      {seqcol::Slip, l.num},
                      {seqcol::Marker, kTaxRowMarker},
                      {seqcol::Name, taxRowText(l.zeisyori, l.zei, kyaku.zeisyori)},
                      {seqcol::Amount, l.zeisyori == QLatin1String("0") ? l.zei : QString()}});
        if (noTotals) return;
        out << cells({{seqcol::Marker, kTotalRowMarker}, {seqcol::Name, kTotalRowText}, {seqcol::Amount, l.denkei}});
        if (spacer && !last) out << cells({});
    };
    // The grid only grows here, it never shrinks, and each written row gets its number. With
    // renumber, every row from 1 to the end is renumbered afterwards, which also covers rows left
    // from an earlier, longer period.
    auto write = [&](bool renumber) {
        const int needed = firstRow + int(out.size());
        if (needed > g.RowCount()) g.setRowCount(needed);
        withGridQuiet([&] {
            for (int i = 0; i < out.size(); ++i) {
                out[i][seqcol::No] = QString::number(firstRow + i);
                g.setRowCells(firstRow + i, out.at(i));
            }
            if (renumber)
                for (int r2 = 1; r2 < g.RowCount(); ++r2) g.setCell(seqcol::No, r2, QString::number(r2));
        });
    };

    const int cDate = t.columnIndex(QStringLiteral("sdate"));
    Line prev;
    QString prevDate;
    bool any = false;
    for (int i = 0; i < t.RowCount(); ++i) {
        Line l;
        QString* const fields[] = {&l.sdate, &l.num,  &l.hinmei, &l.sunpou, &l.skazu,    &l.tani, &l.tanka,
                                   &l.gentan, &l.skin, &l.genka, &l.ritu,   &l.zeisyori, &l.zei,  &l.denkei};
        // Columns are read by position 0 to 13 in the SELECT's order; the lookup of sdate by name
        // only checks that the column exists.
        for (int c = 0; c < 14; ++c) *fields[c] = t.text(i, c);
        QString date;
        // A date that is not a whole number stops the read, but the rows gathered so far are still
        // written before the notice.
        if (cDate < 0 || !dayText(l.sdate, date)) {
            write(false);
            dialogs::notice(QStringLiteral("明細データ読込みエラー(ME007)"), kTag);
            return false;
        }
        // Without lump taxation, a change of slip number closes the previous slip; with lump
        // taxation no tax or total rows are added at all.
        if (!lump && any && l.num != prev.num) closeSlip(prev, prevDate, false);
        out << cells({{seqcol::Date, date},
                        {seqcol::Slip, l.num},
                        {seqcol::Name, l.hinmei},
                        {seqcol::Size, l.sunpou},
                        {seqcol::Qty, unlessZero(l.skazu)},
                        {seqcol::Unit, l.tani},
                        {seqcol::Price, unlessZero(l.tanka)},
                        {seqcol::Cost, unlessZero(l.gentan)},
                        {seqcol::Amount, unlessZero(l.skin)},
                        {seqcol::CostTotal, unlessZero(l.genka)},
                        {seqcol::Rate, l.ritu}});
        prev = l;
        prevDate = date;
        any = true;
    }
    if (!lump && any) closeSlip(prev, prevDate, true);
    // Two lines of slip A and one of slip B, with totals on, the spacer on and KURI_CHK set, give:
    // rows 1 and 2 for A, 3 tax, 4 total, 5 blank, 6 for B, 7 tax, 8 total. An empty period still
    // renumbers the grid and returns false.
    write(!noTotals);
    return any;
}

}  // namespace statements
