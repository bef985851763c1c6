#pragma once
// What the benchmarks on the 10-year book share: the book copied into a temporary folder
// (start-up and saving write to it) and the process's memory figures.
#include <malloc.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace benchbook {

// Copies selvo.qdb (writable) and KIDOU_CHK of `folder` into `dir`; false when the book
// cannot be copied.
inline bool copyBook(const QString& folder, const QTemporaryDir& dir) {
    QElapsedTimer t;
    t.start();
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("selvo.qdb")), path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString kidou = QDir(folder).filePath(QStringLiteral("KIDOU_CHK"));
    if (QFile::exists(kidou)) QFile::copy(kidou, dir.filePath(QStringLiteral("KIDOU_CHK")));
    std::printf("book copied in %.1f s\n", double(t.nsecsElapsed()) / 1e9);
    return true;
}

// Kilobytes of a line of /proc/self/status.
inline long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(key)) return l.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}
inline double peakMb() { return double(statusKb("VmHWM:")) / 1024.0; }
// What the process holds resident, as the system sees it.
inline double rssMb() { return double(statusKb("VmRSS:")) / 1024.0; }
// What the heap holds in use: unlike the resident size, it falls when a window gives its rows
// back, whether or not the allocator returns the pages to the system (the program never asks
// it to).
inline double heapMb() { return double(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace benchbook
