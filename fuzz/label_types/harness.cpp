// "LABEL_TYPE.TXT": any bytes read through the locator's text-file reader and the globe view's file
// reader give pairs of code and display name; the globe view's file reader gives what its text
// parser gives, and every code looks up.
#include "globeview/label_pages.h"
#include "panes/label_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string folder;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "label-types-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
        std::atexit(RemoveFolder);
        return true;
    }();
    (void)ready;
    const std::string path = folder + "/LABEL_TYPE.TXT";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    std::vector<LabelTypeName> types;
    Check(ReadLabelTypeFile(path.c_str(), types));
    const std::vector<LabelTypeName> direct = ReadLabelTypes(path);
    std::vector<LabelTypeName> parsed;
    ParseLabelTypes(std::string_view(reinterpret_cast<const char*>(data), size), parsed);
    Check(direct.size() == parsed.size());
    for (size_t i = 0; i < direct.size(); ++i)
        Check(direct[i].code == parsed[i].code && direct[i].name == parsed[i].name);
    for (const std::string code : {"CITY", "", "**", "CONT", "x"}) {
        LookupLabelTypeName(types, code);
        LookupLabelTypeName(direct, code);
    }
    for (const LabelTypeName& type : types)
        Check(LookupLabelTypeName(types, type.code).size() <= size);
    return 0;
}
