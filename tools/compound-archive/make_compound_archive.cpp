// make-compound-archive OUTPUT ITEM...
//   OUTPUT  the archive file, or "-" for standard output
//   ITEM    NAME=@PATH     a member holding the file PATH
//           NAME=TEXT      a member holding TEXT
//           --raw L NAME S DATA   an entry with the length fields L and S written as given
//           --truncate N  cut the archive written so far by N bytes
#include "compound_archive_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-compound-archive OUTPUT [NAME=@PATH | NAME=TEXT | --raw L NAME S DATA | --truncate N]...\n");
        return 2;
    }
    std::vector<uint8_t> archive;
    for (int i = 2; i < argc; ++i) {
        std::string item = argv[i];
        if (item == "--raw" && i + 4 < argc) {
            compound_archive::AppendRawEntry(archive, int32_t(std::strtol(argv[i + 1], nullptr, 0)), argv[i + 2],
                                             int32_t(std::strtoll(argv[i + 3], nullptr, 0)), argv[i + 4]);
            i += 4;
            continue;
        }
        if (item == "--truncate" && i + 1 < argc) {
            size_t cut = size_t(std::strtoul(argv[++i], nullptr, 0));
            archive.resize(archive.size() > cut ? archive.size() - cut : 0);
            continue;
        }
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "make-compound-archive: item without '=': %s\n", item.c_str());
            return 2;
        }
        std::string name = item.substr(0, eq);
        std::string value = item.substr(eq + 1);
        if (!value.empty() && value[0] == '@') {
            std::ifstream in(value.substr(1), std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "make-compound-archive: cannot read %s\n", value.c_str() + 1);
                return 1;
            }
            value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        compound_archive::AppendEntry(archive, name, value);
    }
    std::string output = argv[1];
    if (output == "-") {
        if (!archive.empty()) std::fwrite(archive.data(), 1, archive.size(), stdout);
        return 0;
    }
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    return out ? 0 : 1;
}
