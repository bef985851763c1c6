#pragma once
// The parts catalogue in the parts folder: the class-name lists BUMON0.LST (major classes)
// and BUMON1.LST … BUMON20.LST (minor classes of each major class), and one parts list
// BUHIN<major>_<minor>.LST per pair, a row of the parts grid per line as comma text. A list
// is written under the lock folder "__BHN_BUSY__", and only when what is on disk is still
// what was loaded, so that two PCs editing one list never overwrite each other unseen.
#include <QByteArray>
#include <QString>
#include <QStringList>

class StringGrid;

namespace parts {

constexpr int kClasses = 20;
constexpr int kMaxRows = 301;

// "[BUHIN_PATH]=" of NETWORK.ixi in the settings folder, else the settings folder; with a
// trailing slash.
QString partsFolder(const QString& settingsFolder);
QString classListName(int n);                 // "BUMON<n>.LST"
QString partsListName(int major, int minor);  // "BUHIN<major>_<minor>.LST"

// The first 20 lines of a class-name list, each whole; fewer when the file is shorter.
QStringList readClassNames(const QString& folder, int n);
// BUMON_KAKIDASI: the memo's lines stored as list n unless the file's first 20 lines,
// stripped of blanks and control characters, already equal them. Returns false when a
// changed list could not be written.
bool writeClassNames(const QString& folder, int n, const QStringList& memo, bool* written = nullptr);

// The last row with text in column 1, 2, 4, 5, 6 or 7; 0 for an empty list.
int ENDGYO(const StringGrid& grid);

// What a list was when it was loaded: the bytes of its file (empty and !existed when there
// was no file) and whether its last line was an empty numbered row.
struct Loaded {
    bool existed = false;
    QByteArray bytes;
    bool trailingEmptyRow = false;
};
// SG_YOMIKOMI: rows 1 on emptied (keeping their numbers), then one row per line of the file.
Loaded SG_YOMIKOMI(StringGrid& grid, const QString& folder, int major, int minor);
// The bytes a save writes: rows 1 to ENDGYO, each numbered, CR LF after each line.
QByteArray listBytes(const StringGrid& grid);

enum class SaveResult {
    Saved,          // written; `loaded` now describes the file
    Deleted,        // the list was empty and its file is gone
    TimedOut,       // another PC holds the lock
    ChangedOnDisk,  // the file is no longer what was loaded: nothing written
    TooManyRows,    // more than 301 rows: nothing written
    Failed          // the file could not be written
};
// BUHIN_KAKIDASI for a changed list: compares the file with `loaded` under the lock, then
// writes or deletes it. Every result but Saved and Deleted has been told to the user.
SaveResult BUHIN_KAKIDASI(const StringGrid& grid, const QString& folder, int major, int minor, Loaded& loaded);

}  // namespace parts
