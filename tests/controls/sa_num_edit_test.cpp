#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "controls/grid_painters.h"
#include "controls/sa_num_edit.h"
#include "painted_ink.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A box in a shown, active window beside a second control, so that focus can move.
struct Window {
    QWidget win;
    TSaNumEdit* box;
    QLineEdit* other;
    Window() {
        auto* lay = new QVBoxLayout(&win);
        box = new TSaNumEdit(&win);
        other = new QLineEdit(&win);
        lay->addWidget(box);
        lay->addWidget(other);
        win.resize(300, 120);
        win.show();
        win.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&win));
        box->setFocus();
        QApplication::processEvents();
    }
};

TEST(TSaNumEdit, Defaults) {
    TSaNumEdit box;
    EXPECT_EQ(box.Alignment(), TSaNumEdit::taRightJustify);
    EXPECT_EQ(box.VertAlignment(), TSaNumEdit::vaCenter);
    EXPECT_TRUE(box.AutoSelect());
    EXPECT_TRUE(box.AutoSize());
    EXPECT_EQ(box.BorderStyle(), TSaNumEdit::bsSingle);
    EXPECT_EQ(box.TopMargin(), 2);
    EXPECT_EQ(box.LeftMargin(), 2);
    EXPECT_TRUE(box.Comma());
    EXPECT_EQ(box.DecimalLength(), 3);
    EXPECT_EQ(box.IntegerLength(), 9);
    EXPECT_FALSE(box.DecimalFixed());
    EXPECT_FALSE(box.IntegerFixed());
    EXPECT_TRUE(box.ErrorBeep());
    EXPECT_TRUE(box.HideSelection());
    EXPECT_FALSE(box.ImageCopy());
    EXPECT_TRUE(box.Minus());
    EXPECT_EQ(box.Options(), TSaNumEdit::eoArrowUp | TSaNumEdit::eoArrowDown);
    EXPECT_FALSE(box.ReadOnly());
    EXPECT_EQ(box.Text(), QString());
    EXPECT_FALSE(box.UndoAvailable());
    EXPECT_FALSE(box.Selected());
    EXPECT_EQ(box.width(), 121);
    EXPECT_EQ(box.cursor().shape(), Qt::IBeamCursor);
    // AutoSize: client height = text height + both margins.
    EXPECT_EQ(box.ClientRect().height(), box.TextHeight() + 4);
}

TEST(TSaNumEdit, DigitLimits) {
    TSaNumEdit box;
    box.setDecimalLength(2);
    QSignalSpy refused(&box, &TSaNumEdit::refused);
    QTest::keyClicks(&box, "1234567890");
    EXPECT_EQ(box.Text(), u("123456789"));
    EXPECT_EQ(refused.count(), 1);  // the tenth digit beeps

    box.setText(QString());
    refused.clear();
    QTest::keyClicks(&box, "1.2345");
    EXPECT_EQ(box.Text(), u("1.23"));
    EXPECT_EQ(refused.count(), 2);

    box.setText(QString());
    QTest::keyClicks(&box, ".5");
    EXPECT_EQ(box.Text(), u("0.5"));

    box.setText(QString());
    QTest::keyClicks(&box, "1..");
    EXPECT_EQ(box.Text(), u("1."));  // the second point is refused
    EXPECT_EQ(box.Image(), u("1."));

    box.setErrorBeep(false);
    refused.clear();
    box.setText(u("123456789"));
    QTest::keyClicks(&box, "9");
    EXPECT_EQ(refused.count(), 0);

    TSaNumEdit whole;
    whole.setDecimalLength(0);
    QTest::keyClicks(&whole, "12.5");
    EXPECT_EQ(whole.Text(), u("125"));  // the point is refused
}

TEST(TSaNumEdit, LeadingZerosAndMinusToggle) {
    TSaNumEdit box;
    QTest::keyClicks(&box, "07");
    EXPECT_EQ(box.Text(), u("7"));
    box.setText(QString());
    QTest::keyClicks(&box, "00");
    EXPECT_EQ(box.Text(), u("0"));

    box.setText(QString());
    QTest::keyClicks(&box, "--");
    EXPECT_EQ(box.Text(), QString());
    QTest::keyClicks(&box, "5-");
    EXPECT_EQ(box.Text(), u("-5"));  // the minus key puts the sign in front
    QTest::keyClicks(&box, "-");
    EXPECT_EQ(box.Text(), u("5"));

    TSaNumEdit noMinus;
    noMinus.setMinus(false);
    QSignalSpy refused(&noMinus, &TSaNumEdit::refused);
    QTest::keyClicks(&noMinus, "-3");
    EXPECT_EQ(noMinus.Text(), u("3"));
    EXPECT_EQ(refused.count(), 1);
}

