// Colour texts of globe projects.
#include "globeview/parse_rgb.h"

#include "globeview/text_numbers.h"
#include "platform/trim.h"

COLORREF ParseRgb(std::string_view text)
{
    // Parts that are missing stay 0 and text after the third comma is ignored; each part keeps
    // only its low byte, e.g. "300" gives 44 and "-1" gives 255, and "255,128" becomes 0x0080FF
    // with red lowest.
    unsigned components[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        components[i] = unsigned(globeview::Atoi(text::Trim(item, text::kWhiteSpace))) & 0xFFu;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return COLORREF(components[0] | (components[1] << 8) | (components[2] << 16));
}
