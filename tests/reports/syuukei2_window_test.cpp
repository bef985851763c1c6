// The aggregation window driven through its controls.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QToolButton>

#include "../print/print_support.h"
#include "controls/grid_view.h"
#include "platform/keyfile.h"
#include "print/preview.h"
#include "reports/syuukei2_window.h"
#include "reports_fixture.h"
#include "scripted_dialogs.h"
#include "window_input.h"

using namespace sales;
using reportstest::click;
using reportstest::day;

namespace {

// Same titles as the report tests, handed to the window through its slipTitles callback.
const QStringList kSlipTitles{"", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};

// Builds on ReportsTest, which supplies the database, the settings folder and the slip and line
// helpers used below.
class Syuukei2WindowTest : public reportstest::ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // The last argument sets the slip's tax class; the second slip's line shows as 内税 in the
        // sales list.
        slip(1, day(2024, 4, 1), 999, "山田商店", "佐藤", 0);
        slip(2, day(2024, 4, 2), 1001, "田中", "高橋", 1);
        line(1, 1, 999, day(2024, 4, 1), "ボルト", "M8", "10", "本", "100", "60", "1000", "600", "60");
        line(1, 2, 999, day(2024, 4, 1), "ナット", "", "5", "個", "50", "30", "250", "150", "60");
        // The item name carries a trailing full-width space.
        line(2, 1, 1001, day(2024, 4, 2), "ボルト　", "M8", "2", "本", "100", "60", "200", "120", "60");
    }
    // The callbacks count how often the window shows the main window and hides the customer list;
    // sliceLines is passed as fillSliceLines, and the fill tests use 40.
    std::unique_ptr<TSYUUKEI2> make(bool sunpou = true, int sliceLines = 0) {
        TSYUUKEI2::Setup s;
        s.db = &db;
        s.settingsFolder = folder.slashed();
        s.slipTitles = [] { return kSlipTitles; };
        s.sunpou = [sunpou] { return sunpou; };
        s.showMainWindow = [this] { ++mainShown; };
        s.hideCustomerList = [this] { ++listHidden; };
        s.workArea = QRect(0, 0, 1600, 900);
        s.fillSliceLines = sliceLines;
        return std::make_unique<TSYUUKEI2>(s);
    }
    // Events are processed after show so the window is fully set up before the period is set to
    // April.
    std::unique_ptr<TSYUUKEI2> opened(int sliceLines = 0) {
        auto w = make(true, sliceLines);
        w->show();
        QApplication::processEvents();
        w->DTP1->setDate(QDate(2024, 4, 1));
        w->DTP2->setDate(QDate(2024, 4, 30));
        return w;
    }
    int mainShown = 0;
    int listHidden = 0;
};

TEST_F(Syuukei2WindowTest, OpensWithAnEmptySalesGrid) {
    auto w = opened();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("集計"));
    EXPECT_FALSE(w->KIDOU_FLG);
    EXPECT_EQ(w->SG1->cell(col::Item, 0), QStringLiteral("品名"));
    EXPECT_EQ(w->SG1->cell(col::Rate, 0), QStringLiteral("原価率"));
    EXPECT_EQ(w->SG1->cell(col::Item, 1), kTotalCaption);
    // The totals amount stays empty until a list is loaded.
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QString());
    EXPECT_FALSE(w->URI_BTN->isChecked() || w->TAN_BTN->isChecked() || w->HIN_BTN->isChecked());
    EXPECT_FALSE(w->HIN_BTN->isVisible());
    // With sunpou on, the shape column has width 155; with it off the column is hidden (-1) and
    // the item column widens to 460.
    EXPECT_EQ(w->SG1->colWidth(col::Shape), 155);
    auto narrow = make(false);
    narrow->show();
    EXPECT_EQ(narrow->SG1->colWidth(col::Shape), -1);
    EXPECT_EQ(narrow->SG1->colWidth(col::Item), 460);
}

