// The sample atlas builder: copies the hand-written files and makes the globes, gazetteers,
// indexes, label sets, pictures and the bookmark seed around them.
#include "sample/sample_atlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "bookmarkwriter/bookmark_writer.h"
#include "gazetteer.h"
#include "globe_writer.h"
#include "hand_lists.h"
#include "icons.h"
#include "inputs.h"
#include "kwdwriter/kwd_writer.h"
#include "label_volume.h"
#include "labelrecwriter/label_record_writer.h"
#include "output_tree.h"
#include "sample/zone_tab.h"
#include "vornik_writer.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

constexpr double kDeg = M_PI / 180;

// Puts a CR before each LF and leaves every other byte as it is, so "a\nb" becomes "a\r\nb".
std::string CrLf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Reads the whole file in binary mode, so line ends come back unchanged; it gives nullopt when the
// file cannot be opened or the read goes bad.
std::optional<std::string> ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

// Copies every regular file under `from` into the output tree at the same relative path; the first
// listing, reading or writing failure sets `error` and stops the copy.
bool CopyTree(const std::string& from, OutputTree& out, std::string& error)
{
    std::error_code ec;
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Dot files (the folder's git attributes) are not part of the atlas.
        if (it->is_regular_file() && it->path().filename().string()[0] != '.')
            paths.push_back(it->path());
    }
    // `ec` also catches a `from` that cannot be opened at all, because the iterator's constructor
    // fails into it.
    if (ec) {
        error = "cannot list " + from + ": " + ec.message();
        return false;
    }
    // Sorting fixes the write order, so it does not depend on the order the directory listing
    // returns.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        const auto text = ReadText(p.string());
        // generic_string joins with '/', the same form as the other output names such as
        // "EARTH/ICONS.TXT".
        const std::string relative = fs::relative(p, from).generic_string();
        if (!text || !out.Write(relative, *text)) {
            error = "cannot copy " + p.string();
            return false;
        }
    }
    return true;
}

// ---- label volumes, index, label sets ----------------------------------------------------------

vornik::Label GazetteerLabel(const Place& p, bool tiny)
{
    // The label takes its position in radians, while `floats` keeps the degrees; the strings sit
    // in the order template, empty, marker, country, zone.
    vornik::Label l;
    l.id = p.id;
    l.lat = p.latitude * kDeg;
    l.lon = p.longitude * kDeg;
    l.size = 0.002;
    l.layer = uint8_t(p.layer);
    l.icon = IconFor(p.type, tiny);
    l.fontStyleCode = FontCode(p.type);
    l.name = p.name;
    l.strings = {p.templateName, "", p.marker, p.country, p.zone};
    l.floats = {p.latitude, p.longitude};
    return l;
}

// Landing sites come with the data as a second user-label volume, stored the way user labels are.
vornik::Label LanderLabel(const Place& p, bool tiny)
{
    // Starts from the gazetteer label and then replaces the placement, strings and longs the way a
    // user label stores them; the degree floats are dropped.
    vornik::Label l = GazetteerLabel(p, tiny);
    l.placement = 1;
    l.strings = {"info_tmpl_user.htm", "UserString1", "UserString2", "UserString3", "Landing site: " + p.name};
    l.floats.clear();
    l.longs = {kLanderStyle, l.icon};
    return l;
}

// nextId ends one past the largest id, so ids 1, 5 and 3 give 6.
std::vector<uint8_t> Volume(const std::vector<vornik::Label>& labels)
{
    vornik::LabelVolumeData v;
    v.labels = labels;
    for (const auto& l : labels)
        v.nextId = std::max(v.nextId, l.id + 1);
    return vornik::WriteLabelVolume(v);
}

