// The windows of the program on a large book (the 10-year book), each opened with the data a user
// gives it (the busiest customer, a year, the annual table, a common item and a rare one) and
// measured from the user's action to the window painted, with the real windows on the offscreen
// platform. Beside each figure: the same rows read by the SQLite C API in a separate process
// (this program started again with --raw), the ratio, the target, and the process's peak memory
// so far; every figure over its target is marked SLOW. Nothing here gives memory back to the
// system that the program itself would not.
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
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "admin/history.h"
#include "bench_book_copy.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "admin/history_window.h"
#include "admin/item_search_window.h"
#include "admin/parts_window.h"
#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "receivables/moto_window.h"
#include "receivables/nyukin_window.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "slip/customer_list_window.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"
#include "slip/slip_nav.h"
#include "slip/slip_store.h"
#include "statements/seq_window.h"
#include "statements/statement.h"
#include "platform/bounded_run.h"

namespace {

constexpr double kPeakTargetMb = 150;
// A window whose data is read faster than this opens at once for the user, whatever the ratio.
constexpr double kAtOnceMs = 100;

using benchbook::heapMb;
using benchbook::rssMb;
using benchbook::statusKb;
using benchtiming::median;
using benchtiming::msSince;

// The peak resident size since start-up. The kernel's figure can be set back to the present size
// (to measure one action's own peak), so the largest seen is kept here.
double overallPeak = 0;
double peakMb() {
    overallPeak = std::max(overallPeak, double(statusKb("VmHWM:")) / 1024.0);
    return overallPeak;
}
// The kernel's peak set back to what the process holds now; the peak of what follows is then
// actionPeakMb().
void resetPeak() {
    peakMb();
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double actionPeakMb() {
    peakMb();
    return double(statusKb("VmHWM:")) / 1024.0;
}

// ---- the raw side, in a process of its own ----------------------------------------------------

// Steps every statement of `sql` (several separated by ';') to its end, every column read in
// its stored type, each statement's parameters bound in order from `params`.
double stepAll(sqlite3* db, const QByteArray& sql, const std::vector<qint64>& params, qint64* rows) {
    double ms = 0;
    for (const QByteArray& one : sql.split(';')) {
        if (one.trimmed().isEmpty()) continue;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, one.constData(), -1, &st, nullptr);
        const std::size_t n = std::size_t(std::max(0, sqlite3_bind_parameter_count(st)));
        sqlite3_finalize(st);
        qint64 r = 0;
        ms += benchraw::stepTyped(db, one.constData(), {params.begin(), params.begin() + std::min(n, params.size())}, &r);
        *rows += r;
    }
    return ms;
}

// bench_windows --raw <database> <runs> <sql> [integer parameters]: prints the median
// milliseconds of the runs and the rows of one run.
int rawMain(int argc, char** argv) {
    if (argc < 5) return 2;
    sqlite3* db = nullptr;
    // Opened as the program opens its own connection: without the engine's per-call mutex.
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) return 1;
    const int runs = std::max(1, atoi(argv[3]));
    std::vector<qint64> params;
    for (int i = 5; i < argc; ++i) params.push_back(strtoll(argv[i], nullptr, 10));
    std::vector<double> ms;
    qint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        rows = 0;
        ms.push_back(stepAll(db, QByteArray(argv[4]), params, &rows));
    }
    sqlite3_close(db);
    std::printf("%.3f %lld\n", median(ms), static_cast<long long>(rows));
    return 0;
}

struct Raw {
    double ms = 0;
    qint64 rows = 0;
};

QString bookPath;  // the copy that the windows read

// The same rows read in a separate process, `runs` times: the median.
Raw raw(const QString& sql, const std::vector<qint64>& params, int runs) {
    QStringList args{QStringLiteral("--raw"), bookPath, QString::number(runs), sql};
    for (qint64 p : params) args << QString::number(p);
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    if (out.size() < 2) return {};
    return {out[0].toDouble(), out[1].toLongLong()};
}

// ---- figures ----------------------------------------------------------------------------------

