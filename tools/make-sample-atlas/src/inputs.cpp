// Reading the outside inputs of the sample, with their stand-ins.
#include "inputs.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hand_lists.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

// Reads in binary so CRLF endings reach the parsers unchanged. An empty file gives an empty
// string, while a file that cannot be opened or read gives nothing.
std::optional<std::string> ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

} // namespace

std::optional<globe_writer::Picture> PlanetPicture(const std::string& path, const char* planet,
                                                   std::vector<std::string>& warnings)
{
    const std::string fallback = std::string("; ") + planet + " becomes a procedural planet";
    if (!fs::exists(path)) {
        warnings.push_back(path + ": missing" + fallback);
        return std::nullopt;
    }
    std::string error;
    auto picture = globe_writer::ReadPicture(path, &error);
    if (!picture) {
        warnings.push_back(path + ": cannot read (" + error + ")" + fallback);
        return std::nullopt;
    }
    // A world picture must be at least 64 by 32 and no taller than wide; 100 by 100 passes, 64 by
    // 65 fails.
    if (picture->width < 64 || picture->height < 32 || picture->width < picture->height) {
        warnings.push_back(path + ": not a world picture of at least 64x32" + fallback);
        return std::nullopt;
    }
    return picture;
}

PlaceTables ReadPlaceTables(const Options& o, std::vector<std::string>& warnings)
{
    PlaceTables t;
    std::optional<std::string> zones, countries;
    // The tiny variant never reads the tables, so it takes the tiny lists without a warning.
    if (!o.tiny) {
        zones = ReadText(o.zoneTable);
        countries = ReadText(o.countryTable);
        if (!zones || !countries) {
            // Names the zone table when it failed, otherwise the country table; when both fail
            // only the zone table is named.
            warnings.push_back((zones ? o.countryTable : o.zoneTable) +
                               ": missing or unreadable; the tiny place list stands in for tzdata");
        }
    }
    // Both tables must be read; if either is missing, both are replaced by the tiny lists so codes
    // and zones always come from the same source.
    if (!zones || !countries) {
        t.zoneFile = "tiny zone list";
        t.zones = ParseZoneTab(TinyZoneTab(), t.zoneFile, warnings);
        t.countries = ParseCountryTab(TinyCountryTab(), "tiny country list", warnings);
        return t;
    }
    // Warnings carry only the file name, not the full path.
    t.zoneFile = fs::path(o.zoneTable).filename().string();
    t.zones = ParseZoneTab(*zones, t.zoneFile, warnings);
    t.countries = ParseCountryTab(*countries, fs::path(o.countryTable).filename().string(), warnings);
    return t;
}

} // namespace sample
