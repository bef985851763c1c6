#pragma once
// The older products' invoice and estimate files taken into the slip window: read into the
// slip as a user would type it, and the batch that saves each converted slip through the slip
// window's own save. No widgets: the commands work on the slip window's plain slip data.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "slip/slip_data.h"

namespace conversion {

// Runs a command on the slip window's slip (its controls copied in before and back after).
using SlipRunner = std::function<bool(const std::function<bool(slip::SlipContext&)>&)>;

// READ_OLD_SEQ_DATA: the invoice file into a blank slip (header, normalised date, rows), then
// the recalculation. A file that cannot be read shows why and leaves the slip as it was; a
// date that cannot be converted shows "日付の変換ができませんでした。" and keeps today's date.
// `dateOk` tells which.
bool READ_OLD_SEQ_DATA(slip::SlipContext& c, const QString& path, bool* dateOk = nullptr);
// READ_OLD_MITUMORI_DATA: the estimate file into a blank slip, then one notice naming the
// file's tax or rounding mode where it differs from the slip's.
bool READ_OLD_MITUMORI_DATA(slip::SlipContext& c, const QString& path);

// The code of the first customer (in reading order) whose name, name 2 and postal code are
// exactly these texts; nothing when none is.
std::optional<QString> matchCustomer(store::SqlGateway& gw, const QString& name1, const QString& name2,
                                     const QString& zip);

// One file of the batch: read, customer matched or registered (with `match`) or left to the
// sundry customer, saved as a new slip. False, with nothing saved, when the file cannot be
// read, its date cannot be converted, the registration or the save is refused or fails.
bool convertOne(slip::SlipContext& c, const QString& path, bool match);

// GO_CONVERT: every file in turn in conversion mode, then the summary
// "コンバートを終了しました。…n / m 件をコンバートしました。…k 件がコンバートできませんでした。".
// Returns the number of files converted.
int GO_CONVERT(const SlipRunner& run, const QStringList& paths, bool match);
QString batchSummary(int files, int failures);

}  // namespace conversion
