#include "platform/bounded_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/write_all.h"

extern char** environ;

namespace bounded {

namespace {

// The first argument of a child: what follows names its job and its bounds.
constexpr char kMarker[] = "--zepharo-bounded-child";
// Where the child finds what it writes its result to.
constexpr int kResultFd = 3;

// Exit statuses of the child: what it ended with is told to the parent by them alone.
constexpr int kSent = 0;
constexpr int kNotSent = 1;
constexpr int kThrew = 2;
constexpr int kNoSuchJob = 3;

struct Registered {
    char name[32];
    Work work;
};
constexpr int kMaxJobs = 16;
Registered jobs[kMaxJobs];
int jobCount = 0;

Work findJob(const char* name) {
    for (int i = 0; i < jobCount; ++i)
        if (std::strcmp(jobs[i].name, name) == 0) return jobs[i].work;
    return nullptr;
}

// Set once this program has called serveChildIfAsked(): only then does a fresh start of its
// file do the work rather than start the program again.
std::atomic<bool> serving{false};

qint64 monotonicMs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 ms(const struct timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; }

// The processor time the child has used so far; -1 when it cannot be read.
qint64 cpuMsOf(pid_t pid) {
    clockid_t clock {};
    struct timespec t {};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return -1;
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const struct rlimit l {soft, hard};
    ::setrlimit(resource, &l);
}

// The child's side: bounds first, before anything of the work is made.
[[noreturn]] void serve(int argc, char** argv) {
    if (argc < 7) ::_exit(kNoSuchJob);
    const Work work = findJob(argv[2]);
    const qint64 cpuMs = std::atoll(argv[3]);
    const qint64 wallMs = std::atoll(argv[4]);
    const qint64 addressBytes = std::atoll(argv[5]);
    const qint64 resultBytes = std::atoll(argv[6]);
    if (!work || cpuMs <= 0 || wallMs <= 0 || addressBytes <= 0 || resultBytes < 0) ::_exit(kNoSuchJob);
    setLimit(RLIMIT_AS, rlim_t(addressBytes), rlim_t(addressBytes));
    // A fault here is expected now and then; it leaves no core file behind.
    setLimit(RLIMIT_CORE, 0, 0);
    // The result may not grow beyond its bound: the system stops a larger one while it is
    // written.
    setLimit(RLIMIT_FSIZE, rlim_t(resultBytes + qint64(sizeof(qint64))), rlim_t(resultBytes + qint64(sizeof(qint64))));
    // The processor time is kept to the millisecond by a timer of its own; the system's
    // bound, in whole seconds, only stands behind it.
    const rlim_t cpuSeconds = rlim_t((cpuMs + 999) / 1000 + 1);
    setLimit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
    ::signal(SIGXCPU, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    ::signal(SIGALRM, SIG_DFL);
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGXCPU;
    timer_t cpuTimer {};
    if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &ev, &cpuTimer) == 0) {
        struct itimerspec at {};
        at.it_value.tv_sec = time_t(cpuMs / 1000);
        at.it_value.tv_nsec = long(cpuMs % 1000) * 1000000;
        ::timer_settime(cpuTimer, 0, &at, nullptr);
    }
    ::alarm(unsigned((wallMs + 999) / 1000));

    QByteArray input;
    char buffer[65536];
    for (;;) {
        const ssize_t r = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        input.append(buffer, r);
    }
    // Fonts and painting need an application of the window system; the offscreen one needs no
    // display and reads no settings of the user's desktop.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    static QGuiApplication* app = new QGuiApplication(qtArgc, qtArgv);
    (void)app;
    // The work runs on the pool's only thread: Qt paints and converts images inline on a
    // thread of its pool rather than splitting the work over more threads, so the processor
    // time is the work's alone and no task waits for a thread the memory bound refuses.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    QByteArray result;
    bool threw = false;
    pool->start([&] {
        try {
            result = work(input);
        } catch (...) {
            threw = true;
        }
    });
    pool->waitForDone();
    // Whatever the work threw ends the child here.
    if (threw) ::_exit(kThrew);
    const qint64 n = result.size();
    const bool sent = files::writeAll(kResultFd, reinterpret_cast<const char*>(&n), sizeof n) &&
                      files::writeAll(kResultFd, result.constData(), n);
    ::_exit(sent ? kSent : kNotSent);
}

// A descriptor of `fd` at 10 or above, so that moving the child's own into place never
// overwrites another before it is moved.
int above(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10); }

}  // namespace

Job::Job(const char* name, Work work) {
    // Two jobs of one name would leave the child doing the wrong one: a fault of the program.
    if (jobCount >= kMaxJobs || std::strlen(name) >= sizeof jobs[0].name || findJob(name)) std::abort();
    std::strcpy(jobs[jobCount].name, name);
    jobs[jobCount].work = work;
    ++jobCount;
}

void serveChildIfAsked(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kMarker) == 0) serve(argc, argv);
    serving = true;
}

Child::Child(const char* job, int input, const Limits& limits) : limits_(limits) { start(job, input); }

Child::Child(const char* job, const QByteArray& input, const Limits& limits) : limits_(limits) {
    // The bytes in memory the child reads as a file: written at once, whatever the child does.
    const int fd = ::memfd_create("bounded-input", MFD_CLOEXEC);
    if (fd < 0) return;
    if (files::writeAll(fd, input.constData(), input.size()) && ::lseek(fd, 0, SEEK_SET) == 0) start(job, fd);
    ::close(fd);
}

