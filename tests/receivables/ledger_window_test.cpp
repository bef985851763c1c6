// The ledger window offscreen on a real database with a real customer list, driven by keys
// and clicks: picking a customer, printing one customer, the marks and the consecutive print
// with Esc, earlier years, 前回データ and the preview hand-off.
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QMenu>
#include <QAction>

#include "../print/print_support.h"
#include "controls/grid_view.h"
#include "print/preview.h"
#include "receivables/moto_window.h"
#include "receivables/window_files.h"
#include "painted_ink.h"
#include "painted_text.h"
#include "receivables_fixture.h"
#include "slip/customer_list_window.h"

using namespace receivables;
using rtest::day;
using testsupport::Ink;
using testsupport::inkIn;
using testsupport::ScriptedDialogs;

namespace {

// A printer that presses Esc in the ledger window when its first job ends.
class EscPrinter : public FakePrinter {
public:
    QWidget* target = nullptr;
    void EndDoc() override {
        FakePrinter::EndDoc();
        if (target && jobsEnded == 1) QTest::keyClick(target->windowHandle(), Qt::Key_Escape);
    }
};

class LedgerWindowTest : public rtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        TMOTO::workArea = [] { return QRect(0, 0, 1280, 1000); };
        TFKOKYAKU::workArea = [] { return QRect(0, 0, 1280, 1000); };
        run("DELETE FROM kaisi_date");
        run("INSERT INTO kaisi_date VALUES(?)", {day(2024, 4, 1)});
        for (qint64 code : {1001, 1002, 1003}) {
            run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu) "
                               "VALUES (?, '', ?, ?, 0, 0, 31, 100, 0, ?, '')"),
                {code, QStringLiteral("ｱ%1").arg(code), QStringLiteral("顧客%1").arg(code), day(2024, 4, 1)});
        }
        payment(1, 1001, "A", day(2024, 4, 10), "30", QStringLiteral("現金"));
        payment(2, 1002, "B", day(2024, 5, 10), "40", QStringLiteral("現金"));
    }
    void TearDown() override {
        moto.reset();
        delete list;
    }
    void open(const QFont& gridFont = QFont()) {
        TMOTO::Links l;
        l.db = &p->db;
        l.gridFont = gridFont;
        l.settingsFolder = folder.path();
        l.showMainWindow = [this] { ++mainShown; };
        l.customerList = [this]() -> TFKOKYAKU* { return list; };
        l.openCustomerList = [this] { openList(); };
        moto = std::make_unique<TMOTO>(l);
        moto->show();
        moto->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(moto.get()));
    }
    void openList() {
        if (!list) {
            list = new TFKOKYAKU(&p->db, folder.path(), folder.path(), QFont(), 20);
            slip::KokyakuPickTarget t;
            t.visible = [this] { return moto && moto->isVisible(); };
            t.take = [this](const QString& code, const QString&) { moto->DATA_YOMIKOMI(code.toLongLong()); };
            list->links.pickTargets = {t};
            list->links.ledgerExists = [this] { return moto != nullptr; };
            list->links.ledgerVisible = [this] { return moto && moto->isVisible(); };
            list->links.ledgerRangePrint = [this] { moto->SpeedButton6Click(); };
        }
        list->show();
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        list->SG_KView->setFocus();
    }
    int rowOf(const QString& code) {
        for (int r = 1; r < list->SG_K->RowCount(); ++r)
            if (list->SG_K->cell(0, r) == code) return r;
        return -1;
    }
    void click(QWidget* window, QWidget* control) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          control->mapTo(window, control->rect().center()));
    }
    QToolButton* button(const char* caption) { return moto->toolButtons.value(QString::fromUtf8(caption)); }
    // 範囲印刷開始 of the menu the right button opens on the customer's row of the list.
    void rangePrintFromTheMenuOf(const QString& code) {
        GridView* v = list->SG_KView;
        const QPoint at = v->viewport()->mapTo(list, v->CellRect(2, rowOf(code)).center());
        QTest::mouseClick(list->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->PopupMenu1->isVisible(); }, 60000));
        QAction* start = nullptr;
        for (QAction* a : list->PopupMenu1->actions())
            if (a->text() == QStringLiteral("範囲印刷開始")) start = a;
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(list->PopupMenu1->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          list->PopupMenu1->actionGeometry(start).center());
    }

    std::unique_ptr<TMOTO> moto;
    TFKOKYAKU* list = nullptr;
    int mainShown = 0;
};

}  // namespace

