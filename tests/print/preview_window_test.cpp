// The preview window: what it shows when it opens, paging by buttons, keys, mouse and wheel,
// zoom, the placing of the picture, print and export through the sender of the tag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <type_traits>

#include "preview_support.h"
#include "print/page_view_widget.h"
#include "controls/status_panels.h"
#include "print/preview.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace previewtest;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Keeps a copy of a variable and writes it back when the scope ends. The tests wrap TPREV's
// replaceable static hooks in it, so a hook set by one test is restored even when an ASSERT ends
// that test early.
template <class T>
struct Keep {
    // The copy is taken here, before the test assigns anything, so the destructor undoes every
    // later change. T must be copyable and assignable.
    explicit Keep(T& r) : ref(r), saved(r) {}
    ~Keep() { ref = saved; }
    T& ref;
    T saved;
};

// Members are built in declaration order and destroyed in reverse. The fake printer is therefore
// installed before root's TPrintPreview exists and removed only after root has unregistered
// itself.
class PreviewWindow : public ::testing::Test {
protected:
    // Runs after all members exist, so root's three pages are recorded for the fake A4 printer.
    // Tests on ROOT expect the counter "n / 3".
    void SetUp() override { recordDoc(root.PP1, 3); }

    // A preview opened for the sender named by the hand-off file content (nothing: no file).
    std::unique_ptr<TPREV> open(const QByteArray& handOff = "[]=ROOT\r\n") {
        // An empty hand-off writes nothing. The window then finds no PREV_SENDER.ixi only if none
        // is left from before, which is why SenderByTag removes the file before each case.
        if (!handOff.isEmpty()) writeFile(t.file("PREV_SENDER.ixi"), handOff);
        auto w = std::make_unique<TPREV>(t.slashed());
        w->show();
        // The first-show work runs from the event loop. Before this call the window still has
        // FIRST_SHOW set and an empty picture, as CreationSetsPageAndZoomOfTheSender checks.
        QApplication::processEvents();
        return w;
    }
    // The event lands at local (5, 5) with a vertical angle delta only. 120 is one notch, and a
    // positive delta is away from the user. sendEvent delivers it synchronously, so its effect is
    // visible as soon as the call returns.
    static void wheel(QWidget* target, int delta) {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
    // Uses the button slots rather than clicks. The target must be one of the steps between 0.25
    // and 2.0 shown in ZoomStepsAndLimits. For example, going from 0.75 to 2.0 takes five calls of
    // SpeedButton1Click.
    static void zoomTo(TPREV& w, FakeSender& s, double zoom) {
        while (s.PREV_ZOOM < zoom) w.SpeedButton1Click();
        while (s.PREV_ZOOM > zoom) w.SpeedButton2Click();
        QApplication::processEvents();
    }
    // Checks that four things agree: the sender's 1-based PREV_PAGE, the "page / count" counter,
    // the third status panel, and the page actually drawn. The drawn page is checked by finding
    // the text recordDoc wrote on it, so a stale picture with a correct counter still fails.
    void expectPage(TPREV& w, FakeSender& s, int page, int count) {
        EXPECT_EQ(s.PREV_PAGE, page);
        const QString counter = QStringLiteral("%1 / %2").arg(page).arg(count);
        EXPECT_EQ(w.PDIS->text(), counter);
        EXPECT_EQ(w.statusPanels[2]->text(), QStringLiteral("ページ = ") + counter);
        // An ASSERT inside a void helper ends only this helper, not the test. It guards findText
        // from running on an empty picture.
        ASSERT_FALSE(w.Image2->isEmpty());
        EXPECT_NE(w.Image2->picture().page().findText(pageText(page)), nullptr);
    }

    // Declared first so the fake printer outlives every other member, including the windows'
    // sender.
    FakePrinterInstalled printer;
    TempFolder t;
    ScriptedDialogs dialogs;
    // Registers itself under preview::ROOT with PREV_PAGE 9 and PREV_ZOOM 5.0. These values act as
    // markers: a window that took this sender overwrites them.
    FakeSender root{preview::ROOT};
};

}  // namespace

