// The run mode's input-script reader on arbitrary text: a script it accepts has its events in time
// order with coordinates, keys and texts as their kinds need; one it refuses names a line of it.
#include "platform/run_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const user::runmode::ScriptParse parse = user::runmode::ParseInputScript(text);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    if (parse.errorLine != 0) {
        if (parse.errorLine < 1 || parse.errorLine > lines || parse.error.empty()) std::abort();
        return 0;
    }
    uint64_t last = 0;
    for (const auto& e : parse.events) {
        if (e.atMs < last) std::abort();
        last = e.atMs;
        using Kind = user::runmode::ScriptEvent::Kind;
        if (e.kind == Kind::Key && e.virtualKey == 0) std::abort();
        if (e.kind == Kind::Screenshot && e.text.empty()) std::abort();
    }
    return 0;
}
