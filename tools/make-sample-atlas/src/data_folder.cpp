// Case-insensitive lookups in data folders and INI texts.
#include "sample/data_folder.h"

#include "platform/trim.h"
#include <algorithm>
#include <filesystem>

namespace sample {
namespace {

namespace fs = std::filesystem;

// Folds only A to Z, so any other byte must match exactly ("É" and "é" differ) and strings of
// different lengths are never equal.
bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

// Walks the name one part at a time, split at '\' or '/', taking the exact name where it exists
// and otherwise a case-insensitive match. Empty parts and "." are skipped, and an empty name ends
// on the folder itself, which fails the regular-file test below.
std::optional<std::string> FindDataFile(const std::string& root, std::string_view windowsName)
{
    fs::path at = root;
    size_t start = 0;
    while (start <= windowsName.size()) {
        size_t end = windowsName.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = windowsName.size();
        const std::string_view part = windowsName.substr(start, end - start);
        // After the last part, `end` equals the size, so `start` goes one past it and the loop
        // ends.
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt; // never above the data folder
        std::error_code ec;
        if (fs::exists(at / std::string(part), ec)) {
            at /= std::string(part);
            continue;
        }
        std::optional<fs::path> match;
        for (auto it = fs::directory_iterator(at, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // When several entries match, the bytewise smallest name wins, so "Maps" and "MAPS"
            // resolve to "MAPS".
            if (SameNoCase(name, part) && (!match || name < match->filename().string()))
                match = it->path();
        }
        if (!match)
            return std::nullopt;
        at = *match;
    }
    std::error_code ec;
    // Only a regular file counts; a name that leads to a folder gives nullopt.
    if (!fs::is_regular_file(at, ec))
        return std::nullopt;
    return at.string();
}

// Returns the first value of `key` inside a `section`, with both names matched case-insensitively
// and every line, name and value trimmed. Lines starting with ';' are skipped. "[Paths]\r\nSave =
// C:\\x\r\n" with "paths" and "save" gives "C:\\x".
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line =
            text::Trim(text.substr(start, end - start), text::kSpaceTab, text::kSpaceTabReturn);
        start = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without ']' ends the current section without opening a new one.
            inSection =
                close != std::string_view::npos &&
                SameNoCase(text::Trim(line.substr(1, close - 1), text::kSpaceTab, text::kSpaceTabReturn), section);
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string_view::npos &&
            SameNoCase(text::Trim(line.substr(0, eq), text::kSpaceTab, text::kSpaceTabReturn), key))
            return std::string(text::Trim(line.substr(eq + 1), text::kSpaceTab, text::kSpaceTabReturn));
    }
    return std::nullopt;
}

} // namespace sample
