// The input script's reader: one timed event a line.
#include "platform/run_mode.h"

#include "platform/ansi.h"
#include "platform/trim.h"
#include "platform/winuser.h"

#include <cctype>
#include <charconv>

namespace user::runmode {
namespace {

// The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Takes the next blank-separated word off the front of `rest`.
std::string_view NextWord(std::string_view& rest)
{
    size_t i = 0;
    while (i < rest.size() && IsSpace(rest[i]))
        ++i;
    size_t start = i;
    while (i < rest.size() && !IsSpace(rest[i]))
        ++i;
    // `rest` keeps the blanks after the word, which the text event relies on to find the single
    // blank before its text.
    std::string_view word = rest.substr(start, i - start);
    rest.remove_prefix(i);
    return word;
}

// The whole word must be a number: "12ms" fails because the parse does not end at the word's end.
template <class T> bool Number(std::string_view word, T* out)
{
    if (word.empty())
        return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
    return ec == std::errc() && end == word.data() + word.size();
}

struct Verb {
    const char* name;
    ScriptEvent::Kind kind;
};
// Verbs are matched by exact, case-sensitive comparison.
constexpr Verb kVerbs[] = {
    {"move", ScriptEvent::Kind::Move},
    {"down", ScriptEvent::Kind::Down},
    {"up", ScriptEvent::Kind::Up},
    {"click", ScriptEvent::Kind::Click},
    {"rclick", ScriptEvent::Kind::RightClick},
    {"key", ScriptEvent::Kind::Key},
    {"text", ScriptEvent::Kind::Text},
    {"close", ScriptEvent::Kind::Close},
    {"screenshot", ScriptEvent::Kind::Screenshot},
};

// Reads one non-blank line; returns the reason when it is malformed.
std::string ParseLine(std::string_view line, ScriptEvent* event)
{
    // A line is its time, then a verb, then the verb's arguments, all separated by blanks or tabs.
    std::string_view rest = line;
    std::string_view time = NextWord(rest);
    if (!Number(time, &event->atMs))
        return "a line starts with its time in milliseconds";
    std::string_view verb = NextWord(rest);
    const Verb* found = nullptr;
    for (const Verb& v : kVerbs)
        if (verb == v.name)
            found = &v;
    if (!found)
        return verb.empty() ? "an event follows the time" : "unknown event \"" + std::string(verb) + "\"";
    event->kind = found->kind;
    switch (event->kind) {
    case ScriptEvent::Kind::Move:
    case ScriptEvent::Kind::Down:
    case ScriptEvent::Kind::Up:
    case ScriptEvent::Kind::Click:
    case ScriptEvent::Kind::RightClick: {
        // Pointer events need exactly X and Y; anything but trailing blanks, tabs or returns after
        // them is an error.
        std::string_view x = NextWord(rest), y = NextWord(rest);
        if (!Number(x, &event->x) || !Number(y, &event->y) ||
            !text::Trim(rest, text::kSpaceTab, text::kSpaceTabReturn).empty())
            return std::string(verb) + " takes two whole numbers, X and Y";
        return {};
    }
    case ScriptEvent::Kind::Key: {
        std::string_view name = NextWord(rest);
        if (name.empty() || !text::Trim(rest, text::kSpaceTab, text::kSpaceTabReturn).empty())
            return "key takes one key name";
        // Peels modifiers off the left at each '+': "ctrl+shift+F5" sets control and shift, then
        // looks up "F5"; the loop stops at a '+' that ends the name, so "ctrl++" leaves "+" as the
        // key name, which no lookup accepts.
        for (;;) {
            size_t plus = name.find('+');
            if (plus == std::string_view::npos || plus + 1 == name.size())
                break;
            // Modifier names are case-insensitive; an empty one, as in "+A", is reported as
            // unknown.
            std::string modifier = Upper(name.substr(0, plus));
            if (modifier == "SHIFT")
                event->shift = true;
            else if (modifier == "CTRL" || modifier == "CONTROL")
                event->control = true;
            else if (modifier == "ALT")
                event->alt = true;
            else
                return "unknown modifier \"" + std::string(name.substr(0, plus)) + "\"";
            name.remove_prefix(plus + 1);
        }
        event->virtualKey = VirtualKeyByName(name);
        if (!event->virtualKey)
            return "unknown key \"" + std::string(name) + "\"";
        return {};
    }
    case ScriptEvent::Kind::Text: {
        // One blank separates the verb from the text, which keeps any further blanks.
        if (rest.empty() || !IsSpace(rest.front()) || text::Trim(rest, text::kSpaceTab, text::kSpaceTabReturn).empty())
            return "text takes the text to type";
        rest.remove_prefix(1);
        // The script is UTF-8; the typed text is kept in Windows-1252.
        event->text = ansi::FromUtf8(rest);
        return {};
    }
    case ScriptEvent::Kind::Close:
        if (!text::Trim(rest, text::kSpaceTab, text::kSpaceTabReturn).empty())
            return "close takes nothing";
        return {};
    case ScriptEvent::Kind::Screenshot: {
        // The file name is the trimmed rest of the line, so it may contain blanks inside.
        std::string_view file = text::Trim(rest, text::kSpaceTab, text::kSpaceTabReturn);
        if (file.empty())
            return "screenshot takes a file name";
        event->text = std::string(file);
        return {};
    }
    }
    // Reached only for a kind the switch above does not handle.
    return "unknown event";
}

} // namespace

// Case-insensitive; a single letter or digit returns its upper-case character code, which Windows
// uses as the virtual-key code for A to Z and 0 to 9.
int VirtualKeyByName(std::string_view name)
{
    std::string n = Upper(name);
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9')))
        return n[0];
    // "F5" gives VK_F1 + 4; "F0" and "F13" fail the range check and fall through to the table,
    // where they are not found.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
        int f = 0;
        if (Number(std::string_view(n).substr(1), &f) && f >= 1 && f <= 12)
            return VK_F1 + f - 1;
    }
    static const struct {
        const char* name;
        int vk;
    } kNames[] = {
        {"BACK", VK_BACK},         {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},         {"RETURN", VK_RETURN},
        {"ENTER", VK_RETURN},      {"SHIFT", VK_SHIFT},    {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
        {"MENU", VK_MENU},         {"ALT", VK_MENU},       {"PAUSE", VK_PAUSE},     {"ESCAPE", VK_ESCAPE},
        {"ESC", VK_ESCAPE},        {"SPACE", VK_SPACE},    {"PRIOR", VK_PRIOR},     {"PAGEUP", VK_PRIOR},
        {"NEXT", VK_NEXT},         {"PAGEDOWN", VK_NEXT},  {"END", VK_END},         {"HOME", VK_HOME},
        {"LEFT", VK_LEFT},         {"UP", VK_UP},          {"RIGHT", VK_RIGHT},     {"DOWN", VK_DOWN},
        {"INSERT", VK_INSERT},     {"DELETE", VK_DELETE},  {"ADD", VK_ADD},         {"SUBTRACT", VK_SUBTRACT},
        {"MULTIPLY", VK_MULTIPLY}, {"DIVIDE", VK_DIVIDE},
    };
    for (const auto& k : kNames)
        if (n == k.name)
            return k.vk;
    // Zero means no such key; ParseLine reports it as unknown.
    return 0;
}

// Splits on '\n' and counts every line, blank and '#' comment lines included, so errorLine is the
// line's 1-based number in the file.
ScriptParse ParseInputScript(std::string_view text)
{
    ScriptParse out;
    int lineNumber = 0;
    uint64_t last = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no newline is taken whole and ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        std::string_view trimmed = text::Trim(line, text::kSpaceTab, text::kSpaceTabReturn);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        ScriptEvent event;
        // Trailing returns of CRLF lines go before parsing, so text events do not type them.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string error = ParseLine(line, &event);
        // Times must not decrease but may repeat: a line at 50 after one at 100 is an error, two
        // lines at 100 are not.
        if (error.empty() && event.atMs < last)
            error = "times may not go back";
        if (!error.empty()) {
            // On the first error no events are kept, so the caller gets either the whole script or
            // none of it.
            out.events.clear();
            out.errorLine = lineNumber;
            out.error = std::move(error);
            return out;
        }
        last = event.atMs;
        out.events.push_back(std::move(event));
    }
    return out;
}

} // namespace user::runmode
