// The sales list window offscreen on a real database: first activation and load, columns,
// colours, keys and mouse, the old-number column, the geometry file, customer mode, the
// name-2 switch, fitting, a list of a year of slips, the 売上 button and the reload after a save.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "controls/fit_width.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/windows.h"
#include "painted_ink.h"
#include "scripted_dialogs.h"
#include "slip/sales_list_window.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"
#include "statement_counter.h"

using sliptest::day;
using testsupport::ScriptedDialogs;
using testsupport::StatementCounter;

namespace {

const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");
const QRect kWork(0, 0, 1600, 1000);
constexpr int kRowHeight = 20;  // pitch 21

class SalesListWindowTest : public sliptest::SlipStoreTest {
protected:
    void addSlip(qint64 num, qint64 date, qint64 kcode, const QString& name1, const QString& name2 = QString(),
                 const QString& add1 = QString(), qint64 zeikomi = 0, const QString& oldNum = QString()) {
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, title, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, "
                           "genka, kcode, name1, name2, zip, add1, add2, keisyou, ktanto, tel, fax, furi, tanto, "
                           "ikatu, old_num, mail) VALUES (?, '', ?, '', 0, 0, 0, 0, 0, ?, 0, ?, ?, ?, '', ?, '', "
                           "'', '', '', '', '', '', 'false', ?, '')"),
            {num, date, zeikomi, kcode, name1, name2, add1, oldNum});
    }
    void addLine(qint64 num, int gyo, const QString& hinmei) {
        run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, "
                           "tanka, gentan, skin, genka, ritu) VALUES (?, ?, '', 999, 0, '', ?, '', '', 1, '', 100, 0, "
                           "100, 0, '')"),
            {num, gyo, hinmei});
    }
    // Three slips: 3 (newest), 2, 1.
    void threeSlips() {
        addSlip(1, day(2011, 5, 10), 999, QStringLiteral("一番"), QStringLiteral("一の二"), QString(), 1000);
        addSlip(2, day(2011, 5, 11), 12, QStringLiteral("二番"), QString(), QString(), 1234567, QStringLiteral("旧7"));
        addSlip(3, day(2011, 5, 12), 999, QStringLiteral("三番"), QString(), QString(), 0);
        run(QStringLiteral("INSERT INTO kokyaku VALUES (12, '', 'ジュウニ', '十二商店', '', '', '', '', '様', '', '', '', 0, "
                           "0, 31, 0, 0, ?, 'false', '', '')"),
            {day(2011, 4, 1)});
        addLine(1, 1, QStringLiteral("ボルト"));
        addLine(2, 1, QStringLiteral("ナット"));
        run(QStringLiteral("INSERT INTO seq_bangou VALUES (4, 'dummy')"));  // the counter past the stored slips
    }

    TFURIAGE::Setup setup(bool customerMode = false) {
        TFURIAGE::Setup s;
        s.db = &win->db;
        s.settingsFolder = folder.slashed();
        s.fontSize = 9;
        s.rowHeight = kRowHeight;
        s.customerMode = customerMode;
        s.customerCode = [this] { return kcode; };
        s.runSlip = [this](const std::function<bool(slip::SlipContext&)>& f) {
            ++runs;
            return f(c());
        };
        s.workArea = kWork;
        return s;
    }
    std::unique_ptr<TFURIAGE> open(bool customerMode = false) {
        auto w = std::make_unique<TFURIAGE>(setup(customerMode));
        w->show();
        return w;
    }
    static int textWidth(const TFURIAGE& w, const QString& t) {
        return QFontMetrics(w.SGGView->font()).horizontalAdvance(t);
    }
    static QColor pixel(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

    QString kcode = QStringLiteral("12");
    int runs = 0;
};

}  // namespace

