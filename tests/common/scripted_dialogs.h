#pragma once
// Answers the program's dialogs in tests. Each expected dialog is queued with the text it
// must show (exact) and the answer to give; every dialog shown is recorded; a dialog that
// was not expected, or one whose text differs, fails the current test.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/dialogs.h"

namespace testsupport {

class ScriptedDialogs {
public:
    ScriptedDialogs();   // installs itself as the dialog handler
    ~ScriptedDialogs();  // restores the strict default and fails on unanswered expectations

    // Expect a dialog with exactly this message; answer with `answer` (6, 7 or 0).
    ScriptedDialogs& expect(const QString& message, int answer = 6);
    // Expect any dialog (message recorded only).
    ScriptedDialogs& expectAny(int answer = 6);
    // Answer every further dialog with `answer` without checking it.
    ScriptedDialogs& allowAll(int answer = 6);

    const QList<dialogs::Request>& shown() const { return shown_; }
    QStringList messages() const;
    int pending() const { return int(queue_.size()); }

    static void installStrictDefault();

private:
    struct Step {
        bool any;
        QString message;
        int answer;
    };
    int answer(const dialogs::Request& r);
    QList<Step> queue_;
    QList<dialogs::Request> shown_;
    bool allowAll_ = false;
    int allowAnswer_ = 6;
    dialogs::Handler previous_;
};

}  // namespace testsupport
