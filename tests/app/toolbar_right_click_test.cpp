// The right button on the tool bar, pressed and released through the window as a real click
// arrives: the buttons with a second command run it, and no menu of the tool bar comes up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "platform/cp932.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "print/preview.h"
#include "print/receipt/receipt.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

struct RightClickFixture {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    std::unique_ptr<PrinterAccess> saved;
    FakePrinter* printer = nullptr;

    RightClickFixture() {
        {
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        w->openSettingsWindow = [] {};
        w->FormActivate();
        auto fake = std::make_unique<FakePrinter>();
        printer = fake.get();
        saved = printer::setCurrent(std::move(fake));
        w->NAME1->setText(QStringLiteral("山田商店"));
        w->KEISYOU->setEditText(QStringLiteral("様"));
        // Wide enough for every tool button.
        w->resize(2600, 900);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    ~RightClickFixture() { printer::setCurrent(std::move(saved)); }

    // Right button pressed and released at the centre of a widget, through the window.
    void rightClick(QWidget* target) {
        QWindow* win = w->window()->windowHandle();
        ASSERT_NE(win, nullptr);
        const QPoint at = target->mapTo(w->window(), target->rect().center());
        QTest::mousePress(win, Qt::RightButton, Qt::NoModifier, at);
        // The press raises no menu that would take the release.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        QTest::mouseRelease(win, Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
};

QStringList textsOf(const TMetafileEx& page) {
    QStringList r;
    for (const CanvasOp& op : page.texts()) r << op.text;
    return r;
}

}  // namespace

TEST(ToolBarRightClick, PreviewsAndSecondCommandsRun) {
    struct Case {
        const char* button;
        QStringList printIxi;   // PRINT.ixi
        int answer;             // to every question
        const char* pageText;   // on the recorded preview page; null: no preview
        const char* notice;     // the one notice shown; null: none
    };
    const Case cases[] = {
        // 領収証: the receipt preview, or the small one when the setting asks for it.
        {"SpeedButton16", {}, 6, "<内　訳>", nullptr},
        {"SpeedButton16", {"[領収証小]=1"}, 6, "領　収　証(控)", nullptr},
        // 封筒: the envelope preview.
        {"SpeedButton18", {}, 7, "山田商店", nullptr},
        // 売上: its own right-click command, the sales list of the slip's customer.
        {"SpeedButton45", {}, 6, nullptr, "顧客コードの指定がありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.printIxi.join(' ').toStdString());
        RightClickFixture f;
        QFile ixi(f.t.file("PRINT.ixi"));
        ASSERT_TRUE(ixi.open(QIODevice::WriteOnly));
        for (const QString& l : c.printIxi) ixi.write(cp932::encode(l + QStringLiteral("\r\n")));
        ixi.close();
        f.w->KCODE->clear();
        auto savedInput = receipt::setProvisoInput([](const QString&) { return QStringLiteral("品代として"); });
        int previews = 0;
        QStringList shownTexts;
        auto savedRunner = preview::setModalRunner([&](TPREV&) {
            ++previews;
            shownTexts = textsOf(f.w->PP1.GetPage(0));
        });
        QToolButton* b = f.w->speedButton(QString::fromLatin1(c.button));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        ScriptedDialogs d;
        d.allowAll(c.answer);
        f.rightClick(b);
        preview::setModalRunner(savedRunner);
        receipt::setProvisoInput(savedInput);

        EXPECT_EQ(previews, c.pageText ? 1 : 0);
        if (c.pageText) {
            EXPECT_TRUE(shownTexts.join('|').contains(QString::fromUtf8(c.pageText))) << shownTexts.join('|').toStdString();
        }
        QStringList notices;
        for (const auto& m : d.shown())
            if (m.button2.isEmpty()) notices << m.message;
        EXPECT_EQ(notices, c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList{});
        // Nothing went to the printer, and the tool bar is still there.
        EXPECT_EQ(f.printer->jobsBegun, 0);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(f.w->ToolBar1->isVisible());
    }
}

TEST(ToolBarRightClick, NoToolBarMenuAnywhere) {
    RightClickFixture f;
    ScriptedDialogs d;
    // A button without a second command, and the bar beside the last button.
    QToolButton* end = f.w->speedButton(QStringLiteral("SpeedButton4"));
    f.rightClick(end);
    QToolBar* bar = f.w->ToolBar1;
    QWindow* win = f.w->window()->windowHandle();
    const QPoint empty = bar->mapTo(f.w->window(), QPoint(bar->width() - 3, bar->height() / 2));
    QTest::mousePress(win, Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseRelease(win, Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_EQ(f.w->createPopupMenu(), nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(d.shown().isEmpty());
}
