/*
 * Drives the data conversion window with real mouse clicks on its list, tree and pop-up menus,
 * using a slip store and a temporary data folder of old-format files. Each test checks the dialogs
 * shown, the rows stored, the window file written and the sizes read back. SetUp writes a window
 * file that names the data folder. open() builds the window from a Setup whose runSlip and
 * terminate hooks lead back into the fixture, then waits for the list's own thread to show all
 * four files. pick() does a right click and a menu choice, and ScriptedDialogs lists, in order,
 * the messages each action must show.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFileSystemModel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QLabel>

#include "../slip/slip_store_fixture.h"
#include "admin/conversion_window.h"
#include "conversion_test_files.h"
#include "platform/files.h"
#include "scripted_dialogs.h"

using sliptest::day;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Fixture whose data folder holds two invoices (.419 and .321), one text file and one settings
// file; ended counts the window's terminate calls.
class ConversionWindowTest : public sliptest::SlipStoreTest {
protected:
    void SetUp() override {
        SlipStoreTest::SetUp();
        // The fiscal start, 2026-04-01, lies before both invoice dates, 2026/5/1 and 2026/5/2.
        setKaisi(day(2026, 4, 1));
        convtest::writeOld(data.file("a.419"), convtest::invoice("甲商店", "2026/5/1", {"1,,品,,,1,,100,,,,"}));
        convtest::writeOld(data.file("b.321"), convtest::invoice("乙商店", "2026/5/2", {"1,,品,,,2,,100,,,,"}));
        convtest::writeOld(data.file("c.txt"), {"memo"});
        convtest::writeOld(data.file("PRINT.INI"), {"[x]=1"});
        // The window file points the window at the data folder and sets the list's first column to
        // 300, which the first test reads back.
        ASSERT_TRUE(files::writeLines(folder.file("FSHELL.ixi"), {"[DIR]=" + data.path(), "[LV1_0_WIDTH]=300"}));
    }
    // A non-empty chosen folder rewrites the window file first, so the window opens on that folder
    // instead of the data folder.
    std::unique_ptr<TFSHELL> open(const QString& chosen = QString()) {
        if (!chosen.isEmpty())
            EXPECT_TRUE(files::writeLines(folder.file("FSHELL.ixi"), {"[DIR]=" + chosen, "[LV1_0_WIDTH]=300"}));
        TFSHELL::Setup s;
        s.settingsFolder = folder.slashed();
        s.programFolder = program.slashed();
        s.dbPath = path;
        s.db = &win->db;
        s.workArea = QRect(0, 0, 1400, 900);
        // The window's slip work runs on the fixture's own slip context, so tests can read the
        // slip with d() and the tables afterwards.
        s.runSlip = [this](const std::function<bool(slip::SlipContext&)>& f) { return f(c()); };
        // terminate only counts, so a test can check that the window asked to end the program
        // without the test process exiting.
        s.terminate = [this] { ++ended; };
        auto w = std::make_unique<TFSHELL>(s);
        // Before the event loop first runs: every folder the tree's thread reports is seen.
        treeLoaded.clear();
        QObject::connect(w->treeModel, &QFileSystemModel::directoryLoaded,
                         [this](const QString& folder) { treeLoaded << folder; });
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The list fills from a thread of its own; a last resort against a hang.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->listModel->rowCount(w->LV1->rootIndex()) >= 4; }, 120000));
        // Exactly four rows: a.419, b.321, c.txt and PRINT.INI. The wait above uses >= 4, so a
        // fifth row fails here instead of timing out.
        EXPECT_EQ(w->listModel->rowCount(w->LV1->rootIndex()), 4);
        return w;
    }
    // Clicks go to the window handle, so the row's centre is mapped from the list viewport's
    // coordinates into the window's.
    static QPoint rowPoint(TFSHELL& w, int row) {
        const QModelIndex i = w.listModel->index(row, 0, w.LV1->rootIndex());
        return w.LV1->viewport()->mapTo(&w, w.LV1->visualRect(i).center());
    }
    // Opens a menu with the right button at the point and picks the item of that caption.
    static void pick(TFSHELL& w, QMenu* menu, QPoint at, const QString& caption, bool* enabled = nullptr) {
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        // Lets the click be handled and the context menu open before its visibility is asserted.
        QCoreApplication::processEvents();
        ASSERT_TRUE(menu->isVisible());
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                // With enabled given, the item's state is read and the menu closed without
                // triggering the item.
                if (enabled) {
                    *enabled = a->isEnabled();
                    menu->hide();
                    return;
                }
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                QCoreApplication::processEvents();
                return;
            }
        // No item had that caption; the caption is printed with the failure.
        FAIL() << caption.toStdString();
    }

    TempFolder data, program;
    int ended = 0;
    QStringList treeLoaded;  // the folders the tree has read, in their order
};

}  // namespace

TEST_F(ConversionWindowTest, OpensOnTheRememberedFolderWithTheLocations) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "データ変換");
    // The status bar shows the database path in SB1 and the settings folder in SB2 and SB3.
    EXPECT_EQ(w->folderShown(), data.path());
    EXPECT_EQ(w->SB1->text(), path);
    EXPECT_EQ(w->SB2->text(), folder.slashed());
    EXPECT_EQ(w->SB3->text(), folder.slashed());
    EXPECT_EQ(w->LV1->columnWidth(0), 300);
    // Column 0 takes the 300 from the window file; column 1, which the file does not give, comes
    // out at 90.
    EXPECT_EQ(w->LV1->columnWidth(1), 90);
}

TEST_F(ConversionWindowTest, SelectAllInvoicesThenConvertThemUnderTheSundryCustomer) {
    auto w = open();
    ScriptedDialogs d;
    d.expect("2 件選択しました。");
    pick(*w, w->PopupMenu1, rowPoint(*w, 0), "全て選択する [ Zepharo請求書データ (*.419, *.321) ]");
    // Selection follows the list's order, so a.419 comes before b.321.
    EXPECT_EQ(w->selectedPaths(), (QStringList{data.file("a.419"), data.file("b.321")}));

    d.expect("新たに顧客コードを作らずに『 諸口 』コードでデータをコンバートします。\r\n\r\nコンバートを実行しますか？")
        .expect("コンバートを終了しました。\r\n\r\n2 / 2 件をコンバートしました。\r\n\r\n0 件がコンバートできませんでした。");
    pick(*w, w->PopupMenu1, rowPoint(*w, 0), "『 諸口 』にZepharo請求書のデータをコンバートする。 (*.419, *.321)");
    EXPECT_FALSE(w->isVisible());
    // Each invoice is stored under customer code 999, in file order, and a successful conversion
    // hides the window.
    EXPECT_EQ(scalar("SELECT group_concat(name1 || ':' || kcode, ' ') FROM (SELECT * FROM seq1 ORDER BY num)"),
              "甲商店:999 乙商店:999");
}

TEST_F(ConversionWindowTest, SingleInvoiceLoadNeedsExactlyOneInvoice) {
    auto w = open();
    // The rows are sorted by name: a.419, b.321, c.txt, PRINT.INI. A right click on a row
    // selects it, one on the empty part of the list clears the selection.
    const QPoint empty = w->LV1->viewport()->mapTo(w.get(), QPoint(20, w->LV1->viewport()->height() - 5));
    ScriptedDialogs dl;
    dl.expect("ファイルの選択がありません。");
    // The point lies 5 pixels above the bottom of the list viewport, below the four rows, so
    // nothing is selected.
    pick(*w, w->PopupMenu1, empty, "Zepharo請求書のデータを新規伝票に読み込む。 (1個のみ)");

    // The shift-click extends the selection from a.419 to b.321; the right click in pick on row 1
    // keeps both, so the one-file rule is met with two.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, rowPoint(*w, 0));
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(*w, 1));
    dl.expect("ファイルの選択は１件にしてください。");
    pick(*w, w->PopupMenu1, rowPoint(*w, 1), "Zepharo請求書のデータを新規伝票に読み込む。 (1個のみ)");

    dl.expect("選択されたファイルは『 Zepharo請求書 』のファイルではありません。");
    // Row 3 is PRINT.INI, which is not an invoice.
    pick(*w, w->PopupMenu1, rowPoint(*w, 3), "Zepharo請求書のデータを新規伝票に読み込む。 (1個のみ)");
    dl.expect("選択されたファイルは『 Zepharo見積書 』のファイルではありません。");
    pick(*w, w->PopupMenu1, rowPoint(*w, 0), "Zepharo見積書のデータを新規伝票に読み込む。 (1個のみ)");
    // The refusals leave the window open.
    EXPECT_TRUE(w->isVisible());

    dl.expect("現在表示している伝票データはクリアされます。\r\n\r\n読み込みますか？");
    pick(*w, w->PopupMenu1, rowPoint(*w, 0), "Zepharo請求書のデータを新規伝票に読み込む。 (1個のみ)");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(d().NAME1, "甲商店");
    EXPECT_EQ(d().DTP1, day(2026, 5, 1));
    // Loading fills the slip in memory only; nothing is written to seq1.
    EXPECT_EQ(count("seq1"), 0);
}

TEST_F(ConversionWindowTest, TreeMenuGreysTheResetWithoutRelocation) {
    // The chosen folder last of 121 beside it: the 120 that arrive above it would push it out of
    // a tree that did not follow it.
    const QString chosen = data.file("zz");
    ASSERT_TRUE(QDir().mkpath(chosen));
    // Names a000 to a119; for example, i = 7 gives "a007". All of them sort before "zz".
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(QDir().mkpath(data.file(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')))));
    // Four files, so the four-row wait in open() is met inside the chosen folder.
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) convtest::writeOld(chosen + '/' + name, {"memo"});
    auto w = open(chosen);
    // The tree fills in the background; the window keeps the chosen folder in view meanwhile.
    auto inView = [&] { return w->TV1->viewport()->rect().contains(w->TV1->visualRect(w->TV1->currentIndex())); };
    // Each time folders arrive, after the window has dealt with them, the chosen one is in view.
    QStringList outOfView;
    auto check = [&] {
        // Records how many folders had loaded whenever the current row is out of view.
        if (!inView()) outOfView << QStringLiteral("after %1 folders").arg(treeLoaded.size());
    };
    // Qt calls a signal's slots in connection order, so these checks run after the window's own
    // handlers, which were connected when it was built.
    QObject::connect(w->treeModel, &QAbstractItemModel::rowsInserted, w.get(), check);
    QObject::connect(w->treeModel, &QAbstractItemModel::layoutChanged, w.get(), check);
    QObject::connect(w->treeModel, &QFileSystemModel::directoryLoaded, w.get(), check);
    // Until every folder above the chosen one has been read: then nothing more can arrive above it.
    QStringList above;
    // Collects every ancestor of the chosen folder, up to the root, by stepping up with cdUp.
    for (QDir d(w->treeModel->filePath(w->TV1->currentIndex())); d.cdUp();) above << d.absolutePath();
    ASSERT_FALSE(above.isEmpty());
    // The tree reads from a thread of its own; a last resort against a hang.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(above.begin(), above.end(), [&](const QString& f) { return treeLoaded.contains(f); }); },
        120000))
        << "read: " << treeLoaded.join(' ').toStdString() << " above: " << above.join(' ').toStdString();
    // Delivers what is still queued from the last folder before the final check.
    QCoreApplication::processEvents();
    ASSERT_TRUE(inView());
    EXPECT_EQ(outOfView, QStringList());
    const QPoint at = w->TV1->viewport()->mapTo(w.get(), w->TV1->visualRect(w->TV1->currentIndex()).center());
    // Starts true, so a false result can only come from the menu item.
    bool enabled = true;
    // With no USE_ixi_PATH.ixi in the program folder, the reset item is greyed.
    pick(*w, w->PopupMenu2, at, "設定データの場所を既定値に戻す", &enabled);
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(files::writeLines(program.file("USE_ixi_PATH.ixi"), {"[USE_ixi_PATH]=/x/"}));
    pick(*w, w->PopupMenu2, at, "設定データの場所を既定値に戻す", &enabled);
    EXPECT_TRUE(enabled);

    // The set-up ends the program at once and writes no window file.
    QFile::remove(folder.file("FSHELL.ixi"));
    ScriptedDialogs d;
    d.expect("ネットワークPATHの設定を削除します。")
        .expect("設定しました。\r\n\r\n次回『 Zepharo販売管理2011 』起動時から設定が反映されます。\r\n\r\n終了します。");
    pick(*w, w->PopupMenu2, at, "ネットワーク設定の削除");
    // The removal calls terminate once, hides the window and leaves no window file.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFile::exists(folder.file("FSHELL.ixi")));
}

TEST_F(ConversionWindowTest, CloseWritesTheWindowFileOnlyAfterActivation) {
    {
        TFSHELL::Setup s;
        s.settingsFolder = folder.slashed();
        s.programFolder = program.slashed();
        // This window is never shown or activated.
        TFSHELL never(s);
        QFile::remove(folder.file("FSHELL.ixi"));
        never.close();
        EXPECT_FALSE(QFile::exists(folder.file("FSHELL.ixi")));
    }
    ASSERT_TRUE(files::writeLines(folder.file("FSHELL.ixi"), {"[DIR]=" + data.path()}));
    auto w = open();
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->SpeedButton4->mapTo(w.get(), w->SpeedButton4->rect().center()));
    EXPECT_FALSE(w->isVisible());
    const QStringList lines = files::readLines(folder.file("FSHELL.ixi"));
    // Ten lines, keys in a fixed order, whatever the file held before.
    ASSERT_EQ(lines.size(), 10);
    const char* keys[] = {"[TOP]=", "[LEFT]=", "[WIDTH]=", "[HEIGHT]=", "[TV1_WIDTH]=", "[LV1_0_WIDTH]=",
                          "[LV1_1_WIDTH]=", "[LV1_2_WIDTH]=", "[LV1_3_WIDTH]=", "[DIR]="};
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(lines[i].startsWith(keys[i])) << lines[i].toStdString();
    EXPECT_EQ(lines[4], "[TV1_WIDTH]=318");
    // The file gave only DIR, so the tree's 318 and the first column's 320 are the values the
    // window falls back to.
    EXPECT_EQ(lines[5], "[LV1_0_WIDTH]=320");
    EXPECT_EQ(lines[9], "[DIR]=" + data.path());
}

TEST_F(ConversionWindowTest, SettingsConversionFromAMixedSelection) {
    auto w = open();
    ScriptedDialogs dl;
    dl.expect("1 件選択しました。");
    // Of the four files, only PRINT.INI matches the settings patterns.
    pick(*w, w->PopupMenu1, rowPoint(*w, 3), "全て選択する [ Zepharo販売管理・請求書 『 設定データ  』(*.INI, *.PRN) ]");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::ControlModifier, rowPoint(*w, 2));  // c.txt as well
    // The control-click adds c.txt, and the list's order puts it first.
    EXPECT_EQ(w->selectedPaths(), (QStringList{data.file("c.txt"), data.file("PRINT.INI")}));

    // N4Click: nothing valid, so only the refusal.
    dl.expect("有効な選択ファイルがありません。\r\n\r\n戻ります。");
    pick(*w, w->PopupMenu1, rowPoint(*w, 2), "部門・部品データをコンバートする。 (BUMON?.LST, BUHIN?.LST)");
    EXPECT_TRUE(w->isVisible());

    dl.expect("選択されたファイルには『 Zepharo請求書 』の設定ファイルではないものが含まれますが\r\n\r\nこれらのファイルはコンバートの対象外となります。")
        .expect("現在表示している伝票データはクリアされます。\r\n\r\nコンバートを実行しますか？")
        .expect("上書きを確認しますか？", 7)
        .expect("コンバートを終了しました。");
    // The overwrite question is asked with 7 as its answer.
    pick(*w, w->PopupMenu1, rowPoint(*w, 2), "Zepharo販売管理・請求書の『 設定 』をコンバートする。 (*.INI, *.PRN)");
    EXPECT_FALSE(w->isVisible());
    // PRINT.INI is converted to PRINT.ixi in the settings folder with its one line; c.txt, not a
    // settings file, is not copied.
    EXPECT_EQ(files::readLines(folder.file("PRINT.ixi")), QStringList{"[x]=1"});
    EXPECT_FALSE(QFile::exists(folder.file("c.txt")));
}

TEST_F(ConversionWindowTest, WindowFileSizesAreBoundedByTheScreenAndTheSlipWindow) {
    const struct {
        const char* width;
        const char* height;
        const char* tree;
        QSize size;
        int treeWidth;
    } cases[] = {
        {"1200", "800", "400", QSize(1200, 800), 400},
        {"5000", "5000", "5000", QSize(1400, 900), 1400},  // capped at the work area
        {"40", "40", "250", QSize(1000, 700), 318},        // too small: defaults, at least the slip window
        {"", "", "", QSize(1000, 700), 318},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(files::writeLines(folder.file("FSHELL.ixi"), {QStringLiteral("[WIDTH]=") + c.width, QStringLiteral("[HEIGHT]=") + c.height,
                                                                   QStringLiteral("[TV1_WIDTH]=") + c.tree}));
        TFSHELL::Setup s;
        s.settingsFolder = folder.slashed();
        s.programFolder = program.slashed();
        s.workArea = QRect(0, 0, 1400, 900);
        s.mainWindow = QRect(0, 0, 1000, 700);
        TFSHELL w(s);
        EXPECT_EQ(w.size(), c.size) << c.width;
        // The file gives no TOP or LEFT, and every case expects the window at (0, 0).
        EXPECT_EQ(w.pos(), QPoint(0, 0));
        EXPECT_EQ(w.treeWidth(), c.treeWidth) << c.tree;
    }
}
