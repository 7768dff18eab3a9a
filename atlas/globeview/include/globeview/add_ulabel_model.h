// What the Add User Label dialog decides without a window: the icon list lines it offers, where a
// picture goes in its 25 x 18 cell, the popup's commands and columns, and the dialog's title.
#pragma once

#include "platform/windef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ulabel {

constexpr int kCellWidth = 25;
constexpr int kCellHeight = 18;
// Icon lines are read in pieces of at most this many bytes.
constexpr size_t kMaxIconLine = 2048;
// The popup's commands: picture i is command kFirstIconCommand + i; later pictures are left out.
constexpr UINT kFirstIconCommand = 32789;
constexpr UINT kLastIconCommand = 33300;
constexpr int kMaxPopupIcons = int(kLastIconCommand - kFirstIconCommand + 1);
constexpr int kIconsPerColumn = 8;

// One picture line of the icon style file.
struct IconLine {
    int number = 0;
    std::string file; // below "LABELS\"
    COLORREF transparent = 0;
};

// The picture lines of an icon style file, in order: the text up to the first empty line (carriage
// returns at both ends of a line removed), each line at most kMaxIconLine bytes. A line is skipped
// when its number is below `firstIcon`, a number does not fit in an int, it names no file, or the
// file name climbs out of its folder with "..". Colours keep their low byte. `broken` (if given)
// counts the lines skipped for being malformed rather than below `firstIcon`.
std::vector<IconLine> ParseIconLines(std::string_view text, int firstIcon, int* broken = nullptr);

// Loads the pictures of an icon file: `addPicture` loads and adds one line's picture and answers
// whether it did; the icon numbers of the pictures added, in order. `broken` counts malformed lines
// and pictures that did not load.
std::vector<int> LoadIconList(std::string_view text, int firstIcon,
                              const std::function<bool(const IconLine&)>& addPicture, int* broken = nullptr);

// Where a picture of the given size is copied into its cell: its middle part when it is larger,
// centred when it is smaller.
struct CellPlacement {
    int sourceX = 0, sourceY = 0;
    int targetX = 0, targetY = 0;
    int width = 0, height = 0;
};
CellPlacement PlaceInCell(int pictureWidth, int pictureHeight);

// How many pictures the popup lists, and its columns' lengths.
int PopupIconCount(int pictures);
std::vector<int> PopupColumns(int pictures);
// Whether popup item i starts a new column.
bool StartsColumn(int item);
UINT IconCommand(int item);
// The picture of a popup command, or -1 for a command outside the pictures listed.
int IconIndexOfCommand(UINT command, int pictures);
// The picture the button shows for an icon number: its position, or 0 when it is not listed.
int IconIndexOf(const std::vector<int>& iconNumbers, int iconNumber);

std::string DialogTitle(bool isNew);

} // namespace ulabel
