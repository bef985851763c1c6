#pragma once
// Plays a 16-bit Windows metafile (placeable or plain) onto an image as Windows draws it into
// a frame: the placeable box at its units per inch gives the picture's own size in pixels of
// 96 per inch and the window the records are mapped from; the records' own window and map
// mode records then map them as they say. What is drawn past the frame is cut off at it: the
// frame's size and scale never depend on what is drawn.
//
// Texts are decoded by their font's character set and every character set where its widths
// put it; bitmaps are drawn into their destination rectangles. Every count, offset and size
// is checked against its record: a damaged record is skipped, never read past.
//
// Meant to run on bytes metafile::wmfFits has passed, in the bounded child that draws a logo.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace wmf {

// The picture's own size in pixels of 96 per inch: the placeable box, else the window the
// file sets before it draws, else what its drawing covers, each unit a pixel. Empty when the
// file is no metafile or gives no size.
QSize ownSize(const QByteArray& bytes);

// Draws the metafile onto the image, its frame stretched over the whole image.
void play(const QByteArray& bytes, QImage* image);

}  // namespace wmf
