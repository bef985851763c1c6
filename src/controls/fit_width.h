#pragma once
// Widths a layout gives fields and grid columns are the widths at the default font, and the
// least at every size. Where a larger font needs more room for what a field or column must
// show (a date, the widest figure it holds, its title), the width grows to fit, so that the
// text is never cut at the edge. Widths a user set keep what the user set.
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>

class QAbstractSpinBox;
class QLineEdit;
class StringGrid;

namespace fitwidth {

// Room the cell painters leave beside a text: MIGIYOSE 1 left and 4 right, CENTERYOSE 1 on
// either side, LEFTYOSE 2 left (and as much right, so that the last glyph does not touch
// the line).
constexpr int kRightAligned = 5;
constexpr int kCentred = 2;
constexpr int kLeftAligned = 4;

// The widest date the date fields and columns show: the digits of the screen fonts are of
// one width.
inline const QString kWidestDate = QStringLiteral("0000/00/00");

// The grids' font size at the start, for which the layout's widths were made.
constexpr int kDefaultPointSize = 9;

// The widest figure of nines with thousands separators and `decimals` ("99,999.99") that a
// column of `layoutWidth` shows whole in `font` at the default size: what the column must
// still show whole at a larger size.
QString widestFigure(int layoutWidth, const QFont& font, int margins, int decimals = 0);

// The width at `font` that holds what `layoutWidth` holds at the default size of the same
// face, measured on `sample`: for columns of free text of one kind (telephone numbers).
int heldAtDefault(int layoutWidth, const QFont& font, const QString& sample);

// Shares `room` pixels among growths asked for, in proportion to what each asked; none gets
// more than it asked, and all get what they asked when the room holds it.
QList<int> shareRoom(const QList<int>& asked, int room);

// The widest of `texts` drawn in `font`, plus `margins`; at least `layoutWidth`.
int cellWidth(int layoutWidth, const QFont& font, const QStringList& texts, int margins);

// What a one-line text field needs to show `text` whole in its own font: the text, the
// field's frame and text margins, and the cursor.
int fieldWidthFor(const QLineEdit* field, const QString& text);
// What a date or number picker needs to show its widest value whole in its own font,
// with its buttons and frame.
int fieldWidthFor(const QAbstractSpinBox* field);

// A field of a fixed width: `layoutWidth`, or what its font needs when that is more.
void fitField(QLineEdit* field, int layoutWidth, const QString& text);
void fitField(QAbstractSpinBox* field, int layoutWidth);

// Columns of a grid whose layout widths grow with the grid's font. A column whose width is
// not the layout's (nor the width this fit gave it) was set by the user and stays as it is.
class GridColumns {
public:
    struct Column {
        Column(int column, int layout, QStringList shown = {}, int textMargins = kCentred)
            : col(column), layoutWidth(layout), texts(std::move(shown)), margins(textMargins) {}
        int col = 0;
        int layoutWidth = 0;
        QStringList texts;     // what the column must show whole, besides its title
        int margins = kCentred;
        bool title = true;     // the title in row 0 must fit as well
        int titleMargins = kCentred;
        QString heldSample;    // when set: the column holds at any font what it held at the default
        // When above 0: a wide column of free text that gives up to its layout width less this
        // (never its title's room) where the window cannot hold even the layout's widths.
        int least = 0;
    };
    GridColumns() = default;
    explicit GridColumns(QList<Column> columns) : columns_(std::move(columns)) {}
    void setColumns(QList<Column> columns);
    // The columns that give room (`least`) give it as well for the others to grow to what they
    // must show whole, not only where the window cannot hold the layout's widths: a list whose
    // figures would otherwise be cut at a larger font.
    void setGiveForGrowth(bool on) { giveForGrowth_ = on; }

    // Sets each column to its layout width grown for `font`, unless the user set its width.
    // The columns together grow by at most `room` pixels (a window that follows its grid
    // stays within the work area); a `room` below 0 is taken from the columns that give room.
    void fit(StringGrid& grid, const QFont& font, int room = std::numeric_limits<int>::max());
    // How much wider than their layout widths fit() made the columns that still have the
    // width it gave them (less what the columns that gave room gave).
    int grownBy(const StringGrid& grid) const;
    // The width to store in a width file: the layout's while the column keeps the width
    // fit() gave it, so that a larger font never becomes the width at the default one.
    int storedWidth(const StringGrid& grid, int col) const;
    QList<int> storedWidths(const StringGrid& grid) const;

private:
    QList<Column> columns_;
    QHash<int, int> grown_;  // column -> the width fit() gave it
    bool giveForGrowth_ = false;
};

}  // namespace fitwidth
