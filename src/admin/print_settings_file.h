#pragma once
// PRINT.ixi and the files of the same format (the named setting sets and the scratch files):
// every key in the order of writing, what the settings window shows for it when the file
// lacks it, its value after clearing, and the load, clear and write of the whole file.
// The window's controls are held here as text by control name, so the rules are tested
// without a window: numbers as decimal text, tenths of a millimetre as whole tenths, ticks
// as "1" or "".
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace printset {

enum class Kind {
    Text,      // free text; lo = the bytes the box accepts
    Number,    // whole number in lo..hi (millimetres, points, pixels)
    Tenths,    // tenths of a millimetre, -300..300, written as tenths / 10
    Colour,    // 0x00BBGGRR as decimal
    Face,      // font face
    File,      // full path of a bitmap
    Size,      // a point size that may be empty
    Flag,      // key + "1" written only while ticked
    PairIfOn,  // two fixed texts; loaded ticked only for the "on" text
    PairUnlessOff,  // two fixed texts; loaded ticked unless the "off" text
    Alias,     // written from another control, never loaded
};

struct KeyDef {
    const char* key;
    Kind kind;
    const char* control;
    int lo = 0;
    int hi = 0;
    const char* loadDefault = "";  // shown when the key is missing or not a number
    const char* clearValue = "";   // nullptr: clearing keeps the control
    const char* on = "1";          // pairs: text of the ticked state
    const char* off = "0";         // pairs: text of the unticked state
};

// The 146 lines in the order of writing.
const QList<KeyDef>& keyTable();
const KeyDef* findControl(const QString& control);

// Control name -> value.
using Values = QHash<QString, QString>;

inline bool ticked(const Values& v, const QString& control) { return v.value(control) == QLatin1String("1"); }

// What a newly created window holds before anything is loaded: every load fall-back.
Values designDefaults();

// The file `name` of the settings folder loaded over `current` by the load rules, with the
// older single-purpose files of the folder taken into account. Every control is set: a flag
// absent from the file is off, except where an older file forces the tick.
Values load(const QString& settingsFolder, const QString& name, const Values& current);
// Every control at its clear value (kept controls unchanged).
Values cleared(const QString& settingsFolder, const Values& current);

// The lines of the file in writing order, and the bytes as written (CP932, CR LF).
QStringList lines(const Values& v);
QByteArray bytes(const Values& v);

// Tenths of a millimetre as written: "0", "1.5", "-2.3".
QString tenthsText(int tenths);
// A written value read back as tenths: the number times ten, cut toward zero.
int tenthsOf(const QString& text, int fallback);

// The older files that a successful write of PRINT.ixi replaces, in the order of deletion.
const QStringList& olderFiles();

// Slip-window titles and captions that the settings change.
struct SlipTitles {
    QString columns[4];   // grid columns 5, 6, 7, 9 (empty: built-in title)
    QString captions[6];  // 納品書 … 見積依頼書 (empty: built-in caption)
};
SlipTitles slipTitles(const Values& v);
extern const char* const kDefaultColumnTitles[4];
extern const char* const kDefaultCaptions[6];
constexpr int kTitleColumns[4] = {5, 6, 7, 9};

}  // namespace printset
