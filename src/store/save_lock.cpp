#include "store/save_lock.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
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
    // No dots: the token is one field of a private folder's name.
    return QStringLiteral("%1-%2-%3").arg(now.tv_sec).arg(now.tv_nsec).arg(++sequence);
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The owner file of a folder being made: written straight into a private folder, which nobody
// reads before it is renamed into place; written beside and renamed into a folder that is in
// place already, so that nobody ever reads half an owner; flushed before it counts, as a full
// disk fails only there and must not leave an empty owner. Not synced to disk, as a lock lives
// only for one save.
bool writeOwner(const QString& folder, const LockOwner& o, bool inPlace) {
    QByteArray text;
    for (const auto& [key, value] : {std::pair{kHostKey, o.host}, std::pair{kPidKey, QString::number(o.pid)},
                                     std::pair{kStartKey, o.start}, std::pair{kTokenKey, o.token}})
        text += cp932::encode(key + value) + "\r\n";
    const QString ownerPath = QDir(folder).filePath(QLatin1String(SaveLock::kOwnerFile));
    QFile f(inPlace ? ownerPath + QStringLiteral(".tmp") : ownerPath);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush() &&
                         (f.close(), true) &&
                         (!inPlace || ::rename(QFile::encodeName(f.fileName()).constData(),
                                               QFile::encodeName(ownerPath).constData()) == 0);
    if (!written) f.remove();
    return written;
}

// The owner named by a private folder: "<pid>.<start>.<token>.<host>" after its prefix.
LockOwner ownerOfPrivateName(const QString& rest) {
    const QStringList fields = rest.split(QLatin1Char('.'));
    LockOwner o;
    if (fields.size() < 4) return o;
    o.pid = fields.at(0).toLongLong();
    o.start = fields.at(1);
    o.token = fields.at(2);
    o.host = fields.mid(3).join(QLatin1Char('.'));
    return o.known() ? o : LockOwner();
}

// Leftovers are looked for at the first take of a lock in this process, after every takeover
// and otherwise at most once a minute, so that a save does not list the database folder each time.
bool leftoversDue(const QString& lockPath) {
    constexpr qint64 kEveryMs = 60000;
    static std::mutex mutex;
    static QHash<QString, qint64> last;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const std::lock_guard<std::mutex> guard(mutex);
    const auto it = last.constFind(lockPath);
    if (it != last.cend() && now - *it < kEveryMs) return false;
    last.insert(lockPath, now);
    return true;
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
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    return true;
}

QString SaveLock::markerPath() const { return folderPath() + QStringLiteral(".takeover"); }

// Named after the process that made it, so that the folder of a process killed before it
// could rename or remove it is known as a leftover once that process has ended.
QString SaveLock::privatePath(const QString& kind, const LockOwner& o) const {
    return folderPath() + QLatin1Char('.') + kind + QLatin1Char('.') + QString::number(o.pid) + QLatin1Char('.') +
           o.start + QLatin1Char('.') + o.token + QLatin1Char('.') + o.host;
}

SaveLock::Created SaveLock::createOwned(const QString& target, bool ownerRequired, LockOwner& owner, Identity& id) {
    owner = currentProcess();
    owner.token = newToken();
    const QString staged = privatePath(QStringLiteral("new"), owner);
    const QByteArray stagedName = QFile::encodeName(staged);
    const QByteArray targetName = QFile::encodeName(target);
    if (::mkdir(stagedName.constData(), 0777) != 0) {
        unwritable_ = errno == EROFS || errno == EACCES || errno == EPERM;
        return Created::Failed;
    }
    step(Step::FolderStaged, target);
    if (!writeOwner(staged, owner, false)) {
        // Without its owner file the lock still works; others then keep the age rule for it.
        owner.token.clear();
        if (ownerRequired) {
            QDir(staged).removeRecursively();
            return Created::Failed;
        }
    }
    step(Step::OwnerStaged, target);
    identify(staged, id);
    // Fails on any folder in place, an empty one of another installation included.
    if (::renameat2(AT_FDCWD, stagedName.constData(), AT_FDCWD, targetName.constData(), RENAME_NOREPLACE) == 0) {
        step(Step::Placed, target);
        return Created::Yes;
    }
    const int error = errno;
    QDir(staged).removeRecursively();
    if (error != EINVAL && error != ENOSYS)
        return error == EEXIST || error == ENOTEMPTY ? Created::Exists : Created::Failed;
    // A file system that cannot rename without replacing (a plain rename would replace an empty
    // folder of another installation): made in place as before, where a process killed before
    // its owner is written leaves a folder for the age rule.
    if (::mkdir(targetName.constData(), 0777) != 0) return errno == EEXIST ? Created::Exists : Created::Failed;
    if (!writeOwner(target, owner, true)) {
        owner.token.clear();
        if (ownerRequired) {
            ::rmdir(targetName.constData());
            return Created::Failed;
        }
    }
    identify(target, id);
    step(Step::Placed, target);
    return Created::Yes;
}

