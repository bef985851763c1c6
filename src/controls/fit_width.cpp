/*
 * Works out the widths that let fields and grid columns show their content whole when the font is
 * larger than the one the layout was made for. The free functions measure text (the widest figure,
 * a sample, a field's frame) and share a limited room among the columns that ask to grow.
 * GridColumns::fit joins them column by column and records in grown_ the width it gave each
 * column. grownBy and storedWidth compare the grid's current width with that record, which is how
 * a fitted width is told apart from one the user set.
 */
#include "controls/fit_width.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "controls/grid_painters.h"
#include "platform/string_grid.h"

namespace fitwidth {

// Tries 9, 99, 999 and so on up to 15 nines, each formatted with separators plus the decimals, and
// keeps the last one that fits at the default size. If "9,999" plus margins fits but "99,999" does
// not, the result is "9,999". The result is empty when not even "9" fits.
QString widestFigure(int layoutWidth, const QFont& font, int margins, int decimals) {
    QFont f = font;
    f.setPointSize(kDefaultPointSize);
    const QFontMetrics fm(f);
    QString widest;
    long double nines = 9;
    // A long double holds every run of up to 15 nines exactly, so the figure is never rounded.
    for (int digits = 1; digits <= 15; ++digits, nines = nines * 10 + 9) {
        QString figure = FormatNumber(nines, 0, 0, true);
        if (decimals > 0) figure += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
        if (fm.horizontalAdvance(figure) + margins > layoutWidth) break;
        widest = figure;
    }
    return widest;
}

// Scales layoutWidth by the sample's width now over its width at the default size, rounded up. For
// layoutWidth 90, 50 px before and 61 px now: (5490 + 49) / 50 = 110.
int heldAtDefault(int layoutWidth, const QFont& font, const QString& sample) {
    QFont base = font;
    base.setPointSize(kDefaultPointSize);
    const int before = QFontMetrics(base).horizontalAdvance(sample);
    const int now = QFontMetrics(font).horizontalAdvance(sample);
    // A font that is no wider, or a sample with no width, keeps the layout width; the width never
    // shrinks.
    if (before <= 0 || now <= before) return layoutWidth;
    return int((qint64(layoutWidth) * now + before - 1) / before);
}

// Negative requests count as 0. For requests {30, 10} and room 20, the total 40 gives shares
// 30*20/40 = 15 and 10*20/40 = 5. Shares round down, so some pixels may go unused, and `left`
// keeps the sum within the room. A room at or below 0 gives every request 0.
QList<int> shareRoom(const QList<int>& asked, int room) {
    qint64 total = 0;
    for (int a : asked) total += std::max(0, a);
    QList<int> given;
    if (total == 0 || total <= room) {
        for (int a : asked) given << std::max(0, a);
        return given;
    }
    int left = std::max(0, room);
    for (int a : asked) {
        const int share = std::min<qint64>(left, std::max(0, a) * qint64(std::max(0, room)) / total);
        given << share;
        left -= share;
    }
    return given;
}

// Texts are measured as they are drawn, with the backslash shown as the yen sign. Empty texts are
// skipped, so a list of empty texts gives layoutWidth.
int cellWidth(int layoutWidth, const QFont& font, const QStringList& texts, int margins) {
    const QFontMetrics fm(font);
    int w = layoutWidth;
    for (const QString& t : texts)
        if (!t.isEmpty()) w = std::max(w, fm.horizontalAdvance(ScreenText(t)) + margins);
    return w;
}

int fieldWidthFor(const QLineEdit* field, const QString& text) {
    // As the field lays out its text: the frame the style draws, the text margins, 2 pixels
    // either side of the line, and a pixel for the cursor after the last character.
    constexpr int kLineMargin = 2;
    QStyleOptionFrame opt;
    opt.initFrom(field);
    // Any fixed width works here: the style's contents rectangle subtracted from that same width
    // leaves the pixels taken by the frame and padding.
    opt.rect = QRect(0, 0, 200, field->height());
    opt.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
    const int chrome = 200 - field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field).width();
    const QMargins m = field->textMargins();
    return field->fontMetrics().horizontalAdvance(text) + chrome + m.left() + m.right() + 2 * kLineMargin + 1;
}

int fieldWidthFor(const QAbstractSpinBox* field) { return field->sizeHint().width(); }

