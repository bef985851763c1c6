// The customer list window offscreen: first activation, the notice reload, keys, the pick,
// menus, the delete, the geometry file, painting and a long list.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QStyle>
#include <QThread>
#include <memory>

#include "controls/fit_width.h"
#include "controls/grid_view.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/windows.h"
#include "slip/customer_list_window.h"
#include "slip/customer_store.h"
#include "painted_ink.h"
#include "slip_store_fixture.h"
#include "statement_counter.h"

using sliptest::day;
using testsupport::ScriptedDialogs;
using testsupport::StatementCounter;

namespace {

constexpr int kRowHeight = 20;

class CustomerListWindowTest : public sliptest::SlipStoreTest {
protected:
    void SetUp() override {
        SlipStoreTest::SetUp();
        savedWorkArea = TFKOKYAKU::workArea;
        TFKOKYAKU::workArea = [] { return QRect(0, 0, 1600, 1000); };
        addCustomer(1001, QStringLiteral("ﾔﾏﾀﾞｼｮｳﾃﾝ"), QStringLiteral("山田商店"), 20);
        addCustomer(1002, QStringLiteral("ｱｵｷ"), QStringLiteral("青木"));
        addCustomer(1003, QStringLiteral("ｶﾜｲ"), QStringLiteral("河合"));
    }
    void TearDown() override {
        w.reset();
        TFKOKYAKU::workArea = savedWorkArea;
    }
    void addCustomer(qint64 code, const QString& furi, const QString& name, int sime = 31) {
        run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, "
                           "fax, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) "
                           "VALUES(?, '', ?, ?, '', '', '', '', '', '', '', '', 0, 0, ?, 0, 0, 0, '', '', '')"),
            {code, furi, name, sime});
    }
    TFKOKYAKU& make() {
        w = std::make_unique<TFKOKYAKU>(&win->db, folder.path(), folder.path(), QApplication::font(), kRowHeight);
        return *w;
    }
    // Creates and shows the list: its first activation loads the live table.
    TFKOKYAKU& shown() {
        make();
        ScriptedDialogs none;
        w->show();
        return *w;
    }
    // Creates and shows the list on a 1,024 × 768 work area at the grid font `size`.
    void shownOnASmallScreen(int size) {
        TFKOKYAKU::workArea = [] { return QRect(0, 0, 1024, 768); };
        QFont font = QApplication::font();
        font.setPointSize(size);
        w = std::make_unique<TFKOKYAKU>(&win->db, folder.path(), folder.path(), font, kRowHeight);
        ScriptedDialogs none;
        w->show();
    }
    StringGrid& g() { return *w->SG_K; }
    QString codeAt(int row) { return g().cell(0, row); }
    // Pick targets: the slip window (this fixture's slip data) and a second window.
    void linkPick(bool* slipVisible, bool* otherVisible, QStringList* other) {
        slip::KokyakuPickTarget main;
        main.name = QStringLiteral("ZEPHARO");
        main.visible = [slipVisible] { return *slipVisible; };
        main.withoutCode = true;
        main.take = [this](const QString& code, const QString&) { slip::pickIntoSlip(c(), code); };
        slip::KokyakuPickTarget seq;
        seq.name = QStringLiteral("SEQ");
        seq.visible = [otherVisible] { return *otherVisible; };
        seq.take = [other](const QString& code, const QString& name) { *other << code + "/" + name; };
        w->links.pickTargets = {main, seq};
    }

    std::unique_ptr<TFKOKYAKU> w;
    std::function<QRect()> savedWorkArea;
};

}  // namespace

TEST_F(CustomerListWindowTest, CreationLaysOutTheWindowWithoutLoading) {
    make();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("顧客一覧"));
    EXPECT_TRUE(w->firstActivation());
    EXPECT_EQ(g().RowCount(), 24);
    EXPECT_EQ(codeAt(1), QString()) << "nothing is loaded before the first activation";
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名"));
    EXPECT_EQ(w->geometry(), QRect(0, 0, 980, 485));
    EXPECT_EQ(w->SG_KView->geometry(), QRect(0, 0, 979, 485));
    EXPECT_EQ(g().rowHeight(), kRowHeight);
    EXPECT_EQ(w->SG_KView->toolTip(), QStringLiteral("Enterキーで読込み。右クリックでサブメニュー"));
    EXPECT_EQ(windows::byTag(QStringLiteral("KOKYAKU")), w.get());
    // Closing before the first activation writes nothing.
    w->close();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("KOKYAKU.ixi"))));
}

