// Scale levels and layer distances of a globe, from the blocks ScaleData and DistData of its
// SCALES file.
#pragma once

#include "pgformat/pg_format.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ScaleLevel {
    std::string modelFile;       // SDATA "file"
    std::string gazetteerFile;   // SDATA "gaz"
    double scale = 0;            // SDATA "scale", kilometres
    uint32_t layerMask[32] = {}; // bit j of mask i: logical layer j belongs to layer set i
};

// Logical layer to the viewing distance (kilometres) for going to one of its labels.
using LayerDistances = std::map<int32_t, double>;

// Why a scale text gave no table.
enum class ScaleTextError { None, Empty, Unparsable, NoBlock };
const char* ScaleTextErrorText(ScaleTextError error);

// A scale text parsed once, for both of its blocks.
struct ScaleText {
    ScaleTextError error = ScaleTextError::None;
    std::vector<PGObject> objects;
};
ScaleText ParseScaleText(std::string_view text);

// Rebuilds `table` from the text's first top-level ScaleData block. SDATA blocks whose "scale",
// "file" or "gaz" has the wrong type are left out.
ScaleTextError ParseScaleData(std::string_view text, std::vector<ScaleLevel>& table);
// Rebuilds `distances` from the first DistData block; the first SDIST of a layer wins. On an
// unparsable text the map is left empty; on an empty text it is left as it was.
ScaleTextError ParseDistData(std::string_view text, LayerDistances& distances);
// The same from a text parsed already.
ScaleTextError ScaleDataOf(const ScaleText& parsed, std::vector<ScaleLevel>& table);
ScaleTextError DistDataOf(const ScaleText& parsed, LayerDistances& distances);

// The first level whose scale exceeds `km`; the last (coarsest) level when none does; -1 for an
// empty table.
int FindScaleLevel(const std::vector<ScaleLevel>& table, double km);

// 0 to 31 for a block named "LSETn" (any letter case, n without leading zeros), else -1.
int LayerSetIndex(std::string_view name);
