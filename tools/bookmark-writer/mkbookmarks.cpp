// mkbookmarks: writes a bookmark file from a tab-separated list, or the seed files of the bookmark
// reader's fuzz harness.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bookmarkwriter/bookmark_writer.h"
#include "cli/cli.h"

// Two modes: "--seeds FOLDER" writes the fuzz seed files, and two paths turn a tab-separated list
// into a bookmark file.
int main(int argc, char** argv)
{
    const cli::Tool tool{"mkbookmarks",
                         "mkbookmarks LIST.tsv BM.BIN    (lines: title TAB pane TAB globe|url TAB data;\n"
                         "                                 - for standard input or output)\n"
                         "       mkbookmarks --seeds FOLDER"};
    // Standard options such as help are handled by the cli library and end the program with 0.
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    if (argc == 3 && std::string(argv[1]) == "--seeds") {
        const std::string folder = argv[2];
        std::error_code ec;
        // An existing folder is used as it is. Otherwise the folder is created; if that fails, the
        // tool reports the error's message, or "not a folder" when no error was set.
        if (!std::filesystem::is_directory(folder) && !std::filesystem::create_directories(folder, ec))
            return cli::Fail(tool, folder, ec ? ec.message() : "not a folder");
        for (const auto& [name, bytes] : bookmarks::Seeds()) {
            if (!cli::WriteFile(tool, folder + "/" + name, bytes))
                return 1;
        }
        return 0;
    }
    // Called with no arguments at all, the usage is shown without an extra reason.
    if (argc != 3 || cli::IsOption(argv[1]) || cli::IsOption(argv[2]))
        cli::BadUsage(tool, argc == 1 ? "" : "expected a list and an output file");
    auto bytes = cli::ReadFile(tool, argv[1]);
    if (!bytes)
        return 1;
    // Titles are the system's Windows-1252 text.
    auto text = cli::UserText(tool, argv[1], std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!text)
        return 1;
    std::istringstream in(*text);
    std::vector<bookmarks::Bookmark> list;
    std::string line;
    int number = 0;
    // `number` counts every line, including blank and '#' lines, so row numbers in errors match
    // the file.
    while (std::getline(in, line)) {
        ++number;
        // Drops the CR that CRLF files leave at the end of each line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string title, pane, kind, data;
        // The data field takes the rest of the line, tabs included. The kind must be exactly
        // "globe" or "url".
        if (!std::getline(fields, title, '\t') || !std::getline(fields, pane, '\t') ||
            !std::getline(fields, kind, '\t') || !std::getline(fields, data) || (kind != "globe" && kind != "url")) {
            return cli::Fail(tool, argv[1],
                             "row " + std::to_string(number) + ": expected title, pane, globe|url, data");
        }
        // A pane that is not a number becomes 0 through `atoi`. `Build` keeps only the low byte,
        // so 300 is stored as 44.
        list.push_back({title, std::atoi(pane.c_str()), kind == "globe", data});
    }
    std::string error;
    // `Build` rejects titles over 127 bytes and data over 1023 bytes, or any holding a NUL, and
    // its reason is reported against the list file.
    auto file = bookmarks::Build(list, &error);
    if (!file)
        return cli::Fail(tool, argv[1], error);
    return cli::WriteFile(tool, argv[2], *file) ? 0 : 1;
}
