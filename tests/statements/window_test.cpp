// The statement window offscreen, driven by mouse clicks on its controls.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/string_grid.h"
#include "statements/seq_window.h"
#include "painted_ink.h"
#include "statements_fixture.h"

using namespace seqtest;
using testsupport::ScriptedDialogs;

namespace {

// Builds TSEQ windows on the fixture's database and temporary settings folder, and counts what
// each window reports back through its close and reload callbacks.
class WindowTest : public StatementTest {
protected:
    // Every window built here shares the fixture's db and settings folder. A nameFontSize of 0
    // passes through unchanged, and the 1600×1000 work area is the bound
    // DateAndTaxFieldsShowTheirWholeTextAtEveryNameSize checks the frame width against.
    TSEQ::Links links(int nameFontSize = 0) {
        TSEQ::Links l;
        l.db = &db;
        l.settingsFolder = folder.slashed();
        l.workArea = QRect(0, 0, 1600, 1000);
        l.nameFontSize = nameFontSize;
        return l;
    }
    std::unique_ptr<TSEQ> make() {
        TSEQ::Links l = links();
        // Both callbacks only record, so tests can assert how many times the window closed and
        // which prefixes it asked to reload with, such as "20230401_" for an archived year and ""
        // for the current one.
        l.closed = [this] { ++closedCount; };
        l.reloadCustomerList = [this](const QString& p) { reloads << p; };
        return std::make_unique<TSEQ>(l);
    }
    std::unique_ptr<TSEQ> shown() {
        auto w = make();
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot return from a function that
        // returns a value; a window that failed here is still handed back.
        EXPECT_TRUE(w->created());
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    void click(QWidget* control, Qt::MouseButton b = Qt::LeftButton) {
        QWidget* top = control->window();
        // The click is sent to the top-level window at the control's centre, mapped into that
        // window's coordinates, so Qt routes it to whichever widget lies there, as with a real
        // mouse.
        const QPoint p = control->mapTo(top, control->rect().center());
        QTest::mouseClick(top->windowHandle(), b, Qt::NoModifier, p);
        // Runs what the click queued, so handlers have finished before the test reads any state.
        QApplication::processEvents();
    }
    QStringList boxes(TSEQ& w) {
        QStringList k;
        for (TSaNumEdit* e : w.KIN) k << e->Text();
        return k;
    }
    int closedCount = 0;
    QStringList reloads;
};

TEST_F(WindowTest, NoFiscalYearNoWindow) {
    run("UPDATE kaisi_date SET date=0");
    ScriptedDialogs d;
    // Lets any dialog through and records it, since only the first message's start is checked.
    d.expectAny();
    auto w = make();
    EXPECT_FALSE(w->created());
    EXPECT_TRUE(d.messages().first().startsWith("会計年度を取得できませんでした。"));
    w->close();
    // No window was created, so closing it must leave no SEQ2.SET behind.
    EXPECT_FALSE(QFile::exists(folder.file("SEQ2.SET")));
}

TEST_F(WindowTest, MonthButtonsComputeTheShownCustomer) {
    addCustomer(1001, 31, 0, false, 0, 5000);
    addSlip(1, 1001, day(2024, 4, 10), "10000", "800");
    addPayment(1, 1001, day(2024, 4, 25), "5000");
    addSlip(2, 1001, day(2024, 5, 10), "20000", "1600");
    addPayment(2, 1001, day(2024, 5, 1), "10800");
    auto w = shown();
    // No customer: a month button only empties the amounts.
    click(w->SP[4]);
    // With no customer loaded, SEL_MONTH is already 5 and the check state has moved, but all six
    // boxes are empty.
    EXPECT_EQ(w->core().SEL_MONTH, 5);
    EXPECT_TRUE(w->SP[4]->isChecked());
    EXPECT_EQ(boxes(*w), QStringList({"", "", "", "", "", ""}));
    w->SEQ_CALL("1001");
    // May: the first value, 10800, is April's remaining 0 plus April's total 10800. The 10800 paid
    // on 2024/05/01 leaves 0, and 20000 + 1600 = 21600.
    EXPECT_EQ(boxes(*w), QStringList({"10800", "10800", "0", "20000", "1600", "21600"}));
    EXPECT_EQ(w->KCODE->text(), "1001");
    EXPECT_EQ(w->DATE1->text(), "2024/05/01");
    click(w->SP[3]);
    EXPECT_TRUE(w->SP[3]->isChecked());
    EXPECT_FALSE(w->SP[4]->isChecked());
    // April: 5000 less the 5000 paid on 2024/04/25 leaves 0, and 10000 + 800 = 10800.
    EXPECT_EQ(boxes(*w), QStringList({"5000", "5000", "0", "10000", "800", "10800"}));
    EXPECT_EQ(w->DATE2->text(), "2024/04/30");
    EXPECT_EQ(w->SG0->cell(4, 1), "繰　越　額");
    // 繰越OFF empties amounts and grid; the next month button computes without carrying.
    click(w->KURI_CHK);
    EXPECT_TRUE(w->KURI_CHK->isChecked());
    EXPECT_EQ(boxes(*w), QStringList({"", "", "", "", "", ""}));
    // The grid row that showed the carried line is emptied along with the boxes.
    EXPECT_EQ(w->SG0->cell(4, 1), "");
    click(w->SP[3]);
    // Nothing is carried, so the first three boxes stay empty and row 4 holds the slip's item
    // where the carried line stood.
    EXPECT_EQ(boxes(*w), QStringList({"", "", "", "10000", "800", "10800"}));
    EXPECT_EQ(w->SG0->cell(4, 1), "品物");
}

TEST_F(WindowTest, OwnDateRangeByMouse) {
    addCustomer(1001, 31);
    addSlip(1, 1001, day(2024, 4, 10), "10000", "500");
    auto w = shown();
    w->SEQ_CALL("1001");
    ASSERT_EQ(w->KIN[5]->Text(), "10500");
    // The pickers are set before the box is ticked, so the click takes 4/5 as KIKAN_BEGIN and
    // colours DTP1 yellow.
    w->DTP1->setDate(QDate(2024, 4, 5));
    w->DTP2->setDate(QDate(2024, 4, 12));
    click(w->CUSTOM_DATE);
    EXPECT_TRUE(w->CUSTOM_DATE->isChecked());
    EXPECT_EQ(boxes(*w), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(w->DTP1->palette().color(QPalette::Base), QColor(255, 255, 128));
    EXPECT_EQ(w->core().KIKAN_BEGIN, day(2024, 4, 5));
    click(w->SP[3]);
    // The period 4/5–4/12 holds the 4/10 slip only, and it is computed without the carried
    // amounts.
    EXPECT_EQ(boxes(*w), QStringList({"", "", "", "10000", "500", "10500"}));
    // The keyboard toggles the box without the handler.
    w->CUSTOM_DATE->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(w->CUSTOM_DATE->isChecked());
    EXPECT_EQ(w->KIN[5]->Text(), "10500");
    // The next month button computes the month again, with its carried-forward balance.
    click(w->SP[3]);
    // Unlike the custom period, the month computes its carried amounts, which are 0 here rather
    // than empty.
    EXPECT_EQ(boxes(*w), QStringList({"0", "0", "0", "10000", "500", "10500"}));
}

TEST_F(WindowTest, YearButtonsAndCloseWritesTheFiles) {
    addCustomer(1001, 31);
    // Gives the database a year starting 2023/04/01 to step back to.
    archive("20230401_kokyaku");
    auto w = shown();
    w->SEQ_CALL("1001");
    click(w->SpeedButton5);
    EXPECT_EQ(w->BEGIN_TXT->text(), "2023/04/01");
    EXPECT_EQ(w->END_TXT->text(), "2024/03/31");
    EXPECT_EQ(w->BEGIN_TXT->palette().color(QPalette::Base), QColor(0, 255, 64));
    // One successful step back, one reload with the archive's prefix.
    EXPECT_EQ(reloads, QStringList({"20230401_"}));
    {
        ScriptedDialogs d;
        d.expect("その年度のデータはありません。");
        // No archive starts 2022/04/01, so this click only shows the message; the braces keep the
        // scripted dialog to this one click.
        click(w->SpeedButton5);
    }
    click(w->SpeedButton2);
    EXPECT_EQ(w->BEGIN_TXT->text(), "2024/04/01");
    // Forward again to the current year reloads with the empty prefix.
    EXPECT_EQ(reloads, QStringList({"20230401_", ""}));
    click(w->SpeedButton4);
    // Closing fires the closed callback once and writes the four state files checked below.
    EXPECT_EQ(closedCount, 1);
    EXPECT_FALSE(w->isVisible());
    for (const char* f : {"SEQ.SET", "SEQ2.SET", "SEQ.ixi", "seq_cell.ixi"})
        EXPECT_TRUE(QFile::exists(folder.file(f))) << f;
}

TEST_F(WindowTest, FontSizesAndFocusColour) {
    // With [色]=255 in SET2.ixi, the focused field is painted (255,0,0).
    ASSERT_TRUE(files::writeLines(folder.file("SET2.ixi"), {"[色]=255"}));
    struct Case {
        int size;
        int kind, date, picker;
    } cases[] = {{10, 82, 78, 97}, {11, 92, 85, 104}};
    for (const Case& c : cases) {
        TSEQ w(links(c.size));
        // The layout's widths are the least: this platform's fonts may need more.
        EXPECT_GE(w.CenterEdit2->width(), c.kind);
        EXPECT_GE(w.DATE1->width(), c.date);
        EXPECT_GE(w.END_TXT->width(), c.date);
        EXPECT_GE(w.DTP6->width(), c.picker);
        EXPECT_EQ(w.SIME->font().pointSize(), c.size);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        click(w.SIME);
        EXPECT_EQ(w.SIME->palette().color(QPalette::Base), QColor(255, 0, 0));
        click(w.SG0View);
        // Focus moving to the grid returns SIME's background to white.
        EXPECT_EQ(w.SIME->palette().color(QPalette::Base), QColor(255, 255, 255));
    }
}

// Where a field's line holds its text whole, the cursor at the end stands exactly the text's
// advance right of the cursor at the start, both inside the field's frame; a text cut at the
// edge scrolls or runs out of the frame.
void expectWholeText(QLineEdit* e, const QString& text, const char* what) {
    ASSERT_EQ(e->text(), text) << what;
    // The field scrolls its line to the cursor when it paints.
    auto cursorX = [e] {
        e->repaint();
        // The cursor rectangle's centre x, read after the repaint that scrolls the line.
        return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    e->setCursorPosition(0);
    const int first = cursorX();
    // Moves the cursor to the end without selecting, so the rectangle is a plain cursor.
    e->end(false);
    const int last = cursorX();
    const int margin = e->hasFrame() ? 2 : 0;  // a picker's own line has no frame
    const QRect inside = e->rect().adjusted(margin, 0, -margin, 0);
    // If the text were scrolled or clipped, the two cursors would lie less than its advance apart.
    EXPECT_EQ(last - first, e->fontMetrics().horizontalAdvance(text)) << what << " width " << e->width();
    EXPECT_GE(first, inside.left()) << what << " width " << e->width();
    EXPECT_LE(last, inside.right()) << what << " width " << e->width();
}

TEST_F(WindowTest, DateAndTaxFieldsShowTheirWholeTextAtEveryNameSize) {
    addCustomer(1001, 31, 0, false);
    struct Case {
        int size;
        int kind, date, picker;  // the layout's widths, the least at that size
    } cases[] = {{9, 90, 85, 0}, {10, 82, 78, 97}, {11, 92, 85, 104}};
    for (const Case& c : cases) {
        TSEQ w(links(c.size));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.SEQ_CALL("1001");
        // The frame, title bar included, must fit the 1600-wide work area from links().
        EXPECT_LE(w.frameGeometry().width(), 1600);
        EXPECT_EQ(w.CenterEdit2->font().pointSize(), c.size);
        EXPECT_GE(w.CenterEdit2->width(), c.kind);
        expectWholeText(w.CenterEdit2, "伝票毎課税", "CenterEdit2");
        for (QLineEdit* f : {w.DATE1, w.DATE2, w.BEGIN_TXT, w.END_TXT}) {
            EXPECT_GE(f->width(), c.date);
            expectWholeText(f, f->text(), "date field");
        }
        for (QDateEdit* d : {w.DTP1, w.DTP2, w.DTP5, w.DTP6}) {
            // A fixed date, so every picker's line holds the same ten characters.
            d->setDate(QDate(2026, 12, 14));
            EXPECT_GE(d->width(), c.picker);
            // The QDateEdit's own line edit holds the text; it has no frame, so expectWholeText
            // uses a margin of 0 for it.
            expectWholeText(d->findChild<QLineEdit*>(), "2026/12/14", "date picker");
        }
    }
}

TEST_F(WindowTest, TopAndBottomRowButtons) {
    auto w = shown();
    const int last = w->SG0->RowCount() - 1;
    struct Case {
        QToolButton* button;
        int from, to;
    } cases[] = {{w->SpeedButton7, 5, last}, {w->SpeedButton7, last, last}, {w->SpeedButton3, 7, 1}, {w->SpeedButton3, 1, 1}};
    for (const Case& c : cases) {
        w->SG0View->SelectCell(1, c.from);
        click(c.button);
        EXPECT_EQ(w->SG0->Row(), c.to) << c.from;
        // After either button, focus is back in the grid view.
        EXPECT_TRUE(w->SG0View->hasFocus());
    }
}

}  // namespace

// The tax row of a 内税 slip names its included tax: at the largest grid font on a 1,024-wide
// screen the text is drawn whole in its cell, smaller where the cell cannot hold it; at the
// default font it keeps the grid's size where it fits.
TEST_F(WindowTest, TheIncludedTaxIsWholeInItsRow) {
    addCustomer(1001, 31);
    // Amounts in the billions make the tax row's text long enough to test the cell's width.
    addSlip(1, 1001, day(2024, 4, 10), "2863636078", "286363607", 1, {{"品物", "3149999685", "1", ""}});
    // 21 is the largest grid font, where the text may have to shrink; 9 is the default, where it
    // must keep its size.
    for (int size : {21, 9}) {
        SCOPED_TRACE(size);
        TSEQ::Links l = links();
        l.workArea = QRect(0, 0, 1024, 768);
        l.gridFont = QApplication::font();
        l.gridFont.setPointSize(size);
        TSEQ w(l);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        click(w.SP[3]);
        w.SEQ_CALL("1001");
        int row = -1;
        // Scans from row 1 and stops at the first row carrying the tax marker.
        for (int r = 1; r < w.SG0->RowCount() && row < 0; ++r)
            if (w.SG0->cell(statements::seqcol::Marker, r) == statements::kTaxRowMarker) row = r;
        ASSERT_GT(row, 0);
        const QString text = ScreenText(w.SG0->cell(statements::seqcol::Name, row));
        ASSERT_EQ(text, QStringLiteral("消　費　税　( 内税　¥286,363,607 )"));
        // Moves the current cell off the tax row before the viewport is grabbed.
        w.SG0->setCurrent(statements::seqcol::Name, row + 1);
        const QImage shot = w.SG0View->viewport()->grab().toImage();
        const QRect cell = w.SG0View->CellRect(statements::seqcol::Name, row);
        ASSERT_FALSE(cell.isEmpty());
        // The cell's top-left pixel is passed as the background; the ink is what differs from it
        // inside the cell.
        const testsupport::Ink ink = testsupport::inkIn(shot, cell, shot.pixelColor(cell.topLeft()));
        EXPECT_GT(ink.left, cell.left());
        EXPECT_LT(ink.right, cell.right()) << "cut at the cell's edge";
        const QFontMetrics fm(w.SG0View->font());
        const int whole = fm.tightBoundingRect(text).width();
        EXPECT_GT(ink.width(), whole / 2);  // perhaps smaller, every character there
        // Only when the advance plus 4 pixels fits the cell must the ink match the whole text
        // within 2 pixels; otherwise smaller text is allowed.
        if (fm.horizontalAdvance(text) + 4 <= cell.width()) EXPECT_NEAR(ink.width(), whole, 2);
    }
}
