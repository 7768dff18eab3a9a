// mkbookmarks: writes a bookmark file from a tab-separated list, or the seed files of the bookmark
// reader's fuzz harness.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bookmarkwriter/bookmark_writer.h"
#include "platform/files.h"

namespace {

int Usage()
{
    std::cerr << "usage: mkbookmarks LIST.tsv BM.BIN    (lines: title TAB pane TAB globe|url TAB data)\n"
                 "       mkbookmarks --seeds FOLDER\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--seeds") {
        const std::string folder = argv[2];
        files::CreateDirectories(folder);
        for (const auto& [name, bytes] : bookmarks::Seeds()) {
            if (!files::WriteAll(folder + "/" + name, bytes.data(), bytes.size())) {
                std::cerr << "mkbookmarks: cannot write " << folder << "/" << name << "\n";
                return 1;
            }
        }
        return 0;
    }
    if (argc != 3)
        return Usage();
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Usage();
    std::vector<bookmarks::Bookmark> list;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string title, pane, kind, data;
        if (!std::getline(fields, title, '\t') || !std::getline(fields, pane, '\t') ||
            !std::getline(fields, kind, '\t') || !std::getline(fields, data) || (kind != "globe" && kind != "url")) {
            std::cerr << "mkbookmarks: " << argv[1] << ":" << number << ": expected title, pane, globe|url, data\n";
            return 1;
        }
        list.push_back({title, std::atoi(pane.c_str()), kind == "globe", data});
    }
    std::string error;
    auto bytes = bookmarks::Build(list, &error);
    if (!bytes) {
        std::cerr << "mkbookmarks: " << error << "\n";
        return 1;
    }
    if (!files::WriteAll(argv[2], bytes->data(), bytes->size())) {
        std::cerr << "mkbookmarks: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
