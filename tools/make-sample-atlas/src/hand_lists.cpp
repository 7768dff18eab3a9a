// Hand lists of places; names are UTF-8 as an outside list would give them.
#include "hand_lists.h"

namespace sample {

// The tiny variant keeps two features and the full one seventeen, each as name, type, layer,
// latitude and longitude in the order of Feature's fields. Names mix letters that Windows-1252
// has, such as í in Río, with ones it lacks, such as ō in Tōkyō-wan.
std::vector<Feature> EarthFeatures(bool tiny)
{
    if (tiny) {
        return {
            {"Africa", PlaceType::Continent, 0, 5, 20},
            {"Río de la Plata", PlaceType::Sea, 0, -35, -57},
        };
    }
    return {
        {"Africa", PlaceType::Continent, 0, 5, 20},
        {"Antarctica", PlaceType::Continent, 0, -82, 45},
        {"Asia", PlaceType::Continent, 0, 45, 90},
        {"Europe", PlaceType::Continent, 0, 52, 20},
        {"North America", PlaceType::Continent, 0, 45, -100},
        {"Oceania", PlaceType::Continent, 0, -25, 135},
        {"South America", PlaceType::Continent, 0, -12, -60},
        {"Arctic Ocean", PlaceType::Sea, 0, 85, 0},
        {"Atlantic Ocean", PlaceType::Sea, 0, 10, -30},
        {"Indian Ocean", PlaceType::Sea, 0, -20, 80},
        {"Pacific Ocean", PlaceType::Sea, 0, 0, -150},
        {"Southern Ocean", PlaceType::Sea, 0, -62, 90},
        {"Mediterranean Sea", PlaceType::Sea, 0, 35, 18},
        {"Río de la Plata", PlaceType::Sea, 0, -35, -57},
        {"Golfe du Saint-Laurent", PlaceType::Sea, 0, 48.5, -62},
        {"Mar Caribe", PlaceType::Sea, 0, 15, -75},
        {"Tōkyō-wan", PlaceType::Sea, 0, 35.4, 139.8},
    };
}

// Plains are on layer 0, mountains on 1 and craters on 2. The tiny list keeps one place of each
// type, and all three names fit Windows-1252. The full list adds names such as Cráter Żuraw and
// Vallis Ōmura, whose Ż and Ō Windows-1252 lacks.
std::vector<Feature> NovaFeatures(bool tiny)
{
    if (tiny) {
        return {
            {"Rubrivo Planitia", PlaceType::Plain, 0, -10, 140},
            {"Mons Ardënt", PlaceType::Mountain, 1, -2, 128},
            {"Cráter Hélix", PlaceType::Crater, 2, -18, 150},
        };
    }
    return {
        {"Rubrivo Planitia", PlaceType::Plain, 0, -10, 140}, {"Planum Sëverin", PlaceType::Plain, 0, 2, 120},
        {"Vallis Ōmura", PlaceType::Plain, 0, -24, 126},     {"Mons Ardënt", PlaceType::Mountain, 1, -2, 128},
        {"Mons Çelik", PlaceType::Mountain, 1, -20, 162},    {"Tholus Ærø", PlaceType::Mountain, 1, 5, 155},
        {"Cráter Hélix", PlaceType::Crater, 2, -18, 150},    {"Cráter Núñez", PlaceType::Crater, 2, -8, 133},
        {"Cráter Żuraw", PlaceType::Crater, 2, -27, 141},    {"Cráter Øster", PlaceType::Crater, 2, 7, 137},
    };
}

// Every landing site is on layer 0 with type Lander; Rover Čapek carries Č, a letter outside
// Windows-1252.
std::vector<Feature> NovaLanders(bool tiny)
{
    if (tiny)
        return {{"Lander Åsa", PlaceType::Lander, 0, -12, 142}};
    return {
        {"Lander Åsa", PlaceType::Lander, 0, -12, 142},
        {"Lander Bérénice", PlaceType::Lander, 0, -3.5, 131},
        {"Rover Čapek", PlaceType::Lander, 0, -21, 155},
    };
}

// Columns are tab-separated: country codes (comma-separated when a zone is shared), coordinates as
// ±DDMM±DDDMM, zone name and an optional comment. For example, -3436-05827 is 34°36' south and
// 58°27' west. EC has two zones, so it has a first and a later zone.
std::string TinyZoneTab()
{
    return "# The tiny place table of the sample atlas, in the layout of tzdata's zone1970.tab.\n"
           "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\n"
           "AR\t-2649-06513\tAmerica/Argentina/Tucuman\tTucumán (TM)\n"
           "BR\t-2332-04637\tAmerica/Sao_Paulo\tBrazil (southeast)\n"
           "CI,BF\t+0519-00402\tAfrica/Abidjan\n"
           "EC\t-0210-07950\tAmerica/Guayaquil\n"
           "EC\t-0054-08936\tPacific/Galapagos\tGalápagos Islands\n"
           "FR\t+4852+00220\tEurope/Paris\n"
           "RE\t-2052+05528\tIndian/Reunion\n";
}

// Holds one row per code the tiny zone table uses, including BF, which appears there only as the
// second code of a shared row.
std::string TinyCountryTab()
{
    return "# The tiny country table of the sample atlas, in the layout of tzdata's iso3166.tab.\n"
           "AR\tArgentina\n"
           "BF\tBurkina Faso\n"
           "BR\tBrazil\n"
           "CI\tCôte d'Ivoire\n"
           "EC\tEcuador\n"
           "FR\tFrance\n"
           "RE\tRéunion\n";
}

std::vector<std::pair<std::string, std::string>> ZoneTableSeeds()
{
    // The separator is built as a one-character string because a "\0" literal would end the C
    // string at once and add nothing when concatenated.
    const std::string nul(1, '\0');
    // The seconds seed uses the ±DDMMSS±DDDMMSS form and a row shared by three countries. The
    // bad-lines seed has a row without a zone column, a minute of 60, an unknown code, a
    // lower-case code with an extra column and a CRLF ending, and a country line without a name.
    // The date-line seed places Fiji's zones at 179°25' east and 179°00' west.
    return {
        {"tiny.seed", TinyZoneTab() + nul + TinyCountryTab()},
        {"seconds-and-shared.seed", "AQ\t-720041+0023206\tAntarctica/Troll\tTroll\n"
                                    "AE,OM,RE\t+2518+05518\tAsia/Dubai\tCrozet\n" +
                                        nul +
                                        "AE\tUnited Arab Emirates\nAQ\tAntarctica\nOM\tOman\nRE\tR\xC3\xA9union\n"},
        {"bad-lines.seed", "FR\t+4852+00220\n"
                           "FR\t+4860+00220\tEurope/Paris\n"
                           "QQ\t+0000+00000\tEtc/Unknown\n"
                           "fr\t+4852+00220\tEurope/Paris\tc\textra\r\n" +
                               nul + "FR\tFrance\nXX\nUM\t\xE6\x9D\xB1\n"},
        {"date-line.seed", "FJ\t-1808+17925\tPacific/Fiji\nFJ\t-1630-17900\tPacific/East_Fiji\n" + nul + "FJ\tFiji\n"},
    };
}

} // namespace sample
