// mkkwd: builds a keyword index file from a tab-separated list.
//
//   mkkwd list.tsv out.kwd       lines: keyword TAB value [TAB value...]
//   mkkwd -c list.tsv out.kwd    lines: catalog TAB keyword TAB value [TAB value...]
//
// A value is a decimal integer, or "pos:LAT:LON" (degrees, north and east positive), written as
// the packed position value. Empty lines and lines starting with '#' are skipped.
#include "kwdwriter/kwd_writer.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

bool ParseValue(const std::string& text, int32_t& value)
{
    if (text.rfind("pos:", 0) == 0) {
        size_t colon = text.find(':', 4);
        if (colon == std::string::npos)
            return false;
        char* end = nullptr;
        double lat = std::strtod(text.c_str() + 4, &end);
        if (end != text.c_str() + colon)
            return false;
        double lon = std::strtod(text.c_str() + colon + 1, &end);
        if (*end != '\0')
            return false;
        value = kwdwriter::PackPosition(lat, lon);
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > UINT32_MAX)
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool catalogs = argc == 4 && std::string(argv[1]) == "-c";
    if (argc != 3 && !catalogs) {
        std::fprintf(stderr, "usage: mkkwd [-c] list.tsv out.kwd\n");
        return 2;
    }
    const char* input = argv[argc - 2];
    const char* output = argv[argc - 1];
    auto bytes = files::ReadAll(input);
    if (!bytes) {
        std::fprintf(stderr, "mkkwd: cannot read %s\n", input);
        return 1;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::vector<kwdwriter::Entry> entries;
    std::vector<kwdwriter::Catalog> catalogList;
    std::map<std::string, size_t> catalogAt;
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        ++row;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields = SplitTabs(line);
        size_t first = catalogs ? 1 : 0;
        if (fields.size() < first + 2) {
            std::fprintf(stderr, "mkkwd: %s:%d: expected %s\n", input, row,
                         catalogs ? "catalog, keyword and values" : "keyword and values");
            return 1;
        }
        kwdwriter::Entry entry;
        entry.keyword = fields[first];
        for (size_t k = first + 1; k < fields.size(); ++k) {
            int32_t value = 0;
            if (!ParseValue(fields[k], value)) {
                std::fprintf(stderr, "mkkwd: %s:%d: bad value '%s'\n", input, row, fields[k].c_str());
                return 1;
            }
            entry.values.push_back(value);
        }
        if (catalogs) {
            auto [it, added] = catalogAt.emplace(fields[0], catalogList.size());
            if (added)
                catalogList.push_back({fields[0], {}});
            catalogList[it->second].entries.push_back(std::move(entry));
        } else {
            entries.push_back(std::move(entry));
        }
    }
    std::vector<uint8_t> file;
    std::string why;
    bool built = catalogs ? kwdwriter::BuildCatalogFile(catalogList, file, &why)
                          : kwdwriter::BuildIndex(std::move(entries), file, &why);
    if (!built) {
        std::fprintf(stderr, "mkkwd: %s\n", why.c_str());
        return 1;
    }
    if (!files::WriteAll(output, file.data(), file.size())) {
        std::fprintf(stderr, "mkkwd: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
