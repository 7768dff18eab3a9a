// mkkwd: builds a keyword index file from a tab-separated list.
//
//   mkkwd list.tsv out.kwd       lines: keyword TAB value [TAB value...]
//   mkkwd -c list.tsv out.kwd    lines: catalog TAB keyword TAB value [TAB value...]
//
// A value is a decimal integer, or "pos:LAT:LON" (degrees, north and east positive), written as
// the packed position value. Empty lines and lines starting with '#' are skipped.
#include "kwdwriter/kwd_writer.h"

#include "cli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "" and "b", a trailing tab adds
// an empty last field, and a line with no tab gives one field.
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
    // A "pos:" value needs the latitude to end exactly at the second colon and the longitude to
    // use up the rest. For example, "pos:0:0" packs both codes as 32400, which gives the value
    // 2123398800.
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
    // errno is cleared first so that only an overflow in this strtoll call counts as a failure.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Integers from INT32_MIN to UINT32_MAX are accepted. Those above INT32_MAX keep their 32
    // bits, so "4294967295" is stored as -1 and "3000000000" as -1294967296.
    if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > UINT32_MAX)
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const cli::Tool tool{"mkkwd", "mkkwd [-c] LIST.tsv OUT.kwd   (- for standard input or output)\n"
                                  "  lines: keyword TAB value... (-c: catalog TAB keyword TAB value...)"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    bool catalogs = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-c")
            catalogs = true;
        else if (cli::IsOption(a))
            cli::BadUsage(tool, "unknown option " + a);
        else
            names.push_back(a);
    }
    // Exactly a list and an output file are needed; when no names are given at all, the usage is
    // reported with no extra message.
    if (names.size() != 2)
        cli::BadUsage(tool, names.empty() ? "" : "expected a list and an output file");
    const std::string input = names[0];
    const std::string output = names[1];
    auto bytes = cli::ReadFile(tool, input);
    if (!bytes)
        return 1;
    // Keywords and catalog names are the system's Windows-1252 text.
    auto text = cli::UserText(tool, input, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!text)
        return 1;
    std::istringstream in(*text);
    std::vector<kwdwriter::Entry> entries;
    std::vector<kwdwriter::Catalog> catalogList;
    std::map<std::string, size_t> catalogAt;
    std::string line;
    // Every line read is counted, skipped ones included, so the row numbers in messages are the
    // input's line numbers.
    int row = 0;
    while (std::getline(in, line)) {
        ++row;
        // The carriage return of a CRLF line is stripped so it does not end up in the last value,
        // where it would fail the integer or longitude parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields = SplitTabs(line);
        size_t first = catalogs ? 1 : 0;
        // Each row needs a keyword and at least one value after its catalog field, if it has one;
        // in -c mode, "cat\tword" has two fields and fails.
        if (fields.size() < first + 2) {
            return cli::Fail(tool, input,
                             "row " + std::to_string(row) + ": expected " +
                                 (catalogs ? "catalog, keyword and values" : "keyword and values"));
        }
        kwdwriter::Entry entry;
        entry.keyword = fields[first];
        for (size_t k = first + 1; k < fields.size(); ++k) {
            int32_t value = 0;
            if (!ParseValue(fields[k], value)) {
                return cli::Fail(tool, input, "row " + std::to_string(row) + ": bad value '" + fields[k] + "'");
            }
            entry.values.push_back(value);
        }
        if (catalogs) {
            // catalogAt maps a catalog name to its place in catalogList, so rows of one catalog
            // join one list even when they are scattered. The lists keep first-seen order, which
            // BuildCatalogFile sorts again.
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
    // Nothing is written unless the build succeeds, and a build error is reported against the
    // input file.
    bool built = catalogs ? kwdwriter::BuildCatalogFile(catalogList, file, &why)
                          : kwdwriter::BuildIndex(std::move(entries), file, &why);
    if (!built)
        return cli::Fail(tool, input, why);
    return cli::WriteFile(tool, output, file) ? 0 : 1;
}
