#pragma once
// What the history and search windows do to the slip window: copy one line into the slip
// grid and call up a stored slip. They reach the slip window only through these links.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

#include "admin/history.h"
#include "slip/slip_data.h"

class SlipGrid;

namespace sidewindow {

struct SlipLinks {
    SlipGrid* slipGrid = nullptr;          // SG1 with its editors Edit1 and NumEdit1
    std::function<void()> focusName1;      // the customer name NAME1 takes the focus
    std::function<void()> keisan;          // Keisan of the slip window
    // Runs a command on the shown slip (TZEPHARO::runSlip).
    std::function<bool(const std::function<bool(slip::SlipContext&)>&)> runSlip;
    std::function<QString()> customerCode;  // KCODE
};

// The title row of SG1, its font and default row height.
QStringList slipTitles(const SlipLinks& l);
QFont slipFont(const SlipLinks& l);
int slipRowHeight(const SlipLinks& l);

// 伝票に一行読込み: an empty row inserted at the slip grid's current row (INS_SG1), the focus to
// NAME1 with pending messages run so that an open cell editor closes first, the line's 品名,
// 形状・寸法, 単位, 単価 and 原単価 written into the new row, Keisan, and the slip grid focused on
// the row's 数量.
void copyLineIntoSlip(const SlipLinks& l, const history::SlipLine& line);

}  // namespace sidewindow
