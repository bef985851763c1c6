/*
 * Compares the shown slip with what is stored under its number and sets EDIT_FLG when they differ.
 * SYOGO drives the check: it reads the stored header into DataRec2, compares that header with
 * headerDiffers, and only on a shared database compares the stored lines with the grid through
 * SeqRec2. Both readers copy the gateway's SQL_TABLE and then clear it, and both treat a query
 * result of 255 as a failed query.
 */
#include "slip/slip_compare.h"

#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "store/records.h"

namespace slip {

namespace {

void say(const QString& m) { dialogs::notice(m); }

const QString kCheckConnection = QStringLiteral("接続を確認してください。");

// Whole number of a box's text after trimming. Text that strictInt rejects counts as 0, so an
// empty number box compares equal to a stored 0.
qint64 wholeOrZero(const QString& text) { return store::strictInt(text.trimmed()).value_or(0); }

// Decimal value of a cell or a stored number; empty or not a number counts 0.
Money decimalOrZero(const QString& text) { return Money::fromText(text).value_or(Money()); }

}  // namespace

bool SYOGO_GET_SEQ1_READ_Rec(SlipContext& c, const QString& number) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    const auto n = store::strictInt(number.trimmed());
    if (!n) return false;
    const int r = gw.SQL_EXE(QStringLiteral("SELECT * FROM seq1 WHERE num=?"), {*n});
    if (r == 255) {
        if (c.sharedDatabase()) say(kCheckConnection);
        return false;
    }
    if (r == 0) {
        if (!d.SINKI_FLG) {
            say(QStringLiteral("この伝票は削除されています。"));
            d.EDIT_FLG = true;
        }
        return false;
    }
    // The rows are copied out and SQL_TABLE is cleared at once, so the gateway's next query never
    // sees them.
    const store::SqlTable row = gw.SQL_TABLE;
    gw.SQL_TABLE.clear();
    if (!store::readDataRec(row, d.DataRec2)) {
        say(QStringLiteral("Read Error(1022)"));
        return false;
    }
    return true;
}

// Number boxes are compared as integers, so a box holding " 12" equals a stored 12; every other
// field is compared as exact text. The tax mode is taken from the radio buttons, checking SOTOZEI
// first.
bool headerDiffers(const SlipData& d) {
    const store::DataRec& s = d.DataRec2;
    const int shownMode = d.SOTOZEI ? 0 : (d.UTIZEI ? 1 : 2);
    return wholeOrZero(d.Bangou) != s.num || d.DTP1 != qint64(s.date) || d.ComboBox1 != s.hasuu ||
           shownMode != s.zeisyori || wholeOrZero(d.KCODE) != s.kcode || d.NAME1 != s.name1 ||
           d.NAME2 != s.name2 || d.YUBIN != s.zip || d.ADD1 != s.add1 || d.ADD2 != s.add2 ||
           d.KEISYOU != s.keisyou || d.KTANTO != s.ktanto || d.Tel != s.tel || d.FAX != s.fax ||
           d.FURI != s.furi || d.Tanto != s.tanto || d.ikkatu() != s.ikatu || d.mailValue() != s.mail;
}

LineCheck SYOGO_GET_SEQ2_READ_Rec(SlipContext& c, const QString& number) {
    SlipData& d = c.d();
    store::SqlGateway& gw = c.g();
    const auto n = store::strictInt(number.trimmed());
    if (!n || !d.SG1) return LineCheck::Failed;
    const int r = gw.SQL_EXE(QStringLiteral("SELECT * FROM seq2 WHERE num=? ORDER BY id"), {*n});
    if (r == 255) {
        if (c.sharedDatabase()) say(kCheckConnection);
        return LineCheck::Failed;
    }
    // Only a result of 1 carries rows; any other result that is not a failure is read as no stored
    // lines.
    const store::SqlTable lines = r == 1 ? gw.SQL_TABLE : store::SqlTable();
    gw.SQL_TABLE.clear();
    const StringGrid& g = *d.SG1;
    // The grid's line count is its last row that holds anything, not its row count, so trailing
    // blank rows are ignored.
    const int used = END_GYO(g);
    if (lines.RowCount() == 0) {
        if (d.SINKI_FLG) return LineCheck::Failed;
        if (used >= 1) {
            say(QStringLiteral("この伝票データは削除されています。"));
            d.EDIT_FLG = true;
            return LineCheck::LinesDeleted;
        }
        return LineCheck::Same;
    }
    // A count mismatch settles the result without reading any line: 3 stored lines against a grid
    // used down to row 4 is a change.
    if (lines.RowCount() != used) {
        d.EDIT_FLG = true;
        return LineCheck::Changed;
    }
    store::SqlTable cursor = lines;
    for (int k = 1; k <= lines.RowCount(); ++k) {
        // Grid row k faces stored line k-1 in id order, so row 1 is compared with the first line.
        cursor.MoveTo(k - 1);
        store::SeqRec& s = d.SeqRec2;
        s = store::SeqRec();
        const auto num = store::strictInt(cursor.FieldAsString(QStringLiteral("num")));
        if (!num) {
            say(QStringLiteral("Read Error(172)"));
            return LineCheck::Failed;
        }
        s.num = std::int32_t(*num);
        s.hinmei = cursor.FieldAsString(QStringLiteral("hinmei"));
        s.hikazei = cursor.FieldAsString(QStringLiteral("hikazei"));
        s.sunpou = cursor.FieldAsString(QStringLiteral("sunpou"));
        s.skazu = decimalOrZero(cursor.FieldAsString(QStringLiteral("skazu")));
        s.tani = cursor.FieldAsString(QStringLiteral("tani"));
        s.tanka = decimalOrZero(cursor.FieldAsString(QStringLiteral("tanka")));
        s.gentan = decimalOrZero(cursor.FieldAsString(QStringLiteral("gentan")));

        // Cells are flattened to one line first. Quantity, price and cost are compared as decimal
        // values; the text columns are compared as exact text.
        auto cell = [&](int col) { return store::TEXT_ONE_LINE(g.cell(col, k)); };
        const bool differs = cell(2) != s.hinmei || cell(3) != s.hikazei || cell(4) != s.sunpou ||
                             decimalOrZero(cell(5)) != s.skazu || cell(6) != s.tani ||
                             decimalOrZero(cell(7)) != s.tanka || decimalOrZero(cell(8)) != s.gentan;
        if (differs) {
            d.EDIT_FLG = true;
            return LineCheck::Changed;
        }
    }
    return LineCheck::Same;
}

void SYOGO(SlipContext& c) {
    SlipData& d = c.d();
    if (d.YOMI_TEST_FLG || d.EDIT_FLG || d.Bangou.isEmpty()) return;
    if (!SYOGO_GET_SEQ1_READ_Rec(c, d.Bangou)) return;
    if (headerDiffers(d)) {
        d.EDIT_FLG = true;
        return;
    }
    // Lines are compared only when the database lies on a shared folder. A Same or LinesDeleted
    // result adds no message here.
    if (!c.sharedDatabase()) return;
    switch (SYOGO_GET_SEQ2_READ_Rec(c, d.Bangou)) {
    case LineCheck::Failed:
        say(QStringLiteral("照合ができませんでした。(S001)"));
        break;
    case LineCheck::Changed:
        say(QStringLiteral("この伝票は、他のユーザーにより変更されています。"));
        break;
    default:
        break;
    }
}

}  // namespace slip
