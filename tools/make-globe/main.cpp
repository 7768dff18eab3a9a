// make-globe: writes a globe model file from an equirectangular picture or a procedural pattern.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "globe_writer.h"

namespace {

void Usage()
{
    std::cerr << "usage: make-globe [options] OUTPUT\n"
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
                 "  --list-broken       names of the damaged fixtures\n";
}

int IntArg(const char* text, const char* what)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < -1000000 || v > 1000000) {
        std::cerr << "make-globe: bad " << what << ": " << text << "\n";
        std::exit(2);
    }
    return int(v);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace globe_writer;
    GlobeOptions options;
    std::string picture, pattern = "checker", fixture, broken, output;
    uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "make-globe: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--picture")
            picture = value();
        else if (a == "--pattern")
            pattern = value();
        else if (a == "--seed")
            seed = uint32_t(IntArg(value(), "seed"));
        else if (a == "--tiles") {
            const std::string t = value();
            const auto x = t.find('x');
            if (x == std::string::npos) {
                std::cerr << "make-globe: --tiles wants CxR\n";
                return 2;
            }
            options.tileColumns = IntArg(t.substr(0, x).c_str(), "tile columns");
            options.tileRows = IntArg(t.substr(x + 1).c_str(), "tile rows");
        } else if (a == "--step")
            options.tileStep = IntArg(value(), "step");
        else if (a == "--mesh")
            options.meshDensity = IntArg(value(), "mesh");
        else if (a == "--quality")
            options.jpeg.quality = IntArg(value(), "quality");
        else if (a == "--progressive")
            options.jpeg.progressive = true;
        else if (a == "--fixture")
            fixture = value();
        else if (a == "--broken")
            broken = value();
        else if (a == "--list-broken") {
            for (int k = 0; k < int(Broken::Count); ++k)
                std::cout << BrokenName(Broken(k)) << (k >= int(Broken::FirstLoadable) ? " (loads)" : "") << "\n";
            return 0;
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "make-globe: unknown option " << a << "\n";
            Usage();
            return 2;
        } else
            output = a;
    }
    if (output.empty()) {
        Usage();
        return 2;
    }

    std::vector<uint8_t> bytes;
    if (!broken.empty()) {
        int found = -1;
        for (int k = 0; k < int(Broken::Count); ++k)
            if (broken == BrokenName(Broken(k)))
                found = k;
        if (found < 0) {
            std::cerr << "make-globe: unknown damaged fixture " << broken << "\n";
            return 2;
        }
        bytes = MakeBroken(Broken(found));
    } else if (fixture == "octahedron") {
        bytes = Serialize(Octahedron());
    } else if (fixture == "quad") {
        Picture tile(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                tile.Set(x, y, uint8_t(x * 16), uint8_t(y * 16), uint8_t(((x ^ y) & 1) * 255));
        bytes = Serialize(FlatQuad(tile));
    } else if (!fixture.empty()) {
        std::cerr << "make-globe: unknown fixture " << fixture << "\n";
        return 2;
    } else {
        ColourFunction colour;
        if (!picture.empty()) {
            std::string error;
            auto pic = ReadPicture(picture, &error);
            if (!pic) {
                std::cerr << "make-globe: " << error << "\n";
                return 1;
            }
            colour = FromEquirectangular(*pic);
        } else if (pattern == "checker") {
            colour = Checker();
        } else if (pattern == "flat") {
            colour = FlatPerTile();
        } else if (pattern == "noise") {
            colour = NoisePlanet(seed);
        } else {
            std::cerr << "make-globe: unknown pattern " << pattern << "\n";
            return 2;
        }
        std::string error;
        auto model = BuildGlobe(colour, options, &error);
        if (!model) {
            std::cerr << "make-globe: " << error << "\n";
            return 2;
        }
        bytes = Serialize(*model);
    }
    if (!WriteFile(output, bytes)) {
        std::cerr << "make-globe: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
