// Label drawing, the graticule, arcs and the animation list.
#pragma once

#include <cstdint>
#include <vector>

#include "vornik/vornik.h"

namespace vornik {

struct AnimatedIcon {
    Surface* surface = nullptr;
    uint64_t generation = 0; // the surface's contents when the icon was drawn
    int32_t icon = 0;
    int frame = 0;
    int x = 0; // top-left corner on the surface
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> background; // raw pixels under the icon, row by row
};

} // namespace vornik

struct AnimationList {
    std::vector<vornik::AnimatedIcon> icons;
    POINT pointer{};
};
