// Label drawing from any label volume and style files: a tiny globe's project names a user volume
// and the font, icon, line and filling style files; the first byte of the input picks which of them
// the rest replaces (0 the volume, 1 fonts, 2 icons, 3 lines, 4 fillings; the others are good ones),
// then the globe is loaded and frames with its labels are drawn at two sizes.
#include "globe_writer.h"
#include "globeview/globe_view_context.h"
#include "globeview/globe_request.h"
#include "globeview/globe_view_core.h"
#include "globeview/globe_view_host.h"
#include "pgformat/pg_format.h"
#include "platform/pictures.h"
#include "platform/user_headless.h"
#include "vornik_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Turns a failed condition into a trap, which the fuzzer reports as a crash for the current input.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Resolves each name the globe files mention, such as one.ini, user2.lbv or fonts.txt, to the
// scratch folder that Setup fills.
class FolderHost : public GlobeViewHost {
public:
    explicit FolderHost(std::string folder) : folder_(std::move(folder)) {}
    std::string ResolvePath(const std::string& name) override { return folder_ + "/" + name; }
    void ShowMessage(const std::string&) override {}

private:
    std::string folder_;
};

// The view learns its size only through GetClientSize, so the harness changes width_ and height_
// and then resizes the surface to make frames of a different shape.
class SmallView : public GlobeViewCore {
public:
    void GetClientSize(int& width, int& height) const override
    {
        width = width_;
        height = height_;
    }
    int width_ = 96;
    int height_ = 72;
};

// Set once by Setup: the made temporary folder, or "/nonexistent" when mkdtemp fails, in which
// case every write and read below simply finds nothing.
std::string folder;
// The good files, written again before each input.
std::string goodVolume, goodFonts, goodIcons, goodLines, goodFills;
// Parsed once from "GLOBE=1"; it stays empty when that text fails to parse, and then every input
// returns at once.
std::optional<GlobeRequest> request;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void Write(const std::string& name, const std::string& bytes)
{
    // Truncation matters: a short input must replace the whole file, not leave the end of the good
    // file after it.
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Gives an empty string when the file is missing, for instance when the label volume could not
    // be saved.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Setup()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "label-drawing-XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
    std::atexit(RemoveFolder);
    globe_writer::GlobeOptions options;
    options.tileColumns = 4;
    options.tileRows = 2;
    options.tileStep = 16;
    options.meshDensity = 4;
    std::string error;
    if (auto model = globe_writer::BuildGlobe(globe_writer::Checker(), options, &error))
        globe_writer::WriteFile(folder + "/globe.glb", globe_writer::Serialize(*model));
    Write("defp3D.txt", "globes\n1\tone.ini\n");
    // Globe 1 of defp3D.txt points here, and these [FILES] keys name the five files the input may
    // replace.
    Write("one.ini", "[GLOBE]\nLAT=0\nLON=0\nDIST=12000\nLABELS=1\n[FILES]\nSCALES=scales.txt\nUSER2=user2.lbv\n"
                     "LABEL_STYLE=fonts.txt\nICON_STYLE=icons.txt\nLINE_STYLE=lines.txt\nAREA_FILL_STYLE=fills.txt\n");
    Write("scales.txt", "ScaleData() { SDATA(scale=100000, file=\"globe.glb\"); }\n");
    // Labels around the point the camera looks at, with icons, styles and a highlight.
    auto labels = vornik_writer::ParseLabelList("0\t1\t1\t0\t1\t1\tAlpha\n"
                                                "0\t-2\t3\t0\t2\t2\tBeta with a longer name\n"
                                                "5\t0\t-2\t0\t0\t1\tGamma\n"
                                                "0\t4\t-4\t31\t2\t2\tDelta\n",
                                                &error);
    if (labels)
        vornik_writer::SaveLabelVolume(folder + "/user2.lbv", *labels);
    goodVolume = Read(folder + "/user2.lbv");
    goodFonts = vornik_writer::FontStyleFile({{1, {"DejaVu Sans", 12, 1, 0xFFFFFF, 0}}, {2, {"DejaVu Serif", 9, 3, 0x00FF00, 2}}});
    goodIcons = vornik_writer::IconStyleFile({{1, "city.bmp", 1, 0xFF00FF}, {2, "spin.bmp", 4, 0}});
    goodLines = vornik_writer::LineStyleFile({{1, {2, 0, 0x00FF00}}});
    goodFills = vornik_writer::FillingStyleFile({{1, {3, 0x123456}}});
    std::filesystem::create_directories(folder + "/LABELS");
    // Two of every three pixels take the RGB(255, 0, 255) color; for example (0,0) and (1,2),
    // where (x+y)%3 is 0, take the other color.
    if (auto city = pictures::Dib::Create(9, 9, 24)) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                city->SetPixel(x, y, (x + y) % 3 ? RGB(255, 0, 255) : RGB(200, 30, 30));
        pictures::SaveBmpFile(folder + "/LABELS/city.bmp", *city);
    }
    if (auto spin = pictures::Dib::Create(24, 6, 8))
        pictures::SaveBmpFile(folder + "/LABELS/spin.bmp", *spin);
    TheGlobeViewContext().plainHostSaveFolder = folder + "/";
    user::headless::Start(320, 240);
    static FolderHost host(folder);
    SetGlobeViewHost(&host);
    std::vector<PGParam> params;
    if (ReadPGParamText(params, "GLOBE=1") == 0)
        request = ParseGlobeRequest(params);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Setup runs on the first input only, through the static's initializer.
    static bool ready = (Setup(), true);
    (void)ready;
    // The size check keeps data[0] in bounds; the input's remaining bytes may be empty, which
    // makes the picked file empty.
    if (size < 1 || !request)
        return 0;
    // Every file is first restored, so one input changes only the single file it picks, and no
    // file replaced by an earlier input stays behind.
    Write("user2.lbv", goodVolume);
    Write("fonts.txt", goodFonts);
    Write("icons.txt", goodIcons);
    Write("lines.txt", goodLines);
    Write("fills.txt", goodFills);
    static const char* const kFiles[] = {"user2.lbv", "fonts.txt", "icons.txt", "lines.txt", "fills.txt"};
    // For example, a first byte of 7 gives 7 % 5 = 2, so the rest of the input becomes icons.txt.
    Write(kFiles[data[0] % 5], std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    SmallView view;
    view.ResizeSurface(view.width_, view.height_);
    view.ApplyGlobeRequest(*request);
    // Counted after ApplyGlobeRequest, so only the two Redraw calls below can raise it.
    const int before = view.framesRendered;
    view.Redraw();
    // A narrow, tall second size, unlike the first 96 by 72 frame, draws the same labels again
    // into a very different surface.
    view.width_ = 23;
    view.height_ = 301;
    view.ResizeSurface(view.width_, view.height_);
    view.Redraw();
    // Even with a broken file, at least one of the two redraws must complete a frame.
    Check(view.framesRendered > before);
    return 0;
}
