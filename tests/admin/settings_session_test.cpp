// The register command, the PRINT.BAK guard and recovery, the named sets and the change
// check, on files in a fresh settings folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "admin/settings_session.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace printset;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// The message each successful register ends with; tests check for it, or for its absence, to tell
// a register that wrote PRINT.ixi from one that failed.
const QString kSaved = QStringLiteral("登録しました。");
// The question asked after a failed write. Answering 6 reloads the last registered settings and
// drops the input; answering 7 keeps the input. The test comment about いいえ after an answer of 7
// shows that 7 means no.
const QString kRecover = QStringLiteral(
    "設定ファイルの登録に失敗した可能性があります。\r\n前回の設定を復旧します。\r\n\r\n但し、現在の入力中の設定はクリアされます。\r\n復旧を実行する");

// Records what the session pushes to the slip window through its links, so tests can check grid
// titles, captions and the rieki flag after a load, a clear or a register.
struct Slip {
    QMap<int, QString> titles;
    QMap<int, QString> captions;
    bool rieki = false;
    // The lambdas capture this, so the Slip must outlive every session given these links. The
    // fixture meets this by declaring slip before s.
    SlipWindowLinks links() {
        SlipWindowLinks l;
        l.setGridTitle = [this](int c, const QString& t) { titles[c] = t; };
        l.setCaption = [this](int k, const QString& t) { captions[k] = t; };
        l.setRiekiMode = [this](bool on) { rieki = on; };
        return l;
    }
};

// Each test gets a fresh TempFolder and a session bound to it. The members are built in
// declaration order, so t and slip must stay above s, whose initializer uses them.
class Session : public ::testing::Test {
protected:
    TempFolder t;
    Slip slip;
    SettingsSession s{t.slashed(), slip.links()};

