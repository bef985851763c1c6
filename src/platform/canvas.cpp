/*
 * Turns drawing calls into recorded operations and plays them onto a QPainter. Each Canvas call
 * copies the current Font, Pen and Brush into a CanvasOp and hands it to perform(): PainterCanvas
 * draws it at once, RecordingCanvas appends it to a caller's list, and play() later feeds a
 * recorded op back through the same calls. Text is measured with font metrics cached per face and
 * pixel size, so widths agree between measuring and drawing. On non-raster devices, images with
 * partial transparency are flattened over white, and bold is drawn as outline strikes.
 */
#include "platform/canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

#include "platform/picture.h"

int CanvasFont::pixelHeight() const {
    // Point size at the canvas resolution, rounded half away from zero like the platform did.
    const long long v = (static_cast<long long>(std::abs(Size)) * PixelsPerInch * 2 + 72) / 144;
    return v < 1 ? 1 : int(v);
}

namespace canvas {

QColor toQColor(int winColor) {
    const unsigned v = static_cast<unsigned>(winColor);
    // The high bit marks a system colour whose low byte is an index; otherwise red, green and blue
    // are the low, middle and third bytes.
    if (v & 0x80000000u) {
        // System colours: the window and button faces are light, the rest are text colours.
        const unsigned idx = v & 0xFFu;
        if (idx == 5 || idx == 15 || idx == 20 || idx == 22) return QColor(255, 255, 255);
        return QColor(0, 0, 0);
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Inverse of toQColor for ordinary colours: alpha is dropped and the high bit is never set.
int fromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QString family(const QString& face) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳＰ ゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS PMincho"), QStringLiteral("IPAPMincho")},
    };
    // Known faces are replaced by a mapped family; any other face is used only if the font
    // database has it, and the IPAPGothic family is the fallback, also for an empty face.
    auto it = known.constFind(face);
    if (it != known.constEnd()) return it.value();
    // Caches each lookup result, present or absent, so the database is asked once per face; not
    // locked, so it relies on being called from one thread.
    static QHash<QString, bool> installed;
    if (!face.isEmpty()) {
        auto f = installed.constFind(face);
        bool has;
        if (f == installed.constEnd()) {
            has = QFontDatabase::hasFamily(face);
            installed.insert(face, has);
        } else {
            has = f.value();
        }
        if (has) return face;
    }
    return QStringLiteral("IPAPGothic");
}

QFont qfont(const CanvasFont& f) {
    // Kerning and hinting are off so widths depend only on the glyph advances at this pixel size,
    // not on the device.
    QFont q(family(f.Name));
    q.setPixelSize(f.pixelHeight());
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferOutline);
    return q;
}

namespace {
// Measuring happens for every text of a page; the metrics of each face and pixel size are
// built once.
const QFontMetricsF& metricsFor(const CanvasFont& f) {
    static QHash<QString, QFontMetricsF*> cache;
    // The key uses the pixel height rather than the point size, so different sizes that round to
    // the same height share one entry; entries are never freed.
    const QString key = f.Name + QLatin1Char('|') + QString::number(f.pixelHeight());
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it.value();
    auto* m = new QFontMetricsF(qfont(f));
    cache.insert(key, m);
    return *m;
}
}  // namespace

QString displayText(const QString& text) {
    if (!text.contains(QLatin1Char('\\'))) return text;
    QString t = text;
    // Every backslash is shown as the yen sign; measuring and drawing both go through this, so
    // widths match what is drawn.
    t.replace(QLatin1Char('\\'), QChar(0x00A5));
    return t;
}

int boldOffset(const CanvasFont& f) {
    if (!f.Bold) return 0;
    // About one extra pixel per 24 pixels of height, at least 1 for bold: 13 px gives 1, 36 px
    // gives round(1.5) = 2.
    const int d = int(std::lround(f.pixelHeight() / 24.0));
    return d < 1 ? 1 : d;
}

int textWidth(const CanvasFont& f, const QString& text) {
    if (text.isEmpty()) return 0;
    // Includes the bold strike offset, so the width covers the rightmost strike.
    return int(std::lround(metricsFor(f).horizontalAdvance(displayText(text)))) + boldOffset(f);
}

