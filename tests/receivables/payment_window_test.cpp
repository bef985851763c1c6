// The payment window offscreen on a real database, driven by keys sent to the focused
// control and mouse clicks on the window: entering and saving a payment, the editors' rules,
// the class box, the search, the preview hand-off and the files written at close.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "../print/print_support.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "print/preview.h"
#include "receivables/nyukin_window.h"
#include "receivables/payment_grid.h"
#include "receivables/payment_look.h"
#include "controls/grid_painters.h"
#include <QWheelEvent>
#include "receivables/window_files.h"
#include "receivables_fixture.h"

using namespace receivables;
using rtest::day;
using testsupport::ScriptedDialogs;

namespace {

class PaymentWindowTest : public rtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        TNYUKIN::workArea = [] { return QRect(0, 0, 1280, 1000); };
        customer(1001, QStringLiteral("山田商店"));
    }
    std::unique_ptr<TNYUKIN> open() {
        TNYUKIN::Links l;
        l.db = &p->db;
        l.settingsFolder = folder.path();
        l.databaseFolder = folder.path();
        l.showMainWindow = [this] { ++mainShown; };
        l.customerListForNote = [] { return true; };
        auto w = std::make_unique<TNYUKIN>(l);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->ctx.lockRetries = 2;
        w->ctx.lockPauseMs = 1;
        return w;
    }
    static void key(TNYUKIN& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(w.windowHandle(), Qt::Key(k), m);
    }
    // Types into whatever has the focus; characters outside ASCII arrive as text of a key.
    static void type(TNYUKIN&, const QString& text) {
        for (QChar ch : text) {
            QWidget* f = QApplication::focusWidget();
            if (ch.unicode() < 128) {
                QTest::keyClick(f, ch.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Press, f, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, f, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
        }
    }
    static void click(TNYUKIN& w, QWidget* control, QPoint at = QPoint(-1, -1)) {
        if (at.x() < 0) at = control->rect().center();
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(&w, at));
    }
    // Clicks a cell of the grid.
    static void clickCell(TNYUKIN& w, int col, int row) {
        GridView* v = w.grid->SG1View;
        const QRect r = v->CellRect(col, row);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, v->viewport()->mapTo(&w, r.center()));
    }
    int mainShown = 0;
};

}  // namespace

TEST_F(PaymentWindowTest, APaymentTypedAndSaved) {
    auto w = open();
    TNYUKIN& win = *w;
    EXPECT_EQ(win.windowTitle(), "入金");
    ASSERT_EQ(QApplication::focusWidget(), win.grid->Edit1);
    EXPECT_EQ(win.SG1->Row(), 2);
    EXPECT_EQ(win.SG1->Col(), 1);

    // Code: a letter is taken out again, digits fill the cell, Enter looks the customer up.
    type(win, "10x01");
    EXPECT_EQ(win.SG1->cell(1, 2), "1001");
    EXPECT_EQ(win.grid->Edit1->text(), "1001");
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->cell(2, 2), QStringLiteral("山田商店"));
    EXPECT_EQ(win.SG1->Col(), 3);

    // The date comes from the picker beside the read-only editor.
    ASSERT_TRUE(win.grid->SG_DTP->isVisible());
    EXPECT_TRUE(win.grid->Edit1->isReadOnly());
    type(win, "2024");
    EXPECT_EQ(win.SG1->cell(3, 2), "");
    win.grid->SG_DTP->setDate(QDate(2024, 5, 20));
    click(win, win.grid->SG_DTP, QPoint(win.grid->SG_DTP->width() - 6, win.grid->SG_DTP->height() / 2));
    QCalendarWidget* cal = win.grid->SG_DTP->calendarWidget();
    ASSERT_TRUE(cal->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(win.SG1->cell(3, 2), "2024/05/20");
    EXPECT_EQ(win.SG1->Col(), 4);
    ASSERT_EQ(QApplication::focusWidget(), win.grid->NumEdit1);

    type(win, "15.00");  // no decimals in this editor
    EXPECT_EQ(win.SG1->cell(4, 2), "1500");
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->Col(), 6);
    ASSERT_TRUE(win.grid->BUNRUI_BOX->isVisible());
    type(win, QStringLiteral("現金"));
    EXPECT_EQ(win.SG1->cell(6, 2), QStringLiteral("現金"));
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->Col(), 7);

    ScriptedDialogs d;
    d.expect(QStringLiteral("新規データを登録します。")).expect(QStringLiteral("登録しました。"));
    key(win, Qt::Key_F12);
    EXPECT_EQ(d.pending(), 0);
    EXPECT_EQ(win.SG1->cell(0, 2), "1");
    EXPECT_EQ(scalar("SELECT nkcode||'|'||nkname||'|'||ndate||'|'||nkin||'|'||n_name FROM newkin"),
              QStringLiteral("1001|山田商店|%1|1500|現金").arg(day(2024, 5, 20)));
}

