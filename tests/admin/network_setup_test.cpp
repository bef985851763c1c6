/*
 * Tests the network setup routines: the write probe and the key-file writers, how an installation
 * finds its settings folder, the refusal of folders under the programs folder, and the
 * dialog-driven flows that set, delete or move the shared path and copy the current database. The
 * NetworkTest fixture fills a netsetup::Context with the settings folder, a temporary program
 * folder, the database path and handle, and a terminate callback that only counts calls in
 * `ended`. Each ScriptedDialogs lists, in order, the messages a flow must show. Where a question
 * is asked, the answer 6 lets the flow go on and 7 stops it. Files are compared as raw bytes with
 * CRLF line ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "admin/network_setup.h"
#include "admin_fixture.h"
#include "platform/files.h"
#include "scripted_dialogs.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Shown first by every setNetworkPath call; answering it with 7 stops the flow before anything
// else happens.
const QString kIntro = QStringLiteral(
    "この設定を行う前に、共有フォルダの設定をしておく必要があります。\r\n\r\n共有フォルダの設定が出来ない場合はインターネットなどで"
    "調べて設定してください。\r\n\r\n共有フォルダの設定方法のお問い合わせにはお答えできません。\r\n\r\n『 共有フォルダのパス設定を"
    "行います。 』");
// Closing message of a flow that changed a setting; each test here that expects it also sees
// `ended` rise by one.
const QString kDone =
    QStringLiteral("設定しました。\r\n\r\n次回『 Zepharo販売管理2011 』起動時から設定が反映されます。\r\n\r\n終了します。");
// Shown when the chosen folder fails the write probe, here because that folder does not exist.
const QString kWriteRefused = QStringLiteral(
    "その場所は書き込みができませんでした。\r\n\r\nそのフォルダ以下の共有設定は『 読み込み・書き込み 』を許可する必要があります。");

// A file that cannot be opened gives "<missing>", so it can never match expected content, not even
// an empty file.
QByteArray bytes(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Fixture whose context points at real temporary folders, so every flow really reads and writes
// files.
class NetworkTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // Customer 1200 marks the current database, so customerIn can tell which database a copy
        // came from.
        run("INSERT INTO kokyaku (kcode, kname1) VALUES (1200, '現在の顧客')");
        ctx.settingsFolder = folder.slashed();
        ctx.programFolder = program.slashed();
        ctx.dbPath = path;
        ctx.db = &db;
        // Counts each ending instead of ending the process, so a test can check whether a flow
        // finished.
        ctx.terminate = [this] { ++ended; };
    }
    // Opens a second handle on any database file and reads customer 1200's name; EXPECT rather
    // than ASSERT because this helper returns a value.
    QString customerIn(const QString& dbFile) {
        store::Database other;
        EXPECT_TRUE(other.open(dbFile));
        store::SqlTable t;
        other.query("SELECT kname1 FROM kokyaku WHERE kcode=1200", t);
        return t.text(0, 0);
    }

    // `program` stands for the installation folder and `shared` for the folder offered as the
    // network share.
    TempFolder program, shared;
    netsetup::Context ctx;
    int ended = 0;
};

}  // namespace

TEST(NetworkFiles, ProbeAndKeyFiles) {
    TempFolder t;
    // The probe must leave no entry behind, hidden ones included, and must fail on a folder that
    // does not exist.
    EXPECT_TRUE(netsetup::TEST_WRITE(t.path()));
    EXPECT_TRUE(QDir(t.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(netsetup::TEST_WRITE(t.file("missing")));

    // The share gets selvo.qdb appended for [NETWORK]; with the parts flag true a second
    // [BUHIN_PATH] line holds the folder with a trailing slash.
    ASSERT_TRUE(netsetup::NET_INI_KAKIDASI(t.slashed(), "/srv/share", false));
    EXPECT_EQ(bytes(t.file("NETWORK.ixi")), "[NETWORK]=/srv/share/selvo.qdb\r\n");
    ASSERT_TRUE(netsetup::NET_INI_KAKIDASI(t.slashed(), "/srv/share", true));
    EXPECT_EQ(bytes(t.file("NETWORK.ixi")), "[NETWORK]=/srv/share/selvo.qdb\r\n[BUHIN_PATH]=/srv/share/\r\n");
    ASSERT_TRUE(netsetup::USE_ixi_PATH_KAKIDASI(t.slashed(), "/srv/settings/"));
    EXPECT_EQ(bytes(t.file("USE_ixi_PATH.ixi")), "[USE_ixi_PATH]=/srv/settings/\r\n");
    // A folder in the way of the file: the write fails and says so.
    QDir(t.path()).mkpath("blocked/NETWORK.ixi/x");
    // mkpath turns NETWORK.ixi into a directory, so it cannot be written as a file.
    EXPECT_FALSE(netsetup::NET_INI_KAKIDASI(t.file("blocked") + "/", "/srv/share", false));
}

// Without USE_ixi_PATH.ixi the program folder is its own settings folder; spaces around the value
// are trimmed; a recorded folder that does not exist falls back to the program folder and is
// reported through the optional out-parameter.
TEST(NetworkFiles, SettingsFolderOfAnInstallation) {
    TempFolder program, moved;
    EXPECT_EQ(netsetup::settingsFolderFor(program.slashed()), program.slashed());
    ASSERT_TRUE(files::writeLines(program.file("USE_ixi_PATH.ixi"), {"[USE_ixi_PATH]= " + moved.slashed() + " "}));
    EXPECT_EQ(netsetup::settingsFolderFor(program.slashed()), moved.slashed());
    ASSERT_TRUE(files::writeLines(program.file("USE_ixi_PATH.ixi"), {"[USE_ixi_PATH]=" + moved.file("gone") + "/"}));
    QString missing;
    EXPECT_EQ(netsetup::settingsFolderFor(program.slashed(), &missing), program.slashed());
    EXPECT_EQ(missing, moved.file("gone") + "/");
}

// Compared against the programfiles variable: that folder itself is allowed and anything below it
// refused, but a longer name sharing the prefix is not, and neither is a different letter case;
// with the variable unset nothing is refused.
TEST(NetworkFiles, FoldersBelowTheProgramsFolderAreRefused) {
    qputenv("programfiles", "/opt/Programs");
    const struct {
        const char* folder;
        bool refused;
    } cases[] = {{"/opt/Programs", false},       {"/opt/Programs/Zepharo", true}, {"/opt/Programs/a/b", true},
                 {"/opt/ProgramsX/a", false},    {"/srv/share", false},           {"/opt/programs/a", false}};
    for (const auto& c : cases) EXPECT_EQ(netsetup::folderRefused(c.folder), c.refused) << c.folder;
    qunsetenv("programfiles");
    EXPECT_FALSE(netsetup::folderRefused("/opt/Programs/Zepharo"));
}

// The database is already in the share, so no copy is offered, and with parts on NETWORK.ixi gets
// both lines.
TEST_F(NetworkTest, SharingAFolderThatHoldsTheDatabase) {
    ASSERT_TRUE(QFile::copy(path, shared.file("selvo.qdb")));
    ScriptedDialogs d;
    d.expect(kIntro).expect("[ " + shared.path() + " ] にパスと部品共有を設定します。").expect(kDone);
    EXPECT_TRUE(netsetup::setNetworkPath(ctx, shared.path(), true));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(bytes(folder.file("NETWORK.ixi")),
              ("[NETWORK]=" + shared.slashed() + "selvo.qdb\r\n[BUHIN_PATH]=" + shared.slashed() + "\r\n").toUtf8());
}

// Declining the copy offer leaves no NETWORK.ixi and no copy; accepting copies the database and
// writes only the [NETWORK] line, since parts are off.
TEST_F(NetworkTest, SharingAFolderWithoutDatabaseOffersTheCopy) {
    const QString offer = "[ " + shared.path() + " ] にはデータベース [ selvo.qdb ] がありません。\r\n\r\n現在のデータをコピーしますか？";
    {
        ScriptedDialogs d;
        d.expect(kIntro).expect("[ " + shared.path() + " ] にパスを設定します。").expect(offer, 7);
        EXPECT_FALSE(netsetup::setNetworkPath(ctx, shared.path(), false));
    }
    EXPECT_FALSE(QFile::exists(folder.file("NETWORK.ixi")));
    EXPECT_FALSE(QFile::exists(shared.file("selvo.qdb")));
    EXPECT_EQ(ended, 0);
    {
        ScriptedDialogs d;
        d.expect(kIntro).expect("[ " + shared.path() + " ] にパスを設定します。").expect(offer, 6).expect("コピーしました。").expect(kDone);
        EXPECT_TRUE(netsetup::setNetworkPath(ctx, shared.path(), false));
    }
    EXPECT_EQ(customerIn(shared.file("selvo.qdb")), "現在の顧客");
    EXPECT_EQ(bytes(folder.file("NETWORK.ixi")), ("[NETWORK]=" + shared.slashed() + "selvo.qdb\r\n").toUtf8());
    EXPECT_EQ(ended, 1);
}

TEST_F(NetworkTest, RefusalsBeforeAnyFileIsTouched) {
    // With programfiles at the program folder, its "app" subfolder is refused at once; a missing
    // folder passes that check but fails the write probe.
    qputenv("programfiles", program.path().toUtf8());
    QDir(program.path()).mkdir("app");
    {
        ScriptedDialogs d;
        d.expect(kIntro).expect("その場所は設定できません。");
        EXPECT_FALSE(netsetup::setNetworkPath(ctx, program.file("app"), false));
        d.expect(kIntro).expect("[ " + shared.file("gone") + " ] にパスを設定します。").expect(kWriteRefused);
        EXPECT_FALSE(netsetup::setNetworkPath(ctx, shared.file("gone"), false));
        d.expect(kIntro, 7);
        EXPECT_FALSE(netsetup::setNetworkPath(ctx, shared.path(), false));
    }
    qunsetenv("programfiles");
    EXPECT_FALSE(QFile::exists(folder.file("NETWORK.ixi")));
    EXPECT_EQ(ended, 0);
}

// With no NETWORK.ixi there the delete still counts as done and ends the program; a directory in
// its place cannot be removed, so the call fails and `ended` stays at 1.
TEST_F(NetworkTest, DeletingTheSetting) {
    {
        ScriptedDialogs d;
        d.expect("ネットワークPATHの設定を削除します。").expect(kDone);
        EXPECT_TRUE(netsetup::deleteNetworkPath(ctx));  // none there: still done
    }
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(QDir(folder.path()).mkpath("NETWORK.ixi/x"));  // cannot be deleted
    {
        ScriptedDialogs d;
        d.expect("ネットワークPATHの設定を削除します。").expect("削除できませんでした。");
        EXPECT_FALSE(netsetup::deleteNetworkPath(ctx));
    }
    EXPECT_EQ(ended, 1);
}

// Relocating writes USE_ixi_PATH.ixi into the program folder, which settingsFolderFor then
// follows; resetting removes it; each ends the program, hence 2, while a directory in the file's
// place makes the reset fail without ending it.
TEST_F(NetworkTest, RelocatingTheSettingsAndBack) {
    const QString advice = QStringLiteral(
        "次回『 Zepharo販売管理2011 』起動時から設定が反映されます。\r\n\r\nデータベースや部品の設定は再起動後に設定してください。\r\n\r\n"
        "終了します。");
    {
        ScriptedDialogs d;
        d.expect("設定データの場所を変更します。").expect("[ " + shared.path() + " ] にパスを設定します。").expect("設定しました。\r\n\r\n" + advice);
        EXPECT_TRUE(netsetup::relocateSettings(ctx, shared.path()));
    }
    EXPECT_EQ(bytes(program.file("USE_ixi_PATH.ixi")), ("[USE_ixi_PATH]=" + shared.slashed() + "\r\n").toUtf8());
    EXPECT_EQ(netsetup::settingsFolderFor(program.slashed()), shared.slashed());
    {
        ScriptedDialogs d;
        d.expect("設定データの場所を既定値に戻します。").expect("既定値に戻しました。\r\n\r\n" + advice);
        EXPECT_TRUE(netsetup::resetSettingsLocation(ctx));
    }
    EXPECT_FALSE(QFile::exists(program.file("USE_ixi_PATH.ixi")));
    EXPECT_EQ(ended, 2);
    ASSERT_TRUE(QDir(program.path()).mkpath("USE_ixi_PATH.ixi/x"));
    {
        ScriptedDialogs d;
        d.expect("設定データの場所を既定値に戻します。").expect("削除できませんでした。");
        EXPECT_FALSE(netsetup::resetSettingsLocation(ctx));
    }
    EXPECT_EQ(ended, 2);
}

// A target that is the database's own folder is refused whether named directly, through a symbolic
// link or with a trailing "/.", and the database is left alone.
TEST_F(NetworkTest, CopyRefusesTheDatabasesOwnFolder) {
    ASSERT_TRUE(QFile::link(folder.path(), shared.file("alias")));
    for (const QString& target : {folder.path(), shared.file("alias"), folder.path() + "/."}) {
        ScriptedDialogs d;
        d.expect("現在のデータを\r\n\r\n[ " + target + " ]\r\n\r\nへコピーします。 (部品データは除く)").expect("同じフォルダにはコピーできません。");
        EXPECT_FALSE(netsetup::copyCurrentData(ctx, target, false)) << target.toStdString();
    }
    EXPECT_EQ(customerIn(path), "現在の顧客");
}

// copyCurrentData announces the copy first, while copyDataTo starts at the overwrite question.
TEST_F(NetworkTest, CopyOverAnExistingDatabaseAsksAndKeepsIt) {
    const QString target = shared.file("selvo.qdb");
    {
        store::Database old;
        ASSERT_TRUE(old.open(target));
        ASSERT_TRUE(old.exec("CREATE TABLE kokyaku (kcode integer, kname1 text)", {}));
        ASSERT_TRUE(old.exec("INSERT INTO kokyaku VALUES (1200, '共有の顧客')", {}));
    }
    const QString question = "[ " + target + " ] は既に存在します。\r\n\r\n上書きしますか？\r\n\r\n(上書きする前のデータは『 BACKUP 』フォルダに保存します。)";
    {
        ScriptedDialogs d;
        d.expect("現在のデータを\r\n\r\n[ " + shared.path() + " ]\r\n\r\nへコピーします。 (部品データは除く)").expect(question, 7);
        EXPECT_FALSE(netsetup::copyCurrentData(ctx, shared.path(), false));
    }
    EXPECT_EQ(customerIn(target), "共有の顧客");

    // Another installation reading it right now: never replaced.
    {
        store::Database reader;
        ASSERT_TRUE(reader.open(target));
        // BEGIN followed by a SELECT keeps this second handle reading the file until ROLLBACK.
        ASSERT_TRUE(reader.exec("BEGIN", {}));
        store::SqlTable t;
        ASSERT_TRUE(reader.query("SELECT * FROM kokyaku", t));
        ScriptedDialogs d;
        d.allowOpenWork();  // `reader` stands for another installation reading the file
        d.expect(question, 6).expect("[ " + target + " ] は他のユーザーが使用中です。\r\n\r\nコピーできませんでした。");
        EXPECT_FALSE(netsetup::copyDataTo(ctx, shared.path(), false));
        reader.exec("ROLLBACK", {});
    }
    EXPECT_EQ(customerIn(target), "共有の顧客");

    {
        ScriptedDialogs d;
        d.expect(question, 6).expect("コピーしました。");
        EXPECT_TRUE(netsetup::copyDataTo(ctx, shared.path(), false));
    }
    EXPECT_EQ(customerIn(target), "現在の顧客");
    // The replaced database is kept under BACKUP in the settings folder, once, with a name
    // starting selvo.qdb_ and ending .replaced.
    const QStringList kept = QDir(folder.file("BACKUP")).entryList({"selvo.qdb_*.replaced"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(customerIn(folder.file("BACKUP/" + kept.first())), "共有の顧客");
}

// With parts, the lists of the folder named by [BUHIN_PATH] are copied: BUMON1.LST and
// buhin1_1.lst are, memo.lst is not, and neither is a list in the settings folder; copying never
// ends the program.
TEST_F(NetworkTest, CopyWithPartsTakesTheListsOfThePartsFolder) {
    TempFolder parts;
    ASSERT_TRUE(files::writeLines(folder.file("NETWORK.ixi"), {"[BUHIN_PATH]=" + parts.slashed()}));
    ASSERT_TRUE(files::writeLines(parts.file("BUMON1.LST"), {"ボルト類"}));
    ASSERT_TRUE(files::writeLines(parts.file("buhin1_1.lst"), {"1,,六角ボルト,,,,,,,,,"}));
    ASSERT_TRUE(files::writeLines(parts.file("memo.lst"), {"x"}));
    ASSERT_TRUE(files::writeLines(folder.file("BUMON2.LST"), {"settings-folder list"}));
    {
        ScriptedDialogs d;
        d.expect("現在のデータを\r\n\r\n[ " + shared.path() + " ]\r\n\r\nへコピーします。 (部品データも含む)").expect("コピーしました。");
        EXPECT_TRUE(netsetup::copyCurrentData(ctx, shared.path(), true));
    }
    EXPECT_EQ(bytes(shared.file("BUMON1.LST")), bytes(parts.file("BUMON1.LST")));
    EXPECT_TRUE(QFile::exists(shared.file("buhin1_1.lst")));
    EXPECT_FALSE(QFile::exists(shared.file("memo.lst")));
    EXPECT_FALSE(QFile::exists(shared.file("BUMON2.LST")));
    EXPECT_EQ(ended, 0);

    // A list that cannot be written there is named, and the copy is not reported as done.
    TempFolder other;
    ASSERT_TRUE(QDir(other.path()).mkpath("BUMON1.LST/x"));
    ScriptedDialogs d;
    d.expect("ネットワークの[ BUMON1.LST ]をコピーきませんでした。\r\n\r\n『 他のユーザーが接続 』していないか、確認してください。");
    // The blocked list is reported but the call still returns true and the database itself is
    // copied.
    EXPECT_TRUE(netsetup::copyDataTo(ctx, other.path(), true));
    EXPECT_EQ(customerIn(other.file("selvo.qdb")), "現在の顧客");
}
