/*
 * Carries out the folder commands that share data with other installations. Each command asks the
 * user through the dialog service before acting, and each ends the program through the caller's
 * terminate hook when it succeeds. The two that take a folder refuse folders below the programs
 * folder and probe the chosen folder with TEST_WRITE before writing NETWORK.ixi or
 * USE_ixi_PATH.ixi. setNetworkPath turns to copyDataTo when the folder holds no database.
 * copyDataTo keeps any database it overwrites in the settings folder's BACKUP folder before
 * writing the current pages over it.
 */
#include "admin/network_setup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "admin/conversion_files.h"
#include "admin/parts_files.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "store/backup.h"
#include "store/database.h"

namespace netsetup {

namespace {

// Every dialog of these commands carries this tag.
const QString kTag = QStringLiteral("FSHELL");
const QString kProduct = QStringLiteral("『 Zepharo販売管理2011 』");
const QString kDone = QStringLiteral("設定しました。\r\n\r\n次回") + kProduct +
                      QStringLiteral("起動時から設定が反映されます。\r\n\r\n終了します。");
const QString kWriteRefused = QStringLiteral(
    "その場所は書き込みができませんでした。\r\n\r\nそのフォルダ以下の共有設定は『 読み込み・書き込み 』を許可する必要があります。");
const QString kNotSet = QStringLiteral("設定できませんでした。");
const QString kRestartAdvice =
    QStringLiteral("次回") + kProduct +
    QStringLiteral("起動時から設定が反映されます。\r\n\r\nデータベースや部品の設定は再起動後に設定してください。\r\n\r\n終了します。");

int say(const QString& m) { return dialogs::notice(m, kTag); }
bool ask(const QString& m) { return dialogs::ask(m, kTag); }

// A slash is added only when missing, so "a" and "a/" both give "a/".
QString slashed(const QString& folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }

// Without a terminate hook the program keeps running, and the command still returns true.
void end(const Context& c) {
    if (c.terminate) c.terminate();
}

// A database that some connection is reading or writing right now refuses an exclusive lock.
bool databaseBusy(const QString& path) {
    store::Database probe;
    // A database that cannot even be opened counts as busy, so the copy is refused rather than
    // attempted.
    if (!probe.open(path, 0)) return true;
    if (!probe.exec(QStringLiteral("BEGIN EXCLUSIVE"), {})) return true;
    // The exclusive transaction is rolled back at once, so the probe changes nothing.
    probe.exec(QStringLiteral("ROLLBACK"), {});
    return false;
}

}  // namespace

bool TEST_WRITE(const QString& folder) {
    // A name of its own, so that two installations probing one share never meet.
    const QString name = QStringLiteral("_____temp_____") + QUuid::createUuid().toString(QUuid::Id128);
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    // NewOnly makes the open fail instead of truncating when the name already exists.
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return false;
    const bool written = f.write("test\r\n") == 6 && f.flush();
    f.close();
    const bool removed = QFile::remove(path);
    // All three must hold: six bytes written and flushed, no file error after closing, and the
    // probe file removed.
    return written && f.error() == QFileDevice::NoError && removed;
}

bool NET_INI_KAKIDASI(const QString& settingsFolder, const QString& folder, bool shareParts) {
    // The folder gets one trailing slash, so "S:/share" gives "[NETWORK]=S:/share/selvo.qdb".
    const QString dir = slashed(folder);
    QList<QPair<QString, QString>> e{{QStringLiteral("[NETWORK]="), dir + kDatabaseName}};
    // [BUHIN_PATH] is written only when the parts lists are shared; without it parts::partsFolder
    // falls back to the settings folder.
    if (shareParts) e.append({QStringLiteral("[BUHIN_PATH]="), dir});
    return keyfile::write(settingsFolder, kNetworkFile, e);
}

bool USE_ixi_PATH_KAKIDASI(const QString& programFolder, const QString& folderWithSlash) {
    return keyfile::write(programFolder, kRelocationFile, {{QStringLiteral("[USE_ixi_PATH]="), folderWithSlash}});
}

// An empty entry means the program folder. Backslashes become slashes before the existence check,
// and a named folder that is not a directory is reported through missing and replaced by the
// program folder.
QString settingsFolderFor(const QString& programFolder, QString* missing) {
    QString p = keyfile::INI_IN(programFolder, kRelocationFile, QStringLiteral("[USE_ixi_PATH]=")).trimmed();
    if (p.isEmpty()) return programFolder;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo(p).isDir()) {
        if (missing) *missing = p;
        return programFolder;
    }
    // A relocated folder is returned absolute and ending with a slash.
    return slashed(QDir(p).absolutePath());
}

