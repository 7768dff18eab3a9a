// The globe list "defp3D.txt": globe numbers and their project files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GlobeListEntry {
    int32_t globe = 0;
    std::string projectFile;
};

// The first line is a heading and is skipped. Every further line is trimmed; an empty one is
// skipped; the text before the first tab is the number (leading-number rules, 0 without one) and
// the rest of the line the project file name. A line without a tab is number 0 with the whole
// line as name.
std::vector<GlobeListEntry> ParseGlobeList(std::string_view text);
