/*
 * Converts between printer device pixels, millimetres and the program's logical units. fromDevice
 * derives every millimetre, margin and scaled field from pixel counts and resolutions. The
 * printunits helpers read numbers from text with a fallback and truncate to int with clamping.
 * PageScale keeps single-precision pixel-per-unit factors plus an origin in device pixels, used by
 * X and Y but not by W and H.
 */
#include "platform/print_units.h"

#include <cmath>

TPrinterMetrics TPrinterMetrics::fromDevice(int logPixelsX, int logPixelsY, int horzRes, int vertRes,
                                            int physicalWidth, int physicalHeight, int offsetX,
                                            int offsetY, int scale) {
    TPrinterMetrics m;
    m.LogPixelsX = logPixelsX;
    m.LogPixelsY = logPixelsY;
    m.HorzRes = horzRes;
    m.VertRes = vertRes;
    // A resolution of zero or less counts as 1, so the millimetre fields stay finite.
    const double px = logPixelsX > 0 ? logPixelsX : 1;
    const double py = logPixelsY > 0 ? logPixelsY : 1;
    // Example: 4800 pixels at 600 per inch is 8 inches, or 203.2 mm.
    m.PageWidthMM = horzRes / px * 25.4;
    m.PageHeightMM = vertRes / py * 25.4;
    m.PhysicalWidth = physicalWidth;
    m.PhysicalHeight = physicalHeight;
    m.PaperWidthMM = physicalWidth / px * 25.4;
    m.PaperHeightMM = physicalHeight / py * 25.4;
    m.PhysicalOffsetX = offsetX;
    m.PhysicalOffsetY = offsetY;
    // The right margin is the paper width minus the offset and the printable width. Example: 5100
    // - 4800 - 150 = 150 pixels.
    m.RightMargin = physicalWidth - horzRes - offsetX;
    m.BottomMargin = physicalHeight - vertRes - offsetY;
    m.OffsetXMM = offsetX / px * 25.4;
    m.OffsetYMM = offsetY / py * 25.4;
    m.RightMarginMM = m.RightMargin / px * 25.4;
    m.BottomMarginMM = m.BottomMargin / py * 25.4;
    m.Scale = scale;
    // Scale is a percentage: at 50, 203.2 mm becomes 101.6 mm.
    auto sc = [scale](double v) { return scale * v / 100; };
    m.ScaledPageWidthMM = sc(m.PageWidthMM);
    m.ScaledPageHeightMM = sc(m.PageHeightMM);
    m.ScaledPaperWidthMM = sc(m.PaperWidthMM);
    m.ScaledPaperHeightMM = sc(m.PaperHeightMM);
    m.ScaledOffsetXMM = sc(m.OffsetXMM);
    m.ScaledOffsetYMM = sc(m.OffsetYMM);
    m.ScaledRightMarginMM = sc(m.RightMarginMM);
    m.ScaledBottomMarginMM = sc(m.BottomMarginMM);
    return m;
}

namespace printunits {

int toIntDef(const QString& text, int def) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

double toFloatDef(const QString& text, double def) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // An infinite or NaN result also falls back to def.
    return ok && std::isfinite(v) ? v : def;
}

int truncToInt(long double v) {
    // Truncation is toward zero, then clamped to the int range. So -2.7 gives -2, and 3e9 gives
    // 2147483647.
    const long double t = std::trunc(v);
    if (t > 2147483647.0L) return 2147483647;
    if (t < -2147483648.0L) return -2147483647 - 1;
    return int(t);
}

PageScale::PageScale(int pageWidth, int pageHeight, int logicalWidth, int logicalHeight)
    : pageWidth_(pageWidth), pageHeight_(pageHeight) {
    // The quotient is formed in extended precision and stored as a single-precision number.
    fx_ = float(static_cast<long double>(pageWidth) / logicalWidth);
    fy_ = float(static_cast<long double>(pageHeight) / logicalHeight);
}

void PageScale::setOriginMM(long double mmX, long double mmY) {
    ox_ = mmToDeviceX(mmX);
    oy_ = mmToDeviceY(mmY);
}

// The millimetres are turned into logical units, then into device pixels through the float factor,
// and the result is truncated.
int PageScale::mmToDeviceX(long double mm) const { return truncToInt(mm * kUnitsPerMM * static_cast<long double>(fx_)); }
int PageScale::mmToDeviceY(long double mm) const { return truncToInt(mm * kUnitsPerMM * static_cast<long double>(fy_)); }

// The origin is added before truncation, so the fractions of x times fx_ and of the origin are cut
// off together.
int PageScale::X(long double x) const { return truncToInt(x * static_cast<long double>(fx_) + ox_); }
int PageScale::Y(long double y) const { return truncToInt(y * static_cast<long double>(fy_) + oy_); }
int PageScale::W(long double w) const { return truncToInt(w * static_cast<long double>(fx_)); }
int PageScale::H(long double h) const { return truncToInt(h * static_cast<long double>(fy_)); }

int PageScale::toLogicalX(long double pixels) const {
    // A zero factor gives 0 instead of dividing by zero.
    return fx_ == 0 ? 0 : truncToInt(pixels / static_cast<long double>(fx_));
}
int PageScale::toLogicalY(long double pixels) const {
    return fy_ == 0 ? 0 : truncToInt(pixels / static_cast<long double>(fy_));
}

}  // namespace printunits
