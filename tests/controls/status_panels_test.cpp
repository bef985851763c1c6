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

    struct Case {
        int windowWidth;
        QList<int> want;  // -1: narrower than its width, not narrower than the others that gave way
    } const cases[] = {
        {800, {30, 150, 250, 50}},
        {300, {30, -1, -1, 50}},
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
    }
    // The two that gave way end equally wide: the wider gave more; the bar is used up.
    EXPECT_EQ(panels[1]->width(), panels[2]->width());
    EXPECT_GE(panels[1]->width(), 70);
}