TEST_F(LedgerWindowTest, PickPrintAndClose) {
    open();
    EXPECT_EQ(moto->windowTitle(), QStringLiteral("売掛元帳"));
    EXPECT_EQ(moto->BEGIN_TXT->text(), QStringLiteral("2024年04月01日"));
    EXPECT_EQ(moto->END_TXT->text(), QStringLiteral("2025年03月31日"));
    EXPECT_EQ(moto->SENTAKU_items->button(1)->text(), QStringLiteral("4月"));
    EXPECT_EQ(moto->SENTAKU_items->button(12)->text(), QStringLiteral("3月"));

    // 印刷 with no customer shown does nothing.
    {
        ScriptedDialogs none;
        click(moto.get(), button("印刷"));
    }
    click(moto.get(), button("顧客"));
    ASSERT_TRUE(list && list->isVisible());
    list->SG_K->setCurrent(2, rowOf("1001"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(moto->KCODE->text(), "1001");
    EXPECT_EQ(moto->KNAME->text(), QStringLiteral("顧客1001"));
    EXPECT_EQ(moto->SG1->cell(lcol::Balance, 2), "70");
    EXPECT_EQ(moto->SG1->cell(lcol::Text, 3), QStringLiteral("【 4月計 】\r"));

    printtest::FakePrinterScope printer;
    moto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(moto.get()));
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("[ 顧客1001 ]を印刷します。\r\n\r\n年間分"));
        click(moto.get(), button("印刷"));
    }
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(printer->dialogsShown, 0);
    // A month without rows prints nothing.
    QAbstractButton* may = moto->SENTAKU_items->button(2);
    QTest::mouseClick(moto->windowHandle(), Qt::LeftButton, Qt::NoModifier, may->mapTo(moto.get(), QPoint(8, may->height() / 2)));
    ASSERT_TRUE(may->isChecked());
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("[ 顧客1001 ]を印刷します。\r\n\r\n5月分"));
        click(moto.get(), button("印刷"));
    }
    EXPECT_EQ(printer->jobsEnded, 1);

    moto->close();
    EXPECT_EQ(mainShown, 1);
    EXPECT_FALSE(list->isVisible());
    const auto last = readLastCustomer(folder.file("MOTO.SET"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->first, 1001);
    EXPECT_EQ(last->second, QStringLiteral("2024年04月01日"));
    EXPECT_TRUE(readColumnWidths(folder.file("moto_cell.ixi"), 10).has_value());
}