SaveLock::Moved SaveLock::moveAside(const QString& target, const Identity& judged, bool exact,
                                    const LockOwner& owner) {
    LockOwner self = currentProcess();
    self.token = newToken();
    Moved m;
    m.aside = privatePath(QStringLiteral("stale"), self);
    // A last look narrows the race the check after the move settles.
    Identity before;
    if (exact && (!identify(target, before) || !(before == judged))) {
        m.result = Moved::NotJudged;
        return m;
    }
    if (!renameWithoutReplacing(target, m.aside)) return m;
    step(Step::MovedAside, target);
    Identity moved;
    if (identify(m.aside, moved) && (exact ? moved == judged : moved.sameFolder(judged)) &&
        readOwner(m.aside) == owner) {
        m.result = Moved::Done;
        return m;
    }
    // One made meanwhile by someone else: put back. Should the name have been taken again in
    // that instant, it cannot be, and is dropped; its holder then finds it gone.
    if (!renameWithoutReplacing(m.aside, target)) QDir(m.aside).removeRecursively();
    m.result = Moved::NotJudged;
    return m;
}

bool SaveLock::tryCreate() {
    // A look first, so that waiting for a held lock makes no folder at each retry.
    if (exists(folderPath())) return false;
    return createOwned(folderPath(), false, me_, mine_) == Created::Yes;
}

bool SaveLock::isStale(Stale rule, const LockOwner& owner) const {
    return rule == Stale::OwnerEnded ? ownerHasEnded(owner) : DEAD_LOCK_CHK(dbFolder_, name_, abandoned_);
}

// A marker is cleared when its owner has ended on this machine, or by the lock's own age rule
// (an owner elsewhere, or none readable). Two takers may judge the same marker: the one that
// comes second must not remove the marker the first has made meanwhile, so it is moved aside
// and checked before it is removed.
bool SaveLock::clearDeadMarker() {
    const QString marker = markerPath();
    Identity judged;
    if (!identify(marker, judged)) return !exists(marker);
    const LockOwner owner = readOwner(marker);
    if (!ownerHasEnded(owner) && !DEAD_LOCK_CHK(dbFolder_, name_ + QStringLiteral(".takeover"), abandoned_))
        return false;
    step(Step::Judged, marker);
    const Moved m = moveAside(marker, judged, true, owner);
    if (m.result == Moved::Failed) return !exists(marker);
    if (m.result == Moved::NotJudged) return false;
    QDir(m.aside).removeRecursively();
    step(Step::Removed, marker);
    return true;
}

bool SaveLock::takeMarker(LockOwner& owner, Identity& id) {
    if (exists(markerPath()) && !clearDeadMarker()) return false;
    return createOwned(markerPath(), true, owner, id) == Created::Yes;
}

void SaveLock::releaseMarker(const LockOwner& owner, const Identity& id) {
    const QString marker = markerPath();
    Identity now;
    // Missing for a moment while a taker that judged an older marker moves ours aside by
    // mistake and puts it back.
    bool there = identify(marker, now);
    for (int i = 0; i < 20 && !there; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        there = identify(marker, now);
    }
    // Ours no longer when it outlived the age rule and another taker cleared it.
    if (!there || !now.sameFolder(id) || !(readOwner(marker) == owner)) return;
    const Moved m = moveAside(marker, id, false, owner);
    if (m.result == Moved::Done) {
        QDir(m.aside).removeRecursively();
        step(Step::Removed, marker);
    } else if (m.result == Moved::Failed) {
        QDir(marker).removeRecursively();
    }
}