TEST_F(SalesListWindowTest, CreationLaysOutTheGridAndTheFirstActivationLoads) {
    threeSlips();
    ScriptedDialogs none;
    TFURIAGE w(setup());
    EXPECT_EQ(w.windowTitle(), "売上一覧");
    EXPECT_EQ(windows::byTag("URIAGE"), &w);
    // Before the first activation: 11 rows numbered 1 to 10, titles and widths of creation.
    EXPECT_EQ(w.SGG->RowCount(), 11);
    EXPECT_EQ(w.SGG->ColCount(), 8);
    EXPECT_EQ(w.SGG->cell(0, 10), "10");
    EXPECT_EQ(w.SGG->rowCells(0), saleslist::columnTitles(false));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(w.SGG->colWidth(c), saleslist::creationWidths(false)[c]) << c;
    EXPECT_EQ(w.SGGView->geometry(), QRect(0, 0, 979, 191));
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.SGG->rowHeight(), kRowHeight);
    EXPECT_EQ(w.SGGView->font().pointSize(), 9);
    EXPECT_FALSE(w.activated());

    w.show();
    EXPECT_TRUE(w.activated());
    // 19 rows fit the window; the grid is short while it has no more than 21: ten rows more
    // at a time, numbered, after the three slips.
    ASSERT_EQ(w.SGG->RowCount(), 24);
    EXPECT_EQ(w.SGG->rowCells(23), (QStringList{"23", "", "", "", "", "", "", ""}));
    EXPECT_EQ(w.SGG->rowCells(1), (QStringList{"1", "2011/05/12", "3", "三番", "", "", "", ""}));
    EXPECT_EQ(w.SGG->rowCells(2), (QStringList{"2", "2011/05/11", "2", "二番", "", "1234567", "旧7", ""}));
    EXPECT_EQ(w.SGG->rowCells(3), (QStringList{"3", "2011/05/10", "1", "一番", "", "1000", "", ""}));
    EXPECT_EQ(w.SGG->Row(), 1);

    const int w0 = textWidth(w, "3") + 12;
    const int w2 = std::max(48, textWidth(w, "3") + 12);
    EXPECT_EQ(w.SGG->colWidth(0), w0);
    EXPECT_EQ(w.SGG->colWidth(2), w2);
    EXPECT_EQ(w.SGG->colWidth(3), 413 - w0 - w2);

    // Whole rows of the window with the grid's border; the grid and the window as wide as the
    // shown columns.
    const int rows = (w.height() - 2) / (kRowHeight + 1);
    EXPECT_LE(w.SGGView->geometry().bottom(), w.height() - 1);
    EXPECT_EQ(w.SGGView->height(), rows * (kRowHeight + 1) + 2);
    EXPECT_EQ(w.SGGView->y(), 0);
    const int bar = w.SGGView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w.SGGView);
    EXPECT_EQ(w.SGGView->width(), saleslist::fittedGridWidth(*w.SGG, bar));
    EXPECT_EQ(w.width(), w.SGGView->width() + 1);
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST_F(SalesListWindowTest, CellsArePaintedInTheListsColours) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open();
    w->SGG->setCell(5, 3, QStringLiteral("abc"));
    const QImage img = w->SGGView->viewport()->grab().toImage();

    const QRect title = w->SGGView->CellRect(4, 0);
    EXPECT_EQ(pixel(img, title.left() + 1, title.top() + 1), QColor(0, 0, 191));
    const QRect fixedNo = w->SGGView->CellRect(0, 2);
    EXPECT_EQ(pixel(img, fixedNo.left() + 1, fixedNo.top() + 1), QColor(0, 0, 191));

    // Current row 1: its own background at the edge, a white frame inset 4 pixels, yellow inside.
    const QRect cur = w->SGGView->CellRect(4, 1);
    EXPECT_EQ(pixel(img, cur.left() + 1, cur.top() + 1), QColor(255, 255, 255));
    EXPECT_EQ(pixel(img, cur.right() - 4, cur.center().y()), QColor(255, 255, 255));
    EXPECT_EQ(pixel(img, cur.right() - 12, cur.center().y()), QColor(255, 255, 0));
    // Even rows are striped, odd rows white.
    const QRect even = w->SGGView->CellRect(4, 2);
    EXPECT_EQ(pixel(img, even.right() - 12, even.center().y()), QColor(233, 243, 243));
    const QRect odd = w->SGGView->CellRect(4, 3);
    EXPECT_EQ(pixel(img, odd.right() - 12, odd.center().y()), QColor(255, 255, 255));

    // An amount that cannot be formatted empties its cell.
    EXPECT_EQ(w->SGG->cell(5, 3), "");
    EXPECT_EQ(w->SGG->cell(5, 2), "1234567");

    // Moving the current row moves the whole-row highlight.
    w->SGG->setRow(2);
    const QImage img2 = w->SGGView->viewport()->grab().toImage();
    EXPECT_EQ(pixel(img2, even.right() - 12, even.center().y()), QColor(255, 255, 0));
    const QRect evenDate = w->SGGView->CellRect(1, 2);
    EXPECT_EQ(pixel(img2, evenDate.right() - 6, evenDate.center().y()), QColor(255, 255, 0));
    EXPECT_EQ(pixel(img2, cur.right() - 12, cur.center().y()), QColor(255, 255, 255));
}

