// Label volumes: any bytes are refused or give a volume whose every label has a page: the gazetteer
// page and both user-label pages. A page never grows beyond what its template and the label's
// strings can fill in, and nothing is read past a string's end (the sanitizers watch).
#include "globeview/label_pages.h"
#include "vornik/vornik.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Every field a page can hold, so that every value of a label is formatted.
const char kTemplate[] = "<h1>%%NAME%%</h1>%%LAT%% %%LON%% %%TYPE%% %%USER3%% %%USER4%% %%USER5%% %%USER6%% "
                         "%%USER7%% %%USER8%% %%USER9%% %%USERF0%% %%USERF1%% %%USERF2%% %%NAME%%";
// A field's value: a string of up to 1023 characters, each escaped into at most six.
constexpr size_t kMaxField = 1023 * 6 + 512;

// A scratch folder with the templates, removed when the process ends.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "label-pages-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        for (const char* name : {"info_tmpl.htm", "info_tmpl_user.htm", "notfound.htm"})
            std::ofstream(folder + "/" + name, std::ios::binary) << kTemplate;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& scratch = TheScratch();
    Check(!scratch.folder.empty());
    const std::string volumeFile = scratch.folder + "/volume.lbv";
    {
        std::ofstream out(volumeFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    LabelVolume* volume = zeqlibLabelVolumeCreate(volumeFile.c_str());
    if (!volume)
        return 0;

    std::vector<LabelTypeName> types{{"CITY", "City"}, {"", "no code"}};
    LabelPageContext context;
    // Template names come from the volume: the known ones are found, any other is missing.
    context.resolveHtml = [&scratch](const std::string& name) {
        bool known = name == "info_tmpl.htm" || name == "info_tmpl_user.htm" || name == "notfound.htm";
        return scratch.folder + (known ? "/" + name : "/missing.htm");
    };
    context.types = &types;
    const size_t fields = sizeof kTemplate / 5;
    const size_t bound = sizeof kTemplate + fields * kMaxField + 4096; // or a built-in page

    const int count = std::min(zeqlibLabelVolumeGetLabelsNumber(volume), 4096);
    for (int n = 0; n <= count; ++n) {
        for (bool decimal : {false, true}) {
            context.decimal = decimal;
            Check(BuildLabelInfoPage(volume, n, context).size() <= bound);
            Check(BuildUserLabelInfoPage(volume, n, true, context).size() <= bound);
            Check(BuildUserLabelInfoPage(volume, n, false, context).size() <= bound);
        }
    }
    zeqlibLabelVolumeDestroy(volume);
    return 0;
}
