/*
 * Holds the cell painters and number helpers the grids share. Text is mapped through ScreenText
 * before it is measured or drawn. Numbers are read with numfmt::tryParseFloat and written with
 * numfmt::formatFloat, using a mask built from the decimal counts. The aligned painters fill the
 * cell, choose a pen colour, shrink the font when the text would not fit, and draw clipped at a
 * fixed offset. Shrinking changes the painter's font while it measures, so the painters keep the
 * old font and set it back after drawing.
 */
#include "controls/grid_painters.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>

#include "platform/numfmt.h"

// Only the low 32 bits count. When the high bit is set, the low byte picks a palette role, and
// unknown indexes fall back to Window. Otherwise the low byte is red: 255 gives (255, 0, 0) and
// 16711680 gives blue.
QColor WinColor(qint64 value) {
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (v & 0xFFu) {
            case 5: return pal.color(QPalette::Base);             // window
            case 6: return pal.color(QPalette::Shadow);           // window frame
            case 8: return pal.color(QPalette::Text);             // window text
            case 13: return pal.color(QPalette::Highlight);
            case 14: return pal.color(QPalette::HighlightedText);
            case 15: return pal.color(QPalette::Button);          // button face
            case 16: return pal.color(QPalette::Dark);            // button shadow
            case 17: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
            case 18: return pal.color(QPalette::ButtonText);
            case 20: return pal.color(QPalette::Light);           // button highlight
            default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString ScreenText(const QString& text) {
    // Text without a backslash is returned as it is, with no copy made.
    if (!text.contains(QLatin1Char('\\'))) return text;
    QString s = text;
    s.replace(QLatin1Char('\\'), QChar(0x00A5));
    return s;
}

bool ReadNumber(const QString& text, long double* value) {
    long double v = 0;
    if (!numfmt::tryParseFloat(text, v)) return false;
    // The value is written only when the parse succeeds; a null pointer just checks the text.
    if (value) *value = v;
    return true;
}

// The counts are clamped so that 0 <= minDecimals <= maxDecimals. With thousands, min 1 and max 3
// the mask is "###,##0.0##".
QString FormatNumber(long double value, int minDecimals, int maxDecimals, bool thousands) {
    if (maxDecimals < 0) maxDecimals = 0;
    if (minDecimals > maxDecimals) minDecimals = maxDecimals;
    if (minDecimals < 0) minDecimals = 0;
    QString mask = thousands ? QStringLiteral("###,##0") : QStringLiteral("##0");
    if (maxDecimals > 0)
        mask += QLatin1Char('.') + QString(minDecimals, QLatin1Char('0')) +
                QString(maxDecimals - minDecimals, QLatin1Char('#'));
    return numfmt::formatFloat(mask, value);
}

QString STR_COMMA(const QString& text, int maxDecimals, bool* ok) {
    if (ok) *ok = true;
    if (text.isEmpty()) return QString();
    long double v = 0;
    if (!ReadNumber(text, &v)) {
        if (ok) *ok = false;
        return QString();
    }
    // The mask has no forced decimals, so a whole number shows no decimal point.
    return FormatNumber(v, 0, maxDecimals, true);
}

QString CenterParText(const QString& text, bool* ok) {
    if (ok) *ok = true;
    if (text.isEmpty()) return QString();
    long double v = 0;
    if (!ReadNumber(text, &v)) {
        if (ok) *ok = false;
        return QString();
    }
    // Always exactly one decimal and no separators, so "12.34" becomes "12.3%".
    return FormatNumber(v, 1, 1, false) + QLatin1Char('%');
}

QColor MigiyoseColor(const QString& text, const QColor& normal) {
    QColor c = normal;
    if (text.startsWith(QLatin1Char('-'))) c = gridcolors::clRed;
    // Checked after the minus sign, so "-1.5" is drawn in fuchsia, not red.
    if (text.contains(QLatin1Char('.'))) c = gridcolors::clFuchsia;
    return c;
}

QPoint MigiyosePos(const QRect& rect, int textWidth) {
    // Example: rect x 10, width 80, text 30 gives x = 10 + 80 - 30 - 4 = 56.
    return QPoint(rect.x() + rect.width() - textWidth - 4, rect.y() + 4);
}

QPoint CenterYosePos(const QRect& rect, int textWidth) {
    // Example: width 80 and text 31 give an offset of 49 / 2 = 24.
    return QPoint(rect.x() + (rect.width() - textWidth) / 2, rect.y() + 4);
}

void DrawTextAt(QPainter& p, const QRect& clip, const QPoint& pos, const QString& text) {
    if (text.isEmpty()) return;
    // Save and restore keep the added clip from reaching later drawing.
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    const QFontMetrics fm = p.fontMetrics();
    // drawText takes a baseline, so the ascent is added to put the text's top at pos.y().
    p.drawText(pos.x(), pos.y() + fm.ascent(), ScreenText(text));
    p.restore();
}

namespace {
int textWidth(QPainter& p, const QString& text) { return p.fontMetrics().horizontalAdvance(ScreenText(text)); }

// An empty list measures 0.
int widestLine(QPainter& p, const QStringList& lines) {
    int w = 0;
    for (const QString& line : lines) w = std::max(w, textWidth(p, line));
    return w;
}

// A number wider than its cell (less `slack`) is drawn smaller, so that it never loses digits
// to the cell's edge. Returns the text's width in the size taken; `before` receives the font
// to restore.
int fitFont(QPainter& p, const QRect& rect, const QString& text, int slack, QFont& before) {
    // Kept here because FitFontToWidth leaves the painter in the shrunk size.
    before = p.font();
    return FitFontToWidth(p, rect.width() - slack, text);
}
}  // namespace

// Steps down by half a point, or by one pixel for fonts sized in pixels, and stops at size 4 even
// if the text is still too wide; the width at that last size is returned. A 9 pt text 130 px wide
// with room 120 tries 8.5, 8.0 and so on until it fits.
int ShrinkFontToWidth(QFont& f, int room, const std::function<int(const QFont&)>& widthIn) {
    int width = widthIn(f);
    if (room <= 0 || width <= room) return width;
    const bool points = f.pointSizeF() > 0;
    qreal size = points ? f.pointSizeF() : f.pixelSize();
    while (size > 4 && width > room) {
        size -= points ? 0.5 : 1;
        if (points)
            f.setPointSizeF(size);
        else
            f.setPixelSize(int(size));
        width = widthIn(f);
    }
    return width;
}

int FitFontToWidth(QPainter& p, int room, const QString& text) {
    // The expression is built once. Text is split only when it holds a line break.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    const QStringList lines = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ? text.split(breaks) : QStringList{text};
    QFont f = p.font();
    // Each try sets the painter's font, so the painter ends in the last size tried, which is the
    // returned one.
    return ShrinkFontToWidth(f, room, [&](const QFont& size) {
        p.setFont(size);
        return widestLine(p, lines);
    });
}

void MigiyoseText(QPainter& p, const QRect& rect, const QString& text) {
    // The colour is taken from the pen's current colour, so a cell that comes in with a custom pen
    // keeps it unless the rule changes it.
    p.setPen(MigiyoseColor(text, p.pen().color()));
    QFont before;
    const int width = fitFont(p, rect, text, 5, before);  // 4 pixels right of the text, 1 left
    DrawTextAt(p, rect, MigiyosePos(rect, width), text);
    p.setFont(before);
}

void CenterYoseText(QPainter& p, const QRect& rect, const QString& text) {
    QFont before;
    // Slack 2 leaves 1 pixel on either side.
    const int width = fitFont(p, rect, text, 2, before);
    DrawTextAt(p, rect, CenterYosePos(rect, width), text);
    p.setFont(before);
}

void MIGIYOSE(QPainter& p, const QRect& rect, const QString& text) {
    // Fills with the brush the caller set before drawing; the text is then positioned for the
    // shrunk width.
    p.fillRect(rect, p.brush());
    MigiyoseText(p, rect, text);
}

void CENTERYOSE(QPainter& p, const QRect& rect, const QString& text) {
    p.fillRect(rect, p.brush());
    CenterYoseText(p, rect, text);
}

void CENTERPAR(QPainter& p, const QRect& rect, const QString& text) {
    // An empty (or unreadable) rate still paints its cell.
    CENTERYOSE(p, rect, CenterParText(text));
}

void LEFTYOSE(QPainter& p, const QRect& rect, const QString& text) {
    p.fillRect(rect, p.brush());
    // This painter neither shrinks nor colours the text; long text is simply clipped at the cell
    // edge.
    DrawTextAt(p, rect, QPoint(rect.x() + 2, rect.y() + 4), text);
}

void SelectedRowBox(QPainter& p, const QRect& rect) {
    QPen frame(gridcolors::clWhite);
    frame.setWidth(3);
    frame.setJoinStyle(Qt::MiterJoin);
    // A pen 3 wide is drawn centred on the rectangle's edges, so the frame spreads about one pixel
    // on each side of the inset line.
    p.setPen(frame);
    p.setBrush(gridcolors::clYellow);
    p.drawRect(rect.adjusted(4, 4, -4, -4));
}
