/*
 * Builds label volume files and style-file texts. ParseLabelList reads a tab-separated label list
 * one line at a time, checks each cell with the local Integer and Number helpers and adds one
 * Label per line. It stops with nullopt and a message naming the first bad line. SaveLabelVolume
 * serializes a volume with vornik::WriteLabelVolume and writes the bytes to a file. The style-file
 * functions turn entry lists into lines of text, with colours written as #RRGGBB through Hex.
 */
#include "vornik_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace vornik_writer {

namespace {

// Radians per degree: latitudes and longitudes come in as degrees and are stored multiplied by
// this.
constexpr double kDegree = 3.14159265358979323846 / 180;

std::vector<std::string> SplitTabs(std::string_view line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // Empty cells are kept, so "a\t\tb" gives three cells with an empty middle one and the
        // columns never shift.
        out.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return out;
        start = tab + 1;
    }
}

bool Number(const std::string& s, double* out)
{
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    // The whole cell must be consumed and the value finite, so "12x", "" and "inf" are refused.
    return !s.empty() && *end == '\0' && std::isfinite(*out);
}

bool Integer(const std::string& s, long long* out)
{
    char* end = nullptr;
    // Decimal, or hex after "0x" as in the style files: a leading zero never means octal.
    const size_t digits = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    // For example, "-0x1F" has one sign character, then '0' and 'x', so it is read in base 16 as
    // -31. "010" reads as decimal 10, and "0x" alone is not hex and fails on the leftover 'x'.
    const bool hex = s.size() > digits + 2 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X');
    *out = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    return !s.empty() && *end == '\0';
}

std::string Hex(COLORREF c)
{
    char buf[8];
    // Eight bytes hold '#', six hex digits and the terminating NUL.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

} // namespace

std::optional<vornik::LabelVolumeData> ParseLabelList(std::string_view text, std::string* error)
{
    vornik::LabelVolumeData volume;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // After the last line, start passes the end and the loop stops; a final line without a
        // newline is still read.
        start = end + 1;
        ++lineNumber;
        // A trailing carriage return is dropped, so CRLF lists read the same as LF lists.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto cells = SplitTabs(line);
        long long id = 0, layer = 0, icon = 0, code = 0;
        double lat = 0, lon = 0;
        // Needs 7 to 262 cells, an id from 0 up to but not including INT32_MAX, a layer below
        // kLogicalLayers and a latitude within ±90. Any failure gives the same message, with only
        // the line number differing.
        if (cells.size() < 7 || !Integer(cells[0], &id) || !Number(cells[1], &lat) || !Number(cells[2], &lon) ||
            !Integer(cells[3], &layer) || !Integer(cells[4], &icon) || !Integer(cells[5], &code) || id < 0 ||
            id >= INT32_MAX || layer < 0 || layer >= vornik::kLogicalLayers || cells.size() > 7 + 255 ||
            std::fabs(lat) > 90) {
            if (error)
                *error = "line " + std::to_string(lineNumber) +
                         ": expected id, latitude, longitude, layer, icon, "
                         "font style code, name and user strings";
            return std::nullopt;
        }
        vornik::Label label;
        label.id = int32_t(id);
        label.lat = lat * kDegree;
        label.lon = lon * kDegree;
        label.layer = uint8_t(layer);
        // Every label gets placement 5; the list has no column for it.
        label.placement = 5;
        label.icon = int32_t(icon);
        // The code goes through uint32_t, so its low 32 bits are kept as a bit pattern, for
        // example 0xFFFFFFFF becomes -1.
        label.fontStyleCode = int32_t(uint32_t(code));
        label.name = cells[6];
        // Cells after the name become the user strings, at most 255 of them.
        label.strings.assign(cells.begin() + 7, cells.end());
        volume.Add(std::move(label));
    }
    return volume;
}

bool SaveLabelVolume(const std::string& path, const vornik::LabelVolumeData& volume)
{
    const auto bytes = vornik::WriteLabelVolume(volume);
    return files::WriteAll(path, bytes.data(), bytes.size());
}

std::string FontStyleFile(const std::vector<FontStyleEntry>& styles)
{
    // Font, line and filling texts start with a ';' line naming the columns, then one
    // space-separated line per entry.
    std::string out = "; code size flags colour extra face\n";
    for (const auto& s : styles)
        out += std::to_string(s.code) + " " + std::to_string(s.style.size) + " " + std::to_string(s.style.flags) + " " +
               Hex(s.style.colour) + " " + std::to_string(s.style.extra) + " " + s.style.face + "\n";
    return out;
}

std::string IconStyleFile(const std::vector<IconEntry>& icons)
{
    std::string out;
    // Icon lines are tab-separated with no header line, and the transparent colour is written as
    // three decimal components rather than hex.
    for (const auto& i : icons)
        out += std::to_string(i.number) + "\t" + i.file + "\t" + std::to_string(i.frames) + "\t" +
               std::to_string(GetRValue(i.transparent)) + "\t" + std::to_string(GetGValue(i.transparent)) + "\t" +
               std::to_string(GetBValue(i.transparent)) + "\n";
    return out;
}

std::string LineStyleFile(const std::vector<LineStyleEntry>& styles)
{
    std::string out = "; code width pattern colour\n";
    for (const auto& s : styles)
        out += std::to_string(s.code) + " " + std::to_string(s.style.width) + " " + std::to_string(s.style.pattern) +
               " " + Hex(s.style.colour) + "\n";
    return out;
}

std::string FillingStyleFile(const std::vector<FillingEntry>& styles)
{
    std::string out = "; code pattern colour\n";
    for (const auto& s : styles)
        out += std::to_string(s.code) + " " + std::to_string(s.style.pattern) + " " + Hex(s.style.colour) + "\n";
    return out;
}

} // namespace vornik_writer
