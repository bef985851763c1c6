#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedDialogs::ScriptedDialogs() {
    previous_ = dialogs::setHandler([this](const dialogs::Request& r) { return answer(r); });
}

ScriptedDialogs::~ScriptedDialogs() {
    dialogs::setHandler(std::move(previous_));
    if (!queue_.isEmpty()) {
        ADD_FAILURE() << "expected dialog not shown: " << queue_.front().message.toStdString();
    }
}

ScriptedDialogs& ScriptedDialogs::expect(const QString& message, int answer) {
    queue_.append({false, message, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectAny(int answer) {
    queue_.append({true, QString(), answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::allowAll(int answer) {
    allowAll_ = true;
    allowAnswer_ = answer;
    return *this;
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const auto& r : shown_) out << r.message;
    return out;
}

int ScriptedDialogs::answer(const dialogs::Request& r) {
    shown_.append(r);
    if (queue_.isEmpty()) {
        if (allowAll_) return allowAnswer_;
        ADD_FAILURE() << "unexpected dialog: " << r.message.toStdString();
        return 0;
    }
    Step s = queue_.takeFirst();
    if (!s.any) {
        EXPECT_EQ(r.message.toStdString(), s.message.toStdString()) << "dialog text differs";
    }
    return s.answer;
}

void ScriptedDialogs::installStrictDefault() {
    dialogs::setHandler([](const dialogs::Request& r) {
        ADD_FAILURE() << "unexpected dialog (no script): " << r.message.toStdString();
        return 0;
    });
}

}  // namespace testsupport
