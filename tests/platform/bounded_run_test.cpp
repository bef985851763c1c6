// Work run in a child process under a bound on its processor time and memory: its bytes come
// back whole, and a hang, a crash, a huge allocation or an exception there costs only the
// result, however busy the PC is.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "busy_core.h"
#include "platform/bounded_run.h"
#include "temp_folder.h"

using bounded::End;

namespace {

// The processor time this process has used.
qint64 ownCpuMs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Work that uses `ms` of processor time and returns what it counted.
QByteArray burn(qint64 ms) {
    const qint64 start = ownCpuMs();
    volatile unsigned long n = 0;
    while (ownCpuMs() - start < ms)
        for (int i = 0; i < 100000; ++i) n = n + 1;
    return QByteArray::number(qulonglong(n));
}

}  // namespace

TEST(BoundedRun, BytesComeBackWhole) {
    QByteArray big(3 * 1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 31);
    EXPECT_EQ(bounded::run([&big] { return big; }), big);
    EXPECT_EQ(bounded::run([] { return QByteArray(); }), QByteArray());
    const bounded::Outcome o = bounded::runMeasured([&big] { return big; });
    EXPECT_EQ(o.end, End::Done);
    EXPECT_EQ(o.result, big);
}

TEST(BoundedRun, FaultsOfTheWorkCostOnlyTheResult) {
    // A bound on processor time of 300 ms; on the time taken, only a last resort far beyond.
    bounded::Limits limits;
    limits.cpuMs = 300;
    limits.wallMs = 600000;
    limits.extraBytes = qint64(64) * 1024 * 1024;
    const struct {
        const char* name;
        std::function<QByteArray()> work;
        End end;
    } cases[] = {
        {"endless loop",
         [] {
             volatile unsigned long n = 0;
             for (;;) n = n + 1;
             return QByteArray();
         },
         End::OverCpu},
        {"crash",
         [] {
             std::raise(SIGSEGV);
             return QByteArray("never");
         },
         End::Failed},
        {"huge allocation",
         [] {
             // 5 GB asked for at once, then touched: the bound refuses it.
             std::vector<char> v(size_t(5) << 30);
             std::memset(v.data(), 1, v.size());
             return QByteArray(v.data(), 1);
         },
         End::Threw},
        {"exit without a result",
         [] {
             std::_Exit(0);
             return QByteArray();
         },
         End::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bounded::Outcome o = bounded::runMeasured(c.work, limits);
        EXPECT_EQ(o.result, std::nullopt);
        EXPECT_EQ(o.end, c.end);
    }
    // The loop was ended for the processor time it used.
    const bounded::Outcome loop = bounded::runMeasured(cases[0].work, limits);
    EXPECT_GE(loop.cpuMs, limits.cpuMs);

    // A child that waits without working uses no processor time: the last resort ends it.
    limits.wallMs = 200;
    const bounded::Outcome waiting = bounded::runMeasured(
        [] {
            for (;;) ::pause();
            return QByteArray();
        },
        limits);
    EXPECT_EQ(waiting.result, std::nullopt);
    EXPECT_EQ(waiting.end, End::OverWall);
    EXPECT_LT(waiting.cpuMs, limits.cpuMs);
}

TEST(BoundedRun, ABusyProcessorDoesNotDecideTheResult) {
    testsupport::BusyCore busy;
    ASSERT_TRUE(busy.running()) << "cannot keep this test to one processor";
    // Work of 1.5 s of processor time under a bound of 3 s of it: beside the loop it takes
    // about twice as long as alone, and over 3 s on a PC busier still. It comes back whole.
    bounded::Limits limits;
    limits.cpuMs = 3000;
    const bounded::Outcome done = bounded::runMeasured([] { return burn(1500); }, limits);
    EXPECT_EQ(done.end, End::Done);
    ASSERT_TRUE(done.result.has_value());
    EXPECT_GT(done.result->toULongLong(), 0u);
    EXPECT_GE(done.cpuMs, 1500);
    EXPECT_LT(done.cpuMs, limits.cpuMs);

    // A child that works without end beside the loop is ended by its own processor time.
    limits.cpuMs = 1000;
    const bounded::Outcome endless = bounded::runMeasured(
        [] {
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
            return QByteArray();
        },
        limits);
    EXPECT_EQ(endless.end, End::OverCpu);
    EXPECT_EQ(endless.result, std::nullopt);
    EXPECT_GE(endless.cpuMs, limits.cpuMs);
    // The loop had its share of the processor all the while.
    EXPECT_GT(busy.loopCpuMs(), 0);
}

TEST(BoundedRun, AnExceptionEndsTheChildBeforeTheCallersHandler) {
    testsupport::TempFolder t;
    const QString mark = t.file("handler ran in the child");
    const pid_t caller = ::getpid();
    const struct {
        const char* name;
        std::function<QByteArray()> work;
    } cases[] = {
        {"refused allocation",
         [] {
             // Far beyond the child's address space: a real std::bad_alloc.
             auto* p = new char[size_t(8) << 30];
             p[0] = 1;
             return QByteArray(p, 1);
         }},
        {"std::bad_alloc", []() -> QByteArray { throw std::bad_alloc(); }},
        {"std::runtime_error", []() -> QByteArray { throw std::runtime_error("reader fault"); }},
        {"anything else", []() -> QByteArray { throw 42; }},
    };
    bounded::Limits limits;
    limits.extraBytes = qint64(64) * 1024 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QByteArray> result = QByteArray("unset");
        End end = End::NotStarted;
        try {
            result = bounded::run(c.work, limits);
            end = bounded::runMeasured(c.work, limits).end;
        } catch (...) {
            // The caller's own handler: what it does must happen in the caller alone (for a
            // print job, ending the job the parent shares and telling the user).
            if (::getpid() != caller) {
                QFile f(mark);
                if (f.open(QIODevice::WriteOnly)) f.write(c.name);
                f.close();
                ::_exit(0);
            }
            ADD_FAILURE() << "the exception reached the caller";
        }
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(end, End::Threw);
        EXPECT_FALSE(QFile::exists(mark)) << "the caller's handler ran in the child";
        QFile::remove(mark);
    }
}

TEST(BoundedRun, AResultBeyondItsBoundIsRefused) {
    bounded::Limits limits;
    limits.resultBytes = 1024 * 1024;
    const QByteArray atBound(1024 * 1024, 'x');
    EXPECT_EQ(bounded::run([&atBound] { return atBound; }, limits), atBound);
    // One byte more, or far more: not taken, whatever the child goes on to write.
    EXPECT_EQ(bounded::runMeasured([&atBound] { return atBound + 'x'; }, limits).end, End::OverResult);
    const bounded::Outcome far = bounded::runMeasured([] { return QByteArray(200 * 1024 * 1024, 'x'); }, limits);
    EXPECT_EQ(far.end, End::OverResult);
    EXPECT_EQ(far.result, std::nullopt);
}
