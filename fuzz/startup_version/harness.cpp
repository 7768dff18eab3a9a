// Version texts of any bytes through the number-text building and the conversion, with both
// decimal separators: never a crash, and every answer is -1 or a finite number.
#include "startup/version.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string version(reinterpret_cast<const char*>(data), size);
    const std::string text = startup::VersionNumberText(version);
    // The text never grows beyond the version plus its two glued parts and the comma.
    if (text.size() > version.size() + 3)
        std::abort();
    for (char separator : {',', '.'}) {
        const double value = startup::VersionNumber(version, separator);
        if (!std::isfinite(value))
            std::abort();
    }
    return 0;
}
