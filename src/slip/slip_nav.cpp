/*
 * Moves between stored slips and runs a read test over all of them. Every move first goes through
 * leaveSlip, which calls SYOGO and, when the slip has changed, offers to register it. showSlip
 * then reads the requested record into the grid, clears the new and edited flags, and refreshes
 * the window. YOMI_TEST steps through every slip, from the first and then by Next. It compares
 * each stored tax-exclusive total with the recomputed sum, and a marker file at kidouChkPath skips
 * the test on later starts.
 */
#include "slip/slip_nav.h"

#include <QFileInfo>
#include <exception>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "slip/slip_compare.h"
#include "slip/slip_store.h"

namespace slip {

bool leaveSlip(SlipContext& c) {
    SlipData& d = c.d();
    SYOGO(c);
    if (!d.EDIT_FLG) return true;
    // Answering no moves on without saving; only a failed registration returns false and stops the
    // move.
    if (!dialogs::ask(QStringLiteral("変更を登録しますか？"))) return true;
    return SpeedButton5Click(c);
}

namespace {

bool showSlip(SlipContext& c, ReadMode mode, const QString& number) {
    SlipData& d = c.d();
    // A failed read returns before any flag is cleared, but the previous slip has already been
    // left.
    if (!GET_SEQ1_READ_Rec(c, mode, number, true)) return false;
    SEQ2_TO_SG1(c, d.DataRec.num);
    d.SINKI_FLG = false;
    d.EDIT_FLG = false;
    c.refresh();
    return true;
}

}  // namespace

bool navigate(SlipContext& c, NavTarget target) {
    SlipData& d = c.d();
    if (!leaveSlip(c)) return false;
    // Prior and Next read relative to the shown slip's number; First and Last pass an empty
    // number.
    const QString base = QString::number(d.DataRec.num);
    switch (target) {
    case NavTarget::First:
        return showSlip(c, ReadMode::First, QString());
    case NavTarget::Last:
        return showSlip(c, ReadMode::Last, QString());
    case NavTarget::Prior:
        return showSlip(c, ReadMode::Prior, base);
    case NavTarget::Next:
        return showSlip(c, ReadMode::Next, base);
    }
    return false;
}

bool callUpSlip(SlipContext& c, qint64 number) {
    if (!leaveSlip(c)) return false;
    return showSlip(c, ReadMode::ByNumber, QString::number(number));
}

// Positions 1 and below read the first slip and every later position reads the next one, so the
// steps must run in order. With 3 slips, step 1 reads First and steps 2 and 3 read Next. An
// exception becomes Failed.
ReadTestOutcome readTestStep(SlipContext& c, int position) {
    SlipData& d = c.d();
    try {
        if (!navigate(c, position <= 1 ? NavTarget::First : NavTarget::Next)) return ReadTestOutcome::Failed;
        if (d.DataRec.zeinuki != d.SUM_ZEINUKI) {
            dialogs::notice(QStringLiteral("伝票№[ ") + QString::number(d.DataRec.num) +
                            QStringLiteral(" ]のデータに誤りがあります。"));
            return ReadTestOutcome::ReadWithError;
        }
        return ReadTestOutcome::Read;
    } catch (const std::exception&) {
        return ReadTestOutcome::Failed;
    }
}

ReadTestReport YOMI_TEST(SlipContext& c, const QString& kidouChkPath) {
    SlipData& d = c.d();
    ReadTestReport report;
    // When the marker file exists, the report comes back with ran still false.
    if (QFileInfo::exists(kidouChkPath)) return report;
    const qint64 count = c.g().SQL_COUNT_2(QStringLiteral("SELECT num FROM seq1"));
    if (count <= 0) return report;
    if (!dialogs::ask(QStringLiteral("伝票の読込みテストを行います。\r\n\r\n処理件数は [ ") + QString::number(count) +
                      QStringLiteral(" ]件です"))) {
        // Declining the test and then confirming writes the marker; declining both asks again at
        // the next start.
        if (dialogs::ask(QStringLiteral("テストは行わない。")))
            report.markWritten = files::writeLines(kidouChkPath, {QString()});
        return report;
    }
    report.ran = true;
    // The flag is cleared on both the failed exit and the normal exit from the loop.
    d.YOMI_TEST_FLG = true;
    for (qint64 pos = 1; pos <= count; ++pos) {
        const ReadTestOutcome o = readTestStep(c, int(pos));
        if (o == ReadTestOutcome::Failed) {
            d.YOMI_TEST_FLG = false;
            report.failedAt = int(pos);
            dialogs::notice(QStringLiteral("[ ") + QString::number(pos) + QStringLiteral(" ]枚目の伝票でエラーが発生しました。"));
            return report;
        }
        if (o == ReadTestOutcome::ReadWithError) ++report.errors;
        if (c.hooks.pumpMessages) c.hooks.pumpMessages();
    }
    d.YOMI_TEST_FLG = false;
    // Only a clean run retires the test; slips with errors bring it back at the next start.
    if (report.errors == 0) report.markWritten = files::writeLines(kidouChkPath, {QString()});
    SpeedButton11Click(c, false);
    dialogs::notice(report.errors == 0 ? QStringLiteral("全ての読込みを完了しました。\r\n\r\n異常は見つかりませんでした。")
                                       : QStringLiteral("全ての読込みを完了しました。"));
    return report;
}

}  // namespace slip
