#pragma once
// Sharing the database and the parts lists with other installations: NETWORK.ixi, the
// relocation of the settings folder (USE_ixi_PATH.ixi beside the program file), the write
// probe, and the copy of the current data into a shared folder. No widgets: every question
// goes through the dialog service with the conversion window's tag, and ending the program is
// left to the caller's hook.
#include <QString>
#include <functional>

namespace store {
class Database;
}

namespace netsetup {

inline const QString kNetworkFile = QStringLiteral("NETWORK.ixi");
inline const QString kRelocationFile = QStringLiteral("USE_ixi_PATH.ixi");
inline const QString kDatabaseName = QStringLiteral("selvo.qdb");

// True when a probe file of a name no other process uses could be created in the folder,
// written, closed and deleted.
bool TEST_WRITE(const QString& folder);
// Rewrites NETWORK.ixi in the settings folder: "[NETWORK]=" + folder + "/selvo.qdb", and
// "[BUHIN_PATH]=" + folder + "/" when the parts lists are shared too.
bool NET_INI_KAKIDASI(const QString& settingsFolder, const QString& folder, bool shareParts);
// Rewrites USE_ixi_PATH.ixi in the program folder with "[USE_ixi_PATH]=" + the folder (which
// ends with "/").
bool USE_ixi_PATH_KAKIDASI(const QString& programFolder, const QString& folderWithSlash);
// The settings folder of an installation whose program file lies in `programFolder` (with a
// trailing slash): the folder named by USE_ixi_PATH.ixi there, else the program folder.
// `missing` receives a named folder that does not exist (the program folder is used then).
QString settingsFolderFor(const QString& programFolder, QString* missing = nullptr);
// Whether the folder lies below the programs folder named by the environment variable
// "programfiles" (the programs folder itself passes).
bool folderRefused(const QString& folder);

// Where the commands work.
struct Context {
    QString settingsFolder;  // with a trailing slash
    QString programFolder;   // with a trailing slash
    QString dbPath;          // the database file in use
    store::Database* db = nullptr;
    std::function<void()> terminate;  // ends the program at once (no closing questions)
};

// The commands of the folder tree's menu; `folder` is the folder shown, without a trailing
// slash. Each returns true when it ended the program.
bool setNetworkPath(const Context& c, const QString& folder, bool shareParts);  // N6Click, N8Click
bool deleteNetworkPath(const Context& c);                                        // N7Click
bool relocateSettings(const Context& c, const QString& folder);                  // N11Click
bool resetSettingsLocation(const Context& c);                                    // N12Click
// PATH1Click / PATH2Click: true when the database was copied.
bool copyCurrentData(const Context& c, const QString& folder, bool withParts);

// The copy itself, without the opening question: the database into `folder` (an existing
// database there is named in a question and kept in BACKUP/ first, and one that another
// installation is using is never replaced), then with `withParts` the class and parts lists
// of the parts folder. Messages as the copy commands show them.
bool copyDataTo(const Context& c, const QString& folder, bool withParts);

}  // namespace netsetup
