/*
 * Turns a statement's stored amount texts into the receipt's printed figures and fills the receipt
 * data from the statement's settings, customer and totals. receiptAmount only adds separators to
 * the text, while breakdownFigure parses it and truncates it. statementReceiptData uses both on
 * the KIN slots. It also hands the receipt a number callback that reads or reserves a statement
 * number through takeStatementNumber.
 */
#include "statements/statement_receipts.h"

#include <memory>

#include "platform/daynum.h"
#include "platform/numfmt.h"
#include "statements/statement.h"
#include "statements/statement_print_run.h"

namespace statements {

QString receiptAmount(const QString& valueText) {
    QString t = valueText;
    QString sign;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        t = t.mid(1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    const QString rest = dot < 0 ? QString() : t.mid(dot);
    // Separators go in from the right in steps of three and stop before index 0, so none leads:
    // "1234567" gets one at 4 and then at 1, giving "1,234,567"; "123" gets none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return sign + whole + rest;
}

QString breakdownFigure(const QString& valueText) {
    long double v = 0;
    // An unparsable text gives an empty string, not "0"; a parsed one is cut toward zero, so
    // "1234.9" gives 1234 and "-5.7" gives -5.
    if (!numfmt::tryParseFloat(valueText, v)) return {};
    return numfmt::formatN(Money::fromInt(static_cast<std::int64_t>(std::trunc(v))), 0);
}

ReceiptPrintData statementReceiptData(StatementCore& c, bool preview, bool A5, const QString& TADASIGAKI) {
    ReceiptPrintData r;
    r.slip.settingsFolder = c.MYDOC_PATH;
    r.slip.settings = PrintSettings::load(c.MYDOC_PATH);
    r.slip.DTP1 = daynum::toDate(c.DTP6);
    r.slip.DATE_CHECK = c.DATE_CHECK;
    r.A5 = A5;
    r.TADASIGAKI = TADASIGAKI;
    StatementReceiptValues v;
    const store::KyakuRec& k = c.kyaku;
    if (!k.kname1.isEmpty()) {
        v.addressee = k.kname1 + QStringLiteral("  ") + k.keisyou;
        v.copyAddressee = k.kname1 + QStringLiteral("   ") + k.keisyou;
    }
    v.amount = c.KIN[5].isEmpty() ? QString() : receiptAmount(c.KIN[5]);
    v.total = breakdownFigure(c.KIN[5]);
    v.net = breakdownFigure(c.KIN[3]);
    v.tax = breakdownFigure(c.KIN[4]);
    const QString& carried = c.KIN[2];
    // A carried-over balance other than "0" removes the breakdown. Otherwise a customer with
    // zeisyori 2 and no lump taxation gets the non-taxable breakdown, and every other customer
    // gets the taxed one.
    if (!carried.isEmpty() && carried != QLatin1String("0")) v.breakdown = StatementReceiptValues::Breakdown::None;
    else if (k.zeisyori == 2 && !k.ikatu) v.breakdown = StatementReceiptValues::Breakdown::NonTaxable;
    else v.breakdown = StatementReceiptValues::Breakdown::Taxed;
    // A print takes its number once, for both halves; a preview shows the next number.
    auto taken = std::make_shared<qint64>(-1);
    store::SqlGateway* gw = &c.gw;
    v.number = [gw, preview, taken](bool copyHalf) -> qint64 {
        if (preview) return takeStatementNumber(*gw, false);
        // The first half always reserves a number. The copy half reuses it unless the stored value
        // is below 0, so a failed reservation (-2) makes the copy half try again. The shared_ptr
        // lets every copy of the callback see the same stored number.
        if (!copyHalf || *taken < 0) *taken = takeStatementNumber(*gw, true);
        return *taken;
    };
    r.statement = v;
    return r;
}

}  // namespace statements
