#include "store/save_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <ctime>
#include <thread>

namespace store {

namespace {

const char kLockName[] = "__BUSY__";

QString lockPath(const QString& folder, const QString& name = QLatin1String(kLockName)) {
    return QDir(folder).filePath(name);
}

void defaultBeep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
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

bool SaveLock::identify(const QString& path, Identity& id) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.ctimeSec = st.st_ctim.tv_sec;
    id.ctimeNsec = st.st_ctim.tv_nsec;
    return true;
}

bool SaveLock::tryCreate() {
    const QString path = folderPath();
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) return false;
    mine_ = Identity();
    identify(path, mine_);
    return true;
}

SaveLock::TakeResult SaveLock::take() {
    if (held_) return TakeResult::Taken;
    bool created = tryCreate();
    if (!created && retries_ > 0) {
        if (waitHook_) waitHook_(true);
        for (int i = 0; i < retries_ && !created; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
            created = tryCreate();
        }
        if (waitHook_) waitHook_(false);
    }
    if (created) {
        held_ = true;
        return TakeResult::Taken;
    }
    if (!DEAD_LOCK_CHK(dbFolder_, name_, abandoned_)) return TakeResult::TimedOut;
    // An abandoned lock is used as it stands. Its time stamps are renewed, so that other
    // installations see a live lock again, and that also gives it a new identity: the
    // process that left it behind will not remove it from under us.
    const QByteArray path = QFile::encodeName(folderPath());
    ::utimensat(AT_FDCWD, path.constData(), nullptr, 0);
    mine_ = Identity();
    identify(folderPath(), mine_);
    held_ = true;
    return TakeResult::TakenOver;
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
    if (!(now == mine_)) {
        beep();
        return ReleaseResult::NotOurs;
    }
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
