// A register killed while PRINT.ixi is being rewritten: the file keeps its old bytes, and the
// temporary file the killed write left beside it is cleared by the next register, which leaves
// the user's own copies of the file beside it as they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>

#include "admin/settings_session.h"
#include "child_processes.h"
#include "platform/files.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace printset;
using testsupport::ScriptedDialogs;

namespace {

const char kFolderVar[] = "ZEPH_REGISTER_KILL_FOLDER";

Values withName(const QString& name) {
    Values v = designDefaults();
    v.insert(QStringLiteral("K_NAME"), name);
    return v;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// Runs only inside a child process started by the test below: the register's rewrite of
// PRINT.ixi has its temporary file written and stops there, to be killed.
TEST(SettingsRegisterChild, StopInTheRewrite) {
    const QString folder = qEnvironmentVariable(kFolderVar);
    if (folder.isEmpty()) GTEST_SKIP() << "started by AKilledRegisterLeavesNothingAfterTheNext";
    // The register's own whole-file write, stopped at its last step, the rename, with every byte
    // in its temporary file.
    files::setReplaceHook([](const QString& temporary) {
        if (!QFileInfo(temporary).fileName().startsWith(QStringLiteral("PRINT.ixi."))) return;
        std::printf("writing\n");
        std::fflush(stdout);
        QThread::sleep(600);
    });
    SettingsSession s(folder + '/', {});
    ScriptedDialogs d;
    d.allowAll(7);
    s.YOMIKOMI(QStringLiteral("PRINT.ixi"));
    s.values = withName(QStringLiteral("途中社"));
    s.SpeedButton16Click();
}

TEST(SettingsRegister, AKilledRegisterLeavesNothingAfterTheNext) {
    testsupport::TempFolder t;
    const QByteArray old = bytes(withName(QStringLiteral("A社")));
    ASSERT_TRUE(files::writeWhole(t.file("PRINT.ixi"), old));
    auto child = testsupport::startChild("SettingsRegisterChild.StopInTheRewrite", {{kFolderVar, t.path()}});
    ASSERT_TRUE(child->waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(testsupport::waitForOutput(*child, out, "writing")) << out.toStdString();
    ASSERT_EQ(::kill(pid_t(child->processId()), SIGKILL), 0);
    ASSERT_TRUE(child->waitForFinished(20000));

    // The file is as it was; the killed write left its temporary file beside it.
    QFile print(t.file("PRINT.ixi"));
    ASSERT_TRUE(print.open(QIODevice::ReadOnly));
    EXPECT_EQ(print.readAll(), old);
    print.close();
    const QStringList left = entries(t.path()).filter(QRegularExpression("^PRINT\\.ixi\\.~zepharo-write-[A-Za-z0-9]{6}$"));
    ASSERT_EQ(left.size(), 1) << entries(t.path()).join(' ').toStdString();
    // The user's copies, named as users name them, stay.
    const QStringList copies{"PRINT.ixi.backup", "PRINT.ixi.250612", "PRINT.ixi.2024Q1", "PRINT.ixi.keep"};
    for (const QString& name : copies) ASSERT_TRUE(files::writeWhole(t.file(name), name.toUtf8()));

    SettingsSession s(t.slashed(), {});
    {
        ScriptedDialogs d;
        d.allowAll(7);
        s.YOMIKOMI(QStringLiteral("PRINT.ixi"));
        s.chooseCurrentSet();
        s.values = withName(QStringLiteral("B社"));
        s.SpeedButton16Click();
        EXPECT_TRUE(d.messages().contains(QStringLiteral("登録しました。"))) << d.messages().join('|').toStdString();
    }
    EXPECT_TRUE(files::readLines(t.file("PRINT.ixi")).contains(QStringLiteral("[社名]=B社")));
    EXPECT_EQ(entries(t.path()), (QStringList{"1_PRINT2.ixi", "DUMMY_PRINT2.ixi", "PRINT.ixi", "PRINT.ixi.2024Q1",
                                              "PRINT.ixi.250612", "PRINT.ixi.backup", "PRINT.ixi.keep"}));
    for (const QString& name : copies) {
        QFile f(t.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), name.toUtf8()) << name.toStdString();
    }
}
