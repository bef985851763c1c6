#pragma once
// A picture the program loads from a file for printing, such as a logo: a bitmap, or a
// Windows metafile (.wmf, .emf). Either way it has a size in pixels, the size it is drawn at on
// a page: a bitmap one image pixel per device pixel, whatever ratio its file name suggests
// ("logo@2x.png"); a metafile at its own size in pixels of 96 per inch.
//
// A logo comes from outside and its readers are libraries we cannot vouch for: any file, a
// bitmap as well as a metafile, is read and drawn into an image in a bounded child process, so
// what this process holds of it is never more than that image, and no file costs it more
// than waiting for the child.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/bounded_run.h"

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
    // a PNG, JPEG, BMP or GIF one file pixel per pixel once its header shows a size within
    // kMaxBitmapPixels, any other image (an SVG drawing among them) drawn as a metafile is.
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
    friend class PendingPicture;
    QImage image_;
    QSize size_;
    bool metafile_ = false;
};

// A picture read beside other work: its file is read from the moment this is made, and the
// picture taken when it is needed, waiting only for what is left of the reading then.
// Destroyed untaken, it ends the reading.
class PendingPicture {
public:
    explicit PendingPicture(const QString& path);
    ~PendingPicture();
    PendingPicture(const PendingPicture&) = delete;
    PendingPicture& operator=(const PendingPicture&) = delete;

    // Whether take() would return without waiting.
    bool ready();
    // The picture as Picture::load gives it; waits for the reading when it is not done.
    Picture take();
    // Once taken, how the reader's process ended (NotStarted: none was needed) and the
    // processor time it used.
    bounded::End end() const { return end_; }
    qint64 readerCpuMs() const { return readerCpuMs_; }

private:
    std::unique_ptr<bounded::Child> child_;
    bounded::End end_ = bounded::End::NotStarted;
    qint64 readerCpuMs_ = 0;
    bool metafile_ = false;
    bool taken_ = false;
    Picture picture_;
};