TEST(TSaNumEdit, TextSetByProgramIsNormalised) {
    TSaNumEdit box;
    QSignalSpy changed(&box, &TSaNumEdit::changed);
    box.setText(u("１，２３４．５"));
    EXPECT_EQ(box.Text(), u("1234.5"));
    EXPECT_EQ(box.Image(), u("1,234.5"));
    box.setText(u("12a3"));
    EXPECT_EQ(box.Text(), u("12"));
    box.setText(u("1234567890"));
    EXPECT_EQ(box.Text(), QString());  // too many integer digits: emptied, not shortened
    box.setText(u("-007.50"));
    EXPECT_EQ(box.Text(), u("-7.50"));
    box.setText(u("."));
    EXPECT_EQ(box.Text(), u("0."));
    box.setText(u("1.23456"));
    EXPECT_EQ(box.Text(), u("1.234"));
    box.setText(u("1-2"));
    EXPECT_EQ(box.Text(), u("1"));
    box.setText(u("１２あ３"));  // another double-byte character ends the number
    EXPECT_EQ(box.Text(), u("12"));
    box.setText(u("ｱ12"));  // a single-byte character that is no part of a number
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(box.UndoAvailable());
}

TEST(TSaNumEdit, LimitChangesRenormalise) {
    TSaNumEdit box;
    QSignalSpy changed(&box, &TSaNumEdit::changed);
    box.setText(u("1.234"));
    box.setDecimalLength(2);
    EXPECT_EQ(box.Text(), u("1.23"));
    box.setText(u("12345"));
    box.setIntegerLength(4);
    EXPECT_EQ(box.Text(), QString());
    box.setIntegerLength(-1);  // ignored
    EXPECT_EQ(box.IntegerLength(), 4);
    box.setText(u("-12"));
    box.setMinus(false);
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(changed.count(), 0);
}

TEST(TSaNumEdit, BackspaceAndDelete) {
    TSaNumEdit box;
    QSignalSpy changed(&box, &TSaNumEdit::changed);
    box.setText(u("12.5"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), u("12"));  // the point goes with the 5
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.Text(), u("1"));
    EXPECT_EQ(changed.count(), 2);

    // With a selection the value is emptied, and that is a change like any other.
    box.setText(u("345"));
    box.SelectAll();
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(box.UndoAvailable());
    EXPECT_EQ(box.UndoValue(), u("345"));
    box.setText(u("67"));
    box.SelectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(changed.count(), 4);

    // Shift+Backspace is not Backspace.
    box.setText(u("9"));
    QTest::keyClick(&box, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(box.Text(), u("9"));
}

TEST(TSaNumEdit, MarksShowOnlyWithAValue) {
    TSaNumEdit box;
    box.setLeftMark(u("\\"));
    EXPECT_EQ(box.Image(), QString());
    box.setText(u("500"));
    EXPECT_EQ(box.Image(), u("\\500"));
    box.setRightMark(u("円"));
    EXPECT_EQ(box.Image(), u("\\500円"));
    box.setText(u("1234567"));
    EXPECT_EQ(box.Image(), u("\\1,234,567円"));
    box.setComma(false);
    EXPECT_EQ(box.Image(), u("\\1234567円"));
    EXPECT_EQ(box.Text(), u("1234567"));  // reading gives the raw value, never the image
}

TEST(TSaNumEdit, FixedZeros) {
    TSaNumEdit box;
    box.setDecimalLength(2);
    box.setDecimalFixed(true);
    EXPECT_EQ(box.Image(), u("0.00"));
    box.setText(u("5"));
    EXPECT_EQ(box.Image(), u("5.00"));
    box.setText(u("1234.5"));
    EXPECT_EQ(box.Image(), u("1,234.50"));
    box.setDecimalFixed(false);
    box.setIntegerFixed(true);
    box.setText(QString());
    EXPECT_EQ(box.Image(), u("0"));
    box.setText(u("-"));
    EXPECT_EQ(box.Image(), u("-0"));
}

