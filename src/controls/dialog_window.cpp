/*
 * TFDLG is a fixed-size yes/no message dialog with a blue top band, a white area holding an icon
 * and the message, and a pale-blue button band. prepare fills in the caption, message and buttons,
 * and grows MSG_TXT one line at a time. On the first show, FormShow sizes the window to that
 * label, places the buttons and centres the window over its caller. A button click or a Y/N key
 * release closes it with 6 or 7, while Esc rejects without setting DLG_RESULT. showDialogWindow
 * runs it modally, and installDialogWindow registers it as the dialog handler.
 */
#include "controls/dialog_window.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "platform/windows.h"

namespace {

// "ＭＳ Ｐゴシック" on this system.
QFont dialogFont(int pixels) {
    QFont f;
    // The first installed family in the list is the one used.
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    f.setPixelSize(pixels);
    return f;
}

const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
// Colour value 16771304 (0x00BBGGRR): a pale blue.
const QColor kButtonBandColour(0xE8, 0xE8, 0xFF);

void paintBackground(QWidget* w, const QColor& c) {
    // Without autoFillBackground the palette's Window colour would not be painted for these frames
    // and labels.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

void setTextColour(QWidget* w, const QColor& c) {
    // Three roles are set, so the same call colours both label text and button text.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// Windows the dialog centres over when they call it, in the order they are tested.
const QStringList& callerTags() {
    // A caller tag that is not in this list gets the fallback placement in FormShow.
    static const QStringList tags = {
        QStringLiteral("SYUUKEI"), QStringLiteral("SYUUKEI2"), QStringLiteral("MOTO"),   QStringLiteral("FSHELL"),
        QStringLiteral("SEQ"),     QStringLiteral("PREV"),     QStringLiteral("NEWKIN"), QStringLiteral("SET"),
        QStringLiteral("FBUHIN"),  QStringLiteral("RIREKI"),   QStringLiteral("KOKYAKU"), QStringLiteral("URIAGE"),
        QStringLiteral("KENSAKU")};
    return tags;
}

constexpr int kStartWidth = 238;
constexpr int kStartHeight = 108;
// This is 238 − 100 = 138, so FormShow's width rule (message width + 100) never makes the dialog
// narrower than 238.
constexpr int kStartMessageWidth = kStartWidth - 100;
constexpr int kIconSize = 40;
constexpr int kIconX = 12;
// The form's height rule counts the title bar and borders of the original window; here the
// window system adds the frame around the client area, so the rule is applied without it.
constexpr int kFrameAllowance = 32;

}  // namespace

TFDLG::TFDLG(QWidget* parent) : QDialog(parent) {
    // The title bar shows only a close button, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kStartWidth, kStartHeight);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Older Windows versions had a yellow band here; this system always shows blue.
    paintBackground(Panel2, kBlue);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    paintBackground(Panel3, Qt::white);

    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kIconX, 0, kIconSize, kIconSize);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize, kIconSize));
    Image1->setAlignment(Qt::AlignCenter);

    MSG_TXT = new QLabel(Panel3);
    MSG_TXT->setObjectName(QStringLiteral("MSG_TXT"));
    MSG_TXT->setFont(dialogFont(12));
    setTextColour(MSG_TXT, kNavy);
    paintBackground(MSG_TXT, Qt::white);
    // Plain text, so a message containing markup-like characters is shown as it is.
    MSG_TXT->setTextFormat(Qt::PlainText);
    MSG_TXT->setWordWrap(false);
    MSG_TXT->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MSG_TXT->setMargin(0);
    MSG_TXT->setIndent(0);
    MSG_TXT->setTextInteractionFlags(Qt::NoTextInteraction);
    // The height starts at 0; appendLine sets it from the number of lines.
    MSG_TXT->setGeometry(64, 0, kStartMessageWidth, 0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    paintBackground(Panel1, kButtonBandColour);

    auto makeButton = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(name);
        b->setFont(dialogFont(15));
        setTextColour(b, kNavy);
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setAutoDefault(true);
        // The dialog filters each button's events, so it sees keys before the focused button does.
        b->installEventFilter(this);
        return b;
    };
    B1 = makeButton(QStringLiteral("はい"), QStringLiteral("B1"));
    B2 = makeButton(QStringLiteral("いいえ"), QStringLiteral("B2"));
    connect(B1, &QPushButton::clicked, this, [this] {
        // DLG_RESULT matches the code given to done(), and showDialogWindow returns it.
        DLG_RESULT = 6;
        done(6);
    });
    connect(B2, &QPushButton::clicked, this, [this] {
        DLG_RESULT = 7;
        done(7);
    });
    setTabOrder(B1, B2);

    layoutBands();
}

QStringList TFDLG::splitLines(const QString& message) {
    // Messages break their lines with CR LF, and some with a CR or an LF alone: a break left in
    // a line would be drawn as nothing and the line measured too short.
    QStringList out;
    QString line;
    // For example, "a\r\nb\rc\n" gives ["a","b","c"]. A blank line in the middle is kept: "a\n\nb"
    // gives ["a","","b"].
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            line += c;
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < message.size() && message.at(i + 1) == QLatin1Char('\n')) ++i;
        out << line;
        line.clear();
    }
    // A final break adds no empty line.
    if (!line.isEmpty()) out << line;
    return out;
}