TEST_F(SalesListWindowTest, EnterAndDoubleClickCallTheCurrentSlipUp) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open();
    w->SGG->setRow(3);
    QTest::keyClick(w->SGGView, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(d().Bangou, "1");
    EXPECT_EQ(d().NAME1, "一番");
    EXPECT_EQ(g().cell(2, 1), "ボルト");

    const QRect r = w->SGGView->CellRect(3, 2);
    QTest::mouseDClick(w->SGGView->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(w->SGG->Row(), 2);
    EXPECT_EQ(d().Bangou, "2");
    EXPECT_EQ(g().cell(2, 1), "ナット");

    QTest::keyClick(w->SGGView, Qt::Key_Enter);  // the keypad's Enter as well
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST_F(SalesListWindowTest, EnterOnAnEmptyRowDoesNothing) {
    ScriptedDialogs none;
    auto w = open();
    ASSERT_GE(w->SGG->RowCount(), 28);
    w->SGG->setRow(5);
    QTest::keyClick(w->SGGView, Qt::Key_Return);
    w->SGGDblClick();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SalesListWindowTest, EscapeAndCloseHideTheWindowAndWriteItsGeometry) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open();
    w->move(40, 30);
    w->resize(w->width(), 420);
    QTest::keyClick(w->SGGView, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    const saleslist::Geometry g = w->currentGeometry();
    EXPECT_EQ(g.top, 30);
    EXPECT_EQ(g.left, 40);
    EXPECT_EQ(g.height, 420);
    EXPECT_EQ(files::readLines(folder.file("URIAGE.ixi")),
              (QStringList{"[TOP]=30", "[LEFT]=40", "[WIDTH]=" + QString::number(g.width), "[HEIGHT]=420",
                           "[SG_WIDTH]=" + QString::number(g.sgWidth), "[SG_HEIGHT]=" + QString::number(g.sgHeight)}));
    EXPECT_EQ(g.sgHeight, ((420 - 2) / 21) * 21 + 2);

    // Shown again it reads its rows anew (the hidden list kept none); "閉じる" of the popup
    // menu closes it as well.
    addSlip(9, day(2011, 6, 1), 999, QStringLiteral("後"));
    w->show();
    EXPECT_EQ(w->SGG->cell(3, 1), "後");
    w->move(50, 30);
    w->N1->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(keyfile::INI_IN(folder.slashed(), "URIAGE.ixi", "[LEFT]="), "50");

    // A new window starts where the last one was left.
    TFURIAGE w2(setup());
    EXPECT_EQ(w2.pos(), QPoint(50, 30));
    EXPECT_EQ(w2.size(), w->size());
    EXPECT_EQ(w2.SGGView->size(), w->SGGView->size());
}

TEST_F(SalesListWindowTest, OldNumberColumnIsSwitchedAndRemembered) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open();
    const int shownWidth = w->width();
    EXPECT_EQ(w->PopupMenu1->actions().size(), 2);
    EXPECT_EQ(w->N1->text(), "閉じる");
    EXPECT_EQ(w->N2->text(), "旧№表示のON/OFF");

    w->N2->trigger();
    EXPECT_TRUE(w->oldNumHidden());
    EXPECT_EQ(w->SGG->colWidth(6), -1);
    EXPECT_EQ(w->width(), shownWidth - 81);  // the column and its grid line
    w->FormClose();
    EXPECT_EQ(files::readLines(folder.file("URIAGE.ixi")).last(), "[OLD_NUM]=1");

    auto w2 = open();
    EXPECT_TRUE(w2->oldNumHidden());
    EXPECT_EQ(w2->width(), shownWidth - 81);
    w2->N2Click();
    EXPECT_EQ(w2->SGG->colWidth(6), 80);
    EXPECT_EQ(w2->width(), shownWidth);
    w2->FormClose();
    EXPECT_EQ(keyfile::INI_IN(folder.slashed(), "URIAGE.ixi", "[OLD_NUM]="), "");
    EXPECT_EQ(files::readLines(folder.file("URIAGE.ixi")).size(), 6);
}

TEST_F(SalesListWindowTest, NameTwoSwitchOfPrintIxiShowsTheSecondName) {
    threeSlips();
    ASSERT_TRUE(files::writeLines(folder.file("PRINT.ixi"), {"[ロゴ]=0", "[JUSYOTOKOKYAKU2]=1"}));
    ScriptedDialogs none;
    auto w = open();
    EXPECT_TRUE(w->name2());
    EXPECT_EQ(w->SGG->cell(4, 0), "顧　客　名　２");
    EXPECT_EQ(w->SGG->cell(4, 3), "一の二");

    ASSERT_TRUE(files::writeLines(folder.file("PRINT.ixi"), {"[JUSYOTOKOKYAKU2]=0"}));
    auto w2 = open();
    EXPECT_EQ(w2->SGG->cell(4, 0), "住　　　　　所");
    EXPECT_EQ(w2->SGG->cell(4, 3), "");
}

TEST_F(SalesListWindowTest, CustomerModeListsTheCodeOfTheSlipWindowAtEachLoad) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open(true);
    EXPECT_TRUE(w->customerMode());
    EXPECT_EQ(w->SGG->cell(2, 1), "2");  // code 12 has one slip
    EXPECT_EQ(w->SGG->cell(2, 2), "");
    kcode = QStringLiteral("999");
    w->QDATA_ITIRAN();
    EXPECT_EQ(w->SGG->cell(2, 1), "3");
    EXPECT_EQ(w->SGG->cell(2, 2), "1");
    EXPECT_EQ(w->SGG->cell(2, 3), "");
}

