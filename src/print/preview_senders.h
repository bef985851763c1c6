#pragma once
// The windows that send previews. A sender records its pages into its own page store, names
// itself in the hand-off file PREV_SENDER.ixi and opens the preview window; the preview window
// reads the tag back in each of its handlers and reaches the sender through this registry:
// the sender's page store and view fields (current page, zoom) and its printer routine, which
// the preview's print button runs anew.
//
// A window registers under its tag when it is created and unregisters when it goes; a tag
// without a registration is a window that does not exist, and the preview then leaves it alone.
#include <QString>
#include <functional>

class TPrintPreview;

struct PreviewSender {
    TPrintPreview* PP1 = nullptr;  // the sender's page store
    int* PREV_PAGE = nullptr;      // current page, 1-based
    double* PREV_ZOOM = nullptr;   // zoom factor
    // 印刷 in the preview: prints the document anew through the sender's printer routine.
    std::function<void()> print;
    // Main window only: true while an envelope preview is open; the page exports are off then,
    // whichever window sent the preview.
    std::function<bool()> FUUTOU_PREV;
};

namespace preview {

// Tags of the senders.
extern const QString ROOT, SEQ, MOTO, NYUKIN, SYUUKEI2, SYUUKEI;
// The hand-off file and its one key.
extern const QString kSenderFile;  // "PREV_SENDER.ixi"
extern const QString kSenderKey;   // "[]="

void registerSender(const QString& tag, const PreviewSender& s);
void unregisterSender(const QString& tag);
// The registration of a tag; nullptr when that window does not exist. The pointer stays valid
// until the next register or unregister.
const PreviewSender* sender(const QString& tag);

// Registers for the life of the object (windows and tests).
class SenderRegistration {
public:
    SenderRegistration(const QString& tag, const PreviewSender& s);
    ~SenderRegistration();
    SenderRegistration(const SenderRegistration&) = delete;
    SenderRegistration& operator=(const SenderRegistration&) = delete;

private:
    QString tag_;
};

// The tag as the preview handlers compare it: exactly SEQ, MOTO, NYUKIN, SYUUKEI2 or SYUUKEI,
// anything else (also empty) is ROOT.
QString NormalizeSenderTag(const QString& raw);
// The tag of the hand-off file in the settings folder, normalised; ROOT when the file is missing.
QString ReadSenderTag(const QString& settingsFolder);
// Rewrites the hand-off file whole: "[]=" and the tag (CP932, CR LF). false when it cannot.
bool WriteSenderTag(const QString& settingsFolder, const QString& tag);

// The receipt printed from a preview: "[領収証小]=" of PRINT.ixi equal to "1" chooses the small
// receipt. Afterwards the message loop is pumped and the cursor is the default again.
void PrintReceipt(const QString& settingsFolder, const std::function<void()>& PRINT_RYOSYUU,
                  const std::function<void()>& PRINT_RYOSYUU_S);

// What the main window hands over for its preview print (empty callbacks do nothing).
struct RootPrintRoutines {
    std::function<bool()> RYOSYUU_PREV;  // a receipt preview is open
    std::function<bool()> FUUTOU_PREV;   // an envelope preview is open
    std::function<void()> PRINT_RYOSYUU, PRINT_RYOSYUU_S;
    std::function<void()> FUUTOU, FUUTOU3;
    // The slip, chosen like the slip window's print command but without its offer of form No. 2.
    std::function<void()> printSlip;
};

// The main window's print in the preview: the receipt while a receipt preview is open, the
// envelope ("[封筒長形３号]=" = "1": the 長形3号 one) while an envelope preview is open, else the
// slip.
void RootPrint(const QString& settingsFolder, const RootPrintRoutines& r);

// Cursor back to the default: every override cursor and the print routines' hourglass gone.
void RestoreDefaultCursor();

}  // namespace preview
