#include "controls/compo_string.h"

#include <QEvent>
#include <QInputMethodEvent>

#include "platform/kana.h"

namespace {

bool isKanaChar(ushort u) {
    return (u >= 0x3041 && u <= 0x3096) ||  // hiragana
           (u >= 0x30A1 && u <= 0x30FA) ||  // katakana
           u == 0x30FC ||                   // prolonged sound mark
           (u >= 0xFF66 && u <= 0xFF9F) ||  // half-width katakana
           u == 0x309B || u == 0x309C;      // voiced sound marks
}

}  // namespace

TCompoString::TCompoString(QObject* parent) : QObject(parent) {}

TCompoString::~TCompoString() {
    if (control_) control_->removeEventFilter(this);
}

void TCompoString::setControl(QWidget* control) {
    if (control == control_) return;
    if (control_) control_->removeEventFilter(this);
    control_ = control;
    kana_.clear();
    owing_ = false;
    if (control_) control_->installEventFilter(this);
}

QString TCompoString::ReadingOf(const QString& text) {
    if (text.isEmpty()) return QString();
    for (QChar c : text)
        if (!isKanaChar(c.unicode())) return QString();
    return ZEN_to_HANKAKU(text);
}

void TCompoString::report(const QString& reading) {
    if (reading.isEmpty()) return;
    if (OnCompositionStr) OnCompositionStr(this, reading);
    emit compositionStr(reading);
}

// `kana_` is the reading of what the composition still holds: the pre-edit and, while
// `owing_` is set, text committed ahead of it whose own reading could not yet be told apart
// (a first segment committed while the rest was already converted).
bool TCompoString::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString commit = im->commitString();
        const QString preedit = im->preeditString();
        const QString preeditKana = ReadingOf(preedit);
        // The reading of committed text ahead of a pre-edit still in kana: the known reading
        // with the pre-edit's own reading taken off its end.
        auto headOf = [this](const QString& tailKana) {
            return kana_.size() > tailKana.size() && kana_.endsWith(tailKana) ? kana_.left(kana_.size() - tailKana.size())
                                                                                : QString();
        };
        if (!commit.isEmpty()) {
            if (preedit.isEmpty()) {
                // The whole composition (or its rest) is committed.
                report(kana_.isEmpty() ? ReadingOf(commit) : kana_);
                kana_.clear();
                owing_ = false;
            } else if (!preeditKana.isEmpty()) {
                // A partial commit with the rest still in kana: each part gets its own reading.
                const QString head = headOf(preeditKana);
                report(!head.isEmpty() ? head : ReadingOf(commit));
                kana_ = preeditKana;
                owing_ = false;
            } else if (kana_.isEmpty()) {
                report(ReadingOf(commit));
            } else {
                // A partial commit with the rest converted: the split is not known yet; the
                // reading is told with the rest, or when the rest shows its kana again.
                owing_ = true;
            }
        } else if (!preeditKana.isEmpty()) {
            if (owing_) {
                const QString head = headOf(preeditKana);
                if (!head.isEmpty()) {
                    report(head);
                    owing_ = false;
                    kana_ = preeditKana;
                }
            } else {
                kana_ = preeditKana;
            }
        } else if (preedit.isEmpty()) {
            // The composition was cancelled: what it held is gone, and with it any reading
            // still owed, which cannot be told apart from the cancelled rest.
            kana_.clear();
            owing_ = false;
        }
    }
    return false;  // the control always gets the event too
}
