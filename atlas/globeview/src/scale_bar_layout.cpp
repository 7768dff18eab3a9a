// The scale bar's length and labels.
#include "globeview/scale_bar_layout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// g is the power of ten at or below the length, so r lies in [1, 10); each branch keeps step times
// count at or below the length, e.g. 340 gives g = 100, r = 3.4 and three steps of 100.
std::optional<ScaleBarStep> ChooseScaleBarStep(double lengthUnits)
{
    if (!std::isfinite(lengthUnits) || !(lengthUnits > 0))
        return std::nullopt;
    double g = std::pow(10.0, std::floor(std::log10(lengthUnits)));
    double r = lengthUnits / g;
    if (!std::isfinite(g) || !(g > 0))
        return std::nullopt;
    if (r <= 1.5)
        return ScaleBarStep{g / 2, 2};
    if (r <= 2)
        return ScaleBarStep{g / 2, 3};
    if (r <= 3)
        return ScaleBarStep{g, 2};
    if (r <= 4)
        return ScaleBarStep{g, 3};
    if (r <= 5)
        return ScaleBarStep{g, 4};
    if (r <= 7.5)
        return ScaleBarStep{2.5 * g, 2};
    return ScaleBarStep{2.5 * g, 3};
}

// Numbers within a relative 1e-9 of a whole number print with no decimals; others get the fewest
// of one to three decimals that read back within that tolerance, or three decimals if none does,
// e.g. 2.5 gives "2.5".
std::string FormatScaleNumber(double value)
{
    char buffer[64];
    double rounded = std::round(value);
    double tolerance = 1e-9 * std::fmax(1.0, std::fabs(value));
    if (std::fabs(value - rounded) <= tolerance && std::fabs(rounded) < 2147483647.0) {
        std::snprintf(buffer, sizeof buffer, "%d", int(rounded));
        return buffer;
    }
    for (int decimals = 1; decimals <= 3; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        if (std::fabs(std::strtod(buffer, nullptr) - value) <= tolerance)
            return buffer;
    }
    return buffer;
}
