// Feeds arbitrary text to the input script reader. A script that reads is written back out line by
// line and must read again to the same events; one that fails names a line inside the text.
#include "platform/ansi.h"
#include "platform/run_mode.h"
#include "platform/winuser.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

namespace rm = user::runmode;

// Turns a virtual key code back into a name the script reader accepts. Letters and digits are
// their own codes, and F1 to F12 are counted from VK_F1, so VK_F1 + 4 gives "F5". Any other key is
// matched by asking VirtualKeyByName about each table entry, and the first entry that maps to vk
// wins.
std::string KeyName(int vk)
{
    static const char* kNames[] = {"BACK",  "TAB",    "RETURN", "SHIFT", "CONTROL",  "MENU",     "PAUSE", "ESCAPE",
                                   "SPACE", "PRIOR",  "NEXT",   "END",   "HOME",     "LEFT",     "UP",    "RIGHT",
                                   "DOWN",  "INSERT", "DELETE", "ADD",   "SUBTRACT", "MULTIPLY", "DIVIDE"};
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return std::string(1, char(vk));
    if (vk >= VK_F1 && vk <= VK_F12)
        return "F" + std::to_string(vk - VK_F1 + 1);
    for (const char* n : kNames)
        if (rm::VirtualKeyByName(n) == vk)
            return n;
    __builtin_trap(); // the reader gave a key that has no name
}

// Writes one event as a script line: the time in milliseconds, a verb, then the fields of that
// kind. A click at 250 ms at (10, 20) becomes "250 click 10 20". Key modifiers always come in the
// order SHIFT+, CTRL+, ALT+, followed by the key name.
std::string Line(const rm::ScriptEvent& e)
{
    using K = rm::ScriptEvent::Kind;
    std::string at = std::to_string(e.atMs) + " ";
    std::string xy = " " + std::to_string(e.x) + " " + std::to_string(e.y);
    switch (e.kind) {
    case K::Move:
        return at + "move" + xy;
    case K::Down:
        return at + "down" + xy;
    case K::Up:
        return at + "up" + xy;
    case K::Click:
        return at + "click" + xy;
    case K::RightClick:
        return at + "rclick" + xy;
    case K::Key:
        return at + "key " + (e.shift ? "SHIFT+" : "") + (e.control ? "CTRL+" : "") + (e.alt ? "ALT+" : "") +
               KeyName(e.virtualKey);
    case K::Text:
        return at + "text " + ansi::ToUtf8(e.text);
    case K::Close:
        return at + "close";
    case K::Screenshot:
        return at + "screenshot " + e.text;
    }
    // Reached only when kind holds a value outside the listed cases.
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rm::ScriptParse parsed = rm::ParseInputScript(text);
    if (parsed.errorLine) {
        size_t lines = 1;
        for (char c : text)
            lines += c == '\n';
        if (!parsed.events.empty() || parsed.error.empty() || size_t(parsed.errorLine) > lines)
            __builtin_trap();
        return 0;
    }
    std::string again;
    uint64_t last = 0;
    for (const rm::ScriptEvent& e : parsed.events) {
        // Times may repeat but never go back.
        if (e.atMs < last)
            __builtin_trap();
        last = e.atMs;
        again += Line(e) + "\n";
    }
    // The written-back script must read with no error and the same number of events.
    rm::ScriptParse reread = rm::ParseInputScript(again);
    if (reread.errorLine || reread.events.size() != parsed.events.size())
        __builtin_trap();
    for (size_t i = 0; i < parsed.events.size(); ++i) {
        const rm::ScriptEvent &a = parsed.events[i], &b = reread.events[i];
        // Every field is compared, so a field that Line drops or spells differently traps here.
        if (a.atMs != b.atMs || a.kind != b.kind || a.x != b.x || a.y != b.y || a.virtualKey != b.virtualKey ||
            a.shift != b.shift || a.control != b.control || a.alt != b.alt || a.text != b.text)
            __builtin_trap();
    }
    return 0;
}
