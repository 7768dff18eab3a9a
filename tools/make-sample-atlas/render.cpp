// sample-render: draws one globe of an atlas data folder as the atlas would show it (the model of
// the scale level for the camera height, its gazetteer and the second user-label volume with their
// styles and icons, the graticule when the project asks for it) into a PNG; or turns a BMP into a PNG.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "cli/cli.h"
#include "frame_view.h"
#include "pgformat/pg_format.h"
#include "platform/pictures.h"
#include "sample/data_folder.h"
#include "vornik/vornik.h"
#include "zeq/camera.h"

namespace {

// Multiplying by this converts degrees to radians.
constexpr double kDeg = M_PI / 180;

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, because nothing is inserted from its
    // buffer.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const cli::Tool kTool{"sample-render",
                      "sample-render [--size WxH] [--lat DEG] [--lon DEG] [--height KM] DATA GLOBE OUT.png\n"
                      "       sample-render --bmp IN.bmp OUT.png"};

int Usage(const std::string& why = "") { cli::BadUsage(kTool, why); }

COLORREF Rgb(const std::string& text, COLORREF fallback)
{
    int r = 0, g = 0, b = 0;
    // Whitespace in the format matches any amount, including none, so "231, 231, 231" and "0,0,0"
    // both parse. Each value keeps only its low 8 bits, so 300 becomes 44.
    if (std::sscanf(text.c_str(), "%d , %d , %d", &r, &g, &b) != 3)
        return fallback;
    return RGB(r & 255, g & 255, b & 255);
}

} // namespace

