// Several installations registering payments into one database file at the same time: real
// processes (this test binary started again with a filter), each with its own connection,
// each saving payments as fast as it can. Nothing may be lost and no payment number may be
// handed out twice.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include "receivables_fixture.h"
#include "store/save_lock.h"

using namespace receivables;

namespace {

constexpr int kPaymentsPerProcess = 40;
const char kDbVar[] = "ZEPH_PAYMENT_CHILD_DB";
const char kTagVar[] = "ZEPH_PAYMENT_CHILD_TAG";

QString noteOf(const QString& tag, int i) { return tag + QStringLiteral("-%1").arg(i); }

}  // namespace

// Runs only inside a child process started by the test below.
TEST(PaymentConcurrencyChild, SavePayments) {
    const QString dbPath = qEnvironmentVariable(kDbVar);
    const QString tag = qEnvironmentVariable(kTagVar);
    if (dbPath.isEmpty()) GTEST_SKIP() << "started by ThreeProcessesSavingAtOnceLoseNothing";
    rtest::Payments w(dbPath, QFileInfo(dbPath).absolutePath());
    w.ctx.lockRetries = store::SaveLock::kDefaultRetries;
    w.ctx.lockPauseMs = store::SaveLock::kDefaultPauseMs;
    w.grid.setRowCount(kPaymentsPerProcess + 3);
    testsupport::ScriptedDialogs dlg;
    dlg.allowAll(6);
    for (int i = 0; i < kPaymentsPerProcess; ++i) {
        w.grid.setCurrent(1, 2 + i);
        w.row(kSundry, QStringLiteral("諸口様"), QStringLiteral("2024/05/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
              QString::number(100 + i), QStringLiteral("現金"), QString(), noteOf(tag, i));
        ASSERT_TRUE(QTOUROKU(w.ctx)) << dlg.messages().join("/").toStdString();
        ASSERT_FALSE(w.grid.cell(0, 2 + i).isEmpty());
    }
    for (const QString& m : dlg.messages())
        EXPECT_TRUE(m == QStringLiteral("新規データを登録します。") || m == QStringLiteral("登録しました。")) << m.toStdString();
}

class PaymentConcurrency : public rtest::DbTest {};

TEST_F(PaymentConcurrency, ThreeProcessesSavingAtOnceLoseNothing) {
    const QStringList tags{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QList<QProcess*> children;
    for (const QString& tag : tags) {
        auto* proc = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kDbVar), path);
        env.insert(QLatin1String(kTagVar), tag);
        proc->setProcessEnvironment(env);
        proc->setProcessChannelMode(QProcess::MergedChannels);
        proc->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PaymentConcurrencyChild.*")});
        children << proc;
    }
    for (QProcess* proc : children) ASSERT_TRUE(proc->waitForStarted(10000));
    for (QProcess* proc : children) {
        const bool finished = proc->waitForFinished(300000);
        const QByteArray out = proc->readAll();
        EXPECT_TRUE(finished);
        EXPECT_EQ(proc->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc->exitCode(), 0) << out.toStdString();
        delete proc;
    }
    const int total = int(tags.size()) * kPaymentsPerProcess;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin").toInt(), total);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT biko) FROM newkin").toInt(), total);
    store::SqlTable t;
    ASSERT_TRUE(p->db.query(QStringLiteral("SELECT num, biko FROM newkin"), t));
    QSet<QString> notes;
    for (int r = 0; r < t.RowCount(); ++r) notes.insert(t.text(r, 1));
    for (const QString& tag : tags)
        for (int i = 0; i < kPaymentsPerProcess; ++i) EXPECT_TRUE(notes.contains(noteOf(tag, i))) << noteOf(tag, i).toStdString();
    // Numbers 1 … total, each once; the counter stands above them; no lock is left behind.
    EXPECT_EQ(scalar("SELECT MIN(num)||'-'||MAX(num) FROM newkin"), QStringLiteral("1-%1").arg(total));
    EXPECT_EQ(scalar("SELECT MAX(id) FROM newkin_bangou").toInt(), total + 1);
    EXPECT_FALSE(lockFolderExists());
}
