#include "platform/windows.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace windows {

namespace {
QHash<QString, QPointer<QWidget>>& table() {
    static QHash<QString, QPointer<QWidget>> t;
    return t;
}
}  // namespace

void registerWindow(const QString& tag, QWidget* w) { table()[tag] = w; }

void unregisterWindow(const QString& tag, QWidget* w) {
    auto it = table().find(tag);
    if (it != table().end() && it.value() == w) table().erase(it);
}

QWidget* byTag(const QString& tag) {
    auto it = table().constFind(tag);
    return it == table().constEnd() ? nullptr : it.value().data();
}

}  // namespace windows
