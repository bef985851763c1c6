#pragma once
// The preview window TPREV and the page-view family every sender uses with it.
//
// The window owns no pages. Each handler reads the sender's tag from PREV_SENDER.ixi and works
// on that sender's page store, current page and zoom (preview_senders.h); the print button
// runs the sender's printer routine anew.
//
// A sender runs a preview like this:
//
//     PRN_CANCEL is set, the twin records into PP1 and clears it once the printer dialog is
//     confirmed; then "[]=" + tag is written, TPREV is shown modally and "[]=ROOT" written back:
//
//     preview::RunPreview(preview::SEQ, settingsFolder, PRN_CANCEL,
//                         [&] { PP_PRINT36_MEISAI_2(..., PP1, &PRN_CANCEL); });
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "print/page_export.h"
#include "print/preview_senders.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class PageImageWidget;
class TPrintPreview;

class TPREV : public QDialog {
    Q_OBJECT
public:
    // `settingsFolder`: the program's settings folder (the main window's CALL_MYDOC_PATH).
    // `senderTagOverride`: used instead of the hand-off file (only when that could not be
    // written).
    explicit TPREV(const QString& settingsFolder, QWidget* parent = nullptr,
                   const QString& senderTagOverride = QString());
    ~TPREV() override;

    // Step of the arrow keys and the wheel, pixels.
    static constexpr int kScrollStep = 55;
    static constexpr double kOpenZoom = 0.75;
    static constexpr double kZoomStep = 0.25;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 2.0;

    // --- controls ----------------------------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;   // 拡大
    QToolButton* SpeedButton2 = nullptr;   // 縮小
    QToolButton* SpeedButton3 = nullptr;   // WMF
    QToolButton* SpeedButton4 = nullptr;   // 閉じる
    QToolButton* SpeedButton5 = nullptr;   // JPEG
    QToolButton* SpeedButton6 = nullptr;   // 印刷
    QToolButton* SpeedButton7 = nullptr;   // 先頭
    QToolButton* SpeedButton8 = nullptr;   // 前頁
    QToolButton* SpeedButton9 = nullptr;   // 次頁
    QToolButton* SpeedButton10 = nullptr;  // 最後
    QToolButton* SpeedButton11 = nullptr;  // 添付
    QToolButton* SpeedButton25 = nullptr;  // WebSite
    QToolButton* pictureButton = nullptr;  // decoration beside the page display
    QLineEdit* PDIS = nullptr;             // "n / count"
    QScrollArea* ScrollBox1 = nullptr;
    PageImageWidget* Image2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels;  // the eight panels
    // The tool buttons in tool-bar order.
    QList<QToolButton*> toolButtons() const;

    bool FIRST_SHOW = true;
    QString CALL_MYDOC_PATH() const { return MYDOC_PATH; }

    // --- handlers ----------------------------------------------------------------------------
    void FormActivate();        // first activation: page 1 shown, counter, picture placed
    void SpeedButton1Click();   // 拡大
    void SpeedButton2Click();   // 縮小
    void SpeedButton3Click();   // WMF export
    void SpeedButton4Click();   // 閉じる
    void SpeedButton5Click();   // JPEG export
    void SpeedButton6Click();   // 印刷
    void SpeedButton7Click();   // 先頭
    void SpeedButton8Click();   // 前頁
    void SpeedButton9Click();   // 次頁
    void SpeedButton10Click();  // 最後
    void SpeedButton11Click();  // 添付
    void SpeedButton25Click();  // WebSite
    // Page Up/Down page, Up/Down scroll; true when the key was one of them.
    bool FormKeyDown(int key);
    // Mouse button released over the window or the picture: left 前頁, right 次頁.
    void FormMouseUp(Qt::MouseButton button);
    // Wheel: positive delta (away from the user) scrolls up, negative down.
    void FormMouseWheel(int delta);
    // 0 when the name may be used as an export name, else 1 after the notice.
    static int FNAME_CHECK(const QString& name);
    // Centres the picture where it is smaller than the scroll box.
    void PlacePicture();
    // "n / count" in PDIS and "ページ = n / count" in the status bar.
    void ShowPageCounter();

    // The tag the handlers work with now.
    QString SenderTag() const;

    // --- replaceable services (tests answer them) ---------------------------------------------
    // Asks for the export name; false when the user cancels. `name` holds the proposal.
    static std::function<bool(QWidget* parent, QString& name)> inputExportName;
    // Files chosen for 添付 (several, starting in the export folder); empty when cancelled.
    static std::function<QStringList(QWidget* parent, const QString& folder)> chooseAttachments;
    // Opens a new mail with the files attached; false when no mail program could be started.
    static std::function<bool(const QStringList& files)> composeMail;
    // Opens a web page or folder.
    static std::function<bool(const QUrl&)> openUrl;
    // The maker's website: a constant of the program.
    static const QString webSite;

protected:
    // The window's key preview: keys, wheel turns and mouse releases of its controls.
    bool previewEvent(QWidget* control, QEvent* event);
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildUi();
    // Paging: sets the page, scrolls to the top, shows the page and the counter.
    void goToPage(int page);
    void exportPages(pageexport::Format format);
    void scrollBy(int dy);

    QObject* preview_ = nullptr;  // the key preview, ended before the window goes
    QString MYDOC_PATH;
    QString tagOverride_;
    QString lastExportName_;
};

namespace preview {

// The preview window that is open (the program-wide reference PREV); nullptr when none.
TPREV* PREV();

// The page-view family over a sender's page store. Display puts page PREV_PAGE at PREV_ZOOM
// into the open preview window's picture (empty when the store has fewer pages).
void Display(const TPrintPreview& PP1, int PREV_PAGE, double PREV_ZOOM);
void Display(const PreviewSender& s);
// Every page written as "MetaFile/<name>-<n>.WMF" (Display2) or ".jpg" (Display3); each page is
// shown while it is written and the current page again afterwards. A name that FNAME_CHECK
// refuses is refused with its notice and nothing is written. On a file that cannot be written
// the export stops with a notice; the files written so far stay. false then.
bool Display2(const PreviewSender& s, const QString& name, const QString& settingsFolder);
bool Display3(const PreviewSender& s, const QString& name, const QString& settingsFolder);

// How the preview window is run; the default shows it modally (exec). Tests replace it to
// drive the open window. Returns the previous runner.
using ModalRunner = std::function<void(TPREV&)>;
ModalRunner setModalRunner(ModalRunner runner);

// Shows the preview of the sender `tag`: "[]=" + tag written into PREV_SENDER.ixi, a new TPREV
// shown maximised and modally, released, and "[]=ROOT" written back. With writeTag false (the
// main window's receipt and envelope previews) the hand-off file is not touched.
void ShowPreview(const QString& tag, const QString& settingsFolder, bool writeTag = true);

// The whole preview command of a sender: PRN_CANCEL := true, the twin records the pages (and
// clears PRN_CANCEL once its printer dialog is confirmed), then ShowPreview when PRN_CANCEL is
// clear. true when the preview window was shown.
bool RunPreview(const QString& tag, const QString& settingsFolder, bool& PRN_CANCEL,
                const std::function<void()>& twin, bool writeTag = true);

}  // namespace preview
