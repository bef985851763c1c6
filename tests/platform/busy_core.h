#pragma once
// A busy PC in a test: this thread, and every child it starts, kept to one processor that a
// busy-looping process shares with them, for as long as the object lives.
#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QtGlobal>

namespace testsupport {

class BusyCore {
public:
    BusyCore() {
        if (::sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                cpu_ = cpu;
                break;
            }
        if (cpu_ < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu_, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) {
            cpu_ = -1;
            return;
        }
        pinned_ = true;
        // Forked from this thread, it runs on the same processor only.
        loop_ = ::fork();
        if (loop_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        }
        if (loop_ < 0 || ::clock_getcpuclockid(loop_, &loopClock_) != 0) loop_ = -1;
    }
    ~BusyCore() {
        if (loop_ > 0) {
            ::kill(loop_, SIGKILL);
            while (::waitpid(loop_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (pinned_) ::sched_setaffinity(0, sizeof before_, &before_);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

    // The loop runs, on the processor this thread is kept to.
    bool running() const { return pinned_ && loop_ > 0; }
    int cpu() const { return cpu_; }
    // The processor time the loop has had so far: what it took from work beside it.
    qint64 loopCpuMs() const {
        struct timespec t {};
        if (loop_ <= 0 || ::clock_gettime(loopClock_, &t) != 0) return -1;
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

private:
    cpu_set_t before_ {};
    int cpu_ = -1;
    bool pinned_ = false;
    pid_t loop_ = -1;
    clockid_t loopClock_ {};
};

}  // namespace testsupport
