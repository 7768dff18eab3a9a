// kwdump: prints what the keyword index reader reads.
//
//   kwdump file.kwd           every keyword of the first index with its values, the first one
//                             also read as a packed position (meaningful in label indexes)
//   kwdump -c file.kwd        the catalogs, then each catalog's index read through the shared handle
//   kwdump -l TEXT file.kwd   the lower bound of TEXT in the first index
#include "kwdindex/keyword_index.h"
#include "kwdwriter/kwd_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void DumpIndex(KWDIndexQuery& query, const char* indent)
{
    int count = query.Count();
    std::printf("%scount %d\n", indent, count);
    std::vector<char> text;
    int32_t values[kwdwriter::kMaxValues + 1];
    for (int i = 0; i < count; ++i) {
        int length = query.GetText(nullptr, 0, i);
        text.assign(static_cast<size_t>(length) + 1, 0);
        query.GetText(text.data(), length + 1, i);
        int n = query.GetData(values, static_cast<int>(kwdwriter::kMaxValues + 1), i);
        std::printf("%s%d\t%s", indent, i, text.data());
        for (int k = 0; k < n; ++k)
            std::printf("\t%d", values[k]);
        if (n > 0) {
            double lat = 0, lon = 0;
            kwdwriter::UnpackPosition(values[0], lat, lon);
            std::printf("\t(as position: %.4f %.4f)", lat, lon);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc >= 3 ? argv[1] : "";
    if (!(argc == 2 || (argc == 3 && mode == "-c") || (argc == 4 && mode == "-l"))) {
        std::fprintf(stderr, "usage: kwdump [-c] file.kwd | kwdump -l TEXT file.kwd\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    InitAccentFoldTable();
    KWDIndexQuery query;
    if (!query.Open(path)) {
        std::fprintf(stderr, "kwdump: cannot open %s as a keyword index\n", path);
        return 1;
    }
    if (mode == "-l") {
        std::printf("%d\n", query.LowerBound(argv[2]));
        return 0;
    }
    if (mode != "-c") {
        DumpIndex(query, "");
        return 0;
    }
    int catalogs = query.Count();
    for (int c = 0; c < catalogs; ++c) {
        char name[1024];
        query.GetText(name, sizeof name, c);
        int32_t first[2] = {0, 0};
        query.GetData(first, 2, c);
        std::printf("catalog %d: %s (base page %d)\n", c, name, first[0]);
        KWDIndexQuery items;
        if (!items.OpenAt(query.Handle(), first[0])) {
            std::printf("  cannot open\n");
            continue;
        }
        DumpIndex(items, "  ");
    }
    return 0;
}
