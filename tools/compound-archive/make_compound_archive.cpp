// make-compound-archive OUTPUT ITEM...
//   OUTPUT  the archive file, or "-" for standard output
//   ITEM    NAME=@PATH     a member holding the file PATH
//           NAME=TEXT      a member holding TEXT
//           --raw L NAME S DATA   an entry with the length fields L and S written as given
//           --truncate N  cut the archive written so far by N bytes
#include "compound_archive_writer.h"

#include "cli/cli.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const cli::Tool tool{
        "make-compound-archive",
        "make-compound-archive OUTPUT [NAME=@PATH | NAME=TEXT | --raw L NAME S DATA | --truncate N]...\n"
        "  OUTPUT may be - for standard output"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    if (argc < 2 || cli::IsOption(argv[1]))
        cli::BadUsage(tool, argc < 2 ? "" : "the first argument is the output file");
    std::vector<uint8_t> archive;
    for (int i = 2; i < argc; ++i) {
        std::string item = argv[i];
        if (item == "--raw") {
            if (i + 4 >= argc)
                cli::BadUsage(tool, "--raw needs L NAME S DATA");
            compound_archive::AppendRawEntry(archive, int32_t(std::strtol(argv[i + 1], nullptr, 0)), argv[i + 2],
                                             int32_t(std::strtoll(argv[i + 3], nullptr, 0)), argv[i + 4]);
            i += 4;
            continue;
        }
        if (item == "--truncate") {
            if (i + 1 >= argc)
                cli::BadUsage(tool, "--truncate needs a byte count");
            size_t cut = size_t(cli::Integer(tool, item, argv[++i], 0, 1 << 30));
            archive.resize(archive.size() > cut ? archive.size() - cut : 0);
            continue;
        }
        if (cli::IsOption(item))
            cli::BadUsage(tool, "unknown option " + item);
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            cli::BadUsage(tool, "item without '=': " + item);
        // Member names are the system's Windows-1252 text; members are stored as they are.
        auto name = cli::UserText(tool, item, std::string_view(item).substr(0, eq), 0);
        if (!name)
            return 1;
        std::string value = item.substr(eq + 1);
        if (!value.empty() && value[0] == '@') {
            auto bytes = cli::ReadFile(tool, value.substr(1));
            if (!bytes)
                return 1;
            value.assign(bytes->begin(), bytes->end());
        }
        compound_archive::AppendEntry(archive, *name, value);
    }
    return cli::WriteFile(tool, argv[1], archive) ? 0 : 1;
}