// Sales lines damaged in the file: a slip number or a date that is no whole number, as a
// damaged write or another program leaves them. The ledger picked in the list ends its sales
// rows at the first of them and says so once, after the read: while the notice waits for its
// OK, another installation's write commits at once.
TEST_F(LedgerWindowTest, DamagedSalesLineIsSaidOnceAfterTheRead) {
    struct Damage {
        const char* what;
        QVariant num;    // the damaged line's slip number
        QVariant sdate;  // and its date
    };
    const QList<Damage> damages = {
        {"slip number", QStringLiteral("1２"), day(2024, 4, 7)},
        {"date", 12, double(day(2024, 4, 7)) + 0.5},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        run("DELETE FROM seq1");
        run("DELETE FROM seq2");
        auto slip = [&](qint64 num, qint64 date, const QString& zei) {
            run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode) "
                               "VALUES (?, '', ?, 0, 0, 0, 0, ?, 0, 0, 1001)"),
                {num, date, zei});
        };
        auto line = [&](const QVariant& num, int gyo, const QVariant& date, const QString& hinmei, const QString& sunpou,
                        const QString& amount) {
            run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, "
                               "tanka, gentan, skin, genka, ritu) VALUES (?, ?, '', 1001, ?, '', ?, '', ?, 1, '', ?, 0, ?, 0, '')"),
                {num, gyo, date, hinmei, sunpou, amount, amount});
        };
        slip(10, day(2024, 4, 5), "60");
        line(10, 1, day(2024, 4, 5), QStringLiteral("ボルト"), "", "1000");
        line(10, 2, day(2024, 4, 5), QStringLiteral("ナット"), "M6", "200");
        slip(11, day(2024, 4, 6), "15");
        line(11, 1, day(2024, 4, 6), QStringLiteral("座金"), "", "300");
        slip(12, day(2024, 4, 7), "9");
        line(damage.num, 1, damage.sdate, QStringLiteral("壊れた行"), "", "900");
        slip(13, day(2024, 4, 20), "5");
        line(13, 1, day(2024, 4, 20), QStringLiteral("後の行"), "", "100");

        open();
        openList();
        // Cells 0, 1, 5, 6, 7 of the ledger's rows as the window shows them, CR as "/".
        auto shownRows = [&] {
            QList<QStringList> rows;
            for (int r = 0; r < moto->SG1->RowCount(); ++r) rows << moto->SG1->rowCells(r);
            QStringList shown;
            for (int row = 1; row <= ledgerEnd(rows); ++row) {
                const QStringList& c = rows[row];
                shown << QStringList{c[lcol::Date], c[lcol::Text], c[lcol::Debit], c[lcol::Credit], c[lcol::Balance]}
                             .join("|")
                             .replace(QChar(13), "/");
            }
            return shown.join("\n").toStdString();
        };
        // Another installation's write, tried at the moment the notice is shown: it must commit
        // at once (no busy wait at all), which it cannot while this one holds a read lock.
        store::Database otherPc;
        ASSERT_TRUE(otherPc.open(path));
        QStringList committed;
        std::string rowsBehindTheNotice;
        QString codeBehindTheNotice;
        ScriptedDialogs d;
        d.expect(QStringLiteral("Read Error(172)"));
        d.whenShown([&](const dialogs::Request& r) {
            const bool ok = otherPc.exec("BEGIN IMMEDIATE TRANSACTION") &&
                            otherPc.exec("INSERT INTO meisai_bangou VALUES (null, 'dummy')") && otherPc.exec("COMMIT");
            if (otherPc.inTransaction()) otherPc.exec("ROLLBACK");
            committed << r.message + (ok ? QStringLiteral(": committed") : QStringLiteral(": ") + otherPc.lastError());
            rowsBehindTheNotice = shownRows();
            codeBehindTheNotice = moto->KCODE->text();
        });
        list->SG_K->setCurrent(2, rowOf("1001"));
        QTest::keyClick(list->windowHandle(), Qt::Key_Return);
        ASSERT_EQ(d.shown().size(), 1);
        EXPECT_EQ(d.shown()[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(d.shown()[0].callerTag, QStringLiteral("MOTO"));
        EXPECT_EQ(committed.join("\n").toStdString(), "Read Error(172): committed");

        // The rows read before the damaged line stay, with the tax rows of their slips; the
        // lines after it are not shown; the payment, the balance and the month total follow.
        // The notice comes over the ledger it concerns.
        const QStringList expected = {
            QStringLiteral("  04/01|  繰　越　残　高/|||100"),
            QStringLiteral("  04/05/     10|ボルト/|1000||1100"),
            QStringLiteral("  04/05/     10|ナット/M6|200||1300"),
            QStringLiteral("  04/05/     10|消　費　税/|60||1360"),
            QStringLiteral("  04/06/     11|座金/|300||1660"),
            QStringLiteral("  04/06/     11|消　費　税/|15||1675"),
            QStringLiteral("  04/10/      1|現金/||30|1645"),
            QStringLiteral("|【 4月計 】/|1575|30|"),
        };
        EXPECT_EQ(shownRows(), expected.join("\n").toStdString());
        EXPECT_EQ(rowsBehindTheNotice, expected.join("\n").toStdString());
        EXPECT_EQ(codeBehindTheNotice, "1001");
        moto.reset();
    }
}

