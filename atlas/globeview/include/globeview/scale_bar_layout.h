// The scale bar's length and labels: a simple multiple of a power of ten for the units the bar's
// full width covers.
#pragma once

#include <optional>
#include <string>

struct ScaleBarStep {
    double step = 0; // units per section
    int count = 0;   // sections: 2, 3 or 4
};

// For a bitmap width covering `lengthUnits`; nullopt when that is not a finite number above 0.
std::optional<ScaleBarStep> ChooseScaleBarStep(double lengthUnits);

// A bar label: whole numbers as "%d", others with the fewest decimals (at most three) that show them.
std::string FormatScaleNumber(double value);
