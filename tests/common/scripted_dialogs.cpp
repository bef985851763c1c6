/*
 * Scripts the program's dialogs for one test. Construction swaps in a handler that sends every
 * request to answer(), and destruction puts back the handler it replaced. answer() records each
 * request and, unless allowOpenWork() was called, checks that no database work is open. It then
 * runs the whenShown check and takes the next queued step, comparing the text unless the step
 * accepts any. With an empty queue it gives allowAll's answer or fails the test.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedDialogs::ScriptedDialogs() {
    previous_ = dialogs::setHandler([this](const dialogs::Request& r) { return answer(r); });
}

ScriptedDialogs::~ScriptedDialogs() {
    // The previous handler goes back before the check, so this object answers no dialog during or
    // after the report.
    dialogs::setHandler(std::move(previous_));
    if (!queue_.isEmpty()) {
        // Only the first unshown step is named; any further ones stay counted by pending().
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

ScriptedDialogs& ScriptedDialogs::whenShown(std::function<void(const dialogs::Request&)> check) {
    whenShown_ = std::move(check);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::allowOpenWork() {
    allowOpenWork_ = true;
    return *this;
}

namespace {
void expectNothingOpen(const dialogs::Request& r) {
    const QString open = dialogs::openWork();
    if (!open.isEmpty())
        ADD_FAILURE() << "dialog shown with the database held: " << r.message.toStdString() << "\n"
                      << open.toStdString();
}
}  // namespace

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const auto& r : shown_) out << r.message;
    return out;
}

int ScriptedDialogs::answer(const dialogs::Request& r) {
    shown_.append(r);
    if (!allowOpenWork_) expectNothingOpen(r);
    if (whenShown_) whenShown_(r);
    if (queue_.isEmpty()) {
        if (allowAll_) return allowAnswer_;
        ADD_FAILURE() << "unexpected dialog: " << r.message.toStdString();
        // An unexpected dialog is answered with 0 so the program under test can go on after the
        // failure.
        return 0;
    }
    Step s = queue_.takeFirst();
    if (!s.any) {
        // A differing text fails the test but still uses up the step and gives its answer, so
        // later steps stay in order.
        EXPECT_EQ(r.message.toStdString(), s.message.toStdString()) << "dialog text differs";
    }
    return s.answer;
}

void ScriptedDialogs::installStrictDefault() {
    dialogs::setHandler([](const dialogs::Request& r) {
        expectNothingOpen(r);
        ADD_FAILURE() << "unexpected dialog (no script): " << r.message.toStdString();
        return 0;
    });
}

}  // namespace testsupport
