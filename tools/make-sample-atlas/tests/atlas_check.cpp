// Read-back of a sample atlas through pgformat, kwdindex, infopages, the globe library and the engine.
#include "atlas_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "bookmarkwriter/bookmark_writer.h"
#include "infopages/html_template.h"
#include "infopages/label_record_file.h"
#include "kwdindex/keyword_index.h"
#include "label_volume.h"
#include "pgformat/pg_format.h"
#include "platform/pictures.h"
#include "sample/data_folder.h"
#include "sample/text1252.h"
#include "styles.h"
#include "volume_handles.h"
#include "vornik/vornik.h"

namespace sample_test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR bytes, which Text() relies on. A file that cannot be opened yields an empty
// string, so absence is reported through Need, not here.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Trailing CRs are stripped, so CR LF and LF files give the same lines. Empty lines in the middle
// are kept; that matters for the icon line count in Project. A last line without a newline is
// still returned.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A parse error is recorded as a non-fatal failure. The partly filled or empty tree is still
// returned, and callers' later lookups fail on it.
std::vector<PGObject> ParsePG(const std::string& path)
{
    std::vector<PGObject> tree;
    try {
        ReadPG(ReadText(path), tree);
    } catch (const exception_readPG& e) {
        ADD_FAILURE() << path << ": " << e.what();
    }
    return tree;
}

// Gives "" when the parameter is missing or is not a string.
std::string Str(const PGObject& o, const char* name)
{
    const PGParam* p = FindPGParam(o, name);
    return p && p->type == PGParam::String ? p->strValue : "";
}

// Gives -1 when the parameter is missing or not numeric; integers are widened to double. A
// comparison such as ROWS == 1 therefore fails both for a missing value and for a wrong type.
double Num(const PGObject& o, const char* name)
{
    const PGParam* p = FindPGParam(o, name);
    return !p ? -1 : p->type == PGParam::Integer ? p->intValue : p->type == PGParam::Real ? p->floatValue : -1;
}

// Labels of a volume by id, read back through the library's own reader.
struct Volume {
    // The handle is owned and destroyed with the object. The byId pointers point into the volume's
    // own label data, so they are valid only while the Volume lives, which is why copying is
    // deleted. If two labels share an id, the later one wins. If creation fails, byId stays empty.
    LabelVolume* handle = nullptr;
    std::map<int32_t, const vornik::Label*> byId;
    explicit Volume(const std::string& path)
    {
        handle = zeqlibLabelVolumeCreate(path.c_str());
        EXPECT_NE(handle, nullptr) << path;
        if (handle) {
            for (const vornik::Label& l : vornik::ObjectOf(handle)->data.labels)
                byId[l.id] = &l;
        }
    }
    ~Volume() { zeqlibLabelVolumeDestroy(handle); }
    Volume(const Volume&) = delete;
};

// Number from the first column of defp3D.txt, the resolved project path, and the project's whole
// text.
struct Globe {
    int number = 0;
    std::string projectPath;
    std::string project;
};

// Pages() requires each of these names to be called by at least one page.
constexpr const char* kExternalMethods[42] = {
    "Quit",
    "RotateLeft",
    "RotateRight",
    "DisplayLabels",
    "LabelsVisible",
    "LoadURLMainWindow",
    "DisplayGrid",
    "GridVisible",
    "DisplayShadow",
    "ShadowVisible",
    "GetSliderPos",
    "SetSliderPos",
    "RotateUp",
    "RotateDown",
    "ZoomIn",
    "ZoomOut",
    "MoveLeft",
    "MoveRight",
    "Orbital",
    "CenterOn",
    "ShowWindow",
    "HideWindow",
    "IsWindowVisible",
    "NavigateWindow",
    "PaneNavigate",
    "PaneLoadGlobe",
    "RotateStop",
    "ShowLayerSet",
    "ShowCross",
    "ToggleLayerSet",
    "LayerSetOn",
    "PositionGlobe",
    "PositionGlobeByLayer",
    "GetLabelNumber",
    "OpenLabelInfo",
    "GetLat",
    "GetLon",
    "GetDistance",
    "GetGlobeNum",
    "ResetMeasureTool",
    "MoveUp",
    "MoveDown",
};