TEST_F(CustomerListWindowTest, FirstActivationLoadsFitsAndFocusesRowOne) {
    shown();
    EXPECT_FALSE(w->firstActivation());
    EXPECT_EQ(codeAt(1), QStringLiteral("1002"));
    EXPECT_EQ(codeAt(2), QStringLiteral("1003"));
    EXPECT_EQ(codeAt(3), QStringLiteral("999"));
    EXPECT_EQ(codeAt(4), QStringLiteral("1001"));
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 4 件 ]"));
    EXPECT_EQ(g().Row(), 1);
    // Rows fill the window: 485 / (20 + 1) + 1.
    EXPECT_EQ(g().RowCount(), 485 / 21 + 1);
    // Column 0 as wide as the first code plus 20, the window as wide as the columns shown.
    const QFontMetrics fm(w->SG_KView->font());
    EXPECT_EQ(g().colWidth(0), fm.horizontalAdvance(QStringLiteral("1002")) + 20);
    int columns = 0;
    for (int c = 0; c < 10; ++c)
        if (g().colWidth(c) >= 0) columns += g().colWidth(c) + 1;
    const int scroll = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w->SG_KView);
    EXPECT_EQ(w->width(), columns + scroll + 2 + 1);
    EXPECT_EQ(w->SG_KView->width(), w->width() - 1);
}

TEST_F(CustomerListWindowTest, AWindowTallerThanTheWorkAreaIsLimitedAtItsFirstActivation) {
    ASSERT_TRUE(files::writeLines(folder.file(QStringLiteral("KOKYAKU.ixi")),
                                  {"[TOP]=10", "[LEFT]=20", "[WIDTH]=700", "[HEIGHT]=600"}));
    make();
    EXPECT_EQ(w->geometry(), QRect(20, 10, 700, 600));
    TFKOKYAKU::workArea = [] { return QRect(0, 0, 1600, 500); };
    ScriptedDialogs none;
    w->show();
    EXPECT_EQ(w->height(), 500);
}

TEST_F(CustomerListWindowTest, ResizingAddsRowsButNeverRemovesThem) {
    shown();
    w->resize(w->width(), 700);
    EXPECT_EQ(g().RowCount(), 700 / 21 + 1);
    w->resize(w->width(), 300);
    EXPECT_EQ(g().RowCount(), 700 / 21 + 1);
    EXPECT_EQ(w->SG_KView->height(), 300);
}

TEST_F(CustomerListWindowTest, ANoticeOfAnotherInstallationReloadsAtTheNextActivation) {
    shown();
    addCustomer(1004, QStringLiteral("ｲﾄｳ"), QStringLiteral("伊藤"));
    {
        ScriptedDialogs none;
        w->FormActivate();
    }
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 4 件 ]")) << "no notice: no reload";
    QThread::msleep(5);
    ASSERT_TRUE(slip::KOKYAKU_NOTIFY(c()));
    // A reload in the same millisecond as the notice may read as older than the notice's 15
    // written digits and reload once more at the next activation: it comes a moment later.
    QThread::msleep(5);
    {
        ScriptedDialogs none;
        w->FormActivate();
    }
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 5 件 ]"));
    EXPECT_EQ(codeAt(2), QStringLiteral("1004"));
    // The same notice does not reload again.
    addCustomer(1005, QStringLiteral("ｳｴﾉ"), QStringLiteral("上野"));
    {
        ScriptedDialogs none;
        w->FormActivate();
    }
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 5 件 ]"));
}

