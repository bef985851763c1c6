// The program as main() runs it: the same application set-up, its own event loop, the real
// message dialog answered by keys, toolbar buttons clicked on the windows. Work windows that
// hide the main window keep the program alive through their dialogs; only the main window's
// own close ends it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <functional>

#include "admin/conversion_window.h"
#include "app/program.h"
#include "app/zepharo.h"
#include "controls/dialog_window.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/windows.h"
#include "receivables/moto_window.h"
#include "receivables/nyukin_window.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "statements/seq_window.h"
#include "program_run.h"
#include "scripted_dialogs.h"
#include "slip/fifty_index_window.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// The quit question exactly as the main window words it. Answers compare it line by line with the
// focused dialog, so one changed character leaves the step waiting until the watchdog ends the
// run.
const QString kQuit = QStringLiteral("終了します。");

// Builds the backup question that follows a confirmed quit. The folder is inserted as given, so
// callers pass the form the program shows (`t.slashed()`), not `t.path()`.
QString backupQuestion(const QString& settingsFolder) {
    return QStringLiteral("バックアップを開始します。\r\n\r\n『 ") + settingsFolder +
           QStringLiteral(" 』 → 『 BACKUP 』 フォルダに保存します。");
}

// A settings folder with an initialised database whose fiscal year began on the 1st of April
// before today, so that no window asks for it.
void prepare(const TempFolder& t) {
    // The first start on an empty folder asks its questions; these two expectations let them pass
    // without checking their wording.
    ScriptedDialogs d;
    d.expectAny().expectAny(6);
    TZEPHARO w(t.path());
    // `ASSERT_*` here leaves only `prepare`, not the test, which is why every caller checks
    // `HasFatalFailure()` right after.
    ASSERT_FALSE(w.END_FLG);
    const QDate today = QDate::currentDate();
    // The most recent 1 April not after today. For example, 10 March 2025 gives month 3 < 4, so 1
    // April 2024; 1 April 2025 gives 1 April 2025.
    const QDate start(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
    // Dates are stored as days counted from 30 December 1899, so 1 April 2024 is stored as 45383.
    // Exactly one updated row means the table holds a single start date.
    ASSERT_EQ(w.gateway().SQL_EXE(QStringLiteral("UPDATE kaisi_date SET date=%1").arg(QDate(1899, 12, 30).daysTo(start))), 1);
}

// Clicks through the top-level window's handle at the point mapped into it, so the click is routed
// as a real one would be, also inside modal dialogs. A null control records a non-fatal failure
// and clicks nothing, so the script stalls and reports rather than crashing. `(-1, -1)` stands for
// the control's centre.
void clickOn(QWidget* control, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1)) {
    if (!control) {
        ADD_FAILURE() << "no such control";
        return;
    }
    QWidget* top = control->window();
    if (at == QPoint(-1, -1)) at = control->rect().center();
    QTest::mouseClick(top->windowHandle(), button, Qt::NoModifier, control->mapTo(top, at));
}

// Only visible buttons count, so a hidden button with the same caption is skipped. Returns null
// when none matches, which `clickOn` reports.
QToolButton* captioned(QWidget* window, const QString& caption) {
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->text() == caption && b->isVisible()) return b;
    return nullptr;
}

// Clicks each action whose text matches exactly. If none matches, nothing is clicked and the next
// step waits until the watchdog fires.
void pickFromMenu(QMenu* menu, const QString& item) {
    for (QAction* a : menu->actions())
        if (a->text() == item) QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
}

// The message dialog on screen with the keyboard focus, or null.
TFDLG* focusedDialog() {
    // Requiring the focus widget to lie in the dialog means a key sent to `focusWidget()` reaches
    // the dialog's control and not the window beneath it.
    auto* d = qobject_cast<TFDLG*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || !QApplication::focusWidget() || QApplication::focusWidget()->window() != d) return nullptr;
    return d;
}