TEST(TSaNumEdit, UndoSwaps) {
    TSaNumEdit box;
    QSignalSpy changed(&box, &TSaNumEdit::changed);
    box.setText(u("12"));
    QTest::keyClicks(&box, "5");
    EXPECT_EQ(box.Text(), u("125"));
    box.MenuClick(0);
    EXPECT_EQ(box.Text(), u("12"));
    EXPECT_TRUE(box.Selected());  // undo selects all
    box.MenuClick(0);
    EXPECT_EQ(box.Text(), u("125"));
    EXPECT_EQ(changed.count(), 3);

    // Typing over a selection: the undo brings back the replaced value.
    box.SelectAll();
    QTest::keyClicks(&box, "7");
    EXPECT_EQ(box.Text(), u("7"));
    box.MenuClick(0);
    EXPECT_EQ(box.Text(), u("125"));
}

TEST(TSaNumEdit, EditMenuCaptionsAndStates) {
    TSaNumEdit box;
    const QList<QAction*> acts = box.EditMenu()->actions();
    ASSERT_EQ(acts.size(), 8);
    const char* captions[] = {"元に戻す(&U)", nullptr, "切り取り(&T)", "コピー(&C)", "貼り付け(&P)",
                              "削除(&D)", nullptr, "すべて選択(&A)"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(acts[i]->data().toInt(), i);
        if (captions[i])
            EXPECT_EQ(acts[i]->text(), u(captions[i]));
        else
            EXPECT_TRUE(acts[i]->isSeparator()) << i;
    }
    auto enabled = [&](int tag) { return acts[tag]->isEnabled(); };

    QGuiApplication::clipboard()->clear();
    box.UpdateMenu();
    EXPECT_FALSE(enabled(0));
    EXPECT_FALSE(enabled(2));
    EXPECT_FALSE(enabled(3));
    EXPECT_FALSE(enabled(4));
    EXPECT_FALSE(enabled(5));
    EXPECT_FALSE(enabled(7));  // no value to select

    box.setText(u("42"));
    QGuiApplication::clipboard()->setText(u("7"));
    box.UpdateMenu();
    EXPECT_TRUE(enabled(4));
    EXPECT_TRUE(enabled(7));
    EXPECT_FALSE(enabled(3));

    box.SelectAll();
    box.UpdateMenu();
    EXPECT_TRUE(enabled(2));
    EXPECT_TRUE(enabled(3));
    EXPECT_TRUE(enabled(5));
    EXPECT_FALSE(enabled(7));

    box.setReadOnly(true);
    box.UpdateMenu();
    EXPECT_FALSE(enabled(2));
    EXPECT_TRUE(enabled(3));
    EXPECT_FALSE(enabled(4));
    EXPECT_FALSE(enabled(5));

    // 削除 empties the value and reports a change.
    box.setReadOnly(false);
    QSignalSpy changed(&box, &TSaNumEdit::changed);
    box.MenuClick(5);
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(changed.count(), 1);
    box.UpdateMenu();
    EXPECT_TRUE(enabled(0));

    // A menu of the caller's replaces the own menu.
    QMenu mine;
    box.setPopupMenu(&mine);
    EXPECT_EQ(box.PopupMenu(), &mine);
}

TEST(TSaNumEdit, ClipboardRules) {
    TSaNumEdit box;
    QSignalSpy changed(&box, &TSaNumEdit::changed);
    QClipboard* cb = QGuiApplication::clipboard();

    // Full-width digits pasted are folded; separators dropped; appended without a selection.
    box.setText(u("1"));
    cb->setText(u("２，３４５"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), u("12345"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.UndoValue(), u("1"));

    // With a selection the clipboard text replaces the value; it stops at the first non-number.
    box.SelectAll();
    cb->setText(u("987abc"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), u("987"));
    EXPECT_FALSE(box.Selected());

    // Copy gives the raw value, or the image with ImageCopy.
    box.setLeftMark(u("\\"));
    box.setText(u("1234"));
    cb->clear();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);  // nothing selected: nothing copied
    EXPECT_EQ(cb->text(), QString());
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(box.Selected());
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cb->text(), u("1234"));
    box.setImageCopy(true);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cb->text(), u("\\1,234"));

    // Cut: copy, empty, report.
    changed.clear();
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(changed.count(), 1);

    // Read-only: no paste, cut or delete; characters swallowed without a beep.
    box.setReadOnly(true);
    box.setText(u("5"));
    QSignalSpy refused(&box, &TSaNumEdit::refused);
    cb->setText(u("6"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(&box, "7a");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), u("5"));
    EXPECT_EQ(refused.count(), 0);
}

