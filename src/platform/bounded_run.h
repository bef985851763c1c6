#pragma once
// Work on outside input done by a library we cannot vouch for (a logo handed to a metafile
// reader) runs in a short-lived child process with a bound on its processor time and memory,
// so that a hang, a crash or a huge allocation there costs only its result, never the program.
//
// The bound is on the processor time the child itself uses, not on the time it takes: on a
// busy PC the same work takes longer but costs the same, and whether a logo prints must not
// depend on what else the PC is doing. A bound on the time it takes is kept only as a last
// resort, far beyond, for a child that waits without working.
#include <QByteArray>
#include <functional>
#include <optional>

namespace bounded {

struct Limits {
    // Processor time the child may use. A sound logo of a few megabytes takes seconds to read
    // and draw, up to 15 s for 20 polygons of 16,000 points criss-crossing a small box (1.3 MB);
    // one that takes more than this is a file made to keep its reader busy.
    int cpuMs = 25000;
    // From the start until the result is read: only for a child that waits without working,
    // far beyond what a busy PC takes to give the child its processor time.
    int wallMs = 150000;
    qint64 extraBytes = qint64(512) * 1024 * 1024;  // address space beyond what this process has now
    qint64 resultBytes = qint64(64) * 1024 * 1024;  // the most this process takes back
};

// How the child ended.
enum class End {
    Done,         // its result came back whole
    OverCpu,      // it used its processor time
    OverWall,     // it was still there at the last-resort bound
    OverResult,   // its result was larger than `resultBytes`
    Threw,        // the work threw (a refused allocation included)
    Failed,       // it crashed, or ended without a whole result
    NotStarted,   // no child could be made
};

struct Outcome {
    std::optional<QByteArray> result;  // set only when Done
    End end = End::NotStarted;
    qint64 cpuMs = 0;  // processor time the child used, as the system counted it
};

// The bytes `work` returns, computed in a child process, and how the child ended. Nothing of
// the caller's code runs in the child beyond `work`: whatever `work` throws ends the child.
Outcome runMeasured(const std::function<QByteArray()>& work, const Limits& limits = {});

// The bytes alone; nullopt when the child did not end Done.
inline std::optional<QByteArray> run(const std::function<QByteArray()>& work, const Limits& limits = {}) {
    return runMeasured(work, limits).result;
}

}  // namespace bounded