TEST_F(LedgerWindowTest, MarksAndConsecutivePrintStoppedByEsc) {
    open();
    openList();
    // Space marks the current row and moves down.
    list->SG_K->setCurrent(2, rowOf("1001"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1001")), "1");
    EXPECT_EQ(list->SG_K->Row(), rowOf("1001") + 1);
    list->SG_K->setCurrent(2, rowOf("1002"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Space);
    list->SG_K->setCurrent(2, rowOf("1003"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Space);
    list->SG_K->setCurrent(2, rowOf("1003"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Enter);  // shows 1003: something to print
    ASSERT_EQ(moto->KCODE->text(), "1003");

    auto esc = std::make_unique<EscPrinter>();
    EscPrinter* printer = esc.get();
    auto previous = printer::setCurrent(std::move(esc));
    printer->target = moto.get();
    moto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(moto.get()));
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("選択数[ 3 ]を連続印刷します。\r\n\r\n年間分"));
        click(moto.get(), button("印刷"));
    }
    // 1001 printed, then Esc: the run stops; 1002 and 1003 keep their marks.
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1001")), "");
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1002")), "1");
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1003")), "1");

    // The run again: 1002 printed, 1003 (no rows) skipped; every mark goes.
    printer->target = nullptr;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("選択数[ 2 ]を連続印刷します。\r\n\r\n年間分")).expect(QStringLiteral("終了しました。"));
        click(moto.get(), button("印刷"));
    }
    EXPECT_EQ(printer->jobsEnded, 2);
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1002")), "");
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1003")), "");
    EXPECT_EQ(printer->dialogsShown, 0);
    printer::setCurrent(std::move(previous));
}

