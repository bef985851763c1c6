#pragma once
// A fresh settings folder for one test, removed afterwards.
#include <QDir>
#include <QTemporaryDir>

namespace testsupport {

class TempFolder {
public:
    TempFolder() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    // The folder with a trailing slash, as the program keeps its settings folder.
    QString slashed() const { return dir_.path() + '/'; }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport
