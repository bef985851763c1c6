#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "controls/date_picker.h"

namespace {

// A date box in a shown, active window, clicked through the window at `x` pixels into its text.
struct Picker {
    QWidget win;
    QDateEdit* box;
    QLineEdit* other;
    Picker() {
        auto* lay = new QVBoxLayout(&win);
        other = new QLineEdit;
        box = new QDateEdit(QDate(2024, 4, 30));
        box->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        box->setCalendarPopup(true);
        SelectPartOnClick(box);
        lay->addWidget(other);
        lay->addWidget(box);
        win.resize(200, 80);
        win.show();
        win.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&win));
        other->setFocus();
    }
    // The point `text`'s width plus a few pixels into the box's text: inside the next part.
    QPoint after(const QString& text) const {
        return box->mapTo(&win, QPoint(QFontMetrics(box->font()).horizontalAdvance(text) + 7, box->height() / 2));
    }
};

}  // namespace

// A click into a part of the date selects that part, so the digits typed next replace it.
TEST(SelectPartOnClick, DigitsAfterAClickReplaceThePartClicked) {
    struct Case {
        const char* before;  // the text left of the click
        const char* typed;
        QDate result;
    } cases[] = {
        {"2", "2025", QDate(2025, 4, 30)},
        {"2024/", "3", QDate(2024, 3, 30)},
        {"2024/04/", "5", QDate(2024, 4, 5)},
        {"2024/04/", "15", QDate(2024, 4, 15)},
    };
    for (const Case& c : cases) {
        Picker p;
        QTest::mouseClick(p.win.windowHandle(), Qt::LeftButton, Qt::NoModifier, p.after(QString::fromLatin1(c.before)));
        ASSERT_TRUE(p.box->hasFocus()) << c.before;
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(p.box->date(), c.result) << c.before << " " << c.typed;
    }
}

// A part the user selected by dragging stays as dragged; a read-only box selects nothing.
TEST(SelectPartOnClick, DraggedSelectionAndReadOnlyBoxLeftAlone) {
    Picker p;
    QLineEdit* line = p.box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QPoint from = p.after(QString()), to = p.after(QStringLiteral("2024/04/3"));
    QTest::mousePress(p.win.windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(p.win.windowHandle(), to);
    QTest::mouseRelease(p.win.windowHandle(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_GT(line->selectedText().size(), 4);

    p.other->setFocus();
    line->deselect();
    p.box->setReadOnly(true);
    QTest::mouseClick(p.win.windowHandle(), Qt::LeftButton, Qt::NoModifier, p.after(QStringLiteral("2024/")));
    EXPECT_EQ(line->selectedText(), QString());
}
