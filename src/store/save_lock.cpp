#include "store/save_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "store/backup.h"

namespace store {

namespace {

const char kLockName[] = "__BUSY__";
const QString kHostKey = QStringLiteral("[HOST]=");
const QString kPidKey = QStringLiteral("[PID]=");
const QString kStartKey = QStringLiteral("[START]=");
const QString kTokenKey = QStringLiteral("[TOKEN]=");

QString lockPath(const QString& folder, const QString& name = QLatin1String(kLockName)) {
    return QDir(folder).filePath(name);
}

void defaultBeep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot. Empty
// when the process does not exist or the system does not tell.
QString processStart(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray all = f.readAll();
    // The command name in brackets may hold blanks; the fields count from its closing bracket.
    const qsizetype close = all.lastIndexOf(')');
    if (close < 0) return QString();
    const QList<QByteArray> fields = all.mid(close + 2).split(' ');
    // After the bracket come field 3 (state) onwards, so field 22 is at index 19.
    if (fields.size() < 20) return QString();
    return QString::fromLatin1(fields.at(19));
}

QString newToken() {
    static std::atomic<unsigned> sequence{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return QStringLiteral("%1.%2.%3").arg(now.tv_sec).arg(now.tv_nsec).arg(++sequence);
}

}  // namespace

SaveLock::SaveLock(QString databaseFolder, int retries, int pauseMs)
    : dbFolder_(std::move(databaseFolder)), retries_(retries), pauseMs_(pauseMs) {}

SaveLock::SaveLock(QString folder, QString lockName, int retries, int pauseMs, int abandonedSeconds)
    : dbFolder_(std::move(folder)), name_(std::move(lockName)), abandoned_(abandonedSeconds), retries_(retries),
      pauseMs_(pauseMs) {}

SaveLock::~SaveLock() {
    if (held_) release();
}

QString SaveLock::folderPath() const { return lockPath(dbFolder_, name_); }

LockOwner SaveLock::currentProcess() {
    LockOwner o;
    o.host = QSysInfo::machineHostName();
    o.pid = qint64(::getpid());
    o.start = processStart(o.pid);
    return o;
}

LockOwner SaveLock::readOwner(const QString& lockFolder) {
    bool ok = false;
    const QStringList lines = files::readLines(QDir(lockFolder).filePath(QLatin1String(kOwnerFile)), &ok);
    LockOwner o;
    if (!ok) return o;
    o.host = keyfile::valueIn(lines, kHostKey);
    o.pid = keyfile::valueIn(lines, kPidKey).toLongLong();
    o.start = keyfile::valueIn(lines, kStartKey);
    o.token = keyfile::valueIn(lines, kTokenKey);
    if (!o.known()) return LockOwner();
    return o;
}

bool SaveLock::ownerHasEnded(const LockOwner& owner) {
    if (!owner.known() || owner.host != QSysInfo::machineHostName()) return false;
    if (::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH) return true;
    // The id is in use again, by a process started at another time.
    const QString start = processStart(owner.pid);
    return !owner.start.isEmpty() && !start.isEmpty() && start != owner.start;
}

bool SaveLock::identify(const QString& path, Identity& id) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return true;
}

bool SaveLock::tryCreate() {
    const QString path = folderPath();
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) return false;
    me_ = currentProcess();
    me_.token = newToken();
    // Written beside and renamed into place, so that nobody ever reads half an owner; not
    // synced to disk, as the lock lives only for one save. Without its owner file the lock
    // still works; others then keep the age rule for it.
    QByteArray text;
    for (const auto& [key, value] : {std::pair{kHostKey, me_.host}, std::pair{kPidKey, QString::number(me_.pid)},
                                     std::pair{kStartKey, me_.start}, std::pair{kTokenKey, me_.token}})
        text += cp932::encode(key + value) + "\r\n";
    const QString ownerPath = QDir(path).filePath(QLatin1String(kOwnerFile));
    QFile tmp(ownerPath + QStringLiteral(".tmp"));
    const bool written = tmp.open(QIODevice::WriteOnly) && tmp.write(text) == text.size() && (tmp.close(), true) &&
                         ::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(ownerPath).constData()) == 0;
    if (!written) {
        tmp.remove();
        me_.token.clear();
    }
    mine_ = Identity();
    identify(path, mine_);
    return true;
}

