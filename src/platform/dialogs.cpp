#include "platform/dialogs.h"

#include <QCoreApplication>

namespace dialogs {

namespace {
Handler& current() {
    static Handler h;
    return h;
}
}  // namespace

Handler setHandler(Handler h) {
    Handler old = std::move(current());
    current() = std::move(h);
    return old;
}

int DIALOG_CALL(const QString& caption, const QString& message, const QString& button1, const QString& button2,
                int kind, const QString& callerTag) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (!current()) return 0;
    return current()(Request{caption, message, button1, button2, kind, callerTag});
}

int notice(const QString& message, const QString& callerTag) {
    return DIALOG_CALL(QStringLiteral("確認"), message, QStringLiteral("確認"), QString(), 0, callerTag);
}

bool ask(const QString& message, const QString& callerTag) {
    return DIALOG_CALL(QStringLiteral("確認"), message, QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)"), 0,
                       callerTag) == 6;
}

}  // namespace dialogs