TEST_F(Syuukei2WindowTest, ListButtonsLoadTheLists) {
    auto w = opened();
    click(w->URI_BTN);
    EXPECT_TRUE(w->URI_BTN->isChecked());
    EXPECT_EQ(w->LIST_MODE, 0);
    EXPECT_EQ(reportstest::ReportsTest::cells(*w->SG1, 2, 0, 3), (QStringList{"1", "2024/04/01", "1", "ボルト"}));
    // 1450 is the sum of the three line amounts 1000 + 250 + 200.
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("1450"));
    EXPECT_EQ(w->SG1->cell(col::Tax, 4), QStringLiteral("内税"));
    EXPECT_TRUE(w->HIN_BTN->isVisible());
    // After loading, the cursor lands on the first line, in column 1.
    EXPECT_EQ(w->SG1->Row(), 2);
    EXPECT_EQ(w->SG1->Col(), 1);

    click(w->TAN_BTN);
    EXPECT_TRUE(w->TAN_BTN->isChecked());
    EXPECT_FALSE(w->URI_BTN->isChecked());
    // Heads, totals and one fixed row for each of the two persons.
    EXPECT_EQ(w->SG1->FixedRows(), 4);
    EXPECT_EQ(w->SG1->cell(col::Item, 2), QStringLiteral("佐藤"));
    EXPECT_EQ(w->SG1->cell(col::Rate, 3), QStringLiteral("40"));
    // The cursor moves to the first line below the four fixed rows.
    EXPECT_EQ(w->SG1->Row(), 4);

    // The item totals from the per-person list; 最上行 then acts on SGH.
    click(w->HIN_BTN);
    EXPECT_TRUE(w->SGHView->isVisible());
    EXPECT_FALSE(w->SG1View->isVisible());
    EXPECT_EQ(w->SGH->cell(col::Item, 2), QStringLiteral("ボルト"));
    EXPECT_EQ(w->SGH->cell(col::Amount, 2), QStringLiteral("1000"));
    EXPECT_EQ(w->SGH->cell(col::Amount, 3), QStringLiteral("250"));
    EXPECT_EQ(w->SGH->cell(col::Amount, 4), QStringLiteral("200"));  // 内税 is a group of its own
    EXPECT_EQ(w->SGH->colWidth(col::Date), -1);
    EXPECT_EQ(w->SGH->colWidth(col::Person), -1);
    EXPECT_EQ(w->SGH->Col(), col::Item);
    // Two rows down from row 2, then the top-row button brings the cursor back to the first item
    // row.
    reportstest::key(Qt::Key_Down);
    reportstest::key(Qt::Key_Down);
    EXPECT_EQ(w->SGH->Row(), 4);
    click(w->SpeedButton3);
    EXPECT_EQ(w->SGH->Row(), 2);
    // Right skips the hidden columns; it stops at the customer name.
    reportstest::key(Qt::Key_Right);
    EXPECT_EQ(w->SGH->Col(), col::Shape);

    // A new date hides 商品集計 until a list is loaded again.
    w->DTP2->setFocus();
    reportstest::key(Qt::Key_Down);
    // The Down key on the end date changes it, and the changed period hides the item button.
    EXPECT_FALSE(w->HIN_BTN->isVisible());
}

TEST_F(Syuukei2WindowTest, CustomerCallSwitchesBackToTheSalesList) {
    auto w = opened();
    click(w->URI_BTN);
    click(w->HIN_BTN);
    ASSERT_TRUE(w->SGHView->isVisible());
    // An empty code leaves the window as it is, still on the item totals.
    w->SYUUKEI_CALL(QString());
    EXPECT_TRUE(w->SGHView->isVisible());
    // A code switches back to the sales list for that customer only; it has a single line, so row
    // 3 stays empty.
    w->SYUUKEI_CALL(QStringLiteral("1001"));
    EXPECT_TRUE(w->SG1View->isVisible());
    EXPECT_FALSE(w->SGHView->isVisible());
    EXPECT_TRUE(w->URI_BTN->isChecked());
    EXPECT_EQ(w->SG1->cell(col::Code, 2), QStringLiteral("1001"));
    EXPECT_EQ(w->SG1->cell(col::Item, 3), QString());
}

