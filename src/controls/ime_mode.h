#pragma once
// Input-method preference of an entry box. On Linux the input method can only be allowed or
// refused for a widget; "closed" and "open" both allow it and leave its state to the user.
#include <QGuiApplication>
#include <QInputMethod>
#include <QTransform>
#include <QWidget>

enum class ImeMode { imDontCare, imDisable, imClose, imOpen };

inline void ApplyImeMode(QWidget* w, ImeMode mode) {
    const bool on = mode != ImeMode::imDisable;
    if (w->testAttribute(Qt::WA_InputMethodEnabled) == on) return;
    w->setAttribute(Qt::WA_InputMethodEnabled, on);
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// Tells the input method where a focused box now stands. A box that moves with its parent
// (an editor panel laid over another cell) gets no move event of its own, so the input
// method would keep placing its candidate window at the old spot.
inline void RefreshInputMethodPlace(QWidget* w) {
    if (!w->hasFocus()) return;
    QTransform t;
    const QPoint p = w->mapTo(w->window(), QPoint(0, 0));
    t.translate(p.x(), p.y());
    QInputMethod* im = QGuiApplication::inputMethod();
    im->setInputItemTransform(t);
    im->setInputItemRectangle(w->rect());
    im->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImInputItemClipRectangle);
}
