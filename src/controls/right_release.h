#pragma once
// Runs a command when the right mouse button is released over the object it filters: the
// second command of a tool button (its preview), which a click never reaches.
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <functional>

class RightRelease : public QObject {
public:
    RightRelease(QObject* parent, std::function<void()> f) : QObject(parent), run_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            run_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> run_;
};
