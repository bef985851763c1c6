// Work run in a child process under a bound on its processor time and memory: its bytes come
// back whole, and a hang, a crash, a huge allocation or an exception there costs only the
// result, however busy the PC is. The child is a fresh start of this test program, which
// knows the jobs below as the program knows its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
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

QByteArray echo(const QByteArray& in) { return in; }
QByteArray burnAsAsked(const QByteArray& in) { return burn(in.toLongLong()); }
QByteArray repeatAsAsked(const QByteArray& in) { return QByteArray(in.toLongLong(), 'x'); }
QByteArray loopForEver(const QByteArray&) {
    volatile unsigned long n = 0;
    for (;;) n = n + 1;
}
QByteArray crash(const QByteArray&) {
    std::raise(SIGSEGV);
    return "never";
}
QByteArray hugeAllocation(const QByteArray&) {
    // 5 GB asked for at once, then touched: the bound refuses it.
    std::vector<char> v(size_t(5) << 30);
    std::memset(v.data(), 1, v.size());
    return QByteArray(v.data(), 1);
}
QByteArray allocateAsAsked(const QByteArray& in) {
    std::vector<char> v(size_t(in.toLongLong()));
    std::memset(v.data(), 1, v.size());
    return QByteArray::number(qsizetype(v.size()));
}
QByteArray exitWithoutResult(const QByteArray&) { std::_Exit(0); }
QByteArray waitForEver(const QByteArray&) {
    for (;;) ::pause();
}
QByteArray refusedAllocation(const QByteArray&) {
    // Far beyond the child's address space: a real std::bad_alloc.
    auto* p = new char[size_t(8) << 30];
    p[0] = 1;
    return QByteArray(p, 1);
}
QByteArray throwBadAlloc(const QByteArray&) { throw std::bad_alloc(); }
QByteArray throwRuntimeError(const QByteArray&) { throw std::runtime_error("reader fault"); }
QByteArray throwInt(const QByteArray&) { throw 42; }

// What Qt hands to threads of its own when it may: a large fill with a pattern, a smooth
// scaling and a conversion. Answers with what it drew and how many threads the process had.
QByteArray imageWork(const QByteArray&) {
    QImage big(1600, 1600, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::green);
    QPainter painter(&big);
    painter.fillRect(QRect(0, 0, 1600, 1600), QBrush(tile));
    painter.end();
    const QImage scaled = big.scaled(800, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage converted = big.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_ARGB32);
    const int threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return QByteArray::number(scaled.width()) + ' ' + QByteArray::number(converted.pixel(1599, 1599), 16) + ' ' +
           QByteArray::number(threads);
}

const bounded::Job jobs[] = {
    {"echo", echo},
    {"burn", burnAsAsked},
    {"repeat", repeatAsAsked},
    {"loop", loopForEver},
    {"crash", crash},
    {"huge allocation", hugeAllocation},
    {"allocate", allocateAsAsked},
    {"exit", exitWithoutResult},
    {"wait", waitForEver},
    {"refused allocation", refusedAllocation},
    {"std::bad_alloc", throwBadAlloc},
    {"std::runtime_error", throwRuntimeError},
    {"anything else", throwInt},
    {"painting", imageWork},
};

}  // namespace

TEST(BoundedRun, BytesComeBackWhole) {
    QByteArray big(3 * 1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 31);
    EXPECT_EQ(bounded::run("echo", big), big);
    EXPECT_EQ(bounded::run("echo", QByteArray()), QByteArray());
    const bounded::Outcome o = bounded::runMeasured("echo", big);
    EXPECT_EQ(o.end, End::Done);
    EXPECT_EQ(o.result, big);
    // A job the program does not know starts nothing.
    EXPECT_EQ(bounded::runMeasured("no such job", big).end, End::NotStarted);
}

