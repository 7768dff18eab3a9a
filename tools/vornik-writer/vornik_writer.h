// Writes label volume files and style files.
//
// Label lists are tab-separated, one label a line, '#' starting a comment line:
//   id  latitude  longitude  layer  icon  font-style-code  name  [user strings...]
// with latitude and longitude in degrees (north and east positive); an id of 0 takes the next
// free one. Codes may be written in hex (0x...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label_volume.h"
#include "styles.h"

namespace vornik_writer {

std::optional<vornik::LabelVolumeData> ParseLabelList(std::string_view text, std::string* error);
bool SaveLabelVolume(const std::string& path, const vornik::LabelVolumeData& volume);

struct FontStyleEntry {
    int32_t code;
    vornik::FontStyle style;
};
std::string FontStyleFile(const std::vector<FontStyleEntry>& styles);

struct IconEntry {
    int32_t number;
    std::string file; // under LABELS\ beside the style file
    int frames;
    COLORREF transparent;
};
std::string IconStyleFile(const std::vector<IconEntry>& icons);

struct LineStyleEntry {
    int32_t code;
    vornik::LineStyle style;
};
std::string LineStyleFile(const std::vector<LineStyleEntry>& styles);

struct FillingEntry {
    int32_t code;
    vornik::FillingStyle style;
};
std::string FillingStyleFile(const std::vector<FillingEntry>& styles);

} // namespace vornik_writer