TEST(TSaNumEdit, KeysAndSelection) {
    TSaNumEdit box;
    box.setText(u("12"));
    QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(box.Selected());
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_FALSE(box.Selected());
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(box.Selected());
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_FALSE(box.Selected());

    // Letters and Enter (without EnterFocusMove) are refused; Ctrl keys are not.
    QSignalSpy refused(&box, &TSaNumEdit::refused);
    QTest::keyClick(&box, Qt::Key_Q);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(refused.count(), 2);
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(refused.count(), 2);

    // The key hook runs first and may consume a key.
    int seen = 0;
    box.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        ++seen;
        if (key == Qt::Key_5) key = 0;
    };
    box.setText(QString());
    QTest::keyClicks(&box, "456");
    EXPECT_EQ(box.Text(), u("46"));
    EXPECT_EQ(seen, 3);
}

TEST(TSaNumEdit, InputMethodDigitsArriveHalfWidth) {
    TSaNumEdit box;
    QInputMethodEvent e;
    e.setCommitString(u("５．－"));
    QApplication::sendEvent(&box, &e);
    EXPECT_EQ(box.Text(), u("-5."));
}

TEST(TSaNumEdit, EnterAndLeave) {
    Window w;
    ASSERT_TRUE(w.box->hasFocus());
    QSignalSpy changed(w.box, &TSaNumEdit::changed);
    QTest::keyClicks(w.box, "-");
    EXPECT_EQ(w.box->Text(), u("-"));
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.box->Text(), QString());  // a lone minus does not survive leaving
    EXPECT_EQ(changed.count(), 1);        // only the typed minus was reported

    w.box->setOptions(w.box->Options() | TSaNumEdit::eoMinusOnly);
    w.box->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(w.box, "-");
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.box->Text(), u("-"));

    // AutoSelect on entering; HideSelection on leaving.
    w.box->setText(u("77"));
    w.box->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w.box->Selected());
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.box->Selected());

    // Enter moves the focus with EnterFocusMove.
    w.box->setEnterFocusMove(true);
    w.box->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w.other->hasFocus());

    // Down moves the focus with ArrowFocusMove and eoArrowDown.
    w.box->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.box, Qt::Key_Down);
    EXPECT_TRUE(w.box->hasFocus());
    w.box->setArrowFocusMove(true);
    QTest::keyClick(w.box, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(w.other->hasFocus());
}

TEST(TSaNumEdit, MouseSelection) {
    Window w;
    w.box->setText(u("1234"));
    w.box->ClearSelection();
    const QPoint mid = w.box->rect().center();
    QTest::mouseDClick(w.box, Qt::LeftButton, Qt::NoModifier, mid);
    EXPECT_TRUE(w.box->Selected());
    QTest::mousePress(w.box, Qt::LeftButton, Qt::NoModifier, mid);
    EXPECT_FALSE(w.box->Selected());
    QTest::mouseRelease(w.box, Qt::LeftButton, Qt::NoModifier, mid);
}

TEST(TSaNumEdit, LayoutFollowsAlignmentAndMargins) {
    TSaNumEdit box;
    box.resize(150, 30);
    box.setText(u("1234"));
    box.setLeftMark(u("\\"));
    box.setRightMark(u("円"));
    const int W = box.ClientRect().width();
    const int H = box.ClientRect().height();
    const int a = box.TextWidthOf(u("1,234"));
    const int l = box.TextWidthOf(u("\\"));
    const int r = box.TextWidthOf(u("円"));
    const int th = box.TextHeight();

    EXPECT_EQ(box.LeftMarkRect(), QRect(W - r - 2 - a - l - 1, 2 + (H - th - 4) / 2, l, th));
    EXPECT_EQ(box.ValueRect().left(), box.LeftMarkRect().left() + l);
    EXPECT_EQ(box.RightMarkRect().left(), box.ValueRect().left() + a);
    EXPECT_EQ(box.NumberRect(), box.ValueRect());  // without fixed digits the number fills it

    box.setAlignment(TSaNumEdit::taLeftJustify);
    box.setLeftMargin(5);
    EXPECT_EQ(box.LeftMarkRect().left(), 5);
    box.setAlignment(TSaNumEdit::taCenter);
    EXPECT_EQ(box.LeftMarkRect().left(), 5 + (W - 5 - 2) / 2 - (a + l + r) / 2);

    box.setVertAlignment(TSaNumEdit::vaTop);
    EXPECT_EQ(box.LeftMarkRect().top(), 2);
    box.setVertAlignment(TSaNumEdit::vaBottom);
    EXPECT_EQ(box.LeftMarkRect().top(), H - th - 2);

    // The caret stands after the number.
    EXPECT_EQ(box.CaretPos(), QPoint(box.NumberRect().left() + box.TextWidthOf(u("1,234")) - 1, box.NumberRect().top()));

    // An empty box lays out no marks.
    box.setText(QString());
    EXPECT_EQ(box.LeftMarkRect().width(), 0);
    EXPECT_EQ(box.RightMarkRect().width(), 0);

    // IntegerFixed reserves the full integer width: the number stays right-aligned in it.
    box.setAlignment(TSaNumEdit::taRightJustify);
    box.setIntegerLength(4);
    box.setIntegerFixed(true);
    box.setText(u("5"));
    EXPECT_EQ(box.ValueRect().width(), box.TextWidthOf(u("-0,000")));
    EXPECT_EQ(box.NumberRect().right(), box.ValueRect().right());
}