TEST(BoundedRun, FaultsOfTheWorkCostOnlyTheResult) {
    // A bound on processor time of 300 ms; on the time taken, only a last resort far beyond.
    bounded::Limits limits;
    limits.cpuMs = 300;
    limits.wallMs = 600000;
    const struct {
        const char* job;
        End end;
    } cases[] = {
        {"loop", End::OverCpu},
        {"crash", End::Failed},
        {"huge allocation", End::Threw},
        {"exit", End::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const bounded::Outcome o = bounded::runMeasured(c.job, {}, limits);
        EXPECT_EQ(o.result, std::nullopt);
        EXPECT_EQ(o.end, c.end);
    }
    // The loop was ended for the processor time it used, within a few looks of the bound.
    const bounded::Outcome loop = bounded::runMeasured("loop", {}, limits);
    EXPECT_GE(loop.cpuMs, limits.cpuMs);
    EXPECT_LT(loop.cpuMs, limits.cpuMs + 1000);

    // A child that waits without working uses no processor time: the last resort ends it.
    limits.wallMs = 200;
    const bounded::Outcome waiting = bounded::runMeasured("wait", {}, limits);
    EXPECT_EQ(waiting.result, std::nullopt);
    EXPECT_EQ(waiting.end, End::OverWall);
    EXPECT_LT(waiting.cpuMs, limits.cpuMs);
}

TEST(BoundedRun, AChildLeftAloneKeepsItsOwnBounds) {
    // Nobody waits for these children: each ends itself, by its processor time or by the
    // last resort, and its end is told when it is taken at last.
    bounded::Limits limits;
    limits.cpuMs = 300;
    limits.wallMs = 1000;
    bounded::Child loop("loop", QByteArray(), limits);
    bounded::Child waiting("wait", QByteArray(), limits);
    bounded::Child done("echo", QByteArray("beside"), limits);
    while (!loop.ended() || !waiting.ended() || !done.ended()) ::usleep(20000);
    const bounded::Outcome l = loop.take();
    EXPECT_EQ(l.end, End::OverCpu);
    EXPECT_GE(l.cpuMs, limits.cpuMs);
    EXPECT_EQ(waiting.take().end, End::OverWall);
    const bounded::Outcome d = done.take();
    EXPECT_EQ(d.end, End::Done);
    EXPECT_EQ(d.result, QByteArray("beside"));

    // One given up before its end is ended and reaped: no process of it is left.
    {
        bounded::Child abandoned("loop", QByteArray(), limits);
        EXPECT_FALSE(abandoned.ended());
    }
    // Every child of this process has been reaped: waiting for any finds none.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(BoundedRun, ABusyProcessorDoesNotDecideTheResult) {
    testsupport::BusyCore busy;
    ASSERT_TRUE(busy.running()) << "cannot keep this test to one processor";
    // Work of 1.5 s of processor time under a bound of 3 s of it: beside the loop it takes
    // about twice as long as alone, and over 3 s on a PC busier still. It comes back whole.
    bounded::Limits limits;
    limits.cpuMs = 3000;
    const bounded::Outcome done = bounded::runMeasured("burn", "1500", limits);
    EXPECT_EQ(done.end, End::Done);
    ASSERT_TRUE(done.result.has_value());
    EXPECT_GT(done.result->toULongLong(), 0u);
    EXPECT_GE(done.cpuMs, 1500);
    EXPECT_LT(done.cpuMs, limits.cpuMs);

    // A child that works without end beside the loop is ended by its own processor time.
    limits.cpuMs = 1000;
    const bounded::Outcome endless = bounded::runMeasured("loop", {}, limits);
    EXPECT_EQ(endless.end, End::OverCpu);
    EXPECT_EQ(endless.result, std::nullopt);
    EXPECT_GE(endless.cpuMs, limits.cpuMs);
    // The loop had its share of the processor all the while.
    EXPECT_GT(busy.loopCpuMs(), 0);
}

TEST(BoundedRun, AnExceptionEndsTheChildAndNeverReachesTheCaller) {
    bounded::Limits limits;
    for (const char* job : {"refused allocation", "std::bad_alloc", "std::runtime_error", "anything else"}) {
        SCOPED_TRACE(job);
        try {
            const bounded::Outcome o = bounded::runMeasured(job, {}, limits);
            EXPECT_EQ(o.result, std::nullopt);
            EXPECT_EQ(o.end, End::Threw);
        } catch (...) {
            ADD_FAILURE() << "the exception reached the caller";
        }
    }
}

TEST(BoundedRun, TheChildPaintsOnOneThreadWhateverThisProcessDid) {
    // Qt scales, converts and fills large images on threads of its pool. This process has
    // used them just now (as the program has after a preview or a print), and some of them may
    // still be ending; the child is a fresh process that paints inline on the one thread its
    // work runs on, beside its main thread that waits for it.
    const QByteArray expected("800 ff00ff00 2");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        QImage big(2400, 2400, QImage::Format_RGB32);
        big.fill(Qt::blue);
        ASSERT_EQ(big.scaled(1200, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).width(), 1200);
        const bounded::Outcome o = bounded::runMeasured("painting", {});
        EXPECT_EQ(o.end, End::Done);
        EXPECT_EQ(o.result, expected);
    }
    EXPECT_GT(QThreadPool::globalInstance()->maxThreadCount(), 1) << "the pool of this process is left as it was";
}

TEST(BoundedRun, AResultBeyondItsBoundIsRefused) {
    bounded::Limits limits;
    limits.resultBytes = 1024 * 1024;
    EXPECT_EQ(bounded::run("repeat", "1048576", limits), QByteArray(1024 * 1024, 'x'));
    // One byte more, or far more: not taken, whatever the child goes on to write.
    EXPECT_EQ(bounded::runMeasured("repeat", "1048577", limits).end, End::OverResult);
    const bounded::Outcome far = bounded::runMeasured("repeat", QByteArray::number(200 * 1024 * 1024), limits);
    EXPECT_EQ(far.end, End::OverResult);
    EXPECT_EQ(far.result, std::nullopt);
}

TEST(BoundedRun, TheChildKeepsItsAddressSpaceBound) {
    // The whole address space, not a share beyond what the caller has: 256 MB refuses what
    // 1 GB takes.
    bounded::Limits limits;
    limits.addressBytes = qint64(1024) * 1024 * 1024;
    const QByteArray size = QByteArray::number(300 * 1024 * 1024);
    EXPECT_EQ(bounded::run("allocate", size, limits), size);
    limits.addressBytes = qint64(256) * 1024 * 1024;
    EXPECT_EQ(bounded::runMeasured("allocate", size, limits).end, End::Threw);
}
