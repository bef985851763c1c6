/*
 * Reads and writes the geometry key file of a work window. `apply` folds the file's lines onto a
 * starting `Geometry` under the window's `Rules`, and `read` does the same with the lines of a
 * file found through `files::resolve`. `write` and `writeIfChanged` emit the six keys in the order
 * of `entries` through `files::writeLines`. `writeIfChanged` first compares the file with
 * `differs`, so an unchanged file is never rewritten.
 */
#include "platform/geometry_file.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/keyfile.h"

namespace geometryfile {

namespace {

// `present` tells a key that was found from one whose text the reader rejected, which leaves
// `number` empty.
struct Value {
    bool present = false;
    std::optional<qint64> number;
};

Value valueOf(const QStringList& lines, const QString& key, const Rules& rules) {
    Value out;
    const QString v = keyfile::valueIn(lines, key, &out.present);
    // With `emptyIsMissing`, a bare "[HEIGHT]=" counts as absent and can then fill the work area
    // under `missingHeightFillsArea`.
    if (out.present && rules.emptyIsMissing && v.isEmpty()) out.present = false;
    if (out.present) out.number = rules.number(v);
    return out;
}

}  // namespace

// The arithmetic runs on the 64-bit numbers the readers give; each result is stored as the
// window's int, as the windows have always stored it.
Geometry apply(const QStringList& lines, Geometry g, const QSize& workArea, const Rules& rules, bool* sgHeightSet) {
    const qint64 workW = workArea.width();
    const qint64 workH = workArea.height();
    auto number = [&](const QString& key) { return valueOf(lines, key, rules).number; };
    if (sgHeightSet) *sgHeightSet = false;

    if (const auto v = number(kTop)) g.top = int(std::max<qint64>(0, *v));
    // The width is taken before the left edge, so the right-edge check below uses the new width.
    if (const auto v = number(kWidth); v && *v > 50) g.width = int(std::min(*v, workW));
    if (const auto v = number(kLeft)) {
        qint64 left = std::max<qint64>(0, *v);
        // Example with origin.x 0, work width 1000, width 400 and left 800: 800 + 400 > 1000, so
        // left becomes 600. A start width of 1200 that the file did not change gives -200, which
        // stays only with `leftMayGoBelowZero`; otherwise it becomes origin.x.
        const qint64 rightEdge = rules.origin.x() + workW;
        if (left + g.width > rightEdge) {
            left = rightEdge - g.width;
            if (!rules.leftMayGoBelowZero) left = std::max<qint64>(rules.origin.x(), left);
        }
        g.left = int(left);
    }
    const Value height = valueOf(lines, kHeight, rules);
    // Only a missing key fills the area; a present value that is not a number leaves the height as
    // it was.
    if (!height.present && rules.missingHeightFillsArea) {
        g.height = int(workH);
    } else if (height.number && *height.number > 50) {
        // Example with a work height of 800 and "[HEIGHT]=900": the height becomes 800 and top
        // becomes origin.y.
        if (*height.number > workH) {
            g.height = int(workH);
            g.top = rules.origin.y();
        } else {
            g.height = int(*height.number);
        }
    }
    // The sum is done in 64 bits, and the bottom is compared with the work height alone. Example:
    // top 500, height 400, work height 800 gives top 400.
    if (rules.keepBottomInside && qint64(g.top) + g.height > workH) g.top = int(std::max<qint64>(0, workH - g.height));

    if (rules.sgWidth == GridWidth::AtMostArea) {
        if (const auto v = number(kSgWidth); v && *v > 50) g.sgWidth = int(std::min(*v, workW));
    }
    // Returns before reading the key, so `*sgHeightSet` stays false.
    if (rules.sgHeight == GridHeight::Kept) return g;
    const auto v = number(kSgHeight);
    if (!v) return g;
    if (rules.sgHeight == GridHeight::WithinArea) {
        // Negative values count here too: -5 becomes 0, and 1200 with a work height of 800 becomes
        // 800.
        g.sgHeight = int(std::clamp<qint64>(*v, 0, workH));
    } else if (*v > 50) {
        switch (rules.sgHeight) {
            case GridHeight::AtMostArea: g.sgHeight = int(std::min(*v, workH)); break;
            // Example: value 900, work height 800, window height 600 gives 200.
            case GridHeight::AreaLessWindow: g.sgHeight = *v > workH ? int(workH) - g.height : int(*v); break;
            // Example: value 700, window height 600, frameExtra 20 gives 580.
            case GridHeight::WindowLessFrame: g.sgHeight = *v > g.height ? g.height - rules.frameExtra : int(*v); break;
            default: return g;
        }
    } else {
        // A value of 50 or less leaves the grid height and the flag unchanged.
        return g;
    }
    if (sgHeightSet) *sgHeightSet = true;
    return g;
}

Geometry read(const QString& settingsFolder, const QString& file, const Geometry& start, const QSize& workArea,
              const Rules& rules, bool* sgHeightSet) {
    return apply(files::readLines(files::resolve(settingsFolder, file)), start, workArea, rules, sgHeightSet);
}

// Writes LEFT before WIDTH, unlike the order `apply` reads them in; `lines` and `differs` both
// follow this list.
QList<QPair<QString, QString>> entries(const Geometry& g) {
    return {{kTop, QString::number(g.top)},         {kLeft, QString::number(g.left)},
            {kWidth, QString::number(g.width)},     {kHeight, QString::number(g.height)},
            {kSgWidth, QString::number(g.sgWidth)}, {kSgHeight, QString::number(g.sgHeight)}};
}

QStringList lines(const Geometry& g) {
    QStringList out;
    // Each key already ends in "=", so a line reads like "[TOP]=120".
    for (const auto& [key, value] : entries(g)) out << key + value;
    return out;
}

bool write(const QString& settingsFolder, const QString& file, const Geometry& g) {
    return files::writeLines(files::resolve(settingsFolder, file), lines(g));
}

bool differs(const QStringList& fileLines, const Geometry& g, NumberReader number) {
    for (const auto& [key, text] : entries(g)) {
        bool found = false;
        const QString stored = keyfile::valueIn(fileLines, key, &found);
        if (!found) return true;
        // The texts are compared first. Text such as "0120" matches 120 only through a given
        // reader; without one it counts as a change.
        if (stored == text) continue;
        // A stored value the reader rejects is nullopt, which never equals the number, so it
        // differs.
        if (!number || number(stored) != std::optional<qint64>(text.toLongLong())) return true;
    }
    return false;
}

bool writeIfChanged(const QString& settingsFolder, const QString& file, const Geometry& g, bool* ok,
                    NumberReader number) {
    // `ok` stays true when nothing needs writing. A missing file reads as no lines, so every key
    // is missing and the file is written. A false return means either no change or a failed write,
    // and only `ok` tells which.
    if (ok) *ok = true;
    const QString path = files::resolve(settingsFolder, file);
    if (!differs(files::readLines(path), g, number)) return false;
    const bool written = files::writeLines(path, lines(g));
    if (ok) *ok = written;
    return written;
}

}  // namespace geometryfile
