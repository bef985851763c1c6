#pragma once
// The drawing surface of every printed page: the calls the layouts make (text with its top
// left corner at the point, text extents in device pixels, pens, rounded rectangles, bitmaps),
// with the font, pen and brush as running state. A layout draws on a Canvas and never knows
// whether it goes to the printer, into a recorded page or onto an image.
//
// Colours are Windows colour values (0x00BBGGRR, as they are kept in the key files) and are
// turned into real colours only at the edge (`toQColor`).
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class Picture;
class QPainter;

enum class PenStyle { Solid, Dot };
// Solid and Clear, the hatches (lines one device pixel wide, eight apart, in the brush colour,
// the paper showing between them) and a tiled bitmap.
enum class BrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross, Bitmap };

struct CanvasFont {
    QString Name;           // face as written in the settings ("ＭＳ ゴシック", ...)
    int Size = 9;           // points at PixelsPerInch
    bool Bold = false;
    int Color = 0;          // 0x00BBGGRR
    int PixelsPerInch = 96;

    // Character height in device pixels: Size * PixelsPerInch / 72, rounded (never below 1).
    int pixelHeight() const;
    bool operator==(const CanvasFont& o) const = default;
};

struct CanvasPen {
    int Color = 0;  // 0x00BBGGRR
    int Width = 1;  // device pixels; 0 and 1 draw one device pixel at any scale
    PenStyle Style = PenStyle::Solid;
    bool operator==(const CanvasPen& o) const = default;
};

struct CanvasBrush {
    int Color = 0xFFFFFF;  // 0x00BBGGRR
    BrushStyle Style = BrushStyle::Solid;
    QImage Bitmap;         // the tile of BrushStyle::Bitmap, one pixel per device pixel
    bool operator==(const CanvasBrush& o) const = default;
};

// One drawing call with the state it was drawn in. Recorded pages are lists of these, in
// device pixels; they can be inspected, played back onto a painter, or written to a file.
struct CanvasOp {
    enum class Kind {
        Text,       // text at (x1, y1) top left; w, h: its measured extent
        MoveTo,     // pen position to (x1, y1)
        LineTo,     // line from (x1, y1) (the pen position) to (x2, y2)
        Rectangle,  // (x1, y1)-(x2, y2) outlined with the pen, filled with the brush
        RoundRect,  // as Rectangle with corner ellipses w wide and h high
        FillRect,   // (x1, y1)-(x2, y2) filled with the brush, no outline
        Image,      // image with its top left corner at (x1, y1), stretched to w × h device
                    // pixels: the picture's own size
    };
    Kind kind = Kind::Text;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int w = 0, h = 0;
    QString text;
    QImage image;
    CanvasFont font;
    CanvasPen pen;
    CanvasBrush brush;
};

namespace canvas {

// Windows colour value → colour. System colours (high bit set) map to white for the window
// background and to black otherwise.
QColor toQColor(int winColor);
int fromQColor(const QColor& c);

// Installed family that stands in for a face name of the settings: "ＭＳ ゴシック" → IPAGothic,
// "ＭＳ Ｐゴシック"/"ＭＳＰ ゴシック" → IPAPGothic, "ＭＳ 明朝" → IPAMincho, "ＭＳ Ｐ明朝" →
// IPAPMincho; a family installed under its own name is used as it is; anything else IPAPGothic.
QString family(const QString& face);

// The Qt font for a canvas font (pixel-sized, so it is the same on every device). Bold is not
// set on the Qt font: the IPA faces have no bold face, so the canvas overstrikes instead.
QFont qfont(const CanvasFont& f);

// Extent of a text in device pixels with this font. "\" is measured as the yen sign it shows.
int textWidth(const CanvasFont& f, const QString& text);
int textHeight(const CanvasFont& f, const QString& text);
// How far a bold text is struck over to the right, in pixels.
int boldOffset(const CanvasFont& f);
// The advance of every character of a text (a surrogate pair counts once) in device pixels,
// so that the advances add up to textWidth(): the characters' places as the layout measured
// them, the bold overstrike going to the last character.
QList<int> charAdvances(const CanvasFont& f, const QString& text);
// The characters of a text, a surrogate pair (a character outside the basic plane) counting
// once: what a text spread over a width places one by one.
QStringList characters(const QString& text);
// The first n characters of a text, counted as characters() counts them.
QString firstChars(const QString& text, int n);

// The text as it is drawn: the CP932 yen byte "\" shows as "¥".
QString displayText(const QString& text);

// The Qt brush of a canvas brush (pattern brushes stay patterns: vectors in a PDF).
QBrush qbrush(const CanvasBrush& b);

// An image as it goes to a printer or into a PDF. Partly transparent pixels (the smoothed
// edges of a drawn metafile) would be handed on with a soft mask, and the PostScript filters
// of a print queue can print a soft mask only by turning the whole page, its texts and lines
// with it, into one bitmap. So such an image is laid on white wherever it covers anything at
// all, and keeps as its mask only which pixels it covers: on white paper it prints as it did,
// and what lies beneath its clear pixels still shows. Any other image is returned as it is.
QImage printableImage(const QImage& image);

// Draws one recorded call on a painter whose coordinates are the page's device pixels. On a
// printer or into a PDF an image is drawn as printableImage() makes it; on the screen or into
// an image as it is.
void playOp(QPainter& p, const CanvasOp& op);

}  // namespace canvas

class Canvas {
public:
    virtual ~Canvas();

    CanvasFont Font;
    CanvasPen Pen;
    CanvasBrush Brush;

    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const { return canvas::textWidth(Font, text); }
    int TextHeight(const QString& text) const { return canvas::textHeight(Font, text); }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
    void FillRect(const QRect& r);
    // Bitmap with its top left corner at (x, y), one image pixel per device pixel.
    void Draw(int x, int y, const QImage& image);
    // A picture at its own size in device pixels; a vector picture stays vectors.
    void Draw(int x, int y, const Picture& picture);
    QPoint PenPos() const { return penPos_; }

    // Replays a recorded call on this canvas (its state travels with the call).
    void play(const CanvasOp& op);

protected:
    virtual void perform(const CanvasOp& op) = 0;

private:
    CanvasOp make(CanvasOp::Kind k) const;
    QPoint penPos_;
};

// Draws onto a painter (printer job, image, PDF); the painter's coordinates are device pixels.
class PainterCanvas : public Canvas {
public:
    // fontDpi: the device's resolution, the pixels per inch of the canvas font.
    PainterCanvas(QPainter* painter, int fontDpi);
    QPainter* painter() const { return painter_; }

protected:
    void perform(const CanvasOp& op) override;

private:
    QPainter* painter_;
};

// Appends every call to a list of recorded calls.
class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(QList<CanvasOp>* ops, int fontDpi = 96);

protected:
    void perform(const CanvasOp& op) override;

private:
    QList<CanvasOp>* ops_;
};

// Where a layout sends its pages: a printer job or a page store. The layout draws on
// pageCanvas() and calls nextPage() between pages.
class PageTarget {
public:
    virtual ~PageTarget();
    virtual Canvas& pageCanvas() = 0;
    virtual void nextPage() = 0;
};