    // Writes each line CP932-encoded with CRLF, without going through the session's writer. Tests
    // use it to lay down files in forms the window would never write, such as a one-line
    // PRINT.ixi.
    void put(const QString& name, const QStringList& lines) {
        QFile f(t.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : lines) f.write(cp932::encode(l) + "\r\n");
    }
    // A missing file reads as the marker rather than as empty bytes, so an absent file does not
    // look like an empty one.
    QByteArray read(const QString& name) {
        QFile f(t.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Only checks existence, not contents.
    bool has(const QString& name) { return QFileInfo::exists(t.file(name)); }
    // A PRINT.ixi as this window writes it, with the given company name.
    void printWith(const QString& name, const QString& file = QStringLiteral("PRINT.ixi")) {
        // Starts from the design defaults and writes bytes(v), which is the encoding a register
        // uses. Because of this, comparisons such as read("PRINT.ixi") against bytes(s.values) can
        // hold byte for byte.
        Values v = designDefaults();
        v.insert(QStringLiteral("K_NAME"), name);
        ASSERT_TRUE(files::writeWhole(t.file(file), bytes(v)));
    }
    // Loads PRINT.ixi, then picks the current set, in the order the window opens. chooseCurrentSet
    // may copy PRINT.ixi into a set file.
    void opened() {
        s.YOMIKOMI(QStringLiteral("PRINT.ixi"));
        s.chooseCurrentSet();
    }
};

}  // namespace

// Sets 1 and 2 hold other companies, so neither equals PRINT.ixi. The first missing number, 3,
// gets a copy and becomes current, and set 4 is left uncreated.
TEST_F(Session, FirstOpeningCopiesPrintIntoTheFirstMissingSet) {
    printWith(QStringLiteral("A社"));
    printWith(QStringLiteral("B社"), QStringLiteral("1_PRINT2.ixi"));
    printWith(QStringLiteral("C社"), QStringLiteral("2_PRINT2.ixi"));
    ScriptedDialogs none;
    opened();
    EXPECT_EQ(s.current(), 3);
    EXPECT_EQ(read("3_PRINT2.ixi"), read("PRINT.ixi"));
    EXPECT_FALSE(has("4_PRINT2.ixi"));
    // Closing without a change asks nothing.
    s.HENKOU_CHK();
    // Even when nothing is asked, the close check leaves TEMP_PRINT2.ixi in the folder.
    EXPECT_TRUE(has("TEMP_PRINT2.ixi"));
}

TEST_F(Session, FirstOpeningCases) {
    {
        ScriptedDialogs none;
        opened();  // no PRINT.ixi
        // With no PRINT.ixi there is nothing to copy: set 1 is current and its file is not
        // created.
        EXPECT_EQ(s.current(), 1);
        EXPECT_FALSE(has("1_PRINT2.ixi"));
    }
    // A sample set is replaced by the settings in use and taken.
    printWith(QStringLiteral("A社"));
    printWith(QStringLiteral("B社"), QStringLiteral("1_PRINT2.ixi"));
    // A set holding only the sample company line compares equal to anything (see
    // FileCompareAndCopy). So set 2 is taken over creating set 3, and it is overwritten with
    // PRINT.ixi.
    put(QStringLiteral("2_PRINT2.ixi"), {QStringLiteral("[社名]=ミレトバ物産株式会社")});
    // A second session rereads the folder as it now stands. The fixture's session was never opened
    // in this case.
    SettingsSession again(t.slashed(), slip.links());
    again.chooseCurrentSet();
    EXPECT_EQ(again.current(), 2);
    EXPECT_EQ(read("2_PRINT2.ixi"), read("PRINT.ixi"));
    // All five differ: no set is current, and no set 0 file is ever written.
    for (int n = 1; n <= 5; ++n) printWith(QStringLiteral("X%1").arg(n), SettingsSession::setFileName(n));
    // All five set files exist and each differs from PRINT.ixi. No set is equal and none is
    // missing, so current() is 0.
    SettingsSession none5(t.slashed(), slip.links());
    none5.chooseCurrentSet();
    EXPECT_EQ(none5.current(), 0);
    // The change makes the close check see values that differ from PRINT.ixi.
    none5.values.insert(QStringLiteral("K_NAME"), QStringLiteral("changed"));
    {
        ScriptedDialogs d;
        // Only the close check's question is scripted. Selecting with no current set therefore
        // asks nothing, and answering 7 at close writes nothing, so no 0_PRINT2.ixi appears.
        d.expect(QStringLiteral("変更を登録しますか？"), 7);
        none5.SET_BTN_SELECT();
        none5.HENKOU_CHK();
    }
    EXPECT_FALSE(has("0_PRINT2.ixi"));
}

// Sets 1 and 4 both equal PRINT.ixi. SET.ixi names 4, so 4 wins. Naming 3, which is not an equal
// set, falls back to the lowest equal set, 1.
TEST_F(Session, RememberedSetIsPreferredAmongEqualSets) {
    printWith(QStringLiteral("A社"));
    printWith(QStringLiteral("A社"), QStringLiteral("1_PRINT2.ixi"));
    printWith(QStringLiteral("A社"), QStringLiteral("4_PRINT2.ixi"));
    put(QStringLiteral("SET.ixi"), {QStringLiteral("[SELECT_BTN]=4")});
    s.chooseCurrentSet();
    EXPECT_EQ(s.current(), 4);
    put(QStringLiteral("SET.ixi"), {QStringLiteral("[SELECT_BTN]=3")});
    SettingsSession other(t.slashed(), slip.links());
    other.chooseCurrentSet();
    EXPECT_EQ(other.current(), 1);
}

TEST_F(Session, RegisterAsksForTheSetThenWritesAndDeletesTheOlderFiles) {
    printWith(QStringLiteral("A社"));
    // These older files and a stale guard copy are laid down so the test can see the register
    // remove them.
    put(QStringLiteral("MADO.ixi"), {});
    put(QStringLiteral("RHIKAE.PRN"), {});
    put(QStringLiteral("PRINT.BAK"), {QStringLiteral("stale")});
    {
        ScriptedDialogs none;
        opened();
    }
    ASSERT_EQ(s.current(), 1);
    s.values.insert(QStringLiteral("K_NAME"), QStringLiteral("新社名"));
    s.values.insert(QStringLiteral("KAZU_TXT"), QStringLiteral("個数"));
    s.values.insert(QStringLiteral("RIEKI_CHK"), QStringLiteral("1"));
    {
        ScriptedDialogs d;
        // The register first asks whether to save the current set. Answering 7 leaves 1_PRINT2.ixi
        // as it was, and the register still writes PRINT.ixi.
        d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 7).expect(kSaved);
        s.SpeedButton16Click();
    }
    EXPECT_EQ(read("PRINT.ixi"), bytes(s.values));
    EXPECT_TRUE(files::readLines(t.file("PRINT.ixi")).contains(QStringLiteral("[社名]=新社名")));
    for (const char* f : {"PRINT.BAK", "MADO.ixi", "RHIKAE.PRN"}) EXPECT_FALSE(has(QString::fromUtf8(f))) << f;
    // The set kept its old contents after いいえ.
    EXPECT_TRUE(files::readLines(t.file("1_PRINT2.ixi")).contains(QStringLiteral("[社名]=A社")));
    // The register pushes KAZU_TXT to grid column 5. Column 6 gets its default title, and
    // RIEKI_CHK "1" turns rieki mode on.
    EXPECT_EQ(slip.titles.value(5), "個数");
    EXPECT_EQ(slip.titles.value(6), "単位");
    EXPECT_TRUE(slip.rieki);
}

