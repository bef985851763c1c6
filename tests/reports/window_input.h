#pragma once
// Input as a user gives it: mouse presses and releases sent to a top-level window's QWindow at
// a control's position, keys sent to whatever has the focus.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace reportstest {

// Clicks at a point of `w` (its centre by default) through the window's QWindow.
inline void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1)) {
    QWidget* top = w->window();
    QWindow* win = top->windowHandle();
    ASSERT_NE(win, nullptr);
    const QPoint local = at.x() < 0 ? w->rect().center() : at;
    const QPoint pos = w->mapTo(top, local);
    QTest::mousePress(win, button, Qt::NoModifier, pos);
    QTest::mouseRelease(win, button, Qt::NoModifier, pos);
    QApplication::processEvents();
}

// A key to the focus widget (or the active popup).
inline void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(k), mods);
    QApplication::processEvents();
}

}  // namespace reportstest
