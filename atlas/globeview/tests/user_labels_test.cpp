// User labels: the style file, adding, changing and deleting labels of the first user volume with
// the real library, and the one save routine with its failures, on the tiny atlas.
#include "globeview_fixture.h"

#include "platform/ansi.h"
#include "platform/memory.h"
#include "platform/winerror.h"

#include <filesystem>

namespace globeview_test {
namespace {

std::string Bytes(const std::string& path)
{
    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of the save folder but the preferences.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".prf")
            names.push_back(entry.path().filename().string());
    }
    // Sorted so the expected lists compare regardless of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// What the volume holds for a label.
struct Stored {
    std::string name;
    double lat = 0, lon = 0;
    int code = 0;
    std::vector<std::string> strings;
    long longs[2] = {0, 0};
};

Stored Read(LabelVolume* volume, int number)
{
    Stored s;
    // One 4096-byte buffer serves the name and each user string; it is large enough for the
    // longest string stored here, the 1023-character comment.
    std::vector<char> buffer(4096);
    zeqlibLabelGetObjectName(volume, number, buffer.data(), int(buffer.size()));
    s.name = buffer.data();
    s.lat = zeqlibLabelGetObjectLat(volume, number);
    s.lon = zeqlibLabelGetObjectLon(volume, number);
    s.code = zeqlibLabelGetObjectFontStyleCode(volume, number);
    for (int i = 0; i < zeqlibLabelGetNumberOfUserStringValues(volume, number); ++i) {
        zeqlibLabelGetUserStringValue(volume, number, i, buffer.data(), int(buffer.size()));
        s.strings.emplace_back(buffer.data());
    }
    s.longs[0] = zeqlibLabelGetUserLongValue(volume, number, 0);
    s.longs[1] = zeqlibLabelGetUserLongValue(volume, number, 1);
    return s;
}

// Answers every path upper-cased, as the program's data paths do.
class UpperCaseHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::string ResolvePath(const std::string& name) override
    {
        // Upper-cases whatever the recording host resolves, so the view is handed a path whose
        // case differs from the file on disk.
        return ansi::ToUpper(RecordingHost::ResolvePath(name));
    }
};

class UserLabelsTest : public ::testing::Test {
protected:
    UserLabelsTest()
    {
        // A style file with two styles, and an ident size and icon start that differ from the
        // defaults, so the tests can see that all of it was read.
        atlas.machine.write("LABELS/user.txt", "[USERMISC]\nIDENT_SIZE=0.5\n[USERICONS]\nICON_START=3\n"
                                               "[USERLABELSTYLE0]\nNAME=Plain\nRGB=255,0,0\nFONT=DejaVu Sans\n"
                                               "[USERLABELSTYLE1]\nNAME=Bold\nRGB=0,0,255\nSTYLE=1\nSIZE=20\n");
        // The save file that the project derives for its first user volume.
        savePath = atlas.data + "/save/earth_U1.LBV";
    }
    // Faults armed by a test would otherwise also break the saves of later tests.
    ~UserLabelsTest() override { faults::DisarmAll(); }

    // A fresh view on globe 1: what a later run of the program sees.
    std::unique_ptr<SurfaceView> Reloaded()
    {
        // A new view loads from disk, so what it counts was saved, not just held in the first
        // view's memory.
        auto fresh = std::make_unique<SurfaceView>(64, 64);
        fresh->LoadGlobe(1);
        return fresh;
    }
    LabelVolume* User1() { return view.userLabels.userVolumes[0].get(); }

    HeadlessScreen screen;
    TinyAtlas atlas;
    RecordingHost host{atlas.data};
    SurfaceView view{64, 64};
    std::string savePath;
};