TEST_F(SalesListWindowTest, AnEmptyListGetsTenRowsMoreWhenTheWindowShowsMore) {
    ScriptedDialogs none;
    TFURIAGE w(setup());
    w.resize(w.width(), 600);  // 28 rows of 21
    w.show();
    ASSERT_EQ(w.SGG->RowCount(), 38);
    for (int r = 1; r < 38; ++r) EXPECT_EQ(w.SGG->cell(0, r), QString::number(r));
    EXPECT_EQ(w.SGGView->height(), 28 * 21 + 2);
    w.resize(w.width(), 700);  // 33 rows: still enough
    EXPECT_EQ(w.SGG->RowCount(), 38);
    w.resize(w.width(), 800);  // 38 rows
    EXPECT_EQ(w.SGG->RowCount(), 48);
    EXPECT_EQ(w.SGG->cell(0, 47), "47");
    EXPECT_EQ(w.SGGView->height(), 38 * 21 + 2);
}

TEST_F(SalesListWindowTest, AFailedLoadIsReportedOverTheWindow) {
    run(QStringLiteral("ALTER TABLE seq1 RENAME TO seq1_gone"));
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)")).expect(QStringLiteral("Error(301)"));
    auto w = open();
    ASSERT_EQ(dlg.shown().size(), 2);
    EXPECT_EQ(dlg.shown()[0].callerTag, "URIAGE");
    EXPECT_EQ(dlg.shown()[1].callerTag, "URIAGE");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SalesListWindowTest, TheFontSizeOfTheSlipGridIsFollowed) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open();
    w->FONT_SIZE(12, 23);
    EXPECT_EQ(w->SGGView->font().pointSize(), 12);
    EXPECT_EQ(w->SGG->rowHeight(), 23);
    EXPECT_EQ(w->SGGView->height(), (w->height() / 24) * 24 + 2);
}

