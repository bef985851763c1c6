#pragma once
// The geometry key file a work window keeps in the settings folder: "[TOP]=", "[LEFT]=",
// "[WIDTH]=", "[HEIGHT]=" for the window and "[SG_WIDTH]=", "[SG_HEIGHT]=" for its grid, read
// when the window is created and written when it closes. The windows agree on the window keys
// and differ in how they read a number and in what they do with the grid keys; `Rules` holds
// those differences.
#include <QList>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace geometryfile {

inline const QString kTop = QStringLiteral("[TOP]=");
inline const QString kLeft = QStringLiteral("[LEFT]=");
inline const QString kWidth = QStringLiteral("[WIDTH]=");
inline const QString kHeight = QStringLiteral("[HEIGHT]=");
inline const QString kSgWidth = QStringLiteral("[SG_WIDTH]=");
inline const QString kSgHeight = QStringLiteral("[SG_HEIGHT]=");

struct Geometry {
    int top = 0, left = 0, width = 0, height = 0;  // the window
    int sgWidth = 0, sgHeight = 0;                 // the grid
    bool operator==(const Geometry&) const = default;
};

// A key's value (as it stands after the key, untrimmed) as a whole number; nullopt: none.
using NumberReader = std::optional<qint64> (*)(const QString& value);

enum class GridWidth {
    Kept,        // "[SG_WIDTH]=" is not read
    AtMostArea,  // above 50: the value, at most the work-area width
};
enum class GridHeight {
    Kept,             // "[SG_HEIGHT]=" is not read
    AtMostArea,       // above 50: the value, at most the work-area height
    WithinArea,       // any value, brought within 0 … work-area height
    AreaLessWindow,   // above 50: the value; above the work-area height, that height less the window's
    WindowLessFrame,  // above 50: the value; above the window's height, that height less `frameExtra`
};

struct Rules {
    NumberReader number = nullptr;
    // Where the work area begins. The file's values are taken as they stand; only a left moved
    // back inside stops at the area's left edge and a window too tall moves to the area's top.
    QPoint origin;
    // A "[LEFT]=" that would push the window past the right edge becomes the work-area width
    // less the window's, and stays there even below 0 (a window wider than the area).
    bool leftMayGoBelowZero = false;
    // A key with nothing after it counts as missing.
    bool emptyIsMissing = false;
    // No "[HEIGHT]=": the work-area height.
    bool missingHeightFillsArea = false;
    // After the height, a window reaching below the work area moves up (not above 0).
    bool keepBottomInside = false;
    GridWidth sgWidth = GridWidth::Kept;
    GridHeight sgHeight = GridHeight::Kept;
    int frameExtra = 0;  // for GridHeight::WindowLessFrame
};

// `start` with the lines applied in the order TOP, WIDTH, LEFT, HEIGHT, SG_WIDTH, SG_HEIGHT: a
// negative "[TOP]=" or "[LEFT]=" becomes 0, a left that would push the window past the work
// area's right edge becomes work-area width minus window width (not below 0); "[WIDTH]=" and
// "[HEIGHT]=" are taken only above 50, the width at most the work-area width, a height above the
// work-area height becomes that height with the window at the top. A key whose value is no whole
// number leaves its value as it was. `sgHeightSet` tells whether "[SG_HEIGHT]=" was taken.
Geometry apply(const QStringList& lines, Geometry start, const QSize& workArea, const Rules& rules,
               bool* sgHeightSet = nullptr);
Geometry read(const QString& settingsFolder, const QString& file, const Geometry& start, const QSize& workArea,
              const Rules& rules, bool* sgHeightSet = nullptr);

// The six keys and their values in the order TOP, LEFT, WIDTH, HEIGHT, SG_WIDTH, SG_HEIGHT.
QList<QPair<QString, QString>> entries(const Geometry& g);
QStringList lines(const Geometry& g);
// Rewrites the file whole with the six lines.
bool write(const QString& settingsFolder, const QString& file, const Geometry& g);

// Whether the file's lines hold other values than `g`: a missing key differs, and a value
// differs unless it is the number's text or (given `number`) reads as the number.
bool differs(const QStringList& fileLines, const Geometry& g, NumberReader number = nullptr);
// Rewrites the file when it differs from `g`. Written: true when the file was rewritten; `ok` is
// false when that failed.
bool writeIfChanged(const QString& settingsFolder, const QString& file, const Geometry& g, bool* ok = nullptr,
                    NumberReader number = nullptr);

}  // namespace geometryfile