// The field is never narrower than its layout width.
void fitField(QLineEdit* field, int layoutWidth, const QString& text) {
    field->setFixedWidth(std::max(layoutWidth, fieldWidthFor(field, text)));
}

void fitField(QAbstractSpinBox* field, int layoutWidth) {
    field->setFixedWidth(std::max(layoutWidth, fieldWidthFor(field)));
}

// Recorded widths belong to the old list, so they are dropped. Columns at their layout width still
// count as fitted.
void GridColumns::setColumns(QList<Column> columns) {
    columns_ = std::move(columns);
    grown_.clear();
}

void GridColumns::fit(StringGrid& grid, const QFont& font, int room) {
    QList<const Column*> ours;
    QList<int> asked, gives;
    for (const Column& c : columns_) {
        if (c.col < 0 || c.col >= grid.ColCount()) continue;
        const int now = grid.colWidth(c.col);
        // A column counts as fitted when it has its layout width or the width the last fit gave
        // it. Any other width, or a hidden column (negative width), is left alone and forgotten.
        const bool fitted = now == c.layoutWidth || (grown_.contains(c.col) && grown_.value(c.col) == now);
        if (!fitted || now < 0) {
            grown_.remove(c.col);
            continue;
        }
        // The title is measured against a layout width of 0, which gives its text width plus
        // titleMargins. The title counts for nothing when it is switched off or the grid has no
        // rows.
        const int title = c.title && grid.RowCount() > 0 ? cellWidth(0, font, {grid.cell(c.col, 0)}, c.titleMargins) : 0;
        int w = std::max(cellWidth(c.layoutWidth, font, c.texts, c.margins), title);
        if (!c.heldSample.isEmpty()) w = std::max(w, heldAtDefault(c.layoutWidth, font, c.heldSample));
        ours << &c;
        asked << w - c.layoutWidth;
        // What a giving column can give up. For layoutWidth 200, least 80 and a title of 60: 200 -
        // 80 = 120.
        gives << (c.least > 0 ? std::max(0, c.layoutWidth - std::max(c.least, title)) : 0);
    }
    int giving = 0;
    for (int g : gives) giving += g;
    // With giveForGrowth the room is raised by everything the givers can give, capped at the int
    // maximum so the sum cannot overflow.
    const QList<int> given = shareRoom(asked, giveForGrowth_ ? int(std::min<qint64>(std::numeric_limits<int>::max(), qint64(room) + giving)) : room);
    qint64 growth = 0;
    for (int g : given) growth += g;
    // Pixels that must come back from the givers. With room -30 and no growth this is 30.
    int owed = int(std::max<qint64>(0, growth - room));
    for (int i = 0; i < ours.size(); ++i) {
        int w = ours[i]->layoutWidth + given[i];
        // Only columns that were given no growth give room, each at most its own `gives`. Earlier
        // columns in the list give first.
        if (given[i] == 0 && owed > 0 && gives[i] > 0) {
            const int give = std::min(owed, gives[i]);
            w -= give;
            owed -= give;
        }
        // Records the width so that the next fit, grownBy and storedWidth can recognise it as
        // fitted.
        grown_.insert(ours[i]->col, w);
        if (grid.colWidth(ours[i]->col) != w) grid.setColWidth(ours[i]->col, w);
    }
}

// Sums the difference from the layout width over the columns still at their fitted width; givers
// make it smaller.
int GridColumns::grownBy(const StringGrid& grid) const {
    int by = 0;
    for (const Column& c : columns_)
        if (grown_.contains(c.col) && grown_.value(c.col) == grid.colWidth(c.col)) by += grid.colWidth(c.col) - c.layoutWidth;
    return by;
}

// Example: layout width 80, fit gave 96 and the grid still shows 96, so 80 is returned. If the
// user dragged the column to 110, 110 is returned.
int GridColumns::storedWidth(const StringGrid& grid, int col) const {
    const int now = grid.colWidth(col);
    for (const Column& c : columns_)
        if (c.col == col && grown_.contains(col) && grown_.value(col) == now) return c.layoutWidth;
    return now;
}

// Gives one entry for each column of the grid. Columns outside the list keep their current width.
QList<int> GridColumns::storedWidths(const StringGrid& grid) const {
    QList<int> out;
    for (int c = 0; c < grid.ColCount(); ++c) out << storedWidth(grid, c);
    return out;
}

}  // namespace fitwidth
