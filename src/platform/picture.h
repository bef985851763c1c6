#pragma once
// A picture the program loads from a file for printing, such as a logo: a bitmap, or a
// Windows metafile (.wmf, .emf) kept as vectors. Either way it has a size in pixels, the size
// it is drawn at on a page: a bitmap one image pixel per device pixel, whatever ratio its file
// name suggests ("logo@2x.png"); a metafile at its own size in pixels of 96 per inch.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class Picture {
public:
    Picture() = default;
    // A bitmap (null image: no picture). Its device-pixel ratio is taken as 1.
    Picture(const QImage& image);  // NOLINT: a bitmap is a picture

    // Loads the file: ".wmf" and ".emf" (any case) as metafiles, anything else as a bitmap.
    // A missing or unreadable file gives a null picture; nothing is reported.
    static Picture load(const QString& path);
    // A metafile's bytes (placeable or plain WMF, EMF) → vector picture; null when unreadable.
    static Picture fromMetafile(const QByteArray& bytes);

    bool isNull() const { return image_.isNull() && svg_.isEmpty(); }
    bool isVector() const { return !svg_.isEmpty(); }
    QSize size() const { return isVector() ? size_ : image_.size(); }
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    // The bitmap (null for a vector picture).
    const QImage& image() const { return image_; }
    // The vectors as SVG (empty for a bitmap).
    const QByteArray& svg() const { return svg_; }

private:
    QImage image_;
    QByteArray svg_;
    QSize size_;
};