// Constructs the window without showing it. The constructor alone reads the hand-off, resets the
// sender from 9 and 5.0 to page 1 and zoom 0.75, and creates the MetaFile folder.
TEST_F(PreviewWindow, CreationSetsPageAndZoomOfTheSender) {
    writeFile(t.file("PREV_SENDER.ixi"), "[]=ROOT\r\n");
    TPREV w(t.slashed());
    EXPECT_TRUE(w.FIRST_SHOW);
    EXPECT_EQ(root.PREV_PAGE, 1);
    EXPECT_EQ(root.PREV_ZOOM, 0.75);
    // The export tests later list the files written into this folder.
    EXPECT_TRUE(QFileInfo(t.file("MetaFile")).isDir());
    EXPECT_TRUE(w.statusPanels[2]->text().isEmpty());
    // Nothing is shown before the window is.
    EXPECT_TRUE(w.Image2->isEmpty());
    // The window is reachable through preview::PREV() from construction on, not only once it is
    // shown.
    EXPECT_EQ(preview::PREV(), &w);
    // Only a window manager maximises: the window asks for the work area itself as well.
    EXPECT_EQ(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

// After the first show the sender's first page is drawn as a screen view at 0.75.
TEST_F(PreviewWindow, OpensOnPageOneAtThreeQuarters) {
    auto w = open();
    EXPECT_FALSE(w->FIRST_SHOW);
    EXPECT_EQ(root.PREV_ZOOM, 0.75);
    expectPage(*w, root, 1, 3);
    // GetPage is 0-based while PREV_PAGE is 1-based, so page 1 is GetPage(0).
    EXPECT_EQ(w->Image2->size(), MAKE_PAGE_VIEW(root.PP1.GetPage(0), 0.75).size());
    EXPECT_EQ(w->Image2->picture().kind(), PageView::Kind::Screen);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("印刷プレビュー"));
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(preview::PREV(), w.get());
    // Destroying the window clears the registration, so preview::PREV() returns null again.
    w.reset();
    EXPECT_EQ(preview::PREV(), nullptr);
}

TEST_F(PreviewWindow, Controls) {
    auto w = open();
    struct Button {
        const char* name;
        QString caption, hint;
    } const buttons[] = {
        {"SpeedButton4", "閉じる", "プレビューを終了します。"},
        {"SpeedButton6", "印刷", "表示している見積書を印刷します。"},
        {"SpeedButton7", "先頭", "先頭ページを表示します。"},
        {"SpeedButton8", "前頁", "前のページを表示します。（マウス左クリック）"},
        {"SpeedButton9", "次頁", "次のページを表示します。（マウス右クリック）"},
        {"SpeedButton10", "最後", "最終ページを表示します。"},
        {"SpeedButton3", "WMF", ""},
        {"SpeedButton5", "JPEG", ""},
        {"SpeedButton11", "添付", ""},
        {"SpeedButton1", "拡大", ""},
        {"SpeedButton2", "縮小", ""},
        {"SpeedButton25", "WebSite", ""},
    };
    // The buttons are compared by position, so the table order must be the toolbar order, which is
    // not the numeric order of the names.
    const QList<QToolButton*> tb = w->toolButtons();
    ASSERT_EQ(tb.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tb[i]->objectName(), QString::fromLatin1(buttons[i].name));
        EXPECT_EQ(tb[i]->text(), buttons[i].caption);
        EXPECT_EQ(tb[i]->toolTip(), buttons[i].hint);
        EXPECT_EQ(tb[i]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_TRUE(tb[i]->autoRaise());
        EXPECT_EQ(tb[i]->parentWidget(), w->ToolBar1);
    }
    // The page display.
    EXPECT_TRUE(w->PDIS->isReadOnly());
    EXPECT_EQ(w->PDIS->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(w->PDIS->font().pixelSize(), 48);
    EXPECT_EQ(w->PDIS->palette().color(QPalette::Text), QColor(0, 0, 128));
    // The picture.
    EXPECT_EQ(w->Image2->toolTip(), QStringLiteral("左クリック←前頁　｜　右クリック→次頁"));
    EXPECT_EQ(w->Image2->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(w->ScrollBox1->widget(), w->Image2);
    // The status bar: eight panels, all but the last centred; today's date in the second.
    const int widths[] = {30, 150, 170, 170, 250, 170, 170, 50};
    ASSERT_EQ(w->statusPanels.size(), 8);
    for (int i = 0; i < 8; ++i) {
        // The test screen is narrower than the panels together: there they give way.
        auto* panel = dynamic_cast<StatusPanel*>(w->statusPanels[i]);
        ASSERT_NE(panel, nullptr) << i;
        EXPECT_EQ(panel->panelWidth(), widths[i]) << i;
        EXPECT_LE(panel->width(), widths[i]) << i;
        // Panels 0 to 6 are centred; only the eighth, index 7, is not.
        EXPECT_EQ(bool(w->statusPanels[i]->alignment() & Qt::AlignHCenter), i < 7) << i;
    }
    const QDate today = QDate::currentDate();
    // The date is built the way the window is expected to build it: yyyy/MM/dd, then the system
    // locale's long day name in parentheses.
    EXPECT_EQ(w->statusPanels[1]->text(), today.toString("yyyy/MM/dd") + " (" +
                                              QLocale::system().dayName(today.dayOfWeek(), QLocale::LongFormat) + ")");
}

// Starts on page 1 of 3. Each step gives the page expected after it. Paging stops at both ends, so
// Prev on page 1 and Next on page 3 change nothing. On the picture, a left click goes back, a
// right click goes forward and a middle click does nothing.
TEST_F(PreviewWindow, PagingByButtonsKeysAndMouse) {
    auto w = open();
    enum Act { First, Prev, Next, Last, KeyPgUp, KeyPgDn, Left, Right, Middle };
    struct Step {
        Act act;
        int page;
    } const steps[] = {
        {Prev, 1},  {First, 1},   {Next, 2},    {Next, 3},    {Next, 3},  {Last, 3},  {First, 1},
        {Last, 3},  {KeyPgUp, 2}, {KeyPgUp, 1}, {KeyPgUp, 1}, {KeyPgDn, 2}, {Right, 3}, {Right, 3},
        {Left, 2},  {Middle, 2},  {Left, 1},    {Left, 1},    {KeyPgDn, 2}, {KeyPgDn, 3}, {KeyPgDn, 3},
    };
    // i is incremented inside SCOPED_TRACE, so in the switch it is the step index plus one. Its
    // parity picks the key's target. For example, the first KeyPgUp is index 8, so i is 9 (odd)
    // and the key goes to the window; index 9 gives i 10 and the key goes to the viewport.
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        switch (s.act) {
        case First: QTest::mouseClick(w->SpeedButton7, Qt::LeftButton); break;
        case Prev: QTest::mouseClick(w->SpeedButton8, Qt::LeftButton); break;
        case Next: QTest::mouseClick(w->SpeedButton9, Qt::LeftButton); break;
        case Last: QTest::mouseClick(w->SpeedButton10, Qt::LeftButton); break;
        // Every key passes the window first, whichever control it is sent to.
        case KeyPgUp: QTest::keyClick(i % 2 ? static_cast<QWidget*>(w.get()) : w->ScrollBox1->viewport(), Qt::Key_PageUp); break;
        case KeyPgDn: QTest::keyClick(i % 2 ? static_cast<QWidget*>(w->PDIS) : w->Image2, Qt::Key_PageDown); break;
        // (10, 10) is inside the picture at any zoom used here.
        case Left: QTest::mouseClick(w->Image2, Qt::LeftButton, {}, QPoint(10, 10)); break;
        case Right: QTest::mouseClick(w->Image2, Qt::RightButton, {}, QPoint(10, 10)); break;
        case Middle: QTest::mouseClick(w->Image2, Qt::MiddleButton, {}, QPoint(10, 10)); break;
        }
        expectPage(*w, root, s.page, 3);
    }
    // A click beside the picture, on the window itself, pages as well.
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(1, w->height() - 1));
    // The last table step left page 3, so this left click on the window goes back one page, to 2.
    expectPage(*w, root, 2, 3);
}

// At zoom 2.0 the page is taller than the viewport, so the vertical bar has range to move. Only a
// command that actually changes the page resets the bar to 0; the zoom stays as it was.
TEST_F(PreviewWindow, PagingScrollsBackToTheTop) {
    auto w = open();
    zoomTo(*w, root, 2.0);
    QScrollBar* v = w->ScrollBox1->verticalScrollBar();
    ASSERT_GT(v->maximum(), 300);
    v->setValue(300);
    w->SpeedButton9Click();
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(root.PREV_ZOOM, 2.0);
    // A command that does nothing leaves the position.
    w->SpeedButton10Click();
    // Last has already moved to page 3 and reset the bar. The position is set again so the
    // following no-op Next can be seen to leave it.
    v->setValue(300);
    w->SpeedButton9Click();
    EXPECT_EQ(v->value(), 300);
    EXPECT_EQ(root.PREV_PAGE, 3);
    // First goes from page 3 to 1, a real change, so the position resets.
    w->SpeedButton7Click();
    EXPECT_EQ(v->value(), 0);
}

// One Down or Up key press, or one wheel notch, moves 55 pixels. Wheel -120 scrolls down like
// Down. Both stop at 0 at the top.
TEST_F(PreviewWindow, ScrollingByKeysAndWheel) {
    auto w = open();
    zoomTo(*w, root, 2.0);
    QScrollBar* v = w->ScrollBox1->verticalScrollBar();
    ASSERT_GT(v->maximum(), 200);
    struct Step {
        int key;    // 0: wheel
        int delta;  // wheel: > 0 away from the user
        int want;
    } const steps[] = {
        {Qt::Key_Down, 0, 55}, {Qt::Key_Down, 0, 110}, {Qt::Key_Up, 0, 55}, {Qt::Key_Up, 0, 0},
        {Qt::Key_Up, 0, 0},    {0, -120, 55},          {0, -120, 110},      {0, 120, 55},
        {0, 120, 0},           {0, 120, 0},
    };
    for (const Step& s : steps) {
        // A zero key marks a wheel step, sent to the picture; any other value is cast to Qt::Key
        // and sent to the scroll box.
        if (s.key)
            QTest::keyClick(w->ScrollBox1, Qt::Key(s.key));
        else
            wheel(w->Image2, s.delta);
        EXPECT_EQ(v->value(), s.want) << s.key << " " << s.delta;
    }
    // The scroll box keeps the position within its range.
    v->setValue(v->maximum());
    // The key goes to the window rather than the scroll box here, and the position still stays at
    // the maximum.
    QTest::keyClick(w.get(), Qt::Key_Down);
    EXPECT_EQ(v->value(), v->maximum());
    wheel(w->ScrollBox1->viewport(), -120);
    EXPECT_EQ(v->value(), v->maximum());
    // Scrolling never pages.
    EXPECT_EQ(root.PREV_PAGE, 1);
}

// Zoom moves in steps of 0.25 between 0.25 and 2.0. Clicks beyond either end leave it unchanged:
// from 0.75, seven clicks up give 1.0 to 2.0 and then 2.0 twice.
TEST_F(PreviewWindow, ZoomStepsAndLimits) {
    auto w = open();
    // Page 2 is shown, so GetPage(1) is the page the sizes are taken from.
    w->SpeedButton9Click();  // page 2
    const double up[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.0, 2.0};
    for (double z : up) {
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(root.PREV_ZOOM, z);
        EXPECT_EQ(w->Image2->size(), MAKE_PAGE_VIEW(root.PP1.GetPage(1), z).size());
        EXPECT_EQ(w->Image2->picture().zoom(), z);
    }
    // At 2.0 the picture is the physical page plus 150 printer pixels each way: 2976 + 150 = 3126
    // by 4209 + 150 = 4359. These are converted from 360 dpi to the screen's dpi per axis, doubled
    // and rounded half to even.
    EXPECT_EQ(w->Image2->size(), QSize(roundHalfEven(printerPixelsAt(kA4PhysW + 150, kDpi, screenDpiX()) * 2.0),
                                       roundHalfEven(printerPixelsAt(kA4PhysH + 150, kDpi, screenDpiY()) * 2.0)));
    const double down[] = {1.75, 1.5, 1.25, 1.0, 0.75, 0.5, 0.25, 0.25, 0.25};
    for (double z : down) {
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(root.PREV_ZOOM, z);
        EXPECT_EQ(w->Image2->size(), MAKE_PAGE_VIEW(root.PP1.GetPage(1), z).size());
    }
    // Zoom keeps the page and the counter.
    expectPage(*w, root, 2, 3);
}

// A smaller picture is centred with integer halving of the free space. A larger one sits at (0,
// 0), and the horizontal bar's range is exactly its overflow.
TEST_F(PreviewWindow, PictureCentredWhenSmallerAtTheEdgeWhenLarger) {
    auto w = open();
    zoomTo(*w, root, 0.25);
    QWidget* vp = w->ScrollBox1->viewport();
    ASSERT_LT(w->Image2->width(), vp->width());
    ASSERT_LT(w->Image2->height(), vp->height());
    EXPECT_EQ(w->Image2->x(), (vp->width() - w->Image2->width()) / 2);
    EXPECT_EQ(w->Image2->y(), (vp->height() - w->Image2->height()) / 2);
    zoomTo(*w, root, 2.0);
    ASSERT_GT(w->Image2->width(), vp->width());
    EXPECT_EQ(w->Image2->x(), 0);
    EXPECT_EQ(w->Image2->y(), 0);
    EXPECT_EQ(w->ScrollBox1->horizontalScrollBar()->maximum(), w->Image2->width() - vp->width());
}

// SEQ is registered with nothing recorded. The counter still reads page 1 of 0, and every paging
// command, buttons or right click, leaves page 1 and no picture.
TEST_F(PreviewWindow, EmptyStore) {
    FakeSender seq(preview::SEQ);
    auto w = open("[]=SEQ\r\n");
    EXPECT_EQ(w->PDIS->text(), QStringLiteral("1 / 0"));
    EXPECT_EQ(w->statusPanels[2]->text(), QStringLiteral("ページ = 1 / 0"));
    EXPECT_TRUE(w->Image2->isEmpty());
    // An empty store gives a 0 by 0 picture, not a blank page.
    EXPECT_EQ(w->Image2->size(), QSize(0, 0));
    w->SpeedButton9Click();
    w->SpeedButton10Click();
    w->SpeedButton8Click();
    QTest::mouseClick(w->Image2, Qt::RightButton);
    EXPECT_EQ(seq.PREV_PAGE, 1);
    EXPECT_TRUE(w->Image2->isEmpty());
    // The main window's pages are not touched.
    EXPECT_EQ(root.PREV_PAGE, 9);
}

// Each handler works on the sender the hand-off file names; anything unknown is the main window.
TEST_F(PreviewWindow, SenderByTag) {
    // Five more senders are registered for this test only; each unregisters when it goes out of
    // scope.
    FakeSender seq(preview::SEQ), moto(preview::MOTO), nyukin(preview::NYUKIN), syuukei2(preview::SYUUKEI2),
        syuukei(preview::SYUUKEI);
    FakeSender* all[] = {&root, &seq, &moto, &nyukin, &syuukei2, &syuukei};
    // Index 0 is root, already given 3 pages by SetUp. The others get i + 3 pages, so each sender
    // has a different count and the counter shows whose document is open.
    for (int i = 1; i < 6; ++i) recordDoc(all[i]->PP1, i + 3);  // 4 .. 8 pages; ROOT has 3
    // Among these cases only an exact upper-case "[]=TAG" line picks its sender. Lower case, a
    // trailing space, an empty value, an unknown tag or another key all fall back to ROOT.
    struct Case {
        QByteArray file;  // empty: no file
        FakeSender* want;
    } const cases[] = {
        {"", &root},
        {"[]=ROOT\r\n", &root},
        {"[]=SEQ\r\n", &seq},
        {"[]=MOTO\r\n", &moto},
        {"[]=NYUKIN\r\n", &nyukin},
        {"[]=SYUUKEI2\r\n", &syuukei2},
        {"[]=SYUUKEI\r\n", &syuukei},
        {"[]=seq\r\n", &root},
        {"[]=SEQ \r\n", &root},
        {"[]=\r\n", &root},
        {"[]=FOO\r\n", &root},
        {"[x]=SEQ\r\n", &root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Done so that the empty case really finds no file, since open() writes nothing for it.
        QFile::remove(t.file("PREV_SENDER.ixi"));
        // Resets every sender to the markers, so each case can tell which sender the window wrote
        // to.
        for (FakeSender* s : all) {
            s->PREV_PAGE = 9;
            s->PREV_ZOOM = 5.0;
            s->prints = 0;
        }
        auto w = open(c.file);
        // Every sender except the chosen one must still hold the markers.
        for (FakeSender* s : all) {
            if (s == c.want) continue;
            EXPECT_EQ(s->PREV_PAGE, 9) << s->tag.toStdString();
            EXPECT_EQ(s->PREV_ZOOM, 5.0);
        }
        EXPECT_EQ(c.want->PREV_ZOOM, 0.75);
        expectPage(*w, *c.want, 1, c.want->PP1.PageCount());
        // Last goes to the chosen sender's page count, for example 4 for SEQ and 8 for SYUUKEI.
        w->SpeedButton10Click();
        EXPECT_EQ(c.want->PREV_PAGE, c.want->PP1.PageCount());
        // The print button calls only the chosen sender's routine, once.
        QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);  // 印刷
        for (FakeSender* s : all) EXPECT_EQ(s->prints, s == c.want ? 1 : 0) << s->tag.toStdString();
        // The window stays open after printing.
        EXPECT_TRUE(w->isVisible());
    }
}

// A tag whose window does not exist (left by a program that ended during a preview).
TEST_F(PreviewWindow, SenderThatDoesNotExist) {
    // Only ROOT is registered here, so the window has no sender at all. Unlike an unknown tag,
    // this does not fall back to ROOT: root keeps 9 and 5.0, and no command touches anything.
    auto w = open("[]=MOTO\r\n");
    EXPECT_EQ(root.PREV_PAGE, 9);
    EXPECT_TRUE(w->Image2->isEmpty());
    EXPECT_TRUE(w->PDIS->text().isEmpty());
    w->SpeedButton9Click();
    w->SpeedButton1Click();
    w->SpeedButton6Click();
    w->SpeedButton3Click();  // no sender: no question either
    EXPECT_EQ(root.PREV_PAGE, 9);
    EXPECT_EQ(root.PREV_ZOOM, 5.0);
    EXPECT_EQ(root.prints, 0);
    EXPECT_TRUE(w->Image2->isEmpty());
}

// Choosing another printer while printing from the preview does not change the pages shown.
TEST_F(PreviewWindow, PrinterChangedInsideThePreview) {
    // The print routine switches the fake printer to another paper size. Paging away and back must
    // still draw page 1 at the same size and with the same pixels, and the picture must still
    // report the A4 metrics.
    auto w = open();
    const QSize before = w->Image2->size();
    const QImage image = w->Image2->rendered();
    root.onPrint = [this] {
        printer->SetPaperSizeIndex(1);  // A5
        printer->ApplySettings();
    };
    w->SpeedButton6Click();
    EXPECT_EQ(root.prints, 1);
    TPrinterMetrics now;
    GetPrinterMetrics(now);
    // Guards that the paper change took effect; otherwise the checks below would prove nothing.
    ASSERT_NE(now.PhysicalHeight, kA4PhysH);
    // Next then Prev makes the window draw page 1 again after the printer change.
    w->SpeedButton9Click();
    w->SpeedButton8Click();
    EXPECT_EQ(w->Image2->size(), before);
    EXPECT_EQ(w->Image2->rendered(), image);
    EXPECT_EQ(w->Image2->picture().metrics().PhysicalHeight, kA4PhysH);
}

// A PrinterError thrown by the sender's print routine becomes a message showing its text, with
// caller tag PREV. The window stays open, and the override cursor the test set is gone after the
// click.
TEST_F(PreviewWindow, PrintFailureIsReportedAndTheWindowStays) {
    auto w = open();
    root.onPrint = [] { throw PrinterError(QStringLiteral("印刷を開始できませんでした。")); };
    dialogs.expect(QStringLiteral("印刷を開始できませんでした。"));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    w->SpeedButton6Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].callerTag, QStringLiteral("PREV"));
}

