/*
 * Runs the slip window's envelope button. A click warns when the honorific is missing, asks for
 * confirmation, then prints through FUUTOU3 or FUUTOU. A right-button mouse-up records the page
 * with the matching preview twin and opens the preview window. UseLong3 reads the layout choice
 * afresh from PRINT.ixi on every call, and the slip data is fetched from the window's callback at
 * that moment. PRN_CANCEL links twin and command: it is raised first and lowered only by a twin
 * whose printer dialog was confirmed.
 */
#include "print/receipt/envelope_commands.h"

#include "platform/dialogs.h"
#include "platform/keyfile.h"
#include "print/preview.h"
#include "print/receipt/envelope.h"

namespace envelope {

bool KeisyouMissing(const QString& KEISYOU) {
    return KEISYOU.isEmpty() || KEISYOU == QStringLiteral(" ") || KEISYOU == QStringLiteral("　");
}

bool UseLong3(const QString& settingsFolder) {
    return keyfile::INI_IN(settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[封筒長形３号]=")) ==
           QStringLiteral("1");
}

bool SpeedButton18Click(const EnvelopeWindow& w) {
    if (!w.slipData) return false;
    const SlipPrintData data = w.slipData();
    if (KeisyouMissing(data.KEISYOU))
        dialogs::DIALOG_CALL(QStringLiteral("確認"), QStringLiteral("敬称がありません。"), QStringLiteral("確認"),
                             QString(), 0);
    // 6 is the answer of the first button "はい(Y)"; any other answer, closing the box included,
    // prints nothing.
    if (dialogs::DIALOG_CALL(QStringLiteral("確認"), QStringLiteral("封筒に宛名を印字します。"),
                             QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)"), 0) != 6)
        return false;
    if (UseLong3(w.settingsFolder))
        FUUTOU3(data, w.PRN_CANCEL);
    else
        FUUTOU(data, w.PRN_CANCEL);
    return true;
}

bool SpeedButton18MouseUp(const EnvelopeWindow& w, Qt::MouseButton button) {
    bool localCancel = true;
    // Without a window flag the local one carries the result, so the twin's clearing is still seen
    // below.
    bool& PRN_CANCEL = w.PRN_CANCEL ? *w.PRN_CANCEL : localCancel;
    PRN_CANCEL = true;
    if (button != Qt::RightButton || !w.slipData || !w.PP1) return false;

    const SlipPrintData data = w.slipData();
    if (UseLong3(w.settingsFolder))
        FUUTOU3_PP(data, *w.PP1, &PRN_CANCEL);
    else
        FUUTOU_PP(data, *w.PP1, &PRN_CANCEL);
    if (PRN_CANCEL) return false;

    // FUUTOU_PREV tells the preview's print button to print an envelope; it is true exactly
    // while the preview window is open, also when the window ends with an error.
    struct PreviewFlag {
        bool* flag;
        explicit PreviewFlag(bool* f) : flag(f) {
            if (flag) *flag = true;
        }
        ~PreviewFlag() {
            if (flag) *flag = false;
        }
    } open(w.FUUTOU_PREV);
    if (w.showPreview)
        w.showPreview();
    else
        preview::ShowPreview(preview::ROOT, w.settingsFolder, /*writeTag=*/false);
    return true;
}

}  // namespace envelope