// A year of slips costs no more statements than one slip: the list is read in one go, never a
// query per slip.
TEST_F(SalesListWindowTest, AYearOfSlipsOpensAtOnce) {
    constexpr int kSlips = 20000;
    auto slip = [this](int i) {
        addSlip(i, day(2011, 4, 1) + i % 365, 1000 + i % 300, QStringLiteral("株式会社テスト") + QString::number(i),
                QString(), QStringLiteral("東京都千代田区丸の内一丁目"), 10000 + i, QString());
    };
    slip(1);
    ScriptedDialogs none;
    int openOne = 0, reloadOne = 0;
    {
        StatementCounter counter(win->db.handle());
        auto w = open();
        ASSERT_EQ(w->SGG->cell(2, 1), "1");
        openOne = counter.count;
        w->QDATA_ITIRAN();
        reloadOne = counter.count - openOne;
        ASSERT_GT(reloadOne, 0) << "the list reads this connection";
    }
    {
        store::Transaction tx(win->gw);
        for (int i = 2; i <= kSlips; ++i) slip(i);
        ASSERT_TRUE(tx.commit());
    }
    StatementCounter counter(win->db.handle());
    auto w = open();
    EXPECT_EQ(counter.count, openOne);
    ASSERT_EQ(w->SGG->RowCount(), kSlips + 1);
    // Newest date first, the higher number first within it.
    EXPECT_EQ(w->SGG->cell(1, 1), "2012/03/30");
    EXPECT_EQ(w->SGG->cell(2, 1), "19709");
    EXPECT_EQ(w->SGG->cell(0, kSlips), QString::number(kSlips));
    counter.count = 0;
    w->QDATA_ITIRAN();
    EXPECT_EQ(counter.count, reloadOne);
    EXPECT_EQ(w->SGG->RowCount(), kSlips + 1);
}

// ---- the 売上 button and the slip window's hooks ------------------------------------------

TEST_F(SalesListWindowTest, AReloadReachesAShownListWhenTheEventLoopRuns) {
    threeSlips();
    ScriptedDialogs none;
    auto w = open();
    ASSERT_EQ(w->SGG->cell(3, 1), "三番");
    addSlip(9, day(2011, 6, 1), 999, QStringLiteral("後"));
    w->reloadSoon();
    w->reloadSoon();  // asked twice, loaded once
    EXPECT_TRUE(w->reloadPending());
    EXPECT_EQ(w->SGG->cell(3, 1), "三番");
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->reloadPending());
    EXPECT_EQ(w->SGG->rowCells(1), (QStringList{"1", "2011/06/01", "9", "後", "", "", "", ""}));
    EXPECT_EQ(w->SGG->cell(3, 4), "一番");
}

class SalesListLauncherTest : public SalesListWindowTest {
protected:
    void SetUp() override {
        SalesListWindowTest::SetUp();
        launcher = std::make_unique<SalesListLauncher>(nullptr, [this](bool customerMode) { return setup(customerMode); });
    }
    void TearDown() override { launcher.reset(); }
    std::unique_ptr<SalesListLauncher> launcher;
};

TEST_F(SalesListLauncherTest, LeftButtonCreatesOnceThenShowsOrFocuses) {
    threeSlips();
    ScriptedDialogs none;
    EXPECT_EQ(launcher->FURIAGE(), nullptr);
    launcher->SpeedButton45Click();
    TFURIAGE* w = launcher->FURIAGE();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->customerMode());
    EXPECT_EQ(w->SGG->cell(2, 3), "1");
    EXPECT_EQ(w->SGG->cell(2, 4), "");

    launcher->SpeedButton45Click();  // visible: same window
    EXPECT_EQ(launcher->FURIAGE(), w);
    w->SGG->setRow(3);
    launcher->close();
    EXPECT_FALSE(w->isVisible());
    // The hidden list keeps no rows; shown again, it reads them anew and keeps its place.
    EXPECT_EQ(w->SGG->RowCount(), 2);
    EXPECT_TRUE(w->reloadPending());
    addSlip(9, day(2011, 6, 1), 999, QStringLiteral("後"));
    launcher->SpeedButton45Click();  // hidden: shown again
    EXPECT_EQ(launcher->FURIAGE(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->SGG->cell(3, 1), "後");
    EXPECT_EQ(w->SGG->cell(3, 4), "一番");
    EXPECT_EQ(w->SGG->Row(), 3);
}

TEST_F(SalesListLauncherTest, RightButtonOpensClosesAndOpensACustomersList) {
    threeSlips();
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("顧客コードの指定がありません。"));
    launcher->SpeedButton45RightClick(QString());
    EXPECT_EQ(launcher->FURIAGE(), nullptr);
    EXPECT_EQ(dlg.shown().first().callerTag, "");

    launcher->SpeedButton45RightClick(QStringLiteral("12"));
    QPointer<TFURIAGE> first = launcher->FURIAGE();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->customerMode());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->SGG->cell(2, 1), "2");
    EXPECT_EQ(first->SGG->cell(2, 2), "");

    launcher->SpeedButton45RightClick(QStringLiteral("12"));  // visible: closed
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(launcher->FURIAGE(), first.data());

    launcher->SpeedButton45RightClick(QStringLiteral("12"));  // a new one
    EXPECT_NE(launcher->FURIAGE(), first.data());
    EXPECT_TRUE(first);  // the replaced window stays alive, hidden
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(launcher->FURIAGE()->isVisible());

    // A list of all slips that is visible is closed by the right button as well; the left
    // button then shows the customer list again, in its mode.
    launcher->SpeedButton45RightClick(QStringLiteral("12"));
    launcher->SpeedButton45Click();
    EXPECT_TRUE(launcher->FURIAGE()->customerMode());
}

