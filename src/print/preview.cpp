/*
 * Runs the modal print preview, a dialog that shows one recorded page at a time through
 * PageImageWidget. From it the user can page, zoom, print, write mail files and start a mail
 * program. The dialog keeps no page or zoom of its own. Every handler looks up the sender
 * registered for the current sender tag, reads or writes its page store, PREV_PAGE and PREV_ZOOM,
 * and asks preview::Display to redraw. The free functions find the open dialog by its registered
 * tag. ShowPreview writes the sender tag, runs the dialog through a replaceable modal runner and
 * then writes back the root tag.
 */
#include "print/preview.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <optional>

#include "controls/status_panels.h"
#include "platform/dialogs.h"
#include "platform/page_store.h"
#include "platform/windows.h"
#include "print/page_view_widget.h"

namespace {

const QString kTag = QStringLiteral("PREV");

// The sender is returned as a copy. Its fields are pointers into the sender's own state, so writes
// through them still reach the sender.
std::optional<PreviewSender> senderOf(const QString& tag) {
    const PreviewSender* s = preview::sender(tag);
    if (!s) return std::nullopt;
    return *s;
}

// A sender whose fields are all there; the handlers touch nothing else.
bool usable(const std::optional<PreviewSender>& s) { return s && s->PP1 && s->PREV_PAGE && s->PREV_ZOOM; }

}  // namespace

// Fills name only when the dialog is confirmed, and returns whether it was. Cancelling leaves the
// previous name untouched. The current name is the dialog's default text.
std::function<bool(QWidget*, QString&)> TPREV::inputExportName = [](QWidget* parent, QString& name) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QStringLiteral("ファイル名"),
                                               QStringLiteral("出力するファイル名を入力してください。"),
                                               QLineEdit::Normal, name, &ok);
    if (ok) name = text;
    return ok;
};

// Opens in the export folder with the mail file types as the first filter. An empty list means
// nothing was chosen.
std::function<QStringList(QWidget*, const QString&)> TPREV::chooseAttachments = [](QWidget* parent,
                                                                                   const QString& folder) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("添付するファイル"), folder,
                                         QStringLiteral("メール用ファイル (*.WMF *.wmf *.jpg *.JPG);;すべてのファイル (*)"));
};

// Passes every chosen file to xdg-email as an --attach argument. Returns false when xdg-email is
// not on the path or cannot be started, which sends SpeedButton11Click on to its notice.
std::function<bool(const QStringList&)> TPREV::composeMail = [](const QStringList& files) {
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (mailer.isEmpty()) return false;
    QStringList args;
    for (const QString& f : files) args << QStringLiteral("--attach") << f;
    return QProcess::startDetached(mailer, args);
};

// Used both for the export folder and for the web site.
std::function<bool(const QUrl&)> TPREV::openUrl = [](const QUrl& u) { return QDesktopServices::openUrl(u); };

const QString TPREV::webSite = QStringLiteral("https://www.example.com/zepharo/");

// FIRST_SHOW lets the first show or activation run FormActivate once. A usable sender starts at
// page 1 and the opening zoom on every new window. Status panel 1 gets today's date as yyyy/MM/dd
// followed by the system locale's weekday name in brackets.
TPREV::TPREV(const QString& settingsFolder, QWidget* parent, const QString& senderTagOverride)
    : QDialog(parent), tagOverride_(senderTagOverride) {
    // Creation.
    FIRST_SHOW = true;
    MYDOC_PATH = settingsFolder;
    buildUi();
    windows::registerWindow(kTag, this);

    if (auto s = senderOf(SenderTag()); usable(s)) {
        *s->PREV_PAGE = 1;
        *s->PREV_ZOOM = kOpenZoom;
    }
    const QDate today = QDate::currentDate();
    statusPanels[1]->setText(today.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" (") +
                             QLocale::system().dayName(today.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(')'));
    statusPanels[2]->clear();
    // The export folder exists from the start, so the attachment dialog can open in it.
    pageexport::EnsureExportFolder(MYDOC_PATH);

    // Every key of the window passes here first, whichever control has the focus.
    preview_ = windows::previewEvents(this, {QEvent::KeyPress, QEvent::Wheel, QEvent::MouseButtonRelease},
                                      [this](QWidget* w, QEvent* e) { return previewEvent(w, e); });
}

// The event hook is deleted first; after that, preview::PREV no longer finds the dialog.
TPREV::~TPREV() {
    delete preview_;
    windows::unregisterWindow(kTag, this);
}

