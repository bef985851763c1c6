// The file-open dialog that picks the previous edition's folder, kept apart from the import so
// that the import itself needs no window.
#include <QDir>
#include <QFileDialog>

#include "store/import_prev.h"

namespace store::detail {

QString choosePreviousEditionFile(const QString& startFolder) {
    const QString start = startFolder.isEmpty() ? QStringLiteral("kokyaku.db")
                                                : QDir(startFolder).filePath(QStringLiteral("kokyaku.db"));
    // The files were named on a system that ignores case.
    return QFileDialog::getOpenFileName(nullptr, QString(), start, QStringLiteral("db, idx (*.db *.idx *.DB *.IDX)"));
}

}  // namespace store::detail
