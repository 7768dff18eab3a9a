// vornik-write labels LIST.tsv VOLUME: a label volume file from a tab-separated label list.
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "vornik_writer.h"

int main(int argc, char** argv)
{
    const cli::Tool tool{"vornik-write", "vornik-write labels LIST.tsv VOLUME   (- for standard input or output)"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    if (argc != 4 || std::string(argv[1]) != "labels" || cli::IsOption(argv[2]) || cli::IsOption(argv[3]))
        cli::BadUsage(tool, argc == 1 ? "" : "expected: labels LIST.tsv VOLUME");
    auto bytes = cli::ReadFile(tool, argv[2]);
    if (!bytes)
        return 1;
    // Label names and user strings are the system's Windows-1252 text.
    auto text = cli::UserText(tool, argv[2], std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!text)
        return 1;
    std::string error;
    auto volume = vornik_writer::ParseLabelList(*text, &error);
    if (!volume)
        return cli::Fail(tool, argv[2], error);
    if (!cli::WriteFile(tool, argv[3], vornik::WriteLabelVolume(*volume)))
        return 1;
    if (std::string(argv[3]) != "-")
        std::printf("%d labels\n", volume->Count());
    return 0;
}
