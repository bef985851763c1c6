#pragma once
// The older products' class and parts lists and settings files copied into place: the lists
// into the parts folder, the settings files into the settings folder, where this program
// reads them. No widgets; questions and notices go through the dialog service.
#include <QString>
#include <QStringList>
#include <functional>

namespace conversion {

// BUHIN_BUMON_HENKAN: after two questions, `forgetPartsWindow` (the next parts window reads
// the new lists) and the overwrite question, each list whose name holds "BUHIN" or "BUMON" is
// copied into `partsFolder`. False when a question was declined.
bool BUHIN_BUMON_HENKAN(const QStringList& paths, const QString& partsFolder,
                        const std::function<void()>& forgetPartsWindow);
// GO_SET_CONVERT: each settings file copied into `settingsFolder` under its converted name.
void GO_SET_CONVERT(const QStringList& paths, const QString& settingsFolder);

}  // namespace conversion
