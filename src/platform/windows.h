#pragma once
// Program-wide references to the windows by their dialog tags, so that a dialog can centre
// over its caller and windows can find each other without include cycles.
#include <QEvent>
#include <QString>
#include <functional>
#include <initializer_list>

class QObject;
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

}  // namespace windows
