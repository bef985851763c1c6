#include "slip/slip_data.h"

#include <QDir>
#include <QFileInfo>

#include "platform/string_grid.h"
#include "store/gateway.h"
#include "store/write_wait.h"

namespace slip {

QString ikkatuText(int index) { return index == 1 ? kIkkatuKazei : kDenpyouGoto; }

QString hasuuText(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("切り上げ");
    case 2:
        return QStringLiteral("四捨五入");
    default:
        return QStringLiteral("切り捨て");
    }
}

QString zeisyoriText(int mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("内税");
    case 2:
        return QStringLiteral("非課税");
    default:
        return QStringLiteral("外税");
    }
}

void SlipData::setZeisyori(int mode) {
    UTIZEI = mode == 1;
    HIKAZEI = mode == 2;
    SOTOZEI = !UTIZEI && !HIKAZEI;
}

namespace {
QString canonicalFolder(const QString& folder) {
    const QFileInfo fi(folder);
    const QString c = fi.canonicalFilePath();
    return QDir::cleanPath(c.isEmpty() ? fi.absoluteFilePath() : c);
}
}  // namespace

bool SlipContext::sharedDatabase() const {
    if (databaseFolder.isEmpty() || settingsFolder.isEmpty()) return false;
    return canonicalFolder(databaseFolder) != canonicalFolder(settingsFolder);
}

// Another installation may hold the database's write lock for longer than the connection's
// busy timeout (a fiscal-year update, a long save): the save waits for it as a number does,
// instead of failing while the file is only busy.
QuietTransaction::QuietTransaction(store::Database& db, int waitMs) : db_(db), waitMs_(waitMs) {
    began_ = store::beginImmediateWaiting(db_, waitMs_);
    if (began_)
        held_.emplace();
    else
        cause_ = store::waitFailureCause(db_);
    // The busy answers of a wait that then began are no failure of this transaction.
    failuresAtBegin_ = db_.failureCount();
}

QuietTransaction::~QuietTransaction() { rollback(); }

bool QuietTransaction::commit() {
    if (!active()) return false;
    if (store::commitWaiting(db_, waitMs_)) {
        done_ = true;
        held_.reset();
        return true;
    }
    cause_ = store::waitFailureCause(db_);
    rollback();
    return false;
}

QString QuietTransaction::failureCause() const {
    if (!cause_.isEmpty() || !began_ || db_.failureCount() == failuresAtBegin_) return cause_;
    return store::failureCauseOf(db_.lastErrorCode(), db_.lastSystemErrno(), false);
}

void QuietTransaction::rollback() {
    if (!began_ || done_) return;
    done_ = true;
    // SQLite may have ended the transaction itself after some failures.
    if (db_.inTransaction()) db_.exec(QStringLiteral("ROLLBACK"));
    held_.reset();
}

int END_GYO(const StringGrid& g) {
    for (int r = g.RowCount() - 1; r >= 1; --r) {
        for (int c = 1; c < g.ColCount(); ++c) {
            if (!g.cell(c, r).isEmpty()) return r;
        }
    }
    return 0;
}

void runKeisan(const SlipContext& c) {
    SlipData& d = c.d();
    if (!d.SG1) return;
    KeisanSettings s;
    s.SOTOZEI = d.SOTOZEI;
    s.UTIZEI = d.UTIZEI;
    s.HIKAZEI = d.HIKAZEI;
    s.HASUU_MODE = std::uint8_t(d.HASUU_MODE);
    s.ZERO_PRINT = d.ZERO_PRINT;
    s.RIEKI_MODE = d.RIEKI_MODE;
    s.onDigitOverflow = c.hooks.digitOverflow;
    d.lastKeisan = Keisan(*d.SG1, s);
    d.SUM_GOUKEI = d.lastKeisan.SUM_GOUKEI;
    d.SUM_KAZEI = d.lastKeisan.SUM_KAZEI;
    d.SUM_ZEI = d.lastKeisan.SUM_ZEI;
    d.SUM_ZEINUKI = d.lastKeisan.SUM_ZEINUKI;
    d.SUM_GENKA = d.lastKeisan.SUM_GENKA;
    d.TOTALKIN = d.lastKeisan.TOTALKIN;
}

}  // namespace slip
