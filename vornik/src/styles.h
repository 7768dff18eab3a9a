// Style volumes: font styles by code, icons by number, line and filling styles by code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

namespace vornik {

struct FontStyle {
    std::string face; // at most 31 characters
    int32_t size = 0; // character height in pixels
    int32_t flags = 0;
    COLORREF colour = 0;
    int32_t extra = 0;
};

struct Icon {
    int frames = 1;
    int frameWidth = 0;
    int height = 0;
    COLORREF transparent = 0;
    // All frames side by side, rows from the top; shared by the icons that name one picture.
    std::shared_ptr<const std::vector<COLORREF>> pixels;
    COLORREF At(int frame, int x, int y) const
    {
        return (*pixels)[size_t(y) * size_t(frameWidth * frames) + size_t(frame * frameWidth + x)];
    }
};

// Icon pictures of all icon volumes together stay at or below this many bytes of pixels: a short
// icon list cannot make the library hold gigabytes.
constexpr uint64_t kMostIconBytes = uint64_t(64) << 20;
// Bytes of icon pixels the library holds now.
uint64_t HeldIconBytes();

struct LineStyle {
    int32_t width = 1;
    int32_t pattern = 0;
    COLORREF colour = 0;
};

struct FillingStyle {
    int32_t pattern = 0;
    COLORREF colour = 0;
};

// Text readers (formats in docs/formats/style-files.md). nullopt for a malformed file.
std::optional<std::map<int32_t, FontStyle>> ParseFontStyles(std::string_view text);
std::optional<std::map<int32_t, LineStyle>> ParseLineStyles(std::string_view text);
std::optional<std::map<int32_t, FillingStyle>> ParseFillingStyles(std::string_view text);

// One line of an icon style file.
struct IconLine {
    int32_t number = 0;
    std::string file;
    int frames = 1;
    COLORREF transparent = 0;
};
std::optional<std::vector<IconLine>> ParseIconLines(std::string_view text);

// Loads the icons of an icon style file at `path`; pictures are looked up as "LABELS\<file>"
// beside the style file and beside its folder. A picture that cannot be read is left out; a picture
// named on several lines is read once; pictures that would take the library past kMostIconBytes
// are left out, told in one line on standard error.
std::optional<std::map<int32_t, Icon>> LoadIcons(std::string_view path);
// The icon made of a picture's pixels; nullopt when the frames do not divide its width.
std::optional<Icon> MakeIcon(const std::vector<COLORREF>& topDownPixels, int width, int height, int frames,
                             COLORREF transparent);
std::optional<Icon> MakeIcon(std::shared_ptr<const std::vector<COLORREF>> topDownPixels, int width, int height,
                             int frames, COLORREF transparent);

} // namespace vornik

struct FontStyleVolume {
    std::map<int32_t, vornik::FontStyle> styles;
};
struct IconVolume {
    std::map<int32_t, vornik::Icon> icons;
};
struct LineStyleVolume {
    std::map<int32_t, vornik::LineStyle> styles;
};
struct FillingVolume {
    std::map<int32_t, vornik::FillingStyle> styles;
};