TEST_F(Syuukei2WindowTest, PopupSortsByCustomerCode) {
    auto w = opened();
    click(w->URI_BTN);
    GridView* v = w->SG1View;
    // A right click on a data cell opens the window's popup menu.
    click(v->viewport(), Qt::RightButton, v->CellRect(3, 3).center());
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu, w->PopupMenu1);
    reportstest::key(Qt::Key_Down);
    reportstest::key(Qt::Key_Down);
    reportstest::key(Qt::Key_Return);
    // After the sort the 1001 line comes first and the running number starts again at 1.
    EXPECT_EQ(w->SG1->cell(col::Code, 2), QStringLiteral("1001"));
    EXPECT_EQ(w->SG1->cell(col::No, 2), QStringLiteral("1"));
    EXPECT_EQ(w->SG1->cell(col::Code, 3), QStringLiteral("999"));
}

TEST_F(Syuukei2WindowTest, PreviewHandsOverWithItsTag) {
    printtest::FakePrinterScope fake;
    QString tagWhileOpen;
    int pages = -1;
    // The runner stands in for running the preview modally; while it runs it reads the tag file
    // and the sender's page count, and setModalRunner hands back the previous runner to restore
    // later.
    auto previous = preview::setModalRunner([&](TPREV&) {
        tagWhileOpen = keyfile::INI_IN(folder.slashed(), "PREV_SENDER.ixi", "[]=");
        const PreviewSender* s = preview::sender(preview::SYUUKEI2);
        pages = s ? s->PP1->PageCount() : -2;
        // Printing from the preview prints the list anew, which is what ends the one job counted
        // below.
        if (s) s->print();  // the preview's print button prints the list anew
    });
    auto w = opened();
    click(w->SpeedButton15);  // no list yet: the preview opens without pages
    EXPECT_EQ(pages, 0);
    click(w->URI_BTN);
    click(w->SpeedButton15);
    // The previous runner is restored before the checks, so a failing check cannot leave it
    // replaced.
    preview::setModalRunner(previous);
    EXPECT_EQ(tagWhileOpen, QStringLiteral("SYUUKEI2"));
    // Once the preview is closed the tag goes back to ROOT.
    EXPECT_EQ(keyfile::INI_IN(folder.slashed(), "PREV_SENDER.ixi", "[]="), QStringLiteral("ROOT"));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(fake->jobsEnded, 1);  // only the second preview had a list to print
    ASSERT_GE(fake->job().PageCount(), 1);
    EXPECT_NE(fake->job().GetPage(0).findText("ボルト / M8"), nullptr);
    // 印刷 prints; a cancelled dialog shows no preview.
    click(w->SpeedButton6);
    EXPECT_EQ(fake->jobsEnded, 2);
    // From here on the print dialog is declined.
    fake->dialogAnswer = false;
    pages = -1;
    // Any preview that did run would set pages to 99.
    previous = preview::setModalRunner([&](TPREV&) { pages = 99; });
    click(w->SpeedButton15);
    preview::setModalRunner(previous);
    EXPECT_EQ(pages, -1);
    EXPECT_TRUE(w->PRN_CANCEL);
}