TEST_F(CustomerListWindowTest, AnotherYearListedByAWorkWindowLastsUntilTheListReloadsItself) {
    run(QStringLiteral("CREATE TABLE \"20100401_kokyaku\" AS SELECT * FROM kokyaku WHERE kcode=1001"));
    // A work window creates and shows the list, then asks for its year.
    shown();
    {
        ScriptedDialogs none;
        EXPECT_EQ(w->QKYAKU_ITIRAN(QStringLiteral("20100401_")), 1);
    }
    EXPECT_EQ(codeAt(1), QStringLiteral("1001"));
    {
        ScriptedDialogs none;
        w->FormActivate();
    }
    EXPECT_EQ(codeAt(1), QStringLiteral("1001")) << "an activation without notice keeps the year";
    {
        ScriptedDialogs none;
        w->N71Click();  // 顧客名で並べ替え
    }
    EXPECT_EQ(codeAt(1), QStringLiteral("1002"));
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 4 件 ]"));
}

TEST_F(CustomerListWindowTest, EnterAndDoubleClickPickIntoTheFirstVisibleWindow) {
    shown();
    bool slipVisible = true, seqVisible = true;
    QStringList seq;
    linkPick(&slipVisible, &seqVisible, &seq);
    g().setRow(4);
    {
        ScriptedDialogs none;
        QTest::keyClick(w->SG_KView, Qt::Key_Return);
    }
    EXPECT_EQ(d().KCODE, QStringLiteral("1001"));
    EXPECT_EQ(d().NAME1, QStringLiteral("山田商店"));
    EXPECT_TRUE(seq.isEmpty());
    // The slip window hidden: the statement window takes it.
    slipVisible = false;
    g().setRow(1);
    {
        ScriptedDialogs none;
        w->SG_KDblClick();
    }
    EXPECT_EQ(seq, QStringList{QStringLiteral("1002/青木")});
    // A double click on a cell picks that row.
    const QRect cell = w->SG_KView->CellRect(2, 2);
    ASSERT_FALSE(cell.isEmpty());
    {
        ScriptedDialogs none;
        QTest::mouseDClick(w->SG_KView->viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_EQ(seq.last(), QStringLiteral("1003/河合"));
}

TEST_F(CustomerListWindowTest, EscapeHidesAndSpaceMarksOnlyWhileTheLedgerIsShown) {
    shown();
    bool ledgerExists = true, ledgerVisible = false;
    w->links.ledgerExists = [&] { return ledgerExists; };
    w->links.ledgerVisible = [&] { return ledgerVisible; };
    g().setRow(2);
    QTest::keyClick(w->SG_KView, Qt::Key_Space);
    EXPECT_EQ(g().cell(9, 2), QString());
    ledgerVisible = true;
    QTest::keyClick(w->SG_KView, Qt::Key_Space);
    EXPECT_EQ(g().cell(9, 2), QStringLiteral("1"));
    EXPECT_EQ(g().Row(), 3);
    g().setRow(2);
    QTest::keyClick(w->SG_KView, Qt::Key_Space);
    EXPECT_EQ(g().cell(9, 2), QString());
    QTest::keyClick(w->SG_KView, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CustomerListWindowTest, ThePopupMenuFollowsTheWindowsThatExist) {
    make();
    bool slipVisible = true, ledger = false, statement = false, aggregation = false;
    w->links.slipWindowVisible = [&] { return slipVisible; };
    w->links.ledgerExists = [&] { return ledger; };
    w->links.statementExists = [&] { return statement; };
    w->links.aggregationExists = [&] { return aggregation; };
    {
        ScriptedDialogs none;
        w->show();
    }
    EXPECT_EQ(w->currentPopupMenu(), w->PopupMenu16);
    auto captions = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << a->text();
        return out;
    };
    EXPECT_EQ(captions(w->PopupMenu16), (QStringList{"閉じる", "顧客名で並べ替え", "顧客コードで並べ替え", "顧客削除",
                                                     "顧客リスト出力"}));
    EXPECT_EQ(captions(w->PopupMenu1), (QStringList{"閉じる", "全選択", "全選択解除", "範囲印刷開始"}));
    EXPECT_EQ(captions(w->PopupMenu2), (QStringList{"閉じる", "売上一覧顧客"}));
    w->hide();
    slipVisible = false;
    statement = true;
    w->show();
    EXPECT_EQ(w->currentPopupMenu(), w->PopupMenu16) << "a statement window keeps the menu";
    w->hide();
    aggregation = true;
    ledger = true;
    w->show();
    EXPECT_EQ(w->currentPopupMenu(), w->PopupMenu1);
    w->hide();
    ledger = statement = false;
    w->show();
    EXPECT_EQ(w->currentPopupMenu(), w->PopupMenu2);
    w->hide();
    aggregation = false;
    w->show();
    EXPECT_EQ(w->currentPopupMenu(), nullptr);
}

TEST_F(CustomerListWindowTest, LedgerAndAggregationMenuCommands) {
    shown();
    int rangePrints = 0;
    QStringList sales;
    w->links.ledgerRangePrint = [&] { ++rangePrints; };
    w->links.aggregationSalesList = [&](const QString& code) { sales << code; };
    w->N2Click();  // 全選択
    EXPECT_EQ(slip::markedCount(g()), g().RowCount() - 1);
    w->N3Click();  // 全選択解除
    EXPECT_EQ(slip::markedCount(g()), 0);
    w->N1Click();  // 範囲印刷開始
    EXPECT_EQ(rangePrints, 1);
    g().setRow(3);
    w->N5Click();  // 売上一覧顧客
    g().setRow(10);
    w->N5Click();  // an empty row: nothing
    EXPECT_EQ(sales, QStringList{QStringLiteral("999")});
    w->N6Click();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CustomerListWindowTest, SortByCodeAndRowsDraggedOutOfOrder) {
    shown();
    // Drag row 1 (1002) onto row 4 by its code cell.
    const QRect from = w->SG_KView->CellRect(0, 1);
    const QRect to = w->SG_KView->CellRect(0, 4);
    QTest::mousePress(w->SG_KView->viewport(), Qt::LeftButton, {}, from.center());
    QTest::mouseRelease(w->SG_KView->viewport(), Qt::LeftButton, {}, to.center());
    EXPECT_EQ(codeAt(1), QStringLiteral("1003"));
    EXPECT_EQ(codeAt(4), QStringLiteral("1002"));
    g().setCell(9, 4, QStringLiteral("1"));
    {
        ScriptedDialogs none;
        w->N94Click();  // 顧客コードで並べ替え
    }
    EXPECT_EQ(codeAt(1), QStringLiteral("999"));
    EXPECT_EQ(codeAt(2), QStringLiteral("1001"));
    EXPECT_EQ(codeAt(3), QStringLiteral("1002"));
    EXPECT_EQ(g().cell(9, 3), QStringLiteral("1")) << "the mark moves with its row";
    EXPECT_EQ(codeAt(4), QStringLiteral("1003"));
    EXPECT_EQ(codeAt(5), QString());
    const QFontMetrics fm(w->SG_KView->font());
    EXPECT_EQ(g().colWidth(0), fm.horizontalAdvance(QStringLiteral("999")) + 20);
}

TEST_F(CustomerListWindowTest, SearchesPutTheHitInViewWithTheFocus) {
    shown();
    for (int i = 0; i < 60; ++i)
        addCustomer(2000 + i, QStringLiteral("ｻ%1").arg(i, 2, 10, QChar('0')), QStringLiteral("佐藤%1").arg(i));
    {
        ScriptedDialogs none;
        w->QKYAKU_ITIRAN(QString());
    }
    // 1002 ｱｵｷ, 1003 ｶﾜｲ, 2000.. ｻ, 999 ｼｮｸﾁ, 1001 ﾔﾏ
    {
        ScriptedDialogs none;
        w->K_SERCH(w->SG_K, 2, QStringLiteral("佐藤5"), 1);
    }
    EXPECT_EQ(g().Row(), 3 + 5);
    EXPECT_EQ(g().Col(), 2);
    EXPECT_GE(w->SG_KView->TopRow() + w->SG_KView->VisibleRowCount() - 1, 8 + 1) << "rows below the hit show";
    {
        ScriptedDialogs none;
        w->K_SERCH(w->SG_K, 2, QStringLiteral("佐藤5"), 9);
    }
    EXPECT_EQ(g().Row(), 3 + 50);
    {
        ScriptedDialogs none;
        w->K_SERCH_GYAKU(w->SG_K, 2, QStringLiteral("佐藤5"), 53);
    }
    EXPECT_EQ(g().Row(), 3 + 5);
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("見つかりませんでした。"));
        w->K_SERCH(w->SG_K, 2, QStringLiteral("鈴木"), 1);
        EXPECT_EQ(dlg.shown().at(0).callerTag, QStringLiteral("KOKYAKU"));
    }
    EXPECT_EQ(g().Row(), 3 + 5) << "position unchanged";
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("これ以上見つかりませんでした。"));
        w->K_SERCH_GYAKU(w->SG_K, 2, QStringLiteral("青木"), 1);
    }
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("見つかりませんでした。"));
        w->K_SERCH_GYAKU(w->SG_K, 2, QStringLiteral("佐藤5"), 4);
    }
    // The code column.
    {
        ScriptedDialogs none;
        w->K_SERCH(w->SG_K, 0, QStringLiteral("1001"), 1);
    }
    EXPECT_EQ(codeAt(g().Row()), QStringLiteral("1001"));
}

