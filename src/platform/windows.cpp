#include "platform/windows.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace windows {

namespace {
QHash<QString, QPointer<QWidget>>& table() {
    static QHash<QString, QPointer<QWidget>> t;
    return t;
}

class EventPreview : public QObject {
public:
    EventPreview(QWidget* window, std::initializer_list<QEvent::Type> types,
                 std::function<bool(QWidget*, QEvent*)> handler)
        : QObject(window), window_(window), types_(types), handler_(std::move(handler)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // The type first: every event of the program passes here.
        if (!types_.contains(e->type()) || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        return w->window() == window_ && handler_(w, e);
    }

private:
    QWidget* window_;
    QList<QEvent::Type> types_;
    std::function<bool(QWidget*, QEvent*)> handler_;
};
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

QObject* previewEvents(QWidget* window, std::initializer_list<QEvent::Type> types,
                       std::function<bool(QWidget*, QEvent*)> handler) {
    return new EventPreview(window, types, std::move(handler));
}

}  // namespace windows