TEST_F(Syuukei2WindowTest, ClosingWritesGeometryAndPeriod) {
    {
        auto w = make();
        w->close();  // never activated: nothing written
        EXPECT_FALSE(QFile::exists(folder.file("SYUUKEI.ixi")));
        EXPECT_FALSE(QFile::exists(folder.file("DATE2.ixi")));
        // Closing calls the show-main-window callback even for a window that was never activated.
        EXPECT_EQ(mainShown, 1);
    }
    auto w = opened();
    click(w->SpeedButton4);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(mainShown, 2);
    EXPECT_GE(listHidden, 2);
    EXPECT_EQ(keyfile::INI_IN(folder.slashed(), "SYUUKEI.ixi", "[WIDTH]="), QString::number(w->width()));
    // readPeriod yields the saved start and end dates, or nothing when none were written.
    const auto p = readPeriod(folder.slashed());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first, QDate(2024, 4, 1));
    EXPECT_EQ(p->second, QDate(2024, 4, 30));
    // The next window starts with them.
    auto again = make();
    EXPECT_EQ(again->DTP1->date(), QDate(2024, 4, 1));
    EXPECT_EQ(again->width(), w->width());
}

// The text pixels of a cell by the pen colour they were drawn in. A smoothed text pixel is the
// cell's background (its most frequent colour) moved some way towards the pen colour; each
// such pixel counts for the pen colour that explains it best.
struct Inks {
    // The number of text pixels put down to each of the five pens.
    int black = 0, navy = 0, blue = 0, red = 0, white = 0;
};
// Takes the most frequent colour in the cell as background, then for each pixel far enough from it
// finds the pen along whose direction from the background the pixel lies most closely. Example: on
// white, a pixel (128,128,255) moves (-127,-127,0); toward blue (-255,-255,0) it fits exactly at t
// of about 0.5, while navy leaves an error of about 3560 and black about 10750, so it counts as
// blue.
Inks inksIn(const QImage& shot, const QRect& cell) {
    QHash<QRgb, int> freq;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) ++freq[shot.pixel(x, y)];
    QRgb bg = 0;
    for (auto it = freq.cbegin(); it != freq.cend(); ++it)
        if (it.value() > freq.value(bg)) bg = it.key();
    const QRgb pens[] = {0x000000, 0x000080, 0x0000FF, 0xFF0000, 0xFFFFFF};
    Inks n;
    int* counts[] = {&n.black, &n.navy, &n.blue, &n.red, &n.white};
    const double b[3] = {double(qRed(bg)), double(qGreen(bg)), double(qBlue(bg))};
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb px = shot.pixel(x, y);
            const double d[3] = {qRed(px) - b[0], qGreen(px) - b[1], qBlue(px) - b[2]};
            // Pixels within a distance of 40 of the background are skipped as background or faint
            // edges.
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 40 * 40) continue;  // background or a faint edge
            int best = -1;
            double bestError = 1e9;
            for (int i = 0; i < 5; ++i) {
                const double e[3] = {qRed(pens[i]) - b[0], qGreen(pens[i]) - b[1], qBlue(pens[i]) - b[2]};
                const double len = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
                // A pen equal to the background gives no direction to move in, so it cannot
                // explain any pixel.
                if (len < 1) continue;
                const double t = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / len;
                // A pixel moved away from a pen cannot have been drawn in it.
                if (t <= 0) continue;
                double error = 0;
                for (int k = 0; k < 3; ++k) error += (d[k] - t * e[k]) * (d[k] - t * e[k]);
                if (error < bestError) {
                    bestError = error;
                    best = i;
                }
            }
            if (best >= 0) ++*counts[best];
        }
    return n;
}

