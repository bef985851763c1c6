#pragma once
// Work on outside input done by a library we cannot vouch for (a logo handed to an image or
// metafile reader) runs in a short-lived child process with a bound on its processor time and
// memory, so that a hang, a crash or a huge allocation there costs only its result, never the
// program.
//
// The child is a fresh start of the program's own file, never a bare copy of the running
// program: a copy would inherit the locks its other threads held at that moment, which no
// thread there ever releases. Every program that may start such work therefore calls
// serveChildIfAsked() first thing in main(); in a child it does the work and exits.
//
// The bound is on the processor time the child itself uses, not on the time it takes: on a
// busy PC the same work takes longer but costs the same, and whether a logo prints must not
// depend on what else the PC is doing. A bound on the time it takes is kept only as a last
// resort, far beyond, for a child that waits without working.
#include <sys/types.h>

#include <QByteArray>
#include <optional>

namespace bounded {

struct Limits {
    // Processor time the child may use. A sound logo of a few megabytes takes a few seconds at
    // most to read and draw (20 polygons of 16,000 points criss-crossing a small box, 1.3 MB:
    // about 2.3 s); one that takes more than this is a file made to keep its reader busy, and
    // must not hold up the program for long.
    int cpuMs = 10000;
    // From the start until the child has ended: only for a child that waits without working,
    // far beyond what a busy PC takes to give the child its processor time.
    int wallMs = 150000;
    // The child's whole address space. A fresh child with a window system library and an
    // image of 8 Mi pixels in two forms takes some 400 MB of it.
    qint64 addressBytes = qint64(1024) * 1024 * 1024;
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
    NotStarted,   // no child could be made, or no such work
};

struct Outcome {
    std::optional<QByteArray> result;  // set only when Done
    End end = End::NotStarted;
    qint64 cpuMs = 0;  // processor time the child used, as the system counted it
};

// Work a child can be asked for by name: its input bytes → its result. It runs on one thread
// in a process of its own, with a QGuiApplication on the offscreen platform.
using Work = QByteArray (*)(const QByteArray& input);

// Makes `work` known by `name` (at most 31 characters) to every child of this program; meant for
// a static object, so that the child, a fresh start of the same file, knows it too.
struct Job {
    Job(const char* name, Work work);
};

// In a child started by Child, does the work it was asked for and exits; anywhere else
// returns at once. Call it first thing in main(), before anything else is made.
void serveChildIfAsked(int argc, char** argv);

// A child doing a job beside the caller's work: started at once, its outcome taken when needed.
// Destroyed before then, it ends the child; in no case is a child left behind.
class Child {
public:
    // Starts `job` on the bytes of `input` (an open file, read from its current offset; or -1 for
    // none) under `limits`. The file descriptor stays the caller's.
    Child(const char* job, int input, const Limits& limits = {});
    Child(const char* job, const QByteArray& input, const Limits& limits = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether the child has ended (its outcome can be taken without waiting). Reaps it when it has.
    bool ended();
    // Waits for the child's end, keeping its bounds, and returns how it ended. Once only.
    Outcome take();

private:
    void start(const char* job, int input);
    void reap(bool block);
    Outcome outcome();

    Limits limits_;
    pid_t pid_ = -1;
    int resultFd_ = -1;  // where the child writes its result
    bool reaped_ = false;
    bool killed_ = false;
    bool overWall_ = false;
    int status_ = 0;
    qint64 cpuMs_ = 0;
    qint64 startedMs_ = 0;
};

// The job's result on `input`, and how its child ended.
Outcome runMeasured(const char* job, const QByteArray& input, const Limits& limits = {});

// The bytes alone; nullopt when the child did not end Done.
inline std::optional<QByteArray> run(const char* job, const QByteArray& input, const Limits& limits = {}) {
    return runMeasured(job, input, limits).result;
}

}  // namespace bounded
