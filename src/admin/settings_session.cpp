#include "admin/settings_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"

namespace printset {

namespace {
const QString kTag = QStringLiteral("SET");
const QString kPrint = QStringLiteral("PRINT.ixi");
const QString kBak = QStringLiteral("PRINT.BAK");
const QString kTemp = QStringLiteral("TEMP_PRINT2.ixi");
const QString kDummy = QStringLiteral("DUMMY_PRINT2.ixi");
// A set file holding this line is an untouched sample: it is taken over by the settings in use.
const QString kSampleLine = QStringLiteral("[社名]=ミレトバ物産株式会社");

QByteArray readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}
}  // namespace

std::function<bool(const QString&, const QByteArray&)> SettingsSession::writeFile = [](const QString& path,
                                                                                     const QByteArray& bytes) {
    return files::writeWhole(path, bytes);
};

SettingsSession::SettingsSession(QString settingsFolder, SlipWindowLinks links)
    : values(designDefaults()), folder_(std::move(settingsFolder)), links_(std::move(links)) {}

QString SettingsSession::path(const QString& name) const { return files::resolve(folder_, name); }

void SettingsSession::applyToSlipWindow(bool) {
    const SlipTitles t = slipTitles(values);
    if (links_.setGridTitle)
        for (int i = 0; i < 4; ++i)
            links_.setGridTitle(kTitleColumns[i],
                                t.columns[i].isEmpty() ? QString::fromUtf8(kDefaultColumnTitles[i]) : t.columns[i]);
    if (links_.setCaption)
        for (int i = 0; i < 6; ++i)
            links_.setCaption(i + 1, t.captions[i].isEmpty() ? QString::fromUtf8(kDefaultCaptions[i]) : t.captions[i]);
    if (links_.setRiekiMode) links_.setRiekiMode(ticked(values, QStringLiteral("RIEKI_CHK")));
}

void SettingsSession::YOMIKOMI(const QString& name) {
    if (pull) pull();
    values = load(folder_, name, values);
    if (push) push();
    applyToSlipWindow(true);
}

void SettingsSession::ALL_CLEAR() {
    if (pull) pull();
    values = cleared(folder_, values);
    if (push) push();
    applyToSlipWindow(false);
}

QByteArray SettingsSession::currentBytes() {
    if (pull) pull();
    return bytes(values);
}

bool SettingsSession::writeScratch(const QString& name, const QByteArray& data) {
    const QString p = path(name);
    QFile::remove(p);
    return writeFile(p, data);
}

bool SettingsSession::SET_TOUROKU(const QString& name) {
    const QByteArray data = currentBytes();
    const QString p = path(name);
    const bool print = QFileInfo(p).fileName() == kPrint;
    // A register stopped half-way (the program killed) left a temporary file beside whichever of
    // its files it was replacing then; each is cleared here, whichever this register writes.
    clearWriteLeftovers();
    if (!writeFile(p, data)) {
        dialogs::noticeWithCause(QStringLiteral("設定ファイルを保存できませんでした。\r\n\r\n[ ") + QDir::toNativeSeparators(p) +
                                     QStringLiteral(" ]"),
                                 files::writeFailureCause(p), kTag);
        // The settings in use stay as they were; the guard copy holds them when this register
        // could write it, and only then is it offered back.
        if (print && guardFresh_ && QFileInfo::exists(path(kBak))) recover(name);
        return false;
    }
    if (print) applyToSlipWindow(false);
    if (saveClassEditor) saveClassEditor();
    if (print) {
        // Only now has PRINT.ixi taken over what the guard copy and the older files held.
        QFile::remove(path(kBak));
        for (const QString& f : olderFiles())
            if (files::exists(folder_, f)) QFile::remove(files::resolve(folder_, f));
    }
    if (!p.contains(kTemp)) dialogs::notice(QStringLiteral("登録しました。"), kTag);
    return true;
}

void SettingsSession::clearWriteLeftovers() const {
    QStringList written{path(kPrint), path(kBak), path(kDummy), path(kTemp), path(QStringLiteral("SET.ixi"))};
    for (int n = 1; n <= 5; ++n) written << path(setFileName(n));
    files::removeWriteLeftovers(written);
}

void SettingsSession::recover(const QString& name) {
    if (!dialogs::ask(QStringLiteral("設定ファイルの登録に失敗した可能性があります。\r\n前回の設定を復旧します。\r\n\r\n"
                                     "但し、現在の入力中の設定はクリアされます。\r\n復旧を実行する"),
                      kTag))
        return;
    const QString p = path(name);
    if (QFileInfo::exists(p) && !QFile::remove(p)) {
        dialogs::notice(QStringLiteral("設定ファイルを削除できませんでした。"), kTag);
        return;
    }
    if (!COPY_FILE(path(kBak), p)) {
        dialogs::notice(QStringLiteral("復旧できませんでした。"), kTag);
        return;
    }
    ALL_CLEAR();
    YOMIKOMI(name);
    dialogs::notice(QStringLiteral("読込みました。"), kTag);
}

