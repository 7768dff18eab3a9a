// vornik-write labels LIST.tsv VOLUME: a label volume file from a tab-separated label list.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "vornik_writer.h"

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "labels") {
        std::fprintf(stderr, "usage: vornik-write labels LIST.tsv VOLUME\n");
        return 2;
    }
    auto text = files::ReadAll(argv[2]);
    if (!text) {
        std::fprintf(stderr, "vornik-write: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string error;
    auto volume = vornik_writer::ParseLabelList(std::string(text->begin(), text->end()), &error);
    if (!volume) {
        std::fprintf(stderr, "vornik-write: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!vornik_writer::SaveLabelVolume(argv[3], *volume)) {
        std::fprintf(stderr, "vornik-write: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%d labels\n", volume->Count());
    return 0;
}
