// The outside inputs of the full sample: the planet pictures and tzdata's place tables, each with
// its stand-in when it is missing or damaged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "globe_writer.h"
#include "sample/sample_atlas.h"
#include "sample/zone_tab.h"

namespace sample {

struct PlaceTables {
    std::vector<CountryRow> countries;
    std::vector<ZoneRow> zones;
    std::string zoneFile; // the name warnings give the zone table
};

// tzdata's tables, or the tiny place list (with a warning when tzdata was asked for but is missing).
PlaceTables ReadPlaceTables(const Options& options, std::vector<std::string>& warnings);

// The picture of a planet, or nothing (with a warning) when it is missing, damaged or no world map.
std::optional<globe_writer::Picture> PlanetPicture(const std::string& path, const char* planet,
                                                   std::vector<std::string>& warnings);

} // namespace sample
