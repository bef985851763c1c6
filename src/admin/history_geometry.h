#pragma once
// The geometry key file of the history and search windows: six keys, applied when the
// window is created and rewritten (whole) when the window closes with other values.
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/geometry_file.h"

namespace sidegeometry {

using Geometry = geometryfile::Geometry;

// `start` with the file's lines applied: a negative "[TOP]=" or "[LEFT]=" becomes 0, a left
// that would push the window past the work area's right edge becomes work-area width minus
// window width; the four sizes are taken only above 50 and capped at the work area, and a
// "[HEIGHT]=" above the work-area height also moves the window to the top. A key whose value
// is no whole number leaves its value as it was.
Geometry applyLines(const QStringList& lines, Geometry start, const QSize& workArea);
Geometry read(const QString& settingsFolder, const QString& file, const Geometry& start, const QSize& workArea);

// The six lines in the order TOP, LEFT, WIDTH, HEIGHT, SG_WIDTH, SG_HEIGHT.
QStringList lines(const Geometry& g);
// Rewrites the file when any of the six values differs from the file's (a missing key
// differs). Written: true when the file was rewritten; `ok` is false when that failed.
bool writeIfChanged(const QString& settingsFolder, const QString& file, const Geometry& g, bool* ok = nullptr);

}  // namespace sidegeometry
