/*
 * Reads an old invoice or estimate file into the slip window's plain slip data and, for a batch,
 * saves each converted invoice as a new slip. readOrSay gets the parsed record or shows the
 * reader's own error. The file is then put into the slip: SpeedButton11Click resets the slip, the
 * header fields are copied, and the rows go into SG1 from row 1. Next runKeisan recalculates and
 * the slip is refreshed. convertOne adds a customer lookup or registration, a default closing day,
 * the new-slip flag and the save. GO_CONVERT runs convertOne once per path through the runner with
 * HENKAN_MODE set, and counts failures for the summary.
 */
#include "admin/conversion_slip.h"

#include <QFileInfo>
#include <exception>

#include "admin/conversion_files.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/customer_store.h"
#include "slip/row_line.h"
#include "slip/slip_store.h"

namespace conversion {

namespace {

// Tag passed with every notice of this file; kDateFailed is shared by the single load and the
// batch, which prefixes the file name.
const QString kTag = QStringLiteral("FSHELL");
const QString kDateFailed = QStringLiteral("日付の変換ができませんでした。");

// Row n of the grid from cells given from column 0; the grid grows to at least n + 1 rows.
void putRow(StringGrid& g, int n, const QStringList& cells) {
    // The grid only grows here, never shrinks; clearRow drops cells beyond those given, so a short
    // row leaves no old text behind.
    if (g.RowCount() < n + 1) g.setRowCount(n + 1);
    g.clearRow(n);
    for (int col = 0; col < cells.size() && col < g.ColCount(); ++col) g.setCell(col, n, cells.at(col));
    // Column 0 always holds the row number, whatever the file gave there: row 3 shows "3".
    g.setCell(0, n, QString::number(n));
}

// Recalculation runs before the refresh so the refreshed slip shows the new totals; the grid is
// put on row 1, the first row putRow fills.
void finish(slip::SlipContext& c) {
    slip::runKeisan(c);
    if (c.d().SG1) c.d().SG1->setRow(1);
    c.refresh();
}

// nullopt when the normalised text still cannot be parsed; callers decide whether that stops the
// file.
std::optional<QDate> invoiceDate(const OldInvoice& v) { return parseOldDate(normaliseDateText(v.date)); }

void fill(slip::SlipContext& c, const OldInvoice& v, const std::optional<QDate>& date) {
    // The reset comes first so fields the file does not carry do not keep the previous slip's
    // values.
    slip::SpeedButton11Click(c, false);
    slip::SlipData& d = c.d();
    d.NAME1 = v.NAME1;
    d.ADD1 = v.ADD1;
    d.ADD2 = v.ADD2;
    d.YUBIN = v.YUBIN;
    // Without a date DTP1 keeps the value the reset left.
    if (date) d.DTP1 = daynum::fromDate(*date);
    d.NAME2 = v.NAME2;
    d.KEISYOU = v.KEISYOU;
    d.Tel = v.Tel;
    // The slip's tax mode changes only when the file names one.
    if (v.taxMode) d.setZeisyori(*v.taxMode);
    d.Tanto = v.Tanto;
    d.OLD_NUM = v.OLD_NUM;
    if (d.SG1) {
        for (int n = 1; n <= v.rows.size(); ++n) {
            // File row i goes to grid row i + 1, leaving row 0 alone; each row is cut to its first
            // 12 cells.
            QStringList cells = SplitRowLine(v.rows.at(n - 1)).mid(0, 12);
            putRow(*d.SG1, n, cells);
        }
    }
    finish(c);
}

}  // namespace

// The file read whole, or its message shown.
template <class Reader>
auto readOrSay(Reader reader, const QString& path) {
    QString error;
    auto v = reader(path, &error);
    if (!v) dialogs::notice(error, kTag);
    return v;
}

// The slip is filled even when the date fails; only an unreadable file returns false with the slip
// untouched.
bool READ_OLD_SEQ_DATA(slip::SlipContext& c, const QString& path, bool* dateOk) {
    const auto v = readOrSay(readInvoice, path);
    if (!v) return false;
    const auto date = invoiceDate(*v);
    fill(c, *v, date);
    if (dateOk) *dateOk = date.has_value();
    if (!date) dialogs::notice(kDateFailed);
    return true;
}

bool READ_OLD_MITUMORI_DATA(slip::SlipContext& c, const QString& path) {
    const auto v = readOrSay(readEstimate, path);
    if (!v) return false;
    slip::SlipData& d = c.d();
    // The current rounding is captured before the reset, so the comparison is with the slip as it
    // was.
    const int rounding = d.ComboBox1;
    slip::SpeedButton11Click(c, false);
    d.NAME1 = v->NAME1;
    // Estimate rows are taken as the reader gave them, without the 12-cell cut used for invoices.
    const bool taxDiffers = d.zeisyori() != v->taxMode;
    const bool roundingDiffers = v->rounding != rounding;
    if (d.SG1)
        for (int n = 1; n <= v->rows.size(); ++n) putRow(*d.SG1, n, v->rows.at(n - 1));
    finish(c);

    const QString head = QStringLiteral("読み込んだ『 見積データ 』の処理方法が現在の処理方法と異なります。\r\n\r\n");
    const QString t = taxText(v->taxMode);
    const QString r = roundingText(v->rounding);
    // At most one notice: both modes, tax only, or rounding only; nothing when both match.
    if (taxDiffers && roundingDiffers)
        dialogs::notice(head + QStringLiteral("※読み込んだ「見積データ」の処理方法は \r\n\r\n消費税処理 [ ") + t +
                            QStringLiteral(" ] ") + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                            QStringLiteral("端数処理 　[ ") + r + QStringLiteral(" ] です。"),
                        kTag);
    else if (taxDiffers)
        dialogs::notice(head + QStringLiteral("※読み込んだ『 見積データ 』の処理方法は \r\n\r\n消費税処理 [ ") + t +
                            QStringLiteral(" ] です。"),
                        kTag);
    else if (roundingDiffers)
        dialogs::notice(head + QStringLiteral("※読み込んだ「見積データ」の処理方法は \r\n\r\n端数処理 　[ ") + r +
                            QStringLiteral(" ] です。"),
                        kTag);
    return true;
}

std::optional<QString> matchCustomer(store::SqlGateway& gw, const QString& name1, const QString& name2,
                                     const QString& zip) {
    // The customer list's order: by reading, rows of equal reading as stored.
    const int r = gw.SQL_EXE(QStringLiteral("SELECT kcode FROM kokyaku WHERE COALESCE(kname1,'')=? AND "
                                            "COALESCE(kname2,'')=? AND COALESCE(zip,'')=? ORDER BY furi, rowid LIMIT 1"),
                             {name1, name2, zip});
    std::optional<QString> code;
    // Only exactly one returned row gives a code; any other result, including a failed query,
    // gives nothing. The table is cleared either way.
    if (r == 1) code = gw.SQL_TABLE.text(0, QStringLiteral("kcode"));
    gw.SQL_TABLE.clear();
    return code;
}

bool convertOne(slip::SlipContext& c, const QString& path, bool match) {
    const auto v = readOrSay(readInvoice, path);
    if (!v) return false;
    const auto date = invoiceDate(*v);
    // The date is checked before fill, so a rejected file leaves the slip as it was.
    if (!date) {
        // Saved under today's date it would land in the wrong period: the file is left out.
        dialogs::notice(QStringLiteral("[ ") + QFileInfo(path).fileName() + QStringLiteral(" ] ") + kDateFailed, kTag);
        return false;
    }
    fill(c, *v, date);
    slip::SlipData& d = c.d();
    if (match) {
        // The registration refuses a nameless customer without a word; the save's own
        // refusal says why the file is left out.
        if (d.NAME1.isEmpty()) {
            dialogs::notice(QStringLiteral("顧客名が未入力です。"));
            return false;
        }
        // Exact match on name, name 2 and postal code as they stand in the slip after fill.
        if (const auto code = matchCustomer(c.g(), d.NAME1, d.NAME2, d.YUBIN)) {
            d.KCODE = *code;
        } else {
            // Cleared first so a code left from an earlier file cannot pass as this registration's
            // result.
            d.NEW_KCODE.clear();
            if (!slip::SpeedButton50Click(c) || d.NEW_KCODE.isEmpty()) return false;
            d.KCODE = d.NEW_KCODE;
        }
    }
    // An empty closing day becomes "31".
    if (d.SIMEBI.isEmpty()) d.SIMEBI = QStringLiteral("31");
    slip::SET_SINKI_FLG(d);
    c.refresh();
    // The save's result is the file's result.
    return slip::SpeedButton5Click(c);
}

// For example 5 files with 2 failures read "3 / 5" converted and "2" not converted.
QString batchSummary(int files, int failures) {
    return QStringLiteral("コンバートを終了しました。\r\n\r\n") + QString::number(files - failures) + QStringLiteral(" / ") +
           QString::number(files) + QStringLiteral(" 件をコンバートしました。") + QStringLiteral("\r\n\r\n") +
           QString::number(failures) + QStringLiteral(" 件がコンバートできませんでした。");
}

int GO_CONVERT(const SlipRunner& run, const QStringList& paths, bool match) {
    int failures = 0;
    try {
        for (const QString& path : paths) {
            bool ok = false;
            try {
                ok = run([&](slip::SlipContext& c) {
                    // HENKAN_MODE is on only for this file; Back's destructor turns it off on
                    // return and on exception alike.
                    c.d().HENKAN_MODE = true;
                    struct Back {
                        slip::SlipData& d;
                        ~Back() { d.HENKAN_MODE = false; }
                    } back{c.d()};
                    return convertOne(c, path, match);
                });
            } catch (const std::exception&) {
                // A std::exception counts this file as failed and the loop goes on; any other
                // exception reaches the outer catch, which shows a general error instead of the
                // summary and returns the paths' count minus the failures counted so far.
                ok = false;
            }
            if (!ok) ++failures;
        }
    } catch (...) {
        dialogs::notice(QStringLiteral("エラーが発生しました。"), kTag);
        return int(paths.size()) - failures;
    }
    dialogs::notice(batchSummary(int(paths.size()), failures), kTag);
    return int(paths.size()) - failures;
}

}  // namespace conversion
