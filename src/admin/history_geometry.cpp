/*
 * Binds the shared geometry-file functions to one set of rules for the history and search windows.
 * Values are read as 32-bit whole numbers after trimming, and the grid's width and height are held
 * within the work area. The rules are built once, on first use, and every call shares them.
 */
#include "admin/history_geometry.h"

#include "store/gateway.h"

namespace sidegeometry {

namespace {

const geometryfile::Rules& rules() {
    static const geometryfile::Rules r = [] {
        geometryfile::Rules r;
        // A value outside 32 bits, or one that is not a whole number, gives nullopt, and its key
        // keeps the value it had.
        r.number = [](const QString& v) -> std::optional<qint64> { return store::strictInt32(v.trimmed()); };
        r.sgWidth = geometryfile::GridWidth::AtMostArea;
        r.sgHeight = geometryfile::GridHeight::AtMostArea;
        return r;
    }();
    return r;
}

}  // namespace

Geometry applyLines(const QStringList& lines, Geometry g, const QSize& workArea) {
    return geometryfile::apply(lines, g, workArea, rules());
}

Geometry read(const QString& settingsFolder, const QString& file, const Geometry& start, const QSize& workArea) {
    return geometryfile::read(settingsFolder, file, start, workArea, rules());
}

QStringList lines(const Geometry& g) { return geometryfile::lines(g); }

bool writeIfChanged(const QString& settingsFolder, const QString& file, const Geometry& g, bool* ok) {
    return geometryfile::writeIfChanged(settingsFolder, file, g, ok);
}

}  // namespace sidegeometry