TEST_F(PaymentWindowTest, CodeAndNameEditorRules) {
    auto w = open();
    TNYUKIN& win = *w;
    type(win, "1234567");
    EXPECT_EQ(win.SG1->cell(1, 2), "123456");  // six characters at most
    // An unknown code: name emptied, a notice, the cursor stays.
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("そのコードでは見つかりません。"));
        key(win, Qt::Key_Return);
    }
    EXPECT_EQ(win.SG1->Col(), 1);
    key(win, Qt::Key_Right);
    // Right from the code checks it: unknown codes empty code and name.
    EXPECT_EQ(win.SG1->cell(1, 2), "");
    EXPECT_EQ(win.SG1->Col(), 2);
    EXPECT_TRUE(win.grid->Edit1->isReadOnly());

    // The sundry customer's name is typed; its code editor takes any character.
    clickCell(win, 1, 3);
    type(win, "999");
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->cell(2, 3), QStringLiteral("諸口"));
    clickCell(win, 2, 3);
    EXPECT_FALSE(win.grid->Edit1->isReadOnly());
    type(win, QStringLiteral("様"));
    EXPECT_EQ(win.SG1->cell(2, 3), QStringLiteral("諸口様"));
}

TEST_F(PaymentWindowTest, StoredDecimalsSurviveTheNumberEditor) {
    payment(5, 1001, QStringLiteral("山田商店"), day(2024, 5, 2), "1500.5", QStringLiteral("現金"));
    auto w = open();
    TNYUKIN& win = *w;
    win.DTP1->setDate(QDate(2024, 5, 1));
    win.DTP2->setDate(QDate(2024, 5, 31));
    key(win, Qt::Key_F4);
    ASSERT_EQ(win.SG1->cell(4, 2), "1500.5");
    clickCell(win, 4, 2);
    ASSERT_EQ(QApplication::focusWidget(), win.grid->NumEdit1);
    EXPECT_EQ(win.grid->NumEdit1->Text(), "1500");
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->cell(4, 2), "1500.5");
    EXPECT_EQ(win.SG1->Col(), 6);
    // Left from the class box goes over the hidden column; Delete in the number editor empties.
    key(win, Qt::Key_Home);
    key(win, Qt::Key_Left);
    EXPECT_EQ(win.SG1->Col(), 4);
    key(win, Qt::Key_Delete);
    EXPECT_EQ(win.SG1->cell(4, 2), "");
}

TEST_F(PaymentWindowTest, RowMovesOfTheEditors) {
    auto w = open();
    TNYUKIN& win = *w;
    const int last = win.SG1->RowCount() - 1;
    // Enter on the last column of the last row adds a row and moves to its code.
    clickCell(win, 8, 2);
    for (int i = 2; i < last; ++i) key(win, Qt::Key_Down);
    ASSERT_EQ(win.SG1->Row(), last);
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->RowCount(), last + 2);
    EXPECT_EQ(win.SG1->Row(), last + 1);
    EXPECT_EQ(win.SG1->Col(), 1);
    // Up stops at the first data row; the class box goes up to the total row.
    key(win, Qt::Key_PageUp);
    EXPECT_EQ(win.SG1->Row(), last + 1 - 23);
    for (int i = 0; i < 40; ++i) key(win, Qt::Key_Up);
    EXPECT_EQ(win.SG1->Row(), 2);
    clickCell(win, 6, 3);
    ASSERT_TRUE(win.grid->BUNRUI_BOX->isVisible());
    key(win, Qt::Key_Up);
    EXPECT_EQ(win.SG1->Row(), 2);
    EXPECT_TRUE(win.grid->BUNRUI_BOX->isVisible());
    key(win, Qt::Key_Up);
    EXPECT_EQ(win.SG1->Row(), 1);
    // Backspace empties the date cells.
    win.SG1->setCell(7, 4, "2024/06/30");
    clickCell(win, 7, 4);
    key(win, Qt::Key_Backspace);
    EXPECT_EQ(win.SG1->cell(7, 4), "");
}

