/*
 * String helpers: position searches that return 1-based indexes with 0 for not found, ASCII-only
 * upper-casing, an XOR checksum, space trimming and backslash path joining.
 */
#include "launcher/text_utils.h"

#include "platform/trim.h"

namespace launcher {

namespace {
// Only ASCII a-z change; every other byte passes through.
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
} // namespace

uint8_t XorChecksum(const void* data, uint16_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    // Count is 16-bit, so at most 65535 bytes are folded; a count of zero returns 0.
    for (uint16_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

int LastPos(std::string_view sub, std::string_view text)
{
    if (sub.size() > text.size())
        return 0;
    // The search starts at the last possible position and moves backward, so the rightmost match
    // wins. An empty sub returns text.size() + 1.
    for (size_t p = text.size() - sub.size() + 1; p >= 1; --p)
        if (text.compare(p - 1, sub.size(), sub) == 0)
            return int(p);
    return 0;
}

int PosOutsideQuotes(std::string_view sub, std::string_view text, char q)
{
    bool quoted = false;
    // The last character is not visited.
    for (size_t p = 0; p + 1 < text.size(); ++p) {
        // Each q toggles quoting, and a match starting on a q is never reported.
        if (text[p] == q)
            quoted = !quoted;
        else if (!quoted && text.substr(p, sub.size()) == sub)
            return int(p + 1);
    }
    return 0;
}

int PosCharOutsideQuotes(char c, std::string_view text)
{
    bool quoted = false;
    // This is the same scan with '"' as the quote, and here every character is visited.
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] == '"')
            quoted = !quoted;
        else if (!quoted && text[p] == c)
            return int(p + 1);
    }
    return 0;
}

int PosText(std::string_view sub, std::string_view text)
{
    // An empty sub returns 0 here, unlike in LastPos.
    if (sub.empty() || sub.size() > text.size())
        return 0;
    for (size_t p = 0; p + sub.size() <= text.size(); ++p) {
        size_t k = 0;
        while (k < sub.size() && UpperChar(text[p + k]) == UpperChar(sub[k]))
            ++k;
        if (k == sub.size())
            return int(p + 1);
    }
    return 0;
}

std::string CombinePath(std::string_view folder, std::string_view relativePath)
{
    std::string result(folder);
    if (!result.empty() && result.back() == '\\')
        result.pop_back();
    std::string_view rest = relativePath;
    for (size_t slash = rest.find('\\'); slash != std::string_view::npos; slash = rest.find('\\')) {
        std::string_view segment = rest.substr(0, slash);
        if (segment == "..") {
            size_t last = result.rfind('\\');
            if (last != std::string::npos)
                result.erase(last);
        } else if (segment != ".") {
            result += '\\';
            result += segment;
        }
        rest = rest.substr(slash + 1);
    }
    result += '\\';
    result += rest;
    return result;
}

std::string UpperAZ(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = UpperChar(c);
    return result;
}

std::string TrimSpaces(std::string_view text) { return std::string(text::Trim(text, " ")); }

} // namespace launcher
