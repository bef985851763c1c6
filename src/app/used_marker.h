#pragma once
// The in-use marker of the settings folder: the folder `__USED__` with its stamp in
// `USED_TIME.ixi`, which other installations sharing the folder understand, plus an
// exclusive lock on a file of the folder held for the life of the process, which also
// tells a second live instance of this same installation apart from a crashed one.
#include <QString>

class UsedMarker {
public:
    enum class State {
        Taken,        // the marker folder was created by us
        OwnLeftOver,  // the folder was there with our own stamp (left from a crash)
        Foreign       // someone else's marker, or a live instance holds the lock
    };

    explicit UsedMarker(const QString& settingsFolder);
    ~UsedMarker();  // releases the process lock (the folder is removed by release())

    // Tries to take the marker; says what was found.
    State acquire();
    // After the user agreed to go on over a foreign marker: take it over.
    void takeOver();
    // Removes the folder; false when it could not be removed.
    bool release();
    bool held() const { return held_; }

    // "###.######" of a date-time value: days since 1899-12-30 with up to six decimals.
    static QString formatStamp(double value);
    // The stamp of the marker folder's last-write time, as written into USED_TIME.ixi.
    QString folderStamp() const;

private:
    bool writeStamp();
    QString folder_;
    int lockFd_ = -1;
    bool held_ = false;
};
