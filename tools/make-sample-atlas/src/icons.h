// The label pictures under LABELS\ and the locator's legend picture.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gazetteer.h"
#include "platform/pictures.h"

namespace sample {

constexpr COLORREF kIconTransparent = RGB(255, 0, 255);
constexpr int kIconSide = 15;

struct IconPicture {
    int32_t number = 0;
    std::string file; // upper-case name under LABELS\ (…)
    int frames = 1;
    pictures::Dib dib;
};

// Gazetteer icons 1 to 9 (1 animated, 4 frames) and user icons 20 to 39 in 24, 8 and 4 bits; the
// tiny variant keeps icons 1, 2, 3 and 20.
std::vector<IconPicture> MakeIcons(bool tiny);

// The icon of a place type, 0 when the variant has none for it.
int32_t IconFor(PlaceType type, bool tiny);

// One row per label type that has an icon: the icon's first frame and the type's display name,
// drawn with the built-in font. `types` are (code, display name) pairs in Windows-1252.
std::optional<pictures::Dib> DrawLegend(const std::vector<std::pair<std::string, std::string>>& types,
                                        const std::vector<IconPicture>& icons, bool tiny);

} // namespace sample
