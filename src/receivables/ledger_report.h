#pragma once
// The customer ledger report 補助簿 売掛: rows PRN_START to PRN_END of the ledger grid on
// portrait pages of 23 slots, with the carry line of a month range and "前　頁　繰　越" at the
// top of each following page. INSATU prints; INSATU_PV records the same pages for the preview.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/canvas.h"
#include "platform/print_units.h"

class TPrintPreview;

namespace receivables {

struct LedgerPrintInput {
    QList<QStringList> rows;  // the ledger grid's rows, row 0 the titles
    int start = 1;            // PRN_START
    int end = 1;              // PRN_END
    QString code, name;       // KCODE, KNAME
    QString settingsFolder;   // PRINT.ixi
};

constexpr int kLedgerSlots = 23;

void DrawLedger(const LedgerPrintInput& in, const printunits::PageScale& scale, PageTarget& target);

// The printer road: portrait; the printer set-up dialog only with `previewMode` (Cancel:
// nothing printed, *PRN_CANCEL set); a failure aborts the job and is reported.
bool INSATU(const LedgerPrintInput& in, bool previewMode, bool* PRN_CANCEL = nullptr);
// The preview twin: always after the printer set-up dialog.
bool INSATU_PV(const LedgerPrintInput& in, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);

}  // namespace receivables
