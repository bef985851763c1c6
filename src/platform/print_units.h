#pragma once
// Page geometry of the printer and the mapping of the layouts' logical page (units of about
// 1/14 mm) onto the printer's printable area. The factors are kept as single-precision
// numbers and the products are formed in extended precision and cut toward zero, so that
// every layout lands on the same device pixels as the printed forms it must match.
#include <QString>

// Page geometry of one printer set-up, in device pixels and millimetres.
struct TPrinterMetrics {
    int HorzRes = 0;   // printable width, pixels
    int VertRes = 0;   // printable height, pixels
    double PageWidthMM = 0;
    double PageHeightMM = 0;
    int PhysicalWidth = 0;   // paper width, pixels
    int PhysicalHeight = 0;  // paper height, pixels
    double PaperWidthMM = 0;
    double PaperHeightMM = 0;
    int LogPixelsX = 0;  // dpi
    int LogPixelsY = 0;
    int PhysicalOffsetX = 0;  // unprintable left margin, pixels
    int PhysicalOffsetY = 0;  // unprintable top margin, pixels
    int RightMargin = 0;
    int BottomMargin = 0;
    double OffsetXMM = 0;
    double OffsetYMM = 0;
    double RightMarginMM = 0;
    double BottomMarginMM = 0;
    int Scale = 100;  // percent
    double ScaledPageWidthMM = 0;
    double ScaledPageHeightMM = 0;
    double ScaledPaperWidthMM = 0;
    double ScaledPaperHeightMM = 0;
    double ScaledOffsetXMM = 0;
    double ScaledOffsetYMM = 0;
    double ScaledRightMarginMM = 0;
    double ScaledBottomMarginMM = 0;

    // Fills every derived field (millimetres, margins, scaled values) from the raw device
    // values: resolution, printable size, paper size, offsets and Scale.
    static TPrinterMetrics fromDevice(int logPixelsX, int logPixelsY, int horzRes, int vertRes,
                                      int physicalWidth, int physicalHeight, int offsetX,
                                      int offsetY, int scale = 100);
};

namespace printunits {

// Logical page sizes of the layout families.
constexpr int kA4Width = 2878;
constexpr int kA4Height = 4066;
constexpr int kA5Height = 2033;
// Logical units per millimetre.
constexpr int kUnitsPerMM = 14;

// The tolerant readers of key-file values: surrounding blanks ignored, anything that is not a
// number gives the default.
int toIntDef(const QString& text, int def);
double toFloatDef(const QString& text, double def);

// A device position cut toward zero; values outside the int range cannot occur on a page and
// are clamped.
int truncToInt(long double v);

// One print run's mapping of logical units onto device pixels.
class PageScale {
public:
    PageScale() = default;
    // pageWidth/pageHeight: printable area in pixels; logicalWidth/Height: the layout's page.
    PageScale(int pageWidth, int pageHeight, int logicalWidth = kA4Width, int logicalHeight = kA4Height);

    float fx() const { return fx_; }
    float fy() const { return fy_; }
    int pageWidth() const { return pageWidth_; }
    int pageHeight() const { return pageHeight_; }

    // Origin in device pixels.
    int originX() const { return ox_; }
    int originY() const { return oy_; }
    void setOrigin(int ox, int oy) { ox_ = ox; oy_ = oy; }
    // Origin from offset keys in whole millimetres: trunc(mm * 14 * factor) per axis.
    void setOriginMM(long double mmX, long double mmY);
    // Device length of a millimetre value on each axis: trunc(mm * 14 * factor).
    int mmToDeviceX(long double mm) const;
    int mmToDeviceY(long double mm) const;

    // Logical point to device pixel: trunc(v * factor + origin).
    int X(long double x) const;
    int Y(long double y) const;
    // Logical length to device pixels, no origin: trunc(v * factor).
    int W(long double w) const;
    int H(long double h) const;
    // Device pixels back to logical units: trunc(pixels / factor).
    int toLogicalX(long double pixels) const;
    int toLogicalY(long double pixels) const;

private:
    int pageWidth_ = kA4Width;
    int pageHeight_ = kA4Height;
    float fx_ = 1.0f;
    float fy_ = 1.0f;
    int ox_ = 0;
    int oy_ = 0;
};

}  // namespace printunits
