#pragma once
// Work on outside input done by a library we cannot vouch for (a logo handed to a metafile
// reader) runs in a short-lived child process with a bound on its time and memory, so that a
// hang, a crash or a huge allocation there costs only its result, never the program.
#include <QByteArray>
#include <functional>
#include <optional>

namespace bounded {

struct Limits {
    int wallMs = 3000;                             // from the start until the result is read
    qint64 extraBytes = qint64(512) * 1024 * 1024;  // address space beyond what this process has now
    qint64 resultBytes = qint64(64) * 1024 * 1024;  // the most this process takes back
};

// The bytes `work` returns, computed in a child process; nullopt when the child ran over a
// limit (its result larger than `resultBytes` included), crashed, or could not be started.
std::optional<QByteArray> run(const std::function<QByteArray()>& work, const Limits& limits = {});

}  // namespace bounded