bool folderRefused(const QString& folder) {
    const QString programs = qEnvironmentVariable("programfiles");
    // Without the programfiles variable no folder is refused.
    if (programs.isEmpty()) return false;
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')) && f.size() > 1) f.chop(1);
    const int cut = f.lastIndexOf(QLatin1Char('/'));
    const QString parent = cut < 0 ? QString() : f.left(cut + 1);
    return parent.startsWith(slashed(programs));
}

// The steps run in a fixed order: warning, refusal check, confirmation, write probe, database
// check and copy, and only then the key file. A no or a failure at any step leaves NETWORK.ixi as
// it was.
bool setNetworkPath(const Context& c, const QString& folder, bool shareParts) {
    if (folder.isEmpty()) return false;
    if (!ask(QStringLiteral(
            "この設定を行う前に、共有フォルダの設定をしておく必要があります。\r\n\r\n共有フォルダの設定が出来ない場合はインターネット"
            "などで調べて設定してください。\r\n\r\n共有フォルダの設定方法のお問い合わせにはお答えできません。\r\n\r\n『 共有フォルダ"
            "のパス設定を行います。 』")))
        return false;
    if (folderRefused(folder)) {
        say(QStringLiteral("その場所は設定できません。"));
        return false;
    }
    if (!ask(QStringLiteral("[ ") + folder +
             (shareParts ? QStringLiteral(" ] にパスと部品共有を設定します。") : QStringLiteral(" ] にパスを設定します。"))))
        return false;
    if (!TEST_WRITE(folder)) {
        say(kWriteRefused);
        return false;
    }
    // The next start opens the shared database and never creates one there: a folder without
    // it gets the current data first, or keeps the current setting.
    if (!QFileInfo(QDir(folder).filePath(kDatabaseName)).isFile()) {
        if (!ask(QStringLiteral("[ ") + folder + QStringLiteral(" ] にはデータベース [ ") + kDatabaseName +
                 QStringLiteral(" ] がありません。\r\n\r\n現在のデータをコピーしますか？")))
            return false;
        // A failed copy keeps the current setting; copyDataTo has already shown its own message.
        if (!copyDataTo(c, folder, shareParts)) return false;
    }
    if (!NET_INI_KAKIDASI(c.settingsFolder, folder, shareParts)) {
        say(kNotSet);
        return false;
    }
    say(kDone);
    end(c);
    return true;
}

// Success means the file is gone afterwards, so a file that never existed also counts as deleted.
bool deleteNetworkPath(const Context& c) {
    if (!ask(QStringLiteral("ネットワークPATHの設定を削除します。"))) return false;
    const QString path = files::resolve(c.settingsFolder, kNetworkFile);
    QFile::remove(path);
    if (QFileInfo::exists(path)) {
        say(QStringLiteral("削除できませんでした。"));
        return false;
    }
    say(kDone);
    end(c);
    return true;
}

// The checks match setNetworkPath except that no database is copied; the key file receives the
// folder with a trailing slash.
bool relocateSettings(const Context& c, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (!ask(QStringLiteral("設定データの場所を変更します。"))) return false;
    if (folderRefused(folder)) {
        say(QStringLiteral("その場所は設定できません。"));
        return false;
    }
    if (!ask(QStringLiteral("[ ") + folder + QStringLiteral(" ] にパスを設定します。"))) return false;
    if (!TEST_WRITE(folder)) {
        say(kWriteRefused);
        return false;
    }
    if (!USE_ixi_PATH_KAKIDASI(c.programFolder, slashed(folder))) {
        say(kNotSet);
        return false;
    }
    say(QStringLiteral("設定しました。\r\n\r\n") + kRestartAdvice);
    end(c);
    return true;
}