TEST_F(PaymentWindowTest, SearchCopyAndSubtotals) {
    payment(1, 1001, QStringLiteral("山田商店"), day(2024, 5, 2), "100", QStringLiteral("現　　金"));
    payment(2, 1001, QStringLiteral("やまだ"), day(2024, 5, 3), "50", QStringLiteral("小切手"));
    auto w = open();
    TNYUKIN& win = *w;
    win.DTP1->setDate(QDate(2024, 5, 1));
    win.DTP2->setDate(QDate(2024, 5, 31));
    click(win, win.SpeedButton16);
    EXPECT_EQ(win.SG1->FixedRows(), 4);
    EXPECT_EQ(win.SG1->cell(6, 2) + "=" + win.SG1->cell(4, 2), QStringLiteral("現　　金=100"));
    EXPECT_EQ(win.SG1->Row(), 4);

    click(win, win.G_SERCH);
    type(win, QStringLiteral("現金"));
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->Row(), 4);
    EXPECT_EQ(win.SG1->Col(), 6);
    click(win, win.G_SERCH);
    key(win, Qt::Key_A, Qt::ControlModifier);
    type(win, QStringLiteral("ﾔﾏﾀﾞ"));
    key(win, Qt::Key_Return);
    EXPECT_EQ(win.SG1->Row(), 5);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("これ以上ありません。"));
        click(win, win.SpeedButton22);
    }

    // F5 copies code and name from the row above.
    clickCell(win, 2, 6);
    ScriptedDialogs d;
    key(win, Qt::Key_F5);
    EXPECT_EQ(win.SG1->cell(1, 6) + "|" + win.SG1->cell(2, 6), QStringLiteral("1001|やまだ"));
}

