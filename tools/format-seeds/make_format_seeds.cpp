// make-format-seeds: writes the seed corpora of the format fuzz harnesses with our writers.
//
//   make-format-seeds FUZZ_DIR     (writes FUZZ_DIR/{pgformat,kwdindex,labelrec,htmltemplate}/corpus/)
#include "kwdwriter/kwd_writer.h"
#include "labelrecwriter/label_record_writer.h"
#include "pgwriter/pg_writer.h"

#include "cli/cli.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const cli::Tool kTool{"make-format-seeds",
                      "make-format-seeds FUZZ_DIR   (an existing folder; writes its {pgformat,kwdindex,labelrec,\n"
                      "                              htmltemplate}/corpus/ folders)"};

// Creates the parent folders of path, then writes the bytes through cli::WriteFile. A folder
// failure is reported through cli::Fail and returns false without writing.
bool Write(const std::filesystem::path& path, const void* data, size_t size)
{
    // Only the corpus folders below the given one are created, never the given one itself.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        cli::Fail(kTool, path.parent_path().string(), ec.message());
        return false;
    }
    return cli::WriteFile(kTool, path.string(), data, size);
}

// Text overload: the string's bytes are written as they are, with no terminator added.
bool Write(const std::filesystem::path& path, const std::string& text) { return Write(path, text.data(), text.size()); }

// The three Param overloads are picked by the argument's type: Param("X", 10) gives an Integer,
// Param("LAT", 10.5f) a Real and Param("NAME", "INFO") a String.
PGParam Param(const char* name, int v)
{
    PGParam p;
    p.name = name;
    p.type = PGParam::Integer;
    p.intValue = v;
    return p;
}

PGParam Param(const char* name, float v)
{
    PGParam p;
    p.name = name;
    p.type = PGParam::Real;
    p.floatValue = v;
    return p;
}

PGParam Param(const char* name, const char* v)
{
    PGParam p;
    p.name = name;
    p.type = PGParam::String;
    p.strValue = v;
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    // Exactly one argument is accepted, and it may not be an option; with no argument the usage is
    // shown with an empty reason.
    if (argc != 2 || cli::IsOption(argv[1]))
        cli::BadUsage(kTool, argc == 1 ? "" : "expected one folder");
    std::filesystem::path root = argv[1];
    std::error_code ec;
    // The folder must already exist, and the message tells a missing path apart from one that is
    // not a folder.
    if (!std::filesystem::is_directory(root, ec))
        return cli::Fail(kTool, argv[1],
                         std::filesystem::exists(root, ec) ? "Not a directory" : "No such file or directory");
    // Each result is ANDed into ok, so later seeds are still written after a failure and the exit
    // status is 1 if any step failed.
    bool ok = true;

    // PG texts: a written layout-like tree, and hand-made texts that reach the error paths.
    PGObject window;
    window.name = "WINDOW";
    window.params = {Param("NAME", "INFO"), Param("TYPE", "HTML"), Param("URL", "html\\info.html")};
    PGObject position;
    position.name = "position";
    position.params = {Param("X", 10), Param("Y", -20), Param("WIDTH", 300), Param("HEIGHT", 200)};
    // position becomes a child of WINDOW, so the written layout holds one nested block.
    window.children.push_back(position);
    PGObject globe;
    globe.name = "GLOBE";
    globe.params = {Param("GLOBE", 2), Param("LAT", 10.5f), Param("LON", -3.25f), Param("DIST", 2000.0f)};
    std::string layout;
    ok &= pgwriter::WritePG({window, globe}, layout);
    // The layout seed starts with a comment line ahead of the written text.
    ok &= Write(root / "pgformat/corpus/layout.txt", "// layout\n" + layout);
    ok &= Write(root / "pgformat/corpus/params.txt", "(GLOBE=2,LAT=10.5,LON=-3,DIST=2000)");
    // Malformed numbers first, then an unclosed brace and an unclosed quoted string.
    ok &= Write(root / "pgformat/corpus/errors.txt", "A(X=1.2.3, Y=- 2.5, Z=-.5)\n{B(\"open");
    // Four levels of nesting, followed by a sibling with no parameters.
    ok &= Write(root / "pgformat/corpus/nested.txt", "A(){B(){C(){D(X=1);}}}E();");

    // Keyword indexes: a leaf root, two levels, and a catalog file with packed positions.
    std::vector<kwdwriter::Entry> small = {{"Paris", {kwdwriter::PackPosition(48.85, 2.35), 1, 7}},
                                           {"\xC9"
                                            "vora",
                                            {kwdwriter::PackPosition(38.57, -7.9)}},
                                           {"oslo", {kwdwriter::PackPosition(59.9, 10.75), 2}}};
    std::vector<uint8_t> bytes;
    ok &= kwdwriter::BuildIndex(small, bytes);
    ok &= Write(root / "kwdindex/corpus/leaf-root.kwd", bytes.data(), bytes.size());
    std::vector<kwdwriter::Entry> many;
    // Each name is "place " plus k*37 mod 1000, so k = 30 gives "place 110". Because 37 and 1000
    // share no factor, all 260 names differ, and they arrive out of sorted order.
    for (int k = 0; k < 260; ++k)
        many.push_back({"place " + std::to_string(k * 37 % 1000), {k}});
    ok &= kwdwriter::BuildIndex(many, bytes);
    ok &= Write(root / "kwdindex/corpus/two-levels.kwd", bytes.data(), bytes.size());
    // Two catalogs: CITY reuses the three entries above, and RIVER holds two of its own.
    ok &= kwdwriter::BuildCatalogFile({{"CITY", small}, {"RIVER", {{"Nile", {1}}, {"Rhine", {2, 3}}}}}, bytes);
    ok &= Write(root / "kwdindex/corpus/catalogs.kwd", bytes.data(), bytes.size());

    // Label set files.
    labelrecwriter::Record a;
    a.id = 7;
    a.hasMembers = true;
    a.members = {1, 2, 3};
    // The middle optional field is absent, between two present ones.
    a.optionalFields = {std::optional<uint16_t>(5), std::nullopt, std::optional<uint16_t>(9)};
    labelrecwriter::Record b;
    b.id = 3;
    b.optionalFields = {std::optional<uint16_t>(1), std::optional<uint16_t>(2)};
    labelrecwriter::Record c;
    // c has the top bit of its id set, and members flagged with no member given.
    c.id = 0x80000000u;
    c.hasMembers = true;
    std::vector<uint8_t> sets = labelrecwriter::Build({a, b, c});
    ok &= Write(root / "labelrec/corpus/three.bin", sets.data(), sets.size());
    // Building from no records gives the empty seed.
    sets = labelrecwriter::Build({});
    ok &= Write(root / "labelrec/corpus/empty.bin", sets.data(), sets.size());

    // Templates: name NUL value NUL template.
    auto templateSeed = [](const std::string& name, const std::string& value, const std::string& text) {
        // Adding the char '\0' to a std::string appends a real NUL byte. A "\0" string literal
        // would not, since it ends at its first character.
        return name + '\0' + value + '\0' + text;
    };
    ok &= Write(root / "htmltemplate/corpus/info.bin",
                templateSeed("%%NAME%%", "Oslo", "<html><b>%%NAME%%</b> %%TYPE%% %%NAME%%</html>"));
    // The value equals the placeholder, and the text holds overlapping copies of it.
    ok &= Write(root / "htmltemplate/corpus/overlap.bin", templateSeed("%%LON%%", "%%LON%%", "%%LON%%LON%%"));

    return ok ? 0 : 1;
}
