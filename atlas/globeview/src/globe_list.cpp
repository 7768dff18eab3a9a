// The globe list "defp3D.txt".
#include "globeview/globe_list.h"

#include "globeview/text_numbers.h"
#include "platform/trim.h"

// Splits the text on '\n' and trims each line. A line with a tab gives the globe number before the
// tab and the project file after it. A line without a tab gives globe 0 and the whole line as the
// file.
std::vector<GlobeListEntry> ParseGlobeList(std::string_view text)
{
    std::vector<GlobeListEntry> entries;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text::Trim(text.substr(start, end - start), text::kWhiteSpace);
        start = end + 1;
        // The first line is skipped whatever it holds. Blank lines after it are skipped too.
        if (first) {
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        size_t tab = line.find('\t');
        GlobeListEntry entry;
        if (tab == std::string_view::npos) {
            entry.globe = 0;
            entry.projectFile = std::string(line);
        } else {
            entry.globe = globeview::Atoi(line.substr(0, tab));
            entry.projectFile = std::string(line.substr(tab + 1));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
