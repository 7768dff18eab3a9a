// The sample atlas end to end: the tiny variant always, the full one when its inputs exist.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "atlas_check.h"
#include "sample/sample_atlas.h"

namespace {

namespace fs = std::filesystem;
using sample_test::CheckAtlas;
using sample_test::CompareTrees;
using sample_test::ScratchDir;
using sample_test::Variant;

// Default Options name the installed inputs, and the full atlas test needs all four of them.
bool FullInputsExist()
{
    const sample::Options o;
    return fs::exists(o.earthPicture) && fs::exists(o.nightPicture) && fs::exists(o.zoneTable) &&
           fs::exists(o.countryTable);
}

// Only the output folder differs from the defaults, so the full run reads the installed pictures
// and tables.
sample::Options FullInto(const std::string& out)
{
    sample::Options options;
    options.outDir = out;
    return options;
}

// Binary mode writes the text byte for byte, so the CR LF ends stay exactly as given.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(TinyAtlas, ReadsBackWholeAndAgreesWithItself)
{
    const std::string out = ScratchDir("tiny");
    const auto result = sample::MakeTinyAtlas(out);
    ASSERT_TRUE(result.ok) << result.error;
    // The message stream is evaluated only when the expectation fails, so front() is called only
    // when the list holds a warning.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    EXPECT_GT(result.files, 40u);
    CheckAtlas(out, Variant::Tiny);
    fs::remove_all(out);
}

// Two runs from the same inputs must give the same names and bytes, so nothing in the output may
// vary from run to run.
TEST(TinyAtlas, TwoRunsGiveIdenticalTrees)
{
    const std::string a = ScratchDir("tiny-a"), b = ScratchDir("tiny-b");
    ASSERT_TRUE(sample::MakeTinyAtlas(a).ok);
    ASSERT_TRUE(sample::MakeTinyAtlas(b).ok);
    EXPECT_EQ(CompareTrees(a, b), "");
    fs::remove_all(a);
    fs::remove_all(b);
}

// The output folder is replaced whole: a file left by an older run must be gone afterwards.
TEST(TinyAtlas, ReplacesAnOlderTreeWhole)
{
    const std::string out = ScratchDir("replace");
    WriteFile(out + "/STALE.TXT", "from an older run\r\n");
    ASSERT_TRUE(sample::MakeTinyAtlas(out).ok);
    EXPECT_FALSE(fs::exists(out + "/STALE.TXT"));
    EXPECT_TRUE(fs::exists(out + "/LayOut.txt"));
    fs::remove_all(out);
}

// Each failing case must leave MARKER.TXT in place, write no LayOut.txt, and leave no ".partial-"
// folder beside the output.
TEST(TinyAtlas, AFailedRunLeavesTheOutputAsItWasAndNoTemporaryFolder)
{
    const std::string out = ScratchDir("kept");
    WriteFile(out + "/MARKER.TXT", "kept\r\n");
    struct Case {
        const char* what;
        std::string sampleDir;
        const char* error;
    } cases[] = {
        {"no sample folder", out + "-missing", "holds no LayOut.txt"},
        {"no LABEL_TYPE.TXT", ScratchDir("partial-sample"), "holds no LABEL_TYPE.TXT"},
    };
    // The second sample folder holds LayOut.txt but no LABEL_TYPE.TXT, so its run passes the first
    // check and fails on the second.
    WriteFile(cases[1].sampleDir + "/LayOut.txt", "LAYOUT(NAME=MAIN){PANE(TYPE=GLOBE,ID=0);}\r\n");
    for (const Case& c : cases) {
        sample::Options options;
        options.outDir = out;
        options.tiny = true;
        options.sampleDir = c.sampleDir;
        const auto result = sample::MakeAtlas(options);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
        EXPECT_TRUE(fs::exists(out + "/MARKER.TXT")) << c.what;
        EXPECT_FALSE(fs::exists(out + "/LayOut.txt")) << c.what;
    }
    // Temporary output folders sit in the output's parent with ".partial-" in their names, so a
    // leftover one shows up here.
    for (auto& e : fs::directory_iterator(fs::path(out).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".partial-"), std::string::npos) << e.path();
    fs::remove_all(out);
    fs::remove_all(cases[1].sampleDir);
}

// The read-back check itself: each kind of damage to a good tree must make it fail.
TEST(TinyAtlas, TheReadBackNoticesDamage)
{
    // Each case damages a freshly made tiny tree in one way. The text it names must appear in at
    // least one failure message from CheckAtlas.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        const char* failure;
    } cases[] = {
        {"a page the layout names is missing", [](const std::string& root) { fs::remove(root + "/HTML/measure.htm"); },
         "measure.htm, which is missing"},
        {"the index belongs to another gazetteer",
         [](const std::string& root) {
             // The Earth index is overwritten with the Nova one, so the check must report a name
             // from it that the Earth gazetteer lacks.
             fs::copy_file(root + "/NOVA/PLACES.KWD", root + "/EARTH/PLACES.KWD", fs::copy_options::overwrite_existing);
         },
         "Rubrivo"},
        {"UTF-8 left in a page",
         [](const std::string& root) {
             std::ofstream(root + "/HTML/about.htm", std::ios::app) << "R\xC3\xA9union\r\n";
         },
         "about.htm"},
        {"a line without CR",
         [](const std::string& root) { std::ofstream(root + "/plnx.ini", std::ios::app) << "X=1\n"; },
         "a line ends without CR"},
        {"a group member lost its marker",
         [](const std::string& root) {
             // The low-level label file is copied over the high-level one, and the check must then
             // report a group member without its marker.
             fs::copy_file(root + "/EARTH/GAZ_LO.LBV", root + "/EARTH/GAZ_HI.LBV",
                           fs::copy_options::overwrite_existing);
         },
         "member"},
    };
    for (const Case& c : cases) {
        const std::string out = ScratchDir("damaged");
        ASSERT_TRUE(sample::MakeTinyAtlas(out).ok);
        c.damage(out);
        testing::TestPartResultArray failures;
        {
            // Inside this block the fake reporter captures CheckAtlas's failures into failures, so
            // they do not fail this test. Normal reporting resumes when the block ends.
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            CheckAtlas(out, Variant::Tiny);
        }
        bool found = false;
        // Once found is true, the || stops evaluating the remaining messages.
        for (int i = 0; i < failures.size(); ++i)
            found = found || std::string(failures.GetTestPartResult(i).message()).find(c.failure) != std::string::npos;
        EXPECT_TRUE(found) << c.what << " went unnoticed (" << failures.size() << " failures)";
        fs::remove_all(out);
    }
}