// Every key of a globe project; each must be set by at least one of the sample's projects.
constexpr std::pair<const char*, const char*> kProjectKeys[] = {
    {"SPEED", "MAX_SLOWDOWN"},
    {"SPEED", "MIN_SLOWDOWN"},
    {"FRAGMENT", "CENTER_LAT"},
    {"FRAGMENT", "CENTER_LON"},
    {"FRAGMENT", "ARC_WIDTH"},
    {"FRAGMENT", "ARC_HEIGHT"},
    {"FRAGMENT", "CLEAR_COLOR"},
    {"GLOBE", "RADIUS"},
    {"GLOBE", "LAT"},
    {"GLOBE", "LON"},
    {"GLOBE", "DIST"},
    {"GLOBE", "DIST_MIN"},
    {"GLOBE", "DIST_MAX"},
    {"GLOBE", "LABEL_VANISH_DIST"},
    {"GLOBE", "GRID"},
    {"GLOBE", "LABELS"},
    {"GLOBE", "SHADOW"},
    {"GLOBE", "SHADOW_RELATIVE_SCREEN"},
    {"GLOBE", "FREE_MOTION"},
    {"GLOBE", "STATUS"},
    {"FILES", "SCALES"},
    {"FILES", "LB_SET"},
    {"FILES", "USER1"},
    {"FILES", "USER2"},
    {"FILES", "LABEL_STYLE"},
    {"FILES", "ICON_STYLE"},
    {"FILES", "USER_ICON_STYLE"},
    {"FILES", "LINE_STYLE"},
    {"FILES", "AREA_FILL_STYLE"},
    {"FILES", "GAZETTER"},
    {"FILES", "PREFERENCES"},
    {"GRID", "BASE_COLOR"},
    {"GRID", "SPEC_COLOR"},
    {"GRID", "SPEC_COLOR_1"},
    {"GRID", "LAT_BELTS"},
    {"GRID", "LON_QUAD_BELTS"},
    {"GRID", "IS_TROPIC"},
    {"LAYERSET", "ON"},
};

// Targets of href="..." and src="..." attributes.
std::vector<std::string> Links(const std::string& page)
{
    // Every occurrence is found, since each search restarts one past the last hit. An attribute
    // without a closing quote is dropped. Targets are returned as written, including the _SP_ and
    // _CM_ pseudo-links.
    std::vector<std::string> links;
    for (const char* attribute : {"href=\"", "src=\""}) {
        for (size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
            const size_t start = at + std::strlen(attribute), end = page.find('"', start);
            if (end != std::string::npos)
                links.push_back(page.substr(start, end - start));
        }
    }
    return links;
}

// Names of the methods called on window.external (directly or through the pages' `ext` alias).
std::vector<std::string> Calls(const std::string& page)
{
    // Counts a name only if the letters are followed directly by '(': "external.Quit()" gives
    // "Quit", while "ext.Quit ()" and "external.title" give nothing. The name stops at the first
    // non-letter.
    std::vector<std::string> calls;
    for (const char* prefix : {"external.", "ext."}) {
        for (size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at + 1)) {
            size_t end = at + std::strlen(prefix);
            while (end < page.size() && std::isalpha(uint8_t(page[end])))
                ++end;
            if (end < page.size() && page[end] == '(')
                calls.push_back(page.substr(at + std::strlen(prefix), end - at - std::strlen(prefix)));
        }
    }
    return calls;
}

// Page names quoted in scripts ('moreinfo\\nova.htm', "about.htm"), unescaped: the atlas resolves
// them under HTML\.
std::vector<std::string> ScriptPages(const std::string& page)
{
    // For each ".htm" or ".html" followed by a quote, it looks back to the nearest quote of the
    // same kind, space, '=', '<' or '>'. Only a matching quote not preceded by href= counts,
    // because href targets go through Links. The source text 'moreinfo\\nova.htm' yields
    // moreinfo\nova.htm once each doubled backslash is reduced to one.
    std::vector<std::string> names;
    for (size_t at = page.find(".htm"); at != std::string::npos; at = page.find(".htm", at + 1)) {
        size_t end = at + 4;
        if (end < page.size() && page[end] == 'l')
            ++end;
        if (end >= page.size() || (page[end] != '\'' && page[end] != '"'))
            continue;
        const size_t start = page.find_last_of(std::string(1, page[end]) + " =<>", at);
        if (start == std::string::npos || page[start] != page[end] ||
            (start >= 5 && page.compare(start - 5, 5, "href=") == 0))
            continue;
        std::string name = page.substr(start + 1, end - start - 1);
        for (size_t k = name.find("\\\\"); k != std::string::npos; k = name.find("\\\\", k + 1))
            name.erase(k, 1);
        names.push_back(name);
    }
    return names;
}

// Run's order matters. Globes fills globes_ for Project and ProjectKeys. Project fills
// volumeSize_, which Pictures reads, and catalogs_ through Index. The accent fold table is set up
// before any keyword index is opened.
class Checker {
public:
    Checker(const std::string& root, Variant variant) : root_(root), variant_(variant) {}

    void Run()
    {
        InitAccentFoldTable();
        Layout();
        Globes();
        for (const Globe& g : globes_)
            Project(g);
        ProjectKeys();
        Pages();
        Text();
        Bookmarks();
        Pictures();
    }

private:
    // A missing file is a non-fatal failure that names the file that referred to it. The empty
    // path returned lets the caller go on, and its own open of "" then fails.
    std::string Need(std::string_view name, const std::string& from)
    {
        const auto path = sample::FindDataFile(root_, name);
        EXPECT_TRUE(path) << from << " names " << name << ", which is missing";
        return path.value_or("");
    }

