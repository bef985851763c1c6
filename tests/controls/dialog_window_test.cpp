/*
 * Tests the dialog window TFDLG: how a message is split into lines, its fixed look, its size and
 * layout, and how keys, clicks and Enter answer it. It also checks where the dialog is placed over
 * registered windows and that DIALOG_CALL shows it modally. `question` and `notice` build
 * two-button and one-button requests, and `Registered` puts a temporary window in the windows
 * registry for the length of a test. `whenModal` polls until a modal TFDLG is visible, then acts
 * on it. Most tests call `prepare` and then `show`, because several positions are checked only
 * after `show`.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "controls/dialog_window.h"
#include "platform/windows.h"
#include "scripted_dialogs.h"

namespace {

// The first label is used as the window title. The two button texts carry an accelerator letter,
// and the tests expect the Y and N keys to answer the dialog.
dialogs::Request question(const QString& message, const QString& tag = QString()) {
    return {QStringLiteral("確認"), message, QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)"), 0, tag};
}

// An empty second label gives a one-button request; `ButtonPlacement` expects B2 to be hidden for
// it.
dialogs::Request notice(const QString& message, const QString& tag = QString()) {
    return {QStringLiteral("確認"), message, QStringLiteral("確認"), QString(), 0, tag};
}

// A registered window that disappears with the test.
struct Registered {
    // The widget is registered under `tag` and shown in the constructor; `CentredOverTheCaller`
    // expects a hidden registered window to be passed over when the dialog is placed.
    QWidget w;
    QString tag;
    Registered(const QString& t, const QRect& geometry) : tag(t) {
        w.setGeometry(geometry);
        windows::registerWindow(tag, &w);
        w.show();
    }
    // Unregisters with the same tag and pointer, so later tests do not find a widget that has
    // already been destroyed.
    ~Registered() { windows::unregisterWindow(tag, &w); }
};

// Runs `f` on the modal dialog as soon as it is shown (DIALOG_CALL pumps the event loop
// before it creates the dialog, so a zero timer would fire too early).
void whenModal(std::function<void(TFDLG*)> f) {
    // The timer has no parent. Once it has acted on a visible dialog it deletes itself with
    // deleteLater. Polling every 5 ms catches the dialog even though DIALOG_CALL enters its modal
    // loop only some time after it is called.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        // The active modal widget may be some other widget, or a TFDLG that is not shown yet; in
        // both cases the timer keeps polling.
        if (auto* d = qobject_cast<TFDLG*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            // Stopped before `f` runs, so `f` runs exactly once per `whenModal`, even if it
            // processes events while it sends keys.
            timer->stop();
            timer->deleteLater();
            f(d);
            // Never leave a test waiting on a dialog that did not close: a last resort, far
            // beyond the moment `f` closes it.
            QTimer::singleShot(120000, d, [d] {
                if (!d->isVisible()) return;
                ADD_FAILURE() << "dialog still open";
                d->done(0);
            });
        }
    });
    timer->start();
}

// Takes the taller of a full-width glyph's bounding box and the line spacing. The tests expect the
// message height to be this value times the number of lines.
int lineHeight(const TFDLG& d) {
    const QFontMetrics fm(d.MSG_TXT->font());
    return std::max(fm.boundingRect(QStringLiteral("愛")).height(), fm.lineSpacing());
}

}  // namespace

// A trailing break adds no empty last line ("A\r\n" gives {"A"}), and an empty message gives no
// lines at all.
TEST(DialogWindow, LinesSplitAtCrLf) {
    EXPECT_EQ(TFDLG::splitLines("A\r\n\r\nB"), (QStringList{"A", "", "B"}));
    EXPECT_EQ(TFDLG::splitLines("A\r\n"), (QStringList{"A"}));
    EXPECT_EQ(TFDLG::splitLines("A"), (QStringList{"A"}));
    EXPECT_EQ(TFDLG::splitLines(""), QStringList{});
    EXPECT_EQ(TFDLG::splitLines("A\r\n\r\n"), (QStringList{"A", ""}));
    EXPECT_EQ(TFDLG::splitLines("タイムアウトしました。\r\n\r\n再度、登録してください。"),
              (QStringList{"タイムアウトしました。", "", "再度、登録してください。"}));

    // A CR or an LF alone breaks a line as CR LF does.
    EXPECT_EQ(TFDLG::splitLines("A\r\rB"), (QStringList{"A", "", "B"}));
    EXPECT_EQ(TFDLG::splitLines("A\n\nB"), (QStringList{"A", "", "B"}));
    EXPECT_EQ(TFDLG::splitLines("A\rB\nC\r\nD"), (QStringList{"A", "B", "C", "D"}));
    // LF then CR counts as two breaks, while CR LF counts as one, so "A\n\rB" leaves an empty line
    // in the middle.
    EXPECT_EQ(TFDLG::splitLines("A\n\rB"), (QStringList{"A", "", "B"}));
    EXPECT_EQ(TFDLG::splitLines("A\r"), (QStringList{"A"}));
    EXPECT_EQ(TFDLG::splitLines("\rA"), (QStringList{"", "A"}));

    // `prepare` alone, without `show`, already joins the lines with LF and sizes the message for
    // three lines.
    TFDLG d;
    d.prepare(question("A\r\n\r\nB"));
    EXPECT_EQ(d.lines(), (QStringList{"A", "", "B"}));
    EXPECT_EQ(d.MSG_TXT->text(), "A\n\nB");
    EXPECT_EQ(d.MSG_TXT->height(), 3 * lineHeight(d));
}

// The annual window's question breaks its lines with CR alone: three lines, each shown whole.
TEST(DialogWindow, AQuestionBrokenWithCrAloneShowsEveryLineWhole) {
    const QString first = QStringLiteral("期中ですが年度更新をしますか？");
    TFDLG d;
    d.prepare(question(first + "\r\r" + QStringLiteral("よろしいですか？")));
    d.show();
    EXPECT_EQ(d.lines(), (QStringList{first, "", QStringLiteral("よろしいですか？")}));
    EXPECT_EQ(d.MSG_TXT->text(), first + "\n\n" + QStringLiteral("よろしいですか？"));
    const QFontMetrics fm(d.MSG_TXT->font());
    // The message width is the widest line's advance, but never less than 138.
    EXPECT_EQ(d.MSG_TXT->width(), std::max(138, fm.horizontalAdvance(first)));
    EXPECT_EQ(d.MSG_TXT->height(), 3 * lineHeight(d));
    // The whole message lies inside the white area and the dialog.
    EXPECT_TRUE(d.Panel3->rect().contains(d.MSG_TXT->geometry())) << d.MSG_TXT->geometry().x();
    // The dialog is always 100 pixels wider than its message; 138 + 100 gives the design width of
    // 238.
    EXPECT_EQ(d.width(), d.MSG_TXT->width() + 100);
    d.close();
}

TEST(DialogWindow, LookOfTheForm) {
    TFDLG d;
    d.prepare(question("終了します。"));
    EXPECT_EQ(d.windowTitle(), "確認");
    EXPECT_EQ(d.B1->text(), "はい(Y)");
    EXPECT_EQ(d.B2->text(), "いいえ(N)");
    EXPECT_EQ(d.B1->size(), QSize(80, 28));
    EXPECT_EQ(d.B2->size(), QSize(80, 28));
    EXPECT_EQ(d.B1->font().pixelSize(), 15);
    EXPECT_EQ(d.MSG_TXT->font().pixelSize(), 12);
    EXPECT_TRUE(d.MSG_TXT->font().families().contains("IPAPGothic"));
    EXPECT_EQ(d.MSG_TXT->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(d.B1->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    // Before `show` the message sits at x 64; after `show` the test expects 65.
    EXPECT_EQ(d.MSG_TXT->x(), 64);
    EXPECT_EQ(d.Panel2->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(d.Panel1->palette().color(QPalette::Window), QColor(0xE8, 0xE8, 0xFF));
    EXPECT_EQ(d.Panel3->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(d.DLG_RESULT, 0);

    d.show();
    EXPECT_EQ(d.MSG_TXT->x(), 65);
    EXPECT_EQ(d.Panel2->height(), 12);
    EXPECT_EQ(d.Panel1->height(), 45);
    EXPECT_EQ(d.Panel1->y(), d.height() - 45);
    // The white area fills the space between the 12-pixel top strip and the 45-pixel bottom strip,
    // so its height is the dialog height minus 57.
    EXPECT_EQ(d.Panel3->geometry(), QRect(0, 12, d.width(), d.height() - 57));
    EXPECT_EQ(d.Image1->size(), QSize(40, 40));
    // The 40×40 image is centred vertically in the white area. The message is then centred on the
    // image, so a message taller than 40 starts above the image.
    EXPECT_EQ(d.Image1->y(), (d.Panel3->height() - 40) / 2);
    EXPECT_EQ(d.MSG_TXT->y(), d.Image1->y() + (40 - d.MSG_TXT->height()) / 2);
    d.close();
}

TEST(DialogWindow, SizeFollowsTheMessage) {
    // A short message keeps the design width 238 (message box 138 + 100) and height 108.
    TFDLG small;
    small.prepare(notice("OK"));
    small.show();
    EXPECT_EQ(small.width(), 238);
    EXPECT_EQ(small.height(), 108);
    small.close();

    const QString longLine = QStringLiteral("この伝票は他のユーザーによって変更されています。最新の内容を読み込みますか？");
    QStringList many;
    for (int i = 0; i < 8; ++i) many << QStringLiteral("行%1").arg(i);
    TFDLG big;
    big.prepare(question(longLine + "\r\n" + many.join("\r\n")));
    const QFontMetrics fm(big.MSG_TXT->font());
    const int textWidth = fm.horizontalAdvance(longLine);
    ASSERT_GT(textWidth, 138);
    big.show();
    EXPECT_EQ(big.MSG_TXT->width(), textWidth);
    EXPECT_EQ(big.width(), textWidth + 100);
    EXPECT_EQ(big.MSG_TXT->height(), 9 * lineHeight(big));
    // Message, button and 90 pixels, less the 32 of the original window's frame.
    EXPECT_EQ(big.height(), std::max(108, 9 * lineHeight(big) + 28 + 90 - 32));
    EXPECT_GT(big.height(), 108);
    EXPECT_GE(big.Panel3->height(), big.MSG_TXT->height());
    big.close();
}

TEST(DialogWindow, ButtonPlacement) {
    TFDLG two;
    two.prepare(question("A"));
    two.show();
    // (238 - 2 x 80 - 20) div 2 = 29; the second 20 pixels right of the first.
    EXPECT_EQ(two.B1->x(), 29);
    EXPECT_EQ(two.B2->x(), 29 + 80 + 20);
    EXPECT_TRUE(two.B2->isVisible());
    EXPECT_EQ(two.B1->y(), (45 - 28) / 2);
    two.close();

    TFDLG one;
    one.prepare(notice("A"));
    one.show();
    EXPECT_FALSE(one.B2->isVisible());
    // With one button it is centred alone: (238 − 80) / 2 = 79.
    EXPECT_EQ(one.B1->x(), (238 - 80) / 2);
    EXPECT_EQ(one.B1->text(), "確認");
    one.close();
}

TEST(DialogWindow, KeysAnswerOnRelease) {
    struct Case {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Y, 6}, {Qt::Key_N, 7}, {Qt::Key_Escape, 0}};
    for (const auto& c : cases) {
        TFDLG d;
        d.prepare(question("A"));
        d.show();
        QTest::keyPress(d.B1, c.key);
        EXPECT_TRUE(d.isVisible()) << "pressing does not answer";
        QTest::keyRelease(d.B1, c.key);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.DLG_RESULT, c.result);
    }
    // Other keys do nothing.
    TFDLG d;
    d.prepare(question("A"));
    d.show();
    QTest::keyClick(d.B1, Qt::Key_A);
    QTest::keyClick(d.B1, Qt::Key_Z);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.DLG_RESULT, 0);
    // Closing without an answer leaves the result at its initial 0.
    d.close();
    EXPECT_EQ(d.DLG_RESULT, 0);
}

TEST(DialogWindow, OneButtonStillAnswersN) {
    TFDLG d;
    d.prepare(notice("登録しました。"));
    d.show();
    // N still answers 7 even though the one-button dialog has no visible second button.
    QTest::keyRelease(d.B1, Qt::Key_N);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.DLG_RESULT, 7);
}

TEST(DialogWindow, ButtonsAndEnter) {
    {
        TFDLG d;
        d.prepare(question("A"));
        d.show();
        // A click on B2 gives the same 7 as the N key; a click on B1 gives 6, as Y does.
        QTest::mouseClick(d.B2, Qt::LeftButton);
        EXPECT_EQ(d.DLG_RESULT, 7);
        EXPECT_FALSE(d.isVisible());
    }
    {
        TFDLG d;
        d.prepare(question("A"));
        d.show();
        QTest::mouseClick(d.B1, Qt::LeftButton);
        EXPECT_EQ(d.DLG_RESULT, 6);
    }
    {
        // Enter presses the focused button.
        TFDLG d;
        d.prepare(question("A"));
        d.show();
        d.B2->setFocus();
        QTest::keyClick(d.B2, Qt::Key_Return);
        EXPECT_EQ(d.DLG_RESULT, 7);
        EXPECT_FALSE(d.isVisible());
    }
}

TEST(DialogWindow, CentredOverTheCaller) {
    // Registered with an empty tag; this is the window the tests expect as the fallback for an
    // unknown tag, no tag or a hidden caller.
    Registered main(QString(), QRect(100, 100, 800, 600));
    Registered seq(QStringLiteral("SEQ"), QRect(300, 200, 400, 300));

    // Shows a dialog only long enough to read where it was placed and how big it is, then destroys
    // it.
    auto place = [](const dialogs::Request& r) {
        auto* d = new TFDLG;
        d->prepare(r);
        d->show();
        const QPoint p = d->pos();
        const QSize s = d->size();
        d->close();
        delete d;
        return QRect(p, s);
    };
    // The expected position centres the dialog over the caller's frame geometry. Integer division
    // rounds towards zero, so an odd difference in size is split one pixel short on the left and
    // top.
    auto centred = [](const QRect& over, const QRect& dlg) {
        return QPoint(over.x() + (over.width() - dlg.width()) / 2, over.y() + (over.height() - dlg.height()) / 2);
    };

    QRect r = place(question("A", "SEQ"));
    EXPECT_EQ(r.topLeft(), centred(seq.w.frameGeometry(), r));

    // An unknown tag and no tag: the main window.
    r = place(question("A", "ROOT"));
    EXPECT_EQ(r.topLeft(), centred(main.w.frameGeometry(), r));
    r = place(question("A"));
    EXPECT_EQ(r.topLeft(), centred(main.w.frameGeometry(), r));

    // A hidden caller: the main window.
    seq.w.hide();
    r = place(question("A", "SEQ"));
    EXPECT_EQ(r.topLeft(), centred(main.w.frameGeometry(), r));

    // Nothing visible: the middle of the work area.
    main.w.hide();
    r = place(question("A", "SEQ"));
    // With neither registered window visible, the dialog is centred in the primary screen's
    // available area.
    EXPECT_EQ(r.topLeft(), centred(QGuiApplication::primaryScreen()->availableGeometry(), r));
}

TEST(DialogWindow, DialogCallShowsItModally) {
    // The real window answers DIALOG_CALL for this test only.
    struct Restore {
        // Reinstalls the strict scripted default when the test returns, so no other test gets the
        // real window.
        ~Restore() { testsupport::ScriptedDialogs::installStrictDefault(); }
    } restore;
    // From here DIALOG_CALL shows a real TFDLG rather than a scripted answer.
    installDialogWindow();
    struct Case {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Y, 6}, {Qt::Key_N, 7}, {Qt::Key_Escape, 0}};
    for (const auto& c : cases) {
        QString seenMessage;
        // Registered before DIALOG_CALL blocks; the callback runs inside its modal loop. Capturing
        // by reference is valid because DIALOG_CALL returns only after the dialog has closed.
        whenModal([&](TFDLG* d) {
            seenMessage = d->lines().join('|');
            // Keys go to the focused widget when there is one, otherwise to the dialog itself.
            QTest::keyPress(d->focusWidget() ? d->focusWidget() : d, c.key);
            QTest::keyRelease(d->focusWidget() ? d->focusWidget() : d, c.key);
        });
        EXPECT_EQ(dialogs::DIALOG_CALL("確認", "削除しますか？\r\n\r\n元に戻せません。", "はい(Y)", "いいえ(N)", 0),
                  c.result);
        // The CR LF pairs split the message into three lines with an empty middle line, shown here
        // joined by "|".
        EXPECT_EQ(seenMessage, "削除しますか？||元に戻せません。");
    }
    // The notice helper: one button, which Enter presses.
    whenModal([](TFDLG* d) {
        EXPECT_FALSE(d->B2->isVisible());
        QTest::keyClick(d->B1, Qt::Key_Return);
    });
    // `dialogs::notice` returns 6 when its only button is pressed with Enter.
    EXPECT_EQ(dialogs::notice("登録しました。"), 6);
    // Checks that no modal widget is left open once both calls have returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