void SettingsSession::SpeedButton16Click() {
    SET_BTN_SELECT();
    // The new guard copy replaces the old one only once it is written whole: a failed copy
    // (a full disk) never leaves the folder without one.
    guardFresh_ = COPY_FILE(path(kPrint), path(kBak));
    SET_TOUROKU(kPrint);
    guardFresh_ = false;
}

void SettingsSession::SET_BTN_SELECT() {
    // No set is current when none matched the settings in use: there is nothing to save into.
    if (initialising_ || current_ < 1 || current_ > 5) return;
    const QByteArray now = currentBytes();
    writeScratch(kDummy, now);
    const QString setPath = path(setFileName(current_));
    bool ok = false;
    const QByteArray stored = readAll(setPath, &ok);
    if (ok && stored == now) return;
    if (ok && files::readLines(path(kDummy)).contains(kSampleLine)) {
        COPY_FILE(setPath, path(kDummy));
        return;
    }
    if (!dialogs::ask(QStringLiteral("『 設定") + QString::number(current_) + QStringLiteral(" 』を保存しますか？"), kTag))
        return;
    SET_TOUROKU(setFileName(current_));
}

void SettingsSession::SBClick(int n) {
    SET_BTN_SELECT();
    current_ = n;
    if (initialising_) return;
    const QString setPath = path(setFileName(n));
    if (QFileInfo::exists(setPath)) {
        if (dialogs::ask(QStringLiteral("表示データをクリアしますか？"), kTag)) ALL_CLEAR();
        YOMIKOMI(setFileName(n));
    } else {
        if (dialogs::ask(QStringLiteral("読み込むデータが有りませんが\r\n\r\n表示しているデータをクリアしますか？"), kTag))
            ALL_CLEAR();
    }
}

bool SettingsSession::FILE_COMPARE(const QString& first, const QString& second) {
    if (!QFileInfo::exists(first) || !QFileInfo::exists(second)) return false;
    if (files::readLines(second).contains(kSampleLine)) {
        QFile::remove(second);
        COPY_FILE(first, second);
        return true;
    }
    const QStringList a = files::readLines(first);
    const QStringList b = files::readLines(second);
    return a == b;
}

bool SettingsSession::COPY_FILE(const QString& source, const QString& target) {
    bool ok = false;
    const QByteArray data = readAll(source, &ok);
    return ok && files::writeWhole(target, data);
}

void SettingsSession::chooseCurrentSet() {
    const QString print = path(kPrint);
    current_ = 0;
    if (!QFileInfo::exists(print)) {
        current_ = 1;
    } else {
        // The set in use when the window last closed is tried first, so that of two equal
        // sets the user's own stays chosen.
        bool isNumber = false;
        const int remembered =
            keyfile::INI_IN(folder_, QStringLiteral("SET.ixi"), QStringLiteral("[SELECT_BTN]=")).trimmed().toInt(&isNumber);
        if (isNumber && remembered >= 1 && remembered <= 5 && FILE_COMPARE(print, path(setFileName(remembered))))
            current_ = remembered;
        for (int n = 1; n <= 5 && current_ == 0; ++n)
            if (FILE_COMPARE(print, path(setFileName(n)))) current_ = n;
        for (int n = 1; n <= 5 && current_ == 0; ++n) {
            if (QFileInfo::exists(path(setFileName(n)))) continue;
            if (COPY_FILE(print, path(setFileName(n)))) current_ = n;
            break;
        }
    }
    initialising_ = false;
}

void SettingsSession::HENKOU_CHK() {
    if (initialising_) return;
    const QByteArray now = currentBytes();
    // The scratch copy is only a record of the window's state; the comparison is made in
    // memory, so a scratch file that cannot be written never keeps the window open.
    writeScratch(kTemp, now);
    if (saveClassEditor) saveClassEditor();
    bool ok = false;
    const QByteArray inUse = readAll(path(kPrint), &ok);
    if (ok && inUse == now) return;
    if (dialogs::ask(QStringLiteral("変更を登録しますか？"), kTag)) SpeedButton16Click();
}

bool SettingsSession::writeSetIxi(const QRect& g) const {
    return keyfile::write(folder_, QStringLiteral("SET.ixi"),
                          {{QStringLiteral("[TOP]="), QString::number(g.top())},
                           {QStringLiteral("[LEFT]="), QString::number(g.left())},
                           {QStringLiteral("[WIDTH]="), QString::number(g.width())},
                           {QStringLiteral("[HEIGHT]="), QString::number(g.height())},
                           {QStringLiteral("[SELECT_BTN]="), QString::number(current_)}});
}

}  // namespace printset
