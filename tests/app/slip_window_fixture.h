#pragma once
// A slip window on a fresh settings folder, past its first activation, and clicks sent to a
// control's window at a point of the control.
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "app/zepharo.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace apptest {

inline void clickAt(QWidget* w, const QPoint& p, Qt::MouseButton b = Qt::LeftButton) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), b, Qt::NoModifier, w->mapTo(top, p));
    QCoreApplication::processEvents();
}
inline void click(QWidget* w) { clickAt(w, w->rect().center()); }
// A check box is ticked on its box, at its left end.
inline void tick(QWidget* w) { clickAt(w, QPoint(7, w->height() / 2)); }

// The settings window that a fresh database would open at the first activation is held back
// until the window is shown.
struct SlipWindow {
    testsupport::TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    SlipWindow() {
        testsupport::ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
        const auto open = w->openSettingsWindow;
        w->openSettingsWindow = [] {};
        w->FormActivate();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->openSettingsWindow = open;
    }
    ~SlipWindow() {
        // A parts window saving its list at the end may speak.
        testsupport::ScriptedDialogs d;
        d.allowAll(7);
        w.reset();
    }
};

}  // namespace apptest
