// kwdump: prints what the keyword index reader reads.
//
//   kwdump file.kwd           every keyword of the first index with its values, the first one
//                             also read as a packed position (meaningful in label indexes)
//   kwdump -c file.kwd        the catalogs, then each catalog's index read through the shared handle
//   kwdump -l TEXT file.kwd   the lower bound of TEXT in the first index
#include "kwdindex/keyword_index.h"
#include "kwdwriter/kwd_writer.h"

#include "cli/cli.h"
#include "platform/ansi.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Prints one index that `query` has open: its keyword count, then for each entry its number, its
// text in UTF-8, its values separated by tabs, and the first value decoded as a position. The
// plain dump and each catalog in -c mode both go through here, with `indent` set to "" or two
// spaces.
void DumpIndex(KWDIndexQuery& query, const char* indent)
{
    int count = query.Count();
    std::printf("%scount %d\n", indent, count);
    std::vector<char> text;
    // Leaves room for one value beyond the writer's kMaxValues; only the n values that GetData
    // reports are printed.
    int32_t values[kwdwriter::kMaxValues + 1];
    for (int i = 0; i < count; ++i) {
        // The text is read twice: the call with no buffer is used only for its length, and the
        // second call fills a buffer of that length plus one byte for the NUL.
        int length = query.GetText(nullptr, 0, i);
        text.assign(static_cast<size_t>(length) + 1, 0);
        query.GetText(text.data(), length + 1, i);
        int n = query.GetData(values, static_cast<int>(kwdwriter::kMaxValues + 1), i);
        // The index holds Windows-1252 text; the terminal reads UTF-8.
        std::printf("%s%d\t%s", indent, i, ansi::ToUtf8(text.data()).c_str());
        for (int k = 0; k < n; ++k)
            std::printf("\t%d", values[k]);
        // Every entry with a value is decoded this way, whatever the index holds; a value of 0,
        // for instance, decodes to -90 and -180 degrees.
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
    const cli::Tool tool{"kwdump", "kwdump [-c] FILE.kwd | kwdump -l TEXT FILE.kwd\n"
                                   "  -c       the catalogs, then each catalog's index\n"
                                   "  -l TEXT  the lower bound of TEXT in the first index"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    std::string mode, lowerBound, path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // -c and -l are each accepted only while no mode is set, so a second mode option, whether
        // repeated or mixed, falls to the unknown-or-repeated error.
        if (a == "-c" && mode.empty()) {
            mode = a;
        } else if (a == "-l" && mode.empty()) {
            // -l takes the next argument as its text, so -l given as the last argument is a usage
            // error.
            if (i + 1 >= argc)
                cli::BadUsage(tool, "-l needs a text");
            mode = a;
            lowerBound = argv[++i];
        } else if (cli::IsOption(a)) {
            cli::BadUsage(tool, "unknown or repeated option " + a);
        } else if (!path.empty()) {
            cli::BadUsage(tool, "one file at a time");
        } else {
            path = a;
        }
    }
    if (path.empty())
        cli::BadUsage(tool, "");
    std::string reason = cli::ReadableReason(path);
    if (!reason.empty())
        return cli::Fail(tool, path, reason);
    // The index reader opens Windows-form names only.
    auto windowsName = cli::WindowsName(path);
    if (!windowsName)
        return cli::Fail(tool, path, "the name has characters the index reader cannot open");
    InitAccentFoldTable();
    KWDIndexQuery query;
    if (!query.Open(windowsName->c_str()))
        return cli::Fail(tool, path, "not a keyword index");
    if (mode == "-l") {
        auto text = cli::UserText(tool, "-l", lowerBound, 0);
        if (!text)
            return 1;
        std::printf("%d\n", query.LowerBound(text->c_str()));
        return 0;
    }
    if (mode != "-c") {
        DumpIndex(query, "");
        return 0;
    }
    int catalogs = query.Count();
    std::vector<std::pair<std::string, int>> list;
    // Every catalog entry is checked before anything is printed: it must have a first value, and
    // an index must open at that page through the shared handle. A file that fails therefore shows
    // only the failure.
    for (int c = 0; c < catalogs; ++c) {
        // 1024 bytes holds a keyword of the writer's 1000-byte limit plus its NUL.
        char name[1024];
        query.GetText(name, sizeof name, c);
        int32_t first[2] = {0, 0};
        if (query.GetData(first, 2, c) < 1)
            return cli::Fail(tool, path, "not a catalog file (entry " + std::to_string(c) + " names no index)");
        KWDIndexQuery probe;
        if (!probe.OpenAt(query.Handle(), first[0]))
            return cli::Fail(tool, path, "not a catalog file (no index at page " + std::to_string(first[0]) + ")");
        list.emplace_back(name, first[0]);
    }
    if (list.empty())
        return cli::Fail(tool, path, "no catalogs");
    for (size_t c = 0; c < list.size(); ++c) {
        std::printf("catalog %zu: %s (base page %d)\n", c, ansi::ToUtf8(list[c].first).c_str(), list[c].second);
        KWDIndexQuery items;
        // The result is not checked here because the probe above already opened this same page.
        items.OpenAt(query.Handle(), list[c].second);
        DumpIndex(items, "  ");
    }
    return 0;
}
