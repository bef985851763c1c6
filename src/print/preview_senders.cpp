/*
 * Keeps a process-wide registry from sender tag to PreviewSender, reads and writes the tag in the
 * hand-off file, and routes the main window's preview print. Any tag outside the five sender
 * constants becomes ROOT. RootPrint checks the open receipt preview first, then the envelope
 * preview, and falls back to the slip.
 */
#include "print/preview_senders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>

#include "platform/keyfile.h"
#include "platform/printer_access.h"

namespace preview {

const QString ROOT = QStringLiteral("ROOT");
const QString SEQ = QStringLiteral("SEQ");
const QString MOTO = QStringLiteral("MOTO");
const QString NYUKIN = QStringLiteral("NYUKIN");
const QString SYUUKEI2 = QStringLiteral("SYUUKEI2");
const QString SYUUKEI = QStringLiteral("SYUUKEI");
const QString kSenderFile = QStringLiteral("PREV_SENDER.ixi");
const QString kSenderKey = QStringLiteral("[]=");

namespace {
// The registry is a function-local static, so it is built on first use, whichever translation unit
// registers first.
QHash<QString, PreviewSender>& table() {
    static QHash<QString, PreviewSender> t;
    return t;
}
}  // namespace

// A second registration under the same tag replaces the first, and any pointer from sender() may
// then be stale.
void registerSender(const QString& tag, const PreviewSender& s) { table().insert(tag, s); }

void unregisterSender(const QString& tag) { table().remove(tag); }

const PreviewSender* sender(const QString& tag) {
    auto it = table().constFind(tag);
    // The pointer points into the hash, which insert and remove may reorganise; hence the header's
    // validity rule.
    return it == table().constEnd() ? nullptr : &it.value();
}

SenderRegistration::SenderRegistration(const QString& tag, const PreviewSender& s) : tag_(tag) {
    registerSender(tag, s);
}

// Removal goes by tag alone, so destroying an older registration also removes a newer one under
// the same tag.
SenderRegistration::~SenderRegistration() { unregisterSender(tag_); }

QString NormalizeSenderTag(const QString& raw) {
    // The comparison is exact and case-sensitive ("seq" gives ROOT), and the shared constant is
    // returned rather than the input.
    for (const QString* t : {&SEQ, &MOTO, &NYUKIN, &SYUUKEI2, &SYUUKEI})
        if (raw == *t) return *t;
    return ROOT;
}

QString ReadSenderTag(const QString& settingsFolder) {
    return NormalizeSenderTag(keyfile::INI_IN(settingsFolder, kSenderFile, kSenderKey));
}

bool WriteSenderTag(const QString& settingsFolder, const QString& tag) {
    return keyfile::write(settingsFolder, kSenderFile, {{kSenderKey, tag}});
}

void RestoreDefaultCursor() {
    printer::RestoreCursor();
    // Runs only under a QGuiApplication; each restoreOverrideCursor pops one level, so it loops
    // until the stack is empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

namespace {
void pumpAndRestore() {
    // Pending events are handled before the cursor reset, and only when an application object
    // exists.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    RestoreDefaultCursor();
}
}  // namespace

void PrintReceipt(const QString& settingsFolder, const std::function<void()>& PRINT_RYOSYUU,
                  const std::function<void()>& PRINT_RYOSYUU_S) {
    // Only the exact value "1" picks the small receipt; a missing key or any other value gives the
    // normal one.
    const bool small =
        keyfile::INI_IN(settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[領収証小]=")) ==
        QStringLiteral("1");
    const std::function<void()>& routine = small ? PRINT_RYOSYUU_S : PRINT_RYOSYUU;
    // An empty routine is skipped, but the pump and cursor reset still run.
    if (routine) routine();
    pumpAndRestore();
}

void RootPrint(const QString& settingsFolder, const RootPrintRoutines& r) {
    // When both previews report open, the receipt wins.
    if (r.RYOSYUU_PREV && r.RYOSYUU_PREV()) {
        PrintReceipt(settingsFolder, r.PRINT_RYOSYUU, r.PRINT_RYOSYUU_S);
        return;
    }
    if (r.FUUTOU_PREV && r.FUUTOU_PREV()) {
        const bool long3 =
            keyfile::INI_IN(settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[封筒長形３号]=")) ==
            QStringLiteral("1");
        const std::function<void()>& routine = long3 ? r.FUUTOU3 : r.FUUTOU;
        if (routine) routine();
        pumpAndRestore();
        return;
    }
    // Unlike the receipt and envelope paths, the slip path neither pumps events nor resets the
    // cursor.
    if (r.printSlip) r.printSlip();
}

}  // namespace preview