TEST(UserLabelStyleFileTest, StylesEndAtTheFirstMissingSectionAndNeverExceedAHundred)
{
    TestMachine machine;
    // Sections 0 and 1 exist but 2 does not, so section 3 is never read and two styles result.
    std::string gap = machine.write("gap.txt", "[USERLABELSTYLE0]\nNAME=A\nRGB=1,2,3\n[USERLABELSTYLE1]\nNAME=B\n"
                                               "[USERLABELSTYLE3]\nNAME=D\n");
    UserLabelStyleFile file = ReadUserLabelStyleFile(gap);
    ASSERT_EQ(file.styles.size(), 2u);
    EXPECT_EQ(file.styles[0].colour, RGB(1, 2, 3));
    EXPECT_EQ(file.styles[1].colour, 0u) << "no RGB reads as \"*\"";
    // A style without FONT and SIZE takes Arial and 12; its code is U followed by its index.
    EXPECT_EQ(file.styles[1].font, "Arial");
    EXPECT_EQ(file.styles[1].size, 12);
    EXPECT_EQ(std::string(file.styles[1].code), "U1");

    std::string many;
    // 120 sections, of which only the first 100 are kept.
    for (int i = 0; i < 120; ++i)
        many += "[USERLABELSTYLE" + std::to_string(i) + "]\nNAME=s" + std::to_string(i) + "\n";
    file = ReadUserLabelStyleFile(machine.write("many.txt", many));
    ASSERT_EQ(file.styles.size(), 100u);
    EXPECT_EQ(file.styles[99].name, "s99");
    EXPECT_EQ(file.styles[99].code[1], char('0' + 99));
    // For index 99 the second code character is '0' + 99, the same value that fills the high byte
    // of the numeric code.
    EXPECT_EQ(UserLabelStyleCode(99), 0x55 + (0x30 + 99) * 256);

    // "*" ends the list as a missing name does; no style at all gives the built-in one.
    for (const char* text : {"[USERLABELSTYLE0]\nNAME=*\n", ""}) {
        file = ReadUserLabelStyleFile(machine.write("none.txt", text));
        ASSERT_EQ(file.styles.size(), 1u) << text;
        EXPECT_EQ(file.styles[0].name, "Default");
        EXPECT_EQ(file.styles[0].font, "Arial");
        EXPECT_EQ(file.styles[0].size, 12);
        EXPECT_EQ(file.styles[0].style, 0);
        EXPECT_EQ(file.styles[0].colour, RGB(255, 255, 255));
        EXPECT_EQ(std::string(file.styles[0].code), "U0");
    }
    file = ReadUserLabelStyleFile(machine.dataDir() + "/missing.txt");
    // Without a file, the ident size and icon start keep their defaults.
    EXPECT_EQ(file.identSize, 0.0004);
    EXPECT_EQ(file.iconStart, 1);
    // An index at or past the count, or below zero, falls back to style 0.
    EXPECT_EQ(ClampUserLabelStyleIndex(2, 2), 0);
    EXPECT_EQ(ClampUserLabelStyleIndex(-1, 2), 0);
    EXPECT_EQ(ClampUserLabelStyleIndex(1, 2), 1);
}

TEST_F(UserLabelsTest, TheProjectRegistersItsStylesAndAProjectWithoutUser1GetsADerivedFile)
{
    view.LoadGlobe(1);
    // With no USER1 key, the project gets earth_U1.LBV in the save folder.
    EXPECT_EQ(view.user1File, atlas.data + "/save/earth_U1.LBV");
    EXPECT_EQ(view.UserLabelFile(), savePath);
    ASSERT_EQ(view.userLabels.userLabelStyles.size(), 2u);
    EXPECT_EQ(view.userLabels.identSize, 0.5);
    EXPECT_EQ(view.userLabels.iconStart, 3);
    FontStyleParams style{};
    // Each style from the file is registered among the font styles under its UserLabelStyleCode,
    // with the file's size and colour.
    ASSERT_TRUE(
        zeqlibFontStyleVolumeGetFontStyleParameters(view.scene.fontStyles.get(), UserLabelStyleCode(1), &style));
    EXPECT_EQ(style.size, 20);
    EXPECT_EQ(style.colour, RGB(0, 0, 255));
    EXPECT_EQ(view.GetUserLabelCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(savePath)) << "nothing is written before a change";

    // Without a style file the built-in style is 'U0'.
    std::filesystem::remove(atlas.data + "/LABELS/user.txt");
    SurfaceView bare(64, 64);
    bare.LoadGlobe(1);
    ASSERT_EQ(bare.userLabels.userLabelStyles.size(), 1u);
    ASSERT_TRUE(
        zeqlibFontStyleVolumeGetFontStyleParameters(bare.scene.fontStyles.get(), UserLabelStyleCode(0), &style));
    EXPECT_EQ(style.colour, RGB(255, 255, 255));
    EXPECT_EQ(style.size, 12);
}