TEST_F(Syuukei2WindowTest, SlipNumbersShowTheirSlipsTaxClassByColour) {
    // A third slip with a third tax class, so the four lines hold three classes.
    slip(3, day(2024, 4, 3), 1002, "鈴木", "佐藤", 2);
    line(3, 1, 1002, day(2024, 4, 3), "ナット", "", "1", "個", "50", "30", "50", "30", "60");
    auto w = opened();
    for (QToolButton* list : {w->URI_BTN, w->TAN_BTN}) {
        click(list);
        const StringGrid& g = *w->SG1;
        // Lines start below the fixed rows: row 2 in the sales list, row 4 in the per-person list,
        // since the new slip adds no person.
        const int first = g.FixedRows();
        // The viewport is grabbed once, after the list has loaded, and each slip number cell is
        // read from that image.
        const QImage shot = w->SG1View->viewport()->grab().toImage();
        QStringList classes;
        for (int r = first; r < first + 4; ++r) {
            const QString tax = g.cell(col::Tax, r);
            classes << tax;
            const Inks ink = inksIn(shot, w->SG1View->CellRect(col::Num, r));
            SCOPED_TRACE((tax + QStringLiteral(" row ") + QString::number(r)).toStdString());
            // The slip number's colour follows its slip's tax class: blue for 内税, red for 非税,
            // black otherwise.
            if (tax == QStringLiteral("内税")) {
                EXPECT_GT(ink.blue, 5);
                EXPECT_EQ(ink.black + ink.red, 0);
            } else if (tax == QStringLiteral("非税")) {
                EXPECT_GT(ink.red, 5);
                EXPECT_EQ(ink.black + ink.blue, 0);
            } else {
                EXPECT_GT(ink.black, 5);
                EXPECT_EQ(ink.blue + ink.red, 0);
            }
        }
        classes.sort();
        EXPECT_EQ(classes, (QStringList{"内税", "外税", "外税", "非税"}));
    }
}

TEST_F(Syuukei2WindowTest, ItemGroupsKeepTheirFirstLinesRateAndTheTotalsRateIsReadable) {
    // A second 内税 line of the same item whose own rate would change a rate made of the sums.
    line(2, 2, 1001, day(2024, 4, 2), "ボルト", "M8", "3", "本", "100", "83.3", "300", "250", "83.3");
    auto w = opened();
    click(w->URI_BTN);
    click(w->HIN_BTN);
    const StringGrid& h = *w->SGH;
    // The group sums quantity 2 + 3 = 5, amount 200 + 300 = 500 and cost 120 + 250 = 370, but
    // keeps the first line's rate of 60 and not the 83.3 of the second.
    EXPECT_EQ(reportstest::ReportsTest::cells(h, 4, col::Item, col::Rate),
              (QStringList{"ボルト", "M8", "5", "本", "100", "60", "500", "370", "80", "60"}));
    EXPECT_EQ(h.cell(col::Tax, 4), QStringLiteral("内税"));
    // 64 is the summed cost over the summed amount: (600 + 150 + 120 + 250) / (1000 + 250 + 200 +
    // 300) = 1120 / 1750.
    EXPECT_EQ(h.cell(col::Rate, 1), QStringLiteral("64"));
    // The totals row's rate: a percentage in navy on the light green of the fixed rows.
    const QImage shot = w->SGHView->viewport()->grab().toImage();
    const QRect cell = w->SGHView->CellRect(col::Rate, 1);
    const Inks ink = inksIn(shot, cell);
    EXPECT_GT(ink.navy, 5);
    EXPECT_EQ(ink.white, 0);
    // The pixel just inside the cell's corner shows the fixed rows' background.
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.top() + 1), QColor(187, 255, 187));
}

