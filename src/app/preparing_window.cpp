#include "app/preparing_window.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "store/database.h"

const QString PreparingWindow::kText = QStringLiteral("データベースを準備しています。\r\n\r\nしばらくお待ちください。");
const QString PreparingWindow::kFirstTime = QStringLiteral("この準備は最初の起動時に一度だけ行います。");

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
    layout->addWidget(label_);
    layout->addWidget(note_);
    layout->addWidget(bar_);
}

void PreparingWindow::showWith(const QString& text) {
    label_->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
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
    showWith(kText);
}

void PreparingWindow::showWaiting() {
    note_->clear();
    note_->hide();
    // Another installation's work: how far it is cannot be known here.
    bar_->setRange(0, 0);
    showWith(kText);
}

void PreparingWindow::setProgress(int permille) {
    // The build goes on after a wait for another installation.
    if (busyOnly()) {
        note_->setText(kFirstTime);
        note_->show();
        bar_->setRange(0, 1000);
        adjustSize();
    }
    bar_->setValue(permille);
    pump();
}

QString PreparingWindow::text() const {
    const QString l = label_->text();
    return note_->isVisibleTo(this) ? l + QLatin1Char('\n') + note_->text() : l;
}

int PreparingWindow::progress() const { return bar_->value(); }

bool PreparingWindow::busyOnly() const { return bar_->maximum() == 0; }

void PreparingWindow::closeEvent(QCloseEvent* e) {
    // The wait cannot be cut short from here: start-up goes on when it ends.
    e->ignore();
}

StartupDatabaseWait::StartupDatabaseWait(store::Database& db, int busyTimeoutMs, PreparingWindow& window)
    : db_(db), handle_(db.handle()), busyTimeoutMs_(busyTimeoutMs), window_(window) {
    if (handle_) sqlite3_busy_handler(handle_, &StartupDatabaseWait::busy, this);
}

StartupDatabaseWait::~StartupDatabaseWait() {
    // A connection opened anew meanwhile (a database created again) keeps its own setting.
    if (!handle_ || db_.handle() != handle_) return;
    if (busyTimeoutMs_ > 0)
        sqlite3_busy_timeout(handle_, busyTimeoutMs_);
    else
        sqlite3_busy_handler(handle_, nullptr, nullptr);
}

int StartupDatabaseWait::busy(void* self, int count) {
    auto* w = static_cast<StartupDatabaseWait*>(self);
    if (count == 0) w->waited_.start();
    if (w->waited_.elapsed() >= limitMs) return 0;
    if (w->waited_.elapsed() >= kShowAfterMs) {
        // Another installation's work, whatever this start was showing.
        if (!w->window_.isVisible() || !w->window_.busyOnly()) w->window_.showWaiting();
        pump();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 1;
}
