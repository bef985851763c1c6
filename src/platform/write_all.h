#pragma once
// Every byte written to a file descriptor, the write tried again after an interruption and
// after a short count.
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>

namespace files {

// False on an error (errno tells it) or when the descriptor takes nothing more.
inline bool writeAll(int fd, const char* data, qint64 n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, size_t(n));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= w;
    }
    return true;
}

}  // namespace files
