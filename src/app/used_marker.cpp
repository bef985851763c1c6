#include "app/used_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>

#include "platform/daynum.h"
#include "platform/keyfile.h"

namespace {
const char* const kMarker = "__USED__";
const char* const kStampFile = "USED_TIME.ixi";
// Held with flock for as long as the process runs; the kernel drops it when the process
// dies, so a left-over lock can never block a restart.
const char* const kLockFile = "USED_LOCK.ixi";
}  // namespace

UsedMarker::UsedMarker(const QString& settingsFolder) : folder_(settingsFolder) {}

UsedMarker::~UsedMarker() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString UsedMarker::formatStamp(double value) {
    // Round to six decimals, then drop trailing zeros; an integer part of 0 prints nothing.
    const bool neg = value < 0;
    long double v = std::fabs((long double)value);
    long long scaled = (long long)std::llround(v * 1000000.0L);
    long long whole = scaled / 1000000;
    long long frac = scaled % 1000000;
    QString s = whole ? QString::number(whole) : QString();
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 6, 10, QLatin1Char('0'));
        while (f.endsWith('0')) f.chop(1);
        s += '.' + f;
    }
    if (s.isEmpty()) s = QStringLiteral("0");
    return neg ? '-' + s : s;
}

QString UsedMarker::folderStamp() const {
    QFileInfo fi(QDir(folder_).filePath(kMarker));
    if (!fi.exists()) return formatStamp(0);
    return formatStamp(daynum::fromDateTime(fi.lastModified()));
}

bool UsedMarker::writeStamp() {
    return keyfile::write(folder_, kStampFile, {{QStringLiteral("[DT]="), folderStamp()}});
}

UsedMarker::State UsedMarker::acquire() {
    bool liveOther = false;
    lockFd_ = ::open(QFile::encodeName(QDir(folder_).filePath(kLockFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock held elsewhere means a live instance; a folder whose file system has no
        // locks falls back to the stamp alone.
        liveOther = errno == EWOULDBLOCK;
        ::close(lockFd_);
        lockFd_ = -1;
    }
    QDir dir(folder_);
    if (!liveOther && dir.mkdir(kMarker)) {
        writeStamp();
        held_ = true;
        return State::Taken;
    }
    if (liveOther) return State::Foreign;
    const QString stored = keyfile::INI_IN(folder_, kStampFile, QStringLiteral("[DT]=")).trimmed();
    if (stored == folderStamp() && !stored.isEmpty()) {
        held_ = true;
        return State::OwnLeftOver;
    }
    return State::Foreign;
}

void UsedMarker::takeOver() {
    QDir dir(folder_);
    if (!QFileInfo::exists(dir.filePath(kMarker))) dir.mkdir(kMarker);
    held_ = true;
}

bool UsedMarker::release() {
    if (!held_) return true;
    held_ = false;
    return QDir(folder_).rmdir(kMarker);
}