void TPREV::buildUi() {
    setObjectName(QStringLiteral("PREV"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Only a window manager maximises a window: without one the window takes the work area
    // itself, so that it fills the screen either way.
    setGeometry(windows::workAreaOf(parentWidget() ? parentWidget() : this));
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(ToolBar1);

    QStyle* st = style();
    auto icon = [st](const char* theme, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(theme), st->standardIcon(fallback));
    };
    // Each button takes no focus and, when clicked, calls its handler through a member pointer.
    auto button = [&](const char* name, const QString& caption, const QString& hint, const QIcon& ic,
                      void (TPREV::*handler)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(ic);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    SpeedButton4 = button("SpeedButton4", QStringLiteral("閉じる"), QStringLiteral("プレビューを終了します。"),
                          icon("window-close", QStyle::SP_DialogCloseButton), &TPREV::SpeedButton4Click);
    SpeedButton6 = button("SpeedButton6", QStringLiteral("印刷"), QStringLiteral("表示している見積書を印刷します。"),
                          icon("document-print", QStyle::SP_FileIcon), &TPREV::SpeedButton6Click);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("先頭"), QStringLiteral("先頭ページを表示します。"),
                          icon("go-first", QStyle::SP_MediaSkipBackward), &TPREV::SpeedButton7Click);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("前頁"),
                          QStringLiteral("前のページを表示します。（マウス左クリック）"),
                          icon("go-previous", QStyle::SP_ArrowLeft), &TPREV::SpeedButton8Click);
    SpeedButton9 = button("SpeedButton9", QStringLiteral("次頁"),
                          QStringLiteral("次のページを表示します。（マウス右クリック）"),
                          icon("go-next", QStyle::SP_ArrowRight), &TPREV::SpeedButton9Click);
    SpeedButton10 = button("SpeedButton10", QStringLiteral("最後"), QStringLiteral("最終ページを表示します。"),
                           icon("go-last", QStyle::SP_MediaSkipForward), &TPREV::SpeedButton10Click);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("WMF"), QString(),
                          icon("document-save", QStyle::SP_DialogSaveButton), &TPREV::SpeedButton3Click);
    SpeedButton5 = button("SpeedButton5", QStringLiteral("JPEG"), QString(),
                          icon("image-x-generic", QStyle::SP_DialogSaveButton), &TPREV::SpeedButton5Click);
    SpeedButton11 = button("SpeedButton11", QStringLiteral("添付"), QString(),
                           icon("mail-attachment", QStyle::SP_FileLinkIcon), &TPREV::SpeedButton11Click);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("拡大"), QString(),
                          icon("zoom-in", QStyle::SP_ArrowUp), &TPREV::SpeedButton1Click);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("縮小"), QString(),
                          icon("zoom-out", QStyle::SP_ArrowDown), &TPREV::SpeedButton2Click);
    SpeedButton25 = button("SpeedButton25", QStringLiteral("WebSite"), QString(),
                           icon("internet-web-browser", QStyle::SP_DriveNetIcon), &TPREV::SpeedButton25Click);

    // Shows the page counter: read-only, unfocusable, in 48-pixel navy text.
    PDIS = new QLineEdit(ToolBar1);
    PDIS->setObjectName(QStringLiteral("PDIS"));
    PDIS->setReadOnly(true);
    PDIS->setAlignment(Qt::AlignCenter);
    PDIS->setFocusPolicy(Qt::NoFocus);
    QFont f = PDIS->font();
    f.setPixelSize(48);
    PDIS->setFont(f);
    QPalette pal = PDIS->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 128));
    PDIS->setPalette(pal);
    PDIS->setFixedWidth(260);
    ToolBar1->addWidget(PDIS);

    pictureButton = new QToolButton(ToolBar1);
    pictureButton->setObjectName(QStringLiteral("pictureButton"));
    pictureButton->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    pictureButton->setAutoRaise(true);
    pictureButton->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(pictureButton);

    // Not resizable, so the picture keeps its own size and scrolls. It sits centred on a white
    // ground.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    QPalette white = ScrollBox1->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(white);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    layout->addWidget(ScrollBox1, 1);

    Image2 = new PageImageWidget;
    Image2->setObjectName(QStringLiteral("Image2"));
    // The split cursor hints that clicks turn pages: left goes back, right goes forward.
    Image2->setCursor(Qt::SplitHCursor);
    Image2->setToolTip(QStringLiteral("左クリック←前頁　｜　右クリック→次頁"));
    ScrollBox1->setWidget(Image2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const Qt::Alignment centred = Qt::AlignCenter;
    // Eight panels: panel 1 holds the date and panel 2 the page counter. Only the last is
    // left-aligned.
    statusPanels = addStatusPanels(StatusBar1, {30, 150, 170, 170, 250, 170, 170, 50},
                                   {centred, centred, centred, centred, centred, centred, centred,
                                    Qt::AlignLeft | Qt::AlignVCenter});
    layout->addWidget(StatusBar1);
}