TEST_F(LedgerWindowTest, EarlierYearsAndLastCustomer) {
    run("CREATE TABLE \"20230401_kokyaku\" AS SELECT * FROM kokyaku");
    run("UPDATE \"20230401_kokyaku\" SET kname1='旧' || kname1, kaisi=?", {day(2023, 4, 1)});
    open();
    openList();
    ScriptedDialogs d;
    d.expect(QStringLiteral("今年度以降は表示できません。"));
    click(moto.get(), moto->SpeedButton2);
    click(moto.get(), moto->SpeedButton5);
    EXPECT_EQ(moto->NENDO_OFFSET, -1);
    EXPECT_EQ(moto->NENDO_PREFIX, "20230401_");
    EXPECT_EQ(moto->BEGIN_TXT->text(), QStringLiteral("2023年04月01日"));
    EXPECT_EQ(list->SG_K->cell(2, rowOf("1001")), QStringLiteral("旧顧客1001"));  // the list follows the year
    d.expect(QStringLiteral("その年度のデータはありません。"));
    click(moto.get(), moto->SpeedButton5);
    EXPECT_EQ(moto->NENDO_OFFSET, -1);
    click(moto.get(), moto->SpeedButton2);
    EXPECT_EQ(moto->NENDO_OFFSET, 0);
    EXPECT_EQ(list->SG_K->cell(2, rowOf("1001")), QStringLiteral("顧客1001"));

    // 前回データ saved in a year that has since been closed reaches its archive.
    ASSERT_TRUE(writeLastCustomer(folder.file("MOTO.SET"), 1002, QStringLiteral("2023年04月01日")));
    click(moto.get(), moto->SpeedButton1);
    EXPECT_EQ(moto->NENDO_OFFSET, -1);
    EXPECT_EQ(moto->KNAME->text(), QStringLiteral("旧顧客1002"));
    // A damaged file (its length past its end) does nothing.
    QFile f(folder.file("MOTO.SET"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("ea030000ff000000414243"));
    f.close();
    click(moto.get(), moto->SpeedButton1);
    EXPECT_EQ(moto->KNAME->text(), QStringLiteral("旧顧客1002"));
    EXPECT_EQ(d.pending(), 0);
}

TEST_F(LedgerWindowTest, PreviewHandOff) {
    open();
    ScriptedDialogs none;
    moto->DATA_YOMIKOMI(1001);
    printtest::FakePrinterScope printer;
    QString tag;
    auto previous = preview::setModalRunner([&](TPREV&) { tag = preview::ReadSenderTag(folder.path()); });
    click(moto.get(), button("ﾌﾟﾚﾋﾞｭｰ"));
    EXPECT_EQ(tag, "MOTO");
    EXPECT_EQ(preview::ReadSenderTag(folder.path()), "ROOT");
    EXPECT_EQ(printer->dialogsShown, 1);
    EXPECT_NE(moto->PP1.GetPage(0).findText(QStringLiteral("[ 1001 ]  顧客1001")), nullptr);
    preview::setModalRunner(previous);
}

TEST_F(LedgerWindowTest, NoFiscalYear) {
    run("DROP TABLE kaisi_date");
    TMOTO::Links l;
    l.db = &p->db;
    l.settingsFolder = folder.path();
    ScriptedDialogs d;
    d.expect("SQL Error(001)").expect(QStringLiteral("会計年度を取得できませんでした。\r\n\r\n戻ります。"));
    TMOTO w(l);
    EXPECT_FALSE(w.yearFound());
}

TEST_F(LedgerWindowTest, RangePrintFromTheCustomerListsMenu) {
    open();
    openList();
    EXPECT_EQ(list->currentPopupMenu(), list->PopupMenu1);
    list->SG_K->setCurrent(2, rowOf("1002"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Space);
    list->SG_K->setCurrent(2, rowOf("1002"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    ASSERT_EQ(moto->KCODE->text(), "1002");
    moto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(moto.get()));
    QAbstractButton* may = moto->SENTAKU_items->button(2);
    QTest::mouseClick(moto->windowHandle(), Qt::LeftButton, Qt::NoModifier, may->mapTo(moto.get(), QPoint(8, may->height() / 2)));
    ASSERT_TRUE(may->isChecked());

    printtest::FakePrinterScope printer;
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    ScriptedDialogs d;
    d.expect(QStringLiteral("選択数[ 1 ]を連続印刷します。\r\n\r\n5月分")).expect(QStringLiteral("終了しました。"));
    rangePrintFromTheMenuOf("1002");
    EXPECT_EQ(d.pending(), 0);
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(list->SG_K->cell(9, rowOf("1002")), "");
    // May of 1002, which had nothing in April: the row before May is the carried-forward row
    // itself, printed as it stands; then the payment and May's total.
    const TMetafileEx& page = printer->job().GetPage(0);
    EXPECT_NE(page.findText(QStringLiteral("  繰　越　残　高")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("【 5月計 】")), nullptr);
    EXPECT_NE(page.findText("60"), nullptr);  // 100 − 40
}

// A closed ledger gives its rows back; the customer list's print, which still reaches it, reads
// the customer it showed again and prints what it showed.
TEST_F(LedgerWindowTest, ClosedLedgerGivesItsRowsBackAndTheListStillPrintsItsCustomer) {
    open();
    openList();
    list->SG_K->setCurrent(2, rowOf("1001"));
    QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    ASSERT_EQ(moto->KCODE->text(), "1001");
    ASSERT_EQ(moto->SG1->cell(lcol::Balance, 2), "70");
    moto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(moto.get()));
    click(moto.get(), button("閉じる"));
    ASSERT_FALSE(moto->isVisible());
    for (int r = 1; r < moto->SG1->RowCount(); ++r)
        for (int c = 0; c < lcol::Count; ++c) ASSERT_TRUE(moto->SG1->cell(c, r).isEmpty()) << r << "," << c;

    openList();
    list->SG_K->setCurrent(2, rowOf("1003"));
    printtest::FakePrinterScope printer;
    ScriptedDialogs d;
    d.expect(QStringLiteral("[ 顧客1001 ]を印刷します。\r\n\r\n年間分"));
    rangePrintFromTheMenuOf("1003");
    EXPECT_EQ(d.pending(), 0);
    ASSERT_EQ(printer->jobsEnded, 1);
    const TMetafileEx& page = printer->job().GetPage(0);
    EXPECT_NE(page.findText(QStringLiteral("  繰　越　残　高")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("【 4月計 】")), nullptr);
    EXPECT_NE(page.findText("70"), nullptr);  // 100 − 30
    EXPECT_EQ(moto->SG1->cell(lcol::Balance, 2), "70");
}

// The grid as a user sees it: the column-0 title shows both its lines, and the unit column
// keeps its row's background under the text instead of a white box.
TEST_F(LedgerWindowTest, TitleLinesAndUnitCellsAsPainted) {
    open();
    moto->DATA_YOMIKOMI(1001);
    GridView* v = moto->SG1View;
    StringGrid* g = moto->SG1;
    ASSERT_EQ(g->cell(lcol::Text, 3), QStringLiteral("【 4月計 】\r"));
    g->setCell(lcol::Unit, 2, QStringLiteral("個"));
    g->setCell(lcol::Unit, 3, QStringLiteral("箱"));
    g->setCurrent(lcol::Text, 1);
    const QImage shot = v->viewport()->grab().toImage();
    const QFontMetrics fm(v->font());
    auto count = [&](const QRect& area, const QColor& c) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.pixelColor(x, y) == c) ++n;
        return n;
    };
    // Text pixels: the strokes of white text, smoothed at their edges.
    auto whiteText = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 220 && c.green() > 220) ++n;
            }
        return n;
    };
    // Column 0's title: white text on its first line and on its second (伝票№).
    const QRect title = v->CellRect(lcol::Date, 0);
    const int line = fm.lineSpacing();
    const QRect first(title.left() + 2, title.top() + 3, title.width() - 2, line);
    const QRect second(title.left() + 2, title.top() + 3 + line, title.width() - 2, line);
    EXPECT_GT(whiteText(first), 10);
    EXPECT_GT(whiteText(second), 10);

    // A unit cell holds only its row's background and its text: an even row in lavender, a
    // month total in cream.
    struct Case {
        int row;
        QColor back;
    } cases[] = {{2, QColor(223, 223, 255)}, {3, QColor(255, 255, 202)}};
    for (const Case& c : cases) {
        const QRect cell = v->CellRect(lcol::Unit, c.row);
        const QRect inside = cell.adjusted(1, 1, -1, -1);
        const int all = inside.width() * inside.height();
        EXPECT_EQ(count(inside, Qt::white), 0) << c.row;
        // Most of the cell is background: text takes the rest.
        EXPECT_GT(count(inside, c.back), all * 3 / 4) << c.row;
    }
}

