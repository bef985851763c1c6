/*
 * Runs the database commands of the settings window: it registers the fiscal-year start in
 * kaisi_date, deletes the whole database, and restores a backup over it. Reset and restore follow
 * the same guarded order. Each asks first and refuses while othersUsing reports another user. Each
 * then copies the current database into the BACKUP folder through backupFirst, acts, and calls
 * terminate. Registration runs its three statements in one QuietTransaction. Its notices are held
 * until the transaction scope ends, and the FaultScope states a file-level cause after all of
 * them.
 */
#include "admin/database_admin.h"

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "slip/slip_data.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/gateway.h"

namespace dbadmin {

namespace {
// The tag passed with every notice and question of this file.
const QString kTag = QStringLiteral("SET");
// Suffixes appended to the database path. The empty one names the database file itself, and the
// others name SQLite's rollback journal, write-ahead log and shared-memory file, so all four are
// removed together.
const QStringList kJournals = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// The notice reads: the heading, the path in native separators between brackets, then the request
// to close other connections when the database is shared.
QString sharedNote(const QString& head, const QString& path) {
    return head + QStringLiteral("\r\n\r\n[ ") + QDir::toNativeSeparators(path) + QStringLiteral(" ]") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("データベースを共有している場合は他の接続は閉じてください。");
}

// Processes of this machine other than this one that hold the file open.
bool openElsewhereHere(const QString& path) {
    // A canonical path resolves links and relative parts so that it can equal a descriptor's link
    // target; it is empty when the file does not exist, and then no process is reported.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) return false;
    const QString self = QString::number(::getpid());
    // Each numeric entry of /proc is a process; non-numeric entries give 0 from toLongLong and are
    // skipped below.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid == self || pid.toLongLong() <= 0) continue;
        const QDir fds(QStringLiteral("/proc/") + pid + QStringLiteral("/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target) return true;
    }
    return false;
}

// Any failure here, including a null db, shows the notice and returns false, and the caller then
// stops before changing anything.
bool backupFirst(const ProgramLinks& p) {
    const QString target =
        p.settingsFolder + QStringLiteral("BACKUP/") + store::backupFileName(QDateTime::currentDateTime());
    // The result of mkpath is not checked: a folder that cannot be made shows up as a failed
    // backup.
    QDir().mkpath(p.settingsFolder + QStringLiteral("BACKUP"));
    if (p.db && store::backupDatabase(*p.db, target)) return true;
    dialogs::notice(QStringLiteral("バックアップできませんでした。\r\n\r\n中止します。"), kTag);
    return false;
}
}  // namespace

// A begin on the 1st of a month gives the last day of the month before, one year on; a begin on
// the 15th gives the 14th.
QDate fiscalEnd(const QDate& begin) { return begin.addMonths(12).addDays(-1); }

bool SpeedButton20Click(store::SqlGateway& gw, const QDate& begin, const FiscalLinks& links) {
    // The question is asked only when the read succeeds and finds a stored value. A stored "0" or
    // an empty text counts as no start, so the start is then replaced without asking.
    if (gw.SQL_EXE(QStringLiteral("SELECT * FROM kaisi_date")) == 1) {
        const QString d = gw.SQL_TABLE.text(0, QStringLiteral("date"));
        gw.SQL_TABLE.clear();
        if (d != QLatin1String("0") && !d.isEmpty() &&
            !dialogs::ask(QStringLiteral("途中で変更すると開始残高・請求開始残高の調整が必要になる場合があります。\r\n\r\n変更しますか？"),
                          kTag))
            return false;
    }
    // The stored start is always the 1st: a begin on the 15th becomes the 1st of the same month,
    // and the window is told through moved.
    const QDate first(begin.year(), begin.month(), 1);
    if (begin.day() > 1) {
        if (links.moved) links.moved(first);
        dialogs::notice(QStringLiteral("開始日付は１日からです。\r\n\r\n１日に変更しました。"), kTag);
    }
    const qint64 day = daynum::fromDate(first);
    {
        // A read-only folder, a full disk or another PC's write is said once, after the
        // statement's notice and the registration's own.
        const dialogs::FaultScope faults(store::failureCause(gw.database()), kTag);
        bool ok = false;
        {
            // The start is replaced in one transaction: a failure leaves the stored start as it
            // was. What the statements say waits for its end. Another PC's long write (its
            // year update, a long save) is waited for as a save waits for it.
            const dialogs::HeldNotices held;
            slip::QuietTransaction tx(*gw.database(), links.writeWaitMs);
            const bool began = tx.active();
            // The && chain runs each statement only when the one before returned 1. The DELETE
            // before the INSERT leaves exactly one row.
            const bool stepsDone =
                began &&
                gw.SQL_EXE(QStringLiteral("CREATE TABLE IF NOT EXISTS kaisi_date (date integer PRIMARY KEY)")) == 1 &&
                gw.SQL_EXE(QStringLiteral("DELETE FROM kaisi_date")) == 1 &&
                gw.SQL_EXE(QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {day}) == 1;
            ok = stepsDone && tx.commit();
            // A begin or commit that gave up is said as a failed statement is.
            if (!began || (stepsDone && !ok))
                dialogs::noticeWithCause(QStringLiteral("SQL Error(002)"), tx.failureCause(), kTag);
        }
        // The held notices have already been released here, so this notice follows them, and the
        // FaultScope's cause follows it.
        if (!ok) {
            dialogs::notice(QStringLiteral("登録できませんでした。(02)"), kTag);
            return false;
        }
    }
    // Both the window's update and the success notice happen only after a commit.
    if (links.registered) links.registered(day);
    dialogs::notice(QStringLiteral("登録しました。"), kTag);
    return true;
}

// Three checks in turn: processes of this machine holding the file, a save lock file beside it,
// and whether this connection can take an exclusive lock. The lock is released again at once.
bool othersUsing(store::Database& db, const QString& dbPath) {
    if (openElsewhereHere(dbPath)) return true;
    // A save of another installation holds the save lock beside the database.
    if (QFileInfo::exists(QFileInfo(dbPath).absolutePath() + QStringLiteral("/__BUSY__"))) return true;
    // A connection in the middle of reading or writing holds a lock that an exclusive
    // transaction cannot get past.
    if (db.isOpen()) {
        if (!db.exec(QStringLiteral("BEGIN EXCLUSIVE"))) return true;
        db.exec(QStringLiteral("ROLLBACK"));
    }
    return false;
}

// Every file that exists is removed and each removal's result is ignored. Success is judged only
// by the main file being gone, so a journal file that stays is not reported.
bool removeDatabaseFiles(const QString& dbPath) {
    for (const QString& suffix : kJournals)
        if (QFileInfo::exists(dbPath + suffix)) QFile::remove(dbPath + suffix);
    return !QFileInfo::exists(dbPath);
}

// Built once on first call; restore checks that a backup holds every one of these tables.
const QStringList& businessTables() {
    static const QStringList t = {QStringLiteral("seq1"),          QStringLiteral("seq2"),
                                  QStringLiteral("kokyaku"),       QStringLiteral("newkin"),
                                  QStringLiteral("seq_bangou"),    QStringLiteral("meisai_bangou"),
                                  QStringLiteral("kokyaku_bangou"), QStringLiteral("newkin_bangou"),
                                  QStringLiteral("kaisi_date")};
    return t;
}

// The order is two questions, the check for others (skipped when db is null), a backup, closing,
// removal, and the end of the program.
void SpeedButton22Click(const ProgramLinks& p) {
    if (!dialogs::ask(QStringLiteral("データベースを削除します。\r\n\r\n販売・入金・顧客データは全て削除されます。\r\n\r\n実行します。"),
                      kTag))
        return;
    if (!dialogs::ask(QStringLiteral("本当に削除しますか？"), kTag)) return;
    if (p.db && othersUsing(*p.db, p.dbPath)) {
        dialogs::notice(sharedNote(QStringLiteral("データベースを初期化できませんでした。"), p.dbPath), kTag);
        return;
    }
    if (!backupFirst(p)) return;
    // This program's own connection must be closed before its files are removed.
    if (p.closeDatabase && !p.closeDatabase()) {
        dialogs::notice(QStringLiteral("データベースをクローズできませんでした。"), kTag);
        return;
    }
    if (removeDatabaseFiles(p.dbPath))
        dialogs::notice(QStringLiteral("販売管理を終了します。"), kTag);
    else
        dialogs::notice(sharedNote(QStringLiteral("データベースを初期化できませんでした。"), p.dbPath), kTag);
    // Reached whether or not removal succeeded: once the database is closed the program ends
    // either way.
    if (p.terminate) p.terminate();
}

// Without a chooser, or when choosing is cancelled, the source is empty and nothing happens.
// Unlike reset, a null db refuses the restore before the backup.
void restore(const ProgramLinks& p) {
    const QString source = p.chooseBackupFile ? p.chooseBackupFile(p.settingsFolder + QStringLiteral("BACKUP")) : QString();
    if (source.isEmpty()) return;
    if (!store::checkBackupFile(source, businessTables())) {
        dialogs::notice(QStringLiteral("バックアップファイルとして読み込めませんでした。\r\n\r\n[ ") +
                            QDir::toNativeSeparators(source) + QStringLiteral(" ]"),
                        kTag);
        return;
    }
    if (!dialogs::ask(QStringLiteral("バックアップを復元します。\r\n\r\n現在のデータは『 BACKUP 』フォルダに保存してから置き換えます。\r\n\r\n実行しますか？"),
                      kTag))
        return;
    if (!p.db || othersUsing(*p.db, p.dbPath)) {
        dialogs::notice(sharedNote(QStringLiteral("復元できませんでした。"), p.dbPath), kTag);
        return;
    }
    if (!backupFirst(p)) return;
    if (!store::restoreDatabase(*p.db, source)) {
        dialogs::notice(QStringLiteral("復元できませんでした。"), kTag);
        return;
    }
    dialogs::notice(QStringLiteral("復元しました。\r\n\r\n販売管理を終了します。"), kTag);
    if (p.terminate) p.terminate();
}

}  // namespace dbadmin
