// Style volumes: font styles by code, icons by number, line and filling styles by code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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

// One decoded picture; its pixels count towards the library's icon bytes while anything holds them.
struct IconPicture {
    std::shared_ptr<const std::vector<COLORREF>> pixels;
    int width = 0;
    int height = 0;
};

// The icons of an icon style file. Each picture is read the first time an icon that shows it is
// looked up: a frame shows a few of a list's icons, and reading all of them would make the first
// frame wait for files it does not show.
class IconList {
public:
    // Reads the style file at `path` and finds the folders its pictures come from: "LABELS\<file>"
    // beside the style file, else beside its folder. Null for a file that cannot be read or that
    // is malformed.
    static std::unique_ptr<IconList> Open(std::string_view path);

    // The icon numbered `number`, or null when no line names it or no picture of its lines can be
    // used. Where several lines give one number, the last line whose picture can be used wins. A
    // picture that cannot be read or decoded is left out; a picture named on several lines (names
    // compared without regard to case) is read once; pictures that would take the library past
    // kMostIconBytes are left out, told in one line on standard error for the list.
    const Icon* Find(int32_t number);
    // The numbers the lines give, ascending, whether or not their pictures can be used.
    std::vector<int32_t> Numbers() const;

private:
    IconList() = default;
    const std::optional<IconPicture>& Picture(const IconLine& line);

    std::mutex mutex_; // one list may be drawn from on more than one thread
    std::string path_;
    std::vector<std::string> folders_;
    std::map<int32_t, std::vector<IconLine>> lines_;             // by number, in the file's order
    std::map<std::string, std::optional<IconPicture>> pictures_; // by upper-cased name, once read
    std::map<int32_t, std::optional<Icon>> icons_;               // by number, once looked up
    bool toldLimit_ = false;
};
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
    std::unique_ptr<vornik::IconList> list;
};
struct LineStyleVolume {
    std::map<int32_t, vornik::LineStyle> styles;
};
struct FillingVolume {
    std::map<int32_t, vornik::FillingStyle> styles;
};