namespace {

// On a 1024-wide work area the figure columns cannot grow for their titles at the largest
// font (the window keeps its print-month choice beside the grid): each title is drawn whole at a smaller size,
// its ink inside its cell and clear of both edges, as are column 0's two title lines and a
// seven-digit slip number under its date. At the default font the titles keep the grid's size
// and stand where they always stood.
TEST_F(LedgerWindowTest, TitlesAndSlipNumbersWholeInTheirCells) {
    TMOTO::workArea = [] { return QRect(0, 0, 1024, 768); };
    const QColor titleBack(128, 128, 255);
    for (int size : {21, 9}) {
        SCOPED_TRACE(size);
        QFont font;
        font.setPointSize(size);
        open(font);
        ScriptedDialogs none;
        moto->DATA_YOMIKOMI(1001);
        GridView* v = moto->SG1View;
        StringGrid* g = moto->SG1;
        ASSERT_EQ(v->font().pointSize(), size);
        g->setCell(lcol::Date, 2, QStringLiteral("  12/25\r1234567"));
        g->setCurrent(lcol::Text, 1);
        const QImage shot = v->viewport()->grab().toImage();
        const QFontMetrics fm(v->font());
        bool smaller = false;
        for (int col : {lcol::Date, lcol::Qty, lcol::Unit, lcol::Price, lcol::Debit, lcol::Credit, lcol::Balance}) {
            const QString title = g->cell(col, 0);
            SCOPED_TRACE(title.toStdString());
            const QRect cell = v->CellRect(col, 0);
            const Ink ink = inkIn(shot, cell, titleBack);
            ASSERT_GT(ink.width(), 0);
            EXPECT_GT(ink.left, cell.left());
            EXPECT_LT(ink.right, cell.right());
            int from = INT_MAX, to = INT_MIN;  // the title's ink at the grid's size, its lines one under the other
            for (const QString& line : title.split(QChar(13))) {
                const QString inked = line.trimmed();
                const int lead = fm.horizontalAdvance(line.left(line.indexOf(inked)));
                const QRect r = fm.tightBoundingRect(inked);
                from = std::min(from, lead + r.left());
                to = std::max(to, lead + r.right());
            }
            const int whole = to - from + 1;
            if (size == 9) {
                EXPECT_NEAR(ink.width(), whole, 2);
            } else {
                EXPECT_GT(ink.width(), whole / 2);  // smaller, but every character there
                smaller = smaller || ink.width() < whole - 2;
            }
        }
        if (size == 21) EXPECT_TRUE(smaller);
        const QRect date = v->CellRect(lcol::Date, 2);
        const Ink number = inkIn(shot, date, QColor(223, 223, 255));
        EXPECT_GT(number.left, date.left());
        EXPECT_LT(number.right, date.right());
        // The print-month choice and 前回データ stay within the window: at the largest font the
        // description gives the room that column 0 took, and is stored at its own width.
        EXPECT_LE(moto->width(), 1024);
        for (QWidget* beside : {static_cast<QWidget*>(moto->SENTAKU), static_cast<QWidget*>(moto->SpeedButton1)})
            EXPECT_LE(beside->mapTo(moto.get(), QPoint(beside->width() - 1, 0)).x(), moto->width() - 1);
        if (size == 9) EXPECT_EQ(g->colWidth(lcol::Text), 330);
        if (size == 21) EXPECT_LT(g->colWidth(lcol::Text), 330);
        moto->close();
        EXPECT_EQ(readColumnWidths(folder.file("moto_cell.ixi"), 10)->value(lcol::Text), 330);
        moto.reset();
    }
}

// At the largest font the figure columns' titles are shown whole: a column grows from its
// layout width to its title's advance and the 2 pixels the centred text keeps, while a width
// the user dragged stays, and the width file keeps the layout's width for a grown column. On
// a smaller screen the columns share what the work area leaves beside the grid's controls.
TEST_F(LedgerWindowTest, FigureTitlesFitTheLargestFont) {
    for (int areaWidth : {1280, 1100}) {
        SCOPED_TRACE(areaWidth);
        TMOTO::workArea = [areaWidth] { return QRect(0, 0, areaWidth, 1000); };
        QList<int> stored = ledgerWidths();
        stored[lcol::Credit] = 95;  // dragged by the user, narrower than its title at 21 points
        ASSERT_TRUE(writeColumnWidths(folder.file("moto_cell.ixi"), stored));
        QFont large;
        large.setPointSize(21);
        open(large);
        moto->DATA_YOMIKOMI(1001);
        const QFontMetrics fm(moto->SG1View->font());
        ASSERT_EQ(moto->SG1View->font().pointSize(), 21);
        struct Case {
            int col;
            const char* title;
        } cases[] = {{lcol::Qty, "数量"},          {lcol::Unit, "単位"},          {lcol::Price, "単価"},
                     {lcol::Debit, "金額 (借方)"}, {lcol::Balance, "残　高"}};
        for (const Case& c : cases) {
            const QString title = QString::fromUtf8(c.title);
            ASSERT_EQ(moto->SG1->cell(c.col, 0), title);
            const int width = moto->SG1View->CellRect(c.col, 0).width();
            EXPECT_GE(width, ledgerWidths()[c.col]) << c.title;
            if (areaWidth == 1280) {
                EXPECT_EQ(width, std::max(ledgerWidths()[c.col], fm.horizontalAdvance(title) + 2)) << c.title;
                EXPECT_GE(width, fm.horizontalAdvance(title) + 2) << c.title;
            }
        }
        EXPECT_GT(moto->SG1->colWidth(lcol::Debit), 80);
        EXPECT_EQ(moto->SG1->colWidth(lcol::Credit), 95);
        // The window and the print-month choice beside the grid stay within the work area.
        EXPECT_LE(moto->width(), areaWidth);
        EXPECT_LE(moto->SENTAKU->geometry().right(), moto->width() - 1);
        moto->close();
        EXPECT_EQ(readColumnWidths(folder.file("moto_cell.ixi"), 10)->value(lcol::Debit), 80);
        EXPECT_EQ(readColumnWidths(folder.file("moto_cell.ixi"), 10)->value(lcol::Credit), 95);
        moto.reset();
    }
}

}  // namespace