TEST_F(UserLabelsTest, AddChangeAndDeleteReachTheFileAndALaterRun)
{
    view.LoadGlobe(1);
    const std::string longComment(1500, 'c');
    // The arguments, as the checks below read them: the second long value, the style index, the
    // name, the comment, the longitude and the latitude.
    ASSERT_TRUE(view.AddUserLabel(7, 1, "Camp", "first line\nsecond", 0.25, 0.5));
    // Style 5 is outside the two-style list, and the comment is longer than a stored string may
    // be.
    ASSERT_TRUE(view.AddUserLabel(8, 5, "", longComment, -1.0, -0.5));
    ASSERT_TRUE(std::filesystem::exists(savePath));
    EXPECT_TRUE(host.messages.empty());

    auto later = Reloaded();
    LabelVolume* volume = later->userLabels.userVolumes[0].get();
    ASSERT_EQ(later->GetUserLabelCount(), 2);
    Stored camp = Read(volume, 1);
    EXPECT_EQ(camp.name, "Camp");
    EXPECT_DOUBLE_EQ(camp.lat, 0.5);
    EXPECT_DOUBLE_EQ(camp.lon, 0.25);
    EXPECT_EQ(camp.code, UserLabelStyleCode(1));
    // The template name and three placeholder strings come before the comment, which keeps its
    // line break.
    EXPECT_EQ(camp.strings, (std::vector<std::string>{"info_tmpl_user.htm", "UserString1", "UserString2", "UserString3",
                                                      "first line\nsecond"}));
    // The style index is stored as the first long value.
    EXPECT_EQ(camp.longs[0], 1);
    EXPECT_EQ(camp.longs[1], 7);
    Stored unnamed = Read(volume, 2);
    EXPECT_EQ(unnamed.name, "");
    // The comment is cut to its first 1023 characters.
    EXPECT_EQ(unnamed.strings[4], longComment.substr(0, 1023));
    EXPECT_EQ(unnamed.longs[0], 0) << "a style outside the list counts as 0";
    EXPECT_EQ(unnamed.code, UserLabelStyleCode(0));

    // A change keeps the position; the file holds the new version only.
    ASSERT_TRUE(view.ChangeUserLabel(1, 9, 0, "Base", "moved in"));
    later = Reloaded();
    volume = later->userLabels.userVolumes[0].get();
    ASSERT_EQ(later->GetUserLabelCount(), 2);
    int base = 0;
    // The changed label's number after reloading is not assumed, so both numbers are searched for
    // its name.
    for (int n = 1; n <= 2; ++n) {
        Stored s = Read(volume, n);
        EXPECT_NE(s.name, "Camp");
        if (s.name == "Base")
            base = n;
    }
    ASSERT_NE(base, 0);
    Stored changed = Read(volume, base);
    EXPECT_DOUBLE_EQ(changed.lat, 0.5);
    EXPECT_DOUBLE_EQ(changed.lon, 0.25);
    EXPECT_EQ(changed.strings[4], "moved in");
    EXPECT_EQ(changed.longs[1], 9);

    // Delete persists; numbers that are no label change nothing.
    EXPECT_FALSE(view.DeleteUserLabel(0));
    EXPECT_FALSE(view.DeleteUserLabel(3));
    EXPECT_FALSE(view.ChangeUserLabel(3, 1, 0, "x", ""));
    ASSERT_TRUE(view.DeleteUserLabel(1));
    EXPECT_EQ(Reloaded()->GetUserLabelCount(), 1);
}

