#include "platform/windows.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

bool keptType(const QWidget* w) {
    const Qt::WindowType t = w->windowType();
    return t == Qt::Window || t == Qt::Dialog;
}

// The frame as the window system has it now: the widget's own copy of the frame's margins
// is renewed only when the window moves, and a window manager frames a window without moving
// its client area.
QRect frameOf(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    if (!w->testAttribute(Qt::WA_WState_Created) || !handle) return w->frameGeometry();
    return w->geometry().marginsAdded(handle->frameMargins());
}

bool frameKnown(const QWidget* w) { return frameOf(w) != w->geometry(); }

// Both frame margins together: the window's own, or before the window manager has framed it,
// those of another of the program's windows.
QSize frameMargins(const QWidget* window) {
    if (frameKnown(window)) return frameOf(window).size() - window->size();
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && keptType(w) && frameKnown(w)) return frameOf(w).size() - w->size();
    return QSize();
}

// A least size (its layout's, as a rule) larger than the work area would keep the window past
// the screen's edge, maximised too: a window manager gives no window less than it asks for.
// The least size is lowered to what the work area holds; the window's controls then share
// the room (panels and rows give way).
void capLeastSize(QWidget* window, const QSize& margins) {
    const QSize most = (workAreaOf(window).size() - margins).expandedTo(QSize(1, 1));
    const QSize least = window->minimumSize();
    if (least.boundedTo(most) != least) window->setMinimumSize(least.boundedTo(most));
}

class WorkAreaKeeper : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t == QEvent::Expose && o->isWindowType() && !settling_.isEmpty()) {
            // The window manager framed the window without moving its client area.
            const QList<QPointer<QWidget>> settling = settling_;
            for (const QPointer<QWidget>& w : settling)
                if (w && w->windowHandle() == o) fit(w);
            return false;
        }
        if (t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move && t != QEvent::Hide) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !keptType(w)) return false;
        if (t == QEvent::Hide) {
            unsettle(w);
            return false;
        }
        if (t == QEvent::Show) {
            // Before the window system maps the window: it takes the least size with it.
            capLeastSize(w, frameMargins(w));
            if (!frameKnown(w)) {
                // Fitted when it is exposed: until then its position is only the one asked for.
                if (!settling_.contains(w)) settling_.append(w);
                return false;
            }
            // The platform places a window that is being shown only after its show event.
            QTimer::singleShot(0, w, [self = QPointer<WorkAreaKeeper>(this), w] {
                if (self) self->fit(w);
            });
            return false;
        }
        if (!w->isVisible() || settling_.contains(w) != (t == QEvent::Move)) return false;
        fit(w);
        return false;
    }

private:
    void fit(QWidget* w) {
        if (fitting_ || !w->isVisible()) return;
        fitting_ = true;
        fitToWorkArea(w);
        fitting_ = false;
        if (frameKnown(w)) unsettle(w);
    }
    void unsettle(QWidget* w) {
        settling_.removeAll(w);
        settling_.removeAll(nullptr);
    }
    // Shown windows whose frame the window manager has not yet put around them.
    QList<QPointer<QWidget>> settling_;
    bool fitting_ = false;
};

QPointer<WorkAreaKeeper>& keeper() {
    static QPointer<WorkAreaKeeper> k;
    return k;
}
}  // namespace

void placeByFrame(QWidget* window, const QPoint& frameTopLeft, const QSize& clientSize) {
    if (!window->testAttribute(Qt::WA_WState_Created) || frameKnown(window)) {
        window->resize(clientSize);
        // A top-level widget's move() places its frame; setGeometry() would place its client area.
        window->move(frameTopLeft);
        return;
    }
    // A window on its way to the screen whose frame is not known yet (placed from its show
    // event) can only be placed by its client area: the frame of the program's other windows
    // tells where that lies.
    QPoint offset;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible() && keptType(w) && frameKnown(w)) {
            offset = w->geometry().topLeft() - frameOf(w).topLeft();
            break;
        }
    }
    window->setGeometry(QRect(frameTopLeft + offset, clientSize));
}

QRect workAreaOf(const QWidget* window) {
    const QScreen* s = window->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void fitToWorkArea(QWidget* window) {
    const QRect area = workAreaOf(window);
    const QRect frame = frameOf(window);
    const QSize margins = frame.size() - window->size();
    capLeastSize(window, margins);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    QSize client = window->size();
    if (frame.width() > area.width()) client.setWidth(std::max(window->minimumWidth(), area.width() - margins.width()));
    if (frame.height() > area.height())
        client.setHeight(std::max(window->minimumHeight(), area.height() - margins.height()));
    if (client != window->size()) window->resize(client);
    const QSize outer = client + margins;
    const int left = std::clamp(frame.left(), area.left(), std::max(area.left(), area.left() + area.width() - outer.width()));
    const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.top() + area.height() - outer.height()));
    // Placed by its client area: the widget's own idea of its frame may be out of date.
    if (QPoint(left, top) != frame.topLeft())
        window->setGeometry(QRect(QPoint(left, top) + (window->geometry().topLeft() - frame.topLeft()), client));
}

void keepWindowsOnWorkArea(bool on) {
    if (on && !keeper()) {
        keeper() = new WorkAreaKeeper;
        keeper()->setParent(qApp);
        qApp->installEventFilter(keeper());
    } else if (!on && keeper()) {
        delete keeper().data();
    }
}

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