    void Layout()
    {
        // The CD path must be exactly D:\.
        EXPECT_EQ(sample::IniValue(ReadText(Need("plnx.ini", "the atlas")), "PATH", "CDPATH"), "D:\\");
        const auto tree = ParsePG(Need("LayOut.txt", "the atlas"));
        const PGObject* layout = FindPGObject(tree, "LAYOUT");
        ASSERT_TRUE(layout);
        EXPECT_EQ(Str(*layout, "NAME"), "MAIN");
        // LAYOUT must hold exactly one child, the splitter, whose panes are compared in order
        // below. ASSERT ends Layout early if that child is missing.
        ASSERT_EQ(layout->children.size(), 1u);
        const PGObject& splitter = layout->children[0];
        EXPECT_EQ(splitter.name, "SPLITTER");
        EXPECT_EQ(Num(splitter, "ROWS"), 1);
        EXPECT_EQ(Num(splitter, "COLS"), 2);
        std::vector<std::pair<std::string, double>> panes;
        for (const PGObject& c : splitter.children) {
            if (c.name == "PANE") {
                panes.emplace_back(Str(c, "TYPE"), Num(c, "ID"));
                // A pane's first child names the page it opens, which must exist under HTML\.
                if (!c.children.empty())
                    Need("HTML\\" + Str(c.children[0], "URL"), "LayOut.txt");
            }
        }
        // The comparison is ordered: the globe pane with id 0 must come first, then the HTML pane
        // with id 1. Num's doubles compare exactly here.
        EXPECT_EQ(panes, (std::vector<std::pair<std::string, double>>{{"GLOBE", 0}, {"HTML", 1}}));

        std::set<std::string> windows;
        for (const PGObject& w : tree) {
            if (w.name != "WINDOW")
                continue;
            windows.insert(Str(w, "NAME"));
            EXPECT_TRUE(FindPGObject(w.children, "position")) << Str(w, "NAME") << " would be skipped";
            if (const PGObject* params = FindPGObject(w.children, "params"))
                Need("HTML\\" + Str(*params, "URL"), "LayOut.txt");
            // A dialog without a colors block stops Layout through ASSERT, so later windows go
            // unchecked. Each of bgnd, list and edit must be present.
            if (Str(w, "TYPE") == "DIALOG") {
                const PGObject* colors = FindPGObject(w.children, "colors");
                ASSERT_TRUE(colors) << Str(w, "NAME");
                for (const char* part : {"bgnd", "list", "edit"}) {
                    EXPECT_TRUE(FindPGObject(colors->children, part)) << Str(w, "NAME") << " " << part;
                }
            }
            if (Str(w, "NAME") == "PALETTE") {
                EXPECT_EQ(Str(w, "VISIBLE"), "TRUE");
            }
        }
        // Set equality: no window may be missing or extra. Duplicate names collapse into one.
        EXPECT_EQ(windows, (std::set<std::string>{"PALETTE", "INFO", "MOREINFO", "LOCATOR", "USERLOCATOR",
                                                  "MEASURETOOL", "ABOUT"}));
        for (const char* block : {"FORMAT", "COLORS", "APPLICATION", "COMPANY"}) {
            EXPECT_TRUE(FindPGObject(tree, block)) << block;
        }
    }

    void Globes()
    {
        const auto lines = Lines(ReadText(Need("defp3D.txt", "the atlas")));
        ASSERT_GE(lines.size(), 4u);
        for (size_t i = 1; i < lines.size(); ++i) {
            const size_t tab = lines[i].find('\t');
            ASSERT_NE(tab, std::string::npos) << lines[i];
            Globe g;
            g.number = std::atoi(lines[i].c_str());
            g.projectPath = Need(lines[i].substr(tab + 1), "defp3D.txt");
            g.project = ReadText(g.projectPath);
            globes_.push_back(g);
        }
        // Exactly three globes, with the first numbered 1 and the last 3. The middle number is not
        // checked.
        ASSERT_EQ(globes_.size(), 3u);
        EXPECT_EQ(globes_[0].number, 1);
        EXPECT_EQ(globes_[2].number, 3);
    }

    // An absent key gives "", the same as a key set to nothing.
    std::string Value(const Globe& g, const char* section, const char* key)
    {
        return sample::IniValue(g.project, section, key).value_or("");
    }

