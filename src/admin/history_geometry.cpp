#include "admin/history_geometry.h"

#include <algorithm>
#include <optional>

#include "platform/files.h"
#include "platform/keyfile.h"
#include "store/gateway.h"

namespace sidegeometry {

namespace {

const QString kTop = QStringLiteral("[TOP]=");
const QString kLeft = QStringLiteral("[LEFT]=");
const QString kWidth = QStringLiteral("[WIDTH]=");
const QString kHeight = QStringLiteral("[HEIGHT]=");
const QString kSgWidth = QStringLiteral("[SG_WIDTH]=");
const QString kSgHeight = QStringLiteral("[SG_HEIGHT]=");

std::optional<int> intValue(const QStringList& lines, const QString& key) {
    bool found = false;
    const QString v = keyfile::valueIn(lines, key, &found);
    if (!found) return std::nullopt;
    const auto n = store::strictInt(v.trimmed());
    if (!n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
    return int(*n);
}

}  // namespace

Geometry applyLines(const QStringList& lines, Geometry g, const QSize& workArea) {
    const int workW = workArea.width();
    const int workH = workArea.height();
    if (const auto v = intValue(lines, kTop)) g.top = std::max(0, *v);
    if (const auto v = intValue(lines, kWidth); v && *v > 50) g.width = std::min(*v, workW);
    if (const auto v = intValue(lines, kLeft)) {
        g.left = std::max(0, *v);
        if (g.left + g.width > workW) g.left = std::max(0, workW - g.width);
    }
    if (const auto v = intValue(lines, kHeight); v && *v > 50) {
        if (*v > workH) {
            g.height = workH;
            g.top = 0;
        } else {
            g.height = *v;
        }
    }
    if (const auto v = intValue(lines, kSgWidth); v && *v > 50) g.sgWidth = std::min(*v, workW);
    if (const auto v = intValue(lines, kSgHeight); v && *v > 50) g.sgHeight = std::min(*v, workH);
    return g;
}

Geometry read(const QString& settingsFolder, const QString& file, const Geometry& start, const QSize& workArea) {
    return applyLines(files::readLines(files::resolve(settingsFolder, file)), start, workArea);
}

QStringList lines(const Geometry& g) {
    return {kTop + QString::number(g.top),         kLeft + QString::number(g.left),
            kWidth + QString::number(g.width),     kHeight + QString::number(g.height),
            kSgWidth + QString::number(g.sgWidth), kSgHeight + QString::number(g.sgHeight)};
}

bool writeIfChanged(const QString& settingsFolder, const QString& file, const Geometry& g, bool* ok) {
    if (ok) *ok = true;
    const QString path = files::resolve(settingsFolder, file);
    const QStringList old = files::readLines(path);
    const std::pair<QString, int> values[] = {{kTop, g.top},       {kLeft, g.left},         {kWidth, g.width},
                                              {kHeight, g.height}, {kSgWidth, g.sgWidth}, {kSgHeight, g.sgHeight}};
    bool same = true;
    for (const auto& [key, value] : values) {
        bool found = false;
        if (keyfile::valueIn(old, key, &found) != QString::number(value) || !found) {
            same = false;
            break;
        }
    }
    if (same) return false;
    const bool written = files::writeLines(path, lines(g));
    if (ok) *ok = written;
    return written;
}

}  // namespace sidegeometry
