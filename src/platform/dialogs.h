#pragma once
// Every message and question of the program goes through DIALOG_CALL. The real dialog
// window registers itself as the handler; tests install a scripted one.
#include <QString>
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
// A question: caption "確認", buttons "はい(Y)" and "いいえ(N)"; true only for 6.
bool ask(const QString& message, const QString& callerTag = QString());

}  // namespace dialogs