// The buttons in toolbar order.
QList<QToolButton*> TPREV::toolButtons() const {
    return {SpeedButton4, SpeedButton6, SpeedButton7,  SpeedButton8, SpeedButton9, SpeedButton10,
            SpeedButton3, SpeedButton5, SpeedButton11, SpeedButton1, SpeedButton2, SpeedButton25};
}

// A non-empty override takes precedence over the tag read from the settings folder. ShowPreview
// gives one when the tag could not be written there.
QString TPREV::SenderTag() const {
    if (!tagOverride_.isEmpty()) return preview::NormalizeSenderTag(tagOverride_);
    return preview::ReadSenderTag(MYDOC_PATH);
}

// Both the first show and the first activation lead to FormActivate. Whichever comes first does
// the work, and FIRST_SHOW stops the other.
void TPREV::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (FIRST_SHOW) FormActivate();
}

bool TPREV::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && FIRST_SHOW) FormActivate();
    return QDialog::event(e);
}

// FIRST_SHOW is cleared before anything else, so a nested show or activation does nothing. The
// cursor is restored whether or not a sender was found.
void TPREV::FormActivate() {
    if (!FIRST_SHOW) return;
    FIRST_SHOW = false;
    const auto s = senderOf(SenderTag());
    if (usable(s)) {
        preview::Display(*s);
        PlacePicture();
        ShowPageCounter();
    }
    preview::RestoreDefaultCursor();
}

void TPREV::PlacePicture() {
    // The scroll box centres a picture smaller than itself (left = (box − picture) / 2, cut
    // toward zero) and puts a larger one at its edge, also when the window is resized later.
    ScrollBox1->setAlignment(Qt::AlignCenter);
}

// The counter reads current page / page count, for example 2 / 5, in both the toolbar box and
// status panel 2.
void TPREV::ShowPageCounter() {
    const auto s = senderOf(SenderTag());
    if (!usable(s)) return;
    const QString counter = QString::number(*s->PREV_PAGE) + QStringLiteral(" / ") + QString::number(s->PP1->PageCount());
    PDIS->setText(counter);
    statusPanels[2]->setText(QStringLiteral("ページ = ") + counter);
}

// Writes the page to the sender, returns the view to its top, redraws and updates the counter. The
// callers check the bounds.
void TPREV::goToPage(int page) {
    const auto s = senderOf(SenderTag());
    if (!usable(s)) return;
    *s->PREV_PAGE = page;
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    if (v->value() != 0) v->setValue(0);
    preview::Display(*s);
    ShowPageCounter();
}

// These four handlers leave the page alone at the ends: first and previous do nothing on page 1,
// next and last do nothing on the last page.
void TPREV::SpeedButton7Click() {
    const auto s = senderOf(SenderTag());
    if (usable(s) && *s->PREV_PAGE != 1) goToPage(1);
}

void TPREV::SpeedButton8Click() {
    const auto s = senderOf(SenderTag());
    if (usable(s) && *s->PREV_PAGE != 1) goToPage(*s->PREV_PAGE - 1);
}

void TPREV::SpeedButton9Click() {
    const auto s = senderOf(SenderTag());
    if (usable(s) && *s->PREV_PAGE < s->PP1->PageCount()) goToPage(*s->PREV_PAGE + 1);
}

void TPREV::SpeedButton10Click() {
    const auto s = senderOf(SenderTag());
    if (usable(s) && *s->PREV_PAGE < s->PP1->PageCount()) goToPage(s->PP1->PageCount());
}

// Zoom in steps by kZoomStep only while the zoom is below kMaxZoom, and zoom out only while it is
// above kMinZoom. The counter is not updated because the page stays the same.
void TPREV::SpeedButton1Click() {
    const auto s = senderOf(SenderTag());
    if (!usable(s) || *s->PREV_ZOOM >= kMaxZoom) return;
    *s->PREV_ZOOM += kZoomStep;
    preview::Display(*s);
    PlacePicture();
}

void TPREV::SpeedButton2Click() {
    const auto s = senderOf(SenderTag());
    if (!usable(s) || *s->PREV_ZOOM <= kMinZoom) return;
    *s->PREV_ZOOM -= kZoomStep;
    preview::Display(*s);
    PlacePicture();
}

void TPREV::SpeedButton4Click() { accept(); }

