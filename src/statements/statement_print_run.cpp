#include "statements/statement_print_run.h"

#include <QCoreApplication>
#include <QDate>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "statements/periods.h"
#include "statements/statement.h"
#include "statements/statement_print.h"
#include "store/gateway.h"
#include "store/write_wait.h"

namespace statements {

namespace {
const QString kTag = QStringLiteral("SEQ");
}

const QString kNotComputed = QStringLiteral("請求明細が計算されていません。\r\n\r\n顧客と対象月を選んでから印刷してください。");

qint64 takeStatementNumber(store::SqlGateway& gw, bool reserve, int waitMs) {
    if (!reserve) return gw.GET_ID_SQL(QStringLiteral("meisai_bangou"), false);
    store::Database* db = gw.database();
    // Another PC may write for longer than the busy timeout (a fiscal-year update, a save): the
    // number waits for it. Read and taken in one write transaction, it is never given twice.
    // A wait that gave up says why after the print's own notice: another PC still writing, or
    // a cause outside the program.
    if (!db || !store::beginImmediateWaiting(*db, waitMs)) {
        dialogs::noticeWithCause(QStringLiteral("SQL Error(002)"), db ? store::waitFailureCause(*db) : QString(),
                                 gw.callerTag());
        return -2;
    }
    const qint64 n = gw.GET_ID_SQL(QStringLiteral("meisai_bangou"), true);
    if (n == -2) {
        if (db->inTransaction()) db->exec(QStringLiteral("ROLLBACK"));
        return -2;
    }
    if (!store::commitWaiting(*db, waitMs)) {
        dialogs::noticeWithCause(QStringLiteral("SQL Error(002)"), store::waitFailureCause(*db), gw.callerTag());
        return -2;
    }
    return n;
}

bool printableStatement(const StatementCore& c) {
    if (c.complete && !c.KCODE.isEmpty()) return true;
    dialogs::notice(kNotComputed, kTag);
    return false;
}

qint64 periodStart(const StatementCore& c) {
    if (c.CUSTOM_DATE) return c.DTP1;
    const QDate d = QDate::fromString(c.DATE1, QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? daynum::fromDate(d) : c.KIKAN_BEGIN;
}

bool confirmOldData(qint64 start, qint64 today) {
    if (start > addMonths(today, -4)) return true;
    const QString month = daynum::toDate(start).toString(QStringLiteral("yyyy年 MM月"));
    if (dialogs::ask(QStringLiteral("過去のデータ [ ") + month + QStringLiteral(" ] ですが印刷しますか？"), kTag)) return true;
    dialogs::notice(QStringLiteral("設定の 『 会計年度 』 を更新する必要はありませんか？"), kTag);
    return false;
}

namespace {

// Number, dialog and pages; the printer routine and its twin differ only where said.
bool run(StatementCore& c, bool Sunpou, TPrintPreview* PP1, bool* PRN_CANCEL) {
    const bool preview = PP1 != nullptr;
    qint64 number = -2;
    {
        // A number that cannot be written for a cause outside the program (a full disk, a lost
        // share) says so in the one notice.
        const dialogs::FaultScope faults(store::failureCause(c.gw.database()), kTag);
        number = takeStatementNumber(c.gw, !preview);
        if (number == -2) {
            QCoreApplication::processEvents();
            dialogs::notice(QStringLiteral("明細請求№を取得できませんでした。"), kTag);
        }
    }
    if (number == -2) return false;
    StatementPrintData d = printDataOf(c, Sunpou);
    d.number = QString::number(number);
    d.preview = preview;
    PrinterAccess& P = printer::current();
    try {
        printjob::Preamble pre;
        pre.choice = nullptr;
        pre.colourSwitch = false;
        pre.reportWriteFailure = false;
        if (preview && PRN_CANCEL) *PRN_CANCEL = true;
        if (!printjob::RunPreamble(P, c.MYDOC_PATH, pre)) return false;
        if (PRN_CANCEL) *PRN_CANCEL = false;
        QCoreApplication::processEvents();
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight());
        printjob::OutputPages(P, PP1, [&](PageTarget& t) { DrawStatement(d, scale, t); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e, PP1, PRN_CANCEL);
    }
}

}  // namespace

bool PRINT36_MEISAI_2(StatementCore& c, bool Sunpou, bool* PRN_CANCEL) { return run(c, Sunpou, nullptr, PRN_CANCEL); }

bool PP_PRINT36_MEISAI_2(StatementCore& c, bool Sunpou, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return run(c, Sunpou, &PP1, PRN_CANCEL);
}

}  // namespace statements
