#pragma once

#include <cmath>

// All designed geometry is in twips (1/1440 inch); widgets are placed in
// logical pixels and Qt's high-DPI scaling does the rest.
namespace hexlore {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kLogicalDpi = 96.0;

inline int TwipsToPixels(double twips, double dpi = kLogicalDpi)
{
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double PixelsToTwips(double pixels, double dpi = kLogicalDpi)
{
    return pixels * kTwipsPerInch / dpi;
}

} // namespace hexlore
