// Parsing of tzdata's zone1970.tab and iso3166.tab.
#include "sample/zone_tab.h"

namespace sample {
namespace {

// Returns every field, empty ones included: "AR,BR" gives "AR" and "BR", "a,,b" gives three parts,
// and an empty text gives one empty part. An empty field fails every later check, so a stray
// separator always skips the line.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Only two upper-case ASCII letters pass; "ar", "ARG" and "" are rejected.
bool IsCountryCode(std::string_view code)
{
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// Accepts names such as "America/Argentina/Buenos_Aires" or "Etc/GMT+3". An empty name, a leading
// or trailing slash, a doubled slash or any character outside letters, digits, '_', '/', '-' and
// '+' rejects it.
bool IsZoneName(std::string_view zone)
{
    if (zone.empty() || zone.front() == '/' || zone.back() == '/')
        return false;
    for (char c : zone) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '/' || c == '-' || c == '+';
        if (!ok)
            return false;
    }
    return zone.find("//") == std::string_view::npos;
}

// One signed angle of `degreeDigits` degree digits followed by minutes and perhaps seconds.
std::optional<double> Angle(std::string_view text, size_t degreeDigits, double limit)
{
    // The sign, the degree digits and two minute digits, with two optional second digits. Latitude
    // (two degree digits) must be 5 or 7 characters long, and longitude (three) 6 or 8.
    if (text.size() != degreeDigits + 3 && text.size() != degreeDigits + 5)
        return std::nullopt;
    if (text[0] != '+' && text[0] != '-')
        return std::nullopt;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    auto number = [&](size_t from, size_t count) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    const int degrees = number(1, degreeDigits);
    const int minutes = number(1 + degreeDigits, 2);
    // Seconds start after the sign, the degrees and the two minute digits.
    const int seconds = text.size() == degreeDigits + 5 ? number(3 + degreeDigits, 2) : 0;
    if (minutes >= 60 || seconds >= 60)
        return std::nullopt;
    // "+4230" gives 42 + 30/60 = 42.5. The limit is checked on the combined value, so "+9000"
    // passes and "+9001" (90.017) does not. The sign is applied only afterwards, so -90 and -180
    // pass too.
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    if (value > limit)
        return std::nullopt;
    return text[0] == '-' ? -value : value;
}

std::string Where(const std::string& fileName, int line) { return fileName + ":" + std::to_string(line) + ": "; }

// Calls `row` with each line that is neither empty nor a comment, without its line end.
template <class F> void ForEachLine(std::string_view text, F&& row)
{
    // Counts every physical line, including blank and comment lines, so the numbers in warnings
    // match the file. A final newline ends the loop without producing an extra empty line.
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        // Stripping the CR lets CR LF files parse. A line that is empty after stripping is
        // skipped, and a comment must start with '#' in its first column.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        row(line, number);
    }
}

} // namespace

std::optional<LatLon> ParseIso6709(std::string_view text)
{
    // The search starts at 1 so the latitude's own sign is not taken as the split. In
    // "-3436-05827" the split is at 5, which gives -34.6 and -58.45. Mixed precision such as
    // "+4230+0013100" (split 5, rest 8) fails the check below.
    const size_t split = text.find_first_of("+-", 1);
    if (split == std::string_view::npos)
        return std::nullopt;
    const auto lat = Angle(text.substr(0, split), 2, 90);
    const auto lon = Angle(text.substr(split), 3, 180);
    if (!lat || !lon)
        return std::nullopt;
    // Both halves must be written to the same precision.
    if ((split == 5) != (text.size() - split == 6))
        return std::nullopt;
    return LatLon{*lat, *lon};
}

std::vector<ZoneRow> ParseZoneTab(std::string_view text, const std::string& fileName,
                                  std::vector<std::string>& warnings)
{
    std::vector<ZoneRow> rows;
    // A row is stored only after every field has passed, so a bad field skips the whole line with
    // one warning. Nothing throws.
    ForEachLine(text, [&](std::string_view line, int number) {
        const auto fields = Split(line, '\t');
        if (fields.size() < 3 || fields.size() > 4) {
            warnings.push_back(Where(fileName, number) + "expected 3 or 4 tab-separated fields; line skipped");
            return;
        }
        ZoneRow row;
        row.line = number;
        // The first field may list several codes separated by commas. A trailing comma yields an
        // empty code and skips the line.
        for (std::string_view code : Split(fields[0], ',')) {
            if (!IsCountryCode(code)) {
                warnings.push_back(Where(fileName, number) + "bad country code \"" + std::string(code) +
                                   "\"; line skipped");
                return;
            }
            row.countries.emplace_back(code);
        }
        const auto position = ParseIso6709(fields[1]);
        if (!position) {
            warnings.push_back(Where(fileName, number) + "bad ISO 6709 position \"" + std::string(fields[1]) +
                               "\"; line skipped");
            return;
        }
        row.latitude = position->latitude;
        row.longitude = position->longitude;
        if (!IsZoneName(fields[2])) {
            warnings.push_back(Where(fileName, number) + "bad zone name; line skipped");
            return;
        }
        row.zone = std::string(fields[2]);
        // The fourth field is optional. If it is present but empty, the comment is stored as
        // empty.
        if (fields.size() == 4)
            row.comment = std::string(fields[3]);
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<CountryRow> ParseCountryTab(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& warnings)
{
    std::vector<CountryRow> rows;
    ForEachLine(text, [&](std::string_view line, int number) {
        const auto fields = Split(line, '\t');
        // Needs exactly two fields and a non-empty name. A code that appears twice is not
        // detected, and both rows are kept.
        if (fields.size() != 2 || !IsCountryCode(fields[0]) || fields[1].empty()) {
            warnings.push_back(Where(fileName, number) + "expected a country code, a tab and a name; line skipped");
            return;
        }
        rows.push_back(CountryRow{std::string(fields[0]), std::string(fields[1]), number});
    });
    return rows;
}

} // namespace sample
