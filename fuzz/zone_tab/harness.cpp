// Place tables: any bytes parse into rows whose positions are on the globe, every complaint names
// its file, and the gazetteer built from them keeps its ids apart.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "gazetteer.h"
#include "sample/zone_tab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A zone table, a NUL, a country table.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view zoneText = input.substr(0, split);
    const std::string_view countryText = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    std::vector<std::string> warnings;
    const auto zones = sample::ParseZoneTab(zoneText, "zone1970.tab", warnings);
    const auto countries = sample::ParseCountryTab(countryText, "iso3166.tab", warnings);
    for (const auto& z : zones) {
        if (!(z.latitude >= -90 && z.latitude <= 90 && z.longitude >= -180 && z.longitude <= 180) ||
            z.countries.empty() || z.zone.empty())
            __builtin_trap();
    }
    for (const std::string& w : warnings) {
        if (w.rfind("zone1970.tab:", 0) != 0 && w.rfind("iso3166.tab:", 0) != 0)
            __builtin_trap();
    }
    const auto g = sample::BuildEarthGazetteer({}, countries, zones, "zone1970.tab", warnings);
    std::set<int32_t> ids;
    for (const auto& p : g.places) {
        if (!ids.insert(p.id).second || p.latitude < -90.0001 || p.latitude > 90.0001)
            __builtin_trap();
    }
    for (const auto& group : g.groups) {
        for (int32_t m : group.members) {
            if (!ids.count(m))
                __builtin_trap();
        }
    }
    return 0;
}
