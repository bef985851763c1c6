#pragma once
// The slip window's envelope button "封筒": a click prints the addressee on an envelope, a
// right click previews it. "[封筒長形３号]=" of PRINT.ixi equal to "1" chooses the 長形3号
// layout, anything else the standard envelope.
#include <QString>
#include <Qt>
#include <functional>

#include "print/slip_print_data.h"

class TPrintPreview;

namespace envelope {

// What the envelope commands use of the slip window.
struct EnvelopeWindow {
    QString settingsFolder;
    // The slip header as the window shows it now, PRINT.ixi loaded.
    std::function<SlipPrintData()> slipData;
    // The window's page store and flags.
    TPrintPreview* PP1 = nullptr;
    bool* PRN_CANCEL = nullptr;
    bool* FUUTOU_PREV = nullptr;
    // Shows the preview window on PP1. Empty: the preview window with the sender ROOT, the
    // hand-off file left as it is.
    std::function<void()> showPreview;
};

// The honorific counts as missing when it is empty or one single blank (half or full width).
bool KeisyouMissing(const QString& KEISYOU);
// "[封筒長形３号]=" of PRINT.ixi in the settings folder is "1".
bool UseLong3(const QString& settingsFolder);

// Click: the notice "敬称がありません。" when the honorific is missing, the question
// "封筒に宛名を印字します。", then FUUTOU3 or FUUTOU. true when the envelope routine ran.
bool SpeedButton18Click(const EnvelopeWindow& w);

// Mouse up: PRN_CANCEL := true for every button; for the right button FUUTOU3_PP or FUUTOU_PP
// records the page and, when its printer dialog was confirmed, the preview window opens with
// FUUTOU_PREV held true while it is open. true when the preview window was shown.
bool SpeedButton18MouseUp(const EnvelopeWindow& w, Qt::MouseButton button);

}  // namespace envelope
