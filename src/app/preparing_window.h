#pragma once
// What the program shows while start-up waits for its database: the first start on a book
// without the lookup indexes builds them (some seconds on a book of ten years), and a start
// while another installation writes the file waits for it. One thread: the window is painted
// from within the wait, by pumping the event loop.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/dialogs.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWindow;
struct sqlite3;

namespace store {
class Database;
}

class PreparingWindow : public QWidget {
    Q_OBJECT
public:
    static const QString kText;       // the start's own work
    static const QString kFirstTime;  // added while this start builds the indexes
    static const QString kWaiting;    // while another installation writes the file
    static const QString kStopNote;   // added while it waits: what its button does
    static const QString kStop;       // the button that stops the start while it waits

    explicit PreparingWindow(const QString& caption);
    // Shown with a bar that tells the build's progress, or one that only tells it is busy
    // together with the button that stops the start.
    void showBuilding();
    void showWaiting();
    // Thousandths of the build done.
    void setProgress(int permille);
    QString text() const;
    int progress() const;
    bool busyOnly() const;
    // The user asked, by the button or the close box while the window waited, to stop the start.
    bool stopRequested() const { return stopRequested_; }
    // Stays on the screen until `main` is there in its place, then goes.
    void stayUntilShown(QWidget* main);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showWith(const QString& text, bool waiting);
    void setCloseBox(bool on);
    void requestStop();
    void leave();
    QLabel* label_;
    QLabel* note_;
    QProgressBar* bar_;
    QPushButton* stop_;
    bool stopRequested_ = false;
    QPointer<QWidget> main_;
    QPointer<QWindow> mainWindow_;
};

// While it lives, a statement of start-up that finds the database busy or locked waits for it
// instead of failing at once (a local connection has no busy timeout, a shared one only a
// second): another start building the indexes, or another installation's long write. After
// half a second of one wait the preparing window shows it, and the user may stop the start
// there. All the waits of one start together last at most `limitMs` (the start's own work
// between them not counted); past that, or once stopped, every statement that finds the
// database busy fails at once. Afterwards the connection has its own busy timeout again.
class StartupDatabaseWait {
public:
    static inline int limitMs = 120000;
    static constexpr int kShowAfterMs = 500;
    static constexpr int kPauseMs = 20;  // between two looks at the database
    // Milliseconds of a steady clock, by which the waits are measured.
    static std::function<qint64()> clock;

    StartupDatabaseWait(store::Database& db, int busyTimeoutMs, PreparingWindow& window);
    ~StartupDatabaseWait();
    StartupDatabaseWait(const StartupDatabaseWait&) = delete;
    StartupDatabaseWait& operator=(const StartupDatabaseWait&) = delete;

    // The deadline passed while the database was still busy.
    bool gaveUp() const { return gaveUp_; }
    // The user stopped the start; from then on nothing more is said.
    bool stopped() const { return window_.stopRequested(); }
    bool ended() const { return gaveUp() || stopped(); }

private:
    static int busy(void* self, int count);
    bool waitOnce(int count);
    void quiet();
    store::Database& db_;
    sqlite3* handle_;
    int busyTimeoutMs_;
    PreparingWindow& window_;
    qint64 waitedMs_ = 0;   // the waits of this start so far
    qint64 waitBegan_ = 0;  // the first look of the current wait
    qint64 lastLook_ = 0;
    bool paused_ = false;   // the last look was followed by a pause
    bool gaveUp_ = false;
    bool quiet_ = false;
    dialogs::Handler said_;
};