TEST_F(PaymentWindowTest, PreviewHandOffAndCancel) {
    printtest::FakePrinterScope printer;
    auto w = open();
    TNYUKIN& win = *w;
    QString tagDuringPreview;
    auto previous = preview::setModalRunner([&](TPREV&) {
        tagDuringPreview = preview::ReadSenderTag(folder.path());
    });
    click(win, win.toolButtons.value(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ")));
    EXPECT_EQ(tagDuringPreview, "NYUKIN");
    EXPECT_EQ(preview::ReadSenderTag(folder.path()), "ROOT");
    EXPECT_EQ(win.PP1.PageCount(), 1);
    EXPECT_NE(win.PP1.GetPage(0).findText(QStringLiteral("入 金 一 覧 表")), nullptr);

    tagDuringPreview.clear();
    printer->dialogAnswer = false;
    QFile::remove(folder.file("PREV_SENDER.ixi"));
    click(win, win.toolButtons.value(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ")));
    EXPECT_TRUE(tagDuringPreview.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file("PREV_SENDER.ixi")));
    preview::setModalRunner(previous);
}

TEST_F(PaymentWindowTest, ClassListAndFilesAtClose) {
    auto w = open();
    TNYUKIN& win = *w;
    EXPECT_EQ(win.classes().size(), 7);
    clickCell(win, 6, 2);
    type(win, QStringLiteral("手形"));
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("登録しました。"));
        win.addClass();
    }
    EXPECT_TRUE(win.classes().contains(QStringLiteral("手形")));
    win.DTP1->setDate(QDate(2024, 4, 1));
    win.DTP2->setDate(QDate(2024, 4, 30));
    win.SG1->setColWidth(8, 200);
    key(win, Qt::Key_F1);
    EXPECT_FALSE(win.isVisible());
    EXPECT_EQ(mainShown, 1);
    const QStringList cls = files::readLines(folder.file("NKN_BUNRUI.LS2"));
    EXPECT_EQ(cls.size(), 8);
    EXPECT_TRUE(cls.contains(QStringLiteral("手形")));
    EXPECT_EQ(readPeriod(folder.file("NKDATE.ixi")), std::make_pair(day(2024, 4, 1), day(2024, 4, 30)));
    const auto widths = readColumnWidths(folder.file("kokyaku_cell.ixi"), 9);
    ASSERT_TRUE(widths);
    EXPECT_EQ(widths->at(8), 200);
    EXPECT_EQ(widths->at(5), -1);
    EXPECT_FALSE(keyfile::INI_IN(folder.path(), "NEWKIN.ixi", "[SG_HEIGHT]=").isEmpty());

    // The next window reads them back.
    auto again = open();
    EXPECT_EQ(again->classes().size(), 8);
    EXPECT_EQ(again->DTP1->date(), QDate(2024, 4, 1));
    EXPECT_EQ(again->SG1->colWidth(8), 200);
}

TEST_F(PaymentWindowTest, WheelMovesRowsAndTheClassBoxReachesTheTotalRow) {
    auto w = open();
    TNYUKIN& win = *w;
    auto wheel = [](QWidget* over, int delta) {
        const QPointF at = QRectF(over->rect()).center();
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(over, &e);
    };
    clickCell(win, 2, 3);
    wheel(win.grid->SG1View->viewport(), -120);  // towards the user: down
    EXPECT_EQ(win.SG1->Row(), 4);
    wheel(win.grid->Edit1, 120);
    wheel(win.grid->Edit1, 120);
    wheel(win.grid->Edit1, 120);
    EXPECT_EQ(win.SG1->Row(), 2);  // not above the first data row
    clickCell(win, 6, 2);
    ASSERT_TRUE(win.grid->BUNRUI_BOX->isVisible());
    wheel(win.grid->BUNRUI_BOX, 120);
    EXPECT_EQ(win.SG1->Row(), 1);
    EXPECT_TRUE(win.grid->BUNRUI_BOX->isVisible());
}

TEST(PaymentCellLook, ColoursAndAlignment) {
    StringGrid g(ncol::Count, 6);
    g.setFixedRows(2);
    g.setRowCells(0, {"入金№", "", "", "", "金　額", "", "", "", ""});
    g.setRowCells(1, {"", "", "", "", "-1500", "", kTotalCaption, "", ""});
    g.setRowCells(2, {"1", "1001", "A", "2024/05/01", "1500.5", "", "c", "", "note"});
    g.setRowCells(3, {"2", "1001", "A", "2024/05/01", "abc", "", "c", "", ""});
    struct Case {
        int col, row;
        bool current;
        QColor back, ink;
        PaymentCellLook::Kind kind;
        QString text;
    };
    const QColor fixed(128, 128, 255), total(210, 255, 255), stripe(240, 240, 255);
    const Case cases[] = {
        {4, 0, false, fixed, Qt::white, PaymentCellLook::Center, "金　額"},
        {0, 2, false, fixed, Qt::white, PaymentCellLook::Center, "1"},
        {4, 1, false, total, gridcolors::clRed, PaymentCellLook::Right, "-1,500"},
        {6, 1, false, total, Qt::black, PaymentCellLook::Center, kTotalCaption},
        {4, 2, false, stripe, gridcolors::clFuchsia, PaymentCellLook::Right, "1,500.5"},
        {2, 2, true, gridcolors::clAqua, Qt::black, PaymentCellLook::Left, "A"},
        {8, 2, false, stripe, Qt::black, PaymentCellLook::Left, "note"},
        {3, 3, false, Qt::white, Qt::black, PaymentCellLook::Center, "2024/05/01"},
    };
    for (const Case& c : cases) {
        const PaymentCellLook l = paymentCellLook(g, c.col, c.row, c.current);
        EXPECT_EQ(l.background, c.back) << c.col << "," << c.row;
        EXPECT_EQ(l.textColor, c.ink) << c.col << "," << c.row;
        EXPECT_EQ(l.kind, c.kind) << c.col << "," << c.row;
        EXPECT_EQ(l.text, c.text) << c.col << "," << c.row;
    }
    EXPECT_TRUE(paymentCellLook(g, 4, 3, false).unreadable);
}

TEST_F(PaymentWindowTest, EditorMenuExtractsOneCustomer) {
    payment(1, 1001, QStringLiteral("山田商店"), day(2024, 5, 2), "100", QStringLiteral("現金"));
    payment(2, 1002, QStringLiteral("鈴木"), day(2024, 5, 3), "50", QStringLiteral("現金"));
    auto w = open();
    TNYUKIN& win = *w;
    win.DTP1->setDate(QDate(2024, 5, 1));
    win.DTP2->setDate(QDate(2024, 5, 31));
    key(win, Qt::Key_F4);
    ASSERT_EQ(win.SG1->cell(1, 3), "1002");
    clickCell(win, 8, 3);
    ASSERT_EQ(QApplication::focusWidget(), win.grid->Edit1);
    // Right click in the editor, then the menu item.
    QWidget* e = win.grid->Edit1;
    QTest::mouseClick(win.windowHandle(), Qt::RightButton, Qt::NoModifier, e->mapTo(&win, e->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.PopupMenu1->isVisible(); }, 60000));
    QAction* extract = nullptr;
    for (QAction* a : win.PopupMenu1->actions())
        if (a->text() == QStringLiteral("データ抽出　（単一顧客）")) extract = a;
    ASSERT_NE(extract, nullptr);
    ScriptedDialogs none;
    QTest::mouseClick(win.PopupMenu1->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      win.PopupMenu1->actionGeometry(extract).center());
    EXPECT_EQ(win.SG1->cell(ncol::Code, 3), "1002");  // the subtotal row stands at row 2
    EXPECT_EQ(win.SG1->FixedRows(), 3);
    EXPECT_EQ(win.SG1->cell(ncol::Amount, 1), "50");
    EXPECT_EQ(win.SG1->cell(ncol::Class, 2) + "=" + win.SG1->cell(ncol::Amount, 2), QStringLiteral("現金=50"));
    EXPECT_TRUE(KARA_CHK(*win.SG1, 4));
}