int main(int argc, char** argv)
{
    int w = 800, h = 600;
    double lat = 1e9, lon = 1e9, heightKm = -1;
    std::vector<std::string> args;
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() {
            if (i + 1 >= argc)
                Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--size") {
            const char* size = value();
            if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192)
                return Usage("bad value for --size: '" + std::string(size) + "' (expected WxH, 16 to 8192 each)");
        } else if (a == "--lat")
            lat = cli::Number(kTool, a, value(), -90, 90);
        else if (a == "--lon")
            lon = cli::Number(kTool, a, value(), -360, 360);
        else if (a == "--height")
            heightKm = cli::Number(kTool, a, value(), 0, 1e6);
        else if (cli::IsOption(a) && a != "--bmp")
            return Usage("unknown option " + a);
        else
            args.push_back(a);
    }
    if (args.size() == 3 && args[0] == "--bmp") {
        auto dib = pictures::LoadBmpFile(args[1]);
        // Fails with status 1 and no message when the BMP cannot be read or the PNG cannot be
        // saved.
        return dib && pictures::SavePngFile(args[2], *dib) ? 0 : 1;
    }
    if (args.size() != 3)
        return Usage();
    const std::string root = args[0];
    // A globe number that is not numeric gives 0.
    const int globe = std::atoi(args[1].c_str());
    // The atlas folder is named when it cannot be read, before anything in it is looked for.
    if (struct stat st; ::stat(root.c_str(), &st) != 0)
        return cli::Fail(kTool, root, std::strerror(errno));
    else if (!S_ISDIR(st.st_mode))
        return cli::Fail(kTool, root, std::strerror(ENOTDIR));

    // The project of the globe, from the globe list (its first line is a header).
    std::istringstream list(ReadText(root + "/defp3D.txt"));
    std::string line, projectName;
    // Skips the header, then takes the first line whose leading number equals the globe and that
    // has a tab. The name after the tab loses trailing CRs and spaces, so CRLF lists work. A globe
    // that is not listed leaves the name empty.
    std::getline(list, line);
    while (std::getline(list, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && std::atoi(line.c_str()) == globe) {
            projectName = line.substr(tab + 1);
            while (!projectName.empty() && (projectName.back() == '\r' || projectName.back() == ' '))
                projectName.pop_back();
            break;
        }
    }
    const auto projectPath = sample::FindDataFile(root, projectName);
    if (!projectPath) {
        std::cerr << "sample-render: no project for globe " << globe << "\n";
        return 1;
    }
    const std::string project = ReadText(*projectPath);
    auto value = [&](const char* section, const char* key, const char* fallback) {
        return sample::IniValue(project, section, key).value_or(fallback);
    };
    // Resolves a [FILES] entry to its path. It gives "" when the key is absent or the file is not
    // found.
    auto file = [&](const char* key) -> std::string {
        const auto name = sample::IniValue(project, "FILES", key);
        return name ? sample::FindDataFile(root, *name).value_or("") : "";
    };
    // RADIUS is in kilometres. The default 6000 becomes 6,000,000 metres.
    const double radius = std::atof(value("GLOBE", "RADIUS", "6000").c_str()) * 1000;
    if (lat > 1e8)
        lat = std::atof(value("GLOBE", "LAT", "1").c_str());
    if (lon > 1e8)
        lon = std::atof(value("GLOBE", "LON", "1").c_str());
    if (heightKm < 0)
        heightKm = std::atof(value("GLOBE", "DIST", "15000").c_str());

    // The scale level for the height: the first whose scale exceeds it, else the first.
    std::vector<PGObject> scales;
    try {
        ReadPG(ReadText(file("SCALES")), scales);
    } catch (const exception_readPG& e) {
        std::cerr << "sample-render: SCALES: " << e.what() << "\n";
        return 1;
    }
    const PGObject* data = FindPGObject(scales, "ScaleData");
    if (!data || data->children.empty()) {
        std::cerr << "sample-render: no scale levels\n";
        return 1;
    }
    // With scales 5000, 20000 and 80000 and a height of 15000 km, the second level is chosen. When
    // no scale exceeds the height, the first level stays.
    const PGObject* level = &data->children.front();
    for (const PGObject& l : data->children) {
        const PGParam* s = FindPGParam(l, "scale");
        // Only int (type 1) and float (type 2) parameters count. Anything else reads as 0.
        const double scale = !s ? 0 : s->type == 1 ? s->intValue : s->type == 2 ? s->floatValue : 0;
        if (scale > heightKm) {
            level = &l;
            break;
        }
    }
    auto levelFile = [&](const char* key) {
        const PGParam* p = FindPGParam(*level, key);
        // Only string parameters (type 0) name a file.
        return p && p->type == 0 ? sample::FindDataFile(root, p->strValue).value_or("") : std::string();
    };

    GlobeModel* model = zeqlibCreate(levelFile("file").c_str());
    LabelVolume* gazetteer = zeqlibLabelVolumeCreate(levelFile("gaz").c_str());
    // Only the second user-label volume is loaded. Slot 0 stays null, and both slots are passed on
    // with a count of 2.
    LabelVolume* users[2] = {nullptr, zeqlibLabelVolumeCreate(file("USER2").c_str())};
    FontStyleVolume* fonts = zeqlibFontStyleVolumeCreateFromTextFile(file("LABEL_STYLE").c_str());
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(file("ICON_STYLE").c_str());
    if (!model || !gazetteer || !fonts || !icons) {
        std::cerr << "sample-render: the level's model, gazetteer, fonts or icons did not load\n";
        return 1;
    }
    // User-label styles, registered under their codes as a project load does.
    const std::string userStyles =
        ReadText(sample::FindDataFile(root, value("FILES", "USER_ICON_STYLE", "Labels\\user.txt")).value_or(""));
    // Reads at most 100 sections and stops at the first without NAME or with NAME "*". Style i is
    // registered under 0x55 + (0x30+i)·256, so section 0 gets 0x3055 and section 1 gets 0x3155.
    for (int i = 0; i < 100; ++i) {
        const std::string section = "USERLABELSTYLE" + std::to_string(i);
        const auto name = sample::IniValue(userStyles, section, "NAME");
        if (!name || *name == "*")
            break;
        zeqlibFontStyleVolumeAddFontStyle(
            fonts, sample::IniValue(userStyles, section, "FONT").value_or("Arial").c_str(),
            std::atoi(sample::IniValue(userStyles, section, "SIZE").value_or("12").c_str()),
            std::atoi(sample::IniValue(userStyles, section, "STYLE").value_or("0").c_str()),
            Rgb(sample::IniValue(userStyles, section, "RGB").value_or(""), 0), 0, 0x55 + (0x30 + i) * 256);
    }

    Surface* surface = zeqlibCreateSurface(w + 2, h + 2, ZEQ_SURFACE_565, nullptr);
    zeqlibSetClearColor(surface, Rgb(value("FRAGMENT", "CLEAR_COLOR", "0,0,0"), 0));
    zeqlibClearSurface(surface);
    const sample::FrameView view(w, h, lat * kDeg, lon * kDeg, heightKm * 1000, radius);
    // One entry per surface row, all starting as {w+2, 0}. The render fills them in, and the label
    // pass receives them.
    std::vector<RowExtents> rows(size_t(h) + 2, RowExtents{w + 2, 0});
    ShadeParams shade{0, 0, 0, 0.7, 3.0};
    zeqlibInitShade(&shade);
    const int drawn = zeqlibRenderModel2(model, surface, nullptr, &view.block, 1, view.nearValue, rows.data());
    HDC dc = zeqlibGetDC(surface);
    // LAT_BELTS 5 becomes 2·5−1 = 9 for the grid call. SPEC_COLOR_1 falls back to the resolved
    // SPEC_COLOR.
    if (std::atoi(value("GLOBE", "GRID", "0").c_str()) == 1) {
        const COLORREF base = Rgb(value("GRID", "BASE_COLOR", "231, 231, 231"), RGB(231, 231, 231));
        const COLORREF spec = Rgb(value("GRID", "SPEC_COLOR", "231, 255, 231"), RGB(231, 255, 231));
        zeqlibDrawGrid(dc, view.mvUnit, view.p, view.viewport,
                       2 * std::atoi(value("GRID", "LAT_BELTS", "5").c_str()) - 1,
                       std::atoi(value("GRID", "LON_QUAD_BELTS", "5").c_str()),
                       std::atoi(value("GRID", "IS_TROPIC", "0").c_str()) == 1, base, spec,
                       Rgb(value("GRID", "SPEC_COLOR_1", "231, 255, 231"), spec), radius);
    }
    SurfaceLockInfo info{};
    // The lock provides the pixel layout the label canvas draws into. The surface is unlocked
    // again before the PNG is taken from the DC.
    zeqlibLockSurface(surface, &info);
    LabelCanvas canvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
    zeqlibDrawLabels(&canvas, view.mv, view.p, view.viewport, gazetteer, users, 2, fonts, icons, nullptr, nullptr,
                     nullptr, 0, 32, rows.data(), radius, nullptr);
    zeqlibUnlockSurface(surface);
    const bool saved = pictures::SavePngFile(args[2], dc);
    zeqlibReleaseDC(surface);
    // The summary is printed whether or not the PNG was saved.
    std::cout << "sample-render: globe " << globe << " at " << lat << ", " << lon << ", " << heightKm
              << " km: level file " << levelFile("file") << ", " << zeqlibLabelVolumeGetLabelsNumber(gazetteer)
              << " gazetteer labels\n";
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
    zeqlibLabelVolumeDestroy(gazetteer);
    zeqlibLabelVolumeDestroy(users[1]);
    zeqlibFontStyleVolumeDestroy(fonts);
    zeqlibIconVolumeDestroy(icons);
    // Success needs both a nonzero render result and a saved PNG.
    return drawn && saved ? 0 : 1;
}