// Each place goes both into the "**" catalog and into the catalog of its type code; std::map puts
// "**" first, because '*' sorts before any capital letter.
std::optional<std::vector<uint8_t>> KeywordFile(const std::vector<Place>& places, std::string& error)
{
    std::map<std::string, std::vector<const Place*>> byCatalog;
    for (const Place& p : places) {
        byCatalog["**"].push_back(&p);
        byCatalog[TypeCode(p.type)].push_back(&p);
    }
    std::vector<kwdwriter::Catalog> catalogs;
    for (auto& [name, list] : byCatalog) {
        // Texts that fold alike keep a fixed order: by their bytes, then by id.
        std::sort(list.begin(), list.end(), [](const Place* a, const Place* b) {
            return a->name != b->name ? a->name < b->name : a->id < b->id;
        });
        kwdwriter::Catalog c;
        c.name = name;
        for (const Place* p : list) {
            // A place with a nonzero groupId points the index at its group instead of at itself.
            const int32_t target = p->groupId != 0 ? p->groupId : p->id;
            c.entries.push_back({p->name, {kwdwriter::PackPosition(p->latitude, p->longitude), p->layer, target}});
        }
        catalogs.push_back(std::move(c));
    }
    std::vector<uint8_t> out;
    if (!kwdwriter::BuildCatalogFile(catalogs, out, &error))
        return std::nullopt;
    return out;
}

// Makes one record per group, each listing that group's member ids.
std::vector<uint8_t> LabelSets(const std::vector<Group>& groups)
{
    std::vector<labelrecwriter::Record> records;
    for (const Group& g : groups) {
        labelrecwriter::Record r;
        r.id = g.id;
        r.hasMembers = true;
        r.members.assign(g.members.begin(), g.members.end());
        records.push_back(std::move(r));
    }
    return labelrecwriter::Build(records);
}

// ---- globe models ------------------------------------------------------------------------------

struct ModelSpec {
    // The output path, the tile grid (columns by rows), the tile step and the mesh density that
    // WriteModel uses when the atlas is not tiny.
    const char* file;
    int columns, rows, step, mesh;
};

// Nova's surface: the procedural planet's brightness in rust and ochre tones.
globe_writer::ColourFunction RustPlanet(globe_writer::ColourFunction base)
{
    // Takes the brightness as 30/59/11 percent of red, green and blue, then tints it. Grey 100
    // becomes (175, 95, 60), and white reaches the 255 clamp on red, giving (255, 211, 137).
    return [base](double latitude, double longitude, int column, int row) {
        const globe_writer::Rgb c = base(latitude, longitude, column, row);
        const int light = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
        auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
        return globe_writer::Rgb{clamp(light * 5 / 4 + 50), clamp(light * 3 / 4 + 20), clamp(light / 2 + 10)};
    };
}

bool WriteModel(OutputTree& out, const ModelSpec& spec, const globe_writer::ColourFunction& colour, bool tiny,
                std::string& error)
{
    globe_writer::GlobeOptions options;
    // A tiny atlas ignores the spec's sizes: every model gets 8 by 4 tiles, step 16 and mesh 4.
    options.tileColumns = tiny ? 8 : spec.columns;
    options.tileRows = tiny ? 4 : spec.rows;
    options.tileStep = tiny ? 16 : spec.step;
    options.meshDensity = tiny ? 4 : spec.mesh;
    options.jpeg.quality = 85;
    auto model = globe_writer::BuildGlobe(colour, options, &error);
    if (!model)
        return false;
    if (!out.Write(spec.file, globe_writer::Serialize(*model))) {
        error = std::string("cannot write ") + spec.file;
        return false;
    }
    return true;
}

// Splits each line at its first tab into a (before, after) pair and skips lines that have no tab;
// a trailing CR is dropped so CR LF files give the same pairs.
std::vector<std::pair<std::string, std::string>> LabelTypes(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> types;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            types.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return types;
}