namespace {

// The ledger's own notes in a description, the tax a 内税 slip includes and a payment's due
// date, and a month total's name: drawn whole at the largest font on a large and on a small
// screen and in a description the user made narrow, smaller only where the description cannot
// hold them at the grid's size (the notes at the largest font). A sales line's name keeps the
// grid's size however long, cut at the column's edge as ever.
TEST_F(LedgerWindowTest, TheIncludedTaxNoteAndADueDateShowWhole) {
    run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode) "
                       "VALUES (20, '', ?, 0, 1, 97000, 101850, 4850, 101850, 0, 1001)"),
        {day(2024, 4, 5)});
    const QString longName = QStringLiteral("特別注文品ステンレス製の長い品名見本");
    run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, tanka, "
                       "gentan, skin, genka, ritu) VALUES (20, 1, '', 1001, ?, '', ?, '', '', 1, '', 101850, 0, 101850, 0, '')"),
        {day(2024, 4, 5), longName});
    payment(3, 1001, "A", day(2024, 4, 20), "5000", QStringLiteral("手形"), day(2024, 7, 31), QStringLiteral("備考"));
    const QString note = QStringLiteral("消　費　税　( 内税　4,850円 )");
    const QString due = QStringLiteral("手形[ 期日: 2024年07月31日 ]");
    const QString total = QStringLiteral("【 4月計 】");
    struct Case {
        QRect area;
        int size;
        int textWidth;  // of the description, set by the user; 0: the layout's
    } const cases[] = {
        {QRect(0, 0, 1280, 1024), 21, 0},
        {QRect(0, 0, 1024, 768), 21, 0},
        {QRect(0, 0, 1024, 768), 9, 0},
        {QRect(0, 0, 1280, 1024), 21, 120},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 at %3 points, description %4")
                         .arg(k.area.width())
                         .arg(k.area.height())
                         .arg(k.size)
                         .arg(k.textWidth)
                         .toStdString());
        TMOTO::workArea = [k] { return k.area; };
        if (k.textWidth > 0) {
            QList<int> widths = ledgerWidths();
            widths[lcol::Text] = k.textWidth;
            ASSERT_TRUE(writeColumnWidths(folder.file("moto_cell.ixi"), widths));
        }
        QFont font;
        font.setPointSize(k.size);
        open(font);
        ScriptedDialogs none;
        moto->DATA_YOMIKOMI(1001);
        GridView* v = moto->SG1View;
        StringGrid* g = moto->SG1;
        ASSERT_EQ(v->font().pointSize(), k.size);
        if (k.textWidth > 0) ASSERT_EQ(g->colWidth(lcol::Text), k.textWidth);
        auto rowOf = [g](const QString& first) {
            for (int r = 1; r < g->RowCount(); ++r)
                if (g->cell(lcol::Text, r).section(QChar(13), 0, 0) == first) return r;
            return -1;
        };
        struct Line {
            QString text;
            bool whole;  // a note: whole; a name: at the grid's size
        } const lines[] = {{note, true}, {due, true}, {total, true}, {longName, false}};
        for (const Line& l : lines) {
            SCOPED_TRACE(l.text.toStdString());
            const int row = rowOf(l.text);
            ASSERT_GT(row, 0);
            v->MakeVisible(lcol::Text, row);
            const QRect cell = v->CellRect(lcol::Text, row);
            ASSERT_TRUE(v->viewport()->rect().contains(cell));
            const QList<testsupport::PaintedText> drawn = testsupport::linesIn(testsupport::paintedTexts(v->viewport()), cell);
            ASSERT_GE(drawn.size(), 1);
            const testsupport::PaintedText& first = drawn[0];
            EXPECT_EQ(first.left(), cell.left() + 2);
            if (!l.whole) {
                // What the cell shows of it: all of it at the default font, its start at the largest.
                EXPECT_EQ(first.font.pointSizeF(), k.size);
                EXPECT_TRUE(l.text.startsWith(first.text)) << first.text.toStdString();
                EXPECT_EQ(first.text.size() < l.text.size(), k.size == 21) << first.text.toStdString();
                continue;
            }
            EXPECT_EQ(first.text.toStdString(), l.text.toStdString());
            // Within the 2 pixels the left-aligned painter keeps on either side, smaller only
            // where the grid's size would not be.
            EXPECT_LE(first.right(), cell.left() + cell.width() - 2);
            const bool fits = v->fontMetrics().horizontalAdvance(l.text) <= cell.width() - 4;
            EXPECT_EQ(first.font.pointSizeF() < k.size, !fits) << first.font.pointSizeF();
            if ((k.size == 21 && l.text != total) || k.textWidth > 0) EXPECT_FALSE(fits);
            // On the screen: the line's ink clear of the cell's right edge, every character there.
            const QImage shot = v->viewport()->grab().toImage();
            const QRect firstLine(cell.left(), cell.top(), cell.width(), int(first.at.y()) - cell.top() + 2);
            const Ink ink = testsupport::anyInkIn(shot, firstLine, shot.pixelColor(cell.topLeft()));
            const int whole = QFontMetrics(first.font).tightBoundingRect(l.text).width();
            EXPECT_LT(ink.right, cell.right() - 1);
            EXPECT_GE(ink.width(), whole - 2);
            EXPECT_LE(ink.width(), whole + 2);
        }
        moto->close();
        moto.reset();
    }
}

}  // namespace
