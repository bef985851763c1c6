// The 設定 command of the slip window: the settings window opened modally from the tool bar
// and from Ctrl+-, and what the slip window takes over from PRINT.ixi when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "admin/settings_window.h"
#include "app/zepharo.h"
#include "platform/string_grid.h"
#include "print/slip_print_data.h"
#include "scripted_dialogs.h"
#include "slip/slip_grid.h"
#include "slip_window_fixture.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using apptest::click;
using apptest::tick;

namespace {

// Runs `f` on the settings window once it is shown modally and has done its first activation.
apptest::OnModal<TSetHanyou> whenOpen(std::function<void(TSetHanyou&)> f) {
    return apptest::OnModal<TSetHanyou>([f](TSetHanyou& w) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.activated());
        f(w);
    });
}

const QString kNoFiscal = QStringLiteral("会計年度の取得ができませんでした。\r\n\r\n設定を行ってください。");

}  // namespace

TEST(SettingsCommand, RegisteredSettingsReachTheSlipWindow) {
    apptest::SlipWindow f;
    ASSERT_FALSE(f.w->ZERO_PRINT);
    ASSERT_FALSE(f.w->RUI_MODE);
    ScriptedDialogs d;
    d.expect(kNoFiscal).expect(QStringLiteral("『 設定1 』を保存しますか？"), 7).expect(QStringLiteral("登録しました。"));
    const auto open = whenOpen(
        [](TSetHanyou& s) {
            s.tabs()->setCurrentIndex(5);
            for (const char* name : {"ZERO_CHK", "RUI_CHK", "RIEKI_CHK"}) tick(s.control(QString::fromUtf8(name)));
            s.tabs()->setCurrentIndex(1);
            click(s.control(QStringLiteral("KAZU_TXT")));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QTY"));
            click(s.toolButton(QStringLiteral("登録")));
            s.close();
        });
    click(f.w->speedButton(QStringLiteral("SpeedButton1")));
    EXPECT_TRUE(open.seen());
    EXPECT_TRUE(f.w->ZERO_PRINT);
    EXPECT_TRUE(f.w->RUI_MODE);
    EXPECT_TRUE(f.w->RIEKI_MODE);
    EXPECT_EQ(f.w->SG1->colWidth(1), 20);
    EXPECT_EQ(f.w->SG1->cell(5, 0), "QTY");
    EXPECT_EQ(f.w->SG1->cell(11, 0), "利益率");
    // The next print reads the registered file.
    const SlipPrintData print = f.w->slipPrintData();
    EXPECT_EQ(print.settings.value(QStringLiteral("[数量]=")), "QTY");
    EXPECT_TRUE(print.ZERO_PRINT);
}

TEST(SettingsCommand, CtrlMinusOpensItAndAnUnregisteredSetIsNotKept) {
    apptest::SlipWindow f;
    ScriptedDialogs d;
    QFile set2(f.t.file("2_PRINT2.ixi"));
    ASSERT_TRUE(set2.open(QIODevice::WriteOnly));
    set2.write("[\x94\x5b\x95\x69\x8f\x91]=DN\r\n");  // [納品書]=DN
    set2.close();
    d.expect(kNoFiscal)
        .expect(QStringLiteral("『 設定1 』を保存しますか？"), 7)
        .expect(QStringLiteral("表示データをクリアしますか？"), 7)
        .expect(QStringLiteral("変更を登録しますか？"), 7);
    QString shownWhileOpen;
    const auto open = whenOpen(
        [&f, &shownWhileOpen](TSetHanyou& s) {
            // Loading a set changes the slip window's captions while the window is open ...
            click(s.SB(2));
            shownWhileOpen = f.w->NOUHIN->text();
            s.close();
        });
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.w.get(), Qt::Key_Minus,
                    Qt::ControlModifier);
    EXPECT_TRUE(open.seen());
    EXPECT_EQ(shownWhileOpen, "DN");
    // ... but what was not registered is not what the slip window shows afterwards.
    EXPECT_EQ(f.w->NOUHIN->text(), "納品書");
    EXPECT_EQ(f.w->SG1->cell(5, 0), "数量");
}

// The user's own copies of the settings files beside them, named as users name them, outlive a
// register; only the temporary files a killed register of the program left are cleared, of
// every file a register writes, whether this one writes it or not.
TEST(SettingsCommand, ARegisterKeepsTheUsersCopiesOfTheSettingsFile) {
    apptest::SlipWindow f;
    const QStringList copies{"PRINT.ixi.backup", "PRINT.ixi.250612", "PRINT.ixi.2024Q1", "PRINT.ixi.old",
                             "PRINT.BAK.old",    "DUMMY_PRINT2.ixi.1", "1_PRINT2.ixi.keep"};
    for (const QString& name : copies) {
        QFile copy(f.t.file(name));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("[\x8e\xd0\x96\xbc]=" + name.toLatin1() + "\r\n");  // [社名]=<name>
    }
    const QStringList leftovers{f.t.file("PRINT.ixi.~zepharo-write-Q1w2E3"), f.t.file("PRINT.BAK.~zepharo-write-a9Z8y7"),
                                f.t.file("DUMMY_PRINT2.ixi.~zepharo-write-000000"),
                                f.t.file("3_PRINT2.ixi.~zepharo-write-zzzzzz")};
    for (const QString& leftover : leftovers) {
        QFile l(leftover);
        ASSERT_TRUE(l.open(QIODevice::WriteOnly));
        l.write("[\x8e\xd0\x96\xbc]=half");
    }
    ScriptedDialogs d;
    d.expect(kNoFiscal).expect(QStringLiteral("『 設定1 』を保存しますか？"), 7).expect(QStringLiteral("登録しました。"));
    const auto open = whenOpen([](TSetHanyou& s) {
        click(s.toolButton(QStringLiteral("登録")));
        s.close();
    });
    click(f.w->speedButton(QStringLiteral("SpeedButton1")));
    EXPECT_TRUE(open.seen());
    EXPECT_EQ(d.shown().size(), 3);
    for (const QString& name : copies) {
        QFile copy(f.t.file(name));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(copy.readAll(), "[\x8e\xd0\x96\xbc]=" + name.toLatin1() + "\r\n") << name.toStdString();
    }
    for (const QString& leftover : leftovers) EXPECT_FALSE(QFile::exists(leftover)) << leftover.toStdString();
    EXPECT_TRUE(QFile::exists(f.t.file("PRINT.ixi")));
}
