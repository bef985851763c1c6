#include "app/preparing_window.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <thread>

#include "store/database.h"

const QString PreparingWindow::kText = QStringLiteral("データベースを準備しています。\r\n\r\nしばらくお待ちください。");
const QString PreparingWindow::kFirstTime = QStringLiteral("この準備は最初の起動時に一度だけ行います。");
const QString PreparingWindow::kWaiting =
    QStringLiteral("他のパソコンがデータベースに書き込み中です。\r\n\r\n書き込みが終わるまでお待ちください。");
const QString PreparingWindow::kStopNote = QStringLiteral("『 中止 』を押すと、起動を取りやめて終了します。");
const QString PreparingWindow::kStop = QStringLiteral("中止");

namespace {

void pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

PreparingWindow::PreparingWindow(const QString& caption)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("PreparingWindow"));
    setWindowTitle(caption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    note_ = new QLabel(this);
    note_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    stop_ = new QPushButton(kStop, this);
    stop_->setAutoDefault(false);
    stop_->hide();
    connect(stop_, &QPushButton::clicked, this, &PreparingWindow::requestStop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop_);
    buttons->addStretch();
    layout->addWidget(label_);
    layout->addWidget(note_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
}

void PreparingWindow::showWith(const QString& text, bool waiting) {
    label_->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    stop_->setVisible(waiting);
    // The close box stops a wait as the button does; a build has none.
    setCloseBox(waiting);
    adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    pump();
}

void PreparingWindow::showBuilding() {
    note_->setText(kFirstTime);
    note_->show();
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    showWith(kText, false);
}

void PreparingWindow::showWaiting() {
    note_->setText(kStopNote);
    note_->show();
    // Another installation's work: how far it is cannot be known here.
    bar_->setRange(0, 0);
    showWith(kWaiting, true);
}

void PreparingWindow::setProgress(int permille) {
    // The build goes on after a wait for another installation.
    if (busyOnly()) {
        label_->setText(QString(kText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        note_->setText(kFirstTime);
        note_->show();
        stop_->hide();
        setCloseBox(false);
        bar_->setRange(0, 1000);
        adjustSize();
    }
    bar_->setValue(permille);
    pump();
}

void PreparingWindow::setCloseBox(bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowCloseButtonHint, on);
    if (flags == windowFlags()) return;
    QWindow* window = windowHandle();
    if (!window || !isVisible()) {
        setWindowFlags(flags);
        return;
    }
    // On the screen (a wait that begins while the build shows, or the build going on after a
    // wait): the window system is told in place. Setting the widget's flags would take the
    // window off the screen for a moment.
    overrideWindowFlags(flags);
    window->setFlags(flags);
}

QString PreparingWindow::text() const {
    const QString l = label_->text();
    return note_->isVisibleTo(this) ? l + QLatin1Char('\n') + note_->text() : l;
}

int PreparingWindow::progress() const { return bar_->value(); }

bool PreparingWindow::busyOnly() const { return bar_->maximum() == 0; }

void PreparingWindow::requestStop() {
    if (stopRequested_) return;
    stopRequested_ = true;
    stop_->setEnabled(false);
}

void PreparingWindow::closeEvent(QCloseEvent* e) {
    // A wait may be stopped; a build goes on until it ends. Either way the window stays until
    // start-up ends.
    if (stop_->isVisibleTo(this)) requestStop();
    e->ignore();
}

void PreparingWindow::stayUntilShown(QWidget* main) {
    if (!isVisible() || !main) {
        deleteLater();
        return;
    }
    main_ = main;
    main->installEventFilter(this);
}

bool PreparingWindow::eventFilter(QObject* o, QEvent* e) {
    if (main_ && o == main_) {
        // Its window exists once it is shown; an activation means it is on the screen too.
        if (e->type() == QEvent::Show && main_->windowHandle() && !mainWindow_) {
            mainWindow_ = main_->windowHandle();
            mainWindow_->installEventFilter(this);
        } else if (e->type() == QEvent::WindowActivate) {
            leave();
        }
    } else if (mainWindow_ && o == mainWindow_ && e->type() == QEvent::Expose && mainWindow_->isExposed()) {
        // After the main window has drawn itself on this exposure.
        QTimer::singleShot(0, this, &PreparingWindow::leave);
    }
    return QWidget::eventFilter(o, e);
}

void PreparingWindow::leave() {
    if (main_) main_->removeEventFilter(this);
    if (mainWindow_) mainWindow_->removeEventFilter(this);
    main_ = nullptr;
    mainWindow_ = nullptr;
    hide();
    deleteLater();
}

std::function<qint64()> StartupDatabaseWait::clock = [] {
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                      .count());
};

StartupDatabaseWait::StartupDatabaseWait(store::Database& db, int busyTimeoutMs, PreparingWindow& window)
    : db_(db), handle_(db.handle()), busyTimeoutMs_(busyTimeoutMs), window_(window) {
    if (handle_) sqlite3_busy_handler(handle_, &StartupDatabaseWait::busy, this);
}

StartupDatabaseWait::~StartupDatabaseWait() {
    if (quiet_) dialogs::setHandler(std::move(said_));
    // A connection opened anew meanwhile (a database created again) keeps its own setting.
    if (!handle_ || db_.handle() != handle_) return;
    if (busyTimeoutMs_ > 0)
        sqlite3_busy_timeout(handle_, busyTimeoutMs_);
    else
        sqlite3_busy_handler(handle_, nullptr, nullptr);
}

int StartupDatabaseWait::busy(void* self, int count) { return static_cast<StartupDatabaseWait*>(self)->waitOnce(count) ? 1 : 0; }

bool StartupDatabaseWait::waitOnce(int count) {
    if (window_.stopRequested()) {
        quiet();
        return false;
    }
    const qint64 now = clock();
    if (count == 0) {
        waitBegan_ = now;
        // The pause after the last look of the wait before, which then got past the write.
        if (paused_) waitedMs_ += kPauseMs;
    } else {
        waitedMs_ += now - lastLook_;
    }
    lastLook_ = now;
    paused_ = false;
    // One bound for the whole start: the waits added up, however often the database is found
    // busy; the start's own work between them does not count.
    if (waitedMs_ >= limitMs) {
        gaveUp_ = true;
        return false;
    }
    if (now - waitBegan_ >= kShowAfterMs && (!window_.isVisible() || !window_.busyOnly())) window_.showWaiting();
    // The user's input only once the window is there to take it: its button and close box.
    QCoreApplication::processEvents(window_.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (window_.stopRequested()) {
        quiet();
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    paused_ = true;
    return true;
}

void StartupDatabaseWait::quiet() {
    // The user chose to end the start: the failures that follow from it are not said.
    if (quiet_) return;
    quiet_ = true;
    said_ = dialogs::setHandler([](const dialogs::Request&) { return 0; });
}
