#pragma once
// How often the calling thread has given the processor up of its own accord (a pause, a wait for
// a lock or the disk), as the system counts it: a measure of how many times some work waited,
// which a busy machine does not change, where its duration would.
#include <QByteArray>
#include <QFile>

namespace testsupport {

// -1 when the system does not tell.
inline qint64 voluntarySwitches() {
    QFile f(QStringLiteral("/proc/thread-self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLongLong();
    return -1;
}

}  // namespace testsupport