TEST_F(CustomerListWindowTest, DeleteReloadsRepositionsAndTellsTheSlipWindow) {
    setKaisi(day(2011, 4, 1));
    shown();
    d().KCODE = QStringLiteral("1003");
    w->links.customerDeleted = [this](const QString& code) { slip::forgetDeletedCustomer(d(), code); };
    g().setRow(2);  // 1003 河合
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("顧客名[ (1003)河合 ]を削除します。"));
        w->MenuItem6Click();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM kokyaku WHERE kcode=1003")), QStringLiteral("0"));
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 3 件 ]"));
    EXPECT_EQ(g().Row(), 2);
    EXPECT_EQ(g().Col(), 2);
    EXPECT_EQ(codeAt(2), QStringLiteral("999"));
    EXPECT_EQ(d().KCODE, QString());
    // Deleting a customer the slip does not show leaves its code.
    d().KCODE = QStringLiteral("1001");
    g().setRow(1);
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("顧客名[ (1002)青木 ]を削除します。"));
        w->MenuItem6Click();
    }
    EXPECT_EQ(d().KCODE, QStringLiteral("1001"));
    // No code in the row: nothing at all.
    g().setRow(10);
    ScriptedDialogs none;
    w->MenuItem6Click();
}

TEST_F(CustomerListWindowTest, ExportAsksWritesAndSaysWhere) {
    shown();
    const QString target = folder.file(QStringLiteral("out.txt"));
    auto saved = TFKOKYAKU::chooseExportFile;
    QString suggested;
    TFKOKYAKU::chooseExportFile = [&](QWidget*, const QString& s) {
        suggested = s;
        return target;
    };
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("顧客リストをテキスト(TAB区切り)ファイルに出力します。"), 7);
        w->N7Click();
    }
    EXPECT_FALSE(QFile::exists(target));
    {
        ScriptedDialogs dlg;
        dlg.expect(QStringLiteral("顧客リストをテキスト(TAB区切り)ファイルに出力します。"))
            .expect(QStringLiteral("顧客リストを出力しました。\r\n\r\n") + target);
        w->N7Click();
    }
    TFKOKYAKU::chooseExportFile = saved;
    EXPECT_EQ(suggested, folder.file(QStringLiteral("顧客リスト.txt")));
    const QStringList lines = files::readLines(target);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(1), QStringLiteral("1002\t青木\t\t\t\t\t"));
}

