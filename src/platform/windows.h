#pragma once
// Program-wide references to the windows by their dialog tags, so that a dialog can centre
// over its caller and windows can find each other without include cycles.
#include <QString>

class QWidget;

namespace windows {

// The main window is registered under the empty tag.
void registerWindow(const QString& tag, QWidget* w);
void unregisterWindow(const QString& tag, QWidget* w);
QWidget* byTag(const QString& tag);

}  // namespace windows
