#pragma once
// The customer of the shown slip: registration of the header's customer into `kokyaku`
// under the save lock, the customer-change notice KOKYAKU_NOTFY, the customer reader, the
// fill from the customer list, and the guards of the customer-bound tax settings (tax mode,
// taxation, rounding) with their messages.
#include <QChar>
#include <QString>
#include <optional>

#include "slip/slip_data.h"

namespace slip {

// ---- registration -----------------------------------------------------------------------

// 顧客登録. Normalises the closing day and the balances, asks the tax-mode and registration
// questions (none in HENKAN_MODE), stores through QKOKYAKU_TOUROKU and reloads the customer
// list. True when the customer was stored.
bool SpeedButton50Click(SlipContext& c);

// Stores the header's customer under `code`, or under the next code of `kokyaku_bangou`
// (reserved) when `code` is empty; sets NEW_KCODE, shows a new code in KCODE, rewrites
// KOKYAKU_NOTFY. One immediate transaction under the save lock; a failed COMMIT counts as a
// failed registration. The caller shows "登録できませんでした。" on false.
bool QKOKYAKU_TOUROKU(SlipContext& c, const QString& code);

// Rewrites KOKYAKU_NOTFY in the database folder with the current date-time as one line of
// decimal text (days since 1899-12-30 with the time as fraction). False on any file error.
bool KOKYAKU_NOTIFY(const SlipContext& c);
// The value of a KOKYAKU_NOTFY file; empty when missing or unreadable.
std::optional<double> readKokyakuNotify(const QString& databaseFolder);

// The closing day as registration normalises it: over 31, empty, "29" and "30" become "31";
// anything else stays as typed.
QString normaliseSimebi(const QString& simebi);
// A closing day that may be stored: a whole number from 1 to 28, or 31.
std::optional<int> storableSimebi(const QString& simebi);
// The notice that refuses a closing day storableSimebi does not take.
QString closingDayRefused(const QString& simebi);

// ---- reading and filling ----------------------------------------------------------------

// Reads the customer into KyakuRec; with `show` fills SIMEBI, KZAN, SZAN, DTP5 and KAISIBI.
// Query failure: "顧客データが取得できませんでした。(KE002)"; no row or a value that cannot be
// read: "Read Error(178)"; false.
bool GET_KOKYAKU_READ_Rec(SlipContext& c, const QString& code, bool show);

// Fills the header from the customer of that code (the customer list's pick).
void to_ZEPHARO(SlipContext& c, const QString& code);
// Empties the customer fields of the header.
void KOKYAKU_CLEAR(SlipContext& c);

// ---- tax settings of the header -----------------------------------------------------------
// The window sets the clicked button / chosen item in the data, then calls the handler.

void SOTOZEIClick(SlipContext& c);      // 外税 clicked
void RadioButton1Click(SlipContext& c); // 内税 (UTIZEI) clicked
void HIKAZEIClick(SlipContext& c);      // 非課税 clicked
// Whether the taxation box may be entered; false after its message (the focus goes to NAME1).
bool IKKATUEnter(SlipContext& c);
// The taxation box closed with data().IKKATU chosen.
void IKKATUCloseUp(SlipContext& c);
// The rounding box closed with data().ComboBox1 chosen.
void ComboBox1CloseUp(SlipContext& c);
// Keys the closing-day box lets through: digits, ".", Backspace, Enter.
bool SIMEBIKeyAllowed(QChar ch);
// Keys the balance-date box lets through: ".", Backspace, Enter.
bool KAISIBIKeyAllowed(QChar ch);
// DTP5 closed: KAISIBI shows its date.
void DTP5CloseUp(SlipContext& c);
// A reading committed through the input method in NAME1.
void CompoString1CompositionStr(SlipContext& c, const QString& reading);
// The reading box after a committed reading: the reading appended, except for the sundry
// customer, whose reading is fixed.
QString readingAppended(const QString& kcode, const QString& furi, const QString& reading);
// The reading box after a reading appended there is taken back: that reading off its end.
QString readingWithdrawn(const QString& kcode, const QString& furi, const QString& reading);

// 顧客新規登録に変換する: empties KCODE after a question.
void N93Click(SlipContext& c);
// 『 諸口 』を作成する: fills the header with the sundry customer after a question.
void N96Click(SlipContext& c);

}  // namespace slip
