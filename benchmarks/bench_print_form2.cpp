// Form No. 2 with a long slip: 300 lines in 30 categories, printed as 納品書, 請求書 and 伝票控
// with every block in use. Times the subtotal copy, recording into a page store, printing on
// the fake printer, rendering one recorded page at printer resolution and printing through Qt
// into a PDF file. Prints the median milliseconds.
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
#include "print/form2.h"
#include "platform/bounded_run.h"

namespace {

constexpr int kLines = 300;

SlipPrintData sampleSlip(const QString& folder) {
    SlipPrintData d;
    d.settingsFolder = folder;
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
    d.NOUHIN = d.SEIKYUU = d.HIKAE = true;
    d.Sunpou = true;
    // Row 0 of the grid is twelve empty strings, so the data lines take rows 1 to kLines, the same
    // count that LAST_GYO is given below.
    d.SG1 << QStringList(QList<QString>(12));
    for (int r = 1; r <= kLines; ++r) {
        // Every third line (r = 3, 6, …, 300, so 100 lines) gets the long name; the other 200 get
        // the short one.
        const QString name = r % 3 ? QStringLiteral("ボールペン 黒 0.5mm")
                                   : QStringLiteral("　　とても長い品名の商品でございますので縮小されて二行になる商品です");
        // Odd lines get a size, so 150 of the 300 have one; each line is 12 × 120 = 1440.
        d.SG1 << QStringList{QString::number(r), QStringLiteral("分類%1").arg((r - 1) / 10), name, QString(),
                             r % 2 ? QStringLiteral("10×20") : QString(), "12", QStringLiteral("本"), "120", QString(),
                             "1440", QString(), QString()};
    }
    d.LAST_GYO = kLines;
    // The totals match the lines: 1440 × 300 = 432,000, and the tax 72 × 300 = 21,600.
    d.SUM_GOUKEI = Money::fromInt(1440 * kLines);
    d.SUM_ZEINUKI = d.SUM_GOUKEI;
    d.SUM_ZEI = Money::fromInt(72 * kLines);
    return d;
}

// The times are sorted and the element at size / 2 is taken; for an even count it is the upper
// middle one, e.g. with 10 runs the sixth smallest.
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
    // Set before the QApplication is built, since the platform plugin is chosen when it is
    // constructed; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const SlipPrintData d = sampleSlip(dir.path());
    printer::setSetupDialogHandler([](PrinterAccess&) { return true; });

    GridRows sgd;
    // Each run assigns sgd again; the last result feeds every step below, and the count printed
    // leaves out one row, as row 0 of SG1 holds no line.
    const double subtotals = medianMs(50, [&] { sgd = SYOKEI_MAKE(d.SG1); });
    std::printf("subtotal copy of %d lines (%d rows after): %.3f ms\n", kLines, int(sgd.size()) - 1, subtotals);

    auto fake = std::make_unique<FakePrinter>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards; it is
    // used to read the job's page count.
    FakePrinter* fp = fake.get();
    printer::setCurrent(std::move(fake));

    TPrintPreview pp;
    const double record = medianMs(10, [&] { PP_PRINT_SEQ(d, sgd, pp); });
    qsizetype ops = 0;
    // Ops are summed over every recorded page from the last of the ten runs.
    for (int i = 0; i < pp.PageCount(); ++i) ops += pp.GetPage(i).ops.size();
    std::printf("record form No. 2 into the page store: %.2f ms (%d pages, %lld ops)\n", record, pp.PageCount(),
                static_cast<long long>(ops));

    const double print = medianMs(10, [&] { PRINT_SEQ(d, sgd); });
    std::printf("print form No. 2 on the fake printer: %.2f ms (%d pages)\n", print, fp->job().PageCount());

    const double render = medianMs(5, [&] {
        // Page index 1 is the second page, so the recording must have produced at least two pages.
        const QImage img = pp.GetPage(1).Render(1.0);
        (void)img;
    });
    // The resolution and size in this text are fixed wording, not measured from img.
    std::printf("render one recorded page at 360 dpi (2878 x 4066): %.2f ms\n", render);

    auto qt = std::make_unique<QtPrinterAccess>();
    qt->setPdfOutput(dir.filePath(QStringLiteral("form2.pdf")));
    // The fake printer is replaced here, so later PRINT_SEQ calls go through Qt into the PDF in
    // the temporary folder.
    printer::setCurrent(std::move(qt));
    const double pdf = medianMs(3, [&] { PRINT_SEQ(d, sgd); });
    std::printf("print form No. 2 through Qt into a PDF file (600 dpi): %.2f ms\n", pdf);
    return 0;
}
