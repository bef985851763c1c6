#pragma once
// List files of the slip window's combo boxes: one item per line, CP932, read and written
// whole. KEISYOU.LST holds the honorifics (Joken.LST stands in while KEISYOU.LST does not
// exist), Tanto.LST the persons in charge; the payment classes use the same form.
#include <QString>
#include <QStringList>

#include "slip/settings_files.h"

namespace slipfiles {

inline const QString kHonorificFile = QStringLiteral("KEISYOU.LST");
inline const QString kHonorificFallbackFile = QStringLiteral("Joken.LST");
inline const QString kPersonFile = QStringLiteral("Tanto.LST");

// The honorific box's own items, before any list file is read.
QStringList formHonorifics();

// Replaces `items` by the lines of the file (empty lines included; an empty file gives no
// item). A missing or unreadable file leaves `items` as they are.
ReadStatus COMBO_YOMIKOMI(const QString& folder, const QString& name, QStringList& items);
// Rewrites the file with one line per item, in item order (CP932, each line ending CR LF).
bool COMBO_KAKIDASI(const QString& folder, const QString& name, const QStringList& items);

// The honorifics from KEISYOU.LST, or from Joken.LST when KEISYOU.LST does not exist.
ReadStatus readHonorifics(const QString& folder, QStringList& items);
// Always KEISYOU.LST, also when the items came from Joken.LST.
bool writeHonorifics(const QString& folder, const QStringList& items);

ReadStatus readPersons(const QString& folder, QStringList& items);
bool writePersons(const QString& folder, const QStringList& items);

}  // namespace slipfiles
