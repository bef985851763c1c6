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
    lastKana_.clear();
    if (control_) control_->installEventFilter(this);
}

QString TCompoString::ReadingOf(const QString& text) {
    if (text.isEmpty()) return QString();
    for (QChar c : text)
        if (!isKanaChar(c.unicode())) return QString();
    return ZEN_to_HANKAKU(text);
}

bool TCompoString::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString commit = im->commitString();
        if (!commit.isEmpty()) {
            QString reading = lastKana_;
            if (reading.isEmpty()) reading = ReadingOf(commit);
            lastKana_.clear();
            if (!reading.isEmpty()) {
                if (OnCompositionStr) OnCompositionStr(this, reading);
                emit compositionStr(reading);
            }
        }
        // The last pre-edit made only of kana is the reading of what is being converted.
        const QString preedit = im->preeditString();
        const QString kana = ReadingOf(preedit);
        if (!kana.isEmpty())
            lastKana_ = kana;
        else if (preedit.isEmpty() && commit.isEmpty())
            lastKana_.clear();  // the composition was cancelled
    }
    return false;  // the control always gets the event too
}