// A bookmark of a globe seen from above a point, north up.
bookmarks::Bookmark GlobeBookmark(const char* title, int globe, double radiusMetres, double latitude, double longitude,
                                  double heightMetres)
{
    // `dir` is the unit vector from the centre to the point and `up` is the local north tangent;
    // the eye sits `heightMetres` above the surface along `dir`. Latitude 0 and longitude 0 give
    // dir (1,0,0) and up (0,0,1).
    const double la = latitude * kDeg, lo = longitude * kDeg;
    const double dir[3] = {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
    const double up[3] = {-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
    const double r = radiusMetres + heightMetres;
    const double eye[3] = {dir[0] * r, dir[1] * r, dir[2] * r};
    return {title, 0, true, bookmarks::GlobeRequest(globe, eye, dir, up, 0)};
}

// Writes the generated parts of the atlas into `out_` and reports the first failure through
// `r_.error`; Run chains the steps with &&, so a failing step stops all the later ones.
class Builder {
public:
    Builder(const Options& o, OutputTree& out, Result& r) : o_(o), out_(out), r_(r) {}

    bool Run()
    {
        const std::string sampleDir = o_.sampleDir.empty() ? DefaultSampleDir() : o_.sampleDir;
        // LayOut.txt is the file that shows `sampleDir` is a sample folder before anything is
        // copied.
        if (!fs::exists(fs::path(sampleDir) / "LayOut.txt"))
            return Fail("the sample folder " + sampleDir + " holds no LayOut.txt");
        if (!CopyTree(sampleDir, out_, r_.error))
            return false;
        // Pictures must run after CopyTree, because it reads LABEL_TYPE.TXT from the copied tree.
        return Pictures() && Earth() && Nova() && Models() && Bookmarks();
    }

private:
    // Returns false, so callers can write `return Fail(...)` or use it as the right side of `||`.
    bool Fail(std::string error)
    {
        r_.error = std::move(error);
        return false;
    }

    bool Put(std::string_view relative, const std::vector<uint8_t>& bytes)
    {
        // A successful write short-circuits; otherwise Fail records which file failed and the
        // false is passed on.
        return out_.Write(relative, bytes) || Fail("cannot write " + std::string(relative));
    }

    bool Put(std::string_view relative, std::string_view text)
    {
        return out_.Write(relative, text) || Fail("cannot write " + std::string(relative));
    }

    bool Pictures()
    {
        // `icons_` is filled here and later read by DrawLegend; the BMPs go under LABELS/ and the
        // same icon list goes to both EARTH and NOVA.
        icons_ = MakeIcons(o_.tiny);
        std::vector<vornik_writer::IconEntry> entries;
        for (const IconPicture& icon : icons_) {
            if (!Put("LABELS/" + icon.file, pictures::WriteBmp(icon.dib)))
                return false;
            entries.push_back({icon.number, icon.file, icon.frames, kIconTransparent});
        }
        const std::string list = CrLf(vornik_writer::IconStyleFile(entries));
        if (!Put("EARTH/ICONS.TXT", list) || !Put("NOVA/ICONS.TXT", list))
            return false;
        const auto types = ReadText(out_.Path("LABEL_TYPE.TXT"));
        if (!types)
            return Fail("the sample folder holds no LABEL_TYPE.TXT");
        auto legend = DrawLegend(LabelTypes(*types), icons_, o_.tiny);
        if (!legend)
            return Fail("cannot draw legend.bmp");
        return Put("legend.bmp", pictures::WriteBmp(*legend));
    }

    bool Earth()
    {
        const PlaceTables tables = ReadPlaceTables(o_, r_.warnings);
        const Gazetteer g =
            BuildEarthGazetteer(EarthFeatures(o_.tiny), tables.countries, tables.zones, tables.zoneFile, r_.warnings);
        std::vector<vornik::Label> low, high;
        for (const Place& p : g.places) {
            high.push_back(GazetteerLabel(p, o_.tiny));
            // The low volume keeps only layers 1 and 2, while the high volume has every place.
            if (p.layer <= 2)
                low.push_back(high.back());
        }
        std::string error;
        const auto index = KeywordFile(g.places, error);
        if (!index)
            return Fail("Earth's index: " + error);
        return Put("EARTH/GAZ_LO.LBV", Volume(low)) && Put("EARTH/GAZ_HI.LBV", Volume(high)) &&
               Put("EARTH/PLACES.KWD", *index) && Put("EARTH/GROUPS.LBS", LabelSets(g.groups));
    }

    bool Nova()
    {
        const Gazetteer g = BuildFeatureGazetteer(NovaFeatures(o_.tiny), 1, r_.warnings);
        // Lander ids start at 500, which keeps them apart from the feature ids (starting at 1)
        // while Nova has fewer than 499 features.
        const Gazetteer landers = BuildFeatureGazetteer(NovaLanders(o_.tiny), 500, r_.warnings);
        std::vector<vornik::Label> features, sites;
        for (const Place& p : g.places)
            features.push_back(GazetteerLabel(p, o_.tiny));
        for (const Place& p : landers.places)
            sites.push_back(LanderLabel(p, o_.tiny));
        std::string error;
        // Nova's index is built from its features alone, so landing sites are not searchable.
        const auto index = KeywordFile(g.places, error);
        if (!index)
            return Fail("Nova's index: " + error);
        return Put("NOVA/GAZ.LBV", Volume(features)) && Put("NOVA/LANDERS.LBV", Volume(sites)) &&
               Put("NOVA/PLACES.KWD", *index);
    }

    bool Models()
    {
        std::optional<globe_writer::Picture> earth, night;
        // Pictures are loaded only for a full atlas; a tiny atlas never touches the picture files.
        if (!o_.tiny) {
            earth = PlanetPicture(o_.earthPicture, "the Earth", r_.warnings);
            night = PlanetPicture(o_.nightPicture, "the Earth at night", r_.warnings);
        }
        // Tiny uses a checker pattern, and otherwise the loaded picture is used, falling back to
        // noise with seed 1 for the day side and 2 for the night side (Nova uses seed 3).
        const auto earthColour = o_.tiny ? globe_writer::Checker()
                                 : earth ? globe_writer::FromEquirectangular(*earth)
                                         : globe_writer::NoisePlanet(1);
        const auto nightColour = o_.tiny ? globe_writer::Checker()
                                 : night ? globe_writer::FromEquirectangular(*night)
                                         : globe_writer::NoisePlanet(2);
        const auto novaColour = o_.tiny ? globe_writer::Checker() : RustPlanet(globe_writer::NoisePlanet(3));
        // The table keeps pointers to the colour functions above, which stay alive until the loop
        // ends.
        const std::pair<ModelSpec, const globe_writer::ColourFunction*> models[] = {
            {{"EARTH/E_LO.ZEQ", 8, 4, 64, 8}, &earthColour},    {{"EARTH/E_MID.ZEQ", 16, 8, 64, 8}, &earthColour},
            {{"EARTH/E_HI.ZEQ", 16, 8, 128, 16}, &earthColour}, {{"NIGHT/N_LO.ZEQ", 8, 4, 64, 8}, &nightColour},
            {{"NIGHT/N_HI.ZEQ", 16, 8, 128, 16}, &nightColour}, {{"NOVA/NOVA.ZEQ", 16, 8, 64, 8}, &novaColour},
        };
        for (const auto& [spec, colour] : models) {
            std::string error;
            if (!WriteModel(out_, spec, *colour, o_.tiny, error))
                return Fail(std::string(spec.file) + ": " + error);
        }
        return true;
    }

    bool Bookmarks()
    {
        // Two bookmarks look at globes 1 and 3 from above the given points; the third is not a
        // globe view and opens a page.
        const std::vector<bookmarks::Bookmark> list = {
            GlobeBookmark("Europe from above", 1, 6378000, 48, 10, 4000000),
            GlobeBookmark("Rubrivo Planitia on Nova", 3, 3390000, -10, 140, 800000),
            {"About the sample atlas", 0, false, "D:\\HTML\\about.htm"},
        };
        std::string error;
        const auto bytes = bookmarks::Build(list, &error);
        if (!bytes)
            return Fail("BM.BIN: " + error);
        return Put("BM.BIN", *bytes);
    }

    // References only: the options, the tree and the result must outlive the Builder.
    const Options& o_;
    OutputTree& out_;
    Result& r_;
    std::vector<IconPicture> icons_;
};

} // namespace

std::string DefaultSampleDir() { return SAMPLE_ATLAS_SOURCE_DIR; }

// Builds everything in the temporary tree and commits it only after every step has succeeded; any
// error leaves `ok` false and the message in `result.error`.
Result MakeAtlas(const Options& options)
{
    Result result;
    if (options.outDir.empty()) {
        result.error = "no output folder";
        return result;
    }
    auto tree = OutputTree::Begin(options.outDir, &result.error);
    if (!tree)
        return result;
    Builder builder(options, *tree, result);
    if (!builder.Run())
        return result; // the temporary tree goes with `tree`; the output is untouched
    // The file and byte counts are taken from the tree's root before Commit.
    OutputTree::Count(tree->Root(), result.files, result.bytes);
    if (!tree->Commit(&result.error))
        return result;
    result.ok = true;
    return result;
}

Result MakeTinyAtlas(const std::string& outDir)
{
    Options options;
    options.outDir = outDir;
    options.tiny = true;
    return MakeAtlas(options);
}

} // namespace sample
