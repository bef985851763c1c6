#pragma once
// A picture the program loads from a file for printing, such as a logo: a bitmap, or a
// Windows metafile (.wmf, .emf). Either way it has a size in pixels, the size it is drawn at on
// a page: a bitmap one image pixel per device pixel, whatever ratio its file name suggests
// ("logo@2x.png"); a metafile at its own size in pixels of 96 per inch.
//
// A metafile comes from outside and its readers are libraries we cannot vouch for: it is read
// and drawn into an image at its own size in a bounded child process, so what this process
// holds of it is never more than that image.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class Picture {
public:
    // A file larger than this is no logo, only a damaged or hostile file: it is not read.
    static constexpr qint64 kMaxFileBytes = qint64(32) * 1024 * 1024;
    // The most pixels a metafile is drawn into; one whose own size holds more is drawn at the
    // largest size within this and stretched to its own size on the page.
    static constexpr qint64 kMaxMetafilePixels = qint64(8) * 1024 * 1024;
    // The most pixels a bitmap may have: nearly an A4 page at 300 dots per inch, as a
    // bitmap is printed one pixel per device pixel. A file whose header claims more is left
    // out before anything of it is decoded.
    static constexpr qint64 kMaxBitmapPixels = kMaxMetafilePixels;

    Picture() = default;
    // A bitmap (null image: no picture). Its device-pixel ratio is taken as 1.
    Picture(const QImage& image);  // NOLINT: a bitmap is a picture

    // Loads the file: ".wmf" and ".emf" (any case) as metafiles, anything else as an image:
    // a PNG, JPEG, BMP or GIF here once its header shows a size within kMaxBitmapPixels, any
    // other image (an SVG drawing among them) read and drawn bounded as a metafile is.
    // A missing, unreadable or oversized file gives a null picture; nothing is reported.
    static Picture load(const QString& path);
    // A metafile's bytes (placeable or plain WMF, EMF) → picture; null when unreadable.
    static Picture fromMetafile(const QByteArray& bytes);

    bool isNull() const { return image_.isNull(); }
    // Drawn from a metafile (not a bitmap of its own).
    bool isMetafile() const { return metafile_; }
    QSize size() const { return size_; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // The pixels, drawn stretched to size(); a metafile's are its drawing, transparent around it.
    const QImage& image() const { return image_; }

private:
    QImage image_;
    QSize size_;
    bool metafile_ = false;
};
