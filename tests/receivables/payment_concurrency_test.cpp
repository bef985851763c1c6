// Several installations registering payments into one database file at the same time: real
// processes (this test binary started again with a filter), each with its own connection,
// each saving payments as fast as it can. Nothing may be lost and no payment number may be
// handed out twice.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include "child_processes.h"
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
    // Far more tries than the program's 344: what is tested is what is stored, and no save may be
    // refused because a loaded machine keeps another's save long.
    w.ctx.lockRetries = 6000;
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
    for (QProcess* proc : children) ASSERT_TRUE(proc->waitForStarted(testsupport::kChildWaitMs));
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

namespace {
const char kOtherPcVar[] = "ZEPH_PAYMENT_OTHER_PC_DB";
}  // namespace

// Runs only inside a child process started by the test below: another PC loads May, saves
// payment 1 again with 150 and deletes payment 2, through its own payment window state.
TEST(PaymentConcurrencyChild, ChangeAndDeleteOnAnotherPc) {
    const QString dbPath = qEnvironmentVariable(kOtherPcVar);
    if (dbPath.isEmpty()) GTEST_SKIP() << "started by AStaleDeleteIsRefused";
    rtest::Payments w(dbPath, QFileInfo(dbPath).absolutePath());
    QITIRAN(w.ctx, -1, rtest::day(2024, 5, 1), rtest::day(2024, 5, 31), 30);
    ASSERT_EQ(w.grid.cell(ncol::Num, 2), "1");
    ASSERT_EQ(w.grid.cell(ncol::Num, 3), "2");
    testsupport::ScriptedDialogs dlg;
    dlg.allowAll(6);
    w.grid.setCurrent(ncol::Amount, 2);
    w.grid.setCell(ncol::Amount, 2, QStringLiteral("150"));
    ASSERT_TRUE(QTOUROKU(w.ctx)) << dlg.messages().join("/").toStdString();
    w.grid.setCurrent(ncol::Amount, 3);
    ASSERT_TRUE(deleteCurrentRow(w.ctx)) << dlg.messages().join("/").toStdString();
}

// PC A shows payments 1 and 2; PC B (another process) saves payment 1 again with another
// amount and deletes payment 2. A's 一行削除 of payment 1 is refused and B's amount stays;
// A's delete of payment 2 only empties the row. Loaded again, A deletes payment 1.
TEST_F(PaymentConcurrency, AStaleDeleteIsRefused) {
    payment(1, 999, QStringLiteral("諸口様"), rtest::day(2024, 5, 1), "100", QStringLiteral("現金"));
    payment(2, 999, QStringLiteral("諸口様"), rtest::day(2024, 5, 2), "200", QStringLiteral("現金"));
    QITIRAN(p->ctx, -1, rtest::day(2024, 5, 1), rtest::day(2024, 5, 31), 30);
    ASSERT_EQ(p->grid.rowCells(2).join("|"), QStringLiteral("1|999|諸口様|2024/05/01|100||現金||"));

    auto pcB = testsupport::startChild(QStringLiteral("PaymentConcurrencyChild.ChangeAndDeleteOnAnotherPc"),
                                       {{QLatin1String(kOtherPcVar), path}});
    ASSERT_TRUE(pcB->waitForFinished(testsupport::kChildWaitMs));
    const QByteArray out = pcB->readAllStandardOutput();
    ASSERT_EQ(pcB->exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    ASSERT_EQ(scalar("SELECT group_concat(num||':'||nkin) FROM newkin"), "1:150");

    p->grid.setCurrent(ncol::Name, 2);
    {
        testsupport::ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 1 ]のデータを削除します。"), 6)
            .expect(QStringLiteral("入金№[ 1 ]のデータは他のパソコンで変更されています。\r\n\r\n読込み直してから削除してください。"));
        EXPECT_FALSE(deleteCurrentRow(p->ctx));
    }
    EXPECT_EQ(scalar("SELECT group_concat(num||':'||nkin) FROM newkin"), "1:150");
    EXPECT_EQ(p->grid.rowCells(2).join("|"), QStringLiteral("1|999|諸口様|2024/05/01|100||現金||"));
    EXPECT_FALSE(p->db.inTransaction());

    p->grid.setCurrent(ncol::Name, 3);
    {
        testsupport::ScriptedDialogs d;
        d.expect(QStringLiteral("入金№[ 2 ]のデータを削除します。"), 6);
        EXPECT_TRUE(deleteCurrentRow(p->ctx));
    }
    EXPECT_TRUE(KARA_CHK(p->grid, 3));

    QITIRAN(p->ctx, -1, rtest::day(2024, 5, 1), rtest::day(2024, 5, 31), 30);
    ASSERT_EQ(p->grid.cell(ncol::Amount, 2), "150");
    p->grid.setCurrent(ncol::Name, 2);
    testsupport::ScriptedDialogs d;
    d.expect(QStringLiteral("入金№[ 1 ]のデータを削除します。"), 6);
    EXPECT_TRUE(deleteCurrentRow(p->ctx));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM newkin"), "0");
}