TEST_F(Session, SetFilesNeverDeleteTheOlderFiles) {
    printWith(QStringLiteral("A社"));
    put(QStringLiteral("MADO.ixi"), {});
    {
        ScriptedDialogs none;
        opened();
    }
    s.values.insert(QStringLiteral("K_NAME"), QStringLiteral("B社"));
    {
        ScriptedDialogs d;
        // Answering 6 saves set 1. The set button writes only the set file and never PRINT.ixi or
        // the older files.
        d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 6).expect(kSaved);
        s.SET_BTN_SELECT();
        // Closing compares with PRINT.ixi, which still holds A社.
        d.expect(QStringLiteral("変更を登録しますか？"), 7);
        s.HENKOU_CHK();
    }
    EXPECT_TRUE(files::readLines(t.file("1_PRINT2.ixi")).contains(QStringLiteral("[社名]=B社")));
    EXPECT_TRUE(has("MADO.ixi"));
    EXPECT_TRUE(files::readLines(t.file("PRINT.ixi")).contains(QStringLiteral("[社名]=A社")));
}

TEST_F(Session, SwitchingToASetAndClosingAsksBecausePrintDiffers) {
    printWith(QStringLiteral("A社"));
    printWith(QStringLiteral("B社"), QStringLiteral("2_PRINT2.ixi"));
    {
        ScriptedDialogs none;
        opened();
    }
    EXPECT_EQ(s.current(), 1);
    {
        ScriptedDialogs d;
        // Values still equal set 1, so no save question comes before the clear question. Set 2
        // loads even when the answer is 7.
        d.expect(QStringLiteral("表示データをクリアしますか？"), 7);
        s.SBClick(2);
    }
    EXPECT_EQ(s.values.value("K_NAME"), "B社");
    {
        ScriptedDialogs d;
        // The close check finds the values differ from PRINT.ixi. Answering 6 registers them, so
        // PRINT.ixi becomes set 2's bytes.
        d.expect(QStringLiteral("変更を登録しますか？"), 6).expect(kSaved);
        s.HENKOU_CHK();
    }
    EXPECT_EQ(read("PRINT.ixi"), read("2_PRINT2.ixi"));
}

TEST_F(Session, PressingAMissingSetAsksToClearAndLoadsNothing) {
    printWith(QStringLiteral("A社"));
    {
        ScriptedDialogs none;
        opened();
    }
    {
        ScriptedDialogs d;
        // A missing set gets its own clear question. Answering 6 empties the values and makes set
        // 4 current without creating its file.
        d.expect(QStringLiteral("読み込むデータが有りませんが\r\n\r\n表示しているデータをクリアしますか？"), 6);
        s.SBClick(4);
    }
    EXPECT_EQ(s.current(), 4);
    EXPECT_EQ(s.values.value("K_NAME"), "");
    EXPECT_FALSE(has("4_PRINT2.ixi"));
    {
        ScriptedDialogs d;
        // Leaving set 4 asks to save it. Answering 6 writes 4_PRINT2.ixi before set 1's clear
        // question.
        d.expect(QStringLiteral("『 設定4 』を保存しますか？"), 6).expect(kSaved).expect(
            QStringLiteral("表示データをクリアしますか？"), 7);
        s.SBClick(1);
        EXPECT_TRUE(has("4_PRINT2.ixi"));
    }
}