bool SaveLock::clearStale(Stale rule) {
    const QString path = folderPath();
    // Judged once before the marker is made, so that waiting for a live lock costs nothing more.
    if (!isStale(rule, readOwner(path))) return false;
    // Takers judge and move a stale lock one at a time, under a marker folder of their own:
    // otherwise one taker could move aside the fresh lock another has just made, and two would
    // hold it. The marker has an owner like the lock, so that one left by a taker that was
    // killed is cleared at once.
    LockOwner markerOwner;
    Identity markerId;
    if (!takeMarker(markerOwner, markerId)) return false;
    const bool cleared = [&] {
        Identity judged;
        if (!identify(path, judged)) return false;
        const LockOwner owner = readOwner(path);
        if (!isStale(rule, owner)) return false;
        step(Step::Judged, path);
        // A taker slower than the age rule may have lost its marker meanwhile: it then keeps out.
        Identity markerNow;
        if (!identify(markerPath(), markerNow) || !markerNow.sameFolder(markerId) ||
            !(readOwner(markerPath()) == markerOwner))
            return false;
        // Other installations know nothing of the marker: the folder moved must still be the one
        // judged and not one made meanwhile by another taker.
        const Moved m = moveAside(path, judged, true, owner);
        if (m.result != Moved::Done) return false;
        QDir(m.aside).removeRecursively();
        step(Step::Removed, path);
        return true;
    }();
    releaseMarker(markerOwner, markerId);
    return cleared;
}

void SaveLock::clearLeftovers() {
    const QDir dir(dbFolder_);
    for (const QString& kind : {QStringLiteral("new"), QStringLiteral("stale")}) {
        const QString prefix = name_ + QLatin1Char('.') + kind + QLatin1Char('.');
        const QStringList found =
            dir.entryList({prefix + QLatin1Char('*')},
                          QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive,
                          QDir::NoSort);
        for (const QString& entry : found)
            if (ownerHasEnded(ownerOfPrivateName(entry.mid(prefix.size()))))
                QDir(dir.filePath(entry)).removeRecursively();
    }
    if (ownerHasEnded(readOwner(markerPath()))) clearDeadMarker();
}

std::optional<SaveLock::Identity> SaveLock::abandonedNow() const {
    Identity id;
    if (!DEAD_LOCK_CHK(dbFolder_, name_, abandoned_) || !identify(folderPath(), id)) return std::nullopt;
    return id;
}

SaveLock::TakeResult SaveLock::take() {
    if (held_) return TakeResult::Taken;
    bool tookOver = false, cleared = false;
    auto attempt = [&]() {
        if (tryCreate()) return true;
        if (clearStale(Stale::OwnerEnded)) {
            tookOver = cleared = true;
            return tryCreate();
        }
        return false;
    };
    unwritable_ = false;
    bool created = attempt();
    // A folder that cannot be written to (a read-only share) will not let the lock be made
    // however long one waits: the caller says so at once.
    if (!created && unwritable_) return TakeResult::TimedOut;
    const bool waits = !created && retries_ > 0;
    if (waits && waitHook_) waitHook_(true);
    // The abandoned lock that last sent this taker back to waiting.
    std::optional<Identity> waitedAgainFor;
    while (!created) {
        // An abandoned lock seen while waiting: when another taker wins it, this one has lost
        // the takeover, not timed out.
        std::optional<Identity> abandoned;
        for (int i = 0; i < retries_ && !created; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
            created = attempt();
            if (!created && !abandoned) abandoned = abandonedNow();
        }
        if (created) break;
        if (const std::optional<Identity> stale = abandonedNow()) {
            abandoned = stale;
            if (clearStale(Stale::Abandoned)) {
                cleared = true;
                created = tookOver = tryCreate();
                if (created) break;
            }
        }
        // Another taker took the abandoned lock over (or is doing so): this one waits for it as
        // for any holder, once for each abandoned lock, so that one nobody can clear still ends
        // the wait.
        if (!waits || !abandoned || abandoned == waitedAgainFor) break;
        waitedAgainFor = abandoned;
    }
    if (waits && waitHook_) waitHook_(false);
    // A takeover means some process was stopped half-way: what it left beside the lock goes too.
    if (leftoversDue(folderPath()) || cleared) clearLeftovers();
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
    const LockOwner owner = readOwner(path);
    if (!now.sameFolder(mine_) || owner.token != me_.token) {
        beep();
        return ReleaseResult::NotOurs;
    }
    // Moved aside before it is emptied: a process killed half-way leaves the name free and a
    // private folder, never a lock without its owner.
    const Moved m = moveAside(path, mine_, false, owner);
    if (m.result == Moved::Done) {
        QDir(m.aside).removeRecursively();
        step(Step::Removed, path);
        return ReleaseResult::Removed;
    }
    if (m.result == Moved::NotJudged || !identify(path, now)) {
        beep();
        return m.result == Moved::NotJudged ? ReleaseResult::NotOurs : ReleaseResult::Missing;
    }
    // It could not be renamed: emptied in place.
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
