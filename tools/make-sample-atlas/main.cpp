// make-sample-atlas: makes the sample atlas data folder.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "hand_lists.h"
#include "sample/sample_atlas.h"

namespace {

const cli::Tool kTool{"make-sample-atlas",
                      "make-sample-atlas [--tiny] [--sample DIR] [--earth JPG] [--night JPG]\n"
                      "                         [--zones zone1970.tab] [--countries iso3166.tab] OUT\n"
                      "       make-sample-atlas --zone-seeds FOLDER   (seed corpus of fuzz/zone_tab)"};

// Declared to return int so the option loop can write return Usage(...).
int Usage(const std::string& why = "") { cli::BadUsage(kTool, why); }

} // namespace

// The seed corpus of the place-table fuzz harness.
int WriteZoneSeeds(const std::string& folder)
{
    // Without an error_code argument, create_directories throws on failure. The first file that
    // cannot be written stops the run with status 1.
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : sample::ZoneTableSeeds()) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << bytes;
        if (!out) {
            std::cerr << "make-sample-atlas: cannot write " << folder << "/" << name << "\n";
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    // Handled only as the sole argument with its folder. In any other position it goes through the
    // ordinary option loop.
    if (argc == 3 && std::string(argv[1]) == "--zone-seeds")
        return WriteZoneSeeds(argv[2]);
    sample::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Returns false when the option is the last argument, leaving the target unchanged.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc)
                return false;
            target = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--tiny")
            options.tiny = true;
        else if (a == "--sample")
            ok = value(options.sampleDir);
        else if (a == "--earth")
            ok = value(options.earthPicture);
        else if (a == "--night")
            ok = value(options.nightPicture);
        else if (a == "--zones")
            ok = value(options.zoneTable);
        else if (a == "--countries")
            ok = value(options.countryTable);
        else if (cli::IsOption(a))
            return Usage("unknown option " + a);
        else if (options.outDir.empty())
            options.outDir = a;
        else
            return Usage("one output folder only");
        // Checked after the chain, so every option that takes a value gets the same message.
        if (!ok)
            return Usage(a + " needs a value");
    }
    if (options.outDir.empty())
        return Usage();
    const sample::Result result = sample::MakeAtlas(options);
    // Warnings are printed even when the atlas was not made.
    for (const std::string& w : result.warnings)
        std::cerr << "make-sample-atlas: warning: " << w << "\n";
    if (!result.ok) {
        std::cerr << "make-sample-atlas: " << result.error << "; " << options.outDir << " left as it was\n";
        return 1;
    }
    std::cout << "make-sample-atlas: " << options.outDir << ": " << result.files << " files, " << result.bytes
              << " bytes\n";
    return 0;
}