// Printing needs only a sender with a print function, not a usable one.
void TPREV::SpeedButton6Click() {
    const auto s = senderOf(SenderTag());
    if (!s || !s->print) return;
    try {
        s->print();
    } catch (const std::exception& e) {
        // A failed print ends that print only; the preview stays open.
        preview::RestoreDefaultCursor();
        QString msg = QString::fromUtf8(e.what());
        // An exception without text gets a general message.
        if (msg.isEmpty()) msg = QStringLiteral("印刷できませんでした。");
        dialogs::notice(msg, kTag);
    }
}

// Refusal notices carry this window's dialog tag.
int TPREV::FNAME_CHECK(const QString& name) { return pageexport::FNAME_CHECK(name, kTag); }

void TPREV::SpeedButton3Click() { exportPages(pageexport::Format::Wmf); }
void TPREV::SpeedButton5Click() { exportPages(pageexport::Format::Jpeg); }

void TPREV::exportPages(pageexport::Format format) {
    // The main window's envelope preview offers no mail files.
    if (const auto root = senderOf(preview::ROOT); root && root->FUUTOU_PREV && root->FUUTOU_PREV()) return;
    const auto s = senderOf(SenderTag());
    if (!usable(s)) return;
    const QString question = format == pageexport::Format::Wmf ? QStringLiteral("メール用のメタファイルを出力します。")
                                                               : QStringLiteral("メール用のＪＰＧファイルを出力します。");
    // The user confirms first. Then the name dialog repeats until a name passes the check or the
    // dialog is cancelled. It is prefilled with the last name accepted in this window.
    if (!dialogs::ask(question, kTag)) return;
    QString name = lastExportName_;
    for (;;) {
        if (!inputExportName || !inputExportName(this, name)) return;
        if (FNAME_CHECK(name) == 0) break;
    }
    // The name is remembered before writing, so the next export offers it even when writing fails.
    lastExportName_ = name;
    // Display2 and Display3 check the name again and report write failures themselves.
    if (format == pageexport::Format::Wmf)
        preview::Display2(*s, name, MYDOC_PATH);
    else
        preview::Display3(*s, name, MYDOC_PATH);
}

// The folder is created first so the file dialog opens in an existing folder. With no files
// chosen, nothing happens. When the mail program cannot start, the notice names the folder and the
// folder is opened instead.
void TPREV::SpeedButton11Click() {
    pageexport::EnsureExportFolder(MYDOC_PATH);
    const QString folder = pageexport::ExportFolder(MYDOC_PATH);
    const QStringList files = chooseAttachments ? chooseAttachments(this, folder) : QStringList();
    if (files.isEmpty()) return;
    if (composeMail && composeMail(files)) return;
    dialogs::notice(QStringLiteral("メールソフトを起動できませんでした。\r\n\r\n出力したファイルは次のフォルダにあります。\r\n") +
                        QDir::toNativeSeparators(folder),
                    kTag);
    if (openUrl) openUrl(QUrl::fromLocalFile(folder));
}

void TPREV::SpeedButton25Click() {
    // Opens only after confirmation, through openUrl.
    if (dialogs::ask(QStringLiteral("ホームページを開きます。"), kTag) && openUrl) openUrl(QUrl(webSite));
}

void TPREV::scrollBy(int dy) {
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    v->setValue(v->value() + dy);  // the scroll bar keeps the value within its range
}

// True means the key is consumed. Page Up and Page Down turn pages like the buttons, and Up and
// Down scroll by kScrollStep; any other key goes on.
bool TPREV::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_PageUp:
        SpeedButton8Click();
        return true;
    case Qt::Key_PageDown:
        SpeedButton9Click();
        return true;
    case Qt::Key_Up:
        scrollBy(-kScrollStep);
        return true;
    case Qt::Key_Down:
        scrollBy(kScrollStep);
        return true;
    default:
        return false;
    }
}

// Left goes back a page and right goes forward; other buttons do nothing.
void TPREV::FormMouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        SpeedButton8Click();
    else if (button == Qt::RightButton)
        SpeedButton9Click();
}

void TPREV::FormMouseWheel(int delta) {
    // A positive delta scrolls up, and only when the view is not already at the top. A negative
    // delta scrolls down, and the scroll bar stops at its end.
    if (delta > 0) {
        if (ScrollBox1->verticalScrollBar()->value() > 0) scrollBy(-kScrollStep);
    } else if (delta < 0) {
        scrollBy(kScrollStep);
    }
}