TEST(TSaNumEdit, InputStopsWhenTheImageWouldNotFit) {
    TSaNumEdit box;
    box.resize(40, 20);
    box.setOptions(box.Options() | TSaNumEdit::eoORInputStop);
    QSignalSpy refused(&box, &TSaNumEdit::refused);
    QTest::keyClicks(&box, "123456789");
    EXPECT_LT(box.Text().size(), 9);
    EXPECT_GE(refused.count(), 1);
    EXPECT_LE(box.ImageWidth(box.Text()), box.AvailableWidth());
}

// Where the figure's ink lies inside the box's border.
testsupport::Ink inkOf(TSaNumEdit& box) {
    const QImage shot = box.grab().toImage();
    return testsupport::inkIn(shot, box.ClientRect(), box.Color());
}

// The width the layout gives a figure and its left mark in font `f`: each piece's width and a
// pixel.
int figureWidth(const TSaNumEdit& box, const QFont& f) {
    const QFontMetrics fm(f);
    const QString number = box.Image().mid(box.LeftMark().size());
    return fm.horizontalAdvance(number) + 1 + (box.LeftMark().isEmpty() ? 0 : fm.horizontalAdvance(ScreenText(box.LeftMark())) + 1);
}

// A figure wider than its box is drawn whole at a smaller size, never cut at its start: the
// statement's amount boxes (110 to 120 pixels, a yen mark on the last) with month totals of
// 13 and 14 characters, at the default and a large size: whole, its first ink off the box's
// border. A figure that fits keeps the box's font, and its place, to the pixel.
TEST(TSaNumEdit, AFigureWiderThanTheBoxIsDrawnSmallerAndWhole) {
    struct Case {
        int points, width;
        const char *mark, *value;
        bool fits;
    } const cases[] = {
        {9, 110, "", "1195475342", true},     {9, 110, "", "1195475342000", false},
        {9, 120, "\\", "5254753102", true}, {9, 120, "\\", "5254753102000", false},
        {11, 110, "", "3150228774", false},   {11, 120, "\\", "5254753102", false},
        {11, 110, "", "123456", true},        {21, 110, "", "1195475342", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(c.points) + " points in " + std::to_string(c.width) + " px");
        QWidget win;
        auto* box = new TSaNumEdit(&win);
        box->setIntegerLength(13);
        box->setDecimalLength(4);
        box->setColor(Qt::white);
        QFont f = box->font();
        f.setPointSize(c.points);
        box->setFont(f);
        box->setLeftMark(u(c.mark));
        box->setFixedWidth(c.width);
        box->setText(u(c.value));
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        // A pixel free at its start, the right margin and the caret's pixel at its end.
        const int room = box->ClientRect().width() - box->RightMargin() - 2;
        ASSERT_EQ(figureWidth(*box, box->font()) <= room, c.fits) << "the case's figure " << (c.fits ? "fits" : "is wider than") << " its box";
        const testsupport::Ink ink = inkOf(*box);
        EXPECT_GT(ink.left, box->ClientRect().left()) << "cut at its start";
        EXPECT_LT(ink.right, box->ClientRect().right() - 1);
        EXPECT_LE(figureWidth(*box, box->DrawnFont()), room);
        if (c.fits) {
            EXPECT_EQ(box->DrawnFont(), box->font());
            EXPECT_EQ(box->NumberRect().right(), box->ClientRect().width() - box->RightMargin() - 2);
        } else {
            EXPECT_LT(box->DrawnFont().pointSizeF(), c.points);
            // The largest size that holds it: half a point more does not.
            QFont larger = box->DrawnFont();
            larger.setPointSizeF(larger.pointSizeF() + 0.5);
            EXPECT_GT(figureWidth(*box, larger), room);
        }
        // The box's own size again once the figure fits.
        box->setText(u("7800"));
        EXPECT_EQ(box->DrawnFont(), box->font());
    }
}

