/*
 * TAlignedEdit is a QLineEdit that runs the caller's key hooks before its own key handling, and
 * reports focus coming in and going out as the entered and exited signals. OnKeyDown runs first
 * and may consume a key by setting it to 0. OnKeyPress then sees the typed character and may
 * consume it by setting it to null. OnKeyUp runs only after the base handling, so it cannot stop
 * anything. Tab and Backtab reach OnKeyDown through event() rather than keyPressEvent.
 */
#include "controls/aligned_edits.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {
// Keeps only Shift, Ctrl, Alt and Meta, so keypad and other flags never spoil a hook's comparison
// with a plain key combination.
Qt::KeyboardModifiers plainMods(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
}  // namespace

TAlignedEdit::TAlignedEdit(Qt::Alignment alignment, QWidget* parent) : QLineEdit(parent) {
    setAlignment(alignment);
}

void TAlignedEdit::setImeMode(ImeMode m) {
    imeMode_ = m;
    ApplyImeMode(this, m);
}

int TAlignedEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

// Tab and Backtab are taken for focus moves inside the base event(), so their hook has to run
// here, before that happens.
bool TAlignedEdit::event(QEvent* e) {
    // The form-level key hook also sees Tab, as the form's key events did.
    if (e->type() == QEvent::KeyPress && OnKeyDown) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            int key = k->key();
            OnKeyDown(key, plainMods(k->modifiers()));
            // The hook got a copy of the key. Setting it to 0 stops the event here, so focus does
            // not move.
            if (key == 0) {
                k->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(e);
}

void TAlignedEdit::keyPressEvent(QKeyEvent* e) {
    // Tab keys are left out because event() has already run the hook for them; without this they
    // would be hooked twice.
    if (OnKeyDown && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        int key = e->key();
        OnKeyDown(key, plainMods(e->modifiers()));
        if (key == 0) {
            e->accept();
            return;
        }
    }
    // Ctrl and Alt combinations never reach OnKeyPress, so shortcuts are not treated as typed
    // characters.
    if (OnKeyPress && !e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar c = e->text().at(0);
        // Both Return and keypad Enter are given to the hook as CR (13).
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) c = QChar(13);
        OnKeyPress(c);
        if (c.isNull()) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TAlignedEdit::keyReleaseEvent(QKeyEvent* e) {
    // The base handling runs first, and any change the hook makes to the key is dropped.
    QLineEdit::keyReleaseEvent(e);
    if (OnKeyUp) {
        int key = e->key();
        OnKeyUp(key, plainMods(e->modifiers()));
    }
}

void TAlignedEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Focus that returns from another application or from a closed popup does not count as
    // entering; focusOutEvent applies the same rule for exiting.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit entered();
}

void TAlignedEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit exited();
}
