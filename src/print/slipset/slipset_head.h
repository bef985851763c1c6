#pragma once
// The upper half of one slip of a slip set: document title and address window frame, slip
// number and date, addressee, logo and free texts, and the issuer's company block.
//
// Each function draws one block of the slip being drawn (kind, group, origin and scale from the
// run state) on the page canvas; the run calls them in this order for every slip:
//
//   DrawTitleAndFrame     fixed face at 18 points, kind colour, title, address window frame
//   DrawNumberAndDate     "伝票№", number, era name, "年" "月" "日" and the date digits
//   DrawAddressee         postal code, address lines, name(s) and honorific
//   DrawLogoAndFreeTexts  logo picture, free texts 1 and 2 (the narrower one spread)
//   DrawCompanyBlock      company name (bold), branch, postal code, addresses, tel, fax
//
// A block sets only what it changes; face, size and colour it leaves alone are the ones the
// block before it left.
#include <QString>
#include <QStringList>

#include "platform/canvas.h"
#include "print/slipset/slipset_state.h"

namespace slipset {

// Sets run.KIND_COLOUR from the kind's colour key.
void DrawTitleAndFrame(SlipSetRun& run, Canvas& c);
void DrawNumberAndDate(const SlipSetRun& run, Canvas& c);
void DrawAddressee(const SlipSetRun& run, Canvas& c);
// Sets run.KIND_COLOUR again (the number and addressee printed in the data colour).
void DrawLogoAndFreeTexts(SlipSetRun& run, Canvas& c);
void DrawCompanyBlock(const SlipSetRun& run, Canvas& c);

// --- pieces, open for tests ---

// Printed slip number: OLD_NUM when set, else prefix and Bangou; "-" and the group from the
// second group on.
QString slipNumberText(const SlipSetRun& run);

}  // namespace slipset