TEST_F(Session, FailedRegisterIsReportedAndRecoveredFromTheGuardCopy) {
    printWith(QStringLiteral("A社"));
    {
        ScriptedDialogs none;
        opened();
    }
    s.values.insert(QStringLiteral("K_NAME"), QStringLiteral("書けない社名"));
    // writeFile is a static hook shared by every session. It is made to fail only for PRINT.ixi,
    // and it is put back before later checks so the next register uses the real writer.
    auto saved = SettingsSession::writeFile;
    SettingsSession::writeFile = [saved](const QString& p, const QByteArray& b) {
        return QFileInfo(p).fileName() == QLatin1String("PRINT.ixi") ? false : saved(p, b);
    };
    // The failure message carries the full path of the file that could not be written, inside
    // brackets.
    const QString failed = QStringLiteral("設定ファイルを保存できませんでした。\r\n\r\n[ ") + t.file("PRINT.ixi") +
                           QStringLiteral(" ]");
    {
        ScriptedDialogs d;
        // The order is: set question answered 7, failure message, recovery answered 6, then the
        // load message. Recovery reloads A社 from the guard copy.
        d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 7).expect(failed).expect(kRecover, 6).expect(
            QStringLiteral("読込みました。"));
        s.SpeedButton16Click();
        EXPECT_FALSE(d.messages().contains(kSaved));
    }
    SettingsSession::writeFile = saved;
    EXPECT_EQ(s.values.value("K_NAME"), "A社");
    EXPECT_TRUE(files::readLines(t.file("PRINT.ixi")).contains(QStringLiteral("[社名]=A社")));
    // The guard copy stays until the next successful register.
    EXPECT_TRUE(has("PRINT.BAK"));
    {
        ScriptedDialogs d;
        // The values equal set 1 again after recovery, so no set question is asked, only the
        // success message.
        d.expect(kSaved);
        s.SpeedButton16Click();
    }
    // A successful register deletes the guard copy.
    EXPECT_FALSE(has("PRINT.BAK"));
}

TEST_F(Session, RefusedRecoveryKeepsTheInput) {
    printWith(QStringLiteral("A社"));
    {
        ScriptedDialogs none;
        opened();
    }
    s.values.insert(QStringLiteral("K_NAME"), QStringLiteral("入力中"));
    auto saved = SettingsSession::writeFile;
    // Every write fails here, so saving set 1 fails too. The two expectAny calls absorb the
    // messages that come before the recovery question.
    SettingsSession::writeFile = [](const QString&, const QByteArray&) { return false; };
    {
        ScriptedDialogs d;
        // Answering 7 to recovery leaves the typed values in place and PRINT.ixi untouched.
        d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 6).expectAny().expectAny().expect(kRecover, 7);
        s.SpeedButton16Click();
    }
    SettingsSession::writeFile = saved;
    EXPECT_EQ(s.values.value("K_NAME"), "入力中");
    EXPECT_TRUE(files::readLines(t.file("PRINT.ixi")).contains(QStringLiteral("[社名]=A社")));
}

TEST_F(Session, LoadAndClearUpdateTheSlipWindow) {
    // A partial PRINT.ixi: keys it lacks take their defaults, such as column 9's 金額 and caption
    // 6's 見積依頼書.
    put(QStringLiteral("PRINT.ixi"), {QStringLiteral("[数量]=個数"), QStringLiteral("[納品書]=納品控"),
                                      QStringLiteral("[利益率]=1")});
    s.YOMIKOMI(QStringLiteral("PRINT.ixi"));
    EXPECT_EQ(slip.titles.value(5), "個数");
    EXPECT_EQ(slip.titles.value(9), "金額");
    EXPECT_EQ(slip.captions.value(1), "納品控");
    EXPECT_EQ(slip.captions.value(6), "見積依頼書");
    EXPECT_TRUE(slip.rieki);
    EXPECT_EQ(s.values.value("RIEKI_CHK"), "1");
    // Clearing resets titles, captions, rieki mode and RIEKI_CHK to their defaults through the
    // same links.
    s.ALL_CLEAR();
    EXPECT_EQ(slip.titles.value(5), "数量");
    EXPECT_EQ(slip.captions.value(1), "納品書");
    EXPECT_FALSE(slip.rieki);
    EXPECT_EQ(s.values.value("RIEKI_CHK"), "");
}

TEST_F(Session, FileCompareAndCopy) {
    put(QStringLiteral("a"), {QStringLiteral("x"), QStringLiteral("y")});
    put(QStringLiteral("b"), {QStringLiteral("x"), QStringLiteral("y")});
    put(QStringLiteral("c"), {QStringLiteral("x"), QStringLiteral("Y")});
    put(QStringLiteral("d"), {QStringLiteral("[社名]=ミレトバ物産株式会社")});
    EXPECT_TRUE(SettingsSession::FILE_COMPARE(t.file("a"), t.file("b")));
    EXPECT_FALSE(SettingsSession::FILE_COMPARE(t.file("a"), t.file("c")));
    EXPECT_FALSE(SettingsSession::FILE_COMPARE(t.file("a"), t.file("missing")));
    // A file holding only the sample company line compares equal and is overwritten with the first
    // file's content, as the next check shows.
    EXPECT_TRUE(SettingsSession::FILE_COMPARE(t.file("a"), t.file("d")));
    EXPECT_EQ(read("d"), read("a"));
    // A missing source makes the copy fail and creates no target.
    EXPECT_FALSE(SettingsSession::COPY_FILE(t.file("missing"), t.file("e")));
    EXPECT_FALSE(has("e"));
}
