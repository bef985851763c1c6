// The receipt with its three frame fills (plain white, cross hatch, tiled bitmap): recording
// one A4 receipt into a page store, the image data the recorded page keeps, rendering it as a
// preview image, and printing it through Qt into a PDF file (time and size). Each filled
// figure is printed beside the plain receipt's as a ratio. Needs no data: the book's folder
// argument is accepted and not read.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
#include "platform/dialogs.h"
#include "print/page_view.h"
#include "print/receipt/receipt.h"
#include "platform/bounded_run.h"

namespace {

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

ReceiptPrintData receiptData(const QString& folder, const QStringList& fill) {
    ReceiptPrintData d;
    d.slip.settingsFolder = folder;
    QStringList keys{QStringLiteral("[社名]=株式会社ゼファロ"), QStringLiteral("[住所]=大阪市北区梅田1-1")};
    keys << fill;
    d.slip.settings = PrintSettings::fromLines(keys);
    d.slip.DTP1 = QDate(2024, 3, 15);
    d.slip.NAME1 = QStringLiteral("株式会社サンプル");
    d.slip.KEISYOU = QStringLiteral("御中");
    d.slip.Bangou = QStringLiteral("1234");
    d.slip.SUM_GOUKEI = Money::fromInt(123456);
    d.slip.SUM_KAZEI = Money::fromInt(123456);
    d.TADASIGAKI = QStringLiteral("品代として");
    return d;
}

// Bytes of image data the recorded calls hold (pictures and brush tiles, shared ones once).
qint64 imageBytes(const TMetafileEx& page) {
    qint64 n = 0;
    QList<qint64> seen;
    auto add = [&](const QImage& img) {
        if (img.isNull() || seen.contains(img.cacheKey())) return;
        seen << img.cacheKey();
        n += img.sizeInBytes();
    };
    for (const CanvasOp& op : page.ops) {
        add(op.image);
        add(op.brush.Bitmap);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    bounded::serveChildIfAsked(argc, argv);  // a start of this file as a logo's reader
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    printer::setSetupDialogHandler([](PrinterAccess&) { return true; });
    dialogs::setHandler([](const dialogs::Request&) { return 6; });
    receipt::setProvisoInput([](const QString& d) { return d; });

    QImage tile(64, 64, QImage::Format_RGB32);
    tile.fill(QColor(255, 250, 230));
    for (int i = 0; i < 64; ++i) tile.setPixelColor(i, i, QColor(230, 200, 160));
    const QString bmp = QDir(dir.path()).filePath(QStringLiteral("tile.bmp"));
    tile.save(bmp, "BMP");

    struct Fill {
        const char* name;
        QStringList keys;
    };
    const Fill fills[] = {
        {"plain", {}},
        {"cross hatch", {QStringLiteral("[クロス模様]=1"), QStringLiteral("[模様色]=12632256")}},
        {"bitmap", {QStringLiteral("[領収証BMP]=") + bmp}},
    };
    double plainRecord = 0, plainRender = 0, plainPdf = 0;
    qint64 plainSize = 0;
    std::printf("A4 receipt, three frame fills (median ms; ratio to the plain receipt)\n");
    for (const Fill& f : fills) {
        ReceiptPrintData d = receiptData(dir.path(), f.keys);
        printer::setCurrent(std::make_unique<FakePrinter>());
        TPrintPreview pp;
        const double record = medianMs(30, [&] { receipt::PP_PRINT_RYOSYUU(d, pp); });
        printer::RestoreCursor();
        const qint64 held = imageBytes(pp.GetPage(0));
        const PageView view = MAKE_PAGE_VIEW(pp.GetPage(0), 0.75, 96, 96);
        const double render = medianMs(10, [&] { (void)view.toImage(); });

        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("r.pdf"));
        auto qt = std::make_unique<QtPrinterAccess>();
        qt->setPdfOutput(pdf);
        printer::setCurrent(std::move(qt));
        const double print = medianMs(10, [&] { receipt::PRINT_RYOSYUU(d); });
        printer::RestoreCursor();
        const qint64 size = QFileInfo(pdf).size();
        if (plainRecord == 0) {
            plainRecord = record;
            plainRender = render;
            plainPdf = print;
            plainSize = size;
        }
        std::printf("%-12s record %.2f ms (x%.2f), image data kept %lld bytes, preview image %.2f ms (x%.2f), "
                    "PDF %.2f ms (x%.2f) %lld bytes (x%.2f)\n",
                    f.name, record, record / plainRecord, static_cast<long long>(held), render, render / plainRender,
                    print, print / plainPdf, static_cast<long long>(size), double(size) / double(plainSize));
    }
    return 0;
}