// "SLOW" beside a figure over its limit.
const char* mark(double value, double limit) { return value > limit ? "SLOW" : "ok"; }

void figure(const char* what, double ms, const Raw& r, double limitMs, const char* target) {
    if (r.ms > 0)
        std::printf("%-50s %8.1f ms  raw %7.1f ms  ratio %5.2f", what, ms, r.ms, ms / r.ms);
    else
        std::printf("%-50s %8.1f ms  %30s", what, ms, "");
    std::printf("  target %-22s %-4s  peak memory %6.1f MB %s\n", target, mark(ms, limitMs), peakMb(),
                mark(peakMb(), kPeakTargetMb));
}

// The memory now, and the heap in use beside what it was after start-up.
void memoryLine(const char* what, double heapAtStart) {
    std::printf("  %-48s RSS %6.1f MB  heap in use %6.1f MB (%+6.1f)  peak %6.1f MB %s\n", what, rssMb(), heapMb(),
                heapMb() - heapAtStart, peakMb(), mark(peakMb(), kPeakTargetMb));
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
const char* const kPayments = "SELECT * FROM newkin WHERE ndate>=? AND ndate<=? ORDER BY ndate, num";
// A customer's lines of a period with their slips' headers, as the statement and the ledger read them.
const char* const kCustomerLines =
    "SELECT seq2.sdate, seq2.num, seq2.hinmei, seq2.sunpou, seq2.skazu, seq2.tani, seq2.tanka, seq2.gentan, "
    "seq2.skin, seq2.genka, seq2.ritu, seq2.hikazei, seq1.zeisyori, seq1.zei, seq1.zeikomi, seq1.name1, "
    "seq1.old_num FROM seq2 LEFT JOIN seq1 ON seq1.num=seq2.num WHERE seq2.skcode=?1 AND seq2.sdate>=?2 AND "
    "seq2.sdate<=?3 ORDER BY seq2.sdate, seq2.num, seq2.gyo;"
    "SELECT * FROM newkin WHERE nkcode=?1 AND ndate>=?2 AND ndate<=?3 ORDER BY ndate, num";
const char* const kAnnual =
    "SELECT kcode, furi, kname1, hasuu, sime, kzan, szan, ikatu FROM kokyaku ORDER BY kcode;"
    "SELECT kcode, date, zeikomi, zei, kazei FROM seq1 WHERE date>=?1 AND date<=?2;"
    "SELECT nkcode, ndate, nkin FROM newkin WHERE ndate>=?1 AND ndate<=?2";
// Every line whose item text holds the key, as the search lists them.
const char* const kItemLines =
    "SELECT id, sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2 "
    "WHERE instr(hinmei || ifnull(sunpou, ''), '%1') > 0";

qint64 scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    if (argc > 1 && qstrcmp(argv[1], "--raw") == 0) return rawMain(argc, argv);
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
    bookPath = dir.filePath(QStringLiteral("selvo.qdb"));
    if (!QFile::copy(book, bookPath)) return 1;
    QFile::setPermissions(bookPath, QFile::ReadOwner | QFile::WriteOwner);
    const QString kidou = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("KIDOU_CHK"));
    if (QFile::exists(kidou)) QFile::copy(kidou, dir.filePath(QStringLiteral("KIDOU_CHK")));
    {
        // Start-up builds the lookup indexes a book lacks once; that is not what is measured.
        TZEPHARO once(dir.path());
    }
    // What the user gives the windows: the customer with the most slips, the months of the
    // current fiscal year up to today, a common item and a rare one.
    qint64 busiest = 0;
    QDate fiscalStart;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(bookPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        busiest = scalar(db, "SELECT kcode FROM seq1 WHERE kcode<>999 GROUP BY kcode ORDER BY COUNT(*) DESC LIMIT 1");
        fiscalStart = daynum::toDate(scalar(db, "SELECT MAX(date) FROM kaisi_date"));
        sqlite3_close(db);
    }
    const QDate yearFrom = fiscalStart.addYears(-1), yearTo = fiscalStart.addDays(-1);  // the last whole year
    const qint64 dayFrom = daynum::fromDate(yearFrom), dayTo = daynum::fromDate(yearTo);
    std::printf("busiest customer %lld, the year %s .. %s\n", static_cast<long long>(busiest),
                qPrintable(yearFrom.toString(Qt::ISODate)), qPrintable(yearTo.toString(Qt::ISODate)));

    auto* w = new TZEPHARO(dir.path());
    w->show();
    paint(w);
    std::printf("after start-up: RSS %.1f MB, peak %.1f MB\n", rssMb(), peakMb());
    const double started = heapMb();

    // A slip of the busiest customer on screen, for the history and the search.
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(bookPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const qint64 last =
            scalar(db, qPrintable(QStringLiteral("SELECT MAX(num) FROM seq1 WHERE kcode=%1").arg(busiest)));
        sqlite3_close(db);
        w->runSlip([last](slip::SlipContext& c) {
            slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, QString::number(last), true);
            slip::SEQ2_TO_SG1(c, last);
            return true;
        });
        paint(w);
    }
    // 品名検索 first, on a heap no other window has grown, so that what it adds shows; it looks
    // for what the slip grid's text editor holds, as Alt in it does.
    // `stored`: the key as the lines store it, which the raw side looks for (it folds no width).
    auto search = [&](const char* what, const QString& text, const QString& stored) {
        std::vector<double> first, whole;
        double before = 0;
        for (int i = 0; i < runs; ++i) {
            before = rssMb();
            resetPeak();
            QElapsedTimer t;
            t.start();
            w->slipGrid->Edit1->setText(text);
            w->openItemSearch();
            paint(w->FKENSAKU);
            first.push_back(msSince(t));
            if (i == 0) {
                const double added = actionPeakMb() - before;
                std::printf("  %-48s %+7.1f MB  target <= +20 MB  %s\n", "peak memory added by the first screen", added,
                            mark(added, 20));
            }
            // The rest as it comes, the window turning to its events meanwhile.
            while (w->FKENSAKU->filling()) QCoreApplication::processEvents();
            paint(w->FKENSAKU);
            whole.push_back(msSince(t));
            if (i == 0) {
                std::printf("  %-48s %+7.1f MB\n", "peak memory added by every line shown", actionPeakMb() - before);
                memoryLine("every line shown", started);
            }
            w->closeHistoryAndSearch();
            loopTurn();
        }
        const Raw r = raw(QString::fromUtf8(kItemLines).arg(stored), {}, runs);
        figure(qPrintable(QStringLiteral("%1: first screen").arg(QString::fromUtf8(what))), median(first), r, 300,
               "<= 300 ms");
        figure(qPrintable(QStringLiteral("%1: every line (%2 rows raw)").arg(QString::fromUtf8(what)).arg(r.rows)),
               median(whole), r, std::max(2 * r.ms, kAtOnceMs), "<= 2x raw");
        memoryLine("after the search was closed", started);
    };
    search("item search (品名検索), a common item", QStringLiteral("ﾎﾞｰﾙﾍﾟﾝ"), QStringLiteral("ボールペン"));
    search("item search (品名検索), a rare item", QStringLiteral("溶接棒"), QStringLiteral("溶接棒"));
    // ---- customer list: 顧客 shows it; each run makes the window anew
    {
        std::vector<double> ours;
        for (int i = 0; i < runs; ++i) {
            delete w->FKOKYAKU.data();
            QElapsedTimer t;
            t.start();
            button(w, "SpeedButton25")->click();
            QCoreApplication::processEvents();
            w->FKOKYAKU->grab();
            ours.push_back(msSince(t));
        }
        const Raw r = raw(QString::fromUtf8(kCustomers), {}, runs);
        figure("customer list shown (顧客)", median(ours), r, 2 * r.ms, "<= 2x raw");
        memoryLine("the customer list shown", started);
        w->FKOKYAKU->hide();
    }
    // ---- sales slip list: 売上 shows it; each run makes the window anew
    {
        std::vector<double> ours;
        for (int i = 0; i < runs; ++i) {
            delete w->salesList->FURIAGE();
            QElapsedTimer t;
            t.start();
            button(w, "SpeedButton45")->click();
            paint(w->salesList->FURIAGE());
            ours.push_back(msSince(t));
        }
        const Raw r = raw(QString::fromUtf8(kSlips), {}, runs);
        figure("sales slip list shown (売上)", median(ours), r, 2 * r.ms, "<= 2x raw");
        memoryLine("the sales slip list shown", started);
        w->salesList->close();
        loopTurn();
    }
    memoryLine("after the two lists were closed", started);

    // ---- aggregation: a year of lines, then the per-person list of the same year
    {
        std::vector<double> first, whole, gap, persons, personsCold;
        int lines = 0;
        for (int i = 0; i < runs; ++i) {
            button(w, "SpeedButton19")->click();
            TSYUUKEI2* a = w->SYUUKEI2;
            paint(a);
            a->DTP1->setDate(yearFrom);
            a->DTP2->setDate(yearTo);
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
            if (i == 0) memoryLine("a year of lines shown", started);
            t.restart();
            a->TAN_BTN->click();
            while (a->filling()) QCoreApplication::processEvents();
            a->SG1View->viewport()->repaint();
            persons.push_back(msSince(t));
            // The per-person list without the lines in memory: a new range, then back.
            a->DTP2->setDate(yearTo.addDays(-1));
            a->URI_BTN->click();
            while (a->filling()) QCoreApplication::processEvents();
            a->DTP2->setDate(yearTo);
            t.restart();
            a->TAN_BTN->click();
            while (a->filling()) QCoreApplication::processEvents();
            a->SG1View->viewport()->repaint();
            personsCold.push_back(msSince(t));
            button(a, "SpeedButton4")->click();
            loopTurn();
        }
        const Raw r = raw(QString::fromUtf8(kLines), {dayFrom, dayTo}, runs);
        std::printf("aggregation, one year: %d lines (raw %lld rows)\n", lines, static_cast<long long>(r.rows));
        figure("  first screen painted (売上一覧)", median(first), r, 300, "<= 300 ms");
        figure("  whole list read, totals painted", median(whole), r, 1.3 * r.ms, "<= 1.3x raw");
        std::printf("  %-46s %9.1f ms  target %-20s %s\n", "longest wait for the window meanwhile", median(gap),
                    "<= 100 ms", mark(median(gap), 100));
        figure("  per-person list (担当者集計), lines in memory", median(persons), r, 100, "<= 100 ms");
        figure("  per-person list, lines read anew", median(personsCold), r, median(whole) + 100,
               "<= lines list + 100");
        memoryLine("after the aggregation was closed", started);
    }

    // ---- the work windows, each with its data; the window made anew each run, as the button does
    auto closeWorkWindow = [w] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && top->isWindow()) top->close();
        loopTurn();
    };
    auto workWindow = [&](const char* what, const char* name, const std::function<QWidget*()>& give,
                          const Raw& r, double limitMs, const char* target) {
        std::vector<double> opened, given;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            button(w, name)->click();
            QCoreApplication::processEvents();
            if (QWidget* a = QApplication::activeWindow()) a->grab();
            opened.push_back(msSince(t));
            t.restart();
            QWidget* shown = give();
            paint(shown);
            given.push_back(msSince(t));
            if (i == 0) memoryLine(qPrintable(QStringLiteral("%1 shown with its data").arg(QString::fromUtf8(what))),
                                   started);
            closeWorkWindow();
        }
        figure(qPrintable(QStringLiteral("%1: window opened").arg(QString::fromUtf8(what))), median(opened), {}, 300,
               "<= 300 ms");
        figure(qPrintable(QStringLiteral("  its data shown (%1 rows raw)").arg(r.rows)), median(given), r,
               limitMs > 0 ? limitMs : std::max(2 * r.ms, kAtOnceMs), target);
        memoryLine("after the window was closed", started);
    };
    const QString code = QString::number(busiest);
    {
        // 請求: the busiest customer picked, the last month of the year shown.
        TSEQ* probe = nullptr;
        qint64 from = 0, to = 0;
        auto give = [&]() -> QWidget* {
            probe = w->SEQ;
            probe->SEQ_CALL(code);
            from = probe->core().KIKAN_BEGIN;
            to = probe->core().KIKAN_END;
            return probe;
        };
        // The period is known once the window computed it: one run first, the raw side after.
        button(w, "SpeedButton111")->click();
        loopTurn();
        give();
        closeWorkWindow();
        workWindow("statement (請求), busiest customer", "SpeedButton111", give,
                   raw(QString::fromUtf8(kCustomerLines), {busiest, from, to}, runs), 0, "<= 2x raw, or 100 ms");
    }
    workWindow("payments (入金), a year", "SpeedButton29",
               [&]() -> QWidget* {
                   TNYUKIN* n = w->NYUKIN;
                   n->DTP1->setDate(yearFrom);
                   n->DTP2->setDate(yearTo);
                   n->QITIRAN_ALL();
                   return n;
               },
               raw(QString::fromUtf8(kPayments), {dayFrom, dayTo}, runs), 0, "<= 2x raw, or 100 ms");
    workWindow("ledger (元帳), busiest customer", "SpeedButton14",
               [&]() -> QWidget* {
                   TMOTO* m = w->MOTO;
                   m->DATA_YOMIKOMI(busiest);
                   return m;
               },
               raw(QString::fromUtf8(kCustomerLines),
                   {busiest, daynum::fromDate(fiscalStart), daynum::fromDate(fiscalStart.addYears(1).addDays(-1))},
                   runs),
               0, "<= 2x raw, or 100 ms");
    workWindow("annual table (年間), F5集計", "SpeedButton13",
               [&]() -> QWidget* {
                   TSYUUKEI* s = w->SYUUKEI;
                   s->SpeedButton2Click();
                   return s;
               },
               raw(QString::fromUtf8(kAnnual),
                   {daynum::fromDate(fiscalStart.addMonths(-1)), daynum::fromDate(fiscalStart.addYears(1))}, runs),
               0, "<= 2x raw, or 100 ms");

    // ---- the side windows with the busiest customer's slip on screen
    {
        // 顧客履歴 of the busiest customer.
        std::vector<double> ours;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            button(w, "SpeedButton31")->click();
            paint(w->FRIREKI);
            ours.push_back(msSince(t));
            if (i == 0) memoryLine("customer history shown", started);
            w->closeHistoryAndSearch();
            loopTurn();
        }
        const auto q = history::historyQuery(code);
        const Raw r = raw(q ? q->sql : QString(), {busiest}, runs);
        figure("customer history (顧客履歴), busiest customer", median(ours), r, std::max(2 * r.ms, kAtOnceMs),
               "<= 2x raw, or 100 ms");
        memoryLine("after the history was closed", started);
    }
    {
        QElapsedTimer t;
        t.start();
        button(w, "SpeedButton23")->click();
        paint(w->FBUHIN);
        std::printf("  %-46s %9.1f ms\n", "parts (部品) shown", msSince(t));
        w->FBUHIN->close();
        loopTurn();
    }
    {
        // The settings window is modal: closed from its own event loop once painted.
        QTimer::singleShot(0, [] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                m->grab();
                m->close();
            }
        });
        QElapsedTimer t;
        t.start();
        button(w, "SpeedButton1")->click();
        std::printf("  %-46s %9.1f ms\n", "settings (設定) shown and closed", msSince(t));
        loopTurn();
    }
    memoryLine("every window closed again", started);
    const double peak = peakMb();
    std::printf("peak memory after opening every window once with its data: %.1f MB   target <= %.0f MB   %s\n", peak,
                kPeakTargetMb, mark(peak, kPeakTargetMb));
    // The windows go with the main window; its closing questions are not part of the run. The
    // copy of the book goes first: leaving without destructors would leave it behind.
    std::fflush(stdout);
    dir.remove();
    std::_Exit(0);
}