TEST_F(SalesListLauncherTest, ASlipSaveReloadsTheListAndClosesIt) {
    threeSlips();
    c().hooks.reloadSalesList = [this] { launcher->reload(); };
    c().hooks.closeSalesList = [this] { launcher->close(); };
    ScriptedDialogs dlg;
    launcher->SpeedButton45Click();
    TFURIAGE* w = launcher->FURIAGE();
    ASSERT_EQ(w->SGG->cell(3, 1), "三番");

    slip::SpeedButton11Click(c(), false);
    win->header(QStringLiteral("保存先"), day(2011, 5, 20));
    win->line(1, QStringLiteral("品"), QStringLiteral("3"), QStringLiteral("1000"));
    dlg.expect(kSaved);
    ASSERT_TRUE(slip::SpeedButton5Click(c()));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QFile::exists(folder.file("URIAGE.ixi")));
    // The save hid the list: it is not reloaded while nobody sees it, but when it is next shown.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->reloadPending());
    EXPECT_EQ(w->SGG->cell(3, 1), "");  // the hidden list gave its rows back
    w->show();
    EXPECT_FALSE(w->reloadPending());
    EXPECT_EQ(w->SGG->cell(2, 5), "");
    EXPECT_EQ(w->SGG->rowCells(1), (QStringList{"1", "2011/05/20", d().Bangou, "保存先", "", "3150", "", ""}));

    // A slip called up from the reloaded list.
    w->SGG->setRow(2);
    w->SGGDblClick();
    EXPECT_EQ(d().Bangou, "3");
}

// At the largest font the date and the amount are shown whole: the columns grow from their
// layout widths to the text's advance and the room the painters keep (1 either side of a
// centred date, 1 left and 4 right of an amount), whether the list opens at that size or the
// slip grid's size changes while it is open; on a narrower screen they share what the work
// area leaves (the grid has no horizontal scroll bar); back at the default size they are the
// layout's.
TEST_F(SalesListWindowTest, DatesAndAmountsShowWholeAtTheLargestFont) {
    threeSlips();
    ScriptedDialogs none;
    struct Case {
        bool whileOpen;
        int areaWidth;
        bool whole;
    } cases[] = {{false, 1600, true}, {true, 1600, true}, {false, 1024, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.areaWidth);
        TFURIAGE::Setup s = setup();
        s.workArea = QRect(0, 0, k.areaWidth, 1000);
        if (!k.whileOpen) s.fontSize = 21;
        TFURIAGE w(s);
        w.show();
        if (k.whileOpen) w.FONT_SIZE(21, 30);
        ASSERT_EQ(w.SGGView->font().pointSize(), 21) << k.whileOpen;
        ASSERT_EQ(w.SGG->cell(saleslist::colDate, 2), "2011/05/11");
        const QFontMetrics fm(w.SGGView->font());
        const QRect date = w.SGGView->CellRect(saleslist::colDate, 2);
        const QRect amount = w.SGGView->CellRect(saleslist::colAmount, 2);
        EXPECT_GT(date.width(), 80);
        EXPECT_GT(amount.width(), 80);
        if (k.whole) {
            EXPECT_GE(date.width(), fm.horizontalAdvance("2011/05/11") + 2) << k.whileOpen;
            EXPECT_GE(amount.width(), fm.horizontalAdvance("1,234,567") + 5) << k.whileOpen;
            EXPECT_GE(MigiyosePos(amount, fm.horizontalAdvance("1,234,567")).x(), amount.left() + 1) << k.whileOpen;
        }
        // The window widened with its grid and stays within the work area with every column.
        const int bar = w.SGGView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w.SGGView);
        EXPECT_EQ(w.SGGView->width(), saleslist::fittedGridWidth(*w.SGG, bar));
        EXPECT_EQ(w.width(), w.SGGView->width() + 1);
        EXPECT_LE(w.width(), k.areaWidth);
        w.FONT_SIZE(9, kRowHeight);
        EXPECT_EQ(w.SGG->colWidth(saleslist::colDate), 80);
        EXPECT_EQ(w.SGG->colWidth(saleslist::colAmount), 80);
    }
}

