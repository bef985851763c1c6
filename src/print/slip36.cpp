/*
 * Binds the 36-row slip to the shared slip-table code through a static SlipTableForm. Before
 * printing or previewing, it asks a yes/no question worded by Slip36Question(). Printing goes on
 * only when DIALOG_CALL returns 6. On a refusal the entry returns false without calling
 * PrintSlipTable.
 */
#include "print/slip36.h"

#include "platform/dialogs.h"
#include "print/slip_table.h"

namespace {

const SlipTableForm& form() {
    static const SlipTableForm f{36, 80, 120, QStringLiteral("36GYO_YOHAKU.ixi"), QStringLiteral("[36行伝票余白調整値]="),
                                 // Below 6 points a text takes two lines of 6 points, 35 units apart.
                                 SlipBlocks::FitRule{80, 6, 7, 42}, true};
    return f;
}

bool confirmed(const SlipPrintData& data) {
    return dialogs::DIALOG_CALL(QStringLiteral("確認"), Slip36Question(data), QStringLiteral("はい(Y)"),
                                QStringLiteral("いいえ(N)"), 0) == 6;
}

}  // namespace

void DrawSlip36(const SlipPrintData& data, const printunits::PageScale& scale, PageTarget& target) {
    DrawSlipTable(data, scale, target, form());
}

// HIKAZEI is tested first, so a slip with both HIKAZEI and UTIZEI set gets the first wording.
QString Slip36Question(const SlipPrintData& data) {
    if (data.HIKAZEI) return QStringLiteral("非課税伝票(36行)を印刷します。");
    if (data.UTIZEI) return QStringLiteral("内税伝票(36行)を印刷します。");
    return QStringLiteral("伝票(36行)を印刷します。");
}

bool PRINT36(const SlipPrintData& data, bool* PRN_CANCEL) {
    return confirmed(data) && PrintSlipTable(data, form(), nullptr, PRN_CANCEL);
}

bool PP_PRINT36(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return confirmed(data) && PrintSlipTable(data, form(), &PP1, PRN_CANCEL);
}
