// The first start on a book without the lookup indexes: the preparing window shows while they
// are built, and a second start of the same installation meanwhile asks the in-use question
// and, answered はい, waits for the build instead of failing or building them again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <chrono>
#include <memory>
#include <thread>

#include "app/preparing_window.h"
#include "app/program.h"
#include "app/zepharo.h"
#include "child_processes.h"
#include "controls/dialog_window.h"
#include "full_disk.h"
#include "program_run.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "write_holder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const char* kFolderVar = "ZEPH_PREPARING_CHILD_FOLDER";
const char* kKilledVar = "ZEPH_PREPARING_KILLED_FOLDER";

const QString kBuilding = QStringLiteral(
    "データベースを準備しています。\n\nしばらくお待ちください。\nこの準備は最初の起動時に一度だけ行います。");

const QStringList kIndexes = {"newkin_nkcode_ndate", "seq1_kcode_date", "seq2_hinmei_sunpou",
                              "seq2_num",            "seq2_sdate",      "seq2_skcode_sdate"};

QString inUseQuestion(const QString& folder) {
    return QStringLiteral("設定フォルダ [ ") + folder + QStringLiteral(" ] は\r\n\r\n他のユーザーが使用中です。共有は許可できません。"
                                                        "\r\n\r\nこのメッセージは前回異常終了した場合にも表示されます。"
                                                        "\r\n\r\n他のユーザーがアクセス中でない場合は 『 はい 』 を選択してください。");
}

QStringList column(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    QStringList out;
    if (sqlite3_open(db.toUtf8().constData(), &h) != SQLITE_OK) return {"cannot open"};
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        out << QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// A book of an earlier version: an initialised database holding `lines` slip lines in slips of
// five, a fiscal year begun on the 1st of April, the read test done, and none of the indexes.
void prepareBookWithoutIndexes(const QString& folder, int lines) {
    {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        TZEPHARO w(folder);
        ASSERT_FALSE(w.END_FLG);
    }
    const QDate today = QDate::currentDate();
    const QDate start(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
    const qint64 first = QDate(1899, 12, 30).daysTo(start);
    const QString sql = QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO seq2 (num, gyo, del, skcode, sdate, hinmei, sunpou, skazu, tanka, skin) "
        "SELECT (i - 1) / 5 + 1, (i - 1) % 5 + 1, '', 1000 + i % 37, %2 + (i - 1) / 5 % 300, '品名' || (i % 53), "
        "'A' || (i % 7), 1, 100, 100 FROM n;"
        "INSERT INTO seq1 (num, del, date, kcode, name1, zeinuki) "
        "SELECT num, '', MIN(sdate), MIN(skcode), '顧客', 500 FROM seq2 GROUP BY num;"
        "INSERT INTO seq_bangou VALUES ((SELECT MAX(num) + 1 FROM seq1), 'dummy');"
        "UPDATE kaisi_date SET date = %2;"
        "DROP INDEX seq2_num; DROP INDEX seq1_kcode_date; DROP INDEX seq2_skcode_sdate;"
        "DROP INDEX seq2_hinmei_sunpou; DROP INDEX newkin_nkcode_ndate; DROP INDEX seq2_sdate;"
        "COMMIT; VACUUM;")
                            .arg(lines)
                            .arg(first);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(folder).filePath("selvo.qdb").toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    QFile kidou(QDir(folder).filePath("KIDOU_CHK"));
    ASSERT_TRUE(kidou.open(QIODevice::WriteOnly));
    kidou.write("\r\n");
}

// What a preparing window showed each time the event loop ran while one was on the screen.
struct Seen {
    QStringList texts;
    QList<int> progress;
    QList<bool> busyOnly;
};

// Watches every turn of the event loop (start-up pumps it from within its database work) and
// calls `during` whenever a preparing window is on the screen.
class PreparingWatch {
public:
    explicit PreparingWatch(std::function<void(PreparingWindow&)> during = {}) : during_(std::move(during)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<PreparingWindow*>(w);
                if (!p || !p->isVisible()) continue;
                seen.texts << p->text();
                seen.progress << p->progress();
                seen.busyOnly << p->busyOnly();
                if (during_) during_(*p);
            }
        });
        timer_.start();
    }
    Seen seen;

