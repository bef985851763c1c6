#pragma once
// The save lock: the folder "__BUSY__" in the database folder, created before a save of a
// slip, a customer or a payment and removed afterwards, so that installations sharing one
// database never save at the same time. The protocol (folder name, retries, the ten-second
// age after which a folder counts as abandoned) is shared with other installations.
#include <QString>
#include <functional>

namespace store {

class SaveLock {
public:
    static constexpr int kDefaultRetries = 344;
    static constexpr int kDefaultPauseMs = 34;
    static constexpr int kAbandonedSeconds = 10;

    enum class TakeResult { Taken, TakenOver, TimedOut };
    enum class ReleaseResult {
        NotHeld,   // nothing to release
        Removed,   // our folder was removed
        Missing,   // the folder was gone already
        NotOurs,   // the folder there now is another one: left alone
        Failed     // the folder could not be removed
    };

    // `databaseFolder` holds the database file.
    explicit SaveLock(QString databaseFolder, int retries = kDefaultRetries, int pauseMs = kDefaultPauseMs);
    // Another lock folder of the same protocol: its name, its retries and pause, and the age
    // in seconds at which it counts as abandoned.
    SaveLock(QString folder, QString lockName, int retries, int pauseMs, int abandonedSeconds);
    // The parts lock "__BHN_BUSY__" of the parts folder: 61 retries 34 ms apart, abandoned
    // after three seconds.
    static constexpr int kPartsRetries = 61;
    static constexpr int kPartsAbandonedSeconds = 3;
    // Releases a lock still held.
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Called with true before the waiting begins and with false when it ends (the
    // hourglass cursor of the window).
    void setWaitHook(std::function<void(bool waiting)> hook) { waitHook_ = std::move(hook); }
    // Sounds the beep of a failed removal (QApplication::beep by default).
    void setBeepHook(std::function<void()> hook) { beepHook_ = std::move(hook); }

    // Creates the folder, retrying `retries` times `pauseMs` apart; a folder found at least
    // ten seconds old is taken over. TimedOut: the caller shows its own message and writes
    // nothing.
    TakeResult take();
    // Removes the folder while it is still the one this lock created or took over; beeps
    // when it cannot be removed or is no longer ours. Clears the held mark in every case.
    ReleaseResult release();
    // The held mark (BUSY_HELD).
    bool held() const { return held_; }

    QString folderPath() const;
    const QString& databaseFolder() const { return dbFolder_; }

    // Whether a "__BUSY__" entry exists in the folder with a last-write time at least ten
    // seconds before now.
    static bool DEAD_LOCK_CHK(const QString& databaseFolder);
    // The same test for a lock folder of another name and age.
    static bool DEAD_LOCK_CHK(const QString& folder, const QString& lockName, int abandonedSeconds);

private:
    struct Identity {
        unsigned long long dev = 0, ino = 0;
        long long ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Identity&) const = default;
    };
    static bool identify(const QString& path, Identity& id);
    bool tryCreate();

    QString dbFolder_;
    QString name_ = QStringLiteral("__BUSY__");
    int abandoned_ = kAbandonedSeconds;
    int retries_;
    int pauseMs_;
    bool held_ = false;
    Identity mine_;
    std::function<void(bool)> waitHook_;
    std::function<void()> beepHook_;
};

}  // namespace store
