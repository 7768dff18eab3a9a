// The globe list: any bytes give entries whose names are pieces of the text.
#include "globeview/globe_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const GlobeListEntry& entry : ParseGlobeList(text)) {
        if (entry.projectFile.size() > size || entry.projectFile.find('\n') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
