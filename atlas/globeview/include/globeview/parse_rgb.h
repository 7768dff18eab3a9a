// Colour texts of globe projects: "red, green, blue".
#pragma once

#include "platform/windef.h"

#include <string_view>

// Items split at commas, each trimmed and read as a leading decimal number; the low 8 bits of the
// first three are red, green and blue (red in the low byte). A missing item counts as 0; items after
// the third are ignored.
COLORREF ParseRgb(std::string_view text);
