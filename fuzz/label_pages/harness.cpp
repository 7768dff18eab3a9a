// Label volumes: any bytes are refused or give a volume whose every label has a page: the gazetteer
// page and the user-label page. A page never grows beyond what its template and the label's
// strings can fill in, no label text becomes markup (the template has no script element, and no
// page gets one), and nothing is read past a string's end (the sanitizers watch).
#include "globeview/label_pages.h"
#include "vornik/vornik.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// Every field a page can hold, in every kind of place, so that every value of a label is formatted
// and escaped.
const char kTemplate[] = "<title>%%NAME%%</title><h1>%%NAME%%</h1>%%LAT%% %%LON%% %%TYPE%% %%USER3%% "
                         "<a href=\"%%USER4%%\" title='%%USER5%%' class=%%USER6%%>x</a>"
                         "<p onclick=\"f('%%USER7%%')\" style=\"color: %%USER8%%\"><!-- %%USER9%% -->"
                         "<%%USERF0%% %%USERF1%%><script>var a = '%%USERF2%%';</script> %%NAME%%";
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

// Script elements in a page: the template's one, or none on a built-in or failure page.
size_t CountScripts(const std::string& page)
{
    std::string lower(page);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t count = 0;
    for (size_t at = lower.find("<script"); at != std::string::npos; at = lower.find("<script", at + 1))
        ++count;
    return count;
}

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
            for (const std::string& page :
                 {BuildLabelInfoPage(volume, n, context), BuildUserLabelInfoPage(volume, n, context)}) {
                Check(page.size() <= bound);
                Check(CountScripts(page) <= 1);
            }
        }
    }
    zeqlibLabelVolumeDestroy(volume);
    return 0;
}