    void Project(const Globe& g)
    {
        const std::string where = g.projectPath;
        EXPECT_FALSE(Value(g, "FILES", "USER1").empty()) << where;
        // atof of "" is 0, so a missing DIST_MAX fails this ASSERT and ends this project's checks.
        const double distMax = std::atof(Value(g, "GLOBE", "DIST_MAX").c_str());
        ASSERT_GT(distMax, 0) << where;

        // Styles and icons the project's labels may use.
        FontStyleVolume* fonts =
            zeqlibFontStyleVolumeCreateFromTextFile(Need(Value(g, "FILES", "LABEL_STYLE"), where).c_str());
        IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(Need(Value(g, "FILES", "ICON_STYLE"), where).c_str());
        LineStyleVolume* lines =
            zeqlibLineStyleVolumeCreateFromTextFile(Need(Value(g, "FILES", "LINE_STYLE"), where).c_str());
        FillingVolume* fills =
            zeqlibFillingVolumeCreateFromTextFile(Need(Value(g, "FILES", "AREA_FILL_STYLE"), where).c_str());
        EXPECT_TRUE(fonts && icons && lines && fills) << where;
        std::set<int32_t> fontCodes, iconNumbers;
        // Font codes come from the style volume. Icon numbers are kept only when Find resolves
        // them to a picture.
        if (fonts) {
            for (const auto& [code, style] : vornik::ObjectOf(fonts)->styles)
                fontCodes.insert(code);
        }
        if (icons) {
            vornik::IconList& list = *vornik::ObjectOf(icons)->list;
            for (int32_t number : list.Numbers())
                if (list.Find(number))
                    iconNumbers.insert(number);
            // Every line of the icon file gave a picture.
            EXPECT_EQ(iconNumbers.size(), Lines(ReadText(Need(Value(g, "FILES", "ICON_STYLE"), where))).size());
            EXPECT_EQ(list.Find(1) ? list.Find(1)->frames : 0, 4) << "the animated icon";
        }
        UserStyles(Value(g, "FILES", "USER_ICON_STYLE").empty() ? "Labels\\user.txt"
                                                                : Value(g, "FILES", "USER_ICON_STYLE"),
                   fontCodes, iconNumbers);

        // Scale levels: models through the engine, gazetteers through the globe library.
        const auto scales = ParsePG(Need(Value(g, "FILES", "SCALES"), where));
        const PGObject* data = FindPGObject(scales, "ScaleData");
        ASSERT_TRUE(data) << where;
        double lastScale = 0;
        std::set<int> layersUsed, setsFilled;
        std::string highest;
        // For each level, in file order: the engine model is opened and closed, every gazetteer
        // label is checked, and volumeSize_ keeps the largest label count seen for that file
        // across all projects. Set numbers are read from the digits after the first four
        // characters of each child's name.
        for (const PGObject& level : data->children) {
            lastScale = Num(level, "scale");
            GlobeModel* model = zeqlibCreate(Need(Str(level, "file"), "SCALES").c_str());
            EXPECT_NE(model, nullptr) << Str(level, "file");
            zeqlibDestroy(model);
            Volume gaz(Need(Str(level, "gaz"), "SCALES"));
            for (const auto& [id, label] : gaz.byId) {
                layersUsed.insert(label->layer);
                CheckLabel(*label, fontCodes, iconNumbers, Str(level, "gaz"));
            }
            if (gaz.byId.size() > volumeSize_[Str(level, "gaz")])
                volumeSize_[Str(level, "gaz")] = gaz.byId.size();
            for (const PGObject& set : level.children)
                setsFilled.insert(std::atoi(set.name.c_str() + 4));
            // Picks the level whose gazetteer has the most labels, judged by volumeSize_. On a tie
            // the earlier level stays. For sizes 5, 20 and 12, the second level is chosen.
            if (highest.empty() || gaz.byId.size() > volumeSize_[highest])
                highest = Str(level, "gaz");
        }
        // lastScale is the final level's scale in file order, not the largest one.
        EXPECT_GT(lastScale, distMax) << where << ": the last scale lies beyond DIST_MAX";
        EXPECT_EQ(setsFilled, (std::set<int>{0, 1, 2, 3, 4, 5})) << where;
        const PGObject* dist = FindPGObject(scales, "DistData");
        ASSERT_TRUE(dist) << where;
        std::set<int> layersWithDistance;
        // A missing layer value reads as -1, so such a row covers no real layer.
        for (const PGObject& d : dist->children)
            layersWithDistance.insert(int(Num(d, "layer")));
        for (int layer : layersUsed) {
            EXPECT_TRUE(layersWithDistance.count(layer)) << where << ": layer " << layer << " has no distance";
        }
        if (g.number == 3) {
            EXPECT_LT(std::atof(Value(g, "GLOBE", "DIST_MIN").c_str()), 10) << "scale bars under 10 km";
        }

        // Second user volume, label sets and the keyword index.
        if (!Value(g, "FILES", "USER2").empty()) {
            Volume user2(Need(Value(g, "FILES", "USER2"), where));
            EXPECT_FALSE(user2.byId.empty());
            for (const auto& [id, label] : user2.byId)
                CheckLabel(*label, fontCodes, iconNumbers, "USER2");
        }
        // The gazetteer with the most labels is the one used for group members and keyword
        // lookups.
        Volume gazetteer(sample::FindDataFile(root_, highest).value_or(""));
        LabelRecordFile sets;
        if (!Value(g, "FILES", "LB_SET").empty()) {
            // Read returns 1 on success. Without LB_SET, Groups is skipped and Index gets an empty
            // record file.
            ASSERT_EQ(sets.Read(Need(Value(g, "FILES", "LB_SET"), where).c_str()), 1) << where;
            Groups(sets, gazetteer);
        }
        Index(Need(Value(g, "FILES", "GAZETTER"), where), gazetteer, sets, g.number);

        zeqlibFontStyleVolumeDestroy(fonts);
        zeqlibIconVolumeDestroy(icons);
        zeqlibLineStyleVolumeDestroy(lines);
        zeqlibFillingVolumeDestroy(fills);
    }

