#include "platform/bounded_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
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
    const rlim_t seconds = rlim_t(limits.wallMs / 1000 + 1);
    const struct rlimit cpu {seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(unsigned(seconds + 1));
    const QByteArray result = work();
    const qint64 n = result.size();
    const bool sent =
        files::writeAll(out, reinterpret_cast<const char*>(&n), sizeof n) && files::writeAll(out, result.constData(), n);
    ::_exit(sent ? 0 : 1);
}

}  // namespace

std::optional<QByteArray> run(const std::function<QByteArray()>& work, const Limits& limits) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        child(fds[1], work, limits);
    }
    ::close(fds[1]);
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    bool ended = false;  // the child closed its end
    while (!ended) {
        const qint64 left = limits.wallMs - clock.elapsed();
        if (left <= 0) break;
        struct pollfd p {fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[65536];
        const ssize_t r = ::read(fds[0], buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ended = r == 0;
            break;
        }
        got.append(buffer, r);
        // A result beyond the bound would cost this process what the child was kept from.
        if (got.size() > limits.resultBytes + qsizetype(sizeof(qint64))) break;
    }
    ::close(fds[0]);
    int status = 0;
    // A child that has not said all within its time is ended here; one that has is exiting.
    if (!ended) ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    qint64 n = -1;
    if (got.size() < qsizetype(sizeof n)) return std::nullopt;
    std::memcpy(&n, got.constData(), sizeof n);
    if (n != got.size() - qint64(sizeof n)) return std::nullopt;
    got.remove(0, sizeof n);  // in place: the result may be large
    return got;
}

}  // namespace bounded
