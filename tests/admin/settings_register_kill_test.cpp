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

#include "admin/parts_files.h"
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

namespace {

const char kStopVar[] = "ZEPH_REGISTER_KILL_AT";
const QString kMark = QStringLiteral(".~zepharo-write-");

// Each file a register replaces, in the order it replaces them when the set in use was changed
// and the class-name list is open: the scratch copy, the set, the class list, the guard copy,
// the settings in use.
const QStringList kReplaced{"DUMMY_PRINT2.ixi", "1_PRINT2.ixi", "BUMON0.LST", "PRINT.BAK", "PRINT.ixi"};

// What users and other programs keep beside those files: copies under their own names, names
// that only look like a temporary file of this program, and another PC's parts list that is
// being written at this moment.
QStringList othersFiles() {
    QStringList names{"BUHIN1_1.LST" + kMark + "a1B2c3"};
    for (const QString& f : kReplaced)
        names << f + ".backup" << f + ".250612" << f + kMark + "a1B2c" << f + kMark + "a1B2c3d" << f + kMark + "a1B2_3"
              << f + ".~zepharo-writ-a1B2c3";
    return names;
}

// A register as the settings window makes it, with the class-name list open.
void registerAs(const QString& folder, const QString& company, const QString& firstClass) {
    SettingsSession s(folder + '/', {});
    s.saveClassEditor = [&] { parts::writeClassNames(folder + '/', 0, {firstClass}); };
    s.YOMIKOMI(QStringLiteral("PRINT.ixi"));
    s.chooseCurrentSet();
    s.values = withName(company);
    s.SpeedButton16Click();
}

}  // namespace

// Runs only inside a child process started by the test below: a register that stops just before
// it renames the temporary file of the file named in the environment, to be killed there.
TEST(SettingsRegisterChild, StopBeforeARename) {
    const QString folder = qEnvironmentVariable(kFolderVar);
    const QString stopAt = qEnvironmentVariable(kStopVar);
    if (folder.isEmpty() || stopAt.isEmpty()) GTEST_SKIP() << "started by AKilledRegisterLeavesNoTemporaryFile";
    files::setReplaceHook([stopAt](const QString& temporary) {
        if (!QFileInfo(temporary).fileName().startsWith(stopAt + kMark)) return;
        std::printf("writing\n");
        std::fflush(stdout);
        QThread::sleep(600);
    });
    ScriptedDialogs d;
    d.allowAll(6);
    registerAs(folder, QStringLiteral("途中社"), QStringLiteral("途中分類"));
}

TEST(SettingsRegister, AKilledRegisterLeavesNoTemporaryFileOfAnyFileItReplaces) {
    const QRegularExpression ours("^(.+)\\.~zepharo-write-[A-Za-z0-9]{6}$");
    for (const QString& stopAt : kReplaced) {
        SCOPED_TRACE(stopAt.toStdString());
        testsupport::TempFolder t;
        const QByteArray old = bytes(withName(QStringLiteral("A社")));
        ASSERT_TRUE(files::writeWhole(t.file("PRINT.ixi"), old));
        ASSERT_TRUE(files::writeWhole(t.file("1_PRINT2.ixi"), old));
        const QStringList others = othersFiles();
        for (const QString& name : others) ASSERT_TRUE(files::writeWhole(t.file(name), name.toUtf8()));

        auto child = testsupport::startChild("SettingsRegisterChild.StopBeforeARename",
                                             {{kFolderVar, t.path()}, {kStopVar, stopAt}});
        ASSERT_TRUE(child->waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(testsupport::waitForOutput(*child, out, "writing")) << out.toStdString();
        ASSERT_EQ(::kill(pid_t(child->processId()), SIGKILL), 0);
        ASSERT_TRUE(child->waitForFinished(20000));
        // Killed where it was meant to be: one temporary file of that file, holding every byte.
        QStringList left;
        for (const QString& name : entries(t.path()))
            if (!others.contains(name) && ours.match(name).hasMatch()) left << name;
        ASSERT_EQ(left.size(), 1) << entries(t.path()).join(' ').toStdString();
        ASSERT_EQ(ours.match(left[0]).captured(1), stopAt);

        {
            ScriptedDialogs d;
            d.allowAll(6);
            registerAs(t.path(), QStringLiteral("B社"), QStringLiteral("B分類"));
            EXPECT_TRUE(d.messages().contains(QStringLiteral("登録しました。"))) << d.messages().join('|').toStdString();
        }
        EXPECT_EQ(files::readLines(t.file("PRINT.ixi")).filter("[社名]=").join('|'), QStringLiteral("[社名]=B社"));
        EXPECT_EQ(files::readLines(t.file("BUMON0.LST")).value(0), QStringLiteral("B分類"));
        QStringList stillThere;
        for (const QString& name : entries(t.path()))
            if (!others.contains(name) && name.contains(kMark)) stillThere << name;
        EXPECT_EQ(stillThere, QStringList()) << entries(t.path()).join(' ').toStdString();
        for (const QString& name : others) {
            QFile f(t.file(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(f.readAll(), name.toUtf8()) << name.toStdString();
        }
    }
}