// A box being edited shows what is typed whole, the caret after it, and keeps its typing
// rules: the value is what was typed, and a box that stops input at its width still stops
// where the figure no longer fits at the box's own size.
TEST(TSaNumEdit, TypingPastTheBoxWidthShowsTheFigureWhole) {
    Window w;
    w.box->setFixedWidth(90);
    w.box->setIntegerLength(13);
    w.box->setColor(Qt::white);
    QApplication::processEvents();
    QTest::keyClicks(w.box, "1234567890123");
    EXPECT_EQ(w.box->Text(), u("1234567890123"));
    EXPECT_EQ(w.box->Image(), u("1,234,567,890,123"));
    EXPECT_LT(w.box->DrawnFont().pointSizeF(), w.box->font().pointSizeF());
    const QRect client = w.box->ClientRect();
    EXPECT_EQ(w.box->CaretPos().x(), w.box->NumberRect().left() + QFontMetrics(w.box->DrawnFont()).horizontalAdvance(w.box->Image()));
    EXPECT_LT(w.box->CaretPos().x(), client.width());
    w.box->ClearSelection();
    const testsupport::Ink ink = inkOf(*w.box);
    EXPECT_GT(ink.left, client.left());
    // Back to the box's size as digits are taken away.
    for (int i = 0; i < 8; ++i) QTest::keyClick(w.box, Qt::Key_Backspace);
    EXPECT_EQ(w.box->Text(), u("12345"));
    EXPECT_EQ(w.box->DrawnFont(), w.box->font());

    w.box->setText(QString());
    w.box->setOptions(w.box->Options() | TSaNumEdit::eoORInputStop);
    QTest::keyClicks(w.box, "1234567890123");
    EXPECT_LT(w.box->Text().size(), 13);
    EXPECT_LE(w.box->ImageWidth(w.box->Text()), w.box->AvailableWidth());
    EXPECT_EQ(w.box->DrawnFont(), w.box->font());
}

TEST(TSaNumEdit, GetTextBufCopiesWhatFits) {
    TSaNumEdit box;
    box.setText(u("12345"));
    QChar buf[4];
    EXPECT_EQ(box.GetTextBuf(buf, 4), 3);
    EXPECT_EQ(QString(buf, 3), u("123"));
    EXPECT_TRUE(buf[3].isNull());
}

}  // namespace

// In a layout short of room a box of automatic size stays one line of text high (its border,
// margins and the font's height), whatever font it is given; the room is taken from the
// controls that can give it up. A box without automatic size gives way like any control.
TEST(TSaNumEdit, LaidOutALineHighInATightLayout) {
    for (int points : {9, 21}) {
        QWidget win;
        auto* lay = new QVBoxLayout(&win);
        auto* box = new TSaNumEdit;
        auto* plain = new TSaNumEdit;
        plain->setAutoSize(false);
        auto* filler = new QWidget;
        filler->setMinimumHeight(50);
        lay->addWidget(box);
        lay->addWidget(plain);
        lay->addWidget(filler, 1);
        QFont f = box->font();
        f.setPointSize(points);
        box->setFont(f);
        box->setText(QStringLiteral("7800"));
        win.resize(200, 60);
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        QApplication::processEvents();
        const int line = QFontMetrics(f).height() + 2 + 2 + 2 * 2;
        EXPECT_EQ(box->height(), line) << points;
        EXPECT_EQ(box->ClientRect().height(), QFontMetrics(f).height() + 4) << points;
        EXPECT_LT(plain->height(), 20) << points;
        // A later font change reaches the layout as well.
        f.setPointSize(points + 4);
        box->setFont(f);
        QApplication::processEvents();
        EXPECT_EQ(box->height(), QFontMetrics(f).height() + 8) << points;
    }
}