// Steps run from the program's own event loop: each waits until it is ready, is taken off the
// list and acts. An act that opens a modal window returns only when that window closes, so the
// steps after it run inside the window's loop, as a user's next input would.
class Script : public QObject {
public:
    // Steps run strictly in the order queued. Only the first step's `ready` is polled, so a later
    // step can never run early.
    Script& when(const QString& what, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({what, std::move(ready), std::move(act)});
        return *this;
    }
    Script& act(const QString& what, std::function<void()> act) {
        // Waits only until no popup menu is open, so a click is not swallowed by a menu closing.
        return when(what, [] { return QApplication::activePopupWidget() == nullptr; }, std::move(act));
    }
    // The message dialog with exactly this text answered with a key to its focused control.
    Script& answer(const QString& message, Qt::Key key) {
        return when(
            "the dialog " + message,
            [message] {
                TFDLG* d = focusedDialog();
                // Comparing split lines lets an expected text with `\r\n` match the dialog's
                // separate lines.
                return d && d->lines() == TFDLG::splitLines(message);
            },
            [key] { QTest::keyClick(QApplication::focusWidget(), key); });
    }
    // Records whether `holds` is true once no dialog is left open.
    Script& check(const QString& what, std::function<bool()> holds) {
        // Waits until no message dialog is modal. The outcome goes to `held_` or `failed_` and
        // never stops the run; tests inspect those lists afterwards.
        return when(
            what, [] { return !qobject_cast<TFDLG*>(QApplication::activeModalWidget()); },
            [this, what, holds] {
                if (holds()) held_ << what;
                else failed_ << what;
            });
    }

    // Runs the program's event loop until the program ends; the exit code, or -1 when the
    // steps stalled (a stalled step names what it waited for): no step became ready for far
    // longer than any step takes on a busy machine.
    int exec() {
        // The first tick keeps itself going every 10 ms. Timers fire in any event loop of the
        // thread, so polling continues inside the modal loops that acts open.
        tick();
        watchdog_.setSingleShot(true);
        // The watchdog records the first pending step plus what is on screen, then exits the event
        // loop with -1. `exec` therefore returns -1 and `stalled()` tells where it stopped.
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            stalled_ = steps_.isEmpty() ? QStringLiteral("(the end)") : steps_.front().what;
            if (auto* d = qobject_cast<TFDLG*>(QApplication::activeModalWidget()))
                stalled_ += QStringLiteral(" (on screen: ") + d->lines().join('|') + QStringLiteral(")");
            else if (QWidget* a = QApplication::activeWindow())
                stalled_ += QStringLiteral(" (active: ") + QString::fromLatin1(a->metaObject()->className()) + QStringLiteral(")");
            QCoreApplication::exit(-1);
        });
        // Restarted each time a step is taken, so it measures time without progress, not the
        // length of the whole run.
        watchdog_.start(kStallMs);
        return QCoreApplication::exec();
    }
    // Steps never taken. A nonzero count after `exec` means the program ended before the script
    // was done.
    int left() const { return int(steps_.size()); }
    QString stalled() const { return stalled_; }
    QStringList held() const { return held_; }
    QStringList failed() const { return failed_; }

private:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Reschedules before acting, because an act that opens a modal window does not return until it
    // closes. The step is taken off the list before its act, so ticks inside that modal loop move
    // on to the next step instead of repeating it.
    void tick() {
        QTimer::singleShot(10, this, [this] { tick(); });
        if (steps_.isEmpty() || !steps_.front().ready()) return;
        const Step s = steps_.takeFirst();
        // Before `exec` starts the watchdog, and after it has fired once, it is left alone.
        if (watchdog_.isActive()) watchdog_.start(kStallMs);
        s.act();
    }
    // Two minutes without a step becoming ready counts as a stall.
    static constexpr int kStallMs = 120000;
    QList<Step> steps_;
    QStringList held_, failed_;
    QString stalled_;
    QTimer watchdog_;
};

// Gets `ProgramRun`'s set-up as `main()` does it and its restoring tear-down.
class ProgramLife : public ProgramRun {
protected:
    // Presses 終了 on the main window and answers its questions: the program ends.
    static void quitThroughMainWindow(Script& s, TZEPHARO* w, const QString& settingsFolder) {
        // `SpeedButton4` is the main window's 終了. Y confirms the quit and N skips the backup,
        // after which the program's loop ends with code 0.
        s.act("終了 pressed", [w] { clickOn(w->speedButton(QStringLiteral("SpeedButton4"))); })
            .answer(kQuit, Qt::Key_Y)
            .answer(backupQuestion(settingsFolder), Qt::Key_N);
    }
};

}  // namespace

