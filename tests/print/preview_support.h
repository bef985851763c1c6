#pragma once
// Shared pieces of the preview tests: the fake printer for one test, documents recorded into a
// page store, and a sender window stand-in registered under a tag.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <memory>

#include "platform/cp932.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "print/preview_senders.h"

namespace previewtest {

// Installs a fresh fake printer (A4, 360 dpi, offsets 49/71) for the life of the object.
class FakePrinterInstalled {
public:
    FakePrinterInstalled() {
        auto f = std::make_unique<FakePrinter>();
        fake_ = f.get();
        previous_ = printer::setCurrent(std::move(f));
    }
    ~FakePrinterInstalled() { printer::setCurrent(std::move(previous_)); }
    FakePrinter* operator->() { return fake_; }
    FakePrinter& operator*() { return *fake_; }

private:
    FakePrinter* fake_;
    std::unique_ptr<PrinterAccess> previous_;
};

// The fake printer's A4 page.
constexpr int kA4PhysW = 2976, kA4PhysH = 4209, kOffX = 49, kOffY = 71, kA4HorzRes = 2878, kA4VertRes = 4066;
constexpr int kDpi = 360;

// The block every page carries in its printable area, page pixels.
const QRect kBlock(1000, 1000, 400, 400);

inline QString pageText(int n) { return QStringLiteral("第%1頁 見積").arg(n); }

// Records `pages` pages for the current printer: on each a 24-point text naming the page at
// (300, 200), a black block kBlock and a line.
inline void recordDoc(TPrintPreview& PP1, int pages) {
    PP1.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        if (n > 1) PP1.NewPage();
        Canvas& c = PP1.GetCanvas();
        c.Font.Name = QStringLiteral("ＭＳ ゴシック");
        c.Font.Size = 24;
        c.TextOut(300, 200, pageText(n));
        c.Brush.Color = 0;
        c.Brush.Style = BrushStyle::Solid;
        c.FillRect(QRect(kBlock.left(), kBlock.top(), kBlock.width(), kBlock.height()));
        c.Brush.Color = 0xFFFFFF;
        c.Pen.Width = 4;
        c.MoveTo(300, 3000);
        c.LineTo(2000, 3000);
    }
    PP1.EndDoc();
}

// A sender window's preview fields and printer routine, registered under its tag.
struct FakeSender {
    explicit FakeSender(const QString& tag) : tag(tag) { registerSelf(); }
    ~FakeSender() { preview::unregisterSender(tag); }
    FakeSender(const FakeSender&) = delete;
    FakeSender& operator=(const FakeSender&) = delete;

    void registerSelf() {
        PreviewSender s;
        s.PP1 = &PP1;
        s.PREV_PAGE = &PREV_PAGE;
        s.PREV_ZOOM = &PREV_ZOOM;
        s.print = [this] {
            ++prints;
            if (onPrint) onPrint();
        };
        s.FUUTOU_PREV = [this] { return FUUTOU_PREV; };
        preview::registerSender(tag, s);
    }

    QString tag;
    TPrintPreview PP1;
    int PREV_PAGE = 9;
    double PREV_ZOOM = 5.0;
    int prints = 0;
    bool FUUTOU_PREV = false;
    std::function<void()> onPrint;
};

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline bool isGrey(QRgb c) { return qRed(c) == 128 && qGreen(c) == 128 && qBlue(c) == 128; }
inline bool isWhite(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }
inline bool isDark(QRgb c) { return qGray(c) < 80; }

}  // namespace previewtest