TEST_F(Syuukei2WindowTest, RememberedWidthsFollowTheList) {
    QByteArray b;
    // 19 column widths as 4-byte integers in native byte order: 333 for the item column, 44 for
    // each other.
    for (int i = 0; i < 19; ++i) {
        const qint32 v = i == col::Item ? 333 : 44;
        b.append(reinterpret_cast<const char*>(&v), 4);
    }
    QFile f(folder.file("syuukei2_cell.ixi"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    auto w = opened();
    click(w->URI_BTN);
    // The sales list takes its widths from the file.
    EXPECT_EQ(w->SG1->colWidth(col::Item), 333);
    EXPECT_TRUE(w->URI_CELL_FLG);
    w->SG1->setColWidth(col::Item, 250);  // the user drags the column
    click(w->TAN_BTN);
    // The per-person list takes neither the file's 333 nor the dragged 250 for the item column.
    EXPECT_EQ(w->SG1->colWidth(col::Item), 305);
    click(w->URI_BTN);
    // Going back to the sales list restores the width the user dragged.
    EXPECT_EQ(w->SG1->colWidth(col::Item), 250);
}

// A list long enough to be read in several slices: 300 lines over April, three persons
// (one of them empty) and lines of a slip without a header.
class Syuukei2FillTest : public Syuukei2WindowTest {
protected:
    void SetUp() override {
        Syuukei2WindowTest::SetUp();
        // BEGIN and COMMIT wrap all the inserts in one transaction, after the fixture's own slips
        // are removed.
        run("BEGIN");
        run("DELETE FROM seq2");
        run("DELETE FROM seq1");
        const char* persons[] = {"佐藤", "高橋", ""};
        // 60 slips of 5 lines give 300 lines; slips 10, 20, ..., 60 get no header. Amounts sum to
        // 50 * 1830 + 60 * 15 + 60 * 0.5 = 92430, costs to 30 * 1830 = 54900, leaving 37530.
        for (int n = 1; n <= 60; ++n) {
            if (n % 10 != 0) slip(n, day(2024, 4, 1 + n % 28), 1000 + n % 7, QStringLiteral("顧客%1").arg(n % 7),
                                  QString::fromUtf8(persons[n % 3]), n % 3);
            for (int g = 1; g <= 5; ++g)
                line(n, g, 1000 + n % 7, day(2024, 4, 1 + n % 28), QStringLiteral("品%1").arg(g), "", "2", "個",
                     "150", "100", QString::number(n * 10 + g) + (g == 3 ? ".5" : ""), QString::number(n * 6), "");
        }
        run("COMMIT");
    }
    // Lets the window read on until the fill has ended; false when it never does.
    static bool waitForFill(TSYUUKEI2& w) {
        // Gives up after 1000 rounds of events.
        for (int i = 0; i < 1000 && w.filling(); ++i) QApplication::processEvents();
        return !w.filling();
    }
    // What the database sums over April.
    QString sum(const char* column) {
        // The sum comes back as text, so it compares directly with the grid cells.
        return scalar(QStringLiteral("SELECT SUM(%1) FROM seq2 WHERE sdate>=? AND sdate<=?").arg(QLatin1String(column)),
                      {day(2024, 4, 1), day(2024, 4, 30)});
    }
};

TEST_F(Syuukei2FillTest, TheFirstLinesShowAtOnceAndTheTotalsOnceAllAreIn) {
    // The fill reads 40 lines per slice.
    auto w = opened(40);
    click(w->URI_BTN);
    // The first slice is on screen; the rest is still to come.
    ASSERT_TRUE(w->filling());
    // Slips 28 and 56 both fall on April 1 (1 + n % 28), and slip 28's first line comes first.
    EXPECT_EQ(reportstest::ReportsTest::cells(*w->SG1, 2, 0, 3), (QStringList{"1", "2024/04/01", "28", "品1"}));
    // Row 41 is the 40th line, the last of the first slice and of the 8th slip.
    EXPECT_EQ(w->SG1->cell(col::Item, 41), QStringLiteral("品5"));
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QString());  // no sums of a part
    EXPECT_FALSE(w->HIN_BTN->isVisible());
    EXPECT_EQ(w->SG1->Row(), 2);
    // The window takes input meanwhile: the current row moves down.
    reportstest::key(Qt::Key_Down);
    EXPECT_EQ(w->SG1->Row(), 3);

    ASSERT_TRUE(waitForFill(*w));
    EXPECT_EQ(w->lastLoad().lines, 300);
    // Row 301 holds the 300th and last line.
    EXPECT_EQ(w->SG1->cell(col::No, 301), QStringLiteral("300"));
    EXPECT_EQ(w->SG1->cell(col::Item, 301), QStringLiteral("品5"));
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), sum("skin"));
    EXPECT_EQ(w->SG1->cell(col::Cost, 1), sum("genka"));
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("92430"));
    EXPECT_EQ(w->SG1->cell(col::Profit, 1), QStringLiteral("37530"));
    EXPECT_TRUE(w->HIN_BTN->isVisible());
    EXPECT_EQ(w->SG1->Row(), 3);  // where the user left it
}

