#pragma once
// The save lock: the folder "__BUSY__" in the database folder, created before a save of a
// slip, a customer or a payment and removed afterwards, so that installations sharing one
// database never save at the same time. The protocol (folder name, retries, the ten-second
// age after which a folder counts as abandoned) is shared with other installations.
//
// Inside the folder this program also writes who holds it ("OWNER.ixi": host name, process
// id, the process's start time and a token of this one lock). A lock whose owner is a process
// of this machine that no longer runs is taken over at once; a lock of another machine, or
// one without an owner file (another installation's), keeps the age rule.
//
// A process may be killed at any instant, so the lock never exists without its owner when this
// program made it: the folder is made under a private name beside the lock ("__BUSY__.new.…"),
// given its owner and renamed into place; it is freed by renaming it aside ("__BUSY__.stale.…")
// before it is emptied. Private folders name their process, and those of ended processes of
// this machine are cleared when found.
#include <QString>
#include <functional>
#include <optional>

namespace store {

// Who holds a save lock, as written in its folder.
struct LockOwner {
    QString host;
    qint64 pid = 0;
    QString start;  // the process's start time as the system counts it; empty when unknown
    QString token;  // tells two locks of one process apart
    bool known() const { return !host.isEmpty() && pid > 0; }
    bool operator==(const LockOwner&) const = default;
};

class SaveLock {
public:
    static constexpr int kDefaultRetries = 344;
    static constexpr int kDefaultPauseMs = 34;
    static constexpr int kAbandonedSeconds = 10;
    static constexpr const char* kOwnerFile = "OWNER.ixi";

    enum class TakeResult { Taken, TakenOver, TimedOut };
    // The moments between the steps of taking, taking over and freeing a lock or its takeover
    // marker, for tests that stop a process there.
    enum class Step {
        FolderStaged,  // a private folder made beside the target, its owner not yet written
        OwnerStaged,   // its owner written, not yet renamed into place
        Placed,        // renamed into place: held
        Judged,        // the target judged stale, about to be moved aside
        MovedAside,    // the target moved aside, not yet removed
        Removed        // what was moved aside removed
    };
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
    // Called at each step with the lock's or the marker's path.
    void setStepHook(std::function<void(Step, const QString& target)> hook) { stepHook_ = std::move(hook); }

    // Creates the folder, retrying `retries` times `pauseMs` apart. A folder whose owner is a
    // process of this machine that has ended is taken over at the first attempt; otherwise a
    // folder found at least ten seconds old after the wait is taken over. A lock taken over is
    // moved aside and made anew, so that exactly one waiting process wins it; the others, having
    // seen it abandoned, wait once more as long for the one that won it. TimedOut: the
    // caller shows its own message and writes nothing; it comes at once, without waiting, when
    // the folder cannot be written to at all (read-only). Clears the leftovers beside the lock
    // after a takeover, and otherwise at its first take in this process and then at most once
    // a minute.
    TakeResult take();
    // Removes the folder while it is still the one this lock made; beeps when it cannot be
    // removed or is no longer ours. Clears the held mark in every case.
    ReleaseResult release();
    // The held mark (BUSY_HELD).
    bool held() const { return held_; }

    QString folderPath() const;
    // The folder under which takers take turns to judge and move a stale lock.
    QString markerPath() const;
    const QString& databaseFolder() const { return dbFolder_; }

    // Whether a "__BUSY__" entry exists in the folder with a last-write time at least ten
    // seconds before now.
    static bool DEAD_LOCK_CHK(const QString& databaseFolder);
    // The same test for a lock folder of another name and age.
    static bool DEAD_LOCK_CHK(const QString& folder, const QString& lockName, int abandonedSeconds);

    // This process as a lock owner (with an empty token).
    static LockOwner currentProcess();
    // The owner written in a lock folder; an empty owner when there is no readable one.
    static LockOwner readOwner(const QString& lockFolder);
    // Whether the owner is a process of this machine that no longer runs (its id is free, or
    // now belongs to a process started at another time).
    static bool ownerHasEnded(const LockOwner& owner);

private:
    // Removes the private folders of ended processes of this machine, and a takeover marker
    // whose owner has ended, from the folder of this lock.
    void clearLeftovers();
    struct Identity {
        unsigned long long dev = 0, ino = 0;
        long long mtimeSec = 0, mtimeNsec = 0;
        bool sameFolder(const Identity& o) const { return dev == o.dev && ino == o.ino; }
        bool operator==(const Identity&) const = default;
    };
    static bool identify(const QString& path, Identity& id);
    // The lock folder when it is there and abandoned by the age rule.
    std::optional<Identity> abandonedNow() const;
    void step(Step s, const QString& target) const {
        if (stepHook_) stepHook_(s, target);
    }
    QString privatePath(const QString& kind, const LockOwner& owner) const;
    enum class Created { Yes, Exists, Failed };
    // Makes `target` with this process as its owner in one step.
    Created createOwned(const QString& target, bool ownerRequired, LockOwner& owner, Identity& id);
    struct Moved {
        enum { Done, NotJudged, Failed } result = Failed;
        QString aside;
    };
    // Renames `target` aside and checks that what moved is the folder judged; puts back anything else.
    Moved moveAside(const QString& target, const Identity& judged, bool exact, const LockOwner& owner);
    bool tryCreate();
    enum class Stale { OwnerEnded, Abandoned };
    bool isStale(Stale rule, const LockOwner& owner) const;
    // Moves the lock folder aside when it is stale by the rule, checking that the folder moved
    // is the one judged; true when a stale lock was removed and the name is free again.
    bool clearStale(Stale rule);
    // Takes the takeover marker, clearing first one whose owner has ended or that is abandoned.
    bool takeMarker(LockOwner& owner, Identity& id);
    bool clearDeadMarker();
    void releaseMarker(const LockOwner& owner, const Identity& id);

    QString dbFolder_;
    QString name_ = QStringLiteral("__BUSY__");
    int abandoned_ = kAbandonedSeconds;
    int retries_;
    int pauseMs_;
    bool held_ = false;
    // The last attempt found the folder not writable (read-only or without write access).
    bool unwritable_ = false;
    Identity mine_;
    LockOwner me_;
    std::function<void(bool)> waitHook_;
    std::function<void()> beepHook_;
    std::function<void(Step, const QString&)> stepHook_;
};

}  // namespace store
