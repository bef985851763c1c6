// The lists of the program on a large book (the 10-year book), each measured from the user's
// action (the button) to the window painted, with the real windows on the offscreen platform,
// beside the SQLite C API reading the same rows in the same run; then every window opened once
// and the peak memory of the process. Every figure over its target is marked SLOW.
//
//   bench_windows <folder holding selvo.qdb> [runs]
//
// The book is copied into a temporary folder first (start-up writes to it).
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "admin/history_window.h"
#include "bench_book_copy.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "admin/item_search_window.h"
#include "admin/parts_window.h"
#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "reports/syuukei2_window.h"
#include "slip/customer_list_window.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"
#include "controls/aligned_edits.h"
#include "slip/slip_nav.h"
#include "slip/slip_store.h"

namespace {

constexpr double kPeakTargetMb = 150;

using benchbook::peakMb;
using benchbook::rssMb;
using benchtiming::median;
using benchtiming::msSince;

// The C API stepping every row of the statement, every column read in its stored type.
double raw(sqlite3* db, const char* sql, const std::vector<qint64>& params, qint64* rows = nullptr) {
    return benchraw::stepTyped(db, sql, params, rows);
}

// "SLOW" beside a figure over its limit.
const char* mark(double value, double limit) { return value > limit ? "SLOW" : "ok"; }

void figure(const char* what, double ms, double rawMs, double limitMs, const char* target) {
    std::printf("%-52s %9.1f ms  raw %8.1f ms  ratio %5.2f  target %-22s %-4s  peak memory %6.1f MB %s\n", what, ms,
                rawMs, rawMs > 0 ? ms / rawMs : 0.0, target, mark(ms, limitMs), peakMb(),
                mark(peakMb(), kPeakTargetMb));
}

// The event loop's turn: what is due, and the windows given up since (as the program's own loop
// deletes them).
void loopTurn() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void paint(QWidget* w) {
    loopTurn();
    if (w) w->grab();
}

QToolButton* button(QWidget* w, const char* name) { return w->findChild<QToolButton*>(QString::fromLatin1(name)); }

const char* const kCustomers = "SELECT * FROM kokyaku ORDER BY furi";
const char* const kSlips =
    "SELECT num, date, name1, name2, add1, zeikomi, old_num FROM seq1 ORDER BY date DESC, num DESC";
const char* const kLines = benchraw::kSalesLines;

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder holding selvo.qdb> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString book = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::exists(book)) {
        std::fprintf(stderr, "no selvo.qdb in %s\n", argv[1]);
        return 2;
    }
    dialogs::setHandler([](const dialogs::Request& r) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.message));
        return 6;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::copy(book, path)) return 1;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString kidou = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("KIDOU_CHK"));
    if (QFile::exists(kidou)) QFile::copy(kidou, dir.filePath(QStringLiteral("KIDOU_CHK")));
    {
        // Start-up builds the lookup indexes a book lacks once; that is not what is measured.
        TZEPHARO once(dir.path());
    }
    sqlite3* rawDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &rawDb, SQLITE_OPEN_READONLY, nullptr);

    auto* w = new TZEPHARO(dir.path());
    w->show();
    paint(w);
    std::printf("after start-up: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());

    // ---- customer list: 顧客 shows it; each run makes the window anew
    {
        std::vector<double> ours, theirs;
        for (int i = 0; i < runs; ++i) {
            delete w->FKOKYAKU.data();
            QElapsedTimer t;
            t.start();
            button(w, "SpeedButton25")->click();
            const double clicked = msSince(t);
            QCoreApplication::processEvents();
            const double events = msSince(t);
            w->FKOKYAKU->grab();
            ours.push_back(msSince(t));
            if (getenv("BENCH_DETAIL")) std::printf("   click %.1f, events %.1f, painted %.1f\n", clicked, events, ours.back());
            theirs.push_back(raw(rawDb, kCustomers, {}));
        }
        figure("customer list shown (顧客)", median(ours), median(theirs), 2 * median(theirs), "<= 2x raw");
        std::printf("  the customer list shown: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());
        w->FKOKYAKU->hide();
    }
    // ---- sales slip list: 売上 shows it; each run makes the window anew
    {
        std::vector<double> ours, theirs;
        for (int i = 0; i < runs; ++i) {
            delete w->salesList->FURIAGE();
            QElapsedTimer t;
            t.start();
            button(w, "SpeedButton45")->click();
            paint(w->salesList->FURIAGE());
            ours.push_back(msSince(t));
            theirs.push_back(raw(rawDb, kSlips, {}));
        }
        figure("sales slip list shown (売上)", median(ours), median(theirs), 2 * median(theirs), "<= 2x raw");
        std::printf("  the sales slip list shown: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());
        w->salesList->close();
    }
    std::printf("after the two lists: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());

    // ---- aggregation: a year of lines, then the per-person list of the same year
    const QDate from(2025, 4, 1), to(2026, 3, 31);
    const qint64 dayFrom = daynum::fromDate(from), dayTo = daynum::fromDate(to);
    {
        std::vector<double> first, whole, gap, persons, personsCold, theirs;
        qint64 rows = 0;
        int lines = 0;
        for (int i = 0; i < runs; ++i) {
            button(w, "SpeedButton19")->click();
            TSYUUKEI2* a = w->SYUUKEI2;
            paint(a);
            a->DTP1->setDate(from);
            a->DTP2->setDate(to);
            QElapsedTimer t;
            t.start();
            a->URI_BTN->click();
            a->SG1View->viewport()->repaint();
            first.push_back(msSince(t));
            // The longest time the window did not turn to its events while the rest was read.
            QElapsedTimer turn;
            turn.start();
            double longest = 0;
            while (a->filling()) {
                QCoreApplication::processEvents();
                longest = std::max(longest, msSince(turn));
                turn.restart();
            }
            a->SG1View->viewport()->repaint();
            whole.push_back(msSince(t));
            gap.push_back(longest);
            lines = a->lastLoad().lines;
            if (i == 0) std::printf("  a year of lines shown: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());
            t.restart();
            a->TAN_BTN->click();
            while (a->filling()) QCoreApplication::processEvents();
            a->SG1View->viewport()->repaint();
            persons.push_back(msSince(t));
            // The per-person list without the lines in memory: a new range, then back.
            a->DTP2->setDate(to.addDays(-1));
            a->URI_BTN->click();
            while (a->filling()) QCoreApplication::processEvents();
            a->DTP2->setDate(to);
            t.restart();
            a->TAN_BTN->click();
            while (a->filling()) QCoreApplication::processEvents();
            a->SG1View->viewport()->repaint();
            personsCold.push_back(msSince(t));
            if (i == 0) std::printf("  per-person list shown: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());
            button(a, "SpeedButton4")->click();
            loopTurn();
            theirs.push_back(raw(rawDb, kLines, {dayFrom, dayTo}, &rows));
        }
        std::printf("aggregation, one year: %d lines (raw %lld rows)\n", lines, static_cast<long long>(rows));
        const double rawMs = median(theirs);
        figure("  first screen painted (売上一覧)", median(first), rawMs, 300, "<= 300 ms");
        figure("  whole list read, totals painted", median(whole), rawMs, 1.3 * rawMs, "<= 1.3x raw");
        std::printf("  %-50s %9.1f ms  target %-49s %s\n", "longest wait for the window meanwhile", median(gap),
                    "<= 100 ms", mark(median(gap), 100));
        figure("  per-person list (担当者集計), lines in memory", median(persons), rawMs, 100, "<= 100 ms");
        figure("  per-person list, lines read anew", median(personsCold), rawMs, median(whole) + 100,
               "<= lines list + 100");
    }
    QCoreApplication::processEvents();
    std::printf("after the aggregation: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());

    // ---- every window once, as a user opens them from the slip window
    std::printf("every window opened once (RSS after it was closed or hidden, peak so far):\n");
    auto step = [&](const char* what, const std::function<void()>& open, const std::function<void()>& close) {
        QElapsedTimer t;
        t.start();
        open();
        const double ms = msSince(t);
        const double shownRss = rssMb();
        close();
        loopTurn();
        std::printf("  %-28s %8.1f ms   RSS shown %7.1f MB, after %7.1f MB, peak %7.1f MB\n", what, ms, shownRss,
                    rssMb(), peakMb());
    };
    // A slip of the busiest book on screen, so that the history and the search have a customer and a text.
    w->runSlip([](slip::SlipContext& c) {
        slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QStringLiteral("150000"), true);
        slip::SEQ2_TO_SG1(c, 150000);
        return true;
    });
    paint(w);
    auto workWindow = [&](const char* name) {
        return [w, name] {
            button(w, name)->click();
            QCoreApplication::processEvents();
            if (QWidget* a = QApplication::activeWindow()) a->grab();
        };
    };
    auto closeWorkWindow = [w] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && top->isWindow()) top->close();
        loopTurn();
    };
    // Modal windows are closed from their own event loop once they have been painted.
    auto modal = [&](const char* name) {
        return [w, name] {
            QTimer::singleShot(0, [] {
                if (QWidget* m = QApplication::activeModalWidget()) {
                    m->grab();
                    m->close();
                }
            });
            button(w, name)->click();
        };
    };
    step("statement (請求)", workWindow("SpeedButton111"), closeWorkWindow);
    step("payments (入金)", workWindow("SpeedButton29"), closeWorkWindow);
    step("ledger (元帳)", workWindow("SpeedButton14"), closeWorkWindow);
    step("aggregation (集計)", workWindow("SpeedButton19"), closeWorkWindow);
    step("annual table (年間)", workWindow("SpeedButton13"), closeWorkWindow);
    step("customer list (顧客)", [w] { button(w, "SpeedButton25")->click(); paint(w->FKOKYAKU); },
         [w] { w->FKOKYAKU->hide(); });
    step("sales slip list (売上)", [w] { button(w, "SpeedButton45")->click(); paint(w->salesList->FURIAGE()); },
         [w] { w->salesList->close(); });
    step("customer history (顧客履歴)", [w] { button(w, "SpeedButton31")->click(); paint(w->FRIREKI); },
         [w] { w->closeHistoryAndSearch(); });
    // The search looks for what the slip grid's text editor holds, as Alt in it does.
    step("item search", [w] {
        w->slipGrid->Edit1->setText(QStringLiteral("溶接棒"));  // about 30,000 lines
        w->openItemSearch();
        paint(w->FKENSAKU);
    }, [w] { w->closeHistoryAndSearch(); });
    step("parts (部品)", [w] { button(w, "SpeedButton23")->click(); paint(w->FBUHIN); }, [w] {
        if (w->FBUHIN) w->FBUHIN->close();
    });
    step("settings (設定)", modal("SpeedButton1"), [] {});
    const double peak = peakMb();
    std::printf("peak memory after opening every window once: %.1f MB   target <= %.0f MB   %s\n", peak,
                kPeakTargetMb, mark(peak, kPeakTargetMb));
    sqlite3_close(rawDb);
    // The windows go with the main window; its closing questions are not part of the run. The
    // copy of the book goes first: leaving without destructors would leave it behind.
    std::fflush(stdout);
    dir.remove();
    std::_Exit(0);
}
