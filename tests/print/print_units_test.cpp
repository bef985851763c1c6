/*
 * Checks how logical page units map onto device pixels, which printer metrics are derived from raw
 * device values, and how tolerant string-to-number reading works. PageScale multiplies by a
 * single-precision factor of device size over the logical page (2878 by 4066 unless given),
 * truncates toward zero and adds an origin set in millimetres.
 */
#include <gtest/gtest.h>

#include "platform/print_units.h"
#include "platform/printer_access_fake.h"

using printunits::PageScale;

TEST(PageScale, FakePrinterMapsLogicalUnitsOntoPixels) {
    // Device size equals the logical page, so both factors are exactly 1 and points pass through
    // unchanged.
    PageScale s(2878, 4066);
    EXPECT_EQ(s.fx(), 1.0f);
    EXPECT_EQ(s.fy(), 1.0f);
    EXPECT_EQ(s.X(250), 250);
    EXPECT_EQ(s.Y(3850), 3850);
    // An origin is 14 logical units a millimetre times the factor: 3 × 14 = 42 and 2 × 14 = 28,
    // added to every later point.
    s.setOriginMM(3, 2);  // 3 mm and 2 mm
    EXPECT_EQ(s.originX(), 42);
    EXPECT_EQ(s.originY(), 28);
    EXPECT_EQ(s.X(250), 292);
    EXPECT_EQ(s.Y(137), 165);
    EXPECT_EQ(s.W(110), 110);  // lengths take no origin
}

TEST(PageScale, FactorIsSinglePrecision) {
    // 4792 / 2878 held as a float is a little below the true quotient: the point 1439 lands on
    // 2395, where the exact quotient would give 2396.
    PageScale s(4792, 6851);
    EXPECT_EQ(s.fx(), float(4792.0L / 2878.0L));
    EXPECT_EQ(s.X(1439), 2395);
    EXPECT_EQ(s.X(2878), 4791);
    // Origins: trunc(mm × 14 × factor).
    s.setOriginMM(10, 0);
    // 10 × 14 = 140 units times about 1.665 is 233.1, cut to 233.
    EXPECT_EQ(s.originX(), 233);
    EXPECT_EQ(s.X(0), 233);
}

TEST(PageScale, TruncatesTowardZero) {
    PageScale s(2400, 3390);  // factor below 1
    // 1439 is half of 2878, so the exact result is 1200; the single-precision product falls just
    // under and truncates to 1199.
    EXPECT_EQ(s.X(1439), 1199);
    EXPECT_EQ(s.X(-1), 0);  // -0.83 cut toward zero
    EXPECT_EQ(s.W(-3), -2);
    // Going back divides by the factor: 1199 × 2878 / 2400 ≈ 1437.8, truncated, so a round trip
    // can lose units.
    EXPECT_EQ(s.toLogicalX(1199), 1437);
}

TEST(PageScale, OtherLogicalPages) {
    // The last two arguments give the logical page; equal sizes again give factor 1.
    PageScale a5(2878, 2033, 2878, 2033);
    EXPECT_EQ(a5.fy(), 1.0f);
    PageScale land(4066, 2878, 4066, 2878);
    EXPECT_EQ(land.X(4000), 4000);
}