// The first class picked with the mouse in a newly opened window lands in the cell, and the
// box keeps the keyboard: the drop-down is opened on its arrow and the item clicked on the
// drop-down's own window, as a user does.
TEST_F(PaymentWindowTest, FirstClassPickedWithTheMouseFillsTheCell) {
    auto w = open();
    TNYUKIN& win = *w;
    QComboBox* box = win.grid->BUNRUI_BOX;
    for (int row : {2, 3}) {
        clickCell(win, ncol::Class, row);
        ASSERT_TRUE(box->isVisible());
        const QString pick = row == 2 ? QStringLiteral("現　　金") : QStringLiteral("小切手");
        const int index = box->findText(pick);
        ASSERT_GE(index, 0);
        click(win, box, QPoint(box->width() - 6, box->height() / 2));
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 60000)) << row;
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QWidget* popup = view->window();
        const QPoint at = view->viewport()->mapTo(popup, item.center());
        QTest::mousePress(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(win.SG1->cell(ncol::Class, row), pick) << row;
        EXPECT_EQ(win.SG1->Row(), row);
        EXPECT_EQ(win.SG1->Col(), ncol::Class);
        ASSERT_TRUE(box->isVisible());
        QWidget* f = QApplication::focusWidget();
        EXPECT_TRUE(f == box || f == box->lineEdit()) << (f ? f->metaObject()->className() : "none");
        // Keys typed next go into the box and so into the cell.
        key(win, Qt::Key_Backspace);
        EXPECT_EQ(win.SG1->cell(ncol::Class, row), "") << row;
        type(win, "Z");
        EXPECT_EQ(win.SG1->cell(ncol::Class, row), "Z") << row;
    }
}

