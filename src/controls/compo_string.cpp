#include "controls/compo_string.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <algorithm>

#include "platform/kana.h"

namespace {

bool isKanaChar(ushort u) {
    return (u >= 0x3041 && u <= 0x3096) ||  // hiragana
           (u >= 0x30A1 && u <= 0x30FA) ||  // katakana
           u == 0x30FC ||                   // prolonged sound mark
           (u >= 0xFF66 && u <= 0xFF9F) ||  // half-width katakana
           u == 0x309B || u == 0x309C;      // voiced sound marks
}

constexpr QChar kFullWidthN(0xFF4E);  // ｎ
constexpr QChar kN(0x3093);           // ん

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
    freshCommit_ = false;
    if (control_) control_->installEventFilter(this);
}

QString TCompoString::ReadingOf(const QString& text) {
    if (text.isEmpty()) return QString();
    for (QChar c : text)
        if (!isKanaChar(c.unicode())) return QString();
    return ZEN_to_HANKAKU(text);
}

QString TCompoString::PreeditReadingOf(const QString& preedit) {
    // Romaji input shows a last n as typed until the next key tells ん from な, に …; taken
    // as it stands, every reading ending in ん would keep the value from the key before.
    if (preedit.endsWith(kFullWidthN)) return ReadingOf(preedit.left(preedit.size() - 1) + kN);
    return ReadingOf(preedit);
}

void TCompoString::report(const QString& reading) {
    if (reading.isEmpty()) return;
    reported_ = reading;
    if (OnCompositionStr) OnCompositionStr(this, reading);
    emit compositionStr(reading);
}

// The rest of a partial commit is the end of the kana the composition held, or converted
// text; a new composition starts from what is typed, never from converted text.
bool TCompoString::continuesCommit(const QString& preedit) const {
    const QString kana = PreeditReadingOf(preedit);
    if (!kana.isEmpty()) return fresh_.kanaBefore.size() > kana.size() && fresh_.kanaBefore.endsWith(kana);
    return std::any_of(preedit.begin(), preedit.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

bool TCompoString::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) return false;
    switch (event->type()) {
    case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString commit = im->commitString();
        const QString preedit = im->preeditString();
        if (freshCommit_ && commit.isEmpty() && !preedit.isEmpty() && continuesCommit(preedit)) {
            // The commit just reported was the first part of a partial commit delivered in
            // two events: its reading is taken back and the two are read as one.
            freshCommit_ = false;
            if (!fresh_.reading.isEmpty()) {
                if (OnCompositionStrWithdrawn) OnCompositionStrWithdrawn(this, fresh_.reading);
                emit compositionStrWithdrawn(fresh_.reading);
            }
            kana_ = fresh_.kanaBefore;
            owing_ = fresh_.owingBefore;
            take(fresh_.text, preedit);
        } else if (!commit.isEmpty() && preedit.isEmpty()) {
            fresh_ = {commit, kana_, owing_, QString()};
            reported_.clear();
            take(commit, preedit);
            fresh_.reading = reported_;
            freshCommit_ = true;
            QMetaObject::invokeMethod(this, [this] { freshCommit_ = false; }, Qt::QueuedConnection);
        } else {
            freshCommit_ = false;
            take(commit, preedit);
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
        freshCommit_ = false;
        break;
    default:
        break;
    }
    return false;  // the control always gets the event too
}

// `kana_` is the reading of what the composition still holds: the pre-edit and, while
// `owing_` is set, text committed ahead of it whose own reading could not yet be told apart
// (a first segment committed while the rest was already converted).
void TCompoString::take(const QString& commit, const QString& preedit) {
    const QString preeditKana = PreeditReadingOf(preedit);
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
