// Stepping between the current fiscal year and the closed years whose customers were archived.
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "statements/statement.h"

namespace statements {

namespace {
const QString kTag = QStringLiteral("SEQ");

// The archive prefix is the year start formatted as "yyyyMMdd_"; for example, a year starting
// 2023/04/01 looks for the table "20230401_kokyaku".
QString prefixOf(qint64 yearStart) {
    return daynum::toDate(yearStart).toString(QStringLiteral("yyyyMMdd_"));
}
}  // namespace

void StatementCore::resetGrid(int rows) {
    if (!SG0) return;
    // At least two rows remain. Every row from 1 onward is cleared and renumbered, and row 0 is
    // left alone.
    SG0->setRowCount(std::max(rows, 2));
    withGridQuiet([this] {
        for (int r = 1; r < SG0->RowCount(); ++r) {
            SG0->clearRow(r);
            SG0->setCell(seqcol::No, r, QString::number(r));
        }
    });
}

void StatementCore::switchYear(int offset, const QString& prefix) {
    NENDO_PREFIX = prefix;
    NENDO_OFFSET = offset;
    const qint64 first = shownYearStart(DTP_BEGIN, offset);
    BEGIN_TXT = daynum::format(first);
    // The end is the day before the start twelve months on, so a start of 2023/04/01 gives
    // 2024/03/31.
    END_TXT = daynum::format(addMonths(first, 12) - 1);
    KIKAN_MONTH();
    clearAmounts();
    if (reloadCustomerList) reloadCustomerList(prefix);
}

bool StatementCore::previousYear(int visibleRows) {
    resetGrid(visibleRows);
    complete = false;
    const QString candidate = prefixOf(shownYearStart(DTP_BEGIN, NENDO_OFFSET - 1));
    if (!gw.TABLE_CHK(candidate + QStringLiteral("kokyaku"))) {
        dialogs::notice(QStringLiteral("その年度のデータはありません。"), kTag);
        return false;
    }
    switchYear(NENDO_OFFSET - 1, candidate);
    if (beep) beep();
    return true;
}

bool StatementCore::nextYear(int visibleRows) {
    // Offset 0 is the current year and negative offsets are closed years. The current year has no
    // prefix, so stepping forward to 0 checks the plain kokyaku table.
    if (NENDO_OFFSET >= 0) {
        dialogs::notice(QStringLiteral("今年度です。"), kTag);
        return false;
    }
    resetGrid(visibleRows);
    complete = false;
    const int offset = NENDO_OFFSET + 1;
    const QString candidate = offset == 0 ? QString() : prefixOf(shownYearStart(DTP_BEGIN, offset));
    if (!gw.TABLE_CHK(candidate + QStringLiteral("kokyaku"))) {
        dialogs::notice(QStringLiteral("その年度のデータはありません。"), kTag);
        return false;
    }
    switchYear(offset, candidate);
    if (beep) beep();
    return true;
}

// SG_CLEAR runs before any check, so the grid is cleared even when the change fails. Only the
// first four characters are compared with DTP_BEGIN's year. The full text must then equal an
// archived year's start, found by walking back from the year before the shown one.
bool StatementCore::NENDO_HENKOU(const QString& yearText, bool* silentError) {
    if (silentError) *silentError = false;
    SG_CLEAR();
    const std::optional<qint64> year = store::strictInt(yearText.left(4));
    if (!year) {
        if (silentError) *silentError = true;
        return false;
    }
    if (*year > daynum::toDate(DTP_BEGIN).year()) {
        dialogs::notice(QStringLiteral("前回のデータは読込めませんでした。"), kTag);
        return false;
    }
    // Newest first, down to the first year without an archive.
    for (int offset = NENDO_OFFSET - 1; offset >= -127; --offset) {
        const qint64 first = shownYearStart(DTP_BEGIN, offset);
        const QString prefix = prefixOf(first);
        if (!gw.TABLE_CHK(prefix + QStringLiteral("kokyaku"))) break;
        if (daynum::format(first) == yearText) {
            switchYear(offset, prefix);
            return true;
        }
    }
    dialogs::notice(QStringLiteral("前回の年度データは見つかりませんでした。"), kTag);
    return false;
}

}  // namespace statements
