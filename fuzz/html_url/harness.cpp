// URL conversion between program and host forms: any text converts or is refused, never grows past
// the length bound, and a converted URL comes back to the same host form after one round.
#include "platform/html_url.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t cut = bytes.find('\n');
    std::string_view first = bytes.substr(0, cut);
    std::string_view second = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);

    if (auto host = html::ToHostUrl(first)) {
        if (host->size() > html::kMaxUrlLength)
            __builtin_trap();
        auto program = html::ToProgramUrl(*host);
        if (!program)
            __builtin_trap(); // every host form we make has a program form
        auto again = html::ToHostUrl(*program);
        if (!again || html::ToProgramUrl(*again) != program)
            __builtin_trap();
    }
    if (auto resolved = html::ResolveHref(first, second)) {
        if (resolved->size() > html::kMaxUrlLength)
            __builtin_trap();
        if (auto program = html::ToProgramUrl(*resolved, second)) {
            if (program->find('\0') != std::string::npos)
                __builtin_trap();
        }
    }
    if (auto decoded = html::PercentDecode(first); decoded && decoded->find('\0') != std::string::npos)
        __builtin_trap();
    (void)html::OriginOf(first);
    return 0;
}
