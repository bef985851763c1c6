// Windows are placed by their frame and kept wholly on the work area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/windows.h"

namespace {

class WorkArea : public ::testing::Test {
protected:
    void SetUp() override { windows::keepWindowsOnWorkArea(true); }
    void TearDown() override { windows::keepWindowsOnWorkArea(false); }
};

// Where the client area lies inside the frame, as the platform draws it.
QPoint clientOffset() {
    QWidget probe;
    probe.resize(100, 100);
    probe.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&probe));
    return probe.geometry().topLeft() - probe.frameGeometry().topLeft();
}

}  // namespace

TEST_F(WorkArea, PlacingByFramePutsTheFrameCornerAtThePoint) {
    QWidget w;
    windows::placeByFrame(&w, QPoint(30, 40), QSize(200, 100));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint in = clientOffset();
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(30, 40));
    EXPECT_EQ(w.geometry(), QRect(QPoint(30, 40) + in, QSize(200, 100)));
    EXPECT_EQ(w.pos(), QPoint(30, 40));
}

TEST_F(WorkArea, ShownWindowsAreMovedAndShrunkOntoTheWorkArea) {
    const QPoint in = clientOffset();
    QWidget probe;
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
    const QSize frame = probe.frameGeometry().size() - probe.size();  // both margins together
    const QRect area = windows::workAreaOf(&probe);
    probe.hide();

    struct Case {
        const char* what;
        QPoint framePos;
        QSize client;
        QPoint wantFramePos;
        QSize wantClient;
    };
    const Case cases[] = {
        {"inside stays", {10, 20}, {200, 100}, {10, 20}, {200, 100}},
        {"above and left of the area", {-40, -25}, {200, 100}, area.topLeft(), {200, 100}},
        {"past the right and bottom edges",
         {area.right() - 50, area.bottom() - 30},
         {200, 100},
         {area.left() + area.width() - 200 - frame.width(), area.top() + area.height() - 100 - frame.height()},
         {200, 100}},
        {"taller than the area",
         {15, 5},
         {200, area.height() + 40},
         {15, area.top()},
         {200, area.height() - frame.height()}},
        {"wider than the area",
         {5, 15},
         {area.width() + 10, 100},
         {area.left(), 15},
         {area.width() - frame.width(), 100}},
    };
    for (const Case& c : cases) {
        QWidget w;
        windows::placeByFrame(&w, c.framePos, c.client);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(w.frameGeometry().topLeft(), c.wantFramePos) << c.what;
        EXPECT_EQ(w.size(), c.wantClient) << c.what;
        EXPECT_EQ(w.geometry().topLeft(), c.wantFramePos + in) << c.what;
        EXPECT_TRUE(area.contains(w.frameGeometry())) << c.what;
    }
}

TEST_F(WorkArea, AShownWindowThatGrowsIsKeptOnTheArea) {
    QWidget w;
    windows::placeByFrame(&w, QPoint(50, 60), QSize(300, 200));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const QRect area = windows::workAreaOf(&w);
    const QSize frame = w.frameGeometry().size() - w.size();
    w.resize(300, area.height() * 2);
    EXPECT_EQ(w.height(), area.height() - frame.height());
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(50, area.top()));
    // Growing past the right edge moves it back.
    w.resize(area.width() - 20, w.height());
    EXPECT_EQ(w.frameGeometry(), QRect(area.left() + 20 - frame.width(), area.top(), area.width() - 20 + frame.width(), area.height()));
}

// A window whose controls together ask for more than the work area holds: its least size is
// lowered to the work area, so that it can be fitted; maximised as well, where the window
// manager gives a window no less than its least size.
TEST_F(WorkArea, ALeastSizeLargerThanTheAreaIsLoweredToIt) {
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* wide = new QWidget(&w);
        const QRect area = windows::workAreaOf(&w);
        wide->setMinimumSize(area.width() + 150, area.height() + 80);
        layout->addWidget(wide);
        // A narrow panel below keeps its own least size.
        auto* panel = new QWidget(&w);
        panel->setMinimumSize(30, 20);
        layout->addWidget(panel);
        windows::placeByFrame(&w, QPoint(10, 10), QSize(300, 200));
        if (maximised) w.showMaximized();
        else w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        const QSize frame = w.frameGeometry().size() - w.size();
        EXPECT_EQ(w.minimumSize(), area.size() - frame);
        EXPECT_TRUE(area.contains(w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        if (!maximised) EXPECT_EQ(w.frameGeometry(), area);
    }
    // A window that asks for less keeps its least size.
    QWidget small;
    auto* layout = new QVBoxLayout(&small);
    auto* inner = new QWidget(&small);
    inner->setMinimumSize(120, 90);
    layout->addWidget(inner);
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    EXPECT_EQ(small.minimumSize(), layout->totalMinimumSize());
}

TEST(WorkAreaOff, WithoutTheKeeperAWindowStaysWhereItWasPut) {
    QWidget w;
    windows::placeByFrame(&w, QPoint(-40, -25), QSize(200, 100));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(-40, -25));
}
