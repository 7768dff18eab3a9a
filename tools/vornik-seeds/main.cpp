// vornik-seeds FUZZ_DIR: writes the seed corpora of fuzz/vornik_volume and fuzz/vornik_styles.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "vornik_writer.h"

namespace {

bool Put(const std::string& path, const std::string& bytes)
{
    return files::WriteAll(path, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vornik-seeds FUZZ_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string error;
    // Empty text gives a volume with no labels; a parse error gives nullopt, which makes ok false
    // before anything is saved.
    auto empty = vornik_writer::ParseLabelList("", &error);
    // The first line has ten cells: a hex font code, the name Alpha and three user strings, one of
    // them empty. The second line has negative coordinates and no user strings.
    auto some = vornik_writer::ParseLabelList("5\t10\t20\t0\t1\t0x3055\tAlpha\ttmpl\t\t&CN\n"
                                              "0\t-45.5\t-120\t31\t0\t7\tBeta\n",
                                              &error);
    bool ok = empty && some && vornik_writer::SaveLabelVolume(dir + "/vornik_volume/corpus/empty.vlv", *empty) &&
              vornik_writer::SaveLabelVolume(dir + "/vornik_volume/corpus/two.vlv", *some);
    ok = ok &&
         Put(dir + "/vornik_styles/corpus/fonts.txt",
             std::string(1, '\0') + vornik_writer::FontStyleFile({{1, {"Arial", 12, 1, 0xFFFFFF, 0}},
                                                                  {0x13055, {"DejaVu Sans", 10, 3, 0x0000FF, 2}}}));
    ok = ok &&
         Put(dir + "/vornik_styles/corpus/icons.txt",
             std::string("\x01") + vornik_writer::IconStyleFile({{1, "city.bmp", 1, 0xFF00FF}, {2, "spin.bmp", 4, 0}}));
    ok = ok && Put(dir + "/vornik_styles/corpus/lines.txt",
                   std::string("\x02") + vornik_writer::LineStyleFile({{1, {2, 0, 0x00FF00}}}));
    ok = ok && Put(dir + "/vornik_styles/corpus/fills.txt",
                   std::string("\x03") + vornik_writer::FillingStyleFile({{1, {3, 0x123456}}}));
    // The reason is not printed, whether a write failed or a list failed to parse.
    if (!ok) {
        std::fprintf(stderr, "vornik-seeds: cannot write the seeds\n");
        return 1;
    }
    return 0;
}