TEST_F(UserLabelsTest, ARefusedChangeKeepsTheOldLabelInMemoryAndOnDisk)
{
    view.LoadGlobe(1);
    ASSERT_TRUE(view.AddUserLabel(4, 0, "Keep", "me", 0.1, 0.2));
    const std::string before = Bytes(savePath);
    // A 70000-character name is refused by both change and add.
    const std::string huge(70000, 'n');
    EXPECT_FALSE(view.ChangeUserLabel(1, 4, 0, huge, "x"));
    EXPECT_FALSE(view.AddUserLabel(4, 0, huge, "x", 0, 0));
    ASSERT_EQ(view.GetUserLabelCount(), 1);
    EXPECT_EQ(Read(User1(), 1).name, "Keep");
    // The file's bytes match exactly, so the refused calls did not rewrite it.
    EXPECT_EQ(Bytes(savePath), before);
}

TEST_F(UserLabelsTest, AFailedSaveKeepsTheFileTellsOnceAndTheNextChangeSavesAll)
{
    view.LoadGlobe(1);
    ASSERT_TRUE(view.AddUserLabel(1, 0, "One", "", 0, 0));
    const std::string before = Bytes(savePath);

    // Every write of the file fails from here until the faults are disarmed, as the two adds below
    // show.
    faults::Arm("WriteAll", 0, true);
    // The adds still succeed: the labels are kept and the failure is reported, not returned.
    ASSERT_TRUE(view.AddUserLabel(1, 0, "Two", "", 0.1, 0));
    ASSERT_TRUE(view.AddUserLabel(1, 0, "Three", "", 0.2, 0));
    EXPECT_EQ(Bytes(savePath), before);
    EXPECT_EQ(view.GetUserLabelCount(), 3) << "the labels stay in memory";
    EXPECT_TRUE(view.UserLabelsUnsaved());
    ASSERT_EQ(host.messages.size(), 1u) << "told once per run";
    EXPECT_NE(host.messages[0].find(savePath), std::string::npos) << host.messages[0];
    // Checked first, because find with an empty string would always match.
    ASSERT_FALSE(SystemErrorText(ERROR_DISK_FULL).empty());
    EXPECT_NE(host.messages[0].find(SystemErrorText(ERROR_DISK_FULL)), std::string::npos) << host.messages[0];
    EXPECT_EQ(FilesIn(atlas.data + "/save"), std::vector<std::string>{"earth_U1.LBV"}) << "no temporary file left";

    faults::DisarmAll();
    // The first save after disarming writes every label held, not only this change: three were
    // added and one deleted, so two are on disk.
    ASSERT_TRUE(view.DeleteUserLabel(1));
    EXPECT_FALSE(view.UserLabelsUnsaved());
    EXPECT_EQ(Reloaded()->GetUserLabelCount(), 2);
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(UserLabelsTest, UnsavedLabelsAreWrittenAtAProjectChangeAndAtTheViewsEnd)
{
    view.LoadGlobe(1);
    // This arming fails the save of the add; the saves at the globe change and at the view's end
    // still reach the file, as the counts show.
    faults::Arm("WriteAll");
    ASSERT_TRUE(view.AddUserLabel(1, 0, "Pending", "", 0, 0));
    EXPECT_FALSE(std::filesystem::exists(savePath));
    view.LoadGlobe(2);
    EXPECT_EQ(Reloaded()->GetUserLabelCount(), 1) << "saved before the other globe's volume replaced it";

    {
        SurfaceView other(64, 64);
        other.LoadGlobe(1);
        faults::Arm("WriteAll");
        ASSERT_TRUE(other.AddUserLabel(1, 0, "At the end", "", 0.3, 0));
    }
    EXPECT_EQ(Reloaded()->GetUserLabelCount(), 2);
}

TEST_F(UserLabelsTest, ADamagedFileIsMovedAsideWholeAtTheFirstSave)
{
    // A good file of two labels, cut in half.
    view.LoadGlobe(1);
    ASSERT_TRUE(view.AddUserLabel(1, 0, "Old one", "", 0, 0));
    ASSERT_TRUE(view.AddUserLabel(1, 0, "Old two", "", 0.1, 0));
    std::string whole = Bytes(savePath);
    const std::string half = whole.substr(0, whole.size() / 2);
    // Keeps only the first half of the good file, which then loads as no labels.
    std::ofstream(savePath, std::ios::binary | std::ios::trunc) << half;
    // Occupies the first aside name, so the move must pick .damaged-2 and leave this copy alone.
    std::ofstream(savePath + ".damaged", std::ios::binary) << "an older copy";

    SurfaceView damaged(64, 64);
    damaged.LoadGlobe(1);
    EXPECT_EQ(damaged.GetUserLabelCount(), 0);
    EXPECT_EQ(Bytes(savePath), half) << "loading leaves it alone";
    // Only the messages from the save below are counted.
    host.messages.clear();

    ASSERT_TRUE(damaged.AddUserLabel(2, 0, "New", "", 0, 0));
    EXPECT_EQ(Bytes(savePath + ".damaged-2"), half);
    EXPECT_EQ(Bytes(savePath + ".damaged"), "an older copy");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find(".damaged-2"), std::string::npos) << host.messages[0];
    auto later = Reloaded();
    ASSERT_EQ(later->GetUserLabelCount(), 1);
    EXPECT_EQ(Read(later->userLabels.userVolumes[0].get(), 1).name, "New");

    ASSERT_TRUE(damaged.AddUserLabel(2, 0, "Newer", "", 0, 0));
    // A later save neither moves a file again nor reports anything new.
    EXPECT_EQ(host.messages.size(), 1u) << "moved aside once";
}

