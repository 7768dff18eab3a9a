// SCALES texts: any bytes give a scale table and layer distances, or a reason; the level choice
// stays inside the table.
#include "globeview/scale_table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScaleLevel> table;
    ScaleTextError error = ParseScaleData(text, table);
    if (error != ScaleTextError::None && !table.empty())
        __builtin_trap();
    for (double km : {-1.0, 0.0, 1000.0, 1e9, double(NAN)}) {
        int level = FindScaleLevel(table, km);
        if (level < -1 || level >= int(table.size()) || (level == -1) != table.empty())
            __builtin_trap();
    }
    for (const ScaleLevel& level : table)
        (void)(level.modelFile.size() + level.gazetteerFile.size() + level.layerMask[31]);
    LayerDistances distances;
    ParseDistData(text, distances);
    return 0;
}
