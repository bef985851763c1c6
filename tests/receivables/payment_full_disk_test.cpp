// A payment saved into a database whose file system is full: one dialog, the payment's own
// notice for a number that cannot be taken and the plain cause; nothing stored, no lock left.
#include <gtest/gtest.h>

#include "full_disk.h"
#include "receivables_fixture.h"

using rtest::Payments;
using testsupport::FullDisk;
using testsupport::ScriptedDialogs;

TEST(PaymentFullDisk, ASaveSaysOnceThatTheDiskIsFull) {
    FullDisk disk(1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    {
        Payments p(disk.file("selvo.qdb"), disk.path());
        {
            ScriptedDialogs none;
            ASSERT_TRUE(store::SYOKIKA(p.gw, disk.file("selvo.qdb")));
        }
        p.grid.setCurrent(1, 2);
        p.row("999", QStringLiteral("諸口"), "2024/05/31", "1500", QStringLiteral("現　　金"));
        disk.fill();
        ScriptedDialogs d;
        d.expect(QStringLiteral("新規データを登録します。"))
            .expect(QStringLiteral("新規伝票№が取得できませんでした。\r\n\r\n"
                                   "ディスクの空き容量が足りないため、データベースに書き込めませんでした。"));
        EXPECT_FALSE(receivables::QTOUROKU(p.ctx));
        EXPECT_EQ(d.shown().size(), 2);
        EXPECT_EQ(p.grid.cell(0, 2), "");
        EXPECT_FALSE(QDir(disk.file("__BUSY__")).exists());
    }
    disk.unmount();
}