TEST_F(CustomerListWindowTest, GeometryIsWrittenOnceAfterTheFirstActivation) {
    shown();
    // The file keeps the frame's position: where the title bar's corner stands.
    w->move(40, 30);
    w->resize(800, 400);
    ASSERT_EQ(w->geometry().topLeft(), QPoint(42, 32)) << "the platform's frame is 2 pixels wide";
    w->close();
    const QString path = folder.file(QStringLiteral("KOKYAKU.ixi"));
    EXPECT_EQ(files::readLines(path),
              (QStringList{"[TOP]=30", "[LEFT]=40", "[WIDTH]=800", "[HEIGHT]=400",
                           QStringLiteral("[SG_WIDTH]=%1").arg(w->SG_KView->width()),
                           QStringLiteral("[SG_HEIGHT]=%1").arg(w->SG_KView->height())}));
    {
        ScriptedDialogs none;
        w->show();
    }
    w->move(50, 60);
    w->resize(700, 450);
    w->close();
    w.reset();
    EXPECT_EQ(files::readLines(path).first(), QStringLiteral("[TOP]=30")) << "written at most once";
    // The next window's frame starts where the file says.
    make();
    {
        ScriptedDialogs none;
        w->show();
    }
    EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(40, 30));
    EXPECT_EQ(w->geometry().topLeft(), QPoint(42, 32));
    EXPECT_EQ(w->height(), 400);
}

