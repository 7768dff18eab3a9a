// The user-label style file: the styles a user label can take, the size given to every user label
// and the first icon number offered.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <vector>

struct UserLabelStyle {
    std::string name;  // shown in the dialog's style list
    std::string font;  // font face
    int32_t style = 0; // font style flags of the globe library
    int32_t size = 12;
    COLORREF colour = 0;
    char code[3] = {'U', '0', 0}; // 'U', '0' + index
};

constexpr int kMaxUserLabelStyles = 100;

// The font style code of style `index`: 'U' in the low byte, '0' + index in the next.
int UserLabelStyleCode(int index);

// The style a globe gets when its style file offers none: "Default", Arial 12, no flags, white.
UserLabelStyle DefaultUserLabelStyle();

struct UserLabelStyleFile {
    std::vector<UserLabelStyle> styles; // file order, at most 100; never empty (see below)
    double identSize = 0.0004;
    int32_t iconStart = 1;
};

// Reads an INI style file (a missing file reads as empty). Sections USERLABELSTYLE0, 1, ... are read
// until one has no NAME or the NAME "*"; a file that gives no style at all gets the default style as
// style 0, so every user label has a style to be drawn with.
UserLabelStyleFile ReadUserLabelStyleFile(const std::string& path);

// The index a stored style number stands for: one outside the list counts as 0.
int ClampUserLabelStyleIndex(int index, size_t styleCount);
