// The sample atlas: a complete data folder made from the hand-written files of sample/, tzdata's
// place tables and the NASA pictures of xplanet-images, through the writers in tools/.
//
// The tree is made in a temporary folder beside the output and renamed to it at the end, so the
// output changes only when the whole tree was made. Runs are deterministic: two runs with the same
// inputs give the same names and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct Options {
    std::string outDir;
    // Tiny contents: checker planets, the tiny place list, four icons; no tzdata, no pictures.
    bool tiny = false;
    std::string sampleDir; // the hand-written files; empty: the source tree's sample/
    std::string earthPicture = "/usr/share/xplanet/images/earth.jpg";
    std::string nightPicture = "/usr/share/xplanet/images/night.jpg";
    std::string zoneTable = "/usr/share/zoneinfo/zone1970.tab";
    std::string countryTable = "/usr/share/zoneinfo/iso3166.tab";
};

struct Result {
    bool ok = false;
    std::string error;                 // why nothing was made
    std::vector<std::string> warnings; // outside input that was left out or replaced
    size_t files = 0;
    uint64_t bytes = 0;
};

Result MakeAtlas(const Options& options);

// The tiny variant into outDir, for the tests of every component that needs a data folder.
Result MakeTinyAtlas(const std::string& outDir);

// The sample/ folder of the source tree this library was built from.
std::string DefaultSampleDir();

} // namespace sample
