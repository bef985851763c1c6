#pragma once
// Edit boxes that differ from the plain edit box only in text alignment: TLeftEdit (left),
// TCenterEdit (centred), TRightEdit (right). They share a base that gives the form-style key
// hooks (which may consume a key) and an exit signal that, like the original's, does not fire
// when the user only switches to another program or opens a menu.
#include <QLineEdit>
#include <functional>

#include "controls/ime_mode.h"

class TAlignedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAlignedEdit(Qt::Alignment alignment, QWidget* parent = nullptr);

    // Run before the box's own handling; set the key (or character) to 0 to consume it.
    std::function<void(int& key, Qt::KeyboardModifiers mods)> OnKeyDown;
    std::function<void(QChar& ch)> OnKeyPress;
    std::function<void(int& key, Qt::KeyboardModifiers mods)> OnKeyUp;

    ImeMode imeMode() const { return imeMode_; }
    void setImeMode(ImeMode m);

    // The start of the selection, or the caret position without one (the platform's SelStart).
    int SelStart() const;

signals:
    void entered();  // OnEnter
    void exited();   // OnExit

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    ImeMode imeMode_ = ImeMode::imDontCare;
};

class TLeftEdit : public TAlignedEdit {
    Q_OBJECT
public:
    explicit TLeftEdit(QWidget* parent = nullptr) : TAlignedEdit(Qt::AlignLeft | Qt::AlignVCenter, parent) {}
};

class TCenterEdit : public TAlignedEdit {
    Q_OBJECT
public:
    explicit TCenterEdit(QWidget* parent = nullptr) : TAlignedEdit(Qt::AlignHCenter | Qt::AlignVCenter, parent) {}
};

class TRightEdit : public TAlignedEdit {
    Q_OBJECT
public:
    explicit TRightEdit(QWidget* parent = nullptr) : TAlignedEdit(Qt::AlignRight | Qt::AlignVCenter, parent) {}
};