bool SaveLock::clearStale(Stale rule) {
    const QString path = folderPath();
    // Takers judge and move a stale lock one at a time, under a marker folder of their own:
    // otherwise one taker could move aside the fresh lock another has just made, and two would
    // hold it. A marker left by a taker that died is cleared by the lock's own age rule.
    const QString marker = path + QStringLiteral(".takeover");
    const QByteArray markerName = QFile::encodeName(marker);
    if (::mkdir(markerName.constData(), 0777) != 0) {
        struct stat st {};
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (::stat(markerName.constData(), &st) == 0 && st.st_mtim.tv_sec <= now.tv_sec - abandoned_)
            ::rmdir(markerName.constData());
        return false;
    }
    struct MarkerGuard {
        QByteArray name;
        ~MarkerGuard() { ::rmdir(name.constData()); }
    } guard{markerName};

    Identity judged;
    if (!identify(path, judged)) return false;
    const LockOwner owner = readOwner(path);
    if (rule == Stale::OwnerEnded && !ownerHasEnded(owner)) return false;
    if (rule == Stale::Abandoned && !DEAD_LOCK_CHK(dbFolder_, name_, abandoned_)) return false;
    // Other installations know nothing of the marker: check that the folder moved is still the
    // one judged and not one made meanwhile by another taker.
    const LockOwner self = currentProcess();
    const QString aside = path + QStringLiteral(".stale.") + self.host + QLatin1Char('.') +
                          QString::number(self.pid) + QLatin1Char('.') + newToken();
    if (!renameWithoutReplacing(path, aside)) return false;
    Identity moved;
    identify(aside, moved);
    if (!(moved == judged) || !(readOwner(aside) == owner)) {
        // Someone else's live lock: put it back where it was.
        renameWithoutReplacing(aside, path);
        return false;
    }
    QDir(aside).removeRecursively();
    return true;
}

SaveLock::TakeResult SaveLock::take() {
    if (held_) return TakeResult::Taken;
    bool tookOver = false;
    auto attempt = [&]() {
        if (tryCreate()) return true;
        if (clearStale(Stale::OwnerEnded)) {
            tookOver = true;
            return tryCreate();
        }
        return false;
    };
    bool created = attempt();
    if (!created && retries_ > 0) {
        if (waitHook_) waitHook_(true);
        for (int i = 0; i < retries_ && !created; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
            created = attempt();
        }
        if (waitHook_) waitHook_(false);
    }
    if (!created && DEAD_LOCK_CHK(dbFolder_, name_, abandoned_) && clearStale(Stale::Abandoned)) {
        tookOver = true;
        created = tryCreate();
    }
    if (!created) return TakeResult::TimedOut;
    held_ = true;
    return tookOver ? TakeResult::TakenOver : TakeResult::Taken;
}

SaveLock::ReleaseResult SaveLock::release() {
    if (!held_) return ReleaseResult::NotHeld;
    held_ = false;
    const QString path = folderPath();
    auto beep = [this]() {
        if (beepHook_)
            beepHook_();
        else
            defaultBeep();
    };
    Identity now;
    if (!identify(path, now)) {
        beep();
        return ReleaseResult::Missing;
    }
    if (!(now == mine_) || readOwner(path).token != me_.token) {
        beep();
        return ReleaseResult::NotOurs;
    }
    QFile::remove(QDir(path).filePath(QLatin1String(kOwnerFile)));
    if (::rmdir(QFile::encodeName(path).constData()) != 0) {
        beep();
        return ReleaseResult::Failed;
    }
    return ReleaseResult::Removed;
}

bool SaveLock::DEAD_LOCK_CHK(const QString& databaseFolder) {
    return DEAD_LOCK_CHK(databaseFolder, QLatin1String(kLockName), kAbandonedSeconds);
}

bool SaveLock::DEAD_LOCK_CHK(const QString& folder, const QString& lockName, int abandonedSeconds) {
    struct stat st {};
    if (::stat(QFile::encodeName(lockPath(folder, lockName)).constData(), &st) != 0) return false;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // At or before now minus the abandonment age.
    const long long limitSec = now.tv_sec - abandonedSeconds;
    if (st.st_mtim.tv_sec != limitSec) return st.st_mtim.tv_sec < limitSec;
    return st.st_mtim.tv_nsec <= now.tv_nsec;
}

}  // namespace store
