#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <utility>

namespace dialogs {

namespace {
Handler& current() {
    static Handler h;
    return h;
}

struct Gathering {
    bool active = false;
    std::function<QString()> cause;
    QString tag;
    QString found;  // the cause once named
    QStringList messages;
};
Gathering& gathering() {
    static Gathering g;
    return g;
}

struct Holding {
    int depth = 0;
    QList<Request> kept;
};
Holding& holding() {
    static Holding h;
    return h;
}

int showNow(const Request& r) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (!current()) return 0;
    return current()(r);
}

void showKept() {
    // Taken whole first: a dialog shown may start a further hold of its own.
    const QList<Request> kept = std::exchange(holding().kept, {});
    for (const Request& r : kept) showNow(r);
}

int show(const Request& r) {
    Holding& h = holding();
    if (h.depth > 0 && r.button2.isEmpty()) {
        h.kept << r;
        return 6;
    }
    showKept();
    return showNow(r);
}

// The gathered notices as one, the cause after a blank line.
void showGathered() {
    Gathering& g = gathering();
    if (g.messages.isEmpty()) return;
    const QString text = g.messages.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + g.found;
    g.messages.clear();
    show(Request{QStringLiteral("確認"), text, QStringLiteral("確認"), QString(), 0, g.tag});
}
}  // namespace

Handler setHandler(Handler h) {
    Handler old = std::move(current());
    current() = std::move(h);
    return old;
}

int DIALOG_CALL(const QString& caption, const QString& message, const QString& button1, const QString& button2,
                int kind, const QString& callerTag) {
    // What was gathered comes before anything asked.
    showGathered();
    return show(Request{caption, message, button1, button2, kind, callerTag});
}

int notice(const QString& message, const QString& callerTag) {
    Gathering& g = gathering();
    if (g.active && g.found.isEmpty() && g.cause) g.found = g.cause();
    if (g.active && !g.found.isEmpty()) {
        // A notice with nothing to say adds nothing to the gathered one, nor does a caller's
        // notice that repeats, in the same words, the one said just before it.
        if (!message.isEmpty() && (g.messages.isEmpty() || g.messages.last() != message)) g.messages << message;
        return 6;
    }
    return DIALOG_CALL(QStringLiteral("確認"), message, QStringLiteral("確認"), QString(), 0, callerTag);
}

int noticeWithCause(const QString& message, const QString& cause, const QString& callerTag) {
    Gathering& g = gathering();
    if (g.active && g.found.isEmpty()) g.found = cause;
    if (g.active || cause.isEmpty()) return notice(message, callerTag);
    return notice(message + QStringLiteral("\r\n\r\n") + cause, callerTag);
}

void noticesWithCause(const QStringList& messages, const QString& cause, const QString& callerTag) {
    // Gathers them itself when no scope around it does; a scope around it names one cause only.
    const FaultScope scope(nullptr, callerTag);
    bool first = true;
    for (const QString& m : messages) {
        if (m.isEmpty()) continue;
        if (first)
            noticeWithCause(m, cause, callerTag);
        else
            notice(m, callerTag);
        first = false;
    }
}

FaultScope::FaultScope(std::function<QString()> cause, QString callerTag) {
    Gathering& g = gathering();
    if (g.active) return;
    outermost_ = true;
    g = Gathering{true, std::move(cause), std::move(callerTag), QString(), QStringList()};
}

FaultScope::~FaultScope() {
    if (!outermost_) return;
    showGathered();
    gathering() = Gathering();
}

HeldNotices::HeldNotices() { ++holding().depth; }

void HeldNotices::release() {
    if (!holding_) return;
    holding_ = false;
    if (--holding().depth == 0) showKept();
}

namespace {
std::function<QString()>& probe() {
    static std::function<QString()> p;
    return p;
}
}  // namespace

void setOpenWorkProbe(std::function<QString()> p) { probe() = std::move(p); }

QString openWork() { return probe() ? probe()() : QString(); }

bool ask(const QString& message, const QString& callerTag) {
    return DIALOG_CALL(QStringLiteral("確認"), message, QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)"), 0,
                       callerTag) == 6;
}

}  // namespace dialogs
