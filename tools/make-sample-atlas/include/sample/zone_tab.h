// Readers of tzdata's place tables: zone1970.tab (zones with their countries and positions) and
// iso3166.tab (country names). Both are outside input: a malformed line is skipped with a
// warning that names the file and the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

struct ZoneRow {
    std::vector<std::string> countries; // two-letter codes, the principal one first
    double latitude = 0;                // degrees, north positive
    double longitude = 0;               // degrees, east positive
    std::string zone;                   // e.g. America/Argentina/Buenos_Aires
    std::string comment;                // UTF-8, may be empty
    int line = 0;
};

struct CountryRow {
    std::string code;
    std::string name; // UTF-8
    int line = 0;
};

struct LatLon {
    double latitude = 0;
    double longitude = 0;
};

// An ISO 6709 position as the tables write it: +-DDMM+-DDDMM or +-DDMMSS+-DDDMMSS.
std::optional<LatLon> ParseIso6709(std::string_view text);

// Rows in file order. Comment lines ('#') and empty lines are skipped quietly; every other line
// that does not parse adds "FILE:LINE: reason; line skipped" to warnings.
std::vector<ZoneRow> ParseZoneTab(std::string_view text, const std::string& fileName,
                                  std::vector<std::string>& warnings);
std::vector<CountryRow> ParseCountryTab(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& warnings);

} // namespace sample
