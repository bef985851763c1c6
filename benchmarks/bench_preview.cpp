// Opening the preview of a 10-page document and paging through it, each step timed until the
// page's pixels are built and painted. Both must stay well under 100 ms to feel immediate.
// Prints the timings; exits with 1 when a step takes 100 ms or more.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "print/page_view_widget.h"
#include "print/preview.h"
#include "print/preview_senders.h"
#include "platform/bounded_run.h"

namespace {

// A dense list page: a header, 60 rows of eight columns with rules, totals at the foot.
void recordDocument(TPrintPreview& PP1, int pages) {
    PP1.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        if (n > 1) PP1.NewPage();
        Canvas& c = PP1.GetCanvas();
        c.Font.Name = QStringLiteral("ＭＳ 明朝");
        c.Font.Size = 18;
        c.Font.Bold = true;
        c.TextOut(900, 80, QStringLiteral("売上一覧表　第%1頁").arg(n));
        c.Font.Bold = false;
        c.Font.Name = QStringLiteral("ＭＳ ゴシック");
        c.Font.Size = 9;
        for (int r = 0; r < 60; ++r) {
            const int y = 300 + r * 60;
            for (int col = 0; col < 8; ++col)
                c.TextOut(40 + col * 350, y, col == 1 ? QStringLiteral("品名サンプル%1-%2").arg(n).arg(r)
                                                      : QStringLiteral("%L1").arg((n * 1000 + r * 37 + col) * 113));
            c.MoveTo(30, y + 55);
            c.LineTo(2850, y + 55);
        }
        c.Pen.Width = 6;
        c.Rectangle(30, 280, 2850, 300 + 60 * 60);
        c.Pen.Width = 1;
        c.TextOut(2200, 3950, QStringLiteral("合計 \\1,234,567"));
    }
    PP1.EndDoc();
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    printer::setCurrent(std::make_unique<FakePrinter>());
    QTemporaryDir folder;
    const QString settings = folder.path() + QLatin1Char('/');

    TPrintPreview PP1;
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    recordDocument(PP1, 10);
    preview::SenderRegistration reg(preview::ROOT, PreviewSender{&PP1, &PREV_PAGE, &PREV_ZOOM, {}, {}});
    preview::WriteSenderTag(settings, preview::ROOT);

    bool slow = false;
    auto report = [&slow](const char* what, double worst, double mean) {
        std::printf("%-34s worst %7.2f ms   mean %7.2f ms\n", what, worst, mean);
        if (worst >= 100.0) slow = true;
    };

    // Opening: the window created, shown, page 1 built and painted.
    double openWorst = 0, openSum = 0;
    const int opens = 5;
    for (int i = 0; i < opens; ++i) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<TPREV>(settings);
        w->show();
        w->Image2->rendered();
        QApplication::processEvents();
        const double e = ms(t);
        openWorst = std::max(openWorst, e);
        openSum += e;
    }
    report("open preview (10 pages)", openWorst, openSum / opens);

    TPREV w(settings);
    w.show();
    QApplication::processEvents();
    for (double zoom : {0.75, 2.0}) {
        while (PREV_ZOOM < zoom) w.SpeedButton1Click();
        w.SpeedButton7Click();
        w.Image2->rendered();
        QApplication::processEvents();
        double worst = 0, sum = 0;
        int steps = 0;
        for (int round = 0; round < 2; ++round) {
            for (int p = 2; p <= 10; ++p) {
                QElapsedTimer t;
                t.start();
                w.SpeedButton9Click();
                w.Image2->rendered();
                QApplication::processEvents();
                const double e = ms(t);
                worst = std::max(worst, e);
                sum += e;
                ++steps;
            }
            w.SpeedButton7Click();
            QApplication::processEvents();
        }
        char label[64];
        std::snprintf(label, sizeof label, "next page at zoom %.2f", zoom);
        report(label, worst, sum / steps);
    }
    std::printf(slow ? "SLOW: a step took 100 ms or more\n" : "ok\n");
    return slow ? 1 : 0;
}
