/*
 * Copies the older products' class and parts lists and settings files into this program's folders,
 * asking yes/no questions through the dialog service under the "FSHELL" tag. The list copy asks
 * twice, drops the parts window, asks whether to confirm each overwrite, and then copies each
 * matching list while holding the parts save lock. The settings copy renames .INI to .ixi and
 * skips unrecognised and protected names. Each failure is reported, and a closing notice follows.
 */
#include "admin/conversion_copy.h"

#include <QFileInfo>

#include "admin/conversion_files.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "store/save_lock.h"

namespace conversion {

namespace {
const QString kTag = QStringLiteral("FSHELL");
int say(const QString& m) { return dialogs::notice(m, kTag); }
bool ask(const QString& m) { return dialogs::ask(m, kTag); }
}  // namespace

bool BUHIN_BUMON_HENKAN(const QStringList& paths, const QString& partsFolder,
                        const std::function<void()>& forgetPartsWindow) {
    if (!ask(QStringLiteral("『 部品・部門 』データのコンバートを実行します。\r\n\r\n現在の『 部品・部門 』データは上書きされます。"
                            "\r\n\r\nよろしいですか？")))
        return false;
    if (!ask(QStringLiteral("本当に実行しますか？"))) return false;
    if (forgetPartsWindow) forgetPartsWindow();
    const bool askEach = ask(QStringLiteral("既に存在するデータを上書きする場合に『 確認 』をする。"));
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const QString upper = name.toUpper();
        // The name is matched anywhere and in any case, so "OLD_BUMON.TXT" is copied too. Files
        // that do not match are skipped without a notice.
        if (!upper.contains(QLatin1String("BUHIN")) && !upper.contains(QLatin1String("BUMON"))) continue;
        const QString target = files::resolve(partsFolder, name);
        // Declining one overwrite ends the whole run, returning false with no closing notice.
        // Lists copied before it stay copied.
        if (askEach && QFileInfo::exists(target) &&
            !ask(QStringLiteral("[ ") + name + QStringLiteral(" ]") + QStringLiteral("\r\n\r\n") +
                 QStringLiteral("同名ファイルが存在します。") + QStringLiteral("\r\n\r\n") + QStringLiteral("上書きしますか？")))
            return false;
        // Under the parts lock, so that no parts window of another installation is writing the
        // same list meanwhile; such a window then finds its list changed and keeps its rows.
        bool copied = false;
        {
            store::SaveLock lock(partsFolder, QStringLiteral("__BHN_BUSY__"), store::SaveLock::kPartsRetries,
                                 store::SaveLock::kDefaultPauseMs, store::SaveLock::kPartsAbandonedSeconds);
            // A timed-out lock counts as a failure. SameFile counts as copied, so a list that is
            // already in place is not reported. The block ends before any notice is shown.
            copied = lock.take() != store::SaveLock::TakeResult::TimedOut && copyFile(path, target) != CopyResult::Failed;
        }
        if (!copied) say(QStringLiteral("[ ") + name + QStringLiteral(" ]をコピーできませんでした。"));
    }
    say(QStringLiteral("コンバートを終了しました。"));
    return true;
}

void GO_SET_CONVERT(const QStringList& paths, const QString& settingsFolder) {
    // Asked once for the whole run.
    const bool askEach = ask(QStringLiteral("上書きを確認しますか？"));
    for (const QString& path : paths) {
        const QString newName = convertedSettingsName(QFileInfo(path).fileName());
        // Unrecognised names and protected converted names (NETWORK.INI becomes NETWORK.ixi) are
        // reported under the converted name and skipped.
        if (!isSettingsFile(QFileInfo(path).fileName()) || isProtectedName(newName)) {
            say(QStringLiteral("[ ") + newName + QStringLiteral(" ] をコピーできませんでした。"));
            continue;
        }
        // A path that is missing or names a folder is reported and skipped.
        if (!QFileInfo(path).isFile()) {
            say(QStringLiteral("[ ") + newName + QStringLiteral(" ] はファイルが見つかりませんでした。"));
            continue;
        }
        // An existing file of that name in any case is the one replaced.
        const QString target = files::resolve(settingsFolder, newName);
        // Unlike the list copy, declining skips only this file.
        if (askEach && QFileInfo::exists(target) &&
            !ask(QStringLiteral("[ ") + newName + QStringLiteral(" ] は既に存在します。") + QStringLiteral("\r\n\r\n") +
                 QStringLiteral("上書きしますか？")))
            continue;
        if (copyFile(path, target) == CopyResult::Failed)
            say(QStringLiteral("[ ") + newName + QStringLiteral(" ] をコピーできませんでした。"));
    }
    // Shown even when every file failed.
    say(QStringLiteral("コンバートを終了しました。"));
}

}  // namespace conversion