// "から" stands between the pickers, clear of the To date, at the width the slip window gives
// its own picker; a click on the To date's first characters reaches it, and digits typed then
// replace the part clicked.
TEST_F(PaymentWindowTest, PeriodPickersTakeClicksAndDigits) {
    for (int pickerWidth : {0, 113, 137}) {
        TNYUKIN::Links l;
        l.db = &p->db;
        l.settingsFolder = folder.path();
        l.databaseFolder = folder.path();
        l.datePickerWidth = pickerWidth;
        l.nameFontSize = pickerWidth == 137 ? 11 : 0;
        TNYUKIN win(l);
        win.show();
        win.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
        QLabel* kara = nullptr;
        for (QLabel* lb : win.findChildren<QLabel*>())
            if (lb->text() == QStringLiteral("から")) kara = lb;
        ASSERT_NE(kara, nullptr);
        EXPECT_FALSE(kara->geometry().intersects(win.DTP2->geometry())) << pickerWidth;
        EXPECT_FALSE(kara->geometry().intersects(win.DTP1->geometry())) << pickerWidth;
        EXPECT_EQ(win.DTP2->width(), win.DTP1->width());
        // The slip window's width, unless the pickers' own dates need more.
        EXPECT_EQ(win.DTP1->width(), std::max(pickerWidth > 0 ? pickerWidth : 150, win.DTP1->sizeHint().width()));
        // The label stands in the middle of the gap, give or take a pixel of rounding.
        const int gapLeft = win.DTP1->geometry().right() + 1, gapRight = win.DTP2->x();
        EXPECT_LE(std::abs((kara->x() - gapLeft) - (gapRight - kara->geometry().right() - 1)), 1) << pickerWidth;

        win.DTP1->setDate(QDate(2024, 4, 1));
        win.DTP2->setDate(QDate(2024, 4, 30));
        // The year of the To date, clicked on its second character.
        const QPoint year(QFontMetrics(win.DTP2->font()).horizontalAdvance(QStringLiteral("2")) + 5, win.DTP2->height() / 2);
        click(win, win.DTP2, year);
        QTest::keyClicks(QApplication::focusWidget(), "2025");
        EXPECT_EQ(win.DTP2->date(), QDate(2025, 4, 30)) << pickerWidth;
        // The From date's month, clicked after the year.
        const QPoint month(QFontMetrics(win.DTP1->font()).horizontalAdvance(QStringLiteral("2024年")) + 6, win.DTP1->height() / 2);
        click(win, win.DTP1, month);
        QTest::keyClicks(QApplication::focusWidget(), "3");
        EXPECT_EQ(win.DTP1->date(), QDate(2024, 3, 1)) << pickerWidth;
    }
}

// Every editor tells the input method where it stands, so the candidate window opens at the
// cell being typed: the class box, the note editor reached by Enter from 手形期日, the code
// editor and the number editor.
TEST_F(PaymentWindowTest, InputMethodCandidatesStandAtTheCell) {
    auto w = open();
    TNYUKIN& win = *w;
    GridView* v = win.grid->SG1View;
    auto cursorIn = [&](int col, int row) {
        const QRect r = v->CellRect(col, row);
        const QRect cell(v->viewport()->mapTo(&win, r.topLeft()), r.size());
        const QRectF c = QGuiApplication::inputMethod()->cursorRectangle();
        return cell.adjusted(-1, -1, 1, 1).contains(c.center().toPoint());
    };
    clickCell(win, ncol::Class, 5);
    ASSERT_TRUE(win.grid->BUNRUI_BOX->isVisible());
    EXPECT_TRUE(cursorIn(ncol::Class, 5)) << QGuiApplication::inputMethod()->cursorRectangle().y();
    key(win, Qt::Key_Return);
    ASSERT_EQ(win.SG1->Col(), ncol::Due);
    EXPECT_TRUE(cursorIn(ncol::Due, 5));
    key(win, Qt::Key_Return);
    ASSERT_EQ(win.SG1->Col(), ncol::Note);
    ASSERT_EQ(QApplication::focusWidget(), win.grid->Edit1);
    EXPECT_TRUE(cursorIn(ncol::Note, 5)) << QGuiApplication::inputMethod()->cursorRectangle().y();
    key(win, Qt::Key_Return);
    ASSERT_EQ(win.SG1->Col(), ncol::Code);
    EXPECT_TRUE(cursorIn(ncol::Code, 6));
    clickCell(win, ncol::Amount, 8);
    ASSERT_EQ(QApplication::focusWidget(), win.grid->NumEdit1);
    EXPECT_TRUE(cursorIn(ncol::Amount, 8));
    key(win, Qt::Key_Down);
    EXPECT_TRUE(cursorIn(ncol::Amount, 9));
    clickCell(win, ncol::Class, 3);
    EXPECT_TRUE(cursorIn(ncol::Class, 3));
}

