// Globe requests from pages and bookmarks: any parameter text is parsed and applied to a globe view
// on a tiny checker atlas; the camera stays drawable and a frame is drawn. Every input leaves the
// handle table as it found it: a model, surface, volume, style or graphics object that outlives its
// view is a leak, found at the input that made it.
#include "globe_writer.h"
#include "globeview/globe_view_core.h"
#include "globeview/globe_view_host.h"
#include "platform/handle_table.h"
#include "platform/user_headless.h"
#include "vornik/vornik.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FolderHost : public GlobeViewHost {
public:
    explicit FolderHost(std::string folder) : folder_(std::move(folder)) {}
    std::string ResolvePath(const std::string& name) override { return folder_ + "/" + name; }
    void ShowMessage(const std::string&) override {}

private:
    std::string folder_;
};

class SmallView : public GlobeViewCore {
public:
    void GetClientSize(int& width, int& height) const override
    {
        width = 64;
        height = 48;
    }
};

std::string folder;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void Write(const std::string& name, const std::string& text)
{
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
}

// The tiny atlas, once per process.
void Setup()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "globe-request-XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
    std::atexit(RemoveFolder);
    globe_writer::GlobeOptions options;
    options.tileColumns = 4;
    options.tileRows = 2;
    options.tileStep = 16;
    options.meshDensity = 4;
    std::string error;
    auto model = globe_writer::BuildGlobe(globe_writer::Checker(), options, &error);
    if (model)
        globe_writer::WriteFile(folder + "/globe.glb", globe_writer::Serialize(*model));
    Write("defp3D.txt", "globes\n1\tone.ini\n2\ttwo.ini\n-7\tone.ini\n");
    Write("one.ini", "[GLOBE]\nDIST=20000\n[FILES]\nSCALES=scales.txt\n");
    Write("two.ini", "[GLOBE]\nRADIUS=-1\nDIST_MIN=0\n[FILES]\nSCALES=scales.txt\n[FRAGMENT]\n"
                     "CENTER_LAT=10\nCENTER_LON=10\nARC_WIDTH=20\nARC_HEIGHT=20\n");
    Write("scales.txt", "ScaleData() { SDATA(scale=100000, file=\"globe.glb\"); }\n");
    user::headless::Start(320, 240);
    static FolderHost host(folder);
    SetGlobeViewHost(&host);
    // What the first frame makes once for the whole process (stock objects, fonts) is made here,
    // before any input is counted.
    std::vector<PGParam> params;
    for (const char* text : {"GLOBE=1", "GLOBE=2, LAT=10, LON=10"}) {
        params.clear();
        if (ReadPGParamText(params, text) != 0)
            continue;
        if (auto request = ParseGlobeRequest(params)) {
            SmallView view;
            view.ResizeSurface(64, 48);
            view.ApplyGlobeRequest(*request);
        }
    }
}

// Live handles of every kind.
std::vector<size_t> LiveHandles()
{
    std::vector<size_t> counts;
    for (int kind = 0; kind <= int(handles::Kind::GlobeModel); ++kind)
        counts.push_back(handles::Live(handles::Kind(kind)).size());
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    std::vector<PGParam> params;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (ReadPGParamText(params, text) != 0)
        return 0;
    auto request = ParseGlobeRequest(params);
    if (!request)
        return 0;
    const std::vector<size_t> before = LiveHandles();
    {
        SmallView view;
        view.ResizeSurface(64, 48);
        view.ApplyGlobeRequest(*request);
        // A second request moves the globe already shown.
        view.ApplyGlobeRequest(*request);
        if (!view.camera.IsDrawable())
            __builtin_trap();
    }
    if (LiveHandles() != before)
        __builtin_trap();
    return 0;
}
