// PG reader: any text parses or fails with a parse error, within the nesting bound.
#include "pgformat/pg_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<PGObject> objects;
    try {
        // The raw bytes go in as a view, embedded NULs included; a parse error must name a row
        // from 1 up and carry a message.
        ReadPG(bytes, objects);
    } catch (const exception_readPG& error) {
        if (error.row < 1 || error.message.empty())
            __builtin_trap();
    }
    // The same input, cut at its first NUL, goes through the C-string form; whatever objects it
    // leaves, even after an error, then feed every parameter getter.
    std::string text(bytes.substr(0, bytes.find('\0')));
    objects.clear();
    try {
        ReadPG(text.c_str(), objects);
    } catch (const exception_readPG&) {}
    for (const PGObject& o : objects) {
        int globe = 0, x = 0, y = 0, w = 0, h = 0, r = 0, g = 0, b = 0;
        float lat = 0, lon = 0, dist = 0;
        std::string url;
        GetGlobeParams(o, globe, lat, lon, dist);
        GetUrlParam(o, url);
        GetPositionParams(o, x, y, w, h);
        GetColorParams(o, r, g, b);
        FindPGParam(o, "NAME");
    }
    FindPGObject(objects, "LAYOUT");
    std::vector<PGParam> params;
    // A nonzero return from the parameter-text reader must leave the list empty: a failed read
    // never hands back parameters.
    if (ReadPGParamText(params, text.c_str()) != 0 && !params.empty())
        __builtin_trap();
    return 0;
}