TEST_F(CustomerListWindowTest, DestroyingAnActivatedWindowWritesTheGeometry) {
    shown();
    w->move(10, 20);
    w->resize(640, 480);
    w.reset();
    EXPECT_EQ(files::readLines(folder.file(QStringLiteral("KOKYAKU.ixi"))).mid(0, 4),
              (QStringList{"[TOP]=20", "[LEFT]=10", "[WIDTH]=640", "[HEIGHT]=480"}));
}

TEST_F(CustomerListWindowTest, CellsArePaintedWithTheListColours) {
    shown();
    g().setCell(9, 3, QStringLiteral("1"));
    g().setRow(1);
    const QImage img = w->SG_KView->viewport()->grab().toImage();
    auto colourAt = [&](int col, int row) {
        const QRect r = w->SG_KView->CellRect(col, row);
        return img.pixelColor(r.right() - 8, r.center().y()).rgb();
    };
    // Column 3 (name 2) holds no text, so the samples see only the background.
    EXPECT_EQ(colourAt(3, 1), QColor(Qt::yellow).rgb()) << "the current row";
    EXPECT_EQ(colourAt(3, 2), QColor(238, 255, 238).rgb()) << "even rows are striped";
    EXPECT_EQ(colourAt(3, 3), QColor(0, 255, 255).rgb()) << "marked rows are aqua";
    EXPECT_EQ(colourAt(3, 5), QColor(Qt::white).rgb());
    EXPECT_EQ(colourAt(3, 0), QColor(196, 255, 196).rgb()) << "fixed cells";
    EXPECT_EQ(colourAt(0, 2), QColor(196, 255, 196).rgb());
}

TEST_F(CustomerListWindowTest, TheCurrentRowIsAYellowBoxFramedInWhiteFourPixelsInside) {
    shown();
    g().setRow(2);  // an even row: its stripe shows at the edge of the cell
    const QImage img = w->SG_KView->viewport()->grab().toImage();
    const QRect r = w->SG_KView->CellRect(3, 2);
    const int y = r.center().y();
    EXPECT_EQ(img.pixelColor(r.left() + 1, y).rgb(), QColor(238, 255, 238).rgb()) << "the row's own background";
    EXPECT_EQ(img.pixelColor(r.right() - 1, y).rgb(), QColor(238, 255, 238).rgb());
    EXPECT_EQ(img.pixelColor(r.left() + 4, y).rgb(), QColor(Qt::white).rgb()) << "the white frame";
    EXPECT_EQ(img.pixelColor(r.right() - 4, y).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(img.pixelColor(r.left() + 8, y).rgb(), QColor(Qt::yellow).rgb()) << "yellow inside";
    EXPECT_EQ(img.pixelColor(r.center().x(), r.top() + 1).rgb(), QColor(238, 255, 238).rgb());
}

// Ten thousand customers cost the window no more statements than four: the list is read in one
// go, never a query per customer; a search by name reads the grid, not the database.
TEST_F(CustomerListWindowTest, TenThousandCustomersShowAtOnce) {
    int fewStatements = 0;
    {
        StatementCounter counter(win->db.handle());
        shown();
        QApplication::processEvents();
        fewStatements = counter.count;
        ASSERT_GT(fewStatements, 0) << "the list reads this connection";
        EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 4 件 ]"));
    }
    w.reset();
    run(QStringLiteral("BEGIN"));
    for (int i = 0; i < 10000; ++i) addCustomer(5000 + i, QStringLiteral("ﾊ%1").arg(i, 5, 10, QChar('0')), "x");
    run(QStringLiteral("COMMIT"));
    StatementCounter counter(win->db.handle());
    shown();
    QApplication::processEvents();
    EXPECT_EQ(counter.count, fewStatements);
    EXPECT_EQ(g().cell(2, 0), QStringLiteral("顧客名　　　[ 10,004 件 ]"));
    EXPECT_EQ(g().RowCount(), 10005);
    counter.count = 0;
    {
        ScriptedDialogs none;
        w->K_SERCH(w->SG_K, 2, QStringLiteral("山田"), 1);
    }
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(codeAt(g().Row()), QStringLiteral("1001"));
}