    // Adds the user label styles' codes to fontCodes so CheckLabel accepts them. Style n gets 0x55
    // + (0x30 + n) * 256: n = 0 gives 0x3055 and n = 4 gives 0x3455. Counting stops at the first
    // missing section, so a gap ends it.
    void UserStyles(const std::string& name, std::set<int32_t>& fontCodes, std::set<int32_t>& iconNumbers)
    {
        const std::string text = ReadText(Need(name, "a project"));
        EXPECT_EQ(sample::IniValue(text, "USERMISC", "IDENT_SIZE"), "0.0004");
        // ICON_START defaults to 1 when absent, but the check right after still requires 20.
        const int start = std::atoi(sample::IniValue(text, "USERICONS", "ICON_START").value_or("1").c_str());
        EXPECT_EQ(start, 20);
        int styles = 0;
        while (sample::IniValue(text, "USERLABELSTYLE" + std::to_string(styles), "NAME"))
            fontCodes.insert(0x55 + (0x30 + styles++) * 256);
        EXPECT_EQ(styles, 5);
        EXPECT_TRUE(iconNumbers.count(start)) << "the first user icon exists";
        // Counts resolved icons numbered at or above ICON_START. The tiny variant has 1 and the
        // others 20.
        const size_t userIcons =
            size_t(std::count_if(iconNumbers.begin(), iconNumbers.end(), [&](int32_t n) { return n >= start; }));
        EXPECT_EQ(userIcons, variant_ == Variant::Tiny ? 1u : 20u);
    }

    void CheckLabel(const vornik::Label& l, const std::set<int32_t>& fontCodes, const std::set<int32_t>& iconNumbers,
                    const std::string& where)
    {
        // Icon 0 means no icon. Any other icon must resolve. Names and strings must not contain
        // valid UTF-8 sequences, meaning they were stored as Windows-1252.
        EXPECT_TRUE(fontCodes.count(l.fontStyleCode)) << where << ": " << l.name << " style " << l.fontStyleCode;
        EXPECT_TRUE(l.icon == 0 || iconNumbers.count(l.icon)) << where << ": " << l.name << " icon " << l.icon;
        EXPECT_FALSE(sample::LooksLikeUtf8(l.name)) << l.name;
        for (const std::string& s : l.strings) {
            EXPECT_FALSE(sample::LooksLikeUtf8(s)) << where << ": " << s;
        }
        // A non-empty first string names the label's template page under HTML\.
        if (l.strings.size() >= 1 && !l.strings[0].empty())
            Need("HTML\\" + l.strings[0], where + " (template of " + l.name + ")");
    }

    void Groups(const LabelRecordFile& sets, const Volume& gazetteer)
    {
        if (variant_ == Variant::Tiny) {
            EXPECT_EQ(sets.Count(), 2) << "Argentina and Ecuador";
        }
        EXPECT_GT(sets.Count(), 0);
        // Rows are numbered from 1. Each group has at least two members, all found in the
        // gazetteer. The first member's third string is "&XF" and every later one's is "&CN". A
        // null member list skips the loop after the count check.
        for (int row = 1; row <= sets.Count(); ++row) {
            const DWORD count = sets.GetMemberCount(row);
            const BYTE* members = sets.GetMembers(row);
            EXPECT_GE(count, 2u);
            for (DWORD k = 0; members && k < count; ++k) {
                const int32_t id = int32_t(LabelRecordFile::MemberAt(members, k));
                auto it = gazetteer.byId.find(id);
                ASSERT_NE(it, gazetteer.byId.end()) << "group " << sets.IdAt(row) << " member " << id;
                ASSERT_GE(it->second->strings.size(), 3u);
                EXPECT_EQ(it->second->strings[2], k == 0 ? "&XF" : "&CN") << it->second->name;
            }
        }
    }