// Each window that stands in for the main window, opened by its toolbar button: one of its
// dialogs passed, the window still open, the main window back when it closes, and the program
// ended only by the main window's 終了.
TEST_F(ProgramLife, WorkWindowsKeepTheProgramThroughTheirDialogs) {
    using WindowOf = std::function<QWidget*(TZEPHARO*)>;
    using Steps = std::function<void(Script&, TZEPHARO*)>;
    // `window` finds the work window, or null before it exists. `passDialog` and `close` only
    // append steps to the script; they click nothing themselves.
    struct Case {
        const char* what;
        const char* toolButton;
        WindowOf window;
        Steps passDialog;
        Steps close;
    };
    // The conversion window is modal, so it is found as the active modal widget rather than
    // through a member of the main window.
    auto conversion = [](TZEPHARO*) -> QWidget* { return qobject_cast<TFSHELL*>(QApplication::activeModalWidget()); };
    const Case cases[] = {
        {"変換: a conversion without files", "SpeedButton3", conversion,
         [](Script& s, TZEPHARO*) {
             // Looked up when the steps are queued, which happens once the conversion window is
             // already active.
             auto* w = qobject_cast<TFSHELL*>(QApplication::activeModalWidget());
             // A right click near the list's corner opens `PopupMenu1`. With no file selected, the
             // conversion refuses with the notice answered below.
             s.act("the file list's menu", [w] { clickOn(w->LV1->viewport(), Qt::RightButton, QPoint(5, 5)); })
                 .when("the menu", [w] { return w->PopupMenu1->isVisible(); },
                       [w] { pickFromMenu(w->PopupMenu1, QStringLiteral("Zepharo請求書のデータをコンバートする。 (*.419, *.321)")); })
                 .answer(QStringLiteral("有効な選択ファイルがありません。\r\n\r\n戻ります。"), Qt::Key_Y);
         },
         [](Script& s, TZEPHARO*) {
             s.act("閉じる", [] { clickOn(qobject_cast<TFSHELL*>(QApplication::activeModalWidget())->SpeedButton4); });
         }},
        {"年間: 印刷開始 without a month", "SpeedButton13", [](TZEPHARO* m) -> QWidget* { return m->SYUUKEI; },
         [](Script& s, TZEPHARO* m) {
             // 印刷 first shows the month panel. Pressing `SpeedButton14` there with no month chosen
             // brings the prompt.
             s.act("印刷", [m] { clickOn(m->SYUUKEI->SpeedButton13); })
                 .when("the month panel", [m] { return m->SYUUKEI->Panel1->isVisible(); },
                       [m] { clickOn(m->SYUUKEI->SpeedButton14); })
                 .answer(QStringLiteral("印刷月を指定して下さい。"), Qt::Key_Y);
         },
         [](Script& s, TZEPHARO* m) { s.act("閉じる", [m] { clickOn(m->SYUUKEI->SpeedButton4); }); }},
        {"年間: a kana of its 50音 panel that no customer has, the panel and the list beside the hidden main window",
         "SpeedButton13", [](TZEPHARO* m) -> QWidget* { return m->SYUUKEI; },
         [](Script& s, TZEPHARO* m) {
             // `F50ON` is null until the panel is first opened, hence the null test before
             // `isVisible`.
             s.act("50音", [m] { clickOn(m->SYUUKEI->SpeedButton17); })
                 .when("the panel", [m] { return m->F50ON && m->F50ON->isVisible(); },
                       [m] { clickOn(m->F50ON->kanaButton(QStringLiteral("ア"))); })
                 .answer(QStringLiteral("見つかりませんでした。"), Qt::Key_Y)
                 .check("50音 panel still open", [m] { return m->F50ON->isVisible(); });
         },
         [](Script& s, TZEPHARO* m) { s.act("閉じる", [m] { clickOn(m->SYUUKEI->SpeedButton4); }); }},
        {"集計: the printer dialog of the sales list, cancelled", "SpeedButton19",
         [](TZEPHARO* m) -> QWidget* { return m->SYUUKEI2; },
         [](Script& s, TZEPHARO* m) {
             // The sales list is chosen before printing, so the printer dialog that follows
             // belongs to it. Escape on that dialog's focused control cancels it.
             s.act("売上一覧", [m] { clickOn(m->SYUUKEI2->URI_BTN); })
                 .act("印刷", [m] { clickOn(m->SYUUKEI2->SpeedButton6); })
                 .when("the printer dialog",
                       [] {
                           // The printer dialog is a standard `QPrintDialog`, not a `TFDLG`, so it
                           // gets its own readiness test.
                           auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                           return d && QApplication::focusWidget() && QApplication::focusWidget()->window() == d;
                       },
                       [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
         },
         [](Script& s, TZEPHARO* m) { s.act("閉じる", [m] { clickOn(m->SYUUKEI2->SpeedButton4); }); }},
        {"請求: printing before anything is computed, then its 50音 panel", "SpeedButton111",
         [](TZEPHARO* m) -> QWidget* { return m->SEQ; },
         [](Script& s, TZEPHARO* m) {
             s.act("印刷", [m] { clickOn(captioned(m->SEQ, QStringLiteral("印刷"))); })
                 .answer(QStringLiteral("請求明細が計算されていません。\r\n\r\n顧客と対象月を選んでから印刷してください。"), Qt::Key_Y)
                 // The panel lies wholly on the work area, its title bar and its ア row included.
                 .act("50音", [m] { clickOn(captioned(m->SEQ, QStringLiteral("50音"))); })
                 .check("50音 panel on the work area",
                        [m] {
                            // A frame top above the client top means the panel has a title bar.
                            // Both the frame and the ア button, in screen coordinates, must lie
                            // inside the work area of the panel's screen.
                            if (!m->F50ON || !m->F50ON->isVisible()) return false;
                            const QRect area = windows::workAreaOf(m->F50ON);
                            const QRect frame = m->F50ON->frameGeometry();
                            QToolButton* a = m->F50ON->kanaButton(QStringLiteral("ア"));
                            const QRect aRect(a->mapToGlobal(QPoint(0, 0)), a->size());
                            return frame.top() < m->F50ON->geometry().top() && area.contains(frame) && area.contains(aRect);
                        })
                 .act("50音 panel hidden", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
         },
         [](Script& s, TZEPHARO* m) { s.act("終了", [m] { clickOn(captioned(m->SEQ, QStringLiteral("終了"))); }); }},
        {"入金: 白紙 declined", "SpeedButton29", [](TZEPHARO* m) -> QWidget* { return m->NYUKIN; },
         [](Script& s, TZEPHARO* m) {
             // N declines the clearing, so the window stays as it was.
             s.act("白紙", [m] { clickOn(captioned(m->NYUKIN, QStringLiteral("白紙"))); })
                 .answer(QStringLiteral("データをクリアします。"), Qt::Key_N);
         },
         [](Script& s, TZEPHARO* m) { s.act("閉じる", [m] { clickOn(captioned(m->NYUKIN, QStringLiteral("閉じる"))); }); }},
        {"元帳: the year after the current one", "SpeedButton14", [](TZEPHARO* m) -> QWidget* { return m->MOTO; },
         [](Script& s, TZEPHARO* m) {
             // Moving past the current fiscal year is refused with this notice.
             s.act("年度 +1", [m] { clickOn(m->MOTO->SpeedButton2); })
                 .answer(QStringLiteral("今年度以降は表示できません。"), Qt::Key_Y);
         },
         [](Script& s, TZEPHARO* m) { s.act("閉じる", [m] { clickOn(captioned(m->MOTO, QStringLiteral("閉じる"))); }); }},
    };
    // Each case gets a fresh folder and a fresh program, so no window or data carries over. A
    // fatal failure in `prepare` ends the whole test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        prepare(t);
        if (HasFatalFailure()) return;
        const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
        TZEPHARO* m = w.get();
        // Both visible and active, so the toolbar click reaches the main window.
        auto mainShown = [m] { return m->isVisible() && m->isActiveWindow(); };
        const WindowOf window = c.window;
        const QString folder = t.slashed();
        // The acts capture `s` and `c` by reference; both outlive `exec`, which returns only when
        // the program ends.
        Script s;
        // The window's own steps are queued once it stands, followed by the rest.
        s.when("the main window", mainShown, [m, &c] { clickOn(m->speedButton(QString::fromLatin1(c.toolButton))); })
            .when("the window", [m, window] { return window(m) && window(m)->isActiveWindow(); },
                  [&s, m, &c, window, mainShown, folder] {
                      // Queued from inside this act, when the list is empty, so the case's steps
                      // run next and the ones appended after follow in order.
                      c.passDialog(s, m);
                      s.check("the window still open, the main window hidden",
                              [m, window] { return window(m) && window(m)->isVisible() && !m->isVisible(); });
                      c.close(s, m);
                      s.when("the main window back", mainShown, [] {});
                      quitThroughMainWindow(s, m, folder);
                  });
        // Exit code 0 means the program ended through the quit questions. -1 means the watchdog
        // stopped it, with the pending step printed.
        EXPECT_EQ(s.exec(), 0) << "stalled at: " << s.stalled().toStdString();
        EXPECT_EQ(s.left(), 0);
        EXPECT_TRUE(s.failed().isEmpty()) << s.failed().join(QStringLiteral(", ")).toStdString();
        // The main window hidden after the program ended confirms it was closed, not just left
        // behind.
        EXPECT_FALSE(m->isVisible());
    }
}

TEST_F(ProgramLife, TheMainWindowsCloseAsksAndOnlyYesEndsTheProgram) {
    TempFolder t;
    prepare(t);
    if (HasFatalFailure()) return;
    const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
    TZEPHARO* m = w.get();
    Script s;
    // Only activity is needed here, since the main window is shown from the start.
    s.when("the main window", [m] { return m->isActiveWindow(); },
           [m] { clickOn(m->speedButton(QStringLiteral("SpeedButton4"))); })
        .answer(kQuit, Qt::Key_N)
        .check("main window still open after 終了 declined", [m] { return m->isVisible(); });
    quitThroughMainWindow(s, m, t.slashed());
    EXPECT_EQ(s.exec(), 0) << "stalled at: " << s.stalled().toStdString();
    EXPECT_EQ(s.left(), 0);
    // Exactly one check held, so the declined quit left the main window open.
    EXPECT_EQ(s.held().join(QStringLiteral(", ")).toStdString(), "main window still open after 終了 declined");
    EXPECT_FALSE(m->isVisible());
}

TEST_F(ProgramLife, NetworkSetUpThroughTheConversionWindowIsOpenedAtTheNextStart) {
    TempFolder t, share;
    prepare(t);
    if (HasFatalFailure()) return;
    // The conversion window opens on the folder named in `FSHELL.ixi`, here the empty share.
    ASSERT_TRUE(files::writeLines(t.file("FSHELL.ixi"), {"[DIR]=" + share.path()}));
    {
        const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
        TZEPHARO* m = w.get();
        auto conversion = [] { return qobject_cast<TFSHELL*>(QApplication::activeModalWidget()); };
        Script s;
        s.when("the main window", [m] { return m->isActiveWindow(); },
               [m] { clickOn(m->speedButton(QStringLiteral("SpeedButton3"))); })
            .when("the conversion window on the shared folder",
                  [conversion, &share] {
                      // Waits until the window shows the share, so the menu below acts on that
                      // folder.
                      return conversion() && conversion()->isActiveWindow() && conversion()->folderShown() == share.path();
                  },
                  [conversion] {
                      QTreeView* tree = conversion()->TV1;
                      // A right click on the current item of the folder tree opens `PopupMenu2`.
                      clickOn(tree->viewport(), Qt::RightButton, tree->visualRect(tree->currentIndex()).center());
                  })
            .when("the folder tree's menu", [conversion] { return conversion()->PopupMenu2->isVisible(); },
                  [conversion] { pickFromMenu(conversion()->PopupMenu2, QStringLiteral("ネットワークPATHの設定 (部品データは共有しない)")); })
            .answer(QStringLiteral("この設定を行う前に、共有フォルダの設定をしておく必要があります。\r\n\r\n共有フォルダの設定が出来ない場合は"
                                   "インターネットなどで調べて設定してください。\r\n\r\n共有フォルダの設定方法のお問い合わせにはお答えできません。"
                                   "\r\n\r\n『 共有フォルダのパス設定を行います。 』"),
                    Qt::Key_Y)
            .answer("[ " + share.path() + " ] にパスを設定します。", Qt::Key_Y)
            .answer("[ " + share.path() + " ] にはデータベース [ selvo.qdb ] がありません。\r\n\r\n現在のデータをコピーしますか？", Qt::Key_Y)
            .answer(QStringLiteral("コピーしました。"), Qt::Key_Y)
            .answer(QStringLiteral("設定しました。\r\n\r\n次回『 Zepharo販売管理2011 』起動時から設定が反映されます。\r\n\r\n終了します。"),
                    Qt::Key_Y);
        // The final notice says the program ends, so `exec` returns 0 once it is answered.
        EXPECT_EQ(s.exec(), 0) << "stalled at: " << s.stalled().toStdString();
        EXPECT_EQ(s.left(), 0);
    }
    // The setting is stored as a single line naming the copied database on the share.
    EXPECT_EQ(files::readLines(t.file("NETWORK.ixi")).join('|').toStdString(), ("[NETWORK]=" + share.file("selvo.qdb")).toStdString());
    EXPECT_TRUE(QFileInfo(share.file("selvo.qdb")).isFile());

    // The next start opens the shared database.
    const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
    TZEPHARO* m = w.get();
    // The new start reads the shared database named in `NETWORK.ixi` instead of the local one.
    EXPECT_EQ(m->CALL_DB_PATH(), share.file("selvo.qdb"));
    Script s;
    // Ready at once, since no dialog is open; only the main window's visibility is recorded.
    s.check("the main window on the shared database", [m] { return m->isVisible(); });
    quitThroughMainWindow(s, m, t.slashed());
    EXPECT_EQ(s.exec(), 0) << "stalled at: " << s.stalled().toStdString();
    EXPECT_EQ(s.held().join(QStringLiteral(", ")).toStdString(), "the main window on the shared database");
}