// As in deleteNetworkPath, a relocation file that was never there counts as removed.
bool resetSettingsLocation(const Context& c) {
    if (!ask(QStringLiteral("設定データの場所を既定値に戻します。"))) return false;
    const QString path = files::resolve(c.programFolder, kRelocationFile);
    QFile::remove(path);
    if (QFileInfo::exists(path)) {
        say(QStringLiteral("削除できませんでした。"));
        return false;
    }
    say(QStringLiteral("既定値に戻しました。\r\n\r\n") + kRestartAdvice);
    end(c);
    return true;
}

// Only the opening question is added to copyDataTo; it says whether the parts lists go too.
bool copyCurrentData(const Context& c, const QString& folder, bool withParts) {
    if (!ask(QStringLiteral("現在のデータを\r\n\r\n[ ") + folder + QStringLiteral(" ]") + QStringLiteral("\r\n\r\n") +
             (withParts ? QStringLiteral("へコピーします。 (部品データも含む)") : QStringLiteral("へコピーします。 (部品データは除く)"))))
        return false;
    return copyDataTo(c, folder, withParts);
}

bool copyDataTo(const Context& c, const QString& folder, bool withParts) {
    // The copy keeps the file name of the database in use, which need not be kDatabaseName.
    const QString target = QDir(folder).filePath(QFileInfo(c.dbPath).fileName());
    // Both the canonical folder comparison and conversion::sameFile are checked, so the same
    // folder under another spelling is refused too.
    if (QDir(folder).canonicalPath() == QFileInfo(c.dbPath).canonicalPath() || conversion::sameFile(target, c.dbPath)) {
        say(QStringLiteral("同じフォルダにはコピーできません。"));
        return false;
    }
    if (!TEST_WRITE(folder)) {
        say(kWriteRefused);
        return false;
    }
    if (!c.db || !c.db->isOpen()) {
        say(QStringLiteral("コピーできませんでした。"));
        return false;
    }
    if (QFileInfo::exists(target)) {
        if (!ask(QStringLiteral("[ ") + target + QStringLiteral(" ] は既に存在します。\r\n\r\n") +
                 QStringLiteral("上書きしますか？\r\n\r\n(上書きする前のデータは『 BACKUP 』フォルダに保存します。)")))
            return false;
        // A __BUSY__ folder beside the target, or a database there that refuses an exclusive lock,
        // means another installation is using it, and nothing is replaced.
        if (QDir(QDir(folder).filePath(QStringLiteral("__BUSY__"))).exists() || databaseBusy(target)) {
            say(QStringLiteral("[ ") + target +
                QStringLiteral(" ] は他のユーザーが使用中です。\r\n\r\nコピーできませんでした。"));
            return false;
        }
        store::Database existing;
        // The kept copy is named after the target plus a yyyyMMddhhmmsszzz timestamp and
        // ".replaced", so repeated copies never overwrite an earlier backup.
        const QString kept = c.settingsFolder + QStringLiteral("BACKUP/") + QFileInfo(target).fileName() + QLatin1Char('_') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                             QStringLiteral(".replaced");
        QDir().mkpath(c.settingsFolder + QStringLiteral("BACKUP"));
        // The database there is kept first; then it takes the pages of the current one under
        // SQLite's own locks, so that no installation ever reads half a copy.
        if (!existing.open(target, 1000) || !store::backupDatabase(existing, kept) ||
            !store::restoreDatabase(existing, c.dbPath)) {
            say(QStringLiteral("コピーできませんでした。"));
            return false;
        }
    } else if (!store::backupDatabase(*c.db, target)) {
        say(QStringLiteral("コピーできませんでした。"));
        return false;
    }
    if (withParts) {
        const QString source = parts::partsFolder(c.settingsFolder);
        // Only the names conversion::isPartsListFile accepts are copied, in name order.
        const QStringList names = QDir(source).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (!conversion::isPartsListFile(name)) continue;
            const auto r = conversion::copyFile(QDir(source).filePath(name), QDir(folder).filePath(name));
            // A failed parts file stops the parts copy after its message; the result stays true,
            // because the database has been copied.
            if (r == conversion::CopyResult::Failed) {
                say(QStringLiteral("ネットワークの[ ") + name + QStringLiteral(" ]をコピーきませんでした。") +
                    QStringLiteral("\r\n\r\n") + QStringLiteral("『 他のユーザーが接続 』していないか、確認してください。"));
                return true;
            }
        }
    }
    say(QStringLiteral("コピーしました。"));
    return true;
}

}  // namespace netsetup
