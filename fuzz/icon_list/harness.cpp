// Icon style files: any bytes give a list of picture lines without a crash. Every line listed has
// its number at or above the first icon, names a file that stays inside the pictures' folder, and
// every picture lands inside its cell; the popup lists at most 512 pictures in columns of 8.
#include "globeview/add_ulabel_model.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool Climbs(const std::string& file)
{
    size_t start = 0;
    while (start <= file.size()) {
        size_t end = file.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = file.size();
        if (end - start == 2 && file.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void CheckPlacement(int width, int height)
{
    ulabel::CellPlacement p = ulabel::PlaceInCell(width, height);
    Check(p.width >= 0 && p.height >= 0);
    Check(p.targetX >= 0 && p.targetX + p.width <= ulabel::kCellWidth);
    Check(p.targetY >= 0 && p.targetY + p.height <= ulabel::kCellHeight);
    Check(p.sourceX >= 0 && p.sourceX + p.width <= width);
    Check(p.sourceY >= 0 && p.sourceY + p.height <= height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int firstIcon : {1, 20}) {
        int broken = 0;
        auto lines = ulabel::ParseIconLines(text, firstIcon, &broken);
        Check(broken >= 0);
        for (const auto& line : lines) {
            Check(line.number >= firstIcon);
            Check(!line.file.empty() && !Climbs(line.file));
            Check((line.transparent & 0xFF000000u) == 0);
        }
        // The fake loader: a picture's size follows from its name; names starting with 'x' fail.
        size_t loaded = 0;
        auto numbers = ulabel::LoadIconList(text, firstIcon, [&](const ulabel::IconLine& line) {
            int width = int(line.file.size() * 7 % 60);
            int height = int(line.file.size() * 13 % 40);
            CheckPlacement(width, height);
            if (line.file[0] == 'x')
                return false;
            ++loaded;
            return true;
        });
        Check(numbers.size() == loaded && numbers.size() <= lines.size());

        const int count = int(numbers.size());
        int listed = 0;
        for (int column : ulabel::PopupColumns(count)) {
            Check(column >= 1 && column <= ulabel::kIconsPerColumn);
            listed += column;
        }
        Check(listed == ulabel::PopupIconCount(count) && listed <= 512);
        if (count > 0) {
            int last = ulabel::IconIndexOfCommand(ulabel::IconCommand(listed - 1), count);
            Check(last == listed - 1);
            Check(ulabel::IconIndexOf(numbers, numbers.back()) < count);
        }
    }
    return 0;
}
