#pragma once
// What the program shows while start-up waits for its database: the first start on a book
// without the lookup indexes builds them (some seconds on a book of ten years), and a start
// while another installation writes the file waits for it. One thread: the window is painted
// from within the wait, by pumping the event loop without user input.
#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
struct sqlite3;

namespace store {
class Database;
}

class PreparingWindow : public QWidget {
    Q_OBJECT
public:
    static const QString kText;       // the wait, whatever its cause
    static const QString kFirstTime;  // added while this start builds the indexes

    explicit PreparingWindow(const QString& caption);
    // Shown with a bar that tells the build's progress, or one that only tells it is busy.
    void showBuilding();
    void showWaiting();
    // Thousandths of the build done.
    void setProgress(int permille);
    QString text() const;
    int progress() const;
    bool busyOnly() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showWith(const QString& text);
    QLabel* label_;
    QLabel* note_;
    QProgressBar* bar_;
};

// While it lives, a statement of start-up that finds the database busy or locked waits for it
// instead of failing at once (a local connection has no busy timeout, a shared one only a
// second): another start building the indexes, or another installation's long write. After
// half a second of waiting the preparing window shows; after `limitMs` the statement fails as
// it would have at once. Afterwards the connection has its own busy timeout again.
class StartupDatabaseWait {
public:
    static inline int limitMs = 120000;
    static constexpr int kShowAfterMs = 500;

    StartupDatabaseWait(store::Database& db, int busyTimeoutMs, PreparingWindow& window);
    ~StartupDatabaseWait();
    StartupDatabaseWait(const StartupDatabaseWait&) = delete;
    StartupDatabaseWait& operator=(const StartupDatabaseWait&) = delete;

private:
    static int busy(void* self, int count);
    store::Database& db_;
    sqlite3* handle_;
    int busyTimeoutMs_;
    PreparingWindow& window_;
    QElapsedTimer waited_;
};
