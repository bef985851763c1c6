#pragma once
// Leaving the shown slip and moving between stored slips: the offer to save before the slip
// is replaced, the four navigation buttons 先頭, 前, 次 and 最後, calling up a slip from other
// windows, and the one-time read test of all stored slips at the first activation.
#include <QString>

#include "slip/slip_data.h"

namespace slip {

// Every way of leaving the shown slip runs this first: the change check (SYOGO), then, when
// the slip is marked changed, "変更を登録しますか？". "はい" saves (SpeedButton5Click); when that
// save is refused or fails, false: the caller stops and the slip stays on screen. Any other
// answer gives true; EDIT_FLG stays set until the slip is actually replaced, so a move that
// then finds nothing to show ("これ以上有りません。") keeps the offer for the next time.
bool leaveSlip(SlipContext& c);

enum class NavTarget { First, Prior, Next, Last };
// One navigation command: leaveSlip, then the first / previous / next / last stored slip
// (前 and 次 count from the slip last read, DataRec.num). True when a slip was shown.
bool navigate(SlipContext& c, NavTarget target);
inline bool SpeedButton40Click(SlipContext& c) { return navigate(c, NavTarget::First); }  // 先頭
inline bool SpeedButton41Click(SlipContext& c) { return navigate(c, NavTarget::Prior); }  // 前
inline bool SpeedButton42Click(SlipContext& c) { return navigate(c, NavTarget::Next); }   // 次
inline bool SpeedButton43Click(SlipContext& c) { return navigate(c, NavTarget::Last); }   // 最後

// How other windows call up a slip: leaveSlip, then GET_SEQ1_READ_Rec and SEQ2_TO_SG1.
// False when the user stayed on the shown slip or the slip could not be read.
bool callUpSlip(SlipContext& c, qint64 number);

// ---- read test of the first activation ----------------------------------------------------

enum class ReadTestOutcome {
    Read,           // shown; stored total before tax equals the recomputed one
    ReadWithError,  // shown; "伝票№[ n ]のデータに誤りがあります。" was said
    Failed,         // the slip could not be shown
};
// Shows slip `position` of the test (1: the first slip, later: the next one) and compares
// its stored `zeinuki` with the recomputed SUM_ZEINUKI.
ReadTestOutcome readTestStep(SlipContext& c, int position);

struct ReadTestReport {
    bool ran = false;          // the user accepted the test
    int errors = 0;            // slips whose stored total differs from the recomputed one
    int failedAt = 0;          // position of a slip that could not be read (0: none)
    bool markWritten = false;  // KIDOU_CHK was written: the test is not offered again
};
// The whole test, when `kidouChkPath` does not exist and slips are stored: asks, shows every
// slip in number order, reports each slip with errors, and ends with a blank slip and
// "全ての読込みを完了しました。" — followed by "\r\n\r\n異常は見つかりませんでした。" and the mark
// KIDOU_CHK only when no slip had errors; otherwise the test is offered again next time.
ReadTestReport YOMI_TEST(SlipContext& c, const QString& kidouChkPath);

}  // namespace slip