// With the first scripted answer nothing is asked or written. With the second, one name is asked,
// starting from an empty proposal, and every page of the document is written as X-n.WMF with n
// counting from 1, not only the page shown.
TEST_F(PreviewWindow, ExportMetafiles) {
    Keep<std::function<bool(QWidget*, QString&)>> keep(TPREV::inputExportName);
    QStringList proposals;
    QStringList answers{QStringLiteral("X")};
    // The hook records each proposed name and hands out the queued answers in order. Once the
    // queue is empty it returns false, which the window treats as cancelling.
    TPREV::inputExportName = [&](QWidget*, QString& name) {
        proposals << name;
        if (answers.isEmpty()) return false;
        name = answers.takeFirst();
        return true;
    };
    auto w = open();
    w->SpeedButton9Click();  // page 2 shown
    // No: nothing asked further, nothing written.
    dialogs.expect(QStringLiteral("メール用のメタファイルを出力します。"), 7);
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    EXPECT_TRUE(proposals.isEmpty());
    EXPECT_TRUE(QDir(t.file("MetaFile")).entryList(QDir::Files).isEmpty());

    dialogs.expect(QStringLiteral("メール用のメタファイルを出力します。"), 6);
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(proposals, QStringList{QString()});
    EXPECT_EQ(QDir(t.file("MetaFile")).entryList(QDir::Files, QDir::Name),
              (QStringList{"X-1.WMF", "X-2.WMF", "X-3.WMF"}));
    // The window goes on showing the page its counter names.
    expectPage(*w, root, 2, 3);
    EXPECT_EQ(w->Image2->picture().kind(), PageView::Kind::Screen);
    // Every dialog of this test, the question included, carries caller tag PREV.
    for (const auto& r : dialogs.shown()) EXPECT_EQ(r.callerTag, QStringLiteral("PREV"));
}

