#include "platform/bounded_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/write_all.h"

namespace bounded {

namespace {

// The address space this process holds now: the child inherits all of it.
qint64 addressSpace() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long pages = 0;
    const int read = std::fscanf(f, "%lld", &pages);
    std::fclose(f);
    return read == 1 ? pages * ::sysconf(_SC_PAGESIZE) : 0;
}

// Exit statuses of the child: what it ended with is told to the parent by them alone.
constexpr int kSent = 0;
constexpr int kNotSent = 1;
constexpr int kThrew = 2;

[[noreturn]] void child(int out, const std::function<QByteArray()>& work, const Limits& limits) {
    // What the parent had buffered for its own output is not the child's to write, and
    // nothing the library prints belongs on the parent's output either.
    __fpurge(stdout);
    __fpurge(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    const qint64 space = addressSpace();
    if (space > 0) {
        const rlim_t cap = rlim_t(space + limits.extraBytes);
        const struct rlimit as {cap, cap};
        ::setrlimit(RLIMIT_AS, &as);
    }
    // A fault here is expected now and then; it leaves no core file behind.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The parent ends the child at its processor time; the system does too, a little later,
    // should the parent be gone or be kept from looking.
    const rlim_t cpuSeconds = rlim_t((limits.cpuMs + 999) / 1000 + 1);
    const struct rlimit cpu {cpuSeconds, cpuSeconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::signal(SIGXCPU, SIG_DFL);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(unsigned(limits.wallMs / 1000 + 2));
    // Whatever the work throws ends the child here: unwound any further, it would run the
    // caller's handlers in this copy of the caller, on the caller's files and connections.
    QByteArray result;
    try {
        result = work();
    } catch (...) {
        ::_exit(kThrew);
    }
    const qint64 n = result.size();
    const bool sent =
        files::writeAll(out, reinterpret_cast<const char*>(&n), sizeof n) && files::writeAll(out, result.constData(), n);
    ::_exit(sent ? kSent : kNotSent);
}

qint64 ms(const struct timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; }

// The processor time the child has used so far; -1 when it cannot be read.
qint64 cpuMsOf(clockid_t clock) {
    struct timespec t {};
    if (::clock_gettime(clock, &t) != 0) return -1;
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// How often the parent looks at the child's processor time while it waits for its result.
constexpr int kLookMs = 50;

}  // namespace

Outcome runMeasured(const std::function<QByteArray()>& work, const Limits& limits) {
    Outcome outcome;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return outcome;
    // Qt keeps the threads it scales and converts large images on for a while after such work
    // (a preview, a print). The child is a copy of this process without them, and work handed
    // to them there would wait for ever: they are ended here, so that the pool starts threads
    // of the child's own when the child needs them.
    if (QThreadPool* pool = QThreadPool::globalInstance()) pool->waitForDone();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        ::close(fds[0]);
        child(fds[1], work, limits);
    }
    ::close(fds[1]);
    clockid_t cpuClock {};
    const bool cpuReadable = ::clock_getcpuclockid(pid, &cpuClock) == 0;
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    bool ended = false;       // the child closed its end
    End cut = End::Failed;  // why the wait was cut short, when it was
    for (;;) {
        const qint64 left = limits.wallMs - clock.elapsed();
        if (left <= 0) {
            cut = End::OverWall;
            break;
        }
        if (cpuReadable && cpuMsOf(cpuClock) >= limits.cpuMs) {
            cut = End::OverCpu;
            break;
        }
        struct pollfd p {fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMin<qint64>(left, kLookMs)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;
        char buffer[65536];
        const ssize_t r = ::read(fds[0], buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ended = r == 0;
            break;
        }
        got.append(buffer, r);
        // A result beyond the bound would cost this process what the child was kept from.
        if (got.size() > limits.resultBytes + qsizetype(sizeof(qint64))) {
            cut = End::OverResult;
            break;
        }
    }
    ::close(fds[0]);
    // A child that has not said all is ended here; one that has is exiting.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    struct rusage use {};
    while (::wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {
    }
    outcome.cpuMs = ms(use.ru_utime) + ms(use.ru_stime);
    if (!ended) {
        outcome.end = cut;
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // The system's own bound on processor time: a warning signal, then the kill.
        const bool cpu = signal == SIGXCPU || (signal == SIGKILL && outcome.cpuMs >= limits.cpuMs);
        outcome.end = cpu ? End::OverCpu : signal == SIGALRM ? End::OverWall : End::Failed;
        return outcome;
    }
    outcome.end = End::Failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kThrew) outcome.end = End::Threw;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kSent) return outcome;
    qint64 n = -1;
    if (got.size() < qsizetype(sizeof n)) return outcome;
    std::memcpy(&n, got.constData(), sizeof n);
    if (n != got.size() - qint64(sizeof n)) return outcome;
    got.remove(0, sizeof n);  // in place: the result may be large
    outcome.result = std::move(got);
    outcome.end = End::Done;
    return outcome;
}

}  // namespace bounded