QList<int> charAdvances(const CanvasFont& f, const QString& text) {
    QList<int> r;
    if (text.isEmpty()) return r;
    const QFontMetricsF& m = metricsFor(f);
    const QString shown = displayText(text);
    // Rounded where the characters end, so rounding never adds up along the text.
    qreal end = 0;
    int placed = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // A high surrogate is measured together with the unit after it, and that pair yields one
        // advance.
        const int n = shown.at(i).isHighSurrogate() && i + 1 < shown.size() ? 2 : 1;
        end += m.horizontalAdvance(shown.mid(i, n));
        // Example with advances of 3.4: ends at 3.4, 6.8, 10.2 round to 3, 7, 10, giving 3, 4, 3
        // rather than 3, 3, 3.
        const int at = int(std::lround(end));
        r.append(at - placed);
        placed = at;
        i += n - 1;
    }
    // The last advance takes up any gap to textWidth, including the bold offset, so the advances
    // always sum to textWidth; r is non-empty here because text is.
    r.last() += textWidth(f, text) - placed;
    return r;
}

QStringList characters(const QString& t) {
    QStringList r;
    for (int i = 0; i < t.size(); ++i) {
        // Only a high surrogate followed by a low one is one character; a lone surrogate is its
        // own entry.
        if (t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            r << t.mid(i, 2);
            ++i;
        } else {
            r << t.mid(i, 1);
        }
    }
    return r;
}

QString firstChars(const QString& t, int n) {
    int units = 0;
    // n counts characters, a surrogate pair as one; n of 0 or less gives an empty string, and n
    // beyond the end gives the whole text.
    for (int chars = 0; chars < n && units < t.size(); ++chars) {
        const bool pair = t.at(units).isHighSurrogate() && units + 1 < t.size() && t.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return t.left(units);
}

int textHeight(const CanvasFont& f, const QString&) {
    const QFontMetricsF& m = metricsFor(f);
    // The text is ignored: every line of a font is as tall as its rounded ascent plus rounded
    // descent.
    return int(std::lround(m.ascent())) + int(std::lround(m.descent()));
}

namespace {
bool rasterDevice(const QPainter& p) {
    const int t = p.device() ? p.device()->devType() : 0;
    // A painter with no device counts as non-raster, so it gets the printer handling.
    return t == QInternal::Image || t == QInternal::Pixmap || t == QInternal::Widget;
}

// Whether any pixel is neither opaque nor clear.
bool partlyTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a != 0 && a != 255) return true;
        }
    }
    return false;
}
}  // namespace

QImage printableImage(const QImage& image) {
    // Images without alpha, and those whose pixels are all fully opaque or fully clear, are
    // returned unchanged.
    if (image.isNull() || !image.hasAlphaChannel()) return image;
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!partlyTransparent(premultiplied)) return image;
    QImage out(premultiplied.size(), QImage::Format_ARGB32);
    // If the output image cannot be allocated, the original is drawn as it is.
    if (out.isNull()) return image;
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const QRgb c = in[x];
            const int a = qAlpha(c);
            // Premultiplied, a pixel over white is its colour plus the white that shows through.
            // The clear pixels are white too: the printer's image compression blurs the colour
            // under a mask into the pixels next to it.
            to[x] = a == 0 ? qRgba(255, 255, 255, 0)
                           : qRgb(qRed(c) + 255 - a, qGreen(c) + 255 - a, qBlue(c) + 255 - a);
        }
    }
    return out;
}

namespace {
// The printable form of the image last drawn on a printer, kept so that every page of a job
// draws the very same image: the PDF engine then holds it once, however many pages show it.
QImage printableOnce(const QImage& image) {
    static QMutex lock;
    static qint64 sourceKey = 0;
    static QImage printable;
    // One cached entry shared by all painting threads, so it is locked; a different image replaces
    // it.
    const QMutexLocker locked(&lock);
    if (image.cacheKey() != sourceKey) {
        printable = printableImage(image);
        sourceKey = image.cacheKey();
    }
    return printable;
}
}  // namespace

QBrush qbrush(const CanvasBrush& b) {
    const QColor c = toQColor(b.Color);
    switch (b.Style) {
    case BrushStyle::Solid: return QBrush(c);
    case BrushStyle::Clear: return QBrush(Qt::NoBrush);
    case BrushStyle::Horizontal: return QBrush(c, Qt::HorPattern);
    case BrushStyle::Vertical: return QBrush(c, Qt::VerPattern);
    case BrushStyle::FDiagonal: return QBrush(c, Qt::FDiagPattern);
    case BrushStyle::BDiagonal: return QBrush(c, Qt::BDiagPattern);
    case BrushStyle::Cross: return QBrush(c, Qt::CrossPattern);
    case BrushStyle::DiagCross: return QBrush(c, Qt::DiagCrossPattern);
    case BrushStyle::Bitmap:
        // A bitmap brush without a bitmap draws nothing rather than a solid fill.
        if (b.Bitmap.isNull()) return QBrush(Qt::NoBrush);
        return QBrush(b.Bitmap);
    }
    return QBrush(Qt::NoBrush);
}