// The number editor keeps refusing a point, now with a beep, so that a user typing 1500.5
// hears that the amount took no decimals.
TEST_F(PaymentWindowTest, APointTypedIntoAnAmountBeeps) {
    auto w = open();
    TNYUKIN& win = *w;
    int beeps = 0;
    win.grid->beep = [&] { ++beeps; };
    clickCell(win, ncol::Amount, 2);
    ASSERT_EQ(QApplication::focusWidget(), win.grid->NumEdit1);
    type(win, "1500");
    EXPECT_EQ(beeps, 0);
    type(win, ".");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(win.SG1->cell(ncol::Amount, 2), "1500");
    type(win, QStringLiteral("．5"));  // the full-width point of the input method too
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(win.SG1->cell(ncol::Amount, 2), "15005");
    type(win, "-");
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(win.SG1->cell(ncol::Amount, 2), "-15005");
}

// On a 1024-wide work area at the largest font the first two columns widen for their titles:
// the name, class and note columns give the room, so that the grid with its scroll bar stays
// within the window; the width file keeps their own widths. At the default font, and where the
// screen has the room, they keep them.
TEST_F(PaymentWindowTest, TheGridStaysWithinTheWindowOnASmallScreenAtTheLargestFont) {
    struct Case {
        int size, areaWidth;
        bool gives;
    } cases[] = {{21, 1024, true}, {9, 1024, false}, {21, 1280, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.size << " pt on " << k.areaWidth);
        const int areaWidth = k.areaWidth;
        TNYUKIN::workArea = [areaWidth] { return QRect(0, 0, areaWidth, 768); };
        TNYUKIN::Links l;
        l.db = &p->db;
        l.settingsFolder = folder.path();
        l.databaseFolder = folder.path();
        l.gridFont.setPointSize(k.size);
        auto w = std::make_unique<TNYUKIN>(l);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        StringGrid* g = w->grid->SG1;
        const QList<int> layout = PaymentGrid::defaultWidths();
        EXPECT_LE(w->width(), areaWidth);
        QWidget* bar = w->grid->SG1View->verticalScrollBar();
        EXPECT_LE(bar->mapTo(w.get(), QPoint(bar->width() - 1, 0)).x(), w->width() - 1);
        const QFontMetrics fm(w->grid->SG1View->font());
        for (int c : {ncol::Name, ncol::Class, ncol::Note}) {
            if (k.gives)
                EXPECT_LE(g->colWidth(c), layout[c]) << c;
            else
                EXPECT_EQ(g->colWidth(c), layout[c]) << c;
            EXPECT_GE(g->colWidth(c), fm.horizontalAdvance(g->cell(c, 0)) + 2) << "its title stays whole: " << c;
        }
        if (k.gives) EXPECT_LT(g->colWidth(ncol::Name), layout[ncol::Name]);
        w->close();
        const auto stored = readColumnWidths(folder.file("kokyaku_cell.ixi"), ncol::Count);
        ASSERT_TRUE(stored.has_value());
        for (int c : {ncol::Name, ncol::Class, ncol::Note}) EXPECT_EQ(stored->value(c), layout[c]) << c;
        QFile::remove(folder.file("kokyaku_cell.ixi"));
    }
}
