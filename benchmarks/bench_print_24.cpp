// The 24-row slip with 24 filled lines and every block in use: recording one page into a
// page store, printing it on the fake printer, rendering the recorded page at printer
// resolution, and printing it through Qt into a PDF file. Prints the median milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "platform/printer_access_qt.h"
#include "print/slip24.h"
#include "platform/bounded_run.h"

namespace {

// Builds one slip with every block filled: sender settings, addressee, invoice and size flags, and
// 24 item lines.
SlipPrintData sampleSlip(const QString& folder) {
    SlipPrintData d;
    d.settingsFolder = folder;
    // Each setting is a "[key]=value" line handed to fromLines.
    d.settings = PrintSettings::fromLines(
        {"[社名]=株式会社ゼファロ", "[支店]=大阪支店", "[〒]=〒530-0001", "[住所]=大阪市北区梅田1-1",
         "[tel]=TEL 06-0000-0000", "[fax]=FAX 06-0000-0001", "[TEXT1]=いつもありがとうございます",
         "[TEXT2]=今後ともよろしく", "[振込先]=みずほ銀行 本店", "[口座番号]=普通 1234567", "[名義]=カ）ゼファロ",
         "[形状幅]=25", "[パンチ穴線]=1"});
    d.Bangou = QStringLiteral("1234");
    d.DTP1 = QDate(2024, 3, 15);
    d.YUBIN = QStringLiteral("123-4567");
    d.ADD1 = QStringLiteral("東京都千代田区一丁目");
    d.ADD2 = QStringLiteral("二番三号");
    d.NAME1 = QStringLiteral("株式会社サンプル");
    d.KEISYOU = QStringLiteral("御中");
    d.SEIKYUU = true;
    d.Sunpou = true;
    // Row 0 is an empty list, so items occupy rows 1 to 24 and LAST_GYO matches the last one.
    d.SG1 << QStringList();
    for (int r = 1; r <= 24; ++r) {
        // Every third row (3, 6 … 24, eight in all) gets the long name; odd rows also carry
        // "10×20", and each row's 1440 is 12 × 120.
        const QString name = r % 3 ? QStringLiteral("ボールペン 黒 0.5mm")
                                   : QStringLiteral("　　とても長い品名の商品でございますので縮小されて二行になる商品です");
        d.SG1 << QStringList{QString::number(r), QString(), name, QString(), r % 2 ? QStringLiteral("10×20") : QString(),
                             "12", QStringLiteral("本"), "120", QString(), "1440", QString(), QString()};
    }
    d.LAST_GYO = 24;
    return d;
}

// Sorts the run times and returns the element at size/2: index 25 of 50 runs, index 5 of 10, the
// upper of the two middle values.
double medianMs(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const SlipPrintData d = sampleSlip(dir.path());
    // Confirms the printer setup dialog at once so printing never waits for input.
    printer::setSetupDialogHandler([](PrinterAccess&) { return true; });

    auto fake = std::make_unique<FakePrinter>();
    // Keeps a plain pointer to the fake before ownership moves to printer::setCurrent; it is read
    // only while the fake is still current.
    FakePrinter* fp = fake.get();
    printer::setCurrent(std::move(fake));

    TPrintPreview pp;
    // The same preview is recorded 50 times, and the op count printed is from the last recording.
    const double record = medianMs(50, [&] { PP_PRINT24(d, pp); });
    printer::RestoreCursor();
    std::printf("record one 24-row page into the page store: %.2f ms (%d ops)\n", record,
                int(pp.GetPage(0).ops.size()));

    const double print = medianMs(50, [&] { PRINT24(d); });
    std::printf("print one 24-row page on the fake printer: %.2f ms (%d pages)\n", print, fp->job().PageCount());

    const double render = medianMs(10, [&] {
        // Renders at scale 1.0 and discards the image, so only the rendering is measured.
        const QImage img = pp.GetPage(0).Render(1.0);
        (void)img;
    });
    std::printf("render the recorded page at 360 dpi (2878 x 4066): %.2f ms\n", render);

    auto qt = std::make_unique<QtPrinterAccess>();
    qt->setPdfOutput(dir.filePath(QStringLiteral("slip.pdf")));
    // Replaces the fake printer, so PRINT24 now writes a PDF into the temporary folder, which is
    // removed with it.
    printer::setCurrent(std::move(qt));
    const double pdf = medianMs(10, [&] { PRINT24(d); });
    std::printf("print one 24-row page through Qt into a PDF file (600 dpi): %.2f ms\n", pdf);
    return 0;
}
