// make-globe: writes a globe model file from an equirectangular picture or a procedural pattern.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "globe_writer.h"

namespace {

const cli::Tool kTool{"make-globe",
                      "make-globe [options] OUTPUT   (OUTPUT may be - for standard output)\n"
                      "  --picture FILE      equirectangular picture (PPM, PNG or JPEG), west edge at 180W\n"
                      "  --pattern NAME      checker | flat | noise (default checker)\n"
                      "  --seed N            seed of the noise pattern (default 1)\n"
                      "  --tiles CxR         tile grid: columns around, rows pole to pole (default 8x4)\n"
                      "  --step N            texels a tile advances (default 64; tiles are N+1 square)\n"
                      "  --mesh N            quads along a tile side, dividing the step (default 8)\n"
                      "  --quality N         JPEG quality 1-100 (default 90)\n"
                      "  --progressive       progressive JPEG tiles\n"
                      "  --fixture NAME      quad | octahedron instead of a globe\n"
                      "  --broken NAME       a damaged fixture (see --list-broken)\n"
                      "  --list-broken       names of the damaged fixtures"};

// Passes the option name and the allowed range through to cli::Integer. Callers that give no range
// get the ±1,000,000 bounds.
int IntArg(const char* text, const std::string& option, int min = -1000000, int max = 1000000)
{
    return cli::Integer(kTool, option, text, min, max);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace globe_writer;
    GlobeOptions options;
    std::string picture, pattern = "checker", fixture, broken, output;
    uint32_t seed = 1;
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    // Options and their values are read left to right. The one word that is not an option becomes
    // the output, and a second such word is rejected.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so the loop does not read the value again as an option or as
        // the output.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                cli::BadUsage(kTool, a + " needs a value");
            return argv[++i];
        };
        if (a == "--picture")
            picture = value();
        else if (a == "--pattern")
            pattern = value();
        else if (a == "--seed")
            seed = uint32_t(IntArg(value(), a, 0, INT32_MAX));
        else if (a == "--tiles") {
            // "8x4" splits at the first 'x' into columns "8" and rows "4". Each part is checked on
            // its own against 1 to 4096.
            const std::string t = value();
            const auto x = t.find('x');
            if (x == std::string::npos)
                cli::BadUsage(kTool, "bad value for --tiles: '" + t + "' (expected CxR)");
            options.tileColumns = IntArg(t.substr(0, x).c_str(), "--tiles columns", 1, 4096);
            options.tileRows = IntArg(t.substr(x + 1).c_str(), "--tiles rows", 1, 4096);
        } else if (a == "--step")
            options.tileStep = IntArg(value(), a, 1, 1 << 16);
        else if (a == "--mesh")
            options.meshDensity = IntArg(value(), a, 1, 1 << 16);
        else if (a == "--quality")
            options.jpeg.quality = IntArg(value(), a, 1, 100);
        else if (a == "--progressive")
            options.jpeg.progressive = true;
        else if (a == "--fixture")
            fixture = value();
        else if (a == "--broken")
            broken = value();
        else if (a == "--list-broken") {
            // Prints every Broken value from 0 up to Count and marks those at or after
            // FirstLoadable with " (loads)". It returns at once, so no output file is needed and
            // later arguments are not read.
            for (int k = 0; k < int(Broken::Count); ++k)
                std::cout << BrokenName(Broken(k)) << (k >= int(Broken::FirstLoadable) ? " (loads)" : "") << "\n";
            return 0;
        } else if (cli::IsOption(a)) {
            cli::BadUsage(kTool, "unknown option " + a);
        } else if (!output.empty()) {
            cli::BadUsage(kTool, "one output file only");
        } else
            output = a;
    }
    // Checked only after the whole loop, so the output may come before or after the options.
    if (output.empty())
        cli::BadUsage(kTool, "");

    std::vector<uint8_t> bytes;
    // Precedence is --broken first, then --fixture, then a picture, then a pattern. A --picture
    // given together with --pattern wins over the pattern.
    if (!broken.empty()) {
        int found = -1;
        // The loop has no break, so if two values share a name, the last one is used.
        for (int k = 0; k < int(Broken::Count); ++k)
            if (broken == BrokenName(Broken(k)))
                found = k;
        if (found < 0)
            cli::BadUsage(kTool, "unknown damaged fixture " + broken);
        bytes = MakeBroken(Broken(found));
    } else if (fixture == "octahedron") {
        bytes = Serialize(Octahedron());
    } else if (fixture == "quad") {
        // 16×16 test tile. Red rises with x and green with y, in steps of 16 (0 to 240). Blue is
        // 255 where x^y is odd, which gives a one-texel checker: (3,5) gives 48, 80, 0 because 3^5
        // = 6 is even.
        Picture tile(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                tile.Set(x, y, uint8_t(x * 16), uint8_t(y * 16), uint8_t(((x ^ y) & 1) * 255));
        bytes = Serialize(FlatQuad(tile));
    } else if (!fixture.empty()) {
        cli::BadUsage(kTool, "unknown fixture " + fixture);
    } else {
        ColourFunction colour;
        if (!picture.empty()) {
            // A read failure ends the run with status 1.
            const auto pictureBytes = cli::ReadFile(kTool, picture);
            if (!pictureBytes)
                return 1;
            std::string error;
            auto pic = DecodePicture(*pictureBytes, &error);
            if (!pic)
                return cli::Fail(kTool, picture, error);
            colour = FromEquirectangular(*pic);
        } else if (pattern == "checker") {
            colour = Checker();
        } else if (pattern == "flat") {
            colour = FlatPerTile();
        } else if (pattern == "noise") {
            colour = NoisePlanet(seed);
        } else {
            cli::BadUsage(kTool, "unknown pattern " + pattern);
        }
        std::string error;
        // A failed build is reported through BadUsage with the builder's message, not through
        // cli::Fail.
        auto model = BuildGlobe(colour, options, &error);
        if (!model)
            cli::BadUsage(kTool, error);
        bytes = Serialize(*model);
    }
    // The exit status is 0 only when the write succeeded.
    return cli::WriteFile(kTool, output, bytes) ? 0 : 1;
}