TEST_F(Syuukei2FillTest, PerPersonTotalsAreThoseOfTheGroupedQuery) {
    // Once from the lines of the sales list in memory, once read for itself.
    for (bool afterSalesList : {true, false}) {
        auto w = opened(40);
        if (afterSalesList) {
            click(w->URI_BTN);
            ASSERT_TRUE(waitForFill(*w));
        }
        click(w->TAN_BTN);
        ASSERT_TRUE(waitForFill(*w));
        store::SqlTable t;
        ASSERT_TRUE(db.query(QStringLiteral("SELECT SUM(skin), SUM(genka), SUM(skin)-SUM(genka), "
                                            "(SELECT tanto FROM seq1 WHERE seq1.num=seq2.num) AS tanto FROM seq2 "
                                            "WHERE sdate>=? AND sdate<=? GROUP BY tanto ORDER BY tanto"),
                             t, {day(2024, 4, 1), day(2024, 4, 30)}));
        ASSERT_EQ(t.RowCount(), 4);  // no header, an empty person, 佐藤, 高橋
        // Two fixed rows plus one for each of the four persons.
        EXPECT_EQ(w->SG1->FixedRows(), 2 + 4);
        for (int r = 0; r < t.RowCount(); ++r) {
            EXPECT_EQ(w->SG1->cell(col::Item, 2 + r), t.text(r, 3)) << r;
            EXPECT_EQ(w->SG1->cell(col::Amount, 2 + r), t.text(r, 0)) << r;
            EXPECT_EQ(w->SG1->cell(col::Cost, 2 + r), t.text(r, 1)) << r;
            EXPECT_EQ(w->SG1->cell(col::Profit, 2 + r), t.text(r, 2)) << r;
        }
        // The lines follow in person order, each person's in date order.
        EXPECT_EQ(w->lastLoad().lines, 300);
        // The group without header holds slips 10..60; their days are 11, 21, 3, 13, 23 and 5, so
        // slip 30 comes first in date order.
        EXPECT_EQ(w->SG1->cell(col::No, 6), QStringLiteral("1"));
        EXPECT_EQ(w->SG1->cell(col::Num, 6), QStringLiteral("30"));
        EXPECT_EQ(w->SG1->cell(col::Person, 6 + 29), QString());
        EXPECT_EQ(w->SG1->cell(col::Person, 6 + 30), QString());
        // The empty-person group starts with slip 56, whose day is 1 + 56 % 28 = 1.
        EXPECT_EQ(w->SG1->cell(col::Num, 6 + 30), QStringLiteral("56"));
        // Row 305 (6 + 299) holds the last line, in the last person group.
        EXPECT_EQ(w->SG1->cell(col::Person, 305), QStringLiteral("高橋"));
        EXPECT_EQ(w->SG1->cell(col::Amount, 1), sum("skin"));
        // The cursor lands on the first line below the six fixed rows.
        EXPECT_EQ(w->SG1->Row(), 6);
    }
}

TEST_F(Syuukei2FillTest, ThePerPersonListOfTheLoadedRangeReadsNothingAgain) {
    auto w = opened(40);
    click(w->URI_BTN);
    ASSERT_TRUE(waitForFill(*w));
    // A line saved meanwhile is not in the lines already read; a new range reads again.
    line(1, 6, 1001, day(2024, 4, 2), "追加", "", "1", "個", "1", "1", "100000", "1", "");
    click(w->TAN_BTN);
    EXPECT_FALSE(w->filling());
    // The per-person list is built from the lines already read, so the new line is not counted.
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("92430"));
    // Changing the end date and setting it back still counts as a new range.
    w->DTP2->setDate(QDate(2024, 4, 29));
    w->DTP2->setDate(QDate(2024, 4, 30));
    click(w->URI_BTN);
    ASSERT_TRUE(waitForFill(*w));
    click(w->TAN_BTN);
    // The new line's 100000 joins the earlier 92430.
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("192430"));
}

