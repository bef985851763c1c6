#pragma once
// The slip window's own key files, as plain data: SET2.ixi (layout, colours, markup and
// rounding boxes, window position, function keys, hints of the function-key bar),
// SEIKYUU.ixi (ticked document kinds, tax mode, form No. 2, A5 paper, honorific), the
// column-width presets SEL_WIDTH1.ixi / SEL_WIDTH2.ixi and the start-up column widths.
//
// The window copies its controls into these structs before writing and out of them after
// reading; nothing here touches a widget. Readers take the struct in the state of the form
// ("in/out"): a value the file does not set stays as the window had it.
//
// Colours are Windows colour values (0x00BBGGRR) kept as plain ints. Turn them into QColor
// at the edge with WinColor() (controls/grid_painters.h, system colours from the palette)
// or canvas::toQColor(); the way back is canvas::fromQColor() (platform/canvas.h).
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace slipfiles {

// How reading a file went. A missing file leaves everything as it was.
enum class ReadStatus {
    Missing,  // no such file: nothing changed
    Read,     // read and applied
    Failed,   // the file exists but could not be read: nothing changed
};

// The system's button-face colour as a colour value (system colour 15).
constexpr int clBtnFace = int(0xFF00000Fu);
// Silver: what older files hold for the parts grid's fixed colour; read as button face.
constexpr int clSilver = 12632256;

// The colour values every window uses for its editors and grids.
struct ScreenColors {
    int focus = 65535;              // "[色]=" editors and entry boxes with the focus (yellow)
    int fixed = 16744576;           // "[固定]=" fixed cells of the slip grid
    int stripe = 16700369;          // "[縞]=" alternate rows
    int fixedFont = 16777215;       // "[固定Font]=" text of fixed cells (white)
    std::array<int, 11> columnText{};  // "[文字1]=" … "[文字11]=": index 0 is column 1 (black)
    int fixed2 = clBtnFace;         // "[固定2]=" fixed cells of the parts grid
    int stripe2 = 15658734;         // "[縞2]=" stripes of the parts grid
    int fixedFont2 = 0;             // "[固定Font2]=" fixed-cell text of the parts grid
    int colorBar = 65280;           // "[color_bar]=" colour bar of the parts window (lime)

    bool operator==(const ScreenColors&) const = default;
};

// The program-wide colours: the main window stores what SET2_YOMIKOMI read here, changes them
// from the screen customisation and writes them back at close; other windows read them when
// they colour their editors and grids.
ScreenColors& programColors();

// A function key bound to an item of the main menu.
struct FunctionKeyBinding {
    int key = 1;        // 1 … 12 for F1 … F12
    int menuIndex = 0;  // index of the item in the main menu, in menu order (0-based)
    bool operator==(const FunctionKeyBinding&) const = default;
};

// Everything SET2.ixi keeps.
struct Set2Settings {
    int PRN_S = 0;         // slip layout: 0 ５行, 1 ７行, 2 24行, 3 36行
    bool Sunpou = true;    // 形状・寸法 ticked
    ScreenColors colors;
    bool keyBarFileLabelVisible = false;  // "[キー]=": the second label ("2 ﾌｧｲﾙ") of the key bar shows
    QString KAKERITU;      // markup-rate box
    QString MARUME = QStringLiteral("0");  // rounding-digit box
    QRect window;          // outer geometry of the main window
    bool AUTO_MODE = false;   // "[Pin]="
    bool INS_MODE = true;     // "[INS_MODE]="
    // Writing: one entry per menu item whose shortcut is F1 … F12 without modifier, in menu
    // order. After reading: the bindings the file names, in key order F1 … F12 (a key named on
    // several lines once, by its last line); the window gives the item of each index that key
    // and ignores an index that names no item.
    QList<FunctionKeyBinding> functionKeys;
    std::array<QString, 12> hints;  // hints of the key-bar labels StaticText7 … StaticText18

    bool operator==(const Set2Settings&) const = default;
};

// The values of the four geometry keys as the file left them (after the 4-character cut);
// nullopt when the key is absent.
struct StoredGeometry {
    std::optional<QString> Top, Left, Height, Width;
};

// Where the main window goes: top and left start at 0 and the size at `current`'s, then
// "[Top]=", "[Left]=", "[Height]=", "[Width]=" are applied in this order:
//  - Top: empty → 0; a value whose absolute value is larger than the current height → 0;
//    otherwise the value. Left likewise with the current width.
//  - Height: empty → work-area height; at most the work-area height (absolute) → the value;
//    larger → work-area height. Width likewise with the work-area width. A height or width
//    of 0 or less (which would leave no window to see) also gives the work-area size.
// Only the size of the work area takes part; the position stays in screen coordinates.
QRect SET2_WINDOW_RECT(const StoredGeometry& stored, const QRect& current, const QRect& workArea);

struct Set2ReadResult {
    ReadStatus status = ReadStatus::Missing;
    // Colour keys whose last line held no integer. Their line is skipped: the colour keeps
    // the value of an earlier good line or its default.
    QStringList badColorKeys;
};

// The lines of a SET2.ixi as read (last matching line wins) applied onto `s`, which holds
// the form's state on entry. Defaults are set first: every colour, MARUME "0", top 0 and left
// 0, AUTO_MODE clear, INS_MODE set. `workArea` is the screen's work area.
Set2ReadResult applySet2Lines(const QStringList& lines, Set2Settings& s, const QRect& workArea);
// Sets the defaults, then reads SET2.ixi in `folder` when it exists. A missing or unreadable
// file leaves the defaults (status Missing or Failed).
Set2ReadResult SET2_YOMIKOMI(const QString& folder, Set2Settings& s, const QRect& workArea);

// The lines SET2_KAKIDASI writes, in their fixed order (42 + one per bound function key).
QStringList set2Lines(const Set2Settings& s);
// Rewrites SET2.ixi whole (CP932, CR LF). False when it could not be written.
bool SET2_KAKIDASI(const QString& folder, const Set2Settings& s);

// Everything SEIKYUU.ixi keeps.
struct SeikyuuSettings {
    bool NOUHIN = false;   // 納品書
    bool SEIKYUU = false;  // 請求書
    bool JURYOU = false;   // 受領書
    bool HIKAE = false;    // 伝票控
    bool UTIZEI = false;   // 内税伝票
    bool HIKAZEI = false;  // 非課税伝票
    bool SOTOZEI = false;  // 外税伝票
    bool NIGOU = false;    // 様式２号
    int KEISYOU = -1;      // item index of the honorific box, −1 nothing selected
    bool A5 = false;

    bool operator==(const SeikyuuSettings&) const = default;
};

// Ticks what the lines name onto `s` (the form's state on entry): a box is only ever ticked,
// never unticked; a tax line selects its button and clears the other two. When no tax
// button is selected afterwards, 外税 is. The honorific index changes only when a line names
// it ("[敬称]=" + up to 3 characters, 0 when not a number).
void applySeikyuuLines(const QStringList& lines, SeikyuuSettings& s);
// Reads SEIKYUU.ixi in `folder`; a missing file ticks nothing but still leaves 外税 selected
// when no tax button was.
ReadStatus SEIKYUU_YOMIKOMI(const QString& folder, SeikyuuSettings& s);

QStringList seikyuuLines(const SeikyuuSettings& s);
bool SEIKYUU_KAKIDASI(const QString& folder, const SeikyuuSettings& s);

// Column widths of the slip grid SG1: a list of its 12 column widths in pixels, −1 hidden.
constexpr int kSlipColumns = 12;

// Applies the start-up widths of SET2.ixi ("[SG1_1_WIDTH]=", "[SG1_2_WIDTH]=",
// "[SG1_4_WIDTH]=" … "[SG1_11_WIDTH]=", each the first line that holds the key) onto
// `widths`: column 1 from its key (default 20) when `ruiMode`, else hidden; when column 4 is
// hidden, column 2 from its key (default 537), else column 2 (default 326) and column 4
// (default 210); columns 5 … 11 with the defaults 50, 40, 60, 60, 70, 70, 39.
QList<int> SET_SG1_COL_WIDTH(const QList<int>& widths, bool ruiMode, const QStringList& set2FileLines);
// The same reading SET2.ixi in `folder` (a missing file gives every default).
QList<int> SET_SG1_COL_WIDTH(const QString& folder, const QList<int>& widths, bool ruiMode);

// "SEL_WIDTH1.ixi" for width setting 1, "SEL_WIDTH2.ixi" for width setting 2.
QString columnWidthFileName(int setting);
// The ten lines of a width setting: "[分類幅]=" (column 1 when `ruiMode`, else -1),
// "[品名幅]=" (2), "[寸法幅]=" (4), "[数量幅]=" (5) … "[原価率幅]=" (11).
QStringList columnWidthLines(const QList<int>& widths, bool ruiMode);
bool writeColumnWidths(const QString& folder, int setting, const QList<int>& widths, bool ruiMode);
// Applies the lines of a width setting onto `widths`, line by line: the value is at most 3
// characters after the line's first "="; an empty value changes nothing. "[分類幅]=" sets
// column 1 (default 20) when `ruiMode`, else hides it, and remembers the value as the
// category width (0 when not a number); "[品名幅]=" sets column 2 (default 305), plus the
// category width and 1 more when that is above 0; the other keys set their columns with the
// defaults 210, 50, 40, 60, 60, 70, 70, 39.
QList<int> applyColumnWidthLines(const QStringList& lines, const QList<int>& widths, bool ruiMode);
// Reads width setting 1 or 2 from `folder` onto `widths`; a missing file changes nothing.
ReadStatus readColumnWidths(const QString& folder, int setting, QList<int>& widths, bool ruiMode);

// Number readers of the key files. intDef: leading blanks, an optional sign and decimal
// digits (or "$"/"0x" and hex digits), nothing after, within the int range; else `def`.
// strictInt: the same rule, nullopt instead of a default.
std::optional<int> strictInt(const QString& text);
int intDef(const QString& text, int def);

}  // namespace slipfiles