private:
    QTimer timer_;
    std::function<void(PreparingWindow&)> during_;
};

using Preparing = ProgramRun;

// The program started on `folder` through the real start-up, expected to reach a ready main
// window after showing the preparing window of a build.
std::unique_ptr<TZEPHARO> startShowingTheBuild(const QString& folder) {
    PreparingWatch watch;
    std::unique_ptr<TZEPHARO> w(program::start(folder));
    EXPECT_FALSE(w->END_FLG);
    EXPECT_FALSE(w->KIDOU_FLG);
    EXPECT_TRUE(watch.seen.texts.contains(kBuilding));
    return w;
}

// The main window shown and the preparing window gone after it, as the event loop runs on.
void letThePreparingWindowGo(TZEPHARO& w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto gone = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<PreparingWindow*>(top)) return false;
        return true;
    };
    // It goes once the main window is exposed or active; a last resort against a hang.
    EXPECT_TRUE(QTest::qWaitFor(gone, 120000)) << "the preparing window outlived start-up";
}

// This test binary started again as another start of the program, running only the child test
// `name` on the settings folder given in the variable `var`.
std::unique_ptr<QProcess> startProgramChild(const char* name, const char* var, const QString& folder) {
    auto child = testsupport::startChild(QStringLiteral("Preparing.") + QLatin1String(name),
                                         {{QString::fromLatin1(var), folder},
                                          {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
    child->waitForStarted(testsupport::kChildWaitMs);
    return child;
}

}  // namespace

// The window is on the screen, with its text and a rising bar, while the indexes are built by
// the real start-up; it is gone once the main window is ready, and a later start shows none.
TEST_F(Preparing, WindowShowsWhileTheFirstStartBuildsTheIndexes) {
    TempFolder t;
    prepareBookWithoutIndexes(t.path(), 20000);
    ScriptedDialogs d;
    {
        PreparingWatch watch;
        const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
        ASSERT_FALSE(w->END_FLG);
        EXPECT_FALSE(w->KIDOU_FLG);
        ASSERT_FALSE(watch.seen.texts.isEmpty());
        for (const QString& text : watch.seen.texts) EXPECT_EQ(text, kBuilding);
        EXPECT_FALSE(watch.seen.busyOnly.contains(true));
        // Seen part-way through the build, the bar never going back.
        EXPECT_TRUE(std::any_of(watch.seen.progress.begin(), watch.seen.progress.end(),
                                [](int p) { return p > 0 && p < 1000; }));
        EXPECT_TRUE(std::is_sorted(watch.seen.progress.begin(), watch.seen.progress.end()));
        letThePreparingWindowGo(*w);
    }
    EXPECT_EQ(column(t.file("selvo.qdb"), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), kIndexes);
    PreparingWatch again;
    const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
    ASSERT_FALSE(w->END_FLG);
    EXPECT_TRUE(again.seen.texts.isEmpty());
}

// The second start; runs only when started by the test below. Prints what it was asked, what its
// preparing window showed, and how its start-up ended.
TEST_F(Preparing, ChildStartsDuringTheBuild) {
    const QString folder = qEnvironmentVariable(kFolderVar);
    if (folder.isEmpty()) GTEST_SKIP() << "started only as a child process";
    ScriptedDialogs d;
    d.expect(inUseQuestion(folder), 6);
    bool told = false;
    // Told once it waits for the file: its window then shows a bar that only says it is busy.
    PreparingWatch watch([&told](PreparingWindow& p) {
        if (told || !p.busyOnly()) return;
        told = true;
        std::printf("waiting\n");
        std::fflush(stdout);
    });
    const std::unique_ptr<TZEPHARO> w(program::start(folder));
    std::printf("asked=%lld\n", static_cast<long long>(d.shown().size()));
    for (const QString& text : watch.seen.texts) std::printf("window=%s\n", text.toUtf8().replace('\n', "|").constData());
    std::printf("failed=%d starting=%d\n", int(w->END_FLG), int(w->KIDOU_FLG));
    std::printf("indexes=%lld\n", static_cast<long long>(w->gateway().SQL_COUNT_2(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'"))));
    std::printf("done\n");
    std::fflush(stdout);
}

// A second start while the first builds: it asks the in-use question, waits for the build with
// the preparing window on its screen, and starts on the finished indexes; the file is whole,
// each index exists once and no line is lost.
TEST_F(Preparing, SecondStartDuringTheBuildWaitsForIt) {
    TempFolder t;
    prepareBookWithoutIndexes(t.path(), 20000);
    const QStringList linesBefore = column(t.file("selvo.qdb"), "SELECT COUNT(*) || '/' || SUM(skin) FROM seq2");
    ScriptedDialogs d;
    std::unique_ptr<QProcess> child;
    QByteArray out;
    bool childWaited = false;
    {
        PreparingWatch watch([&](PreparingWindow& p) {
            if (child || p.progress() <= 0 || p.progress() >= 1000) return;
            // Part-way through the build: the second start begins, and the build goes on only
            // once it waits for the file.
            child = startProgramChild("ChildStartsDuringTheBuild", kFolderVar, t.slashed());
            childWaited = testsupport::waitForOutput(*child, out, "waiting");
        });
        const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
        ASSERT_FALSE(w->END_FLG);
        ASSERT_TRUE(child) << "the build was never seen part-way";
        EXPECT_TRUE(childWaited) << out.toStdString();
        ASSERT_TRUE(testsupport::waitForOutput(*child, out, "done")) << out.toStdString();
        EXPECT_TRUE(child->waitForFinished(testsupport::kChildWaitMs));
        out += child->readAllStandardOutput();
    }
    const QString printed = QString::fromUtf8(out);
    EXPECT_TRUE(printed.contains("asked=1\n")) << out.toStdString();
    EXPECT_TRUE(printed.contains("failed=0 starting=0\n")) << out.toStdString();
    EXPECT_TRUE(printed.contains("indexes=6\n")) << out.toStdString();
    EXPECT_TRUE(printed.contains("window=他のパソコンがデータベースに書き込み中です。||書き込みが終わるまでお待ちください。|"
                                 "『 中止 』を押すと、起動を取りやめて終了します。\n"))
        << out.toStdString();
    EXPECT_EQ(column(t.file("selvo.qdb"), "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(column(t.file("selvo.qdb"), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), kIndexes);
    EXPECT_EQ(column(t.file("selvo.qdb"), "SELECT COUNT(*) || '/' || SUM(skin) FROM seq2"), linesBefore);
}

// A start killed part-way through the build; runs only when started by the test below. Stops in
// the build, holding its transaction, until it is killed.
TEST_F(Preparing, ChildKilledDuringTheBuild) {
    const QString folder = qEnvironmentVariable(kKilledVar);
    if (folder.isEmpty()) GTEST_SKIP() << "started only as a child process";
    ScriptedDialogs d;
    PreparingWatch watch([](PreparingWindow& p) {
        if (p.progress() <= 0 || p.progress() >= 1000) return;
        std::printf("building\n");
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    const std::unique_ptr<TZEPHARO> w(program::start(folder));
}

// The program killed while it builds the indexes leaves the book as it was: the next start finds
// it whole, asks nothing, builds the indexes itself, and every line is still there.
TEST_F(Preparing, KilledDuringTheBuildTheNextStartBuildsAgain) {
    TempFolder t;
    prepareBookWithoutIndexes(t.path(), 20000);
    const QStringList linesBefore = column(t.file("selvo.qdb"), "SELECT COUNT(*) || '/' || SUM(skin) FROM seq2");
    const auto child = startProgramChild("ChildKilledDuringTheBuild", kKilledVar, t.slashed());
    QByteArray out;
    ASSERT_TRUE(testsupport::waitForOutput(*child, out, "building")) << out.toStdString();
    child->kill();
    ASSERT_TRUE(child->waitForFinished(testsupport::kChildWaitMs));
    // The killed build left its journal behind: the book as it was is in it.
    EXPECT_TRUE(QFileInfo::exists(t.file("selvo.qdb-journal")));

    ScriptedDialogs d;
    const std::unique_ptr<TZEPHARO> w = startShowingTheBuild(t.path());
    EXPECT_EQ(column(t.file("selvo.qdb"), "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(column(t.file("selvo.qdb"), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), kIndexes);
    EXPECT_EQ(column(t.file("selvo.qdb"), "SELECT COUNT(*) || '/' || SUM(skin) FROM seq2"), linesBefore);
}

// No room for the indexes: the build is rolled back, the start goes on without them (slower, not
// wrong) and the window is gone; the book is whole. With room again, the next start builds them.
TEST_F(Preparing, NoRoomForTheIndexesTheStartGoesOnWithoutThem) {
    testsupport::FullDisk disk(8 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    prepareBookWithoutIndexes(disk.path(), 20000);
    const QStringList linesBefore = column(disk.file("selvo.qdb"), "SELECT COUNT(*) || '/' || SUM(skin) FROM seq2");
    // Room for the start's own small files and the journal's first pages, not for the indexes.
    {
        QFile reserve(disk.file("reserve"));
        ASSERT_TRUE(reserve.open(QIODevice::WriteOnly));
        ASSERT_EQ(reserve.write(QByteArray(64 * 1024, 'r')), 64 * 1024);
    }
    disk.fill();
    ASSERT_TRUE(QFile::remove(disk.file("reserve")));
    {
        ScriptedDialogs d;
        const std::unique_ptr<TZEPHARO> w = startShowingTheBuild(disk.path());
        letThePreparingWindowGo(*w);
        EXPECT_EQ(w->gateway().SQL_COUNT_2(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'")), 0);
    }
    EXPECT_EQ(column(disk.file("selvo.qdb"), "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(column(disk.file("selvo.qdb"), "SELECT COUNT(*) || '/' || SUM(skin) FROM seq2"), linesBefore);
    EXPECT_FALSE(QFileInfo::exists(disk.file("selvo.qdb-journal")));

    disk.unfill();
    ScriptedDialogs d;
    const std::unique_ptr<TZEPHARO> w(program::start(disk.path()));
    EXPECT_FALSE(w->END_FLG);
    EXPECT_EQ(column(disk.file("selvo.qdb"), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), kIndexes);
}

// ---------------------------------------------------------------- the wait for another PC's write

namespace {

const char* kHolder = "StartWaitChild.HoldsTheBook";

const QString kWaitingText = QStringLiteral(
    "他のパソコンがデータベースに書き込み中です。\n\n書き込みが終わるまでお待ちください。\n"
    "『 中止 』を押すと、起動を取りやめて終了します。");
const QString kBusyCause = QStringLiteral(
    "他のパソコンがデータベースに書き込み中のため、処理できませんでした。\r\nしばらくしてから、もう一度行ってください。");

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("cannot read");
}

// A book of 200 lines without the indexes, as it was before another PC took it exclusively.
struct HeldBook {
    TempFolder t;
    QByteArray before;
    std::unique_ptr<testsupport::HeldLock> other;
    HeldBook() {
        prepareBookWithoutIndexes(t.path(), 200);
        before = bytesOf(file());
        other = std::make_unique<testsupport::HeldLock>(kHolder, file(), testsupport::HeldLock::Exclusive);
    }
    QString file() const { return t.file("selvo.qdb"); }
};

QPushButton* stopButton(PreparingWindow& p) {
    for (QPushButton* b : p.findChildren<QPushButton*>())
        if (b->isVisible()) return b;
    return nullptr;
}

// Start-up's wait measured by a clock of the test: each reading is 100 ms after the one before.
struct SteppedClock {
    static inline qint64 now = 0;
    static inline qint64 firstRead = -1;
    const std::function<qint64()> before = StartupDatabaseWait::clock;
    const int limitBefore = StartupDatabaseWait::limitMs;
    explicit SteppedClock(int limitMs) {
        now = 0;
        firstRead = -1;
        StartupDatabaseWait::limitMs = limitMs;
        StartupDatabaseWait::clock = [] {
            now += 100;
            if (firstRead < 0) firstRead = now;
            return now;
        };
    }
    ~SteppedClock() {
        StartupDatabaseWait::clock = before;
        StartupDatabaseWait::limitMs = limitBefore;
    }
};

}  // namespace

// Another installation: holds the book as the test that starts it asks.
TEST(StartWaitChild, HoldsTheBook) {
    if (!testsupport::holdUntilReleased(0)) GTEST_SKIP() << "started by the tests of start-up's wait";
}

// While another PC holds the book, the start's window says what it waits for and offers to stop;
// once the write ends the start goes on and builds the indexes.
TEST_F(Preparing, TheWaitSaysWhatItWaitsForAndGoesOnOnceTheWriteEnds) {
    HeldBook book;
    ASSERT_TRUE(book.other->held());
    ScriptedDialogs d;
    QString stopCaption;
    PreparingWatch watch([&](PreparingWindow& p) {
        if (!p.busyOnly() || !stopCaption.isNull()) return;
        QPushButton* stop = stopButton(p);
        stopCaption = stop ? stop->text() : QStringLiteral("no button");
        book.other->release();
    });
    const std::unique_ptr<TZEPHARO> w(program::start(book.t.path()));
    EXPECT_FALSE(w->END_FLG);
    EXPECT_FALSE(w->KIDOU_FLG);
    ASSERT_FALSE(watch.seen.texts.isEmpty());
    EXPECT_EQ(watch.seen.texts.first(), kWaitingText);
    EXPECT_EQ(stopCaption, QStringLiteral("中止"));
    EXPECT_TRUE(watch.seen.texts.contains(kBuilding));
    EXPECT_EQ(column(book.file(), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), kIndexes);
}

// The user stops the wait, by the window's button or its close box: the start ends as a failed
// start does, without a word, and the book is as it was (its indexes not built).
TEST_F(Preparing, StoppingTheWaitEndsTheStartChangingNothing) {
    enum class By { Button, CloseBox };
    for (const By by : {By::Button, By::CloseBox}) {
        SCOPED_TRACE(by == By::Button ? "button" : "close box");
        HeldBook book;
        ASSERT_TRUE(book.other->held());
        int stops = 0;
        {
            ScriptedDialogs d;  // none expected
            PreparingWatch watch([&](PreparingWindow& p) {
                if (!p.busyOnly() || stops) return;
                ++stops;
                QWindow* window = p.windowHandle();
                ASSERT_TRUE(window);
                if (by == By::Button) {
                    QPushButton* stop = stopButton(p);
                    ASSERT_TRUE(stop);
                    const QPoint at = stop->mapTo(&p, stop->rect().center());
                    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
                    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
                } else {
                    QCloseEvent close;
                    QCoreApplication::sendEvent(window, &close);
                }
            });
            const std::unique_ptr<TZEPHARO> w(program::start(book.t.path()));
            EXPECT_EQ(stops, 1);
            EXPECT_EQ(watch.seen.texts.value(0), kWaitingText);
            EXPECT_TRUE(w->END_FLG);
            // The first activation ends the program; a last resort against a hang.
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->terminated(); }, 120000));
            EXPECT_TRUE(d.shown().isEmpty()) << d.messages().join('|').toStdString();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PreparingWindow*>(top)) EXPECT_FALSE(p->isVisible());
        }
        EXPECT_FALSE(QFileInfo::exists(book.t.file("__USED__")));
        book.other->release();
        EXPECT_EQ(bytesOf(book.file()), book.before);
    }
}

// Beyond its bound the start gives up once: one dialog, the start's own messages and then the
// other PC's write named; the book is as it was.
TEST_F(Preparing, AWaitBeyondItsBoundGivesUpOnceNamingTheOtherPc) {
    const SteppedClock clock(3000);
    HeldBook book;
    ASSERT_TRUE(book.other->held());
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("SQL Error(001)\r\n起動に失敗しました。\r\n\r\n終了します。\r\n\r\n") + kBusyCause);
        const std::unique_ptr<TZEPHARO> w(program::start(book.t.path()));
        EXPECT_TRUE(w->END_FLG);
        EXPECT_EQ(SteppedClock::now, SteppedClock::firstRead + 3000);
    }
    book.other->release();
    EXPECT_EQ(bytesOf(book.file()), book.before);
}

// The waits of one start add up to the bound, the start's own work between them not counted: the
// first wait ends part-way when the other PC's write ends; the start works on for a long while;
// the second wait, for another PC's write that begins meanwhile, gets what the first left of the
// bound, and the start then gives up naming it.
TEST_F(Preparing, TheWaitsOfOneStartAddUpToTheBound) {
    const SteppedClock clock(1000);
    constexpr qint64 kBetween = 5000;  // the start's own work between the waits
    HeldBook book;
    ASSERT_TRUE(book.other->held());
    std::unique_ptr<testsupport::HeldLock> second;
    qint64 handedOver = 0;
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("起動に失敗しました。\r\n\r\n終了します。\r\n\r\n") + kBusyCause);
        // Once the first wait shows: the exclusive write ends and another PC's write begins,
        // which lets the start read but not build the indexes.
        PreparingWatch watch([&](PreparingWindow& p) {
            if (!p.busyOnly() || second) return;
            handedOver = SteppedClock::now;
            book.other->release();
            second = std::make_unique<testsupport::HeldLock>(kHolder, book.file(), testsupport::HeldLock::Write);
            SteppedClock::now += kBetween;
        });
        const std::unique_ptr<TZEPHARO> w(program::start(book.t.path()));
        EXPECT_TRUE(w->END_FLG);
    }
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->held());
    // The first wait: from its first look to the one at which the write ended, and the pause
    // after it; shown after half a second, so well within the bound.
    const qint64 first = handedOver - SteppedClock::firstRead + StartupDatabaseWait::kPauseMs;
    EXPECT_EQ(first, StartupDatabaseWait::kShowAfterMs + StartupDatabaseWait::kPauseMs);
    // The second began at the next look after the start's work, and lasted the rest of the
    // bound, to the clock's next step.
    const qint64 secondBegan = handedOver + kBetween + 100;
    EXPECT_EQ(SteppedClock::now - secondBegan, 1000 - (handedOver - SteppedClock::firstRead));
    second->release();
    EXPECT_TRUE(column(book.file(), "SELECT name FROM sqlite_master WHERE type = 'index'").isEmpty());
}

// A wait that begins while the build's window shows (another PC reads the book, so the build
// cannot commit): the window says what it waits for and has its close box, which stops the
// start; the book is as it was, its indexes not built.
TEST_F(Preparing, TheCloseBoxStopsAWaitThatBeginsDuringTheBuild) {
    const SteppedClock clock(120000);
    TempFolder t;
    prepareBookWithoutIndexes(t.path(), 2000);
    const QByteArray before = bytesOf(t.file("selvo.qdb"));
    std::unique_ptr<testsupport::HeldLock> reader;
    QStringList seen;
    {
        ScriptedDialogs d;  // none expected
        PreparingWatch watch([&](PreparingWindow& p) {
            if (!reader && !p.busyOnly() && p.progress() > 0 && p.progress() < 1000) {
                seen << QStringLiteral("build, close box %1").arg(p.windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
                reader = std::make_unique<testsupport::HeldLock>(kHolder, t.file("selvo.qdb"), testsupport::HeldLock::Read);
            } else if (reader && p.busyOnly() && !seen.contains(QStringLiteral("closed"))) {
                QWindow* window = p.windowHandle();
                seen << QStringLiteral("wait, close box %1").arg(window->flags().testFlag(Qt::WindowCloseButtonHint));
                QCloseEvent close;
                QCoreApplication::sendEvent(window, &close);
                seen << QStringLiteral("closed");
            }
        });
        const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
        EXPECT_TRUE(w->END_FLG);
        EXPECT_TRUE(d.shown().isEmpty()) << d.messages().join('|').toStdString();
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->held());
        EXPECT_EQ(watch.seen.texts.first(), kBuilding);
        EXPECT_EQ(watch.seen.texts.last(), kWaitingText);
    }
    EXPECT_EQ(seen, (QStringList{"build, close box 0", "wait, close box 1", "closed"}));
    reader->release();
    EXPECT_TRUE(column(t.file("selvo.qdb"), "SELECT name FROM sqlite_master WHERE type = 'index'").isEmpty());
    EXPECT_EQ(bytesOf(t.file("selvo.qdb")), before);
}

// ---------------------------------------------------------------- a window until the main window

namespace {

// The Show and Hide of the preparing window and of the main window, in their order.
class VisibilityLog : public QObject {
public:
    VisibilityLog() { qApp->installEventFilter(this); }
    ~VisibilityLog() override { qApp->removeEventFilter(this); }
    struct Step {
        bool main;
        bool shown;
    };
    QList<Step> steps;

    // At every moment from the preparing window's first showing until the main window shows,
    // one of them is on the screen.
    void expectNoGap() const {
        int visible = 0;
        bool began = false;
        bool mainShown = false;
        for (const Step& s : steps) {
            if (!began && !(s.shown && !s.main)) continue;
            began = true;
            visible += s.shown ? 1 : -1;
            if (s.main && s.shown) mainShown = true;
            if (!mainShown) EXPECT_GT(visible, 0) << "nothing on the screen before the main window";
        }
        EXPECT_TRUE(began) << "no preparing window was shown";
        EXPECT_TRUE(mainShown);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            const bool main = qobject_cast<TZEPHARO*>(o);
            if (main || qobject_cast<PreparingWindow*>(o)) steps.append({main, e->type() == QEvent::Show});
        }
        return false;
    }
};

}  // namespace

// From the first showing of the preparing window, after a build or a wait, until the main window
// is shown, one of them is always on the screen; then the preparing window goes.
TEST_F(Preparing, AWindowStaysOnTheScreenUntilTheMainWindowShows) {
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "after a wait" : "after the build");
        TempFolder t;
        prepareBookWithoutIndexes(t.path(), 2000);
        std::unique_ptr<testsupport::HeldLock> other;
        if (wait) {
            other = std::make_unique<testsupport::HeldLock>(kHolder, t.file("selvo.qdb"), testsupport::HeldLock::Exclusive);
            ASSERT_TRUE(other->held());
        }
        ScriptedDialogs d;
        VisibilityLog log;
        PreparingWatch watch([&](PreparingWindow& p) {
            if (other && p.busyOnly()) other->release();
        });
        const std::unique_ptr<TZEPHARO> w(program::start(t.path()));
        ASSERT_FALSE(w->END_FLG);
        letThePreparingWindowGo(*w);
        log.expectNoGap();
        ASSERT_FALSE(log.steps.isEmpty());
        EXPECT_FALSE(log.steps.last().main || log.steps.last().shown) << "the preparing window did not go last";
    }
}
