// Status bar panels keep their widths while the window has room and give way, the widest
// first, in a window narrower than all of them together.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "controls/status_panels.h"

TEST(StatusPanels, WidthsWithRoomAndGivingWayWithout) {
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QStatusBar(&w);
    bar->setSizeGripEnabled(false);
    layout->addWidget(bar);
    const QList<int> widths = {30, 150, 250, 50};
    const QList<QLabel*> panels =
        addStatusPanels(bar, widths, {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft});
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(panels[0]->alignment(), Qt::AlignCenter);
    EXPECT_EQ(panels[3]->alignment(), Qt::AlignLeft);
    panels[2]->setText(QStringLiteral("ページ = 12 / 345 とても長い説明の文字列"));
    // The panels ask for no more than a sliver each: the window may be narrower.
    EXPECT_LT(w.minimumSizeHint().width(), 200);

    const int need = static_cast<StatusPanel*>(panels[2])->textNeed();
    ASSERT_GT(need, 200);
    ASSERT_LT(need, 250);

    struct Case {
        int windowWidth;
        QList<int> want;  // -1: narrower than its width, not narrower than the others that gave way
        bool textWhole;   // the long text whole: the empty panels gave their room for it
    } const cases[] = {
        {800, {30, 150, 250, 50}, true},
        {300, {-1, -1, need, -1}, true},
        {200, {30, -1, -1, 50}, false},
    };
    for (const Case& c : cases) {
        w.resize(c.windowWidth, 40);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        int right = 0;
        for (int i = 0; i < 4; ++i) {
            if (c.want[i] >= 0) EXPECT_EQ(panels[i]->width(), c.want[i]) << c.windowWidth << " panel " << i;
            else EXPECT_LT(panels[i]->width(), widths[i]) << c.windowWidth << " panel " << i;
            EXPECT_GE(panels[i]->x(), right) << "panel " << i << " overlaps the one before";
            right = panels[i]->geometry().right() + 1;
        }
        EXPECT_LE(right, bar->width()) << c.windowWidth;
        EXPECT_EQ(panels[2]->width() >= need, c.textWhole) << c.windowWidth;
    }
    // Where the text cannot be whole, the two that gave way end equally wide: the wider gave
    // more; the bar is used up.
    EXPECT_EQ(panels[1]->width(), panels[2]->width());
    EXPECT_GE(panels[1]->width(), 20);
}

// How the bar's width is shared: the widest give way first; a text that its panel cannot hold
// takes the bar's unused width, then what the others have beyond their own texts (the most
// first), where that makes it whole, the smallest shortfall first; else the panels stay as
// the widths gave them.
TEST(StatusPanels, TextsTakeTheRoomOthersHaveToSpare) {
    struct Case {
        const char* what;
        QList<int> widths, needs;
        int room;
        QList<int> want;
    } const cases[] = {
        {"room for all", {30, 150, 170, 170}, {0, 120, 160, 0}, 600, {30, 150, 170, 170}},
        {"a figure takes the unused width", {30, 150, 170, 170}, {0, 120, 200, 0}, 600, {30, 150, 200, 170}},
        {"the empty panel gives", {30, 150, 170, 170}, {0, 120, 200, 0}, 520, {30, 150, 200, 140}},
        {"the one with most to spare first", {30, 150, 170, 170}, {0, 100, 200, 150}, 520, {30, 120, 200, 170}},
        {"spares shared down to a common level", {30, 150, 170, 170}, {0, 90, 230, 110}, 520, {30, 120, 230, 140}},
        {"a text that cannot be whole takes nothing", {30, 150, 170, 170}, {0, 140, 400, 160}, 520, {30, 150, 170, 170}},
        {"the smallest shortfall first", {100, 100, 100}, {130, 180, 0}, 300, {130, 100, 70}},
        {"narrow bar: the widest give way", {30, 150, 170, 170}, {0, 0, 0, 0}, 400, {30, 123, 123, 123}},
    };
    for (const Case& c : cases) {
        const QList<int> least(c.widths.size(), 14);
        EXPECT_EQ(statuspanels::share(c.widths, c.needs, least, c.room), c.want) << c.what;
    }
}