// The first name is refused because '.' is in the listed characters, and the same name is proposed
// again for correction. "見積" is then accepted and three JPEG files are written.
TEST_F(PreviewWindow, ExportJpegAfterARefusedName) {
    Keep<std::function<bool(QWidget*, QString&)>> keep(TPREV::inputExportName);
    QStringList proposals;
    QStringList answers{QStringLiteral("見積.1"), QStringLiteral("見積")};
    TPREV::inputExportName = [&](QWidget*, QString& name) {
        proposals << name;
        if (answers.isEmpty()) return false;
        name = answers.takeFirst();
        return true;
    };
    auto w = open();
    dialogs.expect(QStringLiteral("メール用のＪＰＧファイルを出力します。"), 6)
        .expect(QStringLiteral("登録ファイル名に使用できない文字が含まれています。\r\n\r\n\\ / : . ; * ? \" < > |"));
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    // Asked again with the refused name to correct.
    EXPECT_EQ(proposals, (QStringList{QString(), QStringLiteral("見積.1")}));
    EXPECT_EQ(QDir(t.file("MetaFile")).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("見積-1.jpg"), QStringLiteral("見積-2.jpg"), QStringLiteral("見積-3.jpg")}));
    QImage img;
    ASSERT_TRUE(img.load(t.file("MetaFile/見積-3.jpg")));
    // The JPEG has the size of the file rendering of the third page, which is not the screen view.
    EXPECT_EQ(img.size(), MAKE_PAGE_FILE(root.PP1.GetPage(2)).size());
    expectPage(*w, root, 1, 3);
    for (const auto& r : dialogs.shown()) EXPECT_EQ(r.callerTag, QStringLiteral("PREV"));

    // Cancel at the name: nothing more is written; the last name is proposed.
    answers.clear();
    proposals.clear();
    dialogs.expect(QStringLiteral("メール用のＪＰＧファイルを出力します。"), 6);
    w->SpeedButton5Click();
    EXPECT_EQ(proposals, QStringList{QStringLiteral("見積")});
    EXPECT_EQ(QDir(t.file("MetaFile")).entryList(QDir::Files).size(), 3);
}

