// Gazetteer places from tzdata's tables and hand lists.
#include "gazetteer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "sample/text1252.h"

namespace sample {
namespace {

std::optional<std::string> Convert(const std::string& utf8, const std::string& what, std::vector<std::string>& warnings)
{
    auto text = ToWindows1252(utf8);
    if (!text)
        warnings.push_back(what + ": \"" + utf8 + "\" has no Windows-1252 form; left out");
    return text;
}

// Mean position of points on the sphere (so that a country across the date line stays whole).
void MeanPosition(const std::vector<const ZoneRow*>& zones, double& latitude, double& longitude)
{
    constexpr double kDeg = M_PI / 180;
    double x = 0, y = 0, z = 0;
    for (const ZoneRow* r : zones) {
        x += std::cos(r->latitude * kDeg) * std::cos(r->longitude * kDeg);
        y += std::cos(r->latitude * kDeg) * std::sin(r->longitude * kDeg);
        z += std::sin(r->latitude * kDeg);
    }
    const double h = std::hypot(x, y);
    latitude = std::atan2(z, h) / kDeg;
    longitude = h > 1e-12 ? std::atan2(y, x) / kDeg : 0;
}

constexpr double kRegionOffset = 0.5; // degrees

std::string CityName(const std::string& zone)
{
    std::string name = zone.substr(zone.rfind('/') + 1);
    for (char& c : name) {
        if (c == '_')
            c = ' ';
    }
    return name;
}

} // namespace

const char* TypeCode(PlaceType type)
{
    switch (type) {
    case PlaceType::Continent:
        return "CONT";
    case PlaceType::Sea:
        return "SEA";
    case PlaceType::Country:
        return "CNTR";
    case PlaceType::Capital:
        return "CAPT";
    case PlaceType::City:
        return "CITY";
    case PlaceType::Region:
        return "REGN";
    case PlaceType::Plain:
        return "PLNA";
    case PlaceType::Mountain:
        return "MONS";
    case PlaceType::Crater:
        return "CRTR";
    case PlaceType::Lander:
        return "LAND";
    }
    return "";
}

int32_t FontCode(PlaceType type)
{
    // Landers are shown like user labels, in the first user-label style ('U', '0').
    return type == PlaceType::Lander ? 0x55 + 0x30 * 256 : int32_t(type) + 1;
}

Gazetteer BuildFeatureGazetteer(const std::vector<Feature>& features, int32_t firstId,
                                std::vector<std::string>& warnings)
{
    Gazetteer g;
    int32_t id = firstId;
    for (const Feature& f : features) {
        const int32_t thisId = id++;
        auto name = Convert(f.name, "feature", warnings);
        if (!name)
            continue;
        Place p;
        p.id = thisId;
        p.layer = f.layer;
        p.type = f.type;
        p.name = *name;
        p.latitude = f.latitude;
        p.longitude = f.longitude;
        p.marker = TypeCode(f.type);
        g.places.push_back(std::move(p));
    }
    return g;
}

Gazetteer BuildEarthGazetteer(const std::vector<Feature>& features, const std::vector<CountryRow>& countries,
                              const std::vector<ZoneRow>& zones, const std::string& zoneFile,
                              std::vector<std::string>& warnings)
{
    Gazetteer g = BuildFeatureGazetteer(features, 1, warnings);

    std::map<std::string, int> countryIndex;
    for (size_t i = 0; i < countries.size(); ++i) {
        if (!countryIndex.emplace(countries[i].code, int(i)).second)
            warnings.push_back("iso3166.tab:" + std::to_string(countries[i].line) + ": country " + countries[i].code +
                               " listed twice; the first counts");
    }

    // Zones that name an unknown country are outside input gone wrong: skip them whole.
    std::vector<const ZoneRow*> usable;
    std::vector<int> zoneIndex;
    for (size_t z = 0; z < zones.size(); ++z) {
        bool known = true;
        for (const std::string& code : zones[z].countries) {
            if (!countryIndex.count(code)) {
                warnings.push_back(zoneFile + ":" + std::to_string(zones[z].line) + ": unknown country " + code +
                                   "; line skipped");
                known = false;
                break;
            }
        }
        if (known) {
            usable.push_back(&zones[z]);
            zoneIndex.push_back(int(z));
        }
    }

    // Countries, at the mean of the zones they are the principal country of, else of every zone
    // that lists them.
    // Countries placed at zones of their own come first, so that where a country shares its spot
    // with one that is only listed there, the country of that place draws and the other gives way.
    std::vector<std::string> countryNames(countries.size());
    std::vector<size_t> countryPlace(countries.size(), SIZE_MAX);
    std::vector<std::pair<size_t, Place>> listedOnly;
    for (size_t i = 0; i < countries.size(); ++i) {
        if (countryIndex[countries[i].code] != int(i))
            continue;
        std::vector<const ZoneRow*> principal, listed;
        for (const ZoneRow* r : usable) {
            for (size_t k = 0; k < r->countries.size(); ++k) {
                if (r->countries[k] == countries[i].code)
                    (k == 0 ? principal : listed).push_back(r);
            }
        }
        const auto& points = principal.empty() ? listed : principal;
        auto name = Convert(countries[i].name, "iso3166.tab:" + std::to_string(countries[i].line), warnings);
        if (!name)
            continue;
        countryNames[i] = *name;
        if (points.empty()) {
            warnings.push_back("iso3166.tab:" + std::to_string(countries[i].line) + ": country " + countries[i].code +
                               " has no zone; left out");
            continue;
        }
        Place p;
        p.id = kCountryIdBase + int32_t(i);
        p.layer = 1;
        p.type = PlaceType::Country;
        p.name = *name;
        MeanPosition(points, p.latitude, p.longitude);
        p.templateName = "info_tmpl_cntr.htm";
        p.marker = TypeCode(p.type);
        p.country = *name;
        if (principal.empty()) {
            listedOnly.emplace_back(i, std::move(p));
            continue;
        }
        countryPlace[i] = g.places.size();
        g.places.push_back(std::move(p));
    }
    for (auto& [i, p] : listedOnly) {
        countryPlace[i] = g.places.size();
        g.places.push_back(std::move(p));
    }

    // Cities and regions, in zone order; the first zone of a country is its principal city.
    std::vector<std::vector<size_t>> citiesOf(countries.size());
    std::vector<Place> regions;
    for (size_t k = 0; k < usable.size(); ++k) {
        const ZoneRow& r = *usable[k];
        const int country = countryIndex[r.countries.front()];
        const std::string where = zoneFile + ":" + std::to_string(r.line);
        if (auto name = Convert(CityName(r.zone), where, warnings)) {
            Place p;
            p.id = kCityIdBase + zoneIndex[k];
            p.layer = citiesOf[size_t(country)].empty() ? 2 : 3;
            p.type = p.layer == 2 ? PlaceType::Capital : PlaceType::City;
            p.name = *name;
            p.latitude = r.latitude;
            p.longitude = r.longitude;
            p.marker = TypeCode(p.type);
            p.country = countryNames[size_t(country)];
            p.zone = r.zone;
            citiesOf[size_t(country)].push_back(g.places.size());
            g.places.push_back(std::move(p));
        }
        if (r.comment.empty())
            continue;
        if (auto name = Convert(r.comment, where, warnings)) {
            Place p;
            p.id = kRegionIdBase + zoneIndex[k];
            p.layer = 4;
            p.type = PlaceType::Region;
            p.name = *name;
            // A little south of the zone's city, so that both labels find room when both show.
            p.latitude = std::max(-90.0, r.latitude - kRegionOffset);
            p.longitude = r.longitude;
            p.marker = TypeCode(p.type);
            p.country = countryNames[size_t(country)];
            p.zone = r.zone;
            regions.push_back(std::move(p));
        }
    }
    for (Place& p : regions)
        g.places.push_back(std::move(p));

    // One group per country with several cities: the first city stands for the group.
    for (size_t i = 0; i < countries.size(); ++i) {
        if (citiesOf[i].size() < 2)
            continue;
        Group group;
        group.id = uint32_t(kGroupIdBase + int32_t(i));
        for (size_t m = 0; m < citiesOf[i].size(); ++m) {
            Place& city = g.places[citiesOf[i][m]];
            city.marker = m == 0 ? "&XF" : "&CN";
            group.members.push_back(city.id);
        }
        if (countryPlace[i] != SIZE_MAX)
            g.places[countryPlace[i]].groupId = int32_t(group.id);
        g.groups.push_back(std::move(group));
    }
    return g;
}

} // namespace sample
