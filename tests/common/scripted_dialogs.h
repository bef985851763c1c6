#pragma once
// Answers the program's dialogs in tests. Each expected dialog is queued with the text it
// must show (exact) and the answer to give; every dialog shown is recorded; a dialog that
// was not expected, or one whose text differs, fails the current test. So does a dialog shown
// while a statement of the program still hands out rows or a transaction is open: it would keep
// other installations from committing for as long as it waits.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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
    // Runs `check` at the moment each dialog is shown, before it is answered.
    ScriptedDialogs& whenShown(std::function<void(const dialogs::Request&)> check);
    // For a test whose own second connection, standing for another installation in this
    // process, holds the database while the program shows its dialogs.
    ScriptedDialogs& allowOpenWork();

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
    bool allowOpenWork_ = false;
    std::function<void(const dialogs::Request&)> whenShown_;
    int allowAnswer_ = 6;
    dialogs::Handler previous_;
};

}  // namespace testsupport
