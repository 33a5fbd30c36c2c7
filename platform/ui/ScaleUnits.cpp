/*
 * Converts between pixels, twips and HIMETRIC at a fixed 96 pixels an inch.
 */
#include "platform/ui/ScaleUnits.h"

#include <cmath>

namespace korvale::platform::ui {

namespace {
constexpr double pixelsPerInch = 96.0;
constexpr double himetricPerInch = 2540.0;
} // namespace

double ScaleUnits::pixelsToTwips(double pixels)
{
    return pixels * twipsPerPixel;
}

double ScaleUnits::twipsToPixels(double twips)
{
    return twips / twipsPerPixel;
}

double ScaleUnits::himetricToPixels(double himetric)
{
    return himetric * pixelsPerInch / himetricPerInch;
}

int ScaleUnits::pixelsToHimetric(int pixels)
{
    // One pixel is about 26.46 units and gives 26; lround takes halves away from zero.
    return static_cast<int>(std::lround(pixels * himetricPerInch / pixelsPerInch));
}

int ScaleUnits::roundHalfEven(double value)
{
    // nearbyint follows the current floating-point rounding mode, which is half to even by
    // default.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace korvale::platform::ui
