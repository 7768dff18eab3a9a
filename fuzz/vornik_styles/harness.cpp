// Style files: the first byte picks the reader (font, icon, line, filling), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "styles.h"

// The first byte picks one of four readers by its value mod 4, so 0x05 gives 1, the icon reader;
// the other bytes are the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Empty input has no selector byte.
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        // An accepted font must name a face of 1 to 31 characters.
        if (auto fonts = vornik::ParseFontStyles(text))
            for (const auto& [code, style] : *fonts)
                if (style.face.empty() || style.face.size() > 31)
                    __builtin_trap();
        break;
    case 1:
        // An accepted icon needs at least one frame and a file.
        if (auto icons = vornik::ParseIconLines(text))
            for (const auto& icon : *icons)
                if (icon.frames < 1 || icon.file.empty())
                    __builtin_trap();
        break;
    case 2:
        // The line and filling readers are only run, with nothing checked.
        vornik::ParseLineStyles(text);
        break;
    default:
        vornik::ParseFillingStyles(text);
        break;
    }
    return 0;
}