// With root's envelope flag set, neither export asks a question, asks for a name or writes a file.
TEST_F(PreviewWindow, NoExportDuringAnEnvelopePreview) {
    Keep<std::function<bool(QWidget*, QString&)>> keep(TPREV::inputExportName);
    int inputs = 0;
    TPREV::inputExportName = [&](QWidget*, QString&) {
        ++inputs;
        return false;
    };
    root.FUUTOU_PREV = true;
    auto w = open();
    w->SpeedButton3Click();
    w->SpeedButton5Click();
    // Also when another window sent the preview: the flag is the main window's.
    FakeSender seq(preview::SEQ);
    recordDoc(seq.PP1, 1);
    // The second window overwrites the hand-off while the first window is still alive. seq's own
    // FUUTOU_PREV stays false, yet exports are still blocked.
    auto w2 = open("[]=SEQ\r\n");
    w2->SpeedButton3Click();
    w2->SpeedButton5Click();
    EXPECT_EQ(inputs, 0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(QDir(t.file("MetaFile")).entryList(QDir::Files).isEmpty());
}

TEST_F(PreviewWindow, ExportIntoAFolderThatCannotBeWritten) {
    Keep<std::function<bool(QWidget*, QString&)>> keep(TPREV::inputExportName);
    TPREV::inputExportName = [](QWidget*, QString& name) {
        name = QStringLiteral("X");
        return true;
    };
    auto w = open();
    // The folder is replaced by a plain file after the window was created, so writing fails at the
    // first page, X-1.WMF. The notice shows that path with native separators, and the window keeps
    // page 1.
    ASSERT_TRUE(QDir(t.file("MetaFile")).removeRecursively());
    writeFile(t.file("MetaFile"), "not a folder");
    dialogs.expect(QStringLiteral("メール用のメタファイルを出力します。"), 6)
        .expect(QStringLiteral("ファイルを書き込めませんでした。\r\n\r\n") +
                QDir::toNativeSeparators(QDir(t.file("MetaFile")).filePath("X-1.WMF")));
    w->SpeedButton3Click();
    expectPage(*w, root, 1, 3);
}

// The first scripted answer opens nothing; the second opens TPREV::webSite exactly once, through
// the replaced hook, so no browser starts.
TEST_F(PreviewWindow, WebSiteAfterAQuestion) {
    Keep<std::function<bool(const QUrl&)>> keep(TPREV::openUrl);
    QList<QUrl> opened;
    TPREV::openUrl = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    auto w = open();
    dialogs.expect(QStringLiteral("ホームページを開きます。"), 7).expect(QStringLiteral("ホームページを開きます。"), 6);
    w->SpeedButton25Click();
    EXPECT_TRUE(opened.isEmpty());
    w->SpeedButton25Click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(TPREV::webSite)});
}

