#pragma once
// Other installations in tests: this test binary started again as real processes, each running
// only the child tests of a filter, with environment variables telling them what to do.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <vector>

namespace testsupport {

// How long a test waits for a child to start, to print what it was told to or to end: a last
// resort against a hang, far beyond what a child takes on a loaded machine.
inline constexpr int kChildWaitMs = 120000;

// Starts this test binary running only the child tests of `filter`, with the variables given.
inline std::unique_ptr<QProcess> startChild(const QString& filter, const QList<QPair<QString, QString>>& vars) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars) env.insert(name, value);
    child->setProcessEnvironment(env);
    // A test before may have left this process in a folder that is gone since.
    if (!QFileInfo::exists(QDir::currentPath())) child->setWorkingDirectory(QDir::tempPath());
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    return child;
}

// Reads the child's output into `out` until it holds `word`; false when it never comes.
inline bool waitForOutput(QProcess& p, QByteArray& out, const QByteArray& word) {
    while (!out.contains(word) && p.waitForReadyRead(kChildWaitMs)) out += p.readAllStandardOutput();
    return out.contains(word);
}

// Several children that start work together: each prints "ready" and then waits for the
// file `go` to exist.
struct ChildGroup {
    std::vector<std::unique_ptr<QProcess>> children;
    std::vector<QByteArray> outs;

    // Starts `count` children and waits until each is ready.
    void start(int count, const QString& filter, const QList<QPair<QString, QString>>& vars) {
        for (int i = 0; i < count; ++i) children.push_back(startChild(filter, vars));
        outs.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            ASSERT_TRUE(children[i]->waitForStarted(kChildWaitMs));
            ASSERT_TRUE(waitForOutput(*children[i], outs[i], "ready")) << outs[i].toStdString();
        }
    }
    // Lets them all begin at once.
    static void go(const QString& goFile) {
        QFile f(goFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Waits for child i to end and returns all it printed.
    const QByteArray& finish(size_t i) {
        EXPECT_TRUE(children[i]->waitForFinished(kChildWaitMs));
        outs[i] += children[i]->readAllStandardOutput();
        return outs[i];
    }
};

}  // namespace testsupport