    // The top-level query lists catalogs. Each has its code as text and, in its one data value,
    // the offset of its sub-index in the same bytes, which the inner query opens. Each keyword
    // carries exactly three values: a packed position, a layer, and a label or group id.
    void Index(const std::string& path, const Volume& gazetteer, const LabelRecordFile& sets, int globe)
    {
        const std::string bytes = ReadText(path);
        KWDIndexQuery catalogs;
        ASSERT_EQ(catalogs.OpenMemory(bytes.data(), bytes.size()), 1) << path;
        std::set<std::string> typeCodes;
        for (const std::string& line : Lines(ReadText(Need("LABEL_TYPE.TXT", "the locator"))))
            typeCodes.insert(line.substr(0, line.find('\t')));
        char text[4096];
        for (int c = 0; c < catalogs.Count(); ++c) {
            catalogs.GetText(text, sizeof text, c);
            const std::string catalog = text;
            EXPECT_TRUE(catalog == "**" || typeCodes.count(catalog)) << catalog;
            if (c == 0) {
                EXPECT_EQ(catalog, "**") << "All comes first";
            }
            int32_t base[2] = {};
            ASSERT_EQ(catalogs.GetData(base, 2, c), 1);
            KWDIndexQuery q;
            ASSERT_EQ(q.OpenMemory(bytes.data(), bytes.size(), base[0]), 1) << catalog;
            for (int i = 0; i < q.Count(); ++i) {
                int32_t v[4] = {};
                ASSERT_EQ(q.GetData(v, 4, i), 3);
                q.GetText(text, sizeof text, i);
                CheckKeyword(text, v, gazetteer, sets, catalog);
            }
            // The entry count is recorded per globe and catalog. All must hold exactly one entry
            // per gazetteer label.
            catalogs_[globe][catalog] = q.Count();
            if (variant_ == Variant::Full && globe == 1 && catalog == "CNTR") {
                // LowerBound with a lower-case or upper-case query without accents must land on
                // the accented country name, so the index compares folded text.
                for (auto [typed, expected] :
                     {std::pair{"cote d'ivoire", "C\xF4te d'Ivoire"}, {"REUNION", "R\xE9union"}}) {
                    const int at = q.LowerBound(typed);
                    q.GetText(text, sizeof text, at);
                    EXPECT_STREQ(text, expected) << typed;
                }
            }
            if (variant_ == Variant::Full && globe == 1 && catalog == "**") {
                // In "All", the city Reunion and the country Réunion fold alike and sit side by side.
                const int at = q.LowerBound("REUNION");
                std::set<std::string> run;
                // Looks at up to three entries from the lower bound, since the city and the
                // country fold to the same key and either may come first.
                for (int i = at; i < at + 3 && i < q.Count(); ++i) {
                    q.GetText(text, sizeof text, i);
                    run.insert(text);
                }
                EXPECT_TRUE(run.count("R\xE9union"));
            }
        }
        EXPECT_GT(catalogs.Count(), 1);
        EXPECT_EQ(size_t(catalogs_[globe]["**"]), gazetteer.byId.size()) << path << ": every place is in All";
    }

    void CheckKeyword(const std::string& keyword, const int32_t* v, const Volume& gazetteer,
                      const LabelRecordFile& sets, const std::string& catalog)
    {
        // If v[2] is no label id, it must be a group. The label is then the layer-1 label whose
        // name equals the keyword; if several match, the last one wins.
        const vornik::Label* label = nullptr;
        auto it = gazetteer.byId.find(v[2]);
        if (it != gazetteer.byId.end()) {
            label = it->second;
        } else {
            // A group id: the keyword is the country whose cities it highlights.
            EXPECT_NE(sets.Find(DWORD(v[2])), 0) << keyword << ": " << v[2] << " is neither a label nor a group";
            for (const auto& [id, l] : gazetteer.byId) {
                if (l->name == keyword && l->layer == 1)
                    label = l;
            }
        }
        ASSERT_TRUE(label) << catalog << ": " << keyword;
        EXPECT_EQ(label->name, keyword);
        EXPECT_EQ(label->layer, v[1]) << keyword;
        // Outside All, the label's third string must equal the catalog or be a group marker
        // starting with '&'.
        EXPECT_TRUE(catalog == "**" ||
                    (label->strings.size() > 2 && (label->strings[2] == catalog || label->strings[2][0] == '&')))
            << keyword << " in " << catalog;
        // The low 16 bits hold latitude and the high 16 bits longitude, each offset by 32400. The
        // latitude code 48600 gives 16200 * pi / 64800 = pi/4 radians (45 degrees). Latitude steps
        // are pi/64800 and longitude steps pi/32400, and the tolerances below allow one step.
        const double latCode = double(uint32_t(v[0]) & 0xFFFF), lonCode = double(uint32_t(v[0]) >> 16);
        const double lat = (latCode - 32400) * M_PI / 64800, lon = (lonCode - 32400) * M_PI / 32400;
        EXPECT_NEAR(lat, label->lat, M_PI / 64800) << keyword;
        EXPECT_NEAR(lon, label->lon, M_PI / 32400) << keyword;
        EXPECT_FALSE(sample::LooksLikeUtf8(keyword)) << keyword;
    }

    void ProjectKeys()
    {
        // has_value counts a key set to an empty value as set; only a key absent from every
        // project fails.
        for (const auto& [section, key] : kProjectKeys) {
            bool set = false;
            for (const Globe& g : globes_)
                set = set || sample::IniValue(g.project, section, key).has_value();
            EXPECT_TRUE(set) << "[" << section << "] " << key << " is set by no project";
        }
    }