void TFDLG::appendLine(const QString& line) {
    lines_ << line;
    MSG_TXT->setText(lines_.join(u'\n'));
    const QFontMetrics fm(MSG_TXT->font());
    const int w = fm.horizontalAdvance(line);
    // The width only ever grows, so it ends at the widest line.
    if (w > MSG_TXT->width()) MSG_TXT->resize(w, MSG_TXT->height());
    // The line height is the taller of a full-width glyph's box and the font's line spacing. For
    // example, 3 lines at 15 px give a 45 px label.
    const int lineHeight = std::max(fm.boundingRect(QStringLiteral("愛")).height(), fm.lineSpacing());
    MSG_TXT->resize(MSG_TXT->width(), int(lines_.size()) * lineHeight);
}

void TFDLG::prepare(const dialogs::Request& request) {
    setWindowTitle(request.caption);
    // Each call appends lines, so prepare must run once and before the first show, because
    // FormShow reads the label's size.
    for (const QString& line : splitLines(request.message)) appendLine(line);
    B1->setText(request.button1);
    B2->setText(request.button2);
    DLG_KIND = request.kind;
    DLG_CALLER = request.callerTag;
}

void TFDLG::layoutBands() {
    const int w = width();
    const int h = height();
    Panel2->setGeometry(0, 0, w, kTopBand);
    Panel1->setGeometry(0, h - kBottomBand, w, kBottomBand);
    // The white area is clamped at 0 when the two bands fill the height.
    Panel3->setGeometry(0, kTopBand, w, std::max(0, h - kTopBand - kBottomBand));
}

void TFDLG::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutBands();
}

void TFDLG::FormShow() {
    // An empty second caption leaves a single button.
    if (B2->text().isEmpty()) B2->hide();

    // Size to the message.
    const int w = MSG_TXT->width() + 100;
    int h = height();
    // The height only grows from its current value, to fit the message, a button and the bands.
    const int needed = MSG_TXT->height() + B1->height() + 90 - kFrameAllowance;
    if (h < needed) h = needed;
    setFixedSize(w, h);
    layoutBands();
    MSG_TXT->move(kMessageX, MSG_TXT->y());

    // Buttons.
    const int by = (kBottomBand - kButtonHeight) / 2;
    if (B2->isHidden()) {
        B1->move((w - kButtonWidth) / 2, by);
    } else {
        // Two buttons and a 20 px gap are centred as one block, so the block is 2 × kButtonWidth +
        // 20 wide.
        const int x1 = (w - 2 * kButtonWidth - 20) / 2;
        B1->move(x1, by);
        B2->move(x1 + kButtonWidth + 20, by);
    }
    B1->setFocus();

    // Icon in the middle of the white area, the message centred on the icon.
    const int iconTop = (Panel3->height() - Image1->height()) / 2;
    Image1->move(Image1->x(), iconTop);
    // A message taller than the icon starts above the icon's top.
    MSG_TXT->move(kMessageX, iconTop + (Image1->height() - MSG_TXT->height()) / 2);

    // Over the calling window, else the main window, else the middle of the work area.
    QRect over;
    // The caller's window is used only when its tag is listed and the window is visible.
    if (callerTags().contains(DLG_CALLER)) {
        if (QWidget* caller = windows::byTag(DLG_CALLER); caller && caller->isVisible())
            over = caller->frameGeometry();
    }
    // Each fallback is tried only while no rectangle has been found yet.
    if (over.isNull()) {
        if (QWidget* main = windows::byTag(QString()); main && main->isVisible()) over = main->frameGeometry();
    }
    if (over.isNull()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) over = screen->availableGeometry();
    }
    // Without any rectangle, the window system chooses the position.
    if (!over.isNull()) move(over.x() + (over.width() - w) / 2, over.y() + (over.height() - h) / 2);
}

void TFDLG::showEvent(QShowEvent* e) {
    // Sizing and placement happen only on the first show; showing the dialog again keeps them.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
    QDialog::showEvent(e);
}

void TFDLG::keyPressEvent(QKeyEvent* e) {
    // Esc answers on release, not on press.
    if (e->key() == Qt::Key_Escape) {
        // The Esc press is swallowed, so the base class does not reject the dialog on the press.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFDLG::handleKeyRelease(QKeyEvent* e) {
    // Auto-repeat releases are ignored, so holding a key answers only once, when it is really let
    // go.
    if (e->isAutoRepeat()) return false;
    switch (e->key()) {
    case Qt::Key_Y:
        DLG_RESULT = 6;
        done(6);
        return true;
    case Qt::Key_N:
        DLG_RESULT = 7;
        done(7);
        return true;
    case Qt::Key_Escape:
        // DLG_RESULT keeps whatever value it already had.
        done(QDialog::Rejected);
        return true;
    default:
        return false;
    }
}

void TFDLG::keyReleaseEvent(QKeyEvent* e) {
    if (handleKeyRelease(e)) {
        e->accept();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

bool TFDLG::eventFilter(QObject* watched, QEvent* e) {
    // The dialog sees every key before its buttons do.
    if (e->type() == QEvent::KeyRelease && handleKeyRelease(static_cast<QKeyEvent*>(e))) return true;
    // The Esc press is swallowed at the buttons too, matching keyPressEvent.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
    return QDialog::eventFilter(watched, e);
}

int showDialogWindow(const dialogs::Request& request) {
    // Without a QApplication no widget can be made, so the answer is 0.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    // The dialog has no parent; FormShow alone decides where it appears.
    TFDLG dlg;
    dlg.prepare(request);
    dlg.exec();
    return dlg.DLG_RESULT;
}

// After this call, dialogs requested through the dialogs module are shown by showDialogWindow.
void installDialogWindow() { dialogs::setHandler(showDialogWindow); }