// At the largest font the kana key, the count in the name's title, the postcode and the
// telephone number are shown whole: their columns grow from the layout's widths by what the
// painters need beside the text (1 either side of a centred text, 2 left and 2 right of a
// left one, 4 left of a title). On a screen too narrow for all of it the columns share what
// the work area leaves, and the window stays on it. At the default font nothing changes.
TEST_F(CustomerListWindowTest, KeysPostcodesAndTelephoneNumbersShowWholeAtTheLargestFont) {
    // A number of 11 characters, which the column shows whole at the default font.
    run("UPDATE kokyaku SET zip='123-4567', tel='06-123-4567'");
    struct Case {
        const char* name;
        int fontSize;
        int areaWidth;
        bool whole;
    } cases[] = {{"default font", 9, 1600, true}, {"largest font", 21, 1600, true}, {"narrower screen", 21, 1200, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int areaWidth = k.areaWidth;
        TFKOKYAKU::workArea = [areaWidth] { return QRect(0, 0, areaWidth, 1000); };
        QFont font = QApplication::font();
        font.setPointSize(k.fontSize);
        w = std::make_unique<TFKOKYAKU>(&win->db, folder.path(), folder.path(), font, kRowHeight);
        ScriptedDialogs none;
        w->show();
        int read = 0;
        while (read + 1 < g().RowCount() && !codeAt(read + 1).isEmpty()) ++read;
        const QString title = slip::kokyakuNameTitle(read);
        ASSERT_EQ(g().cell(slip::kcol::Name, 0), title);
        const QFontMetrics fm(w->SG_KView->font());
        struct Cell {
            int col, row;
            QString text;
            int margins;
            int layout;
        } cells[] = {{slip::kcol::Kana, 1, "ｱｵ", 2, 27},
                     {slip::kcol::Name, 0, title, 6, 245},
                     {slip::kcol::Zip, 1, "123-4567", 2, 60},
                     {slip::kcol::Tel, 1, "06-123-4567", 4, 85}};
        int columns = 0;
        for (int c = 0; c < slip::kcol::Count; ++c)
            if (g().colWidth(c) >= 0) columns += g().colWidth(c) + 1;
        for (const Cell& c : cells) {
            ASSERT_EQ(g().cell(c.col, c.row), c.text);
            const int width = w->SG_KView->CellRect(c.col, c.row).width();
            if (k.fontSize == 9)
                EXPECT_EQ(width, c.layout) << c.col;
            else
                EXPECT_GT(width, c.layout) << c.col;
            if (k.whole) EXPECT_GE(width, fm.horizontalAdvance(c.text) + c.margins) << c.col;
        }
        EXPECT_LE(w->width(), areaWidth);
        EXPECT_EQ(w->width(), std::min(areaWidth, columns + w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 3));
        w.reset();
    }
}

// On a screen too narrow for the name's column to grow for its title at the largest font,
// the title with its count is drawn whole at a smaller size: its ink ends before the cell's
// right edge; so is the reading's key in its column. At the default font they keep the
// grid's size.
TEST_F(CustomerListWindowTest, TheNamesTitleIsWholeWhereItsColumnCannotGrow) {
    for (int size : {21, 9}) {
        SCOPED_TRACE(size);
        shownOnASmallScreen(size);
        const QString title = g().cell(slip::kcol::Name, 0);
        ASSERT_EQ(title, QStringLiteral("顧客名　　　[ 4 件 ]"));  // with the sundry customer
        const QFontMetrics fm(w->SG_KView->font());
        const QRect cell = w->SG_KView->CellRect(slip::kcol::Name, 0);
        if (size == 21) ASSERT_LT(cell.width(), fm.horizontalAdvance(title) + 6) << "the column did not grow enough";
        const QImage shot = w->SG_KView->viewport()->grab().toImage();
        const testsupport::Ink ink = testsupport::inkIn(shot, cell, QColor(196, 255, 196));
        EXPECT_NEAR(ink.left, cell.left() + 4 + fm.tightBoundingRect(title).left(), 1) << "the title starts 4 pixels in";
        EXPECT_LT(ink.right, cell.right());
        // The whole title, in the largest size by half points that leaves 4 pixels before it
        // and 2 after it: the grid's own at the default font.
        QFont drawn = w->SG_KView->font();
        for (qreal s = drawn.pointSizeF(); QFontMetrics(drawn).horizontalAdvance(title) > cell.width() - 6; s -= 0.5)
            drawn.setPointSizeF(s - 0.5);
        if (size == 9) EXPECT_EQ(drawn.pointSizeF(), 9);
        EXPECT_NEAR(ink.width(), QFontMetrics(drawn).tightBoundingRect(title).width(), 2);
        // The reading's key of a striped row, likewise whole inside its cell.
        ASSERT_FALSE(g().cell(slip::kcol::Kana, 2).isEmpty());
        const QRect key = w->SG_KView->CellRect(slip::kcol::Kana, 2);
        const testsupport::Ink keyInk = testsupport::inkIn(shot, key, QColor(238, 255, 238));
        EXPECT_GT(keyInk.left, key.left());
        EXPECT_LT(keyInk.right, key.right());
        w.reset();
    }
}

// A long code in the first row widens the code column at the largest font on a 1,024-wide
// screen; the grid cannot scroll sideways, so the addresses give the room and the telephone
// number, the postcode and the key stay inside the grid's view, each drawn whole: ink inside
// its cell, every character there.
TEST_F(CustomerListWindowTest, TheTelephoneNumberIsWholeInsideTheViewOnASmallScreen) {
    run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, "
                       "fax, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) VALUES(1234567, '', "
                       "'ｱｱｱ', '熊本第一商事株式会社', '本店営業部', '860-0806', '熊本県熊本市中央区花畑町', '九番二十四号', "
                       "'', '', '096-1592-3299', '', 0, 0, 31, 0, 0, 0, '', '', '')"));
    for (int size : {21, 9}) {
        SCOPED_TRACE(size);
        shownOnASmallScreen(size);
        ASSERT_EQ(g().cell(slip::kcol::Code, 1), QStringLiteral("1234567"));
        g().setRow(3);  // the row looked at is not the current one
        QWidget* view = w->SG_KView->viewport();
        EXPECT_LE(w->width(), 1024);
        const QImage shot = view->grab().toImage();
        for (int col : {slip::kcol::Kana, slip::kcol::Zip, slip::kcol::Tel}) {
            const QString text = g().cell(col, 1);
            SCOPED_TRACE(text.toStdString());
            const QRect cell = w->SG_KView->CellRect(col, 1);
            ASSERT_FALSE(cell.isEmpty());
            EXPECT_LE(cell.right(), view->width() - 1) << "under the scroll bar";
            const testsupport::Ink ink = testsupport::inkIn(shot, cell & view->rect(), QColor(255, 255, 255));
            EXPECT_GT(ink.left, cell.left());
            EXPECT_LT(ink.right, cell.right());
            // Every character there: the ink is the text's at the size that fits the cell.
            const int margins = col == slip::kcol::Tel ? fitwidth::kLeftAligned : fitwidth::kCentred;
            const QFont drawn = testsupport::fittedFont(w->SG_KView->font(), text, cell.width() - margins);
            EXPECT_GE(ink.width(), QFontMetrics(drawn).tightBoundingRect(text).width() * 9 / 10);
            EXPECT_LE(ink.width(), QFontMetrics(w->SG_KView->font()).tightBoundingRect(text).width() + 2);
        }
        w.reset();
    }
}