    void Pages()
    {
        std::set<std::string> methods;
        std::vector<std::string> scriptPages;
        int spGlobes = 0, currentPos = 0, cameras = 0, cmKeyword = 0, cm63701 = 0, cm32776 = 0;
        // The HTML folder is the one that holds Title.htm, and it is walked recursively.
        const fs::path html = fs::path(*sample::FindDataFile(root_, "HTML\\Title.htm")).parent_path();
        for (auto& entry : fs::recursive_directory_iterator(html)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".htm" && ext != ".html")
                continue;
            const std::string page = ReadText(entry.path().string());
            const std::string name = entry.path().string();
            EXPECT_NE(page.find("charset=windows-1252"), std::string::npos) << name;
            for (const std::string& m : Calls(page))
                methods.insert(m);
            for (const std::string& name : ScriptPages(page))
                scriptPages.push_back(name);
            for (const std::string& target : Links(page)) {
                // _SP_ and _CM_ links carry PG parameter text after the four-character prefix, and
                // ReadPGParamText returns 0 on success. These links are counted rather than
                // resolved as files.
                if (target.rfind("_SP_", 0) == 0 || target.rfind("_CM_", 0) == 0) {
                    std::vector<PGParam> params;
                    EXPECT_EQ(ReadPGParamText(params, target.substr(4)), 0) << target;
                    std::set<std::string> names;
                    for (const PGParam& p : params)
                        names.insert(p.name);
                    // The second character tells _SP_ from _CM_. An _SP_ link with 11 distinct
                    // parameter names counts as a whole camera, since duplicate names collapse in
                    // the set.
                    if (target[1] == 'S') {
                        spGlobes += names.count("GLOBE") ? 1 : 0;
                        currentPos += names.count("CURRENT_POS") ? 1 : 0;
                        cameras += names.size() == 11 ? 1 : 0;
                    } else {
                        ASSERT_FALSE(params.empty()) << target;
                        // Counts _CM_ links by their first parameter: a string keyword, or one of
                        // the two integers that are each required at least once below.
                        cmKeyword += params[0].type == PGParam::String ? 1 : 0;
                        cm63701 += params[0].type == PGParam::Integer && params[0].intValue == 63701;
                        cm32776 += params[0].type == PGParam::Integer && params[0].intValue == 32776;
                    }
                    continue;
                }
                // Relative links resolve beside their page, inside the data folder.
                std::string slashed = target;
                // Other links resolve from the page's folder, relative to the root, with
                // backslashes turned into slashes. A page in HTML/moreinfo linking "..\about.htm"
                // gives HTML/about.htm.
                std::replace(slashed.begin(), slashed.end(), '\\', '/');
                const std::string relative =
                    fs::relative(entry.path().parent_path(), root_).generic_string() + "/" + slashed;
                fs::path normal = fs::path(relative).lexically_normal();
                std::string windows = normal.generic_string();
                Need(windows, name);
            }
        }
        // Names quoted in scripts resolve under HTML\, not beside the page that quotes them.
        for (const std::string& name : scriptPages)
            Need("HTML\\" + name, "a page script");
        EXPECT_GE(scriptPages.size(), 5u);
        for (const char* m : kExternalMethods) {
            EXPECT_TRUE(methods.count(m)) << "no page calls window.external." << m;
        }
        EXPECT_GE(spGlobes, 3);
        EXPECT_GE(currentPos, 1);
        EXPECT_GE(cameras, 1) << "a link with a whole camera";
        EXPECT_GE(cmKeyword, 1);
        EXPECT_GE(cm63701, 1);
        EXPECT_GE(cm32776, 1);

        const std::string measure = ReadText(Need("HTML\\measure.htm", "the layout"));
        for (const char* f :
             {"function SetMeasuredDistance(", "function MultiSegmentMeasurements(", "type=\"checkbox\""}) {
            EXPECT_NE(measure.find(f), std::string::npos) << f;
        }
        for (const char* t : {"info_tmpl.htm", "info_tmpl_cntr.htm", "info_tmpl_user.htm", "notfound.htm",
                              "infodummy.html", "info.html", "about.htm", "mars\\rubrivo.htm"})
            Need(std::string("HTML\\") + t, "the information pages");
        const std::string about = ReadText(Need("HTML\\about.htm", "the layout"));
        EXPECT_NE(about.find("NASA Visible Earth"), std::string::npos);
        EXPECT_NE(about.find("tzdata"), std::string::npos);

