// The hand lists of the sample: Earth's continents and seas, Nova's features and landing sites,
// and the tiny place tables used when tzdata is missing and by the tiny variant.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gazetteer.h"

namespace sample {

std::vector<Feature> EarthFeatures(bool tiny);
std::vector<Feature> NovaFeatures(bool tiny);
std::vector<Feature> NovaLanders(bool tiny);

// Texts in the layout of zone1970.tab and iso3166.tab (UTF-8, LF).
std::string TinyZoneTab();
std::string TinyCountryTab();

// Seed inputs of the place-table fuzz harness: a zone table, a NUL, a country table.
std::vector<std::pair<std::string, std::string>> ZoneTableSeeds();

} // namespace sample
