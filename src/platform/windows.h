#pragma once
// Program-wide references to the windows by their dialog tags, so that a dialog can centre
// over its caller and windows can find each other without include cycles.
#include <QEvent>
#include <QString>
#include <functional>
#include <initializer_list>

class QObject;
class QPoint;
class QRect;
class QSize;
class QWidget;

namespace windows {

// The main window is registered under the empty tag.
void registerWindow(const QString& tag, QWidget* w);
void unregisterWindow(const QString& tag, QWidget* w);
QWidget* byTag(const QString& tag);

// A window's key preview: `handler` sees the events of the given types of every control of
// `window` before the control does, whichever has the focus, and swallows one by returning
// true. Controls of other windows are left alone. The returned object is a child of `window`
// and ends with it; deleting it earlier ends the preview.
QObject* previewEvents(QWidget* window, std::initializer_list<QEvent::Type> types,
                       std::function<bool(QWidget* control, QEvent* e)> handler);

// Window placement. Positions are the frame's (where the window manager puts the title bar's
// top-left corner), sizes the client area's: a window placed at the work area's top keeps its
// title bar on the screen.
void placeByFrame(QWidget* window, const QPoint& frameTopLeft, const QSize& clientSize);
// The available area of the screen the window is on (of the primary screen before it is shown).
QRect workAreaOf(const QWidget* window);
// Moves the window, and makes it smaller where it is larger, so that its whole frame lies on
// its screen's work area; a least size larger than the work area is lowered to it. A
// maximised, full-screen or minimised window is otherwise left to the window manager.
void fitToWorkArea(QWidget* window);
// From now on (or no longer), every window of the program is fitted to the work area when it
// is shown, when it is resized and, until its frame is known, when it moves: the window
// manager puts the frame around a window only after it is shown.
void keepWindowsOnWorkArea(bool on);

}  // namespace windows