TEST_F(UserLabelsTest, ALowerCaseFileIsTheOneReadChangedAndDeleted)
{
    // A key added to the project's FILES section.
    std::string ini = Bytes(atlas.data + "/earth.ini");
    // Adds a USER1 key naming the lowercase file; 8 is the length of the section header line that
    // is replaced.
    ini.replace(ini.find("[FILES]\n"), 8, "[FILES]\nUSER1=earth_u1.lbv\n");
    atlas.machine.write("earth.ini", ini);
    LabelVolume* volume = zeqlibLabelVolumeCreate(nullptr);
    const char* strings[5] = {"info_tmpl_user.htm", "", "", "", "note"};
    const long longs[2] = {0, 1};
    // The volume is built and saved directly through the library, so that it exists on disk in
    // lowercase before the view loads.
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(volume, 0, 0, 1, 1, 1, 5, UserLabelStyleCode(0), "Lower", 5, strings, 2, longs,
                                        0, nullptr),
              0);
    ASSERT_TRUE(zeqlibLabelVolumeSave(volume, (atlas.data + "/save/earth_u1.lbv").c_str()));
    zeqlibLabelVolumeDestroy(volume);

    UpperCaseHost upper(atlas.data);
    SurfaceView shouting(64, 64);
    shouting.LoadGlobe(1);
    // The view's file path is the upper-cased one that the host resolved, yet the label on disk is
    // read.
    EXPECT_EQ(shouting.UserLabelFile(), ansi::ToUpper(atlas.data + "/save/earth_u1.lbv"));
    ASSERT_EQ(shouting.GetUserLabelCount(), 1);
    ASSERT_TRUE(shouting.AddUserLabel(1, 0, "Added", "", 0.2, 0));
    ASSERT_TRUE(shouting.ChangeUserLabel(1, 1, 0, "Changed", ""));
    ASSERT_TRUE(shouting.DeleteUserLabel(1));
    // After add, change and delete, only the lowercase file exists, so no upper-case copy was made
    // beside it.
    EXPECT_EQ(FilesIn(atlas.data + "/save"), std::vector<std::string>{"earth_u1.lbv"});
    auto later = Reloaded();
    // One label is left: the loaded one plus the added one, minus the deleted label 1.
    ASSERT_EQ(later->GetUserLabelCount(), 1);
}

TEST_F(UserLabelsTest, WithoutAUserVolumeNothingHappensAndTheCountIsMinusOne)
{
    // No globe is loaded, so there is no user volume: the count is -1 and every change or save
    // fails.
    EXPECT_EQ(view.GetUserLabelCount(), -1);
    EXPECT_FALSE(view.AddUserLabel(1, 0, "x", "", 0, 0));
    EXPECT_FALSE(view.ChangeUserLabel(1, 1, 0, "x", ""));
    EXPECT_FALSE(view.DeleteUserLabel(1));
    EXPECT_FALSE(view.SaveUserLabels());
}

} // namespace
} // namespace globeview_test