void playOp(QPainter& p, const CanvasOp& op) {
    auto applyPen = [&p](const CanvasPen& pen) {
        QPen q(toQColor(pen.Color));
        if (pen.Width <= 1) {
            // Pens of width 0 or 1 are cosmetic and may be dotted.
            q.setWidth(0);  // one device pixel whatever the scale
            q.setStyle(pen.Style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
        } else {
            // Patterned pens exist only one pixel wide; wider ones draw solid.
            q.setWidth(pen.Width);
            q.setStyle(Qt::SolidLine);
        }
        // Flat caps and mitre joins keep line ends exactly at the given points.
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        p.setPen(q);
    };
    auto applyBrush = [&p](const CanvasBrush& b) { p.setBrush(qbrush(b)); };
    switch (op.kind) {
    case CanvasOp::Kind::Text: {
        if (op.text.isEmpty()) return;
        const QString shown = displayText(op.text);
        // Only a solid brush paints the text background, over the box TextOut measured.
        if (op.brush.Style == BrushStyle::Solid)
            p.fillRect(QRect(op.x1, op.y1, op.w, op.h), toQColor(op.brush.Color));
        const QFont qf = qfont(op.font);
        p.setFont(qf);
        p.setPen(QPen(toQColor(op.font.Color)));
        // y1 is the top of the text, so the baseline is one ascent below it.
        const qreal base = op.y1 + metricsFor(op.font).ascent();
        p.drawText(QPointF(op.x1, base), shown);
        const int d = boldOffset(op.font);
        if (d > 0 && rasterDevice(p)) {
            // Bold is struck over to the right.
            for (int k = 1; k <= d; ++k) p.drawText(QPointF(op.x1 + k, base), shown);
        } else if (d > 0) {
            // On a printer or into a PDF the strikes are outlines, so that the text itself is in
            // the file once and searching or copying finds it once.
            QPainterPath glyphs;
            // The glyphs are built at x 0 and moved by each strike's offset, from 1 to d pixels
            // right of x1.
            glyphs.addText(QPointF(0, base), qf, shown);
            QPainterPath strikes;
            for (int k = 1; k <= d; ++k) strikes.addPath(glyphs.translated(op.x1 + k, 0));
            p.save();
            // The outline strikes follow the painter's text antialiasing setting, so they match
            // the glyphs drawn above.
            p.setRenderHint(QPainter::Antialiasing, p.testRenderHint(QPainter::TextAntialiasing));
            p.fillPath(strikes, toQColor(op.font.Color));
            p.restore();
        }
        break;
    }
    case CanvasOp::Kind::MoveTo:
        // Nothing to draw: LineTo ops carry both of their ends.
        break;
    case CanvasOp::Kind::LineTo:
        applyPen(op.pen);
        p.drawLine(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2));
        break;
    case CanvasOp::Kind::Rectangle:
        applyPen(op.pen);
        applyBrush(op.brush);
        p.drawRect(QRectF(op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1));
        break;
    case CanvasOp::Kind::RoundRect:
        applyPen(op.pen);
        applyBrush(op.brush);
        // The op's w and h are the full corner ellipse sizes; halved, they are its radii.
        p.drawRoundedRect(QRectF(op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1), op.w / 2.0, op.h / 2.0,
                          Qt::AbsoluteSize);
        break;
    case CanvasOp::Kind::FillRect:
        if (op.brush.Style != BrushStyle::Clear)
            p.fillRect(QRect(QPoint(op.x1, op.y1), QPoint(op.x2 - 1, op.y2 - 1)), qbrush(op.brush));
        break;
    case CanvasOp::Kind::Image: {
        if (op.image.isNull()) return;
        // On a printer, each draw of the same image uses the cached printable form.
        const QImage image = rasterDevice(p) ? op.image : printableOnce(op.image);
        p.drawImage(QRectF(op.x1, op.y1, op.w, op.h), image, QRectF(image.rect()));
        break;
    }
    }
}

}  // namespace canvas

Canvas::~Canvas() = default;
PageTarget::~PageTarget() = default;

CanvasOp Canvas::make(CanvasOp::Kind k) const {
    CanvasOp op;
    op.kind = k;
    // The state is copied now, so a recording keeps the font, pen and brush of each op even if
    // they change later.
    op.font = Font;
    op.pen = Pen;
    op.brush = Brush;
    return op;
}

