#pragma once
// Writer of placeable 16-bit Windows metafiles, the page files sent by mail. The drawing calls
// take the page's own coordinates (device pixels of the printer the page was recorded for);
// the file maps them onto its bounding box at 96 units per inch through its window extent, so
// no precision is lost and every program that reads WMF shows the page in its real size.
//
// The text of the file is CP932 and fonts carry the Shift-JIS character set, as the readers on
// the recipients' side expect. Colours are Windows colour values (0x00BBGGRR); only their
// three colour bytes are written, so system colours must be resolved by the caller.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QVector>

class WmfWriter {
public:
    // Pen styles (PS_*).
    enum PenStyle : quint16 { PenSolid = 0, PenDash = 1, PenDot = 2, PenNull = 5 };
    // Brush styles (BS_*).
    enum BrushStyle : quint16 { BrushSolid = 0, BrushNull = 1, BrushHatched = 2 };
    // Hatches of BrushHatched (HS_*).
    enum Hatch : quint16 { HatchHorizontal = 0, HatchVertical = 1, HatchFDiagonal = 2, HatchBDiagonal = 3,
                           HatchCross = 4, HatchDiagCross = 5 };
    // Background modes (TRANSPARENT, OPAQUE).
    enum BkMode : quint16 { Transparent = 1, Opaque = 2 };
    // ExtTextOut options (ETO_*).
    enum TextOption : quint16 { TextOpaque = 0x0002, TextClipped = 0x0004 };
    // Text alignment flags (TA_*); left | top is 0.
    enum TextAlign : quint16 { AlignLeft = 0, AlignTop = 0, AlignRight = 2, AlignCenter = 6,
                               AlignBottom = 8, AlignBaseline = 24 };
    // Mapping modes (MM_*).
    enum MapMode : quint16 { MapText = 1, MapAnisotropic = 8 };
    // Stretch modes (COLORONCOLOR, HALFTONE).
    enum StretchMode : quint16 { ColorOnColor = 3, Halftone = 4 };

    static constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
    static constexpr int UnitsPerInch = 96;
    static constexpr quint8 ShiftJisCharset = 128;
    static constexpr int WeightNormal = 400;
    static constexpr int WeightBold = 700;

    // A page of widthPx × heightPx device pixels at dpi pixels per inch. The file starts with
    // the anisotropic mapping mode, window origin (0, 0) and window extent of the page, and
    // left-top text alignment, so that drawing can start at once.
    WmfWriter(int widthPx, int heightPx, int dpi);

    // The bounding box of the placeable header, in 96ths of an inch.
    QRect boundingBox() const { return bbox_; }

    // --- state records -------------------------------------------------------------------
    void setMapMode(MapMode mode);
    void setWindowOrg(int x, int y);
    void setWindowExt(int width, int height);
    void setTextColor(int color);
    void setBkColor(int color);
    void setBkMode(BkMode mode);
    void setTextAlign(quint16 align);
    void setStretchBltMode(StretchMode mode);

    // --- objects -------------------------------------------------------------------------
    // Each create takes the lowest free slot of the object table, as a player does, and
    // returns its index. width: pen width in page units (0 is one device pixel).
    int createPen(PenStyle style, int width, int color);
    int createBrush(BrushStyle style, int color, Hatch hatch = HatchHorizontal);
    // A brush that tiles the image (24-bit DIB, transparent parts on white); a null image
    // gives a null brush.
    int createPatternBrush(const QImage& tile);
    // height: as a LOGFONT height (negative: character height, positive: cell height), in
    // page units. The face name is written in CP932, cut to 31 bytes without splitting a
    // character.
    int createFont(const QString& face, int height, int weight = WeightNormal, bool italic = false,
                   bool underline = false, quint8 charset = ShiftJisCharset, int width = 0);
    // Selecting or deleting a slot that holds no object is ignored (it would spoil the file).
    void selectObject(int index);
    void deleteObject(int index);

    // --- drawing -------------------------------------------------------------------------
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void rectangle(int left, int top, int right, int bottom);
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void textOut(int x, int y, const QString& text);
    // options: TextOption flags; rect is written when TextOpaque or TextClipped is given, as
    // left, top, left + width, top + height.
    // advances: optional advance of every character of the text (QString characters, a
    // surrogate pair counting once); a double-byte character gets its advance on its lead byte
    // and 0 on its trail byte. Ignored unless it has one entry per character.
    void extTextOut(int x, int y, const QString& text, quint16 options = 0, const QRect& rect = QRect(),
                    const QList<int>& advances = {});
    // The whole image, stretched into the destination rectangle, as a 24-bit DIB. Transparent
    // parts are laid on white. A null image is ignored.
    void stretchDIBits(int x, int y, int width, int height, const QImage& image);
    // The image at its own size.
    void drawImage(int x, int y, const QImage& image) { stretchDIBits(x, y, image.width(), image.height(), image); }

    // --- result --------------------------------------------------------------------------
    // The complete file: placeable header, metafile header, the records and the end record.
    QByteArray data() const;
    // Written whole (temporary file renamed over the target); false when it cannot be written.
    bool save(const QString& path) const;

    // Slots of the object table the file needs (the metafile header's object count).
    int objectTableSize() const { return int(slots_.size()); }
    // Size in 16-bit words of the largest record.
    quint32 maxRecordWords() const { return maxRecord_; }

    // The CP932 bytes of a text as they are written in text records.
    static QByteArray textBytes(const QString& text);

private:
    void record(quint16 function, const QByteArray& params);
    // BITMAPINFOHEADER and the bottom-up 24-bit rows of an image.
    static QByteArray dib(const QImage& image);
    int takeSlot();
    bool slotInUse(int index) const;

    QRect bbox_;
    QByteArray records_;
    quint32 maxRecord_ = 3;  // the end record
    QVector<bool> slots_;
};
