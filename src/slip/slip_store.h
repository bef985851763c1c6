#pragma once
// Moving a slip between the slip window and the database: the save button and its save
// routine, the loader with its line loader, the blank slip, the new number, the delete, the
// fiscal-year start that bounds what may be saved, and the two marks of the shown slip.
//
// Every value reaches SQLite as a bound parameter. Every write runs in one immediate
// transaction that is rolled back on every failure path and whose COMMIT is checked.
#include <QString>
#include <optional>

#include "slip/slip_data.h"

namespace slip {

// ---- numbering and the fiscal year ------------------------------------------------------

// The number a new slip shows: the next number of `seq_bangou`, nothing reserved; -2 on failure.
qint64 nextSlipNumber(store::SqlGateway& gw);

// Reads the fiscal-year start (largest `date` of `kaisi_date`) into data().KAISI_DATE.
// A failed query or an empty table: "会計年度を取得できませんでした。\r\n\r\n「設定」の会計年度設定を確認してください。", false.
bool GET_KAISI_DATE(const SlipContext& c);
// The fiscal-year start as a day number, 0 when unavailable (annual table window). Silent.
qint64 GET_KAISI_DATE_PUBLIC(store::SqlGateway& gw);
// The fiscal-year start read through SET_READ, 0 when unavailable (settings window).
qint64 CALL_KAISI_DATE(store::SqlGateway& gw);

// First day a slip of a customer with this closing day may carry in the fiscal year that
// starts on `kaisiDate`: the start itself for "31" or an empty closing day, else that day of
// the month before the start (a day past the end of that month gives its last day). Empty
// when the closing day is not a whole number from 1 to 31.
std::optional<qint64> periodStart(qint64 kaisiDate, const QString& simebi);

// ---- saving -------------------------------------------------------------------------------

// 伝票登録: customer name check, the sundry-customer offer for a customer typed by hand, then
// QTOUROKU; on success EDIT_FLG is cleared and the sales list hidden. True when saved.
bool SpeedButton5Click(SlipContext& c);

// Saves the shown slip under `number` (the text of the number box). True when the slip is
// stored and committed; on any refusal or failure nothing of the slip is written and false
// is returned after the messages.
//
// A new slip's number is reserved in `seq_bangou` inside the save's transaction. When the
// counter gives another number than the one shown (someone else took it, or slips were stored
// past the counter), the save stops with "伝票№エラー\r\n\r\n戻ります。", the number box shows the
// new number and it stays reserved for this slip (RESERVED_NUM), so the next press saves. A
// batch conversion takes the counter's number without stopping.
//
// A stored slip is saved again only while its stored header and lines still equal what the
// window read (GET_SEQ1_READ_Rec and SEQ2_TO_SG1) or last wrote; a slip changed or deleted
// by another installation is left as it is: "この伝票は、他のユーザーにより変更されています。" or
// "この伝票は削除されています。", then the offer "表示データを新規請求№に変換移行します。", whose
// "はい" saves the shown slip as a new slip under the next number.
bool QTOUROKU(SlipContext& c, const QString& number);

// ---- loading ------------------------------------------------------------------------------

enum class ReadMode {
    ByNumber,  // the slip of that number
    First,     // "FIRST": the lowest number
    Last,      // "LAST": the highest number
    Prior,     // "PRIOR": the next lower number than the given one
    Next,      // "NEXT": the next higher number than the given one
};
// The text modes of the callers: "", "FIRST", "LAST", "PRIOR", "NEXT"; empty for any other.
std::optional<ReadMode> readModeFromText(const QString& mode);

// Reads one header row of `seq1` into data().DataRec. With `show`, blanks the slip without a
// question and fills the header and the customer's billing fields. `number` is the slip
// number for ByNumber and the base for Prior and Next (a text that is not a whole number
// reads nothing). Prior/Next past either end: "これ以上有りません。", false. A row whose values
// cannot be read: "Read Error(102)", false. True when a row was read.
bool GET_SEQ1_READ_Rec(SlipContext& c, ReadMode mode, const QString& number, bool show);
// The same with the text modes; an unknown mode reads nothing; mode and number both empty: false.
bool GET_SEQ1_READ_Rec(SlipContext& c, const QString& mode, const QString& number, bool show);

// Loads the live lines of the slip into SG1 (each loaded line lengthens the grid by one row),
// recalculates, makes row 1 current and clears SINKI_FLG. Every stored line of the slip read by
// GET_SEQ1_READ_Rec just before is kept in STORED for the check of a later re-save or delete.
void SEQ2_TO_SG1(SlipContext& c, qint64 number);

// ---- blank slip, new number, delete -------------------------------------------------------

// 白紙. `asButton`: pressed as the button, which asks "白紙に戻します。" and then, as every
// way of leaving a slip does, offers to save unsaved changes (see leaveSlip). Returns false
// when the user stopped it (the shown slip stays). Without `asButton` nothing is asked: the
// loader and the delete use that form; a command that asked "白紙に戻します。" itself (the F-key
// and shortcut commands) or another window that replaces the slip calls leaveSlip first.
bool SpeedButton11Click(SlipContext& c, bool asButton);

// 新№: the shown slip takes the next number and becomes new.
void SpeedButton12Click(SlipContext& c);

// 削除: deletes the slip of the shown number after a question, in one immediate
// transaction, then shows a blank slip. True when deleted. Only the slip as it was read is
// deleted (a new slip's number only while nothing is stored under it); one changed or deleted
// by another installation is left with the changed-slip message.
bool SpeedButton44Click(SlipContext& c);

// ---- marks --------------------------------------------------------------------------------

inline bool SET_SINKI_FLG(SlipData& d) { return d.SINKI_FLG = true; }
inline void CALL_SINKI(SlipData& d) { d.SINKI_FLG = false; }
inline bool SET_EDIT(SlipData& d) { return d.EDIT_FLG = true; }
inline bool CALL_EDIT(const SlipData& d) { return d.EDIT_FLG; }

}  // namespace slip