void Child::start(const char* job, int input) {
    if (!serving || !findJob(job)) return;
    resultFd_ = ::memfd_create("bounded-result", MFD_CLOEXEC);
    if (resultFd_ < 0) return;
    const int in = above(input);
    const int out = above(resultFd_);
    char exe[4096];
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[len > 0 ? len : 0] = '\0';
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    if (in >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    else
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out, kResultFd);
    // Nothing a library prints belongs on the program's output.
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kResultFd + 1);
    // Signals as a fresh process has them, whatever the program blocked or ignored.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray args[] = {QByteArray::number(limits_.cpuMs), QByteArray::number(limits_.wallMs),
                               QByteArray::number(limits_.addressBytes), QByteArray::number(limits_.resultBytes)};
    char* argv[] = {exe,
                    const_cast<char*>(kMarker),
                    const_cast<char*>(job),
                    const_cast<char*>(args[0].constData()),
                    const_cast<char*>(args[1].constData()),
                    const_cast<char*>(args[2].constData()),
                    const_cast<char*>(args[3].constData()),
                    nullptr};
    pid_t pid = -1;
    startedMs_ = monotonicMs();
    if (len > 0 && out >= 0 && ::posix_spawn(&pid, "/proc/self/exe", &actions, &attr, argv, environ) == 0) pid_ = pid;
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
}

Child::~Child() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    if (resultFd_ >= 0) ::close(resultFd_);
}

void Child::reap(bool block) {
    if (pid_ <= 0 || reaped_) return;
    struct rusage use {};
    pid_t got;
    while ((got = ::wait4(pid_, &status_, block ? 0 : WNOHANG, &use)) < 0 && errno == EINTR) {
    }
    if (got != pid_) return;
    reaped_ = true;
    cpuMs_ = ms(use.ru_utime) + ms(use.ru_stime);
}

bool Child::ended() {
    reap(false);
    return pid_ <= 0 || reaped_;
}

Outcome Child::take() {
    if (pid_ <= 0) return {};
    // Woken when the child ends; looking at its processor time now and then meanwhile.
    const int ends = int(::syscall(SYS_pidfd_open, pid_, 0));
    constexpr int kLookMs = 50;
    for (;;) {
        reap(false);
        if (reaped_) break;
        const qint64 used = cpuMsOf(pid_);
        if (used >= limits_.cpuMs) {
            killed_ = true;
        } else if (monotonicMs() - startedMs_ >= limits_.wallMs) {
            killed_ = overWall_ = true;
        }
        if (killed_) {
            ::kill(pid_, SIGKILL);
            reap(true);
            break;
        }
        if (ends >= 0) {
            struct pollfd p {ends, POLLIN, 0};
            ::poll(&p, 1, kLookMs);
        } else {
            const struct timespec nap {0, kLookMs * 1000000L};
            ::nanosleep(&nap, nullptr);
        }
    }
    if (ends >= 0) ::close(ends);
    return outcome();
}

Outcome Child::outcome() {
    Outcome o;
    o.cpuMs = cpuMs_;
    if (overWall_) {
        o.end = End::OverWall;
        return o;
    }
    if (killed_) {
        o.end = End::OverCpu;
        return o;
    }
    if (WIFSIGNALED(status_)) {
        const int signal = WTERMSIG(status_);
        // The system's own bound on processor time: a warning signal, then the kill.
        const bool cpu = signal == SIGXCPU || (signal == SIGKILL && o.cpuMs >= limits_.cpuMs);
        o.end = cpu                  ? End::OverCpu
                : signal == SIGALRM  ? End::OverWall
                : signal == SIGXFSZ  ? End::OverResult
                                     : End::Failed;
        return o;
    }
    o.end = End::Failed;
    if (!WIFEXITED(status_)) return o;
    if (WEXITSTATUS(status_) == kThrew) o.end = End::Threw;
    if (WEXITSTATUS(status_) == kNoSuchJob) o.end = End::NotStarted;
    if (WEXITSTATUS(status_) != kSent) return o;
    struct stat st {};
    qint64 n = -1;
    if (::fstat(resultFd_, &st) != 0 || st.st_size < qint64(sizeof n)) return o;
    if (st.st_size - qint64(sizeof n) > limits_.resultBytes) {
        o.end = End::OverResult;
        return o;
    }
    if (::pread(resultFd_, &n, sizeof n, 0) != ssize_t(sizeof n) || n != st.st_size - qint64(sizeof n)) return o;
    QByteArray got(qsizetype(n), Qt::Uninitialized);
    qint64 at = 0;
    while (at < n) {
        const ssize_t r = ::pread(resultFd_, got.data() + at, size_t(n - at), off_t(sizeof n + at));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return o;
        at += r;
    }
    // The child's copy is no longer needed: its memory is given back before the caller keeps
    // the result.
    ::close(resultFd_);
    resultFd_ = -1;
    o.result = std::move(got);
    o.end = End::Done;
    return o;
}

Outcome runMeasured(const char* job, const QByteArray& input, const Limits& limits) {
    Child child(job, input, limits);
    return child.take();
}

}  // namespace bounded
