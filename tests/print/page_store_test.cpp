/*
 * Checks the page store of TPrintPreview under a fake printer. It covers the exact error texts for
 * calls made out of order, how BeginDoc, NewPage, EndDoc and Abort change the page count and the
 * Printing state, and that font, pen and brush carry from page to page. It also checks that each
 * run keeps the metrics it began with, and how a finished page is drawn, rendered and played back.
 * Every test opens a FakePrinterScope before it touches TPrintPreview.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/page_store.h"
#include "print_support.h"

using printtest::FakePrinterScope;

namespace {

// Runs f and returns the text of the EPrintPreviewError it throws, or "(no error)" when f returns
// normally; any other exception passes through and fails the test.
template <typename F>
QString errorOf(F&& f) {
    try {
        f();
    } catch (const EPrintPreviewError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
}

}  // namespace

TEST(PageStore, MisuseRaisesTheExactMessages) {
    FakePrinterScope fake;
    TPrintPreview pp;
    // Before BeginDoc, NewPage, EndDoc and GetCanvas each refuse with a "not Printing" message;
    // the texts are compared whole, prefix and punctuation included, so even one changed character
    // breaks these checks.
    EXPECT_EQ(errorOf([&] { pp.NewPage(); }), QStringLiteral("TPrintPreview.NewPage: not Printing"));
    EXPECT_EQ(errorOf([&] { pp.EndDoc(); }), QStringLiteral("TPrintPreview.EndDoc: not Printing"));
    EXPECT_EQ(errorOf([&] { pp.GetCanvas(); }), QStringLiteral("TPrintPreview.GetCanvas: not Printing"));
    EXPECT_EQ(errorOf([&] { pp.GetPage(0); }), QStringLiteral("TPrinterCanvas.GetPage: Index is out of Range"));

    pp.BeginDoc();
    pp.NewPage();
    // BeginDoc opens page 1 and NewPage adds page 2, so the count is already 2 before EndDoc.
    EXPECT_EQ(pp.PageCount(), 2);  // counted while recording too
    EXPECT_EQ(errorOf([&] { pp.BeginDoc(); }), QStringLiteral("TPrintPreview: BeginDoc: Already Printing"));
    EXPECT_EQ(pp.PageCount(), 2) << "the pages recorded so far stay";
    EXPECT_TRUE(pp.Printing());
    // While recording, reading a page is refused even for an index that is in range.
    EXPECT_EQ(errorOf([&] { pp.GetPage(0); }),
              QStringLiteral("TPrinterPreview.GetPage: Pages cannot be used when printing"));
    pp.EndDoc();
    // After EndDoc the valid indices are 0 and 1; both -1 and 2 fall outside.
    EXPECT_EQ(errorOf([&] { pp.GetPage(-1); }), QStringLiteral("TPrinterCanvas.GetPage: Index is out of Range"));
    EXPECT_EQ(errorOf([&] { pp.GetPage(2); }), QStringLiteral("TPrinterCanvas.GetPage: Index is out of Range"));
    EXPECT_NO_THROW(pp.GetPage(1));
}

TEST(PageStore, BeginDocThenEndDocLeavesOneEmptyPage) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc();
    pp.EndDoc();
    // An empty run still yields the one page BeginDoc opened, with no drawing operations in it.
    EXPECT_EQ(pp.PageCount(), 1);
    EXPECT_TRUE(pp.GetPage(0).ops.isEmpty());
    EXPECT_FALSE(pp.Printing());
}

TEST(PageStore, PageOneStartsAtNinePointsOfThePrinter) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc();
    Canvas& c = pp.GetCanvas();
    EXPECT_EQ(c.Font.Size, 9);
    EXPECT_EQ(c.Font.PixelsPerInch, 360);
    c.TextOut(0, 0, QStringLiteral("a"));
    pp.EndDoc();
    // 9 points at 360 pixels per inch give 9 × 360 / 72 = 45 pixels of font height in the recorded
    // operation.
    EXPECT_EQ(pp.GetPage(0).ops.at(0).font.pixelHeight(), 45);
}

TEST(PageStore, FontPenAndBrushCarryOverToTheNextPage) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc();
    Canvas& c1 = pp.GetCanvas();
    c1.Font.Name = QStringLiteral("ＭＳ 明朝");
    c1.Font.Size = 14;
    c1.Font.Bold = true;
    c1.Font.Color = 255;
    c1.Pen.Width = 5;
    c1.Pen.Color = 32768;
    c1.Pen.Style = PenStyle::Dot;
    c1.Brush.Style = BrushStyle::Clear;
    const CanvasFont font = c1.Font;  // the first page's canvas goes with NewPage
    pp.NewPage();
    Canvas& c2 = pp.GetCanvas();
    // NewPage hands the finished page's font, pen and brush to the next canvas but not its
    // drawing, so page 0 stays empty and the text drawn after NewPage lands in page 1.
    EXPECT_EQ(c2.Font, font);
    EXPECT_EQ(c2.Pen.Width, 5);
    EXPECT_EQ(c2.Pen.Color, 32768);
    EXPECT_EQ(c2.Pen.Style, PenStyle::Dot);
    EXPECT_EQ(c2.Brush.Style, BrushStyle::Clear);
    c2.TextOut(1, 2, QStringLiteral("x"));
    pp.EndDoc();
    EXPECT_TRUE(pp.GetPage(0).ops.isEmpty());
    ASSERT_EQ(pp.GetPage(1).ops.size(), 1);
    EXPECT_EQ(pp.GetPage(1).ops.at(0).font.Size, 14);
}

TEST(PageStore, NextBeginDocDropsThePreviousPages) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc();
    pp.NewPage();
    pp.NewPage();
    pp.EndDoc();
    // Three pages: one from BeginDoc and one for each NewPage.
    EXPECT_EQ(pp.PageCount(), 3);
    pp.BeginDoc();
    // The new BeginDoc drops the previous run at once, before any EndDoc, leaving only its own
    // first page.
    EXPECT_EQ(pp.PageCount(), 1);
    pp.EndDoc();
}

TEST(PageStore, PrinterMetricsAreKeptWithThePages) {
    FakePrinterScope fake;
    fake->ApplySettings();
    TPrintPreview pp;
    pp.BeginDoc();
    pp.EndDoc();
    // The printer changes after the run: the pages still belong to the portrait A4 set-up.
    fake->SetOrientation(true);
    fake->SetPaperSizeIndex(1);
    fake->ApplySettings();
    // Metrics() and each page keep the values read when the run began, while a fresh
    // GetPrinterMetrics reads the changed printer, so the two differ.
    EXPECT_EQ(pp.Metrics().HorzRes, 2878);
    EXPECT_EQ(pp.Metrics().VertRes, 4066);
    EXPECT_EQ(pp.Metrics().PhysicalWidth, 2976);
    EXPECT_EQ(pp.GetPage(0).Size(), QSize(2878, 4066));
    EXPECT_EQ(pp.GetPage(0).metrics.PhysicalOffsetY, 71);
    TPrinterMetrics now;
    GetPrinterMetrics(now);
    EXPECT_NE(now.HorzRes, 2878);
}

TEST(PageStore, AbortLeavesTheStoreUsable) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc();
    pp.GetCanvas().TextOut(0, 0, QStringLiteral("half"));
    // Abort ends the run without removing the page it had begun; a later BeginDoc starts clean,
    // and its page holds none of the aborted text.
    pp.Abort();
    EXPECT_FALSE(pp.Printing());
    EXPECT_EQ(pp.PageCount(), 1);
    EXPECT_NO_THROW(pp.BeginDoc());
    pp.EndDoc();
    EXPECT_TRUE(pp.GetPage(0).ops.isEmpty());
    pp.Abort();  // idle: nothing happens
    EXPECT_EQ(pp.PageCount(), 1);
}

TEST(PageStore, DrawLiftsTheClipAndRestoresIt) {
    FakePrinterScope fake;
    TPrinterMetrics m = TPrinterMetrics::fromDevice(96, 96, 200, 200, 220, 220, 10, 10);
    TPrintPreview pp;
    pp.BeginDoc(m);
    Canvas& c = pp.GetCanvas();
    c.Brush.Color = 0x0000FF;  // red fill
    c.Pen.Color = 0x0000FF;
    c.Rectangle(0, 0, 200, 200);
    pp.EndDoc();

    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRegion clip(QRect(0, 0, 20, 20));
    p.setClipRegion(clip);
    // Draw must drop the painter's 20 × 20 clip while painting and put the same region back
    // afterwards; the checks below test both halves, including red at (150, 150), far outside the
    // clip.
    pp.GetPage(0).Draw(p, QRectF(0, 0, 200, 200));
    EXPECT_TRUE(p.hasClipping());
    EXPECT_EQ(p.clipRegion(), clip);
    p.end();
    // The whole page was drawn, outside the clip rectangle too.
    EXPECT_EQ(img.pixelColor(150, 150), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(255, 0, 0));
}

TEST(PageStore, DrawScalesThePageIntoTheRectangle) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc(TPrinterMetrics::fromDevice(96, 96, 100, 100, 100, 100, 0, 0));
    Canvas& c = pp.GetCanvas();
    c.Brush.Color = 0;
    c.FillRect(QRect(50, 50, 50, 50));  // lower right quarter black
    pp.EndDoc();
    // Render(2.0) doubles the 100 × 100 page to 200 × 200: image pixel (150, 150) maps to page
    // point (75, 75) inside the black quarter, and (90, 90) maps to (45, 45) just outside it.
    const QImage img = pp.GetPage(0).Render(2.0);
    EXPECT_EQ(img.size(), QSize(200, 200));
    EXPECT_EQ(img.pixelColor(150, 150), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(90, 90), QColor(Qt::white));
}

TEST(PageStore, PlaybackOnAnotherCanvasRepeatsTheCalls) {
    FakePrinterScope fake;
    TPrintPreview pp;
    pp.BeginDoc();
    Canvas& c = pp.GetCanvas();
    c.Font.Size = 11;
    c.TextOut(5, 6, QStringLiteral("伝票№"));
    c.MoveTo(1, 2);
    c.LineTo(3, 4);
    pp.EndDoc();
    QList<CanvasOp> copy;
    RecordingCanvas rc(&copy, 360);
    pp.GetPage(0).PlayOn(rc);
    // One operation comes back per call: text, MoveTo, then LineTo, and the LineTo operation
    // carries its start point from the MoveTo, so x1 = 1 and y2 = 4.
    ASSERT_EQ(copy.size(), 3);
    EXPECT_EQ(copy[0].text, QStringLiteral("伝票№"));
    EXPECT_EQ(copy[0].font.Size, 11);
    EXPECT_EQ(copy[2].x1, 1);
    EXPECT_EQ(copy[2].y2, 4);
}
