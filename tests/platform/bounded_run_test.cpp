// Work run in a child process under a time and memory bound: its bytes come back whole, and
// a hang, a crash or a huge allocation there costs only the result.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/bounded_run.h"

TEST(BoundedRun, BytesComeBackWhole) {
    QByteArray big(3 * 1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 31);
    EXPECT_EQ(bounded::run([&big] { return big; }), big);
    EXPECT_EQ(bounded::run([] { return QByteArray(); }), QByteArray());
}

TEST(BoundedRun, FaultsOfTheWorkCostOnlyTheResult) {
    const bounded::Limits limits{300, qint64(64) * 1024 * 1024};
    const struct {
        const char* name;
        std::function<QByteArray()> work;
    } cases[] = {
        {"endless loop",
         [] {
             volatile unsigned long n = 0;
             for (;;) n = n + 1;
             return QByteArray();
         }},
        {"crash", [] {
             std::raise(SIGSEGV);
             return QByteArray("never");
         }},
        {"huge allocation", [] {
             // 5 GB asked for at once, then touched: the bound refuses it.
             std::vector<char> v(size_t(5) << 30);
             std::memset(v.data(), 1, v.size());
             return QByteArray(v.data(), 1);
         }},
        {"exit without a result", [] {
             std::_Exit(0);
             return QByteArray();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(bounded::run(c.work, limits), std::nullopt);
        // Generous: only a wait beyond the bound is caught.
        EXPECT_LT(clock.elapsed(), 3000);
    }
}

TEST(BoundedRun, AResultBeyondItsBoundIsRefused) {
    bounded::Limits limits;
    limits.resultBytes = 1024 * 1024;
    const QByteArray atBound(1024 * 1024, 'x');
    EXPECT_EQ(bounded::run([&atBound] { return atBound; }, limits), atBound);
    // One byte more, or far more: not taken, whatever the child goes on to write.
    EXPECT_EQ(bounded::run([&atBound] { return atBound + 'x'; }, limits), std::nullopt);
    EXPECT_EQ(bounded::run([] { return QByteArray(200 * 1024 * 1024, 'x'); }, limits), std::nullopt);
}