// At the largest font on a 1,024-wide screen, with the widest figures the list holds (seven-
// digit slip numbers, ten-digit amounts, a date): every figure and title is drawn whole inside
// its cell, ink clear of both edges, smaller where its cell cannot hold it at the grid's size
// (dates and slip numbers no smaller than the default size), and every column inside the
// grid's view; the address gives room for them.
TEST_F(SalesListWindowTest, EveryFigureWholeAtTheLargestFontOnASmallScreen) {
    const qint64 date = day(2026, 12, 14);
    addSlip(9999998, date, 12, QStringLiteral("熊本第一商事株式会社"), QString(), QStringLiteral("熊本県熊本市中央区花畑町九番"),
            3149999685, QStringLiteral("旧1234567"));
    addSlip(9999999, date, 12, QStringLiteral("山田商店"), QString(), QStringLiteral("熊本市"), 9999999999);
    addSlip(1234567, date, 12, QStringLiteral("青木"), QString(), QString(), 229090);
    ScriptedDialogs none;
    for (int size : {21, 9}) {
        SCOPED_TRACE(size);
        TFURIAGE::Setup s = setup();
        s.workArea = QRect(0, 0, 1024, 768);
        s.fontSize = size;
        TFURIAGE w(s);
        w.show();
        ASSERT_EQ(w.SGG->cell(saleslist::colNum, 1), "9999999");
        w.SGG->setRow(5);  // the rows looked at are not the current one
        QWidget* view = w.SGGView->viewport();
        EXPECT_LE(w.width(), 1024);
        const QImage shot = view->grab().toImage();
        bool smaller = false;
        for (int row = 0; row <= 3; ++row) {
            for (int col : {saleslist::colNo, saleslist::colDate, saleslist::colNum, saleslist::colAmount, saleslist::colOldNum}) {
                const QColor back = row == 0 || col == saleslist::colNo ? QColor(0, 0, 191)
                                    : row % 2 == 0                      ? QColor(233, 243, 243)
                                                                        : QColor(Qt::white);
                QString text = w.SGG->cell(col, row);
                if (col == saleslist::colAmount && row > 0) text = STR_COMMA(text);
                if (text.isEmpty()) continue;
                SCOPED_TRACE(text.toStdString());
                const QRect cell = w.SGGView->CellRect(col, row);
                ASSERT_FALSE(cell.isEmpty());
                EXPECT_LE(cell.right(), view->width() - 1) << "past the grid's view";
                const testsupport::Ink ink = testsupport::inkIn(shot, cell & view->rect(), back);
                EXPECT_GT(ink.left, cell.left());
                EXPECT_LT(ink.right, cell.right());
                // Every character there: the ink about as wide as the text at the size that fits
                // the cell (white titles and row numbers on blue show less of their edges).
                const int margins = col == saleslist::colAmount ? fitwidth::kRightAligned : fitwidth::kCentred;
                const QFont drawn = testsupport::fittedFont(w.SGGView->font(), text, cell.width() - margins);
                const int tight = QFontMetrics(drawn).tightBoundingRect(text).width();
                if (back != QColor(0, 0, 191)) EXPECT_GE(ink.width(), tight * 9 / 10);
                EXPECT_LE(ink.width(), QFontMetrics(w.SGGView->font()).tightBoundingRect(text).width() + 2);
                // Dates and slip numbers keep their size at the default font, and more at the largest.
                if (col == saleslist::colDate || col == saleslist::colNum) EXPECT_GE(drawn.pointSizeF(), size == 9 ? 9 : 10);
                smaller = smaller || drawn.pointSizeF() < size;
            }
        }
        EXPECT_TRUE(smaller) << "ten-digit amounts are wider than the amount column at either size";
        if (size == 9) EXPECT_EQ(w.SGG->colWidth(saleslist::colAddr), 300);
        if (size == 21) EXPECT_LT(w.SGG->colWidth(saleslist::colAddr), 300);
    }
}