        // A template fills with the pairs a label page uses.
        const HtmlTemplatePair pairs[] = {{"%%NAME%%", "R\xE9union"},
                                          {"%%LAT%%", "21\xB0"
                                                      "07' S"},
                                          {"%%LON%%", " 55\xB0"
                                                      "32' E"},
                                          {"%%TYPE%%", "Country"}};
        // FillText with the four pairs must leave no "%%" behind, so every placeholder in the
        // country template is one of them. A null result fails the ASSERT.
        const std::string tmpl = ReadText(Need("HTML\\info_tmpl_cntr.htm", "country labels"));
        const auto filled = CHtmlTemplate::FillText(tmpl, pairs, 4);
        ASSERT_TRUE(filled);
        EXPECT_EQ(std::string(filled.get()).find("%%"), std::string::npos);
    }

    // Every text file is Windows-1252 with CR LF line ends.
    void Text()
    {
        // Extensions are lower-cased before comparing, so .TXT is checked too. Each file reports
        // at most one bare LF.
        for (auto& entry : fs::recursive_directory_iterator(root_)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext != ".txt" && ext != ".ini" && ext != ".htm" && ext != ".html")
                continue;
            const std::string text = ReadText(entry.path().string());
            EXPECT_FALSE(sample::LooksLikeUtf8(text)) << entry.path();
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
                    ADD_FAILURE() << entry.path() << ": a line ends without CR";
                    break;
                }
            }
        }
    }

    void Bookmarks()
    {
        // Parsing must be complete and give exactly three bookmarks. Only globe bookmarks carry PG
        // text, and it must hold 11 entries; duplicates count here.
        const std::string bytes = ReadText(Need("BM.BIN", "the demo's save folder"));
        bool complete = false;
        const auto list =
            bookmarks::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &complete);
        EXPECT_TRUE(complete);
        ASSERT_EQ(list.size(), 3u);
        for (const auto& b : list) {
            if (!b.isGlobe)
                continue;
            std::vector<PGParam> params;
            EXPECT_EQ(ReadPGParamText(params, b.data), 0) << b.data;
            EXPECT_EQ(params.size(), 11u) << "GLOBE, nine camera values and ROT: " << b.data;
        }
    }

    void Pictures()
    {
        std::set<int> depths;
        for (auto& entry :
             fs::directory_iterator(fs::path(*sample::FindDataFile(root_, "LABELS\\USER.TXT")).parent_path())) {
            // The extension match is case-sensitive, unlike Text(), so only upper-case .BMP files
            // are loaded. Together they must use exactly 4, 8 and 24 bits per pixel.
            if (entry.path().extension() != ".BMP")
                continue;
            const auto dib = pictures::LoadBmpFile(entry.path().string());
            ASSERT_TRUE(dib) << entry.path();
            depths.insert(dib->bitCount);
        }
        EXPECT_EQ(depths, (std::set<int>{4, 8, 24}));
        const auto legend = pictures::LoadBmpFile(Need("legend.bmp", "the locator"));
        ASSERT_TRUE(legend);
        EXPECT_GT(legend->height, 20);
        if (variant_ == Variant::Tiny) {
            // operator[] gives 0 if that volume was never loaded, so a missing GAZ_HI fails here
            // too.
            EXPECT_EQ(volumeSize_["EARTH\\GAZ_HI.LBV"], 20u) << "the tiny variant has 20 places on the Earth";
        }
    }

    std::string root_;
    Variant variant_;
    std::vector<Globe> globes_;
    // Largest label count seen for each gazetteer file name, over all projects.
    std::map<std::string, size_t> volumeSize_;
    // Keyword count per catalog code, for each globe number.
    std::map<int, std::map<std::string, int>> catalogs_;
};

} // namespace

void CheckAtlas(const std::string& root, Variant variant) { Checker(root, variant).Run(); }

// Files are keyed by path relative to their root, with forward slashes, and compared byte for
// byte. Directories are ignored, so empty folders never differ. Left-only and differing files are
// listed first in path order, then right-only ones. An empty result means the trees are identical.
std::string CompareTrees(const std::string& a, const std::string& b)
{
    auto list = [](const std::string& root) {
        std::map<std::string, std::string> files;
        for (auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_regular_file())
                files[fs::relative(e.path(), root).generic_string()] = ReadText(e.path().string());
        }
        return files;
    };
    const auto left = list(a), right = list(b);
    std::string differences;
    for (const auto& [name, bytes] : left) {
        auto it = right.find(name);
        if (it == right.end())
            differences += name + " only in the first\n";
        else if (it->second != bytes)
            differences += name + " differs\n";
    }
    for (const auto& [name, bytes] : right) {
        if (!left.count(name))
            differences += name + " only in the second\n";
    }
    return differences;
}

// The test process's own folder below the test temporary folder, removed when the process ends
// (ctest runs every test in a process of its own: each would leave one).
const std::string& ProcessScratchRoot()
{
    // The folder is named after the process id. As a function-local static, it is built on the
    // first call and removed when the process exits. Removal errors are swallowed through the
    // error_code.
    struct Root {
        std::string path = testing::TempDir() + "sample_atlas_test_" + std::to_string(getpid());
        ~Root()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static Root root;
    return root.path;
}

// Any earlier folder of that name is deleted and only its parent is created, so the caller gets a
// path that does not yet exist. These filesystem calls throw on failure.
std::string ScratchDir(const std::string& name)
{
    const std::string dir = ProcessScratchRoot() + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(fs::path(dir).parent_path());
    return dir;
}

} // namespace sample_test
