#pragma once
// Every message and question of the program goes through DIALOG_CALL. The real dialog
// window registers itself as the handler; tests install a scripted one.
#include <QString>
#include <QStringList>
#include <functional>

namespace dialogs {

struct Request {
    QString caption;
    QString message;
    QString button1;
    QString button2;  // empty: one button only
    int kind = 0;
    QString callerTag;  // window the dialog centres over; empty for the main window
};

using Handler = std::function<int(const Request&)>;

// Installs the handler that shows dialogs; returns the previous one.
Handler setHandler(Handler h);

// Pumps the message loop, then shows the dialog. 6 = first button or Y, 7 = second button
// or N, 0 = closed otherwise.
int DIALOG_CALL(const QString& caption, const QString& message, const QString& button1,
                const QString& button2, int kind = 0, const QString& callerTag = QString());

// A notice: caption "確認", one button "確認".
int notice(const QString& message, const QString& callerTag = QString());
// A notice of a failure whose cause, in plain words, lies outside the program (a full disk, a
// missing share, a read-only folder; empty when there is none): the cause follows the message
// after a blank line, or, inside a FaultScope, after the notices gathered with it.
int noticeWithCause(const QString& message, const QString& cause, const QString& callerTag = QString());
// The notices of one failure in their order (empty ones left out), with the cause after the
// last of them: one dialog when there is a cause, each as it comes when there is none.
void noticesWithCause(const QStringList& messages, const QString& cause, const QString& callerTag = QString());
// A question: caption "確認", buttons "はい(Y)" and "いいえ(N)"; true only for 6.
bool ask(const QString& message, const QString& callerTag = QString());

// Notices asked for while a read or a write is open on the database (a statement still handing
// out rows, a transaction not yet ended) wait until it ends: a message box on screen must never
// keep other installations sharing the file from committing. While a HeldNotices is held, the
// notices (one button) are kept in their order; they are shown when the outermost one is
// released or destroyed. A question cannot wait for its answer: what was kept before it is
// shown first, then the question.
class HeldNotices {
public:
    HeldNotices();
    ~HeldNotices() { release(); }
    HeldNotices(const HeldNotices&) = delete;
    HeldNotices& operator=(const HeldNotices&) = delete;
    void release();

private:
    bool holding_ = true;
};

// What is open on the program's database connections (statements handing out rows, open
// transactions) at the moment a dialog is shown, in words; empty when nothing is. The store
// installs the probe; tests check it whenever a dialog is shown.
void setOpenWorkProbe(std::function<QString()> probe);
QString openWork();

// The notices of one operation whose failure may have a cause outside the program (a full
// disk, a missing share, a read-only folder). `cause` names such a cause of a failure since
// the scope began, or is empty. From the first notice at which it names one, the notices are
// gathered and shown as one dialog, with the cause after them, when the scope ends (or before
// a question); a notice the same as the one gathered just before it is said once. Without such
// a cause every notice is shown as it comes. Scopes inside a scope add nothing.
class FaultScope {
public:
    explicit FaultScope(std::function<QString()> cause, QString callerTag = QString());
    ~FaultScope();
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

private:
    bool outermost_ = false;
};

}  // namespace dialogs
