// Two processes adding rows to one parts list at the same time: every row of both ends up in
// the file, the file is always whole, and no save writes over a list it did not load.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "admin/parts_files.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace {
constexpr int kRowsEach = 25;
const char* kFolderVar = "ZEPH_PARTS_CHILD_FOLDER";
const char* kNameVar = "ZEPH_PARTS_CHILD_NAME";
}  // namespace

// The work of one process; runs only when started by the test below.
TEST(PartsListChild, AddsItsRows) {
    const QString folder = qEnvironmentVariable(kFolderVar);
    const QString name = qEnvironmentVariable(kNameVar);
    if (folder.isEmpty()) GTEST_SKIP() << "started only as a child process";
    testsupport::ScriptedDialogs d;
    d.allowAll();
    int added = 0;
    while (added < kRowsEach) {
        StringGrid g(12, 31);
        parts::Loaded l = parts::SG_YOMIKOMI(g, folder, 7, 7);
        const int row = parts::ENDGYO(g) + 1;
        if (row >= g.RowCount()) g.setRowCount(row + 1);
        g.setCell(2, row, name + QString::number(added));
        // A list another process saved in the meantime is read again and the row added anew.
        if (parts::BUHIN_KAKIDASI(g, folder, 7, 7, l) == parts::SaveResult::Saved) ++added;
    }
}

TEST(PartsListConcurrency, TwoProcessesLoseNoRow) {
    testsupport::TempFolder t;
    QList<QProcess*> children;
    for (const char* name : {"A", "B"}) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFolderVar), t.slashed());
        env.insert(QString::fromLatin1(kNameVar), QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PartsListChild.*")});
        children << p;
    }
    for (QProcess* p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
        delete p;
    }
    const QStringList lines = files::readLines(t.file("BUHIN7_7.LST"));
    ASSERT_EQ(lines.size(), 2 * kRowsEach);
    QStringList names;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 12) << lines[i].toStdString();
        EXPECT_EQ(cells[0], QString::number(i + 1));
        names << cells[2];
    }
    for (const char* name : {"A", "B"})
        for (int i = 0; i < kRowsEach; ++i) EXPECT_TRUE(names.contains(QString::fromLatin1(name) + QString::number(i)));
    EXPECT_FALSE(QFileInfo::exists(t.file("__BHN_BUSY__")));
}