void Canvas::TextOut(int x, int y, const QString& text) {
    // An empty text draws nothing, not even its background.
    if (text.isEmpty()) return;
    CanvasOp op = make(CanvasOp::Kind::Text);
    op.x1 = x;
    op.y1 = y;
    op.text = text;
    // Width and height are stored for the background fill and for anyone reading the recorded op's
    // bounds.
    op.w = TextWidth(text);
    op.h = TextHeight(text);
    op.x2 = x + op.w;
    op.y2 = y + op.h;
    perform(op);
}

void Canvas::MoveTo(int x, int y) {
    CanvasOp op = make(CanvasOp::Kind::MoveTo);
    op.x1 = op.x2 = x;
    op.y1 = op.y2 = y;
    // Only the pen position changes; the op is still passed on so a recording keeps it.
    penPos_ = QPoint(x, y);
    perform(op);
}

void Canvas::LineTo(int x, int y) {
    CanvasOp op = make(CanvasOp::Kind::LineTo);
    op.x1 = penPos_.x();
    // A line starts from the pen position left by the last MoveTo or LineTo.
    op.y1 = penPos_.y();
    op.x2 = x;
    op.y2 = y;
    penPos_ = QPoint(x, y);
    perform(op);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    CanvasOp op = make(CanvasOp::Kind::Rectangle);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    perform(op);
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    CanvasOp op = make(CanvasOp::Kind::RoundRect);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.w = w;
    op.h = h;
    perform(op);
}

void Canvas::FillRect(const QRect& r) {
    CanvasOp op = make(CanvasOp::Kind::FillRect);
    op.x1 = r.left();
    op.y1 = r.top();
    // Right and bottom are stored one past the rectangle, the exclusive edges playOp expects.
    op.x2 = r.left() + r.width();
    op.y2 = r.top() + r.height();
    perform(op);
}

void Canvas::Draw(int x, int y, const QImage& image) { Draw(x, y, Picture(image)); }

void Canvas::Draw(int x, int y, const Picture& picture) {
    if (picture.isNull()) return;
    CanvasOp op = make(CanvasOp::Kind::Image);
    op.x1 = x;
    op.y1 = y;
    // The op takes its size from the picture, and the image is drawn scaled into that box.
    op.w = picture.width();
    op.h = picture.height();
    op.x2 = x + op.w;
    op.y2 = y + op.h;
    op.image = picture.image();
    perform(op);
}

void Canvas::play(const CanvasOp& op) {
    // Restores the recorded state first, so the calls below copy it into their new ops.
    Font = op.font;
    Pen = op.pen;
    Brush = op.brush;
    switch (op.kind) {
    case CanvasOp::Kind::Text: TextOut(op.x1, op.y1, op.text); break;
    case CanvasOp::Kind::MoveTo: MoveTo(op.x1, op.y1); break;
    case CanvasOp::Kind::LineTo:
        // Moves the pen to the recorded start, since replayed ops need not follow their MoveTo.
        penPos_ = QPoint(op.x1, op.y1);
        LineTo(op.x2, op.y2);
        break;
    case CanvasOp::Kind::Rectangle: Rectangle(op.x1, op.y1, op.x2, op.y2); break;
    case CanvasOp::Kind::RoundRect: RoundRect(op.x1, op.y1, op.x2, op.y2, op.w, op.h); break;
    case CanvasOp::Kind::FillRect: FillRect(QRect(op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1)); break;
    case CanvasOp::Kind::Image: {
        // Performed directly so the recorded size and image are kept as they are.
        CanvasOp copy = op;
        perform(copy);
        break;
    }
    }
}

PainterCanvas::PainterCanvas(QPainter* painter, int fontDpi) : painter_(painter) {
    // A non-positive dpi falls back to 96, which sets every font's pixel height.
    Font.PixelsPerInch = fontDpi > 0 ? fontDpi : 96;
}

void PainterCanvas::perform(const CanvasOp& op) {
    // With no painter, ops are dropped.
    if (painter_) canvas::playOp(*painter_, op);
}

RecordingCanvas::RecordingCanvas(QList<CanvasOp>* ops, int fontDpi) : ops_(ops) {
    Font.PixelsPerInch = fontDpi > 0 ? fontDpi : 96;
}

void RecordingCanvas::perform(const CanvasOp& op) {
    // The list is the caller's; with none, ops are dropped.
    if (ops_) ops_->append(op);
}
