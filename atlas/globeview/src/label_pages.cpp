// Label information pages.
#include "globeview/label_pages.h"

#include "globeview/coordinates.h"
#include "infopages/html_template.h"
#include "platform/files.h"
#include "vornik/vornik.h"

#include <cstdio>

namespace {

constexpr int kStringSize = 1023;
// The not-found page is data; a page larger than this is not one.
constexpr size_t kMaxNotFoundPage = size_t{16} << 20;
constexpr size_t kMaxLabelTypeFile = size_t{1} << 20;

// User strings and names are read into 1024-byte buffers whose last byte is forced to NUL, so
// longer values are cut.
std::string UserString(LabelVolume* volume, int number, int index)
{
    char buffer[kStringSize + 1] = {};
    zeqlibLabelGetUserStringValue(volume, number, index, buffer, kStringSize);
    buffer[kStringSize] = '\0';
    return buffer;
}

std::string LabelName(LabelVolume* volume, int number)
{
    char buffer[kStringSize + 1] = {};
    zeqlibLabelGetObjectName(volume, number, buffer, kStringSize);
    buffer[kStringSize] = '\0';
    return buffer;
}

// Rounds to a whole number padded to at least six characters: 3.7 gives "     4" and 1234567 gives
// "1234567".
std::string WholeNumber(double value)
{
    // "%6.0f" of 1e300 is 301 characters; size the text from the value rather than guess.
    int length = std::snprintf(nullptr, 0, "%6.0f", value);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%6.0f", value);
    text.resize(size_t(length));
    return text;
}

// Placeholders are filled from the label. %%TYPE%% is filled only for gazetteer labels. User
// strings are taken from index 3 up, since index 0 names the template and index 2 holds the type
// code; e.g. 5 strings give %%USER3%% and %%USER4%%. Every float becomes %%USERF0%% onward.
std::string BuildPage(LabelVolume* volume, int number, bool gazetteer, const LabelPageContext& context)
{
    int strings = zeqlibLabelGetNumberOfUserStringValues(volume, number);
    int floats = zeqlibLabelGetNumberOfUserFloatValues(volume, number);
    std::vector<HtmlTemplatePair> pairs;
    std::string name = LabelName(volume, number);
    pairs.push_back({"%%NAME%%", name});
    pairs.push_back({"%%LON%%", FormatLongitude(zeqlibLabelGetObjectLon(volume, number), context.decimal)});
    pairs.push_back({"%%LAT%%", FormatLatitude(zeqlibLabelGetObjectLat(volume, number), context.decimal)});
    if (gazetteer) {
        std::string code = UserString(volume, number, 2);
        pairs.push_back({"%%TYPE%%", context.types ? LookupLabelTypeName(*context.types, code) : code});
    }
    for (int k = 3; k < strings; ++k)
        pairs.push_back({"%%USER" + std::to_string(k) + "%%", UserString(volume, number, k)});
    for (int j = 0; j < floats; ++j)
        pairs.push_back(
            {"%%USERF" + std::to_string(j) + "%%", WholeNumber(zeqlibLabelGetUserFloatValue(volume, number, j))});

    // A label without a template name uses info_tmpl.htm, resolved through the context when it has
    // a resolver.
    std::string templateName = UserString(volume, number, 0);
    if (templateName.empty())
        templateName = "info_tmpl.htm";
    CHtmlTemplate page(context.resolveHtml ? context.resolveHtml(templateName) : templateName);
    // Every value comes from a label file, a user or a type list: data, escaped where it lands.
    HtmlBlock filled = page.Fill(pairs.data(), int(pairs.size()), CHtmlTemplate::Values::EscapedForPlace);
    // A failed fill gives the fixed out-of-memory page.
    return filled ? std::string(filled.get()) : std::string(kNoMemoryPage);
}

} // namespace

const char kNoLabelFoundPage[] = "<HTML><BODY BGCOLOR = \"#FF5544\">No label found</BODY></HTML>";
const char kNoMemoryPage[] = "<HTML><BODY BGCOLOR = \"#FF5544\">Insufficient memory</BODY></HTML>";

// The first matching code wins; an unknown code is shown as is.
std::string LookupLabelTypeName(const std::vector<LabelTypeName>& types, const std::string& code)
{
    for (const LabelTypeName& type : types) {
        if (type.code == code)
            return type.name;
    }
    return code;
}

namespace {

// Text after a NUL is dropped. The code is what comes before the first tab and the name is
// everything after it, so a\tb\tc gives code a and name b\tc. A line without a tab has an empty
// code.
void AddLabelTypeLine(std::string_view line, std::vector<LabelTypeName>& types)
{
    if (size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    LabelTypeName pair;
    if (size_t tab = line.find('\t'); tab != std::string_view::npos) {
        pair.code = std::string(line.substr(0, tab));
        pair.name = std::string(line.substr(tab + 1));
    } else {
        pair.name = std::string(line);
    }
    types.push_back(std::move(pair));
}

} // namespace

// CR, LF and CRLF each end a line. Every line before a break, even an empty one, adds an entry,
// while a final break adds none: "x\r\ny\n" gives two.
void ParseLabelTypes(std::string_view text, std::vector<LabelTypeName>& types)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            AddLabelTypeLine(text.substr(start), types);
            return;
        }
        AddLabelTypeLine(text.substr(start, end - start), types);
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

std::vector<LabelTypeName> ReadLabelTypes(const std::string& path)
{
    // Gives an empty list when ReadAll returns nothing for the path, with 1 MiB as its size limit.
    auto bytes = files::ReadAll(path, kMaxLabelTypeFile);
    if (!bytes)
        return {};
    std::vector<LabelTypeName> types;
    ParseLabelTypes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), types);
    return types;
}

// Keeps what follows the last backslash, slash or colon: C:\dir\t.htm and C:t.htm both give t.htm.
std::string SaveFolderTemplateName(const std::string& name)
{
    size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string BuildLabelInfoPage(LabelVolume* volume, int number, const LabelPageContext& context)
{
    // Number 0 is how a missing label arrives here. The notfound.htm file is returned raw, or the
    // fixed page when it cannot be read.
    if (number == 0) {
        std::string path = context.resolveHtml ? context.resolveHtml("notfound.htm") : "notfound.htm";
        auto bytes = files::ReadAll(path, kMaxNotFoundPage);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string(kNoLabelFoundPage);
    }
    return BuildPage(volume, number, true, context);
}

std::string BuildUserLabelInfoPage(LabelVolume* volume, int number, const LabelPageContext& context)
{
    // User labels have no not-found branch and never get a type line.
    return BuildPage(volume, number, false, context);
}
