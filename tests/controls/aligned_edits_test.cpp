/*
 * Tests the aligned edit boxes. Each subclass sets its horizontal alignment and keeps the text as
 * typed. Key hooks can drop a key or character by clearing it. exited fires only when focus moves
 * to another widget in the same window. The IME mode switches the input-method attribute on and
 * off.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "controls/aligned_edits.h"

namespace {

TEST(AlignedEdits, AlignmentOnly) {
    TLeftEdit l;
    TCenterEdit c;
    TRightEdit r;
    EXPECT_TRUE(l.alignment() & Qt::AlignLeft);
    EXPECT_TRUE(c.alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(r.alignment() & Qt::AlignRight);
    r.setText(QStringLiteral("1,000"));
    EXPECT_EQ(r.text(), QStringLiteral("1,000"));
}

TEST(AlignedEdits, KeyHooksMayConsume) {
    TLeftEdit e;
    e.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_B) key = 0;
    };
    QTest::keyClicks(&e, "abc");
    // OnKeyDown zeroes Qt::Key_B, so typing "abc" leaves "ac".
    EXPECT_EQ(e.text(), QStringLiteral("ac"));
    e.OnKeyPress = [](QChar& ch) {
        if (ch == QLatin1Char('x')) ch = QChar();
    };
    QTest::keyClicks(&e, "xy");
    EXPECT_EQ(e.text(), QStringLiteral("acy"));
    // After typing, SelStart is the caret at the end: 3 for "acy". After selectAll it is the start
    // of the selection, 0.
    EXPECT_EQ(e.SelStart(), 3);
    e.selectAll();
    EXPECT_EQ(e.SelStart(), 0);
}

TEST(AlignedEdits, ExitOnlyWhenTheFocusMovesWithinTheWindow) {
    QWidget win;
    auto* lay = new QVBoxLayout(&win);
    auto* a = new TLeftEdit(&win);
    auto* b = new TCenterEdit(&win);
    lay->addWidget(a);
    lay->addWidget(b);
    win.show();
    win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
    a->setFocus();
    QApplication::processEvents();
    QSignalSpy exited(a, &TAlignedEdit::exited);
    // A FocusOut with ActiveWindowFocusReason stands for the whole window losing activation, which
    // must not emit exited.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(a, &away);
    EXPECT_EQ(exited.count(), 0);
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(exited.count(), 1);
}

TEST(AlignedEdits, InputMethodCanBeSwitchedOff) {
    TLeftEdit e;
    e.setImeMode(ImeMode::imDisable);
    EXPECT_FALSE(e.testAttribute(Qt::WA_InputMethodEnabled));
    e.setImeMode(ImeMode::imOpen);
    EXPECT_TRUE(e.testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace
