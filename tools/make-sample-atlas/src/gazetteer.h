// The places of a globe: gazetteer labels, their types, styles and groups, made from tzdata's
// tables and from hand lists, with every text already in Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample/zone_tab.h"

namespace sample {

enum class PlaceType { Continent, Sea, Country, Capital, City, Region, Plain, Mountain, Crater, Lander };

// The type code stored with the label and used as catalog name in the keyword index.
const char* TypeCode(PlaceType type);
// Font style code of the type in the globe's font style file.
int32_t FontCode(PlaceType type);

struct Place {
    int32_t id = 0;
    int layer = 0;
    PlaceType type = PlaceType::City;
    std::string name; // Windows-1252
    double latitude = 0;
    double longitude = 0;
    std::string templateName; // user string 0
    std::string marker;       // user string 2: the type code, or the group marker of a group member
    std::string country;      // user string 3
    std::string zone;         // user string 4
    int32_t groupId = 0;      // countries: the group of their cities, 0 when none
};

struct Group {
    uint32_t id = 0;
    std::vector<int32_t> members; // the first is the member whose page stands for the group
};

struct Gazetteer {
    std::vector<Place> places;
    std::vector<Group> groups;
};

// A place of a hand list, UTF-8.
struct Feature {
    const char* name;
    PlaceType type;
    int layer;
    double latitude;
    double longitude;
};

// Ids: hand-list features 1 upward, countries 1000 + their index in the country table, cities
// 10000 + their zone's index, regions 20000 + the zone's index, groups 100000 + the country index.
constexpr int32_t kCountryIdBase = 1000;
constexpr int32_t kCityIdBase = 10000;
constexpr int32_t kRegionIdBase = 20000;
constexpr int32_t kGroupIdBase = 100000;

// Layer 0 the features, 1 countries (at the mean of their zones), 2 principal cities (a country's
// first zone), 3 other cities, 4 regions (the zones' comments, a little south of their city). Zones naming an unknown
// country and texts without a Windows-1252 form are left out with a warning.
Gazetteer BuildEarthGazetteer(const std::vector<Feature>& features, const std::vector<CountryRow>& countries,
                              const std::vector<ZoneRow>& zones, const std::string& zoneFile,
                              std::vector<std::string>& warnings);

// Places of a hand list only, with ids from `firstId`.
Gazetteer BuildFeatureGazetteer(const std::vector<Feature>& features, int32_t firstId,
                                std::vector<std::string>& warnings);

} // namespace sample