TEST_F(Syuukei2FillTest, ActionsDuringTheFill) {
    {
        // Closing stops the fill and lets the lists go.
        auto w = opened(40);
        click(w->URI_BTN);
        ASSERT_TRUE(w->filling());
        click(w->SpeedButton4);
        EXPECT_FALSE(w->filling());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(mainShown, 1);
        // Only heads, totals and one empty row remain after closing.
        EXPECT_EQ(w->SG1->RowCount(), 3);
        // Further events bring no more lines in after closing.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        EXPECT_EQ(w->SG1->cell(col::Item, 2), QString());
    }
    {
        // The last row and a sort wait for the whole list.
        auto w = opened(40);
        click(w->URI_BTN);
        ASSERT_TRUE(w->filling());
        // Jumping to the last row first finishes the fill.
        click(w->SpeedButton5);
        EXPECT_FALSE(w->filling());
        EXPECT_EQ(w->SG1->Row(), w->SG1->RowCount() - 1);
        EXPECT_EQ(w->SG1->cell(col::No, 301), QStringLiteral("300"));
        EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("92430"));
        click(w->TAN_BTN);
        click(w->URI_BTN);
        ASSERT_TRUE(w->filling());
        // A sort by customer code finishes the fill before sorting; codes run from 1000 to 1006
        // (1000 + n % 7).
        w->sortClick(SortKind::Code);
        EXPECT_FALSE(w->filling());
        EXPECT_EQ(w->SG1->cell(col::Code, 2), QStringLiteral("1000"));
        EXPECT_EQ(w->SG1->cell(col::Code, 301), QStringLiteral("1006"));
    }
    {
        // A date changed during the fill: the list goes on for the range it was asked for, and
        // its item totals are not offered.
        auto w = opened(40);
        click(w->URI_BTN);
        ASSERT_TRUE(w->filling());
        // The end date is changed while lines are still being read.
        w->DTP2->setDate(QDate(2024, 4, 10));
        ASSERT_TRUE(waitForFill(*w));
        EXPECT_EQ(w->lastLoad().lines, 300);
        EXPECT_FALSE(w->HIN_BTN->isVisible());
    }
    {
        // Another list during the fill replaces it.
        auto w = opened(40);
        click(w->URI_BTN);
        ASSERT_TRUE(w->filling());
        // Loading another list during the fill replaces it.
        click(w->TAN_BTN);
        ASSERT_TRUE(waitForFill(*w));
        EXPECT_EQ(w->SG1->FixedRows(), 6);
        EXPECT_EQ(w->lastLoad().lines, 300);
        EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("92430"));
    }
}

TEST_F(Syuukei2FillTest, PrintingDuringTheFillPrintsTheWholeList) {
    printtest::FakePrinterScope fake;
    int pages = -1;
    auto previous = preview::setModalRunner([&](TPREV&) {
        const PreviewSender* s = preview::sender(preview::SYUUKEI2);
        pages = s ? s->PP1->PageCount() : -2;
    });
    auto w = opened(40);
    click(w->URI_BTN);
    ASSERT_TRUE(w->filling());
    // Previewing during the fill finishes the fill first, so the preview shows the complete list.
    click(w->SpeedButton15);
    EXPECT_FALSE(w->filling());
    EXPECT_EQ(w->SG1->cell(col::Amount, 1), QStringLiteral("92430"));
    // The pages are those of the same list previewed once it was complete.
    const int duringFill = pages;
    ASSERT_GT(duringFill, 1);
    pages = -1;
    click(w->SpeedButton15);
    preview::setModalRunner(previous);
    // The second preview, of the complete list, has as many pages as the one opened during the
    // fill.
    EXPECT_EQ(pages, duringFill);
}

}  // namespace