TEST(FullAtlas, ReadsBackWholeAndTwoRunsAreIdentical)
{
    if (!FullInputsExist())
        GTEST_SKIP() << "xplanet-images or tzdata is not installed";
    const std::string a = ScratchDir("full-a"), b = ScratchDir("full-b");
    // The time is only printed alongside the counts and is not checked.
    const auto start = std::chrono::steady_clock::now();
    const auto result = sample::MakeAtlas(FullInto(a));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(result.ok) << result.error;
    // Two countries of iso3166.tab (Bouvet Island, Heard Island) have no time zone of their own.
    for (const std::string& w : result.warnings)
        EXPECT_NE(w.find("has no zone"), std::string::npos) << w;
    std::cout << "full sample atlas: " << result.files << " files, " << result.bytes << " bytes, " << seconds << " s\n";
    CheckAtlas(a, Variant::Full);
    // The second tree is built after the first has been checked and is compared with it by names
    // and bytes.
    ASSERT_TRUE(sample::MakeAtlas(FullInto(b)).ok);
    EXPECT_EQ(CompareTrees(a, b), "");
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(FullAtlas, BadOutsideInputIsReplacedOrSkippedWithWarningsAndEveryFileStays)
{
    const std::string out = ScratchDir("bad-input"), inputs = ScratchDir("bad-input-files");
    WriteFile(inputs + "/earth.jpg", "\xFF\xD8\xFF\xE0 damaged");
    WriteFile(inputs + "/zone1970.tab", "#\n"
                                        "FR\t+4852+00220\tEurope/Paris\n"
                                        "FR\t+4852\tEurope/Nowhere\n"
                                        "QQ\t+0000+00000\tEtc/Unknown\n"
                                        "CI\t+0519-00402\tAfrica/Abidjan\n");
    WriteFile(inputs + "/iso3166.tab", "CI\tC\xC3\xB4te d'Ivoire\nFR\tFrance\n");
    sample::Options options;
    options.outDir = out;
    options.earthPicture = inputs + "/earth.jpg";
    options.nightPicture = inputs + "/night.jpg";
    options.zoneTable = inputs + "/zone1970.tab";
    options.countryTable = inputs + "/iso3166.tab";
    const auto result = sample::MakeAtlas(options);
    ASSERT_TRUE(result.ok) << result.error;
    const std::vector<std::string> expected = {
        "zone1970.tab:3: bad ISO 6709 position",
        "zone1970.tab:4: unknown country QQ; line skipped",
        "earth.jpg: cannot read",
        "night.jpg: missing; the Earth at night becomes a procedural planet",
    };
    for (const std::string& e : expected) {
        bool found = false;
        for (const std::string& w : result.warnings)
            found = found || w.find(e) != std::string::npos;
        EXPECT_TRUE(found) << "no warning " << e;
    }
    // Exactly these four warnings are allowed, so the convertible "Côte d'Ivoire" must pass
    // without one.
    EXPECT_EQ(result.warnings.size(), expected.size());
    // Despite the replaced pictures and skipped rows, the planets, labels and index must still be
    // written.
    for (const char* f : {"EARTH/E_HI.ZEQ", "NIGHT/N_LO.ZEQ", "EARTH/GAZ_HI.LBV", "EARTH/PLACES.KWD"})
        EXPECT_TRUE(fs::exists(out + "/" + f)) << f;
    fs::remove_all(out);
    fs::remove_all(inputs);
}

} // namespace