TEST(PrinterMetrics, EveryFieldFromTheDeviceValues) {
    // Arguments: dots per inch across and down, printable size, physical size, physical offset,
    // then the scale in percent.
    const TPrinterMetrics m = TPrinterMetrics::fromDevice(360, 360, 2878, 4066, 2976, 4209, 49, 71, 100);
    EXPECT_EQ(m.HorzRes, 2878);
    EXPECT_EQ(m.VertRes, 4066);
    EXPECT_DOUBLE_EQ(m.PageWidthMM, 2878 / 360.0 * 25.4);
    EXPECT_DOUBLE_EQ(m.PageHeightMM, 4066 / 360.0 * 25.4);
    EXPECT_EQ(m.PhysicalWidth, 2976);
    EXPECT_EQ(m.PhysicalHeight, 4209);
    EXPECT_DOUBLE_EQ(m.PaperWidthMM, 2976 / 360.0 * 25.4);
    EXPECT_DOUBLE_EQ(m.PaperHeightMM, 4209 / 360.0 * 25.4);
    EXPECT_EQ(m.LogPixelsX, 360);
    EXPECT_EQ(m.LogPixelsY, 360);
    EXPECT_EQ(m.PhysicalOffsetX, 49);
    EXPECT_EQ(m.PhysicalOffsetY, 71);
    // Each margin is the paper left past the printable area and the offset: 2976 − 2878 − 49 = 49,
    // 4209 − 4066 − 71 = 72.
    EXPECT_EQ(m.RightMargin, 49);
    EXPECT_EQ(m.BottomMargin, 72);
    EXPECT_DOUBLE_EQ(m.OffsetXMM, 49 / 360.0 * 25.4);
    EXPECT_DOUBLE_EQ(m.OffsetYMM, 71 / 360.0 * 25.4);
    EXPECT_DOUBLE_EQ(m.RightMarginMM, 49 / 360.0 * 25.4);
    EXPECT_DOUBLE_EQ(m.BottomMarginMM, 72 / 360.0 * 25.4);
    // No scale declared: 100 and the scaled values equal the plain ones.
    EXPECT_EQ(m.Scale, 100);
    EXPECT_DOUBLE_EQ(m.ScaledPageWidthMM, m.PageWidthMM);
    EXPECT_DOUBLE_EQ(m.ScaledPageHeightMM, m.PageHeightMM);
    EXPECT_DOUBLE_EQ(m.ScaledPaperWidthMM, m.PaperWidthMM);
    EXPECT_DOUBLE_EQ(m.ScaledPaperHeightMM, m.PaperHeightMM);
    EXPECT_DOUBLE_EQ(m.ScaledOffsetXMM, m.OffsetXMM);
    EXPECT_DOUBLE_EQ(m.ScaledOffsetYMM, m.OffsetYMM);
    EXPECT_DOUBLE_EQ(m.ScaledRightMarginMM, m.RightMarginMM);
    EXPECT_DOUBLE_EQ(m.ScaledBottomMarginMM, m.BottomMarginMM);
}

TEST(PrinterMetrics, ScaleAppliesToTheScaledValues) {
    const TPrinterMetrics m = TPrinterMetrics::fromDevice(600, 600, 4800, 6800, 4960, 7016, 80, 100, 50);
    EXPECT_EQ(m.Scale, 50);
    // Scaled values are the plain ones times the percentage over 100.
    EXPECT_DOUBLE_EQ(m.ScaledPageWidthMM, 50 * m.PageWidthMM / 100);
    EXPECT_DOUBLE_EQ(m.ScaledBottomMarginMM, 50 * m.BottomMarginMM / 100);
    EXPECT_EQ(m.BottomMargin, 7016 - 6800 - 100);
}

TEST(PrinterMetrics, FakePrinterA4PortraitAndLandscape) {
    FakePrinter p;
    p.ApplySettings();
    EXPECT_EQ(p.PageExtent(), QSize(2878, 4066));
    // Landscape swaps both the printable extent and the physical paper size.
    p.SetOrientation(true);
    p.ApplySettings();
    EXPECT_EQ(p.PageExtent(), QSize(4066, 2878));
    const TPrinterMetrics m = p.Metrics();
    EXPECT_EQ(m.PhysicalWidth, 4209);
    EXPECT_EQ(m.PhysicalHeight, 2976);
}

TEST(KeyValueReaders, TolerantNumbers) {
    // Blanks around a number are accepted; empty, non-numeric or decimal text gives the default.
    EXPECT_EQ(printunits::toIntDef(QStringLiteral("12"), 5), 12);
    EXPECT_EQ(printunits::toIntDef(QStringLiteral(" -3 "), 5), -3);
    EXPECT_EQ(printunits::toIntDef(QString(), 8), 8);
    EXPECT_EQ(printunits::toIntDef(QStringLiteral("abc"), 30), 30);
    EXPECT_EQ(printunits::toIntDef(QStringLiteral("1.5"), 7), 7);
    EXPECT_DOUBLE_EQ(printunits::toFloatDef(QStringLiteral("12.5"), 0), 12.5);
    EXPECT_DOUBLE_EQ(printunits::toFloatDef(QStringLiteral("x"), 0), 0);
}
