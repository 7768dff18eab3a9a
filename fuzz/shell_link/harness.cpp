// Shortcut readers: the binary shell link form and the desktop entry text form.
#include "platform/shell_link.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (auto link = shell::ParseShellLink(bytes)) {
        // Whatever is returned must be whole text.
        volatile size_t n = link->target.size() + link->arguments.size() + link->workingDirectory.size();
        (void)n;
    }
    (void)shell::ParseDesktopEntry(std::string_view(reinterpret_cast<const char*>(data), size), "/nonexistent");
    return 0;
}
