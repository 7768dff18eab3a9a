// Gazetteer places from the place tables: layers, types, positions, groups and what is left out.
#include <gtest/gtest.h>

#include <cmath>

#include "gazetteer.h"
#include "inputs.h"
#include "sample/text1252.h"

namespace {

using sample::Place;
using sample::PlaceType;

// A linear search over every place; it returns nullptr when the id is absent, and the tests rely
// on that to check what was left out.
const Place* ById(const sample::Gazetteer& g, int32_t id)
{
    for (const Place& p : g.places) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

// One gazetteer built from one sea, four countries and six zone rows. Row 2 names an unknown
// country, row 4 has a comment with no Windows-1252 form, and the country UM has a name with no
// such form either. The warnings from all three calls collect in the one list.
struct Fixture {
    std::vector<std::string> warnings;
    sample::Gazetteer g;

    Fixture()
    {
        const auto countries = sample::ParseCountryTab("AQ\tAntarctica\nFJ\tFiji\nAR\tArgentina\nUM\t\xE6\x9D\xB1\n",
                                                       "iso3166.tab", warnings);
        const auto zones = sample::ParseZoneTab("AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\n"                 // 0
                                                "AR\t-2649-06513\tAmerica/Argentina/Tucuman\tTucum\xC3\xA1n (TM)\n" // 1
                                                "ZZ\t+0000+00000\tEtc/Nowhere\n"                   // 2: unknown
                                                "FJ\t-1808+17925\tPacific/Fiji\n"                  // 3
                                                "FJ\t-1630-17900\tPacific/East_Fiji\tH\xC4\xB2\n"  // 4: bad comment
                                                "AR,AQ\t-5448-06818\tAmerica/Argentina/Ushuaia\n", // 5
                                                "zone1970.tab", warnings);
        // The sea's name is given in UTF-8, and the checks below expect it stored in Windows-1252
        // under id 1.
        g = sample::BuildEarthGazetteer({{"R\xC3\xADo de la Plata", PlaceType::Sea, 0, -35, -57}}, countries, zones,
                                        "zone1970.tab", warnings);
    }
};

TEST(Gazetteer, PlacesGetTheirLayerTypeAndUserStrings)
{
    Fixture f;
    const Place* sea = ById(f.g, 1);
    ASSERT_TRUE(sea);
    EXPECT_EQ(sea->name, "R\xEDo de la Plata");
    EXPECT_EQ(sea->layer, 0);
    EXPECT_EQ(sea->marker, "SEA");

    // Country ids are kCountryIdBase plus the row index in the country table: AQ 0, FJ 1, AR 2, UM
    // 3.
    const Place* argentina = ById(f.g, sample::kCountryIdBase + 2);
    ASSERT_TRUE(argentina);
    EXPECT_EQ(argentina->layer, 1);
    EXPECT_EQ(argentina->templateName, "info_tmpl_cntr.htm");
    EXPECT_EQ(argentina->groupId, sample::kGroupIdBase + 2) << "a country's keyword highlights its group";

    // City ids are kCityIdBase plus the zone row index, so the skipped row 2 leaves a gap rather
    // than shifting later ids; region ids use the same index.
    const Place* buenosAires = ById(f.g, sample::kCityIdBase + 0);
    const Place* tucuman = ById(f.g, sample::kCityIdBase + 1);
    const Place* ushuaia = ById(f.g, sample::kCityIdBase + 5);
    ASSERT_TRUE(buenosAires && tucuman && ushuaia);
    EXPECT_EQ(buenosAires->name, "Buenos Aires") << "the zone's last element, '_' as blank";
    EXPECT_EQ(buenosAires->layer, 2) << "a country's first zone is its principal city";
    EXPECT_EQ(tucuman->layer, 3);
    EXPECT_EQ(tucuman->type, PlaceType::City);
    EXPECT_EQ(tucuman->country, "Argentina");
    EXPECT_EQ(tucuman->zone, "America/Argentina/Tucuman");

    // Only zone rows that carry a comment yield a region, so row 1 gives one and the comment text
    // becomes its name.
    const Place* region = ById(f.g, sample::kRegionIdBase + 1);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->name, "Tucum\xE1n (TM)");
    EXPECT_EQ(region->layer, 4);
    EXPECT_EQ(region->marker, "REGN");
}

TEST(Gazetteer, CountriesSitAtTheMeanOfTheirZonesAcrossTheDateLine)
{
    Fixture f;
    const Place* fiji = ById(f.g, sample::kCountryIdBase + 1);
    ASSERT_TRUE(fiji);
    // Fiji's zones lie at 18°08'S 179°25'E and 16°30'S 179°00'W. Their latitudes average to about
    // -17.32. A plain average of the longitudes would land near 0, so the test demands a longitude
    // beyond 179 on either side.
    EXPECT_NEAR(fiji->latitude, -17.3, 0.2);
    EXPECT_GT(std::fabs(fiji->longitude), 179) << "the mean of 179.4E and 179W lies on the date line, not at 0";
    // A country that is never the principal one sits at the zones that list it.
    const Place* antarctica = ById(f.g, sample::kCountryIdBase + 0);
    ASSERT_TRUE(antarctica);
    EXPECT_NEAR(antarctica->latitude, -54.8, 0.01);
    // ... and comes after the countries of their own zones, so that at Ushuaia Argentina draws.
    EXPECT_GT(antarctica, ById(f.g, sample::kCountryIdBase + 2));
}

TEST(Gazetteer, GroupsMarkTheirFirstCityAndTheOthers)
{
    Fixture f;
    // Only Fiji and Argentina get groups. Antarctica, listed only second on the Ushuaia row, forms
    // none.
    ASSERT_EQ(f.g.groups.size(), 2u); // Fiji (2 cities) and Argentina (3), in country order
    EXPECT_EQ(f.g.groups[0].id, uint32_t(sample::kGroupIdBase + 1));
    const sample::Group& argentina = f.g.groups[1];
    EXPECT_EQ(argentina.id, uint32_t(sample::kGroupIdBase + 2));
    ASSERT_EQ(argentina.members.size(), 3u);
    // The group's first member is the principal city and is marked &XF; the rest are marked &CN.
    EXPECT_EQ(ById(f.g, argentina.members[0])->marker, "&XF");
    EXPECT_EQ(ById(f.g, argentina.members[1])->marker, "&CN");
    EXPECT_EQ(ById(f.g, argentina.members[2])->marker, "&CN");
}

TEST(Gazetteer, LeavesOutUnknownCountriesAndUnconvertibleTextsWithWarnings)
{
    Fixture f;
    // Row 2 is dropped whole, row 4 keeps its city but loses its region, and UM is dropped.
    EXPECT_FALSE(ById(f.g, sample::kCityIdBase + 2)) << "zone of an unknown country";
    EXPECT_TRUE(ById(f.g, sample::kCityIdBase + 4)) << "the city stays when only its comment fails";
    EXPECT_FALSE(ById(f.g, sample::kRegionIdBase + 4));
    EXPECT_FALSE(ById(f.g, sample::kCountryIdBase + 3)) << "a name without a Windows-1252 form";
    auto has = [&](const std::string& text) {
        for (const std::string& w : f.warnings) {
            if (w.find(text) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("zone1970.tab:3: unknown country ZZ; line skipped"));
    EXPECT_TRUE(has("zone1970.tab:5: \"H"));
    EXPECT_TRUE(has("iso3166.tab:4: \""));
    // Every name that was kept must have been converted, so none may still read as UTF-8.
    for (const Place& p : f.g.places)
        EXPECT_FALSE(sample::LooksLikeUtf8(p.name)) << p.name;
}

// When the zone table is absent, ReadPlaceTables falls back to a built-in list called "tiny zone
// list". It gives exactly one warning and still yields zones and countries.
TEST(PlaceTables, MissingTzdataGivesTheTinyListWithAWarning)
{
    sample::Options options;
    options.zoneTable = "/nonexistent/zone1970.tab";
    std::vector<std::string> warnings;
    const auto tables = sample::ReadPlaceTables(options, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/nonexistent/zone1970.tab: missing"), std::string::npos);
    EXPECT_EQ(tables.zoneFile, "tiny zone list");
    EXPECT_FALSE(tables.zones.empty());
    EXPECT_FALSE(tables.countries.empty());
}

// A missing file and a file with JPEG start bytes but no picture each give no picture and one
// warning, in call order.
TEST(PlanetPictures, MissingOrDamagedPicturesAreReplacedWithAWarning)
{
    std::vector<std::string> warnings;
    EXPECT_FALSE(sample::PlanetPicture("/nonexistent/earth.jpg", "the Earth", warnings));
    const std::string damaged = testing::TempDir() + "/damaged.jpg";
    FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("\xFF\xD8\xFF not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(sample::PlanetPicture(damaged, "the Earth", warnings));
    std::remove(damaged.c_str());
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("missing; the Earth becomes a procedural planet"), std::string::npos);
    EXPECT_NE(warnings[1].find("cannot read"), std::string::npos);
}

} // namespace