// The chooser starts in MetaFile, and an empty list from it means cancel, so no mail is composed.
// A chosen list is passed to composeMail unchanged. When composeMail returns false, a notice names
// the export folder and that folder is opened as a file URL.
TEST_F(PreviewWindow, AttachExportedFiles) {
    Keep<std::function<QStringList(QWidget*, const QString&)>> keepChoose(TPREV::chooseAttachments);
    Keep<std::function<bool(const QStringList&)>> keepMail(TPREV::composeMail);
    Keep<std::function<bool(const QUrl&)>> keepUrl(TPREV::openUrl);
    QString startFolder;
    QStringList chosen;
    TPREV::chooseAttachments = [&](QWidget*, const QString& folder) {
        startFolder = folder;
        return chosen;
    };
    QList<QStringList> mails;
    bool mailWorks = true;
    TPREV::composeMail = [&](const QStringList& f) {
        mails << f;
        return mailWorks;
    };
    QList<QUrl> opened;
    TPREV::openUrl = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    auto w = open();
    // Cancelled choice: nothing.
    w->SpeedButton11Click();
    // Absolute paths are compared so that slash and separator forms do not matter.
    EXPECT_EQ(QDir(startFolder).absolutePath(), QDir(t.file("MetaFile")).absolutePath());
    EXPECT_TRUE(mails.isEmpty());
    // These files were never written; the chooser hook hands the list over as it is.
    chosen = QStringList{t.file("MetaFile/X-1.WMF"), t.file("MetaFile/X-2.WMF")};
    w->SpeedButton11Click();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0], chosen);
    // No mail program: the user is told where the files are and the folder opens.
    mailWorks = false;
    dialogs.expect(QStringLiteral("メールソフトを起動できませんでした。\r\n\r\n出力したファイルは次のフォルダにあります。\r\n") +
                   QDir::toNativeSeparators(pageexport::ExportFolder(t.slashed())));
    w->SpeedButton11Click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(pageexport::ExportFolder(t.slashed()))});
}

