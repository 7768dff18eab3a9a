// The Add User Label dialog's decisions that need no window.
#include "globeview/add_ulabel_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace ulabel {

namespace {

// A whole token as an int; false for anything that is not a number in range. Like atoi, a number
// may be followed by other characters, which are ignored.
bool TokenNumber(const std::string& token, int& value)
{
    // strtoll with base 10 skips leading whitespace and stops at the first non-digit. So "12px"
    // gives 12 and "abc" gives 0 with success, as atoi would; only overflow fails.
    const char* start = token.c_str();
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(start, &end, 10);
    if (end == start) {
        value = 0; // atoi of a word
        return true;
    }
    // Values beyond 32 bits are rejected rather than truncated; for example "99999999999" fails
    // the line.
    if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        return false;
    value = int(n);
    return true;
}

// Splits only on space, tab and CR, so any other character, including other whitespace, stays
// inside a token.
std::vector<std::string> Tokens(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\r' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\r' && line[i] != '\t')
            ++i;
        if (i > start)
            tokens.emplace_back(line.substr(start, i - start));
    }
    return tokens;
}

bool ClimbsOut(const std::string& file)
{
    size_t start = 0;
    while (start <= file.size()) {
        size_t end = file.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = file.size();
        if (file.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// Each line reads as: number, file, an ignored third token, then optional R G B. Missing colour
// tokens count as 0. A line longer than kMaxIconLine bytes is cut, and its rest is read as the
// next line.
std::vector<IconLine> ParseIconLines(std::string_view text, int firstIcon, int* broken)
{
    std::vector<IconLine> lines;
    int skipped = 0;
    size_t position = 0;
    while (position < text.size()) {
        std::string_view piece = text.substr(position, kMaxIconLine);
        size_t feed = piece.find('\n');
        std::string_view line = feed == std::string_view::npos ? piece : piece.substr(0, feed);
        position += feed == std::string_view::npos ? piece.size() : feed + 1;
        // A NUL ends the line as it ends a C string.
        line = line.substr(0, line.find('\0'));
        while (!line.empty() && line.front() == '\r')
            line.remove_prefix(1);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first empty line ends the list; lines after it are neither read nor counted.
        if (line.empty())
            break;
        std::vector<std::string> tokens = Tokens(line);
        // A line without both a number and a file name counts as broken.
        if (tokens.size() < 2) {
            ++skipped;
            continue;
        }
        IconLine entry;
        int rgb[3] = {0, 0, 0};
        bool fits = TokenNumber(tokens[0], entry.number);
        for (int c = 0; c < 3 && fits; ++c) {
            if (tokens.size() > size_t(3 + c))
                fits = TokenNumber(tokens[3 + c], rgb[c]);
        }
        // A number out of range in any of the four numeric tokens, or a file name that climbs out,
        // counts as broken.
        if (!fits || ClimbsOut(tokens[1])) {
            ++skipped;
            continue;
        }
        // Numbers below firstIcon are skipped silently, without counting as broken.
        if (entry.number < firstIcon)
            continue;
        entry.file = tokens[1];
        // Each channel keeps its low byte only, so a value of 300 becomes 44.
        entry.transparent = RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
        lines.push_back(std::move(entry));
    }
    if (broken)
        *broken = skipped;
    return lines;
}

// broken receives the parse rejects plus the lines whose picture addPicture refused.
std::vector<int> LoadIconList(std::string_view text, int firstIcon,
                              const std::function<bool(const IconLine&)>& addPicture, int* broken)
{
    std::vector<int> numbers;
    int skipped = 0;
    for (const IconLine& line : ParseIconLines(text, firstIcon, &skipped)) {
        if (addPicture(line))
            numbers.push_back(line.number);
        else
            ++skipped;
    }
    if (broken)
        *broken = skipped;
    return numbers;
}

// For each axis the copied size is the smaller of picture and cell. The target offset centres a
// smaller picture, and the source offset centres the crop of a larger one.
CellPlacement PlaceInCell(int pictureWidth, int pictureHeight)
{
    CellPlacement p;
    p.width = std::min(pictureWidth, kCellWidth);
    p.height = std::min(pictureHeight, kCellHeight);
    p.targetX = std::max(0, (kCellWidth - p.width) / 2);
    p.targetY = std::max(0, (kCellHeight - p.height) / 2);
    p.sourceX = std::max(0, (pictureWidth - kCellWidth) / 2);
    p.sourceY = std::max(0, (pictureHeight - kCellHeight) / 2);
    return p;
}

int PopupIconCount(int pictures) { return std::clamp(pictures, 0, kMaxPopupIcons); }

// Counts the items in each popup column. Every column holds kIconsPerColumn items except possibly
// the last, and zero pictures give an empty vector.
std::vector<int> PopupColumns(int pictures)
{
    std::vector<int> columns;
    const int count = PopupIconCount(pictures);
    for (int i = 0; i < count; ++i) {
        if (i == 0 || StartsColumn(i))
            columns.push_back(0);
        ++columns.back();
    }
    return columns;
}

bool StartsColumn(int item) { return item > 0 && item % kIconsPerColumn == 0; }

UINT IconCommand(int item) { return kFirstIconCommand + UINT(item); }

// Returns -1 for a command outside the icon range or one past the icons shown in the popup.
int IconIndexOfCommand(UINT command, int pictures)
{
    if (command < kFirstIconCommand || command > kLastIconCommand)
        return -1;
    int index = int(command - kFirstIconCommand);
    return index < PopupIconCount(pictures) ? index : -1;
}

// An unknown number, or an empty list, gives 0 rather than -1; callers check 0 against the image
// count.
int IconIndexOf(const std::vector<int>& iconNumbers, int iconNumber)
{
    auto it = std::find(iconNumbers.begin(), iconNumbers.end(), iconNumber);
    return it == iconNumbers.end() ? 0 : int(it - iconNumbers.begin());
}

std::string DialogTitle(bool isNew) { return isNew ? "Add User Label" : "Change User Label"; }

} // namespace ulabel
