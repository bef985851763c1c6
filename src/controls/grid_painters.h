#pragma once
// Cell painters shared by every grid of the program, and the number reading and formatting
// they need. Colours are the classic 16-colour values the program has always used.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QFont;
class QPainter;

namespace gridcolors {
inline const QColor clBlack{0, 0, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clRed{255, 0, 0};
inline const QColor clFuchsia{255, 0, 255};
inline const QColor clLime{0, 255, 0};
inline const QColor clAqua{0, 255, 255};
inline const QColor clYellow{255, 255, 0};
inline const QColor clSilver{192, 192, 192};
}  // namespace gridcolors

// A colour stored in the settings files: 0x00BBGGRR as a decimal integer; values with the
// high bit set name a system colour and are taken from the application palette.
QColor WinColor(qint64 value);

// What is drawn on the screen shows the yen sign where the text holds a backslash
// (the CP932 byte 0x5C).
QString ScreenText(const QString& text);

// Reads a number the way the number cells are read: optional blanks around, optional sign,
// digits with an optional point, optional exponent. No thousands separators.
bool ReadNumber(const QString& text, long double* value = nullptr);

// Formats a value like the patterns "0.##" with at least `minDecimals` and at most
// `maxDecimals` decimals (rounded half away from zero on 15 significant digits), with
// thousands separators when `thousands`. A value that rounds to zero carries no sign.
QString FormatNumber(long double value, int minDecimals, int maxDecimals, bool thousands);

// Number text with thousands separators: "###,##0.##" (maxDecimals 2) or "###,##0.###"
// (maxDecimals 3). Empty stays empty. A text that is not a number gives "" and *ok false.
QString STR_COMMA(const QString& text, int maxDecimals = 2, bool* ok = nullptr);

// The percentage text of a rate cell: "##0.0" followed by "%"; "" for an empty or
// unreadable text (*ok false when unreadable).
QString CenterParText(const QString& text, bool* ok = nullptr);

// Colour decisions of MIGIYOSE: red when the text begins with "-", fuchsia when it contains
// "." (fuchsia wins), else `normal`.
QColor MigiyoseColor(const QString& text, const QColor& normal);
// Where MIGIYOSE draws (top-left of the text): x = right - text width - 4, y = top + 4.
// `right` is the last pixel column inside the rectangle plus one, as the canvas counts it.
QPoint MigiyosePos(const QRect& rect, int textWidth);
// Where CENTERYOSE draws: x = left + (width - text width) / 2 (towards zero), y = top + 4.
QPoint CenterYosePos(const QRect& rect, int textWidth);

// The painters: each fills the rectangle with the painter's brush and draws the text clipped
// to it, its top-left corner at the positions above, in the painter's pen colour (MIGIYOSE
// changes the pen colour by its rule, and leaves it changed, as the canvas did).
void MIGIYOSE(QPainter& p, const QRect& rect, const QString& text);
void CENTERYOSE(QPainter& p, const QRect& rect, const QString& text);
// The texts of MIGIYOSE and CENTERYOSE alone, for a cell whose background its window has
// painted (a striped row, the current row's box): placed, coloured (MIGIYOSE's rule from the
// painter's pen colour) and drawn smaller where the cell cannot hold them whole, as those
// draw them. The painter's font stays as it was.
void MigiyoseText(QPainter& p, const QRect& rect, const QString& text);
void CenterYoseText(QPainter& p, const QRect& rect, const QString& text);
void CENTERPAR(QPainter& p, const QRect& rect, const QString& text);
// Left-aligned text 2 pixels from the left and 4 below the top, clipped; fills first.
void LEFTYOSE(QPainter& p, const QRect& rect, const QString& text);
// The mark of a cell of the current row in the list windows: a yellow box framed in white
// (3 pixels, mitred), 4 pixels inside the cell, so the row's own background still shows at the
// cell's edge. Leaves that pen and brush set.
void SelectedRowBox(QPainter& p, const QRect& rect);

// A title or figure that its cell cannot show whole at the grid's size is drawn whole at a
// smaller one: sets the painter's font to the largest size of its face, from its own size
// down in steps of half a point, in which every line of `text` (broken at CR, LF or CR LF)
// is at most `room` pixels wide, and returns the widest line's width in it. A text that fits
// leaves the painter's font as it is.
int FitFontToWidth(QPainter& p, int room, const QString& text);
// The same rule for a text whose width `widthIn` measures in a given font: makes `f` the
// largest size of its face, from its own down in half points, in which that width is at most
// `room` (`f` unchanged where it already is, or where `room` is not above 0), and returns the
// width in it.
int ShrinkFontToWidth(QFont& f, int room, const std::function<int(const QFont&)>& widthIn);

// Draws `text` with its top-left corner at `pos`, clipped to `clip` (screen text mapping
// applied). Used by the painters above.
void DrawTextAt(QPainter& p, const QRect& clip, const QPoint& pos, const QString& text);
