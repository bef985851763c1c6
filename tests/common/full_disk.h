#pragma once
// A small file system of its own for one test (a tmpfs mounted on a fresh folder), which the
// test can fill to the last byte to see how the program meets a full disk. Mounting needs
// root; where it is refused, mounted() is false and reason() says why, for GTEST_SKIP.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace testsupport {

class FullDisk {
public:
    explicit FullDisk(int kilobytes = 64) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (!dir_.isValid()) {
            reason_ = QStringLiteral("no temporary folder to mount on");
        } else if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            reason_ = QStringLiteral("cannot mount a tmpfs on %1 (%2): a full disk cannot be made here")
                          .arg(dir_.path(), QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            mounted_ = true;
        }
    }
    ~FullDisk() { unmount(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& reason() const { return reason_; }
    QString path() const { return dir_.path(); }
    QString slashed() const { return dir_.path() + '/'; }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // The bytes of a file on it ("<missing>" when there is none) and the names it holds.
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList entries() const {
        return QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Takes every free byte with a filler file; what the file system holds stays readable
    // and may be rewritten in place, but nothing can grow.
    void fill() {
        QFile f(file(QStringLiteral(".filler")));
        if (!f.open(QIODevice::Append | QIODevice::Unbuffered)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        while (f.write("x", 1) == 1) {
        }
    }
    // Makes the whole file system read-only, as a folder shared without write access.
    bool makeReadOnly() {
        return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Gives the space back.
    void unfill() { QFile::remove(file(QStringLiteral(".filler"))); }

    void unmount() {
        if (!mounted_) return;
        mounted_ = false;
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

// A test on its own small file system, skipped where none can be mounted.
class FullDiskTest : public ::testing::Test {
protected:
    explicit FullDiskTest(int kilobytes = 64) : disk(kilobytes) {}
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    }
    void TearDown() override { disk.unmount(); }
    FullDisk disk;
};

}  // namespace testsupport
