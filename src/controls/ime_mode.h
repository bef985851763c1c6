#pragma once
// Input-method preference of an entry box. On Linux the input method can only be allowed or
// refused for a widget; "closed" and "open" both allow it and leave its state to the user.
#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

enum class ImeMode { imDontCare, imDisable, imClose, imOpen };

inline void ApplyImeMode(QWidget* w, ImeMode mode) {
    const bool on = mode != ImeMode::imDisable;
    if (w->testAttribute(Qt::WA_InputMethodEnabled) == on) return;
    w->setAttribute(Qt::WA_InputMethodEnabled, on);
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}
