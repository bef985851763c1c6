#pragma once
// The payment list 入金一覧表: the payment grid in its current state (total row, class
// subtotal rows, payments, empty rows) on portrait pages of 43 rows, with the window's
// period. INSATU prints it; NEWKIN_INSATU_PRV records the same pages into the window's page
// store for the preview window.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/canvas.h"
#include "platform/print_units.h"

class TPrintPreview;

namespace receivables {

struct PaymentListInput {
    QList<QStringList> rows;  // the grid's rows, row 0 the titles; nine cells each
    int fixedRows = 2;        // titles, total and subtotal rows
    qint64 from = 0, to = 0;  // the period, day numbers
    qint64 today = 0;
    QString settingsFolder;   // PRINT.ixi
};

// Rows a page holds.
constexpr int kListRowsPerPage = 43;

// Every page of the list on the target (nextPage() between pages). The logical portrait page
// is 2878 × 4066 units; `scale` maps it onto the printable area.
void DrawPaymentList(const PaymentListInput& in, const printunits::PageScale& scale, PageTarget& target);

// The printer road: portrait, the printer set-up dialog (Cancel: nothing printed; *PRN_CANCEL
// set when given), colour where the printer has it, then the pages. A failure aborts the job
// and is reported. True when the pages were sent.
bool INSATU(const PaymentListInput& in, bool* PRN_CANCEL = nullptr);
// The preview twin into PP1; *PRN_CANCEL is cleared once the dialog is confirmed.
bool NEWKIN_INSATU_PRV(const PaymentListInput& in, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);

// Splits a text at the first character at which the beginning reaches the limit (`atLimit`
// tells whether a width counts as reaching it): the characters before it, and it with the
// rest (at most 100 characters). A text whose whole width does not reach the limit stays
// whole. Widths come from `width`.
std::pair<QString, QString> splitAtLimit(const QString& text, const std::function<bool(int width)>& atLimit,
                                         const std::function<int(const QString&)>& width);

}  // namespace receivables
