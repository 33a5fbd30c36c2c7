#pragma once

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// Conversions between the scale units of window definitions and the pixels the GUI draws in
/// (96 pixels per inch).
class KORVALE_HOSTING_EXPORT ScaleUnits final {
public:
    ScaleUnits() = delete;

    static constexpr int twipsPerPixel = 15;

    /// Pixels to twips (15 twips a pixel).
    static double pixelsToTwips(double pixels);
    /// Twips to pixels, unrounded.
    static double twipsToPixels(double twips);
    /// HIMETRIC (hundredths of a millimetre) to pixels, unrounded.
    static double himetricToPixels(double himetric);
    /// Pixels to whole HIMETRIC units, rounded to the nearest as pictures store their extents.
    static int pixelsToHimetric(int pixels);
    /// Rounds to the nearest whole number, a half to the even one (2.5 gives 2, 3.5 gives 4).
    static int roundHalfEven(double value);
};

} // namespace korvale::platform::ui