// Display does nothing when no preview window is open. Display2 still works with just a sender: it
// writes all three pages as Y-n.WMF into MetaFile and returns true.
TEST_F(PreviewWindow, DisplayWithoutAnOpenPreviewDoesNothing) {
    ASSERT_EQ(preview::PREV(), nullptr);
    preview::Display(root.PP1, 1, 0.75);
    // The last two fields, the print routine and the envelope flag, are left empty.
    PreviewSender s{&root.PP1, &root.PREV_PAGE, &root.PREV_ZOOM, {}, {}};
    root.PREV_PAGE = 1;
    EXPECT_TRUE(preview::Display2(s, QStringLiteral("Y"), t.slashed()));
    EXPECT_EQ(QDir(t.file("MetaFile")).entryList(QDir::Files).size(), 3);
}

TEST_F(PreviewWindow, ExportBuildingBlocksCheckTheNameThemselves) {
    // The page-view family is what every sender's copy calls: a name that FNAME_CHECK refuses
    // gets its notice there too, and nothing is written, least of all outside the export folder.
    auto w = open();
    // Each name is tried for WMF through Display2 and for JPEG through Display3. Each call must
    // return false and show exactly one notice, tagged PREV, in a fresh ScriptedDialogs scope.
    PreviewSender s{&root.PP1, &root.PREV_PAGE, &root.PREV_ZOOM, {}, {}};
    const QString notice = QStringLiteral("登録ファイル名に使用できない文字が含まれています。\r\n\r\n\\ / : . ; * ? \" < > |");
    const QString names[] = {QStringLiteral("../Y"), QStringLiteral("a/b"), QString(), QStringLiteral("a\tb")};
    for (const QString& name : names) {
        for (bool jpeg : {false, true}) {
            ScriptedDialogs d;
            d.expect(notice);
            EXPECT_FALSE(jpeg ? preview::Display3(s, name, t.slashed()) : preview::Display2(s, name, t.slashed()))
                << name.toStdString();
            ASSERT_EQ(d.shown().size(), 1);
            EXPECT_EQ(d.shown()[0].callerTag, QStringLiteral("PREV"));
        }
    }
    // Nothing may appear in MetaFile, nor in the temporary folder itself, which is where "../Y"
    // would point.
    EXPECT_TRUE(QDir(t.file("MetaFile")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(t.path()).entryList({QStringLiteral("*.WMF"), QStringLiteral("*.jpg")}, QDir::Files).isEmpty());
    expectPage(*w, root, 1, 3);
}

TEST(PreviewWebSite, IsAConstantOfTheProgram) {
    static_assert(std::is_const_v<decltype(TPREV::webSite)>, "the website address cannot be changed at run time");
    // Besides being constant, the address must parse as a valid URL with the https scheme.
    EXPECT_TRUE(QUrl(TPREV::webSite).isValid());
    EXPECT_EQ(QUrl(TPREV::webSite).scheme(), QStringLiteral("https"));
}
