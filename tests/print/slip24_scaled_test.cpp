// The 24-row slip on a printable area that is not the logical page: every position goes
// through the factor of its own axis (single precision), the product is cut toward zero, and
// canvas widths are turned back into logical units by the same factor.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/canvas.h"
#include "print/slip24.h"
#include "print_support.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::row;
using printtest::writeKeyFile;
using testsupport::TempFolder;

namespace {

// B5 on the fake printer: 2580 × 3643 paper, 49/71 left/top and 49/72 right/bottom margins.
constexpr int kB5Width = 2580 - 49 - 49;
constexpr int kB5Height = 3643 - 71 - 72;

struct Axis {
    float f;
    int origin;
    int at(long double v) const { return int(std::trunc(v * static_cast<long double>(f) + origin)); }
    int len(long double v) const { return int(std::trunc(v * static_cast<long double>(f))); }
    int logical(long double px) const { return int(std::trunc(px / static_cast<long double>(f))); }
};

class Slip24ScaledTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeKeyFile(t.file("PRINT24.ixi"), {"[ORIENT]=0", "[PRINTER]=0", "[PAPER]=2"});
        d = printtest::emptySlip(t.path());
        d.NOUHIN = true;
        fx = float(static_cast<long double>(kB5Width) / 2878);
        fy = float(static_cast<long double>(kB5Height) / 4066);
    }
    void TearDown() override { printer::RestoreCursor(); }

    const CanvasOp& text(const QString& s) {
        const CanvasOp* op = pp.GetPage(0).findText(s);
        EXPECT_NE(op, nullptr) << s.toStdString();
        static CanvasOp none;
        return op ? *op : none;
    }
    const CanvasOp* line(const QLine& l) {
        for (const CanvasOp& op : pp.GetPage(0).ops)
            if (op.kind == CanvasOp::Kind::LineTo && QLine(op.x1, op.y1, op.x2, op.y2) == l) return &op;
        return nullptr;
    }

    TempFolder t;
    FakePrinterScope fake;
    TPrintPreview pp;
    SlipPrintData d;
    float fx = 1, fy = 1;
};

}  // namespace

TEST_F(Slip24ScaledTest, PositionsGoThroughTheFactorOfTheirAxis) {
    d.settings = PrintSettings::fromLines({"[24/36xBase]=3", "[24/36yBase]=2", "[形状幅]=20.5", "[パンチ穴線]=1",
                                           "[パンチ穴位置3]=2.5"});
    d.Sunpou = true;
    d.SG1[1] = row(1, QStringLiteral("　ボールペン"), "1234", QStringLiteral("本"), "120", "1200", QString(),
                   QStringLiteral("A4"));
    d.LAST_GYO = 1;
    bool cancel = true;
    ASSERT_TRUE(PP_PRINT24(d, pp, &cancel));
    ASSERT_EQ(pp.GetPage(0).Size(), QSize(kB5Width, kB5Height));

    const Axis X{fx, int(std::trunc(3 * 14 * static_cast<long double>(fx)))};
    const Axis Y0{fy, int(std::trunc(2 * 14 * static_cast<long double>(fy)))};
    // Below the company block the origin moves down by the 4 mm shift, scaled on its own.
    const Axis Y{fy, Y0.origin + Y0.len(56)};

    // Upper blocks: unshifted origin.
    const CanvasOp& no = text(QStringLiteral("伝票№"));
    EXPECT_EQ(QPoint(no.x1, no.y1), QPoint(X.at(2180), Y0.at(137)));
    // Lead sentence: shifted origin.
    const CanvasOp& lead = text(QStringLiteral("下記の通り納品申し上げます。"));
    EXPECT_EQ(QPoint(lead.x1, lead.y1), QPoint(X.at(300), Y.at(780)));

    // Body frame and the dotted line of the shape column (20.5 mm: 287 units).
    EXPECT_NE(line(QLine(X.at(250), Y.at(970), X.at(2700), Y.at(970))), nullptr);
    const CanvasOp* dotted = line(QLine(X.at(1600 - 287), Y.at(850), X.at(1600 - 287), Y.at(3850)));
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->pen.Style, PenStyle::Dot);

    // Column caption: centred vertically in the caption row.
    const CanvasOp& qtyCap = text(QStringLiteral("数 量"));
    const int capY = 850 + Y.logical(std::trunc((120 * static_cast<long double>(fy) - qtyCap.h) / 2));
    EXPECT_EQ(qtyCap.y1, Y.at(capY));
    EXPECT_EQ(qtyCap.x1, X.at(1600 + X.logical(std::trunc((254 * static_cast<long double>(fx) - qtyCap.w) / 2))));

    // Item name: the ideographic space becomes an indent in logical units.
    const CanvasOp& item = text(QStringLiteral("ボールペン"));
    CanvasFont f = item.font;
    const int indent = X.logical(canvas::textWidth(f, QStringLiteral("　")));
    EXPECT_EQ(item.x1, X.at(260 + indent));
    EXPECT_EQ(item.y1, Y.at(970 + Y.logical(std::trunc((120 * static_cast<long double>(fy) - item.h) / 2))));

    // Shape text 10 units right of its column's left edge.
    EXPECT_EQ(text(QStringLiteral("A4")).x1, X.at(1600 - 287 + 10));

    // Right-aligned numbers: the width is taken back to logical units.
    const CanvasOp& qty = text(QStringLiteral("1,234"));
    EXPECT_EQ(qty.x1, X.at(1834 - X.logical(qty.w)));
    const CanvasOp& amount = text(QStringLiteral("     1,200"));
    EXPECT_EQ(amount.x1, X.at(2670 - X.logical(amount.w)));
    const CanvasOp& total = text(QStringLiteral("\\1,260"));
    EXPECT_EQ(QPoint(total.x1, total.y1), QPoint(X.at(2670 - X.logical(total.w)), Y.at(3880)));

    // Punch mark: device x 0 to trunc(110 × x factor), half the page height plus its offset.
    const int py = kB5Height / 2 + int(std::trunc(2.5L * 14 * static_cast<long double>(fy)));
    const CanvasOp* punch = line(QLine(0, py, int(std::trunc(110 * static_cast<long double>(fx))), py));
    ASSERT_NE(punch, nullptr);
}

TEST(Slip24SecondLine, HundredCharactersNeverCutACharacterInTwo) {
    // Names may hold characters outside the basic plane (𠮷 of some family names): the second
    // line of a broken name counts them as one character each and keeps them whole.
    TempFolder t;
    FakePrinterScope fake;
    TPrintPreview pp;
    SlipPrintData d = printtest::emptySlip(t.path());
    d.NOUHIN = true;
    const QString yoshi = QString::fromUcs4(U"\U00020BB7");
    QString tail;
    for (int i = 0; i < 110; ++i) tail += yoshi;
    d.SG1[1] = row(1, QString(60, QChar(0x6F22)) + tail);
    d.LAST_GYO = 1;
    bool cancel = true;
    ASSERT_TRUE(PP_PRINT24(d, pp, &cancel));
    printer::RestoreCursor();
    // 33 full-width characters of 40 pixels fill the first line (1330 pixels at 8 points).
    ASSERT_NE(pp.GetPage(0).findText(QString(33, QChar(0x6F22))), nullptr);
    QString expected(27, QChar(0x6F22));
    for (int i = 0; i < 73; ++i) expected += yoshi;
    EXPECT_NE(pp.GetPage(0).findText(expected), nullptr);
}
