/*
 * Reads and writes the slip window's combo list files through the platform file helpers.
 * COMBO_YOMIKOMI and COMBO_KAKIDASI do all the file work, and the honorific and person functions
 * only choose the file name. Reading tells a missing file (Missing) apart from one that exists but
 * could not be read (Failed).
 */
#include "slip/list_files.h"

#include <QFileInfo>

#include "platform/files.h"

namespace slipfiles {

QStringList formHonorifics() { return {QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿")}; }

ReadStatus COMBO_YOMIKOMI(const QString& folder, const QString& name, QStringList& items) {
    const QString path = files::resolve(folder, name);
    // A path that is not a regular file, absent or a folder, counts as Missing.
    if (!QFileInfo(path).isFile()) return ReadStatus::Missing;
    bool ok = false;
    QStringList lines = files::readLines(path, &ok);
    if (!ok) return ReadStatus::Failed;
    items = lines;
    return ReadStatus::Read;
}

bool COMBO_KAKIDASI(const QString& folder, const QString& name, const QStringList& items) {
    QStringList lines;
    lines.reserve(items.size());
    // An item holding a line break would come back as two items.
    for (QString item : items) {
        item.replace(QLatin1Char('\r'), QLatin1Char(' '));
        item.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << item;
    }
    return files::writeLines(files::resolve(folder, name), lines);
}

ReadStatus readHonorifics(const QString& folder, QStringList& items) {
    // The fallback is read only when KEISYOU.LST is absent, so an unreadable KEISYOU.LST gives
    // Failed, not Joken.LST's items.
    if (files::exists(folder, kHonorificFile)) return COMBO_YOMIKOMI(folder, kHonorificFile, items);
    return COMBO_YOMIKOMI(folder, kHonorificFallbackFile, items);
}

bool writeHonorifics(const QString& folder, const QStringList& items) {
    return COMBO_KAKIDASI(folder, kHonorificFile, items);
}

ReadStatus readPersons(const QString& folder, QStringList& items) { return COMBO_YOMIKOMI(folder, kPersonFile, items); }

bool writePersons(const QString& folder, const QStringList& items) { return COMBO_KAKIDASI(folder, kPersonFile, items); }

}  // namespace slipfiles