bool TPREV::previewEvent(QWidget* w, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt combinations pass on untouched.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
        if (FormKeyDown(k->key())) return true;
        break;
    }
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) FormMouseWheel(delta);
        // Every wheel event is consumed, even one with no vertical delta, so the scroll area never
        // scrolls on its own.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Only releases on the picture, the dialog or the scroll viewport turn pages. A release on
        // a toolbar button or a scroll bar is passed on and works as usual.
        if (w == Image2 || w == this || w == ScrollBox1->viewport()) {
            FormMouseUp(static_cast<QMouseEvent*>(event)->button());
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

namespace preview {

// Null when no preview window is registered.
TPREV* PREV() { return qobject_cast<TPREV*>(windows::byTag(kTag)); }

void Display(const TPrintPreview& PP1, int PREV_PAGE, double PREV_ZOOM) {
    TPREV* w = PREV();
    if (!w) return;
    // The picture is emptied first. So while printing, or for a page outside 1 .. PageCount, the
    // window stays blank instead of showing the previous page.
    w->Image2->clearPicture();
    if (PP1.Printing() || PREV_PAGE < 1 || PP1.PageCount() < PREV_PAGE) return;
    w->Image2->setPicture(MAKE_PAGE_VIEW(PP1.GetPage(PREV_PAGE - 1), PREV_ZOOM));
}

void Display(const PreviewSender& s) {
    // Does nothing when any of the three pointers is null.
    if (s.PP1 && s.PREV_PAGE && s.PREV_ZOOM) Display(*s.PP1, *s.PREV_PAGE, *s.PREV_ZOOM);
}

namespace {

bool exportAll(const PreviewSender& s, const QString& name, const QString& settingsFolder, pageexport::Format f) {
    // Every way into the export checks the name, not only the preview's own buttons.
    if (pageexport::FNAME_CHECK(name, kTag) != 0) return false;
    if (!s.PP1 || !s.PREV_PAGE) return false;
    TPREV* w = PREV();
    // During the export, the window shows each WMF page as it is written and is cleared for JPEG.
    // Without an open preview, w is null and the pages are written with nothing shown.
    auto onPage = [w, f](const PageView& image) {
        if (!w) return;
        if (f == pageexport::Format::Wmf)
            w->Image2->setPicture(image);
        else
            w->Image2->clearPicture();
    };
    const pageexport::ExportResult r =
        pageexport::ExportPages(*s.PP1, *s.PREV_PAGE, name, settingsFolder, f, onPage);
    // The window goes on showing the page its counter names.
    Display(s);
    // A refused name returns false without a further notice.
    if (r.refused) return false;
    if (!r.ok()) {
        dialogs::notice(QStringLiteral("ファイルを書き込めませんでした。\r\n\r\n") + QDir::toNativeSeparators(r.failedPath),
                        kTag);
        return false;
    }
    return true;
}

ModalRunner& runner() {
    // The default runner shows the dialog modally with exec.
    static ModalRunner r = [](TPREV& w) { w.exec(); };
    return r;
}

}  // namespace

bool Display2(const PreviewSender& s, const QString& name, const QString& settingsFolder) {
    return exportAll(s, name, settingsFolder, pageexport::Format::Wmf);
}

bool Display3(const PreviewSender& s, const QString& name, const QString& settingsFolder) {
    return exportAll(s, name, settingsFolder, pageexport::Format::Jpeg);
}

// Returns the runner it replaces. An empty runner restores the exec default.
ModalRunner setModalRunner(ModalRunner r) {
    ModalRunner old = std::move(runner());
    runner() = r ? std::move(r) : ModalRunner([](TPREV& w) { w.exec(); });
    return old;
}

void ShowPreview(const QString& tag, const QString& settingsFolder, bool writeTag) {
    QString override;
    // When the tag should be written but cannot be, the window is given the tag directly as its
    // override.
    if (writeTag && !WriteSenderTag(settingsFolder, tag)) override = tag;
    {
        // The window is destroyed at the end of this block, before the root tag is written back.
        // The runner is copied before it runs, so replacing the runner during the run does not
        // change the one running.
        auto w = std::make_unique<TPREV>(settingsFolder, nullptr, override);
        w->setModal(true);
        ModalRunner run = runner();
        run(*w);
    }
    // The root tag is written back only when a tag was to be written.
    if (writeTag) WriteSenderTag(settingsFolder, ROOT);
}

bool RunPreview(const QString& tag, const QString& settingsFolder, bool& PRN_CANCEL,
                const std::function<void()>& twin, bool writeTag) {
    // twin must clear PRN_CANCEL for the preview to open. Without twin, or if twin leaves the flag
    // set, nothing is shown and false is returned.
    PRN_CANCEL = true;
    if (twin) twin();
    if (PRN_CANCEL) return false;
    ShowPreview(tag, settingsFolder, writeTag);
    return true;
}

}  // namespace preview
