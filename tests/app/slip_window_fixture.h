#pragma once
// A slip window on a fresh settings folder, past its first activation, clicks sent to a
// control's window at a point of the control, and acts on a modal window once it is up.
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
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

// Acts once on the modal window of type T as soon as it is on the screen: looked for at every
// turn of the event loop (a modal window runs one), so that it is found however long it takes to
// come up, and never before. Looks no more once it goes out of scope.
template <class T>
class OnModal {
public:
    explicit OnModal(std::function<void(T&)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
            timer_.stop();
            seen_ = true;
            act_(*w);
        });
        timer_.start();
    }
    bool seen() const { return seen_; }

private:
    std::function<void(T&)> act_;
    QTimer timer_;
    bool seen_ = false;
};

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
