/*
 * Binds the 24-row slip to the shared slip-table code. One SlipTableForm, built on the first call
 * and kept for later ones, holds the settings for this form. The draw entry passes it to
 * DrawSlipTable, and the print and preview entries pass it to PrintSlipTable.
 */
#include "print/slip24.h"

#include "print/slip_table.h"

namespace {

const SlipTableForm& form() {
    static const SlipTableForm f{24, 120, 120, QStringLiteral("24GYO_YOHAKU.ixi"), QStringLiteral("[24行伝票余白調整値]="),
                                 // Below 8 points a text takes two lines of 8 points, 50 units apart.
                                 SlipBlocks::FitRule{120, 8, 15, 65}, false, true};
    return f;
}

}  // namespace

void DrawSlip24(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target) {
    DrawSlipTable(data, scale, target, form());
}

bool PRINT24(const SlipPrintData& data) { return PrintSlipTable(data, form(), nullptr, nullptr); }

bool PP_PRINT24(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return PrintSlipTable(data, form(), &PP1, PRN_CANCEL);
}
