#pragma once
// Shared pieces of the print tests: the fake printer installed for one test, key files written
// into a temporary settings folder, and a sample slip.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <pwd.h>
#include <unistd.h>

#include "platform/cp932.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "platform/printer_access_qt.h"
#include "print/slip_print_data.h"

namespace printtest {

// Installs a fresh fake printer as the program's printer for the life of the object.
class FakePrinterScope {
public:
    FakePrinterScope() {
        auto f = std::make_unique<FakePrinter>();
        fake_ = f.get();
        previous_ = printer::setCurrent(std::move(f));
    }
    ~FakePrinterScope() { printer::setCurrent(std::move(previous_)); }
    FakePrinter& operator*() { return *fake_; }
    FakePrinter* operator->() { return fake_; }

private:
    FakePrinter* fake_;
    std::unique_ptr<PrinterAccess> previous_;
};

// Writes a CP932 key file of "key=value" lines (CR LF).
inline void writeKeyFile(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : lines) f.write(cp932::encode(l) + "\r\n");
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A grid row of 12 cells: item name, mark, shape, quantity, unit, price, cost price, amount,
// cost amount.
inline QStringList row(int no, const QString& name, const QString& qty = {}, const QString& unit = {},
                       const QString& price = {}, const QString& amount = {}, const QString& mark = {},
                       const QString& shape = {}, const QString& cost = {}, const QString& costAmount = {}) {
    return {QString::number(no), QString(), name, mark, shape, qty, unit, price, cost, amount, costAmount, QString()};
}

// Slip with `lines` grid rows (all empty) and the given header.
inline SlipPrintData emptySlip(const QString& folder, int gridRows = 24) {
    SlipPrintData d;
    d.settingsFolder = folder;
    d.Bangou = QStringLiteral("1234");
    d.DTP1 = QDate(2024, 3, 5);
    d.YUBIN = QStringLiteral("123-4567");
    d.ADD1 = QStringLiteral("東京都千代田区一丁目");
    d.ADD2 = QStringLiteral("二番三号");
    d.NAME1 = QStringLiteral("株式会社サンプル");
    d.KEISYOU = QStringLiteral("御中");
    d.SG1 << QStringList();  // title row
    for (int r = 1; r <= gridRows; ++r) d.SG1 << row(r, QString());
    return d;
}

// Device pixels of logical units on the fake printer (factor 1).
constexpr int kShift = 56;  // the lower shift without margin file

// Makes Qt's printer write into a PDF file, with the set-up dialog answered OK, for the life
// of the object; counts the dialogs shown.
class PdfPrinterScope {
public:
    explicit PdfPrinterScope(const QString& pdf) {
        auto qt = std::make_unique<QtPrinterAccess>();
        qt->setPdfOutput(pdf);
        access = qt.get();
        previous_ = printer::setCurrent(std::move(qt));
        previousHandler_ = printer::setSetupDialogHandler([this](PrinterAccess&) {
            ++dialogs;
            return true;
        });
    }
    ~PdfPrinterScope() {
        printer::setSetupDialogHandler(previousHandler_);
        printer::setCurrent(std::move(previous_));
    }
    int dialogs = 0;
    QtPrinterAccess* access = nullptr;

private:
    std::unique_ptr<PrinterAccess> previous_;
    printer::SetupDialogHandler previousHandler_;
};

// Standard output of a program (UTF-8); empty when it does not finish within a minute.
inline QString runProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One image of a PDF as pdfimages lists it: its page, its kind ("image", "mask" for a stencil,
// "smask" for a soft mask), its size in pixels and the object that holds it.
struct PdfImage {
    int page = 0;
    QString type;
    int width = 0, height = 0;
    int object = 0;
    bool operator==(const PdfImage&) const = default;
};

// Every image of a PDF in the order pdfimages lists them; empty when there is none (or no
// pdfimages).
inline QList<PdfImage> pdfImages(const QString& pdf) {
    QList<PdfImage> r;
    const QStringList lines = runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    // Two heading lines, then "page num type width height color comp bpc enc interp object ...".
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
        if (f.size() < 11) continue;
        r.append({f[0].toInt(), f[2], f[3].toInt(), f[4].toInt(), f[10].toInt()});
    }
    return r;
}

inline std::ostream& operator<<(std::ostream& os, const PdfImage& i) {
    return os << "page " << i.page << " " << i.type.toStdString() << " " << i.width << "x" << i.height << " object "
              << i.object;
}

// A page (1-based) of a PDF rendered at 144 dpi without smoothing, so that every pixel of a
// glyph or line keeps its exact colour. Null when the tools are missing.
inline QImage renderPage(const QString& pdf, int page) {
    const QString p = QString::number(page);
    const QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    runProgram(QStringLiteral("pdftoppm"),
               {"-png", "-r", "144", "-aa", "no", "-aaVector", "no", "-f", p, "-l", p, "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// How many pixels of an image have each colour, white left out.
inline QHash<QRgb, int> inkCounts(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != qRgb(255, 255, 255)) ++counts[image.pixel(x, y)];
    return counts;
}

// The ink of every place a word is printed on a page of a PDF, in reading order: the
// commonest colour other than white inside the word's box.
inline QList<QColor> inksOf(const QString& pdf, int page, const QString& word) {
    const QString p = QString::number(page);
    const QString boxes = runProgram(QStringLiteral("pdftotext"), {"-bbox", "-f", p, "-l", p, pdf, "-"});
    const QImage image = renderPage(pdf, page);
    QList<QColor> inks;
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(5) != word) continue;
        const double scale = 144.0 / 72.0;  // points to pixels
        const QRect box(QPoint(int(m.captured(1).toDouble() * scale), int(m.captured(2).toDouble() * scale)),
                        QPoint(int(m.captured(3).toDouble() * scale), int(m.captured(4).toDouble() * scale)));
        const QHash<QRgb, int> counts = inkCounts(image, box);
        QRgb best = qRgb(255, 255, 255);
        int most = 0;
        for (auto c = counts.cbegin(); c != counts.cend(); ++c)
            if (c.value() > most) {
                most = c.value();
                best = c.key();
            }
        inks << QColor(best);
    }
    return inks;
}

// Where the CUPS PDF queue of scripts/setup-test-printer.sh puts the jobs of this user.
inline QString queueOutputFolder() {
    const passwd* pw = getpwuid(getuid());
    return QDir(QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData())).filePath(QStringLiteral("PDF"));
}

inline QStringList queueOutputs() {
    return QDir(queueOutputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Whether a PDF file has been written to its end: its last bytes hold the end-of-file mark.
inline bool writtenWhole(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 5) return false;
    f.seek(std::max<qint64>(0, f.size() - 1024));
    return f.readAll().contains("%%EOF");
}

// The first PDF the print queue made that was not among `before` and that `ours` accepts (other
// test programs may print meanwhile), each judged once it is written whole. Empty when none came
// within two minutes, a last resort far beyond what the queue takes on a busy machine.
inline QString queueOutput(const QStringList& before, const std::function<bool(const QString&)>& ours) {
    QElapsedTimer timer;
    timer.start();
    QStringList seen = before;
    while (timer.elapsed() < 120000) {
        for (const QString& f : queueOutputs()) {
            if (seen.contains(f)) continue;
            const QString path = QDir(queueOutputFolder()).filePath(f);
            if (!writtenWhole(path)) continue;
            if (ours(path)) return path;
            seen << f;
        }
        QThread::msleep(200);
    }
    return {};
}

}  // namespace printtest
