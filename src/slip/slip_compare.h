#pragma once
// The changed-slip check (照合): before the window leaves the shown slip it compares the
// screen with the rows stored under its number. Differences the user made set EDIT_FLG so
// that the save is offered; on a shared database, lines changed or deleted by another user
// are also reported.
#include <QString>

#include "slip/slip_data.h"

namespace slip {

// The check. Does nothing while YOMI_TEST_FLG or EDIT_FLG is set or the number box is empty;
// only ever sets EDIT_FLG.
void SYOGO(SlipContext& c);

// Reads the stored header of `number` into DataRec2; true when it was read and can be
// compared. A stored slip found deleted sets EDIT_FLG after "この伝票は削除されています。";
// a new slip without a stored row, a failed query ("接続を確認してください。" on a shared
// database) and an unreadable row ("Read Error(1022)") give false.
bool SYOGO_GET_SEQ1_READ_Rec(SlipContext& c, const QString& number);

// Whether the header on the screen differs from DataRec2.
bool headerDiffers(const SlipData& d);

enum class LineCheck {
    Failed,        // the lines could not be read (or a new slip without lines)
    Same,          // every stored line equals its grid row
    Changed,       // count or a compared cell differs: EDIT_FLG set
    LinesDeleted,  // nothing stored while the grid holds lines: EDIT_FLG set, message shown
};
// Compares the stored lines of `number` with the grid.
LineCheck SYOGO_GET_SEQ2_READ_Rec(SlipContext& c, const QString& number);

}  // namespace slip
