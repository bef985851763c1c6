#pragma once
// The statement's print and preview routines and the commands of the statement window that
// run them: the refusal of a statement that is not completely computed, the old-data question,
// the statement number (reserved in one immediate transaction, so that two PCs sharing the
// database never print the same number) and the printer set-up.
#include <QString>

#include "store/write_wait.h"

class TPrintPreview;

namespace store {
class SqlGateway;
}

namespace statements {

class StatementCore;

// The next number of meisai_bangou; with `reserve` the number is taken (a row added) inside one
// BEGIN IMMEDIATE transaction, which waits up to `waitMs` for another PC's write to end. -2 when
// it cannot be read or taken (after "SQL Error(002)" when the database stayed busy).
qint64 takeStatementNumber(store::SqlGateway& gw, bool reserve, int waitMs = store::kWriteWaitMs);

// The message shown when printing is asked for a statement that is not completely computed.
extern const QString kNotComputed;
// True when the window shows a complete computation; otherwise the message, false.
bool printableStatement(const StatementCore& c);

// The period start the old-data question looks at: DTP1 with an own date range, else DATE1.
qint64 periodStart(const StatementCore& c);
// 印刷's question for a period starting on or before the same day four months ago; false when
// the user does not answer yes (after the hint to update the fiscal year).
bool confirmOldData(qint64 start, qint64 today);

// PRINT36_MEISAI_2: number taken, printer set-up, pages on the printer. *PRN_CANCEL lowered once
// the dialog is confirmed. true when printed.
bool PRINT36_MEISAI_2(StatementCore& c, bool Sunpou, bool* PRN_CANCEL);
// PP_PRINT36_MEISAI_2: number read only, PRN_CANCEL raised before the dialog, pages recorded.
bool PP_PRINT36_MEISAI_2(StatementCore& c, bool Sunpou, TPrintPreview& PP1, bool* PRN_CANCEL);

}  // namespace statements
